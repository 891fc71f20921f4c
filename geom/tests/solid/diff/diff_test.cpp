// The solid-operation driver against Open CASCADE and CGAL on the same
// facets: volumes, areas, shells, closedness, V - E + F, section lengths,
// the touch test, point classes and the symmetric difference of each result.
// Where the driver and Open CASCADE part ways, CGAL's exact result decides.
//
// DiffQuick runs a fixed, seeded selection with every build's tests; DiffLong
// is the full sweep (CTest label diff-long).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geom/model/brep_boolean.h"
#include "geom/model/brep_classify.h"
#include "geom/model/o_list.h"
#include "geom/solid/bool_driver.h"
#include "geom/solid/cntr_set.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/diff/diff_oracles.h"
#include "geom/tests/solid/set_folder.h"

namespace {
namespace diff_cases {

using diff::PolyBody;
using diff::PolyFace;
using diff::Ring;

// ---- shapes -------------------------------------------------------------

PolyBody box(D_POINT lo, D_POINT hi) {
  D_POINT p[8];
  for (int i = 0; i < 8; ++i) p[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
  const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  PolyBody b;
  for (const auto& l : loops) b.push_back({{{p[l[0]], p[l[1]], p[l[2]], p[l[3]]}}});
  return b;
}

// A convex cap (counter-clockwise seen from outside) in fans of at most 100 corners:
// a face of a body piece holds no more than 250.
void add_cap(PolyBody* b, const Ring& cap) {
  const std::size_t n = cap.size();
  if (n <= 100) {
    b->push_back({{cap}});
    return;
  }
  for (std::size_t s = 1; s + 1 < n; s += 98) {
    Ring part{cap[0]};
    for (std::size_t i = s; i <= std::min(s + 98, n - 1); ++i) part.push_back(cap[i]);
    b->push_back({{part}});
  }
}

// An n-gon prism about (cx, cy) from z0 to z1, phase turning the corners.
void add_prism(PolyBody* b, double cx, double cy, double r, int n, double z0, double z1, double phase = 0) {
  std::vector<D_POINT> lo, hi;
  for (int i = 0; i < n; ++i) {
    const double a = phase + GEO_TWO_PI * i / n;
    lo.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z0});
    hi.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z1});
  }
  add_cap(b, Ring(lo.rbegin(), lo.rend()));
  add_cap(b, hi);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    b->push_back({{{lo[i], lo[j], hi[j], hi[i]}}});
  }
}

PolyBody prism(double r, int n, double z0, double z1) {
  PolyBody b;
  add_prism(&b, 0, 0, r, n, z0, z1);
  return b;
}

PolyBody sphere(double radius, int cols, int rows) {
  std::vector<D_POINT> p{{0, 0, -radius}};
  for (int j = 1; j < rows; ++j) {
    const double phi = -GEO_HALF_PI + GEO_PI * j / rows;
    for (int i = 0; i < cols; ++i) {
      const double th = GEO_TWO_PI * i / cols;
      p.push_back({radius * std::cos(phi) * std::cos(th), radius * std::cos(phi) * std::sin(th), radius * std::sin(phi)});
    }
  }
  p.push_back({0, 0, radius});
  const int top = static_cast<int>(p.size()) - 1;
  auto v = [&](int j, int i) { return p[static_cast<std::size_t>(1 + (j - 1) * cols + (i % cols))]; };
  PolyBody b;
  for (int i = 0; i < cols; ++i) b.push_back({{{p[0], v(1, i + 1), v(1, i)}}});
  for (int j = 1; j + 1 < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      b.push_back({{{v(j, i), v(j, i + 1), v(j + 1, i + 1)}}});
      b.push_back({{{v(j, i), v(j + 1, i + 1), v(j + 1, i)}}});
    }
  for (int i = 0; i < cols; ++i) b.push_back({{{p[static_cast<std::size_t>(top)], v(rows - 1, i), v(rows - 1, i + 1)}}});
  return b;
}

// A prism along y from y0 to y1 over a convex polygon in (x, z), either turn.
PolyBody extrusion_y(std::vector<std::pair<double, double>> xz, double y0, double y1) {
  double twice = 0;
  for (std::size_t i = 0; i < xz.size(); ++i) {
    const auto& [x0, z0] = xz[i];
    const auto& [x1, z1] = xz[(i + 1) % xz.size()];
    twice += x0 * z1 - x1 * z0;
  }
  if (twice > 0) std::reverse(xz.begin(), xz.end());
  Ring lo, hi;
  for (const auto& [x, z] : xz) lo.push_back({x, y0, z}), hi.push_back({x, y1, z});
  PolyBody b;
  b.push_back({{Ring(lo.rbegin(), lo.rend())}});
  b.push_back({{hi}});
  for (std::size_t i = 0; i < lo.size(); ++i) {
    const std::size_t j = (i + 1) % lo.size();
    b.push_back({{{lo[i], lo[j], hi[j], hi[i]}}});
  }
  return b;
}

// The faces placed by m; a mirror turns the rings back so that they still run
// counter-clockwise seen from outside.
PolyBody moved(PolyBody b, const MAT4& m) {
  for (PolyFace& f : b)
    for (Ring& r : f.rings) {
      for (D_POINT& p : r) mat4_xform_point(&m, &p, &p);
      if (mat4_is_mirror(&m)) std::reverse(r.begin(), r.end());
    }
  return b;
}

PolyBody shifted(PolyBody b, double x, double y, double z) {
  for (PolyFace& f : b)
    for (Ring& r : f.rings)
      for (D_POINT& p : r) p = {p.x + x, p.y + y, p.z + z};
  return b;
}

struct Case {
  std::string name;
  PolyBody a, b;
  // Placements of the driver's operands (their faces as given); the outside
  // kernels get the faces moved.
  MAT4 xa = model_test::identity(), xb = model_test::identity();
};

// ---- the expected divergences -------------------------------------------

// Where an outside kernel answers otherwise by design, not by a fault of
// either side. A finding matches by case-name prefix, operation (-1 any) and check.
struct Divergence {
  const char* prefix;
  int op;
  const char* check;
  const char* reason;
};

// Faces 3e-7 apart on unit bodies: twice the driver's tolerance, apart for
// it and in exact arithmetic (the edge of A's top lies inside B, not on its
// surface); Open CASCADE widens the shapes' tolerances by the sewing and
// adds the fuzzy value, so that they touch for it and its section has the
// lines of contact too.
constexpr const char* kApartForUs =
    "faces twice the driver's tolerance apart: apart for the driver and exactly, touching within Open "
    "CASCADE's fuzzy value plus its sewn shapes' tolerances";

const Divergence kExpected[] = {
    {"degenerate/edge-", 0, "euler",
     "bodies touching along a line only: the driver gives two bodies, each V - E + F = 2; Open CASCADE one "
     "non-manifold solid that counts the line's edge once; CGAL refuses the non-manifold union"},
    {"grid/edge-", 0, "euler",
     "grid boxes touching along an edge only, as degenerate/edge-contact; in a turned pair the rounded "
     "corners may also lie a few units of the last place into each other, which CGAL's exact arithmetic "
     "then joins into one shell while the driver and Open CASCADE take them as touching"},
    {"grid/edge-", 0, "shells", "as the line above: a turned pair touching along an edge, joined by CGAL alone"},
    {"degenerate/coplanar-above-3e-07", 3, "section", kApartForUs},
    {"degenerate/coplanar-below-3e-07", 3, "section", kApartForUs},
    {"degenerate/gap-3e-07", 3, "section", kApartForUs},
    {"degenerate/sphere-self", 3, "section",
     "a surface on itself: the driver reports only the edges where the faces around cross at an angle, "
     "Open CASCADE every common edge, also the diagonals between the coplanar halves of each quad"},
};

// ---- the fixture ---------------------------------------------------------

struct Finding {
  std::string text;
  bool expected = false;
};

class DiffTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&out_);
    solid_state.bool_report = 0;
  }
  void TearDown() override {
    obj_destroy_list(&out_);
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    made_.clear();
    solid_state.bool_report = 1;
    EXPECT_EQ(folder_.set_files(), 0);
    EXPECT_FALSE(BoolRun::running());
    ModelTest::TearDown();
  }

  // One body of the faces, packed into pieces within the piece limits, ids from -32767 up.
  ENT_HEADER* make(const PolyBody& faces, const MAT4& placement = model_test::identity()) {
    BSTREAM s{};
    std::int16_t pieces = 0;
    std::size_t first = 0;
    while (first < faces.size()) {
      // As many faces as keep the piece within its limits.
      std::size_t last = first, verts = 0;
      while (last < faces.size()) {
        const std::size_t n = faces[last].rings[0].size();
        if (last > first && (verts + n > 240 || 2 * (verts + n) > 390 || last - first >= 200)) break;
        verts += n;
        ++last;
      }
      CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 202, 202, 1);
      r->id = static_cast<std::int16_t>(-32767 + pieces);
      std::map<diff::Key, int> local;
      for (std::size_t k = first; k < last; ++k) {
        const Ring& l = faces[k].rings[0];
        std::vector<int> uses;
        for (std::size_t i = 0; i < l.size(); ++i) {
          int vi[2];
          for (int e = 0; e < 2; ++e) {
            const D_POINT& q = l[(i + static_cast<std::size_t>(e)) % l.size()];
            auto [it, fresh] = local.emplace(diff::key(q), r->nv + 1);
            if (fresh) r->verts[++r->nv] = q;
            vi[e] = it->second;
          }
          int e = cntr_find_edge(r, vi[0], vi[1]);
          if (!e) e = cntr_add_edge(r, vi[0], vi[1]);
          uses.push_back(e);
        }
        const int face = cntr_add_face(r, cntr_add_ring(r, uses[0]));
        for (std::size_t i = 0; i < uses.size(); ++i) {
          cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(face);
          cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
        }
      }
      EXPECT_TRUE(cntr_check(r));
      EXPECT_TRUE(cntr_stream_put(&s, r, 0));
      cntr_free(&r);
      ++pieces;
      first = last;
    }
    BREP_STREAM entry{};
    entry.pieces = pieces;
    entry.chunks = s.chunks;
    std::int32_t index = -1;
    EXPECT_TRUE(brep_stream_add(&entry, &index));
    ENT_HEADER* e = obj_alloc(OT_BREP);
    // A mirrored body is marked reversed, as the model marks one.
    if (mat4_is_mirror(&placement)) e->flags2 |= ENT2_REVERSED;
    auto* d = ent_data_as<BREP_DATA>(e);
    d->xform = placement;
    d->stream = index;
    d->next_id = static_cast<std::int16_t>(-32767 + pieces);
    diff::box_of(faces, &d->box[0], &d->box[1]);
    made_.push_back(e);
    return e;
  }

  // A result body's faces in scene coordinates; its free sides counted.
  static PolyBody read_body(ENT_HEADER* e, int* free_sides) {
    PolyBody out;
    const auto* d = ent_data_as<BREP_DATA>(e);
    const BREP_STREAM* entry = brep_stream_at(d->stream);
    if (!entry) return out;
    BSTREAM_POS pos{entry->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
    CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    std::vector<int> uses;
    for (int i = 0; i < entry->pieces; ++i) {
      bstream_reader_open(pos);
      EXPECT_TRUE(cntr_stream_get(r));
      bstream_reader_tell(&pos);
      bstream_reader_reset();
      for (int k = 1; k <= r->ne; ++k) *free_sides += (r->sides[k].face_a == 0) + (r->sides[k].face_b == 0);
      for (int f = 1; f <= r->nf; ++f) {
        if (r->faces[f].ring == 0) continue;
        PolyFace face;
        for (int k = r->faces[f].ring, guard = 0; k > 0 && guard <= r->nr; k = r->rings[k].next, ++guard) {
          if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) break;
          Ring ring;
          for (int u : uses) {
            D_POINT p = r->verts[cntr_use_start(r, u)];
            mat4_xform_point(&d->xform, &p, &p);
            ring.push_back(p);
          }
          face.rings.push_back(std::move(ring));
        }
        out.push_back(std::move(face));
      }
    }
    cntr_free(&r);
    return out;
  }

  std::vector<ENT_HEADER*> results() {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = out_.first; e; lst_next(e, &e)) v.push_back(e);
    return v;
  }

  void find(const Case& c, int op, const char* check, const std::string& what) {
    Finding f;
    std::ostringstream s;
    s << c.name << " op " << op << " " << check << ": " << what;
    f.text = s.str();
    for (const Divergence& d : kExpected)
      if (c.name.rfind(d.prefix, 0) == 0 && (d.op < 0 || d.op == op) && std::string(d.check) == check)
        f.expected = true;
    findings_.push_back(f);
  }

  // Compares a measure: within tol of Open CASCADE, or else of CGAL when it decides.
  void compare(const Case& c, int op, const char* check, double ours, const diff::OracleFacts& occt,
               const diff::OracleFacts& cgal, double occt_value, double cgal_value, double tol) {
    const bool occt_agrees = occt.ok && std::fabs(ours - occt_value) <= tol;
    if (occt_agrees) return;
    std::ostringstream s;
    s.precision(12);
    s << "ours " << ours << ", Open CASCADE " << (occt.ok ? std::to_string(occt_value) : "failed") << ", CGAL "
      << (cgal.ok ? std::to_string(cgal_value) : "failed");
    if (cgal.ok && std::fabs(ours - cgal_value) <= tol) {
      ++occt_off_;
      log_.push_back(c.name + " op " + std::to_string(op) + " " + check + " (CGAL sides with us): " + s.str());
      return;
    }
    find(c, op, check, s.str());
  }

  void compare_count(const Case& c, int op, const char* check, int ours, const diff::OracleFacts& occt,
                     const diff::OracleFacts& cgal, int occt_value, int cgal_value) {
    compare(c, op, check, ours, occt, cgal, occt_value, cgal_value, 0.5);
  }

  // Runs operations 0-4 on the case and records every disagreement.
  void check(const Case& given, int points = 24) {
    // ORDEL_DIFF_ONLY: only the cases whose name holds it (for hunting one fault).
    if (const char* only = std::getenv("ORDEL_DIFF_ONLY"); only && given.name.find(only) == std::string::npos) return;
    SCOPED_TRACE(given.name);
    const auto started = std::chrono::steady_clock::now();
    ENT_HEADER* a = make(given.a, given.xa);
    ENT_HEADER* b = make(given.b, given.xb);
    Case c{given.name, moved(given.a, given.xa), moved(given.b, given.xb)};
    D_POINT lo, hi, blo, bhi;
    diff::box_of(c.a, &lo, &hi);
    diff::box_of(c.b, &blo, &bhi);
    vec3_bbox_extend(&blo, &lo, &hi);
    vec3_bbox_extend(&bhi, &lo, &hi);
    double fuzzy = 0;
    {
      GeoToleranceScope scope(geo_tolerance);
      geo_set_tolerance_by_extents(&lo, &hi);
      fuzzy = geo_tolerance;
    }
    const double size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    // The driver takes faces within the tolerance as one plane and corners
    // within twice it as one point: where faces of one operand lie within
    // twice the tolerance of the other's, its result is the exact one with
    // faces moved by up to that much. That changes the volume by at most
    // that much times the area of the smaller operand and the area by that
    // much times its edge length, whatever the size. Elsewhere nothing moves
    // and the bounds stay exact; the closedness, shell, V - E + F, point and
    // symmetric difference checks are as strict either way.
    const bool near_faces = diff::faces_within(c.a, c.b, 2 * fuzzy) || diff::faces_within(c.b, c.a, 2 * fuzzy);
    const double snap = near_faces ? 2 * fuzzy : 0;
    if (std::getenv("ORDEL_DIFF_VERBOSE"))
      std::printf("%s: tolerance %g, faces within twice it %s\n", c.name.c_str(), fuzzy, near_faces ? "yes" : "no");
    const double tol_v_exact = 1e-9 * size * size * size;
    const double tol_v = tol_v_exact + snap * std::min(diff::area(c.a), diff::area(c.b));
    const double tol_a = 1e-8 * size * size + snap * std::min(diff::edge_length(c.a), diff::edge_length(c.b));
    const double tol_l = 1e-7 * size;
    // The points: seeded in the box, a little beyond it.
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(c.name)));
    std::uniform_real_distribution<double> u(-0.05, 1.05);
    std::vector<D_POINT> pts;
    for (int i = 0; i < points; ++i)
      pts.push_back({lo.x + u(rng) * (hi.x - lo.x), lo.y + u(rng) * (hi.y - lo.y), lo.z + u(rng) * (hi.z - lo.z)});

    diff::OcctCase occt(c.a, c.b, fuzzy);
    if (!occt.operands_ok()) find(c, -1, "operands", "Open CASCADE could not sew an operand");
    double common_volume = -1;
    for (int op = 0; op <= 2; ++op) {
      obj_destroy_list(&out_);
      lst_init(&out_);
      auto t0 = std::chrono::steady_clock::now();
      const int r = brep_boolean(a, b, op, &out_);
      lap(0, &t0);
      if (r != 1) {
        find(c, op, "run", "the driver answered " + std::to_string(r));
        continue;
      }
      PolyBody ours;
      double volume = 0;
      int shells = 0, euler = 0;
      for (ENT_HEADER* e : results()) {
        int free_sides = 0;
        const PolyBody body = read_body(e, &free_sides);
        const diff::Topology t = diff::topology(body);
        const double v = diff::volume(body);
        if (ent_data_as<BREP_DATA>(e)->open != 0 || free_sides || t.odd_edges)
          find(c, op, "closed",
               "open " + std::to_string(ent_data_as<BREP_DATA>(e)->open) + ", free sides " +
                   std::to_string(free_sides) + ", edges not used twice " + std::to_string(t.odd_edges));
        if (v <= 0) find(c, op, "outward", "a body of volume " + std::to_string(v));
        volume += v;
        shells += t.shells;
        euler += t.euler;
        ours.insert(ours.end(), body.begin(), body.end());
      }
      lap(1, &t0);
      const diff::OracleFacts of = occt.boolean(op);
      lap(2, &t0);
      // The symmetric difference corefines two meshes lying on each other
      // everywhere: exact constructions on every pair of coplanar slivers,
      // which large fanned faces make too slow. Those results are measured
      // by the other checks only.
      std::size_t widest = 0;
      for (const PolyFace& f : ours) {
        std::size_t n = 0;
        for (const Ring& ring : f.rings) n += ring.size();
        widest = std::max(widest, n);
      }
      // CGAL's corefinement can loop on grid-aligned pairs: there it is asked
      // only when Open CASCADE and the driver part ways.
      const bool grid = c.name.rfind("grid/", 0) == 0;
      const bool xor_too = widest <= kXorFaceCorners && !sweep_ && !grid;
      if (!xor_too) ++xor_skipped_;
      // Point classes: ours and Open CASCADE's.
      const std::vector<int> theirs = occt.classify(pts);
      std::vector<int> mine(pts.size(), diff::SIDE_OUT);
      for (std::size_t i = 0; i < pts.size(); ++i)
        for (ENT_HEADER* e : results()) {
          std::int32_t cls = -1;
          if (!brep_point_classify(&pts[i], e, &cls)) {
            mine[i] = diff::SIDE_UNKNOWN;
            break;
          }
          if (cls == BREP_POINT_INSIDE) mine[i] = diff::SIDE_IN;
          if (cls == BREP_POINT_ON && mine[i] != diff::SIDE_IN) mine[i] = diff::SIDE_ON;
        }
      lap(4, &t0);
      bool points_agree = true;
      for (std::size_t i = 0; i < pts.size(); ++i)
        points_agree = points_agree && (mine[i] == theirs[i] || mine[i] == diff::SIDE_ON || theirs[i] == diff::SIDE_ON);
      const bool occt_agrees = of.ok && std::fabs(volume - of.volume) <= tol_v &&
                               std::fabs(diff::area(ours) - of.area) <= tol_a && shells == of.shells &&
                               euler == of.euler && points_agree;
      diff::CgalResult cg;
      if (xor_too || !grid || !occt_agrees) cg = diff::cgal_boolean(c.a, c.b, op, pts, xor_too ? &ours : nullptr);
      lap(3, &t0);
      const diff::OracleFacts& cf = cg.facts;
      if (!of.ok && !cf.ok) find(c, op, "oracles", "neither Open CASCADE nor CGAL gave a result");
      if (op == 1) common_volume = cf.ok ? cf.volume : of.volume;
      if (std::getenv("ORDEL_DIFF_VERBOSE"))
        std::printf("  op %d: volume %.9g / %.9g / %.9g, area %.9g / %.9g / %.9g, shells %d/%d/%d, euler %d/%d/%d, xor %g\n",
                    op, volume, of.volume, cf.volume, diff::area(ours), of.area, cf.area, shells, of.shells,
                    cf.shells, euler, of.euler, cf.euler, cg.xor_volume);
      compare(c, op, "volume", volume, of, cf, of.volume, cf.volume, tol_v);
      compare(c, op, "area", diff::area(ours), of, cf, of.area, cf.area, tol_a);
      compare_count(c, op, "shells", shells, of, cf, of.shells, cf.shells);
      compare_count(c, op, "euler", euler, of, cf, of.euler, cf.euler);
      if (of.ok && !of.closed) log_.push_back(c.name + " op " + std::to_string(op) + ": the analyser finds Open CASCADE's result invalid");
      // Faces snapped together move by up to their gap: the same allowance as the volume.
      if (cg.xor_volume > tol_v)
        find(c, op, "xor", "symmetric difference with CGAL's result " + std::to_string(cg.xor_volume));
      // Point classes away from the surfaces.
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const int exact = cg.sides.empty() ? diff::SIDE_UNKNOWN : cg.sides[i];
        if (mine[i] == diff::SIDE_ON || theirs[i] == diff::SIDE_ON || exact == diff::SIDE_ON) continue;
        if (mine[i] == theirs[i]) continue;
        if (exact != diff::SIDE_UNKNOWN && mine[i] == exact) {
          ++occt_off_;
          continue;
        }
        std::ostringstream s;
        s << "point " << i << " (" << pts[i].x << ", " << pts[i].y << ", " << pts[i].z << "): ours " << mine[i]
          << ", Open CASCADE " << theirs[i] << ", CGAL " << exact;
        find(c, op, "points", s.str());
      }
      lap(5, &t0);
    }
    // The section: its length against Open CASCADE's.
    {
      obj_destroy_list(&out_);
      lst_init(&out_);
      const int r = brep_boolean(a, b, BOOL_OP_SECTION, &out_);
      double length = 0;
      for (ENT_HEADER* g : results()) {
        if (g->type != OT_GROUP) continue;
        for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(g)->members.first; m; lst_next(m, &m))
          if (m->type == OT_LINE) {
            const auto* l = ent_data_as<LINE_DATA>(m);
            length += vec3_distance(&l->start, &l->end);
          }
      }
      const double theirs = occt.section_length();
      if (r != 1)
        find(c, 3, "run", "the driver answered " + std::to_string(r));
      else if (theirs >= 0 && std::fabs(length - theirs) > tol_l)
        find(c, 3, "section", "ours " + std::to_string(length) + ", Open CASCADE " + std::to_string(theirs));
    }
    // The touch test against the distance and the common volume.
    {
      obj_destroy_list(&out_);
      lst_init(&out_);
      const int ours = brep_boolean(a, b, BOOL_OP_TEST, &out_);
      const double distance = occt.distance();
      int expected = 0;
      if (common_volume > tol_v_exact)
        expected = 3;
      else if (distance >= 0)
        expected = distance <= fuzzy ? 2 : 1;
      if (expected && ours != expected)
        find(c, 4, "test",
             "ours " + std::to_string(ours) + ", expected " + std::to_string(expected) + " (distance " +
                 std::to_string(distance) + ", common volume " + std::to_string(common_volume) + ")");
    }
    obj_destroy_list(&out_);
    lst_init(&out_);
    ++cases_;
    if (std::getenv("ORDEL_DIFF_VERBOSE"))
      std::printf("%-40s %.2f s\n", c.name.c_str(),
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    std::fflush(stdout);
  }

  // Time spent by stage: driver, reading, Open CASCADE, CGAL, its classifier, ours.
  void lap(int stage, std::chrono::steady_clock::time_point* t) {
    const auto now = std::chrono::steady_clock::now();
    laps_[stage] += std::chrono::duration<double>(now - *t).count();
    *t = now;
  }
  double laps_[6] = {};
  static constexpr std::size_t kXorFaceCorners = 60;
  int xor_skipped_ = 0;
  bool sweep_ = false;  // no symmetric difference: many cases quickly

  // Every finding not in the table fails the test; the table's and the log go to the output.
  void report() {
    // A run that checked nothing proves nothing: only a filter may leave no case.
    if (const char* only = std::getenv("ORDEL_DIFF_ONLY"))
      std::printf("warning: ORDEL_DIFF_ONLY=\"%s\" checks only the cases whose name holds it\n", only);
    else
      EXPECT_GT(cases_, 0) << "no case was checked";
    int unexpected = 0;
    for (const Finding& f : findings_) {
      if (f.expected) {
        std::printf("expected divergence: %s\n", f.text.c_str());
      } else {
        ++unexpected;
        ADD_FAILURE() << f.text;
      }
    }
    for (const std::string& l : log_) std::printf("note: %s\n", l.c_str());
    if (std::getenv("ORDEL_DIFF_VERBOSE"))
      std::printf("seconds: driver %.1f, reading %.1f, Open CASCADE %.1f, CGAL %.1f, its classifier %.1f, ours %.1f\n",
                  laps_[0], laps_[1], laps_[2], laps_[3], laps_[4], laps_[5]);
    std::printf(
        "%d cases, %zu findings (%d unexpected), %d answers where CGAL sided with the driver, %d results "
        "without the symmetric difference\n",
        cases_, findings_.size(), unexpected, occt_off_, xor_skipped_);
  }

  cntr_test::SetFolder folder_{"bool_diff"};
  ENT_LIST out_{};
  std::vector<ENT_HEADER*> made_;
  std::vector<Finding> findings_;
  std::vector<std::string> log_;
  int cases_ = 0;
  int occt_off_ = 0;
};

// ---- the suites ----------------------------------------------------------

// Two random bodies (boxes, 24-720-gon prisms, faceted spheres), turned and overlapping.
Case random_case(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  const int sides[] = {24, 48, 96, 180, 360, 720};
  auto body = [&](int kind) {
    PolyBody f;
    if (kind == 1)
      f = prism(0.6, sides[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 5)(rng))], -0.5, 0.5);
    else if (kind == 2)
      f = sphere(0.6, 16, 8);
    else
      f = box({-0.5, -0.4, -0.3}, {0.5, 0.4, 0.3});
    MAT4 m = model_test::identity();
    mat4_rotate_axis(&m, 3, 180 * u(rng));
    mat4_rotate_axis(&m, 1, 180 * u(rng));
    const D_POINT shift{0.5 * u(rng), 0.5 * u(rng), 0.5 * u(rng)};
    mat4_translate(&m, &shift);
    return moved(f, m);
  };
  const char* kinds[] = {"box", "prism", "sphere"};
  const int ka = std::uniform_int_distribution<int>(0, 2)(rng), kb = std::uniform_int_distribution<int>(0, 2)(rng);
  Case c;
  c.name = "random/" + std::to_string(seed) + "/" + kinds[ka] + "-" + kinds[kb];
  c.a = body(ka);
  c.b = body(kb);
  return c;
}

// Two boxes with corners on a half-unit grid: faces, edges and corners meet
// in every way; every other case turned as a pair, so the contacts lie off the
// axes. A pair that touches along an edge only is named "grid/edge-…", which
// the expected divergences name.
Case grid_case(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> g(0, 4);
  // Grid units (half units of length), low and high on each axis.
  using Span = std::array<std::array<int, 2>, 3>;
  auto grid_span = [&] {
    Span s;
    for (auto& axis : s) {
      int a = g(rng), b = g(rng);
      if (a == b) b = a + 1;
      axis = {std::min(a, b), std::max(a, b)};
    }
    return s;
  };
  auto grid_box = [](const Span& s) {
    return box({0.5 * s[0][0], 0.5 * s[1][0], 0.5 * s[2][0]}, {0.5 * s[0][1], 0.5 * s[1][1], 0.5 * s[2][1]});
  };
  const Span sa = grid_span(), sb = grid_span();
  // Along an edge only: the spans meet end to end on two axes and overlap on the third.
  int touching = 0, overlapping = 0;
  for (int k = 0; k < 3; ++k) {
    if (sa[k][1] == sb[k][0] || sb[k][1] == sa[k][0]) ++touching;
    if (std::min(sa[k][1], sb[k][1]) > std::max(sa[k][0], sb[k][0])) ++overlapping;
  }
  Case c;
  c.name = std::string(touching == 2 && overlapping == 1 ? "grid/edge-" : "grid/") + std::to_string(seed);
  c.a = grid_box(sa);
  c.b = grid_box(sb);
  if (seed % 2) {
    std::uniform_real_distribution<double> u(-180, 180);
    MAT4 m = model_test::identity();
    mat4_rotate_axis(&m, 3, u(rng));
    mat4_rotate_axis(&m, 1, u(rng));
    c.a = moved(c.a, m);
    c.b = moved(c.b, m);
    c.name += "-turned";
  }
  return c;
}

std::vector<Case> degenerate_cases(bool all) {
  std::vector<Case> v;
  const PolyBody unit = box({0, 0, 0}, {1, 1, 1});
  v.push_back({"degenerate/self", unit, unit});
  v.push_back({"degenerate/face-contact", unit, box({1, 0, 0}, {2, 1, 1})});
  v.push_back({"degenerate/face-contact-part", unit, box({1, 0.25, 0.25}, {2, 0.75, 1.5})});
  v.push_back({"degenerate/edge-contact", unit, box({1, 1, 0}, {2, 2, 1})});
  v.push_back({"degenerate/vertex-contact", unit, box({1, 1, 1}, {2, 2, 2})});
  v.push_back({"degenerate/b-inside-a", box({0, 0, 0}, {4, 4, 4}), box({1, 1, 1}, {2, 3, 2})});
  v.push_back({"degenerate/a-inside-b", box({1, 1, 1}, {2, 3, 2}), box({0, 0, 0}, {4, 4, 4})});
  v.push_back({"degenerate/inside-touching", box({0, 0, 0}, {4, 4, 4}), box({0, 1, 1}, {2, 3, 4})});
  std::vector<double> offsets{1e-9, 1e-6, 1e-4};
  if (all) offsets = {1e-9, 3e-9, 1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5, 3e-5, 1e-4};
  for (double d : offsets) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%g", d);
    // The top faces nearly coplanar, above and below; a side face nearly touching.
    v.push_back({std::string("degenerate/coplanar-above-") + tag, unit, box({0.5, 0.25, 0.25}, {1.5, 0.75, 1 + d})});
    v.push_back({std::string("degenerate/coplanar-below-") + tag, unit, box({0.5, 0.25, 0.25}, {1.5, 0.75, 1 - d})});
    v.push_back({std::string("degenerate/gap-") + tag, unit, box({1 + d, 0.25, 0.25}, {2, 0.75, 0.75})});
  }
  // Slivers: overlaps a hundredth of a micron to a tenth of a millimetre thin.
  for (double t : all ? std::vector<double>{1e-5, 1e-4, 1e-3} : std::vector<double>{1e-4}) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%g", t);
    v.push_back({std::string("degenerate/sliver-") + tag, unit, box({1 - t, 0.2, -0.5}, {2, 0.8, 1.5})});
  }
  // The same in a turned frame: coplanar faces off the axes.
  MAT4 turn = model_test::identity();
  mat4_rotate_axis(&turn, 3, 27);
  mat4_rotate_axis(&turn, 1, -41);
  mat4_rotate_axis(&turn, 2, 13);
  v.push_back({"degenerate/turned-self", moved(unit, turn), moved(unit, turn)});
  v.push_back({"degenerate/turned-face-contact", moved(unit, turn), moved(box({1, 0.2, 0.1}, {2, 0.7, 0.9}), turn)});
  v.push_back({"degenerate/turned-coplanar", moved(unit, turn), moved(box({0.5, 0.25, 0.5}, {1.5, 0.75, 1}), turn)});
  v.push_back({"degenerate/turned-inside-touching", moved(box({0, 0, 0}, {4, 4, 4}), turn),
               moved(box({0, 1, 1}, {2, 3, 4}), turn)});
  const PolyBody ball = sphere(0.6, 16, 8);
  v.push_back({"degenerate/sphere-self", ball, ball});
  v.push_back({"degenerate/sphere-in-box-touching", box({-0.6, -0.7, -0.6}, {0.7, 0.7, 0.7}), ball});
  // Prisms with every side face in common, and prisms turned by half a step.
  v.push_back({"degenerate/prism-stack", prism(0.6, 24, 0, 1), prism(0.6, 24, 0.5, 1.5)});
  if (all) {
    PolyBody half;
    add_prism(&half, 0, 0, 0.6, 24, 0.5, 1.5, GEO_PI / 24);
    v.push_back({"degenerate/prism-half-step", prism(0.6, 24, 0, 1), half});
  }
  // A corner on a face, an edge on a face.
  {
    PolyBody oct;
    const D_POINT q[6] = {{0.5, 0.5, 1}, {0.5, 0.5, 2}, {1, 0.5, 1.5}, {0.5, 1, 1.5}, {0, 0.5, 1.5}, {0.5, 0, 1.5}};
    const int loops[8][3] = {{2, 0, 3}, {3, 0, 4}, {4, 0, 5}, {5, 0, 2}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2}};
    for (const auto& l : loops) oct.push_back({{{q[l[0]], q[l[1]], q[l[2]]}}});
    v.push_back({"degenerate/corner-on-face", unit, oct});
    v.push_back({"degenerate/edge-on-face", unit, extrusion_y({{0.25, 1}, {0.75, 1.5}, {0.25, 1.5}}, 0.2, 0.8)});
  }
  // Far from the origin.
  for (double far : all ? std::vector<double>{1e5, 1e6} : std::vector<double>{1e6}) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%g", far);
    v.push_back({std::string("degenerate/far-") + tag, shifted(unit, far, far, far),
                 shifted(box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}), far, far, far)});
  }
  return v;
}

// A 600 × 400 × 16 panel minus n holes of Ø5, Ø8 or Ø35 (through, flush and blind).
Case holes_case(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  PolyBody holes;
  std::vector<std::array<double, 3>> placed;
  for (int k = 0, tries = 0; k < n && tries < 100 * n; ++tries) {
    const double pick = u(rng);
    const double r = n > 50 ? (pick < 0.5 ? 2.5 : 4) : (pick < 0.2 ? 17.5 : pick < 0.6 ? 2.5 : 4);
    const double cx = 20 + r + u(rng) * (560 - 2 * r), cy = 20 + r + u(rng) * (360 - 2 * r);
    bool clash = false;
    for (const auto& p : placed) clash = clash || std::hypot(p[0] - cx, p[1] - cy) < p[2] + r + 1;
    if (clash) continue;
    placed.push_back({cx, cy, r});
    const int kind = static_cast<int>(u(rng) * 3);
    const double z0 = kind == 0 ? -1 : kind == 1 ? 0 : 4, z1 = kind == 0 ? 17 : 16;
    add_prism(&holes, cx, cy, r, r > 10 ? 48 : 24, z0, z1);
    ++k;
  }
  return {"furniture/holes-" + std::to_string(n) + "-" + std::to_string(seed), box({0, 0, 0}, {600, 400, 16}), holes};
}

// Operands placed by their transforms, mirrored ones among them.
std::vector<Case> placed_cases() {
  std::vector<Case> v;
  MAT4 turn = model_test::identity();
  mat4_rotate_axis(&turn, 3, 31);
  mat4_rotate_axis(&turn, 1, 17);
  const D_POINT shift{3, -2, 5};
  mat4_translate(&turn, &shift);
  MAT4 mirror = model_test::identity();
  mat4_scale_axis(&mirror, 1, -1);
  MAT4 mirror_turn = mirror;
  mat4_rotate_axis(&mirror_turn, 3, 31);
  mat4_rotate_axis(&mirror_turn, 1, 17);
  mat4_translate(&mirror_turn, &shift);
  const PolyBody unit = box({0, 0, 0}, {1, 1, 1});
  const PolyBody corner = box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25});
  Case c{"placed/turned", unit, corner, turn, turn};
  v.push_back(c);
  c = {"placed/mirrored-b", box({-1, 0, 0}, {0, 1, 1}), box({-1.5, 0.25, 0.25}, {-0.5, 1.25, 1.25})};
  c.xb = mirror;
  c.b = corner;
  v.push_back(c);
  c = {"placed/mirrored-both", unit, corner, mirror_turn, mirror_turn};
  v.push_back(c);
  PolyBody holes;
  add_prism(&holes, 0.3, 0.3, 0.1, 24, -0.5, 0.5);
  add_prism(&holes, 0.7, 0.6, 0.15, 24, 0.5, 1.5);
  c = {"placed/mirrored-holes", unit, holes, model_test::identity(), mirror_turn};
  c.a = moved(unit, mirror_turn);
  v.push_back(c);
  return v;
}

std::vector<Case> furniture_cases() {
  const PolyBody panel = box({0, 0, 0}, {600, 400, 16});
  std::vector<Case> v;
  v.push_back({"furniture/groove-through", panel, box({-1, 100, 8}, {601, 104, 17})});
  v.push_back({"furniture/groove-stopped", panel, box({50, 100, 8}, {550, 104, 17})});
  v.push_back({"furniture/mitre-45", panel, extrusion_y({{604, -4}, {604, 30}, {570, 30}}, -1, 401)});
  v.push_back({"furniture/boards-face-to-face", panel, box({100, 50, 16}, {500, 450, 32})});
  v.push_back({"furniture/boards-side-by-side", panel, box({600, 0, 0}, {1000, 400, 16})});
  v.push_back({"furniture/shelf-let-in", box({0, 0, 0}, {16, 400, 720}), box({8, 0, 300}, {600, 400, 316})});
  PolyBody flush;
  add_prism(&flush, 300, 200, 4, 24, 0, 16);
  v.push_back({"furniture/hole-flush", panel, flush});
  return v;
}

TEST_F(DiffTest, DiffQuick) {
  for (unsigned seed : {1u, 4u, 5u, 8u}) check(random_case(seed));
  for (unsigned seed = 1; seed <= 8; ++seed) check(grid_case(seed));
  for (const Case& c : degenerate_cases(false)) check(c);
  for (const Case& c : placed_cases()) check(c);
  for (const Case& c : furniture_cases()) check(c);
  check(holes_case(1, 1));
  check(holes_case(6, 2));
  report();
}

TEST_F(DiffTest, DiffLong) {
  for (unsigned seed = 1; seed <= 150; ++seed) check(random_case(seed));
  for (unsigned seed = 1; seed <= 300; ++seed) check(grid_case(seed));
  for (const Case& c : degenerate_cases(true)) check(c);
  for (const Case& c : placed_cases()) check(c);
  for (const Case& c : furniture_cases()) check(c);
  for (int n : {1, 5, 20, 50, 100, 200, 500}) check(holes_case(n, static_cast<unsigned>(n)), 12);
  report();
}

// Many more grid and random cases without the symmetric difference, when
// ORDEL_DIFF_SWEEP gives their number: for hunting faults, not for the builds.
TEST_F(DiffTest, DiffSweep) {
  // ORDEL_DIFF_HOLES: the driver alone on a panel minus that many holes, timed.
  if (const char* h = std::getenv("ORDEL_DIFF_HOLES")) {
    const Case c = holes_case(std::atoi(h), static_cast<unsigned>(std::atoi(h)));
    ENT_HEADER* a = make(c.a);
    ENT_HEADER* b = make(c.b);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(brep_boolean(a, b, BOOL_OP_DIFFERENCE, &out_), 1);
    std::printf("%s: %.2f s\n", c.name.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return;
  }
  const char* n = std::getenv("ORDEL_DIFF_SWEEP");
  if (!n) GTEST_SKIP() << "ORDEL_DIFF_SWEEP not set";
  sweep_ = true;
  const unsigned first = std::getenv("ORDEL_DIFF_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("ORDEL_DIFF_SEED"))) : 1000;
  for (unsigned seed = first; seed < first + static_cast<unsigned>(std::atoi(n)); ++seed) {
    check(grid_case(seed), 8);
    check(random_case(seed), 8);
  }
  report();
}

}  // namespace diff_cases
}  // namespace
