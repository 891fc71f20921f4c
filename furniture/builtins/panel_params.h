// The macro built-ins that build and read the current panel parameter by
// parameter: SetPan6Par (1247) and GetPan6Par (1248). The current panel is
// the panel built-ins' buffer (furniture/panels/section_bodies.h).
#pragma once

// The handler of both rows; the row being called tells them apart.
int pan6_builtin(int code, int count, void* arguments);
// Drops the operation being put together (and its contour).
void pan6_reset();
