#include "ui/cmdwnd/cmdwnd.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/app/app_record.h"
#include "core/msg/jou.h"
#include "frame/window/frame_commands.h"

namespace {

using plat::KEYMOD_CTRL;
using plat::KEYMOD_SHIFT;

struct Window {
  bool exists = false;
  plat::WindowHandle handle = nullptr;
  // The lines as a ring: line i is ring[(first + i) % CMDWND_LINES], so a full
  // buffer drops its oldest line without moving the others.
  std::array<CMDWND_LINE, CMDWND_LINES> ring{};
  int first = 0;
  int newest = -1, current = 0, recall = 0;
  int rows = 0, line_height = 16;
  int client_width = 0, client_height = 100;
  int widths[256] = {};
  bool selection = false;
  int sel_line = 0, sel_start = 0, sel_end = 0;
  bool focused = false, insert_mode = true;
  int insert_caret_width = 2;
};

Window g;
CmdWndHost g_host;
std::array<CMDWND_HISTORY_ENTRY, CMDWND_HISTORY_SIZE> g_history{};

CMDWND_LINE& line_at(int index) { return g.ring[static_cast<std::size_t>((g.first + index) % CMDWND_LINES)]; }

void clear_input(CMDWND_LINE& l) {
  l.input_text.clear();
  l.input_size = 0;
  l.caret_offset = 0;
  l.caret = 0;
}

void clear_line(CMDWND_LINE& l) {
  l.msg_text.clear();
  l.msg_length = 0;
  l.msg_width = 0;
  l.style = 0;
  clear_input(l);
}

int width_of(const char* text, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += g.widths[static_cast<unsigned char>(text[i])];
  return sum;
}

int input_length(const CMDWND_LINE& l) { return static_cast<int>(l.input_text.size()); }

// The caret's pixel offset follows its index.
void place_caret(CMDWND_LINE& l) {
  l.caret = std::clamp(l.caret, 0, input_length(l));
  l.caret_offset = width_of(l.input_text.data(), l.caret);
}

void update(bool whole) {
  if (g_host.update) g_host.update(g_host.context, whole);
}

void beep() { plat::ui().beep(0); }

void set_pending(std::uint8_t flag) {
  if (ui_record) ui_record->pending_flag = flag;
}

void clear_selection() { g.selection = false; }

// The selection of the current line, its ends in order and cut to the input
// as it is now; false when none is left.
bool selection_range(int* start, int* end) {
  if (!g.selection || g.newest < 0 || g.sel_line != g.current) return false;
  const int length = input_length(line_at(g.current));
  *start = std::clamp(std::min(g.sel_start, g.sel_end), 0, length);
  *end = std::clamp(std::max(g.sel_start, g.sel_end), 0, length);
  return *start < *end;
}

void set_input(CMDWND_LINE& l, std::string text) {
  l.input_text = std::move(text);
  l.input_size = static_cast<int>(l.input_text.size()) + 1;
}

// Copies a line's input into the newest line and makes it current.
void copy_to_newest(int from) {
  CMDWND_LINE& src = line_at(from);
  CMDWND_LINE& dst = line_at(g.newest);
  if (&src != &dst) {
    dst.input_text = src.input_text;
    dst.input_size = src.input_size;
    dst.caret_offset = src.caret_offset;
    dst.caret = src.caret;
  }
  if (g.selection && g.sel_line == g.current) g.sel_line = g.newest;
  g.current = g.newest;
}

void move_current(int to) {
  if (g.newest < 0) return;
  g.current = std::clamp(to, 0, g.newest);
  clear_selection();
  update(true);
}

// Removes input characters [start, end) of the current line; the caret goes to start.
void erase_input(int start, int end) {
  CMDWND_LINE& l = line_at(g.current);
  l.input_text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  l.input_size = static_cast<int>(l.input_text.size()) + 1;
  l.caret = start;
  place_caret(l);
}

void delete_key() {
  if (g.newest < 0) return;
  CMDWND_LINE& l = line_at(g.current);
  int s = 0, e = 0;
  if (selection_range(&s, &e)) {
    erase_input(s, e);
    clear_selection();
  } else if (l.input_size > 0 && l.caret < input_length(l)) {
    erase_input(l.caret, l.caret + 1);
  }
  update(false);
}

void backspace() {
  if (g.newest < 0) return;
  CMDWND_LINE& l = line_at(g.current);
  if (l.input_size <= 1) return;
  int s = 0, e = 0;
  if (selection_range(&s, &e)) {
    erase_input(s, e);
    clear_selection();
  } else if (l.caret > 0) {
    erase_input(l.caret - 1, l.caret);
  }
  l.input_text.shrink_to_fit();
  update(false);
}

void printable(unsigned char c) {
  if (g.newest < 0) return;
  int s = 0, e = 0;
  if (selection_range(&s, &e)) {
    CMDWND_LINE& l = line_at(g.current);
    l.input_text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), 1, static_cast<char>(c));
    l.input_size = input_length(l) + 1;
    l.caret = s + 1;
    place_caret(l);
    clear_selection();
    update(false);
    return;
  }
  if (g.current < g.newest) cmdwnd_recall_line();
  CMDWND_LINE& l = line_at(g.current);
  if (l.input_size >= CMDWND_INPUT_MAX) {
    beep();
    return;
  }
  const bool first = l.input_size == 0;
  if (!g.insert_mode && l.caret < input_length(l)) l.input_text.erase(static_cast<std::size_t>(l.caret), 1);
  l.input_text.insert(l.input_text.begin() + l.caret, static_cast<char>(c));
  l.input_size = input_length(l) + 1;
  ++l.caret;
  place_caret(l);
  update(first);
}

void on_char(unsigned char c) {
  switch (c) {
    case 13: set_pending(CMDWND_PENDING_ENTER); return;
    case 27:
      cmdwnd_new_line();
      set_pending(CMDWND_PENDING_ESC);
      return;
    case 8: backspace(); return;
    default:
      if (c >= 32) printable(c);
  }
}

// A clipboard text for the input: control characters (line ends, tabs) become blanks.
std::string clipboard_for_input() {
  std::string text = plat::ui().clipboard_text();
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 32) ch = ' ';
  return text;
}

void paste() {
  if (g.newest < 0 || !plat::ui().clipboard_has_text()) return;
  const std::string clip = clipboard_for_input();
  if (g.current < g.newest) cmdwnd_recall_line();
  CMDWND_LINE& l = line_at(g.current);
  int s = 0, e = 0;
  std::string text;
  if (selection_range(&s, &e)) {
    text = l.input_text.substr(0, static_cast<std::size_t>(s)) + clip + l.input_text.substr(static_cast<std::size_t>(e));
    l.caret = s;
    clear_selection();
  } else if (l.input_size == 0) {
    text = clip;
    l.caret = static_cast<int>(clip.size());
  } else {
    text = l.input_text;
    text.insert(static_cast<std::size_t>(std::min(l.caret, input_length(l))), clip);
  }
  if (text.size() > CMDWND_INPUT_MAX) text.resize(CMDWND_INPUT_MAX);
  set_input(l, std::move(text));
  place_caret(l);
  update(true);
}

void copy_selection() {
  int s = 0, e = 0;
  if (!selection_range(&s, &e)) return;
  plat::ui().set_clipboard_text(line_at(g.current).input_text.substr(static_cast<std::size_t>(s),
                                                                     static_cast<std::size_t>(e - s)));
}

// Ctrl+Up / Ctrl+Down: the nearest line with an input from one line past the
// recall cursor, its input copied into the newest line.
void recall_step(int step) {
  if (g.newest < 0) return;
  for (int i = std::clamp(g.recall + step, 0, g.newest); i >= 0 && i <= g.newest; i += step) {
    if (line_at(i).input_size > 0) {
      g.recall = i;
      g.current = i;
      copy_to_newest(i);
      update(true);
      return;
    }
    if (i == (step < 0 ? 0 : g.newest)) break;
  }
}

// Home, End, Left, Right: the caret moves to `to`; with Shift the selection
// grows from the old caret (or its own end moves), else it is cleared.
void caret_key(int to, bool shift, bool end_moves) {
  if (g.newest < 0) return;
  CMDWND_LINE& l = line_at(g.current);
  const int length = l.input_size > 0 ? input_length(l) : 0;
  const int old = l.caret;
  to = std::clamp(to, 0, length);
  if (!shift) {
    clear_selection();
  } else if (end_moves && g.selection && g.sel_line == g.current) {
    g.sel_end = to;
  } else {
    g.selection = old != to;
    g.sel_line = g.current;
    g.sel_start = std::min(old, to);
    g.sel_end = std::max(old, to);
    if (end_moves) g.sel_start = old, g.sel_end = to;
  }
  l.caret = to;
  place_caret(l);
  update(false);
}

void key_down(unsigned vk, unsigned mods) {
  const bool ctrl = (mods & KEYMOD_CTRL) != 0, shift = (mods & KEYMOD_SHIFT) != 0;
  const CMDWND_LINE* l = g.newest >= 0 ? &line_at(g.current) : nullptr;
  const int caret = l ? l->caret : 0;
  switch (vk) {
    case plat::VK_UP:
      if (ctrl) recall_step(-1);
      else move_current(g.current - 1);
      break;
    case plat::VK_DOWN:
      if (ctrl) recall_step(1);
      else move_current(g.current + 1);
      break;
    case plat::VK_RETURN:
      if (ctrl) cmdwnd_recall_line();
      break;
    case plat::VK_INSERT:
      if (ctrl) copy_selection();
      else if (shift) paste();
      else g.insert_mode = !g.insert_mode, update(false);
      break;
    case plat::VK_PRIOR: move_current(g.current - std::max(g.rows, 1)); break;
    case plat::VK_NEXT: move_current(g.current + std::max(g.rows, 1)); break;
    case plat::VK_HOME: caret_key(0, shift, false); break;
    case plat::VK_END: caret_key(l ? input_length(*l) : 0, shift, false); break;
    case plat::VK_LEFT: caret_key(caret - 1, shift, true); break;
    case plat::VK_RIGHT: caret_key(caret + 1, shift, true); break;
    case plat::VK_DELETE: delete_key(); break;
    default: break;
  }
}

void on_scroll(unsigned code, int position) {
  switch (code) {
    case plat::SB_LINEUP: move_current(g.current - 1); break;
    case plat::SB_LINEDOWN: move_current(g.current + 1); break;
    case plat::SB_PAGEUP:
      for (int i = 0; i < g.rows; ++i) move_current(g.current - 1);
      break;
    case plat::SB_PAGEDOWN:
      for (int i = 0; i < g.rows; ++i) move_current(g.current + 1);
      break;
    case plat::SB_THUMBTRACK:
    case plat::SB_THUMBPOSITION: move_current(position); break;
    default: break;
  }
}

void measure_font() {
  int h = 0;
  if (!g_host.measure || !g_host.measure(g_host.context, g.widths, &h)) std::fill(std::begin(g.widths), std::end(g.widths), CMDWND_DEFAULT_WIDTH);
  g.line_height = h > 0 ? h : 16;
  g.rows = g.client_height / g.line_height;
}

void destroy() {
  for (CMDWND_LINE& l : g.ring) {
    clear_line(l);
    l.msg_text.shrink_to_fit();
    l.input_text.shrink_to_fit();
  }
  g.exists = false;
  g.focused = false;
  g.newest = -1;
  g.current = g.recall = g.first = 0;
  clear_selection();
}

// A text drawn at (x, y) in a style: its background filled first unless the
// style is transparent.
void draw_styled(plat::Surface2D& s, int x, int y, const std::string& text, int width, int style) {
  if (text.empty()) return;
  const CmdWndStyle st = cmdwnd_style(style);
  if (!st.transparent) s.fill_rect({x, y, x + width, y + g.line_height}, st.background);
  s.draw_text(x, y, text.data(), static_cast<int>(text.size()), st.text);
}

}  // namespace

void cmdwnd_set_host(const CmdWndHost& host) { g_host = host; }

CmdWndStyle cmdwnd_style(int style) {
  style = std::clamp(style, 0, 3);
  if (!ui_record) return {0, 0x00FFFFFF, false, false};
  const CMD_STYLE& s = ui_record->cmd_styles[style];
  return {s.text_color, s.back_color, s.transparent != 0, s.beep != 0};
}

std::uint32_t cmdwnd_background() {
  return ui_record && ui_record->cmd_brush ? ui_record->cmd_brush : 0x00FFFFFF;
}

int cmdwnd_measure(plat::WindowHandle window, int remeasure) {
  if (!window) return 0;
  g.handle = window;
  measure_font();
  clear_selection();
  if (!remeasure) {
    destroy();
    g.exists = true;
    g.handle = window;
  } else {
    for (int i = 0; i <= g.newest; ++i) {
      CMDWND_LINE& l = line_at(i);
      if (!l.msg_text.empty()) l.msg_width = width_of(l.msg_text.data(), l.msg_length);
      place_caret(l);
    }
    update(true);
  }
  return 1;
}

int cmdwnd_print_line(plat::WindowHandle window, const char* text, int style) {
  return cmdwnd_print_line_ex(window, text, style, 1);
}

int cmdwnd_print_line_ex(plat::WindowHandle, const char* text, int style, int journal) {
  if (!g.exists) return 0;
  style = std::clamp(style, 0, 3);
  if (cmdwnd_style(style).beep) beep();
  if (journal && jou_settings.mode_to_journal[style]) jou_append(text ? text : "", 1, 0);
  if (g.newest < CMDWND_LINES - 1) {
    ++g.newest;
  } else {
    g.first = (g.first + 1) % CMDWND_LINES;
  }
  CMDWND_LINE& l = line_at(g.newest);
  clear_line(l);
  l.msg_text = text ? text : "";
  l.msg_length = static_cast<int>(l.msg_text.size());
  l.msg_width = width_of(l.msg_text.data(), l.msg_length);
  l.style = static_cast<std::uint8_t>(style);
  clear_selection();
  g.recall = g.current = g.newest;
  update(true);
  return 0;
}

int cmdwnd_new_line() {
  if (g.newest < 0) return 0;
  g.current = g.newest;
  clear_input(line_at(g.newest));
  clear_selection();
  update(true);
  return 0;
}

int cmdwnd_type_text(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) on_char(static_cast<unsigned char>(*p));
  return 1;
}

int cmdwnd_paint_lines() {
  update(false);
  return 1;
}

int cmdwnd_print(const char* text, int journal, int continue_line, int append) {
  if (append) cmdwnd_type_text(" ");
  else cmdwnd_new_line();
  cmdwnd_type_text(text);
  cmdwnd_paint_lines();
  if (journal) jou_append(text ? text : "", 1, continue_line);
  return 1;
}

int cmdwnd_set_line(char* buffer) {
  if (g.newest < 0) return 0;
  if (g.current < g.newest) cmdwnd_recall_line();
  const CMDWND_LINE& l = line_at(g.newest);
  if (l.input_size <= 0 || input_length(l) > CMDWND_LINE_BUFFER - 1) return 0;
  std::memcpy(buffer, l.input_text.c_str(), l.input_text.size() + 1);
  return 1;
}

int cmdwnd_recall_line() {
  if (g.newest >= 0 && g.current < g.newest) {
    copy_to_newest(g.current);
    update(true);
  }
  return 0;
}

int cmdwnd_select(int line, int first, int last) {
  if (g.newest < 0) return 0;
  if (line >= 0) g.current = std::min(line, g.newest);
  if (first > last) {
    clear_selection();
    update(true);
    return 0;
  }
  CMDWND_LINE& l = line_at(g.current);
  if (l.input_size <= 0) return 0;
  const int start = std::max(first, 0), end = std::min(last + 1, input_length(l));
  if (start >= end) return 0;
  g.selection = true;
  g.sel_line = g.current;
  g.sel_start = start;
  g.sel_end = end;
  l.caret = end;
  place_caret(l);
  update(true);
  return end - start;
}

int cmdwnd_is_missing() { return g.exists ? 0 : 1; }

int cmdwnd_history_add(const char* text, std::int32_t value) {
  if (!text || !*text) return 0;
  for (const CMDWND_HISTORY_ENTRY& e : g_history)
    if (e.text[0] && std::strcmp(e.text, text) == 0) return 0;
  auto free_entry = std::find_if(g_history.begin(), g_history.end(), [](const auto& e) { return !e.text[0]; });
  if (free_entry == g_history.end()) {
    std::move(g_history.begin() + 1, g_history.end(), g_history.begin());
    free_entry = g_history.end() - 1;
  }
  free_entry->value = value;
  std::snprintf(free_entry->text, sizeof free_entry->text, "%s", text);
  return 1;
}

void cmdwnd_history_clear() { g_history = {}; }

const CMDWND_HISTORY_ENTRY* cmdwnd_history() { return g_history.data(); }

int cmdwnd_text_width(plat::WindowHandle, const char* text, int n) { return n > 0 && text ? width_of(text, n) : 0; }

int cmdwnd_char_width(unsigned char c) { return g.widths[c]; }

CmdWndView cmdwnd_view() {
  int s = 0, e = 0;
  const bool sel = selection_range(&s, &e);
  return {g.newest, g.current, g.recall, g.rows, g.line_height, g.insert_mode, g.focused, sel, g.sel_line, s, e,
          g.client_width, g.client_height};
}

const CMDWND_LINE* cmdwnd_line(int index) {
  return index >= 0 && index <= g.newest ? &line_at(index) : nullptr;
}

plat::UiRect cmdwnd_caret_rect() {
  const int y = std::max(g.rows - 1, 0) * g.line_height;
  if (g.newest < 0) return {2, y, 2 + g.insert_caret_width, y + g.line_height};
  const CMDWND_LINE& l = line_at(g.current);
  int width = g.insert_caret_width;
  if (!g.insert_mode)
    width = l.input_size > 0 ? g.widths[static_cast<unsigned char>(l.input_text.c_str()[l.caret])] : g.line_height;
  int x = l.msg_width + 2 + l.caret_offset;
  if (g.client_width > 0 && x > g.client_width) x = g.client_width - 2;
  return {x, y, x + width, y + g.line_height};
}

void cmdwnd_paint(plat::Surface2D& s, bool erase) {
  const std::uint32_t background = cmdwnd_background();
  if (erase) s.fill_rect({0, 0, s.width(), s.height()}, background);
  if (!g.exists || g.newest < 0) return;
  for (int i = 0; i < g.rows; ++i) {
    const int index = g.current - i;
    if (index < 0) break;
    const CMDWND_LINE& l = line_at(index);
    const int y = (g.rows - i - 1) * g.line_height;
    draw_styled(s, 2, y, l.msg_text, l.msg_width, l.style);
    if (l.input_size <= 0) continue;
    const int x = l.msg_width + 2;
    if (i == 0 && g.client_width > 0 && x + l.caret_offset > g.client_width) {
      // The caret would leave the window: the input scrolls sideways.
      s.fill_rect({x, y, s.width(), y + g.line_height}, background);
      const int need = x + l.caret_offset - g.client_width - 2;
      int from = 0;
      while (from < l.caret && width_of(l.input_text.data(), from) < need) ++from;
      draw_styled(s, x, y, l.input_text.substr(static_cast<std::size_t>(from)),
                  width_of(l.input_text.data() + from, input_length(l) - from), CMDWND_STYLE_INPUT);
      int a = 0, b = 0;
      if (selection_range(&a, &b)) s.invert_rect({x, y, s.width(), y + g.line_height});
      continue;
    }
    draw_styled(s, x, y, l.input_text, width_of(l.input_text.data(), input_length(l)), CMDWND_STYLE_INPUT);
    int a = 0, b = 0;
    if (i == 0 && selection_range(&a, &b))
      s.invert_rect({x + width_of(l.input_text.data(), a), y, x + width_of(l.input_text.data(), b), y + g.line_height});
  }
}

std::intptr_t cmdwnd_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case CMDWND_WM_CREATE: return cmdwnd_measure(window, 0) ? 0 : -1;
    case CMDWND_WM_NCDESTROY: destroy(); return 0;
    case plat::WM_SETFOCUS:
      g.focused = true;
      update(false);
      return 0;
    case plat::WM_KILLFOCUS:
      g.focused = false;
      update(false);
      return 0;
    case plat::WM_SIZE:
      g.client_width = static_cast<int>(lparam & 0xFFFF);
      g.client_height = static_cast<int>((lparam >> 16) & 0xFFFF);
      g.rows = g.client_height / std::max(g.line_height, 1);
      if (g.newest > 0) move_current(g.current + 1);
      else update(true);
      return 0;
    case plat::WM_PAINT:
      if (lparam) cmdwnd_paint(*reinterpret_cast<plat::Surface2D*>(lparam), wparam != 0);
      return 0;
    case plat::WM_KEYDOWN: key_down(static_cast<unsigned>(wparam), static_cast<unsigned>(lparam)); return 0;
    case plat::WM_CHAR: on_char(static_cast<unsigned char>(wparam)); return 0;
    case plat::WM_VSCROLL: on_scroll(plat::lo_word(wparam), static_cast<int>(plat::hi_word(wparam))); return 0;
    case plat::WM_LBUTTONDOWN:
      if (g_host.focus) g_host.focus(g_host.context);
      return 0;
    case plat::WM_MBUTTONDOWN:
      frame_show_context_menu(window, static_cast<std::uint32_t>(lparam));
      return 0;
    case plat::WM_RBUTTONDOWN:
      if (wparam & KEYMOD_SHIFT)
        frame_show_context_menu_ex(window, 0, static_cast<int>(lparam & 0xFFFF), static_cast<int>((lparam >> 16) & 0xFFFF));
      else cmdwnd_history_run();
      return 0;
    default: return 0;
  }
}
