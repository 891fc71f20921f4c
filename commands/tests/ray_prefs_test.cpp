// The rendered picture's quality presets: which values equal a preset, the
// preset position kept while the values match none, and the named settings
// the preferences and the picture export values are kept in.
#include "commands/ray_prefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "render/raytrace/ray_render.h"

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
