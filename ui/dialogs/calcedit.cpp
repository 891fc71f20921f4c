/*
 * Turns plain edit controls into number fields that accept expressions. A setter gives the control
 * a record and a hook, rounds the value to the field's step and remembers the text it displays;
 * reading compares the control with that text and evaluates only what has changed. Evaluation runs
 * silently when the focus leaves, on F11 or on a middle click, and with messages if a caller of
 * dlg_get_double asks for them. Evaluated texts go into one history shared by the fields, which
 * the keyboard or a list dialog can bring back. The record lives until the control's WM_DESTROY.
 */
#include "ui/dialogs/calcedit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/help.h"
#include "frame/panels/panel_store.h"
#include "geom/kernel/lines.h"
#include "input/numtext.h"
#include "lang/lang_api.h"
#include "ui/dialogs/calcfield.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

// Entries fill from index 0, oldest first, and an empty text marks the end. Adding, stepping and
// the list dialog rely on there being no gaps.
CALC_HISTORY calc_history;

namespace {

constexpr int kParsedMax = 78;  // the characters an expression may have
enum : unsigned { VK_UP = 0x26, VK_DOWN = 0x28, VK_F11 = 0x7A };

plat::CursorHandle g_cursor_before = nullptr;  // while a number field has the focus
// This flag, not the handle, tells whether a cursor is saved, so a null handle can be saved and
// put back too.
bool g_cursor_shown = false;

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Multi-line edits are left out, and so are ES_NUMBER ones, which accept only typed digits and so
// no expression. A null dialog gives false.
bool is_plain_edit(plat::TmplDialog* d, int id) {
  plat::TmplControl c;
  return d && d->control(id, c) && c.cls == plat::TmplClass::Edit && !(c.style & (plat::ES_MULTILINE | plat::ES_NUMBER));
}

bool read_only(plat::TmplDialog* d, int id) {
  plat::TmplControl c;
  return d->control(id, c) && (c.style & plat::ES_READONLY);
}

// The field's text as the program last showed it: anything else was typed.
bool modified(const CALC_FIELD& f) {
  return f.modified || f.dialog->text(f.id) != f.shown;
}

// The remembered copy must be what was put in the control, since modified() compares the two;
// clearing the flag makes the value count as up to date.
void show(CALC_FIELD& f) {
  char text[TEXT_NUMBER_SIZE] = "";
  if (f.has_value) calc_format_value(f.value, f.step, text);
  f.dialog->set_text(f.id, text);
  std::snprintf(f.shown, sizeof f.shown, "%s", text);
  f.modified = 0;
}

// Reads the field: 1 with its value; 0 with *empty 1 for an empty field, 0
// for one that holds no valid number (its text kept).
int parse(CALC_FIELD& f, int* empty, bool quiet) {
  if (empty) *empty = 0;
  // An untouched field returns its stored double, not a value read back from text with limited
  // decimals. A field without a value goes on even when unchanged, so an invalid text is evaluated
  // again on each read.
  if (!modified(f) && f.has_value) return 1;
  const std::string raw = f.dialog->text(f.id);
  const std::string text = trimmed(raw);
  // Cleared before the checks below, so a failed read leaves no earlier value behind.
  f.has_value = 0, f.value = 0;
  if (text.empty()) {
    if (empty) *empty = 1;
    return 0;
  }
  // Counts the untrimmed text, so surrounding blanks use up the limit as well.
  if (raw.size() > std::size_t(kParsedMax)) {
    plat::ui().beep(0);
    return 0;
  }
  // Stored before evaluation, so an expression that fails can still be recalled and corrected.
  calc_history_add(text.c_str(), CALC_KIND_REAL);
  double v = 0;
  if (!app_seams.mac_eval_number_arg || !app_seams.mac_eval_number_arg(text.c_str(), &v, quiet ? 1 : 0)) return 0;
  f.value = num_round_to_step(v, f.step), f.has_value = 1;
  // Replaces the expression with its rounded result: a field holding "2+3" then displays the
  // result, and the next read returns at once.
  show(f);
  return 1;
}

// The message service in boxes (report) or silent for one evaluation, as it
// was on every way out.
class MessageMode {
 public:
  explicit MessageMode(bool report) : force_(msg_state.msg_force_box), mute_(msg_state.msg_mute) {
    if (report) msg_state.msg_force_box = 1;
    else msg_state.msg_mute = 1;
  }
  ~MessageMode() { msg_state.msg_force_box = force_, msg_state.msg_mute = mute_; }
  MessageMode(const MessageMode&) = delete;
  MessageMode& operator=(const MessageMode&) = delete;

 private:
  std::int32_t force_, mute_;
};

void silent_check(CALC_FIELD& f) {
  const MessageMode silent(false);
  // An empty field is accepted in silence; a text that does not evaluate only beeps and stays for
  // correction.
  if (!parse(f, nullptr, true) && !trimmed(f.dialog->text(f.id)).empty()) plat::ui().beep(0);
}

void put_entry(plat::TmplDialog* d, int id) {
  d->set_text(id, calc_history.entries[calc_history.cursor].text);
  // The flag forces an evaluation even if the recalled text equals the one last displayed.
  if (CALC_FIELD* f = calc_field_find(d, id)) f->modified = 1;
}

std::intptr_t calc_edit_wndproc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  // The context carries the record's handle instead of its address, so every message looks the
  // record up afresh and is ignored when there is none for this dialog.
  const auto handle = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(context));
  CALC_FIELD* f = calc_field_at(handle);
  if (!f || f->dialog != &d) return 0;
  const int id = f->id;
  switch (message) {
    case plat::WM_SETFOCUS:
      if (!g_cursor_shown) {
        g_cursor_before = plat::ui().set_cursor(calc_cursor());
        g_cursor_shown = true;
      }
      return 0;
    case plat::WM_KILLFOCUS:
      if (g_cursor_shown) {
        plat::ui().set_cursor(g_cursor_before);
        g_cursor_shown = false;
      }
      silent_check(*f);
      return 0;
    case plat::WM_KEYDOWN:
      if ((lparam & plat::KEYMOD_CTRL) && (wparam == VK_UP || wparam == VK_DOWN)) {
        if (wparam == VK_UP) calc_history_prev_to_field(&d, id);
        else calc_history_next_to_field(&d, id);
        return 1;
      }
      if (wparam == VK_F11) {
        silent_check(*f);
        return 1;
      }
      return 0;
    case plat::WM_RBUTTONDOWN: {
      if (read_only(&d, id)) return 0;
      const int chosen = calc_history_run(d.handle());
      // Looked up again because the field may have gone while the history dialog was running. The
      // chosen entry becomes the cursor, so Ctrl+Up and Ctrl+Down continue from there.
      if (chosen >= 0 && (f = calc_field_at(handle)) != nullptr) {
        calc_history.cursor = chosen;
        put_entry(&d, id);
        d.set_focus(id);
      }
      return 1;
    }
    case plat::WM_MBUTTONDOWN:
      silent_check(*f);
      return 1;
    case plat::WM_DESTROY:
      // A field destroyed while it has the focus still has to give the previous cursor back.
      if (g_cursor_shown && d.focus() == id) {
        plat::ui().set_cursor(g_cursor_before);
        g_cursor_shown = false;
      }
      // Unhooked before the record is freed, so the hook is not left holding a dead handle.
      d.set_hook(id, nullptr, nullptr);
      calc_field_free(handle);
      return 0;
    default: return 0;
  }
}

// The field's record, made (and the control subclassed) on first use.
CALC_FIELD* make_field(plat::TmplDialog* d, int id) {
  if (!is_plain_edit(d, id)) return nullptr;
  // An existing record is reused, so step and value can be set in separate calls without a second
  // hook.
  if (CALC_FIELD* f = calc_field_find(d, id)) return f;
  std::int32_t handle = 0;
  CALC_FIELD* f = calc_field_add(d, id, CALC_FIELD_EDIT, &handle);
  if (!f) return nullptr;
  d->set_hook(id, &calc_edit_wndproc, reinterpret_cast<void*>(static_cast<std::intptr_t>(handle)));
  return f;
}

// A null step keeps the field's present one, whereas a null value empties the field. The step is
// stored first because the value is rounded to it.
int set_field(plat::TmplDialog* d, int id, const double* step, const double* value) {
  CALC_FIELD* f = make_field(d, id);
  if (!f) return 0;
  if (step) f->step = *step;
  if (value) f->value = num_round_to_step(*value, f->step), f->has_value = 1;
  else f->value = 0, f->has_value = 0;
  show(*f);
  return 1;
}

}  // namespace

int calc_history_add(const char* text, int kind) {
  if (!text || !*text) return 0;
  char cut[CALC_HISTORY_TEXT];
  // Shortened before the search, so a long text is compared in the form in which it would be
  // stored; uncut, it would never equal its own entry.
  std::snprintf(cut, sizeof cut, "%s", text);
  int free_entry = CALC_HISTORY_SIZE;
  for (int i = 0; i < CALC_HISTORY_SIZE; ++i) {
    if (!calc_history.entries[i].text[0]) {
      free_entry = i;
      break;
    }
    // A repeated text changes neither the order nor the cursor, whatever its kind.
    if (std::strcmp(calc_history.entries[i].text, cut) == 0) return 0;
  }
  if (free_entry == CALC_HISTORY_SIZE) {
    // When full, the oldest entry is dropped and the rest move down one place, leaving the last
    // slot for the new text.
    std::memmove(&calc_history.entries[0], &calc_history.entries[1],
                 sizeof(CALC_HISTORY_ENTRY) * (CALC_HISTORY_SIZE - 1));
    free_entry = CALC_HISTORY_SIZE - 1;
  }
  CALC_HISTORY_ENTRY& e = calc_history.entries[free_entry];
  e.kind = kind;
  std::memcpy(e.text, cut, sizeof cut);
  calc_history.cursor = free_entry;
  return 1;
}

// Also puts the cursor back to 0, where the next text will be stored.
void calc_history_clear() { std::memset(&calc_history, 0, sizeof calc_history); }

int calc_history_prev_to_field(plat::TmplDialog* dialog, int id) {
  if (calc_history.cursor <= 0) return 0;
  --calc_history.cursor;
  if (!calc_history.entries[calc_history.cursor].text[0]) return 0;
  put_entry(dialog, id);
  return 1;
}

int calc_history_next_to_field(plat::TmplDialog* dialog, int id) {
  if (calc_history.cursor >= CALC_HISTORY_SIZE - 1) return 0;
  ++calc_history.cursor;
  if (!calc_history.entries[calc_history.cursor].text[0]) {
    // Steps back from the empty slot, so the cursor stays on the newest entry.
    --calc_history.cursor;
    return 0;
  }
  put_entry(dialog, id);
  return 1;
}

std::intptr_t calc_history_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                    void*) {
  constexpr int kLabel = 301, kList = 401, kClear = 201, kHelp = 80;
  switch (message) {
    case plat::WM_INITDIALOG: {
      for (int id : {kLabel, kList, kClear, int(plat::IDOK), int(plat::IDCANCEL), kHelp})
        d.set_font(id, plat::ui().dialog_font());
      wnd_center_on_desktop(d.handle());
      d.list_reset(kList);
      int newest = -1;
      for (const CALC_HISTORY_ENTRY& e : calc_history.entries)
        if (e.text[0]) newest = d.list_add(kList, e.text);
      d.list_select(kList, newest);
      return 1;
    }
    case plat::WM_CLOSE:
      d.end(-1);
      return 1;
    case plat::WM_COMMAND: {
      const unsigned id = plat::lo_word(wparam), code = plat::hi_word(wparam);
      // The dialog's result is the selected position, or -1 when closed or cancelled; clearing
      // leaves the dialog open.
      if (id == unsigned(plat::IDOK) || (id == unsigned(kList) && code == plat::LBN_DBLCLK)) d.end(d.list_selection(kList));
      else if (id == unsigned(plat::IDCANCEL)) d.end(-1);
      else if (id == unsigned(kClear) && code == plat::BN_CLICKED) calc_history_clear(), d.list_reset(kList);
      else if (id == unsigned(kHelp) && code == plat::BN_CLICKED) help_show_topic(12105);
      return 1;
    }
    default: return 0;
  }
}

int calc_history_run(plat::WindowHandle parent) {
  const int chosen = dlg_run_template("HISTORYCALC", parent, &calc_history_dlg_proc, nullptr, 1);
  // Lets through only the index of a filled entry, so callers can use the result directly;
  // anything else becomes -1.
  return chosen >= 0 && chosen < CALC_HISTORY_SIZE && calc_history.entries[chosen].text[0] ? chosen : -1;
}

int dlg_make_calc(int id, plat::TmplDialog* dialog, const double* step, const double* value) {
  return set_field(dialog, id, step, value);
}

int dlg_set_doubles(plat::TmplDialog* dialog, int id, double step, double value) {
  return set_field(dialog, id, &step, &value);
}

// Passes no value, so the field is emptied; set the value afterwards or use dlg_set_doubles.
int dlg_set_step(plat::TmplDialog* dialog, int id, double step) { return set_field(dialog, id, &step, nullptr); }

int dlg_set_double(plat::TmplDialog* dialog, int id, double value) { return set_field(dialog, id, nullptr, &value); }

int dlg_set_int(plat::TmplDialog* dialog, int id, int value) {
  // Overwrites the field's step with -1, while dlg_set_int_plain leaves the step as it is.
  const double step = -1, v = value;
  return set_field(dialog, id, &step, &v);
}

int dlg_set_int_plain(plat::TmplDialog* dialog, int id, int value) {
  const double v = value;
  return set_field(dialog, id, nullptr, &v);
}

int dlg_get_double(plat::TmplDialog* dialog, int id, double* out, int report, int focus, int* empty) {
  CALC_FIELD temporary{};
  CALC_FIELD* f = dialog ? calc_field_find(dialog, id) : nullptr;
  if (!f && is_plain_edit(dialog, id)) {
    // A control that was never set up is read through a record on the stack, without a hook.
    // Marking it modified makes parse read the control.
    temporary.dialog = dialog, temporary.id = id, temporary.modified = 1;
    f = &temporary;
  }
  if (!f || f->kind != CALC_FIELD_EDIT) {
    if (report) msg_show_boxed(13004, nullptr, 0);
    return 0;
  }
  int was_empty = 0;
  int ok = 0;
  {
    // The inner block ends the mode before the messages below, so they appear under the caller's
    // own settings.
    const MessageMode mode(report != 0);
    ok = parse(*f, &was_empty, report == 0);
  }
  if (ok) {
    if (out) *out = f->value;
    return 1;
  }
  if (report && was_empty && !empty) msg_show_boxed(13408, nullptr, 0);
  // Passing empty tells that a blank field is acceptable: it then gives no message and takes no
  // focus, though the result is still 0. On success *empty is not written, so callers should
  // initialise it.
  if (empty) *empty = was_empty;
  if (focus && !(was_empty && empty)) dialog->set_focus(id);
  return 0;
}

int dlg_get_int(plat::TmplDialog* dialog, int id, int* out, int report, int focus, int* empty) {
  double v = 0;
  if (!dlg_get_double(dialog, id, &v, report, focus, empty)) return 0;
  // The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; the value has to fit an
  // int.
  if (out) *out = static_cast<int>(v);
  return 1;
}

int calc_decimals_for_step(double step) {
  const int standard = num_length_decimals;
  if (step <= 0 || step >= 1) return standard;
  // A step of 0.001 gives 3 decimals and 0.0005 gives 4 (3.3 rounded up), but never fewer than the
  // standard number. The 1e-9 stops a logarithm a hair above 3 from becoming 4.
  return std::max(standard, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

void calc_format_value(double value, double step, char* out) {
  text_format_number_trim(value, 0, calc_decimals_for_step(step), 1, 0, out);
}

plat::CursorHandle calc_cursor() {
  static const void* made_from = nullptr;
  static plat::CursorHandle cursor = nullptr;
  auto fn = reinterpret_cast<LangResourceFn>(txt_lang_symbol(LANG_RESOURCE));
  const void* data = nullptr;
  int length = 0;
  if (!fn || !fn("CalcCur", LANG_RES_CURSOR, &data, &length) || length <= 4) return nullptr;
  // The cursor is kept as long as the resource stays at the same address and is made anew when
  // another one is delivered.
  if (data != made_from) {
    const auto* b = static_cast<const unsigned char*>(data);
    // The resource begins with the hot spot, x then y, as 16-bit words with the low byte first:
    // bytes 16 and 1 give 272. The image follows, so a length of 4 or less holds none.
    const int x = b[0] | b[1] << 8, y = b[2] | b[3] << 8;
    cursor = plat::ui().create_cursor(b + 4, length - 4, x, y);
    made_from = data;
  }
  return cursor;
}
