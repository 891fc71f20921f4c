// The click latch and the pump that lets window procedures run meanwhile.
#include "input/click/click_latch.h"

#include <gtest/gtest.h>

#include "core/app/app_record.h"
#include "frame/window/frame_host.h"

namespace {

int g_pumps = 0;
void count_pump() { ++g_pumps; }

TEST(ClickLatch, AClickWaitsWithItsPlaceAndKeysAndWakesTheReader) {
  UI_RECORD record{};
  UI_RECORD* saved = ui_record;
  ui_record = &record;
  inp_click_set(-5, 700, INP_KEY_CTRL | INP_KEY_ALT);
  EXPECT_TRUE(inp_click_waiting());
  EXPECT_EQ(inp_click.from_view, 1);
  EXPECT_EQ(inp_click.x, -5);
  EXPECT_EQ(inp_click.y, 700);
  EXPECT_EQ(inp_click.keys, 12);
  EXPECT_EQ(record.pending_flag, 2);
  inp_click_clear();
  EXPECT_FALSE(inp_click_waiting());
  EXPECT_EQ(inp_click.from_view, 0);
  ui_record = nullptr;
  inp_click_set(1, 2, 0);  // no interface record: the latch alone
  EXPECT_TRUE(inp_click_waiting());
  inp_click_clear();
  ui_record = saved;
}

TEST(ClickLatch, PumpPassesUntilTheQuitRequest) {
  HeadlessFrameHost& host = headless_frame_host();
  host.reset();
  host.set_on_pump(&count_pump);
  g_pumps = 0;
  EXPECT_EQ(inp_pump_messages(3), 1);
  EXPECT_EQ(g_pumps, 3);
  EXPECT_EQ(inp_pump_messages(0), 1);
  host.post_quit();
  EXPECT_EQ(inp_pump_messages(5), 0);
  EXPECT_EQ(g_pumps, 4);  // the first pass saw the quit
  host.reset();
}

}  // namespace
