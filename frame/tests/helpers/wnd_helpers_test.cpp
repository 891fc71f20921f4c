/*
 * Runs the window helpers on the headless user interface: tab pages and their pictures, tree item
 * data, notifications, the button strip, the 8-bit offscreen picture and the cross picture. The
 * dialog tests open the "Sheet" form modally and do their checks inside its WM_INITDIALOG, when
 * the controls exist; the dialog then ends itself, so nothing waits for input. The picture tests
 * need no dialog and compare pixels on raster surfaces.
 */
#include "frame/helpers/wnd_helpers.h"

#include <gtest/gtest.h>

#include "frame/helpers/dib8.h"
#include "frame/tests/frame_test_env.h"
#include "frame/tests/helpers/sheet_forms.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"

namespace {

using namespace plat;

class WndHelpersTest : public ::testing::Test {
 protected:
  // The finder is global: it must be set before a dialog is opened, and clearing it keeps these
  // forms out of later tests.
  void SetUp() override { tmpl_set_finder(&sheet_forms::find); }
  void TearDown() override { tmpl_set_finder(nullptr); }

  // Runs the sheet with `body` as its WM_INITDIALOG; the dialog ends then.
  template <class Body>
  void run_sheet(Body body) {
    // The dialog procedure is a plain function without captures, so the body travels through the
    // context pointer. That pointer stays good because run_modal returns before this frame does.
    struct Ctx {
      Body* body;
    } ctx{&body};
    const int code = tmpl_host().run_modal(
        nullptr, "Sheet",
        [](TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* c) -> std::intptr_t {
          if (message != WM_INITDIALOG) return 0;
          (*static_cast<Ctx*>(c)->body)(d);
          d.end(1);
          return 1;
        },
        &ctx, 0);
    // The 1 comes from d.end(1), so it also proves that the form was found and the body was run.
    // An ASSERT that fails inside the body leaves only the body, and the dialog still ends with 1.
    EXPECT_EQ(code, 1);
  }
};

// Numbers the pages as they are made: the counter behind `context` goes up by one and is written
// into the page's edit, so the first page holds 1. The context must not be null.
std::intptr_t page_proc(TmplDialog& page, unsigned message, std::uintptr_t, std::intptr_t, void* context) {
  if (message == WM_INITDIALOG) {
    auto* made = static_cast<int*>(context);
    page.set_int(10, ++*made);
  }
  return 0;
}

TEST_F(WndHelpersTest, TabPagesFromTemplatesSwitchWithTheCurrentTab) {
  run_sheet([](TmplDialog& d) {
    int made = 0;
    // The result is the new tab's index, or -1 when the template or the tab control is missing.
    // The second call passes 1 before the procedure, which makes its page the selected one.
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, -1, 0, page_proc, "Page", &made), 0);
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, -1, 1, page_proc, "Page", &made), 1);
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, -1, 0, page_proc, "Page", &made), 2);
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, -1, 0, page_proc, "NoSuchPage", &made), -1);
    EXPECT_EQ(dlg_tab_add_page(d, 999, 0, -1, 0, page_proc, "Page", &made), -1) << "no tab control";
    // The two failed calls must not have initialised a page, or the count would be above 3.
    EXPECT_EQ(made, 3);
    TmplDialog* pages[3];
    for (int i = 0; i < 3; ++i) {
      pages[i] = dlg_tab_page(d, 300, i);
      ASSERT_NE(pages[i], nullptr);
      EXPECT_EQ(pages[i]->get_int(10), i + 1) << "each tab keeps its own page";
    }
    EXPECT_EQ(dlg_tab_page(d, 300, 4), nullptr) << "the tab count";
    EXPECT_EQ(dlg_tab_page(d, 300, -1), nullptr);
    // Only the selected page shows; the rest wait hidden.
    EXPECT_FALSE(pages[0]->visible(0));
    // Id 0 stands for the page itself rather than one of its controls.
    EXPECT_TRUE(pages[1]->visible(0));
    EXPECT_FALSE(pages[2]->visible(0));
    // The page lies over the tab control's display area.
    const UiRect area = pages[0]->rect(0);
    EXPECT_GT(area.right, 0);
    EXPECT_LT(area.right, 280);
    EXPECT_LT(area.bottom, 150);
    // Page 1 is showing at first, so each step has to hide the old page as well as show the new
    // one.
    for (int shown : {2, 0}) {
      dlg_tab_show_current(d, 300, shown);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->visible(0), i == shown) << shown << " " << i;
    }
  });
}

TEST_F(WndHelpersTest, TabPicturesSetTheSharedImageListOnce) {
  run_sheet([](TmplDialog& d) {
    // Without a procedure and template only the tab is added. The fourth argument is its picture,
    // -1 for none.
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, -1, 0, nullptr, nullptr), 0);
    EXPECT_FALSE(d.tab_has_image_list(300)) << "no picture, no list";
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, 4, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(d.tab_has_image_list(300));
    // Picture 0 is a real picture, so "none" has to be -1 and not 0.
    EXPECT_EQ(dlg_tab_add_page(d, 300, 0, 0, 0, nullptr, nullptr), 2);
    const int pictures[] = {-1, 4, 0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.tab_image(300, i), pictures[i]) << i;
    EXPECT_EQ(d.tab_image(300, 3), -1);
  });
}

TEST_F(WndHelpersTest, TreeItemDataReadsOnlyTheTreesOwnItems) {
  int tree = 0, other = 0, node = 0, stranger = 0;
  // The addresses of local variables serve as handles; only their identity counts. The value
  // belongs to the pair of tree and item, so the same item asked for under another tree gives 0.
  ui().tree_set_item_data(&tree, &node, 42);
  struct Case {
    WindowHandle tree;
    TreeItemHandle item;
    std::intptr_t expected;
  } cases[] = {{&tree, &node, 42}, {&tree, &stranger, 0}, {&other, &node, 0}, {nullptr, &node, 0}};
  for (const Case& c : cases) {
    // Starting from -1 shows that the out value is really written, even when the answer is 0.
    std::intptr_t out = -1;
    EXPECT_EQ(tree_get_item_data(c.tree, c.item, &out), c.expected);
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_EQ(tree_get_item_data(&tree, &node, nullptr), 42) << "the out value may be left out";
}

TEST_F(WndHelpersTest, NotificationsOfOtherControlsOrKindsSayNothing) {
  // The steps 3, -2 and 0 must come back as the signs 1, -1 and 0. The other cases give 0 for a
  // different control, for a matching id with another kind of notification, and for null.
  UpDownNotify up{{7, UDN_DELTAPOS}, 0, 3}, down{{7, UDN_DELTAPOS}, 0, -2}, still{{7, UDN_DELTAPOS}, 0, 0};
  NotifyHeader tab{8, TCN_SELCHANGE}, changing{8, TCN_SELCHANGING};
  const struct {
    const void* notify;
    int id;
    int sign;
  } cases[] = {{&up, 7, 1}, {&down, 7, -1}, {&still, 7, 0}, {&up, 8, 0}, {&tab, 8, 0}, {nullptr, 7, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(updown_delta_sign(reinterpret_cast<std::intptr_t>(c.notify), c.id), c.sign) << c.id;

  run_sheet([&](TmplDialog& d) {
    d.tab_add(300, "a");
    d.tab_add(300, "b");
    d.tab_select(300, 1);
    // Both headers now name the sheet's real tab control. A match returns the selected tab, here
    // 1; the rest return -1, since 0 would be a valid tab.
    tab.id = 300, changing.id = 300;
    EXPECT_EQ(tab_sel_changed(d, reinterpret_cast<std::intptr_t>(&tab), 300), 1);
    EXPECT_EQ(tab_sel_changed(d, reinterpret_cast<std::intptr_t>(&tab), 301), -1);
    EXPECT_EQ(tab_sel_changed(d, reinterpret_cast<std::intptr_t>(&changing), 300), -1);
    EXPECT_EQ(tab_sel_changed(d, reinterpret_cast<std::intptr_t>(&up), 300), -1);
  });
}

TEST_F(WndHelpersTest, ButtonStripShowsSeparatorsAndSendsCommands) {
  std::vector<int> commands;
  struct Ctx {
    std::vector<int>* commands;
    ToolbarCtl* strip = nullptr;
  } ctx{&commands};
  // run_sheet is no use here because its procedure ignores WM_COMMAND, which this test has to
  // collect.
  tmpl_host().run_modal(
      nullptr, "Sheet",
      [](TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* c) -> std::intptr_t {
        auto& x = *static_cast<Ctx*>(c);
        if (message == WM_COMMAND) x.commands->push_back(int(lo_word(wparam)));
        if (message != WM_INITDIALOG) return 0;
        // A command of 0 makes a separator. Its picture number, 5 here, is dropped and the
        // button's image reads -1.
        const std::int32_t cmds[] = {1201, 0, 1202, 1203};
        const std::int32_t pics[] = {0, 5, 1, 2};
        x.strip = button_strip_create(d, 2000, 4, cmds, pics, nullptr);
        // Ends the dialog before the null strip is used; `commands` then stays empty and the check
        // after the dialog fails.
        if (!x.strip) return d.end(0), 1;
        EXPECT_EQ(button_strip_create(d, 2000, 4, cmds, pics, nullptr), nullptr) << "the id is taken";
        const TbButton* sep = x.strip->button(1);
        EXPECT_TRUE(sep && (sep->style & BTNS_SEP));
        EXPECT_EQ(sep->image, -1);
        EXPECT_EQ(d.rect(2000).right, 301) << "the parent's width + 1";
        EXPECT_EQ(d.rect(2000).bottom, STRIP_HEIGHT);
        EXPECT_TRUE(x.strip->style() & TBSTYLE_FLAT);
        EXPECT_NE(d.toolbar(400), nullptr) << "a template's toolbar";
        // A click on the separator does nothing; on the third button its command.
        x.strip->click(23 + 2, 5);
        // The x position steps over the first button, the separator and the second button, each
        // button 23 wide, and lands 5 pixels into the third.
        x.strip->click(23 + ToolbarCtl::kSeparatorWidth + 23 + 5, 5);
        d.end(1);
        return 1;
      },
      &ctx, 0);
  EXPECT_EQ(commands, (std::vector<int>{1203}));
}

TEST_F(WndHelpersTest, OffscreenPictureAndWindowCopies) {
  HeadlessUi& ui = headless_ui();
  // dib_create takes its size from the window's surface, so this size must be set before the call;
  // it is put back to 320 by 240 right after.
  ui.set_surface_size(101, 40);
  int window_tag = 0;
  WindowHandle window = &window_tag;
  DIB8* dib = dib_create(window, 0);
  ui.set_surface_size(320, 240);
  ASSERT_NE(dib, nullptr);
  // Rows are padded to a multiple of 8 bytes: 101 gives 104 here, and 50 gives 56 below.
  EXPECT_EQ(dib->row_width, 104);
  EXPECT_EQ(dib->width, 101);
  EXPECT_EQ(dib->size, 104u * 40u);
  EXPECT_EQ(dib->header.height, -40) << "rows top first";

  // Smaller keeps the buffer; larger grows it.
  const std::uint8_t* buffer = dib->pixels.data();
  ASSERT_TRUE(dib_resize(dib, 50, 20));
  EXPECT_EQ(dib->pixels.data(), buffer);
  EXPECT_EQ(dib->row_width, 56);
  ASSERT_TRUE(dib_resize(dib, 101, 40));
  EXPECT_EQ(dib->pixels.data(), buffer) << "back within what was allocated";
  // Wider than before, so the pixels may move; `buffer` must not be used from here on.
  ASSERT_TRUE(dib_resize(dib, 200, 40));
  EXPECT_EQ(dib->alloc_width, 200);
  EXPECT_FALSE(dib_resize(dib, -1, 5));
  // Back to the window's size, which the pixel positions below rely on.
  ASSERT_TRUE(dib_resize(dib, 101, 40));

  // The picture's pixels are indexes into `colours`; the surface shows the colour found there.
  dib->colours[3] = 0x00112233;
  dib->colours[4] = 0x00445566;
  dib_clear(dib, 3);
  // The row start needs row_width, not width: 10 * 104 + 100. With 101 the byte would fall in
  // column 70 of the row.
  dib->pixels[std::size_t(10) * dib->row_width + 100] = 4;  // the last pixel of row 10
  auto* surface = static_cast<RasterSurface*>(ui.window_surface(window));
  surface->fill_rect({0, 0, surface->width(), surface->height()}, 0x00FFFFFF);
  // An inclusive rectangle reaching past the picture is cut to it.
  const std::int16_t rect[4] = {90, 5, 500, 10};
  dib_blit_rect(dib, rect);
  // The cut rectangle covers columns 90 to 100 and rows 5 to 10, so the pixels just left of it and
  // just below it keep the white fill.
  EXPECT_EQ(surface->pixel(89, 5), 0x00FFFFFFu);
  EXPECT_EQ(surface->pixel(90, 5), 0x00112233u);
  EXPECT_EQ(surface->pixel(100, 10), 0x00445566u);
  EXPECT_EQ(surface->pixel(100, 11), 0x00FFFFFFu);
  const std::int16_t outside[4] = {-50, -50, -10, -10};
  dib_blit_rect(dib, outside);
  toolpanel_blit(dib);
  // The last row was still white after the cut rectangle, so this colour shows that toolpanel_blit
  // draws beyond it, down to the bottom.
  EXPECT_EQ(surface->pixel(0, 39), 0x00112233u);
  dib_free(dib);

  // The window copied into a picture and back, after it was painted over.
  PICTURE copy;
  ASSERT_TRUE(wnd_capture_bitmap(window, copy));
  EXPECT_EQ(copy.width, 101);
  // The copy holds colours rather than indexes, and its rows are 101 long without padding, hence
  // the different step from the one above.
  EXPECT_EQ(copy.pixels[std::size_t(10) * 101 + 100], 0x00445566u);
  // Painted black first, so the colour found afterwards can only come from the copy.
  surface->fill_rect({0, 0, 101, 40}, 0);
  EXPECT_EQ(wnd_draw_bitmap_fit(window, &copy), 1);
  EXPECT_EQ(surface->pixel(100, 10), 0x00445566u);
  EXPECT_EQ(wnd_draw_bitmap_fit(window, nullptr), 0);
  EXPECT_FALSE(wnd_capture_bitmap(nullptr, copy));
}

using CrossPictureTest = frame_test::StoreTest;

// Runs on the store fixture because its SetUp loads the language library that holds the picture.
// Freeing that library halfway shows that drawing then returns 0, as it does for a null surface.
TEST_F(CrossPictureTest, DrawsTheLanguageLibrarysPictureStretched) {
  RasterSurface surface(64, 40, 0x00123456);
  ASSERT_EQ(panel_draw_cross_bitmap(&surface, {0, 0, 64, 40}), 1);
  EXPECT_EQ(surface.pixel(32, 20), 0x000000C8u) << "the cross's middle";
  EXPECT_EQ(surface.pixel(32, 2), 0x00FFFFFFu) << "its background, stretched to the top";
  EXPECT_EQ(panel_draw_cross_bitmap(nullptr, {0, 0, 64, 40}), 0);
  txt_lang_free();
  EXPECT_EQ(panel_draw_cross_bitmap(&surface, {0, 0, 64, 40}), 0) << "no language library";
}

}  // namespace
