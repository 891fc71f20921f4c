#include "commands/views/view_zoom.h"

#include <algorithm>

#include "commands/views/view_command.h"
#include "commands/views/view_nav.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/scanner.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_link.h"
#include "render/views/view_rec.h"
#include "render/views/view_zoom_ops.h"

namespace {

constexpr int kCmdZoom = 24;
constexpr int kZoomPrompt = 16127;
constexpr int kMsgNotPositive = 12528;
constexpr std::int32_t kViewAll = 17080, kOneView = 17081, kAdjust = 17564;
constexpr int kMsgNoLinkedView = 13234;
constexpr std::uint32_t kZoomFlags = REQ_F_POSITIVE | REQ_F_KEYWORD | REQ_F_NUMBER | REQ_F_REAL;

// Runs the step in the current view, or in every shown view with the
// current one first; the current view is the same afterwards.
template <typename Step>
void each_view(bool all, Step step) {
  const int keep = views_state.view_current_index;
  step();
  if (!all) return;
  for (int i = 0; i < VIEW_COUNT; ++i) {
    if (i == keep || !(views_state.view_array[i].flags & VIEW_OPEN)) continue;
    view_set_current(i);
    step();
  }
  view_set_current(keep);
}

// One change of the current view's window between a history push and save;
// the push is taken back when nothing changed.
template <typename Change>
void window_change(Change change) {
  const int view = views_state.view_current_index;
  view_hist_push(view, 0);
  const VP2_MAP before = views_state.view_current->proj.window;
  change();
  const VP2_MAP& after = views_state.view_current->proj.window;
  if (before.wx0 == after.wx0 && before.wy0 == after.wy0 && before.wx1 == after.wx1 && before.wy1 == after.wy1) {
    VIEW_HIST_REC gone{};
    int camera = 0;
    view_hist_pop(view, &gone, &camera);
    return;
  }
  view_hist_save(view);
  view_redraw_one(view);
}

void zoom_fit(bool recompute) {
  window_change([recompute] {
    if (recompute) {
      nav_state.scene_size_stale = true;
      nav_scene_size_update();
    }
    view_nav_fit(0);
  });
}

// The state before the last change of the view, window and camera.
void zoom_previous() {
  const int view = views_state.view_current_index;
  VIEW_HIST_REC rec{};
  int camera = 0;
  if (!view_hist_pop(view, &rec, &camera)) return;
  VIEW_PROJ& p = views_state.view_current->proj;
  if (camera && !setup_view(p, rec.def, false)) return;
  int bits = 0;
  view_set_window(&p, &bits, rec.corners[0], rec.corners[1], rec.corners[2], rec.corners[3]);
  view_hist_save(view);
  view_redraw_one(view);
}

// 3 with the window set, else the prompt's result (6 with a keyword
// answered there, which the command takes as typed at its own question).
int zoom_window() {
  double rect[4];
  const int r = zoom_window_prompt(rect);
  if (r != REQ_LABEL) return r;
  view_zoom_window(4, rect[0], rect[1], rect[2], rect[3], 1);
  return REQ_LABEL;
}

}  // namespace

int cmd_zoom() {
  if (!views_state.view_current) return 0;
  bool all = false;
  bool pending_keyword = false;
  for (;;) {
    const std::int32_t one[] = {NAV_ALL, NAV_WINDOW, NAV_PREVIOUS, NAV_EXTENTS, kViewAll, kAdjust, IDLIST_END};
    const std::int32_t every[] = {NAV_ALL, -NAV_WINDOW, NAV_PREVIOUS, NAV_EXTENTS, kOneView, kAdjust, IDLIST_END};
    const std::int32_t words[] = {NAV_ALL,  NAV_WINDOW, NAV_PREVIOUS, NAV_EXTENTS,
                                  kViewAll, kOneView,   kAdjust,      IDLIST_END};
    int r = pending_keyword ? REQ_KEYWORD : req_ask(words, all ? every : one, txt_load(kZoomPrompt), kZoomFlags);
    pending_keyword = false;
    if (r == REQ_REAL || r == REQ_INTEGER) {
      const double factor = req_answer_number();
      if (!(factor > 0)) {
        msg_show(kMsgNotPositive, nullptr, 0);
        return 0;
      }
      // The picture grows by the factor: the window shrinks by it.
      view_zoom_factor(all ? -1 : 4, factor, 0);
      return 3;
    }
    if (r != REQ_KEYWORD) return r;
    switch (inp_answer.chosen_id) {
      case NAV_ALL:
        // Every view: each group of linked views at the one scale the largest needs.
        if (all) views_zoom_linked();
        else zoom_fit(false);
        return 3;
      case kAdjust:
        // The views linked to the current one take its window range.
        if (!views_align_to(views_state.view_current_index)) {
          msg_show(kMsgNoLinkedView, nullptr, 0);
          return 0;
        }
        return 3;
      case NAV_EXTENTS: each_view(all, [] { zoom_fit(true); }); return 3;
      case NAV_PREVIOUS: each_view(all, [] { zoom_previous(); }); return 3;
      case NAV_WINDOW:
        // A window is the current view's alone.
        if (all) continue;
        r = zoom_window();
        if (r == REQ_KEYWORD) {
          pending_keyword = true;
          continue;
        }
        return r == REQ_BREAK ? 0 : 3;
      case kViewAll: all = true; continue;
      case kOneView: all = false; continue;
      default: return 0;
    }
  }
}

void view_zoom_set_handlers() { cmd_set_handler(kCmdZoom, &cmd_zoom); }
