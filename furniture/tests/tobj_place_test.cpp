// Placing a catalogue article as a parametric object by the real interpreter
// and the shipped product macros: given or asked for, its parameters edited on
// the command line, the set's values against the article's rows, an article
// the set does not show, one undo step, and the standard mark it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "furniture/tests/tobj_place_fixture.h"

namespace tobj_place_test {

using furn_test::TObjPlaceTest;
using macro_test::Feed;

TEST_F(TObjPlaceTest, AGivenArticleIsOneUndoStep) {
  const int steps = undo_count();
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(param(last(), "W"), "600");
  EXPECT_EQ(stand(last()), "1");
  EXPECT_EQ(undo_count(), steps + 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 0);

  // Detached: handed back, out of the scene, no step.
  ENT_HEADER* made = nullptr;
  ASSERT_EQ(TObjPlaceByArticle(&made, 1, "ШК600", 0, 0), 3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(made->owner, nullptr);
  EXPECT_EQ(param(made, "H"), "720");
  obj_destroy(made, nullptr);

  // An unknown article given: 0 after 5847.
  EXPECT_EQ(TObjPlaceByArticle(nullptr, 0, "Нет такого", 0, 0), 0);
  EXPECT_EQ(scene_count(), 0);
}

TEST_F(TObjPlaceTest, ParametersEditedOnTheCommandLine) {
  exec("INSERT INTO TArticleParams VALUES (1, 1, Null, '600', 0, '', 1)");
  restart();
  struct Case {
    std::vector<std::string> lines;
    int result;
    std::string w, stand;
  };
  const std::vector<Case> cases = {
      // A new value: entered (L), the object no longer standard.
      {{"\"ШК600\" \"w\" \"*\" 700", ""}, 3, "700;L", "0"},
      // The current value: its source unchanged, still standard.
      {{"\"ШК600\" \"W\" \"*\" 600", ""}, 3, "600;A", "1"},
      // The line's end on the first pass opens the dialog; cancelled there: 0.
      {{"\"ШК600\""}, 0, "", ""},
      // The prompting keyword switched off: no editing at all.
      {{"standard \"ШК600\""}, 3, "600;A", "1"},
      // An empty answer with the cancel key (";") ends the editing without
      // the dialog; at the article prompt it ends the call with 2.
      {{"\"ШК600\";"}, 3, "600;A", "1"},
      {{";"}, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    tobj_prompting = 1;
    ordel_test::HeadlessBoxes boxes;
    plat::headless_ui().load_answer_script("dialog\npress 1202\n");
    const std::int32_t before = scene_count();
    int r = 0;
    {
      Feed feed{};
      macro_test::g_feed.assign(c.lines.begin() + 1, c.lines.end());
      on_line(c.lines[0]);
      r = TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0);
    }
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(tobj_prompting, 1);  // back as it was
    if (c.result != 3) {
      EXPECT_EQ(scene_count(), before);
      continue;
    }
    ASSERT_EQ(scene_count(), before + 1);
    EXPECT_EQ(param(last(), "W"), c.w);
    EXPECT_EQ(stand(last()), c.stand);
  }
}

TEST_F(TObjPlaceTest, ANameTwoSubProductsShareAsksForThePath) {
  exec("INSERT INTO TArticleParams VALUES (1, 11, Null, '500', 0, '100;101,1', 1)");
  exec("INSERT INTO TArticleParams VALUES (1, 14, Null, '540', 0, '100;102,2', 2)");
  restart();
  int r = 0;
  {
    Feed feed{"\"100;102,2\"", "520", ""};
    on_line("\"ШК600\" \"D\" \"*\"");
    r = TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0);
  }
  EXPECT_EQ(r, 3);
  EXPECT_TRUE(said(txt_res_field(5857, 3)));  // "*" refused for two rows
  EXPECT_EQ(scene_count(), 1);
  // A name the article does not have.
  {
    Feed feed{};
    on_line("\"ШК600\" \"Nope\"");
    r = TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0);
  }
  EXPECT_NE(r, 3);
  const std::string hint = txt_res_field(5857, 2);
  EXPECT_TRUE(said(plat::c_format(txt_res_field(5857, 0), "Nope", "ШК600", hint.c_str())));
}

TEST_F(TObjPlaceTest, SetValuesGiveWayToTheArticlesRows) {
  exec("INSERT INTO TArticleParams VALUES (1, 1, Null, '650', 0, '', 1)");
  exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '640', 0, 1)");
  exec("INSERT INTO TSetParams VALUES (2, 1, 100, 'H', 'Высота', 1, '700', 0, 2)");
  exec("INSERT INTO TSetParams VALUES (3, 1, 999, 'D', 'Глубина', 1, '500', 0, 3)");
  restart();
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  EXPECT_EQ(param(last(), "W"), "650;A");
  EXPECT_EQ(param(last(), "H"), "700;S");
  EXPECT_EQ(param(last(), "D"), "560");  // the set's row is another product's
}

TEST_F(TObjPlaceTest, AnArticleTheSetDoesNotShow) {
  tobj_state->set_code = 7;  // a catalogue without the article
  std::snprintf(tobj_state->set_name, TOBJ_TEXT, "%s", "Другой");
  const std::string kind = txt_res_field(5976, 6);
  const std::string hidden = plat::c_format(txt_res_field(5976, 3), "ШК600", "Другой", kind.c_str());
  {
    // Level 0: asked in a box; "no" ends with 0.
    ordel_test::HeadlessBoxes boxes({plat::IDNO});
    Feed feed{};
    on_line("\"ШК600\"");
    EXPECT_EQ(TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(boxes.ui().boxes().size(), 1u);
  }
  {
    ordel_test::HeadlessBoxes boxes({plat::IDYES});
    Feed feed{};
    on_line("\"ШК600\"");
    tobj_prompting = 0;
    EXPECT_EQ(TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0), 3);
  }
  // Level 1: told, and asked again (the input then ends).
  opt_set_int("TObj.UserLevel", 1);
  shown();
  {
    ordel_test::HeadlessBoxes boxes;
    Feed feed{};
    on_line("\"ШК600\"");
    EXPECT_EQ(TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_TRUE(boxes.ui().boxes().empty());
  }
  EXPECT_TRUE(said(hidden));
  tobj_state->set_code = 0;
}

// A text parameter's prompt answered empty says so and asks again; a typed
// text replaces the value.
TEST_F(TObjPlaceTest, ATextParameterAskedAgainAfterAnEmptyAnswer) {
  exec("INSERT INTO TParameters VALUES (60, 100, 'Decor', 'Дуб', 'Декор', 5, 0, 1, 0, '', '', 1, 9)");
  exec("INSERT INTO TArticleParams VALUES (1, 60, Null, 'Дуб', 0, '', 1)");
  restart();
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  EXPECT_EQ(param(last(), "Decor"), "Дуб;A");
  shown();
  {
    Feed feed{"", "\"Бук\"", ""};
    on_line("\"ШК600\" \"Decor\" \"*\"");
    ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, nullptr, 0, 0), 3);
  }
  EXPECT_TRUE(said(plat::c_format(txt_load(5842), "Decor")));
  EXPECT_EQ(param(last(), "Decor"), "Бук;L");
}

// The editor's result replaces the object in one step; without the editor, 5367.
TEST_F(TObjPlaceTest, EditingThroughTheEditor) {
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  ENT_HEADER* object = last();
  ENT_HEADER* out = nullptr;
  shown();
  EXPECT_EQ(TObjEditAndReplace(object, 0, &out), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{txt_load(5367)});
  static int answer = 0;
  tobj_mark_seams.editor_run = [](ENT_HEADER**, ENT_HEADER** made) {
    if (answer != 3) return answer;
    *made = macro_test::scene_line(5);
    return 3;
  };
  answer = 2;
  EXPECT_EQ(TObjEditAndReplace(object, 0, &out), 2);
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(last(), object);
  EXPECT_EQ(object->flags & 0x100u, 0u);
  answer = 3;
  const int steps = undo_count();
  EXPECT_EQ(TObjEditAndReplace(object, 0, &out), 3);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(last(), out);
  std::vector<char> value(ATTR_VALUE_MAX + 1);
  EXPECT_TRUE(obj_get_attr(blk_find_by_name("Article"), out, value.data()));  // taken from the copy
  EXPECT_EQ(undo_count(), steps + 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(last(), object);
  tobj_mark_seams.editor_run = nullptr;
}

}  // namespace tobj_place_test
