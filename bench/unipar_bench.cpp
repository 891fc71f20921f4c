// Loading a parameter table of 10,000 numeric rows through CUniParTable (a
// bound select through the database library, each row read into a keyed
// parameter record) against the same rows read through the SQLite C API into
// the same records, the anchor, in the same run and on the same file. The
// table's load should cost at most 3 times the anchor.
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
#include "platform/files/paths.h"

namespace {

constexpr int kRows = 10000;
constexpr int kKey1 = 7;

// The database, made once: Num (Key0 .. ParValue) with kRows rows of Key1 7
// and as many of Key1 8, which the selection leaves out.
struct BenchDb {
  std::string folder;
  plat::Owned<CADODataBase> db;
  sqlite3* raw = nullptr;

  static BenchDb& get() {
    static BenchDb instance;
    return instance;
  }

  BenchDb() {
    char pattern[] = "/tmp/p13_unipar_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    const std::string path = folder + "/bench.mdb";
    std::fclose(std::fopen(path.c_str(), "wb"));
    text_init_tables();
    plat::set_program_folder(UNIPAR_BENCH_PROGRAM_DIR);
    if (!dbb_load_ado_library() || !dbb.NewADO_Database) return;
    db.reset(dbb.NewADO_Database());
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
    if (!db->Open(connection.c_str(), "", "") ||
        !db->Execute("CREATE TABLE Num (Key0 TEXT(38), Key1 LONG, Key2 LONG, Key3 LONG, ParCode LONG, ParValue DOUBLE)")) {
      db.reset();
      return;
    }
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::string fill = "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
                             std::to_string(2 * kRows) +
                             ") INSERT INTO Num (Key1, Key2, Key3, ParCode, ParValue) "
                             "SELECT 7 + (i - 1) % 2, i % 5, i % 13, i, i * 0.25 FROM k";
    if (sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) db.reset();
  }

  ~BenchDb() {
    db.reset();
    sqlite3_close(raw);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// The anchor: the same select prepared, bound and stepped, each row read into a record.
void sqlite_load(const BenchDb& b, std::vector<_NumUniPar>& list) {
  list.clear();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(b.raw, "SELECT * FROM Num WHERE Key1 = ?", -1, &st, nullptr);
  sqlite3_bind_int(st, 1, kKey1);
  while (sqlite3_step(st) == SQLITE_ROW) {
    _NumUniPar r;
    unipar_num_init(&r, sqlite3_column_int(st, 1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
                    sqlite3_column_int(st, 4), sqlite3_column_double(st, 5));
    list.push_back(r);
  }
  sqlite3_finalize(st);
}

// Both loads must give the same records in the same order.
void check(BenchDb& b) {
  static const bool checked = [&b] {
    std::vector<_NumUniPar> anchor;
    sqlite_load(b, anchor);
    CUniParTable table(0, b.db.get(), "Num", nullptr, nullptr);
    table.key1 = kKey1;
    bool same = table.Load() && anchor.size() == kRows && table.num_list.GetSize() == kRows;
    for (int i = 0; same && i < kRows; ++i) {
      const _NumUniPar &x = anchor[static_cast<std::size_t>(i)], &y = table.num_list[i];
      same = x.Key1 == y.Key1 && x.Key2 == y.Key2 && x.Key3 == y.Key3 && x.ParCode == y.ParCode && x.Value == y.Value;
    }
    bench_require(same, "the loaded parameter records");
    return true;
  }();
  (void)checked;
}

void BM_sqlite_load(benchmark::State& state) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  check(b);
  std::vector<_NumUniPar> list;
  for (auto _ : state) {
    sqlite_load(b, list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_unipar_load(benchmark::State& state) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  check(b);
  CUniParTable table(0, b.db.get(), "Num", nullptr, nullptr);
  table.key1 = kKey1;
  for (auto _ : state) {
    if (!table.Load()) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(table.num_list.GetData());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_sqlite_load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unipar_load)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"parameter table load of 10,000 rows / SQLite C API", "BM_unipar_load", "BM_sqlite_load", {}, 3}),
};

}  // namespace
