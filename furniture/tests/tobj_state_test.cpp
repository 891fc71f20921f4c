// The parametric-object engine's own data: the calculation stack's text form,
// the flags text, the value lists of the user types, the query cache and the
// name search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

namespace {

// Every test gets a new engine state in SetUp and gives it back in TearDown, so a stack, cache or
// stored list left by one test cannot reach the next. Messages are read back through
// test_capture::lines().
class TObjStateTest : public ::testing::Test {
 protected:
  // The texts are loaded once for the suite, because the expected messages are built with txt_load
  // and txt_res_field and need the language in place.
  static void SetUpTestSuite() {
    text_init_tables();
    ASSERT_TRUE(test_env::load_language());
  }
  void SetUp() override { ASSERT_EQ(tobj_state_create(nullptr, nullptr), 1); }
  void TearDown() override {
    tobj_state_release();
    EXPECT_EQ(tobj_state, nullptr);
  }
  static std::string format(bool leave_out_details = false) {
    std::string out;
    TObjFormatCalcStack(&out, leave_out_details);
    return out;
  }
  // Counts along the next links. The head is the node pushed last, so the tests that look at
  // stack->code see the last code of the text.
  static int depth() {
    int n = 0;
    for (const TObjCalcNode* node = tobj_state->stack; node; node = node->next) ++n;
    return n;
  }
  test_capture::Capture capture_;
};

TEST_F(TObjStateTest, StackTextsParseAndFormatBack) {
  ASSERT_EQ(TObjParseCalcStack("15"), 1);
  ASSERT_EQ(depth(), 1);
  EXPECT_EQ(tobj_state->stack->code, 15);
  EXPECT_EQ(tobj_state->stack->child, 0);

  // 15 goes on first and 41 ends on top: child 2 after the comma, detail 1 in the brackets. The
  // depth of 2 also shows that the earlier "15" was replaced and not added to.
  ASSERT_EQ(TObjParseCalcStack("15;41,2(1)"), 1);
  ASSERT_EQ(depth(), 2);
  EXPECT_EQ(tobj_state->stack->code, 41);
  EXPECT_EQ(tobj_state->stack->child, 2);
  EXPECT_EQ(tobj_state->stack->detail, 1);

  ASSERT_EQ(TObjParseCalcStack("15;41,2(1);7,1(3)"), 1);
  // The text runs from the bottom of the stack to the top, the reverse of the next links. Leaving
  // out the details drops just the bracketed numbers and keeps the children.
  EXPECT_EQ(format(), "15;41,2(1);7,1(3)");
  EXPECT_EQ(format(true), "15;41,2;7,1");
  // "code," is a node with child number 0.
  ASSERT_EQ(TObjParseCalcStack("15;41,"), 1);
  ASSERT_EQ(depth(), 2);
  EXPECT_EQ(tobj_state->stack->code, 41);
  EXPECT_EQ(tobj_state->stack->child, 0);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(TObjStateTest, MalformedStackTextsAreRefusedAndLeaveItEmpty) {
  // The number is the offset the message must name: the start of the field that could not be read,
  // not the offending character. In "15;41,2(1)x" that is 6, where the child begins, although the
  // x stands at 10. 4294967311 is 2^32 + 15, so a reader that wrapped at 32 bits would wrongly
  // accept it as 15.
  const std::vector<std::pair<const char*, int>> cases = {
      {"15;41,2(1)x", 6}, {"15;;41", 3}, {"15;41,(1)", 6}, {";15", 0}, {"", 0},
      {"15;", 3},         {"4294967311", 0}, {"15;41,2(", 6}, {"15;41,2()", 6}, {"x", 0},
  };
  for (const auto& [text, position] : cases) {
    SCOPED_TRACE(text);
    // A good stack of two nodes goes in first; without it the null stack below would not prove
    // that the refused text emptied anything.
    ASSERT_EQ(TObjParseCalcStack("9;8,1(1)"), 1);
    test_capture::lines().clear();
    EXPECT_EQ(TObjParseCalcStack(text), 0);
    EXPECT_EQ(tobj_state->stack, nullptr);
    ASSERT_EQ(test_capture::lines().size(), 1u);
    EXPECT_EQ(test_capture::lines()[0], plat::c_format(txt_load(5832), text, position));
  }
}

TEST_F(TObjStateTest, AProductTwiceOnTheStackIsReported) {
  tobj_stack_push(100, 0, 0);
  tobj_stack_push(102, 2, 1);
  // The answer is 1 for a stack without repeats and 0 once a product occurs twice, which is the
  // opposite of what the function's name suggests.
  EXPECT_EQ(TObjCalcStackContains(tobj_state->stack), 1);
  TObjCalcNode* again = tobj_stack_push(100, 4, 1);
  EXPECT_EQ(TObjCalcStackContains(again), 0);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_EQ(test_capture::lines()[0], plat::c_format(txt_res_field(5973, 17), 100));
  // Freeing the query tables also empties the calculation stack.
  TObjFreeQueryTables();
  EXPECT_EQ(tobj_state->stack, nullptr);
}

TEST_F(TObjStateTest, FlagsTextAndReader) {
  struct Case {
    int flags;
    const char* text;
  };
  // The values 1, 2 and 4 are the sources L, A and S, of which a text carries one; 0x10 adds P and
  // 0x20 adds D. So 0x32 is 2 + 0x10 + 0x20 and gives ";APD".
  for (const Case& c : {Case{0, ""}, Case{1, ";L"}, Case{2, ";A"}, Case{4, ";S"}, Case{0x11, ";LP"},
                        Case{0x32, ";APD"}, Case{0x24, ";SD"}, Case{0x30, ";PD"}}) {
    EXPECT_STREQ(TObjFlagsText(c.flags), c.text) << c.flags;
    int back = -1;
    // The reader returns how many characters it took, the leading semicolon included, and 0 for an
    // empty text.
    EXPECT_EQ(ParseParamFlags(c.text, &back), static_cast<int>(std::string(c.text).size()));
    EXPECT_EQ(back, c.flags) << c.text;
  }
  EXPECT_TRUE(test_capture::lines().empty());
  // A source that is none of the three is reported and given no letter.
  EXPECT_STREQ(TObjFlagsText(0x13), ";P");
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_EQ(test_capture::lines()[0], plat::c_format(txt_res_field(5816, 2), 0x13));
  int flags = 0;
  // The reader is looser than the writer: it joins L and A into 3 and stops at the x. It also
  // takes small letters without a semicolon, so "ad" is 2 + 32 = 34. A second semicolon ends the
  // reading after one character, and the flags are still overwritten with 0.
  EXPECT_EQ(ParseParamFlags(";LAx", &flags), 3);
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(ParseParamFlags("ad", &flags), 2);
  EXPECT_EQ(flags, 34);
  EXPECT_EQ(ParseParamFlags(";;L", &flags), 1);
  EXPECT_EQ(flags, 0);
}

TEST_F(TObjStateTest, StoredListsSortByOrderThenText) {
  int count = -1;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  EXPECT_EQ(TObjGetStoredParams(21, &count, &values, &texts), 0);  // no store yet
  tobj_stored_begin();
  // The arguments are list key, value, text and order. The rows of list 21 are mixed with others
  // on purpose: "z" and "a" share order 1 and so sort by text, and "b" with order 2 comes last.
  tobj_stored_add(22, 7, "other", 1);
  tobj_stored_add(21, 1, "b", 2);
  tobj_stored_add(30, 9, "x", 0);
  tobj_stored_add(21, 2, "z", 1);
  tobj_stored_add(21, 3, "a", 1);
  ASSERT_EQ(tobj_stored_finish(), 1);
  ASSERT_EQ(TObjGetStoredParams(21, &count, &values, &texts), 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ((std::vector<std::string>{texts[0], texts[1], texts[2]}), (std::vector<std::string>{"a", "z", "b"}));
  EXPECT_EQ((std::vector<int>{values[0], values[1], values[2]}), (std::vector<int>{3, 2, 1}));
  // The caller owns the result and frees each text before the array that holds them.
  for (int i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
  std::free(values);
  // A key without rows is still a success once a store exists: count 0 and null arrays, so there
  // is nothing to free.
  ASSERT_EQ(TObjGetStoredParams(25, &count, &values, &texts), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(texts, nullptr);
}

TEST_F(TObjStateTest, CacheFindsByKindAndKeyAndOwnsItsArrays) {
  // Builds a table whose blocks all come from calloc, because the cache takes them over and frees
  // them itself.
  auto table = [](int kind, int key, int count) {
    TObjParamTable t{};
    t.kind = kind;
    t.key = key;
    t.count = count;
    auto** names = static_cast<char**>(std::calloc(static_cast<std::size_t>(count), sizeof(char*)));
    for (int i = 0; i < count; ++i) names[i] = static_cast<char*>(std::calloc(4, 1));
    t.arrays[0] = names;
    t.arrays[4] = std::calloc(static_cast<std::size_t>(count), sizeof(std::int32_t));
    return t;
  };
  TObjParamTable* found = nullptr;
  EXPECT_EQ(TObjCacheFind(2, nullptr, &found), -1);
  EXPECT_EQ(found, nullptr);
  tobj_cache_add(table(2, 100, 2));
  tobj_cache_add(table(7, 1, 1));
  tobj_cache_add(table(2, 101, 3));
  const int key = 101;
  // The index follows the order of adding, so key 101 is at 2, behind the table of kind 7. A null
  // key takes the first table of the kind, here the one at 0.
  EXPECT_EQ(TObjCacheFind(2, &key, &found), 2);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->count, 3);
  EXPECT_EQ(TObjCacheFind(2, nullptr, &found), 0);
  EXPECT_EQ(found->key, 100);
  tobj_cache_remove(1);
  EXPECT_EQ(TObjCacheFind(7, nullptr, &found), -1);
  EXPECT_EQ(tobj_cache_count(), 2);
  // The release frees what is left (the sanitizers see any leak).
}

TEST_F(TObjStateTest, FindNameSkipsNullsAndStartsWhereAsked) {
  char w[] = "W", h[] = "h", w2[] = "w";
  char* names[] = {w, nullptr, h, w2};
  EXPECT_EQ(TObjFindName("w", names, 4, 0), 0);
  // The search ignores case and starts at index 1, passing the null and "h" before it meets "w" at
  // 3. A start equal to the count finds nothing.
  EXPECT_EQ(TObjFindName("W", names, 4, 1), 3);
  EXPECT_EQ(TObjFindName("H", names, 4, 0), 2);
  EXPECT_EQ(TObjFindName("W", names, 4, 4), -1);
  EXPECT_EQ(TObjFindName("D", names, 4, 0), -1);
}

TEST_F(TObjStateTest, ProductRowsStayInCodeOrder) {
  // The codes are added as 102, 100, 101, 101, so the lookups below work only if the rows are put
  // in order and the repeated code replaces its row.
  tobj_product_rows_add(102, "Board", "Board.mac", "", 0, 6, 0);
  tobj_product_rows_add(100, "Cabinet", "", "", 0, 6, 1);
  tobj_product_rows_add(101, "Side", "Side.mac", "", 0, 0, 0);
  tobj_product_rows_add(101, "Side2", "Side.mac", "", 2, 0, 0);  // the later row wins
  ASSERT_NE(tobj_product_row(100), nullptr);
  EXPECT_STREQ(tobj_product_row(100)->name, "Cabinet");
  EXPECT_EQ(tobj_product_row(100)->no_edit, 1);
  EXPECT_STREQ(tobj_product_row(101)->name, "Side2");
  EXPECT_STREQ(tobj_product_row(102)->func, "Board.mac");
  EXPECT_EQ(tobj_product_row(103), nullptr);
  TObjPartItem item{1, const_cast<char*>("100"), const_cast<char*>("W"), 1, const_cast<char*>("600"), 0, nullptr, 0};
  EXPECT_EQ(tobj_part_list_add(item), 1);
  EXPECT_EQ(tobj_part_list.count, 1);
  TObjClearPartList();
  EXPECT_EQ(tobj_part_list.count, 0);
}

}  // namespace
