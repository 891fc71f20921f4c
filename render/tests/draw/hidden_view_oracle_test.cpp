// The hidden-line drawing of a whole view against Open CASCADE's polygonal
// hidden-line removal on the same facets: bodies made scene objects, drawn
// into a view's list, the list read back; the same total length of visible
// segments, and no visible point behind a face. Seeded scenes of boxes,
// holed boxes and faceted cylinders, along the six axes and three oblique
// directions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/hl_fixture.h"
#include "geom/tests/solid/occt_hlr.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/draw/hidden_view.h"
#include "render/views/view_rec.h"

namespace hidden_view_oracle_test {

using hl_fixture::Body;

// A prism of n sides about the z axis through (cx, cy), from z0 to z1.
Body cylinder(double cx, double cy, double r, double z0, double z1, int n) {
  Body b;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < n; ++i) {
      const double a = GEO_TWO_PI * i / n;
      b.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), k ? z1 : z0});
    }
  std::vector<int> bottom, top;
  for (int i = 0; i < n; ++i) {
    bottom.push_back(n - i);
    top.push_back(n + 1 + i);
  }
  b.faces.push_back({bottom});
  b.faces.push_back({top});
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    b.faces.push_back({{i + 1, j + 1, n + j + 1, n + i + 1}});
  }
  return b;
}

// The body as a scene object of one piece. Classified: its edges carry
// their classes, as a modelling command leaves them; otherwise it is stored
// as faces alone (outer rings only), as bodies read from files often are.
ENT_HEADER* body_object(const Body& body, bool classified) {
  if (!classified) {
    facet_body::Faces f;
    f.points = body.points;
    for (const auto& face : body.faces) {
      facet_body::Loop loop;
      for (int v : face[0]) loop.push_back(v - 1);
      f.loops.push_back(loop);
    }
    MAT4 m;
    mat4_identity(&m);
    return facet_body::body(f, m);
  }
  CNTR* r = hl_fixture::record(body);
  if (!r) return nullptr;
  r->id = 1;
  BSTREAM s{};
  const int ok = cntr_stream_put(&s, r, 0);
  cntr_free(&r);
  if (!ok) {
    bstream_free(&s);
    return nullptr;
  }
  BREP_STREAM entry{};
  entry.pieces = 1;
  entry.chunks = s.chunks;
  std::int32_t index = -1;
  if (!brep_stream_add(&entry, &index)) return nullptr;
  ENT_HEADER* e = obj_alloc(OT_BREP);
  auto* d = ent_data_as<BREP_DATA>(e);
  mat4_identity(&d->xform);
  d->stream = index;
  d->next_id = 2;
  vec3_bbox(body.points.data(), static_cast<std::int16_t>(body.points.size()), &d->box[0], &d->box[1]);
  return e;
}

// The segments of the view's list, in view coordinates (z unknown: 0).
std::vector<DlSegItem> list_segments(const BSTREAM& list) {
  std::vector<DlSegItem> out;
  dl_walk(list.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_SEGGROUP) {
      const DlSegGroup g = dl_decode_seggroup(payload);
      for (int i = 0; i < g.count; ++i) {
        std::uint8_t item[DL_SEGITEM_SIZE];
        bstream_read(DL_SEGITEM_SIZE, item);
        out.push_back(dl_decode_segitem(item));
      }
    }
    return true;
  });
  bstream_reader_reset();
  return out;
}

// Faces in view coordinates with their planes, for the in-front check.
struct ViewFace {
  std::vector<std::vector<D_POINT>> rings;
  D_POINT normal;
  double d;
};

std::vector<ViewFace> view_faces(const std::vector<Body>& bodies, const VIEW_PROJ& view) {
  std::vector<ViewFace> out;
  for (const Body& body : bodies)
    for (const auto& face : body.faces) {
      ViewFace f;
      for (const auto& loop : face) {
        std::vector<D_POINT> ring;
        for (int v : loop) {
          D_POINT p;
          mat4_xform_point(&view.to_view, &body.points[static_cast<std::size_t>(v - 1)], &p);
          ring.push_back(p);
        }
        f.rings.push_back(ring);
      }
      const auto& r = f.rings[0];
      D_POINT e1 = {r[1].x - r[0].x, r[1].y - r[0].y, r[1].z - r[0].z};
      D_POINT e2 = {r[2].x - r[0].x, r[2].y - r[0].y, r[2].z - r[0].z};
      vec3_cross(&e1, &e2, &f.normal);
      f.d = -vec3_dot(&f.normal, &r[0]);
      out.push_back(f);
    }
  return out;
}

// Inside the face on screen by more than margin.
bool inside(const ViewFace& f, double x, double y, double margin) {
  bool in = false;
  for (const auto& ring : f.rings)
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const D_POINT& a = ring[i];
      const D_POINT& b = ring[(i + 1) % ring.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      double u = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
      u = std::min(1.0, std::max(0.0, u));
      if (std::hypot(a.x + u * dx - x, a.y + u * dy - y) <= margin) return false;
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * dx / dy) in = !in;
    }
  return in;
}

class HiddenViewOracleTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    views_init();
    lst_init(&scene_state.scene_objects);
  }
  void TearDown() override {
    views_free();
    ModelTest::TearDown();
  }

  // Draws the bodies in view 0 along d; checks against the oracle.
  void check(const std::vector<Body>& bodies, const D_POINT& d, const std::string& what, bool classified = true) {
    obj_destroy_list(&scene_state.scene_objects);
    lst_init(&scene_state.scene_objects);
    for (const Body& b : bodies) {
      ENT_HEADER* e = body_object(b, classified);
      ASSERT_NE(e, nullptr) << what;
      lst_append(&scene_state.scene_objects, e);
    }
    VIEW_REC& v = views_state.view_array[0];
    v.flags = VIEW_DRAWN;
    v.render_flags = VIEW_RENDER_HIDDEN_LINES;
    v.proj = VIEW_PROJ{};
    const VIEW_PROJ along = hl_fixture::view_along(d);
    v.proj.to_view = along.to_view;
    v.proj.to_world = along.to_world;
    ASSERT_EQ(view_draw_hidden_lines_scene(&scene_state.scene_objects, HL_MASK_ALL_CLASSES, &v), 1) << what;
    const std::vector<DlSegItem> segs = list_segments(v.display_list);
    double ours = 0;
    for (const DlSegItem& s : segs) ours += std::hypot(s.p[2] - s.p[0], s.p[3] - s.p[1]);
    const double theirs = occt_hlr::visible_length(occt_hlr::shape(bodies), v.proj);
    // The list keeps single-precision floats.
    EXPECT_NEAR(ours, theirs, 1e-6 * theirs) << what;

    // No sampled point of a visible segment lies inside a face on screen
    // while that face stands in front of it (the segment's depth from its
    // own faces: the point must lie on some face's plane no farther back).
    const auto faces = view_faces(bodies, v.proj);
    for (const DlSegItem& s : segs)
      for (int k = 1; k < 8; ++k) {
        const double u = k / 8.0, x = s.p[0] + u * (s.p[2] - s.p[0]), y = s.p[1] + u * (s.p[3] - s.p[1]);
        // The depth of the point: the largest of the faces whose border passes it.
        double z = -1e300;
        for (const ViewFace& f : faces) {
          if (std::fabs(f.normal.z) < 1e-12 || inside(f, x, y, 1e-4)) continue;
          bool on_border = false;
          for (const auto& ring : f.rings)
            for (std::size_t i = 0; i < ring.size() && !on_border; ++i) {
              const D_POINT& a = ring[i];
              const D_POINT& b = ring[(i + 1) % ring.size()];
              const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
              const double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
              if (t < 0 || t > 1 || std::hypot(a.x + t * dx - x, a.y + t * dy - y) > 1e-4) continue;
              on_border = true;
              z = std::max(z, a.z + t * (b.z - a.z));
            }
        }
        if (z == -1e300) continue;
        // Faces turned away hide nothing a body's front faces do not.
        for (const ViewFace& f : faces) {
          if (f.normal.z < 1e-12 || !inside(f, x, y, 1e-4)) continue;
          const double fz = -(f.normal.x * x + f.normal.y * y + f.d) / f.normal.z;
          EXPECT_LE(fz, z + 1e-4) << what << ": (" << x << ", " << y << ") lies behind a face";
        }
      }
  }
};

TEST_F(HiddenViewOracleTest, SeededScenesAgreeWithThePolygonalHiddenLineRemoval) {
  const D_POINT dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},    {0, -1, 0},      {0, 0, 1},
                          {0, 0, -1}, {1, 1, 1}, {-1, 2, 0.5}, {0.3, -1, -2}};
  std::mt19937 rng(175);
  std::uniform_real_distribution<double> u(0, 1);
  for (int scene = 0; scene < 6; ++scene) {
    std::vector<Body> bodies;
    std::vector<std::pair<D_POINT, D_POINT>> boxes;
    for (int tries = 0; bodies.size() < 3 && tries < 200; ++tries) {
      const D_POINT lo{6 * u(rng), 6 * u(rng), 6 * u(rng)};
      const D_POINT hi{lo.x + 0.8 + 3 * u(rng), lo.y + 0.8 + 3 * u(rng), lo.z + 0.8 + 3 * u(rng)};
      bool apart = true;
      for (const auto& b : boxes)
        apart = apart && (hi.x < b.first.x - 0.01 || b.second.x < lo.x - 0.01 || hi.y < b.first.y - 0.01 ||
                          b.second.y < lo.y - 0.01 || hi.z < b.first.z - 0.01 || b.second.z < lo.z - 0.01);
      if (!apart) continue;
      boxes.push_back({lo, hi});
      const int kind = (scene + static_cast<int>(bodies.size())) % 3;
      const double wx = hi.x - lo.x, wy = hi.y - lo.y;
      if (kind == 0) bodies.push_back(hl_fixture::box(lo, hi));
      else if (kind == 1)
        bodies.push_back(hl_fixture::holed_box(lo, hi, lo.x + 0.2 * wx, lo.y + 0.3 * wy, lo.x + 0.7 * wx, lo.y + 0.8 * wy));
      else
        bodies.push_back(cylinder((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, std::min(wx, wy) / 2, lo.z, hi.z, 16));
    }
    for (const D_POINT& d : dirs)
      check(bodies, d,
            "scene " + std::to_string(scene) + " along (" + std::to_string(d.x) + ", " + std::to_string(d.y) + ", " +
                std::to_string(d.z) + ")");
  }
}

// Boards stacked face to face, each shifted a little along the one below.
TEST_F(HiddenViewOracleTest, BoardsStackedFaceToFace) {
  std::vector<Body> boards;
  for (int i = 0; i < 50; ++i)
    boards.push_back(hl_fixture::box({7.0 * i, 3.0 * i, 16.0 * i}, {400 + 7.0 * i, 300 + 3.0 * i, 16.0 * (i + 1)}));
  check(boards, {0.6, -0.8, 1.1}, "stacked boards");
  check(boards, {0.6, -0.8, 1.1}, "stacked boards stored without edge classes", false);
  // In a scene of their size the length tolerance grows with it.
  const D_POINT saved[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  scene_state.scene_extents[0] = {0, 0, 0};
  scene_state.scene_extents[1] = {400 + 7.0 * 49, 300 + 3.0 * 49, 16.0 * 50};
  check(boards, {0.6, -0.8, 1.1}, "stacked boards, tolerance of the scene");
  scene_state.scene_extents[0] = saved[0];
  scene_state.scene_extents[1] = saved[1];
}

}  // namespace hidden_view_oracle_test
