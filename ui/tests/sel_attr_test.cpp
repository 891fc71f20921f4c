// The attribute expression of the selection prompt: a match by the object's
// attributes, no match for an attribute it lacks, errors shown, and the
// macro's own variables left as they were.
#include <gtest/gtest.h>

#include <string>

#include "core/app/mac_errors.h"
#include "geom/model/o_attr.h"
#include "input/select/sel_list.h"
#include "core/records/report.h"
#include "macro/attr_builtins.h"
#include "input/select/sel_req.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "ui/select/sel_prompt.h"

namespace {

using macro_test::said;

class SelAttrTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    height_ = blk_create("height", "", ATTR_NUMBER, 10, 3, 0, nullptr);
    name_ = blk_create("title", "", ATTR_TEXT, 20, 20, 0, nullptr);
    ASSERT_GT(height_, 0);
    ASSERT_GT(name_, 0);
    object_ = macro_test::scene_line(0);
    const double h = 5;
    ASSERT_TRUE(obj_set_attr(height_, object_, reinterpret_cast<const char*>(&h)));
    ASSERT_TRUE(obj_set_attr(name_, object_, "door"));
  }
  void TearDown() override {
    blk_free_stores();
    MacroSceneTest::TearDown();
  }
  // The result and the match, as "result/match".
  std::string eval(const char* text) {
    int match = -1;
    const int r = sel_eval_attr_expr(object_, text, &match);
    return std::to_string(r) + "/" + std::to_string(match);
  }
  std::int32_t height_ = 0, name_ = 0;
  ENT_HEADER* object_ = nullptr;
};

TEST_F(SelAttrTest, TheObjectsAttributesDecideTheMatch) {
  struct Case {
    const char* text;
    const char* result;
    int message;  // 0 none
  };
  const Case cases[] = {
      {"height>3", "3/1", 0},
      {"height>10", "3/0", 0},
      {"title==\"door\"", "3/1", 0},
      {"height*2", "3/1", 0},
      {"width>1", "3/0", 0},             // an attribute it lacks: no match, nothing shown
      {"height>3 x", "1/0", MSG_SEL_EXPR_TRAILING},
      {"title", "1/0", MSG_SEL_EXPR_TYPE},  // a text is neither a number nor a flag
  };
  for (const Case& c : cases) {
    shown();
    EXPECT_EQ(eval(c.text), c.result) << c.text;
    const std::vector<std::string> lines = shown();
    if (c.message) {
      ASSERT_EQ(lines.size(), 1u) << c.text;
      EXPECT_EQ(lines[0], said(c.message)) << c.text;
    } else {
      EXPECT_TRUE(lines.empty()) << c.text;
    }
    EXPECT_EQ(app_state.mac_error_code, MAC_ERR_NONE) << c.text;
  }
  // Any other evaluation error is reported and gives 1.
  EXPECT_EQ(eval("height/0"), "1/0");
  EXPECT_EQ(shown().size(), 1u);
}

// While the expression tests an object, that object is the current row's:
// attributes asked without a target are its own; afterwards nothing is current.
TEST_F(SelAttrTest, TheTestedObjectIsTheCurrentRow) {
  mac_attr_builtins_install();
  EXPECT_EQ(eval("isvalue(\"title\")"), "3/1");
  EXPECT_EQ(eval("isassign(\"nothing\")+replevel()+reppos()"), "3/0");
  EXPECT_EQ(rep_row_state().object, nullptr);
  shown();
  EXPECT_EQ(eval("isvalue(\"title\") && repobj()==0"), "1/0");  // an object is no number
  shown();
  EXPECT_EQ(rep_row_state().object, nullptr);
  // Inside a report's row, the row is the report's again afterwards.
  int outer = 0;
  rep_row_set(&outer, 1, 7);
  EXPECT_EQ(eval("isvalue(\"title\")"), "3/1");
  EXPECT_EQ(rep_row_state().object, &outer);
  EXPECT_EQ(rep_row_state().level, 1);
  EXPECT_EQ(rep_row_state().position, 7);
  rep_row_clear();
}

TEST_F(SelAttrTest, AMacrosVariablesOfTheSameNamesComeBackAndNewNamesGo) {
  EXPECT_EQ(macro_test::value_text("height=100"), "100");
  ASSERT_NE(mac_lookup_var("height", 1, 0), 0);
  ASSERT_EQ(mac_lookup_var("title", 1, 0), 0);
  EXPECT_EQ(eval("height<10"), "3/1");  // the attribute, not the macro's 100
  EXPECT_EQ(macro_test::value_text("height"), "100");
  EXPECT_EQ(mac_lookup_var("title", 1, 0), 0);
  EXPECT_EQ(mac_lookup_var("width", 1, 0), 0);

  // The same inside a scope that is already marked.
  mac_mark_value_stack();
  EXPECT_EQ(macro_test::value_text("height=7"), "7");
  EXPECT_EQ(eval("height==5"), "3/1");
  EXPECT_EQ(macro_test::value_text("height"), "7");
  mac_release_value_stack();
  EXPECT_EQ(macro_test::value_text("height"), "100");
}

TEST_F(SelAttrTest, MatchesTakenBeforeAnErrorStayCountedWhenTheNewExpressionIsCancelled) {
  ENT_HEADER* zero = macro_test::scene_line(5);
  const double h = 0;
  ASSERT_TRUE(obj_set_attr(height_, zero, reinterpret_cast<const char*>(&h)));
  {
    // The first object matches, the second divides by zero; Enter cancels the new expression.
    macro_test::Feed feed{"attribute", "\"10/height>1\"", "", ""};
    sel_reset_request();
    EXPECT_EQ(sel_select_objects(0, nullptr, nullptr, "Objects", 0), 3);
  }
  ASSERT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(scene_state.scene_selection.first, object_);
  EXPECT_TRUE(object_->flags2 & ENT2_SELECTED);
  EXPECT_FALSE(zero->flags2 & ENT2_SELECTED);
  const std::vector<std::string> lines = shown();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], said(MSG_SEL_ADDED, "1"));
  EXPECT_EQ(lines.back(), said(MSG_SEL_FINAL, "1"));
  sel_unhighlight_all();
  lst_init(&scene_state.scene_selection);
}

}  // namespace
