// The organiser's textures dialog: one element of one object's parameter set
// gets a material of the organiser library with a single click in the
// library's tree. It opens at the material linked to the element's look.
#pragma once

#include <cstdint>
#include <string>

#include "materials/organiser/org_picker.h"

class CRivEdedaduzoTsDlg {
 public:
  enum : int { kTemplate = 3027, kMenuText = 13958 };

  // The set and the paths stay the caller's; the dialog changes them as the
  // user chooses (the entry works on copies and takes them on OK).
  CRivEdedaduzoTsDlg(CAnyStrLibVrt* library, MAPSET* set, int element, std::string* path, std::string* previous)
      : library_(library), set_(set), element_(element), path_(path), previous_(previous) {}

  // IDOK, IDCANCEL, or -1 without the template.
  int Run();

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void OnChosen(VRT_NODE* node);
  // The current record into the element (element 0 takes the set-wide values too).
  void Apply();
  // Selects a path as the user would: a material there is chosen and applied.
  void Reselect(const std::string& path);
  void OnCommand(int id);

  plat::TmplDialog* d_ = nullptr;
  CAnyStrLibVrt* library_;
  MAPSET* set_;
  int element_;
  std::string* path_;
  std::string* previous_;
  COrgPicker picker_;
  bool initialising_ = false;
};

// Fills the organiser's textures hook.
void textures_dialog_install();
