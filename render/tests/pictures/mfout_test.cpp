/*
 * Exports lines as Windows metafiles and checks them in three ways: through the segment lists the
 * exporter leaves in mfout_state, through the bytes of the file, and by importing the file again.
 * In the first fixture replay feeds g_lines to the exporter in place of a display list; in the
 * second a real display list goes through the installed slot. In both, keep collects what
 * wmf_import reads into g_read. The seams and states are globals, so each fixture saves the seams
 * before replacing them, restores them afterwards and clears mfout_state on both sides of a test.
 */
#include "render/pictures/mfout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "geom/model/o_slots.h"
#include "render/displist/dl_view_replay.h"
#include "render/palette/palette.h"
#include "render/pictures/wmf.h"
#include "render/tests/displist/dl_fixture.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace mfout_cases {

struct Line {
  double x0, y0, x1, y1;
  int colour;
};
// Globals, because the seams are plain function pointers and can't carry a fixture with them.
std::vector<Line> g_lines;
std::vector<std::string> g_messages;

// The display list's stand-in: each line after its colour and a style of 3.
void replay(const VIEW_REC*, const VP2_MAP* window, void (*line)(const VP2_MAP*, double, double, double, double),
            void (*colour)(int), void (*style)(int)) {
  // Colour and style come before the line, since they apply to the lines that follow.
  for (const Line& l : g_lines) {
    colour(l.colour);
    style(3);
    line(window, l.x0, l.y0, l.x1, l.y1);
  }
}

struct Segment {
  double x0, y0, x1, y1;
  int colour;
  // Compares the doubles exactly, which works because the tests use whole coordinates; a negated 0
  // still equals 0.
  bool operator==(const Segment&) const = default;
};
std::vector<Segment> g_read;
// Takes the place of the importer's segment sink and drops z; the tests read the segments in file
// order.
int keep(BFS*, void*, const double from[3], const double to[3], int colour) {
  g_read.push_back({from[0], from[1], to[0], to[1], colour});
  return 1;
}

class MetafileOut : public ::testing::Test {
 protected:
  // The refusal test looks up a message text, so the language is loaded once before the tests of
  // this fixture.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    pal_init();
    // The saves must come before the assignments below, or TearDown would put the test's own hooks
    // back.
    saved_msg_ = msg_state;
    saved_msg_seams_ = msg_seams;
    saved_ = mfout_seams;
    saved_wmf_ = wmf_seams;
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    // Without a capture the lambda converts to the plain function pointer the seam holds.
    msg_seams.msg_window_add_line = [](const char* text, int) { g_messages.emplace_back(text); };
    mfout_seams.replay = &replay;
    wmf_seams.import_segment = &keep;
    mfout_state = MFOUT_STATE{};
    g_lines.clear(), g_messages.clear(), g_read.clear();
  }
  void TearDown() override {
    msg_state = saved_msg_;
    msg_seams = saved_msg_seams_;
    mfout_seams = saved_;
    wmf_seams = saved_wmf_;
    mfout_state = MFOUT_STATE{};
  }
  // Exports lines of a 100 x 100 world onto 100 x 100 with merging.
  int export_lines(const std::string& path, int placeable = 0) {
    // World and device have the same size, so coordinates reach the segment lists unscaled and the
    // cases can state them directly.
    const double wmin[2] = {0, 0}, wmax[2] = {100, 100};
    const int o[2] = {0, 0}, c[2] = {100, 100};
    return mfout_export_view(path.c_str(), nullptr, wmin, wmax, o, c, 0, 1, placeable, 0);
  }
  // Gathers the segments that survived merging, marked by state 2. They come out horizontal first,
  // then vertical, then oblique, whatever the drawing order, so expected lists must follow that
  // order.
  std::vector<Segment> kept() const {
    std::vector<Segment> out;
    for (auto* list : {&mfout_state.horizontal, &mfout_state.vertical, &mfout_state.oblique})
      for (const MFOUT_SEGMENT& s : *list)
        if (s.state == 2) out.push_back({s.x0, s.y0, s.x1, s.y1, s.colour});
    return out;
  }
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder dir_{"mfout"};
  MSG_STATE saved_msg_;
  MSG_SEAMS saved_msg_seams_;
  MFOUT_SEAMS saved_;
  WMF_SEAMS saved_wmf_;
};

// Collinear lines join when they overlap or touch: 0 to 10 and 5 to 20 become 0 to 20, while 0 to
// 10 and 11 to 20 stay apart. Direction doesn't matter, so 50 to 10 with 0 to 20 gives 0 to 50.
// Lines of different colours join under the first one's colour unless same_colour is set.
TEST_F(MetafileOut, OverlappingLinesAreMergedOnce) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    bool same_colour;
    std::vector<Segment> kept;
  } cases[] = {
      {"overlap", {{0, 0, 10, 0, 12}, {5, 0, 20, 0, 12}}, false, {{0, 0, 20, 0, 12}}},
      {"gap", {{0, 0, 10, 0, 12}, {11, 0, 20, 0, 12}}, false, {{0, 0, 10, 0, 12}, {11, 0, 20, 0, 12}}},
      {"touching", {{0, 5, 10, 5, 12}, {10, 5, 20, 5, 12}}, false, {{0, 5, 20, 5, 12}}},
      {"drawn twice, once reversed", {{3, 3, 40, 80, 12}, {40, 80, 3, 3, 12}}, false, {{3, 3, 40, 80, 12}}},
      {"vertical", {{7, 50, 7, 10, 12}, {7, 0, 7, 20, 12}}, false, {{7, 0, 7, 50, 12}}},
      {"colours apart", {{0, 0, 10, 0, 12}, {5, 0, 20, 0, 9}}, true, {{0, 0, 10, 0, 12}, {5, 0, 20, 0, 9}}},
      {"colours merged", {{0, 0, 10, 0, 12}, {5, 0, 20, 0, 9}}, false, {{0, 0, 20, 0, 12}}},
  };
  for (const auto& c : cases) {
    // The segment lists are not cleared between cases here, so the expected lists also require
    // each export to start afresh.
    g_lines = c.lines;
    mfout_state.same_colour = c.same_colour;
    ASSERT_EQ(export_lines(dir_.str() + "m.wmf"), 1) << c.what;
    EXPECT_EQ(kept(), c.kept) << c.what;
  }
}

TEST_F(MetafileOut, WrittenFilesReadBackWithTheSameSegments) {
  g_lines = {{0, 0, 10, 0, 12}, {5, 0, 20, 0, 12}, {30, 30, 60, 90, 9}};
  const std::string path = dir_.str() + "back.wmf";
  ASSERT_EQ(export_lines(path, 1), 1);
  // Three lines went in and two come back, as the first two were merged before writing.
  ASSERT_EQ(wmf_import(path.c_str(), nullptr, nullptr, nullptr), 2);
  // y counted from the picture's bottom, x negated by the import
  const std::vector<Segment> expected = {{0, 100, -20, 100, pal_nearest_index_240(pal_rgb_of_index(12))},
                                         {-30, 70, -60, 10, pal_nearest_index_240(pal_rgb_of_index(9))}};
  // For a height of 100, (30, 30) to (60, 90) returns as (-30, 70) to (-60, 10). Colours pass
  // through RGB, so the expected index is the nearest match and not the original number.
  EXPECT_EQ(g_read, expected);
  // A negative status is taken to mean that the converter couldn't be run; the test then ends
  // here, with its earlier checks still counting.
  if (ordel_test::run_program("/usr/bin/wmf2svg", {"--version"}, {}).status < 0) return;
  const auto run = ordel_test::run_program("/usr/bin/wmf2svg", {"-o", dir_.str() + "back.svg", path}, {});
  ASSERT_EQ(run.status, 0) << run.output << ordel_test::file_bytes(path).size();
  EXPECT_NE(ordel_test::file_bytes(dir_.str() + "back.svg").find("<svg"), std::string::npos);
}

TEST_F(MetafileOut, PensFollowThePictureSizeAndThePlaceableBoxIsInInches) {
  g_lines = {{0, 0, 2000, 1000, 12}};
  const double wmin[2] = {0, 0}, wmax[2] = {2000, 1000};
  const int o[2] = {0, 0}, c[2] = {2000, 1000};
  const std::string path = dir_.str() + "big.wmf";
  ASSERT_EQ(mfout_export_view(path.c_str(), nullptr, wmin, wmax, o, c, 0, 0, 1, 0), 1);
  // A picture 2000 wide gives a pen factor of about 0.673.
  EXPECT_DOUBLE_EQ(mfout_state.width_scale, 2000 / 2970.0);
  const std::string b = ordel_test::file_bytes(path);
  // A placeable header of 22 bytes comes before the metafile's own 18.
  ASSERT_GT(b.size(), 22u + 18);
  // The casts to unsigned keep bytes above 0x7F from being sign-extended where char is signed.
  const auto u16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8); };
  EXPECT_EQ(u16(0) | u16(2) << 16, static_cast<int>(0x9AC6CDD7));
  // Left, top, right, bottom and units per inch: 1000 / 1270 makes the picture about 0.79 inch
  // wide.
  EXPECT_EQ(std::vector<int>({u16(6), u16(8), u16(10), u16(12), u16(14)}), (std::vector<int>{0, 0, 1000, 500, 1270}));
  // The checksum is the XOR of the ten words before it.
  int check = 0;
  for (std::size_t i = 0; i < 20; i += 2) check ^= u16(i);
  EXPECT_EQ(u16(20), check);
  // the pens made: the colour's first (width code 2), then width code 3: 3 x 2000 / 2970 = 2
  std::vector<int> widths;
  // Steps from record to record: a record starts with its length in words as 32 bits, then its
  // function number. Function 762 creates a pen, whose width is at byte 8 after the style.
  for (std::size_t at = 22 + 18; at + 6 <= b.size();) {
    const int words = u16(at) | u16(at + 2) << 16;
    if (u16(at + 4) == 762) widths.push_back(u16(at + 8));
    // A record header alone takes 3 words; a smaller length would stall the walk or land inside
    // the same record.
    if (words < 3) break;
    at += static_cast<std::size_t>(words) * 2;
  }
  // Code 2 gives 2 x 2000 / 2970 = 1.35, hence 1, and code 3 gives 2.02, hence 2.
  EXPECT_EQ(widths, (std::vector<int>{1, 2}));
}

TEST_F(MetafileOut, DevicesBeyondTheMetafileRangeAreRefused) {
  const double wmin[2] = {0, 0}, wmax[2] = {100, 100};
  // Metafile coordinates are signed 16-bit numbers, so 40000 is past the limit of 32767 while
  // 30000 would fit.
  const int o[2] = {0, 0}, c[2] = {40000, 30000};
  const std::string path = dir_.str() + "no.wmf";
  EXPECT_EQ(mfout_export_view(path.c_str(), nullptr, wmin, wmax, o, c, 0, 1, 0, 0), 0);
  // A refusal must leave no file behind.
  EXPECT_EQ(file_size_of_name(path.c_str()), -1);
  std::string told;
  // Joins both channels, as the test accepts the text in the message window or in a box.
  for (const auto& m : g_messages) told += m;
  for (const auto& box : boxes_.shown()) told += box.text;
  EXPECT_NE(told.find(txt_load(5175)), std::string::npos) << told;
}

// The installed export: view 1's own display list replayed through the
// metafile slot, its window the slot's corners.
class MetafileOfAView : public dl_test::DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    pal_init();
    saved_ = mfout_seams;
    saved_wmf_ = wmf_seams;
    wmf_seams.import_segment = &keep;
    mfout_state = MFOUT_STATE{};
    g_read.clear();
    // Installed after the seams were saved, so TearDown can undo whatever this puts into them; the
    // slot itself is set back to nullptr there.
    mfout_install();
  }
  void TearDown() override {
    slot_set_export_metafile(nullptr);
    mfout_seams = saved_;
    wmf_seams = saved_wmf_;
    mfout_state = MFOUT_STATE{};
    DisplistTest::TearDown();
  }
  ordel_test::TempFolder dir_{"mfview"};
  MFOUT_SEAMS saved_;
  WMF_SEAMS saved_wmf_;
};

TEST_F(MetafileOfAView, TheViewsListIsWrittenThroughTheSlot) {
  BSTREAM& s = list(1);
  header(s, object(12), 12);
  segment(s, 0, 0, 10, 0);
  segment(s, 5, 0, 20, 0);  // overlaps the first: merged
  header(s, object(9), 9);
  segment(s, 30, 30, 60, 90);
  segment(s, 150, 0, 160, 0);  // outside the window
  end(s);
  const double lo[2] = {0, 0}, hi[2] = {100, 100};
  const std::string path = dir_.str() + "v.wmf";
  // Returns the segments read back from a fresh export. It uses EXPECT because ASSERT can't be
  // used in a function that returns a value.
  const auto bytes_of = [&](int merge) {
    g_read.clear();
    EXPECT_EQ(slot_export_metafile(6, path.c_str(), 1, lo, hi, nullptr, nullptr, 0, merge, nullptr), 1);
    EXPECT_GT(wmf_import(path.c_str(), nullptr, nullptr, nullptr), 0);
    return g_read;
  };
  const int c12 = pal_nearest_index_240(pal_rgb_of_index(12)), c9 = pal_nearest_index_240(pal_rgb_of_index(9));
  // 100 x 100 device pixels; y from the picture's bottom, x negated by the import
  EXPECT_EQ(bytes_of(1), (std::vector<Segment>{{0, 100, -20, 100, c12}, {-30, 70, -60, 10, c9}}));
  // Without merging the overlap stays as two segments; the line from x = 150 is in neither result,
  // being outside the window.
  EXPECT_EQ(bytes_of(0), (std::vector<Segment>{{0, 100, -10, 100, c12}, {-5, 100, -20, 100, c12}, {-30, 70, -60, 10, c9}}));
  EXPECT_EQ(dl_replay_hooks.line, nullptr);  // the replay's hooks put back
  // Only the metafile kind is written here.
  EXPECT_EQ(slot_export_metafile(3, path.c_str(), 1, lo, hi, nullptr, nullptr, 0, 0, nullptr), 0);
}

// The layer is looked up at the top of the owner chain: with 4 outside and 9 inside the result is
// 4. An outer LAYER_NONE gives 0 and does not fall back to the inner 9.
TEST_F(MetafileOfAView, TheExportLayerIsTheTopmostOwnersLayer) {
  ENT_HEADER* outer = object();
  ENT_HEADER* inner = object();
  inner->owner = outer;
  const struct {
    std::uint8_t outer_layer, inner_layer;
    int expected;
  } cases[] = {{4, 9, 4}, {LAYER_NONE, 9, 0}, {0, LAYER_NONE, 0}};
  for (const auto& c : cases) {
    outer->layer = c.outer_layer, inner->layer = c.inner_layer;
    // A value none of the cases expects, so a result of 0 must have been written by the call.
    draw_export_state.layer = 77;
    export_set_layer_of(inner);
    EXPECT_EQ(draw_export_state.layer, c.expected) << int(c.outer_layer);
  }
  // The fixture's own TearDown doesn't reset draw_export_state, so the test does it and unlinks
  // the two objects.
  inner->owner = nullptr;
  draw_export_state = DRAW_EXPORT_STATE{};
}

}  // namespace mfout_cases
