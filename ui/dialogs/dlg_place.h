// What resizable dialogs keep: their controls' anchors, so that a new size
// moves and stretches them, and their placement under a named setting, so
// that they open where and as large as they were closed.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

// One control and how its edges follow a change of the client size: each
// edge moves by that percentage of the change (0 stays with the top-left
// corner, 50 with the centre, 100 with the bottom-right corner).
struct DLG_ANCHOR {
  int id;
  int left, top, right, bottom;
};

// The controls' rectangles and the client size as the dialog has them now
// (at its start); apply places the controls for another client size.
class DlgAnchors {
 public:
  void take(plat::TmplDialog& dialog, const std::vector<DLG_ANCHOR>& anchors);
  void apply(plat::TmplDialog& dialog, int width, int height) const;
  // A resizable dialog's size messages: WM_GETMINMAXINFO gets the taken size
  // as the smallest, WM_SIZE places the controls. 1 when handled.
  int on_size_message(plat::TmplDialog& dialog, unsigned message, std::intptr_t lparam) const;
  // The client size taken: the smallest the dialog is given.
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Taken {
    DLG_ANCHOR anchor;
    plat::UiRect rect;
  };
  std::vector<Taken> taken_;
  int width_ = 0, height_ = 0;
};

// The dialog's placement as the text "flags,show,left,top,right,bottom" under
// the setting: the window's top-left corner and the client's size added to it.
void dlg_placement_save(plat::TmplDialog& dialog, const char* key);
// Puts the dialog back where the setting says: its client at that size (never
// below min_width x min_height) and its corner there, the whole window kept
// on the work area. 0, the dialog unchanged, when nothing usable is stored.
int dlg_placement_restore(plat::TmplDialog& dialog, const char* key, int min_width, int min_height);

// The hint of a dialog's OK (1), Cancel (2) or Help (80) button when the
// options ask for button hints: the button's line of text 16713 and its
// last line, on one line when the options ask for flat hints.
std::string dlg_button_hint(int id);
