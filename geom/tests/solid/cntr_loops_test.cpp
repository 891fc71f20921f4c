/*
 * Tests signed loop area and the inside test of a vertex against a loop, on small records
 * assembled by hand. Record keeps its arrays in vectors, links edge uses into rings and hands out
 * a CNTR that points straight into those vectors. The tests can therefore build shapes a checked
 * builder would not give, such as backwards loops, spikes and rings whose links lead nowhere.
 * Broken links must make the routines stop with a definite answer.
 */
#include "geom/solid/cntr_loops.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "geom/tests/geo_test.h"

namespace {

class CntrLoopsTest : public geo_test::GeoTest {};

// A polygon record filled by hand: 1-based arrays, one face with normal +z
// whose rings the tests add.
class Record {
 public:
  // Slot 0 of every array is a filler, so that numbers start at 1 and 0 can mean none.
  Record() : verts_(1), edges_(1), sides_(1), faces_(1), rings_(1), planes_(1) {
    faces_.push_back({0, 0, 0});
    planes_.push_back({0, 0, 1, 0});
  }
  int vertex(D_POINT p) {
    verts_.push_back(p);
    return static_cast<int>(verts_.size()) - 1;
  }
  int edge(int a, int b) {
    edges_.push_back({static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 0});
    sides_.push_back({0, 0, 0, 0});
    return static_cast<int>(edges_.size()) - 1;
  }
  // A ring of the given signed edge uses, each linked to the next.
  int ring(std::initializer_list<int> uses) {
    const std::vector<int> u(uses);
    for (std::size_t i = 0; i < u.size(); ++i) next_of(u[i]) = static_cast<std::int16_t>(u[(i + 1) % u.size()]);
    rings_.push_back({static_cast<std::int16_t>(u[0]), 0});
    return static_cast<int>(rings_.size()) - 1;
  }
  // A closed polygon of new vertices and forward edges; its ring number.
  int polygon(std::initializer_list<D_POINT> points) {
    std::vector<int> v;
    for (const D_POINT& p : points) v.push_back(vertex(p));
    std::vector<int> e;
    for (std::size_t i = 0; i < v.size(); ++i) e.push_back(edge(v[i], v[(i + 1) % v.size()]));
    const std::vector<int> u(e);
    for (std::size_t i = 0; i < u.size(); ++i) next_of(u[i]) = static_cast<std::int16_t>(u[(i + 1) % u.size()]);
    rings_.push_back({static_cast<std::int16_t>(u[0]), 0});
    return static_cast<int>(rings_.size()) - 1;
  }
  // The reference points into the vector and must be used before another edge is added, which may
  // move the storage.
  std::int16_t& next_of(int use) { return use > 0 ? sides_[use].next_a : sides_[-use].next_b; }
  CNTR_EDGE& edge_at(int e) { return edges_[e]; }

  // The pointers and counts are taken afresh at each call. After adding anything, call it again; a
  // CNTR obtained earlier may point at moved storage.
  const CNTR* get() {
    r_ = {};
    r_.type = CNTR_TYPE_FULL;
    r_.nv = r_.cap_v = r_.vtop = count(verts_);
    r_.ne = r_.cap_e = count(edges_);
    r_.nf = r_.cap_f = count(faces_);
    r_.nr = r_.cap_r = count(rings_);
    r_.verts = verts_.data();
    r_.edges = edges_.data();
    r_.sides = sides_.data();
    r_.faces = faces_.data();
    r_.rings = rings_.data();
    r_.planes = planes_.data();
    return &r_;
  }

 private:
  template <typename T>
  static std::int16_t count(const std::vector<T>& v) {
    return static_cast<std::int16_t>(v.size() - 1);
  }
  std::vector<D_POINT> verts_;
  std::vector<CNTR_EDGE> edges_;
  std::vector<CNTR_SIDES> sides_;
  std::vector<CNTR_FACE> faces_;
  std::vector<CNTR_RING> rings_;
  std::vector<CNTR_PLANE> planes_;
  CNTR r_ = {};
};

TEST_F(CntrLoopsTest, LoopArea) {
  Record rec;
  const int square = rec.polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // The same square run backwards through side B of its edges.
  const int backwards = rec.ring({-4, -3, -2, -1});
  double value = 0;
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, square, &value), 1);
  // The value is twice the area, positive when the loop runs counter-clockwise about the face
  // normal: 2 for the unit square, -2 for the same square reversed.
  EXPECT_DOUBLE_EQ(value, 2);
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, backwards, &value), 1);
  EXPECT_DOUBLE_EQ(value, -2);

  const int a = rec.vertex({5, 5, 0}), b = rec.vertex({6, 7, 0}), c = rec.vertex({4, 8, 0});
  const int ab = rec.edge(a, b), bc = rec.edge(b, c);
  // Each edge is run once each way, so the contributions cancel. A zero area is answered with 0,
  // as a failure is.
  const int spike = rec.ring({ab, bc, -bc, -ab});  // out to c and straight back
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, spike, &value), 0);

  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 2, square, &value), 0);  // no such face
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, 99, &value), 0);
}

TEST_F(CntrLoopsTest, BrokenRingsStop) {
  Record rec;
  const int square = rec.polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // The starting 5 shows that a failed call still writes 0 to the output.
  double value = 5;
  rec.next_of(3) = 2;  // 1 → 2 → 3 → 2 → … never back to 1
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, square, &value), 0);
  EXPECT_EQ(value, 0);
  const D_POINT p = {0.5, 0.5, 0};
  const int inside = rec.vertex(p);
  EXPECT_EQ(cntr_loop_crossings(rec.get(), inside, square, 0, 1), 2);

  // The earlier break is mended first, so that each case has one fault.
  rec.next_of(3) = 4;
  rec.next_of(2) = 999;  // an edge number past the record
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, square, &value), 0);
  EXPECT_EQ(cntr_loop_crossings(rec.get(), inside, square, 0, 1), 2);
  // The negative of -32768 does not fit in 16 bits, so it cannot be turned into an edge number in
  // its own type.
  rec.next_of(2) = -32768;
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, square, &value), 0);

  rec.next_of(2) = 3;
  rec.edge_at(3).vend = 3000;  // a vertex past the record
  EXPECT_EQ(cntr_loop_area_along_normal(rec.get(), 1, square, &value), 0);
  EXPECT_EQ(cntr_loop_crossings(rec.get(), inside, square, 0, 1), 2);
}

TEST_F(CntrLoopsTest, VertexInLoop) {
  Record rec;
  const int square = rec.polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  const int inner = rec.polygon({{1, 1, 0}, {2, 1, 0}, {1.5, 2, 0}});
  const int outer = rec.polygon({{5, 1, 0}, {6, 1, 0}, {5.5, 2, 0}});
  // A ring whose first vertex is a corner of the square.
  const int spur = rec.edge(2, rec.vertex({9, 9, 0}));
  const int corner = rec.ring({spur, -spur});
  const CNTR* r = rec.get();
  // The first ring's starting vertex is tested against the second ring, so the order matters: (1,
  // 1) is inside the square, while the square's corner (0, 0) is outside the triangle.
  EXPECT_EQ(cntr_vertex_in_loop(r, 1, inner, square), 1);
  EXPECT_EQ(cntr_vertex_in_loop(r, 1, outer, square), 0);
  EXPECT_EQ(cntr_vertex_in_loop(r, 1, square, inner), 0);
  EXPECT_EQ(cntr_vertex_in_loop(r, 1, corner, square), 0);  // on the loop counts as outside
  // The crossing result tells the cases apart: 1 for the inside point (1, 1), 2 for the corner (4,
  // 0), which lies on the loop. Broken loops also give 2.
  EXPECT_EQ(cntr_loop_crossings(r, r->edges[2].vstart, square, 0, 1), 2);
  EXPECT_EQ(cntr_loop_crossings(r, r->edges[5].vstart, square, 0, 1), 1);
}

}  // namespace
