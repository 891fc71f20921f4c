// The point prompt's side of the object-snap seams: selecting and running a
// snap mode (ui/snap/snap_modes.h; with no mode registered they keep the
// plain forms: no snap and automatic).
#pragma once

#include "ui/snap/snap_modes.h"
