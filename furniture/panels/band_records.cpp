/*
 * Turns an edge band body back into its treatment id, length and strip width, and unpacks the
 * joint record of such a treatment. PanelBandStrip takes the values tagged on the body, measures
 * the body in the panel's axes and finds a section body by name. The id it gives is the one
 * PanelBandDefinition takes: it parses the ids out of that name and lays them into the record.
 * Both clear their outputs first and return 0 on failure.
 */
#include "furniture/panels/band_records.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/containers/barr.h"
#include "furniture/panels/section_bodies.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace band_records_work {

constexpr std::int32_t kJointBytes = 28;

// The treatment's band ids from its name ("material#colour#width#thickness").
bool band_ids(std::int32_t treatment, std::int32_t* material, std::int32_t* colour) {
  char name[256] = {};
  int m = 0, c = 0;
  if (!pnl_treatment_get(treatment, nullptr, nullptr, nullptr, name, nullptr)) return false;
  if (std::sscanf(name, "%d#%d#", &m, &c) != 2) return false;
  *material = m, *colour = c;
  return true;
}

// The band's treatment: the first section body of its ids made for the
// panel's thickness, else the first of its ids.
std::int32_t band_treatment(std::int32_t material, std::int32_t colour, double thickness) {
  // The closing # belongs to the match: material 12 with colour 7 looks for "12#7#", which a name
  // beginning "12#70#" does not meet.
  const std::string ids = std::to_string(material) + "#" + std::to_string(colour) + "#";
  const std::string tail = "#" + section_number_text(thickness);
  std::int32_t same_ids = 0;
  for (std::int32_t i = 0; i < named_tables.bodies.count; ++i) {
    const auto* b = static_cast<const NAMED_BODY*>(barr_at(&named_tables.bodies, i));
    const std::string name(b->name, strnlen(b->name, sizeof b->name));
    if (name.rfind(ids, 0) != 0) continue;
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) return b->id;
    if (!same_ids) same_ids = b->id;
  }
  return same_ids;
}

}  // namespace band_records_work

int PanelBandStrip(const ENT_HEADER* band, const MAT4* panel_frame, std::int32_t* work_id, double* length,
                   double* width) {
  using namespace band_records_work;
  *work_id = 0, *length = 0, *width = 0;
  std::int32_t values[3] = {};
  if (!band || pnl_tag_of(band) != PNL_TAG_VALUES || !pnl_tag_values_get(band, values)) return 0;
  MAT4 to_panel;
  // The box is taken in the panel's own axes, so that hi.z - lo.z is the band's height however the
  // panel stands in the room.
  if (!panel_frame || !mat4_invert(panel_frame, &to_panel)) return 0;
  D_POINT lo{}, hi{};
  if (!obj_extents_tr(const_cast<ENT_HEADER*>(band), &lo, &hi, &to_panel)) return 0;
  *length = values[0];
  *work_id = band_treatment(values[1], values[2], hi.z - lo.z);
  if (!*work_id) return 0;
  // How far the band stands out of the edge; a straight strip's box says it too.
  pnl_treatment_extents(*work_id, nullptr, width, nullptr);
  // The strip's long side is its run along the edge, so the shorter one is taken: a box of 600 by
  // 2 gives 2.
  if (*width <= 0) *width = std::fmin(hi.x - lo.x, hi.y - lo.y);
  return 1;
}

int PanelBandDefinition(std::int32_t work_id, std::int32_t* material_id, std::vector<std::uint8_t>* data) {
  using namespace band_records_work;
  *material_id = 0;
  data->clear();
  std::int32_t material = 0, colour = 0, length = 0;
  const std::uint8_t* extra = nullptr;
  if (!band_ids(work_id, &material, &colour)) return 0;
  if (!pnl_treatment_get(work_id, nullptr, &length, &extra, nullptr, nullptr) || length < kJointBytes || !extra)
    return 0;
  // The joint record: CoeffH, ShiftH, the mode word (the band's flags).
  std::uint32_t flags = 0;
  // The flags follow the two doubles at byte 16 of the record, but go to byte 24 of the block,
  // behind the two ids: 16 + 4 + 4 + 4 = 28.
  std::memcpy(&flags, extra + 16, 4);
  data->assign(extra, extra + 16);
  const auto put = [data](const void* v) {
    const auto* b = static_cast<const std::uint8_t*>(v);
    data->insert(data->end(), b, b + 4);
  };
  put(&material);
  put(&colour);
  put(&flags);
  *material_id = material;
  return 1;
}
