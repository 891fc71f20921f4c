/*
 * Serves two macro calls that take their arguments from the current parameter set and answer 3
 * once a new object stands in the scene, otherwise 0. The contour call looks a form code up in a
 * table, reads the values named there in order, and hands them as one block to the generator
 * registered for that code. The finishing call rebuilds the only member of the object under
 * rebuild, then walks the new element with FinishFaceWalk to repaint its bodies. In both, the
 * object joins the scene as the last step, so a failure before that leaves the scene as it was.
 */
#include "furniture/panels/form_finish.h"

#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/panels/param_values.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/module_utils.h"
#include "geom/curves/contour.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "platform/text/numfmt.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

constexpr int kParamTexts = 29469;
constexpr int kFieldNotGroup = 3, kCaptionFinish = 7, kFieldForm = 14, kCaptionContour = 15;
constexpr const char* kFinishMacro = "Otdelka";
constexpr std::int32_t kNoFinish = 15600, kFinishGroup = 23, kFinishLook = 3;
constexpr std::uint32_t kFigureMark = 0x0008, kFigureClosed = 0x0010, kFigureRegion = 0x1000;

// The names stand in the order in which the generator receives the values. Unused entries are
// null, and the first null ends the reading, so a form can have at most four values.
struct Form {
  int code;
  const char* names[4];
};
constexpr Form kForms[] = {
    {1, {"FromFile"}},
    {502, {"Radius"}},
    {600, {"Width", "Caving", "RFillet"}},
    {601, {"Width", "Height", "RFillet"}},
    {603, {"Width", "Height", "Radius1", "Radius2"}},
};

void say(const std::string& text) { msg_show(TXT_ID_BARE, text.c_str(), 0); }

void not_a_finishing_group() { say(plat::c_format(txt_res_field(kParamTexts, kFieldNotGroup), kFinishMacro)); }

// Gives the member only when it is the sole one: an empty group, a second member, a null group or
// an ObjType other than 2 all give null.
ENT_HEADER* only_member(ENT_HEADER* group) {
  if (!group || group->type != OT_GROUP || GetObjType(group) != 2) return nullptr;
  const ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(group)->members;
  ENT_HEADER* first = members.first;
  return first && !first->links[0].next ? first : nullptr;
}

}  // namespace

int ContourFromFormMacro() {
  double value = 0;
  if (!param_set_number("Form", &value)) {
    param_report_missing(kCaptionContour, "Form");
    return 0;
  }
  const int code = static_cast<int>(value);
  const Form* form = nullptr;
  for (const Form& f : kForms)
    if (f.code == code) form = &f;
  if (!form) {
    say(plat::c_format(txt_res_field(kParamTexts, kFieldForm), code));
    return 0;
  }
  // size counts bytes, not values, so size / 8 is the index of the next free double. Form 600
  // fills block[0] to block[2] and ends with size 24.
  double block[4] = {};
  std::int32_t size = 0;
  for (const char* name : form->names) {
    if (!name) break;
    if (form->code == 1) {
      // A contour from a file has no source yet: its name is read, then the
      // form is said to be unknown rather than failing silently.
      std::string file;
      if (!param_set_text(name, &file)) {
        param_report_missing(kCaptionContour, name);
        return 0;
      }
      say(plat::c_format(txt_res_field(kParamTexts, kFieldForm), code));
      return 0;
    }
    if (!param_set_number(name, &block[size / 8])) {
      param_report_missing(kCaptionContour, name);
      return 0;
    }
    size += 8;
  }
  const SHAPE_KIND_ROW* generator = pnl_generator_find(form->code);
  if (!generator || !generator->build) return 0;
  CONTOUR contour{};
  std::int32_t items = 0;
  if (!generator->build(size, block, &contour, &items)) return 0;
  ENT_HEADER* object = ent_alloc_typed(OT_POLYLINE, &contour);
  if (!object) {
    // Without an object to hold them, the contour's points still belong to this function.
    cnt_free_points(&contour);
    return 0;
  }
  object->flags |= kFigureMark;
  // The object's flags are set or cleared from the contour's own: the region bit follows
  // CNT_CHECKED alone, while the closed bit is set for either a region or a closed contour.
  if (contour.flags & CNT_CHECKED)
    object->flags |= kFigureRegion;
  else
    object->flags &= ~kFigureRegion;
  if (contour.flags & (CNT_REGION | CNT_CLOSED))
    object->flags |= kFigureClosed;
  else
    object->flags &= ~kFigureClosed;
  obj_add_to_scene(object);
  return 3;
}

int ApplyFinishingMacro() {
  // With no rebuild under way the group is null, which only_member turns into the same refusal as
  // an unsuitable group.
  ENT_HEADER* group = tobj_state ? static_cast<ENT_HEADER*>(tobj_state->rebuilt) : nullptr;
  ENT_HEADER* old = only_member(group);
  if (!old) {
    not_a_finishing_group();
    return 0;
  }
  ElemDesc d;
  ENT_HEADER* made = ElemDescFromObject(old, &d, 0) ? ElemDescToObject(&d) : nullptr;
  if (!made) {
    ElemDescFree(&d);
    not_a_finishing_group();
    return 0;
  }
  // The description is still needed here, so it is freed only after the attributes have been
  // written.
  SetElementAttributes(made, &d);
  CopyPositionAndUnicID(old, made);
  CopyMissingAttributes(old, made);
  ElemDescFree(&d);
  double finish = 0, article = 0;
  // Holds the first name that could not be read. "OtdA" is not asked for when the finish is
  // kNoFinish, so its absence is then no error.
  const char* missing = !param_set_number("OtdGr", &finish) ? "OtdGr" : nullptr;
  if (!missing && static_cast<std::int32_t>(finish) != kNoFinish && !param_set_number("OtdA", &article))
    missing = "OtdA";
  if (missing) {
    param_report_missing(kCaptionFinish, missing);
    obj_destroy(made, nullptr);
    return 0;
  }
  int kind = 0;
  double look = 0;
  std::string text;
  // If the lookup fails or the value is not a number, the element keeps the look it was built with
  // and is still added.
  if (static_cast<std::int32_t>(finish) != kNoFinish &&
      TObjReadStoredValue(kFinishGroup, static_cast<std::int32_t>(article), kFinishLook, &kind, &look, &text) == 1 &&
      kind == TOBJ_KIND_NUMBER) {
    if (EXT_WORK* work = ext_work_alloc()) {
      std::int32_t number = static_cast<std::int32_t>(look);
      OMOD_WALK walk;
      omod_walk_init(&walk);
      // The walk carries only addresses, so number and work must outlive omod_walk_object.
      walk.user[0] = reinterpret_cast<std::intptr_t>(&number);
      walk.user[1] = reinterpret_cast<std::intptr_t>(work);
      walk.pre = &FinishFaceWalk;
      omod_walk_object(made, &walk);
      ext_work_release(work);
    }
  }
  obj_add_to_scene(made);
  return 3;
}

int FinishFaceWalk(ENT_HEADER* node, OMOD_WALK* walk) {
  if (!node || node->type != OT_BREP || walk->mark == 2) return 1;
  // The tag is looked for on the body and on its direct owner, no higher.
  if (pnl_tag_of(node) == PNL_TAG_VALUES || (node->owner && pnl_tag_of(node->owner) == PNL_TAG_VALUES)) return 1;
  const std::int32_t number = *reinterpret_cast<const std::int32_t*>(walk->user[0]);
  // Without a resolver, or when it answers a negative id, the faces take look 0.
  std::int32_t look = model_seams.matlib_resolve_look_id ? model_seams.matlib_resolve_look_id(number) : 0;
  if (look < 0) look = 0;
  auto* w = reinterpret_cast<EXT_WORK*>(walk->user[1]);
  // One work record serves every body in turn: it is filled from the body, changed, and packed
  // back before the next visit.
  ext_unpack(node, w);
  for (int face = 0; face < w->part_count && face < EXT_PARTS; ++face) {
    w->own[face] = 1;
    w->material[face] = look;
  }
  ext_pack(node, w);
  return 1;
}
