// Views of the editor on headless windows: two views on one text, scroll
// limits and bars, the caret kept in sight, mouse selection above the window
// and the selection's painted cells.
#include "ui/texted/edit_view.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/kerr.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

// A window procedure gets no context argument, so view_proc finds the editor under test through
// this pointer. While it is null, messages are simply answered with 0.
VEDITOR* g_editor = nullptr;

std::intptr_t view_proc(plat::WindowHandle w, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  std::intptr_t result = 0;
  if (g_editor && g_editor->HandleMessage(w, message, wparam, lparam, &result)) return result;
  return 0;
}

// Cells are the headless raster's 8 by 16 pixels: 10 columns and 3 lines.
class EditViews : public ::testing::Test {
 protected:
  void SetUp() override {
    err_kernel_init();
    plat::wnd_set_layer(&windows_);
    plat::wnd_register_class("EditTestView", view_proc);
    edit_set_cell_size(8, 16);
    g_editor = &ed;
  }
  void TearDown() override {
    // The windows go while g_editor is still set, so a message sent during their destruction can
    // still reach the editor.
    windows_.reset();
    g_editor = nullptr;
    plat::wnd_set_layer(nullptr);
    err_kernel_free();
  }
  // 80 by 48 pixels at 8 by 16 per cell give the 10 columns and 3 lines the tests count on.
  plat::WindowHandle Make() {
    plat::WindowHandle w = plat::wnd_create("EditTestView", nullptr, {0, 0, 80, 48});
    plat::wnd_show(w, true);
    EXPECT_EQ(ed.AttachView(w), 1);
    return w;
  }
  void Load(int lines, const std::string& each = "line") {
    ed.text.lines.assign(lines, each);
    ed.ResetText();
  }
  static std::intptr_t at(int x, int y) { return plat::wnd_make_lparam(x, y); }
  std::uint32_t Pixel(plat::WindowHandle w, int x, int y) { return windows_.surface(w)->pixel(x, y); }

  plat::HeadlessWindows windows_;
  VEDITOR ed;
};

TEST_F(EditViews, TwoViewsRepaintEachOthersChangedLineAndKeepTheirOwnCaret) {
  Load(5);
  plat::WindowHandle w1 = Make(), w2 = Make();
  EXPECT_EQ(ed.AttachView(w1), 0);  // already a view
  EXPECT_EQ(ed.current_view, ed.FindView(w1));
  plat::wnd_send(w2, plat::WM_SETFOCUS);
  ed.MoveCaret(3, 2, false);
  plat::wnd_send(w1, plat::WM_SETFOCUS);
  EXPECT_EQ(ed.caret, (EDIT_POS{1, 1}));  // w1's own caret came back
  windows_.paint_pending();
  ASSERT_FALSE(windows_.needs_paint(w2));

  plat::wnd_send(w1, plat::WM_CHAR, 'W');
  EXPECT_TRUE(windows_.needs_paint(w2));
  windows_.paint_pending();
  std::uint8_t style = 0;
  std::uint32_t text = 0, back = 0;
  ed.TextColours(&style, &text, &back);
  // If the two colours were equal, the pixel check below could not tell a drawn letter from an
  // empty window.
  ASSERT_NE(text, ed.WindowColour());
  EXPECT_EQ(Pixel(w2, 4, 8), text);  // the W in the other window
  EXPECT_EQ(ed.FindView(w2)->caret_line, 2);
  EXPECT_EQ(ed.FindView(w2)->caret_column, 3);
  EXPECT_EQ(ed.FindView(w1)->caret_column, 2);

  // A change below a view's last line leaves it alone.
  plat::wnd_send(w2, plat::WM_SETFOCUS);
  ed.ScrollCommand(true, plat::SB_TOP, 0);
  ed.PlaceCaret(1, 5);
  windows_.paint_pending();
  ed.TypeChar('z');
  EXPECT_EQ(ed.FindView(w2)->top_line, 3);  // scrolled to keep the caret in sight
  EXPECT_EQ(ed.FindView(w1)->top_line, 1);
}

TEST_F(EditViews, ScrollLimitsAndBars) {
  Load(2);
  plat::WindowHandle w = Make();
  EDIT_VIEW* v = ed.FindView(w);
  EXPECT_EQ(v->visible_lines, 3);
  EXPECT_EQ(v->visible_columns, 10);
  EXPECT_EQ(v->vscroll.min, 1);
  EXPECT_EQ(v->vscroll.max, 3);  // a short text: the visible lines
  EXPECT_EQ(v->vscroll.page, 3);
  EXPECT_EQ(v->hscroll.max, 513);

  for (int i = 0; i < 200; ++i) plat::wnd_send(w, plat::WM_HSCROLL, plat::SB_LINEDOWN);
  // The left column stops where the last of 512 columns is at the right edge. Getting from 1 to
  // 502 in 200 steps also means that a line step covers more than one column.
  EXPECT_EQ(v->left_column, 512 - 10);
  plat::wnd_send(w, plat::WM_HSCROLL, plat::SB_TOP);
  EXPECT_EQ(v->left_column, 1);
  plat::wnd_send(w, plat::WM_HSCROLL, plat::SB_BOTTOM);
  EXPECT_EQ(v->left_column, 502);
  EXPECT_EQ(v->hscroll.pos, 502);
  plat::wnd_send(w, plat::WM_VSCROLL, plat::SB_PAGEDOWN);
  EXPECT_EQ(v->top_line, 2);  // cut to the line count
}

TEST_F(EditViews, TheCaretPastTheRightEdgeLandsFiveColumnsInside) {
  Load(1, std::string(40, 'a'));
  plat::WindowHandle w = Make();
  EDIT_VIEW* v = ed.FindView(w);
  // Columns 1 to 10 are in sight, so column 11 is just past the edge. The view jumps to left
  // column 6 and shows 6 to 15, which spares a scroll for each further character.
  ed.MoveCaret(11, 1, false);
  EXPECT_EQ(v->left_column, 11 - 10 + 5);
  EXPECT_EQ(11 - v->left_column, 10 - 5);
  ed.DoCommand(EDC_HOME);
  EXPECT_EQ(v->left_column, 1);
}

// A point above the window means the line before the top one, and reaching it scrolls the view.
// The same point therefore names a new line with each message: 4, then 3 on the moves, and 2 on
// the button release.
TEST_F(EditViews, DraggingAboveTheWindowExtendsTheSelectionUpward) {
  Load(10);
  plat::WindowHandle w = Make();
  EDIT_VIEW* v = ed.FindView(w);
  ed.ScrollCommand(true, plat::SB_THUMBPOSITION, 5);
  ASSERT_EQ(v->top_line, 5);
  plat::wnd_send(w, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at(17, 20));  // column 3, line 6
  EXPECT_EQ(ed.caret, (EDIT_POS{6, 3}));
  EXPECT_EQ(plat::wnd_capture(), w);
  plat::wnd_send(w, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, at(1, -3));
  EXPECT_EQ(ed.caret, (EDIT_POS{4, 1}));
  EXPECT_EQ(v->top_line, 4);
  plat::wnd_send(w, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, at(1, -3));
  EXPECT_EQ(ed.caret, (EDIT_POS{3, 1}));
  plat::wnd_send(w, plat::WM_LBUTTONUP, 0, at(1, -3));
  // The drag ran upward, yet sel_start is the earlier position and sel_end the point where the
  // button went down.
  EXPECT_EQ(ed.sel_start, (EDIT_POS{2, 1}));
  EXPECT_EQ(ed.sel_end, (EDIT_POS{6, 3}));
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  plat::wnd_send(w, plat::WM_MOUSEMOVE, 0, at(60, 40));  // not selecting any more
  EXPECT_EQ(ed.caret, (EDIT_POS{2, 1}));
}

TEST_F(EditViews, ATwoLineSelectionPaintsOneCellForTheBreak) {
  ed.text.lines = {"ab", "cd"};
  ed.ResetText();
  plat::WindowHandle w = Make();
  ed.PlaceCaret(2, 1);
  ed.MoveCaret(2, 2, true);
  windows_.paint_pending();
  std::uint32_t sel_text = 0, sel_back = 0;
  ed.SelectionColours(&sel_text, &sel_back);
  const std::uint32_t window = ed.WindowColour();
  const struct {
    int column, line;
    std::uint32_t back;
  } cells[] = {{1, 1, 0xFFFFFFFF}, {2, 1, sel_back}, {3, 1, sel_back}, {4, 1, window},
               {1, 2, sel_back},   {2, 2, 0xFFFFFFFF}, {3, 2, window}};
  for (const auto& c : cells) {
    if (c.back == 0xFFFFFFFF) continue;  // unselected text: its own colours
    EXPECT_EQ(Pixel(w, (c.column - 1) * 8, (c.line - 1) * 16 + 1), c.back) << c.column << "," << c.line;
  }
  EXPECT_EQ(Pixel(w, 8 + 4, 8), sel_text);  // b drawn in the selection's text colour
}

}  // namespace
