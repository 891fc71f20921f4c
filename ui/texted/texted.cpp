/*
 * Runs the text editor's MDI child windows: it creates, loads, saves, reloads and closes documents
 * and links them to the frame's menus, status bar and scripted input. Open documents live in
 * g_docs, and handlers find theirs from a window handle through texted_doc_of. Commands enter at
 * texted_command, which does the file work itself and passes the rest to the view as WM_COMMAND;
 * view_proc hands messages to the document's VMDI_EDITOR. The editor reports back through its
 * overrides, which redraw the status bar, retitle the window or raise g_states_changed.
 * texted_install sets the hooks through which the frame calls in.
 */
#include "ui/texted/texted.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/msg/kerr.h"
#include "core/msg/lang_text.h"
#include "core/msg/prompt_table.h"
#include "core/text/ftype.h"
#include "frame/bars/status_bar.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/panel_registry.h"
#include "frame/report_preview.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "frame/window/window_seams.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd_scrollbar.h"
#include "ui/files/filedlg.h"
#include "ui/texted/edit_view.h"

namespace {

constexpr int kTextKind = 23;  // ".txt"
constexpr const char* kKindClass = "TextEditorMDI";
constexpr const char* kViewClass = "TextEditorView";
constexpr const char* kPaneClass = "TextEditorPane";
constexpr int kPaneVBarId = 1, kPaneHBarId = 2;
constexpr std::uint16_t kDisabled = 512;

// Held by pointer so that a TEXT_DOC keeps its address when the vector grows: window creation data
// and each VMDI_EDITOR carry raw pointers to it.
std::vector<std::unique_ptr<TEXT_DOC>> g_docs;
// An editor's command states changed during a message: the frame's menu and panels follow after it.
bool g_states_changed = false;
// A bit mask built in view_proc from bits 0 to 4; the start value matches no such mask, so the
// first reported change refreshes the menu and panels.
unsigned g_states_shown = ~0u;  // the command states the menu and panels last showed
int (*g_next_command)(plat::WindowHandle, std::uint32_t) = nullptr;
int (*g_next_state)(int, std::int32_t, std::uint16_t*, std::intptr_t, std::intptr_t) = nullptr;

std::string text_of(int id) { return txt_load(id); }

int ask(const std::string& text, int caption, unsigned flags) {
  return plat::ui().message_box(nullptr, text.c_str(), text_of(caption).c_str(), flags);
}

void show_error(int text) {
  ask(text_of(text), 6063, plat::MB_OK | plat::MB_ICONERROR);
  err_reset_current();
}

// The active child's kind becomes current unless the host made it so already
// (the toolkit's host does on activation; the headless one never does).
void make_kind_current() {
  const plat::WindowHandle child = frame_host().active_child();
  const std::int32_t kind = child ? kind_of_window(child) : 0;
  if (kind && kind != frame_state.kind_active) kind_activate(child, nullptr, child);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string full_path(const char* name) {
  char full[PATH_BUFFER_SIZE + 40] = "";
  return path_full(name, full) ? std::string(full) : std::string(name);
}

void set_title(TEXT_DOC* d) {
  if (d->doc && d->doc->window) doc_set_title(d->doc, d->editor && d->editor->modified);
}

// Documents whose window the frame closed on its own are forgotten.
void prune() {
  // The cleanup follows forget but without request_close, as these windows are already gone from
  // the frame's children.
  const std::vector<plat::WindowHandle> live = frame_host().children();
  std::erase_if(g_docs, [&live](const std::unique_ptr<TEXT_DOC>& d) {
    if (d->doc && d->doc->window && std::find(live.begin(), live.end(), d->doc->window) != live.end()) return false;
    d->editor.reset();
    if (d->pane) plat::wnd_destroy(d->pane);
    doc_close(d->doc);
    return true;
  });
}

// The order matters. The editor goes first, so that messages sent while the windows are destroyed
// find no editor and are ignored, and a close query for this child gets 1 from texted_query_close
// instead of a second question. The handles are nulled so that texted_doc_of cannot match a dead
// window. The erase frees the TEXT_DOC, so the caller must not use d afterwards.
void forget(TEXT_DOC* d) {
  d->editor.reset();
  if (d->pane) plat::wnd_destroy(d->pane);
  d->pane = d->view = d->vbar = d->hbar = nullptr;
  if (d->doc && d->doc->window) frame_host().request_close(d->doc->window);
  doc_close(d->doc);
  std::erase_if(g_docs, [d](const std::unique_ptr<TEXT_DOC>& p) { return p.get() == d; });
  make_kind_current();
}

std::intptr_t view_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  // The handle is stored in the document only after wnd_create returns, so a lookup during
  // creation could not find it.
  if (message == plat::WM_CREATE) return 0;
  TEXT_DOC* d = texted_doc_of(window);
  if (!d || !d->editor) return 0;
  std::intptr_t result = 0;
  const bool handled = d->editor->HandleMessage(window, message, wparam, lparam, &result);
  if (g_states_changed) {
    g_states_changed = false;
    // Typing tells of every character; the menu and panels follow only a real change.
    const unsigned now = (d->editor->SelectionSize(-1) != 0 ? 1u : 0u) | (d->editor->CanUndo() ? 2u : 0u) |
                         (!d->editor->redo_list.empty() ? 4u : 0u) | (d->editor->modified ? 8u : 0u) |
                         (plat::ui().clipboard_text().empty() ? 0u : 16u);
    if (now != g_states_shown) {
      g_states_shown = now;
      kind_refresh_menu(kind_by_class_name(kKindClass));
      panels_refresh_all();
    }
  }
  return handled ? result : 0;
}

// The pane: the view with a bar at its right and one below it; the bars' news go to the view.
void place_in_pane(const TEXT_DOC* d, int w, int h) {
  // Rectangles are left, top, right, bottom. Clamping at 0 keeps a pane smaller than a bar from
  // giving the view a negative size.
  const int bar = plat::SCROLLBAR_THICKNESS, text_w = std::max(w - bar, 0), text_h = std::max(h - bar, 0);
  if (d->view) plat::wnd_move(d->view, {0, 0, text_w, text_h});
  if (d->vbar) plat::wnd_move(d->vbar, {text_w, 0, w, text_h});
  if (d->hbar) plat::wnd_move(d->hbar, {0, text_h, text_w, h});
}

std::intptr_t pane_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_CREATE) return 0;
  TEXT_DOC* d = texted_doc_of(window);
  if (!d) return 0;
  switch (message) {
    case plat::WM_SIZE: place_in_pane(d, plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam)); return 0;
    case plat::WM_PAINT:  // the square between the bars
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam))
        s->fill_rect({0, 0, s->width(), s->height()}, plat::ui().system_color(plat::COLOR_BTNFACE));
      return 0;
    case plat::WM_VSCROLL:
    case plat::WM_HSCROLL:
      if (!d->view || !d->editor) return 0;
      // The view becomes current before it gets the message, since the editor reports caret and
      // selection changes to current_view alone.
      d->editor->ActivateView(d->view);
      return plat::wnd_send(d->view, message, wparam, lparam);
    default: return 0;
  }
}

// Makes the editor, loading the file unless the text is new; false when the file could not be read.
bool make_editor(TEXT_DOC* d) {
  d->editor = std::make_unique<VMDI_EDITOR>(d);
  if (!d->is_new && d->editor->text.LoadFile(0, d->doc->file, EDIT_TAB_WIDTH) < 0) {
    d->editor.reset();
    return false;
  }
  d->stamp = d->is_new ? TEXT_STAMP{} : file_write_time(d->doc->file);
  d->editor->ResetText();
  if (d->view) d->editor->AttachView(d->view, d->vbar, d->hbar);
  return true;
}

// Builds the child, then the pane, view and bars, and the editor last, as it needs them to attach
// to. On failure it returns 0 and leaves what it made in d; the callers then clean up through
// forget.
int open_window(TEXT_DOC* d) {
  const std::int32_t kind = kind_by_class_name(kKindClass);
  plat::WindowHandle child = kind ? kind_create_window(kind, reinterpret_cast<std::intptr_t>(d)) : nullptr;
  if (!child) return 0;
  d->doc->window = child;
  plat::wnd_register_class(kViewClass, &view_proc);
  plat::wnd_register_class(kPaneClass, &pane_proc);
  d->pane = plat::wnd_create(kPaneClass, nullptr, {0, 0, 640, 400}, 0, reinterpret_cast<std::intptr_t>(d));
  if (!d->pane) return 0;
  d->view = plat::wnd_create(kViewClass, d->pane, {0, 0, 0, 0}, 0, reinterpret_cast<std::intptr_t>(d));
  d->vbar = plat::scrollbar_create(d->pane, true, {0, 0, 0, 0}, kPaneVBarId);
  d->hbar = plat::scrollbar_create(d->pane, false, {0, 0, 0, 0}, kPaneHBarId);
  if (!d->view || !d->vbar || !d->hbar) return 0;
  place_in_pane(d, 640, 400);
  if (!make_editor(d)) return 0;
  frame_host().embed_child_client(child, d->pane);
  for (const plat::WindowHandle w : {d->view, d->vbar, d->hbar, d->pane}) plat::wnd_show(w, true);
  set_title(d);
  make_kind_current();
  kind_refresh_menu(kind);
  return 1;
}

TEXT_DOC* add_doc(const std::string& name, bool is_new) {
  auto d = std::make_unique<TEXT_DOC>();
  d->doc = doc_open(name.c_str(), nullptr);
  d->is_new = is_new;
  g_docs.push_back(std::move(d));
  return g_docs.back().get();
}

void bring_to_front(plat::WindowHandle child) {
  // The number of children bounds the loop: if child is not among them, it stops after one round
  // instead of cycling forever.
  const std::size_t n = frame_host().children().size();
  for (std::size_t i = 0; i < n && frame_host().active_child() != child; ++i) frame_host().activate_next_child(false);
  if (frame_host().active_child() == child) kind_activate(child, nullptr, child);
}

const std::string& ext() {
  static const std::string e = ftype_ext(kTextKind);
  return e;
}

}  // namespace

// The time is in nanoseconds: 2 s and 5 ns give 2000000005. A file that cannot be read gives the
// zero stamp, so a deleted file compares unequal to its earlier stamp and counts as changed.
TEXT_STAMP file_write_time(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino)};
}

void VMDI_EDITOR::CaretMoved(std::int16_t column, std::int32_t line) {
  if (status_column == column && status_line == line) return;
  status_column = column;
  status_line = line;
  status_items_redraw();
}

void VMDI_EDITOR::ModifiedChanged(bool) { set_title(doc_); }

void VMDI_EDITOR::InsertModeChanged(bool) { status_items_redraw(); }

// Raises a flag only; the refresh waits until view_proc has finished the message, so several
// notices within one message cost at most one refresh.
void VMDI_EDITOR::CommandStatesChanged() { g_states_changed = true; }

int texted_status_text(int pane, char* buffer, int size) {
  const TEXT_DOC* d = texted_active();
  if (!d || !d->editor || !buffer || size <= 0) return 0;
  std::string text;
  if (pane == 0)
    text = text_of(6112) + std::to_string(d->editor->status_line) + ", " + text_of(6128) +
           std::to_string(d->editor->status_column);
  else if (pane == 1)
    text = text_of(d->editor->insert_mode ? 6129 : 6130);
  // snprintf cuts a long text to the buffer but returns the uncut length, so the length is
  // measured in the buffer. An unknown pane leaves text empty and gives 0.
  return std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str()) > 0
             ? static_cast<int>(std::strlen(buffer))
             : 0;
}

std::string texted_new_name() {
  for (int n = 1;; ++n) {
    const std::string name = "NewTextFile" + std::to_string(n) + ext();
    if (!doc_find(name.c_str(), 1)) return name;
  }
}

int texted_new() {
  prune();
  TEXT_DOC* d = add_doc(texted_new_name(), true);
  if (open_window(d)) return 1;
  forget(d);
  show_error(6121);
  return 0;
}

int texted_open(const char* name) {
  prune();
  char path[PATH_BUFFER_SIZE] = "";
  if (!name || !*name) {
    if (!file_dialog_filtered(ftype_filter_one(kTextKind), 1, path, text_of(6123).c_str(), 0)) return 1;
    name = path;
  }
  const std::string full = full_path(name);
  if (!file_exists(full)) {
    show_error(6121);
    return 0;
  }
  // A file already open is matched by its full path. New texts are skipped because their made-up
  // names stand for no file. Answering No, the default button, keeps the edits and just brings the
  // window forward.
  for (const auto& p : g_docs) {
    TEXT_DOC* d = p.get();
    if (d->is_new || full_path(d->doc->file.c_str()) != full) continue;
    int r = 1;
    if (ask(full + text_of(6068), 6049, plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2) == plat::IDYES)
      r = texted_reload(d);
    bring_to_front(d->doc->window);
    return r;
  }
  TEXT_DOC* d = add_doc(full, false);
  if (open_window(d)) return 1;
  forget(d);
  show_error(6121);
  return 0;
}

// Replaces the whole editor, so unsaved changes and the undo history are lost; the callers here
// ask first. The old editor is released before the new one attaches to the same view and bars.
int texted_reload(TEXT_DOC* d) {
  d->editor.reset();
  const bool loaded = make_editor(d);
  if (!loaded) {
    // With is_new set, make_editor skips the load and stores the zero stamp. While the file stays
    // missing, texted_check_changed sees equal stamps and keeps quiet; once it is back the stamps
    // differ and a reload is offered again.
    d->is_new = true;  // keep an empty text in the window rather than none
    make_editor(d);
    d->is_new = false;
    show_error(6121);
  }
  set_title(d);
  if (d->view) plat::wnd_invalidate(d->view, nullptr);
  return loaded ? 1 : 0;
}

// Answers 1 when the text was saved or nothing needed saving, and 0 when the user backs out or
// writing fails, so texted_query_close can pass the result on. A new text goes through the dialog
// even without save_as, as it has no path yet.
int texted_save(TEXT_DOC* d, int save_as) {
  if (!d || !d->editor || !d->doc->window) return 1;
  std::string target;
  if (d->is_new || save_as) {
    char path[PATH_BUFFER_SIZE] = "";
    std::snprintf(path, sizeof path, "%s", d->doc->file.c_str());
    if (!file_dialog_filtered(ftype_filter_one(kTextKind), 1, path, text_of(6127).c_str(), 1)) return 0;
    std::string chosen = path;
    const std::size_t slash = chosen.find_last_of('/');
    // The dot is sought only after the last slash: /a.b/notes has none there and gets the
    // extension, while /a/notes.log keeps its own.
    if (chosen.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) chosen += ext();
    target = full_path(chosen.c_str());
    if (file_exists(target) && ask(target + text_of(6069), 6049, plat::MB_YESNO | plat::MB_ICONWARNING) != plat::IDYES)
      return 0;
  } else {
    if (!d->editor->modified) return 1;
    target = d->doc->file;
  }
  if (!d->editor->text.SaveFile(target)) {
    show_error(6126);
    return 0;
  }
  d->doc->file = target.substr(0, 256);
  // The stamp is read back after the write; with the old one, the next activation would take this
  // save for an outside change. The flag below is cleared directly, past SetModified, so the title
  // has to be set here.
  d->stamp = file_write_time(target);
  d->is_new = false;
  d->editor->modified = false;
  set_title(d);
  return 1;
}

int texted_save_all() {
  prune();
  std::vector<TEXT_DOC*> all;
  for (const auto& p : g_docs) all.push_back(p.get());
  for (TEXT_DOC* d : all) texted_save(d, 0);
  return 1;
}

// Yes lets the window close only if the save goes through, so cancelling the file dialog keeps it
// open too. An answer other than Yes or No counts as Cancel.
int texted_query_close(TEXT_DOC* d) {
  if (!d || !d->editor || !d->editor->modified) return 1;
  switch (ask(d->doc->file + text_of(6070), 6049, plat::MB_YESNOCANCEL | plat::MB_ICONWARNING)) {
    case plat::IDYES: return texted_save(d, 0);
    case plat::IDNO: return 1;
    default: return 0;
  }
}

int texted_close(TEXT_DOC* d) {
  if (!d || !texted_query_close(d)) return 0;
  forget(d);
  return 1;
}

int texted_check_changed(TEXT_DOC* d) {
  if (!d || d->is_new || !d->editor) return 0;
  const TEXT_STAMP now = file_write_time(d->doc->file);
  if (now == d->stamp) return 0;
  // Taken over before asking, so a No is not followed by the same question until the file changes
  // once more, and an activation caused by the message box itself finds equal stamps.
  d->stamp = now;
  if (ask(d->doc->file + text_of(6132), 6049, plat::MB_YESNO | plat::MB_ICONWARNING) != plat::IDYES) return 0;
  return texted_reload(d);
}

int texted_report(TEXT_DOC* d, int titled) {
  if (!d || !d->editor) return 1;
  const std::string text = d->editor->text.JoinAll();
  if (titled) {
    const std::string title = text_of(6131) + " [" + d->doc->file + "]";
    report_preview_open("TxtRep", title.c_str(), text.c_str());
  } else {
    report_print_direct("TxtRep", "Buf", text.c_str());
  }
  return 1;
}

TEXT_DOC* texted_doc_of(plat::WindowHandle window) {
  // Handles not yet set are null too, so a null window would otherwise match a document that is
  // only partly built. The scroll bars are not matched below; the pane receives their messages.
  if (!window) return nullptr;
  for (const auto& d : g_docs)
    if (d->view == window || d->pane == window || (d->doc && d->doc->window == window)) return d.get();
  return nullptr;
}

TEXT_DOC* texted_active() { return texted_doc_of(frame_host().active_child()); }

// For an editor's own file commands the answer is 1 even if the work failed or was cancelled.
// After 1657 the document may be freed, so d must not be touched again.
int texted_command(plat::WindowHandle child, std::uint32_t id) {
  TEXT_DOC* d = texted_doc_of(child);
  if (!d) return g_next_command ? g_next_command(child, id) : 0;
  switch (id) {
    case 1650: texted_new(); return 1;
    case 1651: texted_open(nullptr); return 1;
    case 1652:
    case 1653: texted_save(d, id == 1653); return 1;
    case 1654: texted_save_all(); return 1;
    case 1655:
    case 1656: texted_report(d, id == 1656); return 1;
    case 1657: texted_close(d); return 1;
    default:
      if (!d->view || !d->editor) return 0;
      // Without a current view the command would still run, but no view would scroll or move its
      // caret, as MoveCaret tells only current_view.
      if (d->editor->current_view == nullptr) d->editor->ActivateView(d->view);
      plat::wnd_send(d->view, plat::WM_COMMAND, id, 0);
      return 1;
  }
}

// Answers 1 when *state was written. For query 0 with no editor active, every id from 1602 to 1659
// is disabled; with one, only commands that have a condition are judged and the others give 0.
int texted_command_state(int query, std::int32_t id, std::uint16_t* state) {
  const bool ours = id >= 1602 && id <= 1659;
  if (query != 0 || !ours) return g_next_state ? g_next_state(query, id, state, 0, 0) : 0;
  const TEXT_DOC* d = texted_active();
  if (!d || !d->editor) {
    *state = kDisabled;
    return 1;
  }
  const VMDI_EDITOR& e = *d->editor;
  bool met = true;
  switch (id) {
    case 1643:
    case 1659: met = e.SelectionSize(-1) != 0; break;
    case 1647: met = !plat::ui().clipboard_text().empty(); break;
    case 1648: met = e.CanUndo(); break;
    case 1649: met = !e.redo_list.empty(); break;
    case 1652: met = e.modified; break;
    default: return 0;
  }
  *state = met ? 0 : kDisabled;
  return 1;
}

int texted_editor_step(const plat::FrameStep& step) {
  TEXT_DOC* d = texted_active();
  if (!d || !d->editor || !d->view) return 0;
  if (d->editor->current_view == nullptr) d->editor->ActivateView(d->view);
  if (step.kind == plat::FrameStep::EditType) {
    // char may be signed: without the cast, the byte 0xE0 could arrive as a huge value instead of
    // 224.
    for (const char c : step.text) plat::wnd_send(d->view, plat::WM_CHAR, static_cast<unsigned char>(c));
    return 1;
  }
  // The keys of the editor's menu table.
  static const struct {
    int id;
    const char* key;
  } kKeys[] = {{1602, "Up"}, {1603, "Down"}, {1604, "Left"}, {1605, "Right"}, {1606, "PageUp"},
               {1607, "PageDown"}, {1608, "Home"}, {1609, "End"}, {1610, "Ctrl+Home"}, {1611, "Ctrl+End"},
               {1622, "Shift+Up"}, {1623, "Shift+Down"}, {1624, "Shift+Left"}, {1625, "Shift+Right"},
               {1626, "Shift+PageUp"}, {1627, "Shift+PageDown"}, {1628, "Shift+Home"}, {1629, "Shift+End"},
               {1630, "Ctrl+Shift+Home"}, {1621, "Ctrl+Shift+End"}, {1641, "Ins"}, {1642, "Enter"},
               {1643, "Ctrl+C"}, {1644, "Ctrl+L"}, {1645, "Del"}, {1646, "Backspace"}, {1647, "Ctrl+V"},
               {1648, "Ctrl+Z"}, {1649, "Ctrl+Y"}, {1659, "Ctrl+X"}, {1658, "Ctrl+A"}, {1650, "Ctrl+N"},
               {1651, "Ctrl+O"}, {1652, "Ctrl+S"}, {1655, "Ctrl+P"}};
  // Selecting ids lie 20 above the plain ones, as with Up 1602 and Shift+Up 1622, except
  // Ctrl+Shift+End, which is 1621 rather than 1631. The match goes through texted_command, so a
  // scripted key takes the same path as a forwarded menu command.
  for (const auto& k : kKeys) {
    plat::KeyChord chord;
    if (plat::key_chord_parse(k.key, chord) && chord == step.key) return texted_command(d->doc->window, k.id);
  }
  return 0;
}

void texted_on_activate(plat::WindowHandle child) {
  TEXT_DOC* d = texted_doc_of(child);
  if (!d || !d->editor) return;
  // The view is made current first. The check after it may reload and so replace d->editor; no
  // reference to the editor may be kept across that call.
  if (d->view) d->editor->ActivateView(d->view);
  texted_check_changed(d);
}

void texted_close_all() {
  while (!g_docs.empty()) forget(g_docs.back().get());
}

void texted_install() {
  // The report preview's windows answer what is not the editor's.
  g_next_command = &report_preview_command;
  g_next_state = [](int q, std::int32_t id, std::uint16_t* s, std::intptr_t, std::intptr_t) {
    return report_preview_command_state(q, id, s);
  };
  frame_window_seams.kind_child_command = &texted_command;
  frame_window_seams.editor_step = &texted_editor_step;
  frame_window_seams.child_activated = &texted_on_activate;
  // Children that are not editors answer 1, so the editor does not hold up their closing.
  frame_window_seams.child_query_close = [](plat::WindowHandle child) {
    TEXT_DOC* d = texted_doc_of(child);
    return d ? texted_query_close(d) : 1;
  };
  frame_seams.panels.editor_status_text = &texted_status_text;
  frame_seams.menuid.child_state = [](int q, std::int32_t id, std::uint16_t* s, std::intptr_t, std::intptr_t) {
    return texted_command_state(q, id, s);
  };
}

// Keyword 17605 opens a file and any other keyword starts a new text. When opening, a typed string
// is the file name and any other answer leads to the file dialog, whose cancelling still counts as
// done. Without a keyword the request's own result is passed on.
int cmd_teditor() {
  static const std::int32_t kChoices[] = {17606, 17605, 32767};
  int r = req_ask(kChoices, kChoices, prompt_text_by_id(16336)->text, 1024);
  if (r != REQ_KEYWORD) return r;
  int done = 0;
  if (inp_answer.chosen_id == 17605) {
    r = req_ask(nullptr, nullptr, txt_load(15658), 8672);
    done = r == REQ_STRING ? texted_open(req_answer_text()) : texted_open(nullptr);
  } else {
    done = texted_new();
  }
  return done ? 3 : 0;
}
