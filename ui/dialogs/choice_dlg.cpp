/*
 * Asks the user to pick one of two entries and waits for the answer. The four text ids travel in a
 * struct on the caller's stack, which the dialog procedure reads through its context while the
 * dialog is set up. The radio buttons themselves hold the choice until OK turns it into the end
 * code.
 */
#include "ui/dialogs/choice_dlg.h"

#include "core/msg/txt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"

namespace {

struct ChoiceTexts {
  int title, prompt, first, second;
};

std::intptr_t choice_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                          void* context) {
  const auto* t = static_cast<const ChoiceTexts*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // One text at a time: a load reuses the buffer of the one before.
      d.set_caption(txt_load(t->title));
      d.set_text(100, txt_load(t->prompt));
      d.set_text(101, txt_load(t->first));
      d.set_text(102, txt_load(t->second));
      d.set_check(101, 1);
      d.set_check(102, 0);
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        // Asking 102 alone is enough: the click branch below checks one entry and unchecks the
        // other.
        d.end(d.check(102) ? 2 : 1);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(0);
        return 1;
      }
      if ((id == 101 || id == 102) && plat::hi_word(wparam) == plat::BN_CLICKED) {
        d.set_check(101, id == 101);
        d.set_check(102, id == 102);
        return 1;
      }
      return 0;
    }
    case plat::WM_CLOSE:
      d.end(0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int choice_dialog_run(const char* template_name, int title_text, int prompt_text, int first_text, int second_text) {
  ChoiceTexts texts{title_text, prompt_text, first_text, second_text};
  const int r = dlg_run_template(template_name, plat::ui().main_window(), &choice_proc, &texts, 1);
  // Folds every other end code, negative ones included, into 0.
  return r == 1 || r == 2 ? r : 0;
}
