// The dialog templates of the language library, found by name and run.
#include "core/msg/tmpl_lookup.h"

#include <gtest/gtest.h>

#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace {

using namespace plat;

// Ending the dialog with the low word of w makes run_modal return the id of the pressed button.
// Without this the dialog would not close on a command.
std::intptr_t ends_with_command(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void*) {
  if (m == WM_INITDIALOG) return 1;
  if (m == WM_COMMAND) d.end(int(lo_word(w)));
  return 0;
}

TEST(TmplLookupTest, LanguageLibraryHoldsTheCoresTemplates) {
  ASSERT_TRUE(txt_lang_load((program_folder() + "OrdelRu.so").c_str()));
  std::string xml;
  TmplDialogDesc desc;
  for (const char* name : {"DlgBox", "ZWarn_Dlg", "Rec_Dlg"}) {
    ASSERT_TRUE(tmpl_find_in_language(name, xml)) << name;
    EXPECT_TRUE(tmpl_parse_ui(xml, desc)) << name;
  }
  // Names are matched with regard to case, and "#1" is not taken as a template number.
  EXPECT_FALSE(tmpl_find_in_language("dlgbox", xml));
  EXPECT_FALSE(tmpl_find_in_language("#1", xml));

  // DlgBox's buttons 1 and 2: Enter presses the default one.
  tmpl_language_finder_install();
  headless_ui().set_echo_to_stderr(false);
  headless_ui().clear_scripts();
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "DlgBox", ends_with_command, nullptr, 0), IDOK);
  // An empty result means the script was accepted. Pressing 2 then gives IDCANCEL instead of the
  // default button's IDOK.
  ASSERT_TRUE(headless_ui().load_answer_script("dialog\npress 2\n").empty());
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "DlgBox", ends_with_command, nullptr, 0), IDCANCEL);
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "NoSuchTemplate", ends_with_command, nullptr, 0), TMPL_MISSING);
  // The finder is global and would otherwise stay in place for later tests.
  tmpl_set_finder(nullptr);
}

}  // namespace
