// The library object picker: the preselected name walked down the tree, the
// selected file's size grouped by threes, its ".wmf" companion previewed, OK
// taking files only; and the library's tree filling with its pictures.
#include "ui/dialogs/objfromzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filelib/compound.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/messages.h"
#include "platform/ui/tree_pics.h"
#include "platform/ui/ui_headless.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlgrun.h"

namespace {

// A placeable metafile of a 200 x 100 black rectangle.
std::string ozt_metafile() {
  std::string b;
  auto p16 = [&](int v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>((v >> 8) & 0xFF); };
  auto p32 = [&](std::uint32_t v) { p16(static_cast<int>(v & 0xFFFF)), p16(static_cast<int>(v >> 16)); };
  p32(0x9AC6CDD7), p16(0);
  for (int v : {0, 0, 200, 100, 1440}) p16(v);
  p32(0), p16(0);
  const int words = 9 + 5 + 7 + 4 + 7 + 3;
  p16(1), p16(9), p16(0x300), p32(static_cast<std::uint32_t>(words)), p16(0), p32(7), p16(0);
  p32(5), p16(524), p16(100), p16(200);           // SetWindowExt
  p32(7), p16(764), p16(0), p16(0), p16(0), p16(0);  // CreateBrushIndirect
  p32(4), p16(301), p16(0);                       // SelectObject
  p32(7), p16(1051), p16(100), p16(200), p16(0), p16(0);  // Rectangle
  p32(3), p16(0);                                 // end
  return b;
}

class ObjectFromZipTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    path_ = dir_.str() + "objects.jcf";
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create(path_.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("A", 1));
    ASSERT_TRUE(lib.AddFolder("A|B", 1));
    ASSERT_TRUE(lib.AddFile("A|B|obj.j7", 1));
    const std::string big(12345, 'x');
    ASSERT_EQ(lib.Write(big.data(), static_cast<std::int32_t>(big.size())), 1);
    ASSERT_TRUE(lib.AddFile("A|B|obj.wmf", 1));
    const std::string wmf = ozt_metafile();
    ASSERT_EQ(lib.Write(wmf.data(), static_cast<std::int32_t>(wmf.size())), 1);
    ASSERT_TRUE(lib.AddFile("A|lone.j7", 1));
    ASSERT_EQ(lib.Write("12345", 5), 1);
    ASSERT_TRUE(lib.Close());
    ASSERT_TRUE(lib_.Open(path_.c_str(), "", "*.*", '|'));
  }
  void TearDown() override {
    lib_.Close();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    plat::tmpl_set_picture_finder(nullptr);
    StoreTest::TearDown();
  }
  int run(CObjectFromZipDlg& dialog, const std::string& steps) {
    plat::headless_ui().clear_scripts();
    EXPECT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty()) << steps;
    dialog.library = &lib_;
    return dialog.DoModal();
  }
  std::string path_;
  CCompoundLibVrt lib_;
  const ordel_test::TempFolder dir_{"objfromzip"};
};

TEST_F(ObjectFromZipTest, ThePreselectedNameIsWalkedAsFarAsItsFoldersGo) {
  const struct {
    const char* name;
    const char* selected;
    const char* size;
    bool preview;
  } cases[] = {
      {"A|B|obj.j7", "A|B|obj.j7", "12 345", true},  // the size grouped, the ".wmf" shown
      {"A|X|obj.j7", "A|", "", false},               // the middle missing: the last folder matched
      {"A|B", "A|B|", "", false},                    // a folder: the walk stops there
      {"A|lone.j7", "A|lone.j7", "5", false},        // no ".wmf": the size, an empty face
  };
  for (const auto& c : cases) {
    CObjectFromZipDlg dialog;
    dialog.object_name = c.name;
    EXPECT_EQ(run(dialog, "press 2\n"), 0) << c.name;
    EXPECT_EQ(dialog.shown_path, c.selected) << c.name;
    EXPECT_EQ(dialog.shown_size, c.size) << c.name;
    EXPECT_EQ(dialog.shown_preview, c.preview) << c.name;
    EXPECT_EQ(dialog.object_name, c.name) << c.name;
  }
}

// OK on a folder keeps the dialog open; a file chosen then ends it with its name.
TEST_F(ObjectFromZipTest, OkTakesAFileOnly) {
  std::string name = "A|B";
  plat::headless_ui().clear_scripts();
  // Rows: 0 the library, 1 A, 2 B (selected, shut), 3 lone.j7.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\nselect 701 3\npress 1\n").empty());
  EXPECT_EQ(SelectObjectFromZipLibrary(&lib_, name, OBJ_PREVIEW_WMF), 1);
  EXPECT_EQ(name, "A|lone.j7");
  EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());

  name = "A|B";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\npress 2\n").empty());
  EXPECT_EQ(SelectObjectFromZipLibrary(&lib_, name, OBJ_PREVIEW_WMF), 0);
  EXPECT_EQ(name, "A|B");
}

// The tree as the library fills it: the library root titled, folders with
// picture 0 and files with picture 1, every item's value its node.
TEST_F(ObjectFromZipTest, TheLibraryFillsTheTreeWithItsPictures) {
  lib_.title = "Objects";
  ASSERT_EQ(lib_.LoadImageList(11501), 1);
  ASSERT_NE(lib_.image_list, nullptr);
  EXPECT_EQ(lib_.image_list->Count(), 2);
  struct Seen {
    CCompoundLibVrt* lib;
    std::vector<std::string> texts;
    std::vector<int> pictures;
    int nodes_match = 0;
  } seen{&lib_, {}, {}, 0};
  plat::headless_ui().clear_scripts();
  const int r = dlg_run_template(
      "#11500", nullptr,
      [](plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* context) -> std::intptr_t {
        if (message != plat::WM_INITDIALOG) return 0;
        auto* s = static_cast<Seen*>(context);
        s->lib->FillTreeCtrl(d, 701, 0);
        for (int item = 1; d.tree_data(701, item); ++item) {
          s->texts.push_back(d.tree_text(701, item));
          int normal = -1, selected = -1;
          plat::tmpl_tree_pics(d)->tree_item_pictures(701, item, &normal, &selected);
          s->pictures.push_back(normal == selected ? normal : -1);
          auto* node = reinterpret_cast<VRT_NODE*>(d.tree_data(701, item));
          if (item == 1 || node->data.name == s->texts.back()) ++s->nodes_match;
        }
        EXPECT_EQ(plat::tmpl_tree_picture_count(d, 701), 2);
        d.end(7);
        return 1;
      },
      &seen, 1);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"Objects", "A", "B", "obj.j7", "obj.wmf", "lone.j7"}));
  EXPECT_EQ(seen.pictures, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(seen.nodes_match, 6);
  EXPECT_EQ(lib_.LoadImageList(99999), 0);
  EXPECT_EQ(lib_.image_list, nullptr);
}

}  // namespace
