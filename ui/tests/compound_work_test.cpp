// The compound library work dialog through RunCompoundWorkDialog on the
// headless host, over a library made in the test, and its library operations
// on their own: the path to select on entry, OK and double click when an item
// is to be chosen, deleting the root, label edits, adding files by name
// length, names checked, drops that move or copy, and "JCF.ADDEXT".
#include "ui/dialogs/compound_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/keys.h"
#include "platform/ui/tree_drag.h"
#include "platform/ui/tree_pics.h"
#include "platform/ui/ui_headless.h"
#include "testing/temp_folder.h"
#include "testing/tmpl_spy_host.h"
#include "ui/dialogs/dlg_place.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step cw_press(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}
Step cw_row(int r, Step::Kind kind = Step::Select) {
  Step s;
  s.kind = kind, s.id = 701, s.value = r;
  return s;
}
Step cw_key(unsigned vk) {
  Step s;
  s.kind = Step::Key, s.id = 701, s.value = static_cast<int>(vk);
  return s;
}
Step cw_edit(int r, const std::string& text) {
  Step s;
  s.kind = Step::EditLabel, s.id = 701, s.value = r, s.text = text;
  return s;
}

// A drag of shown row `from` onto row `onto` as the script's treedrag plays it.
Step cw_drag(int from, int onto, bool ctrl) {
  Step s;
  s.kind = Step::EditLabel, s.id = 701, s.value = from, s.more = {plat::kTreeDragStepMark, onto, ctrl ? 1 : 0};
  return s;
}

// The library's paths, depth first: folders end with '|'.
void cw_test_walk(CCompoundLibVrt& lib, VRT_NODE* node, std::vector<std::string>& out) {
  for (VRT_NODE* c = lib.GetFirstChild(node); c; c = lib.GetNextSibling(c)) {
    std::string path;
    lib.GetNodePath(c, path);
    out.push_back(path);
    if (!lib.IsFile(c)) cw_test_walk(lib, c, out);
  }
}

class CompoundWorkTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    saved_ = dlg_entry_seams;
    compound_work_install();
    path_ = dir_.str() + "lib.jcf";
    CCompoundLibVrt lib;
    ASSERT_TRUE(lib.Create(path_.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("A", 1));
    ASSERT_TRUE(lib.AddFile("A|b.txt", 1));
    ASSERT_EQ(lib.Write("bee", 3), 1);
    ASSERT_TRUE(lib.AddFolder("A|C", 1));
    ASSERT_TRUE(lib.AddFile("top.bin", 1));
    ASSERT_EQ(lib.Write("12345", 5), 1);
    ASSERT_TRUE(lib.Close());
  }
  void TearDown() override {
    dlg_entry_seams = saved_;
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  // Runs the dialog on the library with the steps; data in and out.
  int run(std::int32_t flags, std::string& data, std::vector<Step> steps) {
    char name[260] = {}, buffer[260] = {};
    std::strncpy(name, path_.c_str(), sizeof name - 1);
    std::strncpy(buffer, data.c_str(), sizeof buffer - 1);
    plat::headless_ui().push_dialog_steps(std::move(steps));
    const int r = RunCompoundWorkDialog(nullptr, name, buffer, &flags);
    EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
    data = buffer;
    return r;
  }
  std::vector<std::string> paths() {
    CCompoundLibVrt lib;
    std::vector<std::string> out;
    if (lib.Open(path_.c_str(), "", "*.*", '|')) cw_test_walk(lib, lib.GetLibraryRoot(), out);
    return out;
  }
  DLG_ENTRY_SEAMS saved_{};
  ordel_test::TempFolder dir_{"compound_work"};
  std::string path_;
};

// Shown rows once the root is expanded (the library lists folders first):
// 0 root, 1 A, 2 C, 3 b.txt, 4 top.bin.
TEST_F(CompoundWorkTest, TheResultPathSelectsItsNodeOrTheRootOrTheDeepestFound) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"Z|q", ""}, {"A|C|zz", "A|C|"}, {"A|b.txt", "A|b.txt"}, {"a|b.txt", ""}, {"A|b.txt|x", "A|b.txt"},
  };
  for (const auto& c : cases) {
    std::string data = c.in;
    EXPECT_EQ(run(0, data, {cw_press(1)}), 1) << c.in;
    EXPECT_EQ(data, c.out) << c.in;
  }
}

TEST_F(CompoundWorkTest, ChoosingAnItemRefusesFoldersAndTakesADoubleClick) {
  std::string data;
  EXPECT_EQ(run(2, data, {cw_press(1), cw_press(2)}), 0);  // the root: OK is off
  data.clear();
  EXPECT_EQ(run(2, data, {cw_row(3), cw_press(1)}), 1);
  EXPECT_EQ(data, "A|b.txt");
  data.clear();
  EXPECT_EQ(run(2, data, {cw_row(4, Step::DoubleClick)}), 1);
  EXPECT_EQ(data, "top.bin");
  data.clear();
  EXPECT_EQ(run(2, data, {cw_row(1, Step::DoubleClick), cw_press(2)}), 0);  // a folder: nothing
}

TEST_F(CompoundWorkTest, DeletingTheRootAsksEmptiesTheLibraryAndKeepsIt) {
  std::string data;
  plat::headless_ui().push_answers({plat::IDNO});
  EXPECT_EQ(run(0, data, {cw_key(plat::VK_DELETE), cw_press(2)}), 0);
  EXPECT_EQ(paths().size(), 4u);
  plat::headless_ui().push_answers({plat::IDYES});
  EXPECT_EQ(run(0, data, {cw_key(plat::VK_DELETE), cw_press(1)}), 1);
  EXPECT_TRUE(paths().empty());
  EXPECT_EQ(data, "");
  CCompoundLibVrt lib;
  EXPECT_TRUE(lib.Open(path_.c_str(), "", "*.*", '|'));
}

TEST_F(CompoundWorkTest, DeletingAnItemSelectsItsNextSibling) {
  std::string data = "A|b.txt";
  EXPECT_EQ(run(0, data, {cw_key(plat::VK_DELETE), cw_press(1)}), 1);
  EXPECT_EQ(data, "A|C|");
  EXPECT_EQ(paths(), (std::vector<std::string>{"A|", "A|C|", "top.bin"}));
}

TEST_F(CompoundWorkTest, LabelEditsRenameAndBlanksRevert) {
  std::string data;
  EXPECT_EQ(run(0, data, {cw_edit(4, "  new.bin "), cw_row(4), cw_press(1)}), 1);
  EXPECT_EQ(data, "new.bin");
  EXPECT_EQ(paths(), (std::vector<std::string>{"A|", "A|C|", "A|b.txt", "new.bin"}));
  ASSERT_FALSE(plat::headless_ui().boxes().empty());  // the trim was said
  data.clear();
  EXPECT_EQ(run(0, data, {cw_edit(1, "   "), cw_edit(0, "Root"), cw_press(1)}), 1);
  EXPECT_EQ(paths(), (std::vector<std::string>{"A|", "A|C|", "A|b.txt", "new.bin"}));
}

TEST_F(CompoundWorkTest, AddedFileNamesOf31AreTakenAnd32Refused) {
  const std::string ok = dir_.str() + std::string(27, 'k') + ".txt", longer = dir_.str() + std::string(28, 'l') + ".txt";
  for (const std::string& p : {ok, longer}) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
  }
  std::string data;
  plat::headless_ui().push_file_choices({ok, longer});
  EXPECT_EQ(run(0, data, {cw_key(plat::VK_INSERT), cw_key(plat::VK_INSERT), cw_press(2)}), 0);
  const std::vector<std::string> now = paths();
  EXPECT_EQ(now.size(), 5u);
  EXPECT_EQ(now.back(), std::string(27, 'k') + ".txt");
  // The same name again: No goes back to the dialog, which is then cancelled.
  plat::headless_ui().push_answers({plat::IDNO});
  plat::headless_ui().push_file_choices({ok, ""});
  EXPECT_EQ(run(0, data, {cw_key(plat::VK_INSERT), cw_press(2)}), 0);
  EXPECT_EQ(paths().size(), 5u);
}

TEST_F(CompoundWorkTest, TheAddFileFilterIsClamped) {
  const struct {
    int stored, used;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {5, 5}, {9, 9}, {12, 9}};
  for (const auto& c : cases) {
    opt_set_int("JCF.ADDEXT", c.stored);
    EXPECT_EQ(compound_add_filter_index(), c.used) << c.stored;
  }
}

TEST_F(CompoundWorkTest, NamesAreCheckedAndFoldersOf31Taken) {
  const struct {
    std::string parent, in, out;
    int corrections;
  } cases[] = {
      {"", "plain", "plain", 0},
      {"", "  x ", "x", 1},
      {"", "a|b", "a_b", 1},
      {"", " a|b", "a_b", 2},
      {std::string(250, 'p'), "abcdefgh", "abcde", 1},
      {std::string(260, 'p'), "abc", "a", 1},
  };
  for (const auto& c : cases) {
    std::string name = c.in, message;
    EXPECT_EQ(compound_check_name(c.parent, '|', name, message), c.corrections) << c.in;
    EXPECT_EQ(name, c.out) << c.in;
    EXPECT_EQ(message.empty(), c.corrections == 0) << c.in;
  }
  CCompoundLibVrt lib;
  ASSERT_TRUE(lib.Open(path_.c_str(), "", "*.*", '|'));
  std::string made;
  EXPECT_TRUE(compound_new_folder(lib, lib.GetLibraryRoot(), std::string(31, 'f').c_str(), &made));
  EXPECT_EQ(made, std::string(31, 'f') + "|");
  EXPECT_FALSE(compound_new_folder(lib, lib.GetLibraryRoot(), std::string(32, 'g').c_str(), &made));
  EXPECT_TRUE(compound_new_folder(lib, lib.GetLibraryRoot(), "   ", &made));  // the default name
  EXPECT_EQ(made.empty(), false);
}

TEST_F(CompoundWorkTest, DropsMoveOrCopyAndNeverIntoThemselves) {
  CCompoundLibVrt lib;
  ASSERT_TRUE(lib.Open(path_.c_str(), "", "*.*", '|'));
  auto node = [&](const char* p) { return lib.FindNode(p); };
  std::string made;
  // Ctrl held: a copy, the source stays.
  EXPECT_TRUE(compound_move_or_copy(lib, node("top.bin"), node("A|C|"), true, &made));
  EXPECT_EQ(made, "A|C|top.bin");
  // A folder into itself or below itself: refused, nothing changed.
  EXPECT_FALSE(compound_move_or_copy(lib, node("A|"), node("A|"), false, &made));
  EXPECT_FALSE(compound_move_or_copy(lib, node("A|"), node("A|C|"), false, &made));
  // A move: the copy made, the source gone.
  EXPECT_TRUE(compound_move_or_copy(lib, node("A|C|"), lib.GetLibraryRoot(), false, &made));
  EXPECT_EQ(made, "C|");
  // A failed copy (the name is taken there) keeps the source.
  EXPECT_FALSE(compound_move_or_copy(lib, node("top.bin"), node("C|"), false, &made));
  std::vector<std::string> out;
  cw_test_walk(lib, lib.GetLibraryRoot(), out);
  EXPECT_EQ(out, (std::vector<std::string>{"A|", "A|b.txt", "top.bin", "C|", "C|top.bin"}));
  ASSERT_TRUE(lib.OpenItem("C|top.bin"));
  char bytes[8] = {};
  EXPECT_EQ(lib.Read(bytes, 8), 5);
  EXPECT_STREQ(bytes, "12345");
  const COMPOUND_COUNT n = compound_count_branch(lib, lib.GetLibraryRoot());
  EXPECT_EQ(n.folders, 2);
  EXPECT_EQ(n.items, 3);
  EXPECT_EQ(n.bytes, 13);
}

// Drags in the dialog: Ctrl copies, a plain drop moves, an item takes no
// drop, a folder onto its own child is refused; the new node is selected.
TEST_F(CompoundWorkTest, TreeDragsMoveOrCopyIntoFolders) {
  std::string data;
  // top.bin (row 4) with Ctrl onto C (row 2): a copy, selected as the result.
  EXPECT_EQ(run(0, data, {cw_drag(4, 2, true), cw_press(1)}), 1);
  EXPECT_EQ(data, "A|C|top.bin");
  EXPECT_EQ(paths(), (std::vector<std::string>{"A|", "A|C|", "A|C|top.bin", "A|b.txt", "top.bin"}));
  // Rows now: 0 root, 1 A, 2 C, 3 C|top.bin, 4 b.txt, 5 top.bin. b.txt onto
  // the item top.bin: no drop.
  data.clear();
  EXPECT_EQ(run(0, data, {cw_drag(4, 5, false), cw_press(2)}), 0);
  EXPECT_EQ(paths().size(), 5u);
  // A (row 1) onto its own child C (row 2): refused, nothing moves.
  EXPECT_EQ(run(0, data, {cw_drag(1, 2, false), cw_press(2)}), 0);
  EXPECT_EQ(paths().size(), 5u);
  // C (row 2) without Ctrl onto the root: moved there.
  data.clear();
  EXPECT_EQ(run(0, data, {cw_drag(2, 0, false), cw_press(1)}), 1);
  EXPECT_EQ(data, "C|");
  EXPECT_EQ(paths(), (std::vector<std::string>{"A|", "A|b.txt", "C|", "C|top.bin", "top.bin"}));
}

TEST_F(CompoundWorkTest, ACopiedLibraryHoldsTheSameTree) {
  CCompoundLibVrt lib, copy;
  ASSERT_TRUE(lib.Open(path_.c_str(), "", "*.*", '|'));
  const std::string other = dir_.str() + "copy.jcf";
  ASSERT_TRUE(copy.Create(other.c_str(), "", "*.*", '|'));
  EXPECT_TRUE(compound_copy_branch(copy, lib, lib.GetLibraryRoot(), true));
  EXPECT_TRUE(compound_copy_branch(copy, lib, lib.GetLibraryRoot(), false));
  std::vector<std::string> a, b;
  cw_test_walk(lib, lib.GetLibraryRoot(), a);
  cw_test_walk(copy, copy.GetLibraryRoot(), b);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

// What the dialog showed once it had opened.
struct CwShown {
  std::vector<std::string> pictures;  // "name n/s" for each item
  int picture_count = 0;
  bool help_shown = false;
  plat::UiRect ok{}, cancel{}, help{};
  std::string ok_tip, help_tip;
};

void cw_watch_opening(ordel_test::TmplSpyHost& spy, CwShown& shown) {
  spy.seen = [&shown](plat::TmplDialog& d, unsigned message, std::uintptr_t) {
    if (message != plat::WM_INITDIALOG) return;
    shown.picture_count = plat::tmpl_tree_picture_count(d, 701);
    for (int item = 1; d.tree_data(701, item); ++item) {
      int normal = 0, selected = 0;
      plat::tmpl_tree_item_pictures(d, 701, item, &normal, &selected);
      shown.pictures.push_back(d.tree_text(701, item) + " " + std::to_string(normal) + "/" + std::to_string(selected));
    }
    shown.help_shown = d.visible(80);
    shown.ok = d.rect(1), shown.cancel = d.rect(2), shown.help = d.rect(80);
    shown.ok_tip = d.tooltip(1), shown.help_tip = d.tooltip(80);
  };
}

// The tree's pictures from "Tree16c24": folders (and the root) 0, items 1.
TEST_F(CompoundWorkTest, TheTreeShowsFolderAndItemPictures) {
  ordel_test::TmplSpyHost spy;
  CwShown shown;
  cw_watch_opening(spy, shown);
  std::string data;
  EXPECT_EQ(run(0, data, {cw_press(1)}), 1);
  EXPECT_EQ(shown.picture_count, 2);
  std::vector<std::string> expected{path_ + " 0/0", "A 0/0", "C 0/0", "b.txt 1/1", "top.bin 1/1"};
  std::sort(expected.begin(), expected.end());
  std::sort(shown.pictures.begin(), shown.pictures.end());
  EXPECT_EQ(shown.pictures, expected);
}

// The options' dialog-box switches: without the Help button OK and Cancel
// move half its step right, centred again; hints put the buttons' texts on
// OK and Help.
TEST_F(CompoundWorkTest, TheHelpAndHintSwitchesChangeTheButtons) {
  const REG_SETTINGS kept = reg_settings;
  ordel_test::TmplSpyHost spy;
  CwShown plain, no_help, hints;
  std::string data;
  reg_settings.reg_work_no_help_button = 0, reg_settings.reg_work_button_hint = 0;
  cw_watch_opening(spy, plain);
  EXPECT_EQ(run(0, data, {cw_press(1)}), 1);
  reg_settings.reg_work_no_help_button = 1;
  cw_watch_opening(spy, no_help);
  EXPECT_EQ(run(0, data, {cw_press(1)}), 1);
  reg_settings.reg_work_no_help_button = 0, reg_settings.reg_work_button_hint = 1;
  cw_watch_opening(spy, hints);
  EXPECT_EQ(run(0, data, {cw_press(1)}), 1);
  reg_settings = kept;

  EXPECT_TRUE(plain.help_shown);
  EXPECT_FALSE(no_help.help_shown);
  const int half_gap = (plain.help.left - plain.cancel.left) / 2;  // half the button step
  ASSERT_GT(half_gap, 0);
  EXPECT_EQ(no_help.ok.left, plain.ok.left + half_gap);
  EXPECT_EQ(no_help.cancel.left, plain.cancel.left + half_gap);
  EXPECT_EQ(no_help.ok.top, plain.ok.top);
  EXPECT_EQ((no_help.ok.left + no_help.cancel.right) / 2, (plain.ok.left + plain.help.right) / 2);
  EXPECT_EQ(hints.ok.left, plain.ok.left);

  EXPECT_EQ(plain.ok_tip, "");
  EXPECT_EQ(plain.help_tip, "");
  EXPECT_EQ(hints.ok_tip, dlg_button_hint(1));
  EXPECT_EQ(hints.help_tip, dlg_button_hint(80));
  EXPECT_NE(hints.ok_tip, "");
  EXPECT_NE(hints.ok_tip, hints.help_tip);
}

}  // namespace
