// The organiser's find options: where a search looks (one choice of three)
// and three switches. The first two switches show their flags inverted: a
// ticked box is a flag of 0.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

class CRivEdedaduzoFindOptsDlg {
 public:
  enum : int {
    kTemplate = 3033,
    ID_CHOICE0 = 501,
    ID_CHOICE1 = 502,
    ID_CHOICE2 = 503,
    ID_CHECK_A = 431,
    ID_CHECK_B = 432,
    ID_CHECK_C = 433,
    ID_HELP = 80,
  };

  CRivEdedaduzoFindOptsDlg(int choice, int a, int b, int c) : choice(choice), flag_a(a), flag_b(b), flag_c(c) {}

  // The dialog's end code (IDOK, IDCANCEL, or -1 without its template); the
  // values change only with OK.
  int Run();

  int choice, flag_a, flag_b, flag_c;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Store(plat::TmplDialog& d);

  int shown_choice_ = 0;
};

// Fills the find options' entry slot.
void findopts_dialog_install();
