// The file dialogs through which the core asks for a file name with a filter
// and makes a saved name carry the chosen filter's extension. A filter is a
// text of description and pattern pairs, every part ended by '|'
// ("Чертежи (*.dxf)|*.dxf|Все файлы|*.*|"). Paths are Windows-1251 in buffers
// of PATH_BUFFER_SIZE; a chosen path that would not fit counts as cancelled.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

constexpr int PATH_BUFFER_SIZE = 260;

// The open (save 0) or save dialog owned by the main window, offering path
// and the filter_index-th filter (from 1), with file_dialog_run's
// information, preview and own controls. The index of the filter chosen, 0
// when cancelled (path unchanged). The chosen filter's extension is added to
// the name when it has another or none.
int file_dialog_filtered(const char* filter, int filter_index, char* path, const char* title, int save);
// The same with the filter built from kind: a mask list holding ';' ("*.a;*.b")
// as text 5308 says, else the file kind that kind's extension names. The
// extension is added only when saving. owner: null for the main window. 1
// when a file was chosen.
int file_dialog_filtered_ex(const char* kind, char* path, const char* title, int save, plat::WindowHandle owner);

// The save dialogs' scene-information button: enabled while on (and the seam
// is set), it opens the scene information dialog through the seam. Off again
// when its owner's dialog has closed, whatever the answer.
void file_dialog_info_enable(int on);
int file_dialog_info_enabled();
// The line file_dialog_run adds to the information of the current file: its
// size (grouped digits and text 5309), two blanks and the local date and time
// of its last writing; text 5767 when another program holds the file; empty
// when there is no such file.
std::string file_dialog_info_text(const char* path);
// The preview pane's drawing of a file: the picture registry's preview of its
// kind (fitted); 0 when its kind has none or it cannot be shown.
// type_flag: the document type flag handed to the kind's preview.
int file_dialog_preview(plat::WindowHandle pane, plat::WindowHandle info, plat::WindowHandle title, const char* path,
                        int type_flag = 1);

// The export dialogs' options button: while set, save dialogs show it in the
// place of the scene-information button, and pressing it calls
// options(the filter the dialog shows now, from 1, context) while the dialog
// stays open. Null clears it.
using FileDialogOptionsFn = void (*)(int filter_index, void* context);
void file_dialog_options_set(FileDialogOptionsFn options, const char* text, void* context);

// A look into the file the open dialogs preview: while set, open dialogs show
// a button of that text, and pressing it calls look(owner, null) while the
// dialog stays open (null: the file the preview showed last). Null clears it.
using FileDialogLookFn = int (*)(plat::WindowHandle owner, const char* path);
void file_dialog_look_set(FileDialogLookFn look, const char* text);
FileDialogLookFn file_dialog_look();
const char* file_dialog_look_text();

// The program's file dialogs by the names commands and macros use. owner:
// null for the main window. path (PATH_BUFFER_SIZE) gives the start (its
// folder, else the current one, and its name) and takes the full path
// chosen. The filter index chosen, 0 when cancelled. A filter over 500
// characters is refused at once with message 32602 (result 0).
// file_dialog_run shows the current file's size and date (file_dialog_info_text)
// and previews the registered document types while the preview switch is on;
// file_dialog_run_simple does neither. default_ext (may be null) is added to
// a name chosen without an extension: when saving always, when opening if
// only the name with it exists. open: the file must exist.
constexpr int FILE_DIALOG_FILTER_MAX = 500;
int file_dialog_run(plat::WindowHandle owner, char* path, const char* title, const char* filter, int filter_index,
                    const char* default_ext, int open);
int file_dialog_run_simple(plat::WindowHandle owner, char* path, const char* title, const char* filter,
                           int filter_index, const char* default_ext, int open);
// The preview switch of file_dialog_run (on at start), its check box beside
// the preview; with it off nothing is previewed.
void file_dialog_preview_set(int on);
int file_dialog_preview_on();
// The document type flag (on at start) handed to a kind's preview, its check
// box enabled for the kinds registered with FILETYPE_VIEW_BUTTON.
void file_dialog_type_flag_set(int on);
int file_dialog_type_flag();
// The collapse button of file_dialog_run: expanded (as every dialog opens),
// the height is kept and the dialog ends one pixel above its preview's
// information line; collapsed, the kept height comes back. The new height
// into new_height, the button's next caption (13734, 13733) returned.
std::string file_dialog_resize(int height, int info_top, int* new_height);
// file_dialog_run's options button stays there, disabled, when no options
// routine (file_dialog_options_set) applies.
// A dialog starting at the folder of path (size bytes): an empty path is
// first the current work folder; doubled backslashes are made single, again
// and again; a path that starts with '.' or ends with a separator offers no
// name. filter: description and pattern strings each ended by a NUL, a
// second NUL at the end. flags bit 0: open (the file must exist), else save
// without the overwrite question. The process's current folder never changes.
int file_dialog_run_at_folder(plat::WindowHandle owner, char* path, int size, const char* title, const char* filter,
                              int filter_index, int flags);
// Every doubled backslash made one, until none is left.
void path_collapse_backslashes(std::string& path);
// A filter of NUL-ended strings (ended by an empty one) as the '|' form.
std::string filter_from_strings(const char* filter);
// The strings the platform's dialog receives: each description and pattern of a '|' filter.
std::vector<std::string> filter_strings(const std::string& filter);
// 1 with the index of the first registered document type whose extension
// ends the name (letter case ignored, the dot included), else 0.
int file_ext_is_registered(const char* name, int* index);
// The new location of a file not found: 1 with the buffer (PATH_BUFFER_SIZE)
// holding it, 0 cancelled, 2 the file passed over. The scene reader's dialog.
int file_dialog_hook_new_location(char* buffer);

// Check boxes of the caller's own in the file dialogs with information (the
// filtered ones among them), shown beside the preview's switches while the
// scope lives: each stores its state (0 or 1) where value points when
// toggled, whether the dialog is then confirmed or not.
struct FILE_DIALOG_CHECK {
  int id;            // control id (the answer script's `file check ID 0|1`)
  const char* text;  // Windows-1251
  int* value;
};
class FileDialogChecksScope {
 public:
  explicit FileDialogChecksScope(std::vector<FILE_DIALOG_CHECK> checks);
  ~FileDialogChecksScope();
  FileDialogChecksScope(const FileDialogChecksScope&) = delete;
  FileDialogChecksScope& operator=(const FileDialogChecksScope&) = delete;

 private:
  std::vector<FILE_DIALOG_CHECK> saved_;
};

struct FILEDLG_SEAMS {
  // Opens the scene information dialog. Empty: the button stays off.
  void (*scene_info_dialog_open)();
};
extern FILEDLG_SEAMS filedlg_seams;

// The extension of filter n (from 1): from the first '.' of its patterns up
// to the separator that ends them, into out. 1, or 0 when the filter is not
// there, its patterns hold no '.' or no separator ends them (out empty).
int filter_ext_of_index(char* out, int out_size, const char* filter, int n, char separator);

// Adds the extension of the filter n to path (PATH_BUFFER_SIZE) when the
// extension is one plain pattern (no ';', no '*' after its dot) and the file
// name does not already end in it (letter case ignored). 1 added, 0 not.
int path_add_filter_ext(char* path, const char* filter, int n);
