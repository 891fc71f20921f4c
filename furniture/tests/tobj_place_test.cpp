// Placing a catalogue article as a parametric object by the real interpreter
// and the shipped product macros: given or asked for, its parameters edited on
// the command line, the set's values against the article's rows, an article
// the set does not show, one undo step, and the standard mark it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_place.h"
#include "furniture/tobj/tobj_place_seams.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "macro/control.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"
#include "testing/headless_boxes.h"

namespace tobj_place_test {

// The engine with the module's vocabulary, so that product macros run.
class TObjPlaceTest : public furn_test::MainDbCopyOver<modelling_test::ModellingTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    mac_release();
    cmdreg_free();
    panel_store_free();
    ASSERT_TRUE(panel_store_init());
    ui_registration_open = 1;
    vocab_register_core();
    furn_register_tables();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
    ASSERT_TRUE(cmdreg_build_function_index());
    mac_setup();
    mac_control_set_handlers();
    commands_set_handlers();
    blk_create_stores();
    attr_seams_install();
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_GT(blk_create("Stand", "Stand", ATTR_TEXT, 10, 20, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    tobj_prompting = 1;
    shown();
  }
  void TearDown() override {
    opt_set_int("TObj.UserLevel", 0);
    ClearCurrentSet();
    TObjEngineRelease();
    attr_seams_remove();
    blk_free_stores();
    MainDbCopyOver::TearDown();
  }
  static void exec(const char* sql) { ASSERT_TRUE(furn_options_db()->Execute(sql)) << sql; }
  static void restart() {
    TObjEngineRelease();
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  // A parameter of the object's description as "value" plus its flags text.
  static std::string param(ENT_HEADER* object, const char* name) {
    int count = 0;
    char** names = nullptr;
    std::int32_t* types = nullptr;
    void** values = nullptr;
    std::int32_t* flags = nullptr;
    if (!TObjReadObjectInfo(object, 2, &count, &names, nullptr, &types, &values, &flags, nullptr, nullptr,
                            nullptr))
      return "<unread>";
    std::string out = "<none>";
    const int i = TObjFindName(name, names, count, 0);
    if (i >= 0) out = tobj_cell_text(types[i], values[i]) + TObjFlagsText(flags[i] & TOBJ_FLAG_SOURCE);
    for (int k = 0; k < count; ++k) {
      std::free(names[k]);
      std::free(values[k]);
    }
    std::free(names);
    std::free(types);
    std::free(values);
    std::free(flags);
    return out;
  }
  static std::string stand(ENT_HEADER* object) {
    std::vector<char> value(ATTR_VALUE_MAX + 1);
    return obj_get_attr(blk_find_by_name("Stand"), object, value.data()) ? value.data() : "<none>";
  }
  // The command line the call starts on (what follows the command word).
  static void on_line(const std::string& text) {
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text.c_str());
    cmd_line.pc = 0;
  }
  static ENT_HEADER* last() { return scene_state.scene_objects.last; }
  static bool said(const std::string& line) {
    const std::vector<std::string> all = shown();
    for (const std::string& l : all)
      if (l == line) return true;
    return false;
  }
};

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

}  // namespace tobj_place_test
