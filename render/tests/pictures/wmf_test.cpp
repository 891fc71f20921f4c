/*
 * Builds small Windows metafiles in memory, writes them to a temporary folder and checks how they
 * are opened, played onto a raster surface, previewed and imported as line segments. Meta collects
 * records and wraps them in a plain or a placeable header, and the fixture's write turns the
 * result into a path. A test that plays a file calls wmf_open on it first, then wmf_play, and
 * reads pixels from the surface or flags from the shared wmf_state. Damaged files are judged by
 * the message boxes they raise, and one test lets an outside converter read what Meta writes.
 */
#include "render/pictures/wmf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "platform/ui/raster.h"
#include "render/palette/palette.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace wmf_cases {

using Bytes = std::vector<std::uint8_t>;

// A metafile written record by record.
struct Meta {
  Bytes records;
  // A record's size counts 16-bit words, including two for the size itself and one for the
  // function, so two parameters give 5. Parameters go out in the order given, which for points is
  // y before x. Returning *this allows chained calls.
  Meta& rec(int function, std::vector<int> params) {
    put32(records, 3 + static_cast<std::uint32_t>(params.size()));
    put16(records, function);
    for (int p : params) put16(records, p);
    return *this;
  }
  // Keeps the low 16 bits, low byte first, so a negative value is stored in two's complement: -50
  // becomes 0xCE, 0xFF.
  static void put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  static void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<int>(v & 0xFFFF)), put16(b, static_cast<int>(v >> 16));
  }
  // The plain file: its 18-byte header, the records and the end record.
  Bytes plain() const {
    Bytes body = records;
    // The end record has no parameters, so its size is the bare 3 words, and its function is 0.
    put32(body, 3), put16(body, 0);
    Bytes b;
    put16(b, 1), put16(b, 9), put16(b, 0x300);
    // The file size is also given in words and covers the 18 header bytes. The object count of 4
    // and largest record of 8 on the next line are fixed and not worked out from the records.
    put32(b, static_cast<std::uint32_t>((18 + body.size()) / 2));
    put16(b, 4), put32(b, 8), put16(b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
  }
  // With the placeable header of box (left, top, right, bottom).
  Bytes placeable(int left, int top, int right, int bottom, int inch = 1440) const {
    Bytes b;
    put32(b, 0x9AC6CDD7), put16(b, 0);
    put16(b, left), put16(b, top), put16(b, right), put16(b, bottom), put16(b, inch);
    put32(b, 0);
    // The checksum is the XOR of the ten words before it, so it can only be computed once those 20
    // bytes are in place.
    int check = 0;
    for (std::size_t i = 0; i < 20; i += 2) check ^= b[i] | b[i + 1] << 8;
    put16(b, check);
    const Bytes p = plain();
    b.insert(b.end(), p.begin(), p.end());
    return b;
  }
};

class Wmf : public ::testing::Test {
 protected:
  // The language texts are needed because several tests compare boxes and windows with txt_load.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    pal_init();
    saved_seams_ = wmf_seams;
    saved_msg_ = msg_state;
    msg_state.msg_mute = 0;
    // Opening and playing leave their results in this global, so each test starts from a fresh one
    // and TearDown clears it again.
    wmf_state = WMF_STATE{};
  }
  void TearDown() override {
    msg_state = saved_msg_;
    wmf_seams = saved_seams_;
    wmf_state = WMF_STATE{};
  }
  // Returns the full path for the calls under test. Writing the same name again replaces the
  // earlier file, which the loops make use of.
  std::string write(const char* name, const Bytes& b) {
    const std::string p = dir_.str() + name;
    EXPECT_EQ(file_write_whole(p.c_str(), b.data(), static_cast<std::int32_t>(b.size())),
              static_cast<std::int32_t>(b.size()));
    return p;
  }
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder dir_{"wmf"};
  WMF_SEAMS saved_seams_;
  MSG_STATE saved_msg_;
};

// A red pen and a line across the middle of a 100 x 100 window.
Meta red_line() {
  Meta m;
  // The pen's colour is split into a low and a high word, so 0x00FF, 0 is pure red. The line runs
  // from (0, 50) to (99, 50).
  m.rec(523, {0, 0}).rec(524, {100, 100}).rec(762, {0, 0, 0, 0x00FF, 0}).rec(301, {0});
  m.rec(532, {50, 0}).rec(531, {50, 99});
  return m;
}

// Counts exact matches only, so a blended pixel would count for neither colour.
int count(const plat::RasterSurface& s, std::uint32_t colour) {
  std::vector<std::uint32_t> px;
  s.read_pixels(px);
  return static_cast<int>(std::count(px.begin(), px.end(), colour));
}

TEST_F(Wmf, APlaceableBoxOfNoSizeIsShownWithTheLargestExtent) {
  Meta m;
  m.rec(532, {0, 0}).rec(531, {31999, 31999});
  // The right and bottom edges lie before the left and top, so the box gives no usable extent and
  // 31999 has to take its place on both axes.
  const std::string p = write("box.wmf", m.placeable(10, 20, 0, 0));
  ASSERT_EQ(wmf_open(p.c_str()), 1);
  EXPECT_TRUE(wmf_state.placeable);
  plat::RasterSurface s(50, 50, 0xFFFFFF);
  const plat::UiRect rect{0, 0, 50, 50};
  ASSERT_EQ(wmf_play(&rect, &s, p.c_str()), 1);
  EXPECT_EQ(wmf_state.window_ext_x, 31999);
  EXPECT_EQ(wmf_state.window_ext_y, 31999);
  EXPECT_EQ(s.pixel(49, 49), 0u);  // the diagonal reaches the far corner
}

// The words of bytes (little-endian pairs) for a record's parameters.
std::vector<int> words_of(const Bytes& b) {
  std::vector<int> w;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) w.push_back(b[i] | b[i + 1] << 8);
  return w;
}

TEST_F(Wmf, EllipsesPiesTextAndBitmapsAreDrawn) {
  constexpr std::uint32_t kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
  Meta m;
  m.rec(523, {0, 0}).rec(524, {100, 100});
  // Objects are numbered in the order they are made, so the brush is 0 and the pen after it is 1.
  m.rec(764, {0, 0x0000, 0x00FF, 0}).rec(301, {0});  // a blue brush
  m.rec(762, {5, 0, 0, 0, 0}).rec(301, {1});         // the null pen
  // Boxes are given as bottom, right, top, left. With the null pen there is no outline, so the
  // fill colour alone shows.
  m.rec(1048, {40, 40, 0, 0});                       // a disc in (0, 0)-(40, 40)
  // The first four words are the end ray through (70, 0) and the start ray through (90, 20). Seen
  // from the centre (70, 20), the counterclockwise sweep between them covers the top-right
  // quarter.
  m.rec(2074, {0, 70, 20, 90, 40, 90, 0, 50});       // the top-right quarter of (50, 0)-(90, 40)
  // A 2 x 2 red bitmap stretched over (0, 60)-(20, 80).
  Bytes dib;
  for (std::uint32_t v : {40u, 2u, 2u}) Meta::put32(dib, v);
  Meta::put16(dib, 1), Meta::put16(dib, 24);
  for (std::uint32_t v : {0u, 16u, 0u, 0u, 0u, 0u}) Meta::put32(dib, v);
  // Pixels are stored blue, green, red. Two of them take 6 bytes and are padded to 8, since bitmap
  // rows end on a multiple of 4; two rows make the 16 bytes given in the header.
  for (int row = 0; row < 2; ++row) dib.insert(dib.end(), {0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
  // The raster operation 0x00CC0020 comes low word first. Then follow the colour usage, the source
  // height, width, y and x, and the target in the same order: 20 by 20 at y 60, x 0.
  std::vector<int> stretch = {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 60, 0};
  const std::vector<int> bits = words_of(dib);
  stretch.insert(stretch.end(), bits.begin(), bits.end());
  m.rec(3907, stretch);
  // Text on an opaque green background.
  m.rec(513, {0xFF00, 0}).rec(258, {2}).rec(2610, {60, 50, 2, 0, 'W' | 'W' << 8});
  const std::string p = write("shapes.wmf", m.plain());
  ASSERT_EQ(wmf_open(p.c_str()), 1);
  plat::RasterSurface s(100, 100, kWhite);
  const plat::UiRect rect{0, 0, 100, 100};
  ASSERT_EQ(wmf_play(&rect, &s, p.c_str()), 1);
  EXPECT_FALSE(wmf_state.skipped);
  // Each shape is sampled inside and just outside: (2, 2) is in the disc's box but beyond its
  // curve, and (60, 30) and (80, 30) lie in quarters the pie leaves out.
  const struct {
    int x, y;
    std::uint32_t colour;
  } expected[] = {{20, 20, kBlue},  {2, 2, kWhite},  {38, 20, kBlue}, {80, 12, kBlue},
                  {60, 30, kWhite}, {80, 30, kWhite}, {10, 70, kRed}, {25, 70, kWhite}};
  for (const auto& e : expected) EXPECT_EQ(s.pixel(e.x, e.y), e.colour) << e.x << "," << e.y;
  EXPECT_GT(count(s, kGreen), 0);
  // A bitmap record whose sizes point past it is passed over.
  Meta bad;
  bad.rec(523, {0, 0}).rec(524, {100, 100});
  // Keeps the 11 parameter words and the 20 words of bitmap header, so the header still promises
  // 16 pixel bytes that the record does not hold.
  std::vector<int> short_stretch(stretch.begin(), stretch.begin() + 11 + 20);
  bad.rec(3907, short_stretch);
  const std::string q = write("short.wmf", bad.plain());
  ASSERT_EQ(wmf_open(q.c_str()), 1);
  plat::RasterSurface t(100, 100, kWhite);
  ASSERT_EQ(wmf_play(&rect, &t, q.c_str()), 1);
  EXPECT_EQ(count(t, kWhite), 100 * 100);
}

// Texts in the font made and selected: its height mapped like y, weight,
// escapement about the reference point; a record cut short reads no further.
TEST_F(Wmf, TextsTakeTheSelectedFont) {
  // The 200 by 200 window is played onto 100 by 100 pixels, so a height of -50 becomes 25 pixels
  // and the point (100, 160) becomes (50, 80). The escapement is in tenths of a degree, so 900
  // turns the text upward. The short row has only its height, and its ink is narrower than the
  // bold one's.
  const struct {
    const char* what;
    std::vector<int> font;  // CreateFontIndirect's words
    int align, x, y;
    plat::UiRect ink;       // the text's pixels, right and bottom inside
  } rows[] = {
      {"bold", {-50, 0, 0, 0, 700, 0, 0, 0, 0, 'L' | 'i' << 8, 0}, 0, 20, 20, {12, 17, 29, 41}},
      {"turned", {0, 0, 900, 900, 400}, 24, 100, 160, {40, 73, 49, 78}},
      {"short", {-50}, 0, 20, 20, {12, 17, 27, 41}},
  };
  for (const auto& r : rows) {
    Meta m;
    m.rec(523, {0, 0}).rec(524, {200, 200}).rec(302, {r.align});
    m.rec(763, r.font).rec(301, {0}).rec(1313, {1, 'W', r.y, r.x});
    const std::string p = write("font.wmf", m.plain());
    ASSERT_EQ(wmf_open(p.c_str()), 1);
    plat::RasterSurface s(100, 100, 0xFFFFFF);
    const plat::UiRect rect{0, 0, 100, 100};
    ASSERT_EQ(wmf_play(&rect, &s, p.c_str()), 1);
    // Starts inside out, so the first black pixel sets all four sides. If no text were drawn, the
    // box would stay that way and the comparisons would fail.
    plat::UiRect box{100, 100, -1, -1};
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (s.pixel(x, y) == 0)
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    EXPECT_EQ(box.left, r.ink.left) << r.what;
    EXPECT_EQ(box.top, r.ink.top) << r.what;
    EXPECT_EQ(box.right, r.ink.right) << r.what;
    EXPECT_EQ(box.bottom, r.ink.bottom) << r.what;
    int cx = 0, cy = 0;
    s.text_extent("W", 1, &cx, &cy);
    EXPECT_EQ(cy, 16) << r.what << ": the surface's own font after the play";
  }
}

// A drawing's frame on the window's right and bottom edges maps onto the
// rectangle's right and bottom: it is drawn there, and nothing past it.
TEST_F(Wmf, LinesOnTheRightAndBottomEdgesAreDrawn) {
  for (bool placeable : {false, true}) {
    Meta m;
    // A plain file has to state its window in records, while a placeable one takes it from the
    // header's box.
    if (!placeable) m.rec(523, {0, 0}).rec(524, {100, 100});
    m.rec(762, {0, 0, 0, 0x00FF, 0}).rec(301, {0});
    m.rec(532, {0, 100}).rec(531, {100, 100});  // the right edge (y, x words)
    m.rec(532, {100, 0}).rec(531, {100, 100});  // the bottom edge
    const std::string p = write("edges.wmf", placeable ? m.placeable(0, 0, 100, 100) : m.plain());
    ASSERT_EQ(wmf_open(p.c_str()), 1);
    plat::RasterSurface s(80, 80, 0xFFFFFF);
    // The surface reaches beyond the rectangle, so the total count below would also catch red
    // pixels drawn outside it. Window 0 to 100 maps onto 10 to 60, which is 51 pixels with both
    // ends.
    const plat::UiRect rect{10, 10, 60, 60};
    ASSERT_EQ(wmf_play(&rect, &s, p.c_str()), 1);
    int right = 0, bottom = 0;
    for (int k = 10; k <= 60; ++k) {
      right += s.pixel(60, k) == 0x0000FF ? 1 : 0;
      bottom += s.pixel(k, 60) == 0x0000FF ? 1 : 0;
    }
    EXPECT_EQ(right, 51) << placeable;
    EXPECT_EQ(bottom, 51) << placeable;
    EXPECT_EQ(count(s, 0x0000FF), 101) << placeable;  // the corner shared
  }
}

TEST_F(Wmf, RecordsOutsideTheListAreSkippedAndTheRestDrawn) {
  // Only the addresses of these two are used, as handles for the preview and info windows.
  int preview = 0, info = 0;
  for (bool placeable : {false, true}) {
    Meta m = red_line();
    m.rec(329, {1, 2, 3});  // not in the list
    m.rec(532, {0, 20}).rec(531, {99, 20});
    const std::string p = write("skip.wmf", placeable ? m.placeable(0, 0, 100, 100) : m.plain());
    plat::RasterSurface s(100, 100, 0xFFFFFF);
    const plat::UiRect rect{0, 0, 100, 100};
    EXPECT_EQ(wmf_file_draw(38, p.c_str(), &s, &rect, 0), 1);
    EXPECT_TRUE(wmf_state.skipped);
    // Each line covers 100 pixels with both ends, and they cross at (20, 50).
    EXPECT_EQ(count(s, 0x0000FF), 199) << placeable;  // both lines (one pixel shared), after the skipped record too
    EXPECT_EQ(wmf_file_preview(&preview, &info, nullptr, 38, p.c_str(), 1, 0), 1);
    EXPECT_EQ(plat::ui().window_text(&info), txt_load(placeable ? 4268 : 4270));
  }
  const std::string clean = write("clean.wmf", red_line().plain());
  EXPECT_EQ(wmf_file_preview(&preview, &info, nullptr, 38, clean.c_str(), 1, 0), 1);
  EXPECT_EQ(plat::ui().window_text(&info), txt_load(4269));
}

TEST_F(Wmf, ForeignAndShortFilesAreToldAndNeverReadPast) {
  Bytes not_meta = red_line().plain();
  // The first word, the file type, becomes 7 where plain writes 1. Such a file still opens, but a
  // box is shown.
  not_meta[0] = 7;
  Bytes overlong = red_line().plain();
  // Bytes 18 to 20 belong to the first record's size, which becomes 0xFFFFFF words. Playing must
  // stop there without an error and leave the surface white.
  overlong[18] = 0xFF, overlong[19] = 0xFF, overlong[20] = 0xFF;  // a record far larger than the file
  Bytes cut = red_line().placeable(0, 0, 10, 10);
  cut.resize(12);
  const struct {
    const char* what;
    Bytes bytes;
    int open, box;
  } cases[] = {{"two bytes", {1, 0}, 0, 4271},
               {"no metafile", not_meta, 1, 4273},
               {"placeable cut", cut, 0, 4274}};
  for (const auto& c : cases) {
    const std::string p = write("bad.wmf", c.bytes);
    const std::size_t before = boxes_.shown().size();
    EXPECT_EQ(wmf_open(p.c_str()), c.open) << c.what;
    // Exactly one box per file is expected, counted from before the call because boxes_ keeps the
    // earlier ones.
    ASSERT_EQ(boxes_.shown().size(), before + 1) << c.what << ": " << (before ? boxes_.shown().back().text : "");
    EXPECT_NE(boxes_.shown().back().text.find(txt_load(c.box)), std::string::npos) << c.what;
  }
  const std::string p = write("long.wmf", overlong);
  ASSERT_EQ(wmf_open(p.c_str()), 1);
  plat::RasterSurface s(10, 10, 0xFFFFFF);
  const plat::UiRect rect{0, 0, 10, 10};
  EXPECT_EQ(wmf_play(&rect, &s, p.c_str()), 1);
  EXPECT_EQ(count(s, 0xFFFFFF), 100);
}

struct Segment {
  double from[3], to[3];
  int colour;
};
std::vector<Segment> g_segments;
// The points arrive as pointers, so their coordinates are copied into the segment before the call
// returns.
int keep_segment(BFS*, void*, const double from[3], const double to[3], int colour) {
  g_segments.push_back({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, colour});
  return 1;
}

TEST_F(Wmf, ImportTakesLinesOnly) {
  wmf_seams.import_segment = &keep_segment;
  g_segments.clear();
  Meta shapes;
  // A rectangle and a polyline of three points have straight edges too, but import takes neither
  // and returns 0 when it found no segment.
  shapes.rec(1051, {10, 10, 0, 0}).rec(805, {3, 0, 0, 5, 5, 9, 0});
  EXPECT_EQ(wmf_import(write("shapes.wmf", shapes.plain()).c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(g_segments.empty());
  Meta lines;
  lines.rec(532, {5, 3}).rec(531, {7, 4});
  EXPECT_EQ(wmf_import(write("lines.wmf", lines.plain()).c_str(), nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(g_segments.size(), 1u);
  const Segment& s = g_segments[0];
  // Import negates x and keeps y, with z at 0: the move to (3, 5) arrives as (-3, 5, 0). With no
  // pen selected the colour is 15.
  EXPECT_EQ(std::vector<double>(s.from, s.from + 3), (std::vector<double>{-3, 5, 0}));
  EXPECT_EQ(std::vector<double>(s.to, s.to + 3), (std::vector<double>{-4, 7, 0}));
  EXPECT_EQ(s.colour, 15);
  // a pen's colour becomes the nearest palette index
  g_segments.clear();
  EXPECT_EQ(wmf_import(write("red.wmf", red_line().plain()).c_str(), nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(g_segments.size(), 1u);
  EXPECT_EQ(g_segments[0].colour, pal_nearest_index_240(0x0000FF));
  EXPECT_EQ(pal_rgb_of_index(g_segments[0].colour), 0x0000FFu);
  // Without a receiver for the segments, the same file that has just returned 1 must return 0.
  wmf_seams.import_segment = nullptr;
  EXPECT_EQ(wmf_import(write("red.wmf", red_line().plain()).c_str(), nullptr, nullptr, nullptr), 0);
}

TEST_F(Wmf, LibwmfReadsOurTestFiles) {
  ORDEL_REQUIRE_ORACLE(ordel_test::run_program("/usr/bin/wmf2svg", {"--version"}, {}).status >= 0) << "no wmf2svg";
  const std::string p = write("line.wmf", red_line().placeable(0, 0, 100, 100));
  const auto run = ordel_test::run_program("/usr/bin/wmf2svg", {"-o", dir_.str() + "line.svg", p}, {});
  ASSERT_EQ(run.status, 0) << run.output;
  // The converter may express the line as any of these three SVG elements, so one of them is
  // enough.
  EXPECT_TRUE(ordel_test::file_bytes(dir_.str() + "line.svg").find("<line") != std::string::npos ||
              ordel_test::file_bytes(dir_.str() + "line.svg").find("<path") != std::string::npos ||
              ordel_test::file_bytes(dir_.str() + "line.svg").find("<polyline") != std::string::npos);
}

}  // namespace wmf_cases
