// The layer queries over objects and parts, and the journal's layer kinds.

#include <gtest/gtest.h>

#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

namespace {

using model_test::ModelTest;

class LayerObjectsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(layer_table_reset(), 1);
    for (const char* name : {"1", "2", "3"}) ASSERT_GE(layer_add(name, 1, 0, 0, 0), 1);
    layers_install_seams();
  }
  void TearDown() override {
    layers_remove_seams();
    ModelTest::TearDown();
  }
  static ENT_HEADER* on(std::uint8_t layer, ENT_HEADER* e) {
    e->layer = layer;
    return e;
  }
  static ENT_HEADER* seg(std::uint8_t layer, std::uint8_t colour = 7) {
    return on(layer, line({0, 0, 0}, {1, 0, 0}, colour));
  }
  static ENT_HEADER* scene_add(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static LAYER_RECORD* rec(int i) { return layer_at(&layer_table, i); }
};

// A group without a layer of its own holds a line on layer 2, a line without
// a layer and a group on layer 3 whose line lies on layer 1: the inner line
// is behind a part with a layer of its own and is not looked at.
TEST_F(LayerObjectsTest, PartQueriesStopAtPartsWithALayerOfTheirOwn) {
  ENT_HEADER* g = scene_add(on(LAYER_NONE, composite(OT_GROUP, COLOUR_BY_LAYER)));
  add(g, seg(2, 5));
  add(g, seg(LAYER_NONE, 5));
  ENT_HEADER* inner = add(g, on(3, composite(OT_GROUP, 9)));
  add(inner, seg(1, 4));

  EXPECT_EQ(scene_layer_used(2), 1);
  EXPECT_EQ(scene_layer_used(3), 1);
  EXPECT_EQ(scene_layer_used(1), 0);
  EXPECT_EQ(scene_layer_used(0), 0);
  layer_in_use_refresh();
  EXPECT_EQ((std::vector<int>{rec(0)->in_use, rec(1)->in_use, rec(2)->in_use, rec(3)->in_use}),
            (std::vector<int>{0, 0, 1, 1}));

  EXPECT_EQ(ent_uniform_layer(g), -2);
  EXPECT_EQ(ent_uniform_layer(inner), 3);
  EXPECT_EQ(ent_uniform_color(g), -2);  // 5, 5, then the inner group's 9
  EXPECT_EQ(ent_uniform_color(inner), 9);

  rec(1)->lock = 1;
  EXPECT_EQ(ent_on_flagged_layer(g, 0), 0);
  EXPECT_EQ(obj_if_unlocked(g), g);
  rec(2)->lock = 1;
  EXPECT_EQ(ent_on_flagged_layer(g, 0), 1);
  EXPECT_EQ(obj_if_unlocked(g), nullptr);
  EXPECT_EQ(ent_on_flagged_layer(g, 1), 0);  // its own: none
  EXPECT_EQ(ent_on_flagged_layer(inner, 1), 0);
  rec(3)->lock = 5;
  EXPECT_EQ(ent_on_flagged_layer(inner, 1), 5);

  rec(2)->state = 1;
  rec(3)->state = 1;
  EXPECT_EQ(ent_parts_all_hidden(g), 1);
  rec(3)->state = 2;  // walked as visible: not hidden
  EXPECT_EQ(ent_parts_all_hidden(g), 0);
}

TEST_F(LayerObjectsTest, UniformAnswersForCommonNoneAndMissingLayers) {
  ENT_HEADER* same = composite(OT_GROUP, COLOUR_BY_LAYER);
  same->layer = LAYER_NONE;
  add(same, seg(2, 6));
  add(same, seg(2, 6));
  EXPECT_EQ(ent_uniform_layer(same), 2);
  EXPECT_EQ(ent_uniform_color(same), 6);
  ENT_HEADER* none = composite(OT_GROUP, COLOUR_BY_LAYER);
  none->layer = LAYER_NONE;
  add(none, seg(LAYER_NONE, COLOUR_BY_LAYER));
  EXPECT_EQ(ent_uniform_layer(none), -1);
  EXPECT_EQ(ent_uniform_color(none), -1);
  EXPECT_EQ(ent_parts_all_hidden(none), 1);

  // A layer the table does not have: locked for safety, not hidden.
  ENT_HEADER* lost = seg(40);
  EXPECT_EQ(ent_on_flagged_layer(lost, 1), 1);
  EXPECT_EQ(ent_on_flagged_layer(lost, 0), 1);
  EXPECT_EQ(ent_parts_all_hidden(lost), 0);

  // A layer that gives its colour wins over the parts'.
  rec(2)->flags = LAYER_BY_COLOUR;
  rec(2)->colour = 30;
  EXPECT_EQ(ent_uniform_color(same), 30);
  for (ENT_HEADER* e : {same, none, lost}) scene_add(e);  // freed with the scene
}

TEST_F(LayerObjectsTest, NamedLayerAndColourAnswers) {
  ENT_HEADER* e = scene_add(seg(1));
  scene_state.ent_defaults.colour = 12;
  const int index = obj_put_on_named_layer(e);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(e->layer, 4);
  EXPECT_STREQ(rec(4)->name, txt_load(5389));
  EXPECT_EQ(rec(4)->colour, 12);
  EXPECT_EQ(obj_put_on_named_layer(scene_add(seg(2))), 4);  // found again
  obj_destroy_list(&scene_state.scene_objects);
  struct Case {
    double value;
    int ok;
  };
  for (const Case& c : {Case{0, 1}, Case{239, 1}, Case{242, 1}, Case{240, 0}, Case{241, 0}, Case{243, 0},
                        Case{-1, 0}, Case{3.5, 0}}) {
    lines().clear();
    EXPECT_EQ(layer_color_answer_check(c.value), c.ok) << c.value;
    EXPECT_EQ(lines().size(), c.ok ? 0u : 1u) << c.value;
  }
}

// A step that changes a record and appends a layer: undo restores the record
// and removes the layer, redo does both again.
TEST_F(LayerObjectsTest, JournalKindsSwapARecordAndAnAppendedLayer) {
  int n = 0;
  const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
  for (int i = 0; i < n; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
  undo_start_journal();
  undo_set_limit(10);

  undo_begin_step(1);
  layer_undo_note_change(2);
  rec(2)->colour = 77;
  rec(2)->lock = 1;
  const int added = layer_add("new", 5, 0, 0, 0);
  layer_undo_note_append(added);
  scene_state.ent_defaults.layer = static_cast<std::uint8_t>(added);
  layer_undo_note_change(-1);   // no such layer: nothing saved
  layer_undo_note_append(200);
  undo_commit_step();

  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(rec(2)->colour, 1);
  EXPECT_EQ(rec(2)->lock, 0);
  EXPECT_EQ(layer_table.count, 4);
  EXPECT_EQ(layer_current(), 0);  // the current layer went with it

  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(rec(2)->colour, 77);
  ASSERT_EQ(layer_table.count, 5);
  EXPECT_STREQ(rec(4)->name, "new");
  EXPECT_EQ(rec(4)->colour, 5);

  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(layer_table.count, 4);
  undo_free_history();
  undo_kinds_clear();
}

}  // namespace
