// The organiser's mappers dialog: the elements of the caller's parameter sets
// get materials of the organiser library. One tree lists the sets and their
// elements, the other the library; a double-click on a material copies its
// look and placement into the chosen element, or into every element of the
// chosen set (check box 431: the set-wide values too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "materials/organiser/org_picker.h"

class CRivEdedaduzoMappersDlg {
 public:
  enum : int { kTemplate = 3026, kMenuText = 13959, ID_SETS = 1057, ID_WHOLE = 431 };

  CRivEdedaduzoMappersDlg(CAnyStrLibVrt* library, MAPSET* sets, int count, std::string* path, std::string* previous)
      : library_(library), sets_(sets), count_(count), path_(path), previous_(previous) {}

  // IDOK, IDCANCEL, or -1 without the template.
  int Run();

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void BuildSets();
  // A set or element chosen (its item's value: set * 256 + element).
  void OnSetChoice(std::intptr_t value);
  // A library item chosen: a material becomes the current record.
  void OnLibraryChoice(VRT_NODE* node);
  // The current record into the chosen element, or into the whole chosen set.
  void Apply();
  void Reselect(const std::string& path);
  void Mark(int item);
  void OnCommand(int id);

  plat::TmplDialog* d_ = nullptr;
  CAnyStrLibVrt* library_;
  MAPSET* sets_;
  int count_;
  std::string* path_;
  std::string* previous_;
  COrgPicker picker_;
  int set_ = -1, element_ = -1;
  bool initialising_ = false;
  bool whole_ = true;
  // The tree items of each set: the set's own first, then its elements' (0: left out).
  std::vector<std::vector<int>> items_;
};

// Fills the organiser's mappers hook.
void org_mappers_dialog_install();
