// A window showing a VEDITOR's text: its own scroll position, size in cells
// and caret; the view with the focus is the editor's current one. Painting
// goes through Surface2D in fixed-pitch cells: a window's repaints are asked
// for with wnd_invalidate and done in its WM_PAINT. Scroll bars are separate
// windows of the window layer (none: the values are only kept in the view).
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "ui/texted/veditor.h"

// One colour run of a painted line: columns first..last in a style (0 normal,
// 1 italic, 2 bold, 3 bold italic) and colour.
struct ColourRun {
  std::uint8_t style = 0;
  std::uint32_t colour = 0;
  std::int16_t first = 1;
  std::int16_t last = 1;
};
constexpr int EDIT_MAX_RUNS = 256;

// A scroll bar's values as the view last set them.
struct EditScrollInfo {
  int min = 0, max = 0, page = 0, pos = 0;
};

// The cell of the fixed-pitch font, measured by the first paint ("A").
void edit_cell_size(int* width, int* height);
void edit_set_cell_size(int width, int height);

class EDIT_VIEW : public EditViewLink {
 public:
  EDIT_VIEW(VEDITOR* owner, plat::WindowHandle window, plat::WindowHandle vbar, plat::WindowHandle hbar);

  void TextChanged(std::int32_t first, std::int32_t last, std::int32_t delta, std::int32_t extra_first,
                   std::int32_t extra_last) override;
  void SelectionChanged(EDIT_POS a, EDIT_POS b) override;
  void ScrollToCaret() override;
  void UpdateCaret() override;

  plat::UiRect TextToPixel(std::int32_t column, std::int32_t line) const;
  EDIT_POS PixelToText(int x, int y) const;
  void Resize(int width, int height);
  // Paints the rectangle (null: the whole client area) onto the surface.
  void PaintRect(plat::Surface2D& s, const plat::UiRect* rect);
  void PaintLine(plat::Surface2D& s, std::int32_t line, std::int32_t first_column, std::int32_t last_column);
  // Asks the window to repaint lines first..last, columns from..to (to below 1:
  // the whole width and one column more).
  void InvalidateLines(std::int32_t first, std::int32_t last, std::int32_t from_column = 1,
                       std::int32_t to_column = 0);
  void ScrollTo(std::int32_t left_column, std::int32_t top_line);
  void UpdateScrollBars();
  void SetCaret(std::int16_t column, std::int32_t line);
  void ShowCaret();
  void HideCaret();
  bool IsCurrent() const { return owner->current_view == this; }
  bool CaretInside() const;

  plat::WindowHandle window;
  plat::WindowHandle vbar, hbar;
  VEDITOR* owner;
  std::int32_t top_line = 1;
  std::int16_t left_column = 1;
  std::int32_t visible_lines = 0;
  std::int16_t visible_columns = 0;
  std::int32_t caret_line = 1;
  std::int16_t caret_column = 1;
  std::uint8_t caret_state = 0;  // 1 made, 2 shown
  bool painting = false, full_repaint = false, selecting = false;
  EditScrollInfo vscroll, hscroll;
};
