// Walking 100,000 rows through a Dabrix recordset (open, MoveNext, GetFieldValue
// of every field) against the same walk through the SQLite C API, the anchor,
// in the same run and on the same file; the anchor reads each value in the
// type the recordset hands it out in (the text as a BSTR). The recordset should
// cost at most 1.5 times the anchor. Before any timing both sides are checked
// to read the same rows; the program aborts when they do not.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bench/bench_main.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kQuery = "SELECT ID, N, B FROM T";

// The database file, made once: T (ID COUNTER, N TEXT(20), B BYTE) of kRows rows.
struct BenchDb {
  std::string folder;
  std::string path;
  plat::Owned<CADODataBase> db;
  NewADO_RecordsetDFn new_recordset = nullptr;
  sqlite3* raw = nullptr;

  static BenchDb& get() {
    static BenchDb instance;
    return instance;
  }

  BenchDb() {
    char pattern[] = "/tmp/dabrix_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    path = folder + "/bench.db";
    std::fclose(std::fopen(path.c_str(), "wb"));

    plat::set_program_folder(DABRIX_BENCH_PROGRAM_DIR);
    const plat::DynLib lib = plat::DynLib::load("Dabrix.dll");
    auto make = lib.function<NewADO_DatabaseFn>("NewADO_Database");
    new_recordset = lib.function<NewADO_RecordsetDFn>("NewADO_RecordsetD");
    if (!make || !new_recordset) return;
    db.reset(make());
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
    if (!db->Open(connection.c_str(), "", "") || !db->Execute("CREATE TABLE T (ID COUNTER, N TEXT(20), B BYTE)")) {
      db.reset();
      return;
    }
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::string fill = "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
                             std::to_string(kRows) + ") INSERT INTO T (N, B) SELECT 'Row ' || i, i % 256 FROM k";
    if (sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) db.reset();
    if (db) check_same_rows();
  }

  using Row = std::tuple<int, std::string, int>;  // ID, N as UTF-8, B

  // The query's rows through the SQLite C API.
  std::vector<Row> anchor_rows() const {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, kQuery, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        sqlite3_column_int(st, 2));
    sqlite3_finalize(st);
    return rows;
  }

  // The same rows as a recordset of the cursor type walks them, the fields read
  // by index; or by name, which must read the same.
  std::vector<Row> recordset_rows(int cursor_type, bool by_name) const {
    std::vector<Row> rows;
    plat::Owned<CADORecordset> rs(new_recordset(db.get()));
    if (cursor_type >= 0) rs->SetCursorType(cursor_type);
    if (!rs->Open(kQuery, 1)) return rows;
    for (; !rs->IsEof(); rs->MoveNext()) {
      int id = 0, byte = 0;
      plat::Variant name;
      if (by_name) {
        rs->GetFieldValue("ID", id);
        rs->GetFieldValue("N", name);
        rs->GetFieldValue("B", byte);
      } else {
        rs->GetFieldValue(0, id);
        rs->GetFieldValue(1, name);
        rs->GetFieldValue(2, byte);
      }
      rows.emplace_back(id, name.to_utf8().value, byte);
    }
    rs->Close();
    return rows;
  }

  // Both sides must give the same rows before their times mean anything.
  void check_same_rows() const {
    const std::vector<Row> anchor = anchor_rows();
    bench_require(anchor.size() == static_cast<std::size_t>(kRows),
                  "the SQLite C API read " + std::to_string(anchor.size()) + " rows, not " + std::to_string(kRows));
    for (const auto& [cursor, by_name] : {std::pair{0, false}, std::pair{3, false}, std::pair{-1, true}}) {
      const std::vector<Row> ours = recordset_rows(cursor, by_name);
      bench_require(ours == anchor, "the rows of the recordset (cursor type " + std::to_string(cursor) +
                                        (by_name ? ", fields by name" : "") + ") and of the SQLite C API");
    }
  }

  ~BenchDb() {
    db.reset();
    sqlite3_close(raw);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// The anchor: the statement prepared and stepped, each value read in the type
// the recordset hands it out in: the numbers as int, the text as a Variant
// holding a BSTR (UTF-16), made from the column's UTF-8 by the platform.
void BM_sqlite_walk(benchmark::State& state) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(b.raw, kQuery, -1, &st, nullptr);
    long rows = 0;
    plat::Variant name;
    while (sqlite3_step(st) == SQLITE_ROW) {
      int id = sqlite3_column_int(st, 0);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      name = plat::Variant::from_utf8(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
      int byte = sqlite3_column_int(st, 2);
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(byte);
      ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kRows) return state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same walk with the text left as the column's UTF-8 bytes (copied out):
// what reading the values costs before any conversion, for reference.
void BM_sqlite_walk_utf8(benchmark::State& state) {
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
      int byte = sqlite3_column_int(st, 2);
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(byte);
      ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kRows) return state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Opens the query, moves with MoveNext until EOF and reads the three fields by
// the keys given (indexes or names), as the programs walk a recordset.
template <class Key>
void walk_recordset(benchmark::State& state, int cursor_type, Key id_key, Key name_key, Key byte_key) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  plat::Owned<CADORecordset> rs(b.new_recordset(b.db.get()));
  if (cursor_type >= 0) rs->SetCursorType(cursor_type);
  for (auto _ : state) {
    if (!rs->Open(kQuery, 1)) return state.SkipWithError("open failed");
    long rows = 0;
    int id = 0, byte = 0;
    plat::Variant name;
    for (; !rs->IsEof(); rs->MoveNext()) {
      rs->GetFieldValue(id_key, id);
      rs->GetFieldValue(name_key, name);
      rs->GetFieldValue(byte_key, byte);
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(byte);
      ++rows;
    }
    rs->Close();
    if (rows != kRows) return state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_recordset_walk(benchmark::State& state) {
  walk_recordset(state, static_cast<int>(state.range(0)), 0, 1, 2);
}

// The same walk with the fields named, as much of the programs' code reads them.
void BM_recordset_walk_by_name(benchmark::State& state) { walk_recordset<const char*>(state, -1, "ID", "N", "B"); }

// The opening alone (the rows read into the recordset), to tell the cost of
// reading the rows from that of walking them.
void BM_recordset_open(benchmark::State& state) {
  BenchDb& b = BenchDb::get();
  if (!b.db) return state.SkipWithError("no database");
  plat::Owned<CADORecordset> rs(b.new_recordset(b.db.get()));
  for (auto _ : state) {
    if (!rs->Open(kQuery, 1)) return state.SkipWithError("open failed");
    rs->Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_sqlite_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_walk_utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recordset_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recordset_walk)->Arg(0)->Arg(3)->ArgName("cursor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recordset_walk_by_name)->Unit(benchmark::kMillisecond);


[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"recordset walk (cursor type 0) / SQLite C API", "BM_recordset_walk/cursor:0", "BM_sqlite_walk", {}, 1.5}),
    bench_ratio({"recordset walk (cursor type 3) / SQLite C API", "BM_recordset_walk/cursor:3", "BM_sqlite_walk", {}, 1.5}),
    bench_ratio({"recordset walk, fields by name / SQLite C API", "BM_recordset_walk_by_name", "BM_sqlite_walk"}),
    bench_ratio({"recordset open and close alone / SQLite C API", "BM_recordset_open", "BM_sqlite_walk"}),
    bench_ratio({"recordset walk (cursor type 3) / SQLite C API, text left as UTF-8", "BM_recordset_walk/cursor:3",
                 "BM_sqlite_walk_utf8"}),
};

}  // namespace
