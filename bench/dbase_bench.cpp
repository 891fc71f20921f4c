// A WHERE query over a folder of dBase tables through Dabrix (the recordset
// opened on the query and walked) against the same query through the SQLite C
// API on the same rows in an ordinary SQLite table, the anchor, in the same
// run. The dBase table holds 100,000 records; every value the query compares
// is decoded from the record's text, so the goal allows three times the anchor.
// Before any timing both sides are checked to find the same rows; the program
// aborts when they do not.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "core/records/dbf/dbf.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/numfmt.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kQuery = "SELECT ID, NAME FROM T WHERE QTY = 7 AND ID > 1000";
constexpr int kMatches = 387;  // rows with QTY 7 (every 256th from 7) above 1000

struct Bench {
  std::string folder;
  plat::Owned<CADODataBase> db;
  NewADO_RecordsetDFn new_recordset = nullptr;
  sqlite3* raw = nullptr;

  static Bench& get() {
    static Bench instance;
    return instance;
  }

  // T.DBF: ID N 8, NAME C 20, QTY N 5; and the same rows in an SQLite table.
  Bench() {
    char pattern[] = "/tmp/dbase_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    DBF_FIELD fields[3] = {};
    std::strcpy(fields[0].name, "ID");
    fields[0].type = 'N', fields[0].width = 8;
    std::strcpy(fields[1].name, "NAME");
    fields[1].type = 'C', fields[1].width = 20;
    std::strcpy(fields[2].name, "QTY");
    fields[2].type = 'N', fields[2].width = 5;
    static DBF_LAYOUT layout;
    std::vector<std::uint8_t> bytes(32 * 3 + 33);
    const std::uint8_t date[3] = {124, 1, 1};
    dbf_layout_build(fields, 3, 0, date, &layout, bytes.data());
    dbf_set_count(bytes.data(), kRows);
    std::vector<std::uint8_t> record(layout.record_length, ' ');
    for (int i = 1; i <= kRows; ++i) {
      dbf_put_number(&layout.fields[0], record.data(), i, true);
      dbf_put_text(&layout.fields[1], record.data(), plat::c_format("Row %d", i).c_str(), false, true);
      dbf_put_number(&layout.fields[2], record.data(), i % 256, true);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.push_back(DBF_END_MARK);
    FILE* f = std::fopen((folder + "/T.DBF").c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    sqlite3_open_v2((folder + "/anchor.db").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string fill =
        "CREATE TABLE T (ID DOUBLE, NAME TEXT, QTY DOUBLE); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
        "FROM k WHERE i < " + std::to_string(kRows) + ") INSERT INTO T SELECT i, 'Row ' || i, i % 256 FROM k";
    if (sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return;

    plat::set_program_folder(DABRIX_BENCH_PROGRAM_DIR);
    const plat::DynLib lib = plat::DynLib::load("Dabrix.dll");
    auto make = lib.function<NewADO_DatabaseFn>("NewADO_Database");
    new_recordset = lib.function<NewADO_RecordsetDFn>("NewADO_RecordsetD");
    if (!make || !new_recordset) return;
    db.reset(make());
    const std::string connection =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + ";Extended Properties=dBase IV;";
    if (!db->Open(connection.c_str(), "", "")) db.reset();
    if (db) check_same_rows();
  }

  using Row = std::pair<double, std::string>;  // ID, NAME as UTF-8

  // Both sides must find the same rows before their times mean anything.
  void check_same_rows() const {
    std::vector<Row> anchor, ours;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, kQuery, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      anchor.emplace_back(sqlite3_column_double(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    plat::Owned<CADORecordset> rs(new_recordset(db.get()));
    if (rs->Open(kQuery, 1)) {
      for (; !rs->IsEof(); rs->MoveNext()) {
        double id = 0;
        plat::Variant name;
        rs->GetFieldValue(0, id);
        rs->GetFieldValue(1, name);
        ours.emplace_back(id, name.to_utf8().value);
      }
      rs->Close();
    }
    bench_require(anchor.size() == static_cast<std::size_t>(kMatches) && ours == anchor,
                  "the dBase folder found " + std::to_string(ours.size()) + " rows, the SQLite C API " +
                      std::to_string(anchor.size()) + " (" + std::to_string(kMatches) + " wanted)");
  }

  ~Bench() {
    db.reset();
    sqlite3_close(raw);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

void BM_sqlite_where(benchmark::State& state) {
  Bench& b = Bench::get();
  if (!b.db) return state.SkipWithError("no database");
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(b.raw, kQuery, -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const double id = sqlite3_column_double(st, 0);
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(name);
      ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kMatches) return state.SkipWithError("rows missing");
  }
}

void BM_dbase_where(benchmark::State& state) {
  Bench& b = Bench::get();
  if (!b.db) return state.SkipWithError("no database");
  plat::Owned<CADORecordset> rs(b.new_recordset(b.db.get()));
  for (auto _ : state) {
    if (!rs->Open(kQuery, 1)) return state.SkipWithError("open failed");
    int rows = 0;
    double id = 0;
    plat::Variant name;
    for (; !rs->IsEof(); rs->MoveNext()) {
      rs->GetFieldValue(0, id);
      rs->GetFieldValue(1, name);
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(name);
      ++rows;
    }
    rs->Close();
    if (rows != kMatches) return state.SkipWithError("rows missing");
  }
}

BENCHMARK(BM_sqlite_where)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dbase_where)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"WHERE over a 100,000-record dBase table through Dabrix / SQLite C API on an SQLite table",
                 "BM_dbase_where", "BM_sqlite_where", {}, 3.0}),
};

}  // namespace
