// The frame host on Qt widgets under the offscreen platform, driven by real
// mouse and key events: the bands and the MDI area where the frame's layout
// puts them, the menu bar from the menu tree, accelerators.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>

#include "frame/bars/bars_state.h"
#include "core/app/app_record.h"
#include "frame/qt/tests/qt_frame_suite.h"
#include "frame/bars/bar_windows.h"
#include "core/app/break_check.h"
#include "frame/bars/command_panel.h"
#include "frame/bars/progress.h"
#include "frame/report_preview.h"
#include "core/binding/libbind.h"
#include "core/msg/txt.h"
#include "frame/window/frame_events.h"
#include "frame/window/frame_state.h"
#include "core/settings/opt.h"
#include "platform/ui/ui_headless.h"
#include "testing/temp_folder.h"
#include "frame/bars/status_bar.h"
#include "frame/bars/service_panel.h"
#include "frame/menus/menucmd.h"
#include "frame/settings_file/acf.h"
#include "testing/temp_folder.h"
#include "frame/panels/menu_tree.h"
#include "frame/panels/pending_cmd.h"
#include "frame/panels/panel_items.h"
#include "frame/qt/qt_frame_host.h"
#include "frame/qt/qt_help_window.h"
#include "frame/help.h"
#include "frame/tests/panels/panel_fixture.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_layout.h"
#include "frame/window/mdi_kinds.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"

namespace {

using panel_test::sent;

class QtFrameTest : public qt_frame_test::QtFrameSuite<panel_test::PanelFixture> {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    ASSERT_TRUE(ui_register_window_kind({"TextEditorMDI", 0, nullptr, 0, false, true, nullptr}, 6120));
    host_ = qt_frame_host();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
  }
  void TearDown() override {
    host_->destroy_frame();
    host_->pump_until_quit();  // as the program ends
    PanelFixture::TearDown();
  }
  static QRect qrect(const plat::UiRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

  QtFrameHost* host_ = nullptr;
};

TEST_F(QtFrameTest, BandsAndTheMdiAreaSitWhereTheLayoutPutsThem) {
  const std::int32_t top = handler_panel(0, 300, 24), left = handler_panel(2, 60, 200);
  dock(top, 0);
  dock(left, 2);
  ASSERT_TRUE(panels_rebuild(1));
  QCoreApplication::processEvents();
  // The layout once more by hand, from the client area the host reports.
  plat::UiRect expected = host_->client_rect();
  expected.top += 1;
  dockbars_layout(&expected);
  EXPECT_EQ(host_->mdi()->geometry(), qrect(expected));
  auto* layer = plat::qtui::qt_windows();
  for (int band : {DOCK_BAR_TOP, DOCK_BAR_LEFT}) {
    const DOCK_ROW& row = panel_store->docks[band];
    ASSERT_GT(row.thickness, 0) << band;
    EXPECT_EQ(layer->widget(row.window)->geometry(), qrect(row.rect)) << band;
    EXPECT_TRUE(layer->widget(row.window)->isVisible()) << band;
  }
  EXPECT_FALSE(layer->widget(panel_store->docks[DOCK_BAR_RIGHT].window)->isVisible());
  // The panel's outer window lies in its band at its row entry.
  QWidget* panel_widget = layer->widget(panel(top)->window2);
  ASSERT_TRUE(panel_widget);
  EXPECT_EQ(panel_widget->parentWidget(), layer->widget(panel_store->docks[DOCK_BAR_TOP].window));
  const DOCK_ROW_ENTRY& e = panel_store->docks[DOCK_BAR_TOP].entries[0];
  EXPECT_EQ(panel_widget->geometry().topLeft(), QPoint(e.left, e.top));

  // A larger frame lays out again.
  const QRect before = host_->mdi()->geometry();
  host_->window()->showNormal();
  host_->window()->resize(500, 400);
  QCoreApplication::processEvents();
  EXPECT_NE(host_->mdi()->geometry(), before);
  EXPECT_EQ(host_->mdi()->geometry().right() + 1, host_->client_rect().right);
}

// Un-maximised, the frame first takes 80 % of the screen, centred; the
// rectangle the user gives it then is kept in the settings and comes back.
TEST_F(QtFrameTest, TheUnmaximisedFrameIsUsableAtFirstAndKeepsTheUsersRectangle) {
  opt_clear();
  const auto reopen = [this] {
    host_->destroy_frame();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
    EXPECT_TRUE(host_->window()->isMaximized());
    host_->window()->showNormal();
    QCoreApplication::processEvents();
  };
  reopen();
  const QRect screen = host_->window()->screen()->availableGeometry();
  const QRect first = host_->window()->geometry();
  EXPECT_EQ(first.size(), QSize(screen.width() * 4 / 5, screen.height() * 4 / 5));
  EXPECT_LE((first.center() - screen.center()).manhattanLength(), 2);
  host_->window()->setGeometry(30, 40, 600, 450);
  QCoreApplication::processEvents();
  EXPECT_EQ(opt_get_int("Frame.Width", 0), 600);
  EXPECT_EQ(opt_get_int("Frame.Top", 0), 40);
  reopen();
  EXPECT_EQ(host_->window()->geometry(), QRect(30, 40, 600, 450));
  // A kept rectangle off the screen or too small is not taken.
  for (const QRect& bad : {QRect(screen.right() + 100, 0, 600, 450), QRect(30, 40, 120, 80)}) {
    EXPECT_EQ(opt_set_int("Frame.Left", bad.left()) && opt_set_int("Frame.Top", bad.top()) &&
                  opt_set_int("Frame.Width", bad.width()) && opt_set_int("Frame.Height", bad.height()),
              1);
    EXPECT_EQ(frame_normal_rect(screen), first);
  }
  opt_clear();
}

TEST_F(QtFrameTest, TheSceneChildIsMaximisedAndItsActivationMakesItsKindCurrent) {
  frame_state.start_flag = 0;
  plat::WindowHandle scene = host_->create_scene_child();
  ASSERT_TRUE(scene);
  EXPECT_TRUE(host_->pump_until(&frame_state.start_flag));  // its first size
  EXPECT_EQ(host_->child_class(scene), "Scene");
  EXPECT_TRUE(host_->child_maximized(scene));
  // The views' client area follows the Scene child's size.
  QCoreApplication::processEvents();
  auto* sub = static_cast<QMdiSubWindow*>(scene);
  int w = 0, h = 0;
  host_->scene_client_size(&w, &h);
  EXPECT_EQ(QSize(w, h), sub->widget()->size());
  plat::WindowHandle panel = host_->create_render_panel({0, 0, 40, 30}, 5);
  ASSERT_TRUE(panel);
  EXPECT_EQ(plat::qtui::qt_windows()->widget(panel)->parentWidget(),
            plat::qtui::qt_windows()->widget(host_->scene_window()));
  host_->destroy_render_panel(panel);
  host_->set_full_screen(true);
  EXPECT_TRUE(host_->full_screen());
  host_->set_full_screen(false);
  EXPECT_FALSE(host_->full_screen());
  EXPECT_EQ(host_->active_child(), scene);
  EXPECT_EQ(frame_state.kind_active, kind_by_class_name("Scene"));
  plat::WindowHandle editor = host_->create_child("TextEditorMDI", "a.txt", false, 0);
  EXPECT_EQ(host_->children().front(), editor);
  EXPECT_EQ(frame_state.kind_active, kind_by_class_name("TextEditorMDI"));
  EXPECT_TRUE(host_->request_close(editor));
  EXPECT_EQ(host_->children().size(), 1u);

  // The Scene's own close box closes the program the frame's way: the
  // command loop's pass ends and the Scene stays until the main loop closes it.
  frame_state.command_loop_flag = 1;
  EXPECT_FALSE(sub->close());
  EXPECT_EQ(frame_state.command_loop_flag, 0);
  EXPECT_EQ(host_->children().size(), 1u);
  EXPECT_TRUE(host_->request_close(scene));
}

// The screen maps' picture reaches the Scene window as an indexed image
// through its colour table.
TEST_F(QtFrameTest, TheScenePictureIsPaintedThroughItsColourTable) {
  frame_state.start_flag = 0;
  ASSERT_TRUE(host_->create_scene_child());
  EXPECT_TRUE(host_->pump_until(&frame_state.start_flag));
  std::vector<std::uint8_t> table(1024, 0);
  table[4 * 1 + 2] = 255;  // index 1 red
  table[4 * 2 + 0] = 255;  // index 2 blue
  const int stride = 16, rows = 12;
  std::vector<std::uint8_t> map(static_cast<std::size_t>(stride * rows), 1);
  for (int x = 8; x < 16; ++x) map[static_cast<std::size_t>(5 * stride + x)] = 2;
  host_->show_scene_picture(map.data(), stride, rows, {0, 0, 16, 12}, table.data());
  QCoreApplication::processEvents();
  QWidget* scene = plat::qtui::qt_windows()->widget(host_->scene_window());
  ASSERT_TRUE(scene);
  const QImage shown = scene->grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(9, 5), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(9, 6), QColor(255, 0, 0));
  // Only the rectangle shown changes.
  map.assign(map.size(), 2);
  host_->show_scene_picture(map.data(), stride, rows, {0, 0, 4, 4}, table.data());
  QCoreApplication::processEvents();
  const QImage again = scene->grab().toImage();
  EXPECT_EQ(again.pixelColor(1, 1), QColor(0, 0, 255));
  EXPECT_EQ(again.pixelColor(6, 6), QColor(255, 0, 0));
}

// A menu tree of two items under one popup; the state hook greys the first
// when the menu opens.
void grey_first(MENU_TREE* menu) {
  if (menu && !menu->items.empty()) menu->items[0].state |= MF_GRAYED;
}

TEST_F(QtFrameTest, MenusShowTheirItemsStatesAndKeyTextsAndPostTheirPicks) {
  auto bar = std::unique_ptr<MENU_TREE>(menu_create());
  HMENU popup = menu_create();
  menu_append_string(popup, 2001, "Открыть\tCtrl+O", 0);
  menu_append_string(popup, 2002, "Сетка", MF_CHECKED);
  menu_append_popup(bar.get(), popup, "&Файл");
  frame_state.main_menu = bar.get();
  ++frame_state.menu_changes;
  frame_seams.menus.mark_current = &grey_first;
  host_->sync_menu_bar();
  const auto menus = host_->window()->menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  QMenu* menu = menus[0]->menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menus[0]->text(), plat::qtui::qstr("&Файл"));
  emit menu->aboutToShow();
  const auto items = menu->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_EQ(items[0]->text(), plat::qtui::qstr("Открыть\tCtrl+O"));
  EXPECT_TRUE(items[1]->isChecked());
  items[1]->trigger();
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent().back(), 2002u);
  frame_state.main_menu = nullptr;
  host_->sync_menu_bar();
}

TEST_F(QtFrameTest, AnAcceleratorPressedInTheFramePostsItsCommand) {
  menucmd_add_item(0, 2003, 'Q' | 0x0200, 0, 0, 0, nullptr, nullptr, nullptr);
  menucmd_build_index();
  menucmd_build_accel();
  QTest::keyClick(host_->window(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent().back(), 2003u);
  const std::size_t before = sent().size();
  QTest::keyClick(host_->window(), Qt::Key_W, Qt::ControlModifier);  // no such key
  EXPECT_EQ(sent().size(), before);
}

// A drag on Qt widgets: the press on the panel's border starts the capture
// loop; the moves and the release (or a right press) come as real events,
// sent while the loop waits.
class QtDragTest : public QtFrameTest {
 protected:
  void SetUp() override {
    QtFrameTest::SetUp();
    a_ = item_panel("Tools", 3);
    b_ = item_panel("Views", 3);
    entry_a_ = dock(a_, 0);
    entry_b_ = dock(b_, 0);
    ASSERT_TRUE(panels_rebuild(1));
    QCoreApplication::processEvents();
  }
  static QWidget* widget(plat::WindowHandle w) { return plat::qtui::qt_windows()->widget(w); }
  // The frame's client area, where the events of the loop are sent.
  QWidget* area() const { return widget(host_->band_parent()); }
  // Presses the left button on the panel's border, then plays `then` inside
  // the loop. Presses alternate between two points, so that two in a row are
  // never taken for a double click.
  void drag(std::int32_t p, std::function<void()> then) {
    QTimer::singleShot(0, std::move(then));
    press_at_ = press_at_ == 1 ? 2 : 1;
    QTest::mousePress(widget(panel(p)->window2), Qt::LeftButton, {}, QPoint(press_at_, 1));
  }
  static inline int press_at_ = 1;
  std::int32_t a_ = 0, b_ = 0, entry_a_ = 0, entry_b_ = 0;
};

TEST_F(QtDragTest, AToolbarDraggedFromTheTopBandDocksInTheLeftBand) {
  drag(b_, [this] {
    QTest::mouseMove(area(), QPoint(300, 300));
    QTest::mouseMove(area(), QPoint(4, 300));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, QPoint(4, 300));
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(panel_rec<DOCK_ENTRY>(entry_b_)->placement, 2);
  QWidget* left = widget(panel_store->docks[DOCK_BAR_LEFT].window);
  QWidget* moved = widget(panel(b_)->window2);
  ASSERT_TRUE(left && moved);
  EXPECT_EQ(moved->parentWidget(), left);
  EXPECT_TRUE(left->rect().contains(moved->geometry()));
  EXPECT_TRUE(left->isVisible());
  EXPECT_EQ(plat::wnd_capture(), nullptr);
}

// The settings file keeps what the user docked: saved at the end, the
// toolbar dragged into the left band comes back there when the next start
// reads the file over the registered layout.
TEST_F(QtDragTest, ADraggedToolbarIsSavedInItsNewBandAndComesBackThere) {
  ordel_test::TempFolder config("qt_frame_config");
  setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
  drag(b_, [this] {
    QTest::mouseMove(area(), QPoint(300, 300));
    QTest::mouseMove(area(), QPoint(4, 300));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, QPoint(4, 300));
  });
  ASSERT_EQ(panel_rec<DOCK_ENTRY>(entry_b_)->placement, 2);
  ASSERT_EQ(opt_file_save(), 1);
  // The next start: the layout as registered, then the file.
  panel_rec<DOCK_ENTRY>(entry_b_)->placement = 0;
  ASSERT_TRUE(panels_rebuild(1));
  ASSERT_EQ(panel_store->docks[DOCK_BAR_LEFT].count, 0);
  ASSERT_EQ(opt_file_load(), 1);
  ASSERT_TRUE(panels_rebuild(1));
  QCoreApplication::processEvents();
  const DOCK_ENTRY* read = panel_dock_entry(b_, nullptr);  // the file's list replaced the kind's
  ASSERT_TRUE(read);
  EXPECT_EQ(read->placement, 2);
  EXPECT_EQ(widget(panel(b_)->window2)->parentWidget(), widget(panel_store->docks[DOCK_BAR_LEFT].window));
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(QtDragTest, ADropOnItsOwnPlaceARightPressOrTheQuitRequestChangesNothing) {
  const QRect before = widget(panel(a_)->window2)->geometry();
  const int placed = panel_test::placings();
  drag(a_, [this] {
    QTest::mouseMove(area(), QPoint(4, 300));
    const QPoint home = area()->mapFromGlobal(widget(panel(a_)->window2)->mapToGlobal(QPoint(1, 1)));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, home);
  });
  drag(a_, [this] {
    QTest::mouseMove(area(), QPoint(4, 300));
    QTest::mousePress(area(), Qt::RightButton, {}, QPoint(4, 300));
  });
  // The quit request met in the loop cancels the drag and stays for the pump.
  drag(a_, [this] {
    QTest::mouseMove(area(), QPoint(4, 300));
    plat::ui().post_quit(0);
  });
  auto& backend = dynamic_cast<plat::qtui::QtBackend&>(plat::ui());
  EXPECT_TRUE(backend.quit_requested());
  backend.quit_served();
  EXPECT_EQ(panel_test::placings(), placed);  // no rebuild any time
  EXPECT_EQ(panel_rec<DOCK_ENTRY>(entry_a_)->placement, 0);
  EXPECT_EQ(widget(panel(a_)->window2)->geometry(), before);
  EXPECT_FALSE(plat::qtui::qt_windows()->outline_visible());
}

// A floating toolbar's lower border dragged down by real mouse events wraps
// its buttons in more rows.
TEST_F(QtDragTest, AFloatingToolbarsBorderDragChangesItsRows) {
  const std::int32_t f = item_panel("Floating", 6);
  dock(f, 4);
  ASSERT_TRUE(panels_rebuild(1));
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel(f)->frame);
  QWidget* frame = widget(panel(f)->frame);
  ASSERT_TRUE(frame && frame->isVisible());
  const int rows = panel(f)->rows;
  const QPoint edge(frame->width() / 2, frame->height() - 1);
  QTimer::singleShot(0, [frame, edge] {
    QTest::mouseMove(frame, edge + QPoint(0, 20));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, edge + QPoint(0, 20));
  });
  QTest::mousePress(frame, Qt::LeftButton, {}, edge);
  EXPECT_EQ(panel(f)->rows, rows + 1);
  EXPECT_EQ(toolbar_control(panel(f)->window)->rows(), rows + 1);
  EXPECT_EQ(plat::wnd_capture(), nullptr);
}

// The command panel in the bottom band: its command window's slot widget
// and its indicator where the panel's layout puts them, for two line heights.
TEST_F(QtFrameTest, TheCommandPanelsCommandWindowAndIndicatorFollowItsLayout) {
  const CMDPANEL saved = bars_state.cmdpanel;
  const std::int32_t p = ui_register_handler_panel(1, 3840, &cmdpanel_handler);
  bars_state.cmdpanel.panel = p;
  dock(p, 1);
  for (int height : {30, 18}) {
    bars_state.cmdpanel.lines = 1;
    bars_state.cmdpanel.line_height = height;
    ASSERT_TRUE(panels_rebuild(1)) << height;
    QCoreApplication::processEvents();
    ASSERT_TRUE(bars_state.cmdpanel.window && bars_state.cmdpanel.command_window) << height;
    int w = 0, h = 0;
    plat::wnd_client_size(bars_state.cmdpanel.window, &w, &h);
    plat::UiRect command{}, indicator{};
    const int placed = cmdpanel_layout(1, {0, 0, w, h}, &command, &indicator);
    EXPECT_EQ(plat::qtui::qt_windows()->widget(bars_state.cmdpanel.command_window)->geometry(), qrect(command))
        << height;
    EXPECT_EQ(bars_state.cmdpanel.indicator.left, indicator.left) << height;
    EXPECT_EQ(bars_state.cmdpanel.indicator.right, indicator.right) << height;
    EXPECT_EQ(placed, h >= 30 ? 1 : 0) << height << " " << h;
  }
  bars_state.cmdpanel = saved;
}

// The service panel's splitter dragged with real events far above the panel
// stops where the lower pane begins six pixels below the client's top.
TEST_F(QtFrameTest, TheServicePanelsSplitterNeverGoesAboveSixPixelsFromTheTop) {
  const SERVPANEL saved = bars_state.servpanel;
  const std::int32_t p = ui_register_handler_panel(3, 3890, &servpanel_handler);
  bars_state.servpanel.panel = p;
  dock(p, 3);
  ASSERT_TRUE(panels_rebuild(1));
  QCoreApplication::processEvents();
  ASSERT_TRUE(bars_state.servpanel.splitter);
  auto* layer = plat::qtui::qt_windows();
  QWidget* splitter = layer->widget(bars_state.servpanel.splitter);
  ASSERT_TRUE(splitter && splitter->isVisible());
  ASSERT_GT(splitter->geometry().top(), 6);
  QWidget* area = layer->widget(host_->band_parent());
  QTimer::singleShot(0, [area] {
    QTest::mouseMove(area, QPoint(area->width() - 20, 2));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() - 20, 2));
  });
  QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(layer->widget(bars_state.servpanel.splitter)->geometry(), QRect(0, 0, splitter->width(), SPLITTER_HEIGHT));
  EXPECT_EQ(layer->widget(bars_state.servpanel.lower)->geometry().top(), SPLITTER_HEIGHT);
  bars_state.servpanel = saved;
}

// The running prompt's options show below the service panel from the first
// start, without a drag of its splitter; a click on a row answers the prompt.
TEST_F(QtFrameTest, ThePromptsOptionsShowBelowTheServicePanelAndAClickAnswers) {
  const SERVPANEL saved = bars_state.servpanel;
  UI_RECORD ui{};
  UI_RECORD* const saved_ui = ui_record;
  ui_record = &ui;
  bars_state.servpanel.panel = ui_register_handler_panel(3, 3890, &servpanel_handler);
  dock(bars_state.servpanel.panel, 3);
  ASSERT_TRUE(panels_rebuild(1));
  QCoreApplication::processEvents();
  auto* layer = plat::qtui::qt_windows();
  QWidget* lower = layer->widget(bars_state.servpanel.lower);
  ASSERT_TRUE(lower && lower->isVisible());
  ASSERT_GE(lower->height(), 3 * optlist_row_height());
  const QImage empty = lower->grab().toImage();
  // Value entry and the sub-options' row.
  static const std::int32_t options[] = {32767}, sub_options[] = {1, 32767};
  ui.first_row = 1, ui.option_ids = options, ui.last_row = sub_options, ui.row_count = 2, ui.list_shown = 1;
  ui.pending_flag = 0;
  optlist_refresh();
  QCoreApplication::processEvents();
  EXPECT_NE(lower->grab().toImage(), empty);
  QTest::mouseClick(lower, Qt::LeftButton, {}, QPoint(10, optlist_row_height() / 2));
  EXPECT_EQ(ui.pending_flag, 1);  // the first row answers with an empty input
  ui_record = saved_ui;
  bars_state.servpanel = saved;
}

TEST_F(QtFrameTest, TheCommandWindowFromTheFactoryFillsTheCommandPanelsSlot) {
  host_->sync_command_window();
  EXPECT_EQ(host_->command_window(), nullptr);  // no slot yet
  bars_state.cmdpanel.command_window = plat::wnd_create("TestPanel", nullptr, {0, 0, 120, 40});
  qt_frame_seams.frame_command_window_factory = [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); };
  host_->sync_command_window();
  QWidget* slot = plat::qtui::qt_windows()->widget(bars_state.cmdpanel.command_window);
  ASSERT_TRUE(host_->command_window());
  EXPECT_EQ(host_->command_window()->parentWidget(), slot);
  qt_frame_seams.frame_command_window_factory = nullptr;
  plat::wnd_destroy(bars_state.cmdpanel.command_window);
  bars_state.cmdpanel.command_window = nullptr;
}

// The modified mark comes and goes on the frame's own title while the
// maximised Scene child's title is shown joined with it.
TEST_F(QtFrameTest, TheModifiedMarkLeavesTheTitleAfterASaveAndComesBackOnce) {
  frame_state.start_flag = 0;
  plat::WindowHandle scene = host_->create_scene_child();
  ASSERT_TRUE(scene);
  ASSERT_TRUE(host_->pump_until(&frame_state.start_flag));
  host_->set_child_title(scene, "s1.j7");
  QCoreApplication::processEvents();
  const auto marks = [this] { return host_->window()->windowTitle().count(QStringLiteral(" *")); };
  // The command loop marks the frame's own title as it reads it back.
  const auto title_mark_modified = [this](int modified) {
    std::string title = host_->frame_title();
    const bool marked = title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0;
    if (modified && !marked) title += " *";
    if (!modified && marked) title.erase(title.size() - 2);
    host_->set_frame_title(title.c_str());
  };
  title_mark_modified(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(host_->frame_title(), "Ordel *");
  EXPECT_EQ(marks(), 1) << host_->window()->windowTitle().toStdString();
  title_mark_modified(0);  // saved
  QCoreApplication::processEvents();
  EXPECT_EQ(host_->frame_title(), "Ordel");
  EXPECT_EQ(marks(), 0) << host_->window()->windowTitle().toStdString();
  title_mark_modified(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(marks(), 1) << host_->window()->windowTitle().toStdString();
  EXPECT_TRUE(host_->window()->windowTitle().contains(QStringLiteral("s1.j7")));
}

// What the user types goes to the command window, wherever the last click
// went: into the Scene (which takes no typing) or onto the frame itself.
TEST_F(QtFrameTest, TypingAfterAClickInTheSceneReachesTheCommandWindow) {
  frame_state.start_flag = 0;
  ASSERT_TRUE(host_->create_scene_child());
  ASSERT_TRUE(host_->pump_until(&frame_state.start_flag));
  // The command panel's slot inside the frame, as the bands hold it.
  bars_state.cmdpanel.command_window = plat::wnd_create("TestPanel", host_->band_parent(), {0, 0, 120, 40});
  plat::wnd_show(bars_state.cmdpanel.command_window, true);
  qt_frame_seams.frame_command_window_factory = [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); };
  host_->sync_command_window();
  auto* line = qobject_cast<QLineEdit*>(host_->command_window());
  ASSERT_TRUE(line);
  host_->window()->activateWindow();
  line->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), line);
  // Keys as a keyboard sends them: to the focus widget, else the active window.
  const auto type = [](const char* text) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(to);
    QTest::keyClicks(to, text);
  };
  QWidget* scene = plat::qtui::qt_windows()->widget(host_->scene_window());
  ASSERT_TRUE(scene);
  QTest::mouseClick(scene, Qt::LeftButton, {}, QPoint(20, 20));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), line);
  type("line");
  EXPECT_EQ(line->text(), QStringLiteral("line"));
  // The focus elsewhere in the frame (the Scene child's own frame): typing
  // still ends up in the command window.
  host_->mdi()->activeSubWindow()->setFocus();
  QCoreApplication::processEvents();
  type(" 0,0");
  EXPECT_EQ(line->text(), QStringLiteral("line 0,0"));
  EXPECT_EQ(QApplication::focusWidget(), line);
  qt_frame_seams.frame_command_window_factory = nullptr;
  plat::wnd_destroy(bars_state.cmdpanel.command_window);
  bars_state.cmdpanel.command_window = nullptr;
}

// Long work under a command, its gauge in the status bar: Ctrl+C typed into
// the frame while it runs reaches the break test, which stops it; a grab of
// the status bar then shows the gauge.
TEST_F(QtFrameTest, CtrlCTypedWhileLongWorkRunsStopsItAndTheStatusBarShowsTheGauge) {
  const std::int32_t p = ui_register_handler_panel(65, 964, &status_panel_proc);
  dock(p, 1);
  ASSERT_TRUE(panels_rebuild(1));
  QCoreApplication::processEvents();
  ASSERT_TRUE(bars_state.status_bar.window);
  QWidget* bar = plat::qtui::qt_windows()->widget(bars_state.status_bar.window);
  ASSERT_TRUE(bar && bar->isVisible());

  progress_reset();
  user_break_arm();
  QTimer::singleShot(100, host_->window(), [this] { QTest::keyClick(host_->window(), Qt::Key_C, Qt::ControlModifier); });
  const int level = progress_begin("Work", 200, nullptr);
  QElapsedTimer clock;
  clock.start();
  bool broke = false;
  while (!broke && clock.elapsed() < 5000) {
    const int done = static_cast<int>(std::min<qint64>(clock.elapsed(), 200));
    progress_step(level, done);
    if (bars_state.progress_state.shown < 0 && done >= 50) progress_draw(level);
    broke = user_break_check() != 0;
  }
  const QImage picture = bar->grab().toImage();
  const plat::UiRect cell = bars_state.status_bar.cells[0];
  progress_end(level, 200);
  user_break_prompt();
  EXPECT_TRUE(broke);
  EXPECT_LT(clock.elapsed(), 5000);
  // Some cells of the bar fade from white to blue; none are there once the level closed.
  int white = 0, blue = 0;
  const int y = (cell.top + cell.bottom) / 2;
  for (int x = cell.left; x < cell.right; ++x) {
    const QColor c = picture.pixelColor(x * picture.width() / bar->width(), y * picture.height() / bar->height());
    white += c == QColor(255, 255, 255);
    blue += c.blue() == 255 && c.red() == c.green() && c.red() < 200;
  }
  EXPECT_GT(white, 0);
  EXPECT_GT(blue, 0);
  EXPECT_EQ(progress_paint(nullptr, cell), 0);
}

// Keeps the texts drawn, nothing else.
class TextsSeen final : public plat::Surface2D {
 public:
  int width() const override { return 200; }
  int height() const override { return 20; }
  void set_clip(const plat::UiRect*) override {}
  void fill_rect(const plat::UiRect&, std::uint32_t) override {}
  void draw_image(const std::uint32_t*, int, int, const plat::UiRect&, long) override {}
  void text_extent(const char*, int n, int* cx, int* cy) override { *cx = n * 6, *cy = 12; }
  void draw_text(int, int, const char* t, int n, std::uint32_t) override { texts.emplace_back(t, std::size_t(n)); }
  std::vector<std::string> texts;
};

// A text report of three pages in the preview window, driven by its menu's
// ids: the pages and the zoom the form reports follow, the status cell says
// "page n of 3", save writes the file, and a window that closes frees its form.
TEST_F(QtFrameTest, TheReportPreviewWindowPagesZoomsShowsItsPageAndSaves) {
  ASSERT_TRUE(ui_register_window_kind({"RepPreviewMDI", 0x000B, "PreViewerIcon", 20, true, true, nullptr}, 6110));
  report_preview_install();
  std::string text;
  for (int i = 1; i <= 130; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_EQ(report_preview_open("TxtRep", "Report", text.c_str()), 1);
  QCoreApplication::processEvents();
  PREVIEW_RECORD* r = report_preview_active();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(host_->child_title(r->child), "Report");
  EXPECT_EQ(r->page_count, 3);
  EXPECT_EQ(r->current_page, 1);
  EXPECT_EQ(r->zoom_mode, 0);  // the pages made: fitted to the page
  // The form shows inside the child's client, a page on its background.
  QWidget* client = plat::qtui::qt_windows()->widget(r->client);
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->findChildren<QWidget*>().isEmpty());
  const QImage shown = client->grab().toImage();
  EXPECT_NE(shown.pixel(2, 2), shown.pixel(shown.width() / 2, shown.height() / 2));

  auto send = [&](std::uint32_t id) { return report_preview_command(host_->active_child(), id); };
  auto page_of_form = [&] {
    int page = 0;
    report_form_action(r->form, 168, &page);
    return page;
  };
  auto state = [&](std::int32_t id) {
    std::uint16_t s = 0;
    report_preview_command_state(0, id, &s);
    return s;
  };
  EXPECT_EQ(state(PREVIEW_PREVIOUS_PAGE), 512);
  EXPECT_EQ(state(PREVIEW_NEXT_PAGE), 0);
  struct Step {
    std::uint32_t id;
    int page;
  };
  for (const Step step : {Step{PREVIEW_NEXT_PAGE, 2}, Step{PREVIEW_LAST_PAGE, 3}, Step{PREVIEW_NEXT_PAGE, 3},
                          Step{PREVIEW_PREVIOUS_PAGE, 2}, Step{PREVIEW_FIRST_PAGE, 1}, Step{PREVIEW_NEXT_PAGE, 2}}) {
    EXPECT_EQ(send(step.id), 1) << step.id;
    EXPECT_EQ(r->current_page, step.page) << step.id;
    EXPECT_EQ(page_of_form(), step.page) << step.id;
  }
  EXPECT_EQ(state(PREVIEW_LAST_PAGE), 0);

  r->zoom = 120;  // as fit page may leave it
  send(PREVIEW_ZOOM_IN);
  EXPECT_EQ(r->zoom, 150);
  EXPECT_EQ(r->zoom_mode, 2);
  EXPECT_EQ(state(1565), 256);  // the 150 % preset is checked
  send(PREVIEW_ZOOM_OUT);
  EXPECT_EQ(r->zoom, 100);
  EXPECT_EQ(r->previous_zoom, 150);
  send(PREVIEW_PRESET_FIRST);
  EXPECT_EQ(r->zoom, 10);
  EXPECT_EQ(state(PREVIEW_ZOOM_OUT), 512);
  send(PREVIEW_ZOOM_OUT);  // nothing below 10 %
  EXPECT_EQ(r->zoom, 10);
  send(PREVIEW_FIT_WIDTH);
  EXPECT_EQ(r->zoom_mode, 1);
  EXPECT_EQ(r->previous_zoom, 10);
  EXPECT_GT(r->zoom, 10);  // the width of a page fills the window
  int w = 0, h = 0;
  plat::wnd_client_size(r->client, &w, &h);
  EXPECT_GE(w, 600);  // the form lives in the child's whole client area
  EXPECT_EQ(state(PREVIEW_FIT_WIDTH), 256);

  TextsSeen seen;
  ASSERT_EQ(report_preview_status(&seen, {0, 0, 200, 20}), 1);
  ASSERT_EQ(seen.texts.size(), 1u);
  std::string expected = txt_load(6112);
  expected += "2";
  expected += txt_load(6113);
  EXPECT_EQ(seen.texts[0], expected + "3");

  ordel_test::TempFolder folder{"preview_save"};
  const std::string saved = folder.str() + "report.txt";
  plat::headless_ui().push_file_choices({saved});
  send(PREVIEW_SAVE);
  std::ifstream in(saved, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, text);

  send(PREVIEW_CLOSE);
  QCoreApplication::processEvents();
  EXPECT_EQ(report_preview_active(), nullptr);
}

// A real click on a button whose item asks to stay pressed: the command goes
// to the frame and the button stays down (the command loop lets it go, which
// the interface layer's tests show).
TEST_F(QtDragTest, AButtonThatAsksStaysPressedAfterARealClick) {
  plat::ToolbarCtl* ctl = toolbar_control(panel(a_)->window);
  ASSERT_NE(ctl, nullptr);
  panel_item(static_cast<std::int32_t>(ctl->button(1)->data))->flags |= PI_OPTION_A;
  const plat::UiRect r = ctl->item_rect(1);
  QWidget* strip = widget(panel(a_)->window);
  ASSERT_NE(strip, nullptr);
  const std::size_t before = sent().size();
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QCoreApplication::processEvents();
  ASSERT_EQ(sent().size(), before + 1);
  EXPECT_EQ(sent().back(), 101U);
  EXPECT_TRUE(ctl->state(101) & plat::TBSTATE_PRESSED);
  EXPECT_EQ(panel_pending_value().command, 101);
  panel_pending_reset();
}

// Help on Qt: the topic's page in the help window, its title in the caption;
// a topic without a page opens the start page; a link leads on and back.
TEST_F(QtFrameTest, HelpTopicsShowTheirPagesInTheHelpWindow) {
  ordel_test::TempFolder dir("qt_help");
  const std::string pages = dir.str() + "OrdelJ72Ru.help/";
  std::filesystem::create_directories(pages);
  std::ofstream(pages + "index.htm") << "<html><head><title>Start</title></head><body><h1>Start</h1>"
                                        "<p><a href=\"12105.htm\">Calculator</a></p></body></html>";
  std::ofstream(pages + "12105.htm") << "<html><head><title>Calculator</title></head><body>"
                                        "<h1>Calculator page</h1><p>Computes a value.</p></body></html>";
  std::ofstream(pages + "context.txt") << "12105 12105.htm\n";
  help_set_paths((dir.str() + "Ordel").c_str(), "Ru");
  help_show_topic(12105);
  QWidget* window = qt_help_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  QTextBrowser* browser = qt_help_browser();
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Calculator page")));
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("Calculator")));
  // The page is drawn: dark text on the browser's white.
  const QImage picture = browser->viewport()->grab().toImage();
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) dark += QColor(picture.pixel(x, y)).lightness() < 80;
  EXPECT_GT(dark, 100);

  help_show_topic(4242);  // no page: the start page of the same file, in the same window
  EXPECT_EQ(qt_help_window(), window);
  EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("Start")));
  browser->setSource(browser->source().resolved(QUrl(QStringLiteral("12105.htm"))));
  EXPECT_TRUE(browser->isBackwardAvailable());
  browser->backward();
  EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("Start")));
  window->close();
  QApplication::processEvents();
}

}  // namespace

namespace {

// What the frame's window events reach: its smallest size from the bands, F1
// as the current topic's help, and the floating panels hidden while a modal
// window blocks the frame.
std::vector<int> floating_shown;
std::vector<std::intptr_t> help_topics;

TEST_F(QtFrameTest, TheFrameKeepsRoomForItsBandsTakesF1AsHelpAndHidesPanelsWhileBlocked) {
  int w = 0, h = 0;
  frame_on_min_max_info(&w, &h);
  host_->window()->resize(200, 200);  // a smaller frame than the bands allow is refused
  QApplication::processEvents();
  EXPECT_GE(host_->window()->minimumWidth(), w);
  EXPECT_GE(host_->window()->minimumHeight(), h);
  EXPECT_GE(host_->window()->width(), w);

  help_topics.clear();
  frame_seams.help.html_call = [](void*, const char*, int, std::intptr_t data) {
    help_topics.push_back(data);
    return 1;
  };
  help_set_current_topic(4321);
  QTest::keyClick(host_->window(), Qt::Key_F1);
  frame_seams.help.html_call = nullptr;
  help_set_current_topic(0);
  ASSERT_EQ(help_topics.size(), 1u);
  EXPECT_EQ(help_topics[0], 4321);

  floating_shown.clear();
  frame_seams.panels.show_floating = [](int show) { floating_shown.push_back(show); };
  {
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::processEvents();
    frame_on_activate_app(1);  // coming back while blocked shows nothing
    modal.hide();
    QApplication::processEvents();
  }
  frame_seams.panels.show_floating = nullptr;
  EXPECT_EQ(floating_shown, (std::vector<int>{0, 1}));
  EXPECT_EQ(frame_state.frame_disabled, 0);
}

}  // namespace
