// Names of panel sides and profile ends and the end nearer the cursor: the
// rectangle's sides by place, other kinds and shapes by number, what the
// switches add, a cursor midway between the ends of a straight profile.
#include "furniture/panels/side_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/side_prompt_fixture.h"
#include "geom/curves/contour.h"
#include "geom/model/o_panel.h"
#include "input/click/click_latch.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/panel/pnl_codes.h"
#include "ui/prompts/point_prompt.h"

namespace {

// Expected texts come from the same resource fields the code reads, so the tests compare choice
// and layout of texts, not their wording in one language.
std::string field(int id, int n) { return txt_res_field(id, n); }
// The resource text is itself the printf format and takes the kind as its one number. The
// temporary string lives until the snprintf call ends, so its c_str() is valid there; a result
// over 63 characters would be cut.
std::string edge(int kind) {
  char t[64];
  std::snprintf(t, sizeof t, field(29495, 7).c_str(), kind);
  return t;
}

class PanelSidePickTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so without this
    // check the set-up would go on over a half-made fixture.
    if (HasFatalFailure()) return;
    // The switches are global. They are put back to their defaults here and again in TearDown, so
    // a test that turns one on can't change the texts another test expects.
    panel_side_switches = PANEL_SIDE_SWITCHES{};
    PanelDescInit(&panel_);
    // Codes made with item 1 therefore mean the panel's own outline; the case with item 5 below
    // relies on this to be a different item.
    panel_.outline_item = 1;
  }
  void TearDown() override {
    panel_side_switches = PANEL_SIDE_SWITCHES{};
    PanelDescFree(&panel_);
    ElemTest::TearDown();
  }
  PanelDesc panel_;
};

// Three things decide the name. On a rectangle's outline item kinds 7, 1 and 8 have names of their
// own, while 12 and 9 fall back to the numbered text. A free shape gets its own prefix before the
// number even for the outline item. Any other item is named by its number first, so code (5, 2)
// reads as field(29388, 0), then " 5, ", then edge(2).
TEST_F(PanelSidePickTest, SidesAreNamedByShapeItemAndKind) {
  struct Case {
    std::int32_t shape, code;
    std::string name;
  } cases[] = {
      {PANEL_RECT, pnl_code_make(1, 7), field(29388, 1)},
      {PANEL_RECT, pnl_code_make(1, 1), field(29388, 3)},
      {PANEL_RECT, pnl_code_make(1, 8), field(29388, 5)},
      {PANEL_RECT, pnl_code_make(1, 12), edge(12)},
      {PANEL_RECT, pnl_code_make(1, 9), edge(9)},
      {PANEL_FREE, pnl_code_make(1, 3), field(29495, 8) + ", " + edge(3)},
      {PANEL_RECT, pnl_code_make(5, 2), field(29388, 0) + " 5, " + edge(2)},
  };
  for (const Case& c : cases) {
    panel_.shape = c.shape;
    EXPECT_EQ(SideNameText(&panel_, c.code), c.name) << c.code;
  }
}

TEST_F(PanelSidePickTest, SwitchesAddButtsAndFixingsOfThatSideOnly) {
  PanelButt butt;
  butt.element = 1, butt.part = 4, butt.type = 2;
  // push_back stores a copy, so the same variable can be changed and pushed again as the butt of
  // part 5.
  panel_.butts.push_back(butt);
  butt.part = 5;  // another side
  panel_.butts.push_back(butt);
  // The fixing sits on item 1, side 4, the side that the code below names; side 5 has a butt but
  // no fixing.
  PanelDescAddFixing(&panel_, 1, 4, 77, 0, 10, 20);
  const std::int32_t code = pnl_code_make(1, 4);
  // All off: the name alone.
  EXPECT_EQ(SideNameText(&panel_, code) + SideInfoText(&panel_, code), SideNameText(&panel_, code));
  EXPECT_EQ(SideInfoText(&panel_, code), "");
  panel_side_switches.butts = 1;
  // The label is shared with a dialog control, where '&' marks the shortcut letter; the info text
  // must come without it.
  std::string butt_label = field(28539, 0);
  std::erase(butt_label, '&');
  // Only one line is expected although two butts are stored: the one with part 5 doesn't match
  // code (1, 4). Type 2 is worded by field 1.
  EXPECT_EQ(SideInfoText(&panel_, code), "\r\n" + butt_label + ": " + field(29392, 1));
  panel_side_switches.butts = 0;
  panel_side_switches.fixings = 1;
  const std::string info = SideInfoText(&panel_, code);
  // rfind with position 0 can match only at the start, so this checks that the info opens with a
  // line break and can be appended straight to the name.
  EXPECT_EQ(info.rfind("\r\n", 0), 0u);
  EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 1);
  // Side 5 stays empty with fixings on, since its only entry is a butt and that switch is off
  // again.
  EXPECT_TRUE(SideInfoText(&panel_, pnl_code_make(1, 5)).empty());
}

TEST_F(PanelSidePickTest, TheNearerEndOfAStraightProfile) {
  views_init();
  view_coords_reset();
  RailPath path;
  path.points = {{0, 0, 0}, {100, 0, 0}};
  MAT4 m;
  mat4_identity(&m);
  struct Case {
    D_POINT at;
    int found;
    std::int32_t end;
  } cases[] = {{{50, 0, 0}, 0, -1}, {{50, 30, 0}, 0, -1}, {{10, 0, 0}, 1, 0}, {{90, 5, 0}, 1, 1}};
  for (const Case& c : cases) {
    // Starting from 7, which is no valid answer, shows that a tie really writes -1 instead of
    // leaving the variable alone.
    std::int32_t end = 7;
    EXPECT_EQ(NearerProfileEnd(&m, path, &c.at, &end), c.found) << c.at.x;
    EXPECT_EQ(end, c.end) << c.at.x;
  }
  RailPath single;
  single.points = {{0, 0, 0}};
  std::int32_t end = 0;
  // A path of one point has no two ends to choose from, so even the cursor that found end 0 above
  // gets 0.
  EXPECT_EQ(NearerProfileEnd(&m, single, &cases[2].at, &end), 0);
  views_free();
}

TEST_F(PanelSidePickTest, EndTextsWithAndWithoutTheirData) {
  ProfileDesc d{};
  d.trim_end = 5;
  d.finish.mitre = 1;
  // Angles are held in radians and shown in degrees: acos(-1) is pi, so pi / 4 must come out as 45
  // and pi / 6 further down as 30.
  d.finish.angle = std::acos(-1.0) / 4;
  d.start.mitre = 0;
  EXPECT_EQ(ProfileEndText(&d, 1), field(29494, 7));
  EXPECT_EQ(ProfileEndText(&d, 0), field(29494, 6));
  // Until this switch is on, both ends give the bare name although the trim and mitre are already
  // set.
  panel_side_switches.end_data = 1;
  EXPECT_EQ(ProfileEndText(&d, 1), field(29494, 7) + "\r\n" + field(29494, 8) + ": 5\r\n" + field(29397, 3) + ": 45");
  // With mitre 0 the start gets one fixed text and no angle; mitre 2 below brings in another label
  // followed by the angle.
  EXPECT_EQ(ProfileEndText(&d, 0), field(29494, 6) + "\r\n" + field(29396, 1));
  d.start.mitre = 2;
  d.start.angle = std::acos(-1.0) / 6;
  EXPECT_EQ(ProfileEndText(&d, 0), field(29494, 6) + "\r\n" + field(29398, 3) + ": 30");
}

TEST_F(PanelSidePickTest, AMacroPicksTheSideOfAPanelGroupAtAViewPoint) {
  views_init();
  view_coords_reset();
  ENT_HEADER* g = panel_group(700, 450);
  PanelDesc d;
  PanelDescInit(&d);
  ASSERT_EQ(PanelDescToBlob(g, &d), 1);
  struct Case {
    D_POINT at;
    int hit;
  } cases[] = {{{0, 0, 0}, 1}, {{350, 200, 0}, 1}, {{0, 200, 0}, 0}};
  std::int32_t codes[2] = {-1, -1};
  for (int i = 0; i < 3; ++i) {
    D_POINT v;
    // The hit function takes view coordinates, so each world point is converted first.
    view_world_to_view(&cases[i].at, &v);
    std::int32_t code = -1;
    EXPECT_EQ(SideHitForMacro(v.x, v.y, g, &code, 0), cases[i].hit) << i;
    // Only hits are stored. The miss is the third case, which keeps the index inside the
    // two-element array.
    if (cases[i].hit) codes[i] = code;
  }
  EXPECT_NE(codes[0], codes[1]);
  EXPECT_EQ(code_low3(codes[0]), code_low3(codes[1]));  // one item, two sides
  // Not a panel: nothing read, nothing hit.
  std::int32_t code = -1;
  EXPECT_EQ(SideHitForMacro(0, 0, keep(composite(OT_GROUP)), &code, 0), 0);
  views_free();
}

}  // namespace

namespace panel_side_prompt {

// The side question over a real scene: answers typed as points.
class PanelSidePromptTest : public furn_test::SidePromptTest {};

// The click answers the first question. A hit ends the prompt with 3 and leaves the escape unused;
// a miss gives message 13115 once and asks again, and the escape then ends it with 0.
TEST_F(PanelSidePromptTest, AMissSaysSoAndAsksAgainUntilASideIsHit) {
  ENT_HEADER* g = panel_group();
  // A click at a world point (the answer is its point), then an escape.
  struct Case {
    D_POINT click;
    int result, missed;
  } cases[] = {
      {{0, 0, 0}, 3, 0},
      {{50, 30, 0}, 3, 0},
      {{0, 30, 0}, 0, 1},
  };
  for (const Case& c : cases) {
    macro_test::Feed feed{"<esc>"};
    // Empties the message list, so the count below covers this case alone.
    shown();
    std::int16_t sx = 0, sy = 0;
    view_project_point(&c.click, &sx, &sy);
    inp_click_set(sx, sy, 0);
    MAT4 place;
    CONTOUR outline{};
    double thickness = 0;
    std::int32_t code = -1;
    EXPECT_EQ(SidePickPrompt("Сторона:", g, nullptr, &place, &outline, &thickness, &code), c.result);
    const std::vector<std::string> told = shown();
    EXPECT_EQ(std::count(told.begin(), told.end(), std::string(txt_load(13115))), c.missed);
    if (c.result == 3) {
      EXPECT_GT(outline.point_count, 0);
      EXPECT_EQ(thickness, 16);
      EXPECT_GT(code, 1000);
    } else {
      EXPECT_EQ(outline.points, nullptr);
    }
    // The outline's points belong to the caller after a hit; after an escape the pointer is still
    // null and the same call is made.
    cnt_free_points(&outline);
  }
}

// A macro's typed point ('^' answers, no click) is a point answer as well:
// on a side it is taken, off every side it is a miss asked again.
TEST_F(PanelSidePromptTest, TypedPointsAnswerTheSideQuestion) {
  point_prompts_install();
  ENT_HEADER* g = panel_group();
  // Returns the side code only when a hit was expected, otherwise -1, so a later comparison of
  // codes can't pass on a run that gave none.
  const auto run = [&](std::initializer_list<std::string> answers, int result, int missed) {
    macro_test::Feed feed(answers);
    shown();
    MAT4 place;
    CONTOUR outline{};
    double thickness = 0;
    std::int32_t code = -1;
    EXPECT_EQ(SidePickPrompt("Сторона:", g, nullptr, &place, &outline, &thickness, &code), result);
    const std::vector<std::string> told = shown();
    EXPECT_EQ(std::count(told.begin(), told.end(), std::string(txt_load(13115))), missed);
    cnt_free_points(&outline);
    return result == 3 ? code : -1;
  };
  const std::int32_t front = run({"^0,0,0"}, 3, 0);
  // The first point misses and causes the one message; the second is taken by the repeated
  // question.
  const std::int32_t right = run({"^0,30,0", "^50,30,0"}, 3, 1);
  EXPECT_GT(front, 1000);
  EXPECT_GT(right, 1000);
  EXPECT_NE(front, right);
  EXPECT_EQ(code_low3(front), code_low3(right));  // one outline, two of its sides
  run({"^0,30,0", "<esc>"}, 0, 1);
  // The seam is global, so it is cleared by hand before the next test.
  macro_seams.req_coordinate_entry = nullptr;
}

TEST_F(PanelSidePromptTest, AMacroPointMidwayBetweenAPlacedProfilesEndsNamesNone) {
  ENT_HEADER* g = profile_group();
  // profile_group returns a pointer, so it can't stop the test with an ASSERT of its own; failures
  // it recorded are caught here before the group is used.
  ASSERT_FALSE(HasFailure());
  struct Case {
    D_POINT at;
    int found;
    std::int32_t end;
  } cases[] = {
      {{50, 0, 0}, 0, -1},
      {{50, 20, 0}, 0, -1},
      {{90, 0, 0}, 1, 1},
      {{10, 5, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    D_POINT v;
    view_world_to_view(&c.at, &v);
    // Set afresh for each case, so the -1 expected at the midpoint must come from the call and not
    // from the case before.
    std::int32_t end = 7;
    EXPECT_EQ(ProfileEndHitForMacro(v.x, v.y, g, &end, 0), c.found);
    EXPECT_EQ(end, c.end);
  }
}

}  // namespace panel_side_prompt
