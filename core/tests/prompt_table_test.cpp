/*
 * Checks a prompt text table that is filled once through a loader callback and then looked up by
 * id. The fixture loads two id ranges from an in-memory map and frees the table afterwards. The
 * tests look up loaded and absent ids, then check that a bad range is refused.
 */
#include "core/msg/prompt_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const std::map<int, std::string>& library() {
  static const std::map<int, std::string> texts = {
      {15499, "before"}, {15500, "first"}, {15501, ""}, {16000, "middle"}, {17000, "last"}, {17001, "after"},
      {28701, "module"}};
  return texts;
}

// An absent id and an empty text both return 0, since snprintf returns the length of the text.
int from_library(int id, char* buf, int cap) {
  const auto it = library().find(id);
  if (it == library().end()) return 0;
  return std::snprintf(buf, static_cast<std::size_t>(cap), "%s", it->second.c_str());
}

class PromptTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TEXT_RANGE ranges[] = {{28701, 29000}, {15500, 17000}};
    ASSERT_EQ(prompt_table_load(ranges, 2, &from_library), 1);
  }
  void TearDown() override { prompt_table_free(); }
};

TEST_F(PromptTableTest, FindsOnlyPreloadedTexts) {
  // 15500 + 65536 equals 15500 in its low 16 bits, so an id cut to 16 bits would wrongly find
  // "first".
  const struct {
    int id;
    const char* text;
  } cases[] = {{15500, "first"}, {17000, "last"},  {16000, "middle"}, {28701, "module"},
               {15499, ""},      {17001, ""},      {15501, ""},       {15500 + 65536, ""},
               {-1, ""},         {0, ""}};
  for (const auto& c : cases) {
    const TEXT_ID_PAIR* pair = prompt_text_by_id(c.id);
    EXPECT_EQ(pair->id, c.id);
    ASSERT_NE(pair->text, nullptr) << c.id;
    EXPECT_STREQ(pair->text, c.text) << c.id;
  }
  EXPECT_EQ(prompt_table_count(), 4);  // empty texts are left out
}

TEST_F(PromptTableTest, TheResultPairIsShared) {
  const TEXT_ID_PAIR* first = prompt_text_by_id(15500);
  const TEXT_ID_PAIR* second = prompt_text_by_id(17000);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first->text, "last");
  EXPECT_EQ(first->id, 17000);
}

TEST_F(PromptTableTest, NoTableAndRefusedRangesGiveTheEmptyText) {
  prompt_table_free();
  EXPECT_STREQ(prompt_text_by_id(15500)->text, "");
  // 32800 is past the signed 16-bit limit of 32767; the one bad range also keeps the good one from
  // loading.
  const TEXT_RANGE past[] = {{15500, 17000}, {32760, 32800}};
  EXPECT_EQ(prompt_table_load(past, 2, &from_library), 0);
  EXPECT_EQ(prompt_table_count(), 0);
  EXPECT_STREQ(prompt_text_by_id(15500)->text, "");
}

}  // namespace
