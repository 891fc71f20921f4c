// The organiser's mappers dialog: the elements of the caller's parameter sets
// get materials of the organiser library. One tree lists the sets and their
// elements, the other the library; a double-click on a material copies its
// look and placement into the chosen element, or into every element of the
// chosen set (check box 431: the set-wide values too).
#pragma once

#include <string>
#include <vector>

#include "materials/organiser/org_picker.h"

class CRivEdedaduzoMappersDlg final : public COrgPickDialog {
 public:
  enum : int { kTemplate = 3026, kMenuText = 13959, ID_SETS = 1057, ID_WHOLE = 431 };

  CRivEdedaduzoMappersDlg(CAnyStrLibVrt* library, MAPSET* sets, int count, std::string* path, std::string* previous)
      : COrgPickDialog(kTemplate, library, path, previous), sets_(sets), count_(count) {}

 private:
  void OnInit() override;
  // The set tree's choice, and a double-click on a material of the library's.
  void OnNotify(const plat::NotifyHeader& header, std::intptr_t lparam) override;
  // A material becomes the current record; a folder clears the preview.
  void OnLibraryChoice(VRT_NODE* node) override;
  // The current record into the chosen element, or into the whole chosen set.
  void Apply() override;
  void OnCommand(int id) override;
  void BuildSets();
  // A set or element chosen (its item's value: set * 256 + element).
  void OnSetChoice(std::intptr_t value);
  void Mark(int item);

  MAPSET* sets_;
  int count_;
  int set_ = -1, element_ = -1;
  bool whole_ = true;
  // The tree items of each set: the set's own first, then its elements' (0: left out).
  std::vector<std::vector<int>> items_;
};

// Fills the organiser's mappers hook.
void org_mappers_dialog_install();
