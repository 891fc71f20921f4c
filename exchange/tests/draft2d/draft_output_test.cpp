/*
 * Runs the 2D export driver over small hand-made display lists and reads its output back byte by
 * byte. A test writes object headers and segments into a view's list, export_to closes the list
 * and calls draft_output_run with a format code, a window and an output size, and the checks then
 * parse the file or, for scene output, walk the scene selection. Options come from the global
 * draft_options, which the fixture resets before a test and restores after it. A second fixture
 * puts paths in the scene, so that exact runs can find the curves behind the drawn pieces.
 */
#include "exchange/draft2d/draft_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/txt.h"
#include "core/tests/capture.h"
#include "core/text/resfield.h"
#include "exchange/import/dxf_import.h"
#include "exchange/import/import_install.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_slots.h"
#include "geom/model/o_types.h"
#include "render/displist/dl_view_replay.h"
#include "render/palette/palette.h"
#include "render/pictures/mfout.h"
#include "render/pictures/wmf.h"
#include "render/tests/displist/dl_fixture.h"
#include "render/views/view_image.h"
#include "scene/frameobj/frame_items.h"
#include "scene/layers/layers.h"
#include "scene/import/dxf_common.h"
#include "scene/import/frg/frg.h"
#include "testing/temp_folder.h"

namespace draft_cases {

// Little-endian, built from the highest byte down. The cast to an unsigned byte matters where char
// is signed: a byte such as 0xCD would otherwise spread its sign over the upper bits.
std::uint32_t u32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}
int u16(const std::string& b, std::size_t at) { return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8; }
std::int16_t i16(const std::string& b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }
float f32(const std::string& b, std::size_t at) {
  const std::uint32_t v = u32(b, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Metafile records after the 18-byte header: function and parameters.
struct Record {
  int function;
  std::vector<int> params;
};
// A record's size counts 16-bit words and includes its own three-word head, so a size of 5 means
// two parameters at bytes 6 and 8 and the next record at byte 10. A size below 3 ends the walk,
// since a size of 0 would never move it forward.
std::vector<Record> records_of(const std::string& wmf) {
  std::vector<Record> out;
  for (std::size_t at = 18; at + 6 <= wmf.size();) {
    const std::uint32_t size = u32(wmf, at);
    Record r{u16(wmf, at + 4), {}};
    for (std::uint32_t i = 3; i < size; ++i) r.params.push_back(i16(wmf, at + 2 * i));
    out.push_back(r);
    if (size < 3) break;
    at += size * 2;
  }
  return out;
}

// Besides lending its helpers, the fixture checks after each test that the run gave the display
// list replay its own hooks back. A driver that left its hooks in place would catch the next
// replay of any view.
class DraftOutput : public dl_test::DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    pal_init();
    options_ = draft_options;
    draft_options = DRAFT_OPTIONS{};
    hooks_ = dl_replay_hooks;
  }
  void TearDown() override {
    EXPECT_EQ(dl_replay_hooks.line, hooks_.line) << "the replay's hooks put back";
    EXPECT_EQ(dl_replay_hooks.curve, nullptr);
    draft_options = options_;
    DisplistTest::TearDown();
  }
  // Segments of one object of the colour in view 0's list.
  void draw(std::uint8_t colour, const std::vector<std::array<float, 4>>& segments) {
    BSTREAM& s = list(0);
    header(s, object(colour), colour);
    for (const auto& g : segments) segment(s, g[0], g[1], g[2], g[3]);
  }
  // The list has to be closed before the run replays it, which is why tests that call
  // draft_output_run directly close theirs by hand. The window starts at (0, 0), and with the
  // default sizes one window unit is one output unit.
  int export_to(int code, const std::string& name, double x1 = 100, double y1 = 100, double sx = 100, double sy = 100,
                int mono = 0, int exact = 0) {
    end(list(0));
    const double c1[2] = {0, 0}, c2[2] = {x1, y1}, o[2] = {0, 0}, sz[2] = {sx, sy};
    return draft_output_run(code, path(name).c_str(), &views_state.view_array[0], c1, c2, o, sz, mono, exact);
  }
  std::string path(const std::string& name) const { return dir_.str() + name; }
  std::string bytes(const std::string& name) const { return ordel_test::file_bytes(path(name)); }
  ordel_test::TempFolder dir_{"draft2d"};
  DRAFT_OPTIONS options_;
  DL_REPLAY_HOOKS hooks_;
};

const std::string kBegin = kPlotBegin, kFinish = kPlotFinish;

TEST_F(DraftOutput, PlotterFilesHoldTheStringsAndPenMoves) {
  // An empty view: the two strings only.
  ASSERT_EQ(export_to(DRAFT_PLOT, "empty.plt"), 1);
  EXPECT_EQ(kBegin.size(), 46u);
  EXPECT_EQ(kFinish.size(), 13u);
  EXPECT_EQ(bytes("empty.plt"), kBegin + kFinish);
  // Two segments end to start: one pen-up move; one outside the window is counted and dropped.
  draw(3, {{10, 10, 50, 10}, {50, 10, 50, 60}, {200, 200, 300, 300}});
  ASSERT_EQ(export_to(DRAFT_PLOT, "two.plt", 100, 100, 100, 100), 1);
  // The count covers segments met, not segments written: the third lies outside the 100 by 100
  // window and is still counted.
  EXPECT_EQ(draft_run.count, 3);
  const std::string body = bytes("two.plt").substr(kBegin.size());
  // Pens are numbered from 1, so colour 3 selects pen 4.
  EXPECT_EQ(body.substr(0, 4), "SP4;");
  std::size_t pu = 0, pd = 0;
  // Moves to 0,0 are skipped, which leaves those that go to the start of a segment. The second
  // segment begins at (50, 10), where the pen already stands, so one move serves two draws.
  for (std::size_t at = 0; (at = body.find("P", at)) != std::string::npos; ++at)
    pu += body.compare(at, 2, "PU") == 0 && body.compare(at, 5, "PU0,0") != 0, pd += body.compare(at, 2, "PD") == 0;
  EXPECT_EQ(pu, 1u);
  EXPECT_EQ(pd, 2u);
}

TEST_F(DraftOutput, MonochromeWritesColourZeroEverywhere) {
  draw(5, {{10, 10, 50, 10}});
  draw(9, {{10, 20, 50, 20}});
  ASSERT_EQ(export_to(DRAFT_PLOT, "m.plt", 100, 100, 100, 100, 1), 1);
  const std::string body = bytes("m.plt").substr(kBegin.size());
  // Monochrome turns both colours into 0 and so into pen 1. Without it, colours 5 and 9 would have
  // selected pens 6 and 10, and neither may appear.
  EXPECT_NE(body.find("SP1;"), std::string::npos);
  EXPECT_EQ(body.find("SP6;"), std::string::npos);
  EXPECT_EQ(body.find("SP10;"), std::string::npos);
}

TEST_F(DraftOutput, AWindowOfZeroWidthIsToldAndLeavesNoFile) {
  for (int code : {DRAFT_PLOT, DRAFT_DXF, DRAFT_PICTURE, DRAFT_METAFILE, DRAFT_BITMAP}) {
    lines().clear();
    // Both corners have x = 5, so no scale can be worked out from the window. The run has to
    // refuse with text 5175 before it leaves a file behind.
    const double c1[2] = {5, 0}, c2[2] = {5, 100}, o[2] = {0, 0}, sz[2] = {100, 100};
    const std::string p = path("zero." + std::to_string(code));
    EXPECT_EQ(draft_output_run(code, p.c_str(), &views_state.view_array[0], c1, c2, o, sz, 0, 0), 0) << code;
    EXPECT_FALSE(std::filesystem::exists(p)) << code;
    ASSERT_FALSE(lines().empty()) << code;
    EXPECT_NE(lines().back().find(txt_load(5175)), std::string::npos) << code;
  }
  EXPECT_EQ(draft_output_run(4, path("x").c_str(), &views_state.view_array[0], nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
  // A metafile or bitmap that never began leaves a file of that name alone.
  for (const char* name : {"keep.wmf", "keep.bmp"}) {
    // The temporary stream is closed at the end of this statement, so the old text is on disk
    // before the run starts. Finding it unchanged afterwards shows that a refused run neither
    // truncates nor deletes the file.
    std::ofstream(path(name)) << "old";
    const double c1[2] = {5, 0}, c2[2] = {5, 100}, o[2] = {0, 0}, sz[2] = {100, 100};
    const int code = std::string(name) == "keep.wmf" ? DRAFT_METAFILE : DRAFT_BITMAP;
    EXPECT_EQ(draft_output_run(code, path(name).c_str(), &views_state.view_array[0], c1, c2, o, sz, 0, 0), 0);
    EXPECT_EQ(bytes(name), "old") << name;
  }
}

TEST_F(DraftOutput, PictureFilesStartEachFileWithAMoveAndKeepTheLowColourBits) {
  draw(17, {{0, 0, 10, 0}, {10, 0, 10, 10}, {20, 20, 30, 30}});
  ASSERT_EQ(export_to(DRAFT_PICTURE, "p.pic"), 1);
  const std::string b = bytes("p.pic");
  EXPECT_EQ(b.substr(0, 9), "\xCF\xEB\xFE\xE2\xE0 2.0");
  EXPECT_EQ(f32(b, 89 + 8), 100.0f);
  std::vector<int> kinds;
  // From byte 109 on, records are 9 bytes: a kind and 8 bytes of data, which for a move are two
  // floats. The second segment starts where the first ended and needs no move, while the third
  // starts elsewhere and gets one.
  for (std::size_t at = 109; at + 9 <= b.size(); at += 9) kinds.push_back(b[at]);
  // colour, width, move, draw, draw, move, draw
  EXPECT_EQ(kinds, (std::vector<int>{0, 5, 1, 2, 2, 1, 2}));
  EXPECT_EQ(b[109 + 1], 1);  // 17 & 15
  // Skips the colour and width records, 18 bytes, and the kind byte of the move, which leaves the
  // x of the first point.
  EXPECT_EQ(f32(b, 109 + 18 + 1), 0.0f);
  EXPECT_EQ((b.size() - 109) % 9, 0u);
}

TEST_F(DraftOutput, FragmentRealsReadBackWithinTheirPrecision) {
  draw(3, {{1.25f, 2.5f, 33.3f, 77.7f}});
  ASSERT_EQ(export_to(DRAFT_FRAGMENT, "f.frg"), 1);
  const std::string b = bytes("f.frg");
  // Two leading records come before the segments, so one segment makes three records of 28 bytes.
  // Each holds 4 bytes of head and room for four 6-byte reals.
  ASSERT_EQ(b.size(), 3u * 28);
  const auto real = [&](std::size_t record, int k) {
    std::uint8_t r[6];
    std::memcpy(r, b.data() + record * 28 + 4 + 6 * k, 6);
    double v = 0;
    real48_convert(REAL48_TO_DOUBLE, r, &v);
    return v;
  };
  EXPECT_EQ(u16(b, 2), 16);
  EXPECT_EQ(u16(b, 28 + 2), 18);
  EXPECT_EQ(u16(b, 56), 1);
  EXPECT_EQ(real(0, 2), 100.0);
  // The expected values are floats because the display list stores floats: 33.3f differs from 33.3
  // by more than the 1e-9 allowed here.
  const float expected[4] = {1.25f, 2.5f, 33.3f, 77.7f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(real(2, k), expected[k], 1e-9) << k;
}

TEST_F(DraftOutput, BitmapsFollowTheWindowsAspectAndRemapTheBaseColours) {
  // A 2:1 window asked for 1000 x 1000.
  draw(1, {{0, 100, 100, 100}});     // the top edge maps one row past the bitmap: it lands on the border row
  draw(4, {{0, 50, 100, 50}});
  draw(20, {{50, 10, 50, 40}});
  draw(12, {{70, 30, 70.01f, 30}});  // one pixel: nothing
  // The 200 by 100 window is fitted into 1000 by 1000 without distortion, giving 1000 by 500 at 5
  // pixels per unit. The line at y = 50 thus lands on row 250 and the one at x = 50 on column 250.
  ASSERT_EQ(export_to(DRAFT_BITMAP, "b.bmp", 200, 100, 1000, 1000), 1);
  const std::string b = bytes("b.bmp");
  // 54 bytes of headers and 256 palette entries of 4 bytes come before the pixels of an 8-bit
  // bitmap.
  ASSERT_GT(b.size(), 54u + 1024);
  EXPECT_EQ(b.substr(0, 2), "BM");
  const int w = static_cast<int>(u32(b, 18)), h = static_cast<int>(u32(b, 22));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(u16(b, 28), 8);
  const std::size_t bits = u32(b, 10);
  // Rows are stored from the bottom up, so y counts upwards as in the window. A row of 1000 bytes
  // is already a multiple of four and has no padding to allow for.
  const auto pixel = [&](int x, int y) { return static_cast<std::uint8_t>(b[bits + static_cast<std::size_t>(y) * 1000 + x]); };
  EXPECT_EQ(pixel(10, 499), 4);    // colour 1
  EXPECT_EQ(pixel(10, 250), 1);    // colour 4
  EXPECT_EQ(pixel(250, 100), 20);  // colour 20
  // The short line runs from column 350 to 350.05, so both ends fall on the same pixel and it
  // stays at the background value 221.
  EXPECT_EQ(pixel(350, 150), 221);
  EXPECT_EQ(pixel(999, 0), 221);
}

TEST_F(DraftOutput, MetafilePensScaleWithTheFittedSize) {
  draft_options.placeable = 0;
  BSTREAM& s = list(0);
  header(s, object(5), 5, 0, DL_OBJECT, 5);
  segment(s, 10, 10, 50, 10);
  segment(s, 50, 10, 50, 60);
  segment(s, 50, 60, 90, 90);
  ASSERT_EQ(export_to(DRAFT_METAFILE, "m.wmf", 100, 100, 29700, 29700), 1);
  const std::string b = bytes("m.wmf");
  EXPECT_EQ(u16(b, 0), 1);  // no placeable header
  EXPECT_EQ(u16(b, 2), 9);
  std::vector<int> widths, draws;
  for (const Record& r : records_of(b)) {
    if (r.function == 762) widths.push_back(r.params[1]);
    if (r.function == 531 || r.function == 532) draws.push_back(r.function);
  }
  // At a fitted size of 29700 a line width of 5 becomes a pen 50 wide, ten units for each step of
  // width. The last pen made is the one the object was drawn with.
  EXPECT_EQ(widths.back(), 50);
  // 532 is the move and 531 the line: three segments joined end to end need a single move.
  EXPECT_EQ(draws, (std::vector<int>{532, 531, 531, 531}));
  EXPECT_EQ(records_of(b).front().function, 259);

  // Width 0 is taken as 2; monochrome re-creates the pen on width changes; the placeable header.
  draft_options.placeable = 1;
  // The second half draws into view 1, because view 0's list already holds the first drawing and
  // has been closed.
  BSTREAM& t = list(1);
  header(t, object(9), 9, 0, DL_OBJECT, 0);
  segment(t, 10, 10, 50, 10);
  header(t, object(9), 9, 0, DL_OBJECT, 7);
  segment(t, 10, 20, 50, 20);
  end(t);
  const double c1[2] = {0, 0}, c2[2] = {100, 100}, o[2] = {0, 0}, sz[2] = {29700, 29700};
  ASSERT_EQ(draft_output_run(DRAFT_METAFILE, path("p.wmf").c_str(), &views_state.view_array[1], c1, c2, o, sz, 1, 0), 1);
  const std::string p = bytes("p.wmf");
  EXPECT_EQ(u32(p, 0), 0x9AC6CDD7u);
  std::vector<int> pens;
  // The placeable header takes 22 bytes ahead of the ordinary one, and records_of expects to start
  // at the ordinary header.
  for (const Record& r : records_of(p.substr(22)))
    if (r.function == 762) {
      pens.push_back(r.params[1]);
      EXPECT_EQ(r.params[3], 0);  // black
      EXPECT_EQ(r.params[4], 0);
    }
  // Width 0 counts as 2 and gives 20, and width 7 gives 70. The colour is black both times, so the
  // change of width alone calls for the second pen.
  EXPECT_EQ(pens, (std::vector<int>{20, 70}));
  // The picture reader takes both segments back.
  const WMF_SEAMS kept = wmf_seams;
  // The counter is static because the seam is a plain function pointer, and a lambda that captured
  // a local could not be stored there. It is set back to 0 separately, since a static keeps its
  // value if the test is repeated.
  static int read;
  read = 0;
  wmf_seams.import_segment = [](BFS*, void*, const double*, const double*, int) { return ++read, 1; };
  EXPECT_GT(wmf_import(path("p.wmf").c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(read, 2);
  wmf_seams = kept;
}

TEST_F(DraftOutput, PlainDxfHasOnlyTwoDimensionalLines) {
  draw(3, {{10, 10, 50, 10}, {50, 10, 50, 60}});
  ASSERT_EQ(export_to(DRAFT_DXF, "d.dxf"), 1);
  const std::string b = bytes("d.dxf");
  EXPECT_EQ(b.find("BLOCKS"), std::string::npos);
  std::size_t lines_found = 0;
  // The line breaks on both sides keep POLYLINE from being counted as LINE.
  for (std::size_t at = 0; (at = b.find("\r\nLINE\r\n", at)) != std::string::npos; ++at) ++lines_found;
  EXPECT_EQ(lines_found, 2u);
  // Group 30 would be a z coordinate. The search starts at ENTITIES, so whatever the header holds
  // does not matter.
  EXPECT_EQ(b.find("\r\n 30\r\n", b.find("ENTITIES")), std::string::npos);
  EXPECT_NE(b.find("\r\n 21\r\n"), std::string::npos);
  EXPECT_NE(b.find("EOF"), std::string::npos);
}

// The DXF import reads the plain 2D DXF back: the same two lines, one
// across and one up, in the ratio of their lengths.
TEST_F(DraftOutput, PlainDxfReadsBackThroughTheImport) {
  draw(3, {{10, 10, 50, 10}, {50, 10, 50, 60}});
  ASSERT_EQ(export_to(DRAFT_DXF, "r.dxf"), 1);
  ASSERT_EQ(layer_table_reset(), 1);
  const IMPORT_READER_SEAMS kept = import_reader_seams;
  import_readers_install();
  ENT_LIST read;
  lst_init(&read);
  BFS s{};
  ASSERT_EQ(bfs_open(&s, path("r.dxf").c_str(), 1), 1);
  EXPECT_EQ(dxf_import(&s, &read), 2);
  bfs_close(&s);
  ASSERT_EQ(read.count, 2);
  const ENT_HEADER* a = read.first;
  const ENT_HEADER* b = a->links[0].next;
  ASSERT_EQ(a->type, OT_LINE);
  ASSERT_EQ(b->type, OT_LINE);
  const LINE_DATA la = *ent_data_as<LINE_DATA>(a), lb = *ent_data_as<LINE_DATA>(b);
  EXPECT_NEAR(la.start.y, la.end.y, 1e-6);
  EXPECT_NEAR(lb.start.x, lb.end.x, 1e-6);
  // Only the ratio is compared, 50 up to 40 across or 1.25, so the check does not depend on any
  // scale or shift between window and file units.
  EXPECT_NEAR(std::fabs(lb.end.y - lb.start.y) / std::fabs(la.end.x - la.start.x), 50.0 / 40.0, 1e-3);
  obj_destroy_list(&read);
  import_reader_seams = kept;
  layer_table_free();
}

TEST_F(DraftOutput, SceneOutputMakesLinesAndPutsTheCreationValuesBack) {
  // These values differ from the object's colour 5 and width 9 on purpose. The new lines must take
  // the object's values, while the defaults must read 11 and 3 again after the run.
  scene_state.ent_defaults.colour = 11, scene_state.ent_defaults.line_width = 3;
  BSTREAM& s = list(0);
  header(s, object(5), 5, 0, DL_OBJECT, 9);
  segment(s, 10, 10, 50, 10);
  segment(s, 150, 10, 250, 10);  // outside
  ASSERT_EQ(export_to(DRAFT_SCENE, "s.j7"), 1);
  EXPECT_EQ(scene_state.ent_defaults.colour, 11);
  EXPECT_EQ(scene_state.ent_defaults.line_width, 3);
  ASSERT_EQ(scene_state.scene_selection.count, 1);
  ENT_HEADER* e = scene_state.scene_selection.first;
  EXPECT_EQ(e->type, OT_LINE);
  EXPECT_EQ(e->colour, 5);
  EXPECT_EQ(e->line_width, 9);
  const auto* l = ent_data_as<LINE_DATA>(e);
  EXPECT_EQ(l->start.z, 0);
  EXPECT_EQ(l->end.x, 50);
  EXPECT_FALSE(std::filesystem::exists(path("s.j7")));
  // The line is unlinked before it is destroyed, so that the selection never holds a pointer to a
  // freed object.
  lst_remove_in_slot(1, &scene_state.scene_selection, e);
  obj_destroy(e, nullptr);
}

}  // namespace draft_cases

namespace draft_cases {

TEST_F(DraftOutput, ExactRunsWriteTheVisibleArcOfACircleAndEmptyViewsGiveEmptyFiles) {
  ASSERT_EQ(export_to(DRAFT_DXF, "empty.dxf", 100, 100, 100, 100, 0, 1), 1);
  const std::string e = bytes("empty.dxf");
  const std::size_t entities = e.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos);
  EXPECT_EQ(e.substr(entities), "ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");

  // A circle of radius 20 about (50, 50) whose last quarter is hidden, beside a line in two pieces.
  for (int v = 0; v < VIEW_COUNT; ++v) views_state.view_array[v].proj.to_view = model_test::identity();
  const int saved = displist_state.recover_curves;
  displist_state.recover_curves = 1;
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{20, {0, 0, 1}, {50, 50, 0}};
  lst_append_in_slot(0, &scene_state.scene_objects, c);
  BSTREAM& s = list(0);
  header(s, c, 5);
  // 27 pieces of 10 degrees cover 0 to 270. The run has to recognise them as one arc of the
  // circle, not as 27 lines and not as a full circle.
  for (int i = 0; i < 27; ++i) {
    const double t0 = i * std::numbers::pi / 18, t1 = (i + 1) * std::numbers::pi / 18;
    segment(s, static_cast<float>(50 + 20 * std::cos(t0)), static_cast<float>(50 + 20 * std::sin(t0)),
            static_cast<float>(50 + 20 * std::cos(t1)), static_cast<float>(50 + 20 * std::sin(t1)));
  }
  draw(3, {{0, 5, 10, 5}, {10, 5, 30, 5}});
  ASSERT_EQ(export_to(DRAFT_DXF, "arc.dxf", 100, 100, 100, 100, 0, 1), 1);
  displist_state.recover_curves = saved;
  const std::string b = bytes("arc.dxf");
  const auto count = [&](const char* entity) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = b.find(std::string("\r\n") + entity + "\r\n", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(count("ARC"), 1u);
  EXPECT_EQ(count("CIRCLE"), 0u);
  EXPECT_EQ(count("LINE"), 1u);  // the two pieces merged
  EXPECT_NE(b.find(" 40\r\n20\r\n"), std::string::npos) << b.substr(b.find("ENTITIES"));
}

}  // namespace draft_cases

namespace draft_cases {

// Adds scene paths to the export fixture and switches on the recovery of their curves. The
// matrices are set to identity so that path members and drawn segments share the same coordinates.
class DraftPaths : public DraftOutput {
 protected:
  void SetUp() override {
    DraftOutput::SetUp();
    for (int v = 0; v < VIEW_COUNT; ++v) views_state.view_array[v].proj.to_view = model_test::identity();
    saved_ = displist_state.recover_path_curves;
    displist_state.recover_path_curves = 1;
  }
  void TearDown() override {
    displist_state.recover_path_curves = saved_;
    DraftOutput::TearDown();
  }
  // A path in the scene whose members are drawn into view 0's list, each as one segment
  // (arcs as two, through their middle).
  ENT_HEADER* path_of(const std::vector<ENT_HEADER*>& members) {
    ENT_HEADER* p = composite(OT_PATH, 6);
    lst_append_in_slot(0, &scene_state.scene_objects, p);
    BSTREAM& s = list(0);
    for (ENT_HEADER* m : members) {
      add(p, m);
      header(s, m, 6);
      if (m->type == OT_LINE) {
        const LINE_DATA& l = *ent_data_as<LINE_DATA>(m);
        segment(s, static_cast<float>(l.start.x), static_cast<float>(l.start.y), static_cast<float>(l.end.x),
                static_cast<float>(l.end.y));
      } else {
        const ARC_DATA& a = *ent_data_as<ARC_DATA>(m);
        // The point halfway along the sweep makes the two chords follow the arc's direction: a
        // quarter from -90 degrees passes through -45.
        const double mid = a.start_angle + a.sweep / 2;
        const float mx = static_cast<float>(a.centre.x + a.radius * std::cos(mid)),
                    my = static_cast<float>(a.centre.y + a.radius * std::sin(mid));
        segment(s, static_cast<float>(a.start.x), static_cast<float>(a.start.y), mx, my);
        segment(s, mx, my, static_cast<float>(a.end.x), static_cast<float>(a.end.y));
      }
    }
    return p;
  }
  // Angles are in radians. Both end points are worked out from the centre, angle and sweep, so
  // they cannot disagree with the curve, and whether a path joins depends on these points.
  static ENT_HEADER* arc(D_POINT centre, double radius, double from, double sweep) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    ARC_DATA& a = *ent_data_as<ARC_DATA>(e);
    a.radius = radius, a.normal = {0, 0, 1}, a.centre = centre, a.start_angle = from, a.sweep = sweep;
    a.start = {centre.x + radius * std::cos(from), centre.y + radius * std::sin(from), 0};
    a.end = {centre.x + radius * std::cos(from + sweep), centre.y + radius * std::sin(from + sweep), 0};
    return e;
  }
  static std::size_t count(const std::string& b, const std::string& entity) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = b.find("\r\n" + entity + "\r\n", at)) != std::string::npos; ++at) ++n;
    return n;
  }
  int saved_ = 0;
};

TEST_F(DraftPaths, PathsBecomePolylinesThatBreakWhereTheirElementsPart) {
  // The third side is stored against the direction of travel, from (10, 30) to (40, 30), so the
  // export has to turn it round to close the loop. Four corners give four vertices and no repeated
  // first point; the flag 1 in group 70 marks the outline as closed.
  path_of({line({10, 10, 0}, {40, 10, 0}), line({40, 10, 0}, {40, 30, 0}), line({10, 30, 0}, {40, 30, 0}),
           line({10, 30, 0}, {10, 10, 0})});
  ASSERT_EQ(export_to(DRAFT_DXF, "rect.dxf", 100, 100, 100, 100, 0, 1), 1);
  const std::string b = bytes("rect.dxf");
  EXPECT_EQ(count(b, "POLYLINE"), 1u);
  EXPECT_EQ(count(b, "VERTEX"), 4u);
  EXPECT_EQ(count(b, "SEQEND"), 1u);
  EXPECT_NE(b.find(" 66\r\n     1\r\n 70\r\n     1\r\n"), std::string::npos) << b.substr(b.find("ENTITIES"));
  EXPECT_EQ(count(b, "LINE"), 0u);
}

TEST_F(DraftPaths, ApartElementsGiveSeveralPolylinesAndScenePaths) {
  path_of({line({10, 10, 0}, {40, 10, 0}), line({50, 50, 0}, {60, 50, 0})});
  ASSERT_EQ(export_to(DRAFT_DXF, "apart.dxf", 100, 100, 100, 100, 0, 1), 1);
  const std::string b = bytes("apart.dxf");
  EXPECT_EQ(count(b, "POLYLINE"), 2u);
  EXPECT_EQ(count(b, "VERTEX"), 4u);  // each open one ends on a vertex at its end

  const struct {
    const char* what;
    double arc_from;
    std::size_t paths;
  } cases[] = {{"meeting end to end", 0, 1}, {"apart", 1.0, 2}};
  for (const auto& c : cases) {
    // The list and the scene are emptied between cases, since the path of the case before would
    // otherwise be exported again and spoil the counts.
    bstream_free(&list(0));
    bstream_init(&list(0));
    obj_destroy_list(&scene_state.scene_objects);
    // A line to (40, 10) and a quarter arc about (40, 20) from (40, 10) up to (50, 20), or turned away.
    path_of({line({10, 10, 0}, {40, 10, 0}), arc({40, 20, 0}, 10, -std::numbers::pi / 2 + c.arc_from, std::numbers::pi / 2)});
    ASSERT_EQ(export_to(DRAFT_SCENE, "s.j7", 100, 100, 100, 100, 0, 1), 1) << c.what;
    std::size_t paths = 0, members = 0;
    // The selection is threaded through link slot 1, while the scene's own list uses slot 0.
    // Following the wrong slot would walk a different list.
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
      EXPECT_EQ(e->type, OT_PATH) << c.what;
      ++paths;
      members += static_cast<std::size_t>(ent_data_as<COMPOSITE_DATA>(e)->members.count);
    }
    EXPECT_EQ(paths, c.paths) << c.what;
    EXPECT_EQ(members, 2u) << c.what;
    while (ENT_HEADER* e = scene_state.scene_selection.first) {
      lst_remove_in_slot(1, &scene_state.scene_selection, e);
      obj_destroy(e, nullptr);
    }
  }
}

TEST_F(DraftPaths, JoinedChainsStopWhereThreeSegmentsMeet) {
  draft_options.join = 1;
  // The first three segments share (40, 10), where no pair is the natural continuation, so they
  // remain three lines. The other three meet two at a time at (5, 60), (20, 60) and (20, 80), and
  // close.
  draw(3, {{10, 10, 40, 10}, {40, 10, 40, 40}, {40, 10, 70, 20}, {5, 60, 20, 60}, {20, 60, 20, 80}, {20, 80, 5, 60}});
  ASSERT_EQ(export_to(DRAFT_DXF, "j.dxf", 100, 100, 100, 100, 0, 1), 1);
  const std::string b = bytes("j.dxf");
  // The triangle is one closed polyline; the three pieces meeting at (40, 10) stay apart.
  EXPECT_EQ(count(b, "POLYLINE"), 1u);
  EXPECT_EQ(count(b, "VERTEX"), 3u);
  EXPECT_EQ(count(b, "LINE"), 3u);
}

}  // namespace draft_cases

namespace draft_cases {

// A joined chain lies on its first segment's object's layer.
TEST_F(DraftPaths, JoinedChainsLieOnTheirObjectsLayer) {
  ASSERT_TRUE(layer_table_reset());
  const int walls = layer_add("WALLS", 7, 0, 0, 0);
  ASSERT_GT(walls, 0);
  draft_options.join = 1;
  ENT_HEADER* o = object(3);
  // Only the first object is put on WALLS. The second chain comes from an object left on its
  // default layer, so the two names also show that the layer is taken anew for each chain.
  o->layer = static_cast<std::uint8_t>(walls);
  header(list(0), o, 3);
  segment(list(0), 10, 10, 40, 10);
  segment(list(0), 40, 10, 40, 40);
  draw(3, {{60, 60, 90, 60}, {90, 60, 90, 90}});
  ASSERT_EQ(export_to(DRAFT_DXF, "l.dxf", 100, 100, 100, 100, 0, 1), 1);
  layer_table_reset();
  const std::string b = bytes("l.dxf");
  std::vector<std::string> layers;
  // Group 8 holds the layer name and follows directly after the entity, so the name is the text
  // from here to the next line break.
  const std::string head = "\r\nPOLYLINE\r\n  8\r\n";
  for (std::size_t at = 0; (at = b.find(head, at)) != std::string::npos; ++at) {
    const std::size_t from = at + head.size();
    layers.push_back(b.substr(from, b.find("\r\n", from) - from));
  }
  EXPECT_EQ(layers, (std::vector<std::string>{"WALLS", "0"})) << b.substr(b.find("ENTITIES"));
}

// Joining shows its progress and stops at a break: the chains written stay,
// the curves after them are not written.
TEST_F(DraftPaths, ABreakDuringJoiningKeepsWhatWasWrittenAndDropsTheCurves) {
  test_capture::Capture capture;
  const GEO_PROGRESS kept = geo_progress;
  static std::vector<std::string> titles;
  static int polls = 0;
  titles.clear(), polls = 0;
  geo_progress.begin = [](const char* title, std::int32_t, const char*) {
    titles.emplace_back(title);
    return 0;
  };
  // The first poll lets the work go on and the second breaks it. None of the three lines touch, so
  // one has been written by then, and the other two and the arc must be missing.
  geo_progress.user_break = [] { return ++polls >= 2 ? 1 : 0; };
  draft_options.join = 1;
  draw(3, {{10, 10, 40, 10}, {50, 50, 60, 70}, {70, 10, 90, 10}});
  path_of({arc({40, 20, 0}, 10, 0, std::numbers::pi / 2)});
  const int result = export_to(DRAFT_DXF, "b.dxf", 100, 100, 100, 100, 0, 1);
  // The progress hooks are put back before the checks, so that a failing check cannot leave the
  // test's own hooks in place.
  geo_progress = kept;
  // A break is not a failure: the run still returns 1, and the file it leaves can be read.
  EXPECT_EQ(result, 1);
  const std::string b = bytes("b.dxf");
  EXPECT_EQ(count(b, "LINE"), 1u);
  EXPECT_EQ(count(b, "ARC") + count(b, "POLYLINE"), 0u);
  EXPECT_EQ(titles, std::vector<std::string>{std::string(txt_res_field(5985, 0))});
  EXPECT_EQ(test_capture::lines(), std::vector<std::string>{std::string(txt_load(13003))});
}

TEST_F(DraftOutput, TheProjectionLabelScalesWithTheWindowAndItsArmsStayShort) {
  draft_options.label = 1;
  views_state.view_array[0].proj.to_view = model_test::identity();
  draw(3, {{10, 10, 50, 10}});
  ASSERT_EQ(export_to(DRAFT_DXF, "label.dxf", 1000, 1000, 100, 100), 1);
  const std::string b = bytes("label.dxf");
  // The groups after ENTITIES as pairs of code and value.
  std::vector<std::pair<int, std::string>> groups;
  std::size_t at = b.find("ENTITIES\r\n") + 10;
  // Each group takes two lines, the code at e1 and the value up to e2. std::stoi skips the blanks
  // that pad the code, and a missing line end stops the loop.
  while (at < b.size()) {
    const std::size_t e1 = b.find("\r\n", at), e2 = b.find("\r\n", e1 + 2);
    if (e1 == std::string::npos || e2 == std::string::npos) break;
    groups.emplace_back(std::stoi(b.substr(at, e1 - at)), b.substr(e1 + 2, e2 - e1 - 2));
    at = e2 + 2;
  }
  std::vector<std::string> heights, texts;
  std::vector<double> lengths;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == std::pair<int, std::string>{0, "TEXT"}) {
      // Group code 0 opens the next entity, so the scan stops there and does not pick up the
      // values of a neighbour.
      for (std::size_t k = i + 1; k < groups.size() && groups[k].first != 0; ++k) {
        if (groups[k].first == 40) heights.push_back(groups[k].second);
        if (groups[k].first == 1) texts.push_back(groups[k].second);
      }
    }
    if (groups[i] == std::pair<int, std::string>{0, "LINE"}) {
      constexpr int kCodes[4] = {10, 20, 11, 21};
      double v[4] = {};
      for (std::size_t k = i + 1; k < groups.size() && groups[k].first != 0; ++k)
        for (int c = 0; c < 4; ++c)
          if (groups[k].first == kCodes[c]) v[c] = std::stod(groups[k].second);
      lengths.push_back(std::hypot(v[2] - v[0], v[3] - v[1]));
    }
  }
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("\xCF\xF0\xEE\xE5\xEA\xF6\xE8\xFF: X=", 0), 0u) << texts[0];
  EXPECT_EQ(heights.front(), "10");
  EXPECT_EQ(texts.size(), 3u);  // the label, X and Y: the Z axis points at the viewer
  ASSERT_EQ(lengths.size(), 4u);  // the drawing's line and three arms
  // Entry 0 is the drawing's own line, 40 long, so the arms start at entry 1. In this window of
  // 1000 units the X arm has the full length of 100, and no other may be longer.
  for (std::size_t i = 1; i < lengths.size(); ++i) EXPECT_LE(lengths[i], 100 + 1e-9);
  EXPECT_NEAR(lengths[1], 100, 1e-9);
}

}  // namespace draft_cases

namespace draft_cases {

TEST_F(DraftPaths, JoinedSceneSegmentsArePackedIntoFramesByColour) {
  draft_options.join = 1, draft_options.same_colour = 1;
  draw(3, {{10, 10, 40, 10}, {40, 10, 40, 40}, {50, 50, 60, 70}});
  draw(4, {{70, 10, 90, 10}});
  ASSERT_EQ(export_to(DRAFT_SCENE, "f.j7", 100, 100, 100, 100, 0, 1), 1);
  std::vector<std::pair<int, std::int32_t>> frames;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    ASSERT_EQ(e->type, OT_FRAME);
    frames.emplace_back(e->colour, frame_item_count(ent_data_as<FRAME_DATA>(e)));
  }
  // Segments of one colour share a frame, even the one that touches no other, so colour 3 gives a
  // frame of three items and colour 4 a frame of one.
  EXPECT_EQ(frames, (std::vector<std::pair<int, std::int32_t>>{{3, 3}, {4, 1}}));
  EXPECT_EQ(draft_run.count, 4);
  while (ENT_HEADER* e = scene_state.scene_selection.first) {
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    obj_destroy(e, nullptr);
  }
}

}  // namespace draft_cases

namespace draft_cases {

TEST_F(DraftOutput, ViewImagesAndTheExportSlotReachTheDriver) {
  // The copy is taken ahead of the install, which connects the driver both to the view images and
  // to the export slot.
  const VIEW_IMAGE_SEAMS kept = view_image_seams;
  draft_output_install();
  CViewImage image;
  view_image_create(&image);
  header(image.view.display_list, object(3), 3);
  segment(image.view.display_list, 10, 10, 50, 10);
  end(image.view.display_list);
  const float lo[2] = {0, 0}, hi[2] = {100, 100};
  const int origin[2] = {0, 0}, size[2] = {100, 100};
  // An image carries its own display list and passes its window as floats and its sizes as whole
  // numbers. The result is the same layout as a view's: two leading records and one for the
  // segment.
  EXPECT_EQ(view_image_output(&image, DRAFT_FRAGMENT, path("i.frg").c_str(), lo, hi, origin, size, 0, 0), 1);
  EXPECT_EQ(bytes("i.frg").size(), 3u * 28);
  view_image_destroy(&image);

  draw(3, {{10, 10, 50, 10}, {60, 10, 90, 10}, {160, 10, 190, 10}});
  const double wlo[2] = {0, 0}, whi[2] = {100, 100};
  std::int32_t count = 0;
  end(list(0));
  // Null origin and size are accepted here. Two of the three segments are inside the window, so
  // the file holds 2 + 2 records, while the count still says 3.
  EXPECT_EQ(slot_export_metafile(DRAFT_FRAGMENT, path("s.frg").c_str(), 0, wlo, whi, nullptr, nullptr, 0, 0, &count), 1);
  EXPECT_EQ(count, 3);  // the one outside the window counted too
  EXPECT_EQ(bytes("s.frg").size(), 4u * 28);
  slot_set_export_metafile(nullptr);
  view_image_seams = kept;
}

}  // namespace draft_cases

namespace draft_cases {

TEST_F(DraftOutput, AMetafileThatCannotBeWrittenLeavesNothingAndSaysSo) {
  draw(3, {{10, 10, 50, 10}});
  // A folder of the same name makes opening the file fail on any platform. The run must return 0,
  // leave the folder alone and drop the records it had gathered, so that the next metafile starts
  // empty.
  std::filesystem::create_directory(path("taken.wmf"));  // a folder where the file should go
  EXPECT_EQ(export_to(DRAFT_METAFILE, "taken.wmf"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(path("taken.wmf")));
  EXPECT_EQ(mfout_state.records.size(), 0u);
}

}  // namespace draft_cases
