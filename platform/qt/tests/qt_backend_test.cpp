// The Qt backend's own pieces: key table, text conversion, fonts, the drawing
// surface, scroll bars, file dialog folders, capture, screen, modal hooks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QDir>
#include <QPalette>
#include <QScreen>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/print_device.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

// Runs the Qt backend through its key, text, font, drawing, dialog, clipboard, thread and input
// calls and checks what comes back, in places against the headless backend given the same input.
// The fixture starts Qt once for the suite and stops it after the last test, so its tests share
// one application, clipboard and set of modal hooks; a test that sets hooks or changes the
// scripted mode puts them back. The backend is reached through the program-wide plat::ui(), which
// the start has made a QtBackend. Tests of the key table and text conversion need no application
// and stand outside the fixture.
class QtBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  // The cast is to a reference, so if the current backend is not Qt's it throws and the test fails
  // at once instead of calling through a wrong type.
  static plat::qtui::QtBackend& qt() { return dynamic_cast<plat::qtui::QtBackend&>(plat::ui()); }
  // gtest builds a new fixture object for each test, so this is made and destroyed around each
  // one, unlike the Qt start, which is per suite.
  ordel_test::HeadlessBoxes boxes;
};

// Checks three lookups on known rows, then sweeps the whole code range for consistency. The
// upper-case "F12" must be found as well as the lower-case "f1".
TEST(QtKeys, TableGoesBothWays) {
  struct Row {
    int vk;
    int qt;
    const char* name;
  } rows[] = {{0x0D, Qt::Key_Return, "enter"}, {0x1B, Qt::Key_Escape, "esc"},  {0x09, Qt::Key_Tab, "tab"},
              {0x70, Qt::Key_F1, "f1"},        {0x7B, Qt::Key_F12, "F12"},      {'A', Qt::Key_A, "a"},
              {'7', Qt::Key_7, "7"},           {0x2E, Qt::Key_Delete, "delete"}, {0x25, Qt::Key_Left, "left"}};
  for (const Row& r : rows) {
    EXPECT_EQ(plat::qtui::qt_key_from_vk(r.vk), r.qt) << r.name;
    EXPECT_EQ(plat::qtui::vk_from_qt_key(r.qt), r.vk) << r.name;
    EXPECT_EQ(plat::qtui::vk_from_name(r.name), r.vk) << r.name;
  }
  // Two Qt keys lead to 0x0D, but 0x0D leads back to Key_Return alone, so the table is one-to-one
  // only when read from the code's side.
  EXPECT_EQ(plat::qtui::vk_from_qt_key(Qt::Key_Enter), 0x0D);  // the keypad's
  // Zero means no such key. "f0" and "f25" lie just outside F1 to F24, and "enterx" shows that the
  // whole name must match, not its beginning.
  for (const char* unknown : {"", "f0", "f25", "enterx", "ab"}) EXPECT_EQ(plat::qtui::vk_from_name(unknown), 0) << unknown;
  // Codes without a Qt key give 0 and are passed over. The others must come back to themselves, so
  // two codes may not share one Qt key: the way back could return only one of them.
  for (int vk = 1; vk < 256; ++vk)
    if (const int key = plat::qtui::qt_key_from_vk(vk)) {
      EXPECT_EQ(plat::qtui::vk_from_qt_key(key), vk) << vk;
    }
}

TEST(QtText, EveryWindows1251CharacterRoundTrips) {
  std::string all;
  for (int c = 1; c < 256; ++c)
    if (c != 0x98) all += static_cast<char>(c);  // 0x98 has no character
  // A round trip alone would also pass with two tables wrong in the same way, so the next check
  // compares with the platform's separate UTF-8 conversion.
  EXPECT_EQ(plat::qtui::cp1251(plat::qtui::qstr(all)), all);
  EXPECT_EQ(plat::qtui::qstr(plat::utf8_to_cp1251("Ёлка №5")), QString::fromUtf8("Ёлка №5"));
  // A character outside the code page becomes a single "?", while the euro sign, which
  // Windows-1251 has, is kept.
  EXPECT_EQ(plat::qtui::cp1251(QString::fromUtf8("a€b日")), plat::utf8_to_cp1251("a€b") + "?");
}

// Each row is made into a font, read back field by field and measured. The negative heights are
// the Windows form for the size of the letters without internal leading, so the sign has to
// survive the trip too.
TEST_F(QtBackendTest, FontsKeepTheirLogicalDescription) {
  struct Row {
    plat::LogFont font;
  } rows[] = {
      {{-16, 0, 0, 0, 700, 1, 0, 0, plat::RUSSIAN_CHARSET, 0, 0, 0, 0, "Liberation Sans"}},
      {{-13, 0, 0, 0, 400, 0, 1, 1, plat::RUSSIAN_CHARSET, 0, 0, 0, 0, "Liberation Serif"}},
      {{-20, 0, 0, 0, 400, 0, 0, 0, plat::RUSSIAN_CHARSET, 0, 0, 0, 0, "Liberation Mono"}},
  };
  for (const Row& r : rows) {
    plat::FontHandle handle = qt().create_font(r.font);
    // Starts zeroed, so a field the backend leaves unfilled shows up as a mismatch, such as weight
    // 0 against 700.
    plat::LogFont back{};
    ASSERT_TRUE(qt().font_description(handle, back));
    EXPECT_STREQ(back.face_name, r.font.face_name);
    EXPECT_EQ(back.height, r.font.height) << r.font.face_name;
    EXPECT_EQ(back.weight, r.font.weight) << r.font.face_name;
    EXPECT_EQ(back.italic, r.font.italic) << r.font.face_name;
    EXPECT_EQ(back.underline, r.font.underline) << r.font.face_name;
    EXPECT_EQ(back.strike_out, r.font.strike_out) << r.font.face_name;
    EXPECT_EQ(qt().font_screen_charset(handle), plat::RUSSIAN_CHARSET) << r.font.face_name;
    int narrow = 0, wide = 0, height = 0;
    qt().text_size(handle, "i", &narrow, &height);
    qt().text_size(handle, "iiiiiiiiii", &wide, &height);
    EXPECT_GT(wide, narrow);
    EXPECT_GT(height, 0);
    // The handle belongs to the caller, so each row frees its own before the next is made.
    qt().delete_font(handle);
  }
}

TEST_F(QtBackendTest, SurfaceDrawsOnTheWidget) {
  QWidget widget;
  widget.resize(40, 30);
  widget.show();
  // The backend keeps the surface: the test never deletes it, and asking again at the end must
  // give the same pointer.
  plat::Surface2D* surface = qt().window_surface(&widget);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->width(), 40);
  // Backend colours have red in the low byte, while QColor::rgb() has it in the high one. So
  // 0x0000FF drawn here is read back below as 0xFF0000.
  surface->fill_rect({0, 0, 10, 10}, 0x0000FF);  // red
  // The clip covers rows 0 to 14 and the green box rows 10 to 19, so row 12 is painted and row 17
  // keeps the white background.
  const plat::UiRect clip{0, 0, 40, 15};
  surface->set_clip(&clip);
  surface->fill_rect({20, 10, 30, 20}, 0x00FF00);  // green, its lower half clipped
  // Without this the picture at row 25 would fall outside the clip, and its black pixel would not
  // appear.
  surface->set_clip(nullptr);
  // A 2 x 1 picture whose blue pixel is transparent.
  const std::uint32_t pixels[] = {0xFF0000, 0x000000};
  // The target is 2 by 1 like the source, so pixels map one to one: (30, 25) is the transparent
  // one and (31, 25) the black one.
  surface->draw_image(pixels, 2, 1, {30, 25, 32, 26}, 0xFF0000);
  const plat::UiLine line{0, 29, 5, 29, 0xFF0000};
  qt().draw_lines(&widget, &line, 1);
  const QImage shown = widget.grab().toImage();
  // The mask drops the alpha byte, leaving 0xRRGGBB to compare.
  const auto at = [&shown](int x, int y) { return shown.pixelColor(x, y).rgb() & 0xFFFFFF; };
  EXPECT_EQ(at(5, 5), 0xFF0000u);
  EXPECT_EQ(at(25, 12), 0x00FF00u);
  EXPECT_EQ(at(25, 17), 0xFFFFFFu);  // clipped
  EXPECT_EQ(at(30, 25), 0xFFFFFFu);  // transparent
  EXPECT_EQ(at(31, 25), 0x000000u);
  EXPECT_EQ(at(4, 29), 0x0000FFu);   // the line, blue
  EXPECT_EQ(at(5, 29), 0xFFFFFFu);   // ends before its end point
  EXPECT_EQ(qt().window_surface(&widget), surface);
}

TEST_F(QtBackendTest, SurfaceTextsTakeTheChosenFont) {
  plat::qtui::QtSurface s(nullptr, 200, 120);
  // Measures with whatever font is selected at the time of the call, so the same lambda serves
  // before and after each change.
  const auto extent = [&s] {
    int cx = 0, cy = 0;
    s.text_extent("Widths", -1, &cx, &cy);
    return std::pair{cx, cy};
  };
  const auto own = extent();
  s.select_font(plat::logfont_of("Liberation Sans", -40));
  const auto large = extent();
  EXPECT_GT(large.first, own.first);
  // The size of 40 leaves out internal leading, so a whole line is at least that high. The metrics
  // below must add up to exactly the measured height.
  EXPECT_GE(large.second, 40);
  int ascent = 0, descent = 0;
  s.font_metrics(&ascent, &descent);
  EXPECT_EQ(ascent + descent, large.second);
  plat::LogFont narrow = plat::logfont_of("Liberation Sans", -40);
  // A width other than 0 asks for that average character width. Eight pixels is narrower than this
  // face is at size 40, so the same text must get shorter.
  narrow.width = 8;
  s.select_font(narrow);
  EXPECT_LT(extent().first, large.first);
  s.select_default_font();
  // Both width and height must match the first measurement, so nothing of the fonts chosen in
  // between may linger.
  EXPECT_EQ(extent(), own);

  // Ink of "H" drawn from (100, 80): bold inks more, a quarter turn runs up.
  const auto ink = [](const plat::LogFont& font, QRect* box) {
    // Each call draws on a fresh surface, so the ink of one font is not counted with another's.
    plat::qtui::QtSurface t(nullptr, 200, 120);
    t.select_font(font);
    t.draw_text(100, 80, "HH", 2, 0);
    int n = 0;
    // A default QRect is null, and uniting it with a pixel's rectangle gives just that pixel, so
    // the box starts at the first dark pixel found.
    QRect b;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x)
        if (qGray(t.image().pixel(x, y)) < 128) ++n, b |= QRect(x, y, 1, 1);
    if (box) *box = b;
    return n;
  };
  QRect box;
  EXPECT_GT(ink(plat::logfont_of("Liberation Sans", -20, 700), nullptr),
            ink(plat::logfont_of("Liberation Sans", -20, 400), &box));
  // The drawing point is the top left corner of the text, so level ink lies below row 80 and right
  // of column 100.
  EXPECT_GE(box.top(), 80);
  EXPECT_GE(box.left(), 100);
  // The angle is in tenths of a degree, counterclockwise: 900 is a quarter turn. The two letters
  // then run upwards from row 80, which makes the box taller than it is wide.
  ink(plat::logfont_of("Liberation Sans", -20, 400, false, 900), &box);
  EXPECT_LE(box.bottom(), 80);
  EXPECT_GE(box.left(), 100);
  EXPECT_GT(box.height(), box.width());
}

// Scroll bars keep Windows' rule on both backends: with a page the last
// position shows the last page whole.
TEST_F(QtBackendTest, ScrollBarsKeepTheHeadlessRange) {
  // The last position is max - (page - 1), so 200 in 0 to 100 with page 10 becomes 91. Pages 0 and
  // 1 take nothing off. For 5 to 5 with page 3 the formula gives 3, below the minimum, so the
  // result stays at 5.
  struct Row {
    int min, max, page, pos, expected;
  } rows[] = {{0, 100, 10, 200, 91}, {0, 100, 10, -5, 0}, {0, 100, 0, 100, 100}, {5, 5, 3, 9, 5}, {0, 50, 1, 50, 50}};
  plat::UiDialog spec;
  spec.width = 100;
  spec.height = 100;
  spec.controls = {{plat::UiControlClass::ScrollBar, 5, {0, 0, 20, 100}, "", plat::UI_VERTICAL}};
  // Carries the backend under test, so the same procedure, which captures nothing, can run on
  // both.
  struct Ctx {
    plat::UiBackend* ui;
    std::vector<int> got;
    const Row* rows;
    std::size_t count;
  } ctx{&plat::headless_ui(), {}, rows, std::size(rows)};
  const auto proc = [](plat::WindowHandle dialog, const plat::UiDialogMessage& m, void* context) {
    auto& c = *static_cast<Ctx*>(context);
    if (m.event != plat::UiDialogEvent::Create) return;
    plat::UiBackend& ui = *c.ui;
    plat::WindowHandle bar = ui.dialog_item(dialog, 5);
    for (std::size_t i = 0; i < c.count; ++i) {
      // The range goes in before the position, because the position is limited by the range in
      // force when it is set. Every row sets both, so what the row before left does not matter.
      ui.scroll_set_range(bar, c.rows[i].min, c.rows[i].max, c.rows[i].page);
      ui.scroll_set_pos(bar, c.rows[i].pos);
      c.got.push_back(ui.scroll_pos(bar));
    }
    // Ends the dialog from its own Create event; the 1 is what run_dialog returns to the checks
    // below.
    ui.dialog_end(dialog, 1);
  };
  std::vector<int> expected;
  for (const Row& r : rows) expected.push_back(r.expected);
  EXPECT_EQ(plat::headless_ui().run_dialog(nullptr, spec, proc, &ctx), 1);
  EXPECT_EQ(ctx.got, expected);
  // The results are appended, so without this the Qt run would be compared with both runs' values
  // together.
  ctx.got.clear();
  ctx.ui = &qt();
  EXPECT_EQ(qt().run_dialog(nullptr, spec, proc, &ctx), 1);
  EXPECT_EQ(ctx.got, expected);
}

TEST_F(QtBackendTest, TreeItemDataBelongsToItsTreesItems) {
  // Items made with a tree or a parent item belong to it and are deleted with it, so nothing here
  // is freed by hand.
  QTreeWidget tree, other;
  auto* parent = new QTreeWidgetItem(&tree, {"a"});
  auto* child = new QTreeWidgetItem(parent, {"b"});
  auto* stranger = new QTreeWidgetItem(&other, {"c"});
  qt().tree_set_item_data(&tree, child, 42);
  qt().tree_set_item_data(&tree, stranger, 7);  // another tree's item: ignored
  // Starts at -1 so that the 0 expected for an item without a value must have been written by the
  // call.
  std::intptr_t value = -1;
  EXPECT_TRUE(qt().tree_item_data(&tree, child, &value));
  EXPECT_EQ(value, 42) << "an item below the top level";
  EXPECT_TRUE(qt().tree_item_data(&tree, parent, &value));
  EXPECT_EQ(value, 0) << "an item never given a value";
  EXPECT_FALSE(qt().tree_item_data(&tree, stranger, &value));
  EXPECT_TRUE(qt().tree_item_data(&other, stranger, &value));
  // Had the write through the wrong tree gone in, this would be 7.
  EXPECT_EQ(value, 0);
  // A widget of another class must give false rather than be taken for a tree.
  QWidget not_a_tree;
  EXPECT_FALSE(qt().tree_item_data(&not_a_tree, child, &value));
}

// The chosen file comes from the headless answer queue, so no dialog waits for a person. The
// Cyrillic folder name makes the test cover conversion both ways: the path returns in
// Windows-1251, the remembered folder as a QString.
TEST_F(QtBackendTest, FileDialogsRememberTheFolderAndKeepTheCurrentOne) {
  const ordel_test::TempFolder folder("qt_files");
  const std::string dir = folder.str() + "папка/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "a.txt") << "x";
  const QString current = QDir::currentPath();
  // Queues a single choice. The first call uses it up, and the second finds none left, which
  // counts as cancelling.
  plat::headless_ui().push_file_choices({plat::utf8_to_cp1251(dir + "a.txt")});
  std::string path;
  ASSERT_TRUE(qt().choose_open_file(nullptr, "open", "Texts|*.txt", path));
  EXPECT_EQ(path, plat::utf8_to_cp1251(dir + "a.txt"));
  // dir ends in a slash and the remembered folder does not, hence the one character cut off.
  EXPECT_EQ(qt().last_folder(), QString::fromUtf8(dir).chopped(1));
  EXPECT_EQ(QDir::currentPath(), current);
  // Cancelled: the path stays as offered.
  path = "offered";
  EXPECT_FALSE(qt().choose_open_file(nullptr, "open", "Texts|*.txt", path));
  EXPECT_EQ(path, "offered");
}

TEST_F(QtBackendTest, CaptureTakesAShownWindowOnly) {
  // Windows left visible by earlier tests would be captured as well, and the null expected next
  // would not come.
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  EXPECT_EQ(qt().capture_program_windows(), nullptr);
  QWidget widget;
  widget.resize(50, 40);
  widget.show();
  std::unique_ptr<plat::WindowCapture> capture = qt().capture_program_windows();
  ASSERT_TRUE(capture);
  const ordel_test::TempFolder folder("qt_capture");
  const std::string file = folder.str() + "снимок.jpg";
  ASSERT_TRUE(capture->save_jpeg(file, 80));
  // FF D8 is the marker every JPEG file begins with, so this shows that the format written is the
  // one asked for.
  EXPECT_EQ(ordel_test::file_bytes(file).substr(0, 2), "\xFF\xD8");
}

TEST_F(QtBackendTest, ScreenAndColoursComeFromQt) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const plat::DisplayCaps caps = qt().display_caps();
  EXPECT_EQ(caps.width, screen->geometry().width());
  EXPECT_EQ(caps.height, screen->geometry().height());
  EXPECT_GT(caps.dpi_x, 0);
  const plat::UiRect area = qt().work_area();
  EXPECT_GE(area.left, 0);
  EXPECT_LE(area.right, caps.width);
  EXPECT_GT(area.bottom, area.top);
  const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
  // The expected value is put together with red in the low byte and blue in the third, the order
  // Windows uses for colours.
  EXPECT_EQ(qt().system_color(plat::COLOR_BTNFACE),
            static_cast<std::uint32_t>(face.red() | face.green() << 8 | face.blue() << 16));
  EXPECT_EQ(qt().system_color(19), 0u);  // no such colour
}

// The clipboard's picture as a bitmap block: 24 bits, rows from the bottom,
// each padded to 4 bytes, blue first; none without a picture.
TEST_F(QtBackendTest, TheClipboardsPictureComesAsABitmapBlock) {
  QClipboard* board = QGuiApplication::clipboard();
  ASSERT_TRUE(board);
  board->clear();
  EXPECT_TRUE(plat::qtui::clipboard_dib().empty());
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(QColor(0x10, 0x20, 0x30));
  image.setPixel(0, 0, qRgb(0xC0, 0x80, 0x40));  // the top row's first pixel
  board->setImage(image);
  const std::string dib = plat::qtui::clipboard_dib();
  ASSERT_EQ(dib.size(), 40u + 16u * 3u);  // 5 pixels: 15 bytes, padded to 16
  // Read as unsigned, since plain char may be signed and a byte such as 0xC0 would then compare as
  // negative.
  const auto* b = reinterpret_cast<const unsigned char*>(dib.data());
  // These are fields of the 40-byte bitmap header: its own size at 0, width at 4, height at 8 and
  // bits per pixel at 14. The values are small, so the low byte of each is enough.
  EXPECT_EQ(b[0], 40);
  EXPECT_EQ(b[4], 5);
  EXPECT_EQ(b[8], 3);
  EXPECT_EQ(b[14], 24);
  const unsigned char* top = b + 40 + 16 * 2;  // the last row stored
  EXPECT_EQ(top[0], 0x40);
  EXPECT_EQ(top[1], 0x80);
  EXPECT_EQ(top[2], 0xC0);
  EXPECT_EQ(b[40], 0x30);  // the bottom row: blue first
  EXPECT_EQ(b[42], 0x10);
  board->clear();
}

TEST_F(QtBackendTest, WaitCursorAndTicks) {
  plat::CursorHandle wait = qt().wait_cursor();
  // set_cursor returns the cursor it replaces, and null when none was set.
  EXPECT_EQ(qt().set_cursor(wait), nullptr);
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt keeps override cursors on a stack. If this call pushed a second one, clearing once would
  // leave the first in place and the null check below would fail.
  EXPECT_EQ(qt().set_cursor(wait), wait);  // again: still one override
  EXPECT_EQ(qt().set_cursor(nullptr), wait);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::uint32_t first = qt().tick_count();
  // Two readings can fall within the same tick, so equal values are accepted.
  EXPECT_GE(qt().tick_count(), first);
  EXPECT_TRUE(qt().pump_events(10));
}

// At namespace scope because the hooks and the dialog procedure that use them capture nothing. The
// test that counts sets both to 0 first.
int g_enters = 0, g_leaves = 0;

// A box asked for on another thread (a script's) is shown by the
// user-interface thread while the asker waits for its answer.
TEST_F(QtBackendTest, BoxesAskedOnAnotherThreadAreShownByTheInterfaceThread) {
  // Static, so that the enter hook can write it without capturing anything. It records which
  // thread enters the modal section.
  static std::thread::id shown_on;
  plat::set_modal_hooks([](int) { shown_on = std::this_thread::get_id(); return 1; }, [] { return 0; });
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::string text = "x";
  std::thread asker([&] {
    answer = qt().message_box(nullptr, "t", "c", plat::MB_OKCANCEL);
    qt().ask_text(nullptr, "p", "c", text);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joined only after the loop has seen done: the asker is blocked until this thread handles
  // events, so joining first would leave each waiting for the other.
  asker.join();
  plat::set_modal_hooks(nullptr, nullptr);
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_EQ(shown_on, std::this_thread::get_id());
}

// A thread whose boxes are ended (a stopped script) is released without the
// interface thread's help, as when that thread waits to join it: the box it
// waits on and every one it asks after answer at once as closed; released
// again, its boxes are asked as before.
TEST_F(QtBackendTest, EndingAThreadsBoxesReleasesItWithoutTheInterfaceThread) {
  std::atomic<bool> asking{false};
  // Plain variables are enough here, since this thread reads them only after join, which makes the
  // asker's writes visible.
  int first = 0, second = 0;
  bool given = true;
  std::string text = "keep";
  std::thread asker([&] {
    asking = true;
    first = qt().message_box(nullptr, "t", "c", plat::MB_YESNO | plat::MB_DEFBUTTON2);
    second = qt().message_box(nullptr, "t", "c", plat::MB_OKCANCEL);
    given = qt().ask_text(nullptr, "p", "c", text);
  });
  // Taken while the thread is still joinable; after join, get_id() returns an id that stands for
  // no thread.
  const std::thread::id id = asker.get_id();
  while (!asking) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // its first box waits for this thread
  qt().end_boxes_of(id, true);
  asker.join();  // no events handled meanwhile
  // A closed box answers with its default button: the second button of Yes/No is No, and the first
  // of OK/Cancel is OK. The text question has no such answer, so it returns false and leaves the
  // text alone.
  EXPECT_EQ(first, plat::IDNO);
  EXPECT_EQ(second, plat::IDOK);
  EXPECT_FALSE(given);
  EXPECT_EQ(text, "keep");
  QCoreApplication::processEvents();  // the ask left queued shows nothing now
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // A thread id may be used again once its thread is joined, so a block left in place could also
  // hit a later thread that gets the same id.
  qt().end_boxes_of(id, false);

  std::atomic<bool> done{false};
  int again = 0;
  std::thread later([&] {
    again = qt().message_box(nullptr, "t", "c", plat::MB_OKCANCEL);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  later.join();
  EXPECT_EQ(again, plat::IDOK);  // shown and answered by the answer script's default
}

// Every modal window is a modal section; a procedure that throws does not
// take the program down, and its dialog still ends.
TEST_F(QtBackendTest, ModalWindowsAreSectionsAndHandlersCatch) {
  g_enters = g_leaves = 0;
  plat::set_modal_hooks([](int) { return ++g_enters; }, [] { return ++g_leaves; });
  EXPECT_EQ(qt().message_box(nullptr, "t", "c", plat::MB_OKCANCEL), plat::IDOK);
  EXPECT_EQ(g_enters, 1);
  EXPECT_EQ(g_leaves, 1);
  plat::UiDialog spec;
  spec.width = spec.height = 50;
  const auto proc = [](plat::WindowHandle dialog, const plat::UiDialogMessage& m, void*) {
    // Checked at every event: the dialog's section has been entered once more than left, as long
    // as its procedure can run.
    EXPECT_EQ(g_enters - g_leaves, 1);
    // The exception has to be caught inside the backend. The dialog then goes on to its Enter
    // event, the only place that gives 7, so that result proves it survived.
    if (m.event == plat::UiDialogEvent::Create) throw std::runtime_error("procedure fault");
    if (m.event == plat::UiDialogEvent::Enter) plat::ui().dialog_end(dialog, 7);
  };
  EXPECT_EQ(qt().run_dialog(nullptr, spec, proc, nullptr), 7);
  EXPECT_EQ(g_enters, 2);
  EXPECT_EQ(g_leaves, 2);
  plat::set_modal_hooks(nullptr, nullptr);
}


// Window messages reach the window's handler synchronously in both backends;
// a window without one, or a handler with no number to give, replies nothing;
// a widget's handler goes with the widget.
TEST_F(QtBackendTest, WindowMessagesReachTheWindowsHandler) {
  for (plat::UiBackend* backend : {static_cast<plat::UiBackend*>(&qt()), static_cast<plat::UiBackend*>(&plat::headless_ui())}) {
    SCOPED_TRACE(backend->headless() ? "headless" : "qt");
    // Held by pointer so that the widget can be destroyed in mid-test while its address is kept in
    // window.
    auto widget = std::make_unique<QWidget>();
    plat::WindowHandle window = widget.get();
    std::vector<std::string> seen;
    backend->set_window_handler(window, [&](unsigned m, std::uintptr_t w, std::intptr_t l) -> std::optional<std::intptr_t> {
      seen.push_back(std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
      if (w == 3) return std::nullopt;
      return static_cast<std::intptr_t>(w * 100 + l);
    });
    // The handler replies w * 100 + l, so 1 and 7 give 107. The number comes straight back from
    // the call, with no events processed in between.
    EXPECT_EQ(backend->send_window_message(window, plat::WM_USER, 1, 7), std::optional<std::intptr_t>(107));
    EXPECT_EQ(backend->send_window_message(window, plat::WM_USER, 3, 0), std::nullopt);
    EXPECT_EQ(backend->send_window_message(nullptr, plat::WM_USER, 1, 7), std::nullopt);
    // WM_USER is 1024. There are two entries for three sends, since the message to a null window
    // reaches no handler.
    EXPECT_EQ(seen, (std::vector<std::string>{"1024 1 7", "1024 3 0"}));
    // A handler that removes itself while it runs finishes its reply.
    backend->set_window_handler(window, [&](unsigned, std::uintptr_t, std::intptr_t) -> std::optional<std::intptr_t> {
      // This drops the stored handler while it is still running, so the backend must keep the
      // function alive until the call returns; otherwise its 5 could be lost. The next send finds
      // no handler.
      backend->set_window_handler(window, nullptr);
      return 5;
    });
    EXPECT_EQ(backend->send_window_message(window, plat::WM_USER, 0, 0), std::optional<std::intptr_t>(5));
    EXPECT_EQ(backend->send_window_message(window, plat::WM_USER, 0, 0), std::nullopt);
    if (!backend->headless()) {
      backend->set_window_handler(window, [](unsigned, std::uintptr_t, std::intptr_t) -> std::optional<std::intptr_t> { return 1; });
      widget.reset();
      // Another widget at the same address gets no stale handler.
      EXPECT_EQ(backend->send_window_message(window, plat::WM_USER, 0, 0), std::nullopt);
    } else {
      backend->set_window_handler(window, nullptr);
    }
  }
}

}  // namespace

namespace {

// Records the input it gets, in order.
class InputLog final : public QWidget {
 public:
  std::vector<int> got;  // QEvent types; key presses as their key

 protected:
  void mousePressEvent(QMouseEvent* e) override { got.push_back(static_cast<int>(e->type())); }
  void mouseMoveEvent(QMouseEvent* e) override { got.push_back(static_cast<int>(e->type())); }
  // Key codes and event types share one list. Those used here do not collide: a mouse press is 2,
  // a move is 5 and Qt::Key_A is 65.
  void keyPressEvent(QKeyEvent* e) override { got.push_back(e->key()); }
};

TEST_F(QtBackendTest, PeekedInputIsHeldWhileADrawingPollsAndDeliveredInOrder) {
  InputLog w;
  // Without tracking, Qt does not pass a widget mouse moves made with no button down, and the
  // first event expected below would be missing.
  w.setMouseTracking(true);
  w.resize(50, 50);
  w.show();
  QCoreApplication::processEvents();
  // Drops whatever showing the window brought, so the log holds only the events posted from here
  // on.
  w.got.clear();
  const QPointF at(5, 5);
  QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QCoreApplication::postEvent(
      &w, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier));
  // The right press is last in the queue, so peeking has to look past the move and the key without
  // delivering or losing them.
  EXPECT_TRUE(qt().input_peek(plat::InputKind::RightDown));
  EXPECT_TRUE(qt().input_pending(plat::INPUT_KEY));
  EXPECT_FALSE(qt().input_peek(plat::InputKind::LeftDown));
  EXPECT_FALSE(qt().input_peek(plat::InputKind::Wheel));
  EXPECT_TRUE(w.got.empty());
  // A waiting A is not a break, and the check must leave it in place: it still turns up in the
  // delivered list.
  EXPECT_FALSE(qt().input_break_keys());
  // Ends the hold. The next round of events then delivers all three in the order they were posted,
  // though they were asked about in another.
  qt().input_release();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.got, (std::vector<int>{QEvent::MouseMove, Qt::Key_A, QEvent::MouseButtonPress}));

  // Ctrl then C: the key presses up to it are taken, the rest still arrives.
  w.got.clear();
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c"));
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
  EXPECT_TRUE(qt().input_break_keys());
  EXPECT_TRUE(w.got.empty());
  // Events that flow outside a poll release what is held first.
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d"));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // B was held before D was posted, so it must arrive first. Ctrl and C are absent because the
  // break check consumed them.
  EXPECT_EQ(w.got, (std::vector<int>{Qt::Key_B, Qt::Key_D}));
}

// The print dialog's Help button, and the one a dialog it opens (its printer
// set-up; here a stand-in with a button box of its own) gets when shown: each
// asks for its help and ends nothing. Then the print dialog is cancelled.
TEST_F(QtBackendTest, ThePrintDialogAndItsSetUpHaveHelpButtons) {
  if (std::getenv("ORDEL_PRINT_PDF")) GTEST_SKIP() << "jobs go to a file without the dialog";
  // In scripted mode the answers come from the script, so it is turned off to get the real dialog,
  // and the old setting is restored once the call returns.
  const bool scripted = qt().scripted();
  qt().set_scripted(false);
  int help = 0, setup_help = 0;
  bool dialog_seen = false, still_open = false, setup_closed = false;
  plat::PrintDialogRequest request;
  request.help = [&] { ++help; };
  request.setup_help = [&] { ++setup_help; };
  // Looks at direct children only: the set-up dialog is itself a child of the print dialog, and a
  // full search could return its Help button instead.
  const auto help_button = [](QWidget* dialog) -> QPushButton* {
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly))
      if (QPushButton* b = box->button(QDialogButtonBox::Help)) return b;
    return nullptr;
  };
  // choose_printer does not return while its dialog is open, so the clicks have to come from a
  // timer that fires inside the dialog's own event loop.
  QTimer poll;
  int tries = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* print = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Waits up to 200 ticks of 10 ms, about two seconds, for a modal dialog, then gives up.
    if (!print && ++tries < 200) return;
    // Stopped before anything is clicked, since the processEvents call below could otherwise run
    // this handler again inside itself.
    poll.stop();
    if (!print) return;
    dialog_seen = true;
    if (QPushButton* b = help_button(print)) b->click();
    still_open = print->isVisible();
    auto* setup = new QDialog(print);
    new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, setup);
    setup->show();
    // Lets the backend react to the dialog being shown; its box was made with only OK and Cancel,
    // so a Help button found after this was added by the backend.
    QCoreApplication::processEvents();
    if (QPushButton* b = help_button(setup)) b->click();
    // Read before the reject below, so that it tells what Help did and not what the test did.
    setup_closed = !setup->isVisible();
    setup->reject();
    // Cancelling the print dialog lets choose_printer return; its child, the set-up dialog, is
    // deleted along with it.
    print->reject();
  });
  poll.start(10);
  bool cancelled = false;
  const std::unique_ptr<plat::PrintDevice> device = qt().choose_printer(nullptr, request, &cancelled);
  // Needed when no dialog came up: the timer may still be running, and the call may have returned
  // at once.
  poll.stop();
  qt().set_scripted(scripted);
  if (!dialog_seen && !cancelled) GTEST_SKIP() << "built without Qt's printing";
  EXPECT_TRUE(dialog_seen);
  EXPECT_EQ(help, 1);
  EXPECT_TRUE(still_open) << "Help ends nothing";
  EXPECT_EQ(setup_help, 1);
  EXPECT_FALSE(setup_closed);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
