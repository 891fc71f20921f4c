// A cut collection of 10,000 rows (100 folders of 99 cuttings) opened as the
// library tree, and 1,000 of its cuttings read by path, through the
// collection library over the database library, against the same reads done
// with the SQLite C API and prepared statements, the anchor, in the same run
// and on the same file: a copy of the main database the build made. The
// library should cost at most 4 times the anchor. Both sides are checked to
// count and read the same rows first.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/textutil.h"
#include "furniture/model/collection_store.h"
#include "furniture/options/options_db.h"
#include "platform/files/paths.h"

namespace {

constexpr int kFolders = 100, kItemsPerFolder = 99;
constexpr int kRows = kFolders * (kItemsPerFolder + 1);
constexpr int kReads = 1000;

std::string folder_path(int f) {
  char text[32];
  std::snprintf(text, sizeof text, "F%03d|", f);
  return text;
}
std::string item_path(int f, int i) {
  char text[32];
  std::snprintf(text, sizeof text, "F%03d|I%04d", f, i);
  return text;
}
// The cuttings read: spread over all folders.
std::string read_path(int n) { return item_path(n % kFolders, (n * 7) % kItemsPerFolder); }

struct BenchDb {
  std::string path;
  sqlite3* raw = nullptr;
  bool ready = false;

  static BenchDb& get() {
    static BenchDb instance;
    return instance;
  }
  BenchDb() {
    char pattern[] = "/tmp/collection_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    path = std::string(pattern) + "/main.mdb";
    plat::set_program_folder(COLLECTION_BENCH_PROGRAM_DIR);
    std::error_code e;
    std::filesystem::copy_file(std::string(COLLECTION_BENCH_PROGRAM_DIR) + "CoreMain.mdb", path, e);
    text_init_tables();
    if (e || !dbb_load_ado_library() || !OptionsDbOpen(path.c_str())) return;
    // The rows as the editor makes them, each folder and then its cuttings,
    // through the database library (which keeps the path index in its own collation).
    CADODataBase* db = furn_options_db();
    bool ok = db->BeginTransaction() != 0;
    int id = 0;
    for (int f = 0; f < kFolders && ok; ++f)
      for (int i = -1; i < kItemsPerFolder && ok; ++i) {
        const std::string p = i < 0 ? folder_path(f) : item_path(f, i);
        ok = db_execute(db, "INSERT INTO CutCollection (Id, Path, Who) VALUES (?, ?, 0)", {++id, p.c_str()}) != 0;
      }
    if (!ok || db->CommitTransaction() != 0) return;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
    // The path column names the library's collation; the paths here are upper-case
    // ASCII, which a comparison ignoring ASCII case orders the same way.
    sqlite3_create_collation(raw, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
      const int n = n1 < n2 ? n1 : n2;
      const int c = strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<std::size_t>(n));
      return c ? c : n1 - n2;
    });
    ready = true;
  }
  ~BenchDb() {
    OptionsDbClose();
    if (raw) sqlite3_close(raw);
    std::error_code e;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), e);
  }
};

// The anchor's open: every row of the collection read into memory.
int sqlite_open(sqlite3* raw, std::vector<CC_ROW>* out) {
  out->clear();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(raw, "SELECT Id, Path, Who FROM CutCollection WHERE Who = ? ORDER BY Id", -1, &s, nullptr) !=
      SQLITE_OK)
    return 0;
  sqlite3_bind_int(s, 1, 0);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    out->push_back(cc_row_make(sqlite3_column_int(s, 0), p ? p : "", sqlite3_column_int(s, 2)));
  }
  sqlite3_finalize(s);
  return int(out->size());
}

// The anchor's reads: one prepared statement, bound anew for each path.
int sqlite_reads(sqlite3* raw, std::vector<std::int32_t>* ids) {
  ids->clear();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(raw, "SELECT Id, Path, Who FROM CutCollection WHERE Who = ? AND Path = ?", -1, &s, nullptr) !=
      SQLITE_OK)
    return 0;
  for (int n = 0; n < kReads; ++n) {
    const std::string p = read_path(n);
    sqlite3_bind_int(s, 1, 0);
    sqlite3_bind_text(s, 2, p.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) ids->push_back(sqlite3_column_int(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  return int(ids->size());
}

int library_reads(CCutCollectionLibVrt& lib, std::vector<std::int32_t>* ids) {
  ids->clear();
  for (int n = 0; n < kReads; ++n) {
    std::int32_t size = 0;
    void* block = lib.ReadItemByPath(read_path(n).c_str(), &size);
    if (!block) continue;
    CC_ROW row;
    cc_row_from_bytes(block, row);
    VFree(block);
    ids->push_back(row.id);
  }
  return int(ids->size());
}

void check_same() {
  BenchDb& b = BenchDb::get();
  if (!b.ready) bench_differ("no database");
  CCutCollectionLibVrt lib;
  bench_require(lib.Open("CutCollection", "", "0", '|') == 1, "the library opens");
  std::vector<CC_ROW> rows;
  bench_require(sqlite_open(b.raw, &rows) == kRows, "10,000 rows read by the anchor");
  bench_require(lib.tree.count == kRows + 1 && lib.file_count == kFolders * kItemsPerFolder,
                "the tree holds every row under the collection node");
  std::vector<std::int32_t> a, c;
  bench_require(library_reads(lib, &a) == kReads && sqlite_reads(b.raw, &c) == kReads && a == c,
                "both sides read the same cuttings");
}

void BM_library_open(benchmark::State& state) {
  for (auto _ : state) {
    CCutCollectionLibVrt lib;
    benchmark::DoNotOptimize(lib.Open("CutCollection", "", "0", '|'));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_sqlite_open(benchmark::State& state) {
  check_same();
  std::vector<CC_ROW> rows;
  for (auto _ : state) benchmark::DoNotOptimize(sqlite_open(BenchDb::get().raw, &rows));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_library_reads(benchmark::State& state) {
  CCutCollectionLibVrt lib;
  if (!lib.Open("CutCollection", "", "0", '|')) return state.SkipWithError("open failed");
  std::vector<std::int32_t> ids;
  for (auto _ : state) benchmark::DoNotOptimize(library_reads(lib, &ids));
  state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_sqlite_reads(benchmark::State& state) {
  std::vector<std::int32_t> ids;
  for (auto _ : state) benchmark::DoNotOptimize(sqlite_reads(BenchDb::get().raw, &ids));
  state.SetItemsProcessed(state.iterations() * kReads);
}

BENCHMARK(BM_sqlite_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_reads)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"collection open (tree loaded), library / SQLite C API", "BM_library_open", "BM_sqlite_open", {}, 4.0}),
    bench_ratio({"1,000 cuttings read by path, library / SQLite C API", "BM_library_reads", "BM_sqlite_reads", {}, 4.0}),
};

}  // namespace
