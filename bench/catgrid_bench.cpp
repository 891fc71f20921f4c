// Filling the catalogue dialogs' database grid (its headless cell store) from
// a table of 100,000 rows and six fields, against the SQLite C API stepping a
// prepared statement over the same file and reading every value once, the
// anchor. Before any timing the grid's cells are checked to hold the values
// the anchor reads; the program stops when they do not. Goal: at most 3 times
// the anchor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_main.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "platform/files/paths.h"
#include "platform/gridkit/db/adogrid.h"
#include "platform/libraries/dynlib.h"

namespace {

// Both benchmarks share one BenchDb, built on the first call of BenchDb::get(). It makes the table
// through the database library, fills it through a second, direct SQLite connection and compares
// the grid with the anchor. The timed loops then only read: BM_sqlite_read through raw,
// BM_grid_fill through db and the factories in make. When the set-up fails db stays null, and each
// benchmark skips with an error instead of giving a time.
constexpr int kRows = 100000;
constexpr const char* kQuery = "SELECT ID, Name, Qty, Price, Code, Flag FROM T";

using Row = std::tuple<int, std::string, int, double, std::string, int>;

// The set-up has no error value of its own: a null db is the sign of failure, so the steps that
// can fail return early or reset it. lib is declared before db and is therefore destroyed after
// it.
struct BenchDb {
  std::string folder, path;
  plat::DynLib lib;
  plat::Owned<CADODataBase> db;
  gridkit::db::AdoGridFactories make;
  sqlite3* raw = nullptr;

  static BenchDb& get() {
    static BenchDb instance;
    return instance;
  }

  BenchDb() {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array. If it fails, folder stays empty and the destructor deletes nothing.
    char pattern[] = "/tmp/catgrid_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    path = folder + "/catalogue.db";
    // SQLite takes a file of no length as an empty database, so both connections can open this
    // one.
    std::fclose(std::fopen(path.c_str(), "wb"));
    plat::set_program_folder(CATGRID_BENCH_PROGRAM_DIR);
    lib = plat::DynLib::load("Dabrix.dll");
    auto new_db = lib.function<NewADO_DatabaseFn>("NewADO_Database");
    make.recordset = lib.function<NewADO_RecordsetFn>("NewADO_Recordset");
    make.catalog = {lib.function<NewADOX_CatalogFn>("NewADOX_Catalog"), lib.function<NewADOX_TableSFn>("NewADOX_TableS"),
                    lib.function<NewADOX_ColumnSFn>("NewADOX_ColumnS")};
    if (!new_db || !make.recordset) return;
    db.reset(new_db());
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
    // The table is created through the library and not through raw. ID is a COUNTER, so the fill
    // below leaves it out and it is numbered on insertion.
    if (!db->Open(connection.c_str(), "", "") ||
        !db->Execute("CREATE TABLE T (ID COUNTER PRIMARY KEY, Name TEXT(30), Qty LONG, Price DOUBLE, Code TEXT(10), "
                     "Flag LONG)")) {
      db.reset();
      return;
    }
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // The recursive query counts i from 1 to kRows and makes one row of each. For i = 100 that is
    // 'Article 100', 100, 25.0, 'C3' and 0. Multiples of 0.25 are exact in binary, so prices can
    // be compared with ==.
    const std::string fill = "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
                             std::to_string(kRows) +
                             ") INSERT INTO T (Name, Qty, Price, Code, Flag) SELECT 'Article ' || i, i % 1000, "
                             "i * 0.25, 'C' || (i % 97), i % 2 FROM k";
    if (sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) db.reset();
    if (db) check_same_values();
  }

  // The tuple copies both texts, because SQLite's pointers last only until the next step. The fill
  // leaves no NULL in Name or Code, which building a string from a plain pointer requires.
  std::vector<Row> anchor_rows() const {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, kQuery, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        sqlite3_column_int(st, 2), sqlite3_column_double(st, 3),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_int(st, 5));
    sqlite3_finalize(st);
    return rows;
  }

  // A missing or non-numeric cell gives -1. The fill makes no negative number, so such a cell
  // always counts as different.
  static double number(gridkit::CGridCtrl& grid, int row, int col) {
    auto* cell = dynamic_cast<gridkit::CGridCellNumeric*>(grid.GetCell(row, col));
    return cell ? cell->GetNumber() : -1;
  }

  // The grid's cells and the anchor's values must agree before the times mean anything.
  void check_same_values() const {
    const std::vector<Row> anchor = anchor_rows();
    bench_require(anchor.size() == static_cast<std::size_t>(kRows), "the SQLite C API's row count");
    gridkit::db::CAdoGridCtrl grid(make);
    bench_require(grid.OpenQuery(db.get(), kQuery) == 1, "the grid's opening");
    // Beside the records there are the caption row 0 and the new record's row at the end: 100,002
    // rows.
    bench_require(grid.GetRowCount() == kRows + 2, "the grid's row count");
    // Grid rows and columns are one ahead of the anchor: row 1 is compared with anchor[0], and
    // column 1 with tuple field 0.
    for (int r = 1; r <= kRows; ++r) {
      const Row& a = anchor[static_cast<std::size_t>(r - 1)];
      const bool same = number(grid, r, 1) == std::get<0>(a) && grid.GetItemText(r, 2) == std::get<1>(a) &&
                        number(grid, r, 3) == std::get<2>(a) && number(grid, r, 4) == std::get<3>(a) &&
                        grid.GetItemText(r, 5) == std::get<4>(a) && number(grid, r, 6) == std::get<5>(a);
      if (!same) bench_differ("row " + std::to_string(r) + " of the grid and of the SQLite C API");
    }
  }

  // Both connections are closed before their file is deleted. sqlite3_close accepts the null left
  // by an early return.
  ~BenchDb() {
    db.reset();
    sqlite3_close(raw);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// The anchor: the statement prepared and stepped, each value read once.
void BM_sqlite_read(benchmark::State& state) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(b.raw, kQuery, -1, &st, nullptr);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      int id = sqlite3_column_int(st, 0);
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
      int qty = sqlite3_column_int(st, 2);
      double price = sqlite3_column_double(st, 3);
      std::string code(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, 4)));
      int flag = sqlite3_column_int(st, 5);
      // Without these calls the compiler could drop reads whose values nothing uses.
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(qty);
      benchmark::DoNotOptimize(price);
      benchmark::DoNotOptimize(code);
      benchmark::DoNotOptimize(flag);
      ++rows;
    }
    sqlite3_finalize(st);
    // A step that fails ends the loop just as the last row does; the count tells the two apart.
    if (rows != kRows) return state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The grid opened on the statement: descriptions, captions, every row's
// cells, the new record's row and the column widths.
void BM_grid_fill(benchmark::State& state) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  for (auto _ : state) {
    // The grid is made and destroyed inside the loop, so both are part of the measured time.
    gridkit::db::CAdoGridCtrl grid(b.make);
    if (grid.OpenQuery(b.db.get(), kQuery) != 1 || grid.GetRowCount() != kRows + 2)
      return state.SkipWithError("the grid did not fill");
    benchmark::DoNotOptimize(grid.GetItemText(kRows, 2));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_sqlite_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grid_fill)->Unit(benchmark::kMillisecond);

// The names must match the functions registered above. The call runs as the constant is
// initialised, before main.
const bool ratio = bench_ratio({"catalogue grid filled / SQLite C API read", "BM_grid_fill", "BM_sqlite_read", {}, 3.0});

}  // namespace
