// The menu-command tables as the start-up fills them (the core's rows and
// default keys): menucmd_lookup on random menu ids against std::lower_bound
// over a sorted vector of the same ids, and menucmd_translate_accel on random
// key presses against std::unordered_map::find from key to command. A taken
// key is also picked (frame_on_command), so the anchor picks the command it
// finds too: the map alone does a fraction of the work, and the pick is most
// of a press's time (BM_frame_on_command and BM_unordered_map_find show the
// two halves). Each pass makes one million calls; a tenth of the ids and keys
// are ones no item has.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/bench_main.h"
#include "core/app/app_record.h"
#include "core/text/textutil.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/reg_gate.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"

namespace {

constexpr int kCalls = 1000000;

struct Tables {
  std::vector<std::int32_t> ids;       // sorted: the anchor's array
  std::vector<std::int32_t> asked;     // the ids looked up, in random order
  std::unordered_map<std::uint16_t, std::int32_t> keys;  // key word -> menu id
  std::vector<plat::KeyMessage> pressed;

  Tables() {
    text_init_tables();
    app_records_alloc();
    panel_store_init();
    menucmd_install_seams();
    ui_registration_open = 1;
    ui_register_core_tables();
    menuid_register_tables();
    menuid_register_default_keys();
    ui_registration_open = 0;
    menucmd_build_index();
    menucmd_apply_registrations();
    menucmd_rebuild_accel();
    // The always-active table's items: what a pick in mode 0 finds.
    const MENUCMD_TABLE* table = menucmd_table_at(0);
    for (std::int32_t i = table->items.first; i; i = menucmd_item(i)->next) {
      const MENUCMD_ITEM* item = menucmd_item(i);
      ids.push_back(item->menu_id);
      if (item->key) keys.emplace(item->key, item->menu_id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick_id(0, ids.size() - 1);
    std::vector<std::uint16_t> key_words;
    for (const auto& [word, id] : keys) key_words.push_back(word);
    std::uniform_int_distribution<std::size_t> pick_key(0, key_words.size() - 1);
    for (int n = 0; n < 4096; ++n) {
      asked.push_back(n % 10 == 9 ? 30000 + n : ids[pick_id(random)]);
      const std::uint16_t word = n % 10 == 9 ? static_cast<std::uint16_t>(plat::KEY_CTRL | plat::KEY_ALT | 'J')
                                             : key_words[pick_key(random)];
      pressed.push_back({plat::key_chord_of(word), true});
    }
    // The picks the keys make go nowhere: every routine item's routine left
    // out, and (after the check below) no interface record to post to.
    for (int t = 0; t < menucmd_table_count(); ++t)
      for (std::int32_t i = menucmd_table_at(t)->items.first; i; i = menucmd_item(i)->next)
        if (menucmd_item(i)->flags & MC_ROUTINE) menucmd_item(i)->flags |= MC_DISABLED;
    // Each press picks the menu id the map gives (the record notes the last pick).
    for (const plat::KeyMessage& m : pressed) {
      ui_record->last_menu_id = -1;
      const int taken = menucmd_translate_accel(nullptr, m);
      const auto it = keys.find(plat::key_word_of(m.key));
      bench_require((taken ? ui_record->last_menu_id : -1) == (it != keys.end() ? it->second : -1),
                    "the pick of key " + plat::key_chord_text(m.key));
    }
    app_records_free();
  }
};

const Tables& tables() {
  static const Tables t;
  static const bool checked = [] {
    for (std::int32_t id : t.asked) {
      const bool found = std::binary_search(t.ids.begin(), t.ids.end(), id);
      bench_require(found == (menucmd_lookup(0, id) != nullptr), "the item of menu id " + std::to_string(id));
    }
    for (const plat::KeyMessage& m : t.pressed)
      bench_require((menucmd_translate_accel(nullptr, m) != 0) == (t.keys.count(plat::key_word_of(m.key)) != 0),
                    "the command of key " + plat::key_chord_text(m.key));
    return true;
  }();
  (void)checked;
  return t;
}

void BM_menucmd_lookup(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state) {
    std::intptr_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += reinterpret_cast<std::intptr_t>(menucmd_lookup(0, t.asked[i & 4095]));
    benchmark::DoNotOptimize(sum);
  }
}

void BM_vector_lower_bound(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state) {
    std::intptr_t sum = 0;
    for (int i = 0; i < kCalls; ++i) {
      const std::int32_t id = t.asked[i & 4095];
      const auto at = std::lower_bound(t.ids.begin(), t.ids.end(), id);
      sum += at != t.ids.end() && *at == id ? *at : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_menucmd_translate_accel(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += menucmd_translate_accel(nullptr, t.pressed[i & 4095]);
    benchmark::DoNotOptimize(sum);
  }
}

// The picks alone, each key's command straight to the frame: what the
// translation costs is the difference to BM_menucmd_translate_accel.
void BM_frame_on_command(benchmark::State& state) {
  const Tables& t = tables();
  std::vector<std::uint32_t> commands;
  for (const plat::KeyMessage& m : t.pressed) {
    const auto it = t.keys.find(plat::key_word_of(m.key));
    commands.push_back(it != t.keys.end() ? static_cast<std::uint32_t>(it->second) : 0);
  }
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kCalls; ++i)
      if (const std::uint32_t id = commands[static_cast<std::size_t>(i & 4095)]) sum += frame_on_command(id, nullptr) + 1;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_unordered_map_find(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCalls; ++i) {
      const auto it = t.keys.find(plat::key_word_of(t.pressed[i & 4095].key));
      sum += it != t.keys.end() ? it->second : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// What translate_accel does, with the map: find the key's command, then pick it.
void BM_unordered_map_find_and_pick(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kCalls; ++i) {
      const auto it = t.keys.find(plat::key_word_of(t.pressed[i & 4095].key));
      if (it != t.keys.end()) sum += frame_on_command(static_cast<std::uint32_t>(it->second), nullptr) + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_menucmd_lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_menucmd_translate_accel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frame_on_command)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_map_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_map_find_and_pick)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"1M menu ids looked up in the tables / std::lower_bound", "BM_menucmd_lookup",
                 "BM_vector_lower_bound", {}, 1.5}),
    bench_ratio({"1M key presses through the accelerators / std::unordered_map::find and the same pick",
                 "BM_menucmd_translate_accel", "BM_unordered_map_find_and_pick", {}, 2.0}),
};

}  // namespace
