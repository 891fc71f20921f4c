/*
 * Exports a 100 by 40 plan view to picture files and checks the bytes, pixels, messages and return
 * values that come out. The fixture prepares the view and replaces the message hooks with lambdas
 * that record into two globals, so a test can tell a silent refusal from a reported one. Scene
 * pictures also need a renderer, which a test puts into picture_export_seams before it calls save.
 * The format tests read header fields straight from the file, and one test hands the files to
 * Python for an independent reading.
 */
#include "render/pictures/view_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "platform/image/picture.h"
#include "render/palette/palette.h"
#include "testing/run_program.h"
#include "testing/oracle.h"

namespace {

// The recording lambdas capture nothing, so what they see has to go into globals. SetUp empties
// both, which lets a test compare whole counts.
std::vector<std::string> g_export_lines;
std::vector<int> g_export_reports;

// A file that cannot be opened gives an empty vector, and the refusal test relies on that to show
// that nothing was written.
std::vector<std::uint8_t> export_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a little-endian number by starting at its highest byte: the bytes 0x64, 0x00 become 0,
// then 0 << 8 | 0x64 = 100. The caller must make sure that at + bytes lies within b.
std::uint32_t export_le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

class ViewExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The views must exist before the plan is set, because the projection being filled in belongs
    // to the first entry of their array.
    views_init();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 99, 99), 1);
    saved_msg_ = msg_state;
    saved_seams_ = msg_seams;
    saved_app_ = app_seams;
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = [](const char* text, int) { g_export_lines.emplace_back(text); };
    app_seams.msg_compose_by_type = [](int code, const char*) { g_export_reports.push_back(code); };
    picture_export_seams = {};
    g_export_lines.clear();
    g_export_reports.clear();
    path_ = ::testing::TempDir() + "view_export.bmp";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    picture_export_seams = {};
    msg_state = saved_msg_;
    msg_seams = saved_seams_;
    app_seams = saved_app_;
    views_free();
  }
  // Saves view 0 at 100 by 40 with background index 3 and frame colour index 5. The frame width is
  // 0 unless a test asks for one, and an empty path means the fixture's own file, the one TearDown
  // removes.
  int save(int format, int kind, int frame = 0, const std::string& path = {}) {
    return view_picture_export(format, kind, &views_state.view_array[0], 0, 100, 40, 3, 1, 150, 0, frame, 5,
                               (path.empty() ? path_ : path).c_str());
  }
  MSG_STATE saved_msg_;
  MSG_SEAMS saved_seams_;
  APP_SEAMS saved_app_;
  std::string path_;
};

TEST_F(ViewExport, LinePicturesAreEightBitsWithTheirPalettes) {
  ASSERT_EQ(save(PICTURE_FORMAT_BMP, PICTURE_KIND_COLOUR), 1);
  std::vector<std::uint8_t> b = export_bytes(path_);
  // In an 8-bit BMP the pixels start after 14 + 40 header bytes and 256 palette entries of 4
  // bytes, which makes 1078. The size check also guards the indexing below.
  ASSERT_GT(b.size(), 1078u);
  EXPECT_EQ(export_le(b, 18, 4), 100u);
  EXPECT_EQ(export_le(b, 22, 4), 40u);
  EXPECT_EQ(export_le(b, 28, 2), 8u);
  EXPECT_EQ(b[1078], 3);  // the background index
  ASSERT_EQ(save(PICTURE_FORMAT_BMP, PICTURE_KIND_MONO), 1);
  b = export_bytes(path_);
  EXPECT_EQ(b[1078], 0);
  // A mono pixel of 0 points at the first palette entry, at byte 54, which must hold colour 15.
  // BMP stores blue first while the program's colours keep red in the low byte, hence the shift by
  // 16 for b[54].
  const std::uint32_t white = pal_rgb_of_index(15);
  EXPECT_EQ(b[54], static_cast<std::uint8_t>(white >> 16));
  EXPECT_EQ(b[56], static_cast<std::uint8_t>(white));
  EXPECT_TRUE(g_export_lines.empty());
}

TEST_F(ViewExport, JpegIsRaisedToTwentyFourBits) {
  ASSERT_EQ(save(PICTURE_FORMAT_JPEG, PICTURE_KIND_COLOUR), 1);
  const std::vector<std::uint8_t> b = export_bytes(path_);
  ASSERT_GT(b.size(), 4u);
  // A JPEG stream opens with FF D8 and closes with FF D9, so finding both ends shows that the file
  // was written to its end.
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[1], 0xD8);
  EXPECT_EQ(b[b.size() - 2], 0xFF);
  EXPECT_EQ(b[b.size() - 1], 0xD9);
}

TEST_F(ViewExport, AGifOfTheSceneRenderingIsReducedToEightBits) {
  picture_export_seams.scene_render = [](const VIEW_REC*, plat::Picture* p, std::uint32_t, int, int, int*, int*) {
    // The XOR flips the lowest bit of each channel, so the fill is one step away from entry 12 in
    // red, green and blue.
    p->clear(pal_rgb_of_index(12) ^ 0x010101);  // near palette colour 12
    return 1;
  };
  ASSERT_EQ(save(PICTURE_FORMAT_GIF, PICTURE_KIND_SCENE), 1);
  const std::vector<std::uint8_t> b = export_bytes(path_);
  // The 13 bytes of GIF header and screen descriptor are followed by 256 colours of 3 bytes.
  ASSERT_GT(b.size(), 13u + 768);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "GIF");
  EXPECT_EQ(export_le(b, 6, 2), 100u);
  EXPECT_EQ(export_le(b, 8, 2), 40u);
  EXPECT_EQ(b[10] & 0x87, 0x87);  // a global table of 256 colours
  const std::uint32_t c = pal_rgb_of_index(12);
  // Entry 12 starts at byte 13 + 36 = 49 with its red, the low byte of the program's colour.
  EXPECT_EQ(b[13 + 12 * 3], static_cast<std::uint8_t>(c));
  EXPECT_EQ(b[b.size() - 1], 0x3B);
}

TEST_F(ViewExport, FramesAreCutToAQuarterOfTheSmallerSideOrRandomBelow240) {
  // On a 100 by 40 picture a width of 50 is cut to 40 / 4 = 10. The negative width -3 gives a
  // frame of 3 in a random colour.
  const struct {
    int width, expected;
  } cases[] = {{50, 10}, {-3, 3}};
  for (const auto& c : cases) {
    plat::Picture p;
    ASSERT_TRUE(p.create(100, 40, 24));
    p.clear(0x123456);
    picture_frame(&p, c.width, 9);
    // The corner lies in the frame at either width, so it supplies the colour to compare with,
    // even when that colour is random.
    const std::uint32_t frame = p.pixel(0, 0);
    EXPECT_EQ(p.pixel(c.expected - 1, 20), frame) << c.width;
    EXPECT_EQ(p.pixel(99, 39 - (c.expected - 1)), frame) << c.width;
    // The first pixel past the frame on both axes keeps the fill: for a frame of 10, column 9 is
    // frame and (10, 10) is not.
    EXPECT_EQ(p.pixel(c.expected, c.expected), 0x123456u) << c.width;
    if (c.width > 0) {
      EXPECT_EQ(frame, pal_rgb_of_index(9));
    }
    bool below_240 = false;
    for (int i = 0; i < 240; ++i) below_240 = below_240 || pal_rgb_of_index(i) == frame;
    EXPECT_TRUE(below_240) << c.width;
  }
}

TEST_F(ViewExport, RefusalsSayWhyAndLeaveNoFile) {
  // An unknown format is refused without a message line, whereas the missing scene renderer below
  // adds exactly one.
  EXPECT_EQ(save(5, PICTURE_KIND_COLOUR), 0);
  EXPECT_TRUE(g_export_lines.empty());
  EXPECT_EQ(save(PICTURE_FORMAT_BMP, PICTURE_KIND_SCENE), 0);  // no scene renderer
  EXPECT_EQ(g_export_lines.size(), 1u);
  EXPECT_TRUE(export_bytes(path_).empty());
  // The folder does not exist, so the file cannot be created. This failure arrives as a report
  // code and not as a message line.
  EXPECT_EQ(save(PICTURE_FORMAT_TGA, PICTURE_KIND_COLOUR, 0, ::testing::TempDir() + "no_such/v.tga"), 0);
  ASSERT_EQ(g_export_reports.size(), 1u);
  EXPECT_GT(g_export_reports[0], 200);
}

TEST_F(ViewExport, ASmallerSceneRenderingIsSaidAndSavedAtItsSize) {
  // Answering -1 with a size asks for a smaller picture. The width test lets the second call, on
  // the 60 by 24 picture, succeed.
  picture_export_seams.scene_render = [](const VIEW_REC*, plat::Picture* p, std::uint32_t back, int, int, int* w,
                                         int* h) {
    if (p->width() == 100) {
      *w = 60, *h = 24;
      return -1;
    }
    p->clear(back);
    return 1;
  };
  ASSERT_EQ(save(PICTURE_FORMAT_TGA, PICTURE_KIND_SCENE), 1);
  const std::vector<std::uint8_t> b = export_bytes(path_);
  // An 18-byte TGA header and 60 * 24 pixels of 3 bytes make 4338 bytes, with nothing after the
  // pixels.
  ASSERT_EQ(b.size(), 18u + 60 * 24 * 3);
  EXPECT_EQ(b[16], 24);
  ASSERT_EQ(g_export_lines.size(), 1u);
  EXPECT_NE(g_export_lines[0].find("60 x 24"), std::string::npos);
}

// An independent reader (Python's imaging library) opens every format the
// export writes, from the 256-colour lines and from a 24-bit scene
// rendering, with the asked size, the depth of the format and the frame.
std::string pil_read(const std::string& path) {
  // Converting to RGB turns palette indices into colours, so one script serves both depths. The
  // printed order must match the sscanf call in the test below.
  const std::string script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nrgb = im.convert('RGB')\n"
      "print(im.size[0], im.size[1], im.mode, *rgb.getpixel((1, 1)), *rgb.getpixel((50, 20)))\n";
  const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, path}, {});
  return run.output;
}

TEST_F(ViewExport, EveryFormatReadsBackWithItsSizeDepthAndFrame) {
  picture_export_seams.scene_render = [](const VIEW_REC*, plat::Picture* p, std::uint32_t, int, int, int*, int*) {
    p->clear(0x00305070);
    return 1;
  };
  ORDEL_REQUIRE_ORACLE(std::filesystem::exists("/usr/bin/python3")) << "no python3: scripts/install-deps.sh installs it";
  // The program's colours, so that the frame stands out; the palette as it was afterwards.
  struct KeepPalette {
    // The destructor puts the palette back even when an ASSERT leaves the test early. The object
    // must be built before pal_init changes the entries.
    std::uint32_t entries[256];
    KeepPalette() {
      for (int i = 0; i < 256; ++i) entries[i] = pal_rgb_of_index(i);
    }
    ~KeepPalette() {
      for (int i = 0; i < 256; ++i) pal_set_entry(i, entries[i]);
    }
  } keep;
  pal_init();
  const std::uint32_t frame = pal_rgb_of_index(5);
  struct Case {
    int format, kind;
    const char* extension;
    const char* mode;
    int tolerance;  // JPEG is lossy
  } cases[] = {
      {PICTURE_FORMAT_BMP, PICTURE_KIND_COLOUR, ".bmp", "P", 0},   {PICTURE_FORMAT_TGA, PICTURE_KIND_COLOUR, ".tga", "P", 0},
      {PICTURE_FORMAT_GIF, PICTURE_KIND_COLOUR, ".gif", "P", 0},   {PICTURE_FORMAT_JPEG, PICTURE_KIND_COLOUR, ".jpg", "RGB", 24},
      {PICTURE_FORMAT_BMP, PICTURE_KIND_SCENE, ".bmp", "RGB", 0},  {PICTURE_FORMAT_TGA, PICTURE_KIND_SCENE, ".tga", "RGB", 0},
      {PICTURE_FORMAT_GIF, PICTURE_KIND_SCENE, ".gif", "P", 0},    {PICTURE_FORMAT_JPEG, PICTURE_KIND_SCENE, ".jpg", "RGB", 24},
  };
  for (const Case& c : cases) {
    const std::string path = ::testing::TempDir() + "view_export_pil" + c.extension;
    ASSERT_EQ(save(c.format, c.kind, 3, path), 1) << c.extension;
    int w = 0, h = 0, r = 0, g = 0, b = 0, ri = 0, gi = 0, bi = 0;
    char mode[8] = {};
    const std::string read = pil_read(path);
    std::remove(path.c_str());
    // Nine fields must parse; if Python fails instead, its output is shown in the message. The
    // width in %7s leaves room for the terminator in mode.
    ASSERT_EQ(std::sscanf(read.c_str(), "%d %d %7s %d %d %d %d %d %d", &w, &h, mode, &r, &g, &b, &ri, &gi, &bi), 9)
        << c.extension << ": " << read;
    EXPECT_EQ(w, 100) << c.extension;
    EXPECT_EQ(h, 40) << c.extension;
    EXPECT_STREQ(mode, c.mode) << c.extension << " kind " << c.kind;
    // Pixel (1, 1) lies in the frame of 3; (50, 20) inside it.
    EXPECT_NEAR(r, static_cast<int>(frame & 0xFF), c.tolerance) << c.extension;
    EXPECT_NEAR(g, static_cast<int>((frame >> 8) & 0xFF), c.tolerance) << c.extension;
    EXPECT_NEAR(b, static_cast<int>((frame >> 16) & 0xFF), c.tolerance) << c.extension;
    EXPECT_FALSE(ri == r && gi == g && bi == b) << c.extension << ": " << read;
  }
}

// Every renderer draws inside a progress level of its own, closed on every
// way out, failures included.
TEST_F(ViewExport, EachRendererRunsInsideAProgressLevelOfItsOwn) {
  struct Calls {
    std::vector<std::string> titles;
    std::vector<int> ended;
  };
  // Static, so that the hooks below can reach it without a capture.
  static Calls calls;
  const GEO_PROGRESS saved = geo_progress;
  geo_progress = {};
  geo_progress.begin = [](const char* title, std::int32_t total, const char*) {
    EXPECT_GT(total, 0);
    calls.titles.emplace_back(title);
    // The first level is numbered 2, so an end call carrying 2 must have passed on what begin
    // returned and not a default 0 or 1.
    return static_cast<int>(calls.titles.size()) + 1;
  };
  geo_progress.end = [](int level, std::int32_t) { calls.ended.push_back(level); };
  picture_export_seams.scene_render = [](const VIEW_REC*, plat::Picture*, std::uint32_t, int, int, int*, int*) {
    return 0;
  };
  const std::string title = txt_load(TXT_PICTURE_PROGRESS);
  const struct {
    int kind, result;
  } rows[] = {{PICTURE_KIND_MONO, 1}, {PICTURE_KIND_COLOUR, 1}, {PICTURE_KIND_SCENE, 0}};
  for (const auto& r : rows) {
    calls = {};
    EXPECT_EQ(save(PICTURE_FORMAT_BMP, r.kind), r.result) << r.kind;
    EXPECT_EQ(calls.titles, std::vector<std::string>{title}) << r.kind;
    EXPECT_EQ(calls.ended, std::vector<int>{2}) << r.kind;
  }
  // The checks above are EXPECTs, which do not leave the test, so the saved hooks are put back
  // after a failed check too.
  geo_progress = saved;
}

}  // namespace
