// A record file opened on a 50,000-row database table with a filter through
// the table back end (every row read and the filter, a macro expression,
// evaluated on it) against the SQLite C API selecting the same rows with a
// WHERE clause on the same file. Goal: within 10 times the anchor. Before any
// timing both must give the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/macro_interpreter.h"
#include "core/binding/dbbind.h"
#include "core/records/rcd.h"
#include "furniture/catalogue/rcd_tables.h"
#include "platform/files/paths.h"

namespace {

constexpr int kRows = 50000;

class TableDb {
 public:
  static TableDb& get() {
    static TableDb instance;
    return instance;
  }
  bool ready() const { return ready_; }

  // The IDs of the rows the filter keeps, through a record file on the table.
  std::vector<int> through_record_file() {
    std::vector<int> ids;
    RCD h{};
    RCD_CONNECTION c{path_.c_str(), 0};
    if (!rcd_open(&h, &c, "T", "QTY>7", 1)) return ids;
    std::int16_t field = 0;
    rcd_field_index(&h, "ID", &field);
    for (int more = rcd_first(&h); more && !rcd_eof(&h); more = rcd_skip_fwd(&h)) {
      double id = 0;
      if (rcd_get(&h, field, &id, 0)) ids.push_back(static_cast<int>(id));
    }
    rcd_close(&h);
    return ids;
  }
  // The opening alone, which reads every row and keeps the matching ones.
  std::int32_t open_filtered() {
    RCD h{};
    RCD_CONNECTION c{path_.c_str(), 0};
    if (!rcd_open(&h, &c, "T", "QTY>7", 1)) return -1;
    const std::int32_t n = rcd_count(&h);
    rcd_close(&h);
    return n;
  }
  std::vector<int> anchor() const {
    std::vector<int> ids;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw_, "SELECT ID FROM T WHERE QTY > 7", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    return ids;
  }

 private:
  TableDb() {
    char pattern[] = "/tmp/rcd_tables_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    path_ = folder_ + "/tables.mdb";
    plat::set_program_folder(RCD_BENCH_PROGRAM_DIR);
    if (!dbb_load_ado_library()) return;
    bench_interpreter_setup();
    rcd_tables_install();
    if (sqlite3_open(path_.c_str(), &raw_) != SQLITE_OK) return;
    const std::string fill =
        "CREATE TABLE T (ID INTEGER, QTY INTEGER, NAME VARCHAR(20));"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
        std::to_string(kRows) + ") INSERT INTO T SELECT i, i % 10, 'Row ' || i FROM k";
    if (sqlite3_exec(raw_, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
    const std::vector<int> expected = anchor();
    bench_require(expected.size() == kRows / 5, "the SQLite C API selected " + std::to_string(expected.size()) + " rows");
    bench_require(through_record_file() == expected, "the rows of the record file and of the SQLite C API");
    ready_ = true;
  }
  ~TableDb() {
    sqlite3_close(raw_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::string folder_, path_;
  sqlite3* raw_ = nullptr;
  bool ready_ = false;
};

void BM_sqlite_where(benchmark::State& state) {
  TableDb& db = TableDb::get();
  if (!db.ready()) return state.SkipWithError("no database");
  for (auto _ : state) benchmark::DoNotOptimize(db.anchor());
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_record_file_filter(benchmark::State& state) {
  TableDb& db = TableDb::get();
  if (!db.ready()) return state.SkipWithError("no database");
  for (auto _ : state)
    if (db.open_filtered() != kRows / 5) return state.SkipWithError("rows missing");
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_sqlite_where)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_record_file_filter)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"record file on a table with a filter / SQLite WHERE", "BM_record_file_filter", "BM_sqlite_where", {},
                 10}),
};

}  // namespace
