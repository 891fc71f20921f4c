// The macro built-ins that read and change the current profile description
// parameter by parameter: SetProf6Par and GetProf6Par (codes 1247 and 1248,
// shared with the panel's pair; the row tells them apart).
#pragma once

#include "furniture/elements/profile_desc.h"

int prof6_builtin(int code, int count, void* arguments);
// The current profile (cleared at start and by `new`).
ProfileDesc& prof6_current();
void prof6_reset();
