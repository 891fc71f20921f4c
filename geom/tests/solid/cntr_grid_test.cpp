/*
 * Turns rectangular grids of points into sets of polygon pieces and into bodies, and checks the
 * counts, limits, shared borders and flags of the result. The fixture holds one grid and one set:
 * a test fills the grid through make_grid, converts it with quadrilaterals or triangles, then
 * loads the stored pieces back to inspect them. Cones, cylinders and collapsed rows or columns
 * show where points that coincide must merge into one vertex. A test that loops over both modes
 * empties and reopens the set at each pass, since conversion adds to what is there.
 */
#include "geom/solid/cntr_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/msg/txt.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

class CntrGridTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(cntr_set_init(&set_));
  }
  // The set and the points are released before the base fixture shuts down.
  void TearDown() override {
    cntr_set_free(&set_);
    barr_free(&grid_.points);
    ModelTest::TearDown();
  }
  // Points are stored row by row with flags and tag zero. The old array is freed first, so a test
  // may build several grids in a row.
  void make_grid(int rows, int cols, const std::function<D_POINT(int, int)>& at) {
    barr_free(&grid_.points);
    barr_init(&grid_.points, sizeof(GRID_PT));
    grid_.rows = static_cast<std::int16_t>(rows);
    grid_.cols = static_cast<std::int16_t>(cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const GRID_PT q{at(r, c), 0, 0};
        barr_append(&grid_.points, &q);
      }
  }
  void flat(int rows, int cols) {
    make_grid(rows, cols, [](int r, int c) { return D_POINT{double(c), double(r), 0}; });
  }
  // The index uses the grid's current column count. After a conversion step has transposed the
  // grid, the same pair (r, c) names a different point.
  GRID_PT& point(int r, int c) { return *static_cast<GRID_PT*>(barr_at(&grid_.points, r * grid_.cols + c)); }
  // Every piece of the set, loaded in turn.
  std::vector<CNTR*> pieces() {
    std::vector<CNTR*> out;
    for (int n = 1; n <= set_.count; ++n) {
      CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
      EXPECT_TRUE(cntr_set_load(&set_, n, r));
      out.push_back(r);
    }
    return out;
  }
  static void free_all(std::vector<CNTR*>& rs) {
    for (CNTR*& r : rs) cntr_free(&r);
  }
  // Counts sides whose face is 0. A side that continues in another piece has a nonzero mark and is
  // not counted as open.
  static int open_sides(const CNTR* r) {
    int n = 0;
    for (int i = 1; i <= r->ne; ++i) n += (r->sides[i].face_a == 0) + (r->sides[i].face_b == 0);
    return n;
  }
  static bool distinct_vertices(const CNTR* r) {
    for (int i = 1; i <= r->nv; ++i)
      for (int j = i + 1; j <= r->nv; ++j)
        if (vec3_equal_tol(&r->verts[i], &r->verts[j], geo_tolerance)) return false;
    return true;
  }
  int convert(int mode, std::int16_t* counter) {
    return mode == GRID_QUADS ? grid_to_cntr_set_quads(&set_, counter, &grid_, 0)
                              : grid_to_cntr_set_triangles(&set_, counter, &grid_, 0);
  }

  PT_GRID grid_{};
  CNTR_SET set_{};
};

TEST_F(CntrGridTest, ATwoByTwoGridGivesOneQuadrilateralOrTwoTriangles) {
  struct Case {
    // Four points make one quadrilateral with 4 edges, or two triangles with 5, the diagonal being
    // the extra one.
    int mode, faces, edges;
  } cases[] = {{GRID_QUADS, 1, 4}, {GRID_TRIANGLES, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    cntr_set_free(&set_);
    ASSERT_TRUE(cntr_set_init(&set_));
    flat(2, 2);
    // The tag of a cell's first corner becomes the material of its faces, both triangles included.
    point(0, 0).tag = 9;
    std::int16_t counter = -32767;
    ASSERT_TRUE(convert(c.mode, &counter));
    EXPECT_EQ(counter, -32766);
    ASSERT_EQ(set_.count, 1);
    auto rs = pieces();
    const CNTR* r = rs[0];
    // The piece takes the counter's value from before its step.
    EXPECT_EQ(r->id, -32767);
    EXPECT_EQ(r->nv, 4);
    EXPECT_EQ(r->nf, c.faces);
    EXPECT_EQ(r->ne, c.edges);
    EXPECT_TRUE(cntr_check(rs[0]));
    for (int f = 1; f <= r->nf; ++f) {
      EXPECT_EQ(r->faces[f].material, 9);
      EXPECT_NEAR(r->planes[f].c, 1, 1e-12);
    }
    free_all(rs);
  }
}

TEST_F(CntrGridTest, ALargeGridIsCutIntoOverlappingChunksWithinTheLimits) {
  for (int mode : {GRID_QUADS, GRID_TRIANGLES}) {
    SCOPED_TRACE(mode);
    cntr_set_free(&set_);
    ASSERT_TRUE(cntr_set_init(&set_));
    flat(30, 30);
    std::int16_t counter = 1;
    ASSERT_TRUE(convert(mode, &counter));
    ASSERT_GT(set_.count, 4);
    EXPECT_EQ(counter, 1 + set_.count);
    auto rs = pieces();
    // 30 x 30 points enclose 29 x 29 = 841 cells, so the faces of all pieces must sum to 841
    // quadrilaterals or 1682 triangles. A cell lost or doubled at a chunk border would change the
    // sum.
    int faces = 0;
    for (const CNTR* r : rs) {
      EXPECT_LE(r->nv, 125);
      EXPECT_LE(r->ne, 400);
      EXPECT_LT(r->nf, 203);
      faces += r->nf;
    }
    EXPECT_EQ(faces, 29 * 29 * (mode == GRID_QUADS ? 1 : 2));
    // Chunks across a band share a column of points, bands share a row.
    const int across = grid_chunk_begin(30, 30, &grid_, 0, mode);
    grid_chunk_end();
    ASSERT_GT(across, 1);
    auto column = [](const CNTR* r, bool last) {
      double x = last ? -1e9 : 1e9;
      for (int v = 1; v <= r->nv; ++v) x = last ? std::max(x, r->verts[v].x) : std::min(x, r->verts[v].x);
      return x;
    };
    auto row = [](const CNTR* r, bool last) {
      double y = last ? -1e9 : 1e9;
      for (int v = 1; v <= r->nv; ++v) y = last ? std::max(y, r->verts[v].y) : std::min(y, r->verts[v].y);
      return y;
    };
    // Exact equality is right here, because both pieces take the border from the same grid points.
    // Pieces are stored band by band, so rs[across] is the first piece of the second band.
    EXPECT_EQ(column(rs[0], true), column(rs[1], false));
    EXPECT_EQ(row(rs[0], true), row(rs[static_cast<std::size_t>(across)], false));
    free_all(rs);
  }
}

TEST_F(CntrGridTest, ACollapsedFirstRowGivesAFanOfTriangles) {
  // A cone: row 0 is the apex, the other rows circles of growing radius.
  const int rows = 5, cols = 7;
  make_grid(rows, cols, [](int r, int c) {
    // Column 6 is a full turn from column 0, but its sine is not exactly 0 in floating point.
    // Joining the seam therefore depends on the tolerance.
    const double a = 2 * GEO_PI * c / 6;
    return r == 0 ? D_POINT{0, 0, 4} : D_POINT{r * std::cos(a), r * std::sin(a), 4.0 - r};
  });
  // A down flag on one copy of the apex marks a single spoke.
  point(0, 2).flags = GRID_DOWN_FLAG1;
  const GRID_POLES poles = grid_find_poles(cols, &grid_, rows);
  EXPECT_EQ(poles.flags, GRID_POLE_FIRST_ROW);
  std::int16_t counter = 0;
  ASSERT_TRUE(grid_to_cntr_set_quads(&set_, &counter, &grid_, 0));
  auto rs = pieces();
  ASSERT_EQ(rs.size(), 1u);
  const CNTR* r = rs[0];
  // Six triangles round the apex, quadrilaterals below; the closed seam leaves one apex.
  EXPECT_EQ(r->nf, 6 + 3 * 6);
  // One apex and four circles of 6 points: 25 vertices, although the grid holds 35 points.
  EXPECT_EQ(r->nv, 1 + 4 * 6);
  EXPECT_TRUE(distinct_vertices(r));
  int triangles = 0, sharp_spokes = 0;
  for (int f = 1; f <= r->nf; ++f) {
    int n = 0;
    // The n == 0 test lets the walk leave its starting edge, where u still equals first.
    for (int u = r->rings[r->faces[f].ring].edge, first = u; n == 0 || u != first; u = cntr_use_next(r, u)) ++n;
    triangles += n == 3;
  }
  EXPECT_EQ(triangles, 6);
  const D_POINT apex{0, 0, 4};
  // The test looks at each edge's end vertex, so the flagged spoke has to run towards the apex to
  // be counted.
  for (int i = 1; i <= r->ne; ++i)
    if (vec3_equal_tol(&r->verts[r->edges[i].vend], &apex, 1e-9)) sharp_spokes += r->edges[i].flags == CNTR_EDGE_SHARP;
  EXPECT_EQ(sharp_spokes, 1);
  EXPECT_EQ(open_sides(r), 6);  // only the base circle is open
  free_all(rs);
}

TEST_F(CntrGridTest, AFullCylinderInOneChunkClosesWithoutDuplicateVertices) {
  for (int mode : {GRID_QUADS, GRID_TRIANGLES}) {
    SCOPED_TRACE(mode);
    cntr_set_free(&set_);
    ASSERT_TRUE(cntr_set_init(&set_));
    make_grid(4, 9, [](int r, int c) {
      // Taking c modulo 8 makes the last column equal the first bit for bit. The result has 4 x 8
      // = 32 vertices, and 3 x 8 cells between the circles.
      const double a = 2 * GEO_PI * (c % 8) / 8;
      return D_POINT{std::cos(a), std::sin(a), double(r)};
    });
    std::int16_t counter = 0;
    ASSERT_TRUE(convert(mode, &counter));
    auto rs = pieces();
    ASSERT_EQ(rs.size(), 1u);
    const CNTR* r = rs[0];
    EXPECT_EQ(r->nv, 32);
    EXPECT_TRUE(distinct_vertices(r));
    EXPECT_EQ(r->nf, 3 * 8 * (mode == GRID_QUADS ? 1 : 2));
    EXPECT_EQ(open_sides(r), 16);  // the top and bottom circles only
    EXPECT_TRUE(cntr_check(rs[0]));
    free_all(rs);
  }
}

TEST_F(CntrGridTest, PointFlagsBecomeEdgeFlags) {
  // Vertices are numbered row by row, so point (r, c) is vertex 3r + c + 1: the down edge of (0,
  // 1) joins 2 and 5, and the right edge of (2, 0) joins 7 and 8.
  flat(3, 3);
  point(0, 0).flags = GRID_RIGHT_FLAG1 | GRID_RIGHT_FLAG2;
  point(0, 1).flags = GRID_DOWN_FLAG1;
  point(1, 2).flags = GRID_DOWN_FLAG2;  // last column: its down edge
  point(2, 0).flags = GRID_RIGHT_FLAG2;  // last row: its right edge
  point(2, 2).flags = 0xF000;            // the last corner gives nothing
  std::int16_t counter = 0;
  ASSERT_TRUE(grid_to_cntr_set_quads(&set_, &counter, &grid_, 0));
  auto rs = pieces();
  const CNTR* r = rs[0];
  // cntr_find_edge gives a negative number when the edge runs the other way, hence the abs.
  auto flags = [r](int a, int b) { return r->edges[std::abs(cntr_find_edge(r, a, b))].flags; };
  EXPECT_EQ(flags(1, 2), 3);
  EXPECT_EQ(flags(2, 5), 1);
  EXPECT_EQ(flags(6, 9), 2);
  EXPECT_EQ(flags(7, 8), 2);
  EXPECT_EQ(flags(8, 9), CNTR_EDGE_SMOOTH);
  EXPECT_EQ(flags(1, 4), CNTR_EDGE_SMOOTH);
  free_all(rs);
}

TEST_F(CntrGridTest, PolesAndTransposition) {
  // Collapsed first row and last column keep both marks.
  make_grid(4, 5, [](int r, int c) {
    if (r == 0) return D_POINT{0, 0, 0};
    if (c == 4) return D_POINT{9, 9, 9};
    return D_POINT{double(c), double(r), 1};
  });
  EXPECT_EQ(grid_find_poles(5, &grid_, 4).flags, GRID_POLE_FIRST_ROW | GRID_POLE_LAST_COL);
  // A collapsed first column: the grid is transposed, the flags follow their edges.
  make_grid(3, 4, [](int r, int c) { return c == 0 ? D_POINT{0, 0, 0} : D_POINT{double(c), double(r), 1}; });
  point(1, 2).flags = GRID_RIGHT_FLAG1 | GRID_DOWN_FLAG2;
  point(1, 2).tag = 5;
  // Starting the chunks rewrites the grid in place, which turns the collapsed column into a
  // collapsed first row. Point (1, 2) moves to (2, 1), and its right and down flags change places
  // so that they stay on the same edges.
  EXPECT_GT(grid_chunk_begin(3, 4, &grid_, 0, GRID_QUADS), 0);
  grid_chunk_end();
  ASSERT_EQ(grid_.rows, 4);
  ASSERT_EQ(grid_.cols, 3);
  EXPECT_EQ(point(2, 1).flags, GRID_DOWN_FLAG1 | GRID_RIGHT_FLAG2);
  EXPECT_EQ(point(2, 1).tag, 5);
  EXPECT_TRUE(geo_test::near(point(2, 1).p, {2, 1, 1}));
  EXPECT_EQ(grid_find_poles(3, &grid_, 4).flags, GRID_POLE_FIRST_ROW);
  // Too small a grid has no chunks.
  flat(1, 5);
  EXPECT_EQ(grid_chunk_begin(1, 5, &grid_, 0, GRID_QUADS), 0);
}

TEST_F(CntrGridTest, AnIdCounterAtItsEndStopsTheConversion) {
  flat(30, 30);
  // Two pieces take ids 32765 and 32766; at 32767 the conversion stops and returns 0. The pieces
  // already stored stay in the set.
  std::int16_t counter = 32765;
  EXPECT_EQ(grid_to_cntr_set_quads(&set_, &counter, &grid_, 0), 0);
  EXPECT_EQ(lines().back(), txt_load(5240));
  EXPECT_EQ(counter, 32767);
  EXPECT_EQ(set_.count, 2);
}

TEST_F(CntrGridTest, GridsToOutlinesGiveBodies) {
  // A flat sheet: one open body.
  flat(3, 3);
  ENT_LIST out{};
  EXPECT_EQ(grid_to_contours(&grid_, &out), 1);
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(ent_data_as<BREP_DATA>(out.first)->open, 1);
  // The shared work record must be gone once the conversion has returned.
  EXPECT_EQ(solid_state.cntr_work, nullptr);

  // A closed cylinder of n sides, capped by a pole row at each end, large
  // enough to be cut into several chunks: one closed body of the prism's volume.
  const int n = 40, rings = 30;
  const double radius = 2, height = 7;
  // Rows 0 and rings + 1 collapse to the centres of the two caps. Rows 1 to 30 are the wall,
  // rising from z = 0 to z = 7, and c % n makes the seam exact.
  make_grid(rings + 2, n + 1, [&](int r, int c) {
    const double a = 2 * GEO_PI * (c % n) / n;
    if (r == 0) return D_POINT{0, 0, 0};
    if (r == rings + 1) return D_POINT{0, 0, height};
    return D_POINT{radius * std::cos(a), radius * std::sin(a), height * (r - 1) / (rings - 1)};
  });
  // The second body is appended to the same list, so the count becomes 2 and the new body is
  // out.last.
  EXPECT_EQ(grid_to_contours(&grid_, &out), 1);
  ASSERT_EQ(out.count, 2);
  const auto* d = ent_data_as<BREP_DATA>(out.last);
  EXPECT_EQ(d->open, 0);
  const BREP_STREAM* s = brep_stream_at(d->stream);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(s->pieces, 1);
  // Each piece adds its share to six. A single piece is not closed, so just the sum over all of
  // them is a volume.
  double six = 0;
  bstream_reader_open(BSTREAM_POS{s->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  // Reading from a stream does not enlarge the record, so it is made with enough room beforehand.
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
  for (int i = 0; i < s->pieces; ++i) {
    ASSERT_TRUE(cntr_stream_get(r));
    cntr_volume6(r, &six);
  }
  cntr_free(&r);
  // The base is n triangles of area r²·sin(2π/n)/2. With n = 40 this gives 20 · 4 · sin 9° · 7,
  // about 87.60, a little less than the round cylinder's 87.96.
  const double prism = n / 2.0 * radius * radius * std::sin(2 * GEO_PI / n) * height;
  EXPECT_NEAR(six / 6, prism, 1e-9 * prism);
  obj_destroy_list(&out);
  EXPECT_EQ(solid_state.cntr_work, nullptr);
}

}  // namespace
