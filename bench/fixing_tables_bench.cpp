// The fixing tables: 2,000 fixing elements, 500 holes and 200 orders loaded
// from a folder of dBase tables through the database library
// (LoadFixingTables: the table checks, the connection and the three joined
// statements) against the same statements run with the SQLite C API on an
// in-memory copy of the same rows, filling the same records (the anchor;
// goal within 3 times). Both sides' arrays are compared equal first.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/model/dbf_out.h"
#include "furniture/panels/fixing_tables.h"
#include "platform/files/paths.h"

namespace {

// Setup writes each row twice through TwinTable, once to a dBase file and once to an in-memory
// SQLite table, then points the global catalogue at the folder. LoadFixingTables reads the files
// and sqlite_load runs the same joins on the copy, both ending in a FixingTables. check_loads
// compares the two once before either benchmark enters its loop. The row formulas give every sort
// an unambiguous order and every join a known row count, which the comparison by position depends
// on.
constexpr int kFixes = 2000, kHoles = 500, kOrders = 200, kPerKind = 5, kMaterials = 100;

// One table written twice: as a dBase file in the folder and into the SQLite copy.
class TwinTable {
 public:
  // Makes the dBase file, then derives both SQL statements from the same field list: PTS_Benc
  // gives "CREATE TABLE PTS_Benc(PARID REAL, VALUE REAL, TVALUE TEXT)" and "INSERT INTO PTS_Benc
  // VALUES(?, ?, ?)". Any field type other than 'C' becomes REAL.
  TwinTable(const std::string& folder, sqlite3* db, const std::string& name, std::vector<DbfOutField> fields)
      : path_(folder + name + ".dbf"), db_(db), fields_(std::move(fields)) {
    if (dbf_out_create(&t_, path_.c_str(), fields_.data(), int(fields_.size())) != 1)
      bench_differ(name + " could not be made");
    std::string sql = "CREATE TABLE " + name + "(", marks;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      sql += std::string(i ? ", " : "") + fields_[i].name + (fields_[i].type == 'C' ? " TEXT" : " REAL");
      marks += i ? ", ?" : "?";
    }
    // The table has to exist before the insert is prepared, since SQLite resolves the table name
    // at that point.
    sqlite3_exec(db_, (sql + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, ("INSERT INTO " + name + " VALUES(" + marks + ")").c_str(), -1, &insert_, nullptr);
  }
  // Finishing the dBase file is left to the destructor, so a table must go out of scope before
  // anything loads the folder.
  ~TwinTable() {
    dbf_out_finish(&t_, path_.c_str(), true);
    sqlite3_finalize(insert_);
  }
  // Values in field order: texts for 'C' fields, numbers for the others.
  void row(const std::vector<std::string>& values) {
    // The record is blanked first so that nothing stays from the row before. Number fields go
    // through std::stod, which throws on an empty text, so only 'C' fields may be given "".
    rcd_blank(&t_);
    const DbfOutRow r{&t_};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].type == 'C') {
        r.text(fields_[i].name, values[i]);
        // SQLite counts parameters from 1, hence the + 1. SQLITE_TRANSIENT makes it take its own
        // copy of the text.
        sqlite3_bind_text(insert_, int(i) + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
      } else {
        r.number(fields_[i].name, std::stod(values[i]));
        sqlite3_bind_double(insert_, int(i) + 1, std::stod(values[i]));
      }
    }
    if (!rcd_update(&t_)) bench_differ("a row was not written");
    sqlite3_step(insert_);
    // The statement must be reset before the next row can bind new values to it.
    sqlite3_reset(insert_);
  }

 private:
  std::string path_;
  sqlite3* db_;
  std::vector<DbfOutField> fields_;
  RCD t_{};
  sqlite3_stmt* insert_ = nullptr;
};

// Two decimals, as the fields with 2 decimals store them. Both sides thus start from the same
// rounded text, which lets same() compare numbers exactly.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

struct Setup {
  std::string folder;
  sqlite3* copy = nullptr;
  R3_LL catalogue;

  // An empty folder means that nothing is set up yet. make fills it in first, so later calls
  // return the same instance at once.
  static Setup& get() {
    static Setup s;
    if (s.folder.empty()) s.make();
    return s;
  }

  void make() {
    // The process id keeps runs at the same time apart, and remove_all clears what an earlier
    // process with the same id may have left.
    folder = std::filesystem::temp_directory_path().string() + "/fixing_tables_bench_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    text_init_tables();
    if (!txt_lang_load((std::string(FIXING_BENCH_PROGRAM_DIR) + "OrdelRu.so").c_str()))
      bench_differ("the language library did not load");
    plat::set_program_folder(FIXING_BENCH_PROGRAM_DIR);
    if (dbb_load_ado_library() != 1) bench_differ("the database library did not load");
    msg_state.msg_mute = 1;
    sqlite3_open(":memory:", &copy);
    // One transaction spans all the inserts, so SQLite does not commit row by row.
    sqlite3_exec(copy, "BEGIN", nullptr, nullptr, nullptr);
    {
      TwinTable fix(folder, copy, "HLFIX",
                    {{"HFID", 'N', 8, 0},
                     {"HFNAME", 'C', 20, 0},
                     {"HFIDH", 'N', 8, 0},
                     {"HFX", 'N', 10, 2},
                     {"HFY", 'N', 10, 2},
                     {"HFZ", 'N', 10, 2},
                     {"HFB", 'N', 8, 0},
                     {"HFC", 'N', 8, 0},
                     {"HFD", 'N', 8, 0},
                     {"HFE", 'N', 8, 0}});
      // Five rows share each HFID: i = 0 to 4 give 1, and i = 1999 gives 400. HFIDH steps by 7
      // around 500 (1, 8, 15, ...), so the five rows of a kind name different holes and the order
      // by HFID, HFIDH has no ties.
      for (int i = 0; i < kFixes; ++i)
        fix.row({std::to_string(1 + i / kPerKind), "", std::to_string(1 + (i * 7) % kHoles), num(i % 32),
                 num(i % 3 * 0.5), num(9.5), std::to_string(1 + i % kOrders), "0", "0", std::to_string(i % 2)});
      TwinTable names(folder, copy, "PTS_Benc", {{"PARID", 'N', 8, 0}, {"VALUE", 'N', 8, 0}, {"TVALUE", 'C', 40, 0}});
      // Each kind has two names, under -19 and -4. The loader's statement must pick -19 alone;
      // without that condition the join would give 4,000 rows instead of 2,000.
      for (int k = 1; k <= kFixes / kPerKind; ++k) {
        names.row({"-19", std::to_string(k), "Fixing " + std::to_string(k)});
        names.row({"-4", std::to_string(k), "Other " + std::to_string(k)});
      }
      TwinTable holes(folder, copy, "HLHOLE",
                      {{"HLID", 'N', 8, 0},
                       {"HLNAME", 'C', 20, 0},
                       {"HLD1", 'N', 10, 2},
                       {"HLH1", 'N', 10, 2},
                       {"HLD2", 'N', 10, 2},
                       {"HLH2", 'N', 10, 2},
                       {"HLKY", 'N', 10, 2},
                       {"HLY", 'N', 10, 2},
                       {"HLKZ", 'N', 10, 2},
                       {"HLZ", 'N', 10, 2},
                       {"HLALF", 'N', 10, 2},
                       {"HLFIX", 'N', 8, 0}});
      // Written from 500 down to 1, so that the order by HLID has something to sort. Every third
      // hole names a material from 1 to 200, but only 1 to 100 exist: hole 3 asks for 4 and finds
      // it, hole 150 asks for 151 and gets empty texts from the outer join.
      for (int i = kHoles; i >= 1; --i)
        holes.row({std::to_string(i), "", num(5 + i % 10), num(12), num(0), num(0), num(0.5), num(0), num(0),
                   num(-i % 20), num(i % 4 * 90), std::to_string(i % 3 ? 0 : 1 + i % (2 * kMaterials))});
      TwinTable prices(folder, copy, "PTM_Benc", {{"COD", 'N', 8, 0}, {"MATNAME", 'C', 40, 0}, {"S3", 'C', 40, 0}});
      // Each code occurs once, so the join cannot multiply the holes.
      for (int c = 1; c <= kMaterials; ++c) prices.row({std::to_string(c), "Material " + std::to_string(c), "m.j7"});
      TwinTable orders(folder, copy, "HLORDER",
                       {{"HOID", 'N', 8, 0},
                        {"HONAME", 'C', 20, 0},
                        {"HOTYPE", 'N', 4, 0},
                        {"HOLLEFT", 'N', 10, 2},
                        {"HOLRIGHT", 'N', 10, 2},
                        {"HOLSTEP", 'N', 10, 2},
                        {"HONUMB", 'N', 10, 2},
                        {"HOMARG", 'N', 6, 0},
                        {"HOTABLE", 'C', 20, 0}});
      // Ids start at 1, so the condition HOID <> 0 keeps all 200 orders. HOTYPE alternates between
      // 4 and 1.
      for (int i = 1; i <= kOrders; ++i)
        orders.row({std::to_string(i), "", std::to_string(1 + i % 2 * 3), num(40), num(40), num(32), num(4 + i % 6),
                    std::to_string(i % 3 * 10), ""});
    }
    // The block above has closed by now, so the TwinTable destructors have finished the files and
    // finalized the inserts.
    sqlite3_exec(copy, "COMMIT", nullptr, nullptr, nullptr);
    catalogue.text3 = folder + "Bench.ptl";
    catalogue.base_name = "Bench";  // cut to "Benc"
    // The global points into the static Setup, so the catalogue stays valid for the rest of the
    // run. Its shortened base name matches the endings of PTS_Benc and PTM_Benc.
    catmem_catalogue = &catalogue;
  }
};

// The anchor's statements: those of the loader, on the copy.
const char* const kFixSql =
    "select h.HFID, s.Tvalue, h.HFIDH, h.HFX, h.HFY, h.HFZ, h.HFB, h.HFC, h.HFD, h.HFE from HLFIX h inner join "
    "PTS_Benc s on h.HFID = s.Value where s.PARID = -19 order by h.HFID, h.HFIDH";
// sqlite_load reads columns by position, so a change to a select list must be matched in its
// lambda.
const char* const kOrderSql =
    "select HOID, HOType, HOLLeft, HOLRight, HOLStep, HONumb, HOMarg, HOTable from HLORDER where HOID <> 0 order by "
    "HOID";
// The outer join keeps holes whose HLFIX has no price row; an inner join would lose them and the
// count of 500 would fail.
const char* const kHoleSql =
    "select h.HLID, h.HLD1, h.HLH1, h.HLD2, h.HLH2, h.HLKY, h.HLY, h.HLKZ, h.HLZ, h.HLALF, h.HLFix, p.MatName, p.S3 "
    "from HLHOLE h left outer join PTM_Benc p on h.HLFIX = p.COD where HLID <> 0 order by h.HLID";

// NULL, as the outer join gives for a missing material, becomes an empty string. The text is
// copied because SQLite's pointer does not outlive the next step.
std::string text(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_text(st, i) : nullptr;
  return t ? reinterpret_cast<const char*>(t) : std::string();
}

// Appends an empty record per row and lets read fill it in place. The pointer holds only during
// that call, as the vector may move when it grows. If the prepare fails, st stays null, no rows
// come out, and the counts in check_loads do not match.
template <class Row, class Read>
void sqlite_rows(sqlite3* db, const char* sql, std::vector<Row>* out, Read read) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) read(st, &out->emplace_back());
  sqlite3_finalize(st);
}

// Whole numbers were stored in REAL columns, so sqlite3_column_int turns 7.0 back into 7.
FixingTables sqlite_load(sqlite3* db) {
  FixingTables t;
  sqlite_rows(db, kFixSql, &t.fixes, [](sqlite3_stmt* st, OBFIX_FIX* f) {
    f->HFID = sqlite3_column_int(st, 0), f->name = text(st, 1), f->HFIDH = sqlite3_column_int(st, 2);
    f->HFX = sqlite3_column_double(st, 3), f->HFY = sqlite3_column_double(st, 4), f->HFZ = sqlite3_column_double(st, 5);
    f->HFB = sqlite3_column_int(st, 6), f->HFC = sqlite3_column_int(st, 7), f->HFD = sqlite3_column_int(st, 8);
    f->HFE = sqlite3_column_int(st, 9);
  });
  sqlite_rows(db, kOrderSql, &t.orders, [](sqlite3_stmt* st, OBFIX_ORDER* o) {
    o->HOID = sqlite3_column_int(st, 0), o->HOType = sqlite3_column_int(st, 1);
    o->HOLLeft = sqlite3_column_double(st, 2), o->HOLRight = sqlite3_column_double(st, 3);
    o->HOLStep = sqlite3_column_double(st, 4), o->HONumb = sqlite3_column_double(st, 5);
    o->HOMarg = sqlite3_column_int(st, 6), o->HOTable = text(st, 7);
  });
  sqlite_rows(db, kHoleSql, &t.holes, [](sqlite3_stmt* st, OBFIX_HOLE* h) {
    h->HLID = sqlite3_column_int(st, 0);
    // Lists the nine real fields in the order of the select, so column 1 + k belongs to entry k:
    // HLD1 is column 1 and HLAlf column 9.
    double* const reals[] = {&h->HLD1, &h->HLH1, &h->HLD2, &h->HLH2, &h->HLKY, &h->HLY, &h->HLKZ, &h->HLZ, &h->HLAlf};
    for (int k = 0; k < 9; ++k) *reals[k] = sqlite3_column_double(st, 1 + k);
    h->HLFix = sqlite3_column_int(st, 10), h->material_name = text(st, 11), h->model_file = text(st, 12);
  });
  return t;
}

// Sizes are compared first, since the loops index b by a's length. Rows are matched by position,
// which works because both sides sort by the same keys.
bool same(const FixingTables& a, const FixingTables& b) {
  if (a.fixes.size() != b.fixes.size() || a.holes.size() != b.holes.size() || a.orders.size() != b.orders.size())
    return false;
  for (std::size_t i = 0; i < a.fixes.size(); ++i) {
    const OBFIX_FIX &x = a.fixes[i], &y = b.fixes[i];
    if (x.HFID != y.HFID || x.name != y.name || x.HFIDH != y.HFIDH || x.HFX != y.HFX || x.HFY != y.HFY ||
        x.HFZ != y.HFZ || x.HFB != y.HFB || x.HFE != y.HFE)
      return false;
  }
  for (std::size_t i = 0; i < a.holes.size(); ++i) {
    const OBFIX_HOLE &x = a.holes[i], &y = b.holes[i];
    if (x.HLID != y.HLID || x.HLD1 != y.HLD1 || x.HLZ != y.HLZ || x.HLAlf != y.HLAlf || x.HLFix != y.HLFix ||
        x.material_name != y.material_name || x.model_file != y.model_file)
      return false;
  }
  for (std::size_t i = 0; i < a.orders.size(); ++i) {
    const OBFIX_ORDER &x = a.orders[i], &y = b.orders[i];
    if (x.HOID != y.HOID || x.HOType != y.HOType || x.HONumb != y.HONumb || x.HOMarg != y.HOMarg ||
        x.HOTable != y.HOTable)
      return false;
  }
  return true;
}

// The flag is set before the work, so the second benchmark goes straight to its loop. The tables
// are freed at the end, and the timed loop starts with nothing loaded.
void check_loads() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  Setup& s = Setup::get();
  bench_require(LoadFixingTables() == 1 && fixing_tables() != nullptr, "the fixing tables did not load");
  const FixingTables anchor = sqlite_load(s.copy);
  bench_require(anchor.fixes.size() == std::size_t(kFixes) && anchor.holes.size() == std::size_t(kHoles) &&
                    anchor.orders.size() == std::size_t(kOrders),
                "the anchor's row counts");
  bench_require(same(*fixing_tables(), anchor), "the loaded arrays");
  FreeFixingTables(0);
}

// Each iteration pairs a load with a free, so the cost of releasing the arrays is in the time.
void BM_LoadFixingTables(benchmark::State& state) {
  check_loads();
  for (auto _ : state) {
    LoadFixingTables();
    benchmark::DoNotOptimize(fixing_tables());
    FreeFixingTables(0);
  }
}
BENCHMARK(BM_LoadFixingTables)->Unit(benchmark::kMillisecond);

// The temporary FixingTables is destroyed in each iteration, matching the free on the loader's
// side. Preparing the three statements is timed as well.
void BM_SqliteLoad(benchmark::State& state) {
  check_loads();
  sqlite3* db = Setup::get().copy;
  for (auto _ : state) benchmark::DoNotOptimize(sqlite_load(db).fixes.size());
}
BENCHMARK(BM_SqliteLoad)->Unit(benchmark::kMillisecond);

// The two names must be those registered above; 3 is the goal for the ratio.
const bool kRatios =
    bench_ratio({"2,000 fixings, 500 holes, 200 orders", "BM_LoadFixingTables", "BM_SqliteLoad", {}, 3});

}  // namespace
