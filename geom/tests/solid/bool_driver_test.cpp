#include "geom/model/brep_boolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_list.h"
#include "geom/solid/bool_driver.h"
#include "geom/solid/bool_pair.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/mass_props.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {
namespace bool_driver_cases {

using facet_body::Faces;
using model_test::ModelTest;

// A box [lo, hi], its loops counter-clockwise seen from outside.
Faces box(D_POINT lo, D_POINT hi) {
  Faces f;
  for (int i = 0; i < 8; ++i)
    f.points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  f.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return f;
}

// Adds an n-gon prism about (cx, cy) from z0 to z1 to the faces.
void add_prism(Faces* f, double cx, double cy, double r, int n, double z0, double z1) {
  const int base = static_cast<int>(f->points.size());
  for (int i = 0; i < n; ++i) {
    const double a = GEO_TWO_PI * i / n;
    f->points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z0});
  }
  for (int i = 0; i < n; ++i) {
    const double a = GEO_TWO_PI * i / n;
    f->points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z1});
  }
  facet_body::Loop bottom, top;
  for (int i = 0; i < n; ++i) bottom.push_back(base + n - 1 - i), top.push_back(base + n + i);
  f->loops.push_back(bottom);
  f->loops.push_back(top);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    f->loops.push_back({base + i, base + j, base + n + j, base + n + i});
  }
}

// Adds a prism along y from y0 to y1 over the polygon given in (x, z).
void add_extrusion_y(Faces* f, const std::vector<std::pair<double, double>>& xz, double y0, double y1) {
  const int n = static_cast<int>(xz.size());
  const int base = static_cast<int>(f->points.size());
  // The cap at y1 must face +y: the polygon runs clockwise in (x, z).
  double twice_area = 0;
  for (int i = 0; i < n; ++i) {
    const auto& [x0, z0] = xz[i];
    const auto& [x1, z1] = xz[(i + 1) % n];
    twice_area += x0 * z1 - x1 * z0;
  }
  std::vector<std::pair<double, double>> p = xz;
  if (twice_area > 0) std::reverse(p.begin(), p.end());
  for (const auto& [x, z] : p) f->points.push_back({x, y0, z});
  for (const auto& [x, z] : p) f->points.push_back({x, y1, z});
  facet_body::Loop bottom, top;
  for (int i = 0; i < n; ++i) bottom.push_back(base + n - 1 - i), top.push_back(base + n + i);
  f->loops.push_back(bottom);
  f->loops.push_back(top);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    f->loops.push_back({base + i, base + j, base + n + j, base + n + i});
  }
}

double ngon_area(double r, int n) { return n / 2.0 * r * r * std::sin(GEO_TWO_PI / n); }

int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// What a result body is made of, read back from its stream.
struct BodyFacts {
  int pieces = 0;
  double volume = 0;
  int free_sides = 0;
  int euler = 0;  // V - E + F - (R - F) over the vertex positions: 2 per shell of genus 0
  bool within_limits = true;
  bool ids_unique = true;
  bool links_consistent = true;
  std::int16_t open = -1;
};

BodyFacts facts(ENT_HEADER* e) {
  BodyFacts out;
  const auto* d = ent_data_as<BREP_DATA>(e);
  out.open = d->open;
  const BREP_STREAM* entry = brep_stream_at(d->stream);
  if (!entry) return out;
  BSTREAM_POS pos{entry->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  std::vector<CNTR*> pieces;
  for (int i = 0; i < entry->pieces; ++i) {
    CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    bstream_reader_open(pos);
    EXPECT_TRUE(cntr_stream_get(r));
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    pieces.push_back(r);
  }
  out.pieces = static_cast<int>(pieces.size());
  using P = std::tuple<double, double, double>;
  std::set<P> verts;
  std::set<std::pair<P, P>> edges;
  int faces = 0, holes = 0;
  std::map<int, CNTR*> by_id;
  for (CNTR* r : pieces) {
    if (by_id.count(r->id)) out.ids_unique = false;
    by_id[r->id] = r;
    if (r->nv > CNTR_PIECE_VERTS || r->ne > CNTR_PIECE_EDGES || r->nf > CNTR_PIECE_FACES || r->nr > CNTR_PIECE_RINGS)
      out.within_limits = false;
    double v6 = 0;
    cntr_volume6(r, &v6);
    out.volume += v6 / 6;
    for (int i = 1; i <= r->nv; ++i) verts.insert({r->verts[i].x, r->verts[i].y, r->verts[i].z});
    for (int k = 1; k <= r->ne; ++k) {
      const D_POINT& a = r->verts[r->edges[k].vstart];
      const D_POINT& b = r->verts[r->edges[k].vend];
      P pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
      edges.insert({std::min(pa, pb), std::max(pa, pb)});
      out.free_sides += (r->sides[k].face_a == 0) + (r->sides[k].face_b == 0);
    }
    for (int f = 1; f <= r->nf; ++f) faces += r->faces[f].ring != 0;
    // Each ring beyond a face's first is a hole in it.
    for (int k = 1; k <= r->nr; ++k) holes += r->rings[k].edge != 0;
    for (int f = 1; f <= r->nf; ++f) holes -= r->faces[f].ring != 0;
  }
  // Every link names a piece of the body that has the same edge linked back.
  for (CNTR* r : pieces)
    for (int k = 1; k <= r->ne; ++k)
      for (int side = 0; side < 2; ++side) {
        const int face = side ? r->sides[k].face_b : r->sides[k].face_a;
        if (face >= 0) continue;
        const int other_id = side ? r->sides[k].next_b : r->sides[k].next_a;
        auto it = by_id.find(other_id);
        if (it == by_id.end()) {
          out.links_consistent = false;
          continue;
        }
        const CNTR* o = it->second;
        const D_POINT& a = r->verts[r->edges[k].vstart];
        const D_POINT& b = r->verts[r->edges[k].vend];
        bool back = false;
        for (int j = 1; j <= o->ne && !back; ++j) {
          const D_POINT& c = o->verts[o->edges[j].vstart];
          const D_POINT& e2 = o->verts[o->edges[j].vend];
          const bool same = (vec3_equal_tol(&a, &c, 0) && vec3_equal_tol(&b, &e2, 0)) ||
                            (vec3_equal_tol(&a, &e2, 0) && vec3_equal_tol(&b, &c, 0));
          if (!same) continue;
          back = (o->sides[j].face_a < 0 && o->sides[j].next_a == r->id) ||
                 (o->sides[j].face_b < 0 && o->sides[j].next_b == r->id);
        }
        if (!back) out.links_consistent = false;
      }
  out.euler = static_cast<int>(verts.size()) - static_cast<int>(edges.size()) + faces - holes;
  for (CNTR* r : pieces) cntr_free(&r);
  return out;
}

std::vector<ENT_HEADER*> objects(const ENT_LIST& l) {
  std::vector<ENT_HEADER*> v;
  for (ENT_HEADER* e = l.first; e; lst_next(e, &e)) v.push_back(e);
  return v;
}

class BoolDriverTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&out_);
    fds_ = open_descriptors();
    solid_state.bool_report = 1;
  }
  void TearDown() override {
    obj_destroy_list(&out_);
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    geo_progress = GEO_PROGRESS{};
    // Nothing of a run outlives it.
    EXPECT_EQ(folder_.set_files(), 0);
    EXPECT_EQ(open_descriptors(), fds_);
    EXPECT_EQ(cntr_hooks.grow, nullptr);
    EXPECT_EQ(cntr_hooks.file_write, nullptr);
    EXPECT_EQ(cntr_hooks.file_read, nullptr);
    EXPECT_EQ(cntr_hooks.file_size, nullptr);
    EXPECT_EQ(cntr_hooks.stream_write, nullptr);
    EXPECT_EQ(cntr_hooks.stream_read, nullptr);
    EXPECT_EQ(geo_tolerance, GEO_LENGTH_TOLERANCE_START);
    EXPECT_FALSE(BoolRun::running());
    ModelTest::TearDown();
  }
  // A closed body of the faces, per_piece faces a piece, ids from -32767 up
  // as the modelling commands number them.
  ENT_HEADER* make(const Faces& f, std::size_t per_piece = 90, const MAT4& m = model_test::identity()) {
    ENT_HEADER* e = facet_body::body(f, m, per_piece, -32767);
    EXPECT_NE(e, nullptr);
    if (e) made_.push_back(e);
    return e;
  }
  int run(ENT_HEADER* a, ENT_HEADER* b, int op) {
    obj_destroy_list(&out_);
    lst_init(&out_);
    const int r = brep_boolean(a, b, op, &out_);
    return r;
  }
  // The single result body: closed, outward, V - E + F as given, no free side, sound links.
  void expect_one_solid(double volume, int euler = 2, double tol = 1e-9) {
    const auto objs = objects(out_);
    ASSERT_EQ(objs.size(), 1u);
    ASSERT_EQ(objs[0]->type, OT_BREP);
    const BodyFacts f = facts(objs[0]);
    EXPECT_NEAR(f.volume, volume, tol);
    EXPECT_EQ(f.open, 0);
    EXPECT_EQ(f.free_sides, 0);
    EXPECT_EQ(f.euler, euler);
    EXPECT_TRUE(f.within_limits);
    EXPECT_TRUE(f.ids_unique);
    EXPECT_TRUE(f.links_consistent);
  }
  // The single result moved out of the list, to be an operand of a later run.
  ENT_HEADER* take() {
    const auto objs = objects(out_);
    EXPECT_EQ(objs.size(), 1u);
    if (objs.empty()) return nullptr;
    lst_remove(&out_, objs[0]);
    made_.push_back(objs[0]);
    return objs[0];
  }
  double volume_of_all() {
    double v = 0;
    for (ENT_HEADER* e : objects(out_)) v += facts(e).volume;
    return v;
  }
  // The total length of the one Group of Lines a section made; -1 when the result is not that.
  double section_length(int* count = nullptr) {
    const auto objs = objects(out_);
    if (objs.size() != 1 || objs[0]->type != OT_GROUP) return -1;
    double length = 0;
    int lines = 0;
    for (ENT_HEADER* m : objects(ent_data_as<COMPOSITE_DATA>(objs[0])->members)) {
      if (m->type != OT_LINE) return -1;
      const auto* l = ent_data_as<LINE_DATA>(m);
      length += vec3_distance(&l->start, &l->end);
      ++lines;
    }
    if (count) *count = lines;
    return length;
  }
  bool shown(int text) {
    const std::string t = txt_load(text);
    for (const auto& l : lines())
      if (l.find(t) != std::string::npos) return true;
    return false;
  }

  cntr_test::SetFolder folder_{"bool_driver"};
  ENT_LIST out_{};
  std::vector<ENT_HEADER*> made_;
  int fds_ = 0;
};

TEST_F(BoolDriverTest, CubesOverlappingByHalf) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({0.5, 0, 0}, {1.5, 1, 1}));
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  expect_one_solid(1.5);
  ASSERT_EQ(run(a, b, BOOL_OP_INTERSECTION), 1);
  expect_one_solid(0.5);
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(0.5);
  ASSERT_EQ(run(b, a, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(0.5);
  EXPECT_EQ(run(a, b, BOOL_OP_TEST), 3);
  EXPECT_TRUE(objects(out_).empty());
  // The section: the squares where each body's end face meets the other's
  // sides, and the four edges along x that both surfaces share between them.
  ASSERT_EQ(run(a, b, BOOL_OP_SECTION), 1);
  EXPECT_NEAR(section_length(), 4 + 4 + 4 * 0.5, 1e-9);
}

TEST_F(BoolDriverTest, CubesOverlappingAtACorner) {
  // Overlap 0.5 × 0.75 × 0.75: no faces in common planes.
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}));
  const double common = 0.5 * 0.75 * 0.75;
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  expect_one_solid(2 - common);
  ASSERT_EQ(run(a, b, BOOL_OP_INTERSECTION), 1);
  expect_one_solid(common);
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(1 - common);
  // The section: four lines on each of the two faces that cross the other body, two across.
  ASSERT_EQ(run(a, b, BOOL_OP_SECTION), 1);
  int lines = 0;
  EXPECT_NEAR(section_length(&lines), 0.75 * 4 + 0.5 * 2, 1e-9);
  EXPECT_EQ(lines, 6);
}

// The section of two bodies held as pieces of per_piece faces each, by the
// flat-face driver or by the piece records (the path brep_boolean takes).
std::vector<BOOL_SEG> section_both_ways(const Faces& fa, const Faces& fb, const MAT4& place_b, std::size_t per_piece,
                                        bool by_pieces) {
  BoolRun run(BOOL_OP_SECTION);
  EXPECT_TRUE(run.active());
  D_POINT box[2][2];
  for (int k = 0; k < 2; ++k) box[k][0] = D_POINT{1e300, 1e300, 1e300}, box[k][1] = D_POINT{-1e300, -1e300, -1e300};
  std::vector<D_POINT> placed;
  for (const D_POINT& p : fb.points) {
    D_POINT q;
    mat4_xform_point(&place_b, &p, &q);
    placed.push_back(q);
  }
  for (const D_POINT& p : fa.points) vec3_bbox_extend(&p, &box[0][0], &box[0][1]);
  for (const D_POINT& p : placed) vec3_bbox_extend(&p, &box[1][0], &box[1][1]);
  run.set_tolerance(box[0], box[1]);
  run.install_hooks();
  EXPECT_TRUE(run.open_sets());
  Faces moved = fb;
  moved.points = placed;
  std::int16_t id = 1;
  for (int operand = 1; operand <= 2; ++operand) {
    const Faces& f = operand == 1 ? fa : moved;
    for (std::size_t first = 0; first < f.loops.size(); first += per_piece) {
      CNTR* r = facet_body::piece(f, first, std::min(per_piece, f.loops.size() - first), id++);
      EXPECT_TRUE(r && cntr_set_add(r, run.set(operand)));
      cntr_free(&r);
    }
  }
  if (by_pieces) {
    EXPECT_EQ(run.section_by_pieces(), 1);
  } else {
    EXPECT_EQ(run.load_bodies(), 1);
    EXPECT_EQ(run.cut_and_classify(), 1);
  }
  return run.section();
}

TEST_F(BoolDriverTest, TheSectionOfThePieceRecordsIsTheFlatDriversOnTheSameInputs) {
  const auto turned = [](double degrees) {
    MAT4 m = model_test::identity();
    mat4_rotate_axis(&m, 3, degrees);
    return m;
  };
  Faces prism;
  add_prism(&prism, 0.5, 0.5, 0.4, 12, -0.5, 1.5);
  const struct {
    const char* name;
    Faces a, b;
    MAT4 place_b;
    std::size_t lines;  // of the section
  } cases[] = {
      {"corner", box({0, 0, 0}, {1, 1, 1}), box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}), model_test::identity(), 6},
      {"half, sides in common planes", box({0, 0, 0}, {1, 1, 1}), box({0.5, 0, 0}, {1.5, 1, 1}),
       model_test::identity(), 12},
      // The border of the shared square, where each body's sides meet the other's end.
      {"sharing a face", box({0, 0, 0}, {1, 1, 1}), box({1, 0, 0}, {2, 1, 1}), model_test::identity(), 4},
      {"turned", box({0, 0, 0}, {2, 2, 1}), box({0.5, 0.5, 0.25}, {1.5, 1.5, 1.5}), turned(17), 4},
      {"prism through", box({0, 0, 0}, {1, 1, 1}), prism, turned(5), 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t per_piece : {std::size_t{90}, std::size_t{2}}) {
      SCOPED_TRACE(per_piece);
      const std::vector<BOOL_SEG> flat = section_both_ways(c.a, c.b, c.place_b, per_piece, false);
      const std::vector<BOOL_SEG> pieces = section_both_ways(c.a, c.b, c.place_b, per_piece, true);
      EXPECT_EQ(pieces.size(), flat.size());
      EXPECT_EQ(pieces.size(), c.lines);
      for (const BOOL_SEG& g : pieces) {
        const bool found = std::any_of(flat.begin(), flat.end(), [&](const BOOL_SEG& h) {
          const auto near = [](const D_POINT& p, const D_POINT& q) { return vec3_distance(&p, &q) < 1e-9; };
          return (near(g.p0, h.p0) && near(g.p1, h.p1)) || (near(g.p0, h.p1) && near(g.p1, h.p0));
        });
        EXPECT_TRUE(found) << g.p0.x << "," << g.p0.y << "," << g.p0.z << " - " << g.p1.x << "," << g.p1.y << ","
                           << g.p1.z;
      }
    }
  }
}

TEST_F(BoolDriverTest, RecordPairIntersectionMeetsTheDriversSection) {
  // Pairs without faces in common planes: the segments the piece records
  // give match the section lines of the whole bodies in length.
  const auto turned = [](double degrees) {
    MAT4 m = model_test::identity();
    mat4_rotate_axis(&m, 3, degrees);
    return m;
  };
  struct Case {
    Faces a, b;
    MAT4 place_b;
  };
  Faces prism;
  add_prism(&prism, 0.5, 0.5, 0.4, 12, -0.5, 1.5);
  const std::vector<Case> cases = {
      {box({0, 0, 0}, {1, 1, 1}), box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}), model_test::identity()},
      {box({0, 0, 0}, {2, 2, 1}), box({0.5, 0.5, 0.25}, {1.5, 1.5, 1.5}), turned(17)},
      {box({0, 0, 0}, {1, 1, 1}), prism, turned(5)},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    ENT_HEADER* a = make(c.a);
    ENT_HEADER* b = make(c.b, 90, c.place_b);
    ASSERT_EQ(run(a, b, BOOL_OP_SECTION), 1) << n;
    const double driver = section_length();
    CNTR* ra = facet_body::piece(c.a, 0, c.a.loops.size(), 1);
    CNTR* rb = facet_body::piece(c.b, 0, c.b.loops.size(), 2);
    ASSERT_TRUE(ra && rb);
    for (int i = 1; i <= rb->nv; ++i) {
      D_POINT p;
      mat4_xform_point(&c.place_b, &rb->verts[i], &p);
      rb->verts[i] = p;
    }
    ASSERT_TRUE(cntr_check(rb));
    std::vector<BOOL_SEG> segs;
    ASSERT_TRUE(bool_pair_intersect(ra, rb, &segs));
    double length = 0;
    for (const BOOL_SEG& s : segs) length += vec3_distance(&s.p0, &s.p1);
    EXPECT_GT(driver, 0) << n;
    EXPECT_NEAR(length, driver, 1e-9) << n;
    cntr_free(&ra);
    cntr_free(&rb);
  }
}

TEST_F(BoolDriverTest, CubesSharingAFace) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({1, 0, 0}, {2, 1, 1}));
  EXPECT_EQ(run(a, b, BOOL_OP_TEST), 2);
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  expect_one_solid(2);
  lines().clear();
  ASSERT_EQ(run(a, b, BOOL_OP_INTERSECTION), 1);
  EXPECT_TRUE(objects(out_).empty());
  EXPECT_TRUE(shown(5032));
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(1);
}

TEST_F(BoolDriverTest, CubesFarApart) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({5, 0, 0}, {6, 2, 1}));
  EXPECT_EQ(run(a, b, BOOL_OP_TEST), 1);
  // A union of bodies apart gives both of them.
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  EXPECT_EQ(objects(out_).size(), 2u);
  EXPECT_NEAR(volume_of_all(), 3, 1e-9);
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(1);
  lines().clear();
  ASSERT_EQ(run(a, b, BOOL_OP_INTERSECTION), 1);
  EXPECT_TRUE(objects(out_).empty());
  EXPECT_TRUE(shown(5032));
  // The switch silences it.
  solid_state.bool_report = 0;
  lines().clear();
  ASSERT_EQ(run(a, b, BOOL_OP_INTERSECTION), 1);
  EXPECT_FALSE(shown(5032));
  solid_state.bool_report = 1;
  // Apart although the boxes overlap: no face meets the other body.
  ENT_HEADER* c = make(box({1.5, 1.5, 0}, {2, 2, 1}));
  ENT_HEADER* l = make(facet_body::l_prism(1));
  EXPECT_EQ(run(l, c, BOOL_OP_TEST), 1);
  ASSERT_EQ(run(l, c, BOOL_OP_UNION), 1);
  EXPECT_EQ(objects(out_).size(), 2u);
  EXPECT_NEAR(volume_of_all(), 3 + 0.25, 1e-9);
}

TEST_F(BoolDriverTest, OneBodyInsideTheOther) {
  ENT_HEADER* big = make(box({0, 0, 0}, {4, 4, 4}));
  ENT_HEADER* small = make(box({1, 1, 1}, {2, 3, 2}));
  // A inside B.
  EXPECT_EQ(run(small, big, BOOL_OP_TEST), 3);
  ASSERT_EQ(run(small, big, BOOL_OP_UNION), 1);
  expect_one_solid(64);
  ASSERT_EQ(run(small, big, BOOL_OP_INTERSECTION), 1);
  expect_one_solid(2);
  lines().clear();
  ASSERT_EQ(run(small, big, BOOL_OP_DIFFERENCE), 1);
  EXPECT_TRUE(objects(out_).empty());
  EXPECT_TRUE(shown(5032));
  // B inside A: the difference is one body with a cavity.
  EXPECT_EQ(run(big, small, BOOL_OP_TEST), 3);
  ASSERT_EQ(run(big, small, BOOL_OP_UNION), 1);
  expect_one_solid(64);
  ASSERT_EQ(run(big, small, BOOL_OP_INTERSECTION), 1);
  expect_one_solid(2);
  ASSERT_EQ(run(big, small, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(62, 4);  // two shells, each 2
}

TEST_F(BoolDriverTest, ACavityTouchingTheOuterShellAtAVertex) {
  // An octahedron standing on its lower tip on A's bottom face; the faces
  // round that tip come first, each ending there: reversed as a cavity, each starts at it.
  Faces oct;
  oct.points = {{2, 2, 0}, {2, 2, 2}, {3, 2, 1}, {2, 3, 1}, {1, 2, 1}, {2, 1, 1}};
  oct.loops = {{3, 2, 0}, {4, 3, 0}, {5, 4, 0}, {2, 5, 0}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2}};
  ENT_HEADER* a = make(box({0, 0, 0}, {4, 4, 4}));
  ENT_HEADER* b = make(oct);
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(64 - 4.0 / 3, 4);
}

TEST_F(BoolDriverTest, AnOpenSheetCutByABody) {
  Faces sheet;
  sheet.points = {{-1, -1, 0.5}, {2, -1, 0.5}, {2, 2, 0.5}, {-1, 2, 0.5}};
  sheet.loops = {{0, 1, 2, 3}};
  ENT_HEADER* a = make(sheet);
  ent_data_as<BREP_DATA>(a)->open = 1;
  ENT_HEADER* cube = make(box({0, 0, 0}, {1, 1, 1}));
  auto area_of = [&](ENT_HEADER* e) {
    double area = 0;
    const BREP_STREAM* entry = brep_stream_at(ent_data_as<BREP_DATA>(e)->stream);
    BSTREAM_POS pos{entry->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
    CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    for (int i = 0; i < entry->pieces; ++i) {
      bstream_reader_open(pos);
      EXPECT_TRUE(cntr_stream_get(r));
      bstream_reader_tell(&pos);
      bstream_reader_reset();
      MASS_PROPS_ACC acc{};
      mass_props_area(r, &acc);
      area += acc.result[MP_AREA];
    }
    cntr_free(&r);
    return area;
  };
  // The part of the sheet inside the cube, and the sheet with that part cut out: open both.
  ASSERT_EQ(run(a, cube, BOOL_OP_INTERSECTION), 1);
  auto objs = objects(out_);
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(ent_data_as<BREP_DATA>(objs[0])->open, 1);
  EXPECT_NEAR(area_of(objs[0]), 1, 1e-9);
  ASSERT_EQ(run(a, cube, BOOL_OP_DIFFERENCE), 1);
  objs = objects(out_);
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(ent_data_as<BREP_DATA>(objs[0])->open, 1);
  EXPECT_NEAR(area_of(objs[0]), 9 - 1, 1e-9);
}

TEST_F(BoolDriverTest, RefusalsChangeNothing) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({0.5, 0, 0}, {1.5, 1, 1}));
  const std::int32_t live = scene_state.obj_live_count;
  ent_data_as<BREP_DATA>(a)->open = 1;
  EXPECT_EQ(run(a, b, BOOL_OP_UNION), 0);
  EXPECT_TRUE(shown(5005));
  ent_data_as<BREP_DATA>(a)->open = 0;
  EXPECT_EQ(run(a, nullptr, BOOL_OP_UNION), 0);
  EXPECT_EQ(run(a, b, 5), 0);
  EXPECT_TRUE(shown(5028));
  ent_data_as<BREP_DATA>(b)->open = 2;
  EXPECT_EQ(run(a, b, BOOL_OP_SECTION), 0);
  EXPECT_TRUE(shown(5029));
  ent_data_as<BREP_DATA>(b)->open = 0;
  ENT_HEADER* panel = composite(OT_PANEL);
  made_.push_back(panel);
  EXPECT_EQ(run(panel, b, BOOL_OP_DIFFERENCE), 0);
  EXPECT_TRUE(shown(5030));
  EXPECT_EQ(scene_state.obj_live_count, live + 1);  // the panel, nothing else made or deleted
  // Piece ids of both that do not fit the 16-bit range.
  ent_data_as<BREP_DATA>(b)->next_id = 0;
  ent_data_as<BREP_DATA>(a)->next_id = 0;
  lines().clear();
  EXPECT_EQ(run(a, b, BOOL_OP_UNION), 0);
  EXPECT_TRUE(shown(13502));
  EXPECT_TRUE(objects(out_).empty());
  // Near the end of the range, but within it.
  ent_data_as<BREP_DATA>(a)->next_id = -100;
  EXPECT_EQ(run(a, b, BOOL_OP_UNION), 1);
  expect_one_solid(1.5);
  // Not while a walk holds the work record, nor inside another run.
  ASSERT_TRUE(cntr_work_acquire());
  lines().clear();
  EXPECT_EQ(run(a, b, BOOL_OP_UNION), 0);
  EXPECT_TRUE(shown(13004));
  cntr_work_release();
  {
    BoolRun outer(BOOL_OP_UNION);
    ASSERT_TRUE(outer.active());
    lines().clear();
    EXPECT_EQ(run(a, b, BOOL_OP_UNION), 0);
    EXPECT_TRUE(shown(13004));
  }
}

TEST_F(BoolDriverTest, PanelMinusHoles) {
  ENT_HEADER* panel = make(box({0, 0, 0}, {600, 400, 16}));
  const double r = 4;
  const int n = 24;
  // Through holes longer than the board, and holes exactly as deep, flush with both faces.
  for (double z0 : {-1.0, 0.0}) {
    Faces holes;
    for (int i = 0; i < 4; ++i) add_prism(&holes, 50 + 100 * i, 200 + 30 * (i % 2), r, n, z0, 16 - z0);
    ENT_HEADER* b = make(holes);
    EXPECT_EQ(run(panel, b, BOOL_OP_TEST), 3);
    ASSERT_EQ(run(panel, b, BOOL_OP_DIFFERENCE), 1);
    // Four through holes: genus 4.
    const auto objs = objects(out_);
    ASSERT_EQ(objs.size(), 1u);
    const BodyFacts f = facts(objs[0]);
    EXPECT_NEAR(f.volume, 600.0 * 400 * 16 - 4 * ngon_area(r, n) * 16, 1e-6);
    EXPECT_EQ(f.open, 0);
    EXPECT_EQ(f.free_sides, 0);
    EXPECT_EQ(f.euler, 2 - 2 * 4);
    EXPECT_TRUE(f.links_consistent);
    ASSERT_EQ(run(panel, b, BOOL_OP_INTERSECTION), 1);
    EXPECT_EQ(objects(out_).size(), 4u);
    EXPECT_NEAR(volume_of_all(), 4 * ngon_area(r, n) * 16, 1e-6);
  }
}

TEST_F(BoolDriverTest, BoardsTouchingFaceToFace) {
  ENT_HEADER* lower = make(box({0, 0, 0}, {600, 400, 16}));
  ENT_HEADER* upper = make(box({100, 50, 16}, {500, 450, 32}));
  EXPECT_EQ(run(lower, upper, BOOL_OP_TEST), 2);
  ASSERT_EQ(run(lower, upper, BOOL_OP_UNION), 1);
  expect_one_solid(600.0 * 400 * 16 + 400.0 * 400 * 16, 2, 1e-6);
  ASSERT_EQ(run(lower, upper, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(600.0 * 400 * 16, 2, 1e-6);
  // Side by side in one plane, the same thickness: one flat board.
  ENT_HEADER* beside = make(box({600, 0, 0}, {1000, 400, 16}));
  ASSERT_EQ(run(lower, beside, BOOL_OP_UNION), 1);
  expect_one_solid(1000.0 * 400 * 16, 2, 1e-6);
  // A shelf let into a side by 8 mm.
  ENT_HEADER* side = make(box({0, 0, 0}, {16, 400, 720}));
  ENT_HEADER* shelf = make(box({8, 0, 300}, {600, 400, 316}));
  EXPECT_EQ(run(side, shelf, BOOL_OP_TEST), 3);
  ASSERT_EQ(run(side, shelf, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(16.0 * 400 * 720 - 8.0 * 400 * 16, 2, 1e-6);
  ASSERT_EQ(run(side, shelf, BOOL_OP_UNION), 1);
  expect_one_solid(16.0 * 400 * 720 + 584.0 * 400 * 16, 2, 1e-6);
}

TEST_F(BoolDriverTest, LargeFacesAreSplitIntoPiecesWithinTheLimits) {
  ENT_HEADER* panel = make(box({0, 0, 0}, {600, 400, 16}));
  Faces holes;
  const int n = 24;
  // A hundred Ø8 holes: the board's faces hold 2,400 hole corners.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) add_prism(&holes, 30 + 60 * i, 20 + 40 * j, 4, n, -1, 17);
  ENT_HEADER* b = make(holes);
  ASSERT_EQ(run(panel, b, BOOL_OP_DIFFERENCE), 1);
  const auto objs = objects(out_);
  ASSERT_EQ(objs.size(), 1u);
  const BodyFacts f = facts(objs[0]);
  EXPECT_GT(f.pieces, 1);
  EXPECT_TRUE(f.within_limits);
  EXPECT_TRUE(f.ids_unique);
  EXPECT_TRUE(f.links_consistent);
  EXPECT_EQ(f.free_sides, 0);
  EXPECT_NEAR(f.volume, 600.0 * 400 * 16 - 100 * ngon_area(4, n) * 16, 1e-6);
  EXPECT_LT(ent_data_as<BREP_DATA>(objs[0])->next_id, 32767);
}

TEST_F(BoolDriverTest, DegenerateContacts) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  // A with itself.
  ENT_HEADER* same = make(box({0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(run(a, same, BOOL_OP_TEST), 3);
  ASSERT_EQ(run(a, same, BOOL_OP_UNION), 1);
  expect_one_solid(1);
  ASSERT_EQ(run(a, same, BOOL_OP_INTERSECTION), 1);
  expect_one_solid(1);
  ASSERT_EQ(run(a, same, BOOL_OP_DIFFERENCE), 1);
  EXPECT_TRUE(objects(out_).empty());
  // Touching along an edge and at a corner only.
  ENT_HEADER* edge = make(box({1, 1, 0}, {2, 2, 1}));
  ENT_HEADER* corner = make(box({1, 1, 1}, {2, 2, 2}));
  for (ENT_HEADER* b : {edge, corner}) {
    EXPECT_EQ(run(a, b, BOOL_OP_TEST), 2);
    ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
    expect_one_solid(1);
    ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
    EXPECT_NEAR(volume_of_all(), 2, 1e-9);
    for (ENT_HEADER* e : objects(out_)) EXPECT_EQ(facts(e).free_sides, 0);
  }
  // A face in the plane of A's face, inside it, and B reaching in from there.
  ENT_HEADER* inset = make(box({0.25, 0.25, 0.5}, {0.75, 0.75, 1}));
  ASSERT_EQ(run(a, inset, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(1 - 0.125);
  ASSERT_EQ(run(a, inset, BOOL_OP_UNION), 1);
  expect_one_solid(1);
  ASSERT_EQ(run(inset, a, BOOL_OP_UNION), 1);
  expect_one_solid(1);
  // Offsets just above the tolerance stay apart; a sliver of overlap is kept.
  for (double d : {1e-4, 1e-6}) {
    SCOPED_TRACE(d);
    ENT_HEADER* off = make(box({1 + d, 0, 0}, {2, 1, 1}));
    EXPECT_EQ(run(a, off, BOOL_OP_TEST), 1);
    ASSERT_EQ(run(a, off, BOOL_OP_UNION), 1);
    EXPECT_EQ(objects(out_).size(), 2u);
    ENT_HEADER* into = make(box({1 - d, 0, 0}, {2, 1, 1}));
    ASSERT_EQ(run(a, into, BOOL_OP_INTERSECTION), 1);
    expect_one_solid(d, 2, 1e-12);
    ASSERT_EQ(run(a, into, BOOL_OP_UNION), 1);
    expect_one_solid(2, 2, 1e-9);
  }
  // Far from the origin: the tolerance grows with the coordinates.
  ENT_HEADER* fa = make(box({1e6, 1e6, 0}, {1e6 + 600, 1e6 + 400, 16}));
  ENT_HEADER* fb = make(box({1e6 + 300, 1e6 + 100, 0}, {1e6 + 900, 1e6 + 300, 16}));
  ASSERT_EQ(run(fa, fb, BOOL_OP_UNION), 1);
  expect_one_solid((600.0 * 400 + 300.0 * 200) * 16, 2, 1e-3);
  ASSERT_EQ(run(fa, fb, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid((600.0 * 400 - 300.0 * 200) * 16, 2, 1e-3);
}

// A box standing out of the unit cube, its top a little above or below the
// cube's (the tolerance here is 1.5e-7, corners within twice it are one):
// closed, outward results whether the tops count as one plane or not, and the
// section has the line along the cube's edge only where they touch.
TEST_F(BoolDriverTest, NearlyCoplanarTopsAroundTheTolerance) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  struct Row {
    double offset;
    double section;  // A's top crossed by B's sides, A's side by B's, and the touching edge
  };
  const Row rows[] = {{1e-7, 4}, {-1e-7, 4}, {2.9e-7, 3.5}, {3e-7, 3.5}, {3.1e-7, 3.5}, {-3e-7, 2.5}, {6e-7, 3.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    const double d = row.offset;
    ENT_HEADER* b = make(box({0.5, 0.25, 0.25}, {1.5, 0.75, 1 + d}));
    // Faces move by up to twice the tolerance where they meet.
    const double slack = 2 * 1.5e-7 * 3.5;
    const double vb = 0.5 * (0.75 + d), common = 0.25 * (0.75 + std::min(d, 0.0));
    const std::tuple<const char*, ENT_HEADER*, ENT_HEADER*, int, double> ops[] = {
        {"A + B", a, b, BOOL_OP_UNION, 1 + vb - common},
        {"A * B", a, b, BOOL_OP_INTERSECTION, common},
        {"A - B", a, b, BOOL_OP_DIFFERENCE, 1 - common},
        {"B - A", b, a, BOOL_OP_DIFFERENCE, vb - common}};
    for (const auto& [name, x, y, op, volume] : ops) {
      SCOPED_TRACE(name);
      ASSERT_EQ(run(x, y, op), 1);
      expect_one_solid(volume, 2, slack);
    }
    ASSERT_EQ(run(a, b, BOOL_OP_SECTION), 1);
    EXPECT_NEAR(section_length(), row.section, 1e-5);
  }
}

// Boxes on a coarse grid, so that faces, edges and corners often coincide:
// the volumes against the boxes' own arithmetic.
TEST_F(BoolDriverTest, RandomGridBoxes) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> pick(0, 4);
  auto random_box = [&](D_POINT* lo, D_POINT* hi) {
    double c[2][3];
    for (int k = 0; k < 3; ++k) {
      int x = pick(rng), y = pick(rng);
      while (y == x) y = pick(rng);
      c[0][k] = 0.5 * std::min(x, y);
      c[1][k] = 0.5 * std::max(x, y);
    }
    *lo = {c[0][0], c[0][1], c[0][2]};
    *hi = {c[1][0], c[1][1], c[1][2]};
  };
  for (int i = 0; i < 120; ++i) {
    D_POINT la, ha, lb, hb;
    random_box(&la, &ha);
    random_box(&lb, &hb);
    const double va = (ha.x - la.x) * (ha.y - la.y) * (ha.z - la.z);
    const double vb = (hb.x - lb.x) * (hb.y - lb.y) * (hb.z - lb.z);
    auto overlap = [](double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); };
    const double common = overlap(la.x, ha.x, lb.x, hb.x) * overlap(la.y, ha.y, lb.y, hb.y) * overlap(la.z, ha.z, lb.z, hb.z);
    // Every other case turned and moved far out, both bodies alike, so that
    // the faces they share lie in planes no axis helps with.
    MAT4 m = model_test::identity();
    if (i % 2) {
      mat4_rotate_axis(&m, 3, 17.0 * i + 3);
      mat4_rotate_axis(&m, 1, 29.0 * i + 7);
      const D_POINT shift{100.0 * i, -3, 7};
      mat4_translate(&m, &shift);
    }
    ENT_HEADER* a = make(box(la, ha), 90, m);
    ENT_HEADER* b = make(box(lb, hb), 90, m);
    const double expected[3] = {va + vb - common, common, va - common};
    for (int op = 0; op < 3; ++op) {
      SCOPED_TRACE(testing::Message() << "case " << i << " op " << op << " A " << la << "-" << ha << " B " << lb << "-" << hb);
      ASSERT_EQ(run(a, b, op), 1);
      EXPECT_NEAR(volume_of_all(), expected[op], 1e-9);
      for (ENT_HEADER* e : objects(out_)) {
        const BodyFacts f = facts(e);
        EXPECT_GT(f.volume, 0);
        EXPECT_EQ(f.free_sides, 0);
        EXPECT_EQ(f.open, 0);
        EXPECT_TRUE(f.links_consistent);
      }
    }
  }
}

// Turned boxes, prisms and spheres: no oracle, but the volumes must agree with each
// other (union + intersection = A + B, difference = A - intersection) and
// every result must be a closed, outward, linked solid.
TEST_F(BoolDriverTest, RandomTurnedBodiesKeepTheVolumeIdentities) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> u(-1, 1);
  // Kinds: 0 a box, 1 a 24-gon prism, 2 a faceted sphere.
  auto placed = [&](int kind) {
    Faces f;
    if (kind == 1)
      add_prism(&f, 0, 0, 0.6, 24, -0.5, 0.5);
    else if (kind == 2)
      f = facet_body::sphere(0.6, 16, 8);
    else
      f = box({-0.5, -0.4, -0.3}, {0.5, 0.4, 0.3});
    MAT4 m = model_test::identity();
    mat4_rotate_axis(&m, 3, 180 * u(rng));
    mat4_rotate_axis(&m, 1, 180 * u(rng));
    const D_POINT shift{0.5 * u(rng), 0.5 * u(rng), 0.5 * u(rng)};
    mat4_translate(&m, &shift);
    return make(f, 90, m);
  };
  const double vbox = 1.0 * 0.8 * 0.6, vprism = ngon_area(0.6, 24);
  double vsphere = 0;
  {
    ENT_HEADER* s = placed(2);
    vsphere = facts(s).volume;
  }
  for (int i = 0; i < 27; ++i) {
    const int ka = i % 3, kb = (i / 3) % 3;
    ENT_HEADER* a = placed(ka);
    ENT_HEADER* b = placed(kb);
    const double vol[3] = {vbox, vprism, vsphere};
    const double va = vol[ka], vb = vol[kb];
    double v[3] = {0, 0, 0};
    for (int op = 0; op < 3; ++op) {
      SCOPED_TRACE(testing::Message() << "case " << i << " op " << op);
      ASSERT_EQ(run(a, b, op), 1);
      v[op] = volume_of_all();
      for (ENT_HEADER* e : objects(out_)) {
        const BodyFacts f = facts(e);
        EXPECT_GT(f.volume, 0);
        EXPECT_EQ(f.free_sides, 0);
        EXPECT_EQ(f.open, 0);
        EXPECT_TRUE(f.links_consistent);
        EXPECT_TRUE(f.within_limits);
      }
    }
    EXPECT_NEAR(v[0] + v[1], va + vb, 1e-9) << i;
    EXPECT_NEAR(v[2], va - v[1], 1e-9) << i;
  }
}

TEST_F(BoolDriverTest, GroovesAndMitres) {
  ENT_HEADER* panel = make(box({0, 0, 0}, {600, 400, 16}));
  const double whole = 600.0 * 400 * 16;
  // A groove 4 wide and 8 deep along the whole board, and one stopped short of both ends.
  ENT_HEADER* through = make(box({-1, 100, 8}, {601, 104, 17}));
  ASSERT_EQ(run(panel, through, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(whole - 600.0 * 4 * 8, 2, 1e-6);
  ENT_HEADER* stopped = make(box({50, 100, 8}, {550, 104, 17}));
  ASSERT_EQ(run(panel, stopped, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(whole - 500.0 * 4 * 8, 2, 1e-6);
  // A 45° mitre at the end: the wedge x + z > 600 goes.
  Faces wedge;
  add_extrusion_y(&wedge, {{604, -4}, {604, 30}, {570, 30}}, -1, 401);
  ENT_HEADER* cutter = make(wedge);
  ASSERT_EQ(run(panel, cutter, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(whole - 16.0 * 16 / 2 * 400, 2, 1e-6);
  // What the mitre takes off: the triangular prism alone.
  ASSERT_EQ(run(panel, cutter, BOOL_OP_INTERSECTION), 1);
  expect_one_solid(16.0 * 16 / 2 * 400, 2, 1e-6);
}

// Boards with holes of Ø5, Ø8 and Ø35 at random places: through, flush with
// both faces, blind and flush with the top, and blind from below reaching
// past the top.
TEST_F(BoolDriverTest, BoardsWithRandomHoles) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(0, 1);
  for (int round = 0; round < 6; ++round) {
    ENT_HEADER* panel = make(box({0, 0, 0}, {600, 400, 16}));
    Faces holes;
    double removed = 0;
    std::vector<std::array<double, 3>> placed;
    const int count = 1 + static_cast<int>(u(rng) * 30);
    for (int k = 0; k < count; ++k) {
      const double r = u(rng) < 0.3 ? 17.5 : (u(rng) < 0.5 ? 2.5 : 4);
      const double cx = 40 + u(rng) * 520, cy = 40 + u(rng) * 320;
      bool clash = false;
      for (const auto& p : placed) clash |= std::hypot(p[0] - cx, p[1] - cy) < p[2] + r + 1;
      if (clash) continue;
      placed.push_back({cx, cy, r});
      const int kind = static_cast<int>(u(rng) * 4);
      double z0 = -1, z1 = 17;
      if (kind == 1) z0 = 0, z1 = 16;
      if (kind == 2) z0 = 8, z1 = 16;
      if (kind == 3) z0 = 4, z1 = 30;
      const int n = r > 10 ? 48 : 24;
      add_prism(&holes, cx, cy, r, n, z0, z1);
      removed += ngon_area(r, n) * (std::min(z1, 16.0) - std::max(z0, 0.0));
    }
    ENT_HEADER* b = make(holes, 8);
    ASSERT_EQ(run(panel, b, BOOL_OP_DIFFERENCE), 1) << round;
    const auto objs = objects(out_);
    ASSERT_EQ(objs.size(), 1u) << round;
    const BodyFacts f = facts(objs[0]);
    EXPECT_NEAR(f.volume, 600.0 * 400 * 16 - removed, 1e-5) << round;
    EXPECT_EQ(f.free_sides, 0) << round;
    EXPECT_TRUE(f.links_consistent) << round;
    EXPECT_TRUE(f.within_limits) << round;
    ASSERT_EQ(run(panel, b, BOOL_OP_INTERSECTION), 1) << round;
    EXPECT_NEAR(volume_of_all(), removed, 1e-5) << round;
    for (ENT_HEADER* e : objects(out_)) EXPECT_EQ(facts(e).free_sides, 0) << round;
  }
}

// The body maker fails on its second body.
int g_bodies_made = 0;
int fail_second_body(const CNTR_SHELL* shell, ENT_LIST* list) {
  if (++g_bodies_made == 2) return 0;
  return omod_make_brep(shell, list);
}

int g_breaks_after = 0;

TEST_F(BoolDriverTest, FailureAndBreakLeaveNothingBehind) {
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}));
  ENT_HEADER* far1 = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* far2 = make(box({0.2, 0.2, 2}, {0.8, 0.8, 2.5}));
  ENT_HEADER* over = make(box({0.1, 0.1, 0.5}, {0.9, 0.9, 2.2}));
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  // Two results, the second refused: the first goes too.
  g_bodies_made = 0;
  solid_seams.cntr_body_maker = &fail_second_body;
  ENT_HEADER* two = make(box({0, 0, 0}, {2, 1, 1}));
  EXPECT_EQ(run(two, over, BOOL_OP_DIFFERENCE), 1);  // one body: no failure yet
  g_bodies_made = 0;
  EXPECT_EQ(run(far1, far2, BOOL_OP_UNION), 1);  // boxes apart: copies, no maker
  Faces bar = box({0.4, -1, 0.4}, {0.6, 2, 0.6});
  ENT_HEADER* cutter = make(bar);
  g_bodies_made = 0;
  EXPECT_EQ(run(a, cutter, BOOL_OP_DIFFERENCE), 1);  // a cube with a tunnel: one body
  ENT_HEADER* slab = make(box({-1, -1, 0.4}, {2, 2, 0.6}));
  g_bodies_made = 0;
  EXPECT_EQ(run(a, slab, BOOL_OP_DIFFERENCE), 0);  // two bodies, the second refused
  EXPECT_TRUE(objects(out_).empty());
  solid_seams.cntr_body_maker = &omod_make_brep;
  // No room for the sets' files.
  setenv("TMPDIR", (folder_.path() / "gone").c_str(), 1);
  EXPECT_EQ(run(a, b, BOOL_OP_UNION), 0);
  EXPECT_TRUE(objects(out_).empty());
  setenv("TMPDIR", folder_.path().c_str(), 1);
  // A break at every check of the run.
  int completed_at = -1;
  for (int k = 0; k < 200 && completed_at < 0; ++k) {
    g_breaks_after = k;
    geo_progress.user_break = [] { return g_breaks_after-- <= 0 ? 1 : 0; };
    const int r = run(a, b, BOOL_OP_UNION);
    geo_progress = GEO_PROGRESS{};
    if (r == 1) {
      completed_at = k;
      break;
    }
    EXPECT_EQ(r, 2) << k;
    EXPECT_TRUE(objects(out_).empty()) << k;
    EXPECT_EQ(open_descriptors(), fds_) << k;
    EXPECT_EQ(cntr_hooks.file_write, nullptr) << k;
    EXPECT_EQ(geo_tolerance, GEO_LENGTH_TOLERANCE_START) << k;
  }
  EXPECT_GT(completed_at, 2);
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  expect_one_solid(2 - 0.5 * 0.75 * 0.75);
}

TEST_F(BoolDriverTest, ResultsAreOperandsOfLaterRuns) {
  // Results number their pieces as the modelling commands do, so two of them
  // still fit in one run's id range.
  ASSERT_EQ(run(make(box({0, 0, 0}, {2, 2, 2})), make(box({1, 1, 1}, {3, 3, 3})), BOOL_OP_UNION), 1);
  ENT_HEADER* ab = take();
  // A post through both and a bar crossing it, low in A.
  ASSERT_EQ(run(make(box({1.5, 1.5, -1}, {2.5, 2.5, 4})), make(box({-1, 1.75, 0.25}, {4, 2.25, 0.75})),
                BOOL_OP_UNION),
            1);
  ENT_HEADER* cd = take();
  ASSERT_TRUE(ab && cd);
  EXPECT_EQ(ent_data_as<BREP_DATA>(ab)->next_id, -32767 + facts(ab).pieces);
  ASSERT_EQ(run(ab, cd, BOOL_OP_DIFFERENCE), 1);
  // 15 less the post's 2.25 and the bar's 0.25 inside, less their common 0.0625 once.
  expect_one_solid(15 - 2.25 - 0.25 + 0.0625, 0);
}

TEST_F(BoolDriverTest, ABreakDuringTheTouchTestLeavesItUndecided) {
  // 2 would say "touching": a break at any check of the test answers 0.
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}));
  for (int k : {0, 1, 3}) {
    g_breaks_after = k;
    geo_progress.user_break = [] { return g_breaks_after-- <= 0 ? 1 : 0; };
    EXPECT_EQ(run(a, b, BOOL_OP_TEST), 0) << k;
    geo_progress = GEO_PROGRESS{};
  }
  EXPECT_EQ(run(a, b, BOOL_OP_TEST), 3);
}

TEST_F(BoolDriverTest, BoxesTouchingAlongAnEdge) {
  // Sharing only the edge x = y = 1: never one shell through that edge.
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = make(box({1, 1, 0}, {2, 2, 1}));
  EXPECT_EQ(run(a, b, BOOL_OP_TEST), 2);
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  const auto objs = objects(out_);
  ASSERT_EQ(objs.size(), 2u);
  for (ENT_HEADER* e : objs) {
    const BodyFacts f = facts(e);
    EXPECT_NEAR(f.volume, 1, 1e-9);
    EXPECT_EQ(f.open, 0);
    EXPECT_EQ(f.free_sides, 0);
    EXPECT_EQ(f.euler, 2);
    EXPECT_TRUE(f.links_consistent);
  }
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(1);
}

TEST_F(BoolDriverTest, RotatedAndMovedOperands) {
  MAT4 m = model_test::identity();
  mat4_rotate_axis(&m, 3, 30);
  mat4_rotate_axis(&m, 1, -20);
  const D_POINT shift{10, -4, 7};
  mat4_translate(&m, &shift);
  ENT_HEADER* a = make(box({0, 0, 0}, {1, 1, 1}), 90, m);
  ENT_HEADER* b = make(box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}), 2, m);
  ASSERT_EQ(run(a, b, BOOL_OP_UNION), 1);
  expect_one_solid(2 - 0.5 * 0.75 * 0.75, 2, 1e-9);
  ASSERT_EQ(run(a, b, BOOL_OP_DIFFERENCE), 1);
  expect_one_solid(1 - 0.5 * 0.75 * 0.75, 2, 1e-9);
}

}  // namespace bool_driver_cases
}  // namespace
