// The input parameters of a product as the computation makes them: what the
// caller hands down, the part list, the article's and the set's rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tobj/tobj_input.h"
#include "platform/text/numfmt.h"

namespace {

class TObjInputTest : public furn_test::TObjComputeTest {
 protected:
  void SetUp() override {
    TObjComputeTest::SetUp();
    if (HasFatalFailure()) return;
    exec("INSERT INTO TParameters VALUES (30, 100, 'Decor', 'Дуб', 'Декор', 5, 0, 0, 0, '', '', 1, 7)");
    exec("INSERT INTO TParameters VALUES (31, 100, 'Expr', '\"x\"', 'Выражение', 6, 0, 0, 0, '', '', 1, 8)");
    restart();
  }
  void TearDown() override {
    tobj_input_free(&table_);
    tobj_set_override = 0;
    TObjComputeTest::TearDown();
  }
  int calc(const furn_test::Rows& caller, int skip_article_rows = 0) {
    tobj_input_free(&table_);
    const TObjCallerTable c{caller.count(), caller.names.data(), caller.values.data(), caller.types.data(),
                            caller.flags.data(), nullptr, nullptr, nullptr};
    return CalcInputParameters(c, 100, &table_, 0, skip_article_rows);
  }
  // "value flags" of the named parameter.
  std::string param(const char* name) const {
    const int i = TObjFindName(name, table_.names, table_.count, 0);
    if (i < 0) return "<none>";
    return tobj_cell_text(table_.types[i], table_.values[i]) + " " + std::to_string(table_.flags[i]);
  }
  TObjInputTable table_{};
};

TEST_F(TObjInputTest, WhatTheCallerHandsDown) {
  ASSERT_EQ(TObjParseCalcStack("100"), 1);
  furn_test::Rows caller;
  caller.add("W", 1, "700", TOBJ_FLAG_LOCAL);
  caller.add("w", 1, "800");   // the later row wins, whatever its case
  caller.add("H", 1, nullptr);  // no value: not handed down
  caller.add("Decor", 6, "\"Бук\"");
  caller.add("Expr", 5, "Ясень");
  ASSERT_EQ(calc(caller), 1);
  EXPECT_EQ(param("W"), "800 16");  // public, the caller's row had no source
  EXPECT_EQ(param("H"), "720 48");  // defaulted
  EXPECT_EQ(param("Decor"), "Бук 0");       // quotes taken off
  EXPECT_EQ(param("Expr"), "\"Ясень\" 0");  // and put on
  EXPECT_FALSE(defined("Decor"));  // defined only while the product's rows were made
  EXPECT_TRUE(shown().empty());

  // A value that does not fit the parameter's type ends the product.
  furn_test::Rows wrong;
  wrong.add("W", 5, "широкий");
  EXPECT_EQ(calc(wrong), 0);
  EXPECT_EQ(table_.count, 0);
  const std::vector<std::string> said = shown();
  ASSERT_EQ(said.size(), 4u);
  EXPECT_EQ(said[0], plat::c_format(txt_load(5809), "W", 5, 1));
  EXPECT_EQ(said.back(), macro_test::said(13001, "100"));
}

TEST_F(TObjInputTest, PartsArticleRowsAndSetRows) {
  // A part of product 7: the user's value on the existing object holds.
  ASSERT_EQ(TObjParseCalcStack("7;100,1(1)"), 1);
  TObjPartItem item{TOBJ_FLAG_LOCAL, const_cast<char*>("7;100,1(1)"), const_cast<char*>("W"), 1,
                    const_cast<char*>("650"), 1, const_cast<char*>("600"), 0};
  ASSERT_EQ(tobj_part_list_add(item), 1);
  // Article rows: one by path, one by the product of the last node.
  TObjSubParams& sub = tobj_state->sub;
  sub.count = 2;
  sub.products = static_cast<std::int32_t*>(std::calloc(2, sizeof(std::int32_t)));
  sub.types = static_cast<std::int32_t*>(std::calloc(2, sizeof(std::int32_t)));
  sub.names = static_cast<char**>(std::calloc(2, sizeof(char*)));
  sub.values = static_cast<void**>(std::calloc(2, sizeof(void*)));
  sub.paths = static_cast<char**>(std::calloc(2, sizeof(char*)));
  sub.products[0] = 100;
  sub.types[0] = 1;
  sub.names[0] = tobj_text_new("H");
  sub.values[0] = tobj_cell_new(1, "730");
  sub.products[1] = 55;
  sub.types[1] = 1;
  sub.names[1] = tobj_text_new("W");
  sub.values[1] = tobj_cell_new(1, "610");
  sub.paths[1] = tobj_text_new("7;100,1");
  furn_test::Rows caller;
  caller.add("W", 1, "999");
  caller.add("D", 1, "500");
  ASSERT_EQ(calc(caller), 1);
  EXPECT_EQ(param("W"), "610 2");  // the caller could not, the article's row could
  EXPECT_EQ(param("H"), "730 50");
  EXPECT_EQ(param("D"), "500 16");
  ASSERT_NE(table_.std_values[0], nullptr);
  EXPECT_EQ(*static_cast<double*>(table_.std_values[0]), 600);
  // Skipped on request.
  ASSERT_EQ(calc(caller, 1), 1);
  EXPECT_EQ(param("H"), "720 48");

  // Set rows: N is public; Decor is neither public nor defaulted once handed down.
  TObjSetParams& set = tobj_state->set;
  set.count = 3;
  set.products = static_cast<std::int32_t*>(std::calloc(3, sizeof(std::int32_t)));
  set.types = static_cast<std::int32_t*>(std::calloc(3, sizeof(std::int32_t)));
  set.names = static_cast<char**>(std::calloc(3, sizeof(char*)));
  set.prompts = static_cast<char**>(std::calloc(3, sizeof(char*)));
  set.values = static_cast<void**>(std::calloc(3, sizeof(void*)));
  set.single = static_cast<std::int32_t*>(std::calloc(3, sizeof(std::int32_t)));
  const char* names[] = {"N", "Decor", "W"};
  const int types[] = {1, 5, 1};
  const char* values[] = {"3", "Орех", "620"};
  for (int r = 0; r < 3; ++r) {
    set.types[r] = types[r];
    set.names[r] = tobj_text_new(names[r]);
    set.values[r] = tobj_cell_new(types[r], values[r]);
  }
  furn_test::Rows decor;
  decor.add("Decor", 5, "Бук");
  ASSERT_EQ(calc(decor), 1);
  EXPECT_EQ(param("N"), "3 52");
  EXPECT_EQ(param("Decor"), "Бук 0");
  EXPECT_EQ(param("W"), "610 2");  // a source already
  // A top-level product takes them all, public or not, unless a value has a
  // source (then only with the override); article rows never reach it.
  TObjClearPartList();
  ASSERT_EQ(TObjParseCalcStack("100"), 1);
  TObjPartItem top{TOBJ_FLAG_LOCAL, const_cast<char*>("100"), const_cast<char*>("W"), 1, const_cast<char*>("650"),
                   0, nullptr, 0};
  ASSERT_EQ(tobj_part_list_add(top), 1);
  ASSERT_EQ(calc(decor), 1);
  EXPECT_EQ(param("Decor"), "Орех 4");
  EXPECT_EQ(param("H"), "720 48");
  EXPECT_EQ(param("W"), "650 1");
  tobj_set_override = 1;
  ASSERT_EQ(calc(decor), 1);
  EXPECT_EQ(param("W"), "620 4");
  EXPECT_TRUE(shown().empty());
}

}  // namespace
