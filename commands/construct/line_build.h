// The line builder lives with the prompts that use it.
#pragma once

#include "ui/prompts/line_build.h"
