// The answer script of the headless backend read from text: one entry a line,
// each put into the queue of its kind of question.
#include <charconv>
#include <string_view>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/file_dialog_more.h"
#include "platform/ui/print_answers.h"
#include "platform/ui/tree_drag.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/window_headless.h"

namespace plat {
namespace {

std::string_view trim_answer(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The first word of s, taken off it.
std::string_view take_word(std::string_view& s) {
  s = trim_answer(s);
  std::size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  const std::string_view word = s.substr(0, end);
  s = trim_answer(s.substr(end));
  return word;
}

bool to_int(std::string_view s, int& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool box_answer(std::string_view word, int& out) {
  static constexpr struct {
    std::string_view name;
    int answer;
  } kNames[] = {{"default", 0}, {"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  for (const auto& n : kNames)
    if (word == n.name) {
      out = n.answer;
      return true;
    }
  return to_int(word, out) && out >= 0 && out <= IDNO;
}

// "key ID KEY" (two words, the first a number) is a dialog's step; "key KEY" the frame's.
bool dialog_key_step(std::string_view rest) {
  std::string_view words = rest;
  int id = 0;
  return to_int(take_word(words), id) && !words.empty();
}

// The keys a "cmdkey" line may press in the command window: the editing and
// scrolling keys, alone or with Shift or Ctrl.
bool command_window_key(const KeyChord& key) {
  static constexpr unsigned kKeys[] = {VK_RETURN, VK_ESCAPE, VK_BACK, VK_DELETE, VK_INSERT, VK_HOME, VK_END,
                                       VK_LEFT,   VK_RIGHT,  VK_UP,   VK_DOWN,   VK_PRIOR,  VK_NEXT};
  if (key.alt || (key.ctrl && key.shift)) return false;
  for (unsigned vk : kKeys)
    if (key.vk == static_cast<int>(vk)) return true;
  return false;
}

// "mouse move X Y", "mouse down|up left|right|middle X Y": an event for the
// window layer's capture loops, in pixels of the screen (headless, the Scene
// window's client area starts at its corner).
bool mouse_event(std::string_view rest, WndEvent& out) {
  const std::string_view action = take_word(rest);
  if (action == "move") {
    out.kind = WndEvent::Move;
  } else if (action == "down" || action == "up") {
    out.kind = action == "down" ? WndEvent::ButtonDown : WndEvent::ButtonUp;
    const std::string_view button = take_word(rest);
    if (button == "left") out.button = WndEvent::Left;
    else if (button == "right") out.button = WndEvent::Right;
    else if (button == "middle") out.button = WndEvent::Middle;
    else return false;
  } else {
    return false;
  }
  return to_int(take_word(rest), out.x) && to_int(take_word(rest), out.y) && rest.empty();
}

// "click X Y [ctrl] [shift] [alt]", "mclick X Y", "rclick X Y", "move X Y",
// "wheel X Y DELTA", "drag X1 Y1 X2 Y2": the mouse in the Scene window's
// client area, as a frame step.
bool scene_mouse_step(std::string_view kind, std::string_view rest, FrameStep& out) {
  out.kind = FrameStep::Mouse;
  if (kind == "click") out.mouse = FrameStep::Click;
  else if (kind == "mclick") out.mouse = FrameStep::MiddleClick;
  else if (kind == "rclick") out.mouse = FrameStep::RightClick;
  else if (kind == "move") out.mouse = FrameStep::Move;
  else if (kind == "wheel") out.mouse = FrameStep::Wheel;
  else if (kind == "drag") out.mouse = FrameStep::Drag;
  else return false;
  if (!to_int(take_word(rest), out.x) || !to_int(take_word(rest), out.y)) return false;
  if (out.mouse == FrameStep::Wheel) return to_int(take_word(rest), out.delta) && rest.empty();
  if (out.mouse == FrameStep::Drag) return to_int(take_word(rest), out.x2) && to_int(take_word(rest), out.y2) && rest.empty();
  while (!rest.empty()) {
    const std::string_view word = take_word(rest);
    if (word == "ctrl") out.key.ctrl = true;
    else if (word == "shift") out.key.shift = true;
    else if (word == "alt") out.key.alt = true;
    else return false;
  }
  return true;
}

// A dialog's "click ID left|right|middle" names a button; the Scene's gives
// two numbers.
bool is_scene_click(std::string_view rest) {
  take_word(rest);
  int n = 0;
  return to_int(take_word(rest), n);
}

using DialogStep = HeadlessUi::DialogStep;

// What a line reader made of a line: not its kind, taken, or refused.
enum class Read { not_mine, taken, refused };

Read taken_if(bool ok) { return ok ? Read::taken : Read::refused; }

// The answers to prompts, message boxes and the standard dialogs.
Read read_prompt_answer(HeadlessUi& ui, std::string_view kind, std::string_view rest) {
  int n = 0;
  if (kind == "box") {
    const bool ok = box_answer(rest, n);
    if (ok) ui.push_answers({n});
    return taken_if(ok);
  }
  if (kind == "button" || kind == "list") {
    bool ok = true;
    if (rest == "cancel") n = -1;
    else ok = to_int(rest, n) && n >= -1;
    if (ok && kind == "button") ui.push_button_choices({n});
    else if (ok) ui.push_list_choices({n});
    return taken_if(ok);
  }
  if (kind == "file") {
    std::string_view shown = rest;
    const std::string_view first = take_word(shown);
    // file check 431 1, file check 432 0, file press 201, file press 202: a
    // step on the next dialog's own controls (platform/ui/file_dialog_more.h);
    // check boxes 433..439 are a caller's own (append's switches).
    if (first == "check" || first == "press") {
      std::string_view words = shown;
      int control = 0, value = 0;
      if (to_int(take_word(words), control) &&
          (first == "check" ? control >= 431 && control <= 439 && to_int(words, value)
                            : (control == 201 || control == 202) && words.empty())) {
        ui.push_file_press(file_control_answer(control, value));
        return Read::taken;
      }
    }
    if (first == "grab") {
      if (shown.empty()) return Read::refused;
      ui.push_file_press(file_grab_answer(std::string(shown)));
      return Read::taken;
    }
    if (first == "press") {
      if (shown.empty()) return Read::refused;
      ui.push_file_press(utf8_to_cp1251(shown));
      return Read::taken;
    }
    bool ok = true;
    int index = 0;
    if (!rest.empty() && rest.front() == '#') {
      std::string_view number_word = take_word(rest);
      ok = to_int(number_word.substr(1), index) && index > 0 && !rest.empty();
    }
    if (ok) ui.push_file_choice(rest == "cancel" ? std::string() : utf8_to_cp1251(rest), index);
    return taken_if(ok);
  }
  if (kind == "input") {
    ui.push_text_answer(utf8_to_cp1251(rest));
    return Read::taken;
  }
  if (kind == "cancel") {
    if (rest == "input") ui.push_text_cancel();
    else if (rest == "file") ui.push_file_choice(std::string(), 0);
    else if (rest == "list") ui.push_list_choices({LIST_CANCELLED});
    else if (rest == "button") ui.push_button_choices({BOX_NOT_SHOWN});
    else return Read::refused;
    return Read::taken;
  }
  if (kind == "printer") {
    // "printer cancel", or words in any order: copies N, nocollate, pages A B, options, file PATH (last).
    PrintAnswer answer;
    bool ok = true;
    if (rest == "cancel") {
      answer.cancel = true;
    } else {
      while (ok && !rest.empty()) {
        const std::string_view word = take_word(rest);
        if (word == "copies") ok = to_int(take_word(rest), answer.copies) && answer.copies > 0;
        else if (word == "nocollate") answer.collate = false;
        else if (word == "pages") ok = to_int(take_word(rest), answer.from_page) && to_int(take_word(rest), answer.to_page);
        else if (word == "options") answer.options = true;
        else if (word == "file") {
          ok = !rest.empty();
          answer.file = utf8_to_cp1251(rest);
          rest = {};
        } else {
          ok = false;
        }
      }
    }
    if (ok) print_answer_push(std::move(answer));
    return taken_if(ok);
  }
  if (kind == "folder") {
    if (rest == "cancel") ui.push_folder_answer(std::nullopt);
    else if (!rest.empty()) ui.push_folder_answer(utf8_to_cp1251(rest));
    return taken_if(!rest.empty());
  }
  if (kind == "color") {
    bool ok = true;
    long color = -1;
    if (rest != "cancel") {
      unsigned rgb = 0;
      const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), rgb, 16);
      ok = rest.size() == 6 && ec == std::errc() && ptr == rest.data() + rest.size();
      color = static_cast<long>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }
    if (ok) ui.push_color_choice(color);
    return taken_if(ok);
  }
  return Read::not_mine;
}

// Steps for the main frame: menus, keys, typing, the clipboard, posted
// commands, grabs and the Scene's mouse. A grab after a "dialog" line, a
// key for a control and a click on a button are the dialog's.
Read read_frame_step(HeadlessUi& ui, std::string_view kind, std::string_view rest, bool in_dialog) {
  int n = 0;
  if (kind == "menu") {
    const bool ok = to_int(rest, n) && n >= 0;
    if (ok) ui.push_frame_step({FrameStep::Menu, n, {}, {}});
    return taken_if(ok);
  }
  if (kind == "popup") {
    const bool ok = to_int(rest, n) && n > 0;
    if (ok) {
      FrameStep step{FrameStep::Menu, n, {}, {}};
      step.popup_only = true;
      ui.push_frame_step(std::move(step));
    }
    return taken_if(ok);
  }
  if (kind == "key" && !dialog_key_step(rest)) {
    FrameStep step{FrameStep::Key, 0, {}, {}};
    const bool ok = key_chord_parse(rest, step.key) && rest.find_first_of(" \t") == std::string_view::npos;
    if (ok) ui.push_frame_step(std::move(step));
    return taken_if(ok);
  }
  if (kind == "type") {
    ui.push_frame_step({FrameStep::Type, 0, {}, utf8_to_cp1251(rest)});
    return Read::taken;
  }
  if (kind == "cmdkey") {
    FrameStep step{FrameStep::CmdKey, 0, {}, {}};
    const bool ok = key_chord_parse(rest, step.key) && command_window_key(step.key);
    if (ok) ui.push_frame_step(std::move(step));
    return taken_if(ok);
  }
  if (kind == "edit") {
    if (rest.rfind("type ", 0) == 0) {
      ui.push_frame_step({FrameStep::EditType, 0, {}, utf8_to_cp1251(rest.substr(5))});
      return Read::taken;
    }
    FrameStep step{FrameStep::EditKey, 0, {}, {}};
    const bool ok = rest.rfind("key ", 0) == 0 && key_chord_parse(rest.substr(4), step.key) &&
                    rest.substr(4).find_first_of(" \t") == std::string_view::npos;
    if (ok) ui.push_frame_step(std::move(step));
    return taken_if(ok);
  }
  if (kind == "clipboard") {
    ui.push_frame_step({FrameStep::Clipboard, 0, {}, utf8_to_cp1251(rest)});
    return Read::taken;
  }
  if (kind == "post") {
    const bool ok = to_int(rest, n);
    if (ok) ui.push_frame_step({FrameStep::Post, n, {}, {}});
    return taken_if(ok);
  }
  if (kind == "grab" && !in_dialog) {
    int what = 0;
    if (rest.rfind("scene ", 0) == 0) {
      what = FrameStep::kGrabScene;
      rest = rest.substr(6);
    } else if (rest.rfind("child ", 0) == 0) {
      what = FrameStep::kGrabChild;
      rest = rest.substr(6);
    }
    const bool ok = !rest.empty();
    if (ok) ui.push_frame_step({FrameStep::Grab, what, {}, std::string(rest)});
    return taken_if(ok);
  }
  if ((kind == "click" && is_scene_click(rest)) || kind == "mclick" || kind == "rclick" || kind == "move" ||
      kind == "wheel" || kind == "drag") {
    FrameStep step;
    const bool ok = scene_mouse_step(kind, rest, step);
    if (ok) ui.push_frame_step(std::move(step));
    return taken_if(ok);
  }
  if (kind == "mouse") {
    WndEvent event;
    const bool ok = mouse_event(rest, event);
    if (ok) headless_windows().queue_event(event);
    return taken_if(ok);
  }
  return Read::not_mine;
}

// One step of a dialog's script: its kind, control id and what it carries.
bool read_dialog_step(std::string_view kind, std::string_view rest, DialogStep& step) {
  bool ok = true;
  int id = 0;
  if (kind == "enter" || kind == "esc" || kind == "close" || kind == "help") {
    step.kind = kind == "enter"  ? DialogStep::Enter
                : kind == "esc"  ? DialogStep::Esc
                : kind == "help" ? DialogStep::Help
                                 : DialogStep::Close;
    ok = rest.empty();
  } else if (kind == "set") {
    step.kind = DialogStep::SetText;
    ok = to_int(take_word(rest), id);
    step.text = utf8_to_cp1251(rest);
  } else if (kind == "select") {
    // select ID N [N ...] | select ID none: a list of several rows takes them all.
    step.kind = DialogStep::Select;
    ok = to_int(take_word(rest), id) && !rest.empty();
    if (ok && rest == "none") {
      step.value = -1;
    } else {
      ok = ok && to_int(take_word(rest), step.value) && step.value >= 0;
      while (ok && !rest.empty()) {
        int row = 0;
        ok = to_int(take_word(rest), row) && row >= 0;
        step.more.push_back(row);
      }
    }
  } else if (kind == "check" || kind == "scroll") {
    step.kind = kind == "check" ? DialogStep::Check : DialogStep::Scroll;
    ok = to_int(take_word(rest), id) && to_int(rest, step.value);
  } else if (kind == "tick") {
    // tick ID ROW 0|1: a list view's row's check box cleared or checked.
    step.kind = DialogStep::Tick;
    int state = 0;
    ok = to_int(take_word(rest), id) && to_int(take_word(rest), step.value) && to_int(rest, state) &&
         step.value >= 0 && (state == 0 || state == 1);
    step.more = {state};
  } else if (kind == "dblclick") {
    step.kind = DialogStep::DoubleClick;
    ok = to_int(take_word(rest), id) && to_int(rest, step.value);
  } else if (kind == "command") {
    step.kind = DialogStep::Command;
    ok = to_int(rest, id) && id > 0;
  } else if (kind == "press" || kind == "focus") {
    step.kind = kind == "press" ? DialogStep::Press : DialogStep::Focus;
    ok = to_int(rest, id);
  } else if (kind == "grab") {
    step.kind = DialogStep::Grab;
    step.text = std::string(rest);
    ok = !rest.empty();
  } else if (kind == "key") {
    // key ID KEY: the control gets the focus and the key with its modifiers.
    step.kind = DialogStep::Key;
    KeyChord chord;
    ok = to_int(take_word(rest), id) && key_chord_parse(rest, chord) && chord.vk;
    step.value = chord.vk;
    step.modifiers = (chord.ctrl ? KEYMOD_CTRL : 0u) | (chord.shift ? KEYMOD_SHIFT : 0u) | (chord.alt ? KEYMOD_ALT : 0u);
  } else if (kind == "node") {
    // node ID TEXT|TEXT|...: a tree's node chosen by its path of texts.
    step.kind = DialogStep::ChooseNode;
    ok = to_int(take_word(rest), id) && !rest.empty();
    std::vector<std::string> parts(1);
    for (char c : utf8_to_cp1251(rest)) {
      if (c == '|') parts.emplace_back();
      else parts.back() += c;
    }
    step.path = std::move(parts);
  } else if (kind == "treestate") {
    // treestate ID ROW: the state image of a tree's shown row clicked.
    step.kind = DialogStep::TreeState;
    ok = to_int(take_word(rest), id) && to_int(rest, step.value) && step.value >= 0;
  } else if (kind == "treedrag") {
    // treedrag ID ROW ROW [ctrl]: a tree's shown row dragged onto another
    // shown row (Ctrl held: a copy), carried as a label-edit step
    // (platform/ui/tree_drag.h).
    step.kind = DialogStep::EditLabel;
    int target = 0;
    ok = to_int(take_word(rest), id) && to_int(take_word(rest), step.value) && step.value >= 0 &&
         to_int(take_word(rest), target) && target >= 0 && (rest.empty() || rest == "ctrl");
    step.more = {kTreeDragStepMark, target, rest == "ctrl" ? 1 : 0};
  } else if (kind == "treeedit" || kind == "rowedit") {
    // treeedit ID ROW TEXT: the label of a tree's shown row edited to the
    // rest of the line ('|' included; in double quotes, its blanks at the
    // ends kept too); TEXT esc cancels. rowedit: a list view's row's.
    step.kind = DialogStep::EditLabel;
    ok = to_int(take_word(rest), id) && to_int(take_word(rest), step.value) && step.value >= 0;
    if (rest == "esc") step.more = {1};
    else if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') step.text = utf8_to_cp1251(rest.substr(1, rest.size() - 2));
    else step.text = utf8_to_cp1251(rest);
  } else if (kind == "prop" || kind == "propbutton") {
    // prop ID CATEGORY|CAPTION|TEXT: a row of a control object set as the
    // user types or chooses it; propbutton ID CATEGORY|CAPTION: its button.
    step.kind = kind == "prop" ? DialogStep::SetRow : DialogStep::PressRow;
    ok = to_int(take_word(rest), id);
    std::vector<std::string> parts(1);
    for (char c : utf8_to_cp1251(rest)) {
      if (c == '|') parts.emplace_back();
      else parts.back() += c;
    }
    const std::size_t path = kind == "prop" ? parts.size() - 1 : parts.size();
    ok = ok && path >= 1 && (kind != "prop" || parts.size() >= 2);
    if (ok) {
      step.path.assign(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(path));
      if (kind == "prop") step.text = parts.back();
    }
  } else if (kind == "clickat") {
    // clickat X Y [left|right]: a mouse button at a point of the dialog's client area.
    step.kind = DialogStep::ClickAt;
    int x = 0, y = 0;
    ok = to_int(take_word(rest), x) && to_int(take_word(rest), y) && x >= 0 && y >= 0;
    step.value = rest.empty() || rest == "left" ? 0 : rest == "right" ? 1 : -1;
    ok = ok && step.value >= 0;
    step.more = {x, y};
  } else if (kind == "moveat") {
    // moveat X Y: the mouse moved to a point of the dialog's client area.
    step.kind = DialogStep::MoveAt;
    int x = 0, y = 0;
    ok = to_int(take_word(rest), x) && to_int(take_word(rest), y) && x >= 0 && y >= 0 && rest.empty();
    step.more = {x, y};
  } else if (kind == "gridclick" || kind == "gridrows") {
    // gridclick ID ROW COL: a click on a grid's cell; gridrows ID FIRST LAST:
    // those rows selected whole.
    step.kind = DialogStep::Grid;
    step.value = kind == "gridclick" ? TMPL_GRID_CLICK : TMPL_GRID_ROWS;
    int a = 0, b = 0;
    ok = to_int(take_word(rest), id) && to_int(take_word(rest), a) && to_int(rest, b) && a >= 0 && b >= 0;
    step.more = {a, b};
  } else if (kind == "gridtype") {
    // gridtype ID ROW COL enter|esc TEXT: the text typed into a grid's cell,
    // the edit ended with Enter or Escape.
    step.kind = DialogStep::Grid;
    step.value = TMPL_GRID_TYPE;
    int row = 0, col = 0;
    ok = to_int(take_word(rest), id) && to_int(take_word(rest), row) && to_int(take_word(rest), col) && row >= 0 &&
         col >= 0;
    const std::string_view end = take_word(rest);
    ok = ok && (end == "enter" || end == "esc");
    step.more = {row, col, end == "esc" ? 1 : 0};
    step.text = utf8_to_cp1251(rest);
  } else if (kind == "gridkey") {
    // gridkey ID KEY: a key on a grid.
    step.kind = DialogStep::Grid;
    step.value = TMPL_GRID_KEY;
    KeyChord chord;
    ok = to_int(take_word(rest), id) && key_chord_parse(rest, chord) && chord.vk;
    step.more = {static_cast<int>(chord.vk),
                 static_cast<int>((chord.ctrl ? KEYMOD_CTRL : 0u) | (chord.shift ? KEYMOD_SHIFT : 0u) |
                                  (chord.alt ? KEYMOD_ALT : 0u))};
  } else if (kind == "click") {
    // click ID right|middle|left: the mouse button on the control.
    step.kind = DialogStep::Click;
    ok = to_int(take_word(rest), id);
    step.value = rest == "left" ? 0 : rest == "right" ? 1 : rest == "middle" ? 2 : -1;
    ok = ok && step.value >= 0;
  } else {
    ok = false;
  }
  step.id = id;
  return ok;
}

}  // namespace

std::vector<int> HeadlessUi::load_answer_script(const std::string& utf8_text) {
  std::vector<int> refused;
  std::vector<DialogStep>* steps = nullptr;  // of the last "dialog" line
  std::size_t start = 0;
  for (int number = 1; start <= utf8_text.size(); ++number) {
    std::size_t end = utf8_text.find('\n', start);
    if (end == std::string::npos) end = utf8_text.size();
    std::string_view rest = trim_answer(std::string_view(utf8_text).substr(start, end - start));
    start = end + 1;
    if (rest.empty() || rest.front() == '#') continue;
    const std::string_view kind = take_word(rest);
    Read read = read_prompt_answer(*this, kind, rest);
    if (read == Read::not_mine) read = read_frame_step(*this, kind, rest, steps != nullptr);
    bool ok;
    if (read != Read::not_mine) {
      ok = read == Read::taken;
    } else if (kind == "dialog") {
      ok = rest.empty();
      if (ok) {
        dialog_steps_.emplace_back();
        steps = &dialog_steps_.back();
      }
    } else {
      DialogStep step;
      // A step belongs to the last dialog named before it; the other kinds
      // between them have queues of their own.
      ok = read_dialog_step(kind, rest, step) && steps;
      if (ok) steps->push_back(std::move(step));
    }
    if (!ok) refused.push_back(number);
  }
  return refused;
}

bool HeadlessUi::load_answer_file(const std::string& utf8_path) {
  const std::optional<std::string> text = read_file(utf8_path, 16u << 20);
  if (!text) {
    journal("answer file cannot be read: " + utf8_to_cp1251(utf8_path));
    return false;
  }
  for (int line : load_answer_script(*text))
    journal("answer file " + utf8_to_cp1251(utf8_path) + ", line " + std::to_string(line) + ": not understood");
  return true;
}

}  // namespace plat
