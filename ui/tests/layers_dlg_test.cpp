// The layers dialog and the layer list played by the answer script: the
// checks of OK (scale and width bounds, names), edits after a header sort,
// the DEL marks of used layers and of layer 0, adding and cancelling, the
// current layer and its undo step, and the list's placement and picks.
#include "ui/dialogs/layers_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

class LayersDialogTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    ASSERT_TRUE(layer_table_reset());
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
  }
  void TearDown() override {
    undo_kinds_clear();
    layer_table_free();
    plat::tmpl_set_finder(nullptr);
    plat::tmpl_set_picture_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static void play(const std::string& steps) {
    plat::headless_ui().clear_scripts();
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty()) << steps;
  }
  static void make(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_GE(layer_add(n, 7, 0, 1.0, 0), 0);
  }
  static LAYER_RECORD record(const char* name) {
    const LAYER_RECORD* r = layer_at(&layer_table, layer_find(name));
    EXPECT_NE(r, nullptr) << name;
    return r ? *r : LAYER_RECORD{};
  }
  static std::string said(int id) { return txt_load(id); }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(LayersDialogTest, ScaleAndWidthBoundsOnOk) {
  const struct {
    const char *scale, *width;
    int refusal;        // 0: accepted
    int stored_weight;  // tenths
  } cases[] = {
      {"10000", "0", 0, 0},   {"0.00001", "0", 9512, 0}, {"1", "25.5", 0, 255}, {"1", "0.04", 0, 0},
      {"1", "0.06", 0, 1},    {"1", "25.6", 9513, 0},    {"0.5", "30", 9513, 0}, {"10000.01", "1", 9512, 0},
  };
  const ENT_DEFAULTS defaults = scene_state.ent_defaults;
  for (const auto& c : cases) {
    scene_state.ent_defaults = defaults;
    ASSERT_TRUE(layer_table_reset());
    boxes_.ui().reset_record();
    play(std::string("gridtype 1020 1 6 enter ") + c.scale + "\ngridtype 1020 1 7 enter " + c.width +
         "\npress 1\npress 2\n");
    int changed = -1;
    const int ran = layers_dialog_run(&changed);
    const std::string what = std::string(c.scale) + " / " + c.width;
    if (c.refusal) {
      EXPECT_EQ(ran, 0) << what;
      EXPECT_EQ(changed, 0) << what;
      EXPECT_EQ(boxes_.last_text(), said(c.refusal)) << what;
      EXPECT_EQ(record("0").width, 1.0) << what;
    } else {
      EXPECT_EQ(ran, 1) << what;
      EXPECT_EQ(record("0").weight, c.stored_weight) << what;
      EXPECT_EQ(boxes_.count(), 0u) << what;
    }
  }
}

TEST_F(LayersDialogTest, NamesAreCheckedWithoutRegardToCaseAndLayerZeroKeepsItsName) {
  make({"Слой", "B"});
  // Rows follow the table: 1 "0", 2 "Слой", 3 "B".
  const struct {
    const char* steps;
    int said;
  } cases[] = {
      // (typed names are UTF-8, as answer files hold them)
      {"gridtype 1020 3 1 enter \xD1\x81\xD0\xBB\xD0\xBE\xD0\xB9"
       "\npress 1\npress 2\n", 9511},
      {"gridtype 1020 1 1 enter Zero\npress 2\n", 9516},
      {"gridtype 1020 3 1 enter 0\npress 2\n", 9526},
  };
  for (const auto& c : cases) {
    boxes_.ui().reset_record();
    play(c.steps);
    EXPECT_EQ(layers_dialog_run(nullptr), 0) << c.steps;
    EXPECT_EQ(boxes_.last_text(), said(c.said)) << c.steps;
  }
  EXPECT_EQ(layer_find("B"), 2);
  EXPECT_EQ(layer_find("0"), 0);
  play("gridtype 1020 3 1 enter \xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD0\xB8"
       "\npress 1\n");
  int changed = 0;
  EXPECT_EQ(layers_dialog_run(&changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(layer_find("Двери"), 2);
}

TEST_F(LayersDialogTest, AfterAHeaderSortEditsReachTheLayerOfTheRowsNumber) {
  make({"B", "A"});
  // Sorted by name the rows are "0", "A" (layer 2), "B" (layer 1).
  Layers_dlg dialog(scene_state.ent_defaults);
  play("gridclick 1020 0 1\ngridclick 1020 2 2\ngridclick 1020 3 3\ngridtype 1020 3 6 enter 2\n"
       "gridtype 1020 2 1 enter AA\npress 1\n");
  ASSERT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(dialog.Grid().GetItemText(2, LAYERS_COL_NUM), "3");
  EXPECT_EQ(dialog.LayerOfRow(3), 1);
  EXPECT_EQ(dialog.RowOfLayer(0), 1);
  const LAYER_RECORD a = *layer_at(&layer_table, 2), b = *layer_at(&layer_table, 1);
  EXPECT_STREQ(a.name, "AA");
  EXPECT_EQ(a.state, 1);
  EXPECT_EQ(a.lock, 0);
  EXPECT_EQ(a.width, 1.0);
  EXPECT_STREQ(b.name, "B");
  EXPECT_EQ(b.state, 0);
  EXPECT_EQ(b.lock, 1);
  EXPECT_EQ(b.width, 2.0);
  EXPECT_EQ(record("0").state, 0);
}

TEST_F(LayersDialogTest, AUsedLayersDelMarkCannotBeSetInItsCellNorThroughTheGroupBox) {
  make({"A", "B"});
  layer_at(&layer_table, 1)->in_use = 1;
  // Cell clicks: A's box is frozen, layer 0's refuses; then all rows marked through 431.
  play("gridclick 1020 2 8\ngridclick 1020 1 8\ngridrows 1020 1 3\ncheck 431 1\npress 1\n");
  int changed = 0;
  ASSERT_EQ(layers_dialog_run(&changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(record("0").skip, 0);
  EXPECT_EQ(record("A").skip, 0);
  EXPECT_EQ(record("B").skip, 1);
  // The current layer marked deleted is refused.
  layer_at(&layer_table, 2)->skip = 0;
  scene_state.ent_defaults.layer = 2;
  play("gridclick 1020 3 8\npress 1\npress 2\n");
  EXPECT_EQ(layers_dialog_run(nullptr), 0);
  EXPECT_EQ(boxes_.last_text(), said(9514));
  EXPECT_EQ(record("B").skip, 0);
}

TEST_F(LayersDialogTest, AddedLayersGoOnlyWithOkAndTheCurrentOffIsRefused) {
  play("press 202\npress 202\npress 2\n");
  EXPECT_EQ(layers_dialog_run(nullptr), 0);
  EXPECT_EQ(layer_table.count, 1);
  // The current layer switched off stays refused; added layers are numbered by their rows.
  play("press 202\ngridclick 1020 1 2\npress 1\ngridclick 1020 1 2\npress 1\n");
  boxes_.ui().reset_record();
  int changed = 0;
  ASSERT_EQ(layers_dialog_run(&changed), 1);
  EXPECT_EQ(boxes_.last_text(), said(9527));
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(layer_table.count, 2);
  const LAYER_RECORD added = *layer_at(&layer_table, 1);
  EXPECT_EQ(std::string(added.name), plat::c_format(txt_load(9519), 2));
  EXPECT_EQ(added.colour, 1);
  EXPECT_EQ(added.width, 1.0);
  EXPECT_EQ(record("0").state, 0);
}

TEST_F(LayersDialogTest, ANewCurrentLayerIsOneUndoEntryOfTheDefaults) {
  make({"A"});
  LAYER_RECORD* a = layer_at(&layer_table, 1);
  a->colour = 5;
  a->weight = 3;
  a->width = 2.5;
  scene_state.ent_defaults.layer = 0;
  undo_begin_step(1075);
  play("gridrows 1020 2 2\npress 203\ncheck 433 1\npress 1\n");
  int changed = 0;
  ASSERT_EQ(layers_dialog_run(&changed), 1);
  undo_commit_step();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(scene_state.ent_defaults.layer, 1);
  EXPECT_EQ(scene_state.ent_defaults.colour, 5);
  EXPECT_EQ(scene_state.ent_defaults.line_width, 3);
  EXPECT_EQ(scene_state.ent_defaults.line_scale, 2.5);
  EXPECT_EQ(record("A").flags & LAYER_BY_COLOUR, LAYER_BY_COLOUR);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.ent_defaults.layer, 0);
  EXPECT_EQ(record("A").flags & LAYER_BY_COLOUR, 0u);
  // Nothing changed: OK records nothing and says so.
  undo_begin_step(1075);
  play("press 1\n");
  ASSERT_EQ(layers_dialog_run(&changed), 1);
  undo_commit_step();
  EXPECT_EQ(changed, 0);
}

// The rows go to a layer file (an added row too, though the dialog is then
// cancelled); a smaller table takes the layers the file adds.
TEST_F(LayersDialogTest, LayerFilesSaveTheRowsAndLoadAppendsTheLayersTheyAdd) {
  make({"A", "B"});
  const ordel_test::TempFolder folder{"layers_dlg"};
  const std::string path = folder.str() + "/rows.lrs";
  play("press 202\npress 201\npress 2\nfile " + path + "\n");
  EXPECT_EQ(layers_dialog_run(nullptr), 0);
  EXPECT_EQ(layer_table.count, 3);
  ASSERT_TRUE(layer_table_reset());
  Layers_dlg dialog(scene_state.ent_defaults);
  play("press 204\npress 1\nfile " + path + "\n");
  ASSERT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(dialog.Grid().GetRowCount(), 5);
  ASSERT_EQ(layer_table.count, 4);
  EXPECT_EQ(layer_find("A"), 1);
  EXPECT_EQ(layer_find("B"), 2);
  EXPECT_STREQ(layer_at(&layer_table, 3)->name, plat::c_format(txt_load(9519), 4).c_str());
  EXPECT_EQ(dialog.Changed(), 1);
}

TEST_F(LayersDialogTest, TheLayerListStaysOnTheScreen) {
  const struct {
    int x, y, w, h, want_x, want_y;
  } cases[] = {
      {100, 100, 290, 200, 100, 100},    // room enough
      {900, 100, 290, 200, 704, 100},    // right edge: 30 pixels inside it
      {100, 700, 290, 200, 100, 568},    // bottom edge: on it
      {1020, 760, 290, 200, 704, 568},   // the corner
      {10, 10, 2000, 2000, 0, 0},        // larger than the screen: its top left shows
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    layer_list_place(&x, &y, c.w, c.h, 1024, 768);
    EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
  }
}

TEST_F(LayersDialogTest, TheLayerListPicksAndSwitchesStates) {
  make({"A", "B"});
  layer_at(&layer_table, 2)->skip = 1;  // B is not listed
  // Mode 0: a click on A's name picks it; the by-parts row is the last.
  play("gridclick 1032 2 3\n");
  std::int16_t selected = 0;
  int result = -1;
  ASSERT_EQ(layer_list_pick_run(&selected, CListMiddleDlg::ModePick, &result, 1), 1);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(result, 1);
  play("gridclick 1032 3 0\n");
  ASSERT_EQ(layer_list_pick_run(&selected, CListMiddleDlg::ModePick, &result, 1), 1);
  EXPECT_EQ(selected, 255);
  // Without by parts the extra row does not confirm.
  play("gridclick 1032 3 3\npress 2\n");
  selected = 0;
  EXPECT_EQ(layer_list_pick_run(&selected, CListMiddleDlg::ModePick, &result, 0), 0);
  EXPECT_EQ(result, 0);
  // Mode 1: A switched off cannot be picked; 0 locked and picked reports an on/off change.
  boxes_.ui().reset_record();
  play("gridclick 1032 2 1\ngridclick 1032 2 3\ngridclick 1032 1 2\ngridclick 1032 1 3\n");
  selected = 1;
  ASSERT_EQ(layer_list_pick_run(&selected, CListMiddleDlg::ModeEdit, &result, 0), 1);
  EXPECT_EQ(boxes_.last_text(), said(9527));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(record("A").state, 1);
  EXPECT_EQ(record("0").lock, 1);
}

}  // namespace
