/*
 * Runs the program's main window on Qt and turns what happens there into calls of the frame_on_
 * functions. Installing makes the one host and the application's key filters; create_frame then
 * builds the window, its band parent and the MDI area, and create_scene_child adds the Scene. The
 * pump functions run the event loop; pump_until also brings the menu bar and the command window up
 * to date on each turn, from frame_state and bars_state. Event filters watch sizes, closing, focus
 * and keys, and two closing flags tell them when the program itself closes a child. destroy_frame
 * undoes it and can run more than once.
 */
#include "frame/qt/qt_frame_host.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "core/app/break_check.h"
#include "core/app/seams.h"
#include "frame/bars/bars_state.h"
#include "core/settings/opt.h"
#include "frame/bars/command_panel.h"
#include "frame/bars/owner_menus.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/menu_tree.h"
#include "frame/panels/panel_registry.h"
#include "frame/qt/qt_help_window.h"
#include "frame/seams.h"
#include "frame/window/frame_events.h"
#include "frame/window/frame_state.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/window_seams.h"
#include "platform/files/paths.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/text/codepage.h"
#include "platform/ui/guard.h"
#include "platform/ui/window.h"
#include "render/screen/screen_maps.h"

QT_FRAME_SEAMS qt_frame_seams{};

namespace {

constexpr const char* kClientClass = "FrameClient";
constexpr const char* kSceneClass = "SceneClient";
constexpr const char* kClassProperty = "ordelClass";
constexpr const char* kMenuProperty = "ordelMenu";
constexpr unsigned kMenuClosed = 0xFFFF;

// The one host. Filters and signal handlers fetch it through qt_frame_host at the time of the
// event and test for null, because they belong to the application and can outlive it.
std::unique_ptr<QtFrameHost> g_host;

// Null when the active user interface is not the Qt one, so callers test the answer before use.
plat::qtui::QtBackend* qt_backend() { return dynamic_cast<plat::qtui::QtBackend*>(&plat::ui()); }

// The client area behind the bands: the work-space colour.
std::intptr_t client_proc(plat::WindowHandle, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
    s->fill_rect({0, 0, s->width(), s->height()}, plat::ui().system_color(plat::COLOR_BTNSHADOW));
  }
  return 0;
}

// The Scene child's client area until the views draw there: the window colour.
// The Scene window's picture of the screen maps (Indexed8, rows of the maps'
// stride); null until the maps are first shown.
QImage& scene_image() {
  // Kept for the whole run, apart from any Scene window: show_scene_picture fills it and
  // scene_proc draws it on each paint.
  static QImage image;
  return image;
}

std::intptr_t scene_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  // The seam hears each message first and its answer is returned even for a paint. The fill below
  // comes afterwards, so it covers whatever the seam drew on this surface.
  const std::intptr_t answer = frame_window_seams.scene_window_procedure
                                   ? frame_window_seams.scene_window_procedure(window, message, wparam, lparam)
                                   : 0;
  if (message == plat::WM_PAINT) {
    auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
    s->fill_rect({0, 0, s->width(), s->height()}, plat::ui().system_color(plat::COLOR_WINDOW));
    // A QImage can be drawn by a Qt surface alone; on another kind of surface the plain background
    // stays.
    if (auto* q = dynamic_cast<plat::qtui::QtSurface*>(s); q && !scene_image().isNull()) q->draw_picture(scene_image(), 0, 0);
  }
  return answer;
}

// Sizes of the frame's client area and the Scene child's first size, seen
// from outside the widgets.
class Watch final : public QObject {
 public:
  enum Kind { Client, Scene };
  Watch(QObject* parent, Kind kind, std::function<void()> on_size) : QObject(parent), kind_(kind), on_size_(std::move(on_size)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* w = static_cast<QWidget*>(watched);
      // A Client watch reports each resize. A Scene watch waits for the first size with both sides
      // above zero and then stays quiet: a resize to 0 by 30 does not use it up, a following one
      // to 400 by 300 does.
      if (kind_ == Client || (!done_ && w->width() > 0 && w->height() > 0)) {
        done_ = true;
        plat::call_guarded("frame size", on_size_);
      }
    }
    // The resize is passed on, so the watched widget and further filters still get it.
    return false;
  }

 private:
  Kind kind_;
  std::function<void()> on_size_;
  bool done_ = false;
};

// The Scene window's own close box closes the program the way the frame's
// does, so the save question is asked once, by the main loop; only the main
// loop's own request (closing set) lets it go.
class SceneCloser final : public QObject {
 public:
  SceneCloser(QObject* parent, const bool* closing) : QObject(parent), closing_(closing) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The flag is read through a pointer at the moment of the event, so request_close can set it
    // just around its own close call.
    if (event->type() != QEvent::Close || *closing_) return false;
    event->ignore();
    plat::call_guarded("scene close", [] { frame_on_close(); });
    return true;
  }

 private:
  const bool* closing_;
};

// Keys of the frame: offered to the accelerators while no modal window runs.
constexpr unsigned kVkF1 = 0x70;

class KeyFilter final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sits on the application and sees the events of every object, so this test and the
    // next ones leave alone whatever is not a key press for a widget inside the frame window.
    // Floating panels and dialogs are windows of their own and fall out here.
    if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget()) return false;
    QtFrameHost* host = qt_frame_host();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!host || !host->window() || !widget || widget->window() != host->window()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    plat::KeyMessage message;
    message.key.vk = plat::qtui::vk_from_qt_key(key->key());
    message.key.ctrl = key->modifiers() & Qt::ControlModifier;
    message.key.alt = key->modifiers() & Qt::AltModifier;
    message.key.shift = key->modifiers() & Qt::ShiftModifier;
    // Without a virtual key code no accelerator can be looked up, so such a key can only be
    // typing.
    if (!message.key.vk) return plat::call_guarded("typing", [&] { return host->forward_typing(widget, key); });
    return plat::call_guarded("accelerator", [&] {
      // The order matters: an accelerator wins over the help key, and both win over typing. Were
      // typing first, a plain letter bound to a command would land in the command window.
      if (menucmd_translate_accel(host->window(), message) != 0) return true;
      // F1 that no accelerator takes asks for the current topic's help.
      if (message.key.vk != kVkF1 || message.key.ctrl || message.key.alt || message.key.shift)
        return host->forward_typing(widget, key);
      frame_on_help();
      return true;
    });
  }
};

// The user's break while a command runs: Ctrl then C (the frame's
// accelerators never see them then). While the break test lets the queue run,
// every other key press and mouse click is its to discard, so that no menu or
// command starts inside the running one.
bool g_break_pumping = false;

class BreakKeyFilter final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress;
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::KeyRelease;
    // Outside a running command, or under a modal window, nothing is taken and the events go their
    // usual way.
    if ((!key && !click) || QApplication::activeModalWidget() || !user_break_armed()) return false;
    // Clicks and key releases are swallowed just while break_pump delivers the queue; at other
    // times they pass even though a break is armed.
    if (click) return g_break_pumping;
    const auto* k = static_cast<QKeyEvent*>(event);
    // A key that belongs to the break is taken whether or not the queue is being pumped; the
    // others follow the pumping flag.
    if (user_break_key(plat::qtui::vk_from_qt_key(k->key()), (k->modifiers() & Qt::ControlModifier) != 0)) return true;
    return g_break_pumping;
  }
};

// The break test's look at the queue: the events that wait are delivered
// (the filter above takes the keys), at most every 20 ms so that a loop may
// test the break for every element.
void break_pump() {
  static QElapsedTimer last;
  // Delivering events can run code that tests the break again, so a nested call returns at once.
  // The clock restarts before the delivery: with a pass begun at 0 ms, a call at 19 ms returns and
  // one at 20 ms pumps.
  if (g_break_pumping || (last.isValid() && last.elapsed() < 20)) return;
  last.start();
  g_break_pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  g_break_pumping = false;
}

// SIGTERM through a pipe into the event loop.
int g_signal_pipe[2] = {-1, -1};
// A signal handler may call very little, so it writes one byte and leaves the rest to the notifier
// made in qt_frame_install, which runs in the event loop. Slot 1 is the writing end, slot 0 the
// reading end.
void on_sigterm(int) {
  const char byte = 1;
  if (g_signal_pipe[1] >= 0) (void)!write(g_signal_pipe[1], &byte, 1);
}

// Declared ahead because fill_menu and menu_of call each other for nested popups.
QMenu* menu_of(MENU_TREE* tree, const QString& title, QWidget* parent);

// A picked item goes to the frame as its menu command.
void connect_pick(QAction* action, std::int32_t id) {
  action->setData(id);
  // The id is copied into the handler, so a pick does not reach back into the menu tree.
  QObject::connect(action, &QAction::triggered, [id] {
    plat::call_guarded("menu pick", [id] { frame_on_wm_command(static_cast<std::uint32_t>(id), 0, nullptr); });
  });
}

// Fills a Qt menu from a menu tree; states are read again when it opens.
void fill_menu(QMenu* menu, MENU_TREE* tree) {
  // Each node gives exactly one action, separators included, so action i stands for items[i].
  // read_states and owner_item rely on this; leaving a node out here would shift the states of the
  // items after it.
  for (MENU_NODE& node : tree->items) {
    if (node.state & MF_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    const QString text = plat::qtui::qstr(node.text);
    if (node.popup) {
      menu->addMenu(menu_of(node.popup.get(), text, menu));
      continue;
    }
    QAction* action = menu->addAction(text);
    connect_pick(action, node.id);
    const std::int32_t id = node.id;
    QObject::connect(action, &QAction::hovered, [id] { plat::call_guarded("menu hover", [id] { frame_on_menu_select(id, 0); }); });
  }
}

// The states of a menu's items as the tree holds them.
void read_states(QMenu* menu, MENU_TREE* tree) {
  const auto actions = menu->actions();
  // Bounded by both lists, since the tree may have gained or lost nodes after this Qt menu was
  // filled.
  for (int i = 0; i < actions.size() && i < static_cast<int>(tree->items.size()); ++i) {
    const MENU_NODE& node = tree->items[static_cast<std::size_t>(i)];
    actions[i]->setEnabled(!(node.state & (MF_GRAYED | MF_DISABLED)));
    if (!node.popup && !(node.state & MF_SEPARATOR)) {
      // Qt flips a checkable action by itself when it is picked. Setting both properties from the
      // tree at each opening puts the mark back to what the program holds, and an unchecked item
      // is not checkable at all.
      actions[i]->setCheckable(node.state & MF_CHECKED);
      actions[i]->setChecked(node.state & MF_CHECKED);
      actions[i]->setText(plat::qtui::qstr(node.text));
    }
  }
}

QMenu* menu_of(MENU_TREE* tree, const QString& title, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  // The tree is borrowed: this property and the opening handler below keep its bare address, so it
  // must live as long as the menu can be shown. owner_item reads the property to get from the
  // widget back to the tree.
  menu->setProperty(kMenuProperty, QVariant::fromValue(static_cast<void*>(tree)));
  // One style serves these menus for the whole run. QWidget::setStyle does not take ownership, so
  // no menu deletes it.
  static MenuStyle* style = new MenuStyle;
  menu->setStyle(style);
  fill_menu(menu, tree);
  QObject::connect(menu, &QMenu::aboutToShow, [menu, tree] {
    plat::call_guarded("menu open", [&] {
      // The frame prepares the tree first and the states are copied after it; in the other order
      // the menu would show the states of the opening before.
      frame_on_init_menu(tree);
      read_states(menu, tree);
    });
  });
  // Closing is told as a selection of item 0 with the closed mark, through the same function that
  // hears hovering.
  QObject::connect(menu, &QMenu::aboutToHide, [] { plat::call_guarded("menu close", [] { frame_on_menu_select(0, kMenuClosed); }); });
  return menu;
}

// The item of a popup as the owner-drawn routines name it: its menu tree and
// position, found by the action whose text the option shows.
bool owner_item(const QStyleOptionMenuItem* option, const QWidget* widget, OWNER_MENU_ITEM* out) {
  const auto* menu = qobject_cast<const QMenu*>(widget);
  if (!menu || option->menuItemType == QStyleOptionMenuItem::Separator) return false;
  auto* tree = static_cast<MENU_TREE*>(menu->property(kMenuProperty).value<void*>());
  // A menu without the property was not made by menu_of; it goes back to the standard style, as do
  // separators.
  if (!tree) return false;
  const auto actions = menu->actions();
  // The style option carries no index, so the position is found by text. For a popup the title of
  // its submenu is compared as well.
  for (int i = 0; i < actions.size() && i < static_cast<int>(tree->items.size()); ++i)
    if (actions[i]->text() == option->text || (actions[i]->menu() && actions[i]->menu()->title() == option->text)) {
      *out = OWNER_MENU_ITEM{tree, i, bool(option->state & QStyle::State_Selected), false};
      return true;
    }
  return false;
}

}  // namespace

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
  OWNER_MENU_ITEM item{};
  const auto* opt = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (type == CT_MenuItem && opt && owner_item(opt, widget, &item)) {
    // The one-pixel surface is never shown; it lets the measuring routine work with the item's
    // font.
    plat::qtui::QtSurface measure(nullptr, 1, 1);
    measure.set_font(opt->font);
    int w = 0, h = 0;
    plat::call_guarded("menu measure", [&] { menu_measure_item(item, &measure, &w, &h); });
    // A measure without a width or a height means the routine gave no size, and Qt's own is used.
    if (w > 0 && h > 0) return QSize(w, h);
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  OWNER_MENU_ITEM item{};
  const auto* opt = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element == CE_MenuItem && opt && owner_item(opt, widget, &item)) {
    const QRect r = option->rect;
    // The item is drawn at the origin of a picture of its own and then put in place: an item at y
    // 44 is drawn from y 0 and its picture lands at 44.
    plat::qtui::QtSurface surface(nullptr, r.width(), r.height());
    surface.set_font(opt->font);
    plat::call_guarded("menu draw", [&] { menu_draw_item(item, &surface, {0, 0, r.width(), r.height()}); });
    painter->drawImage(r.topLeft(), surface.image());
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

FrameWindow::FrameWindow(QtFrameHost& host) : host_(host) {}

bool FrameWindow::event(QEvent* event) {
  // A modal window blocks the frame as a disabled frame is: the floating
  // panels hide meanwhile.
  if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
    const int enabled = event->type() == QEvent::WindowUnblocked ? 1 : 0;
    plat::call_guarded("frame enabling", [enabled] { frame_on_enable(enabled); });
  }
  // The base class gets the event in either case; the frame is merely told about it beforehand.
  return QMainWindow::event(event);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // The frame stays; the program ends in order and destroys it.
  event->ignore();
  plat::call_guarded("frame close", [this] { host_.close_request(); });
}

void FrameWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The program's activation, not the frame's: a floating panel taking the
  // focus leaves the program active (its panels stay shown).
  if (event->type() == QEvent::ActivationChange)
    plat::call_guarded("frame activation", [] { frame_on_activate_app(QApplication::activeWindow() ? 1 : 0); });
}

namespace {

constexpr const char* kFrameLeft = "Frame.Left";
constexpr const char* kFrameTop = "Frame.Top";
constexpr const char* kFrameWidth = "Frame.Width";
constexpr const char* kFrameHeight = "Frame.Height";
constexpr int kFrameMinWidth = 400, kFrameMinHeight = 300;

// The normal rectangle kept while the frame shows it.
void keep_frame_rect(const QWidget& w) {
  // A maximised, minimised, full-screen or hidden window is not recorded, so the options keep the
  // last normal rectangle for frame_normal_rect to return to.
  if (!w.isVisible() || w.isMaximized() || w.isMinimized() || w.isFullScreen()) return;
  const QRect r = w.geometry();
  opt_set_int(kFrameLeft, r.left());
  opt_set_int(kFrameTop, r.top());
  opt_set_int(kFrameWidth, r.width());
  opt_set_int(kFrameHeight, r.height());
}

}  // namespace

// The kept rectangle counts when it is at least 400 by 300 and touches the screen; unset options
// read as 0 and fail the first test. Otherwise the frame takes four fifths of the screen around
// its centre: 1920 by 1080 at the origin gives 1536 by 864 at (191, 107).
QRect frame_normal_rect(const QRect& screen) {
  const QRect kept(opt_get_int(kFrameLeft, 0), opt_get_int(kFrameTop, 0), opt_get_int(kFrameWidth, 0),
                   opt_get_int(kFrameHeight, 0));
  if (kept.width() >= kFrameMinWidth && kept.height() >= kFrameMinHeight && screen.intersects(kept)) return kept;
  const QSize size(screen.width() * 4 / 5, screen.height() * 4 / 5);
  return {screen.center() - QPoint(size.width() / 2, size.height() / 2), size};
}

void FrameWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  keep_frame_rect(*this);
}

void FrameWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  keep_frame_rect(*this);
}

QtFrameHost::QtFrameHost() {
  // The pumps sleep until an event comes. This tick wakes them about every 50 ms, so a flag set
  // without any event is still noticed soon.
  heartbeat_.setInterval(50);
  heartbeat_.start();
}

QtFrameHost::~QtFrameHost() { destroy_frame(); }

bool QtFrameHost::create_frame(const char*, const char* title) {
  // A second call leaves the existing frame and its title alone and answers true.
  if (window_) return true;
  window_ = new FrameWindow(*this);
  title_ = title ? title : "";
  window_->setWindowTitle(plat::qtui::qstr(title_.c_str()));
  client_ = new QWidget(window_);
  window_->setCentralWidget(client_);
  if (auto* backend = qt_backend()) backend->set_main_window(window_);
  plat::wnd_register_class(kClientClass, client_proc);
  // Made one pixel large: the watch on the client area below gives it the real size at the first
  // resize.
  band_parent_ = plat::wnd_create(kClientClass, nullptr, {0, 0, 1, 1});
  if (auto* layer = plat::qtui::qt_windows(); layer && band_parent_) layer->embed(band_parent_, client_);
  plat::wnd_show(band_parent_, true);
  mdi_ = new QMdiArea(client_);
  // The band parent and the MDI area share the same client widget; raising keeps the children in
  // front of the band background.
  mdi_->raise();
  QObject::connect(mdi_, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* sub) { child_activated(sub); });
  client_->installEventFilter(new Watch(client_, Watch::Client, [this] {
    // The band parent is sized before frame_on_size, so that the layout started there finds its
    // parent at the new size.
    plat::wnd_move(band_parent_, {0, 0, client_->width(), client_->height()});
    frame_on_size();
    // The smallest frame keeps room for the bands and some of the views;
    // what the frame has around its client area (menu and status bars) adds.
    int w = 0, h = 0;
    // The frame answers the size it needs for the client area, and what lies around that area is
    // added. With a need of 400 by 300, a window of 800 by 600 and a client of 800 by 550, the
    // minimum becomes 400 by 350.
    frame_on_min_max_info(&w, &h);
    if (window_)
      window_->setMinimumSize(w + window_->width() - client_->width(), h + window_->height() - client_->height());
  }));
  // A nonzero answer refuses the frame. It is then taken down in full, so the host can be asked to
  // create one again.
  if (frame_on_create() != 0) {
    destroy_frame();
    return false;
  }
  return true;
}

// The frame's own title: the window shows it joined with a maximised
// child's ("Ordel - [s1.j7]"), which is the toolkit's and no part of it.
std::string QtFrameHost::frame_title() const { return window_ ? title_ : std::string(); }

void QtFrameHost::set_frame_title(const char* title) {
  if (!window_) return;
  title_ = title ? title : "";
  window_->setWindowTitle(plat::qtui::qstr(title_.c_str()));
}

void QtFrameHost::show_frame_maximized() {
  if (!window_) return;
  // What the frame comes back to when it is no longer maximised.
  if (const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen())
    window_->setGeometry(frame_normal_rect(screen->availableGeometry()));
  window_->showMaximized();
  sync_menu_bar();
}

void QtFrameHost::destroy_frame() {
  if (!window_) return;
  FrameWindow* gone = window_;
  // Cleared first, so that calls arriving during the teardown find no frame, and a second destroy
  // returns at once. The platform windows go before the Qt widgets they are embedded in.
  window_ = nullptr;
  if (band_parent_) plat::wnd_destroy(band_parent_);
  band_parent_ = nullptr;
  if (scene_client_) plat::wnd_destroy(scene_client_);
  scene_client_ = nullptr;
  if (auto* backend = qt_backend()) backend->set_main_window(nullptr);
  gone->hide();
  // Deletes the client area and the MDI area too, as they are its Qt children; the pointers to
  // them are cleared right after.
  delete gone;
  client_ = nullptr;
  mdi_ = nullptr;
  command_window_ = nullptr;
  menu_shown_ = nullptr;
  // Resets the remembered menu count along with the tree, so a new frame does not take its empty
  // menu bar for the current one.
  menu_changes_ = -1;
  frame_on_destroy();
}

plat::UiRect QtFrameHost::client_rect() {
  if (!client_) return {};
  return {0, 0, client_->width(), client_->height()};
}

void QtFrameHost::move_mdi_client(const plat::UiRect& rect) {
  // Right and bottom of a UiRect lie just outside it, so the width is their plain difference: 10
  // to 110 is 100 pixels.
  if (mdi_) mdi_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void QtFrameHost::focus_command_window() {
  if (command_window_) command_window_->setFocus();
}

plat::WindowHandle QtFrameHost::create_scene_child() {
  // There is no Scene without a frame; the caller gets null.
  if (!mdi_) return nullptr;
  auto* view = new QWidget;
  auto* sub = mdi_->addSubWindow(view);
  sub->setProperty(kClassProperty, QStringLiteral("Scene"));
  // The client area the views and their render panels live in.
  plat::wnd_register_class(kSceneClass, scene_proc);
  scene_client_ = plat::wnd_create(kSceneClass, nullptr, {0, 0, 1, 1});
  if (auto* layer = plat::qtui::qt_windows(); layer && scene_client_) layer->embed(scene_client_, view);
  plat::wnd_show(scene_client_, true);
  view->installEventFilter(new Watch(view, Watch::Client, [this, view] {
    if (scene_client_) plat::wnd_move(scene_client_, {0, 0, view->width(), view->height()});
    // The screen maps follow the Scene client once they exist.
    if (!screen_maps.maps_missing && (view->width() > 14 || view->height() > 14)) pic_resize(view->width(), view->height());
  }));
  // Its first size stands for the views' first layout.
  view->installEventFilter(new Watch(view, Watch::Scene, [] { frame_on_scene_layout(); }));
  sub->installEventFilter(new SceneCloser(sub, &closing_scene_));
  scene_sub_ = sub;
  // Does nothing while the command window is missing; sync_command_window calls it again once that
  // exists.
  take_scene_focus();
  // Shown after the filters are in place, so the resize this causes is not missed by them.
  sub->showMaximized();
  return sub;
}

// A child's client window goes with the child: it is destroyed (and hears
// WM_DESTROY) when the child closes. The close box asks the child first (its
// save question); the program's own close has asked already.
class ClientCloser final : public QObject {
 public:
  ClientCloser(QMdiSubWindow* child, const bool* closing) : QObject(child), child_(child), closing_(closing) {}
  // The client arrives later, through embed_child_client. A child closed before that has nothing
  // to destroy.
  void set_client(plat::WindowHandle client) { client_ = client; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    if (!*closing_ && frame_window_seams.child_query_close) {
      // Starts as yes: the child stays open only when the question answers 0.
      int go = 1;
      plat::call_guarded("child close", [&] { go = frame_window_seams.child_query_close(child_); });
      if (!go) {
        event->ignore();
        return true;
      }
    }
    // The client may have been destroyed on its own in the meantime, so the handle is checked
    // before it is used.
    if (client_ && plat::wnd_exists(client_)) plat::call_guarded("child closed", [this] { plat::wnd_destroy(client_); });
    return false;
  }

 private:
  plat::WindowHandle child_, client_ = nullptr;
  const bool* closing_;
};

plat::WindowHandle QtFrameHost::create_child(const char* class_name, const char* title, bool maximized,
                                             std::intptr_t) {
  if (!mdi_ || !class_name || !*class_name) return nullptr;
  auto* sub = mdi_->addSubWindow(new QWidget);
  // Qt has no window class names; the property keeps it and child_class reads it back in the
  // program's code page.
  sub->setProperty(kClassProperty, plat::qtui::qstr(class_name));
  sub->setWindowTitle(plat::qtui::qstr(title ? title : ""));
  sub->installEventFilter(new ClientCloser(sub, &closing_child_));
  if (maximized) sub->showMaximized();
  else sub->show();
  return sub;
}

void QtFrameHost::embed_child_client(plat::WindowHandle child, plat::WindowHandle client) {
  auto* sub = qobject_cast<QMdiSubWindow*>(child_widget(child));
  auto* layer = plat::qtui::qt_windows();
  if (!sub || !sub->widget() || !layer || !client) return;
  QWidget* view = sub->widget();
  // An empty child opens tiny: one that is not maximised gets room to show a page.
  if (!sub->isMaximized()) sub->resize(std::max(sub->width(), 640), std::max(sub->height(), 480));
  layer->embed(client, view);
  plat::wnd_move(client, {0, 0, view->width(), view->height()});
  view->installEventFilter(new Watch(view, Watch::Client, [view, client] {
    // The handler holds just the handle, and the client can go before the view does, so each
    // resize checks that it still exists.
    if (plat::wnd_exists(client)) plat::wnd_move(client, {0, 0, view->width(), view->height()});
  }));
  // The closer was made in create_child before the client was known; it is found among the child's
  // own objects and told now.
  for (QObject* o : sub->children())
    if (auto* closer = dynamic_cast<ClientCloser*>(o)) closer->set_client(client);
}

// The handle is compared with the children that exist and is not followed, so the handle of a
// closed child gives null instead of a stale pointer. The other child functions take their widget
// from here.
QWidget* QtFrameHost::child_widget(plat::WindowHandle child) const {
  if (!mdi_) return nullptr;
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (sub == child) return sub;
  return nullptr;
}

bool QtFrameHost::child_maximized(plat::WindowHandle child) {
  QWidget* w = child_widget(child);
  return w && w->isMaximized();
}

std::vector<plat::WindowHandle> QtFrameHost::children() {
  std::vector<plat::WindowHandle> out;
  if (!mdi_) return out;
  // Qt lists the last activated child at the end; the reversed walk puts it first. After A, B and
  // C were activated in turn, the answer is C, B, A.
  const auto list = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = list.rbegin(); it != list.rend(); ++it) out.push_back(*it);
  return out;
}

std::string QtFrameHost::child_class(plat::WindowHandle child) {
  QWidget* w = child_widget(child);
  return w ? plat::utf8_to_cp1251(w->property(kClassProperty).toString().toStdString()) : std::string();
}

plat::WindowHandle QtFrameHost::active_child() { return mdi_ ? mdi_->activeSubWindow() : nullptr; }

void QtFrameHost::set_child_title(plat::WindowHandle child, const char* title) {
  if (QWidget* w = child_widget(child)) w->setWindowTitle(plat::qtui::qstr(title ? title : ""));
}

std::string QtFrameHost::child_title(plat::WindowHandle child) {
  QWidget* w = child_widget(child);
  return w ? plat::utf8_to_cp1251(w->windowTitle().toStdString()) : std::string();
}

bool QtFrameHost::request_close(plat::WindowHandle child) {
  QWidget* w = child_widget(child);
  // A child that is already gone counts as closed.
  if (!w) return true;
  // The flags hold during this one close call. Without them SceneCloser would turn the request
  // into a close of the whole program, and ClientCloser would ask the save question again. Both
  // are reset afterwards, so the close boxes ask as before.
  closing_scene_ = w == scene_sub_.data();
  closing_child_ = true;
  const bool closed = w->close();
  closing_scene_ = closing_child_ = false;
  return closed;
}

void QtFrameHost::minimize_child(plat::WindowHandle child) {
  if (QWidget* w = child_widget(child)) w->showMinimized();
}

void QtFrameHost::restore_child(plat::WindowHandle child) {
  if (QWidget* w = child_widget(child)) w->showNormal();
}

void QtFrameHost::invalidate_child(plat::WindowHandle child) {
  if (auto* sub = static_cast<QMdiSubWindow*>(child_widget(child)); sub && sub->widget()) sub->widget()->update();
}

void QtFrameHost::arrange_children(Arrange how) {
  if (!mdi_) return;
  // Qt's area has no arranging of icons, so that request is left without effect; the remaining
  // values tile.
  if (how == Arrange::cascade) mdi_->cascadeSubWindows();
  else if (how != Arrange::icons) mdi_->tileSubWindows();
}

void QtFrameHost::activate_next_child(bool previous) {
  if (!mdi_) return;
  if (previous) mdi_->activatePreviousSubWindow();
  else mdi_->activateNextSubWindow();
}

void QtFrameHost::child_activated(QMdiSubWindow* sub) {
  // Qt also reports null when no child is active. That is passed over, so last_active_ still names
  // the child that will be losing at the next real activation.
  if (!sub) return;
  QMdiSubWindow* losing = last_active_;
  last_active_ = sub;
  plat::call_guarded("child activation", [&] { kind_activate(sub, losing, sub); });
  // The activation may have changed the main menu or the panel state, so both are brought up to
  // date at once instead of at the next turn of the pump.
  sync_menu_bar();
  sync_command_window();
}

void QtFrameHost::sync_command_window() {
  // Waits until there is a factory and the panel has made its window, and stops once the command
  // window exists. It is cheap enough to be called on each turn of pump_until, and a factory that
  // gives nothing is asked again on the next one.
  if (command_window_ || !qt_frame_seams.frame_command_window_factory || !bars_state.cmdpanel.command_window) return;
  auto* layer = plat::qtui::qt_windows();
  QWidget* slot = layer ? layer->widget(bars_state.cmdpanel.command_window) : nullptr;
  if (!slot) return;
  command_window_ =
      plat::call_guarded("command window", [slot] { return qt_frame_seams.frame_command_window_factory(slot); });
  if (!command_window_) return;
  auto* fill = new QVBoxLayout(slot);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(command_window_);
  command_window_->show();
  // The Scene may have been created earlier, when there was no command window to hand its focus
  // to.
  take_scene_focus();
}

namespace {

// The Scene takes no typing: the focus it gets (a click activates its child)
// goes back to the command window once the click is served.
class SceneFocus final : public QObject {
 public:
  SceneFocus(QObject* parent, QPointer<QWidget> command_window) : QObject(parent), command_(std::move(command_window)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The zero timer runs after the current event is served. The command window is also the
    // timer's context, so if it is destroyed meanwhile the call is dropped.
    if (event->type() == QEvent::FocusIn && command_)
      QTimer::singleShot(0, command_, [to = command_] {
        // An open dialog or menu keeps the focus; taking it away would close the menu.
        if (to && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) to->setFocus(Qt::OtherFocusReason);
      });
    return false;
  }

 private:
  QPointer<QWidget> command_;
};

}  // namespace

void QtFrameHost::take_scene_focus() {
  // Needs both windows, which can appear in either order; whichever comes second makes the call
  // that succeeds.
  if (!command_window_ || !scene_sub_) return;
  scene_sub_->installEventFilter(new SceneFocus(scene_sub_, command_window_));
  if (QWidget* view = scene_sub_->widget()) view->installEventFilter(new SceneFocus(view, command_window_));
}

// Hands a printable key to the command window and answers true when it was taken. Keys already
// meant for the command window or a widget inside it are refused first, which also keeps the copy
// sent below from being forwarded again when it passes the key filter.
bool QtFrameHost::forward_typing(QWidget* receiver, QKeyEvent* key) {
  if (!command_window_ || !receiver || !key || receiver == command_window_ || command_window_->isAncestorOf(receiver))
    return false;
  // Shift is not in the list, so capitals and shifted signs are still forwarded.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // Another child in front (a text editor) has typing of its own.
  if (mdi_ && mdi_->activeSubWindow() && mdi_->activeSubWindow() != scene_sub_.data()) return false;
  const QString text = key->text();
  // Turns away keys without text, such as the arrows, and control characters: Enter gives 13 and
  // Backspace 8, both below the space at 32.
  if (text.isEmpty() || text[0] < QChar(' ')) return false;
  // Widgets that take typing of their own keep it.
  if (receiver->testAttribute(Qt::WA_InputMethodEnabled) || receiver->inherits("QAbstractSpinBox") ||
      receiver->inherits("QComboBox") || receiver->inherits("QAbstractItemView") || receiver->inherits("QLineEdit") ||
      receiver->inherits("QTextEdit") || receiver->inherits("QPlainTextEdit"))
    return false;
  // Only the focus widget's key (the filter sees it again at each parent).
  if (QApplication::focusWidget() && receiver != QApplication::focusWidget()) return false;
  // The focus moves first, so the keys after this one reach the command window directly.
  command_window_->setFocus(Qt::OtherFocusReason);
  QKeyEvent copy(key->type(), key->key(), key->modifiers(), text, key->isAutoRepeat(), static_cast<quint16>(key->count()));
  QApplication::sendEvent(command_window_, &copy);
  return true;
}

void QtFrameHost::sync_menu_bar() {
  if (!window_) return;
  // Rebuilding is skipped while both the change count and the tree are the ones last shown. The
  // pump calls this on each turn, and a rebuild would throw away a menu that is open.
  if (frame_state.menu_changes == menu_changes_ && frame_state.main_menu == menu_shown_) return;
  menu_changes_ = frame_state.menu_changes;
  menu_shown_ = frame_state.main_menu;
  QMenuBar* bar = window_->menuBar();
  bar->clear();
  MENU_TREE* tree = frame_state.main_menu;
  // Without a main menu the bar stays empty; the values noted above keep the next calls from
  // clearing it again.
  if (!tree) return;
  for (MENU_NODE& node : tree->items) {
    if (node.state & MF_SEPARATOR) continue;
    const QString text = plat::qtui::qstr(node.text);
    if (node.popup) {
      bar->addMenu(menu_of(node.popup.get(), text, bar));
      continue;
    }
    // A top-level entry without a popup acts as a direct command.
    connect_pick(bar->addAction(text), node.id);
  }
}

// Runs the event loop until the flag is nonzero (true) or a quit is asked for (false). The flag is
// tested before waiting, so one that is already set returns without delivering events, and it wins
// when a quit is pending too. The quit is left pending here.
bool QtFrameHost::pump_until(const std::int32_t* flag) {
  for (;;) {
    sync_menu_bar();
    sync_command_window();
    if (*flag) return true;
    auto* backend = qt_backend();
    if (quit_ || (backend && backend->quit_requested())) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void QtFrameHost::pump_until_quit() {
  auto* backend = qt_backend();
  for (;;) {
    if (quit_ || (backend && backend->quit_requested())) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // This pump serves the quit: both marks are cleared, or the next pump would end at once.
  quit_ = false;
  if (backend) backend->quit_served();
}

// One pass that does not wait. False means a quit was pending before it or came up during it; the
// request is not cleared.
bool QtFrameHost::pump_pass() {
  auto* backend = qt_backend();
  if (quit_ || (backend && backend->quit_requested())) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !(quit_ || (backend && backend->quit_requested()));
}

// Plays a recorded step as Qt mouse events on the Scene, with coordinates in pixels of the Scene's
// client area. Events go straight to the widget under the point, so the real pointer is neither
// needed nor moved.
void QtFrameHost::scene_mouse(const plat::FrameStep& step) {
  auto* layer = plat::qtui::qt_windows();
  QWidget* scene = layer && scene_client_ ? layer->widget(scene_client_) : nullptr;
  if (!scene) return;
  Qt::KeyboardModifiers mods;
  if (step.key.ctrl) mods |= Qt::ControlModifier;
  if (step.key.shift) mods |= Qt::ShiftModifier;
  if (step.key.alt) mods |= Qt::AltModifier;
  // The widget under a Scene point and the point in its pixels.
  auto at = [scene](int x, int y, QPointF* local) {
    QWidget* w = scene->childAt(x, y);
    // No child at that point: the Scene's own widget takes the event.
    if (!w) w = scene;
    *local = QPointF(w->mapFrom(scene, QPoint(x, y)));
    return w;
  };
  auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y) {
    QPointF local;
    QWidget* w = at(x, y, &local);
    QMouseEvent event(type, local, QPointF(scene->mapToGlobal(QPoint(x, y))), button, held, mods);
    QApplication::sendEvent(w, &event);
  };
  auto press = [&](Qt::MouseButton button) {
    // The move comes first, so that the widget knows the pointer's place before the press. The
    // release names its button but lists none as held, as Qt does for a real one.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, step.x, step.y);
    mouse(QEvent::MouseButtonPress, button, button, step.x, step.y);
    mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, step.x, step.y);
  };
  switch (step.mouse) {
    case plat::FrameStep::Move: mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, step.x, step.y); break;
    case plat::FrameStep::Click: press(Qt::LeftButton); break;
    case plat::FrameStep::MiddleClick: press(Qt::MiddleButton); break;
    case plat::FrameStep::RightClick: press(Qt::RightButton); break;
    case plat::FrameStep::Wheel: {
      QPointF local;
      QWidget* w = at(step.x, step.y, &local);
      // The step's delta is the vertical angle, which Qt counts in eighths of a degree: 120 is one
      // notch of a common wheel.
      QWheelEvent event(local, QPointF(scene->mapToGlobal(QPoint(step.x, step.y))), QPoint(), QPoint(0, step.delta),
                        Qt::NoButton, mods, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w, &event);
      break;
    }
    case plat::FrameStep::Drag: {
      mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, step.x, step.y);
      mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, step.x, step.y);
      // The rest waits in the queue, as a hand's would: a press that starts a
      // drag loop (a navigation command's point) finds them there.
      const auto later = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y) {
        QPointF local;
        QWidget* w = at(x, y, &local);
        // Posted events belong to the queue, which deletes them, so they are made with new; the
        // ones sent directly can live on the stack.
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, local, QPointF(scene->mapToGlobal(QPoint(x, y))), button, held, mods));
      };
      constexpr int kSteps = 4;
      // Multiplying before dividing makes the last move land exactly on the end point: from x 10
      // to x 20 the moves go to 12, 15, 17 and 20.
      for (int i = 1; i <= kSteps; ++i)
        later(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, step.x + (step.x2 - step.x) * i / kSteps,
              step.y + (step.y2 - step.y) * i / kSteps);
      later(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, step.x2, step.y2);
      break;
    }
  }
}

void QtFrameHost::post_quit() {
  // Marks the quit here as well as in the platform layer: the pumps test both, and the own mark
  // works even when the backend is not the Qt one.
  quit_ = true;
  plat::ui().post_quit(0);
}

void QtFrameHost::close_request() { frame_on_close(); }

plat::UiRect QtFrameHost::frame_rect() {
  if (!window_) return {};
  const QRect r = window_->geometry();
  // QRect's right and bottom are the last pixels inside, UiRect's lie one beyond: a window at 10
  // with width 100 gives 109 in Qt and 110 here. set_frame_rect takes the result back unchanged.
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void QtFrameHost::set_frame_rect(const plat::UiRect& rect) {
  if (window_) window_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void QtFrameHost::set_full_screen(bool on) {
  if (!window_) return;
  // Leaving full screen leads to the maximised state, whatever the window was before.
  if (on) window_->showFullScreen();
  else window_->showMaximized();
}

bool QtFrameHost::full_screen() { return window_ && window_->isFullScreen(); }

void QtFrameHost::restore_frame() {
  if (window_) window_->showNormal();
}

int QtFrameHost::frame_show_state() {
  if (!window_) return 0;
  // 1 minimised, 2 normal, 3 maximised, 0 without a window; set_frame_show_state takes the same
  // numbers. Minimised is tested first because Qt can report a window as both minimised and
  // maximised. Full screen counts as 2.
  return window_->isMinimized() ? 1 : window_->isMaximized() ? 3 : 2;
}

void QtFrameHost::set_frame_show_state(int state) {
  if (!window_) return;
  switch (state) {
    case 1: window_->showMinimized(); break;
    case 2: window_->showNormal(); break;
    case 3: window_->showMaximized(); break;
    default: break;
  }
}

bool QtFrameHost::frame_visible() { return window_ && window_->isVisible(); }

void QtFrameHost::show_frame(bool show) {
  if (window_) window_->setVisible(show);
}

namespace {

// Encoded here, written by the platform's one writer (writestr's rules for
// links, devices and FIFOs).
bool write_picture(const QImage& picture, const std::string& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // An empty picture or a failed encoding ends here, before any file is touched.
  if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return false;
  return plat::write_file_atomic(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

bool QtFrameHost::save_picture(const std::string& path) {
  if (!window_) return false;
  sync_menu_bar();
  // Lets waiting layout and paint events run, so that the picture shows the present state; the
  // other two picture functions do the same.
  QCoreApplication::processEvents();
  return write_picture(window_->grab().toImage(), path);
}

bool QtFrameHost::save_scene_picture(const std::string& path) {
  auto* layer = plat::qtui::qt_windows();
  QWidget* scene = layer && scene_client_ ? layer->widget(scene_client_) : nullptr;
  if (!scene) return false;
  QCoreApplication::processEvents();
  return write_picture(scene->grab().toImage(), path);
}

bool QtFrameHost::save_child_picture(const std::string& path) {
  // Without an active child the lookup gives null, and so does the cast; the answer is then false.
  auto* sub = qobject_cast<QMdiSubWindow*>(child_widget(active_child()));
  if (!sub || !sub->widget()) return false;
  QCoreApplication::processEvents();
  return write_picture(sub->widget()->grab().toImage(), path);
}

void qt_frame_install() {
  if (g_host) return;
  g_host = std::make_unique<QtFrameHost>();
  // The host is made known before the filters and handlers below, which work through it.
  frame_host_set(g_host.get());
  qt_help_window_install([]() -> QWidget* { return g_host ? g_host->window() : nullptr; });
  auto* keys = new KeyFilter;
  keys->setParent(qApp);  // goes with the application, as the break filter does
  qApp->installEventFilter(keys);
  auto* break_keys = new BreakKeyFilter;
  break_keys->setParent(qApp);
  qApp->installEventFilter(break_keys);  // installed last, asked first
  app_seams.user_break_pump = &break_pump;
  // The pair is made once per process and stays open when the host is removed. If it cannot be
  // made, SIGTERM keeps its default effect.
  if (g_signal_pipe[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) == 0) {
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      // The byte must be read out, or the notifier would fire again at every turn of the loop.
      char byte = 0;
      (void)!read(g_signal_pipe[0], &byte, 1);
      if (QtFrameHost* host = qt_frame_host()) plat::call_guarded("termination", [host] { host->close_request(); });
    });
    std::signal(SIGTERM, on_sigterm);
  }
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
    if (QtFrameHost* host = qt_frame_host())
      plat::call_guarded("session end", [host] {
        // The frame is asked first; an answer of 0 leaves the program running as far as the host
        // is concerned.
        if (frame_on_query_end_session()) host->close_request();
      });
  });
}

void qt_frame_remove() {
  // The hooks go first, then the help window, then the host. The frame's pointer to the host is
  // cleared before reset runs the destructor, so nothing called from destroy_frame reaches a host
  // that is half gone.
  app_seams.user_break_pump = nullptr;
  frame_seams.help.show_page = nullptr;
  delete qt_help_window();  // a window without a parent goes with the frame
  frame_host_set(nullptr);
  g_host.reset();
}

QtFrameHost* qt_frame_host() { return g_host.get(); }

// Copies one rectangle of the screen maps into the kept picture and asks for a repaint. The pixels
// are rows of `stride` bytes, one colour index each, and must cover all the rows; the table holds
// 256 entries of four bytes.
void QtFrameHost::show_scene_picture(const std::uint8_t* pixels, int stride, int rows, const plat::UiRect& rect,
                                     const std::uint8_t* colour_table) {
  QImage& image = scene_image();
  // A change of size starts a new picture filled with index 0; what lies outside the given
  // rectangle stays so until a later call brings it.
  if (image.width() != stride || image.height() != rows) {
    image = QImage(stride, rows, QImage::Format_Indexed8);
    image.fill(0);
  }
  QList<QRgb> colours(256);
  // Entries lie as blue, green, red and a fourth byte that is not read: 0, 128, 255 becomes red
  // 255, green 128, blue 0.
  for (int i = 0; i < 256; ++i) colours[i] = qRgb(colour_table[4 * i + 2], colour_table[4 * i + 1], colour_table[4 * i]);
  image.setColorTable(colours);
  // The rectangle is cut to the picture, since the copy below does not check: with a stride of
  // 640, -5 to 700 becomes 0 to 640. An empty remainder copies 0 bytes instead of a negative count
  // turned huge.
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int right = std::min(rect.right, stride), bottom = std::min(rect.bottom, rows);
  for (int y = top; y < bottom; ++y)
    std::memcpy(image.scanLine(y) + left, pixels + static_cast<std::size_t>(y) * stride + left,
                static_cast<std::size_t>(std::max(right - left, 0)));
  if (scene_client_) plat::wnd_invalidate(scene_client_, &rect);
}
