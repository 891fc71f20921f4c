/*
 * Holds the process-wide backend and start note, the answers boxes give when nobody can reply,
 * menu search and text, and the backend's default methods, many of which do nothing or answer
 * "none". Callers reach the backend through ui(), which falls back to the headless one. Timers are
 * a polled list: timer_start files a due time, next_timer_wait tells a loop how long it may sleep,
 * and serve_due_timers runs what has come due. Window handlers sit in a map by window, where
 * send_window_message looks them up.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace plat {
namespace {
UiBackend* g_backend = nullptr;
}  // namespace

int message_box_default_answer(unsigned type) {
  const unsigned def = (type & MB_DEFMASK) >> 8;  // 0, 1, 2: which button is the default
  // Rows follow the type bits, columns the default button. Boxes with fewer than three buttons
  // repeat their last answer, so each column holds a valid one. MB_YESNO with MB_DEFBUTTON2 is
  // 0x104: row 4, column 1, IDNO.
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},           // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},   // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},      // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},          // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
  };
  const unsigned kind = type & MB_TYPEMASK;
  // Both masks let values up to 15 through, so they are bounded before they index the table.
  if (kind > 5 || def > 2) return IDOK;
  return kButtons[kind][def];
}

// The pointer is read at each call, so a reference kept from an earlier call still names the old
// backend after ui_set_backend.
UiBackend& ui() { return g_backend ? *g_backend : ui_headless_backend(); }

void ui_set_backend(UiBackend* backend) { g_backend = backend; }

namespace {
// A static inside the function is built on first use, so the note can be set or read even during
// static initialisation.
std::string& start_note() {
  static std::string note;
  return note;
}
}  // namespace

const std::string& ui_start_note() { return start_note(); }
void ui_set_start_note(const std::string& note) { start_note() = note; }

WindowHandle UiBackend::dialog_item(WindowHandle, int) { return nullptr; }
void UiBackend::window_set_text(WindowHandle, const char*) {}
std::string UiBackend::window_text(WindowHandle) { return {}; }
void UiBackend::window_enable(WindowHandle, bool) {}
void UiBackend::window_show(WindowHandle, bool) {}
void UiBackend::window_set_font(WindowHandle, FontHandle) {}
Surface2D* UiBackend::window_surface(WindowHandle) { return nullptr; }
void UiBackend::combo_reset(WindowHandle) {}
int UiBackend::combo_add(WindowHandle, const char*) { return -1; }
void UiBackend::combo_set_data(WindowHandle, int, std::intptr_t) {}
std::intptr_t UiBackend::combo_data(WindowHandle, int) { return 0; }
int UiBackend::combo_count(WindowHandle) { return 0; }
void UiBackend::combo_select(WindowHandle, int) {}
int UiBackend::combo_selection(WindowHandle) { return -1; }
TreeItemHandle UiBackend::tree_item_at_cursor(WindowHandle) { return nullptr; }
void UiBackend::tree_select(WindowHandle, TreeItemHandle) {}
bool UiBackend::tree_item_data(WindowHandle, TreeItemHandle, std::intptr_t*) { return false; }
void UiBackend::tree_set_item_data(WindowHandle, TreeItemHandle, std::intptr_t) {}
void UiBackend::cursor_position(int* x, int* y) { *x = *y = 0; }
void Surface2D::invert_rect(const UiRect& rect) {
  std::vector<std::uint32_t> pixels;
  const int w = width(), h = height();
  // A surface that reads back fewer pixels than its size promises is left alone, as the loop below
  // indexes by full rows.
  if (!read_pixels(pixels) || pixels.size() < static_cast<std::size_t>(w) * h) return;
  // Cut to the surface, so that the indexes stay inside the pixels read; a rectangle wholly
  // outside comes out empty and is dropped.
  const UiRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, w), std::min(rect.bottom, h)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  std::vector<std::uint32_t> part;
  part.reserve(static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top));
  // Each colour is complemented in its low 24 bits: 0x00FF8000 becomes 0x00007FFF, and a second
  // inversion brings it back.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) part.push_back(~pixels[static_cast<std::size_t>(y) * w + x] & 0x00FFFFFF);
  // Source and destination have the same size, so nothing is scaled; -1 means no transparent
  // colour, or inverted pixels of that colour would be left out.
  draw_image(part.data(), r.right - r.left, r.bottom - r.top, r, -1);
}

bool UiBackend::take_frame_step(FrameStep&) { return false; }
bool UiBackend::peek_frame_step(FrameStep&) { return false; }
bool UiBackend::popup_menu(WindowHandle, const std::vector<UiMenuItem>&, int, int, const UiRect*) { return false; }
bool UiBackend::popup_menu_to(WindowHandle, const std::vector<UiMenuItem>&, int, int, MenuChoiceFn) { return false; }

const UiMenuItem* menu_item_find(const std::vector<UiMenuItem>& items, int command) {
  for (const UiMenuItem& item : items) {
    if (item.separator) continue;
    // An item with a submenu is only a title: its own command is not compared. The search goes
    // depth first, and the first match in menu order wins.
    if (!item.submenu.empty()) {
      if (const UiMenuItem* inner = menu_item_find(item.submenu, command)) return inner;
    } else if (item.command == command) {
      return &item;
    }
  }
  return nullptr;
}

std::string menu_items_text(const std::vector<UiMenuItem>& items) {
  std::string out;
  for (const UiMenuItem& item : items) {
    if (!out.empty()) out += ", ";
    if (item.separator) {
      out += '-';
      continue;
    }
    out += item.greyed ? "(" + item.text + ")" : item.text;
    // The star follows the brackets, so an item both greyed and checked reads "(b)*".
    if (item.checked) out += '*';
    if (!item.submenu.empty()) out += " {" + menu_items_text(item.submenu) + "}";
  }
  return out;
}
bool UiBackend::choose_font(WindowHandle, LogFont&, std::uint32_t&) { return false; }
FontHandle UiBackend::create_font(const LogFont&) { return nullptr; }
void UiBackend::delete_font(FontHandle) {}
FontHandle UiBackend::dialog_font() { return nullptr; }

// A full-HD screen of 96 dots an inch, for a backend that has no screen.
DisplayCaps UiBackend::display_caps() { return {1920, 1080, 508, 286, 96, 96, 24}; }
FontHandle UiBackend::message_font() { return nullptr; }
bool UiBackend::font_description(FontHandle, LogFont&) { return false; }
int UiBackend::font_screen_charset(FontHandle) { return ANSI_CHARSET; }
// A nominal cell of 8 by 16 pixels a byte, which is a character in Windows-1251: "abc" gives 24 by
// 16, null gives 0 by 16.
void UiBackend::text_size(FontHandle, const char* text, int* cx, int* cy) {
  *cx = 8 * static_cast<int>(text ? std::strlen(text) : 0);
  *cy = 16;
}
// With nothing preselected this is -1, the same value as LIST_CANCELLED.
int UiBackend::choose_list_item(WindowHandle, const UiListDialog& dialog) { return dialog.selected; }

bool UiBackend::choose_file(WindowHandle owner, UiFileDialog& dialog) {
  if (dialog.save) return false;
  return choose_open_file(owner, dialog.title.c_str(), dialog.filter.c_str(), dialog.path);
}

int button_box_default_answer(const UiButtonBox& box) {
  const int count = static_cast<int>(box.buttons.size());
  // A default that is out of range or names the help button falls through to the cancel button
  // under the same test. With three buttons, default and help both 2 and cancel -1, the loop
  // answers 0.
  if (box.default_button >= 0 && box.default_button < count && box.default_button != box.help_button)
    return box.default_button;
  if (box.cancel_button >= 0 && box.cancel_button < count && box.cancel_button != box.help_button)
    return box.cancel_button;
  for (int i = 0; i < count; ++i)
    if (i != box.help_button) return i;
  // Reached when the box has no buttons, or its single one is the help button.
  return BOX_NOT_SHOWN;
}

int UiBackend::button_box(WindowHandle, const UiButtonBox& box) { return button_box_default_answer(box); }
int UiBackend::run_dialog(WindowHandle, const UiDialog&, UiDialogProc, void*) { return DIALOG_NOT_SHOWN; }
void UiBackend::dialog_end(WindowHandle, int) {}
WindowHandle UiBackend::dialog_add_control(WindowHandle, const UiControl&) { return nullptr; }
void UiBackend::window_move(WindowHandle, const UiRect&) {}
UiRect UiBackend::window_rect(WindowHandle) { return {0, 0, 0, 0}; }
void UiBackend::window_to_screen(WindowHandle, int*, int*) {}
void UiBackend::window_focus(WindowHandle) {}
int UiBackend::dialog_focus(WindowHandle) { return 0; }
void UiBackend::check_set(WindowHandle, int) {}
int UiBackend::check_state(WindowHandle) { return 0; }
void UiBackend::scroll_set_range(WindowHandle, int, int, int) {}
void UiBackend::scroll_set_pos(WindowHandle, int) {}
int UiBackend::scroll_pos(WindowHandle) { return 0; }
bool UiBackend::window_exists(WindowHandle window) { return window != nullptr; }
WindowHandle UiBackend::active_window() { return nullptr; }
void UiBackend::window_activate(WindowHandle) {}
void UiBackend::window_destroy(WindowHandle) {}
void UiBackend::set_window_handler(WindowHandle window, WindowMessageHandler handler) {
  // Null is refused, so no handler is ever filed here under the null window.
  if (!window) return;
  if (handler) window_handlers_[window] = std::move(handler);
  else window_handlers_.erase(window);
}

std::optional<std::intptr_t> UiBackend::send_window_message(WindowHandle window, unsigned message,
                                                            std::uintptr_t wparam, std::intptr_t lparam) {
  const auto it = window_handlers_.find(window);
  if (it == window_handlers_.end()) return std::nullopt;
  // A copy: the handler may replace or remove itself while it runs.
  const WindowMessageHandler handler = it->second;
  return handler(message, wparam, lparam);
}

void UiBackend::window_show_state(WindowHandle window, int state) { window_show(window, state != 2); }
int UiBackend::window_state(WindowHandle) { return 1; }
UiRect UiBackend::work_area() {
  // Asked through the virtual call, so a backend that overrides only display_caps gets a matching
  // work area.
  const DisplayCaps caps = display_caps();
  return {0, 0, caps.width, caps.height};
}

}  // namespace plat

namespace plat {

int UiBackend::timer_start(unsigned milliseconds, TimerFn fn, void* context) {
  if (!fn || milliseconds == 0) return 0;
  // Counted up before use, so the first id is 1 and 0 stays free to mean failure.
  const int id = ++last_timer_id_;
  timers_.push_back({id, milliseconds, tick_count() + milliseconds, fn, context});
  return id;
}

void UiBackend::timer_stop(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

int UiBackend::serve_due_timers() {
  int ran = 0;
  // A timer's callback may start or stop timers: take the due ones by id first.
  std::vector<int> due;
  // One reading of the clock serves the whole round, for choosing the due timers and for setting
  // their next times.
  const std::uint32_t now = tick_count();
  // The signed difference keeps the order right across the tick count's wrap: now 5 and due
  // 0xFFFFFFFB differ by 10, so the timer is due. This holds while the two lie less than 2^31 ms
  // apart.
  for (const Timer& t : timers_)
    if (static_cast<std::int32_t>(now - t.due) >= 0) due.push_back(t.id);
  for (const int id : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    // An earlier callback of this round has stopped the timer.
    if (it == timers_.end()) continue;
    // The next time counts from now, not from the missed one: an interval of 100 due at 1000 and
    // served at 1350 runs once, then at 1450. It is set before the call, since the callback may
    // invalidate the iterator.
    it->due = now + it->interval;
    // Copied because the callback may start or stop timers, which can move or erase the list's
    // entries.
    const Timer copy = *it;
    copy.fn(copy.context);
    ++ran;
  }
  return ran;
}

int UiBackend::next_timer_wait() {
  if (timers_.empty()) return -1;
  const std::uint32_t now = tick_count();
  std::int32_t wait = INT32_MAX;
  for (const Timer& t : timers_) wait = std::min(wait, static_cast<std::int32_t>(t.due - now));
  // An overdue timer gives a negative wait; it becomes 0, so that -1 keeps its one meaning, no
  // timers.
  return wait < 0 ? 0 : static_cast<int>(wait);
}

}  // namespace plat

namespace plat {

unsigned input_kind_mask(InputKind kind) {
  switch (kind) {
    case InputKind::MouseMove: return INPUT_MOUSEMOVE;
    case InputKind::KeyDown:
    case InputKind::SysKeyDown: return INPUT_KEY;
    // The three button presses and the wheel end here; a new kind of input would too, unless it
    // gets its own case.
    default: return INPUT_MOUSEBUTTON;
  }
}

}  // namespace plat
