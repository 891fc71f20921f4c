// insert_explode: an Insert replaced by placed copies of its definition's
// objects, one level deep; an empty definition; a break or a refused delete
// leaving the scene and the undo step as they were.
#include <vector>

#include "core/app/break_check.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/blocks/block_insert.h"
#include "scene/blocks/blockdefs.h"
#include "scene/undo/undo.h"

namespace {

using model_test::identity;
using model_test::shifted;

// Builds definitions from plain objects, places Inserts of them in the scene and checks what
// insert_explode leaves in the scene list and in the undo step. SetUp opens one step that stays
// open through the test, so the added count of the current record shows just what the explode
// recorded; define() and placed() add nothing to it. TearDown cancels that step before the history
// is freed.
class InsertExplodeTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    model_seams.obj_extents = [](ENT_HEADER*, D_POINT* lo, D_POINT* hi) {
      *lo = *hi = D_POINT{};
      return 1;
    };
    undo_start_journal();
    undo_begin_step(23);
  }
  void TearDown() override {
    undo_cancel_step();
    undo_free_history();
    user_break_prompt();
    ModelTest::TearDown();
  }
  // A definition of the given objects (none: an empty one).
  static std::int32_t define(const char* name, std::vector<ENT_HEADER*> objects) {
    ENT_LIST list{};
    for (ENT_HEADER* e : objects) lst_append_in_slot(0, &list, e);
    const MAT4 base = identity();
    // Stays -1 if the creation fails, because EXPECT_TRUE does not leave the function; ASSERT_TRUE
    // cannot be used in one that returns a value.
    std::int32_t index = -1;
    EXPECT_TRUE(blockdef_create(&list, name, &base, 0, &index));
    return index;
  }
  static ENT_HEADER* placed(std::int32_t block, const MAT4& m) {
    ENT_HEADER* insert = blockdef_make_insert(block, &m);
    lst_append_in_slot(0, &scene_state.scene_objects, insert);
    return insert;
  }
  static std::vector<ENT_HEADER*> scene() {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) out.push_back(e);
    return out;
  }
};

TEST_F(InsertExplodeTest, CopiesArePlacedAndANestedInsertStaysAnInsert) {
  const std::int32_t inner = define("inner", {line({0, 0, 0}, {0, 1, 0})});
  const MAT4 id = identity();
  ENT_HEADER* nested = blockdef_make_insert(inner, &id);
  const std::int32_t outer = define("outer", {line({0, 0, 0}, {1, 0, 0}), nested});
  // The shift by 10 along x should carry the line from 0..1 to 10..11.
  ENT_HEADER* insert = placed(outer, shifted(10, 0, 0));
  ASSERT_EQ(insert_explode(insert), 3);
  const auto now = scene();
  ASSERT_EQ(now.size(), 2u);
  ASSERT_EQ(now[0]->type, OT_LINE);
  EXPECT_TRUE(geo_test::near(ent_data_as<LINE_DATA>(now[0])->start, {10, 0, 0}));
  EXPECT_TRUE(geo_test::near(ent_data_as<LINE_DATA>(now[0])->end, {11, 0, 0}));
  ASSERT_EQ(now[1]->type, OT_INSERT);
  EXPECT_EQ(ent_data_as<INSERT_DATA>(now[1])->block, inner);
  // The nested Insert had an identity placement, so its x translation is now the outer shift
  // alone.
  EXPECT_EQ(ent_data_as<INSERT_DATA>(now[1])->placement.m[3], 10);
  for (ENT_HEADER* e : now) EXPECT_EQ(e->owner, nullptr);
  // One line and one Insert: the line inside "inner" is not copied, as only one level is opened.
  EXPECT_EQ(undo_current_record()->added.count, 2);
  // The definition keeps its own objects.
  EXPECT_EQ(block_at(outer)->members.count, 2);
}

TEST_F(InsertExplodeTest, AnEmptyDefinitionLeavesNothing) {
  ENT_HEADER* keep = line({5, 5, 0}, {6, 6, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, keep);
  const std::int32_t empty = define("empty", {});
  placed(empty, identity());
  // The kept line was appended first, so the Insert is at index 1.
  ASSERT_EQ(insert_explode(scene()[1]), 3);
  ASSERT_EQ(scene().size(), 1u);
  EXPECT_EQ(scene()[0], keep);
  EXPECT_EQ(undo_current_record()->added.count, 0);
}

// The insert stays, nothing is added, the step holds nothing.
TEST_F(InsertExplodeTest, ABreakOrARefusedDeleteChangesNothing) {
  const std::int32_t block = define("b", {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0})});
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "break" : "refused delete");
    ENT_HEADER* insert = placed(block, identity());
    // Taken after the Insert is placed, so an equal count later means that any copies made before
    // the stop were freed again.
    const std::int32_t live = scene_state.obj_live_count;
    if (k == 0) {
      user_break_arm();
      user_break_key(0x11, true);
      user_break_key('C', true);
    } else {
      // Reports every object as lying on a flagged layer, which makes the delete of the Insert
      // refused.
      model_seams.ent_on_flagged_layer = [](ENT_HEADER*, int) { return 1; };
    }
    EXPECT_EQ(insert_explode(insert), 0);
    user_break_prompt();
    // Taken out again before obj_destroy below, so the refusal covers the explode alone.
    model_seams.ent_on_flagged_layer = nullptr;
    ASSERT_EQ(scene().size(), 1u);
    EXPECT_EQ(scene()[0], insert);
    EXPECT_EQ(scene_state.obj_live_count, live);
    EXPECT_EQ(undo_current_record()->added.count, 0);
    // Empties the scene for the second round, which expects its own Insert to be the only object.
    obj_destroy(insert, &scene_state.scene_objects);
  }
}

}  // namespace
