// The engine's article lookup, product selection and composition lookup on a
// copy of the main database with the demo catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "core/tests/capture.h"
#include "dabrix/CADODataBase.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

namespace {

// Checks how the engine looks up articles, selects products and reads compositions and branch
// parameters, each test on its own started engine over a database copy. Besides results and
// messages, the tests watch tobj_statements_opened: the difference around a call shows whether the
// answer came from the database or from memory. Calls share tobj_state, where the current set
// decides which articles are visible and the selected product is kept. Rows a test adds must be in
// place before the engine first reads and caches them.
class TObjQueryTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  void TearDown() override {
    // Tests here change both options, so they go back to 0 and the next test starts from the same
    // settings.
    opt_set_int("TObj.UserLevel", 0);
    opt_set_int("TObj.ArticleKind", 0);
    TObjEngineRelease();
    MainDbCopy::TearDown();
  }
  struct Lookup {
    int result, found, visible, code, kind;
    std::int64_t statements;
  };
  // The fields start at zero, and statements is the growth of the global counter during this one
  // call, so earlier lookups do not count.
  static Lookup lookup(const char* name) {
    Lookup l{};
    const std::int64_t before = tobj_statements_opened;
    l.result = TObjLookupArticle(name, &l.found, &l.visible, &l.code, &l.kind);
    l.statements = tobj_statements_opened - before;
    return l;
  }
  test_capture::Capture capture_;
};

TEST_F(TObjQueryTest, ArticlesAndTheirVisibilityInTheSetCatalogue) {
  // No set current: every article is visible, one statement.
  Lookup l = lookup("ШК600");
  EXPECT_EQ(l.result, 1);
  EXPECT_EQ(l.found, 1);
  EXPECT_EQ(l.visible, 1);
  EXPECT_EQ(l.code, 1);
  EXPECT_EQ(l.kind, 0);
  EXPECT_EQ(l.statements, 1);

  tobj_state->set_code = 1;
  l = lookup("ШК600");
  EXPECT_EQ(l.visible, 1);
  EXPECT_EQ(l.statements, 2);  // the catalogue was asked
  // The same article under another set: it is still found, but set 2 does not show it.
  tobj_state->set_code = 2;
  EXPECT_EQ(lookup("ШК600").visible, 0);
  // Kind 0 while the option selects kind 3: not visible, no catalogue query.
  tobj_state->set_code = 1;
  // The kind is compared before the catalogue is asked, so a mismatch costs one statement where
  // the lookup under set 1 above took two.
  opt_set_int("TObj.ArticleKind", 2);
  l = lookup("ШК600");
  EXPECT_EQ(l.visible, 0);
  EXPECT_EQ(l.statements, 1);
  // Kind 5 is always visible; its name holds a quote and is still found.
  l = lookup("Полка 'Люкс'");
  EXPECT_EQ(l.found, 1);
  EXPECT_EQ(l.kind, 5);
  EXPECT_EQ(l.visible, 1);
  EXPECT_EQ(l.statements, 1);

  // An unknown name is not a failure: the result is 1, visible stays 1 and nothing is said. Only
  // found being 0 and the code being -1 tell it apart, so a caller must test found before trusting
  // visible.
  l = lookup("Нет такого");
  EXPECT_EQ(l.result, 1);
  EXPECT_EQ(l.found, 0);
  EXPECT_EQ(l.visible, 1);
  EXPECT_EQ(l.code, -1);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(TObjQueryTest, ReadingTheOneArticleOfAName) {
  int count = 0;
  char** names = nullptr;
  char** prompts = nullptr;
  std::int32_t* products = nullptr;
  std::int32_t* codes = nullptr;
  // An output passed as nullptr is left out. The arrays asked for belong to the caller, and for
  // names and prompts each string has to be freed before the array that holds it.
  ASSERT_EQ(TObjReadArticles("Полка 'Люкс'", &count, &names, &products, &prompts, nullptr, &codes, 0), 1);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names[0], "Полка 'Люкс'");
  EXPECT_STREQ(prompts[0], "Полка");
  EXPECT_EQ(products[0], 102);
  EXPECT_EQ(codes[0], 2);
  std::free(names[0]);
  std::free(prompts[0]);
  std::free(names);
  std::free(prompts);
  std::free(products);
  std::free(codes);
  EXPECT_TRUE(test_capture::lines().empty());
  // Unknown: said unless quiet; an empty name says nothing.
  EXPECT_EQ(TObjReadArticles("Нет", &count, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
  EXPECT_EQ(TObjReadArticles("", &count, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(TObjReadArticles("Нет", &count, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  // A second article with the same name makes the name ambiguous. The read then returns 0 although
  // count reports both rows.
  ASSERT_TRUE(furn_options_db()->Execute(
      "INSERT INTO TArticles VALUES (3, 'ШК600', 100, '', '', 0, 0, 0, 'ORD-600', 0, 0, 0)"));
  EXPECT_EQ(TObjReadArticles("ШК600", &count, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(count, 2);
  // Four reads failed but only two messages appear: one for the unknown name read aloud and one
  // for the duplicate. The quiet read and the empty name add none.
  EXPECT_EQ(test_capture::lines(), (std::vector<std::string>{plat::c_format(txt_load(5847), "Нет"),
                                                              plat::c_format(txt_load(5848), "ШК600")}));
}

TEST_F(TObjQueryTest, SelectingAProductByLevelAndCode) {
  int has_rows = -1;
  ASSERT_EQ(TObjSelectProduct(100, 0, &has_rows), 1);
  EXPECT_EQ(has_rows, 1);
  EXPECT_EQ(tobj_state->product_code, 100);
  EXPECT_STREQ(tobj_state->product_name, "Cabinet");
  ASSERT_EQ(TObjSelectProduct(101, 0, &has_rows), 1);
  EXPECT_EQ(has_rows, 1);
  // Reset to a value the call does not give here, so the 0 expected below must have been written
  // by it.
  has_rows = -1;
  ASSERT_TRUE(furn_options_db()->Execute("INSERT INTO TProduct VALUES (103, 'Plain', '', '', 0, 0)"));
  // A new start lets the engine take in product 103, added after the first one. It has no rows,
  // yet selecting it succeeds.
  TObjEngineRelease();
  ASSERT_EQ(TObjEngineStartup(), 1);
  ASSERT_EQ(TObjSelectProduct(103, 0, &has_rows), 1);
  EXPECT_EQ(has_rows, 0);
  ASSERT_EQ(TObjSelectProduct(101, 0, &has_rows), 1);
  EXPECT_STREQ(tobj_state->product_func, "Side.mac");

  // At level 1 product 100, selectable at level 0 above, is refused, and the state keeps 101 from
  // the last successful call. A second argument of 1 lifts the refusal, but it does not help with
  // code 99, which does not exist.
  opt_set_int("TObj.UserLevel", 1);
  EXPECT_EQ(TObjSelectProduct(100, 0, nullptr), 0);
  EXPECT_EQ(tobj_state->product_code, 101);
  EXPECT_EQ(TObjSelectProduct(100, 1, nullptr), 1);
  EXPECT_EQ(TObjSelectProduct(99, 1, nullptr), 0);
  EXPECT_EQ(test_capture::lines(), (std::vector<std::string>{plat::c_format(txt_load(5841), 100, "Cabinet"),
                                                              plat::c_format(txt_load(12596), 99)}));
}

TEST_F(TObjQueryTest, CompositionsComeFromTheCacheAlone) {
  const std::int64_t before = tobj_statements_opened;
  OCArray<_COMPOSITION_ITEM>* items = nullptr;
  ASSERT_EQ(TObjQueryComposition(100, &items), 1);
  ASSERT_EQ(items->GetSize(), 4);
  // Writes 5 into the array received. The next query gives 0 again, so a caller's changes do not
  // reach the cached composition.
  items->ElementAt(3).count = 5;
  ASSERT_EQ(TObjQueryComposition(100, &items), 1);
  EXPECT_EQ(items->GetAt(3).count, 0);
  // Returning 0 also clears the pointer, so the array of product 100 is not mistaken for an answer
  // about 101.
  EXPECT_EQ(TObjQueryComposition(101, &items), 0);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(tobj_statements_opened, before);
}

TEST_F(TObjQueryTest, BranchParametersAreReadOnceInTheirGroups) {
  CADODataBase* db = furn_options_db();
  ASSERT_TRUE(db->Execute("DELETE FROM TBranchParameters"));  // this case's rows only, not the demo's
  // W is inserted before H but with branch number 2 against 1, so the order of the result below
  // cannot come from the order of insertion.
  ASSERT_TRUE(db->Execute("INSERT INTO TBranchParameters VALUES (100, 2, 'W', 'W-2*T', 'Ширина', 1, 0, 1)"));
  ASSERT_TRUE(db->Execute("INSERT INTO TBranchParameters VALUES (100, 1, 'H', 'H', 'Высота', 1, 1, 1)"));
  ASSERT_TRUE(db->Execute(
      "INSERT INTO TParameters VALUES (20, 100, 'gArticle', 'ORD', 'Артикул', 5, 0, 0, 0, '', '', 0, 1)"));
  const std::int64_t before = tobj_statements_opened;
  int count = -1;
  char** names = nullptr;
  char** values = nullptr;
  std::int32_t* codes = nullptr;
  std::int32_t* numbers = nullptr;
  std::int32_t* groups = nullptr;
  std::int32_t* consts = nullptr;
  ASSERT_EQ(TObjQueryBranchParams(100, &count, &names, &values, nullptr, nullptr, nullptr, &codes, &numbers, &groups,
                                  &consts, nullptr),
            1);
  ASSERT_EQ(count, 3);
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back(std::string(names[i]) + "=" + values[i] + " " + std::to_string(groups[i]) + " " +
                   std::to_string(codes[i]) + "," + std::to_string(numbers[i]));
  // Rows come by group. The TParameters row is first, in group 0 with code and number 0. H of
  // branch 1 resolves to sub-product 101, number 1, and W of branch 2 to 102, number 2. The value
  // W-2*T stays an expression: this read does not evaluate it.
  EXPECT_EQ(rows, (std::vector<std::string>{"gArticle=ORD 0 0,0", "H=H 1 101,1", "W=W-2*T 2 102,2"}));
  EXPECT_GE(consts[0], 0);  // a const of that name
  EXPECT_EQ(consts[1], -1);
  EXPECT_EQ(tobj_statements_opened, before + 1);
  // Again: the cached arrays themselves, no statement.
  char** again = nullptr;
  ASSERT_EQ(TObjQueryBranchParams(100, &count, &again, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            1);
  // Equal pointers mean the cache owns these arrays, so unlike those of TObjReadArticles they are
  // not freed here.
  EXPECT_EQ(again, names);
  EXPECT_EQ(tobj_statements_opened, before + 1);
  // A product without rows is cached empty too.
  ASSERT_EQ(TObjQueryBranchParams(101, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
            1);
  EXPECT_EQ(count, 0);
  // The cache is kept per product: the first read of 101 needs its own statement, even though it
  // finds nothing.
  EXPECT_EQ(tobj_statements_opened, before + 2);
  EXPECT_TRUE(test_capture::lines().empty());
}

}  // namespace
