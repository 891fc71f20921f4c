// The placement run's typed distances and edited gaps, and the gaps dialog.
#include "furniture/room/smart/place_distances.h"

#include <gtest/gtest.h>

#include "core/msg/tmpl_lookup.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "furniture/room/placement/place_desc.h"
#include "furniture/room/smart/placement_run.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace {

// The expected moves show which measured entry belongs to which side: d[0] is left, d[1] front,
// d[2] right, d[3] back. Left and front move by typed minus measured, right and back by measured
// minus typed: left 100 gives 100 - 30 = 70, right 20 gives 70 - 20 = 50.
TEST(PlaceDistances, TypedDistancesGiveTheMoveToTheNeighbours) {
  struct Row {
    const char* what;
    SIDE_DISTANCES measured;
    // -1 stands for a field left empty. The limit lies closer to zero than that: -0.05 is still a
    // typed value and is used unrounded, -0.05 - 30 = -30.05.
    double right, left, back, front;
    D_POINT move;
  };
  const Row rows[] = {
      {"only left 100", {{30, 50, 70, 90}, 0}, -1, 100, -1, -1, {70, 0, 0}},
      {"left and right: the left counts", {{30, 50, 70, 90}, 0}, 10, 100, -1, -1, {70, 0, 0}},
      {"only right 20", {{30, 50, 70, 90}, 0}, 20, -1, -1, -1, {50, 0, 0}},
      {"front beats back", {{30, 50, 70, 90}, 0}, -1, -1, 5, 60, {0, 10, 0}},
      {"back 40", {{30, 50, 70, 90}, 0}, -1, -1, 40, -1, {0, 50, 0}},
      {"hanging: the second axis is z", {{30, 50, 70, 90}, 1}, -1, -1, -1, 80, {0, 0, 30}},
      {"-0.05 counts as typed 0", {{30, 50, 70, 90}, 0}, -1, -0.05, -1, -1, {-30.05, 0, 0}},
      {"nothing typed", {{30, 50, 70, 90}, 0}, -1, -1, -1, -1, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    place_side_distances = r.measured;
    const D_POINT m = ShiftFromDistances(r.right, r.left, r.back, r.front);
    EXPECT_NEAR(m.x, r.move.x, 1e-9);
    EXPECT_NEAR(m.y, r.move.y, 1e-9);
    EXPECT_NEAR(m.z, r.move.z, 1e-9);
  }
  // The measured distances are a global, so they go back to their defaults here and once more at
  // the end. A 0 in one entry already makes the distances known, because 0 is a real distance and
  // not the unset mark.
  place_side_distances = SIDE_DISTANCES{};
  EXPECT_EQ(SideDistancesKnown(), 0);  // the dialog then only tells so
  place_side_distances.d[3] = 0;
  EXPECT_EQ(SideDistancesKnown(), 1);
  place_side_distances = SIDE_DISTANCES{};
}

TEST(PlaceDistances, GapOneFromZeroToTenMovesTenAlongXAndIsStored) {
  const double old_gaps[6] = {0, 2, 0, 0, 1.5, 0};
  const double new_gaps[6] = {10, 2, 0, 0, 1.5, 0};
  // Each gap contributes its change and not its size: 10 - 0 moves x by 10, while the unchanged 2
  // and 1.5 add nothing.
  const D_POINT m = GapShift(old_gaps, new_gaps);
  EXPECT_DOUBLE_EQ(m.x, 10);
  EXPECT_DOUBLE_EQ(m.y, 0);
  EXPECT_DOUBLE_EQ(m.z, 0);
  const std::string text = GapValueText(new_gaps);
  EXPECT_EQ(text, "10,2,0,0,1.5,0");
  // The text reads back as the six gaps.
  const char* at = text.c_str();
  // ParsePlaceNumber moves the pointer on past what it read, so six calls in a row walk the whole
  // text. Starting v at -1 keeps an unwritten result from passing as a gap of 0.
  for (double g : new_gaps) {
    double v = -1;
    ASSERT_TRUE(ParsePlaceNumber(&at, &v));
    EXPECT_DOUBLE_EQ(v, g);
  }
  // Values are cut to three decimals without trailing zeros, so 0.12345 becomes 0.123 and 1e-4
  // becomes a plain 0. Negative gaps keep their sign.
  const double fine[6] = {0.12345, -3, 1e-4, 100, 2.5, 7.25};
  EXPECT_EQ(GapValueText(fine), "0.123,-3,0,100,2.5,7.25");
}

TEST(PlaceDistances, GapNumbersAreOneToSix) {
  for (long n : {0L, 7L, -1L}) EXPECT_FALSE(GapNumberValid(n)) << n;
  for (long n = 1; n <= 6; ++n) EXPECT_TRUE(GapNumberValid(n)) << n;
}

}  // namespace

// The gaps dialog on the headless template host: the six gaps shown, a field
// typed, OK; cancel leaves them.

namespace {

TEST(PlaceGapsDialog, TheSixGapsAreEditedOrKept) {
  ASSERT_TRUE(test_env::load_language());
  text_init_tables();
  tmpl_language_finder_install();
  double gaps[6] = {0, 2, 0, 0, 1.5, 0};
  // Field 1001 holds the first gap and button 1 is OK. The script has to be loaded before
  // RunGapsDialog, which takes its input from it.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1001 10\npress 1\n").empty());
  ASSERT_EQ(RunGapsDialog(gaps), 1);
  const double edited[6] = {10, 2, 0, 0, 1.5, 0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(gaps[i], edited[i]) << i;
  // Button 2 cancels: the 99 typed into the second gap's field is thrown away and gaps[1] keeps
  // its 2.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 1002 99\npress 2\n").empty());
  EXPECT_EQ(RunGapsDialog(gaps), 0);
  EXPECT_DOUBLE_EQ(gaps[1], 2);
  plat::headless_ui().clear_scripts();
  // The template finder is global too, so it is taken out again for the tests that follow.
  plat::tmpl_set_finder(nullptr);
}

}  // namespace
