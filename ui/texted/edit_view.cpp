/*
 * Shows an editor's text in windows divided into fixed-size character cells, and passes window
 * messages on to the editor. HandleMessage finds the view of a window and turns keys, mouse and
 * scrolling into editor calls; changes to the text come back through TextChanged, which adjusts
 * the scroll position and invalidates what must be redrawn. Drawing itself waits for WM_PAINT. The
 * editor keeps a copy of the current view's scroll position and size, so code that changes one
 * must change the other. owned_views_ owns the views, while views and current_view only point to
 * them.
 */
#include "ui/texted/edit_view.h"

#include <algorithm>
#include <array>

#include "platform/ui/dlg_template.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd_scrollbar.h"

namespace {

// The cell size in pixels, shared by all views. Both values are divisors in Resize and
// PixelToText, so they must stay above 0.
int g_cell_width = 8, g_cell_height = 16;
constexpr int COLOR_WINDOWTEXT = 8;

// Rounds down for negative values too, with b above 0: -1 / 8 gives -1, where plain division gives
// 0 and would put a point just left of the window into the first visible column.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One painted cell's style and colour, for laying the selection over runs.
struct Cell {
  std::uint8_t style = 0;
  std::uint32_t colour = 0;
  // False where no run covers the cell; merged_runs leaves such cells out.
  bool set = false;
};
using CellRow = std::array<Cell, EDIT_MAX_LINE + 2>;  // columns 1..513

// Later runs overwrite earlier ones. Columns are clipped to 1..EDIT_MAX_LINE + 1, so a run
// reaching further cannot write outside the row; element 0 stays unused.
void lay_runs(CellRow& row, const ColourRun* runs, int count) {
  for (int i = 0; i < count; ++i)
    for (int c = std::max<int>(1, runs[i].first); c <= std::min<int>(EDIT_MAX_LINE + 1, runs[i].last); ++c)
      row[c] = {runs[i].style, runs[i].colour, true};
}

// Runs of the cells from..to, adjacent cells of one style and colour merged.
std::vector<ColourRun> merged_runs(const CellRow& row, int from, int to) {
  std::vector<ColourRun> out;
  for (int c = std::max(1, from); c <= std::min(to, EDIT_MAX_LINE + 1); ++c) {
    const Cell& k = row[c];
    if (!k.set) continue;
    // The last run grows only when it ends right before this cell, so an unset cell splits a run:
    // equal cells 1..3 and 5 give 1..3 and 5..5.
    if (!out.empty() && out.back().last == c - 1 && out.back().style == k.style && out.back().colour == k.colour)
      out.back().last = static_cast<std::int16_t>(c);
    else
      out.push_back({k.style, k.colour, static_cast<std::int16_t>(c), static_cast<std::int16_t>(c)});
  }
  return out;
}

}  // namespace

void edit_cell_size(int* width, int* height) {
  *width = g_cell_width;
  *height = g_cell_height;
}

void edit_set_cell_size(int width, int height) {
  if (width > 0 && height > 0) g_cell_width = width, g_cell_height = height;
}

// A new view starts at the editor's present scroll position and caret. Its size stays 0 until
// Resize is called.
EDIT_VIEW::EDIT_VIEW(VEDITOR* o, plat::WindowHandle w, plat::WindowHandle v, plat::WindowHandle h)
    : window(w), vbar(v), hbar(h), owner(o) {
  top_line = o->top_line;
  left_column = o->left_column;
  caret_line = o->caret.line;
  caret_column = o->caret.column;
}

// The right and bottom edges lie just outside the cell: with left_column 3 and cells 8 wide,
// column 5 covers x 16 up to 24. Cells scrolled off to the left or above get negative coordinates.
plat::UiRect EDIT_VIEW::TextToPixel(std::int32_t column, std::int32_t line) const {
  const int x = (column - left_column) * g_cell_width, y = (line - top_line) * g_cell_height;
  return {x, y, x + g_cell_width, y + g_cell_height};
}

// The column is held to 1..EDIT_MAX_LINE + 1, the last being the place after a full line. The line
// is not limited: it can be below 1 or past the end of the text, so callers must allow for that.
EDIT_POS EDIT_VIEW::PixelToText(int x, int y) const {
  const std::int32_t column = floor_div(x, g_cell_width) + left_column;
  return {floor_div(y, g_cell_height) + top_line,
          static_cast<std::int16_t>(std::clamp<std::int32_t>(column, 1, EDIT_MAX_LINE + 1))};
}

void EDIT_VIEW::Resize(int width, int height) {
  // Counts whole cells only; a partly visible column or line at the edge is not included. The
  // upper limit keeps the value within 16 bits.
  visible_columns = static_cast<std::int16_t>(std::clamp(width / g_cell_width, 0, 0x7FFF));
  visible_lines = std::max(0, height / g_cell_height);
  if (IsCurrent()) {
    owner->visible_lines = visible_lines;
    owner->visible_columns = visible_columns;
  }
  UpdateScrollBars();
}

void EDIT_VIEW::UpdateScrollBars() {
  const std::int32_t count = owner->text.LineCount();
  // The range is never smaller than the page: a text of 3 lines in a view of 20 gets 1..20.
  vscroll = {1, std::max(count, visible_lines), visible_lines, top_line};
  hscroll = {1, visible_columns >= EDIT_MAX_LINE + 2 ? visible_columns : EDIT_MAX_LINE + 1, visible_columns,
             left_column};
  if (vbar) {
    plat::scrollbar_set_range(vbar, vscroll.min, vscroll.max, vscroll.page);
    plat::scrollbar_set_pos(vbar, vscroll.pos);
  }
  if (hbar) {
    plat::scrollbar_set_range(hbar, hscroll.min, hscroll.max, hscroll.page);
    plat::scrollbar_set_pos(hbar, hscroll.pos);
  }
}

void EDIT_VIEW::InvalidateLines(std::int32_t first, std::int32_t last, std::int32_t from_column,
                                std::int32_t to_column) {
  first = std::max(first, top_line);
  // Allows one line more than visible_lines, for the partly visible one at the bottom: with
  // top_line 10 and 20 visible lines, 5..100 becomes 10..30.
  last = std::min(last, top_line + visible_lines);
  if (last < first) return;
  const plat::UiRect a = TextToPixel(std::max<std::int32_t>(from_column, left_column), first);
  // With to_column below 1, from_column is ignored and the strip starts at the window's left edge.
  const int right = to_column < 1 ? (visible_columns + 1) * g_cell_width : TextToPixel(to_column, last).right;
  const plat::UiRect r{to_column < 1 ? 0 : a.left, a.top, right, TextToPixel(1, last).bottom};
  if (r.right > r.left) plat::wnd_invalidate(window, &r);
}

// Takes the position as given and leaves the editor's copy alone; ScrollCurrentView limits the
// values and updates that copy before it calls this.
void EDIT_VIEW::ScrollTo(std::int32_t left, std::int32_t top) {
  left_column = static_cast<std::int16_t>(left);
  top_line = top;
  plat::wnd_invalidate(window, nullptr);
  UpdateScrollBars();
}

bool EDIT_VIEW::CaretInside() const {
  return caret_line >= top_line && caret_line < top_line + visible_lines && caret_column >= left_column &&
         caret_column < left_column + visible_columns;
}

// Draws nothing itself: it sets both state bits and invalidates the cell, and PaintRect draws the
// caret when the paint comes.
void EDIT_VIEW::ShowCaret() {
  caret_state = 3;
  const plat::UiRect r = TextToPixel(caret_column, caret_line);
  plat::wnd_invalidate(window, &r);
  owner->CaretMoved(caret_column, caret_line);
}

void EDIT_VIEW::HideCaret() {
  // The bit is tested before the state is cleared, since only a shown caret leaves something on
  // screen to paint over.
  if (caret_state & 2) {
    const plat::UiRect r = TextToPixel(caret_column, caret_line);
    plat::wnd_invalidate(window, &r);
  }
  caret_state = 0;
}

void EDIT_VIEW::SetCaret(std::int16_t column, std::int32_t line) {
  // The caret is hidden at its old place before the fields change, because HideCaret invalidates
  // the cell they name. A caret that was hidden stays hidden after the move.
  const bool shown = caret_state & 2;
  HideCaret();
  caret_column = column;
  caret_line = line;
  if (shown) {
    caret_state = 3;
    if (CaretInside()) {
      const plat::UiRect r = TextToPixel(caret_column, caret_line);
      plat::wnd_invalidate(window, &r);
    }
  }
}

void EDIT_VIEW::UpdateCaret() {
  SetCaret(owner->caret.column, owner->caret.line);
  if (IsCurrent()) owner->CaretMoved(caret_column, caret_line);
}

// Works on the editor's current view, which need not be this one.
void EDIT_VIEW::ScrollToCaret() { owner->KeepCaretVisible(); }

// Repaints whole lines. `a` must not be on a later line than `b`, since InvalidateLines ignores a
// reversed range.
void EDIT_VIEW::SelectionChanged(EDIT_POS a, EDIT_POS b) { InvalidateLines(a.line, b.line); }

void EDIT_VIEW::TextChanged(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e) {
  const std::int32_t t = top_line, v = visible_lines, count = owner->text.LineCount();
  std::int32_t first = a, last = b, top = t, left = left_column;
  bool repaint = true;
  if (a == 0) {  // only an extra range
    repaint = false;
    first = last = 0;
  } else if (a > t + v) {
    repaint = false;
  } else if (b - c < t) {
    top = t + c;  // the text above grew or shrank: keep showing the same lines
    repaint = false;
    // The change ended on the line directly above the view, so its last line is brought into
    // sight, which needs a repaint.
    if (top == b + 1) {
      top = b;
      repaint = true;
    }
  } else if (a >= t) {
    // When the number of lines changed, everything below moved, so the repaint goes on to the
    // bottom of the view; otherwise the changed lines are enough.
    last = c != 0 ? std::max(last, t + v) : std::min(last, t + v);
  } else if (b - c <= t + v) {
    top = t + c;
    if (top < 1) {
      top = 1;
      first = 1;
      last = v + 1;
    } else {
      first = std::min(a, top);
      last = std::min(b, top + v);
    }
  } else if (count < t + v - 1) {
    // The change covers the whole view and the text no longer fills it, so the view moves up: 30
    // lines left, 20 visible and top 25 give top 11.
    top = std::max<std::int32_t>(1, count - v + 1);
    first = top;
    last = top + v;
  }
  top = std::max<std::int32_t>(1, top);
  bool scrolled = top != t;
  if (IsCurrent()) {
    const EDIT_POS k = owner->caret;
    std::int32_t nt = top, nl = left;
    if (k.column < nl) nl = k.column;
    if (k.line < nt) nt = k.line;
    // Leaves four columns to the right of the caret, so typing on does not scroll at each
    // character: with 80 columns, a caret at 81 gives left 6 and shows 6..85.
    if (visible_columns > 0 && k.column >= nl + visible_columns) nl = k.column - visible_columns + 5;
    if (v > 0 && k.line >= nt + v) nt = k.line - v + 1;
    nl = std::max<std::int32_t>(1, std::min<std::int32_t>(nl, EDIT_MAX_LINE - visible_columns));
    nt = std::max<std::int32_t>(1, std::min(nt, std::max<std::int32_t>(1, count)));
    if (nt != top || nl != left) {
      top = nt;
      left = nl;
      first = top;
      last = top + v;
      repaint = true;
      scrolled = true;
    }
  }
  // Must be worked out before the fields below take the new values.
  const bool moved = top != t || left != left_column;
  top_line = top;
  left_column = static_cast<std::int16_t>(left);
  if (IsCurrent()) {
    owner->top_line = top_line;
    owner->left_column = left_column;
    SetCaret(owner->caret.column, owner->caret.line);
  }
  if (d != 0) {
    // Both ranges become one span, including the lines between them: 10..12 with the extra 3..5
    // gives 3..12. With no main range, first is 0 and the extra range is taken alone.
    if (first == 0 || d < first) first = d, repaint = true;
    if (e > last) last = e;
    repaint = true;
  }
  if (!repaint) {
    // The scroll bars are set even without a repaint, because the top line or the number of lines
    // may have changed.
    UpdateScrollBars();
    return;
  }
  if (moved) {
    // At a new position every cell may show something else, so the line range no longer matters.
    plat::wnd_invalidate(window, nullptr);
  } else if (first == last && first == owner->GroupFirstLine() && c == 0 && !scrolled) {
    const std::int32_t len = owner->LineLength(first);
    // The strip reaches to the line's end or the group's last column, whichever is further, so
    // cells a shortened line has left are cleared too: first column 5, last column 9 and length 7
    // repaint 5..9.
    const std::int32_t to = len < owner->GroupLastColumn() ? owner->GroupLastColumn() : len;
    InvalidateLines(first, last, owner->GroupFirstColumn(), std::max<std::int32_t>(to, owner->GroupFirstColumn()));
  } else {
    InvalidateLines(first, last);
  }
  UpdateScrollBars();
}

void EDIT_VIEW::PaintRect(plat::Surface2D& s, const plat::UiRect* rect) {
  int cw = 0, ch = 0;
  s.use_fixed_pitch_font();
  s.text_extent("A", 1, &cw, &ch);
  // Must come before any conversion between pixels and cells. The visible size is counted in
  // cells, so a new cell size means counting it again.
  if ((cw > 0 && ch > 0) && (cw != g_cell_width || ch != g_cell_height)) {
    edit_set_cell_size(cw, ch);
    Resize(s.width(), s.height());
  }
  plat::UiRect r{0, 0, s.width(), s.height()};
  if (rect) r = {std::max(r.left, rect->left), std::max(r.top, rect->top), std::min(r.right, rect->right),
                 std::min(r.bottom, rect->bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  painting = true;
  // `painting` makes HandleMessage drop keys and characters until the end of the paint. The
  // background is filled in one go, and full_repaint then lets PaintLine skip runs of that same
  // colour.
  s.fill_rect(r, owner->WindowColour());
  full_repaint = true;
  // The right and bottom edges lie outside the rectangle, hence the - 1: with cells 8 wide, a
  // width of 16 ends in column 2, while x = 16 would already be in column 3.
  const EDIT_POS from = PixelToText(r.left, r.top), to = PixelToText(r.right - 1, r.bottom - 1);
  const std::int32_t last_line = std::min({to.line, top_line + visible_lines, owner->text.LineCount()});
  for (std::int32_t l = std::max({from.line, top_line, 1}); l <= last_line; ++l) PaintLine(s, l, from.column, to.column);
  // Drawn after the lines, which would otherwise cover the bar; inverting also needs the finished
  // cell underneath.
  if ((caret_state & 2) && IsCurrent() && CaretInside()) {
    const plat::UiRect k = TextToPixel(caret_column, caret_line);
    std::uint8_t style = 0;
    std::uint32_t text = 0, back = 0;
    owner->TextColours(&style, &text, &back);
    if (owner->insert_mode)
      s.fill_rect({k.left, k.top, k.left + 2, k.bottom}, text);
    else
      s.invert_rect(k);
  }
  painting = full_repaint = false;
}

// Paints columns b..c in two passes, backgrounds first and characters over them. In each pass the
// runs are laid into a row of cells, the selection's colour is laid over them, and equal
// neighbours are merged to keep drawing calls few. c below 1 means up to the cell after the line's
// end.
void EDIT_VIEW::PaintLine(plat::Surface2D& s, std::int32_t line, std::int32_t b, std::int32_t c) {
  if (line < top_line || line > top_line + visible_lines || line < 1 || line > owner->text.LineCount()) return;
  const std::int32_t len = owner->LineLength(line);
  b = std::max<std::int32_t>({b, 1, left_column});
  if (c < 1) c = len + 1;
  // Takes in one column past visible_columns, the partly visible one at the right edge.
  c = std::min<std::int32_t>(std::max(c, b), left_column + visible_columns);
  if (c < b) return;

  // The selection's columns on this line; the break counts as one cell.
  std::int32_t sf = 0, sl = -1;
  const bool sel = IsCurrent() && owner->sel_start != owner->sel_end && line >= owner->sel_start.line &&
                   line <= owner->sel_end.line;
  if (sel) {
    sf = line == owner->sel_start.line ? owner->sel_start.column : 1;
    sl = line == owner->sel_end.line ? owner->sel_end.column - 1 : len + 1;
  }
  std::uint32_t sel_text = 0, sel_back = 0;
  owner->SelectionColours(&sel_text, &sel_back);
  const std::uint32_t window_colour = owner->WindowColour();

  std::array<ColourRun, EDIT_MAX_RUNS> runs{};
  CellRow row{};
  lay_runs(row, runs.data(), owner->LineRuns(line, 0, runs.data(), EDIT_MAX_RUNS));
  for (std::int32_t k = std::max<std::int32_t>(sf, 1); k <= std::min<std::int32_t>(sl, EDIT_MAX_LINE + 1); ++k)
    row[k] = {row[k].style, sel_back, true};
  for (const ColourRun& r : merged_runs(row, b, c)) {
    // Only valid after PaintRect has filled the background; when full_repaint is off, each run is
    // drawn.
    if (full_repaint && r.colour == window_colour) continue;
    const plat::UiRect a = TextToPixel(r.first, line), z = TextToPixel(r.last, line);
    s.fill_rect({a.left, a.top, z.right, z.bottom}, r.colour);
  }

  // The row is emptied so that cells set by the background pass are not taken for text.
  row = CellRow{};
  lay_runs(row, runs.data(), owner->LineRuns(line, 1, runs.data(), EDIT_MAX_RUNS));
  for (std::int32_t k = std::max<std::int32_t>(sf, 1); k <= std::min<std::int32_t>(sl, len); ++k)
    row[k] = {row[k].style, sel_text, true};
  const std::string& chars = owner->text.lines[line - 1];
  // Stops at the line's length: the break cell has a background but no character to read.
  for (const ColourRun& r : merged_runs(row, b, std::min(c, len))) {
    const plat::UiRect a = TextToPixel(r.first, line);
    s.draw_text(a.left, a.top, chars.data() + (r.first - 1), r.last - r.first + 1, r.colour);
  }
}

// ---- the editor's side of its views ----------------------------------------

VEDITOR::VEDITOR() = default;

// The plain pointers are dropped before the views they point to are destroyed.
VEDITOR::~VEDITOR() {
  views.clear();
  current_view = nullptr;
  owned_views_.clear();
}

void VEDITOR::TextColours(std::uint8_t* style, std::uint32_t* text, std::uint32_t* back) {
  *style = 0;
  *text = plat::ui().system_color(COLOR_WINDOWTEXT);
  *back = plat::ui().system_color(plat::COLOR_WINDOW);
}

std::uint32_t VEDITOR::WindowColour() { return plat::ui().system_color(plat::COLOR_WINDOW); }

// Fills in at most `room` runs and returns their number. Pass 1 gives the characters, any other
// pass the backgrounds, with an extra cell for the line break: length 5 gives 1..5 in pass 1, and
// 1..5 and 6..6 in pass 0. An empty line has only the break cell, at column 1.
int VEDITOR::LineRuns(std::int32_t line, int pass, ColourRun* runs, int room) {
  std::uint8_t style = 0;
  std::uint32_t text_colour = 0, back = 0;
  TextColours(&style, &text_colour, &back);
  const auto len = static_cast<std::int16_t>(LineLength(line));
  int n = 0;
  if (pass == 1) {
    if (len > 0 && n < room) runs[n++] = {style, text_colour, 1, len};
    return n;
  }
  if (len > 0 && n < room) runs[n++] = {0, back, 1, len};
  if (n < room) runs[n++] = {0, WindowColour(), static_cast<std::int16_t>(len + 1), static_cast<std::int16_t>(len + 1)};
  return n;
}

// Answers 0 when the window does not exist or already has a view; FindView relies on one view per
// window. The view gets its size before ActivateView copies that size into the editor.
int VEDITOR::AttachView(plat::WindowHandle window, plat::WindowHandle vbar, plat::WindowHandle hbar) {
  if (!plat::wnd_exists(window) || FindView(window)) return 0;
  owned_views_.push_back(std::make_unique<EDIT_VIEW>(this, window, vbar, hbar));
  EDIT_VIEW* v = owned_views_.back().get();
  views.push_back(v);
  int w = 0, h = 0;
  plat::wnd_client_size(window, &w, &h);
  v->Resize(w, h);
  plat::wnd_invalidate(window, nullptr);
  if (!current_view) ActivateView(window);
  return 1;
}

void VEDITOR::DetachView(plat::WindowHandle window) {
  EDIT_VIEW* v = FindView(window);
  if (!v) return;
  // Every plain pointer to the view is removed before the last line destroys it. No other view
  // takes over here; that waits for the next ActivateView.
  if (current_view == v) current_view = nullptr;
  std::erase(views, static_cast<EditViewLink*>(v));
  std::erase_if(owned_views_, [v](const std::unique_ptr<EDIT_VIEW>& p) { return p.get() == v; });
}

EDIT_VIEW* VEDITOR::FindView(plat::WindowHandle window) const {
  for (const auto& v : owned_views_)
    if (v->window == window) return v.get();
  return nullptr;
}

// A null window stands for the current view. If that or the given window leads to no view, the
// first one is taken; a view that is already current is left as it is.
void VEDITOR::ActivateView(plat::WindowHandle window) {
  EDIT_VIEW* v = window ? FindView(window) : dynamic_cast<EDIT_VIEW*>(current_view);
  if (!v && !owned_views_.empty()) v = owned_views_.front().get();
  if (!v || current_view == v) return;
  // Done while the old view is still known, so that its caret disappears from the screen.
  if (auto* old = dynamic_cast<EDIT_VIEW*>(current_view)) old->HideCaret();
  current_view = v;
  top_line = v->top_line;
  left_column = v->left_column;
  visible_lines = v->visible_lines;
  visible_columns = v->visible_columns;
  // Each view remembers its own caret. The editor takes it over here, and the view then reads back
  // whatever position SetCaretPos left in `caret`.
  SetCaretPos(v->caret_column, v->caret_line);
  v->caret_column = caret.column;
  v->caret_line = caret.line;
  v->UpdateScrollBars();
  v->ShowCaret();
}

void VEDITOR::ScrollCurrentView(std::int32_t top, std::int32_t left) {
  auto* v = dynamic_cast<EDIT_VIEW*>(current_view);
  if (!v) return;
  // The limit of 1 is applied last and so wins: a view wider than EDIT_MAX_LINE gives a negative
  // upper bound, and an empty text gives 0, yet both end at 1.
  left = std::max<std::int32_t>(1, std::min<std::int32_t>(left, EDIT_MAX_LINE - v->visible_columns));
  top = std::max<std::int32_t>(1, std::min(top, text.LineCount()));
  if (top == v->top_line && left == v->left_column) return;
  top_line = top;
  left_column = static_cast<std::int16_t>(left);
  v->ScrollTo(left, top);
}

void VEDITOR::KeepCaretVisible() {
  auto* v = dynamic_cast<EDIT_VIEW*>(current_view);
  if (!v) return;
  std::int32_t top = v->top_line, left = v->left_column;
  if (caret.column < left) left = caret.column;
  if (caret.line < top) top = caret.line;
  if (v->visible_columns > 0 && caret.column >= left + v->visible_columns)
    left = caret.column - v->visible_columns + 5;
  if (v->visible_lines > 0 && caret.line >= top + v->visible_lines) top = caret.line - v->visible_lines + 1;
  if (top != v->top_line || left != v->left_column) ScrollCurrentView(top, left);
}

void VEDITOR::ScrollCommand(bool vertical, int request, int position) {
  auto* v = dynamic_cast<EDIT_VIEW*>(current_view);
  if (!v) return;
  const std::int32_t step = vertical ? 1 : 5;
  const std::int32_t page = vertical ? v->visible_lines : v->visible_columns;
  const std::int32_t at = vertical ? v->top_line : v->left_column;
  std::int32_t to = at;
  switch (request) {
    case plat::SB_LINEUP: to = at - step; break;
    case plat::SB_LINEDOWN: to = at + step; break;
    case plat::SB_PAGEUP: to = at - page + 1; break;
    case plat::SB_PAGEDOWN: to = at + page - 1; break;
    case plat::SB_THUMBPOSITION:
    case plat::SB_THUMBTRACK: to = position; break;
    case plat::SB_TOP: to = 1; break;
    case plat::SB_BOTTOM: to = vertical ? text.LineCount() - page : EDIT_MAX_LINE - page; break;
    default: return;
  }
  if (vertical)
    ScrollCurrentView(to, v->left_column);
  else
    ScrollCurrentView(v->top_line, to);
}

void VEDITOR::RepaintRange(EDIT_POS a, EDIT_POS b, bool all_views) {
  // As in SelectionChanged, `a` must not be on a later line than `b`.
  for (const auto& v : owned_views_)
    if (v.get() == current_view || all_views) v->InvalidateLines(a.line, b.line);
}

// Answers true when the message was dealt with, with its answer in *result; for a window without a
// view it answers false and leaves *result alone.
bool VEDITOR::HandleMessage(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            std::intptr_t* result) {
  EDIT_VIEW* v = FindView(window);
  if (!v) return false;
  // What the command states depend on: modified, a selection, something to undo, something to
  // redo. They are compared before and after the message, so CommandStatesChanged is called only
  // on a real difference.
  const auto states = [this] {
    return std::array<bool, 4>{modified, sel_start != sel_end, !undo_list.empty() || open_.kind != 0,
                               !redo_list.empty()};
  };
  const std::array<bool, 4> before = states();
  bool handled = true;
  *result = 0;
  const bool current = current_view == v;
  switch (message) {
    case plat::WM_DESTROY:
      // This destroys `v`, so the function returns at once and must not touch it again.
      DetachView(window);
      return false;
    case plat::WM_SIZE: v->Resize(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam)); break;
    case plat::WM_SETFOCUS: ActivateView(window); break;
    case plat::WM_KILLFOCUS:
      v->HideCaret();
      // Cleared only if this view was still the current one, since another may have been activated
      // already. Until a view is activated again, keys and scrolling have no effect.
      if (current) current_view = nullptr;
      break;
    case plat::WM_PAINT:
      // The surface to draw on comes as a pointer in lparam; with 0 nothing is painted, but the
      // message still counts as handled.
      if (lparam) v->PaintRect(*reinterpret_cast<plat::Surface2D*>(lparam), nullptr);
      break;
    case plat::WM_SETCURSOR:
      handled = (lparam & 0xFFFF) == plat::HTCLIENT;
      *result = handled ? -1 : 0;
      break;
    case plat::WM_KEYDOWN:
      if (current && !v->painting) KeyPressed(static_cast<int>(wparam));
      break;
    case plat::WM_CHAR:
      if (current && !v->painting) TypeChar(static_cast<char>(wparam));
      break;
    case plat::WM_COMMAND: DoCommand(static_cast<int>(wparam & 0xFFFF)); break;
    case plat::WM_VSCROLL:
    case plat::WM_HSCROLL: {
      const bool vertical = message == plat::WM_VSCROLL;
      // The high word is read as a signed 16-bit number, so a position of 40000 would come out as
      // -25536.
      int position = static_cast<std::int16_t>(wparam >> 16);
      // From the view's own bar, the dragged thumb's line in full (the message carries 16 bits).
      const plat::WindowHandle bar = vertical ? v->vbar : v->hbar;
      if (bar && lparam == plat::wnd_id(bar)) position = plat::scrollbar_info(bar).track;
      if (current) ScrollCommand(vertical, static_cast<int>(wparam & 0xFFFF), position);
      break;
    }
    case plat::WM_LBUTTONDOWN: {
      // The view is made current first, because MoveCaret works on the editor's one caret and the
      // position must be meant for this view.
      ActivateView(window);
      const EDIT_POS p = v->PixelToText(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      MoveCaret(p.column, p.line, (wparam & plat::MK_SHIFT) != 0);
      v->selecting = true;
      // With the mouse captured, moves go on arriving when the pointer leaves the window, and
      // PixelToText then gets negative or too large coordinates.
      plat::wnd_set_capture(window);
      break;
    }
    case plat::WM_MOUSEMOVE:
    case plat::WM_LBUTTONUP: {
      if (!v->selecting) break;
      // The release ends the drag but still runs on to MoveCaret, so the selection reaches the
      // point where the button came up.
      if (message == plat::WM_LBUTTONUP) {
        v->selecting = false;
        plat::wnd_release_capture();
      }
      const EDIT_POS p = v->PixelToText(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      MoveCaret(p.column, p.line, true);
      break;
    }
    default: handled = false; break;
  }
  if (states() != before) CommandStatesChanged();
  return handled;
}
