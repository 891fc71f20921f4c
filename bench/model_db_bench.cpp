// The model database of 2,000 attribute panels written by ModelDbWrite (the
// file and its 22 tables made through the database library, the scene walked,
// every element's rows added through its recordsets, one transaction), against
// the SQLite C API making a file of the same schema and inserting the same rows
// with prepared statements in one transaction, the anchor. The rows are those
// the writer wrote; both files' row counts per table are checked equal before
// any timing. Wall-clock times: a commit waits for the disk. Goal: at most 4
// times the anchor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/modeldb_schema.h"
#include "furniture/model/modeldb_write.h"
#include "furniture/tests/older_panel_attrs.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "scene/attr/attr_defs.h"
#include "scene/tools/sample_scene.h"

namespace {

constexpr int kPanels = 2000;

std::string mdb_bench_folder() {
  static const std::string f = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "ordel_model_db_bench";
    std::filesystem::create_directories(p);
    return p.string() + "/";
  }();
  return f;
}

ENT_HEADER* mdb_bench_member(ENT_HEADER* owner, ENT_HEADER* member) {
  lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(owner)->members, member);
  member->owner = owner;
  return member;
}

ENT_HEADER* mdb_bench_composite(int type) {
  ENT_HEADER* e = obj_alloc(type);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(e)->placement);
  return e;
}

// The lines of "Fix": three groups of three texts and the type, side, face.
std::string mdb_bench_fix_lines() {
  static const char* const tokens[] = {"a", "b", "c", "12,1,1", "a", "b", "c", "0,2,1", "a", "b", "c", "7,2,1"};
  std::string v("\x01", 1);
  for (const char* t : tokens) v += std::string(t) + '\0';
  return v + '\x01';
}

// An older panel of w by h told by its attributes: a rectangular "FurnPath"
// contour of four numbered sides, fixing lines, three butts and a slot.
bool mdb_bench_panel(ENT_HEADER* panel, double w, double h) {
  elem_attr_set_number(panel, "CurvePath", 0);
  elem_attr_set_text(panel, "FRZTRC", "1,2,10,5,0,0,0,0,0,0,0,0,0,0,2,3,20,45,0,0,0,3,1,4,6,0,0,0");
  elem_attr_set_number(panel, "Facer_B", w);
  elem_attr_set_number(panel, "Facer_D", w);
  elem_attr_set_number(panel, "Facer_E", h);
  elem_attr_set_text(panel, "CNPropil", "1,1,0,10,4,8,50,0");
  static const std::string fix = mdb_bench_fix_lines();
  if (!obj_set_attr(blk_find_by_name("Fix"), panel, fix.c_str())) return false;
  ENT_HEADER* path = mdb_bench_member(panel, mdb_bench_composite(OT_PATH));
  elem_attr_set_number(path, "FurnPath", 1);
  const D_POINT corners[5] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    ENT_HEADER* side = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(side) = LINE_DATA{corners[i], corners[i + 1]};
    elem_attr_set_number(mdb_bench_member(path, side), "PathSide", 4 - i);
  }
  return true;
}

// A cabinet per ten panels, each panel with its sizes, name, material, and
// the contour, fixing lines, butts and slot of an older panel.
void mdb_bench_scene() {
  static const bool ready = [] {
    plat::set_program_folder(MODEL_DB_BENCH_PROGRAM_DIR);
    if (txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()) != 1) return false;
    text_init_tables();
    if (!dbb_library_loaded() && dbb_load_ado_library() != 1) return false;
    if (!sample_model_setup()) return false;
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    if (furn_test::older_panel_attributes_define()) return false;
    ENT_HEADER* cabinet = nullptr;
    for (int i = 0; i < kPanels; ++i) {
      if (i % 10 == 0) {
        cabinet = mdb_bench_composite(OT_GROUP);
        lst_append_in_slot(0, &scene_state.scene_objects, cabinet);
        elem_attr_set_text(cabinet, "FurnType", "100000");
        elem_attr_set_text(cabinet, "UnitName", "Cabinet");
      }
      ENT_HEADER* g = mdb_bench_member(cabinet, mdb_bench_composite(OT_GROUP));
      elem_attr_set_text(g, "FurnType", "010100");
      elem_attr_set_text(g, "ElemName", i % 2 ? "Side" : "Shelf");
      const double w = 300 + i % 400, h = 200 + i % 300;
      elem_attr_set_number(g, "XUnit", w);
      elem_attr_set_number(g, "YUnit", h);
      elem_attr_set_number(g, "ZUnit", 16);
      elem_attr_set_number(g, "PanDir", i % 3);
      elem_attr_set_number(g, "PriceID", 5 + i % 7);
      elem_attr_set_number(g, "Posit", 14);
      if (!mdb_bench_panel(g, w, h)) return false;
    }
    return true;
  }();
  if (!ready) bench_differ("the scene could not be made");
}

struct MdbTable {
  std::string name, create;
  std::vector<std::vector<sqlite3_value*>> rows;
  std::size_t columns = 0;
};

// The schema and every row of the written file, read once for the anchor.
struct MdbRows {
  std::vector<MdbTable> tables;
  std::vector<std::string> extra_schema;  // the library's own tables and triggers
  sqlite3* source = nullptr;
};

std::string mdb_bench_write() {
  const std::string path = mdb_bench_folder() + "m.mdb";
  std::filesystem::remove(path);
  if (ModelDbWrite(path.c_str(), 1) != 1) bench_differ("ModelDbWrite failed");
  return path;
}

MdbRows& mdb_bench_rows() {
  static MdbRows rows = [] {
    MdbRows r;
    const std::string path = mdb_bench_write();
    std::filesystem::copy_file(path, mdb_bench_folder() + "source.mdb",
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3_open_v2((mdb_bench_folder() + "source.mdb").c_str(), &r.source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(r.source, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid", -1,
                       &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      bool model = false;
      for (int t = 0; t < MT_COUNT; ++t) model = model || name == ModelTableName(t);
      if (type == "table" && model) r.tables.push_back(MdbTable{name, sql, {}, 0});
      else r.extra_schema.push_back(sql);
    }
    sqlite3_finalize(s);
    for (MdbTable& t : r.tables) {
      sqlite3_prepare_v2(r.source, ("SELECT * FROM \"" + t.name + "\"").c_str(), -1, &s, nullptr);
      t.columns = static_cast<std::size_t>(sqlite3_column_count(s));
      while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        for (std::size_t c = 0; c < t.columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(s, static_cast<int>(c))));
        t.rows.push_back(std::move(row));
      }
      sqlite3_finalize(s);
    }
    return r;
  }();
  return rows;
}

// The text columns name the library's collation; the anchor gives it one too.
int mdb_bench_collate(void*, int n1, const void* a, int n2, const void* b) {
  const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(n1, n2)));
  return c ? c : n1 - n2;
}

std::string mdb_bench_anchor() {
  const MdbRows& r = mdb_bench_rows();
  const std::string path = mdb_bench_folder() + "anchor.mdb";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, &mdb_bench_collate);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const MdbTable& t : r.tables) sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr);
  for (const std::string& sql : r.extra_schema) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  for (const MdbTable& t : r.tables) {
    std::string sql = "INSERT INTO \"" + t.name + "\" VALUES (";
    for (std::size_t c = 0; c < t.columns; ++c) sql += c ? ",?" : "?";
    sql += ")";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    for (const auto& row : t.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(s, static_cast<int>(c + 1), row[c]);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

std::vector<long long> mdb_bench_counts(const std::string& path) {
  std::vector<long long> counts;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (int t = 0; t < MT_COUNT; ++t) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM \"") + ModelTableName(t) + "\"").c_str(), -1, &s, nullptr);
    counts.push_back(s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return counts;
}

// Both files hold the same number of rows in every table before any timing.
void mdb_bench_check() {
  static const bool checked = [] {
    mdb_bench_scene();
    const std::vector<long long> written = mdb_bench_counts(mdb_bench_write());
    const std::vector<long long> anchor = mdb_bench_counts(mdb_bench_anchor());
    for (int t = 0; t < MT_COUNT; ++t)
      bench_require(written[t] >= 0 && written[t] == anchor[t], std::string("the row count of ") + ModelTableName(t));
    bench_require(written[MT_ELEMS] == kPanels + kPanels / 10, "the TElems rows");
    bench_require(written[MT_PANELS] == kPanels, "the TPanels rows");
    const int per_panel[][2] = {{MT_PATHS, 1}, {MT_FIXES, 2}, {MT_BUTTS, 3}, {MT_SLOTS, 1}};
    for (const auto& [t, n] : per_panel)
      bench_require(written[t] == static_cast<long long>(n) * kPanels, std::string("the rows of ") + ModelTableName(t));
    return true;
  }();
  (void)checked;
}

void BM_sqlite_model_db(benchmark::State& state) {
  mdb_bench_check();
  for (auto _ : state) benchmark::DoNotOptimize(mdb_bench_anchor());
}

void BM_model_db_write(benchmark::State& state) {
  mdb_bench_check();
  for (auto _ : state) benchmark::DoNotOptimize(mdb_bench_write());
}

BENCHMARK(BM_sqlite_model_db)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_model_db_write)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool mdb_bench_ratios = bench_ratio(
    {"model database of 2,000 panels, ModelDbWrite / SQLite C API", "BM_model_db_write/real_time", "BM_sqlite_model_db/real_time", {}, 4.0, true});
// The same without the disk's waits. A new file is a copy of the schema made
// once a run (made table by table, the catalogue committed each of the 22).
const bool mdb_bench_cpu_ratio = bench_ratio(
    {"model database of 2,000 panels, processor time", "BM_model_db_write/real_time", "BM_sqlite_model_db/real_time", {}, 0, false});

}  // namespace
