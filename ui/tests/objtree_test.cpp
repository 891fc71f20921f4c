// The scene objects tree headless: the kept object and path reselected,
// marks in mode 1, and the edit mode's own undo list turned into one undo
// step by OK or rolled back by Cancel.
#include "ui/dialogs/objtree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_types.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/describe/obj_describe.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

namespace {

class ObjTreeTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    input_ = std::make_unique<macro_test::CommandInputScope>();
    ASSERT_TRUE(layer_table_reset());
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    ObjTreeResetMemory();
    group_ = group_of(&members_);
    lone_ = macro_test::line(10);
    obj_add_to_scene(lone_);
  }
  void TearDown() override {
    ObjTreeResetMemory();
    input_.reset();
    plat::headless_ui().clear_scripts();
    undo_kinds_clear();
    layer_table_free();
    plat::tmpl_set_finder(nullptr);
    plat::tmpl_set_picture_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // A Group of a line and a point in the scene (their texts differ).
  static ENT_HEADER* group_of(std::vector<ENT_HEADER*>* members) {
    ENT_HEADER* group = obj_alloc(OT_GROUP);
    ENT_HEADER* point = obj_alloc(OT_POINT);
    *ent_data_as<D_POINT>(point) = D_POINT{5, 5, 0};
    for (ENT_HEADER* m : {macro_test::line(0), point}) {
      m->owner = group;
      lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, m);
      members->push_back(m);
    }
    obj_add_to_scene(group);
    return group;
  }
  static std::string label(ENT_HEADER* e) {
    char text[256];
    return plat::cp1251_to_utf8(obj_describe(text, sizeof text, e));
  }
  // The node step of the object under its owners.
  static std::string node(ENT_HEADER* e) {
    std::string path = label(e);
    for (ENT_HEADER* o = e->owner; o; o = o->owner) path = label(o) + "|" + path;
    return "node 701 " + path + "\n";
  }
  static void play(const std::string& steps) {
    plat::headless_ui().clear_scripts();
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty()) << steps;
  }
  static int scene_count() { return scene_state.scene_objects.count; }
  ENT_HEADER* group_ = nullptr;
  ENT_HEADER* lone_ = nullptr;
  std::vector<ENT_HEADER*> members_;
  std::unique_ptr<macro_test::CommandInputScope> input_;
};

// A kept object selects its node; without it the kept path leads into the
// branch of that name; with neither the first node is selected. What Cancel
// keeps is the selected node's object and its ancestors' texts.
TEST_F(ObjTreeTest, TheKeptObjectOrPathOrTheRootIsSelected) {
  play(node(members_[1]) + "press 2\n");
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr), 0);
  EXPECT_EQ(objtree_memory_object(), members_[1]);
  EXPECT_EQ(objtree_memory_path(), (std::vector<std::string>{plat::utf8_to_cp1251(label(group_))}));

  play("press 2\n");  // reopened: the kept object's node again
  ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr);
  EXPECT_EQ(objtree_memory_object(), members_[1]);

  // Another group of the same text: the kept object is not there, the path
  // leads into the group, to its first member.
  std::vector<ENT_HEADER*> others;
  ENT_HEADER* other = group_of(&others);
  play("press 2\n");
  ShowObjectsTreeForObject(other, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr);
  EXPECT_EQ(objtree_memory_object(), others[0]);

  ObjTreeResetMemory();
  play("press 2\n");
  ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr);
  EXPECT_EQ(objtree_memory_object(), group_);
  EXPECT_TRUE(objtree_memory_path().empty());
}

// Mode 1: marking below a marked node unmarks it (5910 field 1); OK returns
// the marked objects, or the selected one when none is marked.
TEST_F(ObjTreeTest, MarksInModeOneAndTheResultList) {
  ENT_LIST result;
  lst_init(&result);
  play(node(group_) + "key 701 Space\n" + node(members_[0]) + "key 701 Space\npress 1\n");
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_MARK, &result, "T", 1, nullptr, nullptr), 3);
  EXPECT_EQ(objtree_status_text(), txt_res_field(5910, 1));
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(result.first, members_[0]);
  lst_remove_in_slot(1, &result, members_[0]);

  play(node(lone_) + "press 1\n");
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_MARK, &result, "T", 1, nullptr, nullptr), 3);
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(result.first, lone_);
  lst_remove_in_slot(1, &result, lone_);
}

// The edit mode: hide then show then Cancel leaves the flags; remove and OK
// deletes in one undo step that undo takes back; remove then restore changes
// nothing; a removed node is not opened and not hidden again.
TEST_F(ObjTreeTest, TheEditModesUndoList) {
  const struct {
    const char* what;
    std::string steps;
    int result;
    std::uint32_t lone_flags;
    int scene_after, undo_steps;
  } cases[] = {
      {"hide, show, Cancel", node(lone_) + "click 701 right\nmenu 1004\nclick 701 right\nmenu 1006\npress 2\n", 0, 0, 2, 0},
      {"hide, Cancel", node(lone_) + "click 701 right\nmenu 1005\npress 2\n", 0, 0, 2, 0},
      {"hide, OK", node(lone_) + "click 701 right\nmenu 1004\npress 1\n", 3, 0x100, 2, 1},
      {"remove, restore, OK", node(lone_) + "click 701 right\nmenu 1008\nclick 701 right\nmenu 1009\npress 1\n", 3, 0, 2, 0},
      {"remove, hide refused, OK", node(lone_) + "click 701 right\nmenu 1008\nclick 701 right\nmenu 1004\npress 1\n", 3, 0, 1, 1},
  };
  for (const auto& c : cases) {
    if (scene_count() < 2) {
      ASSERT_EQ(undo_steps_back(1), 1) << c.what;
      lone_ = scene_state.scene_objects.first->type == OT_GROUP ? scene_state.scene_objects.first->links[0].next
                                                                : scene_state.scene_objects.first;
      lone_->flags = 0;
    }
    undo_clear_history();
    lone_->flags = 0;
    play(c.steps);
    EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, "T", 1, nullptr, nullptr), c.result) << c.what;
    EXPECT_EQ(scene_count(), c.scene_after) << c.what;
    EXPECT_EQ(undo_count(), c.undo_steps) << c.what;
    if (c.scene_after == 2) {
      EXPECT_EQ(lone_->flags & 0x3100u, c.lone_flags) << c.what;
    }
  }
  // The last removal comes back with undo.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 2);
}

// The tree waits in the command input; its place comes back from
// "CObjectsTreeDlg.Form" and is kept at closing.
TEST_F(ObjTreeTest, TheTreeWaitsInTheCommandInputAndKeepsItsPlace) {
  opt_set_text("CObjectsTreeDlg.Form", "0,1,40,30,640,530");
  play("press 1\n");
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr), 3);
  std::string kept;
  opt_get_string(&kept, "CObjectsTreeDlg.Form", "");
  EXPECT_EQ(kept, "0,1,40,30,640,530");
  // Outside a command there is nothing to wait in: no window.
  input_.reset();
  play("press 1\n");
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr), 0);
}

ENT_HEADER* g_ot_attr_object = nullptr;
int g_ot_attr_calls = 0;

// The edit menu's attribute items: greyed for an object without a set, else
// the attribute commands get the object.
TEST_F(ObjTreeTest, TheAttributeItemsNeedASetAndReachTheCommands) {
  blk_create_stores();
  attr_seams_install();
  objtree_seams.attr_show = objtree_seams.attr_edit = [](ENT_HEADER* object, int) {
    g_ot_attr_object = object;
    ++g_ot_attr_calls;
    return 1;
  };
  const std::string steps = node(lone_) + "click 701 right\nmenu 1001\nclick 701 right\nmenu 1002\npress 2\n";
  play(steps);
  ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, "T", 1, nullptr, nullptr);
  EXPECT_EQ(g_ot_attr_calls, 0);
  const std::int32_t title = blk_create("title", "", ATTR_TEXT, 20, 20, 0, nullptr);
  ASSERT_GT(title, 0);
  ASSERT_TRUE(obj_set_attr(title, lone_, "door"));
  play(steps);
  ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, "T", 1, nullptr, nullptr);
  EXPECT_EQ(g_ot_attr_calls, 2);
  EXPECT_EQ(g_ot_attr_object, lone_);
  objtree_seams.attr_show = objtree_seams.attr_edit = nullptr;
  blk_free_stores();
}

// A removed group is not opened again: the branch stays shut and the status says why.
TEST_F(ObjTreeTest, ARemovedNodeIsNotExpanded) {
  play(node(group_) + "click 701 right\nmenu 1008\nclick 701 right\nmenu 1011\npress 2\n");
  EXPECT_EQ(ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, "T", 1, nullptr, nullptr), 0);
  EXPECT_EQ(objtree_status_text(), txt_res_field(5910, 4));
  EXPECT_EQ(scene_count(), 2);
  EXPECT_EQ(group_->flags & 0x100u, 0u);
}

}  // namespace

namespace {

ENT_HEADER* g_ot_module_object = nullptr;

// The module's whole-tree filling: a group node of its own and an object below it.
void ot_module_fill(void* tree) {
  const int folder = ObjTreeAddObject(tree, nullptr, "Мебель", OBJTREE_ROOT);
  ObjTreeAddObject(tree, g_ot_module_object, nullptr, folder);
}

// Hook 51 fills the tree when no list is given; its group node has no
// object, and a node below it keeps the node's text as the path.
TEST_F(ObjTreeTest, TheModuleFillsTheTreeThroughItsHook) {
  g_ot_module_object = lone_;
  const HookFn kept = app_hooks[HOOK_TREE_FILL];
  hook_set(HOOK_TREE_FILL, &ot_module_fill);
  play("press 2\n");
  ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr);
  EXPECT_EQ(objtree_memory_object(), nullptr);  // the group node, first
  play("node 701 " + plat::cp1251_to_utf8("Мебель") + "|" + label(lone_) + "\npress 2\n");
  ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, nullptr, "T", 1, nullptr, nullptr);
  app_hooks[HOOK_TREE_FILL] = kept;
  EXPECT_EQ(objtree_memory_object(), lone_);
  EXPECT_EQ(objtree_memory_path(), (std::vector<std::string>{"Мебель"}));
}

}  // namespace
