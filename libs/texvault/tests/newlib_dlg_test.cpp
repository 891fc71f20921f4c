// The new-library dialog answered headless: the folder levels it makes, the
// folder browser's answer and its cancel, and what it refuses while staying open.
#include "libs/texvault/newlib_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "libs/texvault/state.h"
#include "libs/texvault/texts.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using namespace texvault;
using Step = plat::HeadlessUi::DialogStep;

Step step(Step::Kind kind, int id, const std::string& text = {}) {
  Step s;
  s.kind = kind;
  s.id = id;
  s.text = text;
  return s;
}
Step set_text(int id, const std::string& t) { return step(Step::SetText, id, t); }
Step press(int id) { return step(Step::Press, id); }

class NewLibraryDialog : public ::testing::Test {
 protected:
  // Releases any library a dialog left in the module state before the fixture's temporary folder
  // is destroyed.
  void TearDown() override { release_library(); }
  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault_newlib"};
};

TEST_F(NewLibraryDialog, MakesTheMissingFoldersAndTheLibraryWithItsTitle) {
  // Neither "Libs" nor "New" exists yet, so the dialog has to make both levels.
  const std::string folder = dir.str() + "Libs/New";
  // The title is given in Windows-1251, the encoding in which it is compared after being read
  // back.
  boxes.ui().push_dialog_steps({set_text(202, "wood"), set_text(211, folder), set_text(212, plat::utf8_to_cp1251("Дерево")), press(1)});
  EXPECT_EQ(run_new_library_dialog(nullptr), plat::IDOK);
  CMatLibrary made;
  ASSERT_TRUE(made.Open(folder + "/wood.iml"));
  EXPECT_EQ(made.title(), plat::utf8_to_cp1251("Дерево"));
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(NewLibraryDialog, TheBrowserFillsTheFolderAndItsCancelKeepsIt) {
  // The two presses of 207 take these answers in turn: the first sets the folder, and the second,
  // a cancel, must not empty it.
  boxes.ui().push_folder_answer(dir.str() + "chosen");
  boxes.ui().push_folder_answer(std::nullopt);
  boxes.ui().push_dialog_steps({set_text(202, "a"), press(207), press(207), press(1)});
  EXPECT_EQ(run_new_library_dialog(nullptr), plat::IDOK);
  EXPECT_TRUE(std::filesystem::exists(dir.str() + "chosen/a.iml"));
}

TEST_F(NewLibraryDialog, RefusalsAreSaidAndTheDialogStaysOpen) {
  CMatLibrary existing;
  ASSERT_TRUE(existing.Create(dir.path().string(), "old", "Old"));
  ASSERT_TRUE(existing.AddMaterial({"Oak", 0}, MatRecord{}));
  const std::string before = ordel_test::file_bytes(dir.str() + "old.iml");
  // The first OK has a folder but no name, and the second has the name of an existing library.
  // Both must leave the dialog open, or the later steps would have nothing to act on.
  boxes.ui().push_dialog_steps({set_text(211, dir.str()), press(1), set_text(202, "old"), press(1), press(2)});
  EXPECT_EQ(run_new_library_dialog(nullptr), plat::IDCANCEL);
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, text(TXT_NEW_LIB_INCOMPLETE));
  EXPECT_EQ(boxes.shown()[1].text, text(TXT_NEW_LIB_EXISTS));
  // A refused name must leave the existing library's index byte for byte as it was.
  EXPECT_EQ(ordel_test::file_bytes(dir.str() + "old.iml"), before);
}

}  // namespace
