#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/o_list.h"
#include "geom/model/o_mass_props.h"
#include "geom/solid/bool_classify.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using model_test::ModelTest;

// A face is a list of vertex loops (1-based numbers), the outer one first,
// counter-clockwise seen from outside; holes run the other way.
using IndexFace = std::vector<std::vector<int>>;

struct Solid {
  std::vector<D_POINT> points;
  std::vector<IndexFace> faces;
};

Solid prism(const std::vector<D_POINT>& base, double h) {
  Solid s;
  const int n = static_cast<int>(base.size());
  for (const D_POINT& p : base) s.points.push_back({p.x, p.y, 0});
  for (const D_POINT& p : base) s.points.push_back({p.x, p.y, h});
  IndexFace bottom{{}}, top{{}};
  for (int i = n; i >= 1; --i) bottom[0].push_back(i);
  for (int i = 1; i <= n; ++i) top[0].push_back(n + i);
  s.faces = {bottom, top};
  for (int i = 1; i <= n; ++i) {
    const int j = i % n + 1;
    s.faces.push_back({{i, j, n + j, n + i}});
  }
  return s;
}

Solid cube() { return prism({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1); }

// A square tube: 4 × 4 with a 2 × 2 hole through it, height 3; its top and
// bottom are faces with a hole.
Solid tube() {
  Solid s;
  const double out[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const double in[4][2] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  for (double z : {0.0, 3.0}) {
    for (const auto& p : out) s.points.push_back({p[0], p[1], z});
    for (const auto& p : in) s.points.push_back({p[0], p[1], z});
  }
  // Numbers: outer bottom 1-4, inner bottom 5-8, outer top 9-12, inner top 13-16.
  s.faces.push_back({{4, 3, 2, 1}, {5, 6, 7, 8}});
  s.faces.push_back({{9, 10, 11, 12}, {16, 15, 14, 13}});
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    s.faces.push_back({{1 + i, 1 + j, 9 + j, 9 + i}});
    s.faces.push_back({{5 + j, 5 + i, 13 + i, 13 + j}});
  }
  return s;
}

// Bands of the triangulated sphere of radius r about c, each a piece of its
// own (open along the band borders): rows latitude steps from pole to pole,
// cols longitude steps, rows_per_band rows in each band. A piece must fit the
// work record the walk loads it into (250 vertices, 400 edges, 202 faces).
std::vector<Solid> sphere_bands(D_POINT c, double r, int rows, int cols, int rows_per_band) {
  std::vector<Solid> bands;
  for (int j0 = 0; j0 < rows; j0 += rows_per_band) {
    Solid s;
    const int j1 = std::min(rows, j0 + rows_per_band);
    for (int j = j0; j <= j1; ++j) {
      const double t = M_PI * j / rows;
      for (int i = 0; i < cols; ++i) {
        const double f = 2 * M_PI * i / cols;
        s.points.push_back({c.x + r * std::sin(t) * std::cos(f), c.y + r * std::sin(t) * std::sin(f),
                            c.z + r * std::cos(t)});
      }
    }
    auto v = [&](int j, int i) { return (j - j0) * cols + i % cols + 1; };
    for (int j = j0; j < j1; ++j) {
      for (int i = 0; i < cols; ++i) {
        // At a pole the row's points coincide: one triangle of each quad is empty.
        if (j != 0) s.faces.push_back({{v(j, i), v(j + 1, i), v(j, i + 1)}});
        if (j + 1 != rows) s.faces.push_back({{v(j, i + 1), v(j + 1, i), v(j + 1, i + 1)}});
      }
    }
    bands.push_back(s);
  }
  return bands;
}

CNTR* record_of(const Solid& s) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
  for (const D_POINT& p : s.points) {
    if (r->nv >= r->vtop) {
      EXPECT_TRUE(cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0));
    }
    r->verts[++r->nv] = p;
  }
  for (const IndexFace& face : s.faces) {
    int f = 0, last_ring = 0;
    for (const auto& loop : face) {
      std::vector<int> uses;
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const int a = loop[i], b = loop[(i + 1) % loop.size()];
        int e = cntr_find_edge(r, a, b);
        if (!e) e = cntr_add_edge(r, a, b);
        uses.push_back(e);
      }
      const int ring = cntr_add_ring(r, uses[0]);
      if (!f)
        f = cntr_add_face(r, ring);
      else
        r->rings[last_ring].next = static_cast<std::int16_t>(ring);
      last_ring = ring;
      for (std::size_t i = 0; i < uses.size(); ++i) {
        cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
        cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
      }
    }
  }
  EXPECT_TRUE(cntr_check(r));
  return r;
}

gp_Pnt pnt(const MAT4& m, const D_POINT& p) {
  D_POINT q;
  mat4_xform_point(&m, &p, &q);
  return {q.x, q.y, q.z};
}

// The same faces, placed by m, as Open CASCADE planar faces in one compound.
TopoDS_Compound occt_faces(const std::vector<Solid>& pieces, const MAT4& m) {
  TopoDS_Builder builder;  // BRep_Builder's header needs one Debian does not ship
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const Solid& s : pieces) {
    for (const IndexFace& face : s.faces) {
      // The plane's normal from the outer loop (Newell), so that the face is forward.
      gp_XYZ n(0, 0, 0);
      const auto& outer = face[0];
      for (std::size_t i = 0; i < outer.size(); ++i) {
        const gp_XYZ a = pnt(m, s.points[outer[i] - 1]).XYZ();
        const gp_XYZ b = pnt(m, s.points[outer[(i + 1) % outer.size()] - 1]).XYZ();
        n += gp_XYZ((a.Y() - b.Y()) * (a.Z() + b.Z()), (a.Z() - b.Z()) * (a.X() + b.X()),
                    (a.X() - b.X()) * (a.Y() + b.Y()));
      }
      std::vector<TopoDS_Wire> wires;
      for (const auto& loop : face) {
        BRepBuilderAPI_MakePolygon polygon;
        for (int k : loop) polygon.Add(pnt(m, s.points[k - 1]));
        polygon.Close();
        wires.push_back(polygon.Wire());
      }
      const gp_Pln plane(pnt(m, s.points[outer[0] - 1]), gp_Dir(n));
      BRepBuilderAPI_MakeFace make(plane, wires[0]);
      for (std::size_t k = 1; k < wires.size(); ++k) make.Add(wires[k]);
      EXPECT_TRUE(make.IsDone());
      builder.Add(compound, make.Face());
    }
  }
  return compound;
}

int all_requests[MP_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

::testing::AssertionResult relative(double got, double expected, double tol = 1e-9) {
  if (std::fabs(got - expected) <= tol * std::max(1.0, std::fabs(expected))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within " << tol << " relative of " << expected;
}

MAT4 turned_and_moved() {
  MAT4 m = model_test::identity();
  const D_POINT p{0.5, -1, 2}, dir{1, 2, 3};
  EXPECT_TRUE(mat4_rotate_about_line(&m, &p, &dir, 0.7));
  const D_POINT v{3, -2, 5};
  mat4_translate(&m, &v);
  return m;
}

class MassPropsTest : public ModelTest {
 protected:
  // A body of the solids' records under m.
  static ENT_HEADER* body_of(const std::vector<Solid>& pieces, const MAT4& m) {
    std::vector<CNTR*> records;
    BSTREAM s{};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      records.push_back(record_of(pieces[i]));
      records.back()->id = static_cast<std::int16_t>(-32767 + i);
      EXPECT_TRUE(cntr_stream_put(&s, records.back(), 0));
    }
    for (CNTR*& r : records) cntr_free(&r);
    BREP_STREAM entry{};
    entry.pieces = static_cast<std::int16_t>(pieces.size());
    entry.chunks = s.chunks;
    std::int32_t index = -1;
    EXPECT_TRUE(brep_stream_add(&entry, &index));
    ENT_HEADER* e = obj_alloc(OT_BREP);
    ent_data_as<BREP_DATA>(e)->xform = m;
    ent_data_as<BREP_DATA>(e)->stream = index;
    ent_data_as<BREP_DATA>(e)->next_id = static_cast<std::int16_t>(-32767 + pieces.size());
    return e;
  }
  // The solid operations keep their pieces in files of their own.
  cntr_test::SetFolder folder_{"mass_props"};
};

// ---- second moments: the exact forms --------------------------------------

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;

// What the integrals of a body of density 1 are: its mass, its centre and
// its second moments about the centre (the integrals of x x^T, centred).
struct Moments {
  double mass = 0;
  Vec3 centre = Vec3::Zero();
  Mat3 central = Mat3::Zero();

  // About the origin: the integrals of x, and of x x^T.
  Vec3 first() const { return mass * centre; }
  Mat3 second() const { return central + mass * centre * centre.transpose(); }
  // Moved by the rotation and translation of m.
  Moments moved(const MAT4& m) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r(i, j) = m[4 * i + j];
    return {mass, r * centre + Vec3(m[3], m[7], m[11]), r * central * r.transpose()};
  }
};

// Moments of a + b - c (as parts of one body add up).
Moments combined(const std::vector<std::pair<double, Moments>>& parts) {
  double mass = 0;
  Vec3 first = Vec3::Zero();
  Mat3 second = Mat3::Zero();
  for (const auto& [sign, m] : parts) {
    mass += sign * m.mass;
    first += sign * m.first();
    second += sign * m.second();
  }
  const Vec3 c = first / mass;
  return {mass, c, second - mass * c * c.transpose()};
}

// The box lo..hi: each side's integral of t² over its extent is (hi³ - lo³)/3.
Moments box_moments(const Vec3& lo, const Vec3& hi) {
  const Vec3 size = hi - lo;
  Moments m;
  m.mass = size.prod();
  m.centre = (lo + hi) / 2;
  for (int i = 0; i < 3; ++i) m.central(i, i) = m.mass * size(i) * size(i) / 12;
  return m;
}

// The prism over the regular n-gon of circumradius r about (x, y), from z0
// to z1. The n-gon, fanned into n triangles of apex angle t = 2 pi / n, has
// the area n r² sin t / 2 and the polar moment n r⁴ sin t (2 + cos t) / 12
// about its centre, half of it about each axis in its plane.
Moments prism_moments(int n, double r, double x, double y, double z0, double z1) {
  const double t = 2 * M_PI / n, h = z1 - z0;
  const double area = n * r * r * std::sin(t) / 2, polar = n * std::pow(r, 4) * std::sin(t) * (2 + std::cos(t)) / 12;
  Moments m;
  m.mass = area * h;
  m.centre = Vec3(x, y, (z0 + z1) / 2);
  m.central(0, 0) = m.central(1, 1) = polar / 2 * h;
  m.central(2, 2) = area * h * h * h / 12;
  return m;
}

Solid box_solid(const Vec3& lo, const Vec3& hi) {
  Solid s = prism({{lo.x(), lo.y(), 0}, {hi.x(), lo.y(), 0}, {hi.x(), hi.y(), 0}, {lo.x(), hi.y(), 0}}, hi.z() - lo.z());
  for (D_POINT& p : s.points) p.z += lo.z();
  return s;
}

Solid ngon_prism(int n, double r, double x, double y, double z0, double z1) {
  std::vector<D_POINT> base;
  for (int i = 0; i < n; ++i) base.push_back({x + r * std::cos(2 * M_PI * i / n), y + r * std::sin(2 * M_PI * i / n), 0});
  Solid s = prism(base, z1 - z0);
  for (D_POINT& p : s.points) p.z += z0;
  return s;
}

// The moments the results give at density rho, divided by rho, as Moments.
Moments moments_of(const double out[MP_COUNT], double rho) {
  Moments m;
  m.mass = out[MP_MASS] / rho;
  m.centre = Vec3(out[MP_CENTRE_X], out[MP_CENTRE_Y], out[MP_CENTRE_Z]) / out[MP_MASS];
  Mat3 second;
  second << out[MP_XX], out[MP_XY], out[MP_ZX], out[MP_XY], out[MP_YY], out[MP_YZ], out[MP_ZX], out[MP_YZ],
      out[MP_ZZ];
  m.central = second / rho - m.mass * m.centre * m.centre.transpose();
  return m;
}

// Every second moment of the results against the expected ones (about the
// origin, at density rho), relative to the largest of them.
::testing::AssertionResult same_second_moments(const double out[MP_COUNT], const Moments& expected, double rho,
                                               double tol) {
  const Mat3 e = rho * expected.second();
  const double scale = e.cwiseAbs().maxCoeff();
  const struct {
    int index;
    double want;
  } rows[] = {{MP_XX, e(0, 0)}, {MP_YY, e(1, 1)}, {MP_ZZ, e(2, 2)},
              {MP_XY, e(0, 1)}, {MP_YZ, e(1, 2)}, {MP_ZX, e(0, 2)},
              {MP_INERTIA_X, e(1, 1) + e(2, 2)}, {MP_INERTIA_Y, e(2, 2) + e(0, 0)}, {MP_INERTIA_Z, e(0, 0) + e(1, 1)}};
  for (const auto& row : rows)
    if (!(std::fabs(out[row.index] - row.want) <= tol * scale))
      return ::testing::AssertionFailure() << "index " << row.index << ": " << out[row.index] << " against "
                                           << row.want << " (scale " << scale << ")";
  if (!(std::fabs(out[MP_MASS] - rho * expected.mass) <= tol * rho * expected.mass))
    return ::testing::AssertionFailure() << "mass " << out[MP_MASS] << " against " << rho * expected.mass;
  return ::testing::AssertionSuccess();
}

TEST_F(MassPropsTest, AreaVolumeAndFirstMomentsAgreeWithOpenCascadeOnTheSameFaces) {
  struct Case {
    const char* name;
    std::vector<Solid> pieces;
    MAT4 placement;
  } cases[] = {
      {"cube", {cube()}, turned_and_moved()},
      {"L prism", {prism({{0, 0, 0}, {5, 0, 0}, {5, 1, 0}, {1, 1, 0}, {1, 4, 0}, {0, 4, 0}}, 2.5)},
       model_test::shifted(-7, 2, 1)},
      {"tube with holed faces", {tube()}, turned_and_moved()},
      {"sphere of 19,800 triangles in a hundred pieces", sphere_bands({1, 2, -3}, 10, 100, 100, 1),
       model_test::identity()},
  };
  const double density = 2.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENT_HEADER* e = body_of(c.pieces, c.placement);
    double out[MP_COUNT];
    mass_props_object(e, density, 1, all_requests, out);
    obj_destroy(e, nullptr);

    const TopoDS_Compound faces = occt_faces(c.pieces, c.placement);
    GProp_GProps surface, volume;
    BRepGProp::SurfaceProperties(faces, surface);
    BRepGProp::VolumeProperties(faces, volume);
    Standard_Real mx = 0, my = 0, mz = 0;
    volume.StaticMoments(mx, my, mz);
    EXPECT_TRUE(relative(out[MP_AREA], surface.Mass()));
    EXPECT_TRUE(relative(out[MP_VOLUME], volume.Mass()));
    EXPECT_TRUE(relative(out[MP_MASS], density * volume.Mass()));
    EXPECT_TRUE(relative(out[MP_WEIGHT], MP_GRAVITY * density * volume.Mass()));
    EXPECT_TRUE(relative(out[MP_CENTRE_X], density * mx));
    EXPECT_TRUE(relative(out[MP_CENTRE_Y], density * my));
    EXPECT_TRUE(relative(out[MP_CENTRE_Z], density * mz));
    EXPECT_TRUE(relative(out[MP_STATIC_X], density * mx));
    EXPECT_TRUE(relative(out[MP_STATIC_Y], density * my));
    EXPECT_TRUE(relative(out[MP_STATIC_Z], density * mz));
  }
}

TEST_F(MassPropsTest, AnInsideOutBodyGivesNegativeVolumesAndMassesAndTheSameArea) {
  struct Case {
    const char* name;
    std::vector<Solid> pieces;
  } cases[] = {{"cube", {cube()}}, {"tube", {tube()}}, {"sphere", sphere_bands({0, 0, 0}, 3, 20, 24, 4)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENT_HEADER* e = body_of(c.pieces, model_test::shifted(1, 2, 3));
    double out[MP_COUNT], inward[MP_COUNT];
    mass_props_object(e, 1.5, 1, all_requests, out);
    e->flags2 |= ENT2_REVERSED;
    mass_props_object(e, 1.5, 1, all_requests, inward);
    obj_destroy(e, nullptr);
    EXPECT_GT(out[MP_VOLUME], 0);
    EXPECT_NEAR(inward[MP_AREA], out[MP_AREA], 1e-12 * out[MP_AREA]);
    for (int i = MP_VOLUME; i < MP_COUNT; ++i) EXPECT_NEAR(inward[i], -out[i], 1e-12 * std::fabs(out[i])) << i;
  }
}

TEST_F(MassPropsTest, TheUnitScaleScalesEachValueByItsPower) {
  ENT_HEADER* e = body_of({cube()}, model_test::shifted(2, 3, 4));
  double one[MP_COUNT], milli[MP_COUNT];
  mass_props_object(e, 1, 1, all_requests, one);
  mass_props_object(e, 1, 0.001, all_requests, milli);
  obj_destroy(e, nullptr);
  EXPECT_NEAR(one[MP_AREA], 6, 1e-12);
  EXPECT_NEAR(one[MP_VOLUME], 1, 1e-12);
  EXPECT_NEAR(one[MP_WEIGHT], 9.80665, 1e-12);
  EXPECT_NEAR(milli[MP_AREA], 6e-6, 1e-18);
  EXPECT_NEAR(milli[MP_VOLUME], 1e-9, 1e-21);
  EXPECT_NEAR(milli[MP_MASS], 1e-9, 1e-21);
  EXPECT_NEAR(milli[MP_WEIGHT], 9.80665e-9, 1e-21);
  const int power[MP_COUNT] = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 3, 3};
  for (int i = 0; i < MP_COUNT; ++i) {
    EXPECT_NE(one[i], 0) << i;
    EXPECT_NEAR(milli[i], one[i] * std::pow(0.001, power[i]), 1e-12 * std::fabs(milli[i])) << i;
  }
}

TEST_F(MassPropsTest, OnlyTheRequestedValuesAreComputedAndTheCentreBringsTheMass) {
  ENT_HEADER* e = body_of({cube()}, model_test::shifted(2, 3, 4));
  int request[MP_COUNT] = {};
  request[MP_CENTRE_X] = 1;
  double out[MP_COUNT];
  mass_props_object(e, 3, 1, request, out);
  obj_destroy(e, nullptr);
  EXPECT_NEAR(out[MP_MASS], 3, 1e-12);
  // One object: the sums of m x, m y, m z.
  EXPECT_NEAR(out[MP_CENTRE_X], 3 * 2.5, 1e-12);
  EXPECT_NEAR(out[MP_CENTRE_Y], 3 * 3.5, 1e-12);
  EXPECT_NEAR(out[MP_CENTRE_Z], 3 * 4.5, 1e-12);
  for (int i : {MP_AREA, MP_VOLUME, MP_WEIGHT, MP_STATIC_X, MP_INERTIA_X, MP_ZX}) EXPECT_EQ(out[i], 0) << i;
}

TEST_F(MassPropsTest, AListGivesTheCentreOfGravityAndObjectsWithoutFacesGiveZeros) {
  ENT_LIST list{};
  ENT_HEADER* a = body_of({cube()}, model_test::identity());
  ENT_HEADER* b = body_of({cube()}, model_test::shifted(3, 0, 0));
  ENT_HEADER* l = line({0, 0, 0}, {5, 5, 5});
  lst_append_in_slot(1, &list, a);
  lst_append_in_slot(1, &list, b);
  lst_append_in_slot(1, &list, l);
  const double densities[3] = {1, 1, 1};
  int request[MP_COUNT] = {};
  request[MP_VOLUME] = request[MP_CENTRE_X] = 1;
  double out[MP_COUNT];
  mass_props_sum(list.first, densities, 1, request, out);
  EXPECT_NEAR(out[MP_VOLUME], 2, 1e-12);
  EXPECT_NEAR(out[MP_MASS], 2, 1e-12);
  EXPECT_NEAR(out[MP_CENTRE_X], 2, 1e-12);
  EXPECT_NEAR(out[MP_CENTRE_Y], 0.5, 1e-12);
  EXPECT_NEAR(out[MP_CENTRE_Z], 0.5, 1e-12);

  // A heavier second cube pulls the centre towards itself.
  const double heavy[3] = {1, 3, 1};
  mass_props_sum(list.first, heavy, 1, request, out);
  EXPECT_NEAR(out[MP_MASS], 4, 1e-12);
  EXPECT_NEAR(out[MP_CENTRE_X], (0.5 + 3 * 3.5) / 4, 1e-12);

  mass_props_object(l, 1, 1, all_requests, out);
  for (int i = 0; i < MP_COUNT; ++i) EXPECT_EQ(out[i], 0) << i;
  for (ENT_HEADER* e : {a, b, l}) {
    lst_remove_in_slot(1, &list, e);
    obj_destroy(e, nullptr);
  }
}


// The moments and products of inertia are the integrals over the solid, not
// over point masses: a box and a 64-sided prism (the faceted cylinder) against
// their formulas, placed away from the origin so that every product counts.
TEST_F(MassPropsTest, SecondMomentsOfABoxAndAPrismMatchTheirFormulas) {
  struct Case {
    const char* name;
    Solid solid;
    Moments exact;
  } cases[] = {
      {"box", box_solid({1, -2, 0.5}, {4, 3, 2.5}), box_moments({1, -2, 0.5}, {4, 3, 2.5})},
      {"box across the origin", box_solid({-1, -2, -3}, {2, 1, 0.5}), box_moments({-1, -2, -3}, {2, 1, 0.5})},
      {"64-sided prism", ngon_prism(64, 2, 3, -1, -0.5, 4), prism_moments(64, 2, 3, -1, -0.5, 4)},
      {"6-sided prism about the z axis", ngon_prism(6, 1.5, 0, 0, 1, 2), prism_moments(6, 1.5, 0, 0, 1, 2)},
  };
  const double rho = 2.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENT_HEADER* e = body_of({c.solid}, model_test::identity());
    double out[MP_COUNT];
    EXPECT_EQ(mass_props_object(e, rho, 1, all_requests, out), 1);
    obj_destroy(e, nullptr);
    EXPECT_TRUE(same_second_moments(out, c.exact, rho, 1e-12));
  }
}

// Turned and moved boxes and prisms, seeded: the second moments about the
// centre against Open CASCADE's matrix of inertia of the same faces, and
// against the exact forms carried by the placement.
TEST_F(MassPropsTest, SecondMomentsOfTurnedBodiesAgreeWithOpenCascade) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> u(-1, 1), size(0.5, 3);
  std::uniform_int_distribution<int> sides(3, 48);
  for (int k = 0; k < 24; ++k) {
    Solid solid;
    Moments exact;
    if (k % 2 == 0) {
      const Vec3 lo(u(rng), u(rng), u(rng));
      const Vec3 hi = lo + Vec3(size(rng), size(rng), size(rng));
      solid = box_solid(lo, hi);
      exact = box_moments(lo, hi);
    } else {
      const int n = sides(rng);
      const double r = size(rng), x = u(rng), y = u(rng), z0 = u(rng), z1 = z0 + size(rng);
      solid = ngon_prism(n, r, x, y, z0, z1);
      exact = prism_moments(n, r, x, y, z0, z1);
    }
    MAT4 m = model_test::identity();
    const D_POINT p{u(rng), u(rng), u(rng)}, dir{u(rng), u(rng), u(rng) + 2};
    ASSERT_TRUE(mat4_rotate_about_line(&m, &p, &dir, 3 * u(rng)));
    const D_POINT v{5 * u(rng), 5 * u(rng), 5 * u(rng)};
    mat4_translate(&m, &v);
    SCOPED_TRACE(testing::Message() << "body " << k);

    ENT_HEADER* e = body_of({solid}, m);
    double out[MP_COUNT];
    const double rho = 0.75;
    ASSERT_EQ(mass_props_object(e, rho, 1, all_requests, out), 1);
    obj_destroy(e, nullptr);
    EXPECT_TRUE(same_second_moments(out, exact.moved(m), rho, 1e-11));

    GProp_GProps volume;
    BRepGProp::VolumeProperties(occt_faces({solid}, m), volume);
    const gp_Mat occt = volume.MatrixOfInertia();  // about the centre: diagonal Ixx = sum of m (y² + z²), off-diagonal -sum of m x y
    const Moments ours = moments_of(out, rho);
    const Mat3& c = ours.central;
    const double expected[3][3] = {{c(1, 1) + c(2, 2), -c(0, 1), -c(0, 2)},
                                   {-c(0, 1), c(2, 2) + c(0, 0), -c(1, 2)},
                                   {-c(0, 2), -c(1, 2), c(0, 0) + c(1, 1)}};
    const double scale = c.trace();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(occt.Value(i + 1, j + 1), expected[i][j], 1e-9 * scale) << i << j;
  }
}

// The results of solid operations: two turned boxes overlapping in a box, their
// union, intersection and difference against the sums and differences of the
// boxes' exact moments.
TEST_F(MassPropsTest, SecondMomentsOfBooleanResultsAddUpFromTheirParts) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-1, 1);
  const Vec3 alo(0, 0, 0), ahi(2, 1.5, 1), blo(1, 0.5, -0.5), bhi(3, 2.5, 0.5);
  const Moments a = box_moments(alo, ahi), b = box_moments(blo, bhi);
  const Moments both = box_moments(alo.cwiseMax(blo), ahi.cwiseMin(bhi));
  for (int k = 0; k < 3; ++k) {
    MAT4 m = model_test::identity();
    const D_POINT p{u(rng), u(rng), u(rng)}, dir{u(rng), u(rng) + 2, u(rng)};
    ASSERT_TRUE(mat4_rotate_about_line(&m, &p, &dir, 3 * u(rng)));
    const D_POINT v{4 * u(rng), 4 * u(rng), 4 * u(rng)};
    mat4_translate(&m, &v);
    const struct {
      int op;
      const char* name;
      Moments exact;
    } ops[] = {{BOOL_OP_UNION, "union", combined({{1, a}, {1, b}, {-1, both}})},
               {BOOL_OP_INTERSECTION, "intersection", both},
               {BOOL_OP_DIFFERENCE, "difference", combined({{1, a}, {-1, both}})}};
    for (const auto& op : ops) {
      SCOPED_TRACE(testing::Message() << op.name << ", placement " << k);
      ENT_HEADER* ea = body_of({box_solid(alo, ahi)}, m);
      ENT_HEADER* eb = body_of({box_solid(blo, bhi)}, m);
      ENT_LIST results;
      lst_init(&results);
      ASSERT_EQ(brep_boolean(ea, eb, op.op, &results), 1);
      obj_destroy(ea, nullptr);
      obj_destroy(eb, nullptr);
      std::vector<double> densities;
      for (ENT_HEADER* e = results.first; e; e = e->links[0].next) densities.push_back(1.5);
      ASSERT_FALSE(densities.empty());
      double out[MP_COUNT];
      // The list walker follows slot 1: link the results there.
      ENT_LIST summed;
      lst_init(&summed);
      for (ENT_HEADER* e = results.first; e; e = e->links[0].next) lst_append_in_slot(1, &summed, e);
      int request[MP_COUNT];
      for (int& r : request) r = 1;
      request[MP_CENTRE_X] = 0;  // keep the sums of m x: the second moments are about the origin
      EXPECT_EQ(mass_props_sum(summed.first, densities.data(), 1, request, out), 1);
      while (ENT_HEADER* e = summed.first) lst_remove_in_slot(1, &summed, e);
      obj_destroy_list(&results);
      EXPECT_TRUE(same_second_moments(out, op.exact.moved(m), 1.5, 1e-10));
    }
  }
}

// A piece beyond the limits of the work record cannot be loaded: the walk
// reports it, and the mass properties answer 0 with nothing summed, for one
// object and for a list, rather than zeros or the sums so far as results.
TEST_F(MassPropsTest, APieceBeyondTheWorkRecordFailsInsteadOfAnsweringZeros) {
  // A sphere in one piece of 21 × 24 = 504 vertices (the record holds 250),
  // after a cube that loads.
  std::vector<Solid> pieces{cube()};
  for (const Solid& s : sphere_bands({5, 0, 0}, 1, 20, 24, 20)) pieces.push_back(s);
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_GT(pieces[1].points.size(), 250u);
  ENT_HEADER* big = body_of(pieces, model_test::identity());
  double out[MP_COUNT];
  for (double& x : out) x = 7;
  EXPECT_EQ(mass_props_object(big, 1, 1, all_requests, out), 0);
  for (int i = 0; i < MP_COUNT; ++i) EXPECT_EQ(out[i], 0) << i;
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5236)), std::string::npos) << lines().back();

  ENT_LIST list{};
  ENT_HEADER* fine = body_of({cube()}, model_test::shifted(3, 0, 0));
  lst_append_in_slot(1, &list, fine);
  lst_append_in_slot(1, &list, big);
  const double densities[2] = {1, 1};
  for (double& x : out) x = 7;
  EXPECT_EQ(mass_props_sum(list.first, densities, 1, all_requests, out), 0);
  for (int i = 0; i < MP_COUNT; ++i) EXPECT_EQ(out[i], 0) << i;
  for (ENT_HEADER* e : {fine, big}) {
    lst_remove_in_slot(1, &list, e);
    obj_destroy(e, nullptr);
  }
}

}  // namespace
