/*
 * Drives the toolbar control without a window: strips of buttons are built in code, laid out in
 * rows, clicked at pixel positions and painted into a raster surface. Dialog plays the owner: the
 * control calls its static sink with the Dialog as context, the sink notes what it is told in a
 * list, and its settable fields choose the answers. Expected positions are worked out from
 * 23-pixel buttons plus the control's separator and arrow widths. The sink has to be set before
 * the clicks or paints whose messages a test wants to see.
 */
#include "platform/ui/toolbar_ctl.h"

#include <gtest/gtest.h>

#include "platform/ui/raster.h"

namespace {

using namespace plat;

// One noted message. The rectangle comes with drop-down and item drawing notifications; for
// WM_COMMAND it stays zero.
struct Message {
  unsigned message;
  int id;      // WM_COMMAND: the command; WM_NOTIFY: the code
  int command;
  UiRect rect;
};

// Records what the control tells its dialog; custom draw answered as asked.
struct Dialog {
  std::vector<Message> got;
  // The answer to the pre-paint of the whole bar. It decides whether the control goes on to ask
  // about single buttons.
  std::intptr_t prepaint_answer = CDRF_DODEFAULT;
  int skip_command = -1;  // drawn by the "procedure" in colour 0x123456
  std::string tip;
  // A notification passes a pointer in lparam whose struct depends on the code. The common header
  // is read first, and the cast to the larger struct follows once the code is known.
  static std::intptr_t sink(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
    auto& d = *static_cast<Dialog*>(context);
    if (message == WM_COMMAND) {
      d.got.push_back({message, int(lo_word(wparam)), int(lo_word(wparam)), {}});
      return 0;
    }
    const auto* hdr = reinterpret_cast<const NotifyHeader*>(lparam);
    if (hdr->code == TBN_DROPDOWN) {
      const auto* n = reinterpret_cast<const TbNotify*>(lparam);
      d.got.push_back({message, hdr->code, n->command, n->rect});
    } else if (hdr->code == TTN_GETDISPINFO) {
      // The answer travels back inside the struct, so the return value plays no part. Tooltip
      // requests are not added to the list.
      reinterpret_cast<TbTooltip*>(lparam)->text = d.tip;
    } else if (hdr->code == NM_CUSTOMDRAW) {
      auto* cd = reinterpret_cast<TbCustomDraw*>(lparam);
      if (cd->stage == CDDS_PREPAINT) return d.prepaint_answer;
      if (cd->stage == CDDS_ITEMPREPAINT) {
        d.got.push_back({message, hdr->code, cd->command, cd->rect});
        if (cd->command == d.skip_command) {
          // The drawing is done before the answer, which then keeps the control from painting its
          // own button over it.
          cd->surface->fill_rect(cd->rect, 0x123456);
          return CDRF_SKIPDEFAULT;
        }
      }
    }
    return 0;
  }
};

// Button i shows image i and has command 100 + i, so tests can tell an index from a command.
ToolbarCtl strip(int count, int width = 23, int height = 22) {
  ToolbarCtl tb(7, TBSTYLE_FLAT | TBSTYLE_WRAPABLE);
  tb.set_button_size(width, height);
  // Without text rows the width is the size set above, whatever the captions, which makes the
  // positions simple multiples.
  tb.set_max_text_rows(0);
  for (int i = 0; i < count; ++i) tb.add_button({i, 100 + i, TBSTATE_ENABLED, BTNS_BUTTON, 0, ""});
  return tb;
}

TEST(ToolbarCtl, WrapsIntoRowsAndReportsTheBoundingRectangle) {
  const struct {
    int buttons, rows;
    int width, height, rows_made;
  } cases[] = {
      {10, 3, 92, 66, 3},   // four a row
      {10, 1, 230, 22, 1},
      {10, 10, 23, 220, 10},
      {10, 25, 23, 220, 10},  // no more rows than buttons
      {10, 0, 230, 22, 1},
      {10, 6, 46, 110, 5},  // two a row is the narrowest that needs at most six
      {0, 3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ToolbarCtl tb = strip(c.buttons);
    // Starts with impossible values, so that even the toolbar without buttons has to write its
    // empty rectangle.
    UiRect r{-1, -1, -1, -1};
    tb.set_rows(c.rows, true, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, c.width) << c.buttons << " into " << c.rows;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.buttons << " into " << c.rows;
    EXPECT_EQ(tb.rows(), c.rows_made) << c.buttons << " into " << c.rows;
  }
  // A separator is narrower than a button; a hidden button takes no room.
  ToolbarCtl tb = strip(4);
  // The separator goes in at index 2, so command 102 moves to index 3 and the hidden 103 to index
  // 4. A hidden button keeps its index, and its rectangle has no width.
  tb.insert_button(2, {-1, 0, TBSTATE_ENABLED, BTNS_SEP, 0, ""});
  tb.set_state(103, TBSTATE_ENABLED | TBSTATE_HIDDEN);
  UiRect r;
  tb.set_rows(1, false, &r);
  EXPECT_EQ(r.right, 3 * 23 + ToolbarCtl::kSeparatorWidth);
  EXPECT_EQ(tb.item_rect(3).left, 2 * 23 + ToolbarCtl::kSeparatorWidth);
  EXPECT_EQ(tb.item_rect(4).right - tb.item_rect(4).left, 0);
}

TEST(ToolbarCtl, ButtonWidthsFollowCaptionsAndArrows) {
  ToolbarCtl tb(1, 0);
  tb.set_button_size(23, 36);
  tb.add_button({0, 1, TBSTATE_ENABLED, BTNS_BUTTON, 0, "Open"});  // 4 characters of 8 pixels
  tb.add_button({1, 2, TBSTATE_ENABLED, BTNS_DROPDOWN, 0, ""});
  // The picture function draws nothing: its presence is what changes the widths here.
  tb.set_image_list([](int, Surface2D&, int, int, bool, void*) {}, nullptr);
  // Captions under the pictures: every button as wide as the widest caption.
  EXPECT_EQ(tb.item_width(0), 32 + 6);
  EXPECT_EQ(tb.item_width(1), 32 + 6);
  tb.set_ex_style(TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(tb.item_width(1), 32 + 6 + ToolbarCtl::kArrowWidth);
  // Beside the pictures: each as its caption needs.
  tb.set_style(TBSTYLE_LIST);
  EXPECT_EQ(tb.item_width(0), 16 + 4 + 32 + 12);
  EXPECT_EQ(tb.item_width(1), 23 + ToolbarCtl::kArrowWidth);
  // No caption rows: the button size.
  tb.set_max_text_rows(0);
  EXPECT_EQ(tb.item_width(0), 23);
}

TEST(ToolbarCtl, ClicksHitTestsAndTooltips) {
  ToolbarCtl tb = strip(3);
  tb.insert_button(1, {-1, 0, TBSTATE_ENABLED, BTNS_SEP, 0, ""});  // 23..31
  // This call takes an index, where set_state takes a command: index 2 is command 101, because the
  // separator moved it up by one.
  tb.set_button_style(2, BTNS_CHECK);                              // command 101 at 31..54
  tb.set_state(102, 0);                                            // disabled, 54..77
  tb.add_button({3, 103, TBSTATE_ENABLED, BTNS_DROPDOWN, 0, "Вид"});  // 77..114 with its arrow
  tb.set_ex_style(TBSTYLE_EX_DRAWDDARROWS);
  Dialog d;
  tb.set_sink(&Dialog::sink, &d);

  EXPECT_EQ(tb.hit_test(5, 5), 0);
  EXPECT_EQ(tb.hit_test(25, 5), -1) << "a separator is no button";
  EXPECT_EQ(tb.hit_test(5, 22), -1) << "below the row";
  EXPECT_EQ(tb.click(5, 5), 0);
  EXPECT_EQ(tb.click(25, 5), -1);
  EXPECT_EQ(tb.click(60, 5), -1) << "disabled";
  EXPECT_EQ(tb.click(40, 5), 2);
  EXPECT_EQ(tb.state(101) & TBSTATE_CHECKED, TBSTATE_CHECKED);
  EXPECT_EQ(tb.click(80, 5), 4) << "the body of a drop-down button";
  EXPECT_EQ(tb.click(110, 5), 4) << "its arrow";
  // Six clicks give four messages, as the separator and the disabled button stay silent. The body
  // of the drop-down button, up to 100, sends a command, and the arrow beyond it sends the
  // drop-down notification.
  ASSERT_EQ(d.got.size(), 4u);
  EXPECT_EQ(d.got[0].message, WM_COMMAND);
  EXPECT_EQ(d.got[0].command, 100);
  EXPECT_EQ(d.got[1].command, 101);
  EXPECT_EQ(d.got[2].message, WM_COMMAND);
  EXPECT_EQ(d.got[2].command, 103);
  EXPECT_EQ(d.got[3].message, WM_NOTIFY);
  EXPECT_EQ(d.got[3].id, TBN_DROPDOWN);
  EXPECT_EQ(d.got[3].command, 103);
  EXPECT_EQ(d.got[3].rect.left, 77);
  EXPECT_EQ(d.got[3].rect.right, 77 + 23 + ToolbarCtl::kArrowWidth);

  // Without arrows a drop-down button drops down as a whole.
  tb.set_ex_style(0);
  d.got.clear();
  tb.click(80, 5);
  ASSERT_EQ(d.got.size(), 1u);
  EXPECT_EQ(d.got[0].id, TBN_DROPDOWN);

  EXPECT_EQ(tb.tooltip(80, 5), "") << "no tooltips style";
  tb.set_style(tb.style() | TBSTYLE_TOOLTIPS);
  EXPECT_EQ(tb.tooltip(80, 5), "Вид") << "the caption when the dialog says nothing";
  // A text from the dialog takes precedence over the caption.
  d.tip = "Виды";
  EXPECT_EQ(tb.tooltip(80, 5), "Виды");
  EXPECT_EQ(tb.tooltip(25, 5), "");
}

TEST(ToolbarCtl, CustomDrawLeavesSkippedButtonsToTheDialog) {
  ToolbarCtl tb = strip(3);
  Dialog d;
  tb.set_sink(&Dialog::sink, &d);
  std::vector<int> drawn;
  tb.set_image_list([](int image, Surface2D& s, int x, int y, bool, void* ctx) {
    static_cast<std::vector<int>*>(ctx)->push_back(image);
    s.fill_rect({x, y, x + 16, y + 15}, 0x00FF00);
  }, &drawn);
  // Exactly three buttons of 23 by 22, so the middle one covers x from 23 to 45.
  RasterSurface surface(69, 22);

  tb.paint(surface, 0xF0F0F0, 0x808080, 0xFFFFFF);
  EXPECT_TRUE(d.got.empty()) << "no item notifications unless the pre-paint asks";
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));

  // With this answer each button is announced before it is drawn. All three are noted, but the
  // middle one is skipped, so its picture function is not called and the fill of the sink is what
  // stays on the surface.
  d.prepaint_answer = CDRF_NOTIFYITEMDRAW;
  d.skip_command = 101;
  drawn.clear();
  tb.paint(surface, 0xF0F0F0, 0x808080, 0xFFFFFF);
  ASSERT_EQ(d.got.size(), 3u);
  EXPECT_EQ(d.got[1].command, 101);
  EXPECT_EQ(d.got[1].rect.left, 23);
  EXPECT_EQ(drawn, (std::vector<int>{0, 2}));
  EXPECT_EQ(surface.pixel(34, 11), 0x123456u) << "the dialog's own drawing stays";
  EXPECT_EQ(surface.pixel(11, 11), 0x00FF00u) << "the picture of the first button";
}

}  // namespace
