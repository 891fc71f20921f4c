// The ASCII STL file: its frame, the facet layout, numbers by the export
// decimals, exact facets from the face planes, the selection, and the
// dispatcher's codes.
#include "exchange/export3d/stl_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "exchange/tests/export3d/export_fixture.h"
#include "platform/libraries/boundary.h"
#include "scene/blocks/selection.h"
#include "scene/import/dxf_groups.h"

namespace {

using export_test::ExportTest;

class StlTest : public ExportTest {};

TEST_F(StlTest, NoBodiesGiveTheTwoFrameLines) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 1, 1});
  lst_append_in_slot(0, &scene_state.scene_objects, l);
  // Both ways of meshing must give the same empty frame: the first pass sets the tolerance option
  // to 1, the second to 0.
  for (int exact = 0; exact < 2; ++exact) {
    exp3d_option_set(EXP_STL_TOLERANCE_MESH, exact ? 0 : 1);
    ASSERT_EQ(slot_export_3d(EXP3D_STL, path("a.stl").c_str(), nullptr), 1);
    EXPECT_EQ(read(path("a.stl")), "solid\r\nendsolid\r\n");
  }
}

TEST_F(StlTest, UnknownCodeWritesNoFile) {
  EXPECT_EQ(slot_export_3d(7, path("x.stl").c_str(), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(path("x.stl")));
}

TEST_F(StlTest, FacetLayoutAndNumbers) {
  exp3d_option_set(EXP_DECIMALS, 3);
  // The facet writer sends its text to stl_context.stream, so a memory stream is opened and set
  // there first; the layout can then be checked without a file or a body.
  BFS s{};
  ASSERT_TRUE(bfs_open_mem(&s, nullptr, 4096));
  stl_context.stream = &s;
  // The -0.0001 rounds to zero at three decimals and must come out as 0.000 without a sign.
  const double n[3] = {0, 0, -1}, c[9] = {12.5, -0.0001, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(stl_write_facet(n, c), 1);
  void* block = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(bfs_close_mem(&s, &block, &length), 1);
  // The text is built from the returned length, so it does not depend on a terminating zero in the
  // block, which the test then frees.
  const std::string text(static_cast<const char*>(block), static_cast<std::size_t>(length));
  std::free(block);
  EXPECT_EQ(text,
            "  facet normal   0.000  0.000  -1.000\r\n"
            "    outer loop\r\n"
            "      vertex   12.500  0.000  0.000\r\n"
            "      vertex   1.000  2.000  3.000\r\n"
            "      vertex   4.000  5.000  6.000\r\n"
            "    endloop\r\n"
            "  endfacet\r\n");
}

// The shared number text: trailing zeros stay, a zero never has a sign.
TEST_F(StlTest, ExportNumberText) {
  // With 0 decimals 7.6 rounds up to 8, while -0.4 rounds to zero and must lose its sign as -0.0
  // does.
  struct Case {
    int decimals;
    double value;
    const char* text;
  } cases[] = {{3, 12.5, "12.500"}, {3, -0.0001, "0.000"}, {0, -0.0, "0"}, {0, -0.4, "0"},
               {0, 7.6, "8"},       {4, -2.0, "-2.0000"},   {16, 0.1, "0.1000000000000000"}};
  for (const Case& c : cases) {
    exp3d_option_set(EXP_DECIMALS, c.decimals);
    char out[TEXT_NUMBER_SIZE];
    EXPECT_STREQ(export_format_real(c.value, out), c.text) << c.value << " with " << c.decimals;
  }
}

struct Facet {
  double n[3], v[3][3];
};

// Splits the text at white space and starts a facet at each word that is exactly "facet";
// "endfacet" is another word and is passed over. The layout and line ends are not checked here.
std::vector<Facet> parse(const std::string& text) {
  std::vector<Facet> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word != "facet") continue;
    Facet f{};
    in >> word >> f.n[0] >> f.n[1] >> f.n[2] >> word >> word;
    // The first read of each round swallows the word "vertex" before its three coordinates.
    for (auto& v : f.v) in >> word >> v[0] >> v[1] >> v[2];
    out.push_back(f);
  }
  return out;
}

TEST_F(StlTest, ExactFacetsCoverABoxWithTheFaceNormals) {
  exp3d_option_set(EXP_STL_TOLERANCE_MESH, 0);
  exp3d_option_set(EXP_DECIMALS, 6);
  scene_box({10, 20, 30}, 5);
  ASSERT_EQ(slot_export_3d(EXP3D_STL, path("box.stl").c_str(), nullptr), 1);
  const std::string text = read(path("box.stl"));
  const std::vector<std::string> lines = lines_of(text);
  // Six sides of two triangles make 12 facets of 7 lines each, plus the two frame lines: 86.
  ASSERT_EQ(lines.size(), 2u + 12 * 7);
  EXPECT_EQ(lines.front(), "solid");
  EXPECT_EQ(lines.back(), "endsolid");
  double area = 0;
  for (const Facet& f : parse(text)) {
    double e1[3], e2[3], cross[3];
    for (int k = 0; k < 3; ++k) e1[k] = f.v[1][k] - f.v[0][k], e2[k] = f.v[2][k] - f.v[0][k];
    cross[0] = e1[1] * e2[2] - e1[2] * e2[1];
    cross[1] = e1[2] * e2[0] - e1[0] * e2[2];
    cross[2] = e1[0] * e2[1] - e1[1] * e2[0];
    // The cross product of two edges is twice the triangle's area along its normal, so its dot
    // product with the unit normal is twice the area, and is negative when the corners run the
    // wrong way round.
    const double dot = cross[0] * f.n[0] + cross[1] * f.n[1] + cross[2] * f.n[2];
    EXPECT_GT(dot, 0) << "a facet turns against its normal";
    area += dot / 2;
    // For a box along the axes a unit normal has one component of 1 or -1 and two zeros, so the
    // absolute values add up to exactly 1.
    EXPECT_DOUBLE_EQ(std::fabs(f.n[0]) + std::fabs(f.n[1]) + std::fabs(f.n[2]), 1.0);
    for (auto& v : f.v) {
      EXPECT_GE(v[0], 5.0);
      EXPECT_LE(v[0], 15.0);
    }
  }
  // 2 * (200 + 300 + 600) = 2200; a missing or doubled triangle would change the sum.
  EXPECT_NEAR(area, 2 * (10 * 20 + 10 * 30 + 20 * 30), 1e-6);
}

// A body that is neither a closed nor an open shell is no STL solid.
TEST_F(StlTest, ExactMeshingTakesShellsOnly) {
  exp3d_option_set(EXP_STL_TOLERANCE_MESH, 0);
  ENT_HEADER* closed = scene_box({1, 1, 1});
  ENT_HEADER* neither = scene_box({1, 1, 1}, 5);
  ent_data_as<BREP_DATA>(closed)->open = 0;
  ent_data_as<BREP_DATA>(neither)->open = 2;
  ASSERT_EQ(slot_export_3d(EXP3D_STL, path("n.stl").c_str(), nullptr), 1);
  // Two triangles for each side of the closed box alone; both boxes would give 24.
  EXPECT_EQ(parse(read(path("n.stl"))).size(), 12u);
}

TEST_F(StlTest, ToleranceMeshingWritesTheMesherFacets) {
  scene_box({10, 20, 30});
  // The meshing option is not set here, so the test relies on the defaults that SetUp restores.
  exp3d_option_real_set(EXP_STL_CHORD, 5.0);
  ASSERT_EQ(slot_export_3d(EXP3D_STL, path("box.stl").c_str(), nullptr), 1);
  const std::vector<Facet> facets = parse(read(path("box.stl")));
  EXPECT_GT(facets.size(), 12u);  // the long sides are divided
  double area = 0;
  for (const Facet& f : facets) {
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) e1[k] = f.v[1][k] - f.v[0][k], e2[k] = f.v[2][k] - f.v[0][k];
    // Half the length of the cross product, without the written normal, so this sum checks that
    // the surface is covered but not which way the facets turn.
    area += std::sqrt(std::pow(e1[1] * e2[2] - e1[2] * e2[1], 2) + std::pow(e1[2] * e2[0] - e1[0] * e2[2], 2) +
                      std::pow(e1[0] * e2[1] - e1[1] * e2[0], 2)) / 2;
  }
  EXPECT_NEAR(area, 2 * (10 * 20 + 10 * 30 + 20 * 30), 1e-3);
}

// The selection is written alone and left empty; a failed write keeps no file.
TEST_F(StlTest, SelectionExportUnmarksAndAFailedWriteLeavesNoFile) {
  exp3d_option_set(EXP_STL_TOLERANCE_MESH, 0);
  exp3d_option_set(EXP_STL_ALL, 0);
  scene_box({1, 1, 1});
  ENT_HEADER* chosen = scene_box({2, 2, 2}, 10);
  sel_list_put(chosen);
  ASSERT_EQ(slot_export_3d(EXP3D_STL, path("sel.stl").c_str(), nullptr), 1);
  // 12 facets are one box; the unselected box would make it 24.
  EXPECT_EQ(parse(read(path("sel.stl"))).size(), 12u);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_FALSE(chosen->flags2 & ENT2_SELECTED);

  // The first export emptied the selection, so the whole scene is exported now to give the failing
  // write something to write.
  exp3d_option_set(EXP_STL_ALL, 1);
  plat::fault_arm("scene.write", E_FAIL, 0);
  // EXPECT lets the test go on after a failure, so the armed fault is still cleared on the next
  // line.
  EXPECT_EQ(slot_export_3d(EXP3D_STL, path("fail.stl").c_str(), nullptr), 0);
  plat::fault_clear();
  EXPECT_FALSE(std::filesystem::exists(path("fail.stl")));
}

}  // namespace

namespace {

// One face of an outer loop and two holes that overlap: the holes' edges
// cross, which only a new vertex could cut.
CNTR* overlapping_holes() {
  // The outer loop runs counter-clockwise and the holes clockwise. The holes share the square from
  // 4 to 6 in x and y, and their edges cross at (4, 6) and (6, 4), where no vertex lies.
  const std::vector<std::vector<D_POINT>> loops = {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                   {{2, 2, 0}, {2, 6, 0}, {6, 6, 0}, {6, 2, 0}},
                                                   {{4, 4, 0}, {4, 8, 0}, {8, 8, 0}, {8, 4, 0}}};
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 16, 16, 4, 4, 1);
  int prev = 0, first = 0;
  std::vector<std::vector<int>> all;
  for (const auto& loop : loops) {
    std::vector<int> ids, uses;
    // Vertices are numbered from 1: nv is raised first, and emplace_back returns the new number,
    // which then serves as the index.
    for (const D_POINT& p : loop) r->verts[ids.emplace_back(++r->nv)] = p;
    // Joins each vertex to the next; the remainder closes the ring, so vertex 3 of the four leads
    // back to vertex 0.
    for (std::size_t i = 0; i < ids.size(); ++i) uses.push_back(cntr_add_edge(r, ids[i], ids[(i + 1) % ids.size()]));
    const int ring = cntr_add_ring(r, uses[0]);
    // Chains the rings through next, with prev at 0 meaning there is no ring yet. The outer ring
    // comes first, and its number is what the face is made from.
    if (prev) r->rings[prev].next = static_cast<std::int16_t>(ring);
    else first = ring;
    prev = ring;
    all.push_back(uses);
  }
  const int f = cntr_add_face(r, first);
  // The face number exists only after the rings are made, so the edge uses were kept in all. Each
  // one now gets the face and the use that follows it in its own ring.
  for (const auto& uses : all)
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  return r;
}

// An object that fails in a selection export: the walk goes on unmarking
// the others, the export fails and no file is left.
TEST_F(StlTest, AFailedObjectOfTheSelectionStillUnmarksTheRest) {
  exp3d_option_set(EXP_STL_TOLERANCE_MESH, 0);
  exp3d_option_set(EXP_STL_ALL, 0);
  CNTR* bad = overlapping_holes();
  bad->nf = 2;  // a face without a ring: the record check refuses it
  ENT_HEADER* first = body({bad});
  // Puts the count back to the one face that was really built before the record is freed.
  bad->nf = 1;
  cntr_free(&bad);
  lst_append_in_slot(0, &scene_state.scene_objects, first);
  // Selected after the failing body, so finding it unmarked shows that the walk did not stop at
  // the failure.
  ENT_HEADER* second = scene_box({1, 1, 1}, 20);
  sel_list_put(first);
  sel_list_put(second);
  EXPECT_EQ(slot_export_3d(EXP3D_STL, path("f.stl").c_str(), nullptr), 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_FALSE(second->flags2 & ENT2_SELECTED);
  EXPECT_FALSE(std::filesystem::exists(path("f.stl")));
}

// A face the cutter refuses is left out of both files and named once after
// each export; the file is written.
TEST_F(StlTest, AFaceThatCannotBeCutIsLeftOutAndReported) {
  CNTR* r = overlapping_holes();
  // The record itself passes the check although the holes overlap, so the refusal tested below
  // comes from cutting the face, not from the record check.
  ASSERT_TRUE(cntr_check(r));
  CNTR* ok = box_piece(2, 20);
  lst_append_in_slot(0, &scene_state.scene_objects, body({r, ok}));
  cntr_free(&r);
  cntr_free(&ok);
  exp3d_option_set(EXP_STL_TOLERANCE_MESH, 0);
  const std::string note = txt_load(5001);
  ASSERT_EQ(slot_export_3d(EXP3D_STL, path("s.stl").c_str(), nullptr), 1);
  EXPECT_EQ(parse(read(path("s.stl"))).size(), 12u);  // the box alone
  ASSERT_EQ(slot_export_3d(EXP3D_DXF, path("s.dxf").c_str(), nullptr), 1);
  const std::string dxf = read(path("s.dxf"));
  std::size_t faces = 0;
  // Counts the places where this group pair stands in the DXF text; ++at moves past the last find
  // so that the search goes on. Only the box's 12 triangles may appear.
  for (std::size_t at = 0; (at = dxf.find(" 70\r\n   128\r\n", at)) != std::string::npos; ++at) ++faces;
  EXPECT_EQ(faces, 12u);
  int shown = 0;
  // The note may be shown in a box or as a text line, so both are counted; two exports with one
  // note each make 2.
  for (const auto& b : boxes_.shown()) shown += b.text.find(note) != std::string::npos;
  for (const auto& l : lines()) shown += l.find(note) != std::string::npos;
  EXPECT_EQ(shown, 2);
}

}  // namespace
