// The catalogue-database back end through its table slots: 10,000 materials
// by id (slot 5, kind 0) and 1,000 category lists (kind 1), against the same
// rows read with the SQLite C API by prepared statements (the anchor) and
// from a std::unordered_map filled once (the cache, printed for scale), and
// the same statement through the database library alone (its floor), in
// the same run, on a copy of the demo catalogue the build made with 1,000
// more materials. Like for like, the direct queries read what the back end
// answers: by id the whole record (its four identifiers as GUIDs, the flag and
// the numbers), for a list each material's name and article and the first
// one's two identifiers. Goals: the back end within 2 times the direct queries by id
// and 4 times for lists, the direct statements reset after each call as the
// back end's are (left running, they keep their read transaction from call to
// call, which is no like comparison: see release_direct). Both sides are
// checked to answer the same rows first.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_main.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/options/options_db.h"
#include "platform/files/paths.h"

namespace {

// Ids run from 0 to 999, and the timed loops pick them with i % kMaterials, so the 10,000 lookups
// of one iteration ask for each added material ten times.
constexpr int kMaterials = 1000;
constexpr int kById = 10000;
constexpr int kLists = 1000;
// This name must exist in the catalogue and have usages: direct_list answers false for an unknown
// or empty category, and check_same would then stop the program.
const char* kCategory = "Plity";

// The common form in which the back end, the direct statements and the cache are compared.
// Equality is exact, price included, and the GUIDs are compared as values, so differences in their
// text form do not count.
struct Material {
  std::string name, art;
  int unit = 0, purpose = 0, type = 0, type_size = 0;
  double price = 0;
  GUID id{}, colour{}, process{}, type_pars{};
  bool operator==(const Material& o) const {
    return name == o.name && art == o.art && unit == o.unit && purpose == o.purpose && type == o.type &&
           type_size == o.type_size && price == o.price && guid_equal(&id, &o.id) && guid_equal(&colour, &o.colour) &&
           guid_equal(&process, &o.process) && guid_equal(&type_pars, &o.type_pars);
  }
};

// Seven padded hex digits after the F give the eight a GUID's first group needs: i = 255 gives
// {F00000FF-0000-0000-0000-000000000000}.
std::string guid_of(int i) {
  char t[64];
  std::snprintf(t, sizeof t, "{F%07X-0000-0000-0000-000000000000}", i);
  return t;
}

// Collation callback: case is ignored over the common length, then the shorter text sorts first.
// "abc" against "ABCD" compares equal over 3 characters and gives 3 - 4 = -1. SQLite passes
// lengths and promises no terminating zero, hence the bounded compare.
int jet_text(void*, int n1, const void* a, int n2, const void* b) {
  const int c = strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<std::size_t>(std::min(n1, n2)));
  return c ? c : n1 - n2;
}

// Owns the temporary copy of the catalogue, a direct connection to it and the four prepared
// statements. The same file is also opened through OptionsDbOpen, so both sides read the same rows
// over their own connections.
struct BenchDb {
  std::string path;
  sqlite3* raw = nullptr;
  sqlite3_stmt* by_id = nullptr;
  sqlite3_stmt* category = nullptr;
  sqlite3_stmt* usages = nullptr;
  sqlite3_stmt* list_item = nullptr;
  std::vector<std::string> ids;
  // Set only at the end of the constructor, so an early return leaves it false; check_same tests
  // it before any statement is used.
  bool ready = false;

  static BenchDb& get() {
    static BenchDb instance;
    return instance;
  }
  BenchDb() {
    char pattern[] = "/tmp/catalogue_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    path = std::string(pattern) + "/main.mdb";
    plat::set_program_folder(CATALOGUE_BENCH_PROGRAM_DIR);
    std::error_code e;
    std::filesystem::copy_file(std::string(CATALOGUE_BENCH_PROGRAM_DIR) + "CoreMain.mdb", path, e);
    if (e || sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    // SQLite keeps collations per connection, and a statement that needs an unregistered one fails
    // to prepare, so this comes before the first prepare.
    sqlite3_create_collation(raw, "JETTEXT", SQLITE_UTF8, nullptr, &jet_text);
    // One transaction around all the inserts; otherwise each of the 1,000 rows would be committed
    // to disk on its own.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    // There is no column list, so the values must follow the table's own column order. The four
    // placeholders are id, name, article and price; the other values are the same in every added
    // row.
    sqlite3_prepare_v2(raw, "INSERT INTO MTMaterial VALUES (?, '{D0000000-0000-0000-0000-000000000001}', "
                            "'{B0000000-0000-0000-0000-000000000001}', ?, ?, 1, 1, 1, "
                            "'{C0000000-0000-0000-0000-000000000001}', 0, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kMaterials; ++i) {
      const std::string g = guid_of(i), name = "Material " + std::to_string(i), art = "A" + std::to_string(i);
      sqlite3_bind_text(ins, 1, g.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, art.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(ins, 4, i * 1.5);
      sqlite3_step(ins);
      // A statement that has been stepped must be reset before it takes new bindings for the next
      // row.
      sqlite3_reset(ins);
      ids.push_back(g);
    }
    sqlite3_finalize(ins);
    // Other connections see the rows only after the commit, so it has to come before OptionsDbOpen
    // below.
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // direct_material reads these columns by position: 0 to 5 are the plain fields, 6 to 9 the
    // GUIDs, 10 the flag. A change in the order here must be made there too.
    sqlite3_prepare_v2(raw, "SELECT Name, Art, UnitID, Purpose, Type, Price, MTGuidID, ColorGuidID, ProcGuidID, "
                       "TypeParGuidID, istypesize FROM MTMaterial WHERE MTGuidID = ?",
                       -1,
                       &by_id, nullptr);
    sqlite3_prepare_v2(raw, "SELECT Name, Art, MTGuidID, TypeParGuidID FROM MTMaterial WHERE MTGuidID = ?", -1,
                       &list_item, nullptr);
    sqlite3_prepare_v2(raw, "SELECT ID FROM MTCategory WHERE Name = ?", -1, &category, nullptr);
    sqlite3_prepare_v2(raw, "SELECT MTGuidID FROM MTUsage WHERE CategoryID = ?", -1, &usages, nullptr);

    text_init_tables();
    // The chain stops at the first failure, so the options database is opened only when all four
    // statements exist and the library has loaded.
    ready = by_id && category && usages && list_item && dbb_load_ado_library() && OptionsDbOpen(path.c_str());
  }
  // The order matters: sqlite3_close refuses while statements are still open, so they are
  // finalized first, and the folder goes last, once both connections are closed. The error code
  // keeps remove_all from throwing out of a destructor.
  ~BenchDb() {
    OptionsDbClose();
    sqlite3_finalize(by_id);
    sqlite3_finalize(category);
    sqlite3_finalize(usages);
    sqlite3_finalize(list_item);
    if (raw) sqlite3_close(raw);
    std::error_code e;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), e);
  }
};

// Copies the text, because SQLite's pointer lasts only until the statement is next stepped or
// reset. A NULL column becomes an empty string.
std::string column(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Resets at the start, not at the end, so the statement stays on its row after the call. When no
// row matches, m is left as it was.
bool direct_material(const std::string& id, Material* m) {
  sqlite3_stmt* s = BenchDb::get().by_id;
  sqlite3_reset(s);
  // SQLITE_STATIC makes no copy, so id must stay alive while the statement runs; the next call
  // binds its own text before stepping.
  sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_ROW) return false;
  m->name = column(s, 0);
  m->art = column(s, 1);
  m->unit = sqlite3_column_int(s, 2);
  m->purpose = sqlite3_column_int(s, 3);
  m->type = sqlite3_column_int(s, 4);
  m->price = sqlite3_column_double(s, 5);
  GUID* guids[] = {&m->id, &m->colour, &m->process, &m->type_pars};
  for (int k = 0; k < 4; ++k) {
    *guids[k] = GUID{};
    // A NULL column leaves the zero GUID just assigned, so a Material reused between calls cannot
    // keep the previous row's identifier.
    if (const unsigned char* t = sqlite3_column_text(s, 6 + k)) guid_from_text(guids[k], reinterpret_cast<const char*>(t));
  }
  // Any non-zero flag counts as 1.
  m->type_size = sqlite3_column_int(s, 10) ? 1 : 0;
  return true;
}

// Joins by hand: the category's name gives its ID, the ID gives the usages, and each usage gives
// one material lookup. False means an unknown category, with out untouched, or one with no usages,
// with out empty.
bool direct_list(const char* name, std::vector<std::string>* out) {
  BenchDb& b = BenchDb::get();
  sqlite3_reset(b.category);
  sqlite3_bind_text(b.category, 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(b.category) != SQLITE_ROW) return false;
  sqlite3_reset(b.usages);
  // The ID is read from the category statement while it still stands on its row, so that statement
  // must not be reset before this.
  sqlite3_bind_int(b.usages, 1, sqlite3_column_int(b.category, 0));
  out->clear();
  GUID first{}, first_type{};
  while (sqlite3_step(b.usages) == SQLITE_ROW) {
    const std::string g = column(b.usages, 0);
    sqlite3_reset(b.list_item);
    sqlite3_bind_text(b.list_item, 1, g.c_str(), -1, SQLITE_STATIC);
    // A usage whose material has no row is listed by its GUID text, so there is still one entry
    // per usage.
    if (sqlite3_step(b.list_item) != SQLITE_ROW) {
      out->push_back(g);
      continue;
    }
    // Name "Oak" with article "A5" becomes "Oak (A5)", the form in which check_same expects the
    // back end's names.
    out->push_back(column(b.list_item, 0) + " (" + column(b.list_item, 1) + ")");
    // True only when the first usage found its material. If that usage was listed by its GUID
    // instead, the count is already past 1 here and both identifiers stay zero.
    if (out->size() == 1) {
      guid_from_text(&first, column(b.list_item, 2).c_str());
      guid_from_text(&first_type, column(b.list_item, 3).c_str());
    }
  }
  // Nothing returns the two identifiers, so this keeps the compiler from dropping the work of
  // converting them.
  benchmark::DoNotOptimize(first);
  benchmark::DoNotOptimize(first_type);
  return !out->empty();
}

// The direct queries with every statement reset after the call: each call
// then takes a fresh read lock, and SQLite checks the file (journal, size,
// change counter), as any reader must that leaves other programs free to
// write between its calls. The functions above leave a statement running, so
// their connection keeps one read transaction from call to call.
void release_direct() {
  BenchDb& b = BenchDb::get();
  // Resetting a statement that is not running does no harm, so one function serves both direct
  // queries.
  for (sqlite3_stmt* s : {b.by_id, b.category, b.usages, b.list_item}) sqlite3_reset(s);
}

// By the time the statements are reset the answer has been copied into m, so nothing is lost.
bool direct_material_fresh(const std::string& id, Material* m) {
  const bool ok = direct_material(id, m);
  release_direct();
  return ok;
}

bool direct_list_fresh(const char* name, std::vector<std::string>* out) {
  const bool ok = direct_list(name, out);
  release_direct();
  return ok;
}

// The back end's answers, read as a caller reads them.
bool backend_material(const std::string& id, Material* m) {
  DB_PARAM_BLOCK b{};
  DbBridgeBlockInit(&b, 1, 0, 1);
  // The last argument is the kind: 0 asks for one material by id, where backend_list passes 1 for
  // a category's list.
  unipar_num_init(&b.nums[0], 1006, 1, 0, 1, 0);
  OID o{};
  guid_from_text(&o.guid, id.c_str());
  unipar_oid_init(&b.oids[0], 1006, 1, 0, 40, &o);
  // Failure is carried in ok rather than returned at once, so that the block is freed on every
  // path.
  bool ok = catdb_material(&b) != 0;
  double unit = 0, purpose = 0, type = 0, type_size = 0;
  OID ids[4]{};
  // Answers are picked by number, not by position, and the first one that cannot be read ends the
  // chain; the numbers and identifiers not reached keep their zeros.
  ok = ok && answer_text(&b, 1004, &m->name) && answer_text(&b, 1005, &m->art) && answer_num(&b, 1006, &unit) &&
       answer_num(&b, 1007, &purpose) && answer_num(&b, 1008, &type) && answer_num(&b, 1012, &m->price) &&
       answer_num(&b, 1011, &type_size) && answer_oid(&b, 1001, &ids[0]) && answer_oid(&b, 1002, &ids[1]) &&
       answer_oid(&b, 1003, &ids[2]) && answer_oid(&b, 1009, &ids[3]);
  m->unit = static_cast<int>(unit);
  m->purpose = static_cast<int>(purpose);
  m->type = static_cast<int>(type);
  m->type_size = static_cast<int>(type_size);
  m->id = ids[0].guid;
  m->colour = ids[1].guid;
  m->process = ids[2].guid;
  m->type_pars = ids[3].guid;
  DbBridgeBlockFree(&b, DB_MATERIAL);
  return ok;
}

bool backend_list(const char* name, std::vector<std::string>* out) {
  DB_PARAM_BLOCK b{};
  DbBridgeBlockInit(&b, 2, 1, 0);
  unipar_num_init(&b.nums[0], 1006, 1, 0, 1, 1);
  unipar_num_init(&b.nums[1], 1006, 1, 0, 2, 0);
  unipar_str_init(&b.strs[0], 1006, 1, 0, 61, name, 0);
  DB_NAME_LIST list{};
  // The names are taken before the block that carries the answer is freed.
  const bool ok = catdb_material(&b) != 0 && DbBridgeTakeNameList(&b, DB_MATERIAL, &list) != 0;
  DbBridgeBlockFree(&b, DB_MATERIAL);
  // Hands the strings over without copying them; what out held before goes away with the local
  // list.
  out->swap(list.names);
  return ok;
}

// The same statement through the database library alone: its command, a
// recordset, the row's fields read by name (the floor under the back end).
bool library_material(const std::string& id, Material* m) {
  // Fills only the name, article, three numbers and price, so its result must not be compared
  // through Material's equality.
  CADORecordset* rs = furn_options_rs();
  if (!db_open_rows(rs, furn_options_db(), "SELECT * FROM [MTMaterial] WHERE MTGuidID = ?", {id.c_str()}) ||
      rs->GetRecordCount() < 1 || !rs->MoveFirst())
    return false;
  long unit = 0, purpose = 0, type = 0;
  variant_to_text(m->name, rs->GetFieldAsStr("Name"));
  variant_to_text(m->art, rs->GetFieldAsStr("Art"));
  const bool ok = rs->GetFieldValue("UnitID", unit) && rs->GetFieldValue("Purpose", purpose) &&
                  rs->GetFieldValue("Type", type) && rs->GetFieldValue("Price", m->price);
  m->unit = static_cast<int>(unit);
  m->purpose = static_cast<int>(purpose);
  m->type = static_cast<int>(type);
  // The field reads are gathered in ok first, so the recordset is closed even when one of them
  // fails.
  rs->Close();
  return ok;
}

struct Cache {
  std::unordered_map<std::string, Material> materials;
  std::unordered_map<std::string, std::vector<std::string>> lists;
  static Cache& get() {
    static Cache c;
    return c;
  }
  Cache() {
    // Uses the direct statements, so the database must be ready before the cache is first touched;
    // check_same sees to that order.
    for (const std::string& id : BenchDb::get().ids) direct_material(id, &materials[id]);
    direct_list(kCategory, &lists[kCategory]);
  }
};

// Every benchmark calls this ahead of its timed loop; the work is done once, at the first call.
void check_same() {
  static bool checked = false;
  if (checked) return;
  if (!BenchDb::get().ready) bench_differ("no database");
  for (const std::string& id : BenchDb::get().ids) {
    Material a, d;
    // The order of the chain counts: a and d must both be filled before they are compared, and the
    // cached record is then held against d.
    bench_require(backend_material(id, &a) && direct_material(id, &d) && a == d && Cache::get().materials[id] == d,
                  "the material " + id);
  }
  std::vector<std::string> a, d;
  // Vectors compare element by element, so both sides must give the names in the same order.
  bench_require(backend_list(kCategory, &a) && direct_list(kCategory, &d) && a == d && Cache::get().lists[kCategory] == d,
                "the category list");
  checked = true;
}

void BM_backend_by_id(benchmark::State& state) {
  check_same();
  const std::vector<std::string>& ids = BenchDb::get().ids;
  Material m;
  for (auto _ : state)
    for (int i = 0; i < kById; ++i) benchmark::DoNotOptimize(backend_material(ids[static_cast<std::size_t>(i % kMaterials)], &m));
  state.SetItemsProcessed(state.iterations() * kById);
}

// by_id is reset at the start of each lookup, yet the read transaction stays open: direct_list,
// run last in check_same, left the category statement on its row.
void BM_direct_by_id(benchmark::State& state) {
  check_same();
  const std::vector<std::string>& ids = BenchDb::get().ids;
  Material m;
  for (auto _ : state)
    for (int i = 0; i < kById; ++i) benchmark::DoNotOptimize(direct_material(ids[static_cast<std::size_t>(i % kMaterials)], &m));
  state.SetItemsProcessed(state.iterations() * kById);
}

void BM_library_by_id(benchmark::State& state) {
  check_same();
  const std::vector<std::string>& ids = BenchDb::get().ids;
  Material m;
  // check_same does not cover the library's query, so one lookup must succeed here before timing
  // starts.
  bench_require(library_material(ids[0], &m), "the database library reads a material");
  for (auto _ : state)
    for (int i = 0; i < kById; ++i) benchmark::DoNotOptimize(library_material(ids[static_cast<std::size_t>(i % kMaterials)], &m));
  state.SetItemsProcessed(state.iterations() * kById);
}

void BM_direct_fresh_by_id(benchmark::State& state) {
  check_same();
  const std::vector<std::string>& ids = BenchDb::get().ids;
  Material m;
  for (auto _ : state)
    for (int i = 0; i < kById; ++i)
      benchmark::DoNotOptimize(direct_material_fresh(ids[static_cast<std::size_t>(i % kMaterials)], &m));
  state.SetItemsProcessed(state.iterations() * kById);
}

// Times the hash lookup alone: find gives an iterator and no record is copied.
void BM_cache_by_id(benchmark::State& state) {
  check_same();
  const std::vector<std::string>& ids = BenchDb::get().ids;
  Cache& c = Cache::get();
  for (auto _ : state)
    for (int i = 0; i < kById; ++i) benchmark::DoNotOptimize(c.materials.find(ids[static_cast<std::size_t>(i % kMaterials)]));
  state.SetItemsProcessed(state.iterations() * kById);
}

void BM_backend_lists(benchmark::State& state) {
  check_same();
  std::vector<std::string> names;
  for (auto _ : state)
    for (int i = 0; i < kLists; ++i) benchmark::DoNotOptimize(backend_list(kCategory, &names));
  // An item is a whole list, not a name, so the rate does not depend on how many materials the
  // category has.
  state.SetItemsProcessed(state.iterations() * kLists);
}

void BM_direct_lists(benchmark::State& state) {
  check_same();
  std::vector<std::string> names;
  for (auto _ : state)
    for (int i = 0; i < kLists; ++i) benchmark::DoNotOptimize(direct_list(kCategory, &names));
  state.SetItemsProcessed(state.iterations() * kLists);
}

void BM_direct_fresh_lists(benchmark::State& state) {
  check_same();
  std::vector<std::string> names;
  for (auto _ : state)
    for (int i = 0; i < kLists; ++i) benchmark::DoNotOptimize(direct_list_fresh(kCategory, &names));
  state.SetItemsProcessed(state.iterations() * kLists);
}

void BM_cache_lists(benchmark::State& state) {
  check_same();
  Cache& c = Cache::get();
  std::vector<std::string> names;
  for (auto _ : state)
    for (int i = 0; i < kLists; ++i) {
      // The copy gives the caller a list of its own, as the other two sides do.
      names = c.lists.find(kCategory)->second;
      benchmark::DoNotOptimize(names);
    }
  state.SetItemsProcessed(state.iterations() * kLists);
}

// Benchmarks run in the order they are registered, so the first of them also pays for the database
// set-up and the check, outside its timed loop.
BENCHMARK(BM_direct_by_id)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backend_by_id)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_by_id)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cache_by_id)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_direct_lists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backend_lists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cache_lists)->Unit(benchmark::kMillisecond);
// Last, so that the others run as before: with the direct connection's read
// transaction open, which spares the back end's connection its lock calls.
BENCHMARK(BM_direct_fresh_by_id)->Unit(benchmark::kMillisecond);
// A benchmark registered after this one would run without the direct connection's open
// transaction, since release_direct has ended it and check_same does not run again.
BENCHMARK(BM_direct_fresh_lists)->Unit(benchmark::kMillisecond);

// The names must match the registered benchmarks exactly. The empty braces fill args so that the
// next value is the goal: a back end at 30 ms against 15 ms gives 2, just within the first goal.
// Lines without a goal are there for scale.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"material by id, back end / SQLite prepared statements", "BM_backend_by_id", "BM_direct_by_id"}),
    bench_ratio({"material by id, back end / unordered_map cache", "BM_backend_by_id", "BM_cache_by_id"}),
    bench_ratio({"material by id, back end / the database library's own query", "BM_backend_by_id", "BM_library_by_id"}),
    bench_ratio({"category list, back end / SQLite prepared statements", "BM_backend_lists", "BM_direct_lists"}),
    bench_ratio({"category list, back end / unordered_map cache", "BM_backend_lists", "BM_cache_lists"}),
    bench_ratio({"material by id, back end / SQLite statements reset after each call", "BM_backend_by_id",
                 "BM_direct_fresh_by_id", {}, 2.0}),
    bench_ratio({"category list, back end / SQLite statements reset after each call", "BM_backend_lists",
                 "BM_direct_fresh_lists", {}, 4.0}),
};

}  // namespace
