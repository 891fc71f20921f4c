/*
 * Reads a detail's attributes into one DetailFacts record, leaving absent ones empty.
 */
#include "furniture/model/detail_facts.h"

#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"

namespace {

// An attribute holding 0 gives 0, an absent one gives nullopt, so callers can tell them apart.
std::optional<double> number(const ENT_HEADER* o, FurnAttr a) {
  double v = 0;
  if (!elem_attr_get_number(o, FurnAttrName(a), &v)) return std::nullopt;
  return v;
}

std::optional<std::string> text(const ENT_HEADER* o, FurnAttr a) {
  std::string v;
  if (!elem_attr_get_text(o, FurnAttrName(a), &v)) return std::nullopt;
  return v;
}

}  // namespace

DetailFacts ReadDetailFacts(const ENT_HEADER* o) {
  DetailFacts f;
  f.obj_type = number(o, FA_ObjType);
  f.group_id = number(o, FA_GroupID);
  f.unit_code = text(o, FA_UnitCode);
  f.name = text(o, FA_ElemName);
  f.length = number(o, FA_XUnit);
  f.width = number(o, FA_YUnit);
  f.thickness = number(o, FA_ZUnit);
  f.price_id = number(o, FA_PriceID);
  constexpr FurnAttr kBands[4] = {FA_KBID, FA_KCID, FA_KDID, FA_KEID};
  // The index follows kBands: 0 is side B and 3 is side E.
  for (int k = 0; k < 4; ++k) f.bands[k] = number(o, kBands[k]);
  f.band_base = number(o, FA_KID);
  f.quantity = number(o, FA_ZUDCount);
  // Set only when there is a text but no number: "abc" sets it, a missing attribute does not.
  f.quantity_unreadable = !f.quantity && text(o, FA_ZUDCount).has_value();
  f.pan_dir = number(o, FA_PanDir);
  f.por_number = number(o, FA_PorNumber);
  f.position = number(o, FA_Position);
  return f;
}
