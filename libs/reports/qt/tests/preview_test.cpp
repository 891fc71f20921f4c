// The preview form in the program's call order, its page and zoom codes, the
// click zoom with its edge cases, and what is left after it closes.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>

#include "testing/build_paths.h"
#include "libs/reports/qt/preview.h"
#include "libs/reports/qt/registry.h"
#include "libs/reports/qt/tests/preview_fixture.h"
#include "libs/reports/qt/txtrep.h"
#include "repvex/repvex.h"

namespace {

using Seen = std::vector<std::pair<int, int>>;

class PreviewTest : public ::testing::Test {
 protected:
  // The report window's opening calls: form, report, size, attach, show.
  void open(int lines = 130) {
    form = _CreateRPvForm(parent.handle(), nullptr);
    ASSERT_NE(form, nullptr);
    report = _CreateReports(form, "TxtRep", "ignored", repvex_test::report_text(lines).c_str());
    ASSERT_NE(report, nullptr);
    _SetFormSize(form, 800, 600);
    _RPvFormAction(form, REP_ATTACH, report);
    _FormShow(form, 1);
  }
  repvex::RPvForm& rpv() { return *repvex::reg_get<repvex::RPvForm>(form, repvex::Kind::Form); }
  repvex::PreviewControl& control() { return rpv().control(); }
  int ask(int code) {
    int out = -1;
    _RPvFormAction(form, code, &out);
    return out;
  }
  // A mouse button released at a point of the preview control.
  void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* view = control().widget();
    QTest::mouseClick(view, button, {}, view->mapFrom(&control(), at));
  }
  QPoint scroll() { return {control().horizontalScrollBar()->value(), control().verticalScrollBar()->value()}; }

  repvex_test::ParentWindow parent;
  void* form = nullptr;
  void* report = nullptr;
};

TEST_F(PreviewTest, TheReportWindowsCallOrder) {
  const std::size_t live = repvex::reg_live();
  open();
  // Generation finished: the parent hears the page count once.
  EXPECT_EQ(parent.seen, (Seen{{1, 3}}));
  EXPECT_EQ(ask(REP_CURRENT_PAGE), 1);
  EXPECT_EQ(ask(REP_PAGE_COUNT), 3);
  EXPECT_TRUE(rpv().isVisible());
  EXPECT_EQ(rpv().parentWidget(), &parent.widget);
  EXPECT_EQ(rpv().geometry(), QRect(0, 0, 800, 600));

  _RPvFormAction(form, REP_GO_TO_PAGE, reinterpret_cast<void*>(3));
  EXPECT_EQ(ask(REP_CURRENT_PAGE), 3);
  EXPECT_EQ(control().page(), 3);
  _RPvFormAction(form, REP_GO_TO_PAGE, reinterpret_cast<void*>(9));  // past the end: the last
  EXPECT_EQ(ask(REP_CURRENT_PAGE), 3);

  _RPvFormAction(form, REP_SET_ZOOM, reinterpret_cast<void*>(75));
  EXPECT_EQ(control().zoom(), 75);
  EXPECT_EQ(control().page_rect().size(), control().page_size(75));
  // Fit: the whole page inside the window with an integer zoom, one more would not fit.
  const int fit = ask(REP_ZOOM_FIT);
  EXPECT_EQ(control().zoom(), fit);
  const QSize room = control().maximumViewportSize() - QSize(16, 16);
  EXPECT_LE(control().page_size(fit).height(), room.height());
  EXPECT_GT(control().page_size(fit + 1).height(), room.height());
  const int width = ask(REP_ZOOM_WIDTH);
  EXPECT_GT(width, fit);
  EXPECT_LE(control().page_rect().width(), control().viewport()->width());
  EXPECT_FALSE(control().horizontalScrollBar()->isVisible());

  _SetFormSize(form, 500, 400);
  EXPECT_EQ(rpv().size(), QSize(500, 400));
  EXPECT_EQ(ask(REP_ZOOM_FIT) < fit, true);

  // Unknown codes answer 0 and change nothing.
  const int zoom = control().zoom();
  EXPECT_EQ(_RPvFormAction(form, 170, reinterpret_cast<void*>(1)), 0);
  EXPECT_EQ(_RPvFormAction(form, 113, nullptr), 0);
  EXPECT_EQ(control().zoom(), zoom);
  EXPECT_EQ(ask(REP_CURRENT_PAGE), 3);

  EXPECT_EQ(_RPvFormAction(form, REP_DELETE, nullptr), 0);
  // Nothing of the form or its report is left; their handles are dead.
  EXPECT_EQ(repvex::reg_live(), live);
  EXPECT_EQ(ask(REP_PAGE_COUNT), -1);
  EXPECT_EQ(_RPvFormAction(form, REP_ATTACH, report), 0);
  EXPECT_TRUE(parent.widget.findChildren<repvex::RPvForm*>().isEmpty());
  EXPECT_EQ(_RPvFormAction(nullptr, REP_PAGE_COUNT, nullptr), 0);
}

// A page fitted to the window stays fitted when the form is sized again (the
// program fits it before the form has its window's size) and the parent hears
// the new zoom; a page zoomed to the width keeps its zoom.
TEST_F(PreviewTest, AFittedPageFollowsTheFormsSize) {
  open();
  const int fit = ask(REP_ZOOM_FIT);
  parent.seen.clear();
  _SetFormSize(form, 500, 400);
  const int smaller = control().zoom();
  EXPECT_LT(smaller, fit);
  EXPECT_EQ(parent.seen, (Seen{{2, smaller}}));
  _SetFormSize(form, 800, 600);
  EXPECT_EQ(control().zoom(), fit);
  const int width = ask(REP_ZOOM_WIDTH);
  parent.seen.clear();
  _SetFormSize(form, 500, 400);
  EXPECT_EQ(control().zoom(), width);
  EXPECT_TRUE(parent.seen.empty());
  EXPECT_EQ(_RPvFormAction(form, REP_DELETE, nullptr), 0);
}

TEST_F(PreviewTest, ReportsByKindAndOwner) {
  form = _CreateRPvForm(parent.handle(), nullptr);
  const std::string text = repvex_test::report_text(3);
  EXPECT_NE(_CreateReports(form, "txtrep", nullptr, text.c_str()), nullptr);
  EXPECT_NE(_CreateReports(form, "TXTREP", nullptr, text.c_str()), nullptr);
  EXPECT_EQ(_CreateReports(form, "Other", nullptr, text.c_str()), nullptr);
  EXPECT_EQ(_CreateReports(form, nullptr, nullptr, text.c_str()), nullptr);
  void* report = _CreateReports(form, "TxtRep", nullptr, text.c_str());
  EXPECT_EQ(_CreateReports(report, "TxtRep", nullptr, text.c_str()), nullptr);  // a report owns nothing
  EXPECT_EQ(_CreateReports(reinterpret_cast<void*>(0x1234), "TxtRep", nullptr, text.c_str()), nullptr);
  // Lines split at any line break; the last break starts no empty line; an empty text is one page.
  auto* r = repvex::reg_get<repvex::TxtRep>(report, repvex::Kind::Report);
  EXPECT_EQ(r->lines().size(), 3u);
  repvex::TxtRep mixed(nullptr, "a\rb\nc\r\n\r\nd");
  EXPECT_EQ(mixed.lines(), (QStringList{"a", "b", "c", "", "d"}));
  EXPECT_EQ(repvex::TxtRep(nullptr, "").page_count(), 1);
  EXPECT_EQ(repvex::TxtRep::lines_per_page(), 61);
  _RPvFormAction(form, REP_DELETE, nullptr);
  EXPECT_EQ(repvex::reg_find(report, repvex::Kind::Report), nullptr);
}

TEST_F(PreviewTest, AFormWithoutAReportClosesWhole) {
  const std::size_t live = repvex::reg_live();
  form = _CreateRPvForm(parent.handle(), nullptr);
  _FormShow(form, 1);
  // Print and printer setup need a report: nothing happens, no box, no dialog.
  _RPvFormAction(form, REP_PRINT, nullptr);
  _RPvFormAction(form, REP_PRINTER_SETUP, nullptr);
  EXPECT_EQ(parent.boxes.count(), 0u);
  EXPECT_EQ(ask(REP_CURRENT_PAGE), 0);
  click(QPoint(100, 100));
  EXPECT_TRUE(parent.seen.empty());
  _RPvFormAction(form, REP_DELETE, nullptr);
  EXPECT_EQ(repvex::reg_live(), live);
  EXPECT_TRUE(parent.widget.findChildren<repvex::RPvForm*>().isEmpty());
}

TEST_F(PreviewTest, ClickZoom) {
  open();
  parent.seen.clear();
  // Zoomed to the width: a click fits the page (notification 2 with the zoom).
  const int width = ask(REP_ZOOM_WIDTH);
  click(control().page_rect().center());
  ASSERT_EQ(parent.seen.size(), 1u);
  EXPECT_EQ(parent.seen[0].first, 2);
  EXPECT_EQ(parent.seen[0].second, control().zoom());
  EXPECT_LT(control().zoom(), width);
  EXPECT_TRUE(control().fitted());
  EXPECT_EQ(scroll(), QPoint(0, 0));

  // Fitted: the parent says which zoom; the clicked point of the page comes to
  // the middle, shifted by the page's own offset in the control (L1, T1).
  const QRect fitted = control().page_rect();
  const QPoint at(fitted.left() + fitted.width() * 6 / 10, fitted.top() + fitted.height() * 7 / 10);
  const double fx = double(at.x() - fitted.left()) / fitted.width(), fy = double(at.y() - fitted.top()) / fitted.height();
  parent.seen.clear();
  click(at);
  EXPECT_EQ(parent.seen, (Seen{{3, 0}, {4, 150}}));
  EXPECT_EQ(control().zoom(), 150);
  EXPECT_FALSE(control().fitted());
  const QRect zoomed = control().page_rect();
  ASSERT_GT(scroll().x(), 0);
  ASSERT_GT(scroll().y(), 0);
  const QPoint unscrolled = zoomed.topLeft() + scroll();
  EXPECT_NEAR(zoomed.left() + zoomed.width() * fx, control().width() / 2 + unscrolled.x(), 1);
  EXPECT_NEAR(zoomed.top() + zoomed.height() * fy, control().height() / 2 + unscrolled.y(), 1);

  // Not fitted any more: the next click fits again.
  parent.seen.clear();
  click(QPoint(50, 50));
  EXPECT_EQ(parent.seen.size(), 1u);
  EXPECT_EQ(parent.seen[0].first, 2);

  // A reply below 100 is raised to 100; a click near the top-left corner scrolls to 0, never below.
  parent.zoom_reply = 50;
  parent.seen.clear();
  const QRect page = control().page_rect();
  click(page.topLeft() + QPoint(2, 2));
  EXPECT_EQ(parent.seen, (Seen{{3, 0}, {4, 100}}));
  EXPECT_EQ(control().zoom(), 100);
  EXPECT_EQ(scroll(), QPoint(0, 0));
}

TEST_F(PreviewTest, ClicksThatChangeNothing) {
  open();
  ask(REP_ZOOM_FIT);
  parent.seen.clear();
  const int zoom = control().zoom();
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) click(control().page_rect().center(), button);
  EXPECT_TRUE(parent.seen.empty());
  EXPECT_EQ(control().zoom(), zoom);
  EXPECT_TRUE(control().fitted());

  // A reply that is no number leaves zoom and scroll as they were.
  parent.zoom_reply = std::nullopt;
  click(control().page_rect().center());
  EXPECT_EQ(parent.seen, (Seen{{3, 0}}));
  EXPECT_EQ(control().zoom(), zoom);
  EXPECT_TRUE(control().fitted());
  EXPECT_EQ(scroll(), QPoint(0, 0));
  _RPvFormAction(form, REP_DELETE, nullptr);
}

// The window may close the form from inside its answer to the form's own message.
TEST_F(PreviewTest, ClosedFromInsideANotification) {
  const std::size_t live = repvex::reg_live();
  open();
  ask(REP_ZOOM_FIT);
  plat::ui().set_window_handler(parent.handle(), [this](unsigned, std::uintptr_t code, std::intptr_t) -> std::optional<std::intptr_t> {
    if (code == 3) _RPvFormAction(form, REP_DELETE, nullptr);
    return 200;
  });
  click(control().page_rect().center());
  EXPECT_EQ(repvex::reg_live(), live);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(parent.widget.findChildren<repvex::RPvForm*>().isEmpty());
}

TEST_F(PreviewTest, FormFunctions) {
  EXPECT_EQ(_GetIncludeVersion(), 4);
  form = _CreateRPvForm(parent.handle(), nullptr);
  EXPECT_FALSE(rpv().isVisible());
  EXPECT_EQ(rpv().size(), QSize(688, 453));
  rpv().move(30, 40);
  _SetFormSize(form, 320, 200);
  EXPECT_EQ(rpv().geometry(), QRect(0, 0, 320, 200));
  int w = -1, h = -1;
  _GetFormSize(form, &w, &h);
  EXPECT_EQ(QSize(w, h), QSize(320, 200));
  _FormShow(form, 1);
  EXPECT_TRUE(rpv().isVisible());
  _FormShow(form, 0);
  EXPECT_FALSE(rpv().isVisible());

  // Wider than the desktop: a negative Left, the half truncated toward zero.
  const QRect desk = QGuiApplication::primaryScreen()->geometry();
  _SetFormSize(form, desk.right() + 1 + 5, 101);
  _CenterFormOnScreen(form);
  EXPECT_EQ(rpv().x(), -2);
  EXPECT_EQ(rpv().y(), (desk.bottom() + 1 - 101) / 2);

  // A dead handle: nothing happens, nothing is written.
  _RPvFormAction(form, REP_DELETE, nullptr);
  w = h = -1;
  _GetFormSize(form, &w, &h);
  _SetFormSize(form, 1, 1);
  _FormShow(form, 1);
  _CenterFormOnScreen(form);
  EXPECT_EQ(QSize(w, h), QSize(-1, -1));
}

// "ZoomCur" of a loaded language library (a PNG, its hot spot in the text
// "HotSpot") becomes the preview's cursor; a module without it, or a handle
// that is no loaded library, leaves the default one.
TEST_F(PreviewTest, TheZoomCursorComesFromTheLanguageLibrary) {
  void* lang = dlopen(ordel_test::build_path(REPVEX_CURSOR_LANG).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lang, nullptr) << dlerror();
  auto set = reinterpret_cast<void (*)(const char*, int, const char*, int)>(dlsym(lang, "CursorLangSet"));
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  picture.setText("HotSpot", "3,4");
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  const struct {
    const char* name;
    int kind;
    void* module;
    bool own;
  } cases[] = {{"ZoomCur", 1, lang, true}, {"ZoomCur", 2, lang, false}, {"Other", 1, lang, false},
               {"ZoomCur", 1, png.data(), false}, {"ZoomCur", 1, nullptr, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.kind));
    set(k.name, k.kind, png.constData(), static_cast<int>(png.size()));
    form = _CreateRPvForm(parent.handle(), k.module);
    EXPECT_EQ(rpv().has_own_cursor(), k.own);
    const QCursor cursor = control().viewport()->cursor();
    EXPECT_EQ(cursor.shape() == Qt::BitmapCursor, k.own);
    if (k.own) {
      EXPECT_EQ(cursor.hotSpot(), QPoint(3, 4));
    }
    _RPvFormAction(form, REP_DELETE, nullptr);
  }
}

// Without a parent widget (a headless caller) the form is a window of its own
// and still tells the parent handle.
TEST_F(PreviewTest, AHeadlessParentGetsItsMessages) {
  static char headless_window;
  Seen seen;
  plat::ui().set_window_handler(&headless_window, [&](unsigned, std::uintptr_t code, std::intptr_t value) -> std::optional<std::intptr_t> {
    seen.push_back({static_cast<int>(code), static_cast<int>(value)});
    return 0;
  });
  form = _CreateRPvForm(&headless_window, nullptr);
  report = _CreateReports(form, "TxtRep", nullptr, repvex_test::report_text(62).c_str());
  _RPvFormAction(form, REP_ATTACH, report);
  EXPECT_TRUE(rpv().isWindow());
  EXPECT_EQ(seen, (Seen{{1, 2}}));
  _RPvFormAction(form, REP_DELETE, nullptr);
  plat::ui().set_window_handler(&headless_window, nullptr);
}

// The library's own application shows its preview on a screen only when the
// environment names one whose plugin starts and nobody asked for headless; the
// plugin is tried only when it decides.
TEST(RepvexPlatform, TheOwnApplicationGoesOnScreenOnlyWithADisplayThatStarts) {
  static int probes;
  static bool starts;
  const auto probe = [] {
    ++probes;
    return starts;
  };
  const struct {
    const char *ui, *qpa, *display, *wayland;
    bool plugin, on_screen;
    int probed;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, true, false, 0},   // no display
      {"", "", "", "", true, false, 0},                       // empty is unset
      {nullptr, nullptr, ":1", nullptr, true, true, 1},       // X
      {nullptr, nullptr, nullptr, "wayland-0", true, true, 1},
      {nullptr, nullptr, ":1", nullptr, false, false, 1},     // its plugin fails
      {nullptr, "offscreen", ":1", nullptr, true, false, 0},  // asked offscreen
      {nullptr, "minimal", ":1", nullptr, true, false, 0},
      {nullptr, "offscreen:fontengine=x", ":1", nullptr, true, false, 0},
      {nullptr, "xcb", nullptr, nullptr, true, true, 1},     // a platform named
      {"headless", nullptr, ":1", nullptr, true, false, 0},   // the caller runs headless
      {"qt", nullptr, ":1", nullptr, true, true, 1},
  };
  for (const auto& c : cases) {
    probes = 0;
    starts = c.plugin;
    EXPECT_EQ(repvex::own_app_on_screen(c.ui, c.qpa, c.display, c.wayland, probe), c.on_screen)
        << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-");
    EXPECT_EQ(probes, c.probed);
  }
  // Here (offscreen) a form without a parent widget is a bare window.
  repvex::ensure_app();
  EXPECT_FALSE(repvex::app_on_screen());
  void* form = _CreateRPvForm(nullptr, nullptr);
  auto* rpv = repvex::reg_get<repvex::RPvForm>(form, repvex::Kind::Form);
  ASSERT_NE(rpv, nullptr);
  EXPECT_TRUE(rpv->isWindow());
  EXPECT_TRUE(rpv->windowFlags() & Qt::FramelessWindowHint);
  _RPvFormAction(form, REP_DELETE, nullptr);
}

// Code 169 saves the previewed report: the text as it came (Windows-1251,
// CR LF) or, for a ".pdf" name, its pages.
TEST_F(PreviewTest, SavingWritesTheTextOrThePages) {
  open(70);
  const QString folder = QDir::tempPath() + QStringLiteral("/repvex_save_") + QString::number(getpid());
  QDir().mkpath(folder);
  const std::string text_path = (folder + QStringLiteral("/r.qrp")).toStdString();
  _RPvFormAction(form, REP_SAVE, const_cast<char*>(text_path.c_str()));
  QFile text(QString::fromStdString(text_path));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  EXPECT_EQ(text.readAll().toStdString(), repvex_test::report_text(70));
  const std::string pdf_path = (folder + QStringLiteral("/r.PDF")).toStdString();
  _RPvFormAction(form, REP_SAVE, const_cast<char*>(pdf_path.c_str()));
  QFile pdf(QString::fromStdString(pdf_path));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  QDir(folder).removeRecursively();
  _RPvFormAction(form, REP_DELETE, nullptr);
}

}  // namespace
