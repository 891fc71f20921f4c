#include "ui/display/scan_display.h"

#include "render/redraw/redraw.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

SCAN_STATE scan_state{};

void scan_state_reset() { scan_state = SCAN_STATE{}; }
SCAN_DISPLAY_SEAMS scan_display_seams;

namespace {

// Puts back the parameter record whichever way the redisplay ends.
class ScanParamsKept {
 public:
  ScanParamsKept() : saved_(scan_state.scan_params) { scan_state.scan_params = scan_state.scan_params_alt; }
  ~ScanParamsKept() { scan_state.scan_params = saved_; }
  ScanParamsKept(const ScanParamsKept&) = delete;
  ScanParamsKept& operator=(const ScanParamsKept&) = delete;

 private:
  SCAN_PARAMS saved_;
};

// The scan's running state: switches on, drawing mode 2, the views marked
// for suspension without their two lowest bits, the redraw poll at level 5.
// All of it goes back when the scan ends, also by a throw.
class ScanRunning {
 public:
  ScanRunning() : mode_(scan_state.scan_draw_mode) {
    scan_state.scan_switches[0] = scan_state.scan_switches[1] = 1;
    for (int v = 0; v < VIEW_COUNT; ++v) {
      std::uint8_t& flags = views_state.view_array[v].flags;
      saved_[v] = flags;
      if (flags & SCAN_VIEW_SUSPEND) {
        changed_[v] = true;
        flags = static_cast<std::uint8_t>(flags & ~0x03u);
      }
    }
    scan_state.scan_draw_mode = 2;
    redraw_set_level(5);
  }
  ~ScanRunning() {
    redraw_end_level();
    scan_state.scan_draw_mode = mode_;
    for (int v = 0; v < VIEW_COUNT; ++v)
      if (changed_[v]) views_state.view_array[v].flags = saved_[v];
    scan_state.scan_switches[0] = scan_state.scan_switches[1] = 0;
  }
  ScanRunning(const ScanRunning&) = delete;
  ScanRunning& operator=(const ScanRunning&) = delete;

 private:
  std::int32_t mode_;
  std::uint8_t saved_[VIEW_COUNT] = {};
  bool changed_[VIEW_COUNT] = {};
};

int scan_with_seams(ENT_LIST* list, int mode, ENT_HEADER* object) {
  const SCAN_DISPLAY_SEAMS& s = scan_display_seams;
  if (s.raster_reset) s.raster_reset();
  if (!s.scan_run) return 0;
  ScanRunning running;
  return s.scan_run(list, mode, object, 0);
}

// One view shows the result: a rendered view renders the result object,
// any other gets the raster painted. 0 on failure.
int scan_show_in_view(int view) {
  const SCAN_DISPLAY_SEAMS& s = scan_display_seams;
  if (view_is_rendered(view)) {
    // The render call answers whether the depth range was recomputed; only
    // the scan's own rendering can fail here.
    view_render_object(view, nullptr, 2, 0);
    if (!s.scan_render || !s.scan_render()) return 0;
    view_lock_draw_once(view, 0);
    return 1;
  }
  return s.raster_paint_view && s.raster_paint_view(view);
}

}  // namespace

int scan_redisplay(int view_selector, ENT_LIST* list, int mode, ENT_HEADER* object) {
  ScanParamsKept kept;
  if (!scan_with_seams(list, mode, object)) return 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    unsigned view = 0;
    if (!view_select(slot, view_selector, &view)) continue;
    if (!scan_show_in_view(static_cast<int>(view))) return 0;
  }
  return wnd_redraw_may_continue();
}

int scan_redisplay_simple(int view_selector, ENT_HEADER* object) {
  return scan_redisplay(view_selector, nullptr, 0, object);
}

int scene_draw_projected_first(ENT_LIST* list, int a, void* record) {
  const auto draw = scan_display_seams.draw_projected;
  if (!draw) return 0;
  return draw(list, 0, list ? list->first : nullptr, a, record);
}
