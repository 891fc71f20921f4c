#include "render/views/loupe.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "render/views/render_view_seams.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

LOUPE_STATE loupe_state;
int loupe_gl_overlay_mode = 0;

namespace {

void loupe_factor_update() {
  LOUPE_STATE& s = loupe_state;
  // The step stays within -8..10, so the label takes at most 6 characters.
  const std::string text = s.zoom_step > 0 ? std::to_string(s.zoom_step) + " : 1"
                                           : "1 : " + std::to_string(2 - s.zoom_step);
  s.factor = s.zoom_step > 0 ? s.zoom_step : 1.0 / (2 - s.zoom_step);
  std::snprintf(s.label, sizeof s.label, "%s", text.c_str());
  // The pick aperture divides by the same factor.
  view_coords_state.loupe_factor = s.factor;
}

}  // namespace

void loupe_reset() {
  loupe_state = LOUPE_STATE{};
  view_coords_state.loupe_factor = loupe_state.factor;
  render_view_seams.view_loupe_active = &view_loupe_active;
}

int loupe_resize(int delta) {
  const int old = loupe_state.size;
  loupe_state.size = std::clamp(old + delta, LOUPE_SIZE_MIN, LOUPE_SIZE_MAX);
  return loupe_state.size != old;
}

int loupe_set_zoom(int delta) {
  const int old = loupe_state.zoom_step;
  loupe_state.zoom_step = std::clamp(old + delta, LOUPE_ZOOM_MIN, LOUPE_ZOOM_MAX);
  if (loupe_state.zoom_step == old) return 0;
  loupe_factor_update();
  return 1;
}

int view_loupe_active() {
  if (!loupe_state.on || loupe_state.zoom_step == 1) return 0;
  const VIEW_REC* v = views_state.view_current;
  return !v || !view_is_gl(v) || loupe_gl_overlay_mode != 0;
}

int loupe_menu_change(int menu_id) {
  switch (menu_id) {
    case MENU_LOUPE_TOGGLE: loupe_state.on = !loupe_state.on; return 1;
    case MENU_LOUPE_LARGER: return loupe_resize(loupe_state.size_step);
    case MENU_LOUPE_SMALLER: return loupe_resize(-loupe_state.size_step);
    case MENU_LOUPE_ZOOM_IN: return loupe_set_zoom(1);
    case MENU_LOUPE_ZOOM_OUT: return loupe_set_zoom(-1);
    default: return 0;
  }
}
