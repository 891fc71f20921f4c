/*
 * Runs the open and save dialogs and turns the user's choice into a path in the caller's buffer.
 * The entry points funnel into run_file_dialog, which fills a request for the platform layer,
 * hooks up buttons, previews and the extended part, and then checks and copies the result.
 * File-level globals hold the switches, button callbacks and check boxes, so these must be set
 * before a dialog is run. Filters travel as bar-separated text of description and pattern pairs,
 * and helpers convert them and take an extension from the chosen one. A result of 0 means that
 * nothing was chosen or the choice was refused.
 */
#include "ui/files/filedlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/files/fileio.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "core/text/textutil.h"
#include "platform/files/winerr.h"
#include "platform/ui/file_dialog_more.h"
#include "render/pictures/pictures.h"
#include "scene/file/scene_read.h"

FILEDLG_SEAMS filedlg_seams{};

namespace {

constexpr int kInfoButton = 15575, kFilterTooLong = 32602, kFileHeld = 5767;
constexpr int kCollapse = 13733, kExpand = 13734, kOptionsButton = 34100, kTypeFlagBox = 34101, kPreviewBox = 34102;
int g_info_enabled = 0;
// The extended dialog gets the address of this switch and of g_type_flag, so a change made there
// lasts into later dialogs and shows in the getters.
int g_preview_on = 1;
int g_type_flag = 1;
// The extended dialog's heights, kept from one dialog to the next.
struct {
  int expanded = 1;
  // Height to return to on expanding; file_dialog_resize stores it on collapsing, before it is
  // ever read.
  int full = 0;
  int collapsed = 0;
} g_size;
struct {
  FileDialogOptionsFn button = nullptr;
  std::string text;
  void* context = nullptr;
} g_options;
struct {
  FileDialogLookFn look = nullptr;
  std::string text;
} g_look;
// The caller's check boxes of the dialogs run while their scope lives.
std::vector<FILE_DIALOG_CHECK> g_checks;

plat::WindowHandle main_window() { return ui_record ? ui_record->main_window : nullptr; }

// Runs the backend's dialog; the filter index chosen, 0 when cancelled or
// when the chosen path does not fit the caller's buffer (then said).
// What the extended dialog shows of the file that became current.
void show_file_information(plat::WindowHandle pane, plat::WindowHandle info, plat::WindowHandle title,
                           const char* file, bool preview) {
  if (preview) file_dialog_preview(pane, info, title, file, g_type_flag);
  const std::string line = file_dialog_info_text(file);
  if (line.empty() || !info) return;
  // Read after the preview has run, so that text the preview put in this window is kept and the
  // size and date line goes below it.
  const std::string shown = plat::ui().window_text(info);
  plat::ui().window_set_text(info, (shown.empty() ? line : shown + "\r\n" + line).c_str());
}

// The default extension added to a name chosen without one: always when
// saving; when opening, only when the name alone names no file and the name
// with it does. The path stays as chosen when the result would not fit.
void add_default_ext(std::string& chosen, const char* default_ext, bool save) {
  if (!default_ext || !*default_ext) return;
  const std::size_t slash = chosen.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  // Only the last path component is tested, so a dot in a folder name does not count. With "txt"
  // or ".txt", "a.b/plan" becomes "a.b/plan.txt", while "plan.v2" stays as it is.
  if (name.empty() || name.find('.') != std::string::npos) return;
  const std::string with = chosen + (default_ext[0] == '.' ? "" : ".") + default_ext;
  if (with.size() >= PATH_BUFFER_SIZE) return;
  if (save || (!file_exists(chosen.c_str(), 0) && file_exists(with.c_str(), 0))) chosen = with;
}

// The buffer at path gives the starting name and must hold PATH_BUFFER_SIZE bytes. It is written
// only on success, so a cancelled or refused dialog leaves the caller's path untouched.
int run_file_dialog(plat::WindowHandle owner, const char* filter, int filter_index, char* path, const char* title,
                    int save, bool preview = true, bool information = false, const char* default_ext = nullptr) {
  plat::UiFileDialog dialog;
  dialog.title = title ? title : "";
  dialog.filter = filter ? filter : "";
  dialog.filter_index = filter_index > 0 ? filter_index : 1;
  dialog.save = save != 0;
  dialog.path = path;
  // One button at most is set up: when saving, the caller's options button comes before the scene
  // information one; when opening, only the look button is possible.
  if (save && g_options.button) {
    // The dialog keeps the filter it shows in filter_index.
    dialog.info_text = g_options.text;
    dialog.info_button = [](void* shown) {
      if (g_options.button) g_options.button(static_cast<plat::UiFileDialog*>(shown)->filter_index, g_options.context);
    };
    // The context is this local request, which lets the button see the current filter; it must not
    // be used once this function has returned.
    dialog.info_context = &dialog;
  } else if (save && file_dialog_info_enabled()) {
    dialog.info_text = txt_load(kInfoButton);
    dialog.info_button = [](void*) { filedlg_seams.scene_info_dialog_open(); };
  } else if (!save && g_look.look) {
    dialog.info_text = g_look.text;
    dialog.info_button = [](void*) {
      if (g_look.look) g_look.look(main_window(), nullptr);
    };
  }
  if (!dialog.folder && (preview || information)) {
    // 1 previews always, 2 while the preview switch is on.
    dialog.preview_context = reinterpret_cast<void*>(static_cast<std::intptr_t>(information ? 2 : preview ? 1 : 0));
    dialog.preview = [](plat::WindowHandle pane, plat::WindowHandle info, plat::WindowHandle title, const char* file,
                        void* how) {
      const auto mode = reinterpret_cast<std::intptr_t>(how);
      // Mode 2 reads the switch at each call, so flipping it takes effect with the next file
      // shown. The information line is added in either mode.
      show_file_information(pane, info, title, file, mode == 1 || (mode == 2 && g_preview_on));
    };
  }
  plat::UiFileDialogMore more;
  if (!dialog.folder && information) {
    // Each extended dialog starts expanded, whatever state the last one was left in, so that the
    // first press of its size button collapses it.
    g_size.expanded = 1;
    if (!dialog.info_button && dialog.info_text.empty()) dialog.info_text = txt_load(kOptionsButton);
    more.preview_switch = &g_preview_on;
    more.preview_switch_text = txt_load(kPreviewBox);
    more.type_flag = &g_type_flag;
    more.type_flag_text = txt_load(kTypeFlagBox);
    more.type_flag_allowed = [](const char* file) {
      const FILETYPE_REC* type = file ? filetype_of_path(file) : nullptr;
      // The flag's box applies only while previews are on and the file's registered type carries
      // FILETYPE_VIEW_BUTTON; an unknown type or a null file gives false.
      return g_preview_on && type && (type->flags & FILETYPE_VIEW_BUTTON) != 0;
    };
    more.collapse_text = txt_load(kCollapse);
    more.resize = &file_dialog_resize;
    for (const FILE_DIALOG_CHECK& c : g_checks) more.checks.push_back({c.id, c.text ? c.text : "", c.value});
  }
  // Declared after more, so the scope ends before the record it points to is destroyed.
  const plat::FileDialogMoreScope scope(!dialog.folder && information ? &more : nullptr);
  if (!plat::ui().choose_file(owner, dialog)) return 0;
  if (dialog.path.empty()) return 0;
  add_default_ext(dialog.path, default_ext, save != 0);
  // The length is compared with >= because the terminator needs a byte too; the copy below takes
  // size() + 1 bytes.
  if (dialog.path.size() >= PATH_BUFFER_SIZE) {
    file_report(200 + plat::kErrorFilenameExcedRange, dialog.path.c_str());
    return 0;
  }
  std::memcpy(path, dialog.path.c_str(), dialog.path.size() + 1);
  // Never below 1 here, so callers can test the result as a yes or no and also use it as the
  // filter number.
  return dialog.filter_index > 0 ? dialog.filter_index : 1;
}

}  // namespace

// The outer list is moved into saved_ before the new one is installed, and the destructor puts it
// back. Nested scopes must therefore end in reverse order of their creation.
FileDialogChecksScope::FileDialogChecksScope(std::vector<FILE_DIALOG_CHECK> checks) : saved_(std::move(g_checks)) {
  g_checks = std::move(checks);
}
FileDialogChecksScope::~FileDialogChecksScope() { g_checks = std::move(saved_); }

int file_dialog_run(plat::WindowHandle owner, char* path, const char* title, const char* filter, int filter_index,
                    const char* default_ext, int open) {
  // An overlong filter is refused with a message before any dialog opens, rather than being cut in
  // the middle of a pattern.
  if (filter && std::strlen(filter) > FILE_DIALOG_FILTER_MAX) {
    msg_show(kFilterTooLong, nullptr, 0);
    return 0;
  }
  // The open flag is turned into save here. With preview false and information true the dialog is
  // the extended one, and its preview follows the user's switch.
  return run_file_dialog(owner ? owner : main_window(), filter, filter_index, path, title, !open, false, true,
                         default_ext);
}

int file_dialog_run_simple(plat::WindowHandle owner, char* path, const char* title, const char* filter,
                           int filter_index, const char* default_ext, int open) {
  if (filter && std::strlen(filter) > FILE_DIALOG_FILTER_MAX) {
    msg_show(kFilterTooLong, nullptr, 0);
    return 0;
  }
  // Both flags are false, so there is neither a preview callback nor an extended part; the buttons
  // and the default extension still work.
  return run_file_dialog(owner ? owner : main_window(), filter, filter_index, path, title, !open, false, false,
                         default_ext);
}

void file_dialog_preview_set(int on) { g_preview_on = on != 0; }
int file_dialog_preview_on() { return g_preview_on; }
void file_dialog_type_flag_set(int on) { g_type_flag = on != 0; }
int file_dialog_type_flag() { return g_type_flag; }

// Toggles between the two heights and returns the button's next label. With height 600 and
// info_top 400 the first call gives 399 and the expand text; the next call gives 600 again and the
// collapse text. new_height must not be null.
std::string file_dialog_resize(int height, int info_top, int* new_height) {
  if (g_size.expanded) {
    g_size.full = height;
    *new_height = info_top - 1;
    g_size.expanded = 0;
    return txt_load(kExpand);
  }
  g_size.collapsed = height;
  *new_height = g_size.full;
  g_size.expanded = 1;
  return txt_load(kCollapse);
}

void path_collapse_backslashes(std::string& path) {
  // Drops one backslash at a time and searches again from the start, so a run of three or more
  // also ends as a single one.
  for (std::size_t at; (at = path.find("\\\\")) != std::string::npos;) path.erase(at, 1);
}

std::string filter_from_strings(const char* filter) {
  std::string out;
  if (!filter) return out;
  // The input is a run of terminated strings closed by an empty one: "Text", "*.txt", "" becomes
  // "Text|*.txt|". Without that closing empty string the loop would read past the end.
  for (const char* p = filter; *p; p += std::strlen(p) + 1) {
    out += p;
    out += '|';
  }
  return out;
}

std::vector<std::string> filter_strings(const std::string& filter) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // Each part must be closed by a bar, as filter_from_strings writes it; text after the last bar
  // is not returned. Empty parts between two bars are kept.
  for (std::size_t bar; (bar = filter.find('|', at)) != std::string::npos; at = bar + 1) out.push_back(filter.substr(at, bar - at));
  return out;
}

int file_dialog_run_at_folder(plat::WindowHandle owner, char* path, int size, const char* title, const char* filter,
                              int filter_index, int flags) {
  if (!path || size < 2) return 0;
  std::string start = path;
  if (start.empty()) {
    if (!path_resolve(".", start)) start.clear();
    // The closing slash marks the current folder as a folder, so that its last component is not
    // taken for a file name.
    if (!start.empty() && start.back() != '/') start += '/';
  }
  path_collapse_backslashes(start);
  // A start that names only a folder offers no file name.
  const bool no_name = !start.empty() && (start[0] == '.' || start.back() == '\\' || start.back() == '/');
  if (no_name && start[0] == '.') {
    std::string resolved;
    if (path_resolve(start.c_str(), resolved)) start = resolved + "/";
  }
  const std::string bars = filter_from_strings(filter);
  if (bars.size() > FILE_DIALOG_FILTER_MAX) {
    msg_show(kFilterTooLong, nullptr, 0);
    return 0;
  }
  // run_file_dialog may write up to PATH_BUFFER_SIZE bytes, while the caller's buffer can be
  // smaller, so the result goes here first and is measured against size afterwards.
  char buffer[PATH_BUFFER_SIZE];
  std::snprintf(buffer, sizeof buffer, "%s", start.c_str());
  const int chosen = run_file_dialog(owner ? owner : main_window(), bars.c_str(), filter_index, buffer, title,
                                     (flags & 1) == 0, false, true);
  if (!chosen) return 0;
  if (std::strlen(buffer) >= static_cast<std::size_t>(size)) {
    file_report(200 + plat::kErrorFilenameExcedRange, buffer);
    return 0;
  }
  std::snprintf(path, static_cast<std::size_t>(size), "%s", buffer);
  return chosen;
}

int file_ext_is_registered(const char* name, int* index) {
  const int i = name ? filetype_index_of_path(name) : -1;
  // The index is written even for an unregistered name, as -1.
  if (index) *index = i;
  return i >= 0 ? 1 : 0;
}

int file_dialog_hook_new_location(char* buffer) {
  std::string path = buffer ? buffer : "";
  const int r = scene_ask_new_location(&path);
  // The buffer changes only on answer 1 and must hold PATH_BUFFER_SIZE bytes; other answers are
  // just passed on.
  if (r == 1 && buffer) std::snprintf(buffer, PATH_BUFFER_SIZE, "%s", path.c_str());
  return r;
}

std::string file_dialog_info_text(const char* path) {
  if (!path || !*path) return {};
  char size[64], date[64];
  if (file_info_text(path, size, date)) return std::string(size) + "  " + date;
  // There, but refused to the program's shared open: another program holds it.
  return file_exists(path, 0) ? txt_load(kFileHeld) : std::string();
}

int file_dialog_preview(plat::WindowHandle pane, plat::WindowHandle info, plat::WindowHandle title, const char* path,
                        int type_flag) {
  const FILETYPE_REC* type = path ? filetype_of_path(path) : nullptr;
  // The drawing is left to the callback registered for the file's type; an unknown type or one
  // without a callback gives 0.
  if (!type || !type->preview) return 0;
  return type->preview(pane, info, title, type->kind, path, type_flag, 0);
}

void file_dialog_look_set(FileDialogLookFn look, const char* text) {
  g_look.look = look;
  // Clearing the callback clears its label too, so no text is left behind without a button.
  g_look.text = look && text ? text : "";
}

FileDialogLookFn file_dialog_look() { return g_look.look; }
const char* file_dialog_look_text() { return g_look.text.c_str(); }

void file_dialog_options_set(FileDialogOptionsFn options, const char* text, void* context) {
  g_options.button = options;
  g_options.text = options && text ? text : "";
  g_options.context = options ? context : nullptr;
}

void file_dialog_info_enable(int on) { g_info_enabled = on != 0; }
// The function pointer is part of the answer because the button set up in run_file_dialog calls it
// without testing it again.
int file_dialog_info_enabled() { return g_info_enabled && filedlg_seams.scene_info_dialog_open; }

int filter_ext_of_index(char* out, int out_size, const char* filter, int n, char separator) {
  if (out_size > 0) out[0] = '\0';
  if (!filter || n < 1 || out_size < 1) return 0;
  // Filter n's patterns are the part after its description's separator.
  const char* p = filter;
  // Filter n has its patterns after separator 2n - 1. For n = 2 in
  // "Text|*.txt|Pictures|*.png;*.bmp|" three separators are skipped, and the result is
  // ".png;*.bmp", running from the first dot to the next separator.
  for (int parts = 2 * n - 1; parts > 0; --parts) {
    p = std::strchr(p, separator);
    if (!p) return 0;
    ++p;
  }
  const char* end = std::strchr(p, separator);
  // The pattern must be closed by a separator as well, or the filter gives no extension.
  if (!end) return 0;
  const char* dot = static_cast<const char*>(std::memchr(p, '.', static_cast<std::size_t>(end - p)));
  if (!dot) return 0;
  const std::size_t length = static_cast<std::size_t>(end - dot);
  if (length >= static_cast<std::size_t>(out_size)) return 0;
  std::memcpy(out, dot, length);
  out[length] = '\0';
  return 1;
}

int path_add_filter_ext(char* path, const char* filter, int n) {
  char ext[PATH_BUFFER_SIZE];
  if (!filter_ext_of_index(ext, sizeof ext, filter, n, '|')) return 0;
  // Several patterns name no single extension, and "*.*" yields ".*", which cannot be added to a
  // name.
  if (std::strchr(ext, ';') || ext[1] == '*') return 0;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  const char* dot = std::strrchr(name, '.');
  // Compared without case, so "PLAN.TXT" is left alone under ".txt", while "plan.old" becomes
  // "plan.old.txt". Searching from name keeps a dot in a folder from being taken as the extension.
  if (dot && text_cmp_nocase(dot, ext) == 0) return 0;
  const std::size_t length = std::strlen(path), more = std::strlen(ext);
  if (length + more >= PATH_BUFFER_SIZE) return 0;
  std::memcpy(path + length, ext, more + 1);
  return 1;
}

int file_dialog_filtered(const char* filter, int filter_index, char* path, const char* title, int save) {
  // The prompts' dialogs are the extended one too: information, preview and its switches.
  const int chosen = run_file_dialog(main_window(), filter, filter_index, path, title, save, false, true);
  // The returned index is the filter in force when the dialog closed, so the extension follows the
  // user's last choice and not the filter_index passed in.
  if (chosen) path_add_filter_ext(path, filter, chosen);
  return chosen;
}

int file_dialog_filtered_ex(const char* kind, char* path, const char* title, int save, plat::WindowHandle owner) {
  std::string filter;
  ftype_filter_for_mask(filter, kind);
  const int chosen = run_file_dialog(owner ? owner : main_window(), filter.c_str(), 1, path, title, save, false, true);
  if (!chosen) return 0;
  // Only a name to save gets the extension; one picked for opening stays as chosen. Unlike
  // file_dialog_filtered, the result is a plain 1 and not the filter's number.
  if (save) path_add_filter_ext(path, filter.c_str(), chosen);
  return 1;
}
