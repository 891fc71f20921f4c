// The rendered picture's quality presets: which values equal a preset, the
// preset position kept while the values match none, and the named settings
// the preferences and the picture export values are kept in.
#include "commands/ray_prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>

#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "frame/settings_file/acf.h"
#include "frame/tests/frame_test_env.h"
#include "render/raytrace/ray_render.h"
#include "ui/dialogs/render_status.h"
#include "testing/temp_folder.h"

namespace {

TEST(RayPrefs, PresetsMatchByTheirOwnRule) {
  struct Case {
    const char* what;
    int preset;
    void (*change)(RAY_PREFS&);
    int matched;
    double position;
  };
  const Case cases[] = {
      {"P8 within 0.1", 4, [](RAY_PREFS& r) { r.p8 = 10.05f; }, 4, 4 / 9.0},
      // Both have P2 = P3: P1 does not count.
      {"P1 of preset 9", 9, [](RAY_PREFS& r) { r.p[0] = 3; }, 9, 1.0},
      // Preset 4 has P2 != P3: P1 counts.
      {"P1 of preset 4", 4, [](RAY_PREFS& r) { r.p[0] = 0; }, -1, -1 - 4 / 9.0},
      // P5 counts only while P4 is not 0.
      {"P5 with P4 0", 3, [](RAY_PREFS& r) { r.p[4] = 5; }, 3, 3 / 9.0},
      {"P5 with P4 1", 5, [](RAY_PREFS& r) { r.p[4] = 3; }, -1, -1 - 5 / 9.0},
      {"P9 off by 0.2", 7, [](RAY_PREFS& r) { r.p9 = 5.2f; }, -1, -1 - 7 / 9.0},
  };
  for (const Case& c : cases) {
    RAY_PREFS r;
    ray_prefs_take_preset(&r, c.preset);
    r.p20 = c.preset / 9.0;
    c.change(r);
    EXPECT_EQ(ray_prefs_match_preset(&r), c.matched) << c.what;
    EXPECT_NEAR(r.p20, c.position, 1e-12) << c.what;
    // The position still points at the preset the values came from.
    EXPECT_EQ(ray_prefs_preset_index(r), c.preset) << c.what;
  }
  // A second miss leaves the position as the first made it.
  RAY_PREFS r;
  ray_prefs_take_preset(&r, 5);
  r.p20 = 5 / 9.0;
  r.p[4] = 3;
  ray_prefs_match_preset(&r);
  ray_prefs_match_preset(&r);
  EXPECT_NEAR(r.p20, -1 - 5 / 9.0, 1e-12);
}

TEST(RayPrefs, StoredAsRayPSettingsAndLoadedBack) {
  text_init_tables();  // keys are compared without regard to case
  opt_clear();
  RAY_PREFS r;
  ray_prefs_take_preset(&r, 8);
  r.p20 = 8 / 9.0;
  r.p21 = 7;
  std::strcpy(r.p30, "sky.bmp");
  RAY_EXPORT_VALUES x;
  x.mode = 3, x.width = 640, x.height = 480, x.background = 17, x.border_width = -3;
  // With export values: P40..P50 written, P21..P30 not.
  ray_prefs_store(r, &x, 85);
  EXPECT_EQ(opt_get_int("Ray.P44", 0), 3);
  EXPECT_EQ(opt_get_int("Ray.P40", 0), 640);
  EXPECT_EQ(opt_get_int("Ray.P50", 0), -3);
  EXPECT_EQ(opt_get_int("Ray.P61", 0), 85);
  EXPECT_EQ(opt_get_int("Ray.P21", -9), -9);
  EXPECT_DOUBLE_EQ(opt_get_double("Ray.P8", 0), 5.0);

  RAY_PREFS loaded;
  RAY_EXPORT_VALUES back;
  int jpeg = 0;
  ray_prefs_load(&loaded, &back, &jpeg);
  EXPECT_EQ(ray_prefs_match_preset(&loaded), 8);
  EXPECT_EQ(loaded.p21, 0);  // never stored: kept
  EXPECT_EQ(back.mode, 3);
  EXPECT_EQ(back.height, 480);
  EXPECT_EQ(back.background, 17);
  EXPECT_EQ(back.border_width, -3);
  EXPECT_EQ(jpeg, 85);

  // Without export values the further fields go instead.
  ray_prefs_store(r, nullptr, 85);
  ray_prefs_load(&loaded, nullptr, nullptr);
  EXPECT_EQ(loaded.p21, 7);
  EXPECT_STREQ(loaded.p30, "sky.bmp");
  opt_clear();
}

TEST(RayParams, DefaultsAreRowZeroAndTheQualityScaleHasTenSteps) {
  RAY_PARAMS r;
  r.p30[0] = 'x';
  ray_params_init(&r);
  EXPECT_TRUE(ray_prefs_equal_preset(r, 0));
  EXPECT_EQ(r.p20, 0.0);
  EXPECT_EQ(r.before_p21, 1000);
  EXPECT_EQ(r.p28, 1);
  EXPECT_EQ(r.p23, 500);
  EXPECT_EQ(r.mode_size[1][1], 500);
  EXPECT_EQ(r.p26, 242);
  EXPECT_STREQ(r.p30, "");
  EXPECT_EQ(const_ten_callback(), 10);

  const struct {
    double quality;
    int step, percent;
  } cases[] = {
      {0.5, 4, 50},   {-1.5, 4, 50},  // custom: -q - 1 is the last position
      {1.0, 9, 100},  {0.0, 0, 0},   {0.888, 8, 88},
      {7.0, 9, 100},  {-0.5, 0, 0},  {1e300, 9, 100},  // out of range either way
  };
  for (const auto& c : cases) {
    r.p20 = c.quality;
    EXPECT_EQ(ray_quality_step(r), c.step) << c.quality;
    EXPECT_EQ(ray_quality_percent(r), c.percent) << c.quality;
  }
}

TEST(RayParams, SettingAPercentStoresTheQualityAndTakesItsRow) {
  const struct {
    int percent;
    double stored;
    int row;
  } cases[] = {{150, 1.0, 9}, {50, 0.5, 4}, {-20, 0.0, 0}, {33, 0.33, 2}};
  for (const auto& c : cases) {
    RAY_PARAMS r;
    ray_params_init(&r);
    r.p21 = 7;
    ray_quality_set_percent(&r, c.percent);
    EXPECT_DOUBLE_EQ(r.p20, c.stored) << c.percent;
    EXPECT_EQ(ray_prefs_match_preset(&r), c.row) << c.percent;
    EXPECT_EQ(r.p21, 7);  // only the quality part is copied
  }
}

// The start-up reader of the user settings file hands the "Ray.P" settings
// back to the preferences, after the hook that was there before.
class RayPrefsFile : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    opt_clear();
    saved_seams_ = frame_seams.settings_file;
    saved_prefs_ = ray_prefs;
    saved_p61_ = ray_prefs_p61;
    ray_prefs_p61 = &p61_;
  }
  void TearDown() override {
    opt_clear();
    frame_seams.settings_file = saved_seams_;
    ray_prefs = saved_prefs_;
    ray_prefs_p61 = saved_p61_;
    unsetenv("XDG_CONFIG_HOME");
    StoreTest::TearDown();
  }

  ordel_test::TempFolder config_{"ray_config"};
  SETTINGS_FILE_SEAMS saved_seams_{};
  RAY_PREFS saved_prefs_;
  std::int32_t* saved_p61_ = nullptr;
  std::int32_t p61_ = 100;
};

TEST_F(RayPrefsFile, TheStoredSettingsComeBackFromARealFileAtStartUp) {
  ray_prefs_install();

  RAY_PREFS r;
  ray_prefs_take_preset(&r, 6);
  r.p[4] = 4;  // custom values
  r.p20 = -1 - 6 / 9.0;
  r.p22 = 2, r.p23 = 1024, r.p26 = 17;
  std::strcpy(r.p30, "вид.bmp");
  ray_prefs_store(r, nullptr, 73);
  ASSERT_EQ(opt_file_save(), 1);
  ASSERT_TRUE(std::filesystem::exists(config_.str() + "Vorn/Ordel/Ordel.acf"));

  ray_prefs = RAY_PREFS{};
  p61_ = 100;
  // The same load gives the object info window its place (none stored: zero).
  tree_info_rect = {10, 20, 300, 400};
  ASSERT_EQ(opt_file_load(), 1);
  EXPECT_EQ(tree_info_rect.right, 0);
  EXPECT_EQ(p61_, 73);
  EXPECT_EQ(ray_prefs.p[4], 4);
  EXPECT_EQ(ray_prefs.p7, 8);
  EXPECT_FLOAT_EQ(ray_prefs.p8, 10.0f);
  EXPECT_DOUBLE_EQ(ray_prefs.p20, -1 - 6 / 9.0);
  EXPECT_EQ(ray_prefs_match_preset(&ray_prefs), -1);
  EXPECT_EQ(ray_prefs.p22, 2);
  EXPECT_EQ(ray_prefs.p23, 1024);
  EXPECT_EQ(ray_prefs.p26, 17);
  EXPECT_STREQ(ray_prefs.p30, "вид.bmp");
  EXPECT_EQ(opt_get_int("Ray.P23", 0), 1024);  // still in the tree for the next write
}

TEST(RayPrefs, TheRenderSettingsComeFromTheRecordByTheirNumbers) {
  RAY_PREFS p;
  ray_prefs_take_preset(&p, 8);  // 3, 3, 2, 2, 3, 4, 5.0, 10, 5.0
  p.p21 = 1, p.p28 = 1, p.p25 = 1, p.p27 = 1, p.p26 = 17;
  p.p23 = 800, p.p24 = 600;
  p.mode_size[0][0] = 320, p.mode_size[0][1] = 200, p.mode_size[1][0] = 640, p.mode_size[1][1] = 400;
  std::strcpy(p.p30, "out.bmp");
  const struct {
    int mode, width, height;
  } sizes[] = {{0, 320, 200}, {1, 640, 400}, {2, 800, 600}};
  for (const auto& c : sizes) {
    p.p22 = c.mode;
    RAY_RENDER_SETTINGS s;
    ray_prefs_to_render(p, &s);
    EXPECT_EQ(s.size_mode, c.mode);
    EXPECT_EQ(s.width, c.width) << c.mode;
    EXPECT_EQ(s.height, c.height) << c.mode;
    EXPECT_EQ(s.adaptive_mark, 3);
    EXPECT_EQ(s.n1, 3);
    EXPECT_EQ(s.n2, 2);
    EXPECT_EQ(s.shading_a, 2);
    EXPECT_EQ(s.shading_b, 3);
    EXPECT_EQ(s.shading_c, 4);
    EXPECT_FLOAT_EQ(s.shading_c_percent, 5.0f);
    EXPECT_EQ(s.shading_d, 10);
    EXPECT_EQ(s.show_coverage, 1);
    EXPECT_EQ(s.progressive, 1);
    EXPECT_EQ(s.auto_save, 1);
    EXPECT_EQ(s.start_at_once, 1);
    EXPECT_EQ(s.background_index, 17);
    EXPECT_STREQ(s.file, "out.bmp");
  }
}

}  // namespace
