// Reading a text DXF of 100,000 entities (lines, arcs and points) into scene
// objects through the import's group reader and section readers, against
// dxflib reading the same file; the counts and every coordinate are compared
// with dxflib's first. Goal: at most 1.5 times dxflib's time.
#include <benchmark/benchmark.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/files/bfs.h"
#include "core/text/textutil.h"
#include "exchange/import/dxf_import.h"
#include "exchange/import/import_install.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/layers/layers.h"

namespace {

constexpr int kEntities = 100000;

// The static's initialiser runs the set-up once per process, so each benchmark can call this first
// whichever of them runs, alone or after the other. The tables, entity defaults and import readers
// must be in place before dr_read builds objects.
void dr_state() {
  static const bool made = [] {
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
    attr_sets_init();
    scene_state.ent_defaults = ENT_DEFAULTS{};
    scene_state.ent_defaults.colour = 7;
    scene_state.ent_defaults.line_scale = 1.0;
    layer_table_reset();
    import_readers_install();
    return true;
  }();
  (void)made;
}

// Entity i: a line, an arc or a point, by i mod 3.
std::string dr_path() {
  // The file is written on the first call, and later calls only return its path. dr_check makes
  // that first call, which keeps the writing out of both timed loops.
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "ordel_dxf_read_bench.dxf").string();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fputs("0\nSECTION\n2\nENTITIES\n", f);
    for (int i = 0; i < kEntities; ++i) {
      // x repeats every 1,000 entities and y steps up by 0.5 each time, since i / 1000 is integer
      // division. Entity 2500 gets x = 125 and y = 1; 2500 mod 3 is 1, so it is an arc, with
      // radius 1 + 0.001 * 75 = 1.075. Six decimals write all these values in full.
      const double x = 0.25 * (i % 1000), y = 0.5 * (i / 1000);
      switch (i % 3) {
        case 0:
          std::fprintf(f, "0\nLINE\n8\n0\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n1.5\n", x, y, x + 3, y + 1);
          break;
        case 1:
          std::fprintf(f, "0\nARC\n8\n0\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n%.6f\n50\n10.0\n51\n120.0\n", x, y,
                       1.0 + 0.001 * (i % 97));
          break;
        default:
          std::fprintf(f, "0\nPOINT\n8\n0\n10\n%.6f\n20\n%.6f\n30\n2.0\n", x, y);
          break;
      }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
    return p;
  }();
  return path;
}

// Appends to a list the caller has initialised and must later destroy. A file that does not open
// gives 0, which dr_check rejects because it wants kEntities.
std::int32_t dr_read(ENT_LIST* list) {
  BFS s{};
  if (!bfs_open(&s, dr_path().c_str(), 1)) return 0;
  const std::int32_t n = dxf_import(&s, list);
  bfs_close(&s);
  return n;
}

struct DrEntity {
  int kind;  // 0 line, 1 arc, 2 point
  // The layout depends on kind: a line holds both ends, an arc its centre and then the radius in
  // a[3], a point its three coordinates. Unused places are 0.
  double a[6];
};

// dxflib calls these back while it parses, so seen keeps the order of the file, which dr_check
// needs to pair entities by index.
class DrCollector : public DL_CreationAdapter {
 public:
  void addLine(const DL_LineData& d) override { seen.push_back({0, {d.x1, d.y1, d.z1, d.x2, d.y2, d.z2}}); }
  void addArc(const DL_ArcData& d) override { seen.push_back({1, {d.cx, d.cy, d.cz, d.radius, 0, 0}}); }
  void addPoint(const DL_PointData& d) override { seen.push_back({2, {d.x, d.y, d.z, 0, 0, 0}}); }
  std::vector<DrEntity> seen;
};

std::vector<DrEntity> dr_dxflib() {
  DrCollector c;
  DL_Dxf dxf;
  dxf.in(dr_path(), &c);
  return c.seen;
}

bool dr_near(double a, double b) { return std::fabs(a - b) < 1e-9; }

void dr_check() {
  static const bool checked = [] {
    ENT_LIST list;
    lst_init(&list);
    bench_require(dr_read(&list) == kEntities, "the import's object count");
    const std::vector<DrEntity> theirs = dr_dxflib();
    // Both counts are checked before the walk because theirs is indexed by the position in the
    // import's list.
    bench_require(theirs.size() == static_cast<std::size_t>(kEntities), "dxflib's entity count");
    std::size_t i = 0;
    for (const ENT_HEADER* e = list.first; e; e = e->links[0].next, ++i) {
      const DrEntity& t = theirs[i];
      const std::string what = "entity " + std::to_string(i);
      if (t.kind == 0) {
        bench_require(e->type == OT_LINE, what + ": a line");
        const LINE_DATA* l = ent_data_as<LINE_DATA>(e);
        const double mine[6] = {l->start.x, l->start.y, l->start.z, l->end.x, l->end.y, l->end.z};
        for (int k = 0; k < 6; ++k) bench_require(dr_near(mine[k], t.a[k]), what + ": line coordinate");
      } else if (t.kind == 1) {
        bench_require(e->type == OT_ARC, what + ": an arc");
        const ARC_DATA* a = ent_data_as<ARC_DATA>(e);
        bench_require(dr_near(a->centre.x, t.a[0]) && dr_near(a->centre.y, t.a[1]) && dr_near(a->radius, t.a[3]),
                      what + ": arc centre and radius");
      } else {
        bench_require(e->type == OT_POINT, what + ": a point");
        const D_POINT* p = ent_data_as<D_POINT>(e);
        bench_require(dr_near(p->x, t.a[0]) && dr_near(p->y, t.a[1]) && dr_near(p->z, t.a[2]), what + ": point");
      }
    }
    obj_destroy_list(&list);
    return true;
  }();
  (void)checked;
}

void BM_DxfImportRead(benchmark::State& state) {
  dr_state();
  dr_check();
  for (auto _ : state) {
    ENT_LIST list;
    lst_init(&list);
    benchmark::DoNotOptimize(dr_read(&list));
    // Destroying the objects is left out of the time, so the import is measured on reading and
    // building alone.
    state.PauseTiming();
    obj_destroy_list(&list);
    state.ResumeTiming();
  }
}
// Fixing the iterations adds "/iterations:1" to the benchmark's name, and bench_ratio below has to
// use that full name.
BENCHMARK(BM_DxfImportRead)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DxflibRead(benchmark::State& state) {
  dr_state();
  dr_check();
  // Each pass parses the file anew into a fresh collector; taking the size keeps the result in
  // use.
  for (auto _ : state) benchmark::DoNotOptimize(dr_dxflib().size());
}
BENCHMARK(BM_DxflibRead)->Iterations(1)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kDrRatios[] = {
    bench_ratio({"DXF import / dxflib reading (100,000 lines, arcs and points)", "BM_DxfImportRead/iterations:1",
                 "BM_DxflibRead/iterations:1", {}, 1.5}),
};

}  // namespace
