// The two-stage point prompt with its echo over typed lines.
#include "ui/prompts/pt2_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/point_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"

namespace pt2_prompt_test {

// Outside the fixture because the echo seam's lambda captures nothing.
std::vector<std::string> g_pt2_echo;

class Pt2PromptTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal failure in the base set-up ends only that function, so it has to be asked about
    // before going on.
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    // With the command line empty, the point comes from the fed line.
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    point_prompt_seams.echo_line = [](const char* text) { g_pt2_echo.push_back(text); };
    g_pt2_echo.clear();
  }
  void TearDown() override {
    point_prompt_seams.echo_line = nullptr;
    pt2_prompt_state = PT2_PROMPT_STATE{};
    macro_seams.req_coordinate_entry = nullptr;
    inp_point_state_reset();
    views_free();
    MacroTest::TearDown();
  }
};

// The point is stored as typed, while the echo rounds to three decimals, 1234.5678 to 1234.568,
// pads the -2 and leaves out the 7. With the echo off the point is still stored.
TEST_F(Pt2PromptTest, AnEnteredPointBecomesTheLastPointAndIsEchoedUnlessTheEchoIsOff) {
  for (int echo : {1, 0}) {
    pt2_prompt_state.echo = echo;
    // Emptied for each pass, or the line of the first would be found in the second.
    g_pt2_echo.clear();
    macro_test::Feed feed({"1234.5678,-2,7"});
    ASSERT_EQ(pt2_prompt_echo_stage(1, 0, nullptr, nullptr, "P:", 0, nullptr, nullptr), 3) << echo;
    EXPECT_NEAR(inp_point_state.last_point.x, 1234.5678, 1e-12);
    EXPECT_NEAR(inp_point_state.last_point.y, -2, 1e-12);
    EXPECT_NEAR(inp_point_state.last_point.z, 7, 1e-12);
    if (echo)
      EXPECT_EQ(g_pt2_echo, std::vector<std::string>{"1234.568,   -2.000"});
    else
      EXPECT_TRUE(g_pt2_echo.empty());
  }
}

}  // namespace pt2_prompt_test
