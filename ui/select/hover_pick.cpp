/*
 * Previews during a mouse move what a click would pick: it draws the pick box or rubber window,
 * picks under it, paints the finds and draws the frame once more after them. The drawing steps
 * answer 0 to give up and nonzero to go on, and the picking loops ask wnd_redraw_may_continue
 * between hits so that a waiting move cuts them short. hover_show_pick previews one object,
 * hover_show_picks as many as the prompt's hover_pick_mode allows. Both leave their finds in the
 * shared hover_picks, from which a repeat pass draws instead of picking anew.
 */
#include "ui/select/hover_pick.h"

#include <algorithm>

#include "geom/model/o_list.h"
#include "geom/model/o_walk.h"
#include "input/select/sel_req.h"
#include "render/aux/aux_draw.h"
#include "render/displist/dl_replay.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/scene/scene_view.h"

HOVER_PICK_STATE hover_pick_state{};
HOVER_PICK_SEAMS hover_pick_seams{};

// Replaces the whole struct, so the highlight setting goes back to 2 along with the mode and the
// finds. The hook in hover_pick_seams is left alone.
void hover_pick_state_reset() { hover_pick_state = HOVER_PICK_STATE{}; }

namespace {

constexpr int kHoverCurrentViewOnly = 4;
constexpr int kHoverEveryUsableView = -1;

// The cursor in view coordinates (x, y) of the current view.
void hover_cursor_view(int x, int y, float out[2]) {
  D_POINT p{};
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &p);
  out[0] = static_cast<float>(p.x);
  out[1] = static_cast<float>(p.y);
}

// Needs the first corner as well as the mode: until window_set is 1 there is no rectangle to span,
// and a window or list prompt shows the plain pick box.
bool hover_by_window() {
  return hover_pick_state.hover_pick_mode.by != HOVER_BY_POINT && hover_pick_state.hover_pick_mode.window_set;
}

// The rubber window from the first corner to the cursor, or the pick box.
int hover_frame(int x, int y, int colour) {
  if (!hover_by_window()) return cursor_pick_box(x, y, colour);
  float c[2];
  hover_cursor_view(x, y, c);
  const float* a = hover_pick_state.hover_pick_mode.corner;
  // Five points with the first repeated close the rectangle. Corner (1, 1) and cursor (4, 3) give
  // (1, 1), (4, 1), (4, 3), (1, 3), (1, 1); the cursor may lie on either side of the corner.
  const double xs[5] = {a[0], c[0], c[0], a[0], a[0]};
  const double ys[5] = {a[1], a[1], c[1], c[1], a[1]};
  return view_raster_polyline_view(views_state.view_current_index, xs, ys, 5, colour);
}

// A hover pass leaves the prompt's last refusal as it found it.
struct RejectKept {
  // Read when the guard is declared, so the guard must stand before the first pick of a pass. The
  // destructor then covers every early return.
  int message = sel_state.reject_message;
  ~RejectKept() { sel_state.reject_message = message; }
};

bool hover_point_accepted(int x, int y) {
  return !hover_state.point_filter || hover_state.point_filter(x, y) != 0;
}

// The request's candidate filter; an object it refuses is not picked.
bool hover_candidate_accepted(int x, int y, ENT_HEADER* object) {
  if (!sel_req.pick_filter) return true;
  ENT_HEADER* one[1] = {object};
  return sel_req.pick_filter(x, y, one, 1) != 0;
}

ENT_HEADER* hover_resolve(const PICK_HIT& hit, int* type) {
  ENT_HEADER* hit_object = hit.drawn ? hit.drawn : hit.top;
  return hit_object ? obj_resolve_picked(hit_object, type) : nullptr;
}

// Looks at the first count entries and no further: those behind them are left from an earlier pass
// and must not pass for duplicates.
bool hover_listed(ENT_HEADER* object, int count) {
  const auto end = hover_pick_state.hover_picks.pick_list.begin() +
                   std::min<std::ptrdiff_t>(count, hover_pick_state.hover_picks.pick_list.size());
  return std::find(hover_pick_state.hover_picks.pick_list.begin(), end, object) != end;
}

// One object in the blinking colour in the selected views: a software view
// replays the object's display entry, any other walks it.
int hover_draw_object(ENT_HEADER* object, int selector) {
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    VIEW_REC& v = views_state.view_array[view];
    const DL_POS at = object->view_pos[view];
    // The replay needs a display entry, so an object without one in this view (no chunk) is walked
    // even in a software view.
    const int ok = !(v.flags & VIEW_GL) && at.chunk
                       ? displist_draw_object_view(&v, &v.display_list, at, HOVER_PICK_COLOUR, 0)
                       : view_draw_object_walk(object, static_cast<int>(view), HOVER_PICK_COLOUR);
    if (!ok) return 0;
  }
  return 1;
}

// Draws what the pass found, in the views the setting names.
int hover_draw_found(int count) {
  // A setting of 0 does not get this far, as the callers return before picking when the highlight
  // is off.
  const int selector = hover_pick_state.hover_highlight == 1 ? kHoverCurrentViewOnly : kHoverEveryUsableView;
  for (int i = 0; i < count; ++i)
    if (!hover_draw_object(hover_pick_state.hover_picks.pick_list[static_cast<std::size_t>(i)], selector)) return 0;
  return 1;
}

int hover_answer(int x, int y, int count) {
  if (hover_pick_seams.hover_picked_objects_hook)
    return hover_pick_seams.hover_picked_objects_hook(x, y, hover_pick_state.hover_picks.pick_list.data(), count);
  return wnd_redraw_may_continue();
}

}  // namespace

ENT_HEADER* hover_pick_one(int x, int y, int aperture, int* sub) {
  const RejectKept kept;
  HOVER_PICKS& h = hover_pick_state.hover_picks;
  // The kept pick is handed out once and then cleared, so a second repeat without a new pass shows
  // nothing.
  if (h.repeat_pass) {
    ENT_HEADER* last = h.last_pick;
    *sub = h.last_sub;
    h.last_pick = nullptr;
    h.last_sub = -1;
    return last;
  }
  *sub = -1;
  if (!views_state.view_current) return nullptr;
  PICK_HIT hit{};
  // start is 1 for the first hit and 0 afterwards. A continue runs the loop's step too, so a
  // refused hit leads on to the one behind it instead of starting over.
  for (int start = 1;; start = 0) {
    const int r = view_pick_at_screen(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), aperture,
                                      views_state.view_current, start, &sel_req.pick_types, &hit, 0, 1);
    if (r != 0 || !wnd_redraw_may_continue()) return nullptr;
    int type = -1;
    ENT_HEADER* object = hover_resolve(hit, &type);
    if (!object || !hover_candidate_accepted(x, y, object)) continue;
    // The element index counts within the object that was hit. When resolving led to a different
    // object the index means nothing there, so -1 is given.
    const ENT_HEADER* hit_object = hit.drawn ? hit.drawn : hit.top;
    *sub = object == hit_object ? hit.element : -1;
    h.last_pick = object;
    h.last_sub = *sub;
    return object;
  }
}

int pick_list_add(ENT_HEADER* object, int want_selected, int* count) {
  const int selected = (object->flags2 & ENT2_SELECTED) ? 1 : 0;
  if (selected != (want_selected ? 1 : 0)) return 0;
  std::vector<ENT_HEADER*>& list = hover_pick_state.hover_picks.pick_list;
  // Fills from the front and reuses the vector's old slots. With 5 old entries and *count 2 the
  // object goes into slot 2 and *count becomes 3; slots 3 and 4 stay stale until hover_pick_all
  // trims the list.
  const auto at = static_cast<std::size_t>(*count);
  if (at < list.size())
    list[at] = object;
  else
    list.push_back(object);
  ++*count;
  return 1;
}

int hover_pick_all(float* corner, int x, int y, float* corner2) {
  const RejectKept kept;
  HOVER_PICKS& h = hover_pick_state.hover_picks;
  if (h.repeat_pass) {
    const int count = std::min<int>(h.last_count, static_cast<int>(h.pick_list.size()));
    h.last_count = 0;
    return count;
  }
  // A pass that ends early found nothing for a repeat to show.
  h.last_count = 0;
  const HOVER_PICK_MODE& m = hover_pick_state.hover_pick_mode;
  int count = 0;
  if (!views_state.view_current) return 0;
  // A plain window takes only objects wholly inside it, as a click of the
  // selection prompt's window does; a crossing one what the view pick meets.
  const bool whole_window = m.by == HOVER_BY_WINDOW && corner && corner2 && !m.crossing;
  if (m.by == HOVER_BY_LIST || whole_window) {
    const ENT_LIST* list = sel_req.pick_list;
    for (ENT_HEADER* e = list ? list->first : nullptr; e;) {
      // Only a list pick with both corners walks the elements; a plain window tests the object as
      // a whole. The walk reads low, high and count through pointers to locals, so it has to end
      // within this step.
      if (m.per_element && !whole_window && corner && corner2) {
        float low[2], high[2];
        rectf_from_corners(corner, corner2, low, high);
        OMOD_WALK walk{};
        omod_walk_init(&walk);
        walk.user[0] = reinterpret_cast<std::intptr_t>(low);
        walk.user[1] = reinterpret_cast<std::intptr_t>(high);
        walk.user[2] = reinterpret_cast<std::intptr_t>(&count);
        walk.element = &pick_walk_element;
        walk.mode = 1;
        if (omod_walk_object(e, &walk) == 2) return 0;
      } else {
        int type = -1;
        ENT_HEADER* object = obj_resolve_picked(e, &type);
        // Several list entries may resolve to the same object, hence the duplicate test before
        // adding. Without both corners a list pick takes nothing.
        if (object && corner && corner2 && !hover_listed(object, count) &&
            rectf_pick_test(corner, corner2, object, views_state.view_current_index))
          pick_list_add(object, m.want_selected, &count);
      }
      if (!wnd_redraw_may_continue()) return 0;
      ENT_HEADER* next = nullptr;
      lst_next_in_slot(sel_req.link_slot, e, &next);
      e = next;
    }
  } else {
    // A window with corners reaches this branch only when crossing is set, since a plain one went
    // through the list above.
    const bool by_window = m.by == HOVER_BY_WINDOW && corner && corner2;
    PICK_HIT hit{};
    for (int start = 1;; start = 0) {
      const int r = by_window ? view_pick_in_rect(corner, corner2, views_state.view_current, start,
                                                  &sel_req.pick_types, &hit, 0)
                              : view_pick_at_screen(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                    view_coords_state.pick_size, views_state.view_current, start,
                                                    &sel_req.pick_types, &hit, 0, 0);
      if (r == 2) break;
      // A stopped pick or a mouse move waiting ends the pass with nothing.
      if (r != 0 || !wnd_redraw_may_continue()) return 0;
      int type = -1;
      ENT_HEADER* object = hover_resolve(hit, &type);
      if (!object || hover_listed(object, count) || !hover_candidate_accepted(x, y, object)) continue;
      // An object in the wrong selection state is not added, and the search goes on to the next
      // hit. At a point the first one added ends it unless many is set; a window collects every
      // hit.
      if (pick_list_add(object, m.want_selected, &count) && !m.many && !by_window) break;
    }
  }
  // Drops what an earlier, longer pass left behind the new finds.
  h.pick_list.resize(static_cast<std::size_t>(std::min<std::size_t>(count, h.pick_list.size())));
  h.last_count = count;
  return count;
}

int pick_walk_element(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* low = reinterpret_cast<const float*>(walk->user[0]);
  const auto* high = reinterpret_cast<const float*>(walk->user[1]);
  auto* count = reinterpret_cast<int*>(walk->user[2]);
  int type = -1;
  ENT_HEADER* resolved = obj_resolve_picked(object, &type);
  if (!resolved) return 1;
  // The test is on the element but the resolved object is what gets listed, so one element that
  // passes is enough and further ones add no duplicate.
  if (!rectf_pick_test(low, high, object, views_state.view_current_index)) return wnd_redraw_may_continue() ? 1 : 2;
  if (!hover_listed(resolved, *count)) pick_list_add(resolved, hover_pick_state.hover_pick_mode.want_selected, count);
  return 1;
}

int hover_show_picks(int x, int y) {
  if (!hover_frame(x, y, HOVER_APERTURE_COLOUR)) return 0;
  if (!hover_pick_state.hover_highlight || !hover_point_accepted(x, y)) return wnd_redraw_may_continue();
  int count;
  if (hover_by_window()) {
    float c[2];
    hover_cursor_view(x, y, c);
    count = hover_pick_all(hover_pick_state.hover_pick_mode.corner, x, y, c);
  } else {
    count = hover_pick_all(nullptr, x, y, nullptr);
  }
  if (!hover_draw_found(count)) return 0;
  // The finds were painted after the first frame and may cover it, so it is drawn again.
  if (!hover_frame(x, y, HOVER_APERTURE_COLOUR)) return 0;
  return hover_answer(x, y, count);
}

int hover_show_pick(int x, int y) { return hover_show_pick_with(x, y, &hover_pick_one); }

int hover_show_pick_with(int x, int y, HoverPickFn pick) {
  if (!cursor_pick_box(x, y, HOVER_APERTURE_COLOUR)) return 0;
  if (!hover_pick_state.hover_highlight || !hover_point_accepted(x, y)) return wnd_redraw_may_continue();
  int sub = -1;
  ENT_HEADER* object = nullptr;
  // On a repeat even a prompt with its own pick goes through hover_pick_one, which returns the
  // kept result without picking.
  if (pick == &hover_pick_one || hover_pick_state.hover_picks.repeat_pass) {
    object = hover_pick_one(x, y, inp_pick_aperture(), &sub);
  } else {
    const RejectKept kept;
    object = pick(x, y, inp_pick_aperture(), &sub);
    // hover_pick_one keeps its own result; for any other pick it is stored here so that the repeat
    // finds it.
    hover_pick_state.hover_picks.last_pick = object;
    hover_pick_state.hover_picks.last_sub = sub;
  }
  // The list serves hover_draw_found as a list of one. last_count goes to 0 so that a repeat of
  // hover_pick_all does not take this object for its own.
  hover_pick_state.hover_picks.pick_list.clear();
  hover_pick_state.hover_picks.last_count = 0;
  if (object) {
    hover_pick_state.hover_picks.pick_list.push_back(object);
    if (!hover_draw_found(1)) return 0;
  }
  if (!cursor_pick_box(x, y, HOVER_APERTURE_COLOUR)) return 0;
  if (!object) return wnd_redraw_may_continue();
  return hover_answer(x, y, 1);
}

int hover_point_filter(int x, int y) {
  if (!cursor_pick_box(x, y, HOVER_APERTURE_COLOUR)) return 0;
  if (hover_state.point_filter && !hover_state.point_filter(x, y)) return 0;
  // The second colour shows acceptance: a refused point returns earlier and keeps the box in the
  // first one. Without a filter each point counts as accepted.
  return cursor_pick_box(x, y, HOVER_FILTER_COLOUR);
}
