// A record file opened on a 50,000-row database table with a filter through
// the table back end (every row read and the filter, a macro expression,
// evaluated on it) against the SQLite C API selecting the same rows with a
// WHERE clause on the same file. Goal: within 10 times the anchor. Before any
// timing both must give the same rows.
//
// Like for like: an open record file holds every field of the rows it shows,
// to be read in any order, so the anchor selects every column of the matching
// rows and keeps their values, as a user of the C API would to walk them
// back and forth.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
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

  // A kept row: every column of the table.
  struct Row {
    std::int64_t id, qty;
    std::string name;
    bool operator==(const Row&) const = default;
  };

  // The rows the filter keeps, through a record file on the table.
  std::vector<Row> through_record_file() {
    std::vector<Row> rows;
    RCD h{};
    RCD_CONNECTION c{path_.c_str(), 0};
    if (!rcd_open(&h, &c, "T", "QTY>7", 1)) return rows;
    std::int16_t fields[3] = {};
    rcd_field_index(&h, "ID", &fields[0]);
    rcd_field_index(&h, "QTY", &fields[1]);
    rcd_field_index(&h, "NAME", &fields[2]);
    for (int more = rcd_first(&h); more && !rcd_eof(&h); more = rcd_skip_fwd(&h)) {
      double id = 0, qty = 0;
      char name[256] = "";
      if (rcd_get(&h, fields[0], &id, 0) && rcd_get(&h, fields[1], &qty, 0) && rcd_get(&h, fields[2], name, 0))
        rows.push_back({static_cast<std::int64_t>(id), static_cast<std::int64_t>(qty), name});
    }
    rcd_close(&h);
    return rows;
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
  std::vector<Row> anchor() const {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw_, "SELECT ID, QTY, NAME FROM T WHERE QTY > 7", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                      std::string(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))});
    }
    sqlite3_finalize(st);
    return rows;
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
    const std::vector<Row> expected = anchor();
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
