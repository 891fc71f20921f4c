// Saving a scene, and loading the file it makes, against copying that file,
// in the same run. The scene holds 100,000 objects: Lines, Arcs, Groups of
// ten Lines, PolyLines of 50 points, rational Splines, BReps that share a few
// pool shapes, Texts (each with its own text block) and linear Dims, a
// quarter of them with attribute sets. The save is scene_save as the save
// command calls it: extents, header, body, a new file renamed over the old
// one. The anchor runs /bin/cp on the written file as a child process, so
// the two sides are compared by wall-clock time.
//
// The files lie in /dev/shm when there is one (else $TMPDIR or /tmp;
// SCENE_BENCH_DIR chooses another folder): the save syncs its file and
// folder to disk and cp does not, and the ratio is meant to weigh the making
// of the bytes, not the disk.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/alloc/alloc.h"
#include "core/containers/bstream.h"
#include "core/msg/msg.h"
#include "core/scenefile/views.h"
#include "core/text/textutil.h"
#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "platform/files/paths.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/params/param_blocks.h"
#include "scene/tools/sample_scene.h"

extern char** environ;

namespace {

constexpr int kObjects = 100000;
// Every twelve objects: three Lines, two Arcs, a Group, a PolyLine, a Spline,
// two BReps, a Text and a Dim.
constexpr int kKinds = 12;
constexpr int kPolyPoints = 50;
constexpr int kSplinePoints = 8;
// The 16,667 BReps share eight pool shapes.
constexpr int kShapes = 8;
// The 25,000 objects with an attribute set share sixteen.
constexpr int kSets = 16;

MAT4 shifted(double x, double y, double z) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT v{x, y, z};
  mat4_translate(&m, &v);
  return m;
}

// The header fields default substitution would otherwise fill in on the first save.
ENT_HEADER* plain(ENT_HEADER* e) {
  e->layer = 0;
  e->colour = static_cast<std::uint8_t>(1 + e->type % 7);
  e->line_type = 0;
  e->line_scale = 1.0f;
  return e;
}

ENT_HEADER* line(D_POINT a, D_POINT b) {
  ENT_HEADER* e = plain(obj_alloc(OT_LINE));
  *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
  return e;
}

// A quarter turn of radius r about (x, y).
ENT_HEADER* arc(double x, double y, double r) {
  ENT_HEADER* e = plain(obj_alloc(OT_ARC));
  const double quarter = std::numbers::pi / 2;
  *ent_data_as<ARC_DATA>(e) = ARC_DATA{{r, {0, 0, 1}, {x, y, 0}}, {x + r, y, 0}, {x, y + r, 0}, 0, quarter};
  return e;
}

ENT_HEADER* group(double x, double y) {
  ENT_HEADER* e = plain(obj_alloc(OT_GROUP));
  auto* d = ent_data_as<GROUP_DATA>(e);
  d->placement = shifted(x, y, 0);
  d->box[0] = D_POINT{x, y, 0};
  d->box[1] = D_POINT{x + 1, y + 1, 0.9};
  for (int i = 0; i < 10; ++i) {
    ENT_HEADER* member = line({0, 0, 0.1 * i}, {1, 1, 0.1 * i});
    lst_append_in_slot(0, &d->members, member);
    member->owner = e;
  }
  return e;
}

// An open zigzag of line pieces.
ENT_HEADER* polyline(double x, double y) {
  CNT_PT points[kPolyPoints];
  for (int i = 0; i < kPolyPoints; ++i) {
    std::uint16_t flags = i + 1 < kPolyPoints ? CNT_PT_LINE : CNT_PT_LAST;
    if (i == 0) flags |= CNT_PT_FIRST;
    points[i] = CNT_PT{0.2 * i, 0.1 * (i % 2), 0, flags, static_cast<std::uint32_t>(i), 0};
  }
  std::int32_t starts[1] = {0};
  CONTOUR source{};
  source.placement = shifted(x, y, 0);
  source.flags = CNT_LINES_ONLY;
  source.point_count = kPolyPoints;
  source.contour_count = 1;
  source.points = points;
  source.starts = starts;
  ENT_HEADER* e = plain(obj_alloc(OT_POLYLINE));
  if (!cnt_copy(&source, ent_data_as<CONTOUR>(e))) bench_differ("a PolyLine could not be made");
  return e;
}

// A cubic in control-point form with its weights and clamped knots.
ENT_HEADER* spline(double x, double y) {
  ENT_HEADER* e = plain(obj_alloc(OT_SPLINE));
  auto* d = ent_data_as<SPLINE_DATA>(e);
  d->kind = SPL_DATA_KIND | SPL_DATA_CTRL;
  d->degree = 3;
  d->point_count = kSplinePoints;
  d->points = static_cast<D_POINT*>(VMalloc(kSplinePoints * sizeof(D_POINT)));
  d->extra_count = kSplinePoints;
  d->extra = static_cast<SPLINE_EXTRA*>(VMalloc(kSplinePoints * sizeof(SPLINE_EXTRA)));
  for (int i = 0; i < kSplinePoints; ++i) {
    d->points[i] = D_POINT{x + 0.5 * i, y + (i % 2 ? 0.5 : 0), 0};
    d->extra[i] = SPLINE_EXTRA{{0, i % 3 ? 1.0 : 0.8, 0}, static_cast<std::int16_t>(i)};
  }
  d->knot_count = kSplinePoints + 4;
  d->knots = static_cast<double*>(VMalloc(d->knot_count * static_cast<std::int32_t>(sizeof(double))));
  for (int i = 0; i < d->knot_count; ++i) d->knots[i] = std::clamp(i - 3, 0, kSplinePoints - 3);
  return e;
}

// Pool shape s: s % 3 + 1 boxes side by side, in stream form.
std::int32_t shape(int s) {
  BSTREAM stream{};
  const int pieces = s % 3 + 1;
  for (int p = 0; p < pieces; ++p) {
    const D_POINT size{0.6 + 0.1 * s, 0.5, 0.02 * (p + 1)};
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
    if (!cntr_make_box_in(r, &size, nullptr)) bench_differ("a pool shape could not be made");
    for (int i = 1; i <= r->nv; ++i) r->verts[i].x += p;
    r->type = CNTR_TYPE_FULL;
    r->id = static_cast<std::int16_t>(p + 1);
    if (!cntr_check(r) || !cntr_stream_put(&stream, r, 0)) bench_differ("a pool shape could not be made");
    cntr_free(&r);
  }
  BREP_STREAM entry{};
  entry.pieces = static_cast<std::int16_t>(pieces);
  entry.chunks = stream.chunks;
  std::int32_t index = -1;
  if (!brep_stream_add(&entry, &index)) bench_differ("a pool shape could not be kept");
  return index;
}

// A BRep of a pool shape; the entry came with one use, which the first BRep takes.
ENT_HEADER* brep(std::int32_t stream, int s, double x, double y, bool first_user) {
  if (!first_user && !brep_stream_add_ref(stream)) bench_differ("a pool shape could not be shared");
  ENT_HEADER* e = plain(obj_alloc(OT_BREP));
  auto* d = ent_data_as<BREP_DATA>(e);
  d->xform = shifted(x, y, 0);
  d->stream = stream;
  d->box[0] = D_POINT{x, y, 0};
  d->box[1] = D_POINT{x + s % 3 + 1, y + 0.5, 0.06};
  d->next_id = static_cast<std::int16_t>(s % 3 + 2);
  return e;
}

// A one-line Text of its own, in the program's font.
ENT_HEADER* text(double x, double y, int i) {
  const D_POINT at{x, y, 0};
  char line[32];
  std::snprintf(line, sizeof line, "Panel %d", i);
  ENT_HEADER* e = obj_new_text(&at, 0, 2.5, 0, line, 0);
  if (!e) bench_differ("a Text could not be made");
  return plain(e);
}

// A linear Dim along the x axis, its text the measured length.
ENT_HEADER* dim(double x, double y) {
  const D_POINT a{x, y, 0}, b{x + 8, y, 0}, t{x + 4, y - 2, 0};
  ENT_HEADER* e = dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0);
  if (!e) bench_differ("a Dim could not be made");
  return plain(e);
}

// Sixteen sets of a material and a thickness.
std::vector<std::int32_t> attribute_sets() {
  const std::int32_t material = blk_create("Material", "Material", ATTR_TEXT, 20, 0, 0, nullptr);
  const std::int32_t thickness = blk_create("Thick", "Thickness", ATTR_NUMBER, 8, 1, 0, nullptr);
  if (material <= 0 || thickness <= 0) bench_differ("the attribute definitions could not be made");
  const char* const woods[4] = {"oak", "beech", "ash", "birch"};
  std::vector<std::int32_t> sets;
  for (int k = 0; k < kSets; ++k) {
    const double t = 16 + 2 * (k / 4);
    std::int32_t wood = 0, value = 0;
    if (!attr_find_value(material, woods[k % 4], &wood) || !attr_find_value(thickness, &t, &value))
      bench_differ("the attribute values could not be stored");
    const ATTR_PAIR pairs[2] = {{material, wood}, {thickness, value}};
    ATTR_SET_REC r{};
    r.count = 2;
    const std::int32_t set = attr_store_write_set(&r, pairs);
    if (!set) bench_differ("an attribute set could not be stored");
    sets.push_back(set);
  }
  return sets;
}

std::string bench_folder() {
  std::string base;
  if (const char* dir = std::getenv("SCENE_BENCH_DIR"); dir && *dir) {
    base = dir;
  } else if (access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string folder = base + "/scene_bench.XXXXXX";
  if (!mkdtemp(folder.data())) bench_differ("no folder for the files in " + base);
  return folder;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's object model, set up as start-up does, with the scene of the
// benchmark; made once.
class SaveScene {
 public:
  SaveScene() : folder_(bench_folder()), file_(folder_ + "/scene.j7"), copy_(folder_ + "/copy.j7") {
    msg_state.msg_collect = 0;
    plat::set_program_folder(SCENE_BENCH_PROGRAM_DIR);
    if (!sample_model_setup()) bench_differ("the object model and its tables could not be made");
    if (!sample_draft_setup()) bench_differ("the drafting could not be set up with the program's font");
    fill();
  }
  // The files go; the model goes with the process.
  ~SaveScene() {
    std::remove(file_.c_str());
    std::remove(copy_.c_str());
    rmdir(folder_.c_str());
  }

  void save() const {
    std::int32_t count = -1;
    if (!scene_save(file_.c_str(), 0, &count, nullptr, nullptr, nullptr))
      bench_differ("the scene could not be saved");
    if (count != kObjects)
      bench_differ("the save wrote " + std::to_string(count) + " objects, not " + std::to_string(kObjects));
  }

  void copy() const {
    char* const argv[] = {const_cast<char*>("cp"), const_cast<char*>(file_.c_str()),
                          const_cast<char*>(copy_.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/cp", nullptr, nullptr, argv, environ) != 0) bench_differ("cp could not be started");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      bench_differ("cp did not copy the scene file");
  }

  // Before either side is timed: the save writes every object, the same
  // bytes each time, and cp gives a file of the same length and bytes.
  void check() {
    if (checked_) return;
    checked_ = true;
    save();
    const std::string first = file_bytes(file_);
    save();
    const std::string again = file_bytes(file_);
    copy();
    const std::string copied = file_bytes(copy_);
    if (first.empty() || first != again) bench_differ("two saves of the scene wrote different files");
    if (copied.size() != first.size() || copied != first) bench_differ("the copy is not the saved file");
    size_ = first.size();
    ENT_LIST list{};
    const std::int32_t shapes = solid_state.brep_streams.count, blocks = scene_state.block_table.count;
    if (load(&list) != kObjects) bench_differ("the load did not give every object back");
    unload(&list, shapes, blocks);
  }

  std::size_t size() const { return size_; }

  // Loads the file into a list of its own; the caller frees what it added.
  std::int32_t load(ENT_LIST* list) const {
    D_POINT box[2];
    if (!scene_load_file(file_.c_str(), &box[0], &box[1], nullptr, nullptr, list, nullptr, 0))
      bench_differ("the scene file could not be loaded");
    return list->count;
  }
  // Drops what a load added: its objects, pool shapes and block definitions.
  static void unload(ENT_LIST* list, std::int32_t shapes, std::int32_t blocks) {
    obj_destroy_list(list);
    brep_stream_free_from(shapes);
    blockdef_free_from(blocks);
  }

 private:
  void fill() {
    const std::vector<std::int32_t> sets = attribute_sets();
    std::int32_t streams[kShapes];
    for (int s = 0; s < kShapes; ++s) streams[s] = shape(s);
    int shape_users = 0;
    for (int i = 0; i < kObjects; ++i) {
      const double x = 10.0 * (i % 500), y = 10.0 * (i / 500);
      ENT_HEADER* e = nullptr;
      switch (i % kKinds) {
        case 0: case 1: case 2: e = line({x, y, 0}, {x + 3, y + 2, 1}); break;
        case 3: case 4: e = arc(x, y, 1 + i % 5); break;
        case 5: e = group(x, y); break;
        case 6: e = polyline(x, y); break;
        case 7: e = spline(x, y); break;
        case 8: case 9: {
          const int s = shape_users % kShapes;
          e = brep(streams[s], s, x, y, shape_users < kShapes);
          ++shape_users;
          break;
        }
        case 10: e = text(x, y, i); break;
        default: e = dim(x, y); break;
      }
      if (i % 4 == 1) obj_attr_assign(e, sets[(i / 4) % kSets]);
      lst_append_in_slot(0, &scene_state.scene_objects, e);
    }
  }

  std::string folder_, file_, copy_;
  bool checked_ = false;
  std::size_t size_ = 0;
};

SaveScene& scene() {
  static SaveScene s;
  s.check();
  return s;
}

void BM_scene_save(benchmark::State& state) {
  const SaveScene& s = scene();
  for (auto _ : state) s.save();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.size()));
  state.counters["file_MB"] = static_cast<double>(s.size()) / 1e6;
}

void BM_cp_scene_file(benchmark::State& state) {
  const SaveScene& s = scene();
  for (auto _ : state) s.copy();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.size()));
}

void BM_scene_load(benchmark::State& state) {
  const SaveScene& s = scene();
  const std::int32_t shapes = solid_state.brep_streams.count, blocks = scene_state.block_table.count;
  for (auto _ : state) {
    ENT_LIST list{};
    s.load(&list);
    state.PauseTiming();
    SaveScene::unload(&list, shapes, blocks);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.size()));
}

BENCHMARK(BM_scene_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scene_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_cp_scene_file)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"scene_save / cp of the file (100,000 objects), wall clock", "BM_scene_save/real_time",
                 "BM_cp_scene_file/real_time", {}, 3, true}),
    bench_ratio({"scene_load_file / cp of the file (100,000 objects), wall clock", "BM_scene_load/real_time",
                 "BM_cp_scene_file/real_time", {}, 4, true}),
};

}  // namespace
