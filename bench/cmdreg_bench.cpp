// Matching typed command words: cmd_scan_word over the program's real command
// registry (the core's and the module's words) against the anchor, a
// std::map over the same words case-folded, in the same run: lower_bound, then
// the lowest command number among the words the typed one abbreviates. Each pass makes one million calls on typed words: whole words,
// their shortest abbreviations and words that match nothing, in mixed case.
#include <benchmark/benchmark.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"

namespace {

constexpr int kCalls = 1000000;

struct Words {
  std::vector<std::string> typed;   // as a user types them
  std::vector<std::string> folded;  // the same, case-folded, for the map
  struct Command {
    std::int32_t number;
    std::size_t min_abbrev;
  };
  std::map<std::string, Command> map;

  Words() {
    text_init_tables();
    panel_store_init();
    ui_registration_open = 1;
    vocab_register_core();
    furn_register_tables();
    ui_registration_open = 0;
    cmdreg_build_command_index();
    std::int32_t count = 0;
    const CMD_RECORD** commands = cmdreg_copy_command_index(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string name = commands[i]->name;
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(text_to_upper(c));
      typed.push_back(name);
      typed.push_back(upper.substr(0, commands[i]->min_abbrev));
      typed.push_back(name + "q");
      map.emplace(fold(name), Command{commands[i]->number, static_cast<std::size_t>(commands[i]->min_abbrev)});
    }
    for (const std::string& t : typed) folded.push_back(fold(t));
  }
  static std::string fold(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(text_to_lower(c));
    return out;
  }
};

// The anchor's answer for a folded word: as cmd_scan_word's, the command of
// lowest number whose name the word abbreviates, else CMD_NO_MATCH.
std::int32_t map_match(const Words& w, const std::string& folded) {
  std::int32_t best = CMD_NO_MATCH;
  for (auto it = w.map.lower_bound(folded); it != w.map.end() && it->first.compare(0, folded.size(), folded) == 0; ++it)
    if (folded.size() >= it->second.min_abbrev && (best == CMD_NO_MATCH || it->second.number < best))
      best = it->second.number;
  return best;
}

std::int32_t scan_match(const std::string& typed) {
  std::int16_t position = 0;
  return cmd_scan_word(typed.c_str(), &position, nullptr);
}

const Words& words() {
  static const Words w;
  static const bool checked = [] {
    for (std::size_t i = 0; i < w.typed.size(); ++i)
      bench_require(scan_match(w.typed[i]) == map_match(w, w.folded[i]), "the command matched by \"" + w.typed[i] + "\"");
    return true;
  }();
  (void)checked;
  return w;
}

void BM_cmd_scan_word(benchmark::State& state) {
  const Words& w = words();
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += scan_match(w.typed[static_cast<std::size_t>(i) % w.typed.size()]);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_map_lower_bound(benchmark::State& state) {
  const Words& w = words();
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += map_match(w, w.folded[static_cast<std::size_t>(i) % w.folded.size()]);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_cmd_scan_word)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_map_lower_bound)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"1M typed command words matched in the registry / std::map", "BM_cmd_scan_word",
                 "BM_map_lower_bound", {}, 2.0}),
};

}  // namespace
