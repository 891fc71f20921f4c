// The current set on a copy of the demo catalogue: choosing it by name, code
// or order, its pictures folder, its parameters with the user's last edits,
// writing them back, consts taking set values, and moving the set aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/construct/new_command.h"
#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/app/hooks.h"
#include "frame/window/frame_commands.h"
#include "furniture/state/module_life.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

namespace {

class TObjSetTest : public furn_test::TObjComputeTest {
 protected:
  void TearDown() override {
    ClearCurrentSet();
    TObjComputeTest::TearDown();
  }
  static std::string value_of(const char* name) {
    const TObjSetParams& s = tobj_state->set;
    const int i = TObjFindName(name, s.names, s.count, 0);
    return i < 0 ? "<none>" : tobj_cell_text(s.types[i], s.values[i]);
  }
  static void add_params() {
    exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '2*300', 0, 1)");
    exec("INSERT INTO TSetParams VALUES (2, 1, 0, 'Decor', 'Декор', 5, 'Дуб', 0, 2)");
    exec("INSERT INTO TSetParams VALUES (3, 1, 100, 'T', 'Толщина', 1, '18', 1, 3)");
    exec("INSERT INTO TSetParams VALUES (4, 1, 0, 'gArticle', 'Артикул', 5, 'ART-1', 0, 4)");
  }
};

TEST_F(TObjSetTest, ChoosingASetByNameCodeOrOrder) {
  exec("INSERT INTO TSet VALUES (2, 'O''Brien', 'С кавычкой', 'b.bmp', 'C:\\Pics', 1, 2)");
  exec("INSERT INTO TSet VALUES (3, 'Local', 'Своя папка', '', 'pics\\local\\', 1, 3)");
  exec("INSERT INTO TSet VALUES (4, 'Hidden', 'Скрытый', '', '', 0, 0)");
  struct Case {
    const char* name;
    int code;
    int result;
    int set_code;
    std::string folder;  // the pictures folder afterwards
    std::string said;    // the message, "" for none
  };
  const std::vector<Case> cases = {
      {"demo", 0, 1, 1, tobj_default_pictures_folder(), ""},  // lower case finds "Demo"
      {"o'brien", 0, 1, 2, "C:\\Pics", ""},                   // a quote in the name is a character
      {nullptr, 3, 1, 3, tobj_base_folder() + "pics\\local\\", ""},
      {nullptr, 0, 1, 1, tobj_default_pictures_folder(), ""},  // the first by order
      {"Hidden", 0, 0, 0, tobj_default_pictures_folder(), plat::c_format(txt_res_field(5953, 1), "Hidden")},
      {nullptr, 4, 0, 0, tobj_default_pictures_folder(), plat::c_format(txt_res_field(5953, 0), 4)},
      {"Nope", 9, 0, 0, tobj_default_pictures_folder(), plat::c_format(txt_res_field(5953, 0), 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : std::to_string(c.code));
    shown();
    EXPECT_EQ(QuerySets(c.name, c.code), c.result);
    EXPECT_EQ(tobj_state->set_code, c.set_code);
    EXPECT_EQ(tobj_pictures_folder(), c.folder);
    EXPECT_EQ(shown(), c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
  }
  ASSERT_EQ(QuerySets("O'Brien", 0), 1);
  EXPECT_STREQ(tobj_state->set_name, "O'Brien");
  EXPECT_STREQ(tobj_state->set_draw, "b.bmp");
  EXPECT_EQ(tobj_set_title_text(), "O'Brien");
  ClearCurrentSet();
  EXPECT_EQ(tobj_set_title_text(), "");
}

// The module's start makes the end of the edit state a reset of a new
// scene: after new no set, parameters, title or set folder are left.
TEST_F(TObjSetTest, ANewSceneEndsTheEditState) {
  struct Kept {
    MODULE_LIFE_SEAMS life = module_life_seams;
    TOBJ_SET_SEAMS set = tobj_set_seams;
    ~Kept() {
      module_life_seams = life;
      tobj_set_seams = set;
      scene_new_resets[SCENE_NEW_EDIT_STATE].reset = nullptr;
    }
  } kept;
  add_params();
  exec("INSERT INTO TSet VALUES (3, 'Local', 'Своя папка', '', 'pics\\local\\', 1, 3)");
  exec("INSERT INTO TSetParams VALUES (6, 3, 0, 'H', 'Высота', 1, '720', 0, 1)");
  ASSERT_EQ(QuerySets(nullptr, 3), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  ASSERT_EQ(tobj_state->set.count, 1);
  tobj_set_install();
  ASSERT_NE(scene_new_resets[SCENE_NEW_EDIT_STATE].reset, nullptr);
  EXPECT_EQ(tobj_set_seams.end_edit_state, &tobj_edit_params_free);
  EXPECT_EQ(scene_new(), 1);
  EXPECT_EQ(tobj_state->set_code, 0);
  EXPECT_EQ(tobj_state->set.count, 0);
  EXPECT_EQ(tobj_state->set.names, nullptr);
  EXPECT_EQ(tobj_set_title_text(), "");
  EXPECT_EQ(tobj_pictures_folder(), tobj_default_pictures_folder());
  // Ending it again, with nothing left, changes nothing.
  tobj_edit_params_free();
  EXPECT_EQ(tobj_state->set_code, 0);
}

TEST_F(TObjSetTest, ParametersWithTheUsersLastEdits) {
  add_params();
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  // The set command's cache: W of a text type (ignored), Decor of a text type.
  TObjParamTable t{};
  t.kind = 7;
  t.key = 1;
  t.count = 2;
  auto** names = static_cast<char**>(std::calloc(2, sizeof(char*)));
  auto** values = static_cast<void**>(std::calloc(2, sizeof(void*)));
  auto* types = static_cast<std::int32_t*>(std::calloc(2, sizeof(std::int32_t)));
  names[0] = tobj_text_new("w");
  values[0] = tobj_cell_new(5, "abc");
  types[0] = 5;
  names[1] = tobj_text_new("DECOR");
  values[1] = tobj_cell_new(4, "Бук");
  types[1] = 4;
  t.arrays[TOBJ_SV_NAMES] = names;
  t.arrays[TOBJ_SV_VALUES] = values;
  t.arrays[TOBJ_SV_TYPES] = types;
  ASSERT_NE(tobj_cache_add(t), nullptr);

  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  ASSERT_EQ(tobj_state->set.count, 4);
  EXPECT_EQ(value_of("W"), "600");  // the expression evaluated; the cached text kept out
  EXPECT_EQ(value_of("Decor"), "Бук");
  EXPECT_EQ(value_of("T"), "18");
  EXPECT_EQ(tobj_state->set.products[2], 100);
  EXPECT_EQ(tobj_state->set.single[2], 1);

  // Written back: numbers with at most three decimals, texts as they are.
  const int w = TObjFindName("W", tobj_state->set.names, tobj_state->set.count, 0);
  *static_cast<double*>(tobj_state->set.values[w]) = 612.50049;
  ASSERT_EQ(SaveSetParamValues(), 1);
  tobj_cache_clear();
  ASSERT_EQ(QuerySets(nullptr, 1), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  EXPECT_EQ(value_of("W"), "612.5");
  EXPECT_EQ(value_of("Decor"), "Бук");

  // A refused type clears the set.
  exec("INSERT INTO TSetParams VALUES (5, 1, 0, 'Bad', 'Плохой', 2, '1', 0, 5)");
  shown();
  EXPECT_EQ(Execute_QPGetSetParams(), 0);
  EXPECT_EQ(tobj_state->set_code, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_load(5806), 2)});
}

TEST_F(TObjSetTest, NoSetSendsNothing) {
  const std::int64_t before = tobj_statements_opened;
  EXPECT_EQ(SaveSetParamValues(), 0);
  EXPECT_EQ(Execute_QPGetSetParams(), 0);
  EXPECT_EQ(tobj_statements_opened, before);
  // A set without rows reads and writes nothing but succeeds.
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  EXPECT_EQ(Execute_QPGetSetParams(), 1);
  EXPECT_EQ(tobj_state->set.count, 0);
  EXPECT_EQ(SaveSetParamValues(), 1);
}

TEST_F(TObjSetTest, ConstsTakeSetValuesAndTheSetMovesAside) {
  add_params();
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  ASSERT_NE(tobj_consts, nullptr);
  TObjApplySetToConsts();
  const int c = TObjFindName("gArticle", tobj_consts->names, tobj_consts->count, 0);
  ASSERT_GE(c, 0);
  EXPECT_STREQ(static_cast<const char*>(tobj_consts->values[c]), "ART-1");
  EXPECT_STREQ(static_cast<const char*>(tobj_consts->initial[c]), "ART-1");

  TObjSetContext saved;
  TObjSaveSetContext(&saved);
  EXPECT_EQ(tobj_state->set_code, 0);
  EXPECT_EQ(tobj_state->set.count, 0);
  EXPECT_EQ(saved.code, 1);
  EXPECT_EQ(saved.params.count, 4);
  ASSERT_EQ(QuerySets(nullptr, 1), 1);  // another set loaded meanwhile
  TObjRestoreSetContext(&saved);
  EXPECT_EQ(tobj_state->set_code, 1);
  EXPECT_STREQ(tobj_state->set_name, "Demo");
  EXPECT_EQ(value_of("W"), "600");
  EXPECT_EQ(saved.params.count, 0);
  EXPECT_EQ(saved.params.names, nullptr);
}

// At the start of work the set the options name is current, and the scene
// window's title names it.
TEST_F(TObjSetTest, TheStartOfWorkChoosesTheOptionsSet) {
  TObjEngineRelease();
  opt_set_int("M.Catalog.Set", 1);
  ASSERT_EQ(tobj_start_with_set(), 1);
  EXPECT_EQ(tobj_state->set_code, 1);
  app_hooks[HOOK_WINDOW_TITLE] = reinterpret_cast<HookFn>(&tobj_set_title_hook);
  EXPECT_EQ(scene_window_title("a.j3d"), plat::c_format(txt_load(33800), "a.j3d", "Demo"));
  ClearCurrentSet();
  EXPECT_EQ(scene_window_title("a.j3d"), "a.j3d");
  app_hooks[HOOK_WINDOW_TITLE] = nullptr;
  // A set that is not there: the engine runs without one.
  TObjEngineRelease();
  opt_set_int("M.Catalog.Set", 77);
  ASSERT_EQ(tobj_start_with_set(), 1);
  EXPECT_EQ(tobj_state->set_code, 0);
  opt_set_int("M.Catalog.Set", 1);
}

}  // namespace
