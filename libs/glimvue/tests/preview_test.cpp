// The preview control headless: its methods by dispatch id as GL receives
// them, the clear colour read back, the first size kept, registration and
// the rendered sphere against its expected picture.
#include "libs/glimvue/control.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "libs/glimvue/registration.h"
#include "platform/settings/registry.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace glimvue_preview {

using plat::Variant;

// Drives one control without a window: call() changes the material, paint() renders into pixels_
// and returns what GL received. Each test gets a fresh control, so the first paint in a test is
// also the one that fixes the surface's size.
class GlimvuePreview : public ::testing::Test {
 protected:
  // No widget factory is passed, since no window is made here. The destructor gives up the
  // reference the new object starts with.
  GlimvuePreview() : control_(new glimvue::NvxViewCtrl(nullptr)) {}
  ~GlimvuePreview() override { control_->Release(); }
  // Arguments stand in reading order: the first one given to kSetSphColor arrives in ambient[0].
  void call(plat::DISPID id, const std::vector<Variant>& args) {
    EXPECT_EQ(plat::dispatch_call(control_, id, plat::DISPATCH_METHOD, args, nullptr, nullptr), S_OK) << id;
  }
  // Runs ahead of each test body, because without a GL surface a render holds only the frame and
  // white, and the comparisons would mean nothing.
  void SetUp() override {
    std::string why;
    ORDEL_REQUIRE_ORACLE(plat::gl_provider().available(&why)) << "no GL: " << why;
  }
  const glimvue::GlProbe& paint(int w = 64, int h = 48) {
    EXPECT_TRUE(control_->render(w, h, pixels_));
    return control_->probe();
  }
  glimvue::NvxViewCtrl* control_;
  std::vector<std::uint32_t> pixels_;
};

// The steps share one control, so their order matters. At the threshold 0.0001 blending stays off
// and the diffuse alpha keeps its default 0.7; 0.5 sets both alphas to 0.5; 0 then restores the
// ambient alpha to 1 but leaves the diffuse alpha at the 0.5 of the step before.
TEST_F(GlimvuePreview, TransparencyReachesGlAsTheMethodsSay) {
  struct Step {
    float value;
    bool blending;
    float ambient_alpha, diffuse_alpha;
  } steps[] = {{0.0001f, false, 1.0f, 0.7f}, {0.5f, true, 0.5f, 0.5f}, {0.0f, false, 1.0f, 0.5f}};
  for (const Step& s : steps) {
    call(glimvue::kSetSphTransparent, {Variant::from_r4(s.value)});
    const glimvue::GlProbe& p = paint();
    EXPECT_EQ(p.blending, s.blending) << s.value;
    EXPECT_FLOAT_EQ(p.ambient[3], s.ambient_alpha) << s.value;
    EXPECT_FLOAT_EQ(p.diffuse[3], s.diffuse_alpha) << s.value;
  }
  // Integers are divided by 255 and never clamped (GL takes 2.0 as it is).
  call(glimvue::kSetSphColor, {Variant::from_i4(510), Variant::from_i4(0), Variant::from_i4(255)});
  // 510 / 255 = 2.0. The next line needs no new paint, as the probe keeps the values of the last
  // one.
  EXPECT_FLOAT_EQ(paint().ambient[0], 2.0f);
  EXPECT_FLOAT_EQ(control_->probe().ambient[2], 1.0f);
  call(glimvue::kSetSphDiffuseF, {Variant::from_r4(0.25f), Variant::from_r4(0.5f), Variant::from_r4(0.75f)});
  EXPECT_FLOAT_EQ(paint().diffuse[2], 0.75f);
}

TEST_F(GlimvuePreview, TheBackgroundClearsAndTheFirstSizeStays) {
  call(glimvue::kSetBkColor, {Variant::from_i4(255), Variant::from_i4(0), Variant::from_i4(0)});
  paint(64, 48);
  EXPECT_EQ(pixels_[0], 0u);                 // the frame
  // Pixels are indexed y * width + x, so this is row 1, column 1; red sits in the low byte.
  EXPECT_EQ(pixels_[64 + 1], 0x000000FFu);   // red just inside it, above the corner
  EXPECT_EQ(pixels_[47 * 64 + 63], 0u);
  // A larger window after the first paint: the first picture at its top left, white beyond.
  ASSERT_TRUE(control_->render(80, 60, pixels_));
  // The same spot as before, now with a row length of 80.
  EXPECT_EQ(pixels_[80 + 1], 0x000000FFu);
  // Column 70, row 50 lies outside the first 64 x 48 picture but inside the new frame.
  EXPECT_EQ(pixels_[50 * 80 + 70], 0x00FFFFFFu);
  // The frame follows the requested size, not the first one: its last corner is now at column 79,
  // row 59.
  EXPECT_EQ(pixels_[59 * 80 + 79], 0u);
}

// The pixels go through a raster surface and a PNG file, so that the stored picture and the new
// one are compared in the same form.
TEST_F(GlimvuePreview, TheDefaultSphereMatchesItsPicture) {
  paint(120, 90);
  plat::RasterSurface surface(120, 90, 0);
  surface.draw_image(pixels_.data(), 120, 90, {0, 0, 120, 90}, -1);
  ordel_test::TempFolder dir("glimvue_preview");
  const std::string written = dir.str() + "sphere.png";
  ASSERT_TRUE(plat::write_png(written, surface));
  std::ifstream want(ordel_test::build_path(GLIMVUE_TEST_DATA) + "/sphere.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  // llvmpipe's rasterising may differ by a level here and there.
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str(), 0.01, 8), "") << written;
}

TEST(GlimvueExtent, TheExtentRoundTripsAndShortBytesAreRefused) {
  auto* a = new glimvue::NvxViewCtrl(nullptr);
  auto* b = new glimvue::NvxViewCtrl(nullptr);
  a->extent_cx = 4233;
  a->extent_cy = 0xFFFFFFFFu;
  const std::vector<std::uint8_t> bytes = a->save_extent();
  // Each field takes 8 bytes: the name's length 3, the name, then the value with its low byte
  // first. 4233 is 0x1089, hence 0x89, 0x10, 0, 0.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, '_', 'c', 'x', 0x89, 0x10, 0, 0, 3, '_', 'c', 'y', 0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(b->load_extent(bytes));
  EXPECT_EQ(b->save_extent(), bytes);
  // Tries each length from 0 to 15, including 8, where the first field is complete and the second
  // is missing altogether.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(b->load_extent(part)) << cut;
  }
  // The refused loads left the value from the good load in place.
  EXPECT_EQ(b->extent_cy, 0xFFFFFFFFu);
  a->Release();
  b->Release();
}

TEST(GlimvueRegistration, RegisterWritesTheClassAndUnregisterRemovesIt) {
  ordel_test::TempFolder dir("glimvue_registry");
  // Points the registry at a file in the temporary folder before anything is registered.
  plat::set_registry_file(dir.str() + "registry.reg");
  plat::Registry& r = plat::registry();
  const auto value = [&](const std::string& key, const char* name = "") {
    return r.read_string(plat::RegRoot::classes_root, key, name).value_or("<none>");
  };
  // Spelled out rather than built from kClassId, so a changed class id fails here.
  const std::string cls = "CLSID\\{242B1B8E-ED92-11D4-B335-F8E5B4A7B560}";
  ASSERT_EQ(glimvue::register_server("/opt/x/Glimvue.xml"), S_OK);
  EXPECT_EQ(value("Glimvue.NvxViewCtrl.1\\CLSID"), "{242B1B8E-ED92-11D4-B335-F8E5B4A7B560}");
  EXPECT_EQ(value("Glimvue.NvxViewCtrl\\CurVer"), "Glimvue.NvxViewCtrl.1");
  EXPECT_EQ(value(cls + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(value(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(value(cls + "\\InprocServer32"), "Glimvue.dll");
  ASSERT_EQ(glimvue::unregister_server(), S_OK);
  EXPECT_FALSE(r.key_exists(plat::RegRoot::classes_root, cls));
  EXPECT_FALSE(r.key_exists(plat::RegRoot::classes_root, "Glimvue.NvxViewCtrl"));
  plat::set_registry_file("");
}

}  // namespace glimvue_preview
