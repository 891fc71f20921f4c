// DXF entities made scene objects: lines, circles and arcs in object
// coordinates, solids and faces, insert arrays, polyface and polygon meshes,
// bulge polylines and spline-fit polylines, read through the tests' group
// reader.
#include "scene/import/dxf_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "geom/curves/spline.h"
#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/import/dxf_common.h"
#include "scene/import/dxf_polylines.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/draft_types.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "scene/tests/import/dxf_test_reader.h"

namespace {

using model_test::ModelTest;
// Feeds short DXF texts through GroupReader to the entity converters and checks the objects they
// make. A converter starts on its entity's code 0 group and leaves the reader on the next one, so
// after r.first() several can be called in a row. Most results go straight into list_; solids and
// 3D faces are first gathered in faces_, and dxf_faces_to_meshes turns them into meshes. Entities
// that are skipped or refused are told apart by the return value, the object count and the
// messages shown.
constexpr double kDxfPi = 3.14159265358979323846;

// Code and value lines from pairs written "code value" one a line.
std::string dxf(const std::vector<std::string>& pairs) {
  std::string out;
  for (const std::string& p : pairs) {
    // Splits at the first space, so a value may hold spaces itself; a pair without a space gets an
    // empty value line.
    const std::size_t sp = p.find(' ');
    out += p.substr(0, sp) + "\n" + (sp == std::string::npos ? "" : p.substr(sp + 1)) + "\n";
  }
  return out;
}

class DxfEntityTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&list_);
    barr_init(&faces_, sizeof(DXF_FACE));
  }
  void TearDown() override {
    // The objects go first, while the model fixture they were made under is still up.
    obj_destroy_list(&list_);
    barr_free(&faces_);
    ModelTest::TearDown();
  }
  std::vector<ENT_HEADER*> objects() const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = list_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  // Looks for the message as part of a line, so text around it doesn't matter. Earlier messages of
  // the same test count as well.
  bool shown(int id) const {
    const std::string text = txt_load(id);
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  ENT_LIST list_{};
  BARR faces_{};
};

TEST_F(DxfEntityTest, ArcsWithoutAnglesOrWithEqualOnesAreFullTurns) {
  for (const char* angles : {"", "50\n30\n51\n30\n"}) {
    // Empties the list of the pass before, so that the count below belongs to this arc alone.
    obj_destroy_list(&list_);
    dxf_test::GroupReader r("0\nARC\n10\n1\n20\n2\n30\n0\n40\n5\n" + std::string(angles) + "0\nEOF\n");
    ASSERT_TRUE(r.first());
    ASSERT_EQ(dxf_import_arc(&list_), 1);
    EXPECT_STREQ(r.group()->text, "EOF");
    ASSERT_EQ(list_.count, 1);
    const auto* a = ent_data_as<ARC_DATA>(list_.first);
    EXPECT_NEAR(a->sweep, 2 * kDxfPi, 1e-12);
    EXPECT_NEAR(a->radius, 5, 1e-12);
  }
}

TEST_F(DxfEntityTest, ArcsInObjectCoordinatesLandOnTheirPlane) {
  // Extrusion -z: the object x axis is world -x, so an arc from 0 to 90 degrees
  // about object (1, 0) runs from world (-6, 0) to (-1, 5) clockwise seen from +z.
  dxf_test::GroupReader r(dxf({"0 ARC", "10 1", "20 0", "30 0", "40 5", "50 0", "51 90", "210 0", "220 0",
                               "230 -1", "0 EOF"}));
  ASSERT_TRUE(r.first());
  ASSERT_EQ(dxf_import_arc(&list_), 1);
  const auto* a = ent_data_as<ARC_DATA>(list_.first);
  EXPECT_NEAR(a->centre.x, -1, 1e-9);
  EXPECT_NEAR(a->start.x, -6, 1e-9);
  EXPECT_NEAR(a->end.y, 5, 1e-9);
  EXPECT_NEAR(a->end.x, -1, 1e-9);
  EXPECT_NEAR(a->normal.z, -1, 1e-12);
  // The sweep stays positive; the clockwise look from +z comes from the normal pointing to -z.
  EXPECT_NEAR(a->sweep, kDxfPi / 2, 1e-12);
}

TEST_F(DxfEntityTest, LinesAlongTheirThicknessStayLinesAndDegenerateOnesAreSkipped) {
  // The first line runs along z, the direction of its own thickness, so extruding it would span no
  // surface. The second has both ends at (1, 1, 0), and the circle has radius 0. Both of those
  // return 1 without adding an object, so an import would carry on past them.
  dxf_test::GroupReader r(dxf({"0 LINE", "10 0", "20 0", "30 0", "11 0", "21 0", "31 5", "39 2", "0 LINE", "10 1",
                               "20 1", "30 0", "11 1", "21 1", "31 0", "0 CIRCLE", "10 0", "20 0", "40 0", "0 EOF"}));
  ASSERT_TRUE(r.first());
  ASSERT_EQ(dxf_import_line(&list_), 1);
  ASSERT_EQ(dxf_import_line(&list_), 1);
  ASSERT_EQ(dxf_import_circle(&list_), 1);
  ASSERT_EQ(list_.count, 1);
  EXPECT_EQ(list_.first->type, OT_LINE);
}

TEST_F(DxfEntityTest, SolidsRunInTheirOutlineOrderAndFacesKeepTheirFlags) {
  dxf_test::GroupReader r(dxf({"0 SOLID", "10 0", "20 0", "11 1", "21 0", "12 0", "22 1", "13 1", "23 1", "62 1",
                               "0 3DFACE", "10 0", "20 0", "30 0", "11 1", "21 0", "31 0", "12 1", "22 1", "32 0",
                               "13 0", "23 1", "33 0", "70 15", "0 EOF"}));
  ASSERT_TRUE(r.first());
  ASSERT_EQ(dxf_import_solid(&list_, &faces_), 1);
  ASSERT_EQ(dxf_import_3dface(&faces_), 1);
  ASSERT_EQ(faces_.count, 2);
  const auto* s = static_cast<const DXF_FACE*>(barr_at(&faces_, 0));
  // SOLID gives its corners crosswise, here (0, 0), (1, 0), (0, 1), (1, 1). The last two are
  // swapped on reading so that the corners run round the outline.
  const double want[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(s->corners[i].x, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(s->corners[i].y, want[i][1]) << i;
  }
  // DXF colour 1 is index 12. The 3DFACE has no colour group, so the two faces differ in colour
  // and can't share a mesh.
  EXPECT_EQ(s->colour, 12);
  EXPECT_EQ(s->edge_flags, 0);
  EXPECT_EQ(static_cast<const DXF_FACE*>(barr_at(&faces_, 1))->edge_flags, 15);
  // Different colours: two meshes.
  ASSERT_EQ(dxf_faces_to_meshes(&faces_, &list_), 1);
  EXPECT_EQ(list_.count, 2);
  // The face record stays in faces_ after its mesh is made; pending at 0 marks it as used.
  EXPECT_EQ(static_cast<const DXF_FACE*>(barr_at(&faces_, 0))->pending, 0);
}

TEST_F(DxfEntityTest, InsertArraysMakeOneInsertACellAndHugeOnesAreRefused) {
  BLOCK_DEF b{};
  std::snprintf(b.name, sizeof b.name, "B1");
  barr_append(&scene_state.block_table, &b);
  // The block's single line is 1 long in x, which gives the insert boxes checked below their
  // width.
  lst_append(&block_at(0)->members, line({0, 0, 0}, {1, 0, 0}));
  // Groups 70 and 71 are the column and row counts, 44 and 45 the spacings. The first insert has 2
  // x 3 = 6 cells, the second asks for 1000 x 1000 = 1000000, and the third names a block that
  // isn't in the table.
  dxf_test::GroupReader r(dxf({"0 INSERT", "2 B1", "10 10", "20 0", "44 5", "45 7", "70 2", "71 3", "0 INSERT",
                               "2 B1", "70 1000", "71 1000", "0 INSERT", "2 NONE", "0 EOF"}));
  ASSERT_TRUE(r.first());
  ASSERT_EQ(dxf_import_insert(&list_, 0), 1);
  const auto objs = objects();
  ASSERT_EQ(objs.size(), 6u);
  const auto* last = ent_data_as<INSERT_DATA>(objs[5]);
  // The cell's offset is added to the insertion point: 10 + 1 * 5 = 15 in x and 0 + 2 * 7 = 14 in
  // y.
  EXPECT_DOUBLE_EQ(last->placement[3], 15);  // column 1 of 2
  EXPECT_DOUBLE_EQ(last->placement[7], 14);  // row 2 of 3
  // The placement's 15 plus the block's length of 1.
  EXPECT_DOUBLE_EQ(last->box[1].x, 16);
  EXPECT_EQ(objs[0]->colour, COLOUR_BY_LAYER);
  EXPECT_EQ(block_at(0)->uses, 6);
  // Refusing the array shows a message but still returns 1, so the entities behind it can be read.
  ASSERT_EQ(dxf_import_insert(&list_, 0), 1);
  EXPECT_TRUE(shown(12578));
  // An unknown block name adds nothing and isn't a failure either.
  ASSERT_EQ(dxf_import_insert(&list_, 0), 1);
  EXPECT_EQ(list_.count, 6);
  EXPECT_STREQ(r.group()->text, "EOF");
  obj_destroy_list(&list_);
  block_at(0)->uses = 0;
}

// A polyface of eight vertices of a unit cube's bottom and top.
std::vector<std::string> cube_vertices() {
  std::vector<std::string> v;
  // Face records number the vertices from 1 in this order: 1 to 4 are the bottom, 5 to 8 the top.
  // Their flags 192 are 128 + 64, which tells them from the face records with 128 alone.
  const double p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const auto& q : p)
    for (const std::string& s : {std::string("0 VERTEX"), "10 " + std::to_string(q[0]), "20 " + std::to_string(q[1]),
                                 "30 " + std::to_string(q[2]), std::string("70 192")})
      v.push_back(s);
  return v;
}

// A face record, with its vertex numbers in groups 71 to 74. A negative number hides the edge that
// starts at that corner, and 0 means there is no such corner. The point groups are zeros and carry
// no position.
std::vector<std::string> face(int a, int b, int c, int d) {
  return {"0 VERTEX", "10 0", "20 0", "30 0", "70 128", "71 " + std::to_string(a), "72 " + std::to_string(b),
          "73 " + std::to_string(c), "74 " + std::to_string(d)};
}

TEST(DxfEdgeCodes, HiddenEdgesCarryCodeThree) {
  struct Case {
    int index[4];
    int codes;
  };
  // Each edge takes two bits, the first corner's edge lowest: 2 is visible and 3 hidden, so four
  // visible edges make 10101010, or 0xAA. In a triangle the unused fourth pair repeats the third
  // edge's code.
  const Case cases[] = {
      {{1, 2, 3, 0}, 0xAA},                        // all visible
      {{1, 2, -3, 0}, 2 | 2 << 2 | 3 << 4 | 3 << 6},  // the edge from 73 back to 71 hidden
      {{1, -2, 3, 4}, 2 | 3 << 2 | 2 << 4 | 2 << 6},  // 72 to 73 hidden
  };
  for (const Case& c : cases) EXPECT_EQ(dxf_polyface_edge_codes(c.index), c.codes) << c.index[1];
  EXPECT_EQ(dxf_face_edge_codes(15), 0xFF);
  EXPECT_EQ(dxf_face_edge_codes(0), 0xAA);
  // Bit i of the 3DFACE flags hides edge i, so 4 sets the third pair alone to 3.
  EXPECT_EQ(dxf_face_edge_codes(4), 2 | 2 << 2 | 3 << 4 | 2 << 6);
}

TEST_F(DxfEntityTest, PolyfaceFacesLinesAndABadCornerKeepingTheBody) {
  std::vector<std::string> pairs = {"0 POLYLINE", "70 64"};
  for (const auto& s : cube_vertices()) pairs.push_back(s);
  // A triangle with a hidden edge, a quad, and a record of two corners that becomes a line. The
  // fourth record names vertex 9 where there are eight, which fails the polyline before the last
  // triangle.
  for (const auto& f : {face(1, 2, -3, 0), face(1, -2, 3, 4), face(5, 6, 0, 0), face(5, 9, 6, 0), face(1, 3, 4, 0)})
    for (const auto& s : f) pairs.push_back(s);
  pairs.push_back("0 SEQEND");
  pairs.push_back("0 LINE");
  pairs.push_back("0 EOF");
  dxf_test::GroupReader r(dxf(pairs));
  ASSERT_TRUE(r.first());
  // Returns 0 for the bad corner, yet what was made before it remains in the list.
  EXPECT_EQ(dxf_import_polyline(&list_), 0);
  EXPECT_TRUE(shown(12578));
  // The line of (5, 6) and the body of the faces before vertex 9.
  int lines_made = 0, others = 0;
  // The conditional picks the counter that is raised, lines in one and the rest in the other.
  for (ENT_HEADER* e : objects()) (e->type == OT_LINE ? lines_made : others) += 1;
  EXPECT_EQ(lines_made, 1);
  EXPECT_EQ(others, 1);
  // The rest of the polyline was passed over.
  EXPECT_STREQ(r.group()->text, "LINE");
}

TEST_F(DxfEntityTest, PolygonMeshesCloseInBothDirectionsAndBadRowLengthsAreSkipped) {
  // Writes m rows of n vertices, each row on a unit circle and one unit above the last.
  auto mesh = [](int flags, int m, int n) {
    std::vector<std::string> pairs = {"0 POLYLINE", "70 " + std::to_string(flags), "71 " + std::to_string(m),
                                      "72 " + std::to_string(n)};
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) {
        // The angle stops a step short of a full turn, at 270 degrees for n = 4, so a row's last
        // vertex doesn't repeat its first and the closing has to come from the flags.
        const double t = 2 * kDxfPi * j / n;
        for (const std::string& s : {std::string("0 VERTEX"), "10 " + std::to_string(std::cos(t)),
                                     "20 " + std::to_string(std::sin(t)), "30 " + std::to_string(i),
                                     std::string("70 64")})
          pairs.push_back(s);
      }
    pairs.push_back("0 SEQEND");
    pairs.push_back("0 EOF");
    return dxf(pairs);
  };
  // Flag 16 marks the polygon mesh, 32 closes the rows and 1 closes the mesh from the last row to
  // the first. With 64 set as well the result is still one object.
  for (int flags : {16, 16 + 32, 16 + 32 + 1, 16 + 64}) {
    obj_destroy_list(&list_);
    dxf_test::GroupReader r(mesh(flags, 3, 4));
    ASSERT_TRUE(r.first());
    EXPECT_NE(dxf_import_polyline(&list_), 0) << flags;
    EXPECT_EQ(list_.count, 1) << flags;
    EXPECT_STREQ(r.group()->text, "EOF");
  }
  obj_destroy_list(&list_);
  // A row length of 0 writes no vertices at all. The polyline is passed over with a message, but
  // the call returns 1 and the reader stands on the next entity.
  dxf_test::GroupReader r(mesh(16, 3, 0));
  ASSERT_TRUE(r.first());
  EXPECT_EQ(dxf_import_polyline(&list_), 1);
  EXPECT_TRUE(shown(12578));
  EXPECT_EQ(list_.count, 0);
  EXPECT_STREQ(r.group()->text, "EOF");
}

TEST_F(DxfEntityTest, BulgesMakeArcsAboutTheirCentres) {
  struct Case {
    double bulge;
    double cx, cy, r;
    double sx, sy;  // the stored start
    bool reversed;
  };
  // The chord runs from (0, 0) to (2, 0), and the bulge is the arc's height over half the chord.
  // For 0.5 the height is 0.5, the radius (1 + 0.25) / (2 * 0.5) = 1.25, and the centre lies 1.25
  // - 0.5 = 0.75 above the chord. A bulge of 1 is a half circle about the chord's middle.
  const Case cases[] = {
      {1, 1, 0, 1, 0, 0, false},
      {-1, 1, 0, 1, 2, 0, true},
      {0.5, 1, 0.75, 1.25, 0, 0, false},
  };
  for (const Case& c : cases) {
    obj_destroy_list(&list_);
    dxf_test::GroupReader r(dxf({"0 POLYLINE", "70 0", "0 VERTEX", "10 0", "20 0", "42 " + std::to_string(c.bulge),
                                 "0 VERTEX", "10 2", "20 0", "0 SEQEND", "0 EOF"}));
    ASSERT_TRUE(r.first());
    ASSERT_EQ(dxf_import_polyline(&list_), 1);
    ASSERT_EQ(list_.count, 1);
    ASSERT_EQ(list_.first->type, OT_PATH);
    // Even a polyline of a single segment becomes a path, so the arc is found among its members.
    ENT_HEADER* arc = ent_data_as<PATH_DATA>(list_.first)->members.first;
    ASSERT_EQ(arc->type, OT_ARC);
    const auto* a = ent_data_as<ARC_DATA>(arc);
    EXPECT_NEAR(a->centre.x, c.cx, 1e-9) << c.bulge;
    EXPECT_NEAR(a->centre.y, c.cy, 1e-9) << c.bulge;
    EXPECT_NEAR(a->radius, c.r, 1e-9) << c.bulge;
    EXPECT_NEAR(a->start.x, c.sx, 1e-9) << c.bulge;
    EXPECT_NEAR(a->start.y, c.sy, 1e-9) << c.bulge;
    EXPECT_GT(a->sweep, 0);
    // A negative bulge is stored from the far end (2, 0) with a positive sweep, and the flag
    // records that the path runs it backwards.
    EXPECT_EQ((arc->flags2 & ENT2_REVERSED_PATH) != 0, c.reversed) << c.bulge;
  }
}

TEST_F(DxfEntityTest, SplineFitPolylinesOfTwoAndOfAHundredPoints) {
  struct Case {
    int points;
    int curve;
    int count;
    int degree;
  };
  // Group 75 asks for a quadratic with 5 and a cubic with 6. Two frame points are too few for a
  // cubic and fall to degree 1. The stored count isn't the number of frame points: a hundred give
  // 34.
  const Case cases[] = {{2, 6, 3, 1}, {100, 6, 34, 3}, {4, 5, 4, 2}};
  for (const Case& c : cases) {
    obj_destroy_list(&list_);
    std::vector<std::string> pairs = {"0 POLYLINE", "70 4", "75 " + std::to_string(c.curve)};
    for (int i = 0; i < c.points; ++i) {
      // Flag 16 marks a point of the control frame. For longer runs the y pattern 0, 1, 4, 2 keeps
      // the points off a straight line.
      for (const std::string& s : {std::string("0 VERTEX"), "10 " + std::to_string(i),
                                   "20 " + std::to_string((i * i) % 7), std::string("70 16")})
        pairs.push_back(s);
      // Fitted vertices between the frame points are passed over.
      for (const char* s : {"0 VERTEX", "10 1000", "20 1000", "70 8"}) pairs.push_back(s);
    }
    pairs.push_back("0 SEQEND");
    pairs.push_back("0 EOF");
    dxf_test::GroupReader r(dxf(pairs));
    ASSERT_TRUE(r.first());
    ASSERT_EQ(dxf_import_polyline(&list_), 1) << c.points;
    ASSERT_EQ(list_.count, 1) << c.points;
    ASSERT_EQ(list_.first->type, OT_SPLINE);
    const auto* s = ent_data_as<SPLINE_DATA>(list_.first);
    EXPECT_EQ(s->point_count, c.count) << c.points;
    EXPECT_EQ(s->degree, c.degree) << c.points;
    // The polyline's flags are 4, without the closing bit 1, so the spline stays open.
    EXPECT_EQ(s->kind & SPL_DATA_CLOSED, 0);
    // The fitted vertices lie at x = 1000 and the frame ends at 99 at most, so a fitted one taken
    // in would show here.
    for (int i = 0; i < s->point_count; ++i) EXPECT_LT(s->points[i].x, 1000);
  }
}

// Adds the drafting setup that texts need: drafting_install runs before the base SetUp, the test
// font is set up after it. TearDown destroys the texts before draft_info_free, and the base's own
// destroy then meets an empty list.
class DxfTextTest : public DxfEntityTest {
 protected:
  void SetUp() override {
    drafting_install();
    DxfEntityTest::SetUp();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    draft_seams = DRAFT_SEAMS{};
  }
  void TearDown() override {
    obj_destroy_list(&list_);
    draft_info_free();
    draft_seams = DRAFT_SEAMS{};
    DxfEntityTest::TearDown();
    omod_clear_cell_providers();
  }
  // Kept as a member so that the font bytes last as long as the fixture.
  std::vector<std::uint8_t> font_;
};

TEST_F(DxfTextTest, TextsArePlacedTurnedAndSizedAndEmptyOnesSkipped) {
  // The second text has no group 1 and so no string; it returns 1 and adds nothing.
  dxf_test::GroupReader r(dxf({"0 TEXT", "1 AB", "10 10", "20 20", "40 2.5", "41 0.8", "50 90", "51 15", "0 TEXT",
                               "10 0", "20 0", "0 EOF"}));
  ASSERT_TRUE(r.first());
  ASSERT_EQ(dxf_import_text(&list_), 1);
  ASSERT_EQ(dxf_import_text(&list_), 1);
  ASSERT_EQ(list_.count, 1);
  ENT_HEADER* t = list_.first;
  ASSERT_EQ(t->type, OT_TEXT);
  const auto* rec = ent_data_as<TEXT_REC>(t);
  // The stored height is a factor: multiplied by draft_text_height() it gives the 2.5 of group 40.
  EXPECT_NEAR(+rec->style.height, 2.5 / draft_text_height(), 1e-12);
  // The width factor is stored in percent, so 0.8 becomes 80.
  EXPECT_NEAR(+rec->style.width_factor, 80, 1e-12);
  EXPECT_NEAR(+rec->style.oblique, 15, 1e-12);
  const MAT4 m = rec->placement;
  EXPECT_NEAR(m[3], 10, 1e-12);
  EXPECT_NEAR(m[7], 20, 1e-12);
  // m[0] and m[4] say where the text's x axis goes: at 90 degrees to (0, 1).
  EXPECT_NEAR(m[0], 0, 1e-12);  // turned a quarter
  EXPECT_NEAR(m[4], 1, 1e-12);
}

}  // namespace
