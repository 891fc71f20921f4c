/*
 * Feeds the outlines of walked objects into a hidden-line pass. For each object the break check
 * clears the marker word, the element handler has the outline made, and the contour callback hands
 * each contour record to frame_hl_add. The callbacks share the record behind frame_hl_user, where
 * a user break or a failure is left for the projection to find.
 */
#include "scene/frameobj/frame_hidden.h"

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "geom/solid/hidden_lines.h"
#include "geom/solid/hl_types.h"
#include "geom/solid/solid_state.h"
#include "scene/outline/obj_outline.h"

FRAME_HL_USER* frame_hl_user = nullptr;

int frame_hl_view_along(const D_POINT* direction, VIEW_PROJ* out) {
  *out = VIEW_PROJ{};
  // Normalising a copy keeps the caller's vector as it was and makes eye a unit vector.
  D_POINT d = *direction;
  if (!vec3_normalize(&d)) return 0;
  mat4_identity(&out->to_view);
  if (!mat4_align_z_to_dir(&out->to_view, &d, 0) || !mat4_invert(&out->to_view, &out->to_world)) return 0;
  out->kind = 0;
  out->target = D_POINT{0, 0, 0};
  out->eye = d;
  return 1;
}

int frame_hl_break_check(ENT_HEADER*, OMOD_WALK* walk) {
  FRAME_HL_USER* user = frame_hl_user;
  if (geo_user_break()) {
    msg_show(13003, nullptr, 0);
    walk->pre = nullptr;
    walk->element = nullptr;
    if (user) user->stopped = 1;
    return 1;
  }
  if (user) user->flag_word = 0;
  return 1;
}

int frame_hl_add(FRAME_HL_USER* user, CNTR* piece, const MAT4* transform) {
  if (!user || !user->run || !piece) return -1;
  if (piece->nv == 0 || piece->ne == 0) return 0;
  // Line work has no faces to be an outline of: every edge is one.
  const bool line_work = piece->type == CNTR_TYPE_WIRE;
  // Bodies keep their pieces without planes and often without edge classes:
  // the classes need the planes, so both are made here, before the numbers
  // go into the flags (a class is only given to unset flags).
  if (piece->type == CNTR_TYPE_NO_PLANES && piece->planes) piece->type = CNTR_TYPE_FULL;
  if (piece->type == CNTR_TYPE_FULL) {
    for (int f = 1; f <= piece->nf; ++f) cntr_face_plane(piece, f);
    cntr_edge_classify_unset(piece, static_cast<float>(solid_state.geo_smooth_angle));
  }
  // Edges count from 1. The low six bits keep the class and the number goes above them, so edge 5
  // with class bits 3 becomes 3 + 5 * 64 = 323. Masking first drops a number left from before; ten
  // bits leave room for numbers up to 1023.
  for (int i = 1; i <= piece->ne; ++i) {
    const std::uint16_t low = line_work ? HL_EDGE_SILHOUETTE : (piece->edges[i].flags & 0x3F);
    piece->edges[i].flags = static_cast<std::uint16_t>(low | (i << 6));
  }
  VIEW_PROJ along;
  const VIEW_PROJ* view = user->view;
  if (!view) {
    if (!frame_hl_view_along(&user->direction, &along)) return -1;
    view = &along;
  }
  HL_DEPTH values{};
  values.driver_key = 0x484C;
  values.walk_object = user->object;
  values.walk_value = static_cast<std::int16_t>(user->flag_word);
  values.colour = user->colour;
  values.line_width = user->line_type;
  // The growth of the summary count is the result, so a piece that adds nothing gives 0 and stays
  // distinct from the -1 of a failed add_piece.
  const int before = user->run->set()->sums.count;
  if (user->run->add_piece(transform, view, piece, &values) == 0) return -1;
  return user->run->set()->sums.count - before;
}

int frame_hl_contour_cb(OMOD_WALK* walk, std::int16_t*) {
  FRAME_HL_USER* user = frame_hl_user;
  // After a break the contour is dropped as 0 added, which is not a failure.
  const int added = user && !user->stopped ? frame_hl_add(user, cntr_current(), walk->transform) : 0;
  cntr_reset_current();
  if (added < 0) {
    if (user) user->failed = 1;
    return 0;
  }
  // The marker word goes with one contour; later ones are stored with 0 unless it is set again.
  if (user) user->flag_word = 0;
  return 1;
}

int frame_hl_element(ENT_HEADER* object, OMOD_WALK* walk) {
  if (frame_hl_user && frame_hl_user->stopped) return 2;
  return objtype_contour_op(object, walk, &frame_hl_contour_cb);
}
