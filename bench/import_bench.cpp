// The exchange converters on large inputs, one run each. IGES: 2,000 rational
// B-spline curves and 200 B-spline surfaces converted from their parameter
// records, against Open CASCADE's IGESControl_Reader::TransferRoots on the
// same file after its ReadFile. DXF: 10,000 bulge polylines and 10,000
// polyface meshes read from memory through the tests' group reader and made
// scene objects, against dxflib reading the same text into its vertex lists.
// Before anything is timed, every curve is compared point by point with the
// transferred one, every surface body's vertices lie on the transferred
// surface, and every polyline and mesh holds the vertices dxflib read.
#include <benchmark/benchmark.h>

#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Curve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESModel.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/containers/bstream.h"
#include "core/text/textutil.h"
#include "geom/curves/spline.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "scene/import/dxf_entities.h"
#include "scene/tests/import/dxf_test_reader.h"
#include "scene/tests/import/iges_test_reader.h"

namespace {

// Generates IGES and DXF input, converts it with the kernel and with a library peer, and times
// both. The ib_ functions give the kernel's reader and the file for Open CASCADE the same
// parameter strings; db_text() gives both DXF sides one cached text. ib_check() and db_check() do
// their work once, on the first call, and the benchmarks call them before their loops. The
// kernel's converters make scene objects in a list, which obj_destroy_list() empties with the
// timer paused.
constexpr int kCurves = 2000, kSurfaces = 200;
constexpr int kPolylines = 10000, kMeshes = 10000, kPolyVerts = 6;

// Fills the global tables, pools and entity defaults the converters draw on. The static's
// initialiser runs on the first call and later calls do nothing, so each user can call it without
// resetting the scene state.
void model_state() {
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
    return true;
  }();
  (void)made;
}

// ---- IGES

std::string ib_num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v);
  std::string s = b;
  // An IGES real is told from an integer by its point or exponent: 3 becomes "3.", while 0.25 and
  // 1e-07 stay as printed.
  if (s.find_first_of(".e") == std::string::npos) s += ".";
  return s;
}

// Curve i: a cubic of eight weighted poles along a turning band.
std::string ib_curve(int i) {
  // Upper index 7 and degree 3 mean 8 poles and 7 + 3 + 2 = 12 knots. The loops below must write
  // exactly these counts, since a reader finds later values by position. The third of the four
  // zero flags marks the curve rational.
  std::string p = "126,7,3,0,0,0,0";
  for (double k : {0., 0., 0., 0., 0.2, 0.4, 0.6, 0.8, 1., 1., 1., 1.}) p += "," + ib_num(k);
  // The end weights are 1 and the inner ones cycle from 0.8 to 1.3: for curve 0, pole 1 gets 0.9
  // and pole 6 gets 0.8.
  for (int j = 0; j < 8; ++j) p += "," + ib_num(j == 0 || j == 7 ? 1.0 : 0.8 + 0.1 * ((i + j) % 6));
  for (int j = 0; j < 8; ++j) {
    const double a = 0.4 * j + 0.001 * i;
    // The poles spiral out from radius 5 to 12 over 2.8 radians while z rises. i shifts both angle
    // and height, so no two curves coincide.
    p += "," + ib_num((5 + j) * std::cos(a)) + "," + ib_num((5 + j) * std::sin(a)) + "," + ib_num(0.01 * i + 0.3 * j);
  }
  return p + ",0.,1.,0.,0.,0.;";
}

// Surface i: a bicubic patch of 6 x 6 poles over a wavy grid.
std::string ib_surface(int i) {
  // Upper indices of 5 and degrees of 3 mean 6 x 6 poles and 10 knots in each direction. The third
  // flag, 1, declares the surface polynomial, which fits the 36 equal weights written below.
  std::string p = "128,5,5,3,3,0,0,1,0,0";
  for (int d = 0; d < 2; ++d)
    for (double k : {0., 0., 0., 0., 1. / 3, 2. / 3, 1., 1., 1., 1.}) p += "," + ib_num(k);
  for (int j = 0; j < 36; ++j) p += ",1.";
  // The first parameter runs fastest, the order IGES lists poles in. Patches are 5 wide and stand
  // 10 apart, 20 to a row: surface 27 starts at x = 70, y = 10.
  for (int v = 0; v < 6; ++v)
    for (int u = 0; u < 6; ++u)
      p += "," + ib_num(u + 10.0 * (i % 20)) + "," + ib_num(v + 10.0 * (i / 20)) + "," +
           ib_num(0.5 * std::sin(u + 0.3 * v + i));
  return p + ",0.,1.,0.,1.;";
}

// The timed run, the file and the check all take their entities from here, so order and numbering
// agree. ib_check() relies on that to pair the two sides.
void ib_fill(iges_test::Reader* r) {
  for (int i = 0; i < kCurves; ++i) r->add(126, 0, ib_curve(i));
  for (int i = 0; i < kSurfaces; ++i) r->add(128, 0, ib_surface(i));
}

const std::string& ib_path() {
  static const std::string path = [] {
    model_state();
    iges_test::Reader r;
    ib_fill(&r);
    const std::string p = (std::filesystem::temp_directory_path() / "ordel_import_bench.igs").string();
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // a reader opens it.
    std::ofstream(p) << r.file_text();
    return p;
  }();
  return path;
}

// Unpacks a body's stream piece by piece into one work record and returns the vertices with the
// body's transform applied. A missing stream gives an empty list, and a piece that cannot be read
// ends the loop with what was gathered so far, so callers test the count.
std::vector<D_POINT> ib_body_vertices(const ENT_HEADER* body) {
  std::vector<D_POINT> out;
  const auto* data = ent_data_as<BREP_DATA>(body);
  const BREP_STREAM* s = brep_stream_at(data->stream);
  if (!s) return out;
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 2000, 4000, 2000, 2000, 1);
  if (!r) bench_differ("no work record for a body");
  BSTREAM_POS pos{s->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  for (int i = 0; i < s->pieces; ++i) {
    // The reader is opened anew for each piece. bstream_reader_tell() stores where the piece
    // ended, and the next round starts there, so it has to come before the reset.
    bstream_reader_open(pos);
    const int ok = cntr_stream_get(r);
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    if (!ok) break;
    // Vertices are numbered from 1, so nv itself is a valid index.
    for (int k = 1; k <= r->nv; ++k) {
      D_POINT w;
      mat4_xform_point(&data->xform, &r->verts[k], &w);
      out.push_back(w);
    }
  }
  cntr_free(&r);
  return out;
}

void ib_check() {
  static const bool checked = [] {
    iges_test::Reader ours;
    ib_fill(&ours);
    const std::vector<int> results = ours.run();
    // A result of 1 means converted. Counting the ones catches failed entities as well as missing
    // ones.
    bench_require(std::count(results.begin(), results.end(), 1) == kCurves + kSurfaces, "an entity not converted");
    IGESControl_Controller::Init();
    IGESControl_Reader occt;
    bench_require(occt.ReadFile(ib_path().c_str()) == IFSelect_RetDone, "Open CASCADE could not read the file");
    bench_require(occt.NbRootsForTransfer() == kCurves + kSurfaces, "Open CASCADE's roots");
    for (int i = 1; i <= occt.NbRootsForTransfer(); ++i) {
      // A directory entry takes two lines, so entity n of the model has sequence number 2n - 1:
      // curve 0 is at 1, and surface 0, the 2,001st entity, at 4,001. The kernel's reader looks
      // its entries up by that number.
      const std::int32_t seq = 2 * occt.Model()->Number(occt.RootForTransfer(i)) - 1;
      // The reader collects shapes over successive transfers. Clearing them makes the count of 1
      // and OneShape() refer to this root alone.
      occt.ClearShapes();
      bench_require(occt.TransferOneRoot(i) && occt.NbShapes() == 1, "a root Open CASCADE did not transfer");
      const TopoDS_Shape shape = occt.OneShape();
      const ENT_HEADER* e = ours.entry(seq)->object;
      const std::string what = "entity at " + std::to_string(seq);
      if (e->type == OT_SPLINE) {
        TopExp_Explorer x(shape, TopAbs_EDGE);
        bench_require(x.More(), what + ": no edge");
        double f = 0, l = 0;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(x.Current()), f, l);
        SPLINE s;
        bench_require(spline_from_object_data(ent_data_as<SPLINE_DATA>(e), &s) == 1, what);
        // Compares 17 points at equal steps of the parameter, from 0 to 1 on the kernel's curve
        // and from f to l on the edge. At k = 8 that is 0.5 against the middle of f and l, so the
        // check also demands that both are parametrised alike.
        for (int k = 0; k <= 16; ++k) {
          double p[3];
          curve_point_at(&s, k / 16.0, p, 0);
          const gp_Pnt q = c->Value(f + (l - f) * k / 16.0);
          bench_require(q.Distance(gp_Pnt(p[0], p[1], p[2])) < 1e-7, what + ": point " + std::to_string(k));
        }
        spline_free(&s);
      } else {
        bench_require(e->type == OT_BREP, what + ": not a body");
        TopExp_Explorer x(shape, TopAbs_FACE);
        bench_require(x.More(), what + ": no face");
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(x.Current()));
        const std::vector<D_POINT> v = ib_body_vertices(e);
        // Keeps the loop below from passing on an empty list.
        bench_require(v.size() >= 16, what + ": too few vertices");
        for (const D_POINT& p : v) {
          // A projection may find no point at all, and LowerDistance() throws in that case, so
          // NbPoints() is tested first.
          GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), surface);
          bench_require(proj.NbPoints() > 0 && proj.LowerDistance() < 1e-7, what + ": a vertex off the surface");
        }
      }
    }
    // The list's objects are destroyed while the reader that holds the list still exists.
    obj_destroy_list(ours.list());
    return true;
  }();
  (void)checked;
}

void BM_IgesConvert(benchmark::State& state) {
  model_state();
  ib_check();
  for (auto _ : state) {
    // Writing the parameter strings is not conversion work, so it stays out of the time. Each
    // iteration gets a new reader, so run() starts with an empty list.
    state.PauseTiming();
    auto r = std::make_unique<iges_test::Reader>();
    ib_fill(r.get());
    state.ResumeTiming();
    benchmark::DoNotOptimize(r->run());
    state.PauseTiming();
    obj_destroy_list(r->list());
    // Done with the timer still stopped, so taking the reader down is not counted.
    r.reset();
    state.ResumeTiming();
  }
}
// Fixing the count adds /iterations:1 to the reported name, and the entries in kRatios have to
// carry that suffix.
BENCHMARK(BM_IgesConvert)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OcctIgesTransfer(benchmark::State& state) {
  model_state();
  ib_check();
  for (auto _ : state) {
    // Parsing the file is left out of the time, as the kernel's side also starts from parameter
    // records already in memory.
    state.PauseTiming();
    IGESControl_Reader occt;
    bench_require(occt.ReadFile(ib_path().c_str()) == IFSelect_RetDone, "Open CASCADE could not read the file");
    state.ResumeTiming();
    benchmark::DoNotOptimize(occt.TransferRoots());
  }
}
BENCHMARK(BM_OcctIgesTransfer)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- DXF

struct DbVertex {
  double x, y, z, bulge;
};

// x advances by 1 a vertex and y alternates by 0.7. A bulge is the tangent of a quarter of the
// arc's angle: 1 is a half circle, 0 a straight line, and a negative value turns clockwise. The
// five segments of a polyline use each bulge once, so it has four arcs and one line.
DbVertex db_poly_vertex(int i, int k) {
  const double bulges[5] = {0.3, -0.5, 0, 1, -0.25};
  return {k + 0.01 * (i % 100), (k % 2) * 0.7 + 0.01 * (i / 100), 0, bulges[(i + k) % 5]};
}

// Bits 0, 1 and 2 of k pick the near or far side in x, y and z of a 2 x 3 x 1.5 box: k = 5 is at x
// = i + 2, y = 0 and the upper z.
DbVertex db_mesh_vertex(int i, int k) {
  return {(k & 1) * 2.0 + i, ((k >> 1) & 1) * 3.0, ((k >> 2) & 1) * 1.5 + 0.001 * i, 0};
}

const std::string& db_text() {
  static const std::string text = [] {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    char b[160];
    for (int i = 0; i < kPolylines; ++i) {
      t += "0\nPOLYLINE\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n0\n";
      for (int k = 0; k < kPolyVerts; ++k) {
        const DbVertex v = db_poly_vertex(i, k);
        // 17 significant digits bring back the same double on reading, which the exact comparison
        // of x in db_check() needs. The last vertex gets bulge 0, as no segment follows it in an
        // open polyline.
        std::snprintf(b, sizeof b, "0\nVERTEX\n10\n%.17g\n20\n%.17g\n30\n0.0\n42\n%.17g\n", v.x, v.y,
                      k + 1 < kPolyVerts ? v.bulge : 0.0);
        t += b;
      }
      t += "0\nSEQEND\n";
    }
    // Corner numbers count from 1, as polyface records do, so 1 is k = 0. Each face is listed
    // counter-clockwise seen from outside the box.
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {2, 4, 8, 6}, {4, 3, 7, 8}, {3, 1, 5, 7}};
    for (int i = 0; i < kMeshes; ++i) {
      // Flag 64 makes the polyline a polyface mesh; 71 and 72 announce its 8 vertices and 6 faces.
      t += "0\nPOLYLINE\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n64\n71\n8\n72\n6\n";
      for (int k = 0; k < 8; ++k) {
        const DbVertex v = db_mesh_vertex(i, k);
        // Flag 192 marks a vertex that is a mesh position. The records written after these carry
        // 128 alone, which marks a face whose groups 71 to 74 name its corners.
        std::snprintf(b, sizeof b, "0\nVERTEX\n10\n%.17g\n20\n%.17g\n30\n%.17g\n70\n192\n", v.x, v.y, v.z);
        t += b;
      }
      for (const auto& f : faces) {
        std::snprintf(b, sizeof b, "0\nVERTEX\n10\n0.0\n20\n0.0\n30\n0.0\n70\n128\n71\n%d\n72\n%d\n73\n%d\n74\n%d\n",
                      f[0], f[1], f[2], f[3]);
        t += b;
      }
      t += "0\nSEQEND\n";
    }
    return t + "0\nENDSEC\n0\nEOF\n";
  }();
  return text;
}

// Every entity of the text made an object in the list; the entities converted.
int db_convert(ENT_LIST* list) {
  dxf_test::GroupReader r(db_text());
  DXF_GROUP* g = r.group();
  // The text opens with the SECTION and ENTITIES groups, so the first group and two more reads
  // bring g to the first POLYLINE.
  if (!r.first() || !import_reader_seams.dxf_read_group(g) || !import_reader_seams.dxf_read_group(g)) return 0;
  int n = 0;
  // dxf_import_polyline() has to leave g on the group after SEQEND for the next round to see a new
  // entity. The ENDSEC group ends the loop.
  while (g->code == 0 && std::string(g->text) == "POLYLINE") {
    // A failure returns the count so far, which db_check() then finds short of 20,000.
    if (dxf_import_polyline(list) != 1) return n;
    ++n;
  }
  return n;
}

// dxflib's polylines: their flags and vertices.
struct DbPolyline {
  int flags;
  unsigned m;
  std::vector<DbVertex> vertices;
};
class DbCollector : public DL_CreationAdapter {
 public:
  void addPolyline(const DL_PolylineData& d) override { lines.push_back({d.flags, d.m, {}}); }
  void addVertex(const DL_VertexData& d) override {
    // A vertex belongs to the polyline announced last; one that arrives before any polyline is
    // dropped.
    if (!lines.empty()) lines.back().vertices.push_back({d.x, d.y, d.z, d.bulge});
  }
  std::vector<DbPolyline> lines;
};

std::vector<DbPolyline> db_dxflib() {
  DbCollector c;
  std::istringstream in(db_text());
  DL_Dxf dxf;
  dxf.in(in, &c);
  return c.lines;
}

bool db_near(const D_POINT& a, const DbVertex& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

void db_check() {
  static const bool checked = [] {
    ENT_LIST list;
    lst_init(&list);
    bench_require(db_convert(&list) == kPolylines + kMeshes, "a polyline not converted");
    const std::vector<DbPolyline> theirs = db_dxflib();
    bench_require(theirs.size() == static_cast<std::size_t>(kPolylines + kMeshes), "dxflib's polyline count");
    bench_require(list.count == kPolylines + kMeshes, "the object count");
    int i = 0;
    // Objects stand in the list in the order of the text, so the i-th one pairs with dxflib's i-th
    // polyline: paths first, meshes from 10,000 on.
    for (const ENT_HEADER* e = list.first; e; e = e->links[0].next, ++i) {
      const DbPolyline& p = theirs[static_cast<std::size_t>(i)];
      const std::string what = "polyline " + std::to_string(i);
      if (i < kPolylines) {
        bench_require(e->type == OT_PATH && p.vertices.size() == kPolyVerts, what);
        // The path's corners in order: each member from its start (its end when reversed).
        std::vector<D_POINT> corners;
        for (const ENT_HEADER* m = ent_data_as<PATH_DATA>(e)->members.first; m; m = m->links[0].next) {
          const bool back = (m->flags2 & ENT2_REVERSED_PATH) != 0;
          const D_POINT a = m->type == OT_LINE ? ent_data_as<LINE_DATA>(m)->start : ent_data_as<ARC_DATA>(m)->start;
          const D_POINT b = m->type == OT_LINE ? ent_data_as<LINE_DATA>(m)->end : ent_data_as<ARC_DATA>(m)->end;
          // The first member gives both its ends and each later one just its far end, so five
          // members make six corners.
          if (corners.empty()) corners.push_back(back ? b : a);
          corners.push_back(back ? a : b);
          // After a member is added, corners.size() - 2 is the index of the vertex it starts from:
          // 0 for the first. That vertex's bulge decides between line and arc.
          bench_require(m->type == (p.vertices[corners.size() - 2].bulge == 0 ? OT_LINE : OT_ARC), what + " member");
        }
        bench_require(corners.size() == kPolyVerts, what + ": corners");
        for (int k = 0; k < kPolyVerts; ++k) {
          bench_require(db_near(corners[static_cast<std::size_t>(k)], p.vertices[static_cast<std::size_t>(k)]),
                        what + ": corner " + std::to_string(k));
          const DbVertex want = db_poly_vertex(i, k);
          // No tolerance here: dxflib must have read back exactly the x that was generated.
          bench_require(p.vertices[static_cast<std::size_t>(k)].x == want.x, what + ": dxflib's corner");
        }
      } else {
        // Face records are VERTEX entities too, so dxflib may report more than 8 vertices. The
        // positions were written first and are the first 8.
        bench_require(e->type == OT_BREP && p.m == 8 && p.vertices.size() >= 8, what);
        std::vector<D_POINT> v = ib_body_vertices(e);
        bench_require(v.size() == 8, what + ": vertex count");
        for (int k = 0; k < 8; ++k) {
          const DbVertex& w = p.vertices[static_cast<std::size_t>(k)];
          // The body may keep its vertices in another order, so each corner is searched for. With
          // exactly 8 vertices and corners at least 1.5 apart, no vertex can match two corners.
          bench_require(std::any_of(v.begin(), v.end(), [&](const D_POINT& q) { return db_near(q, w); }),
                        what + ": vertex " + std::to_string(k));
        }
      }
    }
    obj_destroy_list(&list);
    return true;
  }();
  (void)checked;
}

void BM_DxfPolylines(benchmark::State& state) {
  model_state();
  // Also builds the cached text, so the timed loop does not pay for writing it.
  db_check();
  for (auto _ : state) {
    ENT_LIST list;
    lst_init(&list);
    benchmark::DoNotOptimize(db_convert(&list));
    // Taking down 20,000 objects is not part of the import.
    state.PauseTiming();
    obj_destroy_list(&list);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DxfPolylines)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DxflibPolylines(benchmark::State& state) {
  db_check();
  for (auto _ : state) benchmark::DoNotOptimize(db_dxflib().size());
}
BENCHMARK(BM_DxflibPolylines)->Iterations(1)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"IGES converters / Open CASCADE TransferRoots (2,000 B-spline curves, 200 surfaces)",
                 "BM_IgesConvert/iterations:1", "BM_OcctIgesTransfer/iterations:1", {}, 1}),
    bench_ratio({"DXF polylines made objects / dxflib reading (10,000 bulge polylines, 10,000 polyface meshes)",
                 "BM_DxfPolylines/iterations:1", "BM_DxflibPolylines/iterations:1", {}, 2}),
};

}  // namespace
