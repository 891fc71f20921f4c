// The tracer's nearest hits and blockers against Embree's on the same
// triangles: seeded rays into a faceted sphere, a board with a hundred holes
// and a random soup. Both sides see both faces (the meshes are two-sided);
// hit distances agree within 1e-9 relative, on the same triangle or one at
// the same distance. Where the two disagree on whether a triangle is hit at
// all, the ray must pass that triangle within a hair of its border (Embree
// works in single precision), and such rays must be rare.
#include <embree3/rtcore.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>

#include "geom/raytrace/raytrace.h"
#include "geom/tests/raytrace/rt_build.h"

namespace raytrace_embree_test {

using rt_test::Tri3;

constexpr int kRays = 100000;

class EmbreeScene {
 public:
  explicit EmbreeScene(const std::vector<Tri3>& soup) {
    device_ = rtcNewDevice(nullptr);
    scene_ = rtcNewScene(device_);
    RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), soup.size() * 3));
    auto* idx = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), soup.size()));
    for (std::size_t i = 0; i < soup.size(); ++i) {
      const D_POINT p[3] = {soup[i].a, soup[i].b, soup[i].c};
      for (int k = 0; k < 3; ++k) {
        v[(i * 3 + k) * 3] = static_cast<float>(p[k].x);
        v[(i * 3 + k) * 3 + 1] = static_cast<float>(p[k].y);
        v[(i * 3 + k) * 3 + 2] = static_cast<float>(p[k].z);
        idx[i * 3 + k] = static_cast<unsigned>(i * 3 + k);
      }
    }
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene_, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene_);
  }
  ~EmbreeScene() {
    rtcReleaseScene(scene_);
    rtcReleaseDevice(device_);
  }
  EmbreeScene(const EmbreeScene&) = delete;
  EmbreeScene& operator=(const EmbreeScene&) = delete;

  // The nearest triangle along the ray within length, or -1.
  int nearest(const D_POINT& s, const D_POINT& d, double length) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh{};
    set_ray(&rh.ray, s, d, length);
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &ctx, &rh);
    return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : static_cast<int>(rh.hit.primID);
  }
  bool occluded(const D_POINT& s, const D_POINT& d, double length) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRay ray{};
    set_ray(&ray, s, d, length);
    rtcOccluded1(scene_, &ctx, &ray);
    return ray.tfar < 0;
  }

 private:
  static void set_ray(RTCRay* r, const D_POINT& s, const D_POINT& d, double length) {
    r->org_x = static_cast<float>(s.x);
    r->org_y = static_cast<float>(s.y);
    r->org_z = static_cast<float>(s.z);
    r->dir_x = static_cast<float>(d.x);
    r->dir_y = static_cast<float>(d.y);
    r->dir_z = static_cast<float>(d.z);
    r->tnear = 0;
    r->tfar = static_cast<float>(length);
    r->mask = 0xFFFFFFFFu;
  }
  RTCDevice device_;
  RTCScene scene_;
};

D_POINT fpoint(const D_POINT& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Where the ray meets the plane of triangle i of the mesh (its float corners
// and stored normal), in double precision; and how far inside the triangle
// that point lies (its distance to the nearest edge, negative outside).
struct PlaneHit {
  double t;
  double inside;
};
PlaneHit plane_hit(const RT_MESH& mesh, std::size_t i, const D_POINT& s, const D_POINT& d) {
  auto corner = [&mesh, i](int k) {
    const std::size_t p = mesh.pos_index[mesh.tris[i].corner[k]] * 3u;
    return D_POINT{mesh.positions[p], mesh.positions[p + 1], mesh.positions[p + 2]};
  };
  const D_POINT a = corner(0), b = corner(1), c = corner(2);
  auto sub = [](D_POINT p, D_POINT q) { return D_POINT{p.x - q.x, p.y - q.y, p.z - q.z}; };
  auto cross = [](D_POINT p, D_POINT q) {
    return D_POINT{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
  };
  auto dot = [](D_POINT p, D_POINT q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
  const D_POINT n = cross(sub(b, a), sub(c, a));
  const double nn = std::sqrt(dot(n, n));
  const std::size_t ni = mesh.tris[i].normal * 3u;
  const D_POINT stored = {mesh.normals[ni], mesh.normals[ni + 1], mesh.normals[ni + 2]};
  const double t = -dot(sub(s, a), stored) / dot(stored, d);
  const D_POINT h = {s.x + t * d.x, s.y + t * d.y, s.z + t * d.z};
  double inside = 1e300;
  const D_POINT corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    const D_POINT e = sub(corners[(k + 1) % 3], corners[k]);
    const double len = std::sqrt(dot(e, e));
    inside = std::min(inside, dot(cross(e, sub(h, corners[k])), n) / (nn * len));
  }
  return {t, inside};
}

class RayTraceEmbree : public ::testing::TestWithParam<int> {};

std::vector<Tri3> soup_of(int which) {
  if (which == 0) return rt_test::sphere_soup({10, -20, 30}, 50, 48, 96);
  if (which == 1) return rt_test::holed_panel_soup();
  return rt_test::random_soup(3000, 7);
}

// Parameters 0-2 walk the octree's nodes, 3-5 the same octree packed, 6-8
// a packed octree whose leaves all lie five deep (the renderer's kind),
// which the walk steps through as a grid.
TEST_P(RayTraceEmbree, NearestAndShadowRaysAgree) {
  rt_test::StateScope state;
  const int which = GetParam() % 3;
  const std::vector<Tri3> soup = soup_of(which);
  RT_MESH mesh = rt_test::mesh_from(soup, 1, 1);
  rt_test::Scene scene;
  scene.add(&mesh, nullptr);
  if (GetParam() >= 6) scene.build(-1, 5);
  else scene.build(8, 10);
  RT_PACKED_OCTREE packed;
  if (GetParam() >= 3) {
    rt_octree_pack(scene.root(), &packed);
    ASSERT_EQ(packed.grid_side, GetParam() >= 6 ? 32 : 0);
    rt_state.packed = &packed;
  }
  EmbreeScene embree(soup);

  const float* box = scene.root()->box;
  const D_POINT centre = {(box[0] + box[3]) / 2.0, (box[1] + box[4]) / 2.0, (box[2] + box[5]) / 2.0};
  const double extent = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  const double edge_hair = 1e-6 * extent;
  std::mt19937 rng(static_cast<unsigned>(11 + which));
  std::uniform_real_distribution<double> unit(-1, 1);
  auto in_box = [&] {
    return D_POINT{centre.x + unit(rng) * (box[3] - box[0]) / 2, centre.y + unit(rng) * (box[4] - box[1]) / 2,
                   centre.z + unit(rng) * (box[5] - box[2]) / 2};
  };
  std::unordered_map<const RT_TRI*, int> index;
  for (std::size_t i = 0; i < scene.tris().size(); ++i) index[scene.tris()[i].get()] = static_cast<int>(i);

  int hits = 0, border = 0, shadow_border = 0, blocked = 0;
  for (int i = 0; i < kRays; ++i) {
    // A primary ray from afar through a point of the box; every fourth one
    // a segment between two points of the box (it may end short of anything).
    D_POINT s, e;
    if (i % 4 == 3) {
      s = in_box();
      e = in_box();
    } else {
      const D_POINT dir = {unit(rng), unit(rng), unit(rng)};
      const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
      if (len < 1e-3) continue;
      s = {centre.x + 2 * extent * dir.x / len, centre.y + 2 * extent * dir.y / len, centre.z + 2 * extent * dir.z / len};
      const D_POINT target = in_box();
      e = {s.x + 2 * (target.x - s.x), s.y + 2 * (target.y - s.y), s.z + 2 * (target.z - s.z)};
    }
    s = fpoint(s);
    e = fpoint(e);
    if (!rt_ray_from_points(&s, &e)) continue;
    const D_POINT d = rt_state.D;
    const double length = rt_state.L;
    const std::string what = "ray " + std::to_string(i);

    const int ours = rt_trace_nearest() ? index.at(rt_state.hit_tri) : -1;
    const double our_t = ours >= 0 ? std::sqrt((rt_state.E.x - s.x) * (rt_state.E.x - s.x) +
                                               (rt_state.E.y - s.y) * (rt_state.E.y - s.y) +
                                               (rt_state.E.z - s.z) * (rt_state.E.z - s.z))
                                   : 0;
    const int theirs = embree.nearest(s, d, length);
    const PlaneHit mine = ours >= 0 ? plane_hit(mesh, static_cast<std::size_t>(ours), s, d) : PlaneHit{1e300, 1e300};
    const PlaneHit other =
        theirs >= 0 ? plane_hit(mesh, static_cast<std::size_t>(theirs), s, d) : PlaneHit{1e300, 1e300};
    if (ours >= 0) {
      // Our distance is the double-precision one of our own triangle.
      EXPECT_NEAR(our_t, mine.t, 1e-9 * std::max(1.0, mine.t)) << what;
    }
    if (ours >= 0 && theirs >= 0 && (ours == theirs || std::fabs(our_t - other.t) <= 1e-9 * std::max(1.0, other.t))) {
      ++hits;
    } else if (ours >= 0 || theirs >= 0) {
      // A disagreement: the nearer claimed hit lies on its triangle's border.
      const PlaneHit& nearer = mine.t < other.t ? mine : other;
      EXPECT_LT(std::fabs(nearer.inside), edge_hair) << what << " ours " << ours << " theirs " << theirs;
      ++border;
    }

    // The same segment as a shadow ray.
    rt_ray_from_points(&s, &e);
    rt_state.lit_tri = nullptr;
    rt_state.light_factor = 1;
    const bool our_block = rt_trace_shadow() != 0;
    const bool their_block = embree.occluded(s, d, length);
    blocked += our_block;
    if (our_block != their_block) {
      // The blocker one side saw lies on a border for the other.
      const PlaneHit& seen = our_block ? mine : other;
      EXPECT_LT(std::fabs(seen.inside), edge_hair) << "shadow " << what;
      ++shadow_border;
    }
  }
  EXPECT_GT(hits, kRays / 10);
  EXPECT_GT(blocked, kRays / 10);
  EXPECT_LT(border, kRays / 1000) << "rays on borders";
  EXPECT_LT(shadow_border, kRays / 1000) << "shadow rays on borders";
}

std::string mesh_name(const ::testing::TestParamInfo<int>& info) {
  const int which = info.param % 3;
  return std::string(which == 0 ? "Sphere" : which == 1 ? "HoledPanel" : "RandomSoup") +
         (info.param >= 6 ? "Grid" : info.param >= 3 ? "Packed" : "");
}
INSTANTIATE_TEST_SUITE_P(Meshes, RayTraceEmbree, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8), mesh_name);

}  // namespace raytrace_embree_test
