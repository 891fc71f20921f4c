#include "furniture/panels/lcmove_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/xform_apply.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/niche_probe.h"
#include "furniture/panels/panel_desc.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "render/aux/aux_draw.h"
#include "render/views/ucs_history.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/sel_prompt.h"

LCMOVE_STATE lcmove_state;
NICHE_BOX niche_box;

namespace lcmove_work {

constexpr int kActionPrompt = 16131, kPickPrompts = 29484, kOwnPrompts = 39880, kVariablePrompt = 16229;
constexpr int kNotAvailable = 5367;
constexpr int kRubberColour = 240;
constexpr std::int32_t kMoveOption = 17529, kCentreOption = 17072, kDoneOption = 17002;
constexpr std::int32_t kListEnd = 32767;

D_POINT centre(const D_POINT box[2]) {
  return {(box[0].x + box[1].x) / 2, (box[0].y + box[1].y) / 2, (box[0].z + box[1].z) / 2};
}

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

std::vector<ENT_HEADER*> selected() {
  std::vector<ENT_HEADER*> out;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  return out;
}

void reselect(const std::vector<ENT_HEADER*>& objects) {
  for (ENT_HEADER* e : selected()) {
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    e->flags2 &= ~ENT2_SELECTED;
  }
  for (ENT_HEADER* e : objects) {
    lst_append_in_slot(1, &scene_state.scene_selection, e);
    e->flags2 |= ENT2_SELECTED;
  }
}

// The world direction the current view looks along.
D_POINT view_direction() {
  D_POINT a{}, b{}, near{0, 0, 0}, far{0, 0, 1};
  view_view_to_world(&near, &a);
  view_view_to_world(&far, &b);
  D_POINT d{};
  vec3_sub(&b, &a, &d);
  if (!vec3_normalize(&d)) d = {0, 0, 1};
  return d;
}

MAT4 translation_by(const D_POINT& d) {
  MAT4 m;
  mat4_identity(&m);
  mat4_translate(&m, &d);
  return m;
}

void draw_box_edges(const D_POINT c[8]) {
  static constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {3, 5}, {2, 6}, {1, 7}};
  for (const auto& e : edges) inp_rubber_line_default(-1, &c[e[0]], &c[e[1]], kRubberColour, kRubberColour);
}

D_POINT cursor_world(int x, int y) {
  D_POINT p{};
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &p);
  return p;
}

int axis_callback(int x, int y) { return LcMovePreviewAxis(cursor_world(x, y), 1); }
int frame_callback(int x, int y) { return LcMovePreviewFrame(cursor_world(x, y), 1); }
int niche_callback(int x, int y) { return NichePreview(cursor_world(x, y), 1); }

// The selection is taken out of the views while its move is previewed, and
// drawn again where it is unless it moved (the move draws it).
void hide_selection() {
  obj_redraw_batch_begin();
  for (ENT_HEADER* e : selected()) obj_erase_silent(e);
  obj_redraw_batch_end();
}
void show_selection() {
  for (ENT_HEADER* e : selected()) obj_redraw_refresh(e);
}

// The move to the answered point once the prompt has run.
int finish_move(int answer, const D_POINT& to) {
  lcmove_state.mode = 0;
  if (answer != 3 && answer != REQ_EMPTY) {
    show_selection();
    return answer;
  }
  D_POINT d{0, 0, 0};
  if (answer == 3) vec3_sub(&to, &lcmove_state.base, &d);
  const MAT4 m = translation_by(d);
  return sel_transform_all(&m, 0, 0) ? 3 : 0;
}

// The plane square to user axis k at coordinate c.
NICHE_PLANE square_plane(int k, double c) {
  NICHE_PLANE p{{0, 0, 0}, -c};
  p.normal[k] = 1;
  return p;
}

// The point the three planes share: 1, or 0 (out unchanged) when two of
// them are too near parallel.
int planes_meet(const NICHE_PLANE& a, const NICHE_PLANE& b, const NICHE_PLANE& c, D_POINT* out) {
  const D_POINT na{a.normal[0], a.normal[1], a.normal[2]}, nb{b.normal[0], b.normal[1], b.normal[2]},
      nc{c.normal[0], c.normal[1], c.normal[2]};
  D_POINT bc{}, ca{}, ab{};
  vec3_cross(&nb, &nc, &bc);
  vec3_cross(&nc, &na, &ca);
  vec3_cross(&na, &nb, &ab);
  const double det = vec3_dot(&na, &bc);
  if (std::fabs(det) <= geo_angle_tolerance) return 0;
  for (int j = 0; j < 3; ++j) {
    const double v =
        -(a.offset * vec3_coord(&bc, j) + b.offset * vec3_coord(&ca, j) + c.offset * vec3_coord(&ab, j)) / det;
    if (j == 0) out->x = v;
    else if (j == 1) out->y = v;
    else out->z = v;
  }
  return 1;
}

// An answer that is no variable ends the measuring with its own status: a
// number is read as the number it is (not asked again as a variable).
MAC_REF ask_variable(int* r) {
  *r = req_ask(nullptr, nullptr, txt_load(kVariablePrompt), REQ_F_VARIABLE | REQ_F_SECOND);
  if (*r == REQ_SECOND) *r = req_ask(nullptr, nullptr, txt_load(kVariablePrompt), REQ_F_REAL);
  if (*r != REQ_VARIABLE) return 0;
  MAC_REF ref = 0;
  std::memcpy(&ref, inp_answer.data, sizeof ref);
  return ref;
}

}  // namespace lcmove_work

void SelectionExtents(D_POINT box[2]) {
  box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    D_POINT lo{}, hi{};
    if (!obj_extents(e, &lo, &hi) || lo.x > hi.x) continue;
    vec3_bbox_extend(&lo, &box[0], &box[1]);
    vec3_bbox_extend(&hi, &box[0], &box[1]);
  }
}

D_POINT LcMoveConstrained(const D_POINT& base, const D_POINT& cursor, const D_POINT& view_dir) {
  const MAT4& to_ucs = view_coords_state.ucs_pair[0];
  const MAT4& to_world = view_coords_state.ucs_pair[1];
  D_POINT d{}, dw{}, v{};
  vec3_sub(&cursor, &base, &dw);
  mat4_xform_vector(&to_ucs, &dw, &d);
  mat4_xform_vector(&to_ucs, &view_dir, &v);
  double comp[3] = {d.x, d.y, d.z};
  const double along[3] = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
  const int eye = static_cast<int>(std::max_element(along, along + 3) - along);
  const int a = (eye + 1) % 3, b = (eye + 2) % 3;
  const int keep = std::fabs(comp[a]) >= std::fabs(comp[b]) ? a : b;
  for (int k = 0; k < 3; ++k)
    if (k != keep) comp[k] = 0;
  const D_POINT kept{comp[0], comp[1], comp[2]};
  D_POINT back{};
  mat4_xform_vector(&to_world, &kept, &back);
  return {base.x + back.x, base.y + back.y, base.z + back.z};
}

int LcMovePreviewAxis(const D_POINT& cursor, int draw) {
  using namespace lcmove_work;
  lcmove_state.offset = LcMoveConstrained(lcmove_state.base, cursor, view_direction());
  if (draw) inp_rubber_line_default(-1, &lcmove_state.base, &lcmove_state.offset, kRubberColour, kRubberColour);
  return 1;
}

int LcMovePreviewFrame(const D_POINT& cursor, int draw) {
  using namespace lcmove_work;
  lcmove_state.offset = cursor;
  if (!draw) return 1;
  D_POINT box[2], c[8];
  SelectionExtents(box);
  if (box[0].x > box[1].x) return 1;
  const D_POINT d{cursor.x - lcmove_state.base.x, cursor.y - lcmove_state.base.y, cursor.z - lcmove_state.base.z};
  D_POINT lo{}, hi{};
  vec3_add(&box[0], &d, &lo);
  vec3_add(&box[1], &d, &hi);
  BoxCorners(lo, hi, c);
  draw_box_edges(c);
  return 1;
}

int LcMoveByCentres(const D_POINT& base, const D_POINT& target) {
  using namespace lcmove_work;
  lcmove_state = {base, target, 2};
  inp_set_last_point(&base);
  hide_selection();
  const int r = inp_get_point(0, 1, nullptr, nullptr, txt_res_field(kOwnPrompts, 1), &axis_callback);
  D_POINT to = base;
  if (r == 3) to = LcMoveConstrained(base, answer_point(), view_direction());
  return finish_move(r, to);
}

int LcMoveInGroupFrame() {
  using namespace lcmove_work;
  ENT_HEADER* group = scene_state.scene_selection.first;
  if (!group || group->type != OT_GROUP) return 0;
  const MAT4 saved[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
  if (!ucs_set_current(&ent_data_as<PLACED_DATA>(group)->placement)) return 0;
  D_POINT base{};
  int r = 3;
  if (furn_elem_seams.lcmove.LcMoveReferencePoints) {
    if (!furn_elem_seams.lcmove.LcMoveReferencePoints(group, &base)) r = 0;
  } else {
    msg_show(kNotAvailable, nullptr, 1);
    D_POINT box[2];
    SelectionExtents(box);
    base = centre(box);
  }
  if (r == 3) {
    lcmove_state = {base, base, 2};
    inp_set_last_point(&base);
    hide_selection();
    r = inp_get_point(0, 1, nullptr, nullptr, txt_res_field(kOwnPrompts, 1), &frame_callback);
    r = finish_move(r, r == 3 ? answer_point() : base);
  }
  view_coords_state.ucs_pair[0] = saved[0];
  view_coords_state.ucs_pair[1] = saved[1];
  return r;
}

int CmdLcMove() {
  using namespace lcmove_work;
  static const std::int32_t options[] = {kMoveOption, kCentreOption, kListEnd};
  const int asked = req_ask(options, options, txt_res_field(kActionPrompt, 0), REQ_F_KEYWORD);
  if (asked != REQ_KEYWORD) return asked;
  const D_POINT last = view_coords_state.last_point;
  int r = 0;
  if (inp_answer.chosen_id == kCentreOption) {
    r = sel_select_objects(0, nullptr, nullptr, txt_res_field(kPickPrompts, 0), 0);
    if (r != 3) return r;
    const std::vector<ENT_HEADER*> moved = selected();
    D_POINT box[2];
    SelectionExtents(box);
    const D_POINT base = centre(box);
    r = sel_select_objects(0, nullptr, nullptr, txt_res_field(kPickPrompts, 1), 0);
    if (r != 3) {
      reselect(moved);
      return r;
    }
    SelectionExtents(box);
    const D_POINT target = centre(box);
    reselect(moved);
    undo_begin_step(LCMOVE_COMMAND);
    r = LcMoveByCentres(base, target);
  } else {
    r = sel_select_objects(0, nullptr, nullptr, txt_res_field(kOwnPrompts, 0), 0);
    if (r != 3) return r;
    undo_begin_step(LCMOVE_COMMAND);
    r = LcMoveInGroupFrame();
  }
  if (r == 3) undo_commit_step();
  else undo_cancel_step();
  view_coords_state.last_point = last;
  return r;
}

int NicheCompute() {
  using namespace lcmove_work;
  niche_box = NICHE_BOX{};
  NicheClassifyClear();
  const MAT4& to_ucs = view_coords_state.ucs_pair[0];
  int panel_slot[6] = {};
  for (const NICHE_HIT& h : niche_probe.hits) {
    if (!h.found) continue;
    D_POINT q[4];
    // A panel's face is its outline at the face's height, pointing away from
    // the panel; an outline of another kind, or a panel that does not read,
    // gives the face of its box.
    bool outline = false;
    const bool panel = IsObjBlob61(h.object) != 0;
    if (panel && PanelDescFromObject(h.object, &CurPanelDesc, 1)) {
      outline = CurPanelDesc.outline_kind == PANEL_RECT || CurPanelDesc.outline_kind == PANEL_FOUR_POINTS;
      if (outline) PanelOutlineQuad(&CurPanelDesc, h.face == 1, q);
      PanelDescFree(&CurPanelDesc);
    }
    if (outline) {
      for (D_POINT& p : q) mat4_xform_point(&h.matrix, &p, &p);
    } else if (!BoxFaceQuad(h.matrix, h.face, q, h.object)) {
      continue;
    }
    for (D_POINT& p : q) mat4_xform_point(&to_ucs, &p, &p);
    D_POINT e1{}, e2{}, n{};
    vec3_sub(&q[1], &q[0], &e1);
    vec3_sub(&q[3], &q[0], &e2);
    vec3_cross(&e1, &e2, &n);
    if (!vec3_normalize(&n)) continue;
    if (outline && h.face != 1) vec3_negate(&n, &n);
    const double normal[3] = {n.x, n.y, n.z};
    const int slot = NicheDirectionSlot(normal);
    if (panel && !niche_slots.filled[slot]) panel_slot[slot] = 1;
    NicheClassifyFace({{n.x, n.y, n.z}, -vec3_dot(&n, &q[0])}, q, h.face);
  }
  // Each axis is bounded on either side of the probe's centre by the plane
  // of a slot, the nearest one where the axis line through the centre
  // crosses it; a side without a plane takes the other faces' extent, as a
  // plane square to the axis.
  D_POINT ref{};
  mat4_xform_point(&to_ucs, &niche_probe.origin, &ref);
  double lo[3], hi[3];
  NICHE_PLANE bound[3][2]{};
  int any = 0;
  for (int k = 0; k < 3; ++k) {
    const int slots[2] = {2 * (2 - k), 2 * (2 - k) + 1};  // z: 0 1, y: 2 3, x: 4 5
    lo[k] = GEO_BOX_EMPTY_MIN, hi[k] = GEO_BOX_EMPTY_MAX;
    for (int s : slots) {
      if (!niche_slots.filled[s]) continue;
      const NICHE_PLANE& pl = niche_slots.plane[s];
      if (std::fabs(pl.normal[k]) <= geo_angle_tolerance) continue;
      double rest = pl.offset;
      for (int j = 0; j < 3; ++j)
        if (j != k) rest += pl.normal[j] * vec3_coord(&ref, j);
      const double at = -rest / pl.normal[k];
      if (at <= vec3_coord(&ref, k)) {
        if (lo[k] >= GEO_BOX_EMPTY_MIN || at > lo[k]) lo[k] = at, bound[k][0] = pl;
      } else if (hi[k] <= GEO_BOX_EMPTY_MAX || at < hi[k]) {
        hi[k] = at, bound[k][1] = pl;
      }
      niche_box.bounded[s] = 1;
      any = 1;
    }
  }
  if (!any) return 0;
  for (int k = 0; k < 3; ++k) {
    if (lo[k] < GEO_BOX_EMPTY_MIN && hi[k] > GEO_BOX_EMPTY_MAX) continue;
    double from = GEO_BOX_EMPTY_MIN, to = GEO_BOX_EMPTY_MAX;
    for (int s = 0; s < 6; ++s) {
      if (!niche_slots.filled[s] || s / 2 == 2 - k) continue;
      for (const D_POINT& p : niche_slots.corners[s]) {
        from = std::min(from, vec3_coord(&p, k));
        to = std::max(to, vec3_coord(&p, k));
      }
    }
    if (lo[k] >= GEO_BOX_EMPTY_MIN) {
      lo[k] = from < GEO_BOX_EMPTY_MIN ? from : vec3_coord(&ref, k);
      bound[k][0] = square_plane(k, lo[k]);
    }
    if (hi[k] <= GEO_BOX_EMPTY_MAX) {
      hi[k] = to > GEO_BOX_EMPTY_MAX ? to : vec3_coord(&ref, k);
      bound[k][1] = square_plane(k, hi[k]);
    }
  }
  // Each corner where its three planes meet; planes too near parallel keep
  // the corner of the axis crossings.
  BoxCorners({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, niche_box.corners);
  static constexpr int kCornerSides[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    const int* side = kCornerSides[i];
    planes_meet(bound[0][side[0]], bound[1][side[1]], bound[2][side[2]], &niche_box.corners[i]);
  }
  // A side panel keeps the niche within its depth: the back corners go no
  // further than the panel's back edge.
  for (int s : {4, 5}) {
    if (!panel_slot[s]) continue;
    double back = GEO_BOX_EMPTY_MAX;
    for (const D_POINT& p : niche_slots.corners[s]) back = std::max(back, p.y);
    for (int i : {1, 2, 6, 7}) niche_box.corners[i].y = std::min(niche_box.corners[i].y, back);
  }
  return 1;
}

int NichePreview(const D_POINT& cursor, int draw) {
  using namespace lcmove_work;
  D_POINT at = cursor;
  if (!NicheProbe(&at) || !NicheCompute()) return 1;
  if (!draw) return 1;
  D_POINT world[8];
  for (int i = 0; i < 8; ++i) mat4_xform_point(&view_coords_state.ucs_pair[1], &niche_box.corners[i], &world[i]);
  draw_box_edges(world);
  static constexpr int measured[3][2] = {{0, 3}, {0, 1}, {0, 4}};
  static constexpr std::uint8_t colours[3] = {kRubberColour, kRubberColour, 0};
  for (const auto& e : measured) {
    D_POINT mid{};
    vec3_lerp(&world[e[0]], &world[e[1]], 0.5, &mid);
    view_mark_point_all(-1, &mid, 3, 5, colours);
  }
  return 1;
}

int NicheMeasure(const char* prompt) {
  using namespace lcmove_work;
  MAC_REF refs[3];
  for (MAC_REF& ref : refs) {
    int r = 0;
    ref = ask_variable(&r);
    if (!ref) return r;
  }
  static const std::int32_t options[] = {kDoneOption, kListEnd};
  const std::string asked = prompt && *prompt ? prompt : txt_res_field(kOwnPrompts, 2);
  const int r = inp_get_point(0, 0, options, options, asked.c_str(), &niche_callback);
  if (r != 3) return r;
  D_POINT at = answer_point();
  if (!NicheProbe(&at) || !NicheCompute()) return 0;
  const D_POINT* c = niche_box.corners;
  const double sizes[3] = {vec3_distance(&c[0], &c[3]), vec3_distance(&c[0], &c[1]), vec3_distance(&c[0], &c[4])};
  for (int i = 0; i < 3; ++i)
    if (!mac_store_value(refs[i], MAC_NUMBER, &sizes[i])) return 0;
  return 3;
}

void lcmove_command_install() { cmd_set_handler(LCMOVE_COMMAND, &CmdLcMove); }
