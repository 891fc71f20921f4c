/*
 * Turns a layout number, a view index and a set of split ratios into the pane's rectangle, and on
 * request into the bars that drag the splits. view_layout_rect does all the work: it shrinks the
 * outer rectangle, places the splits, then pulls in the pane's edges that face one. The splits
 * depend on the area and ratios alone, so panes asked for one at a time fit together when given
 * the same arguments. The other two rectangle functions only choose those arguments;
 * view_layout_state holds the current ratios and bars.
 */
#include "render/views/view_layout.h"

#include <cmath>

VIEW_LAYOUT_STATE view_layout_state;

namespace {

constexpr int kClamp = 10;

using I16 = std::int16_t;

I16 split(int start, int end, double ratio) {
  // Truncated to whole pixels: from 4 to 403 at 0.333 gives 4 + 132 = 136.
  return static_cast<I16>(start + static_cast<int>(std::trunc((end - start) * ratio)));
}

// One split of two panes, 10 pixels left on the start side first.
I16 split_two(int start, int end, double ratio) {
  int at = split(start, end, ratio);
  // The start side wins in a narrow area: 0..15 at 0.5 gives 7, moved to 10, and the end side
  // keeps 5.
  if (at - start < kClamp) at = start + kClamp;
  else if (end - at < kClamp) at = end - kClamp;
  return static_cast<I16>(at);
}

// The two splits of three panes.
void split_three(int start, int end, double r1, double r2, I16* first, I16* second) {
  int a = split(start, end, r1), b = split(start, end, r2);
  if (a - start < kClamp) a = start + kClamp;
  // Measured from the first split as already corrected, so the order of these tests matters.
  if (b - a < kClamp) b = a + kClamp;
  if (end - b < kClamp) {
    b = end - kClamp;
    // Here the end side wins. For 0..25 with 0.333 and 0.667 the splits start at 8 and 16, become
    // 10 and 20, then 5 and 15.
    if (b - a < kClamp) a = end - 2 * kClamp;
  }
  *first = static_cast<I16>(a);
  *second = static_cast<I16>(b);
}

// Appends without a bounds test: the caller zeroes the count first, and no layout adds more than
// VIEW_SPLITTERS_MAX bars.
void bar(VIEW_LAYOUT_STATE* s, int x0, int y0, int x1, int y1, int ratio_x, int ratio_y) {
  VIEW_SPLITTER& b = s->splitters[s->splitter_count++];
  b.rect[0] = static_cast<I16>(x0);
  b.rect[1] = static_cast<I16>(y0);
  b.rect[2] = static_cast<I16>(x1);
  b.rect[3] = static_cast<I16>(y1);
  b.ratio_x = ratio_x;
  b.ratio_y = ratio_y;
}

}  // namespace

void view_layout_rect(int margin, std::int16_t out[4], const std::int16_t outer[4], int layout, int gap, int view,
                      int maximised, const double ratios[VIEW_RATIOS], VIEW_LAYOUT_STATE* splitters) {
  const int e = outer[0] + margin, f = outer[1] + margin, g = outer[2] - margin, h = outer[3] - margin;
  out[0] = static_cast<I16>(e);
  out[1] = static_cast<I16>(f);
  out[2] = static_cast<I16>(g);
  out[3] = static_cast<I16>(h);
  // Cleared before the return for a maximised view, which thus leaves no bars to drag.
  if (splitters) splitters->splitter_count = 0;
  if (maximised) return;
  double sum = 0;
  for (int i = 0; i < VIEW_RATIOS; ++i) sum += ratios[i];
  // A single NaN or infinite ratio makes the sum non-finite, so this one test covers all six.
  const double* r = sum == 0 || !std::isfinite(sum) ? view_ratios_default : ratios;
  const I16 l = split_two(e, g, r[VIEW_RATIO_X]), t = split_two(f, h, r[VIEW_RATIO_Y]);
  I16 w = 0, a = 0, b = 0, c = 0;
  split_three(e, g, r[VIEW_RATIO_X1], r[VIEW_RATIO_X2], &w, &a);
  split_three(f, h, r[VIEW_RATIO_Y1], r[VIEW_RATIO_Y2], &b, &c);
  const int d = gap;
  auto set = [out](int side, int value) { out[side] = static_cast<I16>(value); };
  enum { L, T, R, B };
  // The pane starts as the whole area and each case moves only the edges at a split; layout 0 has
  // none and keeps it all.
  switch (layout) {
    case 1:
      if (view == 0) set(B, t - d);
      else set(T, t + d);
      break;
    case 2:
      // An area of 4..604 splits at 304; with a gap of 4 the left pane ends at 300 and the right
      // one starts at 308.
      if (view == 0) set(R, l - d);
      else set(L, l + d);
      break;
    case 3:
      if (view == 0) {
        set(B, b - d);
      } else if (view == 1) {
        set(T, b + d);
        set(B, c - d);
      } else {
        set(T, c + d);
      }
      break;
    case 4:
      if (view == 0) {
        set(R, w - d);
      } else if (view == 1) {
        set(L, w + d);
        set(R, a - d);
      } else {
        set(L, a + d);
      }
      break;
    // One pane across the top, two below it.
    case 5:
      if (view == 0) {
        set(B, t - d);
      } else {
        set(T, t + d);
        if (view == 1) set(R, l - d);
        else set(L, l + d);
      }
      break;
    // Two panes on top, one across the bottom.
    case 6:
      if (view == 0 || view == 1) {
        set(view == 0 ? R : L, view == 0 ? l - d : l + d);
        set(B, t - d);
      } else {
        set(T, t + d);
      }
      break;
    // A full-height pane on the left, two stacked on the right.
    case 7:
      if (view == 0) {
        set(R, l - d);
      } else {
        set(L, l + d);
        if (view == 1) set(B, t - d);
        else set(T, t + d);
      }
      break;
    // Views 0 and 2 stacked on the left, the remaining one at full height on the right.
    case 8:
      if (view == 0 || view == 2) {
        set(R, l - d);
        if (view == 0) set(B, t - d);
        else set(T, t + d);
      } else {
        set(L, l + d);
      }
      break;
    // Four quarters: views 0 and 1 on top, 2 and 3 below, even numbers on the left.
    case 9:
      set(view == 0 || view == 2 ? R : L, view == 0 || view == 2 ? l - d : l + d);
      if (view < 2) set(B, t - d);
      else set(T, t + d);
      break;
    default: break;
  }
  if (!splitters) return;
  // One pixel less than the gap, so a bar stays clear of the panes: with a gap of 4 it spans the
  // split by 3 either way.
  const int hw = d - 1;
  switch (layout) {
    case 1: bar(splitters, e, t - hw, g, t + hw, -1, VIEW_RATIO_Y); break;
    case 2: bar(splitters, l - hw, f, l + hw, h, VIEW_RATIO_X, -1); break;
    case 3:
      bar(splitters, e, b - hw, g, b + hw, -1, VIEW_RATIO_Y1);
      bar(splitters, e, c - hw, g, c + hw, -1, VIEW_RATIO_Y2);
      break;
    case 4:
      bar(splitters, w - hw, f, w + hw, h, VIEW_RATIO_X1, -1);
      bar(splitters, a - hw, f, a + hw, h, VIEW_RATIO_X2, -1);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
      // The crossing moves both ratios and overlaps the two bars after it, so a search from the
      // front meets it first.
      bar(splitters, l - hw, t - hw, l + hw, t + hw, VIEW_RATIO_X, VIEW_RATIO_Y);
      // A bar stops at the crossing where a pane runs past undivided: the left one in layout 7,
      // the right one in 8, the top one in 5 and the bottom one in 6.
      const int from = layout == 7 ? l : e, to = layout == 8 ? l : g;
      bar(splitters, from, t - hw, to, t + hw, -1, VIEW_RATIO_Y);
      const int top = layout == 5 ? t : f, bottom = layout == 6 ? t : h;
      bar(splitters, l - hw, top, l + hw, bottom, VIEW_RATIO_X, -1);
      break;
    }
    default: break;
  }
}

void view_layout_rect_of(const std::int16_t client[4], int layout, int view, int maximised, std::int16_t out[4]) {
  view_layout_rect(VIEW_LAYOUT_MARGIN, out, client, layout, VIEW_LAYOUT_GAP, view, maximised,
                   view_layout_state.ratios, nullptr);
}

void view_layout_rect_in(int layout, int view, const std::int32_t rect[4], std::int32_t out[4]) {
  // Inclusive inside, one past the last pixel outside.
  const std::int16_t outer[4] = {static_cast<I16>(rect[0]), static_cast<I16>(rect[1]),
                                 static_cast<I16>(rect[2] - 1), static_cast<I16>(rect[3] - 1)};
  std::int16_t r[4];
  view_layout_rect(0, r, outer, layout, 0, view, 0, view_ratios_default, nullptr);
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2] + 1;
  out[3] = r[3] + 1;
}

int view_ratios_reset() {
  int changed = 0;
  for (int i = 0; i < VIEW_RATIOS; ++i) {
    // Compared before it is overwritten on the next line.
    changed |= view_layout_state.ratios[i] != view_ratios_default[i];
    view_layout_state.ratios[i] = view_ratios_default[i];
  }
  return changed;
}
