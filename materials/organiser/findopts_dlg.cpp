/*
 * Shows one choice of three and three check boxes, and hands the values to callers through a
 * generic dialog entry. The entry takes four int pointers in TakeValues, runs the dialog on
 * copies, and writes the copies back in GiveBack, so the calls must come in that order and end
 * with Destroy. Within the dialog only Store, reached through OK, changes the copies.
 */
#include "materials/organiser/findopts_dlg.h"

#include <string>

#include "frame/help.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlg_entries.h"

int CRivEdedaduzoFindOptsDlg::Run() {
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

// Flags come back as 0 or 1 whatever they were: a flag_a of 5 shows an empty box and is stored as
// 1, a flag_c of 5 shows a tick and is stored as 1.
void CRivEdedaduzoFindOptsDlg::Store(plat::TmplDialog& d) {
  choice = shown_choice_;
  flag_a = d.check(ID_CHECK_A) ? 0 : 1;
  flag_b = d.check(ID_CHECK_B) ? 0 : 1;
  flag_c = d.check(ID_CHECK_C) ? 1 : 0;
}

std::intptr_t CRivEdedaduzoFindOptsDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                             std::intptr_t, void* context) {
  auto* self = static_cast<CRivEdedaduzoFindOptsDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      // A choice out of range would select no button at all: the first stands for it.
      self->shown_choice_ = self->choice >= 0 && self->choice <= 2 ? self->choice : 0;
      // Relies on the three choice ids being consecutive, as does the subtraction under
      // WM_COMMAND: 503 - 501 = 2.
      for (int k = 0; k < 3; ++k) d.set_check(ID_CHOICE0 + k, k == self->shown_choice_ ? 1 : 0);
      d.set_check(ID_CHECK_A, self->flag_a == 0 ? 1 : 0);
      d.set_check(ID_CHECK_B, self->flag_b == 0 ? 1 : 0);
      d.set_check(ID_CHECK_C, self->flag_c != 0 ? 1 : 0);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      switch (id) {
        case ID_CHOICE0:
        case ID_CHOICE1:
        case ID_CHOICE2:
          // Kept apart from choice, so that Cancel leaves choice as given, even when it was out of
          // range.
          self->shown_choice_ = id - ID_CHOICE0;
          return 1;
        case plat::IDOK:
          self->Store(d);
          d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL:
          d.end(plat::IDCANCEL);
          return 1;
        case ID_HELP:
          help_open_start(2);
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

namespace {

// Values: the choice and the flags A, B and C (int*, in and out).
class FindOptsEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    // Too few values or a null pointer leave dialog_ unset; Run then reports DLG_END_FAILED and
    // GiveBack writes nothing.
    if (count < 4) return;
    for (int i = 0; i < 4; ++i)
      if (!values[i]) return;
    dialog_ = new CRivEdedaduzoFindOptsDlg(*static_cast<int*>(values[0]), *static_cast<int*>(values[1]),
                                           *static_cast<int*>(values[2]), *static_cast<int*>(values[3]));
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  void GiveBack(void* const* values, int count) override {
    if (!dialog_ || count < 4) return;
    *static_cast<int*>(values[0]) = dialog_->choice;
    *static_cast<int*>(values[1]) = dialog_->flag_a;
    *static_cast<int*>(values[2]) = dialog_->flag_b;
    *static_cast<int*>(values[3]) = dialog_->flag_c;
  }
  void Destroy() override { delete this; }

 private:
  // Private, so an entry can only live on the heap and is released through Destroy.
  ~FindOptsEntry() { delete dialog_; }
  CRivEdedaduzoFindOptsDlg* dialog_ = nullptr;
};

}  // namespace

void findopts_dialog_install() {
  dlg_entry_seams.CRivEdedaduzoFindOptsDlg = [](int) -> DlgEntryObject* { return new FindOptsEntry(); };
}
