// Reading the texts of 1,000 modules of a module set one by one as the
// workbench does (ReadModuleText: a connection of its own per module, the
// statement by name, the text up to its NUL) against the SQLite C API doing
// the same per module on the same file (open, prepare, bind the name, step,
// copy the blob up to its NUL, finalize, close), the anchor, in the same run.
// Goal: at most 4 times the anchor. Both sides are checked to read the same
// texts before any timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "platform/files/paths.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/store.h"

namespace {

constexpr int kModules = 1000;
constexpr const char* kSelect = "SELECT VSCRName,VSCRScript FROM VSCR WHERE VSCRName = ?";

// The set's text columns compare under the database library's collation; for
// the ASCII names here it is ASCII without regard to case.
int ascii_nocase(void*, int na, const void* a, int nb, const void* b) {
  const int n = na < nb ? na : nb;
  const int c = strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<std::size_t>(n));
  return c != 0 ? c : na - nb;
}

sqlite3* open_set(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, ascii_nocase);
  return db;
}

std::string module_name(int i) { return "Module" + std::to_string(i); }

// A module's text: about 2 KB of script, different for each module.
std::string module_text(int i) {
  std::string text = "' module " + std::to_string(i) + "\r\n";
  while (text.size() < 2000) text += "Function F" + std::to_string(text.size()) + "()\r\n  F = " + std::to_string(i) + "\r\nEnd Function\r\n";
  return text;
}

struct BenchSet {
  std::string folder;
  std::string path;
  bool ready = false;

  static BenchSet& get() {
    static BenchSet instance;
    return instance;
  }

  BenchSet() {
    char pattern[] = "/tmp/store_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    path = folder + "/set.mdb";
    plat::set_program_folder(STORE_BENCH_PROGRAM_DIR);
    if (tesmar::BindAdoLibrary() != 1 || tesmar::CreateScriptDatabase(path) != 1) return;
    // The rows go in by plain SQL: the setup is not what is measured.
    sqlite3* raw = open_set(path, SQLITE_OPEN_READWRITE);
    if (raw == nullptr) return;
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO VSCR (VSCRName, VSCRScript, VSCRLang, VSCRType, VSCRFunc, VSCRParam, VSCRReturn) "
                       "VALUES (?, ?, 'VBScript', 0, 'F', '', '')",
                       -1, &st, nullptr);
    for (int i = 0; i < kModules; ++i) {
      const std::string name = module_name(i);
      const std::string text = module_text(i) + '\0';  // as imported from a file
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    ready = true;
    check_same_texts();
  }

  ~BenchSet() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  // The anchor's read of one module.
  std::string anchor_text(const std::string& name) const {
    sqlite3* db = open_set(path, SQLITE_OPEN_READONLY);
    std::string text;
    if (db != nullptr) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, 1));
        const int size = sqlite3_column_bytes(st, 1);
        text.assign(bytes, strnlen(bytes, static_cast<std::size_t>(size)));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return text;
  }

  void check_same_texts() const {
    for (int i = 0; i < kModules; ++i) {
      std::string ours;
      const int read = tesmar::ReadModuleText(path, module_name(i), ours);
      bench_require(read == 1 && ours == module_text(i), "ReadModuleText of " + module_name(i));
      bench_require(anchor_text(module_name(i)) == ours, "the SQLite C API's text of " + module_name(i));
    }
  }
};

std::vector<std::string> names() {
  std::vector<std::string> all;
  for (int i = 0; i < kModules; ++i) all.push_back(module_name(i));
  return all;
}

void BM_sqlite_module_texts(benchmark::State& state) {
  const BenchSet& b = BenchSet::get();
  if (!b.ready) return state.SkipWithError("no module set");
  const std::vector<std::string> all = names();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& name : all) bytes += b.anchor_text(name).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kModules);
}

void BM_ReadModuleText(benchmark::State& state) {
  const BenchSet& b = BenchSet::get();
  if (!b.ready) return state.SkipWithError("no module set");
  const std::vector<std::string> all = names();
  for (auto _ : state) {
    std::size_t bytes = 0;
    std::string text;
    for (const std::string& name : all) {
      tesmar::ReadModuleText(b.path, name, text);
      bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kModules);
}

BENCHMARK(BM_sqlite_module_texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModuleText)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"ReadModuleText of 1,000 modules / SQLite C API per module", "BM_ReadModuleText",
                 "BM_sqlite_module_texts", {}, 4}),
};

}  // namespace
