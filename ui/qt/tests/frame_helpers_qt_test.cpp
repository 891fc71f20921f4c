// The frame's tab pages and button strip on real widgets, offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "frame/helpers/dib8.h"
#include "frame/helpers/wnd_helpers.h"
#include "frame/panels/image_list.h"
#include "frame/tests/helpers/sheet_forms.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "ui/qt/dlg_bases.h"
#include "ui/qt/tab_pages.h"

namespace {

using namespace plat;

// Receives the dialog's messages and keeps what the test looks at later. Its address is handed to
// create_modeless and comes back as the last argument of proc. The strip is made during
// WM_INITDIALOG, so the pointer is set once create_modeless has returned.
struct Sheet {
  std::vector<int> commands;
  ToolbarCtl* strip = nullptr;
  static std::intptr_t proc(TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* c) {
    auto& s = *static_cast<Sheet*>(c);
    if (message == WM_COMMAND) s.commands.push_back(int(lo_word(wparam)));
    if (message != WM_INITDIALOG) return 0;
    // Only the third page has a picture, index 0 of the shared list, and only the second is added
    // as the one to show. The page procedure handles nothing.
    for (int i = 0; i < 3; ++i)
      dlg_tab_add_page(d, 300, 0, i == 2 ? 0 : -1, i == 1, [](TmplDialog&, unsigned, std::uintptr_t, std::intptr_t, void*) -> std::intptr_t { return 0; },
                       "Page");
    // Command 0 with picture -1 makes a separator, so the strip holds button 1201, a gap and
    // button 1202.
    const std::int32_t commands[] = {1201, 0, 1202};
    const std::int32_t pictures[] = {0, -1, 0};
    s.strip = button_strip_create(d, 2000, 3, commands, pictures, nullptr);
    return 1;
  }
};

// The dialog is created only after the template finder and the image list are in place, since its
// start message builds tabs and buttons that use picture 0.
TEST(FrameHelpersQt, TabPagesStripsAndTheOffscreenPictureOnWidgets) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(qtui::ui_start_qt(1, argv));
  tmpl_set_finder(&sheet_forms::find);
  // One red picture in the shared image list for the strip's buttons.
  PICTURE red;
  // Colours keep red in the lowest byte, so 0x000000FF reads back as QColor(0xFF, 0, 0). The white
  // first pixel differs from the rest to show that the corner comes out transparent.
  red.width = 16, red.height = 15;
  red.pixels.assign(16 * 15, 0x000000FF);
  red.pixels[0] = 0x00FFFFFF;
  std::int32_t count = 0;
  image_list_add_strip(red, &count);

  Sheet sheet;
  TmplDialog* d = tmpl_host().create_modeless(nullptr, "Sheet", &Sheet::proc, &sheet, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(sheet.strip, nullptr);
  // Lets Qt deliver the events waiting since creation before visibility and geometry are read.
  QCoreApplication::processEvents();

  std::vector<TmplDialog*> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(dlg_tab_page(*d, 300, i));
  ASSERT_TRUE(pages[0] && pages[1] && pages[2]);
  EXPECT_EQ(dlg_tab_page(*d, 300, 3), nullptr);
  // Starts with page 1 without switching, because the dialog was built with that page in front; 2
  // and 0 are then shown by call. Each time exactly one page may be visible.
  for (int shown : {1, 2, 0}) {
    if (shown != 1) dlg_tab_show_current(*d, 300, shown);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[std::size_t(i)]->visible(0), i == shown) << shown << " " << i;
  }

  // The third tab shows the shared list's picture, its transparent corner left out.
  auto* tabs = static_cast<QWidget*>(d->handle())->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->tabIcon(0).isNull());
  const QImage icon = tabs->tabIcon(2).pixmap(16, 15).toImage();
  ASSERT_EQ(icon.width(), 16);
  EXPECT_EQ(icon.pixelColor(8, 7), QColor(0xFF, 0, 0));
  EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(d->tab_image(300, 2), 0);

  // The strip: a separator between the two buttons, painted by its widget;
  // a click on the second button sends its command.
  EXPECT_TRUE(sheet.strip->button(1)->style & BTNS_SEP);
  EXPECT_NE(d->toolbar(400), nullptr) << "a template's toolbar";
  auto* window = static_cast<QWidget*>(d->handle());
  QWidget* strip = nullptr;
  // The strip's widget is picked out by its exact place and size, so a change of the template's
  // width or of STRIP_HEIGHT ends in the assertion below.
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->geometry() == QRect(0, 0, 301, STRIP_HEIGHT)) strip = w;
  ASSERT_NE(strip, nullptr);
  const QImage picture = strip->grab().toImage();
  // The picture begins 3 pixels right and 4 down in its button, so its middle (8, 7) is at (11,
  // 11) of the strip.
  EXPECT_EQ(picture.pixelColor(3 + 8, 4 + 7), QColor(0xFF, 0, 0)) << "the first button's picture";
  // The first button takes 23 pixels. Adding the separator and 5 more lands inside the second
  // button, which sends 1202; the next click, at x = 26, falls on the separator and must send
  // nothing.
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(23 + ToolbarCtl::kSeparatorWidth + 5, 5));
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(23 + 3, 5));
  EXPECT_EQ(sheet.commands, (std::vector<int>{1202}));

  // Ten buttons of a strip wrapped into three rows, on the Qt host's control.
  std::vector<std::int32_t> ten(10);
  // Three rows for ten buttons need four in a row: 4 * 23 = 92 pixels wide, and 66 high makes 22
  // for each row.
  for (int i = 0; i < 10; ++i) ten[std::size_t(i)] = 1300 + i;
  ToolbarCtl* wide = button_strip_create(*d, 2001, 10, ten.data(), nullptr, nullptr);
  ASSERT_NE(wide, nullptr);
  UiRect r{};
  wide->set_rows(3, true, &r);
  EXPECT_EQ(r.right - r.left, 92);
  EXPECT_EQ(r.bottom - r.top, 66);

  // The off-screen picture of a widget 101 pixels wide, blitted onto it.
  QWidget canvas;
  canvas.resize(101, 40);
  DIB8* dib = dib_create(&canvas, 0);
  ASSERT_NE(dib, nullptr);
  // Rows are padded to a multiple of 4 bytes, so 101 pixels of one byte each take 104.
  EXPECT_EQ(dib->row_width, 104);
  // The pixels hold palette indexes, so entry 7 has to be red before the blit turns index 7 into a
  // colour.
  dib->colours[7] = 0x000000FF;
  dib_clear(dib, 7);
  toolpanel_blit(dib);
  auto* surface = static_cast<qtui::QtSurface*>(ui().window_surface(&canvas));
  EXPECT_EQ(surface->image().pixelColor(100, 39), QColor(0xFF, 0, 0));
  dib_free(dib);
  PICTURE copy;
  ASSERT_TRUE(wnd_capture_bitmap(&canvas, copy));
  // The captured picture has no row padding: 39 * 101 + 100 = 4039 is the last of its 4040 pixels.
  EXPECT_EQ(copy.pixels[std::size_t(39) * 101 + 100], 0x000000FFu) << "read back from the widget's surface";

  // The dialog goes first, while the image list its tabs and strip draw from and Qt itself still
  // exist.
  tmpl_host().destroy_modeless(d);
  image_list_destroy();
  tmpl_set_finder(nullptr);
  qtui::ui_stop_qt();
}

// A page that makes its own window: an edit whose text is the argument.
class MadePage : public uiqt::CDialogJ7, public uiqt::TabPageCreation {
 public:
  MadePage() : CDialogJ7(0) {}
  bool CreatePage(std::intptr_t argument) override {
    // A negative argument is how the test makes creation fail; nothing has been added to the page
    // by then.
    if (argument < 0) return false;
    (new QLineEdit(this))->setText(QString::number(argument));
    return true;
  }
};

TEST(FrameHelpersQt, ClassLibraryTabsTakePagesFromTemplatesOrTheirOwnCreation) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(qtui::ui_start_qt(1, argv));
  // Numbered templates are asked for as "#" and the number. Only 701 is known here, so 702 stands
  // for a template that does not exist.
  tmpl_set_finder([](const char* n, std::string& xml) {
    xml = std::string(n) == "#701" ? sheet_forms::kPage : "";
    return !xml.empty();
  });
  PICTURE red;
  red.width = 16, red.height = 15;
  red.pixels.assign(16 * 15, 0x000000FF);
  red.pixels[0] = 0x00FFFFFF;
  std::int32_t count = 0;
  image_list_add_strip(red, &count);
  {
    // The inner block destroys the tab widget and its pages before Qt is stopped below.
    QTabWidget tabs;
    EXPECT_EQ(uiqt::tabctrl_count(nullptr), 0);
    // Pages that become tabs are made with new, because the QTabWidget takes them over and deletes
    // them. The two that are refused never become tabs and stay on the stack.
    auto* from_template = new uiqt::CDialogJ7(0);
    auto* made = new MadePage;
    MadePage refused;
    uiqt::CDialogJ7 missing(0);
    // The result is the new page's index, or -1 when no page was added. The refused calls leave no
    // tab behind, so the count ends at 2.
    EXPECT_EQ(uiqt::tabctrl_add_page(&tabs, 0, -1, 0, from_template, 701, 0), 0);
    // This page is added as the current one with picture 0, and 17 is passed on to CreatePage,
    // which shows it in the edit.
    EXPECT_EQ(uiqt::tabctrl_add_page(&tabs, 0, 0, 1, made, 0, 17), 1);
    EXPECT_EQ(uiqt::tabctrl_add_page(&tabs, 0, -1, 0, &refused, 0, -1), -1) << "its creation failed";
    EXPECT_EQ(uiqt::tabctrl_add_page(&tabs, 0, -1, 0, &missing, 702, 0), -1) << "no such template";
    EXPECT_EQ(uiqt::tabctrl_add_page(&tabs, 0, -1, 0, nullptr, 701, 0), -1);
    EXPECT_EQ(uiqt::tabctrl_count(&tabs), 2);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(tabs.widget(0), from_template);
    EXPECT_NE(uiqt::find_control(from_template, 10), nullptr) << "the template's edit";
    ASSERT_NE(made->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(made->findChild<QLineEdit*>()->text(), "17");
    EXPECT_TRUE(tabs.tabIcon(0).isNull());
    const QImage icon = tabs.tabIcon(1).pixmap(16, 15).toImage();
    EXPECT_EQ(icon.pixelColor(8, 7), QColor(0xFF, 0, 0));
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
  }
  image_list_destroy();
  tmpl_set_finder(nullptr);
  qtui::ui_stop_qt();
}

}  // namespace
