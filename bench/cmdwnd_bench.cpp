// The command window's scroll-back against std::deque<std::string>, the
// anchor, in the same run: 10^5 message lines printed into a full buffer of
// 300 lines, each dropping the oldest, beside push_back and pop_front of the
// same texts on a deque holding 300.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/app/app_record.h"
#include "core/msg/jou.h"
#include "ui/cmdwnd/cmdwnd.h"

namespace {

constexpr int kLines = 100000;
int g_window;

// Built once, on the first call, so that a timed pass copies ready strings and formats none. Both
// sides cycle through the same 64 texts.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 64; ++i) out.push_back("Объект " + std::to_string(i * 37) + " добавлен в слой " + std::to_string(i));
    return out;
  }();
  return t;
}

// Runs once per process. The empty lines printed at the end fill the buffer, so that every timed
// print has an oldest line to drop.
void setup() {
  static const bool done = [] {
    app_records_alloc();
    jou_settings.on = 0;
    cmdwnd_wnd_proc(&g_window, CMDWND_WM_CREATE, 0, 0);
    // The size message packs the width, 640, in the low word and the height, 100, in the high
    // word.
    cmdwnd_wnd_proc(&g_window, plat::WM_SIZE, 0, 640 | (100 << 16));
    for (int i = 0; i < CMDWND_LINES; ++i) cmdwnd_print_line(&g_window, "", 2);
    return true;
  }();
  (void)done;
}

// Returns the byte length of the newest line, which is at the highest index. The last i is 99999,
// and 99999 % 64 = 31, so that line is text 31.
std::size_t print_lines() {
  const auto& t = texts();
  for (int i = 0; i < kLines; ++i) cmdwnd_print_line(&g_window, t[static_cast<std::size_t>(i) % t.size()].c_str(), 2);
  return cmdwnd_line(CMDWND_LINES - 1)->msg_text.size();
}

// The deque is static and starts with CMDWND_LINES empty strings. Each push is paired with a pop,
// so it enters every pass full, as the window does.
std::size_t deque_lines() {
  static std::deque<std::string> lines(CMDWND_LINES);
  const auto& t = texts();
  for (int i = 0; i < kLines; ++i) {
    lines.push_back(t[static_cast<std::size_t>(i) % t.size()]);
    lines.pop_front();
  }
  return lines.back().size();
}

// The comma expression puts setup() before the first print. Both benchmarks call this ahead of
// their loops, so either can run alone and the preparation stays untimed.
void check() {
  static const bool checked = (setup(), bench_require(print_lines() == deque_lines(), "the newest line"), true);
  (void)checked;
}

void BM_cmdwnd_print_line(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(print_lines());
}

void BM_deque_push_pop(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(deque_lines());
}

BENCHMARK(BM_cmdwnd_print_line)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_deque_push_pop)->Unit(benchmark::kMillisecond);

// The strings must match the function names that BENCHMARK registers above.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"10^5 command window lines on a full buffer / std::deque push_back and pop_front",
                 "BM_cmdwnd_print_line", "BM_deque_push_pop", {}, 3.0}),
};

}  // namespace
