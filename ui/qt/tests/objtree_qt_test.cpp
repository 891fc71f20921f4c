// The objects tree and the library object picker on Qt widgets: answered by
// the same script steps as headless and grabbed while up, to match the
// expected pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/filelib/compound.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/model/o_types.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/describe/obj_describe.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/objfromzip.h"
#include "ui/dialogs/objtree.h"

namespace {

// Opens two modal dialogs on Qt widgets and checks both their answers and their pictures. Each
// test loads an answer script first, because the dialog call returns after the script has pressed
// a button. The script also grabs the window into a file in a temporary folder, which is then
// compared with an expected picture. The fixture brings the scene up before Qt and takes Qt down
// before the scene.
class ObjTreeQtTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    input_ = std::make_unique<macro_test::CommandInputScope>();
    ObjTreeResetMemory();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    // The tree's memory keeps a pointer to a scene object, so it is reset before the scene is torn
    // down.
    ObjTreeResetMemory();
    input_.reset();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    plat::tmpl_set_picture_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + expected), ordel_test::file_bytes(written));
  }
  const ordel_test::TempFolder folder_{"objtree_qt"};
  std::unique_ptr<macro_test::CommandInputScope> input_;
};

// A group of two lines and a lone line; the second member chosen by its
// path, the tree grabbed, and Cancel keeps the member and its group's text.
TEST_F(ObjTreeQtTest, TheObjectsTreeShowsTheSceneAndTheSelectedObject) {
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  std::vector<ENT_HEADER*> members;
  ENT_HEADER* point = obj_alloc(OT_POINT);
  *ent_data_as<D_POINT>(point) = D_POINT{5, 5, 0};
  for (ENT_HEADER* m : {macro_test::line(0), point}) {
    // The link is made both ways: the member points to its group and the group's list holds the
    // member. Below, the group alone is added to the scene.
    m->owner = group;
    lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, m);
    members.push_back(m);
  }
  obj_add_to_scene(group);
  obj_add_to_scene(macro_test::line(10));
  char text[256];
  const std::string group_label = plat::cp1251_to_utf8(obj_describe(text, sizeof text, group));
  // The buffer can be used again here, since the first label was already converted into a string
  // of its own.
  const std::string member_label = plat::cp1251_to_utf8(obj_describe(text, sizeof text, members[1]));
  const std::string path = folder_.str() + "objtree.png";
  // The node path is the group's label and the member's joined by "|", and button 2 is Cancel. The
  // loader returns an empty string when it accepts the script.
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\nnode 701 " + group_label + "|" + member_label + "\ngrab " + path +
                                      "\npress 2\n")
                  .empty());
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "Объекты", 1, nullptr, nullptr), 0);
  EXPECT_EQ(objtree_memory_object(), members[1]);
  EXPECT_EQ(mismatch(path, "objtree.png"), "");
}

// A library file chosen by its preselected name: its size and the preview
// of its ".wmf" companion grabbed; OK gives its full name.
TEST_F(ObjTreeQtTest, TheLibraryPickerShowsTheSizeAndThePreview) {
  const std::filesystem::path kept = std::filesystem::current_path();
  // The library is named without a folder, so the temporary folder is made the current one.
  std::filesystem::current_path(folder_.path());
  std::string wmf;
  // The low byte goes first: 0x300 is written as 00 03.
  auto p16 = [&](int v) { wmf += static_cast<char>(v & 0xFF), wmf += static_cast<char>((v >> 8) & 0xFF); };
  auto p32 = [&](std::uint32_t v) { p16(static_cast<int>(v & 0xFFFF)), p16(static_cast<int>(v >> 16)); };
  p32(0x9AC6CDD7), p16(0);
  for (int v : {0, 0, 200, 100, 1440}) p16(v);
  p32(0), p16(0);
  // Lengths are in 16-bit words: this header of 9 and the records of 5, 7, 4, 7 and 3 make 35, and
  // the longest record has 7.
  p16(1), p16(9), p16(0x300), p32(35), p16(0), p32(7), p16(0);
  // A record is its size in words, its function number and its parameters in reverse order, so the
  // height 100 comes before the width 200.
  p32(5), p16(524), p16(100), p16(200);                       // SetWindowExt
  p32(7), p16(764), p16(0), p16(0x00C0), p16(0), p16(0);      // CreateBrushIndirect: red
  p32(4), p16(301), p16(0);                                   // SelectObject
  p32(7), p16(1051), p16(100), p16(200), p16(0), p16(0);      // Rectangle
  p32(3), p16(0);
  {
    // The writing object has a block of its own, so it is closed and gone before the library is
    // opened again.
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create("objects.jcf", "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("Шкафы", 1));
    ASSERT_TRUE(lib.AddFile("Шкафы|obj.j7", 1));
    const std::string big(12345, 'x');
    ASSERT_EQ(lib.Write(big.data(), static_cast<std::int32_t>(big.size())), 1);
    ASSERT_TRUE(lib.AddFile("Шкафы|obj.wmf", 1));
    ASSERT_EQ(lib.Write(wmf.data(), static_cast<std::int32_t>(wmf.size())), 1);
    ASSERT_TRUE(lib.Close());
  }
  CCompoundLibVrt lib;
  ASSERT_TRUE(lib.Open("objects.jcf", "", "*.*", '|'));
  lib.title = "Объекты";
  const std::string path = folder_.str() + "objfromzip.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + path + "\npress 1\n").empty());
  std::string name = "Шкафы|obj.j7";
  EXPECT_EQ(SelectObjectFromZipLibrary(&lib, name, OBJ_PREVIEW_WMF), 1);
  lib.Close();
  std::filesystem::current_path(kept);
  EXPECT_EQ(name, "Шкафы|obj.j7");
  EXPECT_EQ(mismatch(path, "objfromzip.png"), "");
}

}  // namespace
