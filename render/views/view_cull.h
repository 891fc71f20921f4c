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

// The saved view matrix: the first three rows of a MAT4.
extern double cull_view_matrix[12];
// The planes a x + b y + c z + d >= 0 keep a point; four parallel arrays.
extern double cull_a[CULL_PLANES_MAX], cull_b[CULL_PLANES_MAX], cull_c[CULL_PLANES_MAX], cull_d[CULL_PLANES_MAX];
extern int cull_plane_count;
// Planes below this are the view's own sides, far and near; from it on, the
// near plane of a perspective view and the user's clip planes.
extern int cull_volume_count;
enum : std::uint8_t { CULL_OUTSIDE = 0, CULL_INSIDE = 1, CULL_CROSSING = 2 };
extern std::uint8_t cull_visibility;
extern int cull_clip_needed;
extern double cull_box[6];
// The clip box's six planes in world coordinates, appended while the view's
// clip flags have VIEW_CLIP_BOX.
extern double cull_clip_box[6][4];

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
