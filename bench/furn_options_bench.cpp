// Option groups of 10,000 rows loaded and saved through the keyed parameter
// table (CUniParTable over the database library) against the same work done
// with the SQLite C API and prepared statements, the anchor, in the same run
// and on the same file: a copy of the main database the build made. The table
// should cost at most 3 times the anchor. Both sides are checked to read the
// same rows first.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/binding/dbbind.h"
#include "core/params/uniptab.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "platform/files/paths.h"

namespace {

// BenchDb copies the main database to a temporary folder, fills one group with rows through
// CUniParTable, and holds two connections to that file: the library's and a raw SQLite handle. The
// load benchmarks read the group back through either one. The save benchmarks load the group once
// and then write the same rows again and again, so the data they leave matches what they found.
constexpr int kRows = 10000;
constexpr int kGroup = 1;

// The constructor works in steps and gives up by leaving db or raw null, which check_same reports.
// The library's connection opens first and saves the rows, then the raw one opens the same file.
// Despite its extension the file is an SQLite database, as sqlite_load reads it directly. The
// destructor closes both connections before it removes the folder.
struct BenchDb {
  std::string path;
  plat::Owned<CADODataBase> db;
  sqlite3* raw = nullptr;

  static BenchDb& get() {
    static BenchDb instance;
    return instance;
  }
  BenchDb() {
    char pattern[] = "/tmp/furn_options_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    path = std::string(pattern) + "/main.mdb";
    plat::set_program_folder(FURN_BENCH_PROGRAM_DIR);
    std::error_code e;
    std::filesystem::copy_file(std::string(FURN_BENCH_PROGRAM_DIR) + "CoreMain.mdb", path, e);
    text_init_tables();
    if (e || !dbb_load_ado_library() || !dbb.NewADO_Database) return;
    db.reset(dbb.NewADO_Database());
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
    if (!db->Open(connection.c_str(), "", "")) db.reset();
    CUniParTable t(0, db.get(), "DefsNumArray", nullptr, nullptr);
    t.key1 = kGroup;
    // Row 1,234 gets keys 1, 12 and 2, code 1,234 and value 617. The codes are all different, so a
    // row out of place shows in check_same, and halves are exact in a double, so values can be
    // compared with ==.
    for (int i = 0; i < kRows; ++i) t.AddNumValues(kGroup, i / 100, i % 7, i, i * 0.5);
    if (db && !t.Save()) db.reset();
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) raw = nullptr;
  }
  ~BenchDb() {
    if (raw) sqlite3_close(raw);
    db.reset();
    std::error_code e;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), e);
  }
};

// Returns 0 if the statement cannot be prepared. clear keeps the vector's storage, so repeated
// loads do not have to grow it again. The query sets no order, while check_same compares by
// position, so both sides must deliver the rows alike.
int sqlite_load(sqlite3* raw, std::vector<_NumUniPar>* out) {
  out->clear();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(raw, "SELECT Key1, Key2, Key3, ParCode, ParValue FROM DefsNumArray WHERE Key1 = ?", -1, &s,
                         nullptr) != SQLITE_OK)
    return 0;
  sqlite3_bind_int(s, 1, kGroup);
  while (sqlite3_step(s) == SQLITE_ROW) {
    _NumUniPar r;
    unipar_num_init(&r, sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2),
                    sqlite3_column_int(s, 3), sqlite3_column_double(s, 4));
    out->push_back(r);
  }
  sqlite3_finalize(s);
  return 1;
}

// Replaces the whole group in one transaction. The delete covers kGroup only, so the rows must
// belong to that group, as those from sqlite_load do; others would be added again on each save.
int sqlite_save(sqlite3* raw, const std::vector<_NumUniPar>& rows) {
  sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(raw, "DELETE FROM DefsNumArray WHERE Key1 = ?", -1, &del, nullptr);
  sqlite3_prepare_v2(raw, "INSERT INTO DefsNumArray (Key1, Key2, Key3, ParCode, ParValue) VALUES (?, ?, ?, ?, ?)", -1,
                     &ins, nullptr);
  sqlite3_bind_int(del, 1, kGroup);
  int ok = sqlite3_step(del) == SQLITE_DONE;
  for (const _NumUniPar& r : rows) {
    sqlite3_bind_int(ins, 1, r.Key1);
    sqlite3_bind_int(ins, 2, r.Key2);
    sqlite3_bind_int(ins, 3, r.Key3);
    sqlite3_bind_int(ins, 4, r.ParCode);
    sqlite3_bind_double(ins, 5, r.Value);
    // Once a step fails, ok stays 0 and the remaining inserts are skipped, so the transaction ends
    // in a rollback and the old rows remain.
    ok = ok && sqlite3_step(ins) == SQLITE_DONE;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(del);
  sqlite3_finalize(ins);
  sqlite3_exec(raw, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

// Both sizes are tested before the loop indexes the two lists.
void check_same() {
  BenchDb& b = BenchDb::get();
  if (!b.db || !b.raw) bench_differ("no database");
  CUniParTable t(0, b.db.get(), "DefsNumArray", nullptr, nullptr);
  t.key1 = kGroup;
  std::vector<_NumUniPar> anchor;
  bench_require(t.Load() && sqlite_load(b.raw, &anchor), "both sides read the group");
  bench_require(t.num_list.GetSize() == kRows && anchor.size() == kRows, "10,000 rows on both sides");
  for (int i = 0; i < kRows; ++i)
    bench_require(t.num_list[i].ParCode == anchor[i].ParCode && t.num_list[i].Value == anchor[i].Value,
                  "the same rows");
}

// One table object serves all iterations. Items are counted in rows, so the report shows rows per
// second.
void BM_unipar_load(benchmark::State& state) {
  check_same();
  CUniParTable t(0, BenchDb::get().db.get(), "DefsNumArray", nullptr, nullptr);
  t.key1 = kGroup;
  for (auto _ : state) benchmark::DoNotOptimize(t.Load());
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_sqlite_load(benchmark::State& state) {
  std::vector<_NumUniPar> rows;
  for (auto _ : state) benchmark::DoNotOptimize(sqlite_load(BenchDb::get().raw, &rows));
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The group is loaded before the loop so that Save has the 10,000 rows to write. An error leaves
// the function at once, and the run is reported as skipped.
void BM_unipar_save(benchmark::State& state) {
  CUniParTable t(0, BenchDb::get().db.get(), "DefsNumArray", nullptr, nullptr);
  t.key1 = kGroup;
  if (!t.Load()) return state.SkipWithError("load failed");
  for (auto _ : state)
    if (!t.Save()) return state.SkipWithError("save failed");
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_sqlite_save(benchmark::State& state) {
  std::vector<_NumUniPar> rows;
  if (!sqlite_load(BenchDb::get().raw, &rows)) return state.SkipWithError("load failed");
  for (auto _ : state)
    if (!sqlite_save(BenchDb::get().raw, rows)) return state.SkipWithError("save failed");
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_sqlite_load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unipar_load)->Unit(benchmark::kMillisecond);
// Saves wait for the disk, which CPU time would not count, so they are measured in real time. This
// adds "/real_time" to the benchmark names, and the save ratio below has to spell them that way.
BENCHMARK(BM_sqlite_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_unipar_save)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"option group load, CUniParTable / SQLite C API", "BM_unipar_load", "BM_sqlite_load", {}, 3.0}),
    bench_ratio({"option group save, CUniParTable / SQLite C API", "BM_unipar_save/real_time", "BM_sqlite_save/real_time", {}, 3.0, true}),
};

}  // namespace
