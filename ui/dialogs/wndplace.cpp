/*
 * Works out window and control positions from rectangles and moves them through the platform
 * layer. Placing beside a view turns the view's layout and number into a point and an anchor by
 * table, then hands both to wnd_place_at_point, which keeps the window within the limits. Closing
 * the gap of a hidden control first computes one shift from the recorded rectangles and then
 * applies it to the rest of the group. The embedding mode is shared state that affects only the
 * limits.
 */
#include "ui/dialogs/wndplace.h"

#include <algorithm>
#include <cstdarg>

WNDPLACE_SEAMS wndplace_seams{};

namespace {

std::int32_t wnd_embedding_mode = 0;  // set when the program runs embedded

int width_of(const plat::UiRect& r) { return r.right - r.left; }
int height_of(const plat::UiRect& r) { return r.bottom - r.top; }

// Where a window may go: the screen less the strips the work area leaves free
// at the right and the bottom.
plat::UiRect place_limits() {
  // On a 1920 by 1080 screen whose work area ends at 1040, the bottom limit is 1080 - 40 = 1040.
  // The left and top limits stay 0 whatever the work area says.
  const plat::DisplayCaps caps = plat::ui().display_caps();
  plat::UiRect limits{0, 0, caps.width, caps.height};
  if (!wnd_embedding_mode) {
    const plat::UiRect work = plat::ui().work_area();
    limits.right -= std::max(0, caps.width - work.right);
    limits.bottom -= std::max(0, caps.height - work.bottom);
  }
  return limits;
}

// One table entry: which point of the window (an anchor of wnd_place_at_point) goes to which point
// of the view.
struct ViewPlace {
  int anchor;
  char x, y;  // 'L' left, 'R' right, 'C' centre; 'T' top, 'B' bottom, 'C' centre; 0 no place
};

// By layout (1..9) and view number (0..3).
constexpr ViewPlace kViewPlaces[9][4] = {
    {{7, 'C', 'B'}, {5, 'C', 'T'}, {}, {}},
    {{4, 'R', 'C'}, {6, 'L', 'C'}, {}, {}},
    {{7, 'C', 'B'}, {7, 'C', 'B'}, {5, 'C', 'T'}, {}},
    {{4, 'R', 'C'}, {4, 'R', 'C'}, {6, 'L', 'C'}, {}},
    {{7, 'C', 'B'}, {1, 'R', 'T'}, {2, 'L', 'T'}, {}},
    {{0, 'R', 'B'}, {3, 'L', 'B'}, {5, 'C', 'T'}, {}},
    {{4, 'R', 'C'}, {3, 'L', 'B'}, {2, 'L', 'T'}, {}},
    {{0, 'R', 'B'}, {6, 'L', 'C'}, {1, 'R', 'T'}, {}},
    {{0, 'R', 'B'}, {3, 'L', 'B'}, {1, 'R', 'T'}, {2, 'L', 'T'}},
};

}  // namespace

void wnd_center_on_desktop(plat::WindowHandle window) {
  const plat::DisplayCaps caps = plat::ui().display_caps();
  const plat::UiRect r = plat::ui().window_rect(window);
  const int w = width_of(r), h = height_of(r);
  // Centred on the whole screen with no clamping, so a window wider than the screen gets a
  // negative left edge.
  const int left = caps.width / 2 - w / 2, top = caps.height / 2 - h / 2;
  plat::ui().window_move(window, {left, top, left + w, top + h});
}

int wnd_place_at_point(plat::WindowHandle window, const UI_POINT* point, int anchor) {
  if (anchor < 0 || anchor > 8 || !point) return 0;
  const plat::UiRect limits = place_limits();
  const plat::UiRect r = plat::ui().window_rect(window);
  const int w = width_of(r), h = height_of(r);
  // The anchor's place in the window: x 0 left, 1 middle, 2 right; y likewise.
  static constexpr int kAx[9] = {0, 0, 2, 2, 0, 1, 2, 1, 1};
  static constexpr int kAy[9] = {0, 2, 2, 0, 1, 2, 1, 0, 1};
  // The factors count half sizes. A 200 by 100 window put at (500, 400) with anchor 5 has factors
  // 1 and 2, so left is 500 - 100 = 400 and top is 400 - 100 = 300.
  int left = point->x - kAx[anchor] * w / 2;
  int top = point->y - kAy[anchor] * h / 2;
  // Right and bottom first, then left and top: a window larger than the
  // limits keeps its top-left corner inside.
  if (left + w > limits.right) left = limits.right - w;
  if (top + h > limits.bottom) top = limits.bottom - h;
  left = std::max(left, limits.left);
  top = std::max(top, limits.top);
  plat::ui().window_move(window, {left, top, left + w, top + h});
  return 1;
}

int wnd_fit_to_view_corner(plat::WindowHandle window) {
  plat::UiRect view{0, 0, 0, 0};
  int layout = 0, number = 0;
  if (!wndplace_seams.wnd_current_view || !wndplace_seams.wnd_current_view(&view, &layout, &number)) return 0;
  // The view's right and bottom are exclusive; less 1 they name its last pixels.
  const int L = view.left, T = view.top, R = view.right - 1, B = view.bottom - 1;
  if (layout < 1 || layout > 9) {
    // A layout outside the table puts the window's top-right corner at the screen's top-right.
    const UI_POINT corner{plat::ui().display_caps().width, 0};
    return wnd_place_at_point(window, &corner, 3);
  }
  if (number < 0 || number > 3) return 0;
  // For layout 2, view 0 the entry is {4, 'R', 'C'}: the middle of the window's left edge goes to
  // the middle of the view's right edge, so the window lies to the right of the view.
  const ViewPlace place = kViewPlaces[layout - 1][number];
  if (!place.x) return 0;
  const UI_POINT at{place.x == 'L' ? L : place.x == 'R' ? R : (L + R) / 2,
                    place.y == 'T' ? T : place.y == 'B' ? B : (T + B) / 2};
  return wnd_place_at_point(window, &at, place.anchor);
}

void ctrl_info_shift(const std::vector<CTRL_INFO>& controls, int flags, int* dx, int* dy) {
  *dx = *dy = 0;
  if (controls.size() < 2) return;
  const plat::DisplayCaps caps = plat::ui().display_caps();
  const plat::UiRect& first = controls[0].rect;
  // Starting from the screen size, the minimum ends as the smallest gap: a first right edge of 300
  // against 220 and 250 gives 80, then 50. Flag 2 then moves by 50 and flag 1 by 25.
  int gap_x = caps.width, gap_y = caps.height;
  for (std::size_t i = 1; i < controls.size(); ++i) {
    gap_x = std::min(gap_x, first.right - controls[i].rect.right);
    gap_y = std::min(gap_y, first.bottom - controls[i].rect.bottom);
  }
  // The flags in the order 2, 1, 8, 4: a later one on the same axis wins.
  if (flags & 2) *dx = gap_x;
  if (flags & 1) *dx = gap_x / 2;
  if (flags & 8) *dy = gap_y;
  if (flags & 4) *dy = gap_y / 2;
}

void ctrl_info_hide_and_shift(plat::TmplDialog& dialog, const std::vector<CTRL_INFO>& controls, int flags) {
  if (controls.size() < 2) return;
  int dx = 0, dy = 0;
  ctrl_info_shift(controls, flags, &dx, &dy);
  dialog.show(controls[0].id, false);
  for (std::size_t i = 1; i < controls.size(); ++i) {
    // Moves start from the recorded rectangle, not the present one, so repeating the call with the
    // same records does not add up.
    const plat::UiRect& r = controls[i].rect;
    dialog.move(controls[i].id, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
  }
}

void dlg_item_hide_shift(plat::TmplDialog& dialog, int first_item, int flags, ...) {
  if (!dialog.has_item(first_item)) return;
  std::vector<CTRL_INFO> controls{{first_item, dialog.rect(first_item)}};
  va_list ids;
  va_start(ids, flags);
  // The list is read until a 0, so a call must end with one; without it the loop reads past the
  // arguments given.
  for (int id = va_arg(ids, int); id != 0; id = va_arg(ids, int))
    if (dialog.has_item(id)) controls.push_back({id, dialog.rect(id)});
  va_end(ids);
  ctrl_info_hide_and_shift(dialog, controls, flags);
}

void wnd_set_embedding_mode(std::int32_t embedded) { wnd_embedding_mode = embedded; }
