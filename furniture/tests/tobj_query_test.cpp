// The engine's article lookup, product selection and composition lookup on a
// copy of the main database with the demo catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/settings/opt.h"
#include "core/tests/capture.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

namespace {

class TObjQueryTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  void TearDown() override {
    opt_set_int("TObj.UserLevel", 0);
    opt_set_int("TObj.ArticleKind", 0);
    TObjEngineRelease();
    MainDbCopy::TearDown();
  }
  struct Lookup {
    int result, found, visible, code, kind;
    std::int64_t statements;
  };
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
  tobj_state->set_code = 2;
  EXPECT_EQ(lookup("ШК600").visible, 0);
  // Kind 0 while the option selects kind 3: not visible, no catalogue query.
  tobj_state->set_code = 1;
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

  l = lookup("Нет такого");
  EXPECT_EQ(l.result, 1);
  EXPECT_EQ(l.found, 0);
  EXPECT_EQ(l.visible, 1);
  EXPECT_EQ(l.code, -1);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(TObjQueryTest, SelectingAProductByLevelAndCode) {
  int has_rows = -1;
  ASSERT_EQ(TObjSelectProduct(100, 0, &has_rows), 1);
  EXPECT_EQ(has_rows, 1);
  EXPECT_EQ(tobj_state->product_code, 100);
  EXPECT_STREQ(tobj_state->product_name, "Cabinet");
  ASSERT_EQ(TObjSelectProduct(101, 0, &has_rows), 1);
  EXPECT_EQ(has_rows, 0);
  EXPECT_STREQ(tobj_state->product_func, "Side.mac");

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
  items->ElementAt(3).count = 5;
  ASSERT_EQ(TObjQueryComposition(100, &items), 1);
  EXPECT_EQ(items->GetAt(3).count, 0);
  EXPECT_EQ(TObjQueryComposition(101, &items), 0);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(tobj_statements_opened, before);
}

}  // namespace
