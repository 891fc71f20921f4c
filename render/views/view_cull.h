// The view volume as planes in world coordinates, and the box tests that
// decide whether an object is drawn: not at all (outside), plainly (inside),
// or with clipping on (crossing a user clip plane).
//
// Main thread only; the planes, the visibility state and the clipping flag
// are process-wide. Nothing here fails.
#pragma once

#include <cstdint>

#include "render/views/view_rec.h"

constexpr int CULL_PLANES_MAX = 12;

enum : std::uint8_t { CULL_OUTSIDE = 0, CULL_INSIDE = 1, CULL_CROSSING = 2 };

struct CULL_STATE {
  // The planes a x + b y + c z + d >= 0 keep a point; four parallel arrays.
  double a[CULL_PLANES_MAX] = {}, b[CULL_PLANES_MAX] = {}, c[CULL_PLANES_MAX] = {}, d[CULL_PLANES_MAX] = {};
  int plane_count = 0;
  // Planes below this are the view's own sides, far and near; from it on, the
  // near plane of a perspective view and the user's clip planes.
  int volume_count = 0;
  std::uint8_t visibility = CULL_INSIDE;
  int clip_needed = 0;
};
extern CULL_STATE cull_state;
// Back to the state at start.
void cull_state_reset();

// The box record of the draw stream: a kind byte, then x0, y0, z0, x1, y1,
// z1 as doubles at offsets 1, 9, ..., 41.
constexpr int CULL_BOX_RECORD_SIZE = 49;

void view_matrix_save(const MAT4* m);
void view_build_planes(const VIEW_REC* view);
// Sets the visibility; only user planes make a box crossing (and then the
// clipping flag is set). Answers 1.
int box_cull_draw(const std::uint8_t* record);
// Every plane counts for crossing; answers 2 when crossing, else 1.
int box_cull(const std::uint8_t* record);
