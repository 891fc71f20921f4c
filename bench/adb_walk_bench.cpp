// A walk of 100,000 rows by the macro built-ins (adbmovenext, adbgetvalue of
// three fields, adbiseof, each a macro expression evaluated from its text)
// against the SQLite C API stepping the same query over the same file and
// reading each value (the text copied out). Goal: within 4 times the anchor.
// Before any timing both walks must read the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_main.h"
#include "bench/macro_interpreter.h"
#include "core/binding/dbbind.h"
#include "macro/adb_builtins.h"
#include "macro/eval.h"
#include "macro/run.h"
#include "macro/value.h"
#include "platform/files/paths.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kQuery = "SELECT ID, N, B FROM T";

// What a walk read: enough to tell two walks apart.
struct Totals {
  double ids = 0, bytes = 0, text_length = 0;
  long rows = 0;
  bool operator==(const Totals&) const = default;
};

class WalkDb {
 public:
  static WalkDb& get() {
    static WalkDb instance;
    return instance;
  }
  bool ready() const { return ready_; }
  sqlite3* raw() const { return raw_; }

  // The macro's walk: the recordset opened by adbopen, then per row three
  // adbgetvalue, adbmovenext and adbiseof, each expression from its text.
  Totals macro_walk() {
    Totals t;
    if (eval("rs=adbopen(db,q)") < 2) return t;
    while (value("adbiseof(rs)") == 0) {
      t.ids += value("adbgetvalue(rs,0)");
      t.text_length += value("len(adbgetvalue(rs,1))");
      t.bytes += value("adbgetvalue(rs,2)");
      value("adbmovenext(rs)");
      ++t.rows;
    }
    eval("adbclose(rs)");
    return t;
  }

  // The opening alone (the library reads the rows into the recordset).
  bool macro_open_close() { return eval("rs=adbopen(db,q)") >= 2 && eval("adbclose(rs)") == 0; }

  Totals anchor_walk() const {
    Totals t;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw_, kQuery, -1, &st, nullptr);
    std::string name;
    while (sqlite3_step(st) == SQLITE_ROW) {
      t.ids += sqlite3_column_int(st, 0);
      name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                  static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
      t.text_length += static_cast<double>(name.size());
      t.bytes += sqlite3_column_int(st, 2);
      benchmark::DoNotOptimize(name);
      ++t.rows;
    }
    sqlite3_finalize(st);
    return t;
  }

 private:
  WalkDb() {
    char pattern[] = "/tmp/adb_walk_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    const std::string path = folder_ + "/walk.db";
    plat::set_program_folder(ADB_BENCH_PROGRAM_DIR);
    if (!dbb_load_ado_library()) return;
    adb_builtins_set_handler();
    bench_interpreter_setup();
    mac_run.running |= MAC_RUNNING;
    // The file and its table through the library, the rows by SQLite.
    if (eval(("ok=adbcreatemdb(\"" + path + "\",1)").c_str()) != 1) return;
    if (eval(("db=adbcon(\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + "\")").c_str()) < 2) return;
    if (eval("ok=adbmodify(db,\"CREATE TABLE T (ID LONG, N TEXT(20), B BYTE)\")") != 1) return;
    if (sqlite3_open_v2(path.c_str(), &raw_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    const std::string fill = "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
                             std::to_string(kRows) + ") INSERT INTO T (ID, N, B) SELECT i, 'Row ' || i, i % 256 FROM k";
    if (sqlite3_exec(raw_, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
    eval((std::string("q=\"") + kQuery + "\"").c_str());
    const Totals anchor = anchor_walk();
    bench_require(anchor.rows == kRows, "the SQLite C API read " + std::to_string(anchor.rows) + " rows");
    bench_require(macro_walk() == anchor, "the rows of the macro walk and of the SQLite C API");
    ready_ = true;
  }
  ~WalkDb() {
    sqlite3_close(raw_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // An assignment or an expression of the macro language; its number (NaN when
  // it failed or gave none).
  static double eval(const char* text) {
    const char* eq = std::strchr(text, '=');
    const char* paren = std::strchr(text, '(');
    if (eq && (!paren || eq < paren) && eq[1] != '=') {
      const std::string name(text, eq);
      const MAC_REF var = mac_lookup_var(name.c_str(), 0, 0);
      mac_interp.pc = eq + 1;
      int form = 0;
      if (!var || !mac_eval(&form)) return std::nan("");
      const MAC_REF value = mac_pop();
      if (!mac_assign_raw(var, value)) return std::nan("");
      double x = 0;
      std::uint8_t tag = 0;
      std::int32_t size = 0;
      mac_peek(var, &tag, &size, nullptr, 0);
      return tag == MAC_NUMBER && mac_get_number(var, &x) ? x : 0;
    }
    return value(text);
  }
  // An expression alone (the walk's), without the look for an assignment.
  static double value(const char* text) {
    mac_interp.pc = text;
    int form = 0;
    double x = 0;
    if (!mac_eval(&form)) return std::nan("");
    return mac_get_number(mac_pop(), &x) ? x : std::nan("");
  }

  std::string folder_;
  sqlite3* raw_ = nullptr;
  bool ready_ = false;
};

void BM_sqlite_walk(benchmark::State& state) {
  WalkDb& db = WalkDb::get();
  if (!db.ready()) return state.SkipWithError("no database");
  for (auto _ : state) {
    const Totals t = db.anchor_walk();
    benchmark::DoNotOptimize(t);
    if (t.rows != kRows) return state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_macro_adb_walk(benchmark::State& state) {
  WalkDb& db = WalkDb::get();
  if (!db.ready()) return state.SkipWithError("no database");
  for (auto _ : state) {
    const Totals t = db.macro_walk();
    benchmark::DoNotOptimize(t);
    if (t.rows != kRows) return state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// For reference: what the recordset's opening costs of the walk.
void BM_macro_adb_open(benchmark::State& state) {
  WalkDb& db = WalkDb::get();
  if (!db.ready()) return state.SkipWithError("no database");
  for (auto _ : state)
    if (!db.macro_open_close()) return state.SkipWithError("open failed");
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_sqlite_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_macro_adb_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_macro_adb_walk)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"macro walk (adbmovenext, adbgetvalue) / SQLite C API", "BM_macro_adb_walk", "BM_sqlite_walk", {}, 4}),
    bench_ratio({"macro adbopen and adbclose alone / SQLite C API", "BM_macro_adb_open", "BM_sqlite_walk"}),
};

}  // namespace
