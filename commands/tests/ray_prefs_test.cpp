// The rendered picture's quality presets: which values equal a preset, the
// preset position kept while the values match none, and the named settings
// the preferences and the picture export values are kept in.
#include "commands/ray_prefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/opt.h"
#include "core/text/textutil.h"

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

}  // namespace
