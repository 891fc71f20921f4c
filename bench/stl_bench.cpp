// The ASCII STL writer on a torus of 100,000 triangles, facet by facet through
// the buffered stream into a file, against Open CASCADE's STL writer in ASCII
// mode on the same triangulation. Both files are read back with Open
// CASCADE's STL reader and must hold the same facets before anything is timed.
#include <benchmark/benchmark.h>

#include <BRep_Builder.hxx>
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#include <StlAPI_Writer.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/files/bfs.h"
#include "exchange/export3d/export_walk.h"
#include "exchange/export3d/stl_writer.h"

namespace {

constexpr int kRings = 250, kSides = 200;  // 2 × 250 × 200 = 100,000 triangles

// Vertex v has its coordinates at points[3 * v] to points[3 * v + 2], and triangle t has its
// corners at tris[3 * t] to tris[3 * t + 2].
struct Mesh {
  std::vector<double> points;  // xyz
  std::vector<int> tris;       // 0-based, three a triangle
};

const Mesh& torus() {
  static const Mesh m = [] {
    Mesh t;
    for (int i = 0; i < kRings; ++i)
      for (int j = 0; j < kSides; ++j) {
        const double u = 2 * M_PI * i / kRings, v = 2 * M_PI * j / kSides;
        // The distance from the axis runs from 220 on the inside of the ring to 380 on the
        // outside.
        const double r = 300 + 80 * std::cos(v);
        t.points.insert(t.points.end(), {r * std::cos(u), r * std::sin(u), 80 * std::sin(v)});
      }
    // The indices wrap round in both directions: at(250, j) is at(0, j) and at(i, 200) is at(i,
    // 0). The surface closes on its 50,000 points without a seam of doubled vertices.
    auto at = [](int i, int j) { return (i % kRings) * kSides + j % kSides; };
    for (int i = 0; i < kRings; ++i)
      for (int j = 0; j < kSides; ++j)
        t.tris.insert(t.tris.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return t;
  }();
  return m;
}

std::string path_of(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Returns 1 for a complete file and 0 when opening or a write fails; the callers test for exactly
// 1.
int write_ours(const std::string& path) {
  const Mesh& m = torus();
  BFS s{};
  s.handle = -1;
  if (!bfs_open_replace(&s, path.c_str())) return 0;
  // The facet calls below are not given the stream, so this call has to come before them and s has
  // to stay alive until stl_write_end.
  int ok = stl_write_begin(&s);
  // ok is part of the condition, so the loop stops at the first facet that fails.
  for (std::size_t t = 0; ok && t < m.tris.size(); t += 3) {
    double c[9];
    for (int k = 0; k < 3; ++k)
      for (int d = 0; d < 3; ++d) c[3 * k + d] = m.points[3 * m.tris[t + k] + d];
    // The cross product of two edges from the first corner follows the right-hand rule. With the
    // winding used in torus it points out of the surface.
    const double e1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]}, e2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The torus has no triangle of zero area, so l is not zero here.
    for (double& x : n) x /= l;
    ok = stl_write_facet(n, c);
  }
  ok = ok && stl_write_end(&s);
  if (!ok) {
    // A failed file is abandoned and not closed as if it were complete.
    bfs_abandon(&s);
    return 0;
  }
  // The result of closing is passed on, so a failure at that point also counts as a failed write.
  return bfs_close(&s);
}

TopoDS_Face occt_face() {
  const Mesh& m = torus();
  Handle(Poly_Triangulation) t = new Poly_Triangulation(static_cast<int>(m.points.size() / 3),
                                                        static_cast<int>(m.tris.size() / 3), false);
  for (std::size_t i = 0; i < m.points.size(); i += 3)
    t->SetNode(static_cast<int>(i / 3) + 1, gp_Pnt(m.points[i], m.points[i + 1], m.points[i + 2]));
  for (std::size_t i = 0; i < m.tris.size(); i += 3)
    t->SetTriangle(static_cast<int>(i / 3) + 1, Poly_Triangle(m.tris[i] + 1, m.tris[i + 1] + 1, m.tris[i + 2] + 1));
  TopoDS_Face f;
  // The face carries the triangulation and no surface, so Open CASCADE writes these triangles and
  // does no meshing of its own.
  BRep_Builder().MakeFace(f, t);
  return f;
}

bool write_occt(const TopoDS_Face& f, const std::string& path) {
  StlAPI_Writer w;
  w.ASCIIMode() = true;
  return w.Write(f, path.c_str());
}

// Both files read back hold the torus's triangles, corner by corner.
bool same_facets(const std::string& a, const std::string& b) {
  Handle(Poly_Triangulation) ta = RWStl::ReadFile(a.c_str());
  Handle(Poly_Triangulation) tb = RWStl::ReadFile(b.c_str());
  // A file that could not be read gives a null handle. Comparing with the torus's own count also
  // catches two files that lack the same facets.
  if (ta.IsNull() || tb.IsNull() || ta->NbTriangles() != tb->NbTriangles() ||
      ta->NbTriangles() != static_cast<int>(torus().tris.size() / 3))
    return false;
  for (int i = 1; i <= ta->NbTriangles(); ++i) {
    int a1, a2, a3, b1, b2, b3;
    ta->Triangle(i).Get(a1, a2, a3);
    tb->Triangle(i).Get(b1, b2, b3);
    // Node numbers are given out by the reader, so the corners are compared by position. The order
    // of facets and corners must still agree, and 1e-4 leaves room for the rounding of decimal
    // text.
    if (ta->Node(a1).Distance(tb->Node(b1)) > 1e-4 || ta->Node(a2).Distance(tb->Node(b2)) > 1e-4 ||
        ta->Node(a3).Distance(tb->Node(b3)) > 1e-4)
      return false;
  }
  return true;
}

// The two files compared once, before the first timing.
void check_once() {
  // Runs on the first call, whichever benchmark makes it; later calls skip the writing and
  // reading.
  static const bool checked = [] {
    exp3d_option_set(EXP_DECIMALS, 6);
    const std::string ours = path_of("ordel_stl_bench_ours.stl"), occt = path_of("ordel_stl_bench_occt.stl");
    bench_require(write_ours(ours) == 1 && write_occt(occt_face(), occt), "a writer failed");
    bench_require(same_facets(ours, occt), "the facets read back differ");
    return true;
  }();
  (void)checked;
}

void BM_StlAscii(benchmark::State& state) {
  check_once();
  exp3d_option_set(EXP_DECIMALS, 6);
  const std::string path = path_of("ordel_stl_bench_ours.stl");
  // Each iteration writes the whole file again over the same path, so the time covers opening,
  // normals, formatting and closing.
  for (auto _ : state) bench_require(write_ours(path) == 1, "the STL writer failed");
}
BENCHMARK(BM_StlAscii)->Unit(benchmark::kMillisecond);

void BM_OcctStlAscii(benchmark::State& state) {
  check_once();
  // The face is built once outside the loop, so only Open CASCADE's writing is timed.
  const TopoDS_Face f = occt_face();
  const std::string path = path_of("ordel_stl_bench_occt.stl");
  for (auto _ : state) bench_require(write_occt(f, path), "Open CASCADE's STL writer failed");
}
BENCHMARK(BM_OcctStlAscii)->Unit(benchmark::kMillisecond);

// The initialiser registers the pair during static initialisation, under the names of the two
// benchmarks above.
[[maybe_unused]] const bool kRatio = bench_ratio({"ASCII STL, 100,000 triangles", "BM_StlAscii", "BM_OcctStlAscii", {}, 2.0});

}  // namespace
