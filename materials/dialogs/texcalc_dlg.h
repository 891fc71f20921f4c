// The texture calculation dialog: how texture coordinates of the selected
// objects are calculated (a mode, a named parameter list of the texture
// mappers, and an ordered list of the six coordinate entries, each switched
// on or off). It edits the work record the entry function hands it: the mode
// is the render header's selector 10 (flag 0x200), the list the record's
// mapper code (0x20000), the order the header's levels (0x40000). In apply
// mode, Apply changes the objects at once inside undo step 34.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

struct EXT_WORK;

class CSetTexCalcDlg {
 public:
  enum : int {
    kTemplate = 3014,
    ID_NAMES = 101,
    ID_APPLY = 201,
    ID_MODE = 231,
    ID_LISTS = 232,
    ID_SPIN = 331,
    ID_NO_ORDER = 431,
    ID_ROWS = 601,
    ID_HELP = 80,
  };
  static constexpr int kEntries = 6;

  // The record is the dialog's to change; the selection is what Apply transforms.
  CSetTexCalcDlg(EXT_WORK* record, void* sel_list, int sel_count, void* sel_data, int apply_mode)
      : record_(record), sel_list_(sel_list), sel_count_(sel_count), sel_data_(sel_data), apply_mode_(apply_mode) {}

  // The dialog's end code (IDOK, IDCANCEL, or -1 without its template).
  int Run();
  // The objects were changed by Apply.
  int applied() const { return applied_; }

 private:
  struct Entry {
    std::uint8_t code;
    bool on;
  };
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Init(plat::TmplDialog& d);
  void FillRows(plat::TmplDialog& d);
  void ShowNames(plat::TmplDialog& d);
  void EnableOrder(plat::TmplDialog& d);
  // Up (delta < 0) or down by one place; nothing past either end.
  void MoveCurrent(plat::TmplDialog& d, int delta);
  void Store(plat::TmplDialog& d);
  void Apply(plat::TmplDialog& d);

  EXT_WORK* record_;
  void* sel_list_;
  int sel_count_;
  void* sel_data_;
  int apply_mode_;
  Entry entries_[kEntries]{};
  int current_ = -1;
  int applied_ = 0;
  int busy_ = 0;
};

// Fills the texture calculation's entry slot.
void texcalc_dialog_install();
