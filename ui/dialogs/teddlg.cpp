/*
 * Edits a text list in a multi-line edit and writes it back only on request. teddlg_run builds a
 * TedState on its stack and hands it to teddlg_proc as the context; the procedure passes start-up,
 * loading and saving on to open, load_file and save. put_lines turns a list into edit text and
 * take_lines turns the text back into a list. The changed flag links them: it decides whether save
 * rebuilds the caller's list and whether cancelling asks first. The caller's list is replaced in
 * save alone, so every other way out leaves it as it was.
 */
#include "ui/dialogs/teddlg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/prompt_table.h"
#include "core/settings/opt.h"
#include "core/text/ftype.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "frame/panels/menu_tree.h"
#include "frame/panels/resources.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/files/filedlg.h"

namespace {

constexpr int kEdit = 1000;
enum : int {
  kClear = 1400, kOpen = 1401, kOpenDos = 1402, kUndo = 1403, kCut = 1404, kCopy = 1405, kPaste = 1406,
  kDelete = 1407, kSelectAll = 1408, kHelp = 1409, kClose = 1410, kSave = 1411,
};
constexpr int kTextKind = 23;  // ".txt"
constexpr const char* kRectKeys[4] = {"TedDlg.Left", "TedDlg.Top", "TedDlg.Right", "TedDlg.Bottom"};

struct TedState {
  // Set by put_lines and used up by the next EN_SETFOCUS, which puts the caret at the start of the
  // text.
  bool first_focus = false;
  // True while put_lines fills the edit, so that an EN_CHANGE arriving meanwhile is not taken for
  // the user's edit.
  bool loading = false;
  bool overflow = false;
  bool changed = false;  // the edit differs from what it was given
  int flags = 0;
  const char* title = nullptr;
  int min_width = 0, min_height = 0;
  int char_height = 0;
  TXT_LIST* list = nullptr;
};

// The last text file opened, while the program runs.
std::string g_last_text_file;

// Copies the menu tree level by level, calling itself for popups; a null menu gives an empty
// vector.
std::vector<plat::UiMenuItem> menu_items(HMENU menu) {
  std::vector<plat::UiMenuItem> items;
  for (int n = 0; menu && n < menu_item_count(menu); ++n) {
    const MENU_NODE* node = menu_item_at(menu, n);
    if (node->state & MF_SEPARATOR) {
      items.push_back({0, {}, true, false, false});
      continue;
    }
    // "Text|tip\tkeys": the menu shows the text and the keys.
    std::string text = node->text.substr(0, node->text.find('|'));
    // Cutting at '|' also loses the keys behind the tip, so they are put back: "Open|Loads a
    // file\tCtrl+O" becomes "Open\tCtrl+O". A text without '|' still has its tab, and the second
    // test keeps the keys from being added twice.
    if (const std::size_t tab = node->text.find('\t'); tab != std::string::npos && text.find('\t') == std::string::npos)
      text += node->text.substr(tab);
    plat::UiMenuItem item{node->id, text, false, (node->state & MF_GRAYED) != 0, false};
    if (node->popup) item.submenu = menu_items(node->popup.get());
    items.push_back(std::move(item));
  }
  return items;
}

bool read_only(const TedState& s) { return (s.flags & TEDDLG_READ_ONLY) != 0; }

// The list's lines into the edit, joined by CR LF. When they cannot be joined
// the user chooses to load what fits line by line or to give up: false then.
bool put_lines(plat::TmplDialog& d, TedState& s, const TXT_LIST* list) {
  s.loading = true;
  std::int32_t size = 0;
  char* joined = txtlist_join_lines(list, &size);
  bool ok = true;
  // A null result counts as a failed join only when the list has lines; for an empty list it just
  // means an empty edit.
  if (joined || txtlist_count(list) == 0) {
    d.set_text(kEdit, joined ? joined : "");
  } else {
    static const std::int32_t kAnswers[] = {17105, 17106, 17548, IDLIST_END};
    std::int16_t chosen = -1;
    const std::string caption = txt_load(15680), text = txt_load(16201);
    // Giving up takes both a result of 1 and a chosen value of 1; every other outcome goes on to
    // load line by line.
    if (zwarn_ask(d.handle(), caption.c_str(), text.c_str(), kAnswers, 0, 1, 2, 12004, &chosen) == 1 && chosen == 1) {
      ok = false;
    } else {
      std::string lines;
      char line[TXTLIST_LINE_MAX + 1];
      // List entries are numbered from 1.
      for (std::int32_t n = 1; n <= txtlist_count(list) && s.loading; ++n) {
        txtlist_get_entry(list, n, line, nullptr);
        lines += (n > 1 ? "\r\n" : "") + std::string(line);
      }
      d.set_text(kEdit, lines.c_str());
    }
  }
  if (joined) VFree(joined);
  s.loading = false;
  s.first_focus = true;
  return ok;
}

// The edit's lines as a new list: lines end at CR LF, LF or CR; trailing empty lines are dropped.
bool take_lines(plat::TmplDialog& d, TXT_LIST* out) {
  if (!txtlist_init(out, 0)) return false;
  const std::string text = d.text(kEdit);
  // Starting with one empty line keeps lines.back() valid from the first character. "a\r\n\nb"
  // gives "a", "" and "b", while an empty edit gives no lines once the trailing empty ones are
  // dropped.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // The LF of a CR LF pair is skipped here, otherwise each such line end would add an empty
      // line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines)
    if (!txtlist_add(out, line.c_str())) break;
  return true;
}

// Stores the four edges under the keys that open reads back the next time.
void remember_rect(plat::TmplDialog& d) {
  const plat::UiRect r = plat::ui().window_rect(d.handle());
  const int v[4] = {r.left, r.top, r.right, r.bottom};
  for (int i = 0; i < 4; ++i) opt_set_int(kRectKeys[i], v[i]);
}

// The rectangle is read before end, while the window is still there to measure. Where open and
// load_file call end directly, the remembered place stays unchanged.
void finish(plat::TmplDialog& d, int code) {
  remember_rect(d);
  d.end(code);
}

// With nothing changed, or when read-only, the list is left alone and the dialog still ends with
// 1.
void save(plat::TmplDialog& d, TedState& s) {
  if (!read_only(s) && s.list && s.changed) {
    TXT_LIST fresh{};
    // The new list is built apart from the old one, so when it cannot be set up the caller keeps
    // the old lines and gets 0.
    if (!take_lines(d, &fresh)) {
      msg_show(13012, nullptr, 0);
      finish(d, 0);
      return;
    }
    // The old lines must go before the assignment, which overwrites the only record of them.
    // Afterwards the caller's struct holds the new lines, so fresh is not freed here.
    txtlist_free(s.list);
    *s.list = fresh;
    s.list->flag = 1;
  }
  finish(d, 1);
}

void load_file(plat::TmplDialog& d, TedState& s, bool dos) {
  char path[PATH_BUFFER_SIZE] = "";
  // The last file's path is what the file dialog starts from; it is empty until a file has been
  // read.
  std::snprintf(path, sizeof path, "%s", g_last_text_file.c_str());
  const std::string kind = std::string("*") + ftype_ext(kTextKind);
  if (!file_dialog_filtered_ex(kind.c_str(), path, prompt_text_by_id(16181)->text, 0, d.handle())) return;
  TXT_LIST lines{};
  if (!txtlist_init(&lines, 0)) {
    msg_show(13012, nullptr, 0);
    return;
  }
  BFS stream{};
  int limit = 1;
  const bool opened = bfs_open(&stream, path, 1) != 0;
  const bool read = opened && txtlist_read(&stream, &lines, dos ? 1 : 0, &limit);
  if (opened) bfs_close(&stream);
  // A file that cannot be opened or read leaves both the edit and the remembered path as they
  // were.
  if (!read) {
    txtlist_free(&lines);
    return;
  }
  g_last_text_file = path;
  // If the user gives up here the whole dialog ends with 0, not just the loading.
  if (!put_lines(d, s, &lines)) {
    txtlist_free(&lines);
    d.end(0);
    return;
  }
  txtlist_free(&lines);
  d.edit_select(kEdit, 0, 0);
  // put_lines ran with loading set, so EN_CHANGE did not mark the new text; without this line save
  // would keep the old list.
  s.changed = true;
  d.set_focus(kEdit);
}

void open(plat::TmplDialog& d, TedState& s) {
  d.set_caption(s.title ? s.title : "");
  int cw = 0, ch = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "9", &cw, &ch);
  if (read_only(s)) {
    d.remove_menu_bar();
    d.edit_set_read_only(kEdit, true);
  } else if (HMENU menu = menu_load(res_language_module(), "Ted_Dlg")) {
    d.set_menu_bar(menu_items(menu));
    menu_destroy(menu);
  }
  d.set_font(kEdit, plat::ui().dialog_font());
  if ((s.flags & TEDDLG_FILL) && s.list && !put_lines(d, s, s.list)) {
    d.end(0);
    return;
  }
  // Filling the edit is no change by the user, so the flag starts clear whatever happened above.
  s.changed = false;
  const int longest = s.list ? s.list->max_len : 0;
  // The longest line's character count times the width of a "9", at least 200, plus 4: 80
  // characters of 7 pixels give 564. On a display 1080 high the height is then min(564, 540) =
  // 540.
  const int side = std::max(longest * cw, 200) + 4;
  const plat::DisplayCaps caps = plat::ui().display_caps();
  const int width = side, height = std::min(side, caps.height / 2);
  int kept[4];
  for (int i = 0; i < 4; ++i) kept[i] = opt_get_int(kRectKeys[i], 0);
  // A remembered rectangle is used only when it has a positive width and height. Four zeros, the
  // defaults asked for above, fail the test and lead to the computed size, centred.
  if (kept[0] < kept[2] && kept[1] < kept[3]) {
    plat::ui().window_move(d.handle(), {kept[0], kept[1], kept[2], kept[3]});
    d.move(0, {0, 0, kept[2] - kept[0], kept[3] - kept[1]});
  } else {
    d.move(0, {0, 0, width, height});
    const plat::UiRect r = plat::ui().window_rect(d.handle());
    plat::ui().window_move(d.handle(), {r.left, r.top, r.left + width, r.top + height});
    wnd_center_on_desktop(d.handle());
  }
}

// Cut, copy and delete need a selection that is not empty; paste needs text on the clipboard.
void grey_edit_menu(plat::TmplDialog& d) {
  int a = 0, b = 0;
  d.edit_selection(kEdit, &a, &b);
  for (const int id : {kCut, kCopy, kDelete}) d.menu_enable(id, a != b);
  d.menu_enable(kPaste, !plat::ui().clipboard_text().empty());
}

}  // namespace

std::intptr_t teddlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void* context) {
  auto& s = *static_cast<TedState*>(context);
  switch (message) {
    // teddlg_run sets both limits before the dialog is started, so they are valid whenever this
    // message comes.
    case plat::WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      mm->min_width = s.min_width;
      mm->min_height = s.min_height;
      return 1;
    }
    case plat::WM_INITDIALOG: open(d, s); return 0;
    case plat::WM_SIZE: {
      // The width is in the low 16 bits and the height in the next 16: 0x012C0190 is 400 by 300,
      // and the edit then reaches from 2,2 to 398,298.
      const int w = static_cast<int>(lparam & 0xFFFF), h = static_cast<int>((lparam >> 16) & 0xFFFF);
      d.move(kEdit, {2, 2, std::max(w - 2, 2), std::max(h - 2, 2)});
      return 1;
    }
    case plat::WM_INITMENUPOPUP:
      // The items are brought up to date when the popup opens. A read-only dialog is left out
      // because open removed its menu bar.
      if (wparam == 1 && !read_only(s)) grey_edit_menu(d);
      return 1;
    case plat::WM_COMMAND: break;
    default: return 0;
  }
  const int id = static_cast<int>(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == kEdit) {
    // This happens once per filling; later focus changes keep the user's selection.
    if (code == plat::EN_SETFOCUS && s.first_focus) {
      s.first_focus = false;
      d.edit_select(kEdit, 0, 0);
    } else if (code == plat::EN_CHANGE && !s.loading) {
      s.changed = true;
    }
    return 1;
  }
  using Op = plat::TmplDialog::EditOp;
  switch (id) {
    case kClear:
      d.set_text(kEdit, "");
      // Set here directly, so emptying counts as a change without relying on a notification from
      // the edit.
      s.changed = true;
      break;
    case kOpen:
    case kOpenDos: load_file(d, s, id == kOpenDos); break;
    case kUndo: d.edit_op(kEdit, Op::Undo); break;
    case kCut: d.edit_op(kEdit, Op::Cut); break;
    case kCopy: d.edit_op(kEdit, Op::Copy); break;
    case kPaste: d.edit_op(kEdit, Op::Paste); break;
    case kDelete: d.edit_op(kEdit, Op::Clear); break;
    case kSelectAll: d.edit_op(kEdit, Op::SelectAll); break;
    case kHelp: help_show_topic(12015); break;
    case kClose: finish(d, read_only(s) ? 1 : 0); break;
    case kSave: save(d, s); break;
    case plat::IDCANCEL:
      if (!read_only(s) && s.list && s.changed) {
        // Answer 0 saves, 1 drops the edits, and any other keeps the dialog open.
        switch (zwarn_ask_default(d.handle())) {
          case 0: save(d, s); break;
          case 1: finish(d, 0); break;
          default: break;
        }
      } else {
        finish(d, read_only(s) ? 1 : 0);
      }
      break;
    default: return 0;
  }
  return 1;
}

int teddlg_run(const char* title, int flags, plat::WindowHandle owner, TXT_LIST* list) {
  TedState s;
  s.title = title;
  s.flags = flags;
  s.list = list;
  int cw = 0, ch = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "9", &cw, &ch);
  s.char_height = ch;
  s.min_width = 200 + 4;
  // Room for three lines: with a character height of 13 the minimum is 43.
  s.min_height = 3 * ch + 4;
  const int r = dlg_run_template("Ted_Dlg", owner, &teddlg_proc, &s, 1);
  // Zero and negative results both become 0, so the caller cannot tell a cancelled dialog from one
  // that failed to run.
  return r > 0 ? 1 : 0;
}
