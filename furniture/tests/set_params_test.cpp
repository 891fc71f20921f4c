// The set parameters request by the real interpreter over a copy of the main
// database: a set chosen by code or name (or none), its values changed on the
// command line or in the set's dialog, kept in the query cache, written back
// only when the save switch is on and the access level is full.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "furniture/dialogs/article_dlg.h"
#include "furniture/dialogs/set_dlg.h"
#include "furniture/params/set_params.h"
#include "furniture/tests/tobj_place_fixture.h"

namespace set_params_test {

using furn_test::TObjPlaceTest;
using macro_test::Feed;

class SetParamsTest : public TObjPlaceTest {
 protected:
  void SetUp() override {
    TObjPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    exec("INSERT INTO TSet VALUES (2, 'Kitchen', 'Кухня', '', '', 1, 2)");
    exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '600', 0, 1)");
    exec("INSERT INTO TSetParams VALUES (2, 1, 0, 'H', 'Высота', 1, '720', 0, 2)");
    exec("INSERT INTO TSetParams VALUES (3, 1, 0, 'Decor', 'Декор', 5, 'Дуб', 0, 3)");
    exec("INSERT INTO TSetParams VALUES (4, 2, 0, 'W', 'Ширина', 1, '800', 0, 1)");
    set_params_save = 0;
    tobj_cache_clear();
  }
  void TearDown() override {
    set_params_save = 0;
    TObjPlaceTest::TearDown();
  }
  // Runs the request with the command line and the dialog's answers.
  static int ask(int automatic, int code, const std::string& line, const std::string& dialog = "") {
    plat::headless_ui().load_answer_script(dialog);
    Feed feed{};
    on_line(line);
    return set_params_ask(automatic, code);
  }
  static int entries(int code) {
    int n = 0;
    for (int at = TObjCacheFind(7, &code, nullptr); at >= 0; at = TObjCacheFind(7, &code, nullptr)) {
      ++n;
      tobj_cache_remove(at);  // counted by taking them out; callers count once
    }
    return n;
  }
  // A value of the set's entry in the cache ("<none>" without it).
  static std::string cached(int code, const char* name) {
    TObjParamTable* t = nullptr;
    if (TObjCacheFind(7, &code, &t) < 0) return "<none>";
    auto** names = static_cast<char**>(t->arrays[TOBJ_SV_NAMES]);
    const int i = TObjFindName(name, names, t->count, 0);
    if (i < 0) return "<none>";
    return tobj_cell_text(static_cast<std::int32_t*>(t->arrays[TOBJ_SV_TYPES])[i],
                          static_cast<void**>(t->arrays[TOBJ_SV_VALUES])[i]);
  }
  // What the database holds for a parameter of a set.
  static std::string stored(int code, const char* name) {
    tobj_cache_clear();
    if (!QuerySets(nullptr, code) || !Execute_QPGetSetParams()) return "<unread>";
    const TObjSetParams& s = tobj_state->set;
    const int i = TObjFindName(name, s.names, s.count, 0);
    return i < 0 ? "<none>" : tobj_cell_text(s.types[i], s.values[i]);
  }
};

TEST_F(SetParamsTest, AnAutomaticCallLoadsTheSetAndOpensItsDialog) {
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  ordel_test::HeadlessBoxes boxes;
  EXPECT_EQ(ask(1, 2, "", "dialog\nset 500 640\npress 1201\n"), 3);
  EXPECT_EQ(tobj_state->set_code, 2);
  EXPECT_EQ(cached(2, "W"), "640");
  // Asked again: the entry is replaced, never doubled.
  EXPECT_EQ(ask(1, 2, "", "dialog\nset 500 650\npress 1201\n"), 3);
  EXPECT_EQ(cached(2, "W"), "650");
  EXPECT_EQ(entries(2), 1);
  EXPECT_EQ(stored(2, "W"), "800");  // the save switch is off
  // A cancelled dialog without a user ends with 0 instead of asking for ever.
  EXPECT_EQ(ask(1, 2, "", "dialog\npress 1202\n"), 0);
  // An unknown code gives 0 and keeps nothing.
  EXPECT_EQ(ask(1, 9, ""), 0);
  EXPECT_EQ(entries(9), 0);
}

TEST_F(SetParamsTest, ZeroAtTheSetPromptEndsTheEditState) {
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  set_params_install();
  EXPECT_EQ(ask(0, 0, "0"), 3);
  EXPECT_EQ(tobj_state->set_code, 0);
  EXPECT_EQ(tobj_state->set.count, 0);
  EXPECT_EQ(tobj_set_title_text(), "");
  EXPECT_EQ(entries(1), 0);
  tobj_set_seams.clear_current_set = nullptr;
}

// The module's start puts the set chooser behind an empty answer at the set
// prompt; choosing there makes the set current.
TEST_F(SetParamsTest, AnEmptyAnswerAtTheSetPromptOpensTheSetChooser) {
  const SET_PARAMS_SEAMS kept = set_params_seams;
  catalogue_dialogs_install();
  EXPECT_EQ(set_params_seams.choose_set, &PickCatalogueSet);
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  plat::headless_ui().load_answer_script("dialog\npress 2\n");
  {
    Feed feed{};
    on_line("");
    EXPECT_EQ(set_params_ask(0, 0), 0);
  }
  EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
  EXPECT_EQ(tobj_state->set_code, 1);  // cancelled: the set stays
  set_params_seams = kept;
}

TEST_F(SetParamsTest, ValuesOnTheCommandLine) {
  struct Case {
    const char* line;
    int result;   // -1: anything but 3
    std::string w, h, decor;  // in the cache afterwards
    std::string box;          // the box shown, "" for none
  };
  const std::string bad_h = plat::c_format(txt_load(5842), "H");
  const std::vector<Case> cases = {
      // Two values and the name of the set: the empty text after the first pass finishes.
      {"\"demo\" \"W\" 650 \"Decor\" \"Бук\" \"\"", 3, "650", "720", "Бук", ""},
      // A cancelled real value keeps what was changed before it.
      {"1 \"W\" 660 \"H\" cancel", -1, "660", "720", "Дуб", bad_h},
      // ";" at the parameter prompt: another command was chosen, finished.
      {"1 \"W\" 670 ;", 3, "670", "720", "Дуб", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    tobj_cache_clear();
    ClearCurrentSet();
    ordel_test::HeadlessBoxes boxes;
    const int r = ask(0, 0, c.line);
    if (c.result < 0)
      EXPECT_NE(r, 3);
    else
      EXPECT_EQ(r, c.result);
    EXPECT_EQ(cached(1, "W"), c.w);
    EXPECT_EQ(cached(1, "H"), c.h);
    EXPECT_EQ(cached(1, "Decor"), c.decor);
    EXPECT_EQ(boxes.last_text(), c.box);
  }
}

TEST_F(SetParamsTest, UnknownAndUneditableParameters) {
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  // A type the request cannot ask for: 5806 and 0, the values still kept.
  tobj_state->set.types[1] = 2;
  shown();
  EXPECT_EQ(ask(0, 0, "\"Demo\" \"H\""), 0);
  EXPECT_TRUE(said(plat::c_format(txt_load(5806), 2) + ": H"));
  EXPECT_EQ(cached(1, "W"), "600");
  // A name the set does not have is said, with the set's name.
  ClearCurrentSet();
  const std::string hint = txt_res_field(5857, 1);
  ordel_test::HeadlessBoxes boxes;
  ask(0, 0, "1 \"Nope\"", "dialog\npress 1202\n");
  EXPECT_TRUE(said(plat::c_format(txt_res_field(5857, 0), "Nope", "Demo", hint.c_str())));
}

TEST_F(SetParamsTest, TheObjectBeingEditedTakesTheValuesItsTypesAllow) {
  TObjOwnParams& own = tobj_state->own;
  const char* names[] = {"w", "Decor", "H"};
  const std::int32_t types[] = {1, 5, 4};  // H holds a text: the set's number is not for it
  own.count = 3;
  own.names = static_cast<char**>(std::calloc(3, sizeof(char*)));
  own.types = static_cast<std::int32_t*>(std::calloc(3, sizeof(std::int32_t)));
  own.values = static_cast<void**>(std::calloc(3, sizeof(void*)));
  own.flags = static_cast<std::int32_t*>(std::calloc(3, sizeof(std::int32_t)));
  for (int i = 0; i < 3; ++i) {
    own.names[i] = tobj_text_new(names[i]);
    own.types[i] = types[i];
    own.values[i] = tobj_cell_new(types[i], types[i] == 1 ? "1" : "x");
    own.flags[i] = TOBJ_FLAG_LOCAL;
  }
  ordel_test::HeadlessBoxes boxes;
  ASSERT_EQ(ask(1, 1, "", "dialog\nset 500 650\npress 1201\n"), 3);
  EXPECT_EQ(tobj_cell_text(1, own.values[0]), "650");
  EXPECT_EQ(own.flags[0], TOBJ_FLAG_SET);
  EXPECT_EQ(tobj_cell_text(5, own.values[1]), "Дуб");
  EXPECT_EQ(tobj_cell_text(4, own.values[2]), "x");
  EXPECT_EQ(own.flags[2], TOBJ_FLAG_LOCAL);
  TObjFreeQueryTables();
}

TEST_F(SetParamsTest, TheAccessLevelGuardsWritingBack) {
  struct Case {
    int level;
    std::vector<std::int32_t> options;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {0, {17002, 17429, 17430, 32767}, "700"},
      {1, {17002, -17429, -17430, 32767}, "600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    opt_set_int("TObj.UserLevel", c.level);
    exec("UPDATE TSetParams SET ParamValue = '600' WHERE SParamID = 1");
    set_params_save = 1;
    std::int32_t options[4];
    set_params_options(options);
    EXPECT_EQ(std::vector<std::int32_t>(options, options + 4), c.options);
    EXPECT_EQ(set_params_save, c.level == 0 ? 1 : 0);
    set_params_save = 1;
    ClearCurrentSet();
    ordel_test::HeadlessBoxes boxes;
    EXPECT_EQ(ask(1, 1, "", "dialog\nset 500 700\npress 1201\n"), 3);
    EXPECT_EQ(stored(1, "W"), c.stored);
  }
  // The keywords switch it when they are allowed.
  opt_set_int("TObj.UserLevel", 0);
  set_params_save = 0;
  ordel_test::HeadlessBoxes boxes;
  EXPECT_EQ(ask(0, 0, "1 save \"W\" 710 \"\""), 3);
  EXPECT_EQ(set_params_save, 1);
  EXPECT_EQ(stored(1, "W"), "710");
}

}  // namespace set_params_test
