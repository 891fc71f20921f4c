// The object inquiry, message and system-variable built-ins: attribute texts
// of several lines to and from arrays (250, 251), object extents (115..117,
// 203), type, geometry, text and curve points (131, 153, 132, 154, 155),
// objects by number in the scene and the selection (201, 202), visibility and
// the construction record (213..215), putmsg (449), the length tolerance
// (492), and the system variables and arrays (121, 493, 122). One handler
// serves the twenty-one codes.
#pragma once

#include "macro/macro_state.h"

#include <cstdint>
#include <ctime>

int object_builtin(int code, int count, void* arguments);
// Sets the handler on its twenty-one rows of the built-in table.
void mac_object_builtins_install();
// GetCsg's copies held for the running macro (for tests).
int mac_csg_copies_held();

// The eight values of sysarr 81 for a local time: day, month (1..12), year,
// weekday (1..7, Sunday 7), hour, minute, second, day of the year (1..366).
// Null (a clock that could not be converted): 22, 1, 2009, 4 and zeros.
void sysarr_date_values(const std::tm* local, double out[8]);
