// The parametric-object engine over a generated catalogue of 2,000 products
// (ten input parameters and three children each, one article of five rows
// each): the engine's start, which preloads the input parameters and
// compositions, and 10,000 article-parameter reads (each value checked by the
// interpreter), against the same rows read with the SQLite C API through
// prepared statements (reset after each call), the anchor, on the same file.
// Both sides are checked to read the same rows first; the goal is 4 times
// the anchor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/macro_interpreter.h"
#include "core/binding/dbbind.h"
#include "core/text/textutil.h"
#include "furniture/options/options_db.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/files/paths.h"

namespace {

constexpr int kProducts = 2000;
constexpr int kParams = 10;
constexpr int kChildren = 3;
constexpr int kArticleRows = 5;
// With 2,000 articles, 10,000 calls go through the whole catalogue five times in each round.
constexpr int kCalls = 10000;
// Product p has the code 1000 + p and its article 1001 + p, so product 499 is 1499 and its article
// 1500. The ranges overlap, and a code alone does not tell which of the two it means.
constexpr int kFirst = 1000;  // product codes kFirst.. and article codes 1001..

// The common form both sides are brought to before they are compared. For a child row, product
// holds the holder's code, type the component's code and name the component's product name, while
// value stays empty.
struct Row {
  int product = 0, type = 0;
  std::string name, value;
  // Values are compared as text, so both sides must format their numbers the same way.
  bool operator==(const Row& o) const = default;
};

// Holds the temporary database, the anchor's connection and its three prepared statements for the
// whole run. The constructor returns early on a failure and leaves ready false, so ready has to be
// tested before the engine is used.
struct BenchDb {
  std::string path;
  sqlite3* raw = nullptr;
  sqlite3_stmt* article = nullptr;
  sqlite3_stmt* params = nullptr;
  sqlite3_stmt* children = nullptr;
  bool ready = false;

  static BenchDb& get() {
    // Built at the first call and shared by all the benchmarks here; the destructor runs at
    // program exit.
    static BenchDb instance;
    return instance;
  }
  BenchDb() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tobj_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    path = std::string(pattern) + "/main.mdb";
    plat::set_program_folder(TOBJ_BENCH_PROGRAM_DIR);
    std::error_code e;
    // The folder macro is joined to the file name with no separator, so it must end with one. The
    // rows go into a copy, which leaves the program's own database as it was.
    std::filesystem::copy_file(std::string(TOBJ_BENCH_PROGRAM_DIR) + "CoreMain.mdb", path, e);
    if (e || sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    // One transaction for about 40,000 inserts; without it SQLite would commit each row on its
    // own.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* product = nullptr;
    sqlite3_stmt* param = nullptr;
    sqlite3_stmt* child = nullptr;
    sqlite3_stmt* art = nullptr;
    sqlite3_stmt* art_param = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO TProduct VALUES (?, ?, 'P.mac', '', 0, 0)", -1, &product, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO TParameters VALUES (?, ?, ?, ?, 'p', 1, 0, 1, 0, '', '', 1, ?)", -1, &param,
                       nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO TComposition VALUES (?, ?, ?, '1', ?)", -1, &child, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO TArticles VALUES (?, ?, ?, '', '', 0, 0, 0, ?, 5, 0, 0)", -1, &art, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO TArticleParams VALUES (?, ?, NULL, ?, 0, '', ?)", -1, &art_param, nullptr);
    // param_id stays fixed and is the base of a computed id, while composition_id counts up.
    // Parameter k of product p gets 100000 + 10p + k, so P3 of product 7 is 100073, and the
    // article rows can work out the same id again.
    int param_id = 100000, composition_id = 100000;
    for (int p = 0; p < kProducts; ++p) {
      const int code = kFirst + p;
      const std::string name = "Product " + std::to_string(p);
      sqlite3_bind_int(product, 1, code);
      sqlite3_bind_text(product, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(product);
      // A statement that has been stepped must be reset before new values can be bound to it.
      // Reset keeps the old bindings, which is why the texts are bound as copies that outlive the
      // local strings.
      sqlite3_reset(product);
      for (int k = 0; k < kParams; ++k) {
        const std::string n = "P" + std::to_string(k), v = std::to_string(p + k);
        sqlite3_bind_int(param, 1, param_id + p * kParams + k);
        sqlite3_bind_int(param, 2, code);
        sqlite3_bind_text(param, 3, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(param, 4, v.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(param, 5, k);
        sqlite3_step(param);
        sqlite3_reset(param);
      }
      for (int c = 0; c < kChildren; ++c) {
        sqlite3_bind_int(child, 1, composition_id++);
        sqlite3_bind_int(child, 2, code);
        // The children are the next three products, wrapping at the end: product 1999 (code 2999)
        // gets 1000, 1001 and 1002. No product is its own child.
        sqlite3_bind_int(child, 3, kFirst + (p + c + 1) % kProducts);
        sqlite3_bind_int(child, 4, c + 1);
        sqlite3_step(child);
        sqlite3_reset(child);
      }
      const std::string article = "Art " + std::to_string(p);
      sqlite3_bind_int(art, 1, kFirst + 1 + p);
      sqlite3_bind_text(art, 2, article.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(art, 3, code);
      sqlite3_bind_text(art, 4, article.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(art);
      sqlite3_reset(art);
      for (int k = 0; k < kArticleRows; ++k) {
        // The article's value differs from the product's own value for most rows, so a mix-up of
        // the two shows. For product 7 and k = 1 the article has 15, while the parameter P2 itself
        // has 9.
        const std::string v = std::to_string(2 * p + k);
        sqlite3_bind_int(art_param, 1, kFirst + 1 + p);
        // Takes every second parameter, P0 to P8. Twice kArticleRows must not exceed kParams, or
        // the id would run into the next product's parameters.
        sqlite3_bind_int(art_param, 2, param_id + p * kParams + 2 * k);
        sqlite3_bind_text(art_param, 3, v.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(art_param, 4, k);
        sqlite3_step(art_param);
        sqlite3_reset(art_param);
      }
    }
    for (sqlite3_stmt* s : {product, param, child, art, art_param}) sqlite3_finalize(s);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // A row with the asked set code wins; a row without one counts only if the article has no row
    // of that set for the same parameter.
    sqlite3_prepare_v2(raw,
                       "SELECT p.ParamCode as ProductCode, p.ParamName, p.ParamTypeID, p.ParamPrompt, ap.ParamValue, "
                       "ap.UsageLevel, ap.Path FROM TArticleParams ap, TParameters p WHERE ap.ParamID = p.ParamID and "
                       "ap.ArticleCode = ?1 and ((ap.SetCode = ?2) or (ap.SetCode is Null and not exists (select * "
                       "from TArticleParams ap2 where ap2.ArticleCode = ?1 and ap2.ParamID = ap.ParamID and "
                       "ap2.SetCode = ?2))) ORDER BY ap.Usort",
                       -1, &article, nullptr);
    // Reads the whole table, including any such rows the copied database already had.
    sqlite3_prepare_v2(raw,
                       "SELECT ParamCode, ParamName, ParamTypeID, ParamValue FROM TParameters WHERE ParamMode = 1 "
                       "ORDER BY ParamCode, USort",
                       -1, &params, nullptr);
    sqlite3_prepare_v2(raw,
                       "SELECT c.HolderCode, c.ComponentCode, p.ProductName FROM TComposition c INNER JOIN TProduct p "
                       "ON c.ComponentCode = p.ProductCode ORDER BY c.HolderCode, c.ChildNumber",
                       -1, &children, nullptr);
    bench_interpreter_setup();
    // The chain stops at the first failure, so the engine is started only once the statements, the
    // library and the options database are there.
    ready = article && params && children && dbb_load_ado_library() && OptionsDbOpen(path.c_str()) &&
            TObjEngineStartup() == 1;
  }
  ~BenchDb() {
    // The engine is released before its database is closed, and the statements are finalized
    // before the connection, since sqlite3_close refuses a connection that still has statements.
    TObjEngineRelease();
    OptionsDbClose();
    for (sqlite3_stmt* s : {article, params, children}) sqlite3_finalize(s);
    if (raw) sqlite3_close(raw);
    std::error_code e;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), e);
  }
};

// One article's rows through the SQLite C API, values read as numbers.
void sqlite_article(int code, std::vector<Row>* out) {
  out->clear();
  sqlite3_stmt* s = BenchDb::get().article;
  sqlite3_bind_int(s, 1, code);
  sqlite3_bind_int(s, 2, 0);
  while (sqlite3_step(s) == SQLITE_ROW) {
    Row r;
    r.product = sqlite3_column_int(s, 0);
    r.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    r.type = sqlite3_column_int(s, 2);
    // The text goes through a double to match the engine's side, which hands out doubles: "15"
    // becomes "15.000000" on both.
    r.value = std::to_string(std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)), nullptr));
    out->push_back(std::move(r));
  }
  // Ends the read and lets the next call bind another code; binding to a statement still in
  // progress fails.
  sqlite3_reset(s);
}

// The engine returns parallel arrays with one entry per row, which the caller owns. The rows are
// copied into Row and everything is freed here, so this cost is part of the timed call.
void engine_article(int code, std::vector<Row>* out) {
  out->clear();
  int count = 0;
  std::int32_t *products = nullptr, *types = nullptr, *flags = nullptr, *levels = nullptr;
  char **names = nullptr, **prompts = nullptr, **paths = nullptr;
  void** values = nullptr;
  if (!QPGetArticleParams("Art", code, &count, &products, &names, &prompts, &types, &values, &flags, &levels, &paths))
    bench_differ("an article's rows were not read");
  for (int i = 0; i < count; ++i) {
    out->push_back(Row{products[i], types[i], names[i], std::to_string(*static_cast<double*>(values[i]))});
    // The entries go before the arrays, which hold the only pointers to them.
    std::free(names[i]);
    std::free(prompts[i]);
    std::free(paths[i]);
    std::free(values[i]);
  }
  for (void* p : {static_cast<void*>(products), static_cast<void*>(types), static_cast<void*>(flags),
                  static_cast<void*>(levels), static_cast<void*>(names), static_cast<void*>(prompts),
                  static_cast<void*>(paths), static_cast<void*>(values)})
    std::free(p);
}

// The preload's rows through the SQLite C API: input parameters and children.
std::size_t sqlite_preload(std::vector<Row>* params, std::vector<Row>* children) {
  params->clear();
  children->clear();
  BenchDb& b = BenchDb::get();
  while (sqlite3_step(b.params) == SQLITE_ROW)
    params->push_back(Row{sqlite3_column_int(b.params, 0), sqlite3_column_int(b.params, 2),
                          reinterpret_cast<const char*>(sqlite3_column_text(b.params, 1)),
                          reinterpret_cast<const char*>(sqlite3_column_text(b.params, 3))});
  sqlite3_reset(b.params);
  while (sqlite3_step(b.children) == SQLITE_ROW)
    children->push_back(Row{sqlite3_column_int(b.children, 0), sqlite3_column_int(b.children, 1),
                            reinterpret_cast<const char*>(sqlite3_column_text(b.children, 2)), ""});
  sqlite3_reset(b.children);
  return params->size() + children->size();
}

// Compares a few articles row by row, but the preload only by its row counts.
void check_same() {
  BenchDb& b = BenchDb::get();
  if (!b.ready) bench_differ("the generated catalogue or the engine did not start");
  std::vector<Row> a, s;
  // The first article, one in between and the last one, 3000.
  for (int code : {kFirst + 1, kFirst + 777, kFirst + kProducts}) {
    engine_article(code, &a);
    sqlite_article(code, &s);
    // The size is tested too, as two empty results would also be equal.
    bench_require(a.size() == kArticleRows && a == s, "an article's rows on both sides");
  }
  std::vector<Row> params, children;
  sqlite_preload(&params, &children);
  int cached_params = 0, cached_children = 0;
  for (int p = 0; p < kProducts; ++p) {
    const int key = kFirst + p;
    TObjParamTable* t = nullptr;
    if (TObjCacheFind(1, &key, &t) >= 0) cached_params += t->count;
    if (TObjCacheFind(3, &key, &t) >= 0 && t->items) cached_children += t->items->GetSize();
  }
  // The cache is counted for the generated products only and must hold exactly 20,000 parameters
  // and 6,000 children. The SQL side reads whole tables, so it may have more.
  bench_require(cached_params == kProducts * kParams && cached_children == kProducts * kChildren &&
                    params.size() >= static_cast<std::size_t>(cached_params) &&
                    children.size() >= static_cast<std::size_t>(cached_children),
                "the preloaded rows on both sides");
}

void BM_tobj_preload(benchmark::State& state) {
  check_same();
  for (auto _ : state) {
    // The engine is already running here, from the setup or the round before, so each round times
    // a release together with a start. The last start leaves it running for the article benchmark.
    TObjEngineRelease();
    if (TObjEngineStartup() != 1) return state.SkipWithError("the engine did not start");
  }
}

void BM_sqlite_preload(benchmark::State& state) {
  std::vector<Row> params, children;
  for (auto _ : state) benchmark::DoNotOptimize(sqlite_preload(&params, &children));
}

void BM_tobj_article_params(benchmark::State& state) {
  check_same();
  std::vector<Row> rows;
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) engine_article(kFirst + 1 + i % kProducts, &rows);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_sqlite_article_params(benchmark::State& state) {
  std::vector<Row> rows;
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) sqlite_article(kFirst + 1 + i % kProducts, &rows);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(BM_sqlite_preload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tobj_preload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_article_params)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tobj_article_params)->Unit(benchmark::kMillisecond);

// The initializers run before main and register the ratios. The benchmarks are named by string, so
// renaming a function above means changing its name here as well.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"engine start with the preload, engine / SQLite C API", "BM_tobj_preload", "BM_sqlite_preload", {},
                 4.0}),
    bench_ratio({"10,000 article parameter reads, engine / SQLite C API", "BM_tobj_article_params",
                 "BM_sqlite_article_params", {}, 4.0}),
};

}  // namespace
