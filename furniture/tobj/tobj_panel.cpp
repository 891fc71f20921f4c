/*
 * Derives a panel's material record from named parameters and cuts a contour into the panel of a
 * product group. The cut step finds the panel and the polyline after it, reads the group's
 * parameters, and rebuilds the panel through the functions in tobj_panel_seams with the contour
 * added as an operation. The new panel then gets its material, its place and the old panel's
 * missing attributes. The old members are destroyed last, so a failure at an earlier step leaves
 * the group as it was.
 */
#include "furniture/tobj/tobj_panel.h"

#include <cmath>

#include <cstdlib>
#include <cstring>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/frame/neighbours.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/curves/contour.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "platform/text/numfmt.h"
#include "scene/objops/objops.h"

TOBJ_PANEL_SEAMS tobj_panel_seams;

namespace {

// As a refinement code, this value leaves the edge with the panel's own values, just as code 1
// does.
constexpr int kNoBand = 1111;

// The cell is read as a double without a look at its type, so the names asked for must belong to
// number cells. A missing name and a null cell both fail.
bool number_of(const char* name, int count, char* const* names, void* const* values, double* out) {
  const int i = TObjFindName(name, names, count, 0);
  if (i < 0 || !values[i]) return false;
  *out = *static_cast<const double*>(values[i]);
  return true;
}

// A stored property: absent gives the fallback; present but not a number fails.
bool stored(std::int32_t group, std::int32_t material, int property, double fallback, double* out, int* failed) {
  *out = fallback;
  if (!tobj_panel_seams.read_stored_value) return true;
  int kind = 0;
  double number = 0;
  std::string text;
  if (!tobj_panel_seams.read_stored_value(group, material, property, &kind, &number, &text)) return true;
  if (kind != 5) {
    *failed = property;
    return false;
  }
  *out = number;
  return true;
}

}  // namespace

// The parameters asked for here are required, and the first one missing ends the reading with
// *failed still 0. The record is filled as the reading goes, so after a 0 it may be half filled
// and must not be used.
int TObjGetPanelMaterialParams(TObjPanelMaterial* out, const char*, int count, char* const* names,
                               void* const* values, int* failed) {
  *out = TObjPanelMaterial{};
  *failed = 0;
  double group = 0, material = 0, dir = 0, dvp = 0, refine_a = 0, refine_f = 0;
  if (!number_of("gCode", count, names, values, &group)) return 0;
  out->group = static_cast<std::int32_t>(group);
  if (!number_of(out->group == 21 ? "PanMater" : "PanMater1", count, names, values, &material)) return 0;
  out->material = static_cast<std::int32_t>(material);
  if (!number_of("PanDir", count, names, values, &dir) || !number_of("DVP", count, names, values, &dvp)) return 0;
  // The grain angle has two outcomes: PanDir 2 gives 0 degrees, and other values give 90.
  out->grain_angle = static_cast<std::int32_t>(dir) == 2 ? 0.0f : 90.0f;
  double main = 0, p11 = 0, p23 = 0;
  // A nonzero DVP takes the main value from property 33 instead of 3. Either falls back to 6 when
  // nothing is stored, while properties 11 and 23 fall back to 0.
  if (!stored(out->group, out->material, dvp != 0 ? 33 : 3, 6, &main, failed) ||
      !stored(out->group, out->material, 11, 0, &p11, failed) ||
      !stored(out->group, out->material, 23, 0, &p23, failed))
    return 0;
  out->main_value = static_cast<float>(main);
  out->property11 = static_cast<float>(p11);
  out->property23 = static_cast<float>(p23);
  // The edges keep the panel's own values unless a refinement names a material.
  auto edge = [&](double code, float* edge_main, float* edge_11) {
    *edge_main = out->main_value;
    *edge_11 = out->property11;
    const auto id = static_cast<std::int32_t>(code);
    if (id == 1 || id == kNoBand) return true;
    double m = 0, e11 = 0;
    // A refinement code is a material id in group 23, whatever the panel's own group is. Both
    // values go to locals first, so a failing property leaves the edge with the panel's values.
    if (!stored(23, id, 3, 6, &m, failed) || !stored(23, id, 11, 0, &e11, failed)) return false;
    *edge_main = static_cast<float>(m);
    *edge_11 = static_cast<float>(e11);
    return true;
  };
  if (!number_of("RefineA", count, names, values, &refine_a) || !edge(refine_a, &out->edge_a_main, &out->edge_a_11))
    return 0;
  if (!number_of("RefineF", count, names, values, &refine_f) || !edge(refine_f, &out->edge_f_main, &out->edge_f_11))
    return 0;
  // The names are built from n + 1, so band[0] holds BandColor1 and band[3] holds BandColor4.
  for (int n = 0; n < 4; ++n) {
    double band = 0;
    const std::string name = "BandColor" + std::to_string(n + 1);
    if (!number_of(name.c_str(), count, names, values, &band)) return 0;
    out->band[n] = static_cast<float>(band);
  }
  return 1;
}

// Expresses the contour's origin and its two unit points in the panel's coordinates, then reads
// position and angle off them. The sign of the cross product of the two axes tells the side: x at
// (1, 0) and y at (0, -1) give 1 * -1 - 0 * 0 = -1, so the contour is mirrored. The outputs are
// written after the tests, so a false return leaves them as they were.
bool tobj_cut_place(const MAT4& contour, const MAT4& panel, double* x, double* y, double* angle, bool* mirrored) {
  MAT4 local = contour, inverse;
  if (!mat4_invert(&panel, &inverse)) return false;
  mat4_premultiply(&local, &inverse);  // local := inverse · contour
  const D_POINT origin{0, 0, 0}, unit_x{1, 0, 0}, unit_y{0, 1, 0};
  D_POINT o, e, f;
  mat4_xform_point(&local, &origin, &o);
  mat4_xform_point(&local, &unit_x, &e);
  mat4_xform_point(&local, &unit_y, &f);
  // The two heights are compared with each other and not with 0, so a contour lying at some
  // distance above the panel plane is accepted.
  if (std::fabs(o.z - e.z) > geo_tolerance) return false;
  *x = o.x;
  *y = o.y;
  *angle = std::atan2(e.y - o.y, e.x - o.x);
  // A contour drawn from the back turns the other way round in the plane.
  if (mirrored) *mirrored = (e.x - o.x) * (f.y - o.y) - (e.y - o.y) * (f.x - o.x) < 0;
  return true;
}

namespace {

constexpr const char* kCutStep = "AddCutToPanel";
constexpr int kCutTexts = 5999;  // 6 no parameter, 7 a property not a number, 8 the contour off the plane

// Owns the arrays filled by read_group and frees them on leaving the scope, which covers the many
// early returns of the cut step. The default empty state is harmless to destroy.
struct GroupParams {
  int count = 0;
  char** names = nullptr;
  std::int32_t* types = nullptr;
  void** values = nullptr;
  ~GroupParams() {
    for (int i = 0; i < count; ++i) {
      std::free(names[i]);
      std::free(values[i]);
    }
    std::free(names);
    std::free(types);
    std::free(values);
  }
};

// The group's own description, read with the engine's state set aside.
bool read_group(ENT_HEADER* group, GroupParams* out) {
  if (!tobj_state) return false;
  // The saved copy still holds the pointers of the computation under way. The temporary state must
  // therefore be emptied before the copy goes back; freeing after the restore would destroy the
  // tables of that computation.
  const TObjState saved = *tobj_state;
  *tobj_state = TObjState{};
  tobj_state->db = saved.db;
  tobj_state->rs = saved.rs;
  const int ok = TObjReadObjectInfo(group, 2, &out->count, &out->names, nullptr, &out->types, &out->values, nullptr,
                                    nullptr, nullptr, nullptr);
  TObjFreeQueryTables();
  tobj_set_params_free(&tobj_state->set);
  *tobj_state = saved;
  return ok != 0;
}

}  // namespace

int TObjAddCutToPanel(const char* func, ENT_HEADER** new_object) {
  // Other steps are not handled here, and 3 reports them as done without touching the object.
  if (!func || text_cmp_nocase(func, kCutStep) != 0) return 3;
  ENT_HEADER* group = new_object ? *new_object : nullptr;
  if (!group || group->type != OT_GROUP) return 0;
  // This points into the group itself, so the change of members at the end takes effect in place.
  auto* members = &ent_data_as<COMPOSITE_DATA>(group)->members;
  if (members->count < 2) return 0;
  // A panel is a Panel object or a panel group (a group carrying the panel blob).
  const auto is_panel = [](const ENT_HEADER* e) {
    return e->type == OT_PANEL || (furn_neighbours.is_blob61 && furn_neighbours.is_blob61(e));
  };
  ENT_HEADER* panel = members->first;
  while (panel && !is_panel(panel)) panel = panel->links[0].next;
  // The search starts behind the panel, so a polyline standing before it is not found and the step
  // returns 0.
  ENT_HEADER* outline = panel ? panel->links[0].next : nullptr;
  while (outline && outline->type != OT_POLYLINE) outline = outline->links[0].next;
  if (!panel || !outline) return 0;
  TOBJ_PANEL_SEAMS& s = tobj_panel_seams;
  if (!s.panel_info_from_object || !s.panel_info_add_item || !s.panel_info_build || !s.panel_info_free ||
      !s.panel_material) {
    // Without the panel descriptions no panel can be rebuilt: said, not passed over.
    msg_show(13001, kCutStep, 0);
    return 0;
  }
  GroupParams params;
  if (!read_group(group, &params)) return 0;
  double cut_type = 0;
  if (!number_of("CutType", params.count, params.names, params.values, &cut_type)) return 0;
  MAT4 frame;
  // The record must be given back through panel_info_free, which happens once on each path below:
  // after a refused contour, or right after the build. frame receives the old panel's place and is
  // needed again for the new one.
  void* info = s.panel_info_from_object(panel, &frame);
  if (!info) return 0;
  const CONTOUR* contour = ent_data_as<CONTOUR>(outline);
  // A point of the panel plane, turned by the angle; cut through, or added.
  PNL_PLACE place{};
  place.mode = 9;
  place.normal = {0, 0, 1};
  place.direction = {1, 0, 0};
  place.flags = static_cast<std::int32_t>(cut_type) == 1 ? PNL_CUT : PNL_CUT | PNL_ADD;
  bool mirrored = false;
  bool added = tobj_cut_place(contour->placement, frame, &place.a[0], &place.a[1], &place.a[4], &mirrored);
  if (mirrored) place.flags |= PNL_MIRROR_Y;
  if (added) added = s.panel_info_add_item(info, contour, &place) != 0;
  if (!added) {
    msg_show(13001, plat::c_format(txt_res_field(kCutTexts, 8), kCutStep).c_str(), 0);
    s.panel_info_free(info);
    return 0;
  }
  ENT_HEADER* rebuilt = s.panel_info_build(info);
  s.panel_info_free(info);
  if (!rebuilt) return 0;
  TObjPanelMaterial material{};
  int failed = 0;
  // The rebuilt panel belongs to no list yet, so on failure it is destroyed with a null list. A
  // nonzero failed chooses the message that names the property.
  if (!TObjGetPanelMaterialParams(&material, kCutStep, params.count, params.names, params.values, &failed)) {
    msg_show(13001,
             failed ? plat::c_format(txt_res_field(kCutTexts, 7), kCutStep, failed).c_str()
                    : plat::c_format(txt_res_field(kCutTexts, 6), kCutStep, "").c_str(),
             0);
    obj_destroy(rebuilt, nullptr);
    return 0;
  }
  s.panel_material(rebuilt, &material);
  // The module hears of the new panel with the material record read for it.
  if (const auto built = hook_get<void (*)(ENT_HEADER*, void*)>(HOOK_PARAM_OBJECT_BUILT)) built(rebuilt, &material);
  // The panel was built in its own frame, so the old panel's frame moves it to where the old one
  // stood.
  obj_transform_tree(rebuilt, &frame);
  // What the old panel carried and the new one lacks comes over.
  std::int32_t missing = 0;
  if (const std::int32_t old_set = obj_attr_set_id(panel);
      old_set && attr_subtract_sets(old_set, obj_attr_set_id(rebuilt), &missing) && missing)
    obj_attr_replace_set(rebuilt, missing);
  // The old panel and the contour are members too, so this must follow the attribute transfer,
  // which still reads the old panel's set. After it the new panel is linked in and given the group
  // as its owner.
  obj_destroy_list(members);
  lst_append_in_slot(0, members, rebuilt);
  rebuilt->owner = group;
  return 3;
}
