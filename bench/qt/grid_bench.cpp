// Filling the workbench's recordset grid (the headless cell store) from a
// table of 100,000 rows and six fields, against Qt's QSqlQueryModel over the
// same file fetching every row and reading every value once, the anchor.
// Goal: at most twice the anchor. Both sides are checked to have read the
// same number of values and the same last row.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_main.h"
#include "dabrix/CADOXCatalog.h"
#include "platform/files/paths.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"

namespace {

// Reads one generated table through two readers and times each complete pass, from opening the
// database to closing it. database_file creates the file on its first call and returns the same
// path afterwards. fill_grid and fill_model each return a Read, and check_once compares the two.
// Both benchmarks call check_once first, so the file is created and checked before either timed
// loop begins.
constexpr int kRows = 100000;

const std::string& database_file() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "grid_bench.mdb").string();
    // A file left by an earlier run would already hold the table Big, so it goes before the
    // database is created.
    std::filesystem::remove(file);
    plat::set_program_folder(GRID_BENCH_PROGRAM_DIR);
    if (tesmar::BindAdoLibrary() != 1) bench_differ("the database library does not bind");
    const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
    CADOXCatalog* catalog = tesmar::ado().NewADOX_Catalog();
    catalog->CreateDatabase(conn.c_str());
    catalog->Destroy(1);
    CADODataBase* db = tesmar::ado().NewADO_Database();
    db->Open(conn.c_str(), "", "");
    db->Execute("CREATE TABLE Big (ID LONG PRIMARY KEY, Name TEXT(20), Qty LONG, Price DOUBLE, Note TEXT(30), "
                "Weight DOUBLE)");
    db->Close();
    db->Destroy(1);
    // The rows go in through SQLite itself: a hundred thousand statements
    // through the library would only slow the set-up.
    sqlite3* s = nullptr;
    sqlite3_open(file.c_str(), &s);
    // One transaction holds all the inserts; otherwise SQLite would commit each row separately,
    // which is far slower.
    sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(s, "INSERT INTO Big VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 1; i <= kRows; ++i) {
      const std::string name = "item " + std::to_string(i);
      sqlite3_bind_int(insert, 1, i);
      // name dies at the end of each pass, so SQLite must take its own copy; the literals bound to
      // the fifth field live on and need none. Row 100 becomes "item 100", 3, 25.0, "note", 12.5.
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, i % 97);
      sqlite3_bind_double(insert, 4, i * 0.25);
      sqlite3_bind_text(insert, 5, i % 3 ? "note" : "other note", -1, SQLITE_STATIC);
      sqlite3_bind_double(insert, 6, i / 8.0);
      sqlite3_step(insert);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while one
    // is outstanding.
    sqlite3_finalize(insert);
    sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    return file;
  }();
  return path;
}

// What each side read: the number of values and the last row's first field.
struct Read {
  long values = 0;
  std::string last_id;
};

Read fill_grid() {
  const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + database_file();
  CADODataBase* db = tesmar::ado().NewADO_Database();
  db->Open(conn.c_str(), "", "");
  Read read;
  {
    // The inner block ends the grid's life before the database it was opened on is closed and
    // destroyed.
    tesmar::CAdoGridCtrl grid;
    grid.LoadForeignKeys(db, nullptr);
    grid.Open(db, "SELECT * FROM Big");
    // Two of the grid's rows and one of its columns are not data: 100,002 rows by 7 columns count
    // as 100,000 * 6 = 600,000 values. The last record is therefore in the row before the final
    // one, and its first field in column 1.
    read.values = static_cast<long>(grid.GetRowCount() - 2) * (grid.GetColumnCount() - 1);
    read.last_id = grid.GetItemText(grid.GetRowCount() - 2, 1);
    benchmark::DoNotOptimize(grid.GetItemText(1, 2));
  }
  db->Close();
  db->Destroy(1);
  return read;
}

Read fill_model() {
  Read read;
  {
    // The block makes the model and the connection handle go out of scope before removeDatabase,
    // which Qt requires to be called with no user of the connection left.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(QString::fromStdString(database_file()));
    db.open();
    QSqlQueryModel model;
    model.setQuery("SELECT * FROM Big", db);
    while (model.canFetchMore()) model.fetchMore();
    // rowCount covers only the rows fetched so far, and SQLite does not report a result's size in
    // advance, so the count is complete only after the fetchMore loop.
    const int rows = model.rowCount(), cols = model.columnCount();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const QVariant v = model.data(model.index(r, c));
        benchmark::DoNotOptimize(v);
        ++read.values;
      }
    read.last_id = model.data(model.index(rows - 1, 0)).toString().toStdString();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench");
  return read;
}

QCoreApplication& app() {
  // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "grid_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication a(argc, argv);
  return a;
}

void check_once() {
  static const bool checked = [] {
    // The application object comes first because Qt needs it to load SQL drivers.
    app();
    const Read g = fill_grid(), m = fill_model();
    bench_require(g.values == m.values && g.values == 6L * kRows, "the number of values read");
    bench_require(g.last_id == m.last_id, "the last row");
    return true;
  }();
  (void)checked;
}

void BM_grid_fill(benchmark::State& state) {
  check_once();
  for (auto _ : state) benchmark::DoNotOptimize(fill_grid());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_grid_fill)->Unit(benchmark::kMillisecond);

void BM_qsqlquerymodel_fill(benchmark::State& state) {
  check_once();
  for (auto _ : state) benchmark::DoNotOptimize(fill_model());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_qsqlquerymodel_fill)->Unit(benchmark::kMillisecond);

const bool ratios[] = {
    bench_ratio({"recordset grid fill / QSqlQueryModel fetching and reading every value", "BM_grid_fill",
                 "BM_qsqlquerymodel_fill", {}, 2.0}),
};

}  // namespace
