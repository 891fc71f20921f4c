/*
 * Builds primitive solids from a kind number and an array of dimensions, then compares them with
 * volumes worked out separately from stacked rings. Most tests go through prim_create_body and
 * destroy the body themselves; a few call the builders below it, whose PRIM_OUT chunks need
 * prim_out_free. Piece streams are read back one piece at a time to check vertices, edge flags and
 * links. Refusals are checked through the messages in lines(). Some tests change surf_state or
 * curves_state, which the builders read, so the order of setting and building matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <algorithm>
#include <cstring>

#include "core/containers/barr.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/o_mass_props.h"
#include "geom/curves/curve_sample.h"
#include "geom/surface/prim_body.h"
#include "geom/surface/prim_make.h"
#include "geom/model/curve_collect.h"
#include "geom/surface/surf_collect.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

using surf_test::Measure;
using surf_test::ngon_factor;
using surf_test::ring_stack_volume;

class PrimTest : public surf_test::SurfTest {};

struct PrimVolumeCase {
  const char* name;
  int kind;
  std::vector<double> dims;
  double polygonal;  // the exact volume of the faceted shape
  // Volume of the ideal shape, held to 5 percent only; 0 skips that check.
  double analytic;
};

// Gives m rings between two poles, m + 2 values from the top down: heights scaled by c, or radii
// of a unit sphere. With m = 1 the heights are c, 0, -c and the radii 0, 1, 0.
std::vector<double> pt_sphere_rows(int m, double c, bool heights) {
  std::vector<double> v;
  for (int p = 0; p <= m + 1; ++p) {
    const double t = p * GEO_PI / (m + 1);
    v.push_back(heights ? c * std::cos(t) : std::sin(t));
  }
  return v;
}

double pt_torus_polygonal(double big, double r, int n, int m) {
  // f is above 0 only when the tube reaches past the axis, and the profile then stops where it
  // meets the axis. For big = 1 and r = 2, f is 60 degrees and psi runs from 120 to -120 degrees,
  // where 1 + 2 cos(psi) is 0. Otherwise psi covers the full circle.
  const double f = big > r ? 0.0 : std::acos(big / r), g = GEO_PI - f;
  std::vector<double> rho, z;
  for (int i = 0; i <= m; ++i) {
    const double psi = g - i * 2 * g / m;
    // The end radii are set to exactly 0, as the sum would leave a rounding remainder.
    rho.push_back(f > 0 && (i == 0 || i == m) ? 0.0 : big + r * std::cos(psi));
    z.push_back(r * std::sin(psi));
  }
  return ring_stack_volume(rho, z, ngon_factor(n));
}

double pt_spheroid_polygonal(double a, double b, double c, int n, int m) {
  const std::vector<double> s = pt_sphere_rows(m, c, false), z = pt_sphere_rows(m, c, true);
  std::vector<double> rho(s);
  // A ring's area grows with both half axes, so a and b go into the area factor while the radii
  // stay those of a unit sphere; only c enters the heights.
  return ring_stack_volume(rho, z, ngon_factor(n) * a * b);
}

// The band's profile as the builder samples it.
double pt_band_polygonal(double radius, double s1, double s2, double step, int n) {
  ENT_HEADER* arc = prim_band_arc(s1, s2, radius);
  EXPECT_NE(arc, nullptr);
  // The collector takes its step from this global, so it is set just for the one call and put back
  // for the code that follows.
  const double saved = curves_state.curve_sample_step;
  curves_state.curve_sample_step = step;
  BARR pts;
  EXPECT_TRUE(obj_collect_curves(&pts, arc, 0));
  curves_state.curve_sample_step = saved;
  obj_destroy(arc, nullptr);
  std::vector<double> rho, z;
  for (std::int32_t i = 0; i < pts.count; ++i) {
    const D_POINT p = curve_pt_at(&pts, i).p;
    // The arc lies on the side of negative x; the distance from the axis drops the sign.
    rho.push_back(std::hypot(p.x, p.y));
    z.push_back(p.z);
  }
  barr_free(&pts);
  return ring_stack_volume(rho, z, ngon_factor(n));
}

TEST_F(PrimTest, EveryClosedShapeIsOneClosedShellOfItsFacetedVolume) {
  const double k24 = ngon_factor(24), k720 = ngon_factor(720);
  // Expected volumes follow from the dimensions. The pyramid's factor is 2 because a square in a
  // unit circle has area 2: 2 x 4 / 3 x (9 + 3 + 1) is about 34.67. The band's limits are
  // fractions of the radius, so -0.5 and 0.5 at radius 2 mean heights -1 and 1, and the integral
  // of pi (4 - z^2) between them is pi (8 - 2/3).
  const std::vector<PrimVolumeCase> cases = {
      {"cylinder", 2, {2, 5, 24}, k24 * 4 * 5, GEO_PI * 4 * 5},
      {"fine cylinder", 2, {2, 5, 720}, k720 * 4 * 5, GEO_PI * 4 * 5},
      {"prism", 6, {2, 5, 6}, ngon_factor(6) * 4 * 5, ngon_factor(6) * 4 * 5},
      {"cone", 4, {3, 1, 4, 24}, ring_stack_volume({3, 1}, {0, 4}, k24), GEO_PI * 4 / 3 * (9 + 1 + 3)},
      {"pointed cone", 4, {3, 0, 4, 24}, ring_stack_volume({3, 0}, {0, 4}, k24), GEO_PI * 4 / 3 * 9},
      {"upturned cone", 4, {0, 2, 3, 32}, ring_stack_volume({0, 2}, {0, 3}, ngon_factor(32)), GEO_PI * 4},
      {"pyramid", 7, {3, 1, 4, 4}, ring_stack_volume({3, 1}, {0, 4}, 2), 2.0 * 4 / 3 * (9 + 1 + 3)},
      {"sphere", 3, {2, 24, 11}, pt_spheroid_polygonal(2, 2, 2, 24, 11), 4 * GEO_PI * 8 / 3},
      {"fine sphere", 3, {2, 96, 47}, pt_spheroid_polygonal(2, 2, 2, 96, 47), 4 * GEO_PI * 8 / 3},
      {"ellipsoid", 8, {3, 2, 1, 24, 11}, pt_spheroid_polygonal(3, 2, 1, 24, 11), 4 * GEO_PI * 6 / 3},
      {"torus", 5, {5, 1, 24, 12}, pt_torus_polygonal(5, 1, 24, 12), 0},
      {"fine torus", 5, {5, 1, 96, 48}, pt_torus_polygonal(5, 1, 96, 48), 2 * GEO_PI * GEO_PI * 5},
      {"band", 9, {2, -0.5, 0.5, 0.05, 24}, pt_band_polygonal(2, -0.5, 0.5, 0.05, 24),
       GEO_PI * (8 - 2.0 / 3)},
      {"cap band", 9, {2, 0.2, 1, 0.05, 24}, pt_band_polygonal(2, 0.2, 1, 0.05, 24), 0},
      {"whole band", 9, {2, -1, 1, 0.02, 48}, pt_band_polygonal(2, -1, 1, 0.02, 48), 4 * GEO_PI * 8 / 3},
  };
  for (const PrimVolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ENT_HEADER* body = prim_create_body(c.kind, c.dims.data(), nullptr);
    ASSERT_NE(body, nullptr) << (lines().empty() ? std::string() : lines().back());
    const auto* d = ent_data_as<BREP_DATA>(body);
    EXPECT_EQ(d->open, 0);
    const Measure m = surf_test::measure_body(body);
    EXPECT_EQ(m.free_edges, 0);
    EXPECT_GT(m.volume, 0);
    EXPECT_NEAR(m.volume, c.polygonal, 1e-9 * c.polygonal);
    if (c.analytic > 0) {
      // A 24-gon in a unit circle has area 3.106 against pi, about 1 percent less, so the coarse
      // shapes fit within this margin.
      EXPECT_NEAR(m.volume, c.analytic, 0.05 * c.analytic);
    }
    // Ids are handed out upwards from -32767, one for each piece: a body of 3 pieces has -32764 as
    // its next id.
    EXPECT_EQ(d->next_id, m.pieces - 32767);
    obj_destroy(body, nullptr);
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(PrimTest, FinerCountsComeCloserToTheRoundShape) {
  double previous = 10;
  for (int n : {12, 48, 192}) {
    // n / 2 - 1 rings make the step from pole to pole, pi / (n / 2), equal to the step around, 2
    // pi / n. Both shrink fourfold each round, so the error should fall about sixteenfold; the
    // test asks for a factor of 3.
    const double dims[3] = {1, static_cast<double>(n), static_cast<double>(n / 2 - 1)};
    ENT_HEADER* body = prim_create_body(3, dims, nullptr);
    ASSERT_NE(body, nullptr);
    const double error = std::fabs(surf_test::measure_body(body).volume - 4 * GEO_PI / 3);
    EXPECT_LT(error, previous / 3);
    previous = error;
    obj_destroy(body, nullptr);
  }
}

TEST_F(PrimTest, CapsFollowTheRadii) {
  // A cap is one face of n vertices; the side's quads and fans have at most four.
  const auto caps = [](const Measure& m, int n) {
    int count = 0;
    for (int s : m.face_sizes) count += s == n ? 1 : 0;
    return count;
  };
  PRIM_OUT out;
  const double frustum[4] = {3, 1, 4, 24};
  ASSERT_GT(prim_cone(&out, frustum, 0, nullptr), 0);
  EXPECT_EQ(caps(surf_test::measure_chunks(out.chunks, out.pieces), 24), 2);
  prim_out_free(&out);
  const double pointed[4] = {3, 0, 4, 24};
  ASSERT_GT(prim_cone(&out, pointed, 0, nullptr), 0);
  EXPECT_EQ(caps(surf_test::measure_chunks(out.chunks, out.pieces), 24), 1);
  prim_out_free(&out);
  // Both radii zero: no cap and nothing that encloses a volume.
  const double needle[4] = {0, 0, 4, 24};
  // The refused call leaves no chunks behind, which is why no prim_out_free follows.
  EXPECT_EQ(prim_cone(&out, needle, 0, nullptr), 0);
  EXPECT_EQ(out.chunks.first, nullptr);

  // The band: caps where s1 and s2 are not at the poles.
  const auto band_caps = [&](double s1, double s2) {
    const double p[5] = {2, s1, s2, 0.1, 24};
    EXPECT_GT(prim_sphere_band(&out, p, nullptr), 0);
    const int c = caps(surf_test::measure_chunks(out.chunks, out.pieces), 24);
    prim_out_free(&out);
    return c;
  };
  EXPECT_EQ(band_caps(-0.5, 0.5), 2);
  EXPECT_EQ(band_caps(-1, 0.5), 1);
  EXPECT_EQ(band_caps(-0.5, 1), 1);
  EXPECT_EQ(band_caps(-1, 1), 0);
}

TEST_F(PrimTest, CapsOverThePieceLimitAreSplit) {
  const double dims[3] = {10, 3, 720};
  ENT_HEADER* body = prim_create_body(2, dims, nullptr);
  ASSERT_NE(body, nullptr);
  const Measure m = surf_test::measure_body(body);
  // The cuts that split a cap add edges inside it, and these too must be matched by the
  // neighbouring piece.
  EXPECT_EQ(m.free_edges, 0);
  for (int s : m.face_sizes) EXPECT_LE(s, 250);
  EXPECT_NEAR(m.volume, ngon_factor(720) * 100 * 3, 1e-9 * 1000);
  obj_destroy(body, nullptr);
}

TEST_F(PrimTest, TorusWithTubeWiderThanRingIsTrimmedOnTheAxis) {
  const double dims[4] = {1, 2, 24, 16};
  ENT_HEADER* body = prim_create_body(5, dims, nullptr);
  ASSERT_NE(body, nullptr);
  const Measure m = surf_test::measure_body(body);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_NEAR(m.volume, pt_torus_polygonal(1, 2, 24, 16), 1e-9 * m.volume);
  // Nothing crosses the axis: the shape is the turned part of the tube at x >= 0.
  const BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
  // Reading starts just past the head of the first chunk. Each round opens the stream at pos,
  // reads one piece into the same record, and stores the end position in pos before the reset, so
  // that the next round carries on from there.
  BSTREAM_POS pos{s->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  int on_axis = 0;
  for (int i = 0; i < s->pieces; ++i) {
    bstream_reader_open(pos);
    ASSERT_TRUE(cntr_stream_get(r));
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    // Vertices and edges in a record are numbered from 1.
    for (int v = 1; v <= r->nv; ++v) {
      const double rho = std::hypot(r->verts[v].x, r->verts[v].y);
      if (rho < 1e-9) {
        ++on_axis;
        // The tube's circle meets the axis where 1 + 2 cos(psi) = 0, at height 2 sin(60 degrees),
        // about 1.732 above or below the middle.
        EXPECT_NEAR(std::fabs(r->verts[v].z), 2 * std::sin(std::acos(0.5)), 1e-9);
      }
    }
  }
  // Without this the check above could pass by never meeting a vertex on the axis.
  EXPECT_GT(on_axis, 0);
  cntr_free(&r);
  obj_destroy(body, nullptr);
}

TEST_F(PrimTest, SideFlagsDrawEveryPrismEdgeAndQuarterMeridiansOfACylinder) {
  // Drawn (2) and sharp (1) side edges between the rings, counted on the side's vertical edges.
  const auto vertical_edges = [](int prism, std::uint16_t flag) {
    PRIM_OUT out;
    const double dims[3] = {2, 5, 12};
    EXPECT_GT(prim_cylinder(&out, dims, prism, nullptr), 0);
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
    BSTREAM_POS pos{out.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
    int count = 0;
    for (int i = 0; i < out.pieces; ++i) {
      bstream_reader_open(pos);
      EXPECT_TRUE(cntr_stream_get(r));
      bstream_reader_tell(&pos);
      bstream_reader_reset();
      for (int k = 1; k <= r->ne; ++k) {
        const D_POINT& a = r->verts[r->edges[k].vstart];
        const D_POINT& b = r->verts[r->edges[k].vend];
        // Cap edges and the rings lie at one height, so a height difference above 1 picks out the
        // side edges, which span the full 5.
        if (std::fabs(a.z - b.z) > 1 && (r->edges[k].flags & flag)) ++count;
      }
    }
    cntr_free(&r);
    prim_out_free(&out);
    return count;
  };
  EXPECT_EQ(vertical_edges(1, 1), 12);
  EXPECT_EQ(vertical_edges(0, 2), 4);
  EXPECT_EQ(vertical_edges(0, 1), 0);
}

TEST_F(PrimTest, RingsCloseOnTheirFirstPointAndMarkQuartersOfTheSetting) {
  surf_state.segment_count_setting = 24;
  SURF_GRID g;
  ASSERT_TRUE(surf_grid_init(&g, 13));
  const D_POINT p{3, 4, 7};
  // The point gives only radius and height: (3, 4, 7) means radius 5 at z = 7, and the ring starts
  // at (5, 0, 7) whatever the point's own angle. Twelve steps need 13 points, the last one on top
  // of the first.
  ASSERT_TRUE(prim_point_ring(&g, GEO_TWO_PI, 0x8000, 9, 12, &p));
  EXPECT_EQ(g.rows, 1);
  ASSERT_EQ(g.points.count, 13);
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 0, 12)->p, surf_grid_at(&g, 0, 0)->p, 1e-12));
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 0, 0)->p, {5, 0, 7}));
  // Quarters of 24 (every 6th point) though the ring has 12 steps.
  for (int i = 0; i <= 12; ++i) {
    EXPECT_EQ(surf_grid_at(&g, 0, i)->flags, (i % 6 == 0) ? 0x9000 : 0x8000) << i;
    EXPECT_EQ(surf_grid_at(&g, 0, i)->tag, 9);
  }
  // A setting of 3 marks every point rather than dividing by zero.
  surf_state.segment_count_setting = 3;
  // This ring is added after the first one in the same grid and is therefore read as row 1; its 3
  // steps fill columns 0 to 3.
  ASSERT_TRUE(prim_point_ring(&g, GEO_PI, 0, 0, 3, &p));
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(surf_grid_at(&g, 1, i)->flags, 0x1000);
  surf_grid_free(&g);
}

TEST_F(PrimTest, BandArcEndsAtTheHeightsOfItsParameters) {
  for (const auto& [s1, s2] : std::vector<std::pair<double, double>>{{-1, 1}, {-0.5, 0.25}, {0.2, 0.6}}) {
    ENT_HEADER* arc = prim_band_arc(s1, s2, 2);
    ASSERT_NE(arc, nullptr);
    const auto* a = ent_data_as<ARC_DATA>(arc);
    EXPECT_NEAR(a->start.z, 2 * s1, 1e-12);
    EXPECT_NEAR(a->end.z, 2 * s2, 1e-12);
    // The tolerance is for an arc starting at a pole, where x is 0 up to rounding; the midpoint
    // below must be clearly negative.
    EXPECT_LE(a->start.x, 1e-12);
    D_POINT mid;
    ASSERT_TRUE(geo_curve_point_at(arc, &mid, 0.5));
    EXPECT_LT(mid.x, 0);
    obj_destroy(arc, nullptr);
  }
  // The limits must rise; a pair in falling order gives no arc.
  EXPECT_EQ(prim_band_arc(0.5, 0.2, 2), nullptr);
}

TEST_F(PrimTest, BadCountsAndSizesAreRefusedNotWrapped) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Some counts are picked for what a 16-bit integer would make of them: 65560 is 65536 + 24 and
  // would turn into a valid 24, while 40000 would turn negative. The others are zero, negative,
  // too small, not finite, or band limits in the wrong order.
  const std::vector<std::pair<int, std::vector<double>>> refused = {
      {2, {2, 5, 0}},       {2, {2, 5, -24}},   {2, {2, 5, 65560}}, {2, {2, 5, 40000}}, {2, {2, 5, nan}},
      {2, {inf, 5, 24}},    {2, {nan, 5, 24}},  {6, {2, 5, 2}},     {3, {2, 24, 0}},    {3, {2, 2, 8}},
      {4, {3, inf, 4, 24}}, {5, {5, 1, 24, 2}}, {5, {nan, 1, 8, 8}}, {8, {1, 1, inf, 8, 8}},
      {9, {2, -0.5, 0.5, 0.1, 0}}, {9, {2, nan, 0.5, 0.1, 24}}, {9, {2, 0.5, -0.5, 0.1, 24}},
  };
  for (const auto& [kind, dims] : refused) {
    // Emptied for each case, so that a message left by the one before cannot count for this one.
    lines().clear();
    EXPECT_EQ(prim_create_body(kind, dims.data(), nullptr), nullptr) << kind << " " << dims.back();
    EXPECT_FALSE(lines().empty()) << kind;
  }
  const double box[3] = {1, 2, 3};
  EXPECT_EQ(prim_create_body(0, box, nullptr), nullptr);
  EXPECT_EQ(prim_create_body(10, box, nullptr), nullptr);
}

TEST_F(PrimTest, GridsPastThePointLimitAreRefusedBeforeTheyGrow) {
  // Each count is allowed on its own; the product would take tens of gigabytes.
  const std::vector<std::pair<int, std::vector<double>>> refused = {
      {5, {10, 2, 32766, 32766}},
      {3, {2, 32766, 32766}},
      {8, {1, 2, 3, 32766, 32766}},
      {9, {50, -0.5, 0.5, 1e-9, 24}},  // a sampling step giving some 80,000 rings
  };
  for (const auto& [kind, dims] : refused) {
    lines().clear();
    EXPECT_EQ(prim_create_body(kind, dims.data(), nullptr), nullptr) << kind;
    // Has to stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(lines().empty()) << kind;
    EXPECT_NE(lines().back().find(txt_load(13004)), std::string::npos) << kind;
  }
}

TEST_F(PrimTest, TheBodyKeepsItsKindAndParameters) {
  const double dims[4] = {3, 1, 4, 24};
  const std::uint8_t bytes[3] = {5, 6, 7};
  ENT_HEADER* body = prim_create_body(4, dims, bytes);
  ASSERT_NE(body, nullptr);
  const std::uint8_t* blob = prim_body_blob(body);
  ASSERT_NE(blob, nullptr);
  // The blob opens with its length in two bytes, low byte first, not counting those two: four
  // doubles and three face bytes make 35. The doubles start at offset 2 and the bytes at 34.
  EXPECT_EQ(blob[0] | blob[1] << 8, 32 + 3);
  double back[4];
  // Copied rather than read through a double pointer, because offset 2 need not be aligned for a
  // double.
  std::memcpy(back, blob + 2, sizeof back);
  EXPECT_EQ(back[3], 24);
  EXPECT_EQ(blob[2 + 32], 5);
  EXPECT_EQ(blob[2 + 34], 7);
  const auto* d = ent_data_as<BREP_DATA>(body);
  EXPECT_TRUE(geo_test::near(d->box[0], {-3, -3, 0}));
  EXPECT_TRUE(geo_test::near(d->box[1], {3, 3, 4}));
  // Side faces take the first byte, the top cap the second, the bottom the third.
  const Measure m = surf_test::measure_body(body);
  int top = 0, bottom = 0, side = 0;
  for (std::size_t i = 0; i < m.materials.size(); ++i) {
    top += m.materials[i] == 6;
    bottom += m.materials[i] == 7;
    side += m.materials[i] == 5;
  }
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(side, 24);
  obj_destroy(body, nullptr);

  // The box is a box shape of its size and face bytes.
  const double size[3] = {2, 3, 4};
  const std::uint8_t box_faces[6] = {1, 2, 3, 4, 5, 6};
  ENT_HEADER* box = prim_create_body(1, size, box_faces);
  ASSERT_NE(box, nullptr);
  const BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(box)->stream);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, BREP_KIND_BOX);
  D_POINT box_size;
  std::uint8_t got_faces[6];
  ASSERT_TRUE(brep_box_params(s, &box_size, got_faces));
  EXPECT_TRUE(geo_test::near(box_size, {2, 3, 4}));
  EXPECT_EQ(std::memcmp(got_faces, box_faces, 6), 0);
  EXPECT_EQ(prim_body_blob(box), s->extra);
  EXPECT_TRUE(geo_test::near(ent_data_as<BREP_DATA>(box)->box[1], {2, 3, 4}));
  obj_destroy(box, nullptr);

  // The band's extent by its heights.
  const double band[5] = {2, 0.2, 0.6, 0.1, 24};
  ENT_HEADER* b = prim_create_body(9, band, nullptr);
  ASSERT_NE(b, nullptr);
  // Both limits lie above the equator, so the band is widest at its lower edge: at 0.2 the radius
  // is 2 x sqrt(1 - 0.04), about 1.96, and the height 0.4.
  EXPECT_NEAR(ent_data_as<BREP_DATA>(b)->box[1].x, 2 * std::sqrt(1 - 0.04), 1e-12);
  EXPECT_NEAR(ent_data_as<BREP_DATA>(b)->box[0].z, 0.4, 1e-12);
  obj_destroy(b, nullptr);

  PRIM_OUT out;
  EXPECT_EQ(prim_fill_data(&out, 10, dims), 0);
}

}  // namespace

namespace {

// Angles and neighbours of every linked edge, piece after piece.
std::vector<std::pair<std::int16_t, float>> pt_links(ENT_HEADER* body) {
  const BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  std::vector<std::pair<std::int16_t, float>> out;
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
  BSTREAM_POS pos{s->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  for (int i = 0; i < s->pieces; ++i) {
    bstream_reader_open(pos);
    EXPECT_TRUE(cntr_stream_get(r));
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    for (int k = 1; k <= r->ne; ++k) {
      const CNTR_SIDES& sd = r->sides[k];
      // A negative face number marks a side that is linked to another piece, with the neighbour in
      // the matching next field. Both sides are looked at separately, and a record without angles
      // counts as angle 0.
      if (sd.face_a < 0) out.push_back({sd.next_a, r->angles ? r->angles[k] : 0});
      if (sd.face_b < 0) out.push_back({sd.next_b, r->angles ? r->angles[k] : 0});
    }
  }
  cntr_free(&r);
  // Sorted so that two bodies can be compared even if they store their edges in a different order.
  std::sort(out.begin(), out.end());
  return out;
}

double pt_volume_of(ENT_HEADER* e) {
  // Only the entry asked for in request is used; the volume is read back under the same index.
  int request[MP_COUNT] = {};
  request[MP_VOLUME] = 1;
  double out[MP_COUNT] = {};
  mass_props_object(e, 1, 1, request, out);
  return out[MP_VOLUME];
}

TEST_F(PrimTest, DirectCylinderIsTheBodyAssemblyWouldMake) {
  const double dims[3] = {2, 5, 24};
  ENT_HEADER* direct = prim_create_body(2, dims, nullptr);
  EXPECT_EQ(surf_state.poly_counter, 3);  // the direct form's mark
  // The switch is global: it is turned off for the second build only and back on before the first
  // ASSERT, so a failing test cannot leave it off.
  surf_state.prim_direct_cylinder = 0;
  ENT_HEADER* assembled = prim_create_body(2, dims, nullptr);
  surf_state.prim_direct_cylinder = 1;
  ASSERT_NE(direct, nullptr);
  ASSERT_NE(assembled, nullptr);
  const Measure a = surf_test::measure_body(direct), b = surf_test::measure_body(assembled);
  EXPECT_EQ(a.pieces, 3);
  EXPECT_EQ(a.free_edges, 0);
  EXPECT_NEAR(a.volume, b.volume, 1e-9);
  const auto la = pt_links(direct), lb = pt_links(assembled);
  ASSERT_EQ(la.size(), lb.size());
  // The side shares 24 edges with each cap, and every shared edge is listed by both pieces: 24 x 2
  // x 2 = 96.
  ASSERT_EQ(la.size(), 4u * 24);
  for (std::size_t i = 0; i < la.size(); ++i) {
    EXPECT_EQ(la[i].first, lb[i].first) << i;
    EXPECT_NEAR(la[i].second, lb[i].second, 1e-5) << i;
  }
  EXPECT_EQ(ent_data_as<BREP_DATA>(direct)->next_id, ent_data_as<BREP_DATA>(assembled)->next_id);
  // Both cut alike by a box across the top.
  const double box_dims[3] = {10, 10, 2};
  for (ENT_HEADER* cyl : {direct, assembled}) {
    ENT_HEADER* box = prim_create_body(1, box_dims, nullptr);
    ASSERT_NE(box, nullptr);
    mat4_identity(&ent_data_as<BREP_DATA>(box)->xform);
    // The box now spans z = 4 to 6 and takes the top unit off a cylinder 5 high. What remains is 4
    // high: 3.106 x 4 x 4, about 49.69.
    ent_data_as<BREP_DATA>(box)->xform = model_test::shifted(-5, -5, 4);
    ENT_LIST out;
    lst_init(&out);
    ASSERT_EQ(brep_boolean(cyl, box, 2, &out), 1);
    double v = 0;
    // The result is a linked list that may hold several objects, so their volumes are added. The
    // cylinder and the box still belong to the test and are destroyed separately.
    for (ENT_HEADER* e = out.first; e; e = e->links[0].next) v += pt_volume_of(e);
    EXPECT_NEAR(v, surf_test::ngon_factor(24) * 4 * 4, 1e-6);
    obj_destroy_list(&out);
    obj_destroy(box, nullptr);
  }
  obj_destroy(direct, nullptr);
  obj_destroy(assembled, nullptr);
}

}  // namespace

namespace {

TEST_F(PrimTest, GridOfTwoPolesIsRefusedNotFaceted) {
  // Both rings of radius 0: every point of each row on the axis.
  SURF_GRID g{};
  // Nine columns hold the 8 steps of a ring and its closing point.
  ASSERT_TRUE(surf_grid_init(&g, 9));
  const D_POINT bottom{0, 0, 0}, top{0, 0, 4};
  ASSERT_TRUE(prim_point_ring(&g, GEO_TWO_PI, 0x8000, 0, 8, &bottom));
  ASSERT_TRUE(prim_point_ring(&g, GEO_TWO_PI, 0x8000, 0, 8, &top));
  CNTR_SET set{};
  ASSERT_TRUE(cntr_set_init(&set));
  std::int16_t counter = -32767;
  // No face can be made between two rings that each shrink to a point, so the call must return 0
  // and leave the set empty rather than add faces without area.
  EXPECT_EQ(grid_to_cntr_set_quads(&set, &counter, &g, 0.0), 0);
  EXPECT_EQ(set.count, 0);
  cntr_set_free(&set);
  surf_grid_free(&g);
}

}  // namespace

namespace {

TEST_F(PrimTest, PrismDrilledThroughABox) {
  const double box_dims[3] = {10, 10, 10}, prism_dims[3] = {2, 20, 24};
  ENT_HEADER* box = prim_create_body(1, box_dims, nullptr);
  ENT_HEADER* prism = prim_create_body(6, prism_dims, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(prism, nullptr);
  // The prism is 20 long and now runs from z = -5 to 15, standing out 5 beyond the box at both
  // ends, so no end face lies in a face of the box. The hole takes 3.106 x 4 x 10, about 124.23,
  // from the 1000.
  ent_data_as<BREP_DATA>(prism)->xform = model_test::shifted(5, 5, -5);
  ENT_LIST out;
  lst_init(&out);
  ASSERT_EQ(brep_boolean(box, prism, 2, &out), 1);
  double v = 0;
  for (ENT_HEADER* e = out.first; e; e = e->links[0].next) v += pt_volume_of(e);
  EXPECT_NEAR(v, 1000 - surf_test::ngon_factor(24) * 4 * 10, 1e-6);
  obj_destroy_list(&out);
  obj_destroy(box, nullptr);
  obj_destroy(prism, nullptr);
}

}  // namespace
