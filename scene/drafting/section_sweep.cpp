#include "scene/drafting/section_sweep.h"

#include "geom/model/o_list.h"
#include "geom/surface/profile_sweep.h"
#include "scene/drafting/outline.h"

int sweep_selection_along_path(ENT_LIST* selection, const BARR* path, int band_mode, std::uint16_t path_kind,
                               const void* guide, int start_flag, int end_flag, int caps, ENT_HEADER** out,
                               const std::uint8_t* cap_values) {
  if (!out) return 0;
  *out = nullptr;
  if (!selection || !selection->first || !path) return 0;
  // Mode 1: a section is taken as drawn, flat flag or not; the chain of
  // curves follows the selection's link slot.
  const CONTOUR_ITEM item{selection->first, 1};
  CONTOUR profile{};
  if (!contour_entity_prepare(&item, &profile, 1)) return 0;
  const int ok = sweep_profile_along_path(&profile, &profile.placement, path, (path_kind & 0x10) ? 1 : 0, band_mode,
                                          start_flag, end_flag, guide, caps, out, cap_values);
  cnt_free_points(&profile);
  return ok;
}
