// The in-memory catalogue: loading 10,000 long elements from "PR_INF.dbf"
// through the dBase connection (R3LongTable::InitMem) against shapelib's DBF
// reader reading the same fields into the same records in the same order (the
// anchor; goal within 5 times), and 10,000 material reads without the cache
// against a direct SQLite lookup by a prepared statement on a copy of the
// material table (printed for scale). Both sides are checked to give the same
// records first.
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/records/rcd.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "platform/files/paths.h"

namespace {

// Setup::get() writes the test data once into a temporary folder: the long elements, the
// catalogue's files and an SQLite copy of the materials. It then opens the catalogue on them. Each
// pair of benchmarks first calls its check function, check_loads or check_materials, which builds
// the set-up and compares both sides outside the timed loop. R3LongTable::InitMem gets no path or
// connection, so it depends on the program folder and the global environment that Setup leaves
// behind.
constexpr int kLongs = 10000;
constexpr int kMaterials = 1000;
constexpr int kMaterialReads = 10000;

// Starts from a zeroed descriptor. A name too long for its array is cut, and width and decimals
// are kept in eight bits, so neither may exceed 255.
RCD_FIELD field(const char* name, char type, int width, int decimals) {
  RCD_FIELD f{};
  std::snprintf(f.name, sizeof f.name, "%s", name);
  f.type = type;
  f.width = static_cast<std::uint8_t>(width);
  f.decimals = static_cast<std::uint8_t>(decimals);
  return f;
}

// rcd_put takes an address, and for numeric fields this file hands it that of a double. Going
// through v converts the integers used below; passing the address of an int would be read wrongly.
void put(RCD* h, int n, double v) { rcd_put(h, n, &v); }

struct Setup {
  std::string folder;
  CADODataBase* data = nullptr;
  R3_LL catalogue;
  sqlite3* raw = nullptr;
  sqlite3_stmt* by_code = nullptr;
  bool ready = false;

  // The flag is set at the start of make(), so later calls return the same object without building
  // the files again.
  static Setup& get() {
    static Setup s;
    if (!s.ready) s.make();
    return s;
  }

  void make() {
    ready = true;
    // The process number keeps runs at the same time apart, and remove_all clears what an earlier
    // process of that number left. The closing slash matters, as file names are simply appended.
    folder = std::filesystem::temp_directory_path().string() + "/catmem_bench_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "cat");
    text_init_tables();
    if (!txt_lang_load((std::string(CATMEM_BENCH_PROGRAM_DIR) + "OrdelRu.so").c_str()))
      bench_differ("the language library did not load");
    // The program folder is set twice: to the built program's folder while the database library
    // loads, then to the temporary one. The order must stay.
    plat::set_program_folder(CATMEM_BENCH_PROGRAM_DIR);
    if (dbb_load_ado_library() != 1) bench_differ("the database library did not load");
    // The catalogue's data folder is the program folder: this one.
    plat::set_program_folder(folder);
    // The last line names the catalogue as cat\bench; the files made below share that stem and
    // differ in their extensions.
    std::ofstream(folder + "ORDEL.RDT", std::ios::binary) << "Profiles\\\r\n\r\ncat\\bench.ptl\r\n";

    // The long elements: every column, names in file order already sorted.
    std::vector<RCD_FIELD> f = {field("LTYPE", 'N', 4, 0),    field("LPRICEID", 'N', 12, 0), field("NAME", 'C', 60, 0),
                                field("VAL3", 'N', 10, 2),    field("VAL4", 'N', 10, 2),     field("LLEN", 'N', 10, 2),
                                field("DLEN", 'N', 10, 2),    field("PROFFILE", 'C', 40, 0), field("WIDTH", 'N', 10, 3),
                                field("HEIGHT", 'N', 10, 3),  field("PICTURE", 'C', 50, 0),  field("MATID", 'N', 10, 0),
                                field("PROFNAME", 'C', 50, 0)};
    // With these eight and the ten after them the record has 31 fields, numbered 0 to 30. Each run
    // must stay consecutive, because shapelib_load looks up only its first field and counts on
    // from there.
    for (const char* n : {"KNBID", "KNBID2", "KNBID3", "KNBID4", "KCBID", "KCBID2", "KCBID3", "KCBID4"})
      f.push_back(field(n, 'N', 8, 0));
    for (const char* n : {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"}) f.push_back(field(n, 'N', 8, 1));
    RCD h{};
    if (!rcd_create(&h, nullptr, (folder + "PR_INF.dbf").c_str(), f.data(), static_cast<int>(f.size())))
      bench_differ("PR_INF.dbf could not be made");
    for (int i = 1; i <= kLongs; ++i) {
      char name[64];
      // The padding with zeros makes text order equal to number order: L000002 comes before
      // L000010. The rows are thus already in the order the anchor sorts them into.
      std::snprintf(name, sizeof name, "L%06d", i);
      rcd_blank(&h);
      put(&h, 0, i % 3);
      // The types run through 0, 1 and 2. The id in the next field starts from 1, since
      // shapelib_load skips rows whose id is 0.
      put(&h, 1, i);
      rcd_put(&h, 2, name);
      // Halves fit into the two decimals of these fields without rounding: row 7 gets 6.5, 7.5,
      // 8.5 and 9.5.
      for (int c = 3; c <= 6; ++c) put(&h, c, i * 0.5 + c);
      rcd_put(&h, 7, i % 10 == 0 ? "p.j7" : "");
      // Widths are 16 to 22 and heights 4 to 8, so the exchange of the two for type 2 in
      // shapelib_load does not occur with this data.
      put(&h, 8, 16 + i % 7);
      put(&h, 9, 4 + i % 5);
      rcd_put(&h, 10, "");
      // The material numbers stay within 1 to 1000: row 999 gets 1000 and row 1000 gets 1 again.
      put(&h, 11, 1 + i % kMaterials);
      std::snprintf(name, sizeof name, "G%05d", i);
      rcd_put(&h, 12, name);
      // Each field holds its own number, so a read from a shifted column shows: KNBID is 13,
      // KCBID4 is 20 and P10 is 30.
      for (int c = 13; c <= 30; ++c) put(&h, c, c);
      if (!rcd_update(&h)) bench_differ("a long element was not written");
    }
    rcd_close(&h);

    // The catalogue files and the SQLite copy of the materials.
    const std::vector<RCD_FIELD> m = {field("COD", 'N', 8, 0),     field("VAL1", 'N', 6, 0),   field("SHORTCOD", 'C', 20, 0),
                                      field("MATNAME", 'C', 80, 0), field("TEXT4", 'C', 20, 0), field("VAL5", 'N', 6, 0),
                                      field("TEXT6", 'C', 20, 0),  field("FACTOR", 'N', 8, 3), field("VAL8", 'N', 8, 2),
                                      field("COLORNUM", 'N', 8, 0), field("PARID", 'N', 6, 0),  field("TEXT11", 'C', 30, 0),
                                      field("TEXT12", 'C', 30, 0), field("TEXT13", 'C', 30, 0)};
    if (!rcd_create(&h, nullptr, (folder + "cat/bench.ptm").c_str(), m.data(), static_cast<int>(m.size())))
      bench_differ("bench.ptm could not be made");
    sqlite3_open((folder + "m.sqlite").c_str(), &raw);
    // The closing BEGIN leaves a transaction open, so the inserts below are committed together and
    // not one by one.
    sqlite3_exec(raw,
                 "CREATE TABLE m(COD INTEGER, VAL1 INTEGER, SHORTCOD TEXT, MATNAME TEXT, TEXT4 TEXT, VAL5 INTEGER, "
                 "TEXT6 TEXT, FACTOR REAL, VAL8 REAL, COLORNUM REAL, PARID REAL, TEXT11 TEXT, TEXT12 TEXT, TEXT13 "
                 "TEXT); BEGIN",
                 nullptr, nullptr, nullptr);
    for (int c = 1; c <= kMaterials; ++c) {
      char name[32], code[32];
      std::snprintf(name, sizeof name, "Material %04d", c);
      std::snprintf(code, sizeof code, "M%d", c);
      // Fields 4, 6 and 11 to 13 are not put afterwards and stay blank; the SQLite row has empty
      // texts in their places.
      rcd_blank(&h);
      put(&h, 0, c);
      put(&h, 1, 1);
      rcd_put(&h, 2, code);
      rcd_put(&h, 3, name);
      put(&h, 5, c % 4);
      put(&h, 7, 1.5);
      put(&h, 8, c % 9);
      put(&h, 9, 100 + c);
      put(&h, 10, 0);
      rcd_update(&h);
      char sql[256];
      // The values follow the order of the fields in m. Material 10 becomes 'M10', 'Material
      // 0010', 2, 1.5, 1 and 110 beside the constants. The texts contain no quotes, so they can be
      // formatted straight into the statement.
      std::snprintf(sql, sizeof sql,
                    "INSERT INTO m VALUES(%d, 1, '%s', '%s', '', %d, '', 1.5, %d, %d, 0, '', '', '')", c, code, name,
                    c % 4, c % 9, 100 + c);
      sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    }
    rcd_close(&h);
    // The index lets the lookup find a code without scanning the table.
    sqlite3_exec(raw, "COMMIT; CREATE INDEX mc ON m(COD)", nullptr, nullptr, nullptr);
    // Prepared once and used again by each direct_name call. Column 3 of the result is MATNAME, so
    // the order of the table's columns matters there.
    sqlite3_prepare_v2(raw, "SELECT * FROM m WHERE COD = ? ORDER BY MATNAME ASC", -1, &by_code, nullptr);
    // These three tables get their fields but no records.
    for (const char* ext : {"ptp", "pts", "ptt"}) {
      const RCD_FIELD p[] = {field("PARID", 'N', 6, 0), field("VALUE", 'N', 8, 0), field("TVALUE", 'C', 40, 0)};
      rcd_create(&h, nullptr, (folder + "cat/bench." + ext).c_str(), p, 3);
      rcd_close(&h);
    }

    // dbb is filled by dbb_load_ado_library, so this has to come after that call.
    data = dbb.NewADO_Database();
    data->SetShowErrors(0);
    // The connection text is two language texts with the folder between them, which is why the
    // language library is loaded first.
    std::string text = txt_load(13707);
    text += folder;
    text += txt_load(13708);
    if (!data->Open(text.c_str(), "", "")) bench_differ("the data folder did not open");
    catmem_env.data_database = data;
    if (!catalogue.Open()) bench_differ("the catalogue did not open");
  }
};

// The anchor: the same fields into the same records with shapelib, in name order.
std::vector<_R3_ONELL> shapelib_load(const std::string& path) {
  std::vector<_R3_ONELL> out;
  DBFHandle h = DBFOpen(path.c_str(), "rb");
  if (!h) return out;
  const char* names[] = {"LTYPE", "LPRICEID", "NAME", "VAL3", "VAL4", "LLEN", "DLEN", "PROFFILE", "WIDTH", "HEIGHT",
                         "PICTURE", "MATID", "PROFNAME"};
  int at[13];
  for (int k = 0; k < 13; ++k) at[k] = DBFGetFieldIndex(h, names[k]);
  int p1 = DBFGetFieldIndex(h, "P1"), knb = DBFGetFieldIndex(h, "KNBID"), kcb = DBFGetFieldIndex(h, "KCBID");
  const int n = DBFGetRecordCount(h);
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Deleted rows and rows with id 0 are left out, so the result can be shorter than the record
    // count.
    if (DBFIsRecordDeleted(h, i) || DBFReadIntegerAttribute(h, i, at[1]) == 0) continue;
    _R3_ONELL r{};
    r.type = DBFReadIntegerAttribute(h, i, at[0]);
    r.id = DBFReadIntegerAttribute(h, i, at[1]);
    // shapelib may reuse the returned text's buffer at the next read, so each text is copied at
    // once, cut to the size of its array.
    std::snprintf(r.name, sizeof r.name, "%s", DBFReadStringAttribute(h, i, at[2]));
    r.value3 = DBFReadDoubleAttribute(h, i, at[3]);
    r.value4 = DBFReadDoubleAttribute(h, i, at[4]);
    r.value5 = DBFReadDoubleAttribute(h, i, at[5]);
    r.value6 = DBFReadDoubleAttribute(h, i, at[6]);
    std::snprintf(r.profile_file, sizeof r.profile_file, "%s", DBFReadStringAttribute(h, i, at[7]));
    r.width = DBFReadDoubleAttribute(h, i, at[8]);
    r.height = DBFReadDoubleAttribute(h, i, at[9]);
    std::snprintf(r.picture_file, sizeof r.picture_file, "%s", DBFReadStringAttribute(h, i, at[10]));
    r.linked_id = DBFReadIntegerAttribute(h, i, at[11]);
    std::snprintf(r.group_name, sizeof r.group_name, "%s", DBFReadStringAttribute(h, i, at[12]));
    // The eight materials are separate members; the pointers let two short loops fill them, KNBID
    // to KNBID4 into 13 to 16 and KCBID to KCBID4 into 17 to 20.
    std::int32_t* const m[] = {&r.material13, &r.material14, &r.material15, &r.material16,
                               &r.material17, &r.material18, &r.material19, &r.material20};
    for (int k = 0; k < 4; ++k) *m[k] = DBFReadIntegerAttribute(h, i, knb + k);
    for (int k = 0; k < 4; ++k) *m[4 + k] = DBFReadIntegerAttribute(h, i, kcb + k);
    for (int k = 0; k < 10; ++k) r.params[k] = DBFReadDoubleAttribute(h, i, p1 + k);
    if (r.type == 2 && r.height > r.width) std::swap(r.width, r.height);
    // These two values have no column in the file: an element is its own master and starts
    // visible.
    r.master_id = r.id;
    r.visible = 1;
    out.push_back(r);
  }
  DBFClose(h);
  // Elements of equal name would keep their order in the file.
  std::stable_sort(out.begin(), out.end(), [](const _R3_ONELL& a, const _R3_ONELL& b) { return std::strcmp(a.name, b.name) < 0; });
  return out;
}

// Compares a selection of the fields. For the materials it takes the first and the last, for the
// parameters the last, where a wrong column offset would show. Numbers are compared exactly.
bool same(const _R3_ONELL& a, const _R3_ONELL& b) {
  return a.type == b.type && a.id == b.id && std::strcmp(a.name, b.name) == 0 && a.value5 == b.value5 &&
         a.width == b.width && a.height == b.height && a.linked_id == b.linked_id &&
         std::strcmp(a.group_name, b.group_name) == 0 && a.material13 == b.material13 && a.material20 == b.material20 &&
         a.params[9] == b.params[9];
}

// Both load benchmarks call this, and the library may call a benchmark function several times; the
// flag keeps the comparison to one run. Setup::get() must come before InitMem, which needs the
// opened data folder.
void check_loads() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  Setup& s = Setup::get();
  R3LongTable t;
  t.InitMem();
  const std::vector<_R3_ONELL> anchor = shapelib_load(s.folder + "PR_INF.dbf");
  // The counts are checked first, so that the loop cannot index past the anchor's end. Comparing
  // by position also checks the order.
  bench_require(t.count() == kLongs && anchor.size() == static_cast<std::size_t>(kLongs), "the number of long elements");
  for (int i = 0; i < t.count(); ++i) bench_require(same(t.at(i), anchor[static_cast<std::size_t>(i)]), "a long element");
}

void BM_LongTableLoad(benchmark::State& state) {
  check_loads();
  for (auto _ : state) {
    // A new table each time makes InitMem load from nothing; making and destroying it is timed
    // too, as the anchor's vector is.
    R3LongTable t;
    t.InitMem();
    benchmark::DoNotOptimize(t.count());
  }
}
BENCHMARK(BM_LongTableLoad)->Unit(benchmark::kMillisecond);

void BM_ShapelibLoad(benchmark::State& state) {
  check_loads();
  const std::string path = Setup::get().folder + "PR_INF.dbf";
  for (auto _ : state) benchmark::DoNotOptimize(shapelib_load(path).size());
}
BENCHMARK(BM_ShapelibLoad)->Unit(benchmark::kMillisecond);

// Returns an empty text when no row has the code. The name is copied before sqlite3_reset, which
// ends the life of SQLite's pointer, and the reset is needed before the statement can be bound
// again.
std::string direct_name(sqlite3_stmt* st, int code) {
  sqlite3_bind_int(st, 1, code);
  std::string name;
  if (sqlite3_step(st) == SQLITE_ROW) name = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
  sqlite3_reset(st);
  return name;
}

void check_materials() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  Setup& s = Setup::get();
  // The first code, one in the middle and the last stand for the whole table.
  for (int code : {1, 500, kMaterials}) {
    _R3_ONEMT m{};
    bench_require(s.catalogue.ReadMaterial(&m, code, 0) == 1 && direct_name(s.by_code, code) == m.name, "a material");
  }
}

void BM_MaterialReads(benchmark::State& state) {
  check_materials();
  Setup& s = Setup::get();
  for (auto _ : state) {
    _R3_ONEMT m{};
    // The codes run from 1 to 1000 and start again, so one pass reads each material ten times.
    for (int i = 0; i < kMaterialReads; ++i) benchmark::DoNotOptimize(s.catalogue.ReadMaterial(&m, 1 + i % kMaterials, 0));
  }
}
BENCHMARK(BM_MaterialReads)->Unit(benchmark::kMillisecond);

void BM_SqliteMaterialReads(benchmark::State& state) {
  check_materials();
  Setup& s = Setup::get();
  // Only the name is copied out here, while ReadMaterial fills a record, so the two sides do not
  // do equal work.
  for (auto _ : state)
    for (int i = 0; i < kMaterialReads; ++i) benchmark::DoNotOptimize(direct_name(s.by_code, 1 + i % kMaterials));
}
BENCHMARK(BM_SqliteMaterialReads)->Unit(benchmark::kMillisecond);

// The second comparison is reached only when the first call returns true. It is given no limit.
const bool kRatios = bench_ratio({"10,000 long elements from PR_INF.dbf", "BM_LongTableLoad", "BM_ShapelibLoad", {}, 5}) &&
                     bench_ratio({"10,000 material reads, no cache", "BM_MaterialReads", "BM_SqliteMaterialReads"});

}  // namespace
