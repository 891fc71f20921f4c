/*
 * Answers user-interface requests without a screen. Scripted replies wait in queues, filled by the
 * push methods, the environment or an answer file; a dialog call takes the front entry of its
 * queue and falls back to a default or a cancel when there is none. What was asked and answered is
 * kept in record lists, and many calls also write a line through journal(). Window, control, combo
 * and tree state lives in WindowState objects found through window(). Menu choices and key steps
 * share one ordered queue, so a step is served only once those before it are gone. Time comes from
 * the monotonic clock until a manual clock is set, after which advance_clock() moves it and runs
 * the timers.
 */
#include "platform/ui/ui_headless.h"

#include "platform/ui/modal_hooks.h"

#include <time.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "platform/text/codepage.h"
#include "platform/ui/file_dialog_more.h"
#include "platform/ui/window_headless.h"

namespace plat {
namespace {

// Stand-ins for cursor handles: distinct addresses, never dereferenced.
char g_wait_cursor_tag;

// The answers a box type allows; a scripted answer outside them is refused.
bool answer_fits(unsigned type, int answer) {
  // Only the type bits are compared, so icon and default-button flags do not matter: MB_YESNO |
  // MB_ICONQUESTION still accepts just IDYES and IDNO.
  switch (type & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    default: return false;
  }
}

// A list of numbers separated by commas ("6,7,1"), as far as it reads.
void read_numbers(const char* env, std::deque<int>& out) {
  // A null pointer, as getenv gives for an unset variable, yields no numbers.
  for (const char* p = env; p && *p;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // No digits were read, so stop here or the loop would never advance. "6,,7" gives only 6,
    // because the second read starts at a comma.
    if (end == p) break;
    out.push_back(static_cast<int>(v));
    p = *end == ',' ? end + 1 : end;
  }
}

// The number of description and pattern pairs in a filter text.
int filter_count(const std::string& filter) {
  // Three bars give (3 + 1) / 2 = 2 and four give 5 / 2 = 2, so a closing bar changes nothing. An
  // empty filter gives 0.
  int bars = 0;
  for (char c : filter) bars += c == '|';
  // "a|*.a|b|*.b|" and "a|*.a|b|*.b" both hold two.
  return (bars + 1) / 2;
}

}  // namespace

// The environment preloads the message box and list queues, so answers pushed later are served
// after these.
HeadlessUi::HeadlessUi() {
  read_numbers(std::getenv("ORDEL_UI_ANSWERS"), answers_);
  read_numbers(std::getenv("ORDEL_UI_LIST_ANSWERS"), list_answers_);
  if (const char* file = std::getenv("ORDEL_ANSWERS"); file && *file) load_answer_file(file);
}

int HeadlessUi::message_box(WindowHandle, const char* text, const char* caption, unsigned type) {
  // The flag is true only when this object is the backend ui() returns, so an instance used beside
  // the active one passes false.
  const ModalScope modal(&ui() == this);
  int answer = 0;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // 0 asks for the default answer. A scripted answer the box cannot give, such as IDYES for an
  // MB_OK box, has already left the queue and is replaced by the default, so later answers stay in
  // step with later boxes.
  if (answer == 0 || !answer_fits(type, answer)) answer = message_box_default_answer(type);
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  boxes_.push_back({t, c, type, answer});
  journal(c.empty() ? t : c + ": " + t);
  return answer;
}

int HeadlessUi::choose_list_item(WindowHandle, const UiListDialog& dialog) {
  const ModalScope modal(&ui() == this);
  const int count = static_cast<int>(dialog.items.size());
  // Without a script the preselected item is accepted, as if the user had just confirmed.
  int answer = dialog.selected;
  if (!list_answers_.empty()) {
    const int scripted = list_answers_.front();
    list_answers_.pop_front();
    // An index outside the list is used up but ignored, leaving the preselected item as the
    // answer.
    if (scripted == LIST_CANCELLED || (scripted >= 0 && scripted < count)) answer = scripted;
  }
  // The record keeps the raw answer, while the return value turns an index outside the list into
  // LIST_CANCELLED. A dialog with no valid preselection and no script therefore counts as
  // cancelled.
  ShownList shown{dialog.caption, dialog.message, {}, dialog.selected, dialog.rows, answer, dialog.ok_text, dialog.cancel_text};
  for (const UiListItem& item : dialog.items) shown.items.push_back(item.text);
  lists_.push_back(shown);
  const std::string chosen =
      answer >= 0 && answer < count ? dialog.items[static_cast<std::size_t>(answer)].text : std::string("(cancel)");
  journal((dialog.caption.empty() ? dialog.message : dialog.caption + ": " + dialog.message) + " -> " + chosen);
  return answer >= 0 && answer < count ? answer : LIST_CANCELLED;
}

void HeadlessUi::push_list_choices(std::initializer_list<int> answers) {
  list_answers_.insert(list_answers_.end(), answers.begin(), answers.end());
}

// A font handle is the address of a LogFont held here. Handles are only compared until one
// matches, so an unknown handle is never dereferenced and gives false.
bool HeadlessUi::font_description(FontHandle font, LogFont& out) {
  if (font == &message_font_) {
    out = message_font_;
    return true;
  }
  for (const std::unique_ptr<LogFont>& f : fonts_) {
    if (f.get() != font) continue;
    out = *f;
    return true;
  }
  return false;
}

// Wraps the plain arguments in a UiFileDialog and lets choose_file do the work. The caller's path
// changes only when a file was chosen.
bool HeadlessUi::choose_open_file(WindowHandle owner, const char* title, const char* filter, std::string& path) {
  UiFileDialog dialog;
  dialog.title = title ? title : "";
  dialog.filter = filter ? filter : "";
  dialog.path = path;
  if (!choose_file(owner, dialog)) return false;
  path = std::move(dialog.path);
  return true;
}

bool HeadlessUi::choose_file(WindowHandle, UiFileDialog& dialog) {
  const ModalScope modal(&ui() == this);
  FileAnswer answer{{}, 0};
  // Declared outside the loop so that a height changed by one scripted control step still holds
  // for the next.
  int height = kHeadlessFileDialogHeight;
  // Press entries act on the open dialog without closing it, so they are played until the first
  // entry that is not a press. Two presses followed by a path run both presses, then answer with
  // the path.
  while (!file_answers_.empty() && file_answers_.front().press) {
    const std::string shown = std::move(file_answers_.front().path);
    file_answers_.pop_front();
    if (int control = 0, value = 0; file_control_of(shown, &control, &value)) {
      journal(dialog.title + ": " + file_control_play(dialog, control, value, &height));
      continue;
    }
    if (std::string picture; file_grab_of(shown, &picture)) {
      const UiFileDialogMore* more = file_dialog_more();
      journal(dialog.title + ": " + (more && more->grab ? more->grab(picture) : "grab refused"));
      continue;
    }
    // Any press that is neither a control step nor a grab means the info button, which only an
    // open dialog with a callback offers. The entry is used up either way, so the loop goes on.
    if (dialog.save || !dialog.info_button) {
      journal(dialog.title + ": no button to press");
      continue;
    }
    // The preview callback runs before info_text is read, so a change it makes to that text
    // reaches the journal. The button's own callback comes last.
    if (dialog.preview) dialog.preview(nullptr, nullptr, nullptr, shown.c_str(), dialog.preview_context);
    journal(dialog.title + ": " + shown + " -> " + dialog.info_text);
    dialog.info_button(dialog.info_context);
  }
  // What is left at the front is not a press, so it is the final answer. With an empty queue the
  // path stays empty, which means cancel.
  if (!file_answers_.empty()) {
    answer = std::move(file_answers_.front());
    file_answers_.pop_front();
  }
  // A filter the dialog does not have cannot be chosen.
  if (answer.filter_index > filter_count(dialog.filter)) answer.path.clear();
  const std::string kind = dialog.save ? " (save)" : "";
  // One branch serves a scripted cancel, an empty queue and a refused filter. The dialog's path
  // and filter index stay as they were.
  if (answer.path.empty()) {
    file_choices_.push_back(
        {dialog.title, dialog.path, "", dialog.save, dialog.filter_index, dialog.info_button != nullptr, dialog.filter});
    journal(dialog.title + kind + ": " + dialog.path + " -> (cancel)");
    return false;
  }
  // 0 means the script names no filter, so the dialog keeps its own index.
  if (answer.filter_index > 0) dialog.filter_index = answer.filter_index;
  // Recorded before the move below, while both the starting path and the chosen one are still
  // readable.
  file_choices_.push_back(
      {dialog.title, dialog.path, answer.path, dialog.save, dialog.filter_index, dialog.info_button != nullptr,
       dialog.filter});
  journal(dialog.title + kind + ": " + answer.path);
  dialog.path = std::move(answer.path);
  return true;
}

int HeadlessUi::button_box(WindowHandle, const UiButtonBox& box) {
  const ModalScope modal(&ui() == this);
  const int count = static_cast<int>(box.buttons.size());
  int answer = button_box_default_answer(box);
  if (!button_answers_.empty()) {
    const int scripted = button_answers_.front();
    button_answers_.pop_front();
    // A scripted index must name an existing button. BOX_NOT_SHOWN is turned into the cancel
    // button if the box has one; other values leave the default in place.
    if (scripted >= 0 && scripted < count)
      answer = scripted;
    else if (scripted == BOX_NOT_SHOWN && box.cancel_button >= 0 && box.cancel_button < count)
      answer = box.cancel_button;
  }
  button_boxes_.push_back({box.caption, box.text, box.buttons, answer});
  std::string line = box.caption.empty() ? box.text : box.caption + ": " + box.text;
  line += " [";
  for (int i = 0; i < count; ++i) line += (i ? "/" : "") + box.buttons[static_cast<std::size_t>(i)];
  line += "] -> ";
  line += answer >= 0 ? box.buttons[static_cast<std::size_t>(answer)] : std::string("(none)");
  journal(line);
  return answer;
}

// Hands out the raw scripted value without the range check and BOX_NOT_SHOWN handling of
// button_box(), so the caller must do its own.
bool HeadlessUi::take_button_choice(int& answer) {
  if (button_answers_.empty()) return false;
  answer = button_answers_.front();
  button_answers_.pop_front();
  return true;
}

void HeadlessUi::push_button_choices(std::initializer_list<int> answers) {
  button_answers_.insert(button_answers_.end(), answers.begin(), answers.end());
}

bool HeadlessUi::ask_text(WindowHandle, const char* prompt, const char* title, std::string& text) {
  const ModalScope modal(&ui() == this);
  // Starts as the caller's text, so an unscripted question is confirmed unchanged. An empty
  // optional in the queue stands for cancel.
  std::optional<std::string> answer = text;
  if (!text_answers_.empty()) {
    answer = std::move(text_answers_.front());
    text_answers_.pop_front();
  }
  const std::string p = prompt ? prompt : "";
  const std::string t = title ? title : "";
  // The last field marks a cancel, which the stored text alone could not tell from an empty
  // answer.
  questions_.push_back({p, t, answer.value_or(std::string()), !answer});
  journal((t.empty() ? p : t + ": " + p) + " -> " + (answer ? *answer : std::string("(cancel)")));
  if (!answer) return false;
  text = std::move(*answer);
  return true;
}

// False means nothing is queued. True with an empty optional means a cancel was scripted, so
// callers must check both.
bool HeadlessUi::take_folder_answer(std::optional<std::string>& path) {
  if (folder_answers_.empty()) return false;
  path = std::move(folder_answers_.front());
  folder_answers_.pop_front();
  return true;
}

bool HeadlessUi::choose_folder(WindowHandle, const char* caption, const char* title, std::string& path,
                               const FolderAccept& accept) {
  const ModalScope modal(&ui() == this);
  // Built before path is overwritten, so each line shows the folder the dialog started from. An
  // empty caption falls back to the title.
  const std::string head = std::string(caption && *caption ? caption : title ? title : "") + ": " + path + " -> ";
  // A refused folder asks again with the next scripted answer. With A and B queued and only B
  // accepted, both are journalled and path becomes B. Each turn uses up an entry and an empty
  // queue cancels, so refusals cannot loop on the same answer.
  for (;;) {
    std::optional<std::string> answer;
    if (!take_folder_answer(answer) || !answer) {
      journal(head + "(cancel)");
      return false;
    }
    journal(head + *answer);
    if (accept && !accept(*answer)) continue;
    path = std::move(*answer);
    return true;
  }
}

void HeadlessUi::journal(const std::string& line) {
  // The sink gets the line as it is, without a newline. Only the echo to stderr is converted from
  // code page 1251 to UTF-8.
  if (sink_) sink_(line);
  if (echo_) {
    const std::string utf8 = cp1251_to_utf8(line) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  }
}

void HeadlessUi::beep(unsigned) { ++beeps_; }

CursorHandle HeadlessUi::wait_cursor() { return &g_wait_cursor_tag; }

CursorHandle HeadlessUi::create_cursor(const void* png, int length, int, int) {
  // The length test comes first so that memcmp cannot read past a short buffer. Only the
  // signature's first four bytes are compared; the picture is not decoded.
  if (!png || length < 8 || std::memcmp(png, "\x89PNG", 4) != 0) return nullptr;
  // One heap byte per cursor gives each a distinct address to use as its handle, and that address
  // stays put when the container grows.
  cursors_.push_back(std::make_unique<char>());
  return cursors_.back().get();
}

// Returns the cursor it replaces so that a caller can put it back afterwards.
CursorHandle HeadlessUi::set_cursor(CursorHandle cursor) {
  CursorHandle previous = cursor_;
  cursor_ = cursor;
  return previous;
}

// Once post_quit() has run this stays false until reset_record() clears the flag.
bool HeadlessUi::pump_events(int) { return !quit_; }

void HeadlessUi::post_quit(int exit_code) {
  quit_ = true;
  quit_code_ = exit_code;
  journal("quit requested (" + std::to_string(exit_code) + ")");
}

std::uint32_t HeadlessUi::tick_count() {
  if (manual_clock_) return *manual_clock_;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds are widened to 64 bits before the multiplication, then the sum is cut to 32 bits. 2 s
  // and 5,000,000 ns give 2005. The count wraps after about 49.7 days, so compare ticks by their
  // difference.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

long HeadlessUi::choose_color(WindowHandle, long, std::uint32_t*) {
  const ModalScope modal(&ui() == this);
  // 0 is a valid colour, black, so cancel has to be a negative value.
  long answer = -1;
  if (!color_choices_.empty()) {
    answer = color_choices_.front();
    color_choices_.pop_front();
  }
  journal(answer < 0 ? std::string("colour -> (cancel)") : "colour -> " + std::to_string(answer));
  return answer;
}

// One queue entry is the whole list of steps for one dialog. An empty list means nothing was
// scripted for it.
std::vector<HeadlessUi::DialogStep> HeadlessUi::take_dialog_steps() {
  std::vector<DialogStep> steps;
  if (!dialog_steps_.empty()) {
    steps = std::move(dialog_steps_.front());
    dialog_steps_.pop_front();
  }
  return steps;
}

// Returns 0 for no choice. The step is taken only when it is next in line, so a key step ahead of
// it holds it back, and a popup_only step waits for a menu of the Prompt kind.
int HeadlessUi::take_menu_choice(MenuKind kind) {
  if (frame_steps_.empty() || frame_steps_.front().kind != FrameStep::Menu) return 0;
  if (frame_steps_.front().popup_only && kind != MenuKind::Prompt) return 0;
  const int chosen = frame_steps_.front().id;
  frame_steps_.pop_front();
  return chosen;
}

bool HeadlessUi::take_frame_step(FrameStep& out) {
  if (frame_steps_.empty()) return false;
  out = std::move(frame_steps_.front());
  frame_steps_.pop_front();
  return true;
}

// Copies the step and leaves it queued, unlike take_frame_step().
bool HeadlessUi::peek_frame_step(FrameStep& out) {
  if (frame_steps_.empty()) return false;
  out = frame_steps_.front();
  return true;
}

// Colours are laid out as 0x00BBGGRR, so COLOR_INFOBK is red FF, green FF, blue E1, a pale yellow.
// An index not listed gives black.
std::uint32_t HeadlessUi::system_color(int index) {
  switch (index) {
    case COLOR_WINDOW: return 0x00FFFFFF;
    case COLOR_BTNFACE: return 0x00F0F0F0;
    case COLOR_BTNSHADOW: return 0x00A0A0A0;
    case COLOR_BTNHIGHLIGHT: return 0x00FFFFFF;
    case COLOR_3DDKSHADOW: return 0x00696969;
    case COLOR_INFOBK: return 0x00E1FFFF;
    default: return 0;
  }
}

void HeadlessUi::push_answers(std::initializer_list<int> answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

// Index 0 leaves the filter choice to the dialog, so the filter check in choose_file() cannot
// refuse these paths.
void HeadlessUi::push_file_choices(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) file_answers_.push_back({path, 0});
}

// Drops only pending answers and input. Records, windows, the quit flag and the clock stay, which
// is the part reset_record() handles.
void HeadlessUi::clear_scripts() {
  answers_.clear();
  list_answers_.clear();
  file_answers_.clear();
  text_answers_.clear();
  folder_answers_.clear();
  button_answers_.clear();
  dialog_steps_.clear();
  frame_steps_.clear();
  font_choices_.clear();
  color_choices_.clear();
  inputs_.clear();
}

// Destroys the window and item states too, so handles from dialog_item() and surfaces from
// window_surface() must not be used afterwards. Frame steps, font choices and raw input are
// dropped as well, but the other answer queues survive; clear_scripts() empties those.
void HeadlessUi::reset_record() {
  boxes_.clear();
  file_choices_.clear();
  button_boxes_.clear();
  dialogs_.clear();
  dialog_runs_.clear();
  lists_.clear();
  screen_charset_ = RUSSIAN_CHARSET;
  windows_.clear();
  items_.clear();
  menus_.clear();
  commands_.clear();
  frame_steps_.clear();
  font_choices_.clear();
  font_dialogs_ = 0;
  questions_.clear();
  beeps_ = 0;
  quit_ = false;
  quit_code_ = 0;
  inputs_.clear();
  manual_clock_.reset();
}

HeadlessUi::WindowState& HeadlessUi::window(WindowHandle handle) {
  // An item made by dialog_item is its own state.
  for (auto& [key, state] : items_)
    if (state.get() == handle) return *state;
  // The first mention of a handle creates its state, so setters and getters need no prior
  // registration. The state is held by pointer, so the reference stays valid when other windows
  // are added.
  std::unique_ptr<WindowState>& state = windows_[handle];
  if (!state) state = std::make_unique<WindowState>();
  return *state;
}

WindowHandle HeadlessUi::dialog_item(WindowHandle dialog, int id) {
  // A dialog built in code has the controls it made and no others.
  if (dialog_run(dialog)) {
    // Looked up with find, because operator[] would add an entry for a control the dialog never
    // made.
    auto it = items_.find({dialog, id});
    return it == items_.end() ? nullptr : it->second.get();
  }
  // For any other dialog a control comes into being when first asked for, so the result is not
  // null and the same id gives the same handle again.
  std::unique_ptr<WindowState>& state = items_[{dialog, id}];
  if (!state) state = std::make_unique<WindowState>();
  return state.get();
}

void HeadlessUi::window_set_text(WindowHandle w, const char* text) { window(w).text = text ? text : ""; }
std::string HeadlessUi::window_text(WindowHandle w) { return window(w).text; }
void HeadlessUi::window_enable(WindowHandle w, bool enable) { window(w).enabled = enable; }
void HeadlessUi::window_show(WindowHandle w, bool show) { window(w).visible = show; }
void HeadlessUi::window_show_state(WindowHandle w, int state) {
  WindowState& s = window(w);
  // State 2 hides the window but leaves shown alone, so window_state() still reports the last 0 or
  // 1.
  s.visible = state != 2;
  if (state == 0 || state == 1) s.shown = state;
}
int HeadlessUi::window_state(WindowHandle w) { return window(w).shown; }
void HeadlessUi::window_set_font(WindowHandle w, FontHandle font) { window(w).font = font; }

Surface2D* HeadlessUi::window_surface(WindowHandle w) {
  WindowState& state = window(w);
  // The size is fixed when the surface is first asked for. A later set_surface_size() affects only
  // windows that have no surface yet.
  if (!state.surface) state.surface = std::make_unique<RasterSurface>(surface_width_, surface_height_);
  return state.surface.get();
}

void HeadlessUi::set_surface_size(int width, int height) {
  surface_width_ = width;
  surface_height_ = height;
}

void HeadlessUi::combo_reset(WindowHandle combo) {
  window(combo).items.clear();
  // The old index would otherwise point into a list that no longer exists.
  window(combo).selection = -1;
}

int HeadlessUi::combo_add(WindowHandle combo, const char* text) {
  std::vector<std::pair<std::string, std::intptr_t>>& items = window(combo).items;
  items.emplace_back(text ? text : "", 0);
  // The new item's index, ready to pass to combo_set_data(); until then its data is 0.
  return static_cast<int>(items.size()) - 1;
}

void HeadlessUi::combo_set_data(WindowHandle combo, int index, std::intptr_t data) {
  std::vector<std::pair<std::string, std::intptr_t>>& items = window(combo).items;
  if (index >= 0 && index < static_cast<int>(items.size())) items[static_cast<std::size_t>(index)].second = data;
}

std::intptr_t HeadlessUi::combo_data(WindowHandle combo, int index) {
  const std::vector<std::pair<std::string, std::intptr_t>>& items = window(combo).items;
  // An index outside the list gives -1, which looks the same as a stored -1.
  return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)].second : -1;
}

int HeadlessUi::combo_count(WindowHandle combo) { return static_cast<int>(window(combo).items.size()); }

void HeadlessUi::combo_select(WindowHandle combo, int index) {
  WindowState& state = window(combo);
  // An index outside the list clears the selection instead of keeping the old one.
  state.selection = index >= 0 && index < static_cast<int>(state.items.size()) ? index : -1;
}

int HeadlessUi::combo_selection(WindowHandle combo) { return window(combo).selection; }

TreeItemHandle HeadlessUi::tree_item_at_cursor(WindowHandle tree) { return window(tree).item_at_cursor; }
void HeadlessUi::tree_select(WindowHandle tree, TreeItemHandle item) { window(tree).selected_item = item; }
// False means no value was stored for the item. A null value pointer turns the call into a plain
// test.
bool HeadlessUi::tree_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t* value) {
  const auto& data = window(tree).item_data;
  const auto it = data.find(item);
  if (it == data.end()) return false;
  if (value) *value = it->second;
  return true;
}
void HeadlessUi::tree_set_item_data(WindowHandle tree, TreeItemHandle item, std::intptr_t value) {
  // A null item is ignored, so no data gets stored under the null handle.
  if (item) window(tree).item_data[item] = value;
}

void HeadlessUi::cursor_position(int* x, int* y) {
  *x = cursor_x_;
  *y = cursor_y_;
}

bool HeadlessUi::popup_menu(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y, const UiRect*) {
  const ModalScope modal(&ui() == this);
  if (items.empty()) return false;
  menus_.push_back({owner, items, x, y});
  // The choice is used up even if it matches no usable item. A match is queued in commands_ with
  // its owner, not run here, and the result is true whenever the menu had items, chosen or not.
  if (const int chosen = take_menu_choice()) {
    for (const UiMenuItem& item : items)
      if (chosen != 0 && item.command == chosen && !item.separator && !item.greyed) commands_.emplace_back(owner, chosen);
  }
  return true;
}

bool HeadlessUi::popup_menu_to(WindowHandle owner, const std::vector<UiMenuItem>& items, int x, int y,
                               MenuChoiceFn chosen) {
  const ModalScope modal(&ui() == this);
  if (items.empty()) return false;
  menus_.push_back({owner, items, x, y});
  // Unlike popup_menu(), this asks as a Prompt menu, so it may also take popup_only steps, and it
  // reports the choice through the callback instead of commands_.
  const int choice = take_menu_choice(MenuKind::Prompt);
  const UiMenuItem* item = choice ? menu_item_find(items, choice) : nullptr;
  const bool taken = item && !item->greyed;
  journal("popup " + menu_items_text(items) + " -> " +
          (taken ? item->text : choice ? std::to_string(choice) + " (refused)" : std::string("(nothing)")));
  // Called last, once the menu and its outcome are recorded, so anything the callback shows is
  // journalled after them.
  if (taken && chosen) chosen(choice);
  return true;
}

void HeadlessUi::push_menu_choices(std::initializer_list<int> commands) {
  // Menu choices go into the same queue as key steps, so the order of pushing decides which comes
  // first.
  for (int command : commands) frame_steps_.push_back({FrameStep::Menu, command, {}, {}});
}

bool HeadlessUi::choose_font(WindowHandle, LogFont& font, std::uint32_t& color) {
  const ModalScope modal(&ui() == this);
  // Counted before the script is checked, so cancelled dialogs count too. On cancel font and color
  // are left untouched.
  ++font_dialogs_;
  if (font_choices_.empty()) return false;
  font = font_choices_.front().first;
  color = font_choices_.front().second;
  font_choices_.pop_front();
  return true;
}

void HeadlessUi::push_font_choice(const LogFont& font, std::uint32_t color) { font_choices_.emplace_back(font, color); }

FontHandle HeadlessUi::create_font(const LogFont& font) {
  // A heap copy keeps its address while fonts_ grows, which lets that address serve as the handle.
  // It belongs to this object until delete_font().
  fonts_.push_back(std::make_unique<LogFont>(font));
  ++fonts_alive_;
  return fonts_.back().get();
}

void HeadlessUi::delete_font(FontHandle font) {
  for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
    if (it->get() == font) {
      fonts_.erase(it);
      --fonts_alive_;
      // Leave at once, since the erase has invalidated the iterator. A handle not found in fonts_,
      // such as that of message_font_, is ignored and the count stays right.
      return;
    }
  }
}

HeadlessUi& headless_ui() {
  // Built on the first call, which is when the constructor reads the environment variables.
  static HeadlessUi instance;
  return instance;
}

// A lambda without captures converts to a plain function pointer, so setting this up does not
// build the backend; calling it does.
UiBackend& (*const ui_headless_backend)() = []() -> UiBackend& { return headless_ui(); };

}  // namespace plat

namespace plat {
namespace {

// Virtual-key codes for letters equal their ASCII capitals, so kVkC is the same value as 'C'.
constexpr int kVkControl = 0x11, kVkC = 0x43;

// The kind a queued window-layer mouse event peeks as; false for the others.
bool mouse_kind(const WndEvent& e, InputKind& out) {
  if (e.kind == WndEvent::Move) {
    out = InputKind::MouseMove;
    return true;
  }
  if (e.kind != WndEvent::ButtonDown) return false;
  // Any button other than left and right is reported as the middle one.
  out = e.button == WndEvent::Left    ? InputKind::LeftDown
        : e.button == WndEvent::Right ? InputKind::RightDown
                                      : InputKind::MiddleDown;
  return true;
}

}  // namespace

// From here tick_count() stands still at this value until advance_clock() moves it or
// reset_record() returns to the real clock.
void HeadlessUi::set_clock(std::uint32_t milliseconds) { manual_clock_ = milliseconds; }

void HeadlessUi::advance_clock(std::uint32_t milliseconds) {
  // Without a manual clock, freeze at the present real time first so that the step has a fixed
  // start.
  if (!manual_clock_) manual_clock_ = tick_count();
  // Step by the timers' due times so that each runs as often as it would.
  const std::uint32_t end = *manual_clock_ + milliseconds;
  for (;;) {
    const int wait = next_timer_wait();
    // The signed difference keeps the test right when the 32-bit count wraps. From 0xFFFFFFF0,
    // advancing 0x20 ends at 0x10; a wait of 0x18 lands on 0x08, leaving 8, so the timer runs,
    // while 0x30 lands on 0x20, leaving -16, and stops. A timer due exactly at the end still runs.
    if (wait < 0 || static_cast<std::int32_t>(end - (*manual_clock_ + static_cast<std::uint32_t>(wait))) < 0) break;
    *manual_clock_ += static_cast<std::uint32_t>(wait);
    // The clock already stands at the due time, so timer code that reads tick_count() sees that
    // moment and not the end of the step.
    serve_due_timers();
  }
  *manual_clock_ = end;
}

bool HeadlessUi::take_input(InputEvent& out) {
  if (inputs_.empty()) return false;
  out = inputs_.front();
  inputs_.pop_front();
  return true;
}

// Looks in three places, the raw input queue, the window layer's mouse events and the next script
// step, and takes nothing from them.
bool HeadlessUi::input_peek(InputKind kind) {
  for (const InputEvent& e : inputs_)
    if (e.kind == kind) return true;
  for (const WndEvent& e : headless_windows().queued())
    if (InputKind k; mouse_kind(e, k) && k == kind) return true;
  // The answer script's key step waits when it is the next step.
  if ((kind == InputKind::KeyDown || kind == InputKind::SysKeyDown) && !frame_steps_.empty() &&
      frame_steps_.front().kind == FrameStep::Key)
    return frame_steps_.front().key.alt == (kind == InputKind::SysKeyDown);
  return false;
}

bool HeadlessUi::input_pending(unsigned mask) {
  // A kind left out of this table is never reported as pending, whatever the mask says.
  static constexpr InputKind kKinds[] = {InputKind::MouseMove, InputKind::LeftDown,   InputKind::MiddleDown,
                                         InputKind::RightDown, InputKind::KeyDown,    InputKind::SysKeyDown,
                                         InputKind::Wheel};
  // Nothing queued anywhere, the usual answer to a long loop's break test.
  if (inputs_.empty() && frame_steps_.empty() && headless_windows().queued().empty()) return false;
  for (InputKind k : kKinds)
    if ((input_kind_mask(k) & mask) && input_peek(k)) return true;
  return false;
}

bool HeadlessUi::input_break_keys() {
  // Ctrl then C: a C pressed with Ctrl held, or right after a Ctrl press.
  bool ctrl = false;
  // Events other than KeyDown are skipped without resetting ctrl, so a mouse move between Ctrl and
  // C does not spoil the pair.
  for (auto it = inputs_.begin(); it != inputs_.end(); ++it) {
    if (it->kind != InputKind::KeyDown) continue;
    if (it->vk == kVkC && (ctrl || it->ctrl)) {
      // The key presses up to it are taken; other events stay.
      std::deque<InputEvent> kept;
      // With Ctrl, a mouse move, C and A queued, the mouse move and A remain. Assigning the new
      // queue invalidates the iterators, hence the immediate return.
      for (auto j = inputs_.begin(); j != inputs_.end(); ++j)
        if (j > it || j->kind != InputKind::KeyDown) kept.push_back(*j);
      inputs_ = std::move(kept);
      return true;
    }
    // Ctrl counts only for the very next key press: Ctrl, X, C is no break unless the C itself
    // carries the ctrl flag.
    ctrl = it->vk == kVkControl;
  }
  // Reached only when the raw input held no break. A script step that is not Ctrl+C stays for
  // whoever it is meant for.
  if (!frame_steps_.empty() && frame_steps_.front().kind == FrameStep::Key) {
    const KeyChord& k = frame_steps_.front().key;
    if (k.vk == kVkC && k.ctrl && !k.alt) {
      frame_steps_.pop_front();
      return true;
    }
  }
  return false;
}

bool HeadlessUi::input_take_key(int* vk, bool* ctrl) {
  // Takes the oldest KeyDown and leaves other events in their order. SysKeyDown events are not
  // taken here, though input_peek() can report them.
  for (auto it = inputs_.begin(); it != inputs_.end(); ++it) {
    if (it->kind != InputKind::KeyDown) continue;
    if (vk) *vk = it->vk;
    if (ctrl) *ctrl = it->ctrl;
    inputs_.erase(it);
    return true;
  }
  // The answer script's next step when it is Ctrl+C; its other key steps are
  // meant for the windows and stay.
  if (!frame_steps_.empty() && frame_steps_.front().kind == FrameStep::Key) {
    const KeyChord& k = frame_steps_.front().key;
    if (k.vk == 'C' && k.ctrl && !k.alt) {
      // Copied before the pop, because k refers to the step that is about to be removed.
      if (vk) *vk = k.vk;
      if (ctrl) *ctrl = true;
      frame_steps_.pop_front();
      return true;
    }
  }
  return false;
}

}  // namespace plat
