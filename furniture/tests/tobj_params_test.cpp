// The engine's parameter reads that go through the interpreter: article rows,
// cached input parameters with the consts, and the definition of parameters
// as macro variables; over a copy of the main database with the demo catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "macro/tests/macro_test_env.h"
#include "platform/text/numfmt.h"

namespace {

class TObjParamsTest : public furn_test::MainDbCopyOver<macro_test::MacroTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  void TearDown() override {
    TObjEngineRelease();
    MainDbCopyOver::TearDown();
  }
  static void exec(const char* sql) { ASSERT_TRUE(furn_options_db()->Execute(sql)) << sql; }
  // The start reads the input parameters once; rows added later need a new start.
  static void restart() {
    TObjEngineRelease();
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  static std::string value(const std::string& name) { return macro_test::value_text(name); }
  static bool defined(const char* name) { return mac_lookup_var(name, 1, 0) != 0; }

  struct ArticleRows {
    int result = 0, count = 0;
    std::int32_t *products = nullptr, *types = nullptr, *flags = nullptr, *levels = nullptr;
    char **names = nullptr, **prompts = nullptr, **paths = nullptr;
    void** values = nullptr;
    // "product name=value flags path" per row.
    std::vector<std::string> rows() const {
      std::vector<std::string> out;
      for (int i = 0; i < count && names; ++i)
        out.push_back(std::to_string(products[i]) + " " + names[i] + "=" + tobj_cell_text(types[i], values[i]) + " " +
                      std::to_string(flags[i]) + " " + (paths[i] ? paths[i] : "-"));
      return out;
    }
    ~ArticleRows() {
      for (int i = 0; i < count; ++i) {
        if (names) std::free(names[i]);
        if (prompts) std::free(prompts[i]);
        if (paths) std::free(paths[i]);
        if (values) std::free(values[i]);
      }
      for (void* p : {static_cast<void*>(products), static_cast<void*>(types), static_cast<void*>(flags),
                      static_cast<void*>(levels), static_cast<void*>(names), static_cast<void*>(prompts),
                      static_cast<void*>(paths), static_cast<void*>(values)})
        std::free(p);
    }
  };
  static void article_rows(ArticleRows* a) {
    a->result = QPGetArticleParams("ШК600", 1, &a->count, &a->products, &a->names, &a->prompts, &a->types,
                                   &a->values, &a->flags, &a->levels, &a->paths);
  }
};

TEST_F(TObjParamsTest, ParameterValuesBecomeMacroVariables) {
  double w = 650;
  char text[] = "Дуб";
  char* names[] = {const_cast<char*>("W"), const_cast<char*>("Color"), const_cast<char*>("Skip")};
  void* values[] = {&w, text, nullptr};
  const std::int32_t types[] = {1, 5, 2};  // a row without a value is not looked at
  ASSERT_EQ(TObjCheckParamValues(3, names, values, types, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(value("W"), "650");
  EXPECT_EQ(value("Color"), "Дуб");
  EXPECT_TRUE(shown().empty());

  // A refused type, and a name the language cannot hold: the row, its
  // source by its flags, and the caller.
  values[2] = &w;
  EXPECT_EQ(TObjCheckParamValues(3, names, values, types, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_load(5806), 2) + ": Skip"}));
  char* bad[] = {const_cast<char*>("2W")};
  const std::int32_t flags[] = {TOBJ_FLAG_ARTICLE | TOBJ_FLAG_PUBLIC};
  w = 1.23456;
  EXPECT_EQ(TObjCheckParamValues(1, bad, values, types, nullptr, flags, "ШК600"), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{txt_res_field(5807, 0), "2W=1.235",
                                               plat::c_format(txt_load(5882), txt_res_field(5881, 2), "ШК600")}));
  EXPECT_EQ(TObjCheckParamValues(1, bad, values, types, "Здесь", flags, "ШК600"), 0);
  EXPECT_EQ(shown().back(), "Здесь");
}

TEST_F(TObjParamsTest, ArticleRowsOfTheCurrentSetHideTheGeneralOnes) {
  exec("INSERT INTO TParameters VALUES (7, 102, 'Kromka', '0', 'Кромка', 3, 0, 1, 0, '', '', 1, 1)");
  exec("INSERT INTO TParameters VALUES (8, 102, 'Decor', '', 'Декор', 5, 0, 1, 0, '', '', 1, 2)");
  exec("INSERT INTO TArticleParams VALUES (1, 1, NULL, '650', 0, '', 1)");
  exec("INSERT INTO TArticleParams VALUES (1, 1, 1, '700', 0, '', 1)");
  exec("INSERT INTO TArticleParams VALUES (1, 7, NULL, '1', 0, '100;1;102,2', 2)");
  exec("INSERT INTO TArticleParams VALUES (1, 8, NULL, 'Дуб \"Сонома\"', 0, '', 3)");
  {
    ArticleRows a;
    article_rows(&a);
    ASSERT_EQ(a.result, 1);
    EXPECT_EQ(a.rows(), (std::vector<std::string>{"100 W=650 2 -", "102 Kromka=1 2 100;1;102,2",
                                                  "102 Decor=Дуб \"Сонома\" 2 -"}));
  }
  tobj_state->set_code = 1;
  {
    ArticleRows a;
    article_rows(&a);
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(a.rows()[0], "100 W=700 2 -");
  }
  // The checks ran in a scope of their own.
  EXPECT_FALSE(defined("Kromka"));
  EXPECT_TRUE(shown().empty());

  // No rows: count 0 and nothing allocated; a refused type stops the read.
  {
    ArticleRows a;
    a.result = QPGetArticleParams("Нет", 77, &a.count, &a.products, &a.names, &a.prompts, &a.types, &a.values,
                                  &a.flags, &a.levels, &a.paths);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.names, nullptr);
  }
  exec("UPDATE TParameters SET ParamTypeID = 12 WHERE ParamID = 7");
  ArticleRows a;
  article_rows(&a);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_load(5806), 12) + ": Kromka"}));
}

TEST_F(TObjParamsTest, InputParametersTakeTheConstsCurrentValues) {
  exec("INSERT INTO TParameters VALUES (20, 100, 'gArticle', 'x', 'Артикул', 5, 0, 1, 0, '', '', 1, 7)");
  restart();
  const std::int64_t before = tobj_statements_opened;
  int count = 0;
  char **names = nullptr, **prompts = nullptr, **dependence_names = nullptr, **conditions = nullptr;
  std::int32_t *types = nullptr, *publics = nullptr, *levels = nullptr, *dependence_ids = nullptr,
               *consts = nullptr;
  void** values = nullptr;
  auto read = [&](std::int32_t code, int mark) {
    return TObjQueryInParams(code, &count, &names, &prompts, &types, &values, &publics, &levels, &dependence_ids,
                             &dependence_names, &consts, &conditions, mark);
  };
  auto free_copies = [&] {
    for (int i = 0; i < count; ++i) std::free(values[i]);
    std::free(values);
    std::free(publics);
    values = nullptr;
    publics = nullptr;
  };
  // A product without input parameters: an empty table, no statement.
  ASSERT_EQ(read(99, 1), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(tobj_statements_opened, before);

  ASSERT_EQ(read(100, 1), 1);
  ASSERT_EQ(count, 7);
  EXPECT_STREQ(names[0], "W");
  EXPECT_EQ(*static_cast<double*>(values[0]), 600);
  EXPECT_STREQ(static_cast<char*>(values[6]), "x");  // the copy keeps the catalogue's value
  EXPECT_EQ(publics[0], 1);
  EXPECT_GE(consts[6], 0);
  EXPECT_EQ(consts[0], -1);
  EXPECT_FALSE(defined("W"));  // defined in a scope of its own
  free_copies();

  // Unmarked, the variables stay; the cached row now holds the const's value.
  ASSERT_EQ(read(100, 0), 1);
  EXPECT_STREQ(static_cast<char*>(values[6]), "ORD-600");
  EXPECT_EQ(value("W"), "600");
  EXPECT_EQ(value("gArticle"), "ORD-600");
  free_copies();
  EXPECT_TRUE(shown().empty());
}

TEST_F(TObjParamsTest, ConstsLoadOnceAndAreDefinedOnEveryUse) {
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  ASSERT_NE(tobj_consts, nullptr);
  ASSERT_EQ(tobj_consts->count, 2);
  EXPECT_STREQ(tobj_consts->names[0], "gArticle");  // the catalogue's order of names
  EXPECT_STREQ(static_cast<char*>(tobj_consts->values[1]), "Шкаф; 600 мм");
  EXPECT_STREQ(static_cast<char*>(tobj_consts->initial[0]), "ORD-600");
  EXPECT_EQ(value("gArticle"), "ORD-600");

  // Later uses define them again from the table, with no statement.
  std::free(tobj_consts->values[0]);
  tobj_consts->values[0] = tobj_cell_new(5, "ORD-601");
  const std::int64_t before = tobj_statements_opened;
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  EXPECT_EQ(tobj_statements_opened, before);
  EXPECT_EQ(value("gArticle"), "ORD-601");

  // Editor mode reads again; a const that does not evaluate names its id.
  exec("INSERT INTO TConsts VALUES (7, 'gDepth', 'Глубина', 1, 'nosuchname+1')");
  std::int32_t id = -1;
  EXPECT_EQ(TObjLoadConsts(1, &id, "test"), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(tobj_consts, nullptr);
  // Outside the editor the load goes on with 0 and says why.
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  ASSERT_EQ(tobj_consts->count, 3);
  EXPECT_EQ(*static_cast<double*>(tobj_consts->values[2]), 0);
  EXPECT_EQ(shown().size(), 1u);

  // An empty table loads as an empty table.
  ConstantsTableFree();
  exec("DELETE FROM TConsts");
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  ASSERT_NE(tobj_consts, nullptr);
  EXPECT_EQ(tobj_consts->count, 0);
}

}  // namespace
