// The organiser's textures dialog: one element of one object's parameter set
// gets a material of the organiser library with a single click in the
// library's tree. It opens at the material linked to the element's look.
#pragma once

#include <string>

#include "materials/organiser/org_picker.h"

class CRivEdedaduzoTsDlg final : public COrgPickDialog {
 public:
  enum : int { kTemplate = 3027, kMenuText = 13958 };

  // The set and the paths stay the caller's; the dialog changes them as the
  // user chooses (the entry works on copies and takes them on OK).
  CRivEdedaduzoTsDlg(CAnyStrLibVrt* library, MAPSET* set, int element, std::string* path, std::string* previous)
      : COrgPickDialog(kTemplate, library, path, previous), set_(set), element_(element) {}

 private:
  void OnInit() override;
  void OnNotify(const plat::NotifyHeader&, std::intptr_t) override {}  // double-clicks do nothing
  // A material is chosen and applied at once; a folder only shows its path.
  void OnLibraryChoice(VRT_NODE* node) override;
  // The current record into the element (element 0 takes the set-wide values too).
  void Apply() override;

  MAPSET* set_;
  int element_;
};

// Fills the organiser's textures hook.
void textures_dialog_install();
