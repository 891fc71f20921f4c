/*
 * Gives a panel the end shapes named by the attachments of its sides 0 and 1, in two separate
 * ways. ElemAddEndShapes works on a description: it loads a contour for each flagged side, places
 * it and adds it to the section as a cut. ElemAttachEndModels works on a built element that
 * carries its blob: it loads a model for each flagged side, positions it, cuts it to the panel
 * outline and attaches it. Both take the article id from the attachment's extra bytes and the file
 * name from that article's text parameters.
 */
#include "furniture/elements/end_shapes.h"

#include <cstring>
#include <vector>

#include "furniture/elements/elem_attr.h"
#include "furniture/elements/item_params.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/draft.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/surface/extrude_prism.h"
#include "scene/objops/objops.h"

namespace {

constexpr double kQuarter = 1.5707963267948966;

bool has_shape(const ElemAttach& a) { return (a.flags & ATTACH_SHAPE) != 0; }

// The section's base is absent, or a plate (a rectangle).
bool section_is_plate(const ElemDesc& d) { return d.panel_part.shape == PANEL_RECT; }
bool section_has_base(const ElemDesc& d) { return d.panel_part.section.base_item > 0; }

void mirror_x(G2_MAT3* m) {
  G2_MAT3 t;
  g2_mat3_identity(&t);
  t[0] = -1;
  g2_mat3_premultiply(m, &t);
}

// Where a free contour item lies: a point of the panel plane, cut through.
PNL_PLACE end_contour_place() {
  PNL_PLACE place{};
  place.mode = 9;
  place.normal = {0, 0, 1};
  place.direction = {1, 0, 0};
  place.flags = PNL_CUT;
  place.extra = 2;
  return place;
}

// A non-zero match picks the operations of class cls, zero picks the others: with cls 3 and match
// 0, class 5 is selected and class 3 is not.
bool selected(const PNL_OP& op, int match, std::int32_t cls) { return (op.cls == cls) == (match != 0); }

// The model cut to the panel's outline extruded through twice the height:
// replaced by a group of the parts when the operation gives some.
void cut_to_outline(ElemDesc* d, ENT_HEADER** model, double height) {
  CONTOUR outline{};
  double corners[8] = {};
  if (!draft_outline(&d->panel_part.section, &outline, corners)) return;
  // The prism is twice as long as the element is high, so a height of 18 gives 36.
  D_POINT along{0, 0, 2 * height};
  ENT_HEADER* body = nullptr;
  const int made = cntr_extrude_prism(&outline, nullptr, &along, 1, 1, &body, nullptr);
  cnt_free_points(&outline);
  if (!made || !body) return;
  ENT_LIST parts{};
  lst_init(&parts);
  // With any other result, or no parts, the model stays as it was, uncut.
  if (brep_boolean(*model, body, 1, &parts) == 1 && parts.first) {
    const std::uint32_t flags = (*model)->flags;
    if (ENT_HEADER* group = omod_group_take(&parts)) {
      group->flags = flags;
      obj_destroy(*model, nullptr);
      *model = group;
    }
  }
  // This clears parts that were not grouped. It relies on omod_group_take having emptied the list,
  // or the new group's members would be destroyed too.
  obj_destroy_list(&parts);
  obj_destroy(body, nullptr);
}

// One end's model; false (the model destroyed) at a failure.
bool attach_end(ENT_HEADER* element, ElemDesc* d, int side) {
  const std::int32_t article = ElemAttachArticle(d->panel.sides[side].attach);
  std::string name;
  if (!ArticleTextS3(article, &name) || !furn_elem_seams.files.load_model) return false;
  ENT_HEADER* model = furn_elem_seams.files.load_model(name.c_str());
  if (!model) return false;
  double look = 0;
  // A missing or zero N2 leaves the model's own look, and a look that cannot be applied does not
  // stop the end from being attached.
  if (ObjGetNumParam(article, "N2", &look) && look > 0)
    ObjApplyLook(model, static_cast<std::int32_t>(look));
  D_POINT lo{}, hi{}, elo{}, ehi{};
  bool ok = obj_extents(model, &lo, &hi) && hi.x >= lo.x;
  ok = ok && element->type == OT_GROUP && obj_extents(element, &elo, &ehi) && ehi.z >= elo.z;
  if (!ok) {
    obj_destroy(model, nullptr);
    return false;
  }
  MAT4 m;
  mat4_identity(&m);
  // Brings the model's lowest x and highest y to -0.1. With lo.x 5 and hi.y 20 the shift is -5.1
  // and -20.1; z is not moved.
  const D_POINT corner{-lo.x - 0.1, -hi.y - 0.1, 0};
  mat4_translate(&m, &corner);
  const double length = d->panel.sizes[0], width = d->panel.sizes[1], height = ehi.z - elo.z;
  if (section_is_plate(*d)) {
    if (side == 1) {
      // The half turn has to come before the shift, or it would swing the shifted position round
      // as well.
      mat4_rotate_axis(&m, -2, 2 * kQuarter);
      const D_POINT to{length, width, height};
      mat4_translate(&m, &to);
    } else {
      const D_POINT to{0, width, 0};
      mat4_translate(&m, &to);
    }
  }
  obj_transform_tree(model, &m);
  cut_to_outline(d, &model, height);
  // Set only after the cut, which may have replaced the model by a new group and destroyed the one
  // that was loaded.
  elem_attr_set_number(model, "PriceID", article);
  if (!furn_elem_seams.files.attach_model || !furn_elem_seams.files.attach_model(element, model))
    obj_destroy(model, nullptr);
  return true;
}

}  // namespace

std::int32_t ElemAttachArticle(const ElemAttach& a) {
  std::int32_t id = 0;
  // The id is the last four of the 40 extra bytes, from index 36; copying avoids reading an
  // integer at an unaligned address.
  std::memcpy(&id, a.extra.data() + a.extra.size() - sizeof id, sizeof id);
  return id;
}

namespace {
int article_text(std::int32_t article, const char* name, std::string* out) {
  char text[1024];
  if (!ObjGetTextParam(article, name, text, sizeof text)) return 0;
  *out = text;
  return 1;
}
}  // namespace

int ArticleTextS2(std::int32_t article, std::string* out) { return article_text(article, "S2", out); }

int ArticleTextS3(std::int32_t article, std::string* out) { return article_text(article, "S3", out); }

int ObjApplyLook(ENT_HEADER* object, std::int32_t look) {
  const std::int32_t resolved = model_seams.matlib_resolve_look_id ? model_seams.matlib_resolve_look_id(look) : 0;
  if (!object || resolved <= 0 || !furn_elem_seams.files.apply_look) return 0;
  return furn_elem_seams.files.apply_look(object, resolved);
}

int SectionRemoveItems(PNL_WORK* section, int match, std::int32_t cls) {
  // Items are gathered first because removing one while walking the operations would shift the
  // indexes still to be visited.
  std::vector<std::int32_t> items;
  for (std::int32_t i = 0; i < section->ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(section, i);
    if (selected(*op, match, cls)) items.push_back(op->item);
  }
  for (std::int32_t item : items) pnl_op_remove_item(section, item);
  return 1;
}

int SectionCountItems(const PNL_WORK* section, int match, std::int32_t cls) {
  int n = 0;
  for (std::int32_t i = 0; i < section->ops.count; ++i)
    if (selected(*pnl_op_at(section, i), match, cls)) ++n;
  return n;
}

int ElemAddEndShapes(ElemDesc* d) {
  for (int side = 0; side < 2; ++side) {
    const ElemAttach& a = d->panel.sides[side].attach;
    if (!has_shape(a)) continue;
    std::string name;
    if (!ArticleTextS2(ElemAttachArticle(a), &name)) return 0;
    CONTOUR contour{};
    // A contour that cannot be loaded only skips this side, while a missing S2 text above ends the
    // whole call with 0.
    if (!furn_elem_seams.files.load_contour || !furn_elem_seams.files.load_contour(name.c_str(), &contour)) continue;
    if (section_has_base(*d) && !section_is_plate(*d)) {
      cnt_free_points(&contour);
      continue;
    }
    G2_MAT3 m;
    g2_mat3_identity(&m);
    g2_mat3_rotate(&m, -kQuarter);
    mirror_x(&m);
    if (section_is_plate(*d)) {
      // For side 0 this second mirror cancels the first, leaving just the quarter turn; side 1
      // keeps one mirror. On a panel of 600 by 400 the shift is then (0, 400) for side 0 and (600,
      // 400) for side 1.
      if (side == 0) mirror_x(&m);
      const D_POINT shift{side == 0 ? 0 : d->panel.sizes[0], d->panel.sizes[1], 0};
      g2_translate_by(&m, &shift);
    }
    cnt_transform2d(&m, &contour);
    const PNL_PLACE place = end_contour_place();
    const std::int32_t item =
        pnl_op_add(&d->panel_part.section, &place, PNL_FROM_PARAMS, 1, 0, &contour, 0, nullptr);
    // Freed whether or not the item was added, so the section must not depend on these points.
    cnt_free_points(&contour);
    if (item <= 0) return 0;
  }
  return 1;
}

int ElemAttachEndModels(ENT_HEADER* element) {
  ElemDesc d;
  if (!element || !ElemDescFromObject(element, &d, 1)) {
    ElemDescFree(&d);
    return 0;
  }
  int ok = 1;
  // The first failure ends the loop, but a model already attached to side 0 stays. Other element
  // kinds have no flagged sides, since reading resets the panel block, and so give 1.
  for (int side = 0; side < 2 && ok; ++side)
    if (has_shape(d.panel.sides[side].attach) && !attach_end(element, &d, side)) ok = 0;
  ElemDescFree(&d);
  return ok;
}
