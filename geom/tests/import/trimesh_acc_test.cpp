#include "geom/import/trimesh_acc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/msg/txt.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/o_mass_props.h"
#include "geom/tests/model/model_fixture.h"
#include "platform/libraries/boundary.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using Key = std::tuple<double, double, double>;
Key key(const D_POINT& p) { return {p.x, p.y, p.z}; }

class TrimeshAccTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&objects_);
    cntr_set_clear(&out_);
    ASSERT_TRUE(trimesh_begin(&acc_));
    begun_ = true;
  }
  void TearDown() override {
    plat::fault_clear();
    if (begun_) trimesh_abort(&acc_);
    obj_destroy_list(&objects_);
    cntr_set_free(&out_);
    EXPECT_EQ(dir_.set_files(), 0) << "contour set files left";
    ModelTest::TearDown();
  }
  int finish() {
    begun_ = false;
    return trimesh_finish_set(&acc_, &out_);
  }
  int finish_objects() {
    begun_ = false;
    return trimesh_finish(&acc_, &objects_);
  }
  int add(D_POINT a, D_POINT b, D_POINT c, int codes = 0) {
    TRIMESH_INPUT in{{a, b, c}, static_cast<std::uint8_t>(codes)};
    return trimesh_add_triangle(&acc_, &in, 0);
  }
  const TRIMESH_FACE& face(int i) const { return *static_cast<const TRIMESH_FACE*>(barr_at(&acc_.faces, i)); }
  const D_POINT& vertex(int i) const { return *static_cast<const D_POINT*>(barr_at(&acc_.vertices, i)); }
  // Every piece of the finished set, in order.
  std::vector<CNTR*> pieces() {
    std::vector<CNTR*> out;
    for (int n = 1; n <= out_.count; ++n) {
      CNTR* r = cntr_new(CNTR_TYPE_FULL, 1, 1, 1, 1, 0);
      EXPECT_TRUE(cntr_set_load(&out_, cntr_set_summary(&out_, n)->slot, r));
      out.push_back(r);
    }
    return out;
  }
  static void free_all(std::vector<CNTR*>* rs) {
    for (CNTR*& r : *rs) cntr_free(&r);
  }

  cntr_test::SetFolder dir_{"trimesh_acc"};
  TRIMESH_ACC acc_{};
  CNTR_SET out_{};
  ENT_LIST objects_{};
  bool begun_ = false;

 private:
};

TEST_F(TrimeshAccTest, MergesCornersAndDropsDegenerateTriangles) {
  const double t = geo_tolerance;
  ASSERT_EQ(add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
  ASSERT_EQ(acc_.faces.count, 1);
  // A corner within tol of a stored vertex is rewritten to it exactly.
  TRIMESH_INPUT in{{{1 + 0.5 * t, -0.5 * t, 0.3 * t}, {0, 1, 0}, {1, 1, 0}}, 0};
  ASSERT_EQ(trimesh_add_triangle(&acc_, &in, 7), 1);
  EXPECT_EQ(in.p[0].x, 1.0);
  EXPECT_EQ(in.p[0].y, 0.0);
  EXPECT_EQ(in.p[0].z, 0.0);
  EXPECT_EQ(acc_.count, 4);
  EXPECT_EQ(face(1).a, 1);
  EXPECT_EQ(face(1).b, 2);
  EXPECT_EQ(face(1).c, 3);
  EXPECT_EQ(face(1).tag, 7);
  // Two corners merging, and three collinear corners: dropped, answer 1.
  EXPECT_EQ(add({5, 5, 5}, {5 + 0.5 * t, 5, 5}, {6, 5, 5}), 1);
  EXPECT_EQ(add({0, 0, 3}, {1, 1, 3}, {2, 2, 3}), 1);
  EXPECT_EQ(acc_.faces.count, 2);
  // The index stays sorted by x, then y, then z.
  for (int k = 1; k < acc_.count; ++k) {
    const D_POINT& p = vertex(acc_.index[TRIMESH_INDEX_SLOTS - k]);
    const D_POINT& q = vertex(acc_.index[TRIMESH_INDEX_SLOTS - 1 - k]);
    EXPECT_TRUE(key(p) < key(q)) << k;
  }
}

TEST_F(TrimeshAccTest, DegenerateTest) {
  const double t = geo_tolerance;
  struct Case {
    D_POINT a, b, c;
    int degenerate;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
      {{0, 0, 0}, {1, 0, 0}, {2, 0.5 * t, 0}, 1},  // nearly collinear
      {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1},        // no direction
      {{0, 0, 0}, {1, 0, 0}, {0.5, 2 * t, 0}, 0},
  };
  for (const Case& k : cases) {
    const D_POINT c[3] = {k.a, k.b, k.c};
    EXPECT_EQ(tri_is_degenerate(c), k.degenerate) << k.c;
  }
}

// The index holds 4,096 entries, the last in slot 0; one more is refused
// rather than written before the buffer.
TEST_F(TrimeshAccTest, FullIndexRefusesAnInsertion) {
  for (int i = 0; i < TRIMESH_INDEX_SLOTS; ++i) {
    D_POINT p{static_cast<double>((i * 37) % TRIMESH_INDEX_SLOTS), 0, 0};
    ASSERT_EQ(trimesh_find_vertex(&p, acc_.index, acc_.count, &acc_), i);
  }
  D_POINT extra{-1, 0, 0};
  EXPECT_EQ(trimesh_find_vertex(&extra, acc_.index, acc_.count, &acc_), -1);
  EXPECT_EQ(acc_.vertices.count, TRIMESH_INDEX_SLOTS);
  for (int k = 0; k < TRIMESH_INDEX_SLOTS; ++k)
    EXPECT_EQ(vertex(acc_.index[TRIMESH_INDEX_SLOTS - 1 - k]).x, k) << k;
  // Lookups still find every vertex.
  D_POINT again{100, 0, 0};
  int inserted_as = 0;
  while (inserted_as * 37 % TRIMESH_INDEX_SLOTS != 100) ++inserted_as;
  EXPECT_EQ(trimesh_find_vertex(&again, acc_.index, acc_.count, &acc_), inserted_as);
}

// An add starting at 4,092 vertices stays in the chunk; the next one starts
// a new chunk at vertex 0 after converting the full one.
TEST_F(TrimeshAccTest, ChunkRollsOverAbove4092Vertices) {
  int x = 0;
  // Separate triangles with fresh corners, three vertices each: 1364 × 3 = 4092.
  for (int i = 0; i < 1364; ++i, x += 2) ASSERT_EQ(add({double(x), 0, 0}, {x + 1.0, 0, 0}, {double(x), 1, 0}), 1);
  ASSERT_EQ(acc_.count, 4092);
  ASSERT_EQ(add({double(x), 0, 0}, {x + 1.0, 0, 0}, {double(x), 1, 0}), 1);
  x += 2;
  EXPECT_EQ(acc_.count, 4095);
  EXPECT_EQ(acc_.polygons.count, 0);
  ASSERT_EQ(add({double(x), 0, 0}, {x + 1.0, 0, 0}, {double(x), 1, 0}), 1);
  EXPECT_EQ(acc_.count, 3);
  EXPECT_EQ(acc_.faces.count, 1);
  EXPECT_EQ(face(0).a, 0);
  EXPECT_EQ(acc_.polygons.count, 1365);
  ASSERT_EQ(finish(), 1);
  EXPECT_EQ(out_.count, 1366);
  EXPECT_EQ(out_.classify, 1);
  // Each conversion also spends the id of the piece it finds no seed for.
  EXPECT_EQ(cntr_set_summary(&out_, 1366)->id, -32767 + 1366);
}

TEST_F(TrimeshAccTest, QuadrilateralSplits) {
  struct Case {
    const char* what;
    D_POINT p[4];
    std::vector<std::vector<int>> tris;  // corner numbers of the triangles made
    std::vector<int> codes;
  } cases[] = {
      {"square along 0-2", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}},
       {1 | 2 << 2 | 3 << 4, 3 | 2 << 2 | 1 << 4}},
      {"folded along 0-2", {{0, 0, 0}, {1, 0.8, 0}, {2, 0, 0}, {1, 2, 0}}, {{0, 1, 3}, {1, 2, 3}},
       {1 | 3 << 2 | 1 << 4, 2 | 2 << 2 | 3 << 4}},
      {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 1, 2}}, {1 | 2 << 2 | 1 << 4}},
      {"all in a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    trimesh_abort(&acc_);
    ASSERT_TRUE(trimesh_begin(&acc_));
    // Edge codes 1, 2, 2, 1 on p0→p1, p1→p2, p2→p3, p3→p0.
    ASSERT_EQ(trimesh_add_quad(&k.p[0], &k.p[1], &k.p[2], &k.p[3], 1 | 2 << 2 | 2 << 4 | 1 << 6, &acc_), 1);
    ASSERT_EQ(acc_.faces.count, static_cast<int>(k.tris.size()));
    for (std::size_t i = 0; i < k.tris.size(); ++i) {
      const TRIMESH_FACE& f = face(static_cast<int>(i));
      const int got[3] = {f.a, f.b, f.c};
      for (int j = 0; j < 3; ++j) EXPECT_EQ(key(vertex(got[j])), key(k.p[k.tris[i][j]])) << i << ' ' << j;
      EXPECT_EQ(f.codes, k.codes[i]) << i;
    }
  }
}

TEST_F(TrimeshAccTest, EmptyFinishMakesNothing) {
  EXPECT_EQ(finish(), 1);
  EXPECT_EQ(out_.count, 0);
  EXPECT_EQ(dir_.set_files(), 0);
  // Nor does a chunk of vertices whose triangles were all dropped.
  ASSERT_TRUE(trimesh_begin(&acc_));
  ASSERT_EQ(add({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 1);
  EXPECT_EQ(acc_.count, 3);
  EXPECT_EQ(finish_objects(), 1);
  EXPECT_EQ(objects_.count, 0);
  EXPECT_EQ(dir_.set_files(), 0);
}

TEST_F(TrimeshAccTest, ImportErrorTexts) {
  struct Case {
    int code;
    std::int32_t number;
    std::string text;
  } cases[] = {
      {300, 9, txt_load(5296)},
      {301, 9, txt_load(5297)},
      {302, 17, std::string(txt_load(5300)) + "17"},
      {303, 42, std::string(txt_load(5299)) + "42"},
      {304, 9, txt_load(5298)},
      {777, 9, std::string(txt_load(5301)) + "777"},
  };
  for (const Case& k : cases) {
    ASSERT_FALSE(k.text.empty());
    exchange_import_error(k.code, k.number);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back(), k.text) << k.code;
  }
}

// A closed sphere of 20,000 triangles, fed corner by corner, goes through
// several chunks; the pieces close up against each other and hold the
// signed volume of the input.
class TrimeshSphereTest : public TrimeshAccTest {
 protected:
  static constexpr int kLon = 100, kBands = 101;
  static D_POINT at(int band, int lon) {
    const double th = GEO_PI * band / kBands, ph = GEO_TWO_PI * lon / kLon;
    return {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
  }
  // The outward triangles of the sphere.
  static std::vector<std::array<D_POINT, 3>> triangles() {
    std::vector<std::array<D_POINT, 3>> out;
    const D_POINT north{0, 0, 1}, south{0, 0, -1};
    for (int j = 0; j < kLon; ++j) {
      const int j1 = (j + 1) % kLon;
      out.push_back({north, at(1, j), at(1, j1)});
      for (int b = 1; b + 1 < kBands; ++b) {
        out.push_back({at(b, j), at(b + 1, j), at(b + 1, j1)});
        out.push_back({at(b, j), at(b + 1, j1), at(b, j1)});
      }
      out.push_back({at(kBands - 1, j), south, at(kBands - 1, j1)});
    }
    return out;
  }
  static double volume6(const std::vector<std::array<D_POINT, 3>>& ts) {
    double v = 0;
    for (const auto& t : ts) {
      D_POINT c;
      vec3_cross(&t[1], &t[2], &c);
      v += vec3_dot(&t[0], &c);
    }
    return v;
  }
  // Checks the pieces: every used side of a piece border is met by the
  // reversed side of another, and the volumes add up to v6. A merge rewrites
  // a corner coordinate by coordinate against whatever the chunk holds, so
  // one point may differ below the tolerance from one chunk to the next.
  void expect_closed(double v6) {
    std::vector<CNTR*> rs = pieces();
    std::vector<std::pair<D_POINT, D_POINT>> border;
    double sum = 0;
    for (CNTR* r : rs) {
      cntr_volume6(r, &sum);
      for (int e = 1; e <= r->ne; ++e) {
        EXPECT_GT(r->sides[e].face_a, 0);
        if (!r->sides[e].face_b) border.push_back({r->verts[r->edges[e].vstart], r->verts[r->edges[e].vend]});
      }
    }
    free_all(&rs);
    EXPECT_GT(border.size(), 0u) << "the sphere should span several pieces";
    std::vector<bool> used(border.size());
    const double tol = geo_tolerance;
    auto same = [tol](const D_POINT& p, const D_POINT& q) {
      return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol && std::fabs(p.z - q.z) < tol;
    };
    int unmatched = 0;
    for (std::size_t i = 0; i < border.size(); ++i) {
      if (used[i]) continue;
      used[i] = true;
      std::size_t j = i + 1;
      for (; j < border.size(); ++j)
        if (!used[j] && same(border[j].first, border[i].second) && same(border[j].second, border[i].first))
          break;
      if (j < border.size())
        used[j] = true;
      else
        ++unmatched;
    }
    EXPECT_EQ(unmatched, 0);
    EXPECT_NEAR(sum / v6, 1.0, 1e-9);
  }
};

TEST_F(TrimeshSphereTest, BecomesOneClosedSetOverSeveralChunks) {
  const auto ts = triangles();
  ASSERT_EQ(ts.size(), 20000u);
  int chunks = 0;
  for (const auto& t : ts) {
    const int before = acc_.count;
    ASSERT_EQ(add(t[0], t[1], t[2]), 1);
    chunks += acc_.count < before;
  }
  EXPECT_GE(chunks, 2);
  ASSERT_EQ(finish(), 1);
  expect_closed(volume6(ts));
}

TEST_F(TrimeshSphereTest, BecomesOneClosedBody) {
  const auto ts = triangles();
  for (const auto& t : ts) ASSERT_EQ(add(t[0], t[1], t[2]), 1);
  ASSERT_EQ(finish_objects(), 1);
  ASSERT_EQ(objects_.count, 1);
  ENT_HEADER* body = objects_.first;
  const auto* d = ent_data_as<BREP_DATA>(body);
  EXPECT_EQ(d->open, 0);
  int request[MP_COUNT] = {};
  request[MP_VOLUME] = 1;
  double out[MP_COUNT];
  mass_props_object(body, 1, 1, request, out);
  EXPECT_NEAR(out[MP_VOLUME] / (volume6(ts) / 6), 1.0, 1e-9);
}

// The conversion of the second chunk fails: the add answers 0, the importer
// reports 304 and finishes, and the triangles collected still all arrive.
TEST_F(TrimeshSphereTest, FailedChunkIsReportedAndTheRestConverted) {
  const auto ts = triangles();
  plat::fault_arm("trimesh.convert", E_OUTOFMEMORY, 1);
  std::size_t fed = 0;
  for (; fed < ts.size(); ++fed) {
    if (!add(ts[fed][0], ts[fed][1], ts[fed][2])) {
      exchange_import_error(304, 0);
      break;
    }
  }
  ASSERT_LT(fed, ts.size()) << "the armed conversion never failed";
  EXPECT_EQ(lines().back(), txt_load(5298));
  ASSERT_EQ(finish(), 1);
  EXPECT_GT(out_.count, 0);
  std::vector<std::array<D_POINT, 3>> part(ts.begin(), ts.begin() + fed);
  std::vector<CNTR*> rs = pieces();
  int faces = 0;
  double sum = 0;
  for (CNTR* r : rs) {
    faces += r->nf;
    cntr_volume6(r, &sum);
  }
  free_all(&rs);
  EXPECT_EQ(faces, static_cast<int>(fed));
  EXPECT_NEAR(sum / volume6(part), 1.0, 1e-9);
}

// The part collected before the failed chunk and the failed chunk itself
// still become bodies, made one object.
TEST_F(TrimeshSphereTest, FailedChunkStillGivesObjects) {
  const auto ts = triangles();
  plat::fault_arm("trimesh.convert", E_OUTOFMEMORY, 1);
  std::size_t fed = 0;
  while (fed < ts.size() && add(ts[fed][0], ts[fed][1], ts[fed][2])) ++fed;
  ASSERT_LT(fed, ts.size());
  exchange_import_error(304, 0);
  ASSERT_EQ(finish_objects(), 1);
  ASSERT_EQ(objects_.count, 1);
  ENT_HEADER* object = objects_.first;
  std::vector<ENT_HEADER*> bodies;
  if (object->type == OT_GROUP) {
    for (ENT_HEADER* e = ent_data_as<GROUP_DATA>(object)->members.first; e; e = e->links[0].next) bodies.push_back(e);
  } else {
    bodies.push_back(object);
  }
  ASSERT_GE(bodies.size(), 1u);
  int request[MP_COUNT] = {};
  request[MP_AREA] = 1;
  double out[MP_COUNT];
  double area = 0;
  for (ENT_HEADER* e : bodies) {
    ASSERT_EQ(e->type, OT_BREP);
    EXPECT_NE(ent_data_as<BREP_DATA>(e)->open, 0);
    mass_props_object(e, 1, 1, request, out);
    area += out[MP_AREA];
  }
  // Every fed triangle arrived: the bodies' area is the fed triangles' area.
  double want = 0;
  for (std::size_t i = 0; i < fed; ++i) {
    const D_POINT n = [&] {
      D_POINT u, v, c;
      vec3_sub(&ts[i][1], &ts[i][0], &u);
      vec3_sub(&ts[i][2], &ts[i][0], &v);
      vec3_cross(&u, &v, &c);
      return c;
    }();
    want += std::sqrt(vec3_dot(&n, &n)) / 2;
  }
  EXPECT_NEAR(area / want, 1.0, 1e-9);
}

}  // namespace
