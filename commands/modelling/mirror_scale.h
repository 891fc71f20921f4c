// The commands mirror (the selection reflected in a point, in a plane
// standing on a line of the work plane, or in a plane through three points)
// and scale (uniform scaling about a base point, once or as a series of
// copies), and dcacs (the options dialog at its modelling page).
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

// What scale keeps between runs.
struct SCALE_REMEMBERED {
  int copy = 0;
  std::int16_t copies = 1;
  std::int16_t asked = 1;
};
extern SCALE_REMEMBERED scale_remembered;

int cmd_mirror();
int cmd_scale();
int cmd_dcacs();

// The reflection in the plane through three points: T(p0) · R⁻¹ · S · R · T(-p0).
// 0 when the points span no plane.
int mirror_plane_matrix(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, MAT4* out);
// The uniform scale by f about p.
MAT4 scale_about(const D_POINT* p, double f);

void mirror_scale_set_handlers();
