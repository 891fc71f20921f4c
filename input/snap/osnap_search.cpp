/*
 * Searches for the best object snap under the cursor and remembers it so that it can be replayed.
 * A search collects the pick hits into a shared list, lets either the current mode or each usable
 * mode that is not off propose points, and keeps the best one. The result is the mode's index plus
 * one, 0 for nothing found, or -1 when the pick or the drawing was stopped. The list owns its
 * hits, so they must leave it through osnap_release_hits.
 */
#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "input/select/sel_req.h"
#include "input/snap/osnap.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

std::vector<PICK_HIT> g_snap_hits;

OSNAP_STATE& st() { return osnap_state; }

// The message service stays quiet while the modes compute: a point function
// that fails there shows nothing.
struct QuietMessages {
  // The earlier value is put back, not 0, so a caller that had already muted messages stays muted.
  std::int32_t kept = msg_state.msg_mute;
  QuietMessages() { msg_state.msg_mute = 1; }
  ~QuietMessages() { msg_state.msg_mute = kept; }
};

// Every hit under the cursor square: 1, or 0 when the pick stopped (the hits
// are released then).
int snap_collect(int x, int y) {
  osnap_release_hits(-1);
  if (!views_state.view_current) return 1;
  // start is 1 for the first call only; after that the same pick continues to its next hit. An
  // answer of 2 ends the hits normally, and any other nonzero value means it was stopped.
  for (int start = 1;; start = 0) {
    PICK_HIT hit{};
    const int r = view_pick_at_screen(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), inp_pick_aperture(),
                                      views_state.view_current, start, &omod_table.all_types, &hit, 1, 0);
    if (r == 2) return 1;
    if (r != 0) {
      osnap_release_hits(-1);
      return 0;
    }
    g_snap_hits.push_back(hit);
  }
}

// The best candidate so far, by the distance in the view plane.
struct Best {
  int mode = -1;
  D_POINT point{};
  double distance = 0;
};

void offer(Best& best, int mode, const D_POINT& p, const D_POINT& cursor_view) {
  D_POINT v;
  view_world_to_view(&p, &v);
  const double d = std::hypot(v.x - cursor_view.x, v.y - cursor_view.y);
  // A later candidate must be closer by more than the tolerance, so on a tie the mode earlier in
  // the table keeps its place.
  if (best.mode < 0 || d < best.distance - geo_tolerance) best = {mode, p, d};
}

// The candidates of one mode: point function on single hits, or the
// candidate test on single hits or on every pair. first_only: stop at the
// first success. 0 when drawing may not go on.
int try_mode(int number, const D_POINT& cursor_view, Best& best, bool first_only) {
  OSNAP_MODE& m = st().modes[number];
  const int n = static_cast<int>(g_snap_hits.size());
  D_POINT p{};
  if (m.objects == 1 && !m.candidate) {
    if (!m.point) return 1;
    for (int i = 0; i < n; ++i) {
      const PICK_HIT& h = g_snap_hits[static_cast<std::size_t>(i)];
      if (!h.geometry_valid || !typeset_test(&m.point_types, h.geometry.kind)) continue;
      if (m.point(h.geometry.kind, h.geometry.data, &cursor_view, &p)) {
        offer(best, number, p, cursor_view);
        if (first_only) return 1;
      }
    }
    return 1;
  }
  if (!m.candidate) return 1;
  if (m.objects == 2) {
    // j starts after i, so each pair is tried once: three hits give 0-1, 0-2 and 1-2.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        const PICK_HIT pair[2] = {g_snap_hits[static_cast<std::size_t>(i)], g_snap_hits[static_cast<std::size_t>(j)]};
        if (m.candidate(m.id, pair, 2, &cursor_view, &p)) {
          offer(best, number, p, cursor_view);
          if (first_only) return 1;
        }
      }
    return 1;
  }
  for (int i = 0; i < n; ++i) {
    if (m.candidate(m.id, &g_snap_hits[static_cast<std::size_t>(i)], 1, &cursor_view, &p)) {
      offer(best, number, p, cursor_view);
      if (first_only) return 1;
    }
  }
  return 1;
}

// The cursor in the current view's coordinates (the unprojection answers
// view coordinates already).
D_POINT cursor_in_view(int x, int y) {
  D_POINT v;
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &v);
  return v;
}

// A miss stores 0 and leaves both last_point and the caller's point untouched.
int settle(const Best& best, D_POINT* out) {
  st().last_result = best.mode + 1;
  if (best.mode >= 0) {
    st().last_point = best.point;
    if (out) *out = best.point;
  }
  osnap_release_hits(-1);
  return st().last_result;
}

}  // namespace

int osnap_collect_hits(int x, int y) { return snap_collect(x, y); }

// A negative count releases everything; a larger count than the list holds is cut to its size.
// Hits go from the front.
void osnap_release_hits(int count) {
  const std::size_t n = count < 0 ? g_snap_hits.size() : std::min(g_snap_hits.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) pick_hit_release(&g_snap_hits[i]);
  g_snap_hits.erase(g_snap_hits.begin(), g_snap_hits.begin() + static_cast<std::ptrdiff_t>(n));
}

PICK_HIT* osnap_hits(int* count) {
  *count = static_cast<int>(g_snap_hits.size());
  // The pointer is into the vector, so collecting or releasing hits makes it invalid.
  return g_snap_hits.data();
}

int osnap_find(int x, int y, D_POINT* out) {
  // A replay answers once from the stored result, then resets it, so the next call searches again.
  if (st().replay) {
    const int r = st().last_result;
    st().last_result = -1;
    st().replay = 0;
    if (r > 0 && out) *out = st().last_point;
    return r;
  }
  if (st().current >= 0) return osnap_search_current(x, y, out);
  if (!st().automatic) {
    st().last_result = 0;
    return 0;
  }
  QuietMessages quiet;
  if (!snap_collect(x, y)) return st().last_result = -1;
  const D_POINT cursor = cursor_in_view(x, y);
  Best best;
  for (int i = 0; i < st().count; ++i) {
    const OSNAP_MODE& m = st().modes[i];
    if (!m.usable || m.off) continue;
    // Asked before each mode so that a long search can be abandoned; settle is not reached here,
    // so the hits are released by hand.
    if (!wnd_redraw_may_continue()) {
      osnap_release_hits(-1);
      return st().last_result = -1;
    }
    try_mode(i, cursor, best, false);
  }
  return settle(best, out);
}

int osnap_search_current(int x, int y, D_POINT* out) {
  const int number = st().current;
  OSNAP_MODE* m = osnap_mode(number);
  if (!m || !m->usable) return 0;
  QuietMessages quiet;
  if (!snap_collect(x, y)) return st().last_result = -1;
  const D_POINT cursor = cursor_in_view(x, y);
  Best best;
  // The first success wins here, in the order of the hits, without comparing distances.
  try_mode(number, cursor, best, true);
  return settle(best, out);
}
