// The batch walk over the furniture pick's lists: names handed out one at a
// time, a new request when a list is used up, and lists whose handle, count
// or offsets do not fit their text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/room/smart/batch_file.h"
#include "furniture/room/smart/smart_seams.h"

namespace {

// What the fake slot 4 answers next, and what it was asked.
struct BatchAnswer {
  std::string text;     // the list; empty: no list handle
  double numbers[10];   // answers 2..10 (numbers[0] is replaced by the handle)
  bool dead_handle = false;
};
std::vector<BatchAnswer> g_answers;
int g_requests = 0;
// Indexed by the request's parameter number, so only 1, 2 and 4 are filled; parameter 3 is the
// text and goes to g_asked_text.
double g_asked[5] = {};
std::string g_asked_text;

// Records the question first, then pops the front answer; with the queue empty it returns 0, which
// the tests use as a refused request.
int fake_pick(DB_PARAM_BLOCK* b) {
  ++g_requests;
  for (int n : {1, 2, 4}) block_num(b, n, &g_asked[n]);
  char text[256] = "";
  block_text(b, 3, text, 255);
  g_asked_text = text;
  if (g_answers.empty()) return 0;
  BatchAnswer a = g_answers.front();
  g_answers.erase(g_answers.begin());
  DbAnswer out(1005);
  double handle = 0;
  if (!a.text.empty()) {
    char* copy = static_cast<char*>(VMalloc(static_cast<std::int32_t>(a.text.size())));
    // Copied without a terminating zero: the size given to the handle is the only bound on the
    // text.
    std::memcpy(copy, a.text.data(), a.text.size());
    handle = cat_handle_put(copy, static_cast<std::int32_t>(a.text.size()), CAT_H_ARRAY);
    // Taking the block back out and freeing it leaves a handle number that is still sent below but
    // no longer names a live list.
    if (a.dead_handle) {
      VFree(cat_handle_take(static_cast<std::uint32_t>(handle), CAT_H_ARRAY));
    }
  }
  out.num(1, handle);
  // numbers[k] travels as answer k + 1, so the count that list() puts at index 1 arrives as answer
  // 2, and the offset and length as 4 and 5.
  for (int k = 1; k < 10; ++k) out.num(k + 1, a.numbers[k]);
  return out.commit(b);
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = OBdbFunc;
    OBdbFunc = OBDB_FUNCS{};
    OBdbFunc.pPickFiles = &fake_pick;
    g_answers.clear();
    g_requests = 0;
    // This global outlives a test and goes out with the next request, so it has to start from 0.
    batch_last_value = 0;
    live_ = cat_handle_live();
  }
  void TearDown() override {
    // Released before the count is compared, because the cursor may still hold a list with names
    // left in it.
    BatchRelease(&c_);
    EXPECT_EQ(cat_handle_live(), live_) << "a list was not freed";
    OBdbFunc = saved_;
    smart_seams = SMART_SEAMS{};
  }
  static BatchAnswer list(const char* text, int count, int offset, int length, double kind = 0, double v8 = 0) {
    BatchAnswer a{text, {0, double(count), 0, double(offset), double(length), kind, 0, v8, 0, 0}};
    return a;
  }
  OBDB_FUNCS saved_{};
  BATCH_CURSOR c_{};
  int live_ = 0;
};

// Each row: the answers, then per call the expected result, name and requests so far.
struct BatchStep {
  int result;
  const char* name;
  int requests;
};
struct BatchCase {
  const char* what;
  std::vector<BatchAnswer> answers;
  std::vector<BatchStep> steps;
};

// The first name is cut by offset and length, later ones at the ';'. For "a;b" with offset 0 and
// length 1 that gives "a", then "b", and the third call asks again. Offset 1 with length 5 would
// end at 6 in the two characters of "ab", so nothing is handed out.
TEST_F(BatchTest, NamesAreHandedOutOneAtATimeThenANewRequest) {
  const std::vector<BatchCase> cases = {
      {"two names, then a new request",
       {list("a;b", 2, 0, 1), list("c", 1, 0, 1)},
       {{1, "a", 1}, {1, "b", 1}, {1, "c", 2}, {0, "", 3}}},
      {"an empty second name asks anew",
       {list("a;;c", 3, 0, 1), list("d", 1, 0, 1)},
       {{1, "a", 1}, {1, "d", 2}}},
      {"a count beyond the text ends the list",
       {list("a", 5, 0, 1), list("e", 1, 0, 1)},
       {{1, "a", 1}, {1, "e", 2}, {0, "", 3}}},
      {"a trailing ';' gives no empty last name",
       {list("a;", 2, 0, 1)},
       {{1, "a", 1}, {0, "", 2}}},
      {"a first name beyond the text is refused",
       {list("ab", 1, 1, 5)},
       {{0, "", 1}}},
      {"a list that is no live handle is refused",
       {[] { BatchAnswer a = list("xy", 1, 0, 2); a.dead_handle = true; return a; }()},
       {{0, "", 1}}},
      {"no list: the entry's numbers alone",
       {list("", 0, 0, 0, 4.6)},
       {{1, "", 1}}},
  };
  for (const BatchCase& k : cases) {
    SCOPED_TRACE(k.what);
    // A list left from the previous case would otherwise supply names before this case's first
    // answer is asked for.
    BatchRelease(&c_);
    g_answers = k.answers;
    g_requests = 0;
    for (const BatchStep& s : k.steps) {
      EXPECT_EQ(NextBatchFile(&c_), s.result);
      EXPECT_EQ(BatchCurrentName(&c_), s.name);
      EXPECT_EQ(g_requests, s.requests);
    }
  }
}

// The first list holds one name, so the second call must ask again, and it carries the 77 that
// came as answer 8 of the first.
TEST_F(BatchTest, TheRequestCarriesTheDocumentAndTheLastValue) {
  g_answers = {list("a", 1, 0, 1, 2.5, 77), list("b", 1, 0, 1)};
  ASSERT_EQ(NextBatchFile(&c_), 1);
  EXPECT_EQ(g_asked[1], 0);
  EXPECT_EQ(g_asked[2], 0);
  EXPECT_EQ(g_asked_text, "");
  EXPECT_EQ(c_.kind, 3);  // rounded
  EXPECT_EQ(batch_last_value, 77);
  smart_seams.current_document = [](char* name, int size) {
    std::snprintf(name, static_cast<std::size_t>(size), "Kitchen");
    return 1;
  };
  ASSERT_EQ(NextBatchFile(&c_), 1);
  EXPECT_EQ(g_asked[1], 1);
  EXPECT_EQ(g_asked[2], 77);
  EXPECT_EQ(g_asked[4], 0);
  EXPECT_EQ(g_asked_text, "Kitchen");
}

TEST_F(BatchTest, ARefusedRequestClearsTheCursor) {
  g_answers = {list("a;b", 2, 0, 1)};
  ASSERT_EQ(NextBatchFile(&c_), 1);
  // Drops the list while "b" is still waiting, so the next call has to ask and meets the empty
  // queue.
  BatchRelease(&c_);
  EXPECT_EQ(NextBatchFile(&c_), 0);
  EXPECT_EQ(c_.list, 0u);
  EXPECT_EQ(c_.count, 0);
}

}  // namespace
