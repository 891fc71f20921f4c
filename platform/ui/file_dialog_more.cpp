/*
 * Encodes steps on a file dialog's extra controls as marked strings, decodes them again, and plays
 * them on the controls the caller registered. Those controls are reached through one global
 * pointer, which FileDialogMoreScope sets and puts back on destruction, so scopes may nest but
 * must end in reverse order.
 */
#include "platform/ui/file_dialog_more.h"

#include <cstdlib>

#include "platform/ui/ui.h"

namespace plat {
namespace {

UiFileDialogMore* g_file_dialog_more = nullptr;
// Marks a queued file answer as a step on the dialog's own controls.
constexpr char kControlMark = '\x01';

}  // namespace

UiFileDialogMore* file_dialog_more() { return g_file_dialog_more; }

FileDialogMoreScope::FileDialogMoreScope(UiFileDialogMore* more) : saved_(g_file_dialog_more) {
  g_file_dialog_more = more;
}
FileDialogMoreScope::~FileDialogMoreScope() { g_file_dialog_more = saved_; }

std::string file_control_answer(int control, int value) {
  return std::string(1, kControlMark) + std::to_string(control) + " " + std::to_string(value);
}

std::string file_grab_answer(const std::string& path) { return std::string(1, kControlMark) + "grab " + path; }

bool file_grab_of(const std::string& answer, std::string* path) {
  // Six characters are the mark plus "grab ", so the path starts at index 6 and may hold spaces
  // itself.
  if (answer.compare(0, 6, std::string(1, kControlMark) + "grab ") != 0) return false;
  *path = answer.substr(6);
  return true;
}

bool file_control_of(const std::string& answer, int* control, int* value) {
  // Grab answers carry the same mark and are turned away here; strtol would otherwise read them as
  // control 0.
  if (answer.empty() || answer[0] != kControlMark || answer.compare(1, 5, "grab ") == 0) return false;
  // The first strtol leaves end at the space, which the second skips: the mark and "431 1" give
  // 431 and 1.
  char* end = nullptr;
  *control = static_cast<int>(std::strtol(answer.c_str() + 1, &end, 10));
  *value = static_cast<int>(std::strtol(end, nullptr, 10));
  return true;
}

std::string file_control_play(UiFileDialog& dialog, int control, int value, int* height) {
  UiFileDialogMore* more = g_file_dialog_more;
  if (more && more->play) return more->play(control, value);
  const std::string id = std::to_string(control);
  if (control == 432 && more && more->preview_switch) {
    *more->preview_switch = value != 0;
    return id + " -> " + std::to_string(value);
  }
  // When the flag is not allowed for the current path, the step falls through to the later cases.
  if (control == 431 && more && more->type_flag && more->type_flag_allowed &&
      more->type_flag_allowed(dialog.path.c_str())) {
    *more->type_flag = value != 0;
    return id + " -> " + std::to_string(value);
  }
  if (control == 202 && more && more->resize) {
    // Starts at the present height, so a resize that leaves it unwritten changes nothing.
    int next = *height;
    const std::string caption = more->resize(*height, kHeadlessFileDialogInfoTop, &next);
    *height = next;
    return id + " -> " + caption + ", " + std::to_string(next);
  }
  if (more)
    for (const UiFileDialogMore::Check& check : more->checks)
      if (check.id == control && check.value) {
        *check.value = value != 0;
        return id + " -> " + std::to_string(*check.value);
      }
  if (control == 201 && dialog.info_button) {
    dialog.info_button(dialog.info_context);
    return id + " -> " + dialog.info_text;
  }
  return id + ": not there or disabled";
}

}  // namespace plat
