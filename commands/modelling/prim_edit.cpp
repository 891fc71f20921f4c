/*
 * Replaces a picked object with a new one built from an edited copy of its defining numbers. The
 * pick command finds the top-level owner, prim_edit_object copies its numbers into a block, a
 * dialog changes that block, build_edited makes the new object and replace swaps the two in one
 * undo step. The kind number returned by prim_params_of_object steers these stages. Some dialogs
 * reach the block only through the global prim_edit_params, and new objects take the scene's
 * default attributes, so both are set before the build and put back afterwards.
 */
#include "commands/modelling/prim_edit.h"

#include <cmath>
#include <cstring>

#include "commands/modelling/prim_edit_dialogs.h"
#include "commands/modelling/rect_polygon.h"
#include "commands/modelling/solid_dialogs.h"
#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/surface/prim_make.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/views/local_frames.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"

PEDIT_SEAMS pedit_seams;

namespace {

constexpr std::int32_t kPeditCommand = 1050;
constexpr double kPeditPi = 3.14159265358979323846;
constexpr std::uint16_t kKeptBits = ENT2_KEEP | ENT2_REVERSED;

// The length the unit x vector gets under the matrix.
double matrix_scale(const MAT4* m) {
  // Measuring between two transformed points cancels the translation. Only the x axis is measured,
  // so a matrix that stretches its axes differently reports the x stretch alone.
  const D_POINT o{0, 0, 0}, x{1, 0, 0};
  D_POINT a, b;
  mat4_xform_point(m, &o, &a);
  mat4_xform_point(m, &x, &b);
  return vec3_distance(&a, &b);
}

// The capacity must be at least the size; bytes past the copied data read as zero. The caller
// frees the block with VFree.
std::uint8_t* copy_block(const void* data, int size, int capacity) {
  auto* block = static_cast<std::uint8_t*>(VMalloc(capacity));
  if (!block) return nullptr;
  std::memset(block, 0, static_cast<std::size_t>(capacity));
  std::memcpy(block, data, static_cast<std::size_t>(size));
  return block;
}

double dim(const std::uint8_t* block, int i) {
  double v = 0;
  std::memcpy(&v, block + 8 * i, sizeof v);
  return v;
}
void set_dim(std::uint8_t* block, int i, double v) { std::memcpy(block + 8 * i, &v, sizeof v); }
// Counts are stored as doubles among the other dimensions, so they are narrowed here and widened
// again in body_dialog.
std::int16_t count_of(const std::uint8_t* block, int i) { return static_cast<std::int16_t>(dim(block, i)); }

// The body kind's dialog on the block; 3 with the block updated.
int body_dialog(int kind, std::uint8_t* b, double scale) {
  double v[5];
  // Slots beyond the kind's own dimensions are set to zero instead of being read from the block.
  for (int i = 0; i < 5; ++i) v[i] = kind >= 1 && i < prim_dimension_bytes(kind) / 8 ? dim(b, i) : 0;
  std::int16_t n1 = 0, n2 = 0;
  int r = 0;
  // The block keeps the order prim_create_body expects, while several dialogs take the height
  // first: a cylinder is stored as radius, height, count but passed as v[1], v[0]. Keep both
  // orders when a case changes.
  switch (kind) {
    case 1: r = box_dialog(&v[0], &v[1], &v[2], scale); break;
    case 2: n1 = count_of(b, 2), r = cylinder_dialog(&v[1], &v[0], &n1, scale), v[2] = n1; break;
    case 3: n1 = count_of(b, 1), n2 = count_of(b, 2), r = sphere_dialog(&v[0], &n1, &n2, scale), v[1] = n1, v[2] = n2; break;
    case 4: n1 = count_of(b, 3), r = cone_dialog(&v[2], &v[0], &v[1], &n1, scale), v[3] = n1; break;
    case 5: n1 = count_of(b, 2), n2 = count_of(b, 3), r = torus_dialog(&v[0], &v[1], &n1, &n2, scale), v[2] = n1, v[3] = n2; break;
    case 6: {
      n1 = count_of(b, 2);
      // The dialog also shows the inner radius: 10 with 6 sides gives 8.66. The floor of 3 keeps a
      // bad stored count from dividing by zero, and only v[0], the outer radius, goes back to the
      // block.
      double inner = v[0] * std::cos(kPeditPi / std::max<int>(n1, 3));
      r = prism_dialog(&v[1], &v[0], &inner, &n1, scale), v[2] = n1;
      break;
    }
    case 7: n1 = count_of(b, 3), r = pyramid_dialog(&v[2], &v[0], &v[1], &n1, scale), v[3] = n1; break;
    case 8: n1 = count_of(b, 3), n2 = count_of(b, 4), r = ellipsoid_dialog(&v[0], &v[1], &v[2], &n1, &n2, scale), v[3] = n1, v[4] = n2; break;
    case 9: n1 = count_of(b, 4), r = sphband_dialog(&v[0], &v[1], &v[2], &v[3], &n1, scale), v[4] = n1; break;
    default: return 0;
  }
  // The block is written on confirmation only, so a cancelled dialog leaves it as it was.
  if (r == 3)
    for (int i = 0; i < prim_dimension_bytes(kind) / 8; ++i) set_dim(b, i, v[i]);
  return r;
}

// The member's line ends in the path's own coordinates (the members' data).
bool member_line(const ENT_HEADER* member, D_POINT* a, D_POINT* b) {
  if (!member || member->type != OT_LINE) return false;
  const auto* l = ent_data_as<LINE_DATA>(member);
  *a = l->start, *b = l->end;
  return true;
}

// The new object for the edited block, or null (r keeps the dialog's result).
ENT_HEADER* build_edited(ENT_HEADER* o, int kind, std::uint8_t* block, double scale, int* r, double typed[3]) {
  // The circle, arc, rectangle and polygon dialogs take no arguments and find the block here, so
  // this must come before any of them runs.
  prim_edit_params->block = block;
  prim_edit_params->scale = scale;
  if (kind >= 1 && kind <= 9) {
    *r = body_dialog(kind, block, scale);
    if (*r != 3) return nullptr;
    // The typed signs are kept for replace, which needs them to position the box; the body itself
    // is built from the absolute sizes.
    if (kind == 1)
      for (int i = 0; i < 3; ++i) typed[i] = dim(block, i), set_dim(block, i, std::fabs(typed[i]));
    double dims[5] = {};
    std::memcpy(dims, block, static_cast<std::size_t>(prim_dimension_bytes(kind)));
    return prim_create_body(kind, dims, nullptr);
  }
  if (kind == 12 || kind == 13) {
    *r = kind == 12 ? run_circle_dialog() : run_arc_dialog();
    if (*r != 3) return nullptr;
    ARC_DATA arc{};
    std::memcpy(&arc, block, sizeof arc);
    // A sweep of a full turn in either direction turns the arc into a circle. Radius, normal and
    // centre lead both layouts, so copying just the circle's share of the block is enough.
    const bool full = kind == 12 || std::fabs(arc.sweep) >= 2 * kPeditPi - geo_angle_tolerance;
    ENT_HEADER* n = obj_alloc(full ? OT_CIRCLE : OT_ARC);
    if (!n) return nullptr;
    omod_set_default_attrs(n);
    std::memcpy(ent_data_as<std::uint8_t>(n), block, full ? sizeof(CIRCLE_DATA) : sizeof(ARC_DATA));
    return n;
  }
  const ENT_LIST& members = ent_data_as<PATH_DATA>(o)->members;
  if (kind == 400) {
    D_POINT a, b, c, unused;
    // Three points of the old path fix where the new rectangle lies and how it is turned. They are
    // read before the dialog, so a path whose end members are not lines fails without asking the
    // user.
    if (!member_line(members.first, &a, &b) || !member_line(members.last, &c, &unused)) return nullptr;
    *r = run_rectangle_dialog();
    if (*r != 3) return nullptr;
    return rect_path_build(dim(block, 0), dim(block, 1), &a, &c, &b, members.first->colour);
  }
  if (kind == 401) {
    double radius = 0;
    // The radius starts at byte 2, straight after the 16-bit side count, hence the byte copy.
    std::memcpy(&radius, block + 2, sizeof radius);
    D_POINT centre, first, second;
    std::uint8_t colour = 0;
    // The frame is taken from the old path with its old radius, so this has to happen before the
    // dialog overwrites the block; the radius is read again afterwards.
    if (!geo_curve_frame_at(o, radius, &centre, &first, &second, &colour)) return nullptr;
    *r = run_polygon_dialog();
    if (*r != 3) return nullptr;
    std::int16_t sides = 0;
    std::memcpy(&sides, block, sizeof sides);
    std::memcpy(&radius, block + 2, sizeof radius);
    return polygon_path_build(sides, radius, &centre, &first, &second, colour);
  }
  return nullptr;
}

// O leaves the scene and N takes its place, attributes, set and kept bits.
void replace(ENT_HEADER* o, ENT_HEADER* n, int kind, const double typed[3]) {
  // Read before the old object is touched and added to the new one once that has its attributes.
  const std::uint16_t kept = o->flags2 & kKeptBits;
  o->flags2 = static_cast<std::uint16_t>(o->flags2 & ~(ENT2_SELECTED | ENT2_MARKER));
  // Stays the identity for a circle or an arc, whose data already hold their position.
  MAT4 placement;
  mat4_identity(&placement);
  if (o->type == OT_BREP) placement = ent_data_as<BREP_DATA>(o)->xform;
  else if (o->type == OT_PATH) placement = ent_data_as<PATH_DATA>(o)->placement;
  omod_inherit_attrs(o, n);
  attr_share(o, n);
  // Deletion and addition share one step, so a single undo brings the old object back and removes
  // the new one.
  undo_begin_step(kPeditCommand);
  obj_delete_from_scene(o);
  n->flags2 |= kept;
  if (kind >= 1 && kind <= 9) {
    MAT4 m;
    mat4_identity(&m);
    if (kind == 1) {
      // A box of negative sizes keeps its extent: it starts from the negative parts.
      const D_POINT shift{std::fmin(typed[0], 0.0), std::fmin(typed[1], 0.0), std::fmin(typed[2], 0.0)};
      // Typed sizes -4, 3, 2 are built as 4 by 3 by 2 and shifted by -4 in x, so the box spans -4
      // to 0 there.
      mat4_translate(&m, &shift);
    }
    // The shift applies first and the old placement second, so a box moves along its own axes even
    // when it is rotated.
    mat4_premultiply(&m, &placement);
    ent_data_as<BREP_DATA>(n)->xform = m;
  } else if (kind == 400 || kind == 401) {
    // The new path was built from member coordinates, which are local to the old path, so it still
    // needs the old placement.
    obj_transform_tree(n, &placement);
  }
  obj_add_to_scene(n);
  obj_set_modified(n);
  undo_note_added(n);
  undo_commit_step();
  obj_store_output(n);
}

}  // namespace

ENT_HEADER* pedit_pick_filter(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  if (!root) return nullptr;
  if (root->type == OT_CIRCLE || root->type == OT_ARC) return root;
  if (root->type == OT_PATH) {
    std::uint8_t* big = nullptr;
    std::uint8_t data[32];
    const std::int32_t kind = path_build_record_get(root, &big, data, sizeof data);
    // Only the kind matters here, but a buffer handed back in big still has to be freed.
    if (big) VFree(big);
    return kind == -1 ? nullptr : root;
  }
  return prim_body_kind(root) ? root : nullptr;
}

// On a missing kind or blob *block is left untouched, so the caller must have set it to null
// beforehand.
int body_params_of_object(ENT_HEADER* object, std::uint8_t** block, double* scale) {
  const int kind = prim_body_kind(object);
  const std::uint8_t* blob = prim_body_blob(object);
  if (!kind || !blob) return -1;
  *scale = matrix_scale(&ent_data_as<BREP_DATA>(object)->xform);
  // Two bytes, low one first, give the length of the numbers behind them: 24 and 0 mean 24 bytes,
  // or three doubles. The copy gets at least 40 bytes, room for five.
  const int length = blob[0] | blob[1] << 8;
  *block = copy_block(blob + 2, length, std::max(length, 40));
  return *block ? kind : -1;
}

std::int16_t prim_params_of_object(std::uint8_t** block, ENT_HEADER* object, double* scale) {
  *block = nullptr;
  if (object->type == OT_CIRCLE || object->type == OT_ARC) {
    *scale = 1;
    // A circle also gets an arc-sized block, because build_edited copies a whole ARC_DATA out of
    // it for either kind.
    const int size = object->type == OT_CIRCLE ? static_cast<int>(sizeof(CIRCLE_DATA)) : static_cast<int>(sizeof(ARC_DATA));
    *block = copy_block(ent_data_as<std::uint8_t>(object), size, static_cast<int>(sizeof(ARC_DATA)));
    return *block ? static_cast<std::int16_t>(object->type == OT_CIRCLE ? 12 : 13) : -1;
  }
  if (object->type == OT_PATH) {
    std::uint8_t* big = nullptr;
    std::uint8_t data[32] = {};
    const std::int32_t kind = path_build_record_get(object, &big, data, sizeof data);
    if (kind == -1) return -1;
    // The record's data: two sizes (16 bytes), or the sides and the radius (10).
    *block = copy_block(big ? big : data, kind == PATH_PARAM_POLYGON ? 10 : 16, 32);
    if (big) VFree(big);
    *scale = matrix_scale(&ent_data_as<PATH_DATA>(object)->placement);
    return *block ? static_cast<std::int16_t>(kind) : -1;
  }
  return static_cast<std::int16_t>(body_params_of_object(object, block, scale));
}

int prim_edit_object(ENT_HEADER* object) {
  PRIM_EDIT_PARAMS record{1, nullptr};
  // The previous pointer is put back at the end, since the record lives on this function's stack.
  PRIM_EDIT_PARAMS* const saved = prim_edit_params;
  prim_edit_params = &record;
  // Paired with the call with 0 at the end, so no return may be added in between.
  mac_block_counter(1);
  std::uint8_t* block = nullptr;
  double scale = 1;
  const int kind = prim_params_of_object(&block, object, &scale);
  // What is made takes the drawing attributes of the object (of a path's
  // first member) while it is built; the user's defaults come back after.
  const ENT_DEFAULTS saved_defaults = scene_state.ent_defaults;
  const ENT_HEADER* source = object;
  if ((kind == 400 || kind == 401) && ent_data_as<PATH_DATA>(object)->members.first)
    source = ent_data_as<PATH_DATA>(object)->members.first;
  ENT_DEFAULTS& d = scene_state.ent_defaults;
  d.layer = source->layer, d.colour = source->colour, d.line_type = source->line_type;
  d.line_width = source->line_width, d.line_scale = source->line_scale;
  int result = 0;
  if (kind == -1) {
    result = pedit_seams.curve_editor ? pedit_seams.curve_editor(object) : (msg_show(13111, nullptr, 0), 0);
  } else {
    double typed[3] = {};
    ENT_HEADER* made = build_edited(object, kind, block, scale, &result, typed);
    if (made) {
      replace(object, made, kind, typed);
      result = 3;
    } else if (result == 3) {
      result = 0;  // the dialog was confirmed but nothing could be built
    }
  }
  if (block) VFree(block);
  scene_state.ent_defaults = saved_defaults;
  prim_edit_params = saved;
  mac_block_counter(0);
  // Without a replacement the object is still in the scene, so its highlight is taken off here.
  if (result != 3 && kind != -1) obj_unhighlight_redraw(object);
  return result;
}

int cmd_pedit_pick() {
  // The reset comes first, as the filter and the allowed types are set on the request it clears.
  sel_reset_request();
  sel_req.root_finder = &pedit_pick_filter;
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_ARC, OT_CIRCLE, OT_PATH, OT_BREP});
  ENT_HEADER* object = nullptr;
  int type = 0, picked = 0;
  const int r = inp_pick_object(0, txt_load(15637), nullptr, nullptr, 0, 0, nullptr, &type, &object, &picked);
  if (r != REQ_LABEL || !object) return r;
  // Run again on what the pick returned, so that prim_edit_object gets the top-level owner and not
  // one of its parts.
  ENT_HEADER* root = pedit_pick_filter(object);
  if (!root) {
    msg_show(13111, nullptr, 0);
    return 0;
  }
  return prim_edit_object(root);
}

void prim_edit_set_handler() { cmd_set_handler(kPeditCommand, &cmd_pedit_pick); }
