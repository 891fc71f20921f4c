// The kernel's matrix routines against Eigen on the same data, in the same run:
// points through a placement (Affine3d as the anchor) and inversion, against
// Matrix4d::inverse() (what a user of Eigen calls for a fixed 4×4) and against
// FullPivLU (a general decomposition). Both sides' results are checked equal
// before anything is timed.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "geom/kernel/mat4.h"

namespace {

// Times five loops over fixed-seed data and enters three ratios between them. placement(),
// points() and matrices() rebuild the same values on each call, so the check and the timed loops
// get equal input without sharing a buffer. check() runs during static initialisation through
// kChecked, ahead of the registrations and ratio entries declared below it. Eigen's side takes the
// kernel's arrays through RowMat4 maps and copies them into its own types before its timing
// starts.
constexpr int kPoints = 100000;
constexpr int kMatrices = 1000;

using RowMat4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

// The steps after mat4_identity build on m in place, so their order is part of the result. They
// must stay affine: Eigen's Affine3d times a vector uses the top three rows and takes the last as
// 0 0 0 1.
MAT4 placement() {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT at = {120.5, -40.25, 800};
  mat4_scale_axis(&m, 1, 1.5);
  mat4_rotate_axis(&m, 3, 30);
  mat4_rotate_axis(&m, 1, -45);
  mat4_translate(&m, &at);
  return m;
}

std::vector<D_POINT> points() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-2000, 2000);
  std::vector<D_POINT> p(kPoints);
  // Braced initialisers are evaluated left to right, so x, y and z take consecutive draws and the
  // sequence is the same on each call.
  for (D_POINT& q : p) q = {u(rng), u(rng), u(rng)};
  return p;
}

// Random matrices, each far from singular.
std::vector<MAT4> matrices() {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<MAT4> list(kMatrices);
  for (MAT4& m : list) {
    for (double& e : m.m) e = u(rng);
    // Elements 0, 5, 10 and 15 are the diagonal. Adding 4 brings them to between 3 and 5, while
    // the other three elements of a row add up to at most 3 in magnitude.
    for (int i = 0; i < 4; ++i) m[5 * i] += 4;
  }
  return list;
}

[[noreturn]] void differ(const char* what, std::size_t i) { bench_differ(std::string(what) + " at item " + std::to_string(i)); }

// Both sides must give the same answers before their times mean anything.
void check() {
  const MAT4 m = placement();
  Eigen::Affine3d a;
  // Eigen stores by columns unless told otherwise. Mapping the array as RowMajor keeps element
  // (row, column) in place; a plain Matrix4d map would give the transpose.
  a.matrix() = Eigen::Map<const RowMat4>(m.m);
  const std::vector<D_POINT> p = points();
  for (std::size_t i = 0; i < p.size(); ++i) {
    D_POINT ours;
    mat4_xform_point(&m, &p[i], &ours);
    const Eigen::Vector3d theirs = a * Eigen::Vector3d(p[i].x, p[i].y, p[i].z);
    // The tolerance grows with the result: about 1e-9 near the origin and about 2e-6 for a point
    // 2,000 units out.
    if ((Eigen::Vector3d(ours.x, ours.y, ours.z) - theirs).cwiseAbs().maxCoeff() > 1e-9 * (1 + theirs.norm()))
      differ("a transformed point", i);
  }
  const std::vector<MAT4> list = matrices();
  for (std::size_t i = 0; i < list.size(); ++i) {
    MAT4 inv;
    // differ() does not return, so inv is read only after a reported success.
    if (!mat4_invert(&list[i], &inv)) differ("an inversion's success", i);
    const Eigen::Matrix4d em = Eigen::Map<const RowMat4>(list[i].m);
    const Eigen::Matrix4d fast = em.inverse(), full = em.fullPivLu().inverse();
    const Eigen::Matrix4d ours = Eigen::Map<const RowMat4>(inv.m);
    // The error is held against the largest element of the reference inverse, so a small element
    // may be off by more than 1e-12 of its own size.
    if ((ours - fast).cwiseAbs().maxCoeff() > 1e-12 * fast.cwiseAbs().maxCoeff() ||
        (ours - full).cwiseAbs().maxCoeff() > 1e-12 * full.cwiseAbs().maxCoeff())
      differ("an inverse", i);
  }
}

// check() returns void; the comma operator drops that and gives the constant a value to initialise
// from.
[[maybe_unused]] const bool kChecked = (check(), true);

void BM_mat4_xform_point(benchmark::State& state) {
  const MAT4 m = placement();
  const std::vector<D_POINT> in = points();
  std::vector<D_POINT> out(in.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); ++i) mat4_xform_point(&m, &in[i], &out[i]);
    // Lets the output's address escape, and ClobberMemory then makes the stores count as seen.
    // Without the pair the compiler could drop work whose result is not read.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_eigen_affine3d(benchmark::State& state) {
  const MAT4 m = placement();
  Eigen::Affine3d a;
  a.matrix() = Eigen::Map<const RowMat4>(m.m);
  const std::vector<D_POINT> src = points();
  std::vector<Eigen::Vector3d> in(src.size()), out(src.size());
  // Converted ahead of the timed loop, so Eigen is not charged for the change of type.
  for (std::size_t i = 0; i < src.size(); ++i) in[i] = {src[i].x, src[i].y, src[i].z};
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = a * in[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_mat4_invert(benchmark::State& state) {
  const std::vector<MAT4> in = matrices();
  std::vector<MAT4> out(in.size());
  for (auto _ : state) {
    // The result is ignored because check() has already inverted this same list with success.
    for (std::size_t i = 0; i < in.size(); ++i) mat4_invert(&in[i], &out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}

void BM_eigen_inverse(benchmark::State& state) {
  const std::vector<MAT4> src = matrices();
  std::vector<Eigen::Matrix4d> in(src.size()), out(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) in[i] = Eigen::Map<const RowMat4>(src[i].m);
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i].inverse();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}

void BM_eigen_fullpivlu_inverse(benchmark::State& state) {
  const std::vector<MAT4> src = matrices();
  std::vector<Eigen::Matrix4d> in(src.size()), out(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) in[i] = Eigen::Map<const RowMat4>(src[i].m);
  for (auto _ : state) {
    // The decomposition is made anew for each matrix, so the time covers factoring as well as
    // inverting.
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i].fullPivLu().inverse();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}

BENCHMARK(BM_mat4_xform_point);
BENCHMARK(BM_eigen_affine3d);
BENCHMARK(BM_mat4_invert);
BENCHMARK(BM_eigen_inverse);
BENCHMARK(BM_eigen_fullpivlu_inverse);

// The benchmark names are plain strings, so renaming a function above means changing its entry
// here too.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"mat4_xform_point / Eigen Affine3d (100,000 points)", "BM_mat4_xform_point", "BM_eigen_affine3d", {}, 2}),
    bench_ratio({"mat4_invert / Eigen Matrix4d::inverse (1,000 matrices)", "BM_mat4_invert", "BM_eigen_inverse", {}, 2}),
    bench_ratio({"mat4_invert / Eigen FullPivLU inverse (1,000 matrices)", "BM_mat4_invert", "BM_eigen_fullpivlu_inverse",
                 {}, 1.5}),
};

}  // namespace
