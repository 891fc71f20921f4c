#include "geom/kernel/mat4.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/kernel/geo_errors.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
using RowMat4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

MAT4 identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

D_POINT apply(const MAT4& m, D_POINT p) {
  mat4_xform_point(&m, &p, &p);
  return p;
}

::testing::AssertionResult same_matrix(const MAT4& a, const MAT4& b, double tol) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a[i] - b[i]) > tol)
      return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " against " << b[i];
  return ::testing::AssertionSuccess();
}

// A rotation, a scale and a translation, as a caller would build them.
MAT4 placement(double az, double ax, double turn, double sx, double sy, double sz, D_POINT at) {
  MAT4 m = identity();
  mat4_scale_axis(&m, 1, sx);
  mat4_scale_axis(&m, 2, sy);
  mat4_scale_axis(&m, 3, sz);
  mat4_rotate_axis(&m, -3, turn);
  mat4_rotate_axis(&m, -1, ax);
  mat4_rotate_axis(&m, -3, az);
  mat4_translate(&m, &at);
  return m;
}


class Mat4Test : public geo_test::GeoMessagesTest {};

TEST_F(Mat4Test, NewTransformsActAfterTheOldOnes) {
  MAT4 m = identity();
  const D_POINT v = {1, 2, 3};
  mat4_translate(&m, &v);
  mat4_rotate_axis(&m, 3, 90);
  EXPECT_TRUE(near(apply(m, {0, 0, 0}), {-2, 1, 3}, 1e-15));

  MAT4 degrees = identity(), radians = identity();
  mat4_rotate_axis(&degrees, 3, 90);
  mat4_rotate_axis(&radians, -3, GEO_HALF_PI);
  EXPECT_TRUE(same_matrix(degrees, radians, 0));

  // Right-handed about each axis: x turns y towards z, y turns z towards x.
  MAT4 rx = identity(), ry = identity();
  mat4_rotate_axis(&rx, 1, 90);
  mat4_rotate_axis(&ry, 2, 90);
  EXPECT_TRUE(near(apply(rx, {0, 1, 0}), {0, 0, 1}, 1e-15));
  EXPECT_TRUE(near(apply(ry, {0, 0, 1}), {1, 0, 0}, 1e-15));
}

TEST_F(Mat4Test, AxisNumbersOutsideTheSetLeaveTheMatrix) {
  const MAT4 start = placement(0.3, 0.2, 0.1, 1, 2, 3, {4, 5, 6});
  MAT4 m = start;
  for (int axis : {0, 4, -4, 1000, -2147483647}) mat4_rotate_axis(&m, axis, 30);
  for (int axis : {0, 5, -1, 1000}) mat4_scale_axis(&m, axis, 2);
  EXPECT_TRUE(same_matrix(m, start, 0));
}

TEST_F(Mat4Test, ScaleAxisFourTouchesOnlyTheCorner) {
  MAT4 m = identity();
  mat4_scale_axis(&m, 4, 2);
  EXPECT_EQ(m[15], 0.5);
  EXPECT_TRUE(near(apply(m, {1, 2, 3}), {1, 2, 3}, 0));
  mat4_scale_uniform(&m, 3);
  EXPECT_TRUE(near(apply(m, {1, 2, 3}), {3, 6, 9}, 0));
}

TEST_F(Mat4Test, SingularMatrixShowsTheMessageAndKeepsTheDestination) {
  MAT4 m = placement(0.3, 0.2, 0.1, 1, 2, 3, {4, 5, 6});
  m[8] = m[9] = m[10] = m[11] = 0;
  MAT4 dest = identity();
  EXPECT_EQ(mat4_invert(&m, &dest), 0);
  EXPECT_TRUE(same_matrix(dest, identity(), 0));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(GEO_TXT_SINGULAR_MATRIX));

  const MAT4 before = m;  // inverted in place: the caller's matrix survives
  EXPECT_EQ(mat4_invert(&m, &m), 0);
  EXPECT_TRUE(same_matrix(m, before, 0));
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(Mat4Test, InverseOfATranslationTranslatesBack) {
  MAT4 m = identity();
  const D_POINT v = {1.5, -2, 7};
  mat4_translate(&m, &v);
  MAT4 inv;
  ASSERT_EQ(mat4_invert(&m, &inv), 1);
  MAT4 back = identity();
  const D_POINT minus = {-1.5, 2, -7};
  mat4_translate(&back, &minus);
  EXPECT_TRUE(same_matrix(inv, back, 0));
  EXPECT_TRUE(lines().empty());
}

TEST_F(Mat4Test, PivotsOffTheDiagonal) {
  // Zeros on the diagonal force row and column exchanges; a scaled
  // permutation's inverse is its transpose with the reciprocal scales.
  MAT4 m = {{0, 2, 0, 0, 0, 0, 0, -4, 0.5, 0, 0, 0, 0, 0, 8, 0}};
  MAT4 inv;
  ASSERT_EQ(mat4_invert(&m, &inv), 1);
  const MAT4 expected = {{0, 0, 2, 0, 0.5, 0, 0, 0, 0, 0, 0, 0.125, 0, -0.25, 0, 0}};
  EXPECT_TRUE(same_matrix(inv, expected, 0));
}

TEST_F(Mat4Test, InversesAgreeWithAnOutsideOracle) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-10, 10);
  int tried = 0;
  while (tried < 200) {
    MAT4 m;
    for (double& e : m.m) e = u(rng);
    const RowMat4 em = Eigen::Map<const RowMat4>(m.m);
    Eigen::JacobiSVD<RowMat4> svd(em);
    const auto& s = svd.singularValues();
    if (s(0) / s(3) > 1e3) continue;  // well-conditioned only
    ++tried;
    MAT4 inv;
    ASSERT_EQ(mat4_invert(&m, &inv), 1);
    const RowMat4 expected = em.fullPivLu().inverse();
    const RowMat4 got = Eigen::Map<const RowMat4>(inv.m);
    EXPECT_LT((got - expected).cwiseAbs().maxCoeff(), 1e-10 * expected.cwiseAbs().maxCoeff());
    MAT4 same = m;
    ASSERT_EQ(mat4_invert(&same, &same), 1);
    EXPECT_TRUE(same_matrix(same, inv, 0));
  }
  EXPECT_TRUE(lines().empty());
}

// Refusal depends on the matrix's own scale: rank-deficient matrices built in
// several ways are refused however small their rounding leaves the last pivot,
// well-posed ones are inverted however large or small their entries, and an
// entry that is not finite is refused.
TEST_F(Mat4Test, SingularIsJudgedAtTheMatrixScale) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> u(-3, 3);
  auto random = [&] {
    RowMat4 r;
    for (int i = 0; i < 16; ++i) r(i / 4, i % 4) = u(rng);
    return r;
  };
  auto of = [](const RowMat4& r) {
    MAT4 m;
    Eigen::Map<RowMat4>(m.m) = r;
    return m;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    MAT4 m;
    bool regular;
    RowMat4 inverse = RowMat4::Zero();  // for the regular ones
  };
  std::vector<Case> cases;
  // The oracle for moderate scales; extreme ones are built with their inverse.
  auto oracle = [](const MAT4& m) { return RowMat4(Eigen::Map<const RowMat4>(m.m).fullPivLu().inverse()); };
  auto scaled_identity = [](double s) {
    MAT4 m = identity();
    for (int i : {0, 5, 10, 15}) m[i] = s;
    return m;
  };
  // A placement and its inverse, built by undoing its steps in reverse order.
  auto placed = [&](const char* what, double az, double ax, double turn, double sx, double sy, double sz, D_POINT at) {
    MAT4 back = identity();
    const D_POINT minus = {-at.x, -at.y, -at.z};
    mat4_translate(&back, &minus);
    mat4_rotate_axis(&back, -3, -az);
    mat4_rotate_axis(&back, -1, -ax);
    mat4_rotate_axis(&back, -3, -turn);
    mat4_scale_axis(&back, 1, 1 / sx);
    mat4_scale_axis(&back, 2, 1 / sy);
    mat4_scale_axis(&back, 3, 1 / sz);
    cases.push_back({what, placement(az, ax, turn, sx, sy, sz, at), true, Eigen::Map<const RowMat4>(back.m)});
  };
  for (int k = 0; k < 4; ++k) {
    RowMat4 rows = random();
    rows.row(3) = 0.7 * rows.row(0) - 1.3 * rows.row(1) + 0.1 * rows.row(2);
    cases.push_back({"a row from the others", of(rows), false});
    RowMat4 cols = random();
    cols.col(2) = 1.1 * cols.col(0) + 2.9 * cols.col(3);
    cases.push_back({"a column from the others", of(cols), false});
    const RowMat4 q1 = random().householderQr().householderQ(), q2 = random().householderQr().householderQ();
    cases.push_back({"orthogonal · diag(5, 2, 1, 0) · orthogonal",
                     of(q1 * Eigen::Vector4d(5, 2, 1, 0).asDiagonal() * q2), false});
    RowMat4 outer = RowMat4::Zero();
    for (int j = 0; j < 3; ++j) outer += random().col(0) * random().row(0);
    cases.push_back({"a sum of three outer products", of(outer * 1e4), false});
  }
  // A placement whose linear part flattens along a slanted direction.
  MAT4 flat = placement(0.3, 0.7, 0.2, 1, 1, 1, {0, 0, 0});
  mat4_scale_axis(&flat, 3, 0);
  mat4_rotate_axis(&flat, 1, 33);
  mat4_rotate_axis(&flat, 2, -21);
  const D_POINT far = {4e5, -2e5, 9e5};
  mat4_translate(&flat, &far);
  cases.push_back({"a flattening placement", flat, false});

  for (double s : {1e-36, 1e36}) {
    const MAT4 back = scaled_identity(1 / s);
    cases.push_back({s < 1 ? "identity · 1e-36" : "identity · 1e36", scaled_identity(s), true,
                     Eigen::Map<const RowMat4>(back.m)});
  }
  placed("micrometres to kilometres, far away", 0.4, -1.1, 2.0, 1e-6, 1e-6, 1e-6, {3e9, -1e9, 2e9});
  placed("a squashed placement", 0.4, 0.5, 0.6, 1e-9, 1, 1e9, {1, 2, 3});
  for (int k = 0; k < 8; ++k) {
    RowMat4 r = random();
    r += 8 * RowMat4::Identity();
    cases.push_back({"well-conditioned", of(r), true, oracle(of(r))});
  }
  for (double bad : {nan, inf, -inf}) {
    MAT4 m = placement(0.1, 0.2, 0.3, 1, 2, 3, {1, 2, 3});
    m[6] = bad;
    cases.push_back({"an entry not finite", m, false});
  }

  for (const Case& c : cases) {
    lines().clear();
    MAT4 inv = identity();
    const int got = mat4_invert(&c.m, &inv);
    EXPECT_EQ(got, c.regular ? 1 : 0) << c.what;
    if (!c.regular) {
      EXPECT_TRUE(same_matrix(inv, identity(), 0)) << c.what;
      EXPECT_EQ(lines(), std::vector<std::string>{txt_load(GEO_TXT_SINGULAR_MATRIX)}) << c.what;
      continue;
    }
    EXPECT_TRUE(lines().empty()) << c.what;
    // The linear part and the translation each against their own size.
    const RowMat4 d = Eigen::Map<const RowMat4>(inv.m) - c.inverse;
    const double linear = c.inverse.leftCols(3).cwiseAbs().maxCoeff();
    EXPECT_LE(d.leftCols(3).cwiseAbs().maxCoeff(), 1e-12 * linear) << c.what;
    EXPECT_LE(d.col(3).cwiseAbs().maxCoeff(), 1e-12 * c.inverse.col(3).cwiseAbs().maxCoeff()) << c.what;
  }
}

// Only what is singular to working precision is refused, as a full-pivot LU
// decomposition judges the rank: 20,000 random matrices with a smallest
// singular value of 1e-14 to 1e-3 of the largest are all inverted, as well
// as that decomposition inverts them; matrices built singular in four ways
// are all refused, and the decomposition finds each one's rank below 4.
TEST_F(Mat4Test, NearlySingularMatricesAreInvertedAndSingularOnesRefused) {
  std::mt19937 rng(71);
  std::uniform_real_distribution<double> u(-3, 3), share(0.2, 1), exponent(-14, -3);
  auto random = [&] {
    RowMat4 r;
    for (int i = 0; i < 16; ++i) r(i / 4, i % 4) = u(rng);
    return r;
  };
  auto orthogonal = [&] { return RowMat4(random().householderQr().householderQ()); };
  int inverted = 0;
  for (int n = 0; n < 20000; ++n) {
    const double smallest = std::pow(10.0, exponent(rng));
    const RowMat4 a = orthogonal() * Eigen::Vector4d(1, share(rng), share(rng), smallest).asDiagonal() * orthogonal();
    const Eigen::FullPivLU<RowMat4> lu(a);
    ASSERT_EQ(lu.rank(), 4) << n;
    MAT4 m, inv;
    Eigen::Map<RowMat4>(m.m) = a;
    if (!mat4_invert(&m, &inv)) continue;
    ++inverted;
    // Both inverses carry the error the condition (1 / smallest) gives.
    const RowMat4 expected = lu.inverse();
    const RowMat4 got = Eigen::Map<const RowMat4>(inv.m);
    EXPECT_LE((got - expected).norm(), 100 * DBL_EPSILON / smallest * expected.norm()) << n;
    // And a residual at the rounding of A and X, as backward-stable methods leave it.
    EXPECT_LE((a * got - RowMat4::Identity()).norm(), 1e-14 * a.norm() * got.norm()) << n;
  }
  EXPECT_EQ(inverted, 20000);
  EXPECT_TRUE(lines().empty());

  int refused = 0;
  for (int n = 0; n < 4000; ++n) {
    RowMat4 a;
    switch (n % 4) {
      case 0:
        a = random();
        a.row(3) = u(rng) * a.row(0) + u(rng) * a.row(1) + u(rng) * a.row(2);
        break;
      case 1:
        a = random();
        a.col(2) = u(rng) * a.col(0) + u(rng) * a.col(3);
        break;
      case 2: a = orthogonal() * Eigen::Vector4d(5, 2 * share(rng), share(rng), 0).asDiagonal() * orthogonal(); break;
      default:
        a.setZero();
        for (int j = 0; j < 3; ++j) a += random().col(0) * random().row(0);
        a *= 1e4;
        break;
    }
    EXPECT_LT(Eigen::FullPivLU<RowMat4>(a).rank(), 4) << n;
    MAT4 m, inv = identity();
    Eigen::Map<RowMat4>(m.m) = a;
    refused += mat4_invert(&m, &inv) == 0;
  }
  EXPECT_EQ(refused, 4000);
  EXPECT_EQ(lines().size(), 4000u);
}

TEST_F(Mat4Test, PremultiplyByItself) {
  MAT4 a = placement(0.7, -0.4, 1.1, 2, 0.5, 3, {1, -2, 3});
  a[12] = 0.25;  // a full bottom row takes part too
  const RowMat4 ea = Eigen::Map<const RowMat4>(a.m);
  const RowMat4 expected = ea * ea;
  mat4_premultiply(&a, &a);
  EXPECT_LT((Eigen::Map<const RowMat4>(a.m) - expected).cwiseAbs().maxCoeff(), 1e-12);
}

TEST_F(Mat4Test, MirrorTest) {
  MAT4 m = identity();
  mat4_scale_axis(&m, 1, -1);
  EXPECT_EQ(mat4_is_mirror(&m), 1);
  for (int axis : {1, 2, 3}) {
    MAT4 r = placement(0, 0, 0, 1, 1, 1, {5, 5, 5});
    mat4_rotate_axis(&r, axis, 123);
    EXPECT_EQ(mat4_is_mirror(&r), 0) << axis;
  }
  MAT4 flat = identity();
  mat4_scale_axis(&flat, 3, 0);
  EXPECT_EQ(mat4_is_mirror(&flat), 1);

  // The sign decides, not the size: a change of units is no mirror.
  struct Case {
    double s;
    int axis;  // scaled by -1 as well; 0 none
    int mirror;
  } cases[] = {{1e-3, 0, 0}, {1e-6, 0, 0}, {1e3, 0, 0}, {1e-3, 2, 1}, {1e3, 1, 1}};
  for (const Case& c : cases) {
    MAT4 t = placement(0.5, -0.3, 1.2, c.s, c.s, c.s, {7, 8, 9});
    if (c.axis) mat4_scale_axis(&t, c.axis, -1);
    EXPECT_EQ(mat4_is_mirror(&t), c.mirror) << c.s << " " << c.axis;
  }
  // Flattened along a slanted direction: singular, so still 1.
  MAT4 slanted = placement(0.3, 0.7, 0.2, 1e-3, 1e-3, 1e-3, {0, 0, 0});
  mat4_scale_axis(&slanted, 3, 0);
  mat4_rotate_axis(&slanted, 1, 33);
  EXPECT_EQ(mat4_is_mirror(&slanted), 1);
}

TEST_F(Mat4Test, RotationAboutALine) {
  MAT4 m = identity();
  const D_POINT p = {1, 0, 0}, z = {0, 0, 1}, null = {0, 0, 0};
  ASSERT_EQ(mat4_rotate_about_line(&m, &p, &z, GEO_HALF_PI), 1);
  EXPECT_TRUE(near(apply(m, {2, 0, 0}), {1, 1, 0}, 1e-15));
  EXPECT_TRUE(near(apply(m, {1, 0, 7}), {1, 0, 7}, 1e-15));  // the axis stays

  const MAT4 before = m;
  EXPECT_EQ(mat4_rotate_about_line(&m, &p, &null, 1), 0);
  EXPECT_TRUE(same_matrix(m, before, 0));

  // A slanted axis: its points stay, others turn about it by the angle.
  MAT4 s = identity();
  const D_POINT q = {1, 2, 3}, d = {1, 1, 1};
  ASSERT_EQ(mat4_rotate_about_line(&s, &q, &d, 2 * GEO_PI / 3), 1);
  EXPECT_TRUE(near(apply(s, {3, 4, 5}), {3, 4, 5}, 1e-12));
  EXPECT_TRUE(near(apply(s, {2, 2, 3}), {1, 3, 3}, 1e-12));  // x turns to y about (1, 1, 1)
}

TEST_F(Mat4Test, DirectionAngles) {
  struct Case {
    D_POINT d;
    int flag;
    int result;
    double ax, az;
  } cases[] = {
      {{0, 0, 5}, 0, 1, 0, GEO_PI},
      {{0, 0, 5}, 1, 1, 0, 0},
      {{1, 0, 0}, 0, 1, -GEO_HALF_PI, -GEO_HALF_PI},
      {{0, 0, -1}, 0, 1, -GEO_PI, GEO_PI},
      {{0, 0, 0}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double ax = 9, az = 9;
    EXPECT_EQ(vec3_dir_angles(&c.d, &ax, &az, c.flag), c.result) << c.d;
    EXPECT_NEAR(ax, c.ax, 1e-15) << c.d;
    EXPECT_NEAR(az, c.az, 1e-15) << c.d;
  }

  // Any direction goes onto +z.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 50; ++i) {
    D_POINT d = {u(rng), u(rng), u(rng)};
    MAT4 m = identity();
    ASSERT_EQ(mat4_align_z_to_dir(&m, &d, 0), 1);
    vec3_normalize(&d);
    D_POINT t;
    mat4_xform_vector(&m, &d, &t);
    EXPECT_TRUE(near(t, {0, 0, 1}, 1e-12)) << d;
  }
}

TEST_F(Mat4Test, FrameWithFlagKeepsAnUpwardNormalAsIs) {
  MAT4 m = identity();
  const D_POINT up = {0, 0, 2};
  ASSERT_EQ(mat4_align_z_to_dir(&m, &up, 1), 1);
  EXPECT_TRUE(same_matrix(m, identity(), 0));
  const D_POINT null = {0, 0, 0};
  EXPECT_EQ(mat4_align_z_to_dir(&m, &null, 1), 0);
  EXPECT_TRUE(same_matrix(m, identity(), 0));
}

TEST_F(Mat4Test, PointWithDirectionKeepsTheLength) {
  MAT4 m = identity();
  mat4_scale_uniform(&m, 2);
  mat4_rotate_axis(&m, 3, 90);
  const D_POINT v = {1, 1, 1};
  mat4_translate(&m, &v);
  D_POINT p = {1, 0, 0}, d = {0, 3, 0};
  ASSERT_EQ(mat4_xform_point_dir(&m, &p, &d), 1);
  EXPECT_TRUE(near(p, {1, 3, 1}, 1e-15));
  EXPECT_TRUE(near(d, {-3, 0, 0}, 1e-15));

  MAT4 flat = identity();
  mat4_scale_axis(&flat, 2, 0);
  D_POINT q = {1, 2, 3}, up = {0, 4, 0};
  EXPECT_EQ(mat4_xform_point_dir(&flat, &q, &up), 0);
  EXPECT_TRUE(near(q, {1, 0, 3}, 0));  // the point is moved already
  EXPECT_TRUE(near(up, {0, 4, 0}, 0));
}

TEST_F(Mat4Test, PlanesAndVectorsMove) {
  MAT4 m = identity();
  const D_POINT v = {0, 0, 5};
  mat4_rotate_axis(&m, 1, 90);
  mat4_translate(&m, &v);
  const D_POINT n = {0, 0, 1}, p = {0, 0, 2};
  double plane[4];
  mat4_xform_plane(&m, &n, &p, plane);
  // z = 2 turns into y = -2, then moves along z only.
  EXPECT_NEAR(plane[0], 0, 1e-15);
  EXPECT_NEAR(plane[1], -1, 1e-15);
  EXPECT_NEAR(plane[2], 0, 1e-15);
  EXPECT_NEAR(plane[3], -2, 1e-15);
  D_POINT w = {1, 2, 3};
  mat4_xform_vector(&m, &w, &w);
  EXPECT_TRUE(near(w, {1, -3, 2}, 1e-15));
  // Under a rotation, a mirror or a uniform scale a normal moves as a vector.
  MAT4 similar = m;
  mat4_scale_axis(&similar, 2, -3);
  mat4_scale_axis(&similar, 1, -3);
  mat4_scale_axis(&similar, 3, -3);
  const D_POINT u = {0.3, -1, 2};
  D_POINT as_vector, as_normal;
  mat4_xform_vector(&similar, &u, &as_vector);
  mat4_xform_normal(&similar, &u, &as_normal);
  EXPECT_TRUE(near(as_normal, as_vector, 1e-14));

  // Under a non-uniform scale a normal stays square to its moved plane: the
  // plane through p square to n, turned, stretched and moved.
  struct Case {
    const char* what;
    double sx, sy, sz;
  } cases[] = {{"stretched along x", 4, 1, 1}, {"squashed along z", 1, 1, 1e-3}, {"all three", 0.5, 3, 7},
               {"mirrored and stretched", -2, 1, 1}, {"flattened", 1, 1, 0}};
  const D_POINT normal = {2, 1, -0.5}, on = {1, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MAT4 t = identity();
    mat4_rotate_axis(&t, 3, 30);
    mat4_scale_axis(&t, 1, c.sx);
    mat4_scale_axis(&t, 2, c.sy);
    mat4_scale_axis(&t, 3, c.sz);
    mat4_rotate_axis(&t, 1, -50);
    const D_POINT shift = {5, -6, 7};
    mat4_translate(&t, &shift);
    double moved[4];
    mat4_xform_plane(&t, &normal, &on, moved);
    D_POINT nm = {moved[0], moved[1], moved[2]};
    const double len = std::sqrt(vec3_dot(&nm, &nm));
    ASSERT_GT(len, 0);
    // Two directions in the plane and a point on it, moved: on the moved plane.
    const D_POINT in1 = {1, -2, 0}, in2 = {0.5, 0, 2};
    D_POINT d1, d2, p1;
    mat4_xform_vector(&t, &in1, &d1);
    mat4_xform_vector(&t, &in2, &d2);
    mat4_xform_point(&t, &on, &p1);
    EXPECT_NEAR(vec3_dot(&nm, &d1) / len, 0, 1e-12 * (1 + std::sqrt(vec3_dot(&d1, &d1))));
    EXPECT_NEAR(vec3_dot(&nm, &d2) / len, 0, 1e-12 * (1 + std::sqrt(vec3_dot(&d2, &d2))));
    EXPECT_NEAR((vec3_dot(&nm, &p1) + moved[3]) / len, 0, 1e-12 * 20);
    // It keeps the side the plain transform gives a normal where that is not
    // square to the plane yet: the same half-space.
    if (c.sx != 0 && c.sy != 0 && c.sz != 0) {
      D_POINT plain;
      mat4_xform_vector(&t, &normal, &plain);
      EXPECT_GT(vec3_dot(&plain, &nm), 0);
    }
  }
  float xy[2];
  mat4_xform_point_xy_float(&m, &p, xy);
  EXPECT_EQ(xy[1], -2.0f);
}

TEST_F(Mat4Test, DecomposeThenRebuild) {
  struct Case {
    double az, ax, turn, sx, sy, sz;
    D_POINT at;
  } cases[] = {
      {0.3, 0.9, -1.2, 2, 3, 0.5, {10, -20, 30}},
      {-2.0, 2.5, 0.4, 1, 1, 1, {0, 0, 0}},
      {0, 0, 0.7, 4, 4, 4, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const MAT4 m = placement(c.az, c.ax, c.turn, c.sx, c.sy, c.sz, c.at);
    D_POINT origin;
    double az, ax, turn, sx, sy, sz;
    ASSERT_EQ(mat4_decompose(&m, &origin, &az, &ax, &turn, &sx, &sy, &sz), 1);
    const MAT4 rebuilt = placement(-az, -ax, -turn, sx, sy, sz, origin);
    EXPECT_TRUE(same_matrix(rebuilt, m, 1e-12)) << c.az << " " << c.ax << " " << c.turn;
    EXPECT_NEAR(sx, c.sx, 1e-12);
    EXPECT_NEAR(sy, c.sy, 1e-12);
    EXPECT_NEAR(sz, c.sz, 1e-12);
  }
  MAT4 flat = identity();
  mat4_scale_axis(&flat, 3, 0);
  D_POINT origin;
  double az, ax, turn, sx, sy, sz;
  EXPECT_EQ(mat4_decompose(&flat, &origin, &az, &ax, &turn, &sx, &sy, &sz), 0);
}

TEST_F(Mat4Test, TurnAboutAxis) {
  const D_POINT a = {1, 0, 0}, z = {0, 0, 1};
  D_POINT out;
  ASSERT_EQ(vec3_turn_about_axis(&a, &z, GEO_HALF_PI, &out), 1);
  EXPECT_TRUE(near(out, {0, 1, 0}, 1e-15));
  const D_POINT along = {0, 0, 3};
  EXPECT_EQ(vec3_turn_about_axis(&along, &z, 1, &out), 0);
  EXPECT_TRUE(near(out, {0, 0, 0}, 0));
}

TEST_F(Mat4Test, ExtrusionFramesFollowTheAxisBand) {
  struct Case {
    D_POINT n, x_axis;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}},                            // the identity
      {{0.01, 0, 1}, {1, 0, -0.01}},                     // x from world y
      {{0.02, 0, 1}, {0, 1, 0}},                         // x from world z
  };
  for (const Case& k : cases) {
    MAT4 to_world, to_local;
    ASSERT_EQ(ocs_from_extrusion(&k.n, &to_world, &to_local), 1);
    D_POINT x = {1, 0, 0}, z = {0, 0, 1};
    mat4_xform_vector(&to_world, &x, &x);
    mat4_xform_vector(&to_world, &z, &z);
    D_POINT want = k.x_axis;
    vec3_normalize(&want);
    EXPECT_TRUE(near(x, want, 1e-12)) << k.n;
    EXPECT_TRUE(near(z, k.n, 0)) << k.n;  // N is used as given
    MAT4 both = to_world;
    mat4_premultiply(&both, &to_local);
    EXPECT_TRUE(same_matrix(both, identity(), 1e-12));
  }
  MAT4 to_world, to_local = identity();
  const D_POINT null = {0, 0, 0};
  EXPECT_EQ(ocs_from_extrusion(&null, &to_world, &to_local), 0);
  EXPECT_TRUE(same_matrix(to_local, identity(), 0));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(GEO_TXT_SINGULAR_MATRIX));
}

}  // namespace
