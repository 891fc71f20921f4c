// stdisplay typed at the command prompt: the drawing switches as the object
// redraw reads them, the values with their units, and the options page on
// an empty answer.
#include "commands/views/stdisplay_command.h"

#include <gtest/gtest.h>

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/seams.h"
#include "core/settings/setblocks.h"
#include "render/views/display_switches.h"

namespace {

using modelling_test::ModellingTest;

class StdisplayTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    kept_ = stdisplay_values_get();
  }
  void TearDown() override {
    stdisplay_values_set(kept_);
    ModellingTest::TearDown();
  }
  STDISPLAY_VALUES kept_;
};

TEST_F(StdisplayTest, SwitchesGiveTheFlagsTheRedrawReads) {
  // The start-up values.
  EXPECT_EQ(display_switch_flags(), 0x13);
  EXPECT_EQ(get_global13(), 1);
  EXPECT_EQ(snap_display_extra(), 0);
  type({"stdisplay constr off", "stdisplay sketch off", "stdisplay cond on"});
  EXPECT_EQ(display_switch_flags(), 0x02);
  type({"stdisplay full on"});
  EXPECT_EQ(display_switch_flags(), 0x42);
  type({"stdisplay backface on", "stdisplay dbpoint off", "stdisplay ibox on"});
  EXPECT_EQ(snap_display_extra(), 0x20);
  EXPECT_EQ(get_global13(), 0);
  EXPECT_EQ(display_switch(DSW_C), 1);
  // The drawing switches live in the settings block a scene file carries.
  std::int32_t d[6];
  std::memcpy(d, settings_block_variable(1005), sizeof d);
  EXPECT_EQ(d[2], 1);
  EXPECT_EQ(d[5], 1);
  EXPECT_EQ(d[0], 0);
}

TEST_F(StdisplayTest, ValuesTakeTheirUnitsAndEnterKeepsThem) {
  type({"stdisplay margin 250", "stdisplay asize 300", "17", "stdisplay vi_approximation 0.75"});
  EXPECT_EQ(display_zoom_margin(), 2.5);
  EXPECT_EQ(display_arrow_size(), 17);  // 300 is beyond the byte: asked again
  EXPECT_EQ(display_accuracy(), 0.75);
  type({"stdisplay margin", "", "stdisplay vi_approximation", ""});
  EXPECT_EQ(display_zoom_margin(), 2.5);
  EXPECT_EQ(display_accuracy(), 0.75);
  type({"stdisplay grfcoeff -3"});
  EXPECT_EQ(display_graphics_factor(), 3);
}

int g_pages = 0;

TEST_F(StdisplayTest, EmptyAnswerOpensTheDisplayPage) {
  const auto saved = app_seams.options_dialog_run;
  g_pages = 0;
  app_seams.options_dialog_run = [](int page) {
    g_pages += page == 17;
    return 0;
  };
  const STDISPLAY_VALUES before = stdisplay_values_get();
  type({"stdisplay", ""});
  EXPECT_EQ(g_pages, 1);
  EXPECT_EQ(stdisplay_values_get().flags, before.flags);
  app_seams.options_dialog_run = saved;
}

}  // namespace
