// The library editor's dialogs on real Qt widgets (offscreen), answered by
// the script and grabbed: the new library dialog as filled in, and the
// material properties on the diffuse page of a new material, and keys typed
// into a number.
#include <gtest/gtest.h>

#include <string>

#include "libs/texvault/newlib_dlg.h"
#include "libs/texvault/props_dlg.h"
#include "libs/texvault/state.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

using namespace texvault;
using Step = plat::HeadlessUi::DialogStep;

// Builds one scripted dialog action; a field left at its default is one that the kind of step does
// not need.
Step step(Step::Kind kind, int id = 0, std::string text = {}, int value = 0) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text), s.value = value;
  return s;
}

class EditorQt : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  // The library is released while Qt is still up. Scripts are cleared last, so steps left over
  // from a failed test cannot answer the next test's dialog.
  void TearDown() override {
    release_library();
    plat::qtui::ui_stop_qt();
    plat::headless_ui().clear_scripts();
  }
  // Returns the bytes of a stored reference picture, to be compared with a grabbed one.
  std::string expected(const char* name) {
    return ordel_test::file_bytes(ordel_test::build_path(TEXVAULT_QT_TEST_DATA) + name);
  }
  ordel_test::TempFolder folder{"texvault_qt"};
};

TEST_F(EditorQt, TheNewLibraryDialogMakesTheLibrary) {
  const std::string picture = folder.str() + "newlib.png";
  // The grab is taken while the folder edit holds a fixed path, so the picture is the same on
  // every run. The real folder is put in afterwards, because a temporary path would show up in the
  // image.
  plat::headless_ui().push_dialog_steps({step(Step::SetText, 202, "Wood"), step(Step::SetText, 211, plat::utf8_to_cp1251("/w/Библиотеки")),
                                         step(Step::SetText, 212, plat::utf8_to_cp1251("Дерево")),
                                         step(Step::Grab, 0, picture), step(Step::SetText, 211, folder.str() + "a/b"),
                                         step(Step::Press, 1)});
  EXPECT_EQ(run_new_library_dialog(nullptr), plat::IDOK);
  EXPECT_EQ(ordel_test::picture_mismatch(expected("newlib.png"), ordel_test::file_bytes(picture)), "");
  CMatLibrary made;
  // Opening the file by its full path shows that the folders a/b were made and that the first
  // field named the library file.
  ASSERT_TRUE(made.Open(folder.str() + "a/b/Wood.lbl"));
  EXPECT_EQ(made.title(), plat::utf8_to_cp1251("Дерево"));
}

TEST_F(EditorQt, ANewMaterialOnTheDiffusePageAndTheRedSlider) {
  auto lib = std::make_unique<CMatLibrary>();
  ASSERT_TRUE(lib->Create(folder.path().string(), "lib", "Wood"));
  // The dialog finds its library through module_state(); without one it would return IDCANCEL at
  // once.
  module_state().library = std::move(lib);
  const std::string diffuse = folder.str() + "diffuse.png", colour = folder.str() + "colour.png";
  // The first grab needs no page change, as the dialog opens on the diffuse page. Checking button
  // 213 then brings up the colour page, where slider 220 is the red one.
  plat::headless_ui().push_dialog_steps({step(Step::SetText, 202, "Oak"), step(Step::Grab, 0, diffuse),
                                         step(Step::Check, 213, {}, 1), step(Step::Scroll, 220, {}, 37),
                                         step(Step::Grab, 0, colour), step(Step::SetText, 211, "1.5"),
                                         step(Step::Press, 1)});
  EXPECT_EQ(run_material_properties(nullptr, -1), plat::IDOK);
  EXPECT_EQ(ordel_test::picture_mismatch(expected("diffuse.png"), ordel_test::file_bytes(diffuse)), "");
  EXPECT_EQ(ordel_test::picture_mismatch(expected("colour.png"), ordel_test::file_bytes(colour)), "");
  // Read back from the library and not from the dialog, so the test covers storing too. Record 0
  // is the only material in this new library.
  MatRecord stored;
  ASSERT_TRUE(module_state().library->ReadMatRecord(0, stored));
  // Slider position 37 is stored as 37 * 0.01.
  EXPECT_FLOAT_EQ(stored.color[0], 0.37f);
  // The diffuse colour was never touched, so it still has the new material's default; the red
  // slider changed the colour page's values alone.
  EXPECT_FLOAT_EQ(stored.diffuse[0], 0.5f);
  // Typed keys reach the number's checks: "1.5" is out of 0..1 and goes back to 1.
  EXPECT_FLOAT_EQ(stored.color[1], 1.0f);
}

}  // namespace
