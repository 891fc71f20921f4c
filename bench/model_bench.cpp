// The object machinery against the standard library and Eigen in the same run:
// an intrusive object list (append, walk, removal of 1,000,000 objects) against
// std::list holding the same objects in its nodes, linked and unlinked by
// splicing (the same work: no object is made or freed), and, for scale, against
// std::list of pointers to them (a node allocated per append, the objects never
// written); and a mode-0 object walk of 100,000 Lines under Inserts,
// transforming their ends, against a std::vector of the same lines transformed
// with Eigen's Affine3d.
#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <list>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"

namespace {

// Times two pairings of the object model with library containers: linking, walking and unlinking a
// million objects, and transforming the lines of one block through 1,000 placements. The list
// benchmarks sum the objects' types during the walk, so that the reads have a used result. The
// walk benchmark builds a real scene and collects points through a callback, while its Eigen
// counterpart runs over flat arrays filled from the same two helper functions.
constexpr int kListed = 1000000;
constexpr int kInserts = 1000;
constexpr int kLinesPerBlock = 100;

void BM_lst_append_walk_remove(benchmark::State& state) {
  std::vector<ENT_HEADER> objects(kListed);
  // Types cycle through 0 to 7, so each full walk sums to 125,000 x 28 = 3,500,000.
  for (int i = 0; i < kListed; ++i) objects[i].type = i & 7;
  for (auto _ : state) {
    ENT_LIST l;
    lst_init(&l);
    for (ENT_HEADER& e : objects) lst_append(&l, &e);
    std::int64_t sum = 0;
    // The links are inside the objects, in slot 0, so neither the walk nor the list needs nodes of
    // its own.
    for (ENT_HEADER* e = l.first; e; e = e->links[0].next) sum += e->type;
    while (l.first) lst_remove(&l, l.first);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kListed);
}

void BM_std_list_splice_walk_unsplice(benchmark::State& state) {
  std::list<ENT_HEADER> store(kListed);
  int i = 0;
  for (ENT_HEADER& e : store) e.type = i++ & 7;
  for (auto _ : state) {
    std::list<ENT_HEADER> l;
    // Moves one node at a time from the front of the store; begin() is asked for again on each
    // step because the previous front now belongs to l. The nodes later go back in the same order,
    // so each pass starts with a full store.
    for (int n = 0; n < kListed; ++n) l.splice(l.end(), store, store.begin());
    std::int64_t sum = 0;
    for (const ENT_HEADER& e : l) sum += e.type;
    while (!l.empty()) store.splice(store.end(), l, l.begin());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kListed);
}

void BM_std_list_append_walk_remove(benchmark::State& state) {
  std::vector<ENT_HEADER> objects(kListed);
  for (int i = 0; i < kListed; ++i) objects[i].type = i & 7;
  for (auto _ : state) {
    std::list<ENT_HEADER*> l;
    // Allocates a node per object inside the timed loop, unlike the splicing version, whose nodes
    // are made beforehand.
    for (ENT_HEADER& e : objects) l.push_back(&e);
    std::int64_t sum = 0;
    for (ENT_HEADER* e : l) sum += e->type;
    while (!l.empty()) l.pop_front();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kListed);
}

// Depends on i alone, so both sides get identical placements: i = 2 turns by 0.74 and moves by (3,
// -0.5, 0.25).
MAT4 insert_matrix(int i) {
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, i * 0.37);
  const D_POINT at{i * 1.5, -i * 0.25, i * 0.125};
  mat4_translate(&m, &at);
  return m;
}

LINE_DATA block_line(int k) { return LINE_DATA{{k * 1.0, 0, 0}, {k * 1.0, 2, 1}}; }

// A block of lines and the inserts of it, on the scene list.
struct WalkScene {
  // The library may call a benchmark function several times while it settles the iteration count,
  // so this scene has to be built and torn down completely each time.
  WalkScene() {
    text_init_tables();
    omod_build_tables();
    barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
    BLOCK_DEF b{};
    barr_append(&scene_state.block_table, &b);
    for (int k = 0; k < kLinesPerBlock; ++k) {
      ENT_HEADER* e = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(e) = block_line(k);
      lst_append(&block_at(0)->members, e);
    }
    for (int i = 0; i < kInserts; ++i) {
      ENT_HEADER* e = obj_alloc(OT_INSERT);
      // Only the placement is written; the rest of the insert keeps what obj_alloc gave it.
      ent_data_as<INSERT_DATA>(e)->placement = insert_matrix(i);
      lst_append(&scene_state.scene_objects, e);
    }
  }
  ~WalkScene() {
    obj_destroy_list(&scene_state.scene_objects);
    // The block's members are reached through the block table, so they are destroyed before the
    // table is freed.
    obj_destroy_list(&block_at(0)->members);
    barr_free(&scene_state.block_table);
    omod_free_tables();
  }
};

struct Out {
  D_POINT* next;
};

// Reads every object it is given as a line and writes its two transformed ends at the cursor, with
// no check for the end of the buffer. The caller must therefore provide two points for each line
// visited, here 2 x 1,000 x 100 = 200,000.
int transform_ends(ENT_HEADER* object, OMOD_WALK* w) {
  auto* out = reinterpret_cast<Out*>(w->user[0]);
  const auto* l = ent_data_as<LINE_DATA>(object);
  mat4_xform_point(w->transform, &l->start, out->next++);
  mat4_xform_point(w->transform, &l->end, out->next++);
  return 1;
}

void BM_walk_lines_under_inserts(benchmark::State& state) {
  WalkScene scene;
  std::vector<D_POINT> ends(2 * kInserts * kLinesPerBlock);
  for (auto _ : state) {
    // A new cursor for each pass, so that the points overwrite those of the pass before.
    Out out{ends.data()};
    OMOD_WALK model;
    omod_walk_init(&model);
    model.element = &transform_ends;
    // The walk's user slot is an integer, so the cursor's address travels through it and is cast
    // back in the callback.
    model.user[0] = reinterpret_cast<std::intptr_t>(&out);
    omod_walk_chain_with(1, 0, scene_state.scene_objects.first, &model);
    benchmark::DoNotOptimize(ends.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInserts * kLinesPerBlock);
}

void BM_eigen_lines_transformed(benchmark::State& state) {
  std::vector<Eigen::Affine3d> placements(kInserts);
  for (int i = 0; i < kInserts; ++i) {
    const MAT4 m = insert_matrix(i);
    // The map reads the matrix as row-major; the assignment rearranges it into Eigen's default
    // column-major storage.
    placements[i].matrix() = Eigen::Map<const Eigen::Matrix<double, 4, 4, Eigen::RowMajor>>(m.m);
  }
  std::vector<Eigen::Vector3d> lines(2 * kInserts * kLinesPerBlock);
  for (int i = 0; i < kInserts; ++i)
    for (int k = 0; k < kLinesPerBlock; ++k) {
      const LINE_DATA l = block_line(k);
      lines[2 * (i * kLinesPerBlock + k)] = {l.start.x, l.start.y, l.start.z};
      lines[2 * (i * kLinesPerBlock + k) + 1] = {l.end.x, l.end.y, l.end.z};
    }
  std::vector<Eigen::Vector3d> out(lines.size());
  for (auto _ : state) {
    for (int i = 0; i < kInserts; ++i) {
      const Eigen::Affine3d& a = placements[i];
      const std::size_t base = static_cast<std::size_t>(2 * i * kLinesPerBlock);
      for (std::size_t j = base; j < base + 2 * kLinesPerBlock; ++j) out[j] = a * lines[j];
    }
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the written points as observed, so it cannot drop the stores.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInserts * kLinesPerBlock);
}

BENCHMARK(BM_lst_append_walk_remove);
BENCHMARK(BM_std_list_splice_walk_unsplice);
BENCHMARK(BM_std_list_append_walk_remove);
BENCHMARK(BM_walk_lines_under_inserts);
BENCHMARK(BM_eigen_lines_transformed);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"intrusive object list / std::list of the objects (append, walk, remove 1,000,000)",
                 "BM_lst_append_walk_remove", "BM_std_list_splice_walk_unsplice", {}, 1}),
    bench_ratio({"intrusive object list / std::list of pointers (the objects not written)",
                 "BM_lst_append_walk_remove", "BM_std_list_append_walk_remove"}),
    bench_ratio({"mode-0 walk of 100,000 Lines under Inserts / std::vector with Eigen", "BM_walk_lines_under_inserts",
                 "BM_eigen_lines_transformed", {}, 6}),
};

}  // namespace
