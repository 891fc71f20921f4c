/*
 * Multiplies the drafting's size factor by a width and later puts the saved value back; the
 * applied_ flag keeps repeated calls on one object from compounding it.
 */
#include "commands/drafting/dim_size.h"

#include <cmath>

#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"

DimSizeScale::DimSizeScale(double width) : width_(width) { apply(); }

void DimSizeScale::apply() {
  DRAFT_SETTINGS* s = drafting_state.draft_settings;
  if (applied_ || !s || !std::isfinite(width_) || width_ <= 0) return;
  saved_ = s->size_factor;
  s->size_factor *= width_;
  applied_ = true;
}

void DimSizeScale::restore() {
  if (!applied_) return;
  applied_ = false;
  if (DRAFT_SETTINGS* s = drafting_state.draft_settings) s->size_factor = saved_;
}
