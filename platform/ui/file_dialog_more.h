// The extended file dialog's own controls beside its preview, for the
// program's dialog with file information: the preview switch (check box
// 432), the document type flag (431) and the collapse button (202). The
// caller names them for the one dialog it runs (FileDialogMoreScope); the
// backend shows them while that dialog runs.
//
// Headless, the answer script's `file check 431 1`, `file check 432 0`
// (and `file check ID 0|1` on the caller's own check boxes, 433..439),
// `file press 201` and `file press 202` are steps on them, played in order
// on the next file dialog before its answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct UiFileDialogMore {
  // Each stored where it points when toggled, and the current file shown
  // again; the flag is enabled while type_flag_allowed says so for the
  // current file.
  int* preview_switch = nullptr;
  std::string preview_switch_text;
  int* type_flag = nullptr;
  std::string type_flag_text;
  bool (*type_flag_allowed)(const char* path) = nullptr;
  // The collapse button, captioned collapse_text: pressed, resize gives the
  // dialog's new height from its height now and the top of the preview's
  // information line, and the button's next caption.
  std::string collapse_text;
  std::string (*resize)(int height, int info_top, int* new_height) = nullptr;
  // The caller's own check boxes below those: control id, text, and where
  // the state (0 or 1) goes when toggled.
  struct Check {
    int id;
    std::string text;
    int* value;
  };
  std::vector<Check> checks;
  // Set by a toolkit while its dialog shows: plays a script step on its own
  // control as a user would and answers the journal's words for it.
  std::function<std::string(int control, int value)> play;
  // Set by a toolkit while its dialog shows: a PNG of it written to path;
  // the journal's words.
  std::function<std::string(const std::string& path)> grab;
};

// The controls of the file dialog the caller is about to run (null: none).
UiFileDialogMore* file_dialog_more();
class FileDialogMoreScope {
 public:
  explicit FileDialogMoreScope(UiFileDialogMore* more);
  ~FileDialogMoreScope();
  FileDialogMoreScope(const FileDialogMoreScope&) = delete;
  FileDialogMoreScope& operator=(const FileDialogMoreScope&) = delete;

 private:
  UiFileDialogMore* saved_;
};

// The headless file dialog's height and its preview information's top, for
// the collapse button.
constexpr int kHeadlessFileDialogHeight = 420, kHeadlessFileDialogInfoTop = 330;

// A step on those controls as queued among the file answers (a "press"
// answer of this form), and read back: 1 with the control and value.
std::string file_control_answer(int control, int value);
bool file_control_of(const std::string& answer, int* control, int* value);
// `file grab PATH`: a PNG of the next file dialog as it shows (Qt; headless
// it is refused), queued the same way; control 0, the path in path.
std::string file_grab_answer(const std::string& path);
bool file_grab_of(const std::string& answer, std::string* path);
// Plays the step on the dialog's controls headless (or through play when a
// toolkit set it): the journal's words for it.
struct UiFileDialog;
std::string file_control_play(UiFileDialog& dialog, int control, int value, int* height);

}  // namespace plat
