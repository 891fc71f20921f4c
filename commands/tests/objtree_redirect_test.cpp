// The objects tree's Remove item with the module's pick hook: an object that
// a pick hands on to another (a part of a module object) cannot be removed
// on its own from the tree.
#include "commands/service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/model/o_types.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/describe/obj_describe.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/objtree.h"

namespace {

ENT_HEADER* g_stand_in = nullptr;

class ObjTreeRedirectTest : public macro_test::MacroSceneTest {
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
    saved_ = objtree_seams;
    ObjTreeResetMemory();
    // Two objects of different texts: a line and a point.
    objects_[0] = macro_test::scene_line(0);
    objects_[1] = obj_alloc(OT_POINT);
    *ent_data_as<D_POINT>(objects_[1]) = D_POINT{5, 5, 0};
    obj_add_to_scene(objects_[1]);
    g_stand_in = objects_[0];
    hook_set(HOOK_RESOLVE_PICK, +[](ENT_HEADER*) { return g_stand_in; });
  }
  void TearDown() override {
    app_hooks[HOOK_RESOLVE_PICK] = nullptr;
    objtree_seams = saved_;
    ObjTreeResetMemory();
    input_.reset();
    plat::headless_ui().clear_scripts();
    undo_kinds_clear();
    layer_table_free();
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // Removes the point in the tree's edit mode and confirms.
  void remove_second() {
    char text[256];
    const std::string node = plat::cp1251_to_utf8(obj_describe(text, sizeof text, objects_[1]));
    plat::headless_ui().clear_scripts();
    ASSERT_TRUE(plat::headless_ui()
                    .load_answer_script("dialog\nnode 701 " + node + "\nclick 701 right\nmenu 1008\npress 1\n")
                    .empty());
    ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, "T", 1, nullptr, nullptr);
  }
  ENT_HEADER* objects_[2] = {};
  OBJTREE_SEAMS saved_;
  std::unique_ptr<macro_test::CommandInputScope> input_;
};

TEST_F(ObjTreeRedirectTest, AnObjectAPickHandsOnStaysInTheScene) {
  objtree_seams = {};
  commands_set_handlers();
  remove_second();
  EXPECT_EQ(scene_state.scene_objects.count, 2);
  // Standing for itself it goes.
  g_stand_in = objects_[1];
  remove_second();
  EXPECT_EQ(scene_state.scene_objects.count, 1);
}

}  // namespace
