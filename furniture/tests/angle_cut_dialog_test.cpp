// The corner-cut dialog through EditAngleCut on the headless template host,
// values typed as expressions for the interpreter, tips caught by a slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/text/resfield.h"
#include "core/msg/lang_text.h"
#include "core/text/typedval.h"
#include "platform/text/numfmt.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "furniture/options/option_records.h"
#include "furniture/panels/angle_cut_dialog.h"
#include "furniture/state/module_state.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"

namespace {

std::vector<std::pair<int, std::string>> g_tips;
std::string g_title;

void script(const std::string& steps) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
}

class AngleCutDialogTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    tmpl_language_finder_install();
    furn_elem_seams.dialogs = {};
    furn_elem_seams.dialogs.edit_tip = [](plat::TmplDialog* d, int id, const char* text) {
      g_tips.emplace_back(id, text);
      g_title = d->text(1013);
    };
    g_tips.clear();
  }
  void TearDown() override {
    furn_elem_seams.dialogs = {};
    furn_module_state.furn_settings.long_cutting = 0;
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // A worktop 500 x 350 whose corner 1 has a straight cut taken from collection "Скос".
  static ElemDesc plate() {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.panel.sizes[0] = 500, d.panel.sizes[1] = 350;
    d.panel.corners[1].cut = {1, {30, 20, 0, 0}};
    std::strcpy(d.panel.cut_names[1], "Скос");
    d.panel.corners[2].cut = {2, {5, 5, 5, 0}};
    return d;
  }
  ordel_test::HeadlessBoxes boxes_;
};

std::string range_tip(const char* bound) {
  return plat::c_format(txt_res_field(13984, 7), "0", bound);
}

TEST_F(AngleCutDialogTest, BoundsOfTheTypesRefuseAndAccept) {
  std::string negative;
  value_format_by_unit(negative, 5, 0, 0);
  struct Case {
    ElemCornerCut stored;
    const char* steps;  // typed before the last OK
    std::vector<std::pair<int, std::string>> tips;
    int result;
    ElemCornerCut taken;
  } cases[] = {
      // Type 4 (list line 4): p1 up to min(A, B) = 350.
      {{1, {30, 20, 0, 0}}, "select 231 4\nset 101 350.2\npress 1\nset 101 350\n", {{101, range_tip("350.000")}}, 1,
       {4, {350, 20, 0, 0}}},
      // Type 2: p3 below min(p1, p2) by the margin, tested also where its edit is hidden.
      {{2, {40, 25, 24.9995, 0}}, "press 1\nesc\n", {{103, range_tip("24.999")}}, 0, {2, {40, 25, 24.9995, 0}}},
      {{2, {40, 25, 24.5, 0}}, "", {}, 1, {2, {40, 25, 24.5, 0}}},
      // Type 1: each leg below its side; a negative value first.
      {{1, {30, 20, 0, 0}}, "set 102 -1\npress 1\nset 102 350\npress 1\nset 102 2*10\nset 101 499.999\n",
       {{102, negative}, {102, range_tip("349.999")}}, 1, {1, {499.999, 20, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    g_tips.clear();
    ElemDesc d = plate();
    d.panel.corners[1].cut = c.stored;
    script(std::string("dialog\n") + c.steps + "press 1\n");
    ASSERT_EQ(EditAngleCut(&d, 1), c.result);
    EXPECT_EQ(g_tips, c.tips);
    EXPECT_EQ(d.panel.corners[1].cut, c.taken);
    EXPECT_EQ(d.panel.corners[2].cut, (ElemCornerCut{2, {5, 5, 5, 0}}));  // other corners as they were
  }
  // An expression that does not evaluate keeps the dialog open at its edit, with the evaluator's words.
  g_tips.clear();
  ElemDesc d = plate();
  script("dialog\nset 101 1+\npress 1\nset 101 10\npress 1\n");
  ASSERT_EQ(EditAngleCut(&d, 1), 1);
  ASSERT_EQ(g_tips.size(), 1u);
  EXPECT_EQ(g_tips[0].first, 101);
  EXPECT_FALSE(g_tips[0].second.empty());
  EXPECT_EQ(d.panel.corners[1].cut, (ElemCornerCut{1, {10, 20, 0, 0}}));
}

TEST_F(AngleCutDialogTest, ATypeShowsItsValueCount) {
  // Hidden edits refuse typing; the counts are the types' texts' (1 two, 2 one, 7 three, 0 none).
  struct Case {
    int line;
    ElemCornerCut taken;
  } cases[] = {{1, {1, {1, 2, 0, 0}}}, {2, {2, {1, 20, 0, 0}}}, {6, {7, {1, 2, 0.5, 0}}}, {0, {0, {30, 20, 0, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ElemDesc d = plate();
    script("dialog\nselect 231 " + std::to_string(c.line) + "\nset 101 1\nset 102 2\nset 103 0.5\nset 104 9\npress 1\n");
    ASSERT_EQ(EditAngleCut(&d, 1), 1);
    EXPECT_EQ(d.panel.corners[1].cut, c.taken);
  }
}

TEST_F(AngleCutDialogTest, AHandChangeDetachesTheCollectionAndCancelKeepsAll) {
  const std::string corner = LongKindSideName(0, 5);
  furn_elem_seams.dialogs.choose_cut = [](int, std::int32_t* code, double v[4], std::string* name) {
    *code = 4, v[0] = 100, v[1] = 60, v[2] = v[3] = 0;
    *name = "Выемка";
    return 1;
  };
  // Taken from the collection and kept: name and values.
  ElemDesc d = plate();
  script("dialog\npress 201\npress 1\n");
  ASSERT_EQ(EditAngleCut(&d, 1), 1);
  EXPECT_STREQ(d.panel.cut_names[1], "Выемка");
  EXPECT_EQ(d.panel.corners[1].cut, (ElemCornerCut{4, {100, 60, 0, 0}}));

  // The same type again keeps the name; a value typed by hand clears it and the title's parenthesis.
  script("dialog\nselect 231 4\nset 101 -1\npress 1\nset 101 90\npress 1\n");
  ASSERT_EQ(EditAngleCut(&d, 1), 1);
  EXPECT_EQ(g_title, " " + corner + " ");
  EXPECT_STREQ(d.panel.cut_names[1], "");
  EXPECT_EQ(d.panel.corners[1].cut.v[0], 90);

  // Cancel after a collection and a type change: nothing taken.
  d = plate();
  script("dialog\npress 201\nselect 231 5\nset 101 7\nesc\n");
  ASSERT_EQ(EditAngleCut(&d, 1), 0);
  EXPECT_STREQ(d.panel.cut_names[1], "Скос");
  EXPECT_EQ(d.panel.corners[1].cut, (ElemCornerCut{1, {30, 20, 0, 0}}));
}

TEST_F(AngleCutDialogTest, TheElementsCornerCutAnswersThreeOnOkOnly) {
  ElemDesc d = plate();
  d.panel.corners[3].cut = {1, {30, 20, 0, 0}};
  script("dialog\nselect 231 4\nset 101 350\npress 1\n");
  ASSERT_EQ(ElemAngleCutDialog(&d, 3), 3);
  EXPECT_EQ(d.panel.corners[3].cut, (ElemCornerCut{4, {350, 20, 0, 0}}));
  script("dialog\nselect 231 5\nset 101 7\nesc\n");
  EXPECT_EQ(ElemAngleCutDialog(&d, 3), 0);
  EXPECT_EQ(d.panel.corners[3].cut, (ElemCornerCut{4, {350, 20, 0, 0}}));
}

TEST_F(AngleCutDialogTest, RestrictionsAndTheEmptyChooser) {
  // Restriction 2 only shows the cut: typing is refused, OK stores what is shown.
  furn_module_state.furn_settings.long_cutting = 2;
  ElemDesc d = plate();
  script("dialog\nselect 231 3\nset 101 7\npress 1\n");
  ASSERT_EQ(EditAngleCut(&d, 1), 1);
  EXPECT_EQ(d.panel.corners[1].cut, (ElemCornerCut{1, {30, 20, 0, 0}}));
  EXPECT_STREQ(d.panel.cut_names[1], "Скос");

  // Without a chooser button 201 says so and takes nothing.
  furn_module_state.furn_settings.long_cutting = 0;
  shown();
  script("dialog\npress 201\npress 1\n");
  ASSERT_EQ(EditAngleCut(&d, 1), 1);
  const std::vector<std::string> told = shown();
  EXPECT_NE(std::find(told.begin(), told.end(), std::string(txt_load(5367))), told.end());
  EXPECT_STREQ(d.panel.cut_names[1], "Скос");
}

}  // namespace
