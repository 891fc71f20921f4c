// Inside the library: the frame's state that the wrapper classes report through.
#pragma once

#include "dabrix/dabrix.h"

// The installed error callback, or null (reports then go to a message box).
VErrHandleFn dbx_error_handler();
