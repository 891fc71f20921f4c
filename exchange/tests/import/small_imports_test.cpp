// STL (binary and ASCII), HP-GL, picture and point-grid files read into
// scene objects.
#include "exchange/import/small_imports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "exchange/tests/import/import_fixture.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"

namespace {

using import_test::ImportTest;

// Shifts put the low byte first whatever the host's byte order: 2 gives 02 00 00 00.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}
// Copies the float's bit pattern, not its value: 1.0 is 0x3F800000 and is written 00 00 80 3F.
std::string f32(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  return le32(u);
}

// A square of two facets from x0 to x1 and y 0..10, the count as given.
std::string binary_stl(float x0, float x1, std::uint32_t count) {
  // An 80-byte header and a 4-byte count, then 50 bytes a facet: 12 floats and 2 attribute bytes.
  // Two facets make 84 + 100 = 184 bytes whatever count is passed, and the cut-file tests rely on
  // these sizes.
  std::string s(80, ' ');
  s += le32(count);
  // Both triangles run counterclockwise seen from +z, which agrees with the normal 0, 0, 1 written
  // before them.
  const float tri[2][9] = {{x0, 0, 0, x1, 0, 0, x1, 10, 0}, {x0, 0, 0, x1, 10, 0, x0, 10, 0}};
  for (const auto& t : tri) {
    s += f32(0) + f32(0) + f32(1);
    for (float v : t) s += f32(v);
    s += std::string(2, '\0');
  }
  return s;
}

std::string ascii_stl(const char* eol) {
  std::string s = std::string("solid t") + eol;
  const char* facets[2][3] = {{"10 0 0", "20 0 0", "20 10 0"}, {"10 0 0", "20 10 0", "10 10 0"}};
  for (const auto& f : facets) {
    s += std::string("facet normal 0 0 1") + eol + "outer loop" + eol;
    for (const char* v : f) s += std::string("vertex ") + v + eol;
    s += std::string("endloop") + eol + "endfacet" + eol;
  }
  return s + "endsolid t" + eol;
}

class SmallImportTest : public ImportTest {
 protected:
  std::int32_t stl(const std::string& bytes, double x_scale = 1) {
    MAT4 m;
    mat4_identity(&m);
    if (x_scale != 1) mat4_scale_axis(&m, 1, x_scale);
    return read(bytes, [&](BFS* s, ENT_LIST* l) { return stl_import(s, l, &m); });
  }
  void box(D_POINT* lo, D_POINT* hi) {
    ASSERT_NE(list_.first, nullptr);
    ASSERT_TRUE(obj_extents(list_.first, lo, hi));
  }
  // A test reads several files into the one list and message log. Without this, box() would
  // measure the previous file's object and shown() could find an earlier message.
  void clear() {
    obj_destroy_list(&list_);
    lst_init(&list_);
    lines().clear();
  }
};

// A file's two facets come back as one object, and a header count of 0 still reads both. The last
// case tells the centre of scaling: 10..20 has centre 15 and half width 5, doubled to 10, giving
// 5..25; scaling about the origin would give 20..40.
TEST_F(SmallImportTest, StlFormsAndScaleAboutTheBoxCentre) {
  const struct {
    const char* name;
    std::string bytes;
    double scale, lo, hi;
  } cases[] = {
      {"binary, count 0", binary_stl(10, 20, 0), 1, 10, 20},
      {"binary, count 2", binary_stl(10, 20, 2), 1, 10, 20},
      {"ASCII CR LF", ascii_stl("\r\n"), 1, 10, 20},
      {"ASCII LF", ascii_stl("\n"), 1, 10, 20},
      {"binary, x scale 2", binary_stl(10, 20, 2), 2, 5, 25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stl(c.bytes, c.scale), 1) << c.name;
    D_POINT lo, hi;
    box(&lo, &hi);
    EXPECT_NEAR(lo.x, c.lo, 1e-6) << c.name;
    EXPECT_NEAR(hi.x, c.hi, 1e-6) << c.name;
    EXPECT_NEAR(hi.y, 10, 1e-6) << c.name;
    clear();
  }
}

TEST_F(SmallImportTest, StlFilesOfNoKnownKindOrCutShort) {
  EXPECT_EQ(stl("solid x\nnot a facet\n"), 0);
  EXPECT_TRUE(shown(12576));
  clear();
  // A facet cut inside its vertices.
  std::string cut = binary_stl(10, 20, 2);
  // 164 of 184 bytes stay. The second facet starts at byte 134 and keeps 30: its normal, one
  // vertex and half of the next. The result is 0 although the first facet is whole.
  cut.resize(cut.size() - 20);
  EXPECT_EQ(stl(cut), 0);
  EXPECT_TRUE(shown(5297));
  clear();
  // The last facet's attribute bytes missing: it is not taken, the first is.
  std::string no_attribute = binary_stl(10, 20, 2);
  no_attribute.resize(no_attribute.size() - 2);
  EXPECT_EQ(stl(no_attribute), 1);
}

TEST_F(SmallImportTest, PlotterCommands) {
  // The pen position carries over between commands: the second line starts at 300,200, where the
  // first pair of PD ended. Had the pair 500,500 been used too, it would start at y 12.44 instead
  // of 200 * 0.02488 = 4.976.
  const std::string file = "IN;SP2;PU100,200;PD300,200,500,500;PD 300,400;\r\nSP0;PD300,400;PU;PD0,0;";
  EXPECT_EQ(read(file, [](BFS* s, ENT_LIST* l) { return plt_import(s, l, 0); }), 3);
  const auto v = objects();
  ASSERT_EQ(v.size(), 3u);
  const auto* first = static_cast<const LINE_DATA*>(ent_data(v[0]));
  EXPECT_NEAR(first->start.x, 100 * 0.02488, 1e-9);
  EXPECT_NEAR(first->end.x, 300 * 0.02488, 1e-9);  // the first pair only
  EXPECT_NEAR(first->end.y, 200 * 0.02488, 1e-9);
  EXPECT_EQ(v[0]->colour, 1);
  const auto* second = static_cast<const LINE_DATA*>(ent_data(v[1]));
  EXPECT_NEAR(second->start.y, 200 * 0.02488, 1e-9);
  EXPECT_NEAR(second->end.y, 400 * 0.02488, 1e-9);
  // "PD300,400" again draws nothing; "PU;" leaves the pen where it is.
  const auto* third = static_cast<const LINE_DATA*>(ent_data(v[2]));
  EXPECT_NEAR(third->start.y, 400 * 0.02488, 1e-9);
  EXPECT_EQ(third->end.x, 0);
}

std::string pic_record(int op, float x, float y) {
  std::string r(1, static_cast<char>(op));
  return r + f32(x) + f32(y);
}

std::string pic_file(const std::string& records) {
  std::string head = "\xCF\xEB\xFE\xE2\xE0 2.0";
  // The records follow at byte 109. The length 4 must be given below, since a string built from
  // the bare literal would stop at its leading zero byte and come out empty.
  head.resize(105, '\0');
  head += std::string("\x00\x00\x05\x00", 4);
  return head + records;
}

TEST_F(SmallImportTest, PictureArcsOfEitherSignDrawTheSameArc) {
  auto pic = [&](const std::string& records) {
    return read(pic_file(records), [](BFS* s, ENT_LIST* l) { return pic_import(s, l, 0); });
  };
  // Positive: from the pen (10, 0) to A (0, 10) about the origin; negative:
  // the same arc from A to the pen, the pen staying where it was.
  ASSERT_EQ(pic(pic_record(1, 10, 0) + pic_record(3, 0, 10) + pic_record(3, 0, 0) + pic_record(3, 10, 0)), 1);
  // Copied by value, because clear() destroys the object before the two arcs are compared.
  const ARC_DATA positive = *static_cast<const ARC_DATA*>(ent_data(list_.first));
  EXPECT_EQ(list_.first->colour, 5);
  clear();
  ASSERT_EQ(pic(pic_record(1, 0, 10) + pic_record(3, 10, 0) + pic_record(3, 0, 0) + pic_record(3, -10, 0) +
                pic_record(2, 0, 20)),
            2);
  const ARC_DATA negative = *static_cast<const ARC_DATA*>(ent_data(list_.first));
  EXPECT_NEAR(negative.start_angle, positive.start_angle, 1e-9);
  EXPECT_NEAR(negative.sweep, positive.sweep, 1e-9);
  EXPECT_NEAR(negative.sweep, 3.14159265358979 / 2, 1e-6);
  // The line drawn after the arc shows where the pen is: (0, 10), the arc's starting pen position,
  // and not A at (10, 0).
  const auto* after = static_cast<const LINE_DATA*>(ent_data(list_.last));
  EXPECT_NEAR(after->start.x, 0, 1e-9);
  EXPECT_NEAR(after->start.y, 10, 1e-9);
  clear();
  // 55 characters and 80 more make 135 bytes, past the 109 before the records, so the refusal does
  // not come from a short file.
  EXPECT_EQ(read(std::string("not a picture at all, but long enough to hold a header ") + std::string(80, 'x'),
                 [](BFS* s, ENT_LIST* l) { return pic_import(s, l, 0); }),
            0);
  EXPECT_TRUE(shown(5297));
}

TEST_F(SmallImportTest, PointGrids) {
  auto grid = [&](const std::string& text) { return read(text, &grid_import); };
  // Two grids of 2 by 2 points, with blank lines before them and either blanks or commas in the
  // size line. The third number is the colour: 3 is taken, 300 gives way to the scene's default.
  const std::string two = "\n2 2 3\n0 0 0\n10 0 0\n0 10 0\n10 10 1\n\r\n2,2,300\n0 0 5\n10 0 5\n0 10 5\n10 10 5\n";
  EXPECT_EQ(grid(two), 2);
  const auto v = objects();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->colour, 3);
  EXPECT_EQ(v[1]->colour, scene_state.ent_defaults.colour);
  clear();
  // A point with two numbers instead of three; the next file ends after two of its four points and
  // gets a different message.
  EXPECT_EQ(grid("2 2 1\n0 0 0\n10 0 0\n0 10\n"), 0);
  EXPECT_TRUE(shown(5300));
  clear();
  EXPECT_EQ(grid("2 2 1\n0 0 0\n10 0 0\n"), 0);
  EXPECT_TRUE(shown(5299));
}

}  // namespace
