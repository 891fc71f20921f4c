// The undo journal against std::list in the same run: 1,000 steps that each
// remove 100 objects of a scene of 100,000 Lines, then every step undone and
// redone; untimed, every step is undone once more, which makes the scene
// whole for the next round. The journal's side fills the model's view calls
// as start-up does, so that an object a step returns is placed and drawn as
// in the program. The anchor moves the same objects as nodes of
// std::list between the scene list and one list per step with splice, in
// the same order. Both sides are checked to leave the same scene order
// before anything is timed.
#include <benchmark/benchmark.h>

#include <list>
#include <vector>

#include "bench/bench_main.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/model/scene_model.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

constexpr int kSteps = 1000;
constexpr int kPerStep = 100;
constexpr int kObjects = kSteps * kPerStep;

// The journal's side: the scene of Lines, each numbered by its handle.
struct JournalScene {
  JournalScene() {
    text_init_tables();
    omod_build_tables();
    scene_state_init();
    objops_fill_model_seams();
    model_seams.obj_redraw = &objops_redraw_tree;
    msg_state.msg_collect = 0;  // 2,000 step messages a round would pile up
    undo_start_journal();
    undo_set_limit(kSteps);
    for (int i = 0; i < kObjects; ++i) {
      ENT_HEADER* e = obj_alloc(OT_LINE);
      e->handle = static_cast<std::uint32_t>(i);
      lst_append_in_slot(0, &scene_state.scene_objects, e);
    }
  }
  ~JournalScene() {
    undo_free_history();
    scene_state_clear();
    omod_free_tables();
  }

  static void steps() {
    for (int s = 0; s < kSteps; ++s) {
      undo_begin_step(1);
      for (int k = 0; k < kPerStep; ++k) {
        ENT_HEADER* e = scene_state.scene_objects.first;
        lst_remove_in_slot(0, &scene_state.scene_objects, e);
        undo_note_removed(e);
      }
      undo_commit_step();
    }
    if (!undo_steps_back(kSteps) || !undo_steps_forward(kSteps)) bench_differ("a replay of the journal failed");
  }
  static void restore() {
    if (!undo_steps_back(kSteps)) bench_differ("a replay of the journal failed");
  }
  static void round() {
    steps();
    restore();
  }

  static std::vector<std::uint32_t> order() {
    std::vector<std::uint32_t> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) out.push_back(e->handle);
    return out;
  }
};

// The anchor: the same objects as list nodes, a list per step.
struct ListScene {
  ListScene() : steps(kSteps) {
    scene.resize(kObjects);
    std::uint32_t i = 0;
    for (ENT_HEADER& e : scene) e.handle = i++;
  }

  void run_steps() {
    for (auto& step : steps)
      for (int k = 0; k < kPerStep; ++k) step.splice(step.end(), scene, scene.begin());
    undo_all();
    for (auto& step : steps)
      for (int k = 0; k < kPerStep; ++k) step.splice(step.end(), scene, scene.begin());
  }
  void round() {
    run_steps();
    undo_all();
  }

  void undo_all() {
    for (auto s = steps.rbegin(); s != steps.rend(); ++s)
      while (!s->empty()) scene.splice(scene.end(), *s, s->begin());
  }

  std::vector<std::uint32_t> order() const {
    std::vector<std::uint32_t> out;
    for (const ENT_HEADER& e : scene) out.push_back(e.handle);
    return out;
  }

  std::list<ENT_HEADER> scene;
  std::vector<std::list<ENT_HEADER>> steps;
};

// The redo phase moves objects out in the order the steps took them and the
// undo phases return each step's objects at the end: both sides must agree
// before either is timed.
void require_same_order() {
  static const bool checked = [] {
    std::vector<std::uint32_t> journal;
    {
      JournalScene scene;
      JournalScene::round();
      JournalScene::round();
      journal = JournalScene::order();
    }
    ListScene list;
    list.round();
    list.round();
    bench_require(journal == list.order(), "the scene order after two rounds of undo and redo");
    return true;
  }();
  (void)checked;
}

void BM_undo_journal_steps(benchmark::State& state) {
  require_same_order();
  JournalScene scene;
  for (auto _ : state) {
    JournalScene::steps();
    benchmark::ClobberMemory();
    state.PauseTiming();
    JournalScene::restore();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_std_list_splice_steps(benchmark::State& state) {
  require_same_order();
  ListScene scene;
  for (auto _ : state) {
    scene.run_steps();
    benchmark::ClobberMemory();
    state.PauseTiming();
    scene.undo_all();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_undo_journal_steps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_list_splice_steps)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"undo journal / std::list splice (1,000 steps of 100 removals, undone and redone)",
                 "BM_undo_journal_steps", "BM_std_list_splice_steps", {}, 3}),
};

}  // namespace
