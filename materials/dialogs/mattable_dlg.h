// The material table: every material and picture of the material manager in
// a tree, the selected material on the preview sphere, and the commands that
// load libraries and picture files, paste a picture, delete items and edit a
// library in Texvault's editor. Every change is made by its command; OK and
// Cancel change nothing by themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "materials/trees/mat_tree.h"
#include "platform/ui/dlg_template.h"
#include "ui/controls/com_controls.h"

// The bitmap block on the clipboard, for the paste command; null when there
// is none. Empty: nothing is ever there.
struct MATTABLE_SEAMS {
  const void* (*clipboard_dib)(std::size_t* size);
};
extern MATTABLE_SEAMS mattable_seams;

class CMatTableDlg {
 public:
  enum : int {
    kTemplate = 3013,
    ID_TREE = 1042,
    ID_SPHERE = 1038,
    ID_PICTURE = 1035,
    ID_SIZE = 1036,
    ID_PATH = 1053,
    ID_FILE = 1048,
    ID_DELETE = 1055,
    ID_EDIT = 1058,
    ID_LOAD = 1050,
    ID_LOAD_PICTURE = 1051,
    ID_PASTE = 1052,
    ID_PASTE_NAME = 1056,
  };

  // The dialog's end code (IDOK, IDCANCEL, or -1 without its template).
  int Run();

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void ShowSelection(plat::TmplDialog& d, plat::Surface2D* surface = nullptr, bool painting = false);
  // A command's work with the busy flag set; 1 when the views should redraw.
  int Command(plat::TmplDialog& d, int id);
  static void Colours(const MaterialColors* colours, int no_colours, void* self);

  CNvxViewCtrl sphere_;
  MatTreeView tree_{nullptr, ID_TREE};
  int busy_ = 0;
};

// Fills the material table's entry slot.
void mattable_dialog_install();
