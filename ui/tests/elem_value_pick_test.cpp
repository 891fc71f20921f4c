// Taking an element's value from the scene: a face pointed at, a body
// without faces, a typed value checked against the body's values, and the
// counted block closed on the results that end the pick.
#include "ui/prompts/elem_value_pick.h"

#include <gtest/gtest.h>

#include <vector>

#include "macro/cmd_state.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::Feed;
using macro_test::said;

// One scripted answer of the scene pick. A value of -1 with no_elements 1 stands for a body
// without faces, and -1 with no_elements 0 leads on to typing the value.
struct PickStep {
  int result, value, no_elements;
};
std::vector<PickStep> g_steps;
std::size_t g_next = 0;
// An address with no object behind it: the fakes only hand it over and compare it, and nothing may
// read through it.
ENT_HEADER* const kBody = reinterpret_cast<ENT_HEADER*>(0x1000);

int fake_pick(const char*, const std::int32_t*, const std::int32_t*, ENT_HEADER** body, int* value, int* no_elements) {
  // When the script runs out the answer is 2, the cancel result, so a pick that asks too often
  // ends and does not loop for ever.
  if (g_next >= g_steps.size()) return 2;
  const PickStep s = g_steps[g_next++];
  *body = kBody;
  *value = s.value;
  *no_elements = s.no_elements;
  return s.result;
}

// The body carries the values 2 and 5, so a typed 3 is refused with message 13418 and the 5 after
// it is taken.
int two_and_five(ENT_HEADER* body, std::uint8_t carried[256]) {
  if (body != kBody) return 0;
  carried[2] = carried[5] = 1;
  return 1;
}

class ElemValuePickTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    elem_value_pick_seams.pick_element = &fake_pick;
    elem_value_pick_seams.body_values = &two_and_five;
  }
  void TearDown() override {
    elem_value_pick_seams = ELEM_VALUE_PICK_SEAMS{};
    g_steps.clear();
    g_next = 0;
    MacroTest::TearDown();
  }
};

TEST_F(ElemValuePickTest, APointedFaceOrATypedCarriedValueIsTaken) {
  const struct {
    const char* name;
    std::vector<PickStep> steps;
    std::vector<std::string> typed;
    int result, value;
    std::vector<std::string> shown;
  } cases[] = {
      {"a face", {{3, 14, 0}}, {}, 3, 14, {}},
      {"no faces, then a face", {{3, -1, 1}, {3, 4, 0}}, {}, 3, 4, {said(13416)}},
      {"typed", {{3, -1, 0}}, {"3", "5"}, 3, 5, {said(13418)}},
      {"typed, cancelled", {{3, -1, 0}}, {";"}, 2, 0, {}},
      {"cancelled", {{2, -1, 0}}, {}, 2, 0, {}},
      {"a keyword", {{6, -1, 0}}, {}, 6, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    g_steps = k.steps;
    g_next = 0;
    Feed feed{};
    macro_test::g_feed.assign(k.typed.begin(), k.typed.end());
    // Comparing the depth before and after shows that the block is closed on each result in the
    // table, not only on success.
    const int depth = cmd_state.depth;
    ENT_HEADER* body = nullptr;
    std::uint8_t value = 0;
    EXPECT_EQ(elem_value_pick("Элемент", nullptr, nullptr, &body, &value), k.result);
    EXPECT_EQ(cmd_state.depth, depth);
    // Only result 3 hands over a body and a value, so the other rows leave both unchecked.
    if (k.result == 3) {
      EXPECT_EQ(body, kBody);
      EXPECT_EQ(value, k.value);
    }
    EXPECT_EQ(shown(), k.shown);
  }
}

}  // namespace
