// The redisplay through the projection scan with a stand-in scan: what the
// scan sees, and what is put back however the scan ends.
#include "ui/display/scan_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "render/views/view_rec.h"

namespace {

// A snapshot of the global state taken inside the scan. The redisplay puts that state back before
// it returns, so a test could not read it afterwards.
struct Seen {
  SCAN_PARAMS params;
  std::uint8_t flags[VIEW_COUNT];
  std::int32_t switches[2];
  std::int32_t mode;
};
std::vector<Seen> g_seen;
std::vector<int> g_painted;
int g_scan_answer = 1;
bool g_scan_throws = false;

// The snapshot is stored before the throw, so a scan that throws still counts as one that ran.
int stand_in_scan(ENT_LIST*, int, ENT_HEADER*, int) {
  Seen s{};
  s.params = scan_state.scan_params;
  for (int v = 0; v < VIEW_COUNT; ++v) s.flags[v] = views_state.view_array[v].flags;
  s.switches[0] = scan_state.scan_switches[0];
  s.switches[1] = scan_state.scan_switches[1];
  s.mode = scan_state.scan_draw_mode;
  g_seen.push_back(s);
  if (g_scan_throws) throw std::runtime_error("scan");
  return g_scan_answer;
}

int stand_in_paint(int view) {
  g_painted.push_back(view);
  return 1;
}

class ScanDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    // View 0 is a layout member, view 1 only drawn and open.
    views_state.view_array[0].flags = VIEW_MEMBER | VIEW_DRAWN | VIEW_OPEN;
    views_state.view_array[1].flags = VIEW_DRAWN | VIEW_OPEN;
    // The two records differ in every value, i against 100 + i, so a single element tells which
    // one is active: values[3] is 3 in the ordinary record and 103 in the alternative.
    for (int i = 0; i < 10; ++i) {
      scan_state.scan_params.values[i] = i;
      scan_state.scan_params_alt.values[i] = 100 + i;
    }
    scan_state.scan_params.extra = 7;
    scan_state.scan_params_alt.extra = 8;
    scan_state.scan_draw_mode = 1;
    g_seen.clear();
    g_painted.clear();
    g_scan_answer = 1;
    g_scan_throws = false;
    scan_display_seams.scan_run = &stand_in_scan;
    scan_display_seams.raster_paint_view = &stand_in_paint;
  }
  void TearDown() override {
    scan_display_seams = SCAN_DISPLAY_SEAMS{};
    views_free();
  }
  // Compares with the values SetUp stored, taking one element for the whole record. The OR is zero
  // only if both switches are zero.
  void expect_put_back() {
    EXPECT_EQ(scan_state.scan_params.values[3], 3);
    EXPECT_EQ(scan_state.scan_params.extra, 7);
    EXPECT_EQ(views_state.view_array[0].flags, VIEW_MEMBER | VIEW_DRAWN | VIEW_OPEN);
    EXPECT_EQ(views_state.view_array[1].flags, VIEW_DRAWN | VIEW_OPEN);
    EXPECT_EQ(scan_state.scan_switches[0] | scan_state.scan_switches[1], 0);
    EXPECT_EQ(scan_state.scan_draw_mode, 1);
  }
};

TEST_F(ScanDisplayTest, TheScanRunsWithTheAlternativeRecordAndSuspendedMembers) {
  EXPECT_EQ(scan_redisplay_simple(-1, nullptr), 1);
  ASSERT_EQ(g_seen.size(), 1u);
  const Seen& s = g_seen[0];
  EXPECT_EQ(s.params.values[3], 103);
  EXPECT_EQ(s.params.extra, 8);
  // The member view has lost its drawn and open bits during the scan, while view 1, which is no
  // member, keeps both.
  EXPECT_EQ(s.flags[0], VIEW_MEMBER);
  EXPECT_EQ(s.flags[1], VIEW_DRAWN | VIEW_OPEN);
  // The AND equals 1 only when bit 0 is set in both switches and they share no other bit.
  EXPECT_EQ(s.switches[0] & s.switches[1], 1);
  EXPECT_EQ(s.mode, 2);
  // Both open views get the raster, the suspended one open again by then.
  EXPECT_EQ(g_painted, (std::vector<int>{0, 1}));
  expect_put_back();
}

TEST_F(ScanDisplayTest, EverythingIsPutBackWhenTheScanFailsIsMissingOrThrows) {
  g_scan_answer = 0;
  EXPECT_EQ(scan_redisplay(-1, nullptr, 0, nullptr), 0);
  expect_put_back();
  EXPECT_TRUE(g_painted.empty());

  g_scan_throws = true;
  EXPECT_THROW(scan_redisplay(4, nullptr, 0, nullptr), std::runtime_error);
  expect_put_back();

  scan_display_seams.scan_run = nullptr;
  EXPECT_EQ(scan_redisplay(4, nullptr, 0, nullptr), 0);
  expect_put_back();
  // The failing and the throwing scan each left a snapshot; the run without a scan function added
  // none.
  EXPECT_EQ(g_seen.size(), 2u);
}

// The scan itself succeeds here, so the 0 comes from the missing paint function alone.
TEST_F(ScanDisplayTest, AViewThatCannotShowTheResultFailsTheRedisplay) {
  scan_display_seams.raster_paint_view = nullptr;
  EXPECT_EQ(scan_redisplay(4, nullptr, 0, nullptr), 0);
  expect_put_back();
}

int g_first_seen = -1;
TEST_F(ScanDisplayTest, TheProjectedDrawingStartsAtTheFirstObjectInModeZero) {
  EXPECT_EQ(scene_draw_projected_first(nullptr, 0, nullptr), 0);
  ENT_HEADER first{};
  ENT_LIST list{&first, &first, 1};
  // Returning the passed argument lets the 5 below prove both that it was handed on and that the
  // result came back. The mode is recorded only if the start is the list's first object.
  scan_display_seams.draw_projected = [](ENT_LIST* l, int mode, ENT_HEADER* from, int a, void*) {
    g_first_seen = from == l->first ? mode : -1;
    return a;
  };
  EXPECT_EQ(scene_draw_projected_first(&list, 5, nullptr), 5);
  EXPECT_EQ(g_first_seen, 0);
}

}  // namespace
