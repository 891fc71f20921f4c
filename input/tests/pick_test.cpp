// The pair pick's rules over scripted picks: what lies under the pointer is
// a queue of answers the seams hand out in order.
#include "input/pick.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/msg/msg.h"

namespace {

// One scripted outcome of a pick. top and leaf matter when an object is pointed at or given, x
// only when it is pointed at.
struct Answer {
  int result;
  int top = 0, leaf = 0;  // stand-in objects by number
  double x = 0;
};
std::deque<Answer> g_picks, g_next;
std::vector<std::string> g_calls;
std::string g_prompt;

// Turns a number into a distinct pointer value, 1 into address 16 and 2 into 32. These pointers
// may only be compared, never followed; 0 gives null.
ENT_HEADER* fake(int n) { return reinterpret_cast<ENT_HEADER*>(static_cast<std::intptr_t>(n * 16)); }

// Logs the call before looking at the queue, so a call that finds nothing is still seen in the
// order check. An empty queue answers PICK_NOTHING.
int serve(std::deque<Answer>& queue, const char* name) {
  g_calls.push_back(name);
  if (queue.empty()) return PICK_NOTHING;
  const Answer a = queue.front();
  queue.pop_front();
  if (a.result == PICK_POINTED || a.result == PICK_GIVEN)
    inp_pick_state.inp_pick_current = {fake(a.top), fake(a.leaf), 0, {}};
  // Only a pointed answer moves the pick point. A given one leaves it, which is how the cases tell
  // whose point was reported.
  if (a.result == PICK_POINTED) inp_pick_state.inp_pick_point = {a.x, 0, 0};
  return a.result;
}

class PickPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_picks.clear();
    g_next.clear();
    g_calls.clear();
    // The lambdas capture nothing, so the queues and the call log they use are globals and must be
    // emptied before each test.
    pick_seams.pick_element = [](const OMOD_TYPESET*, const OMOD_TYPESET*, std::uint32_t flags) {
      EXPECT_EQ(flags, PICK_PART_FLAGS);
      return serve(g_picks, "pick");
    };
    pick_seams.pick_next_at_point = [](const OMOD_TYPESET*, const OMOD_TYPESET*) { return serve(g_next, "next"); };
    pick_seams.second_prompt = [](const char* prompt) {
      g_calls.push_back("prompt");
      g_prompt = prompt;
    };
    msg_state.msg_mute = 1;
  }
  void TearDown() override {
    pick_seams = PICK_SEAMS{};
    msg_state.msg_mute = 0;
  }
  int pair() { return inp_pick_part_pair(&set_, &set_, "second", &point_, &first_); }
  OMOD_TYPESET set_{};
  // -1 is a position no script uses, so it shows that the pair pick did not write the point.
  D_POINT point_{-1, -1, -1};
  PICK_RECORD first_{};
};

TEST_F(PickPairTest, TheRulesOfThePair) {
  struct Case {
    const char* name;
    std::vector<Answer> picks, next;
    int result;
    std::vector<std::string> calls;
    double point_x;  // -1: untouched
  };
  // After a pointed first pick, the same point is searched for another object; finding one ends
  // the pair without a prompt. Otherwise the prompt and a second pick follow. If that yields the
  // same top and leaf, the search is repeated at the second point, and result 1 means still the
  // same object. In "another below it" the answer {4} serves the first search and {3, 2, 2, 0} the
  // second.
  const std::vector<Case> cases = {
      {"two elements under the first point", {{3, 1, 1, 5}}, {{3, 2, 2, 0}}, 3, {"pick", "next"}, 5},
      {"a break at the first pick", {{0, 0, 0, 0}}, {}, 0, {"pick"}, -1},
      {"nothing more there: a second pick", {{3, 1, 1, 5}, {3, 2, 2, 7}}, {}, 3, {"pick", "next", "prompt", "pick"}, 7},
      {"the same again, nothing else there", {{3, 1, 1, 5}, {3, 1, 1, 6}}, {}, 1,
       {"pick", "next", "prompt", "pick", "next"}, 6},
      {"the same again, another below it", {{3, 1, 1, 5}, {3, 1, 1, 6}}, {{4}, {3, 2, 2, 0}}, 3,
       {"pick", "next", "prompt", "pick", "next"}, 6},
      {"another leaf of the same top", {{3, 1, 1, 5}, {3, 1, 2, 6}}, {}, 3, {"pick", "next", "prompt", "pick"}, 6},
      {"given first: no look under a point", {{15, 1, 1, 0}, {3, 2, 2, 8}}, {}, 3, {"pick", "prompt", "pick"}, 8},
      {"given twice, the same", {{15, 1, 1, 0}, {15, 1, 1, 0}}, {}, 1, {"pick", "prompt", "pick"}, -1},
      {"given second, another: the first's result", {{3, 1, 1, 5}, {15, 2, 2, 0}}, {}, 3,
       {"pick", "next", "prompt", "pick"}, 5},
      {"a keyword at the second pick", {{3, 1, 1, 5}, {6, 0, 0, 0}}, {}, 6, {"pick", "next", "prompt", "pick"}, 5},
  };
  for (const Case& c : cases) {
    g_picks.assign(c.picks.begin(), c.picks.end());
    g_next.assign(c.next.begin(), c.next.end());
    g_calls.clear();
    point_ = {-1, -1, -1};
    EXPECT_EQ(pair(), c.result) << c.name;
    EXPECT_EQ(g_calls, c.calls) << c.name;
    EXPECT_EQ(point_.x, c.point_x) << c.name;
    // first_ is not reset between cases, so it is compared only where the first pick delivered an
    // object.
    if (c.picks[0].result == 3 || c.picks[0].result == 15) {
      EXPECT_EQ(first_.top, fake(c.picks[0].top)) << c.name;
    }
  }
  EXPECT_EQ(g_prompt, "second");
}

TEST_F(PickPairTest, WithoutThePickNothingIsThere) {
  // With the default seams there is no pick function to call, and both entry points answer
  // PICK_NOTHING.
  pick_seams = PICK_SEAMS{};
  EXPECT_EQ(inp_pick_part(&set_, &set_), PICK_NOTHING);
  EXPECT_EQ(pair(), PICK_NOTHING);
}

}  // namespace
