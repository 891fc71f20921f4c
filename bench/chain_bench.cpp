// A kitchen of 200 cabinets inside the program itself: the real start-up
// (the module's slots, the core, the frame headless, the demo catalogue of the
// program folder), then, from the start of work on, the benchmarks.
//
// Placing: a macro of 200 "smart article standard" lines with their points, run
// in a command session as the program runs a macro (the command, the
// catalogue's build of each cabinet from its panels, the placement), against
// the core's block insert of the same 200 cabinets: one block a kind, made of
// a placed cabinet's panels, inserted at the same points. Both sides are
// checked to leave 200 objects of the same panels first.
//
// The exports of the placed kitchen: the ".cut2" file, the DBF cutting table,
// the cutting XML and the model database through the writers their commands
// call, against the SQLite C API writing the same rows (the model database's
// tables and rows into a file of its schema; the details, as the DBF holds
// them, once for each of the two detail files) with prepared statements in one
// transaction, and a plain DBF writer writing the DBF's fields and rows. The
// counts of details and of rows are checked equal before any timing. Wall-clock
// times: a commit waits for the disk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "frame/startup.h"
#include "frame/window/frame_state.h"
#include "frame/window/main_loop.h"
#include "ordel/wiring/startup.h"
#include "furniture/model/cut2.h"
#include "furniture/model/cut_dbf.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/cut_xml.h"
#include "furniture/model/modeldb_schema.h"
#include "furniture/model/modeldb_write.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/tests/dbf_read.h"
#include "furniture/tobj/tobj_macro.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "scene/blocks/blockdefs.h"
#include "scene/undo/undo.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCabinets = 200;
constexpr double kDepthLine = 2422;  // the cabinets' centres, before the back wall

// The demo catalogue's base cabinets, in turn along the wall.
struct Kind {
  const char* article;  // in the program's code page: the layers compile their texts to it
  double width;
};
const Kind kKinds[] = {{"ШН400", 400}, {"ШН600", 600}, {"СЯ600", 600}, {"ШН800", 800}};
constexpr int kKindCount = 4;

double run_length() {
  double length = 0;
  for (int i = 0; i < kCabinets; ++i) length += kKinds[i % kKindCount].width;
  return length;
}

// The cabinet's centre along the wall.
double centre_of(int i) {
  double x = 0;
  for (int k = 0; k < i; ++k) x += kKinds[k % kKindCount].width;
  return x + kKinds[i % kKindCount].width / 2;
}

std::string g_root;                 // the run's folders
void (*g_global_macro)() = nullptr;  // the module's own slot, run first
bool g_ran = false;
std::int32_t g_room_objects = 0;     // the scene's objects after the room

std::string work_file(const char* name) { return g_root + "work/" + name; }

std::int32_t scene_count() { return lst_count_in_slot(0, &scene_state.scene_objects); }

std::vector<ENT_HEADER*> scene_from(std::int32_t from) {
  std::vector<ENT_HEADER*> out;
  std::int32_t i = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next, ++i)
    if (i >= from) out.push_back(e);
  return out;
}

// Writes the macro (its texts in the program's code page) and runs it in a
// command session.
void run_macro(const char* name, const std::string& text) {
  const std::string path = work_file(name);
  std::ofstream(path, std::ios::binary) << text;
  RunMacroForObjects(path.c_str(), 0, nullptr);
}

std::string placing_macro() {
  std::string text;
  char point[96];
  for (int i = 0; i < kCabinets; ++i) {
    std::snprintf(point, sizeof point, "^%g,%g,0\n", centre_of(i), kDepthLine);
    text += std::string("smart article standard \"") + kKinds[i % kKindCount].article + "\"\n" + point;
  }
  return text;
}

// The objects from `from` on out of the scene, the undo history with them.
void remove_from(std::int32_t from) {
  for (ENT_HEADER* e : scene_from(from)) {
    PlaceTableRemove(e);
    obj_delete_quiet(e);
  }
  undo_clear_history();
}

int leaves(const ENT_HEADER* e) {
  if (!omod_is_composite(e->type) || e->type == OT_INSERT) return 1;
  int n = 0;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(e)->members.first; m; m = m->links[0].next) n += leaves(m);
  return n;
}

// The panels of each placed cabinet, in order; the run stops when the macro did
// not place all 200.
std::vector<int> placed_panels(std::int32_t from) {
  std::vector<int> out;
  for (ENT_HEADER* e : scene_from(from)) out.push_back(leaves(e));
  bench_require(out.size() == kCabinets, "placing left " + std::to_string(out.size()) + " objects, not 200");
  return out;
}

// ---- Placing against the block insert ----

struct Blocks {
  std::int32_t index[kKindCount];
  double source_x[kKindCount];
  std::vector<int> panels;  // of each block's cabinet
};

// One block a kind from a placed cabinet's copy, defined in the cabinet's own place.
Blocks& blocks() {
  static Blocks b = [] {
    Blocks out{};
    run_macro("one_each.mac", [] {
      std::string text;
      char point[96];
      for (int k = 0; k < kKindCount; ++k) {
        std::snprintf(point, sizeof point, "^%g,%g,0\n", centre_of(k), kDepthLine);
        text += std::string("smart article standard \"") + kKinds[k].article + "\"\n" + point;
      }
      return text;
    }());
    const std::vector<ENT_HEADER*> placed = scene_from(g_room_objects);
    bench_require(placed.size() == kKindCount, "the four cabinets of the blocks were not placed");
    MAT4 identity;
    mat4_identity(&identity);
    for (int k = 0; k < kKindCount; ++k) {
      ENT_HEADER* copy = nullptr;
      bench_require(obj_copy_tree(placed[k], &copy, 0, nullptr) && copy, "a cabinet could not be copied");
      ENT_LIST list;
      lst_init(&list);
      lst_append_in_slot(0, &list, copy);
      out.panels.push_back(leaves(copy));
      const std::string name = "cabinet" + std::to_string(k);
      out.index[k] = BLOCKDEF_APPEND;
      bench_require(blockdef_create(&list, name.c_str(), &identity, 0, &out.index[k]) == 1, "no block of " + name);
      out.source_x[k] = centre_of(k);
    }
    remove_from(g_room_objects);
    return out;
  }();
  return b;
}

void insert_blocks() {
  const Blocks& b = blocks();
  for (int i = 0; i < kCabinets; ++i) {
    const int k = i % kKindCount;
    MAT4 at;
    mat4_identity(&at);
    const D_POINT move{centre_of(i) - b.source_x[k], 0, 0};
    mat4_translate(&at, &move);
    obj_add_to_scene(blockdef_make_insert(b.index[k], &at));
  }
}

int insert_panels(const ENT_HEADER* insert, const Blocks& b) {
  for (int k = 0; k < kKindCount; ++k)
    if (ent_data_as<INSERT_DATA>(insert)->block == b.index[k]) return b.panels[static_cast<std::size_t>(k)];
  return -1;
}

void check_placing() {
  static const bool checked = [] {
    const Blocks& b = blocks();
    run_macro("place.mac", placing_macro());
    const std::vector<int> placed = placed_panels(g_room_objects);
    remove_from(g_room_objects);
    insert_blocks();
    const std::vector<ENT_HEADER*> inserts = scene_from(g_room_objects);
    bench_require(inserts.size() == kCabinets, "the inserts are not 200");
    for (std::size_t i = 0; i < inserts.size(); ++i)
      bench_require(insert_panels(inserts[i], b) == placed[i],
                    "cabinet " + std::to_string(i + 1) + ": " + std::to_string(placed[i]) + " panels placed");
    remove_from(g_room_objects);
    return true;
  }();
  (void)checked;
}

void BM_place_200_cabinets(benchmark::State& state) {
  check_placing();
  const std::string text = placing_macro();
  for (auto _ : state) {
    run_macro("place.mac", text);
    state.PauseTiming();
    bench_require(scene_count() == g_room_objects + kCabinets, "a run placed other than 200 cabinets");
    remove_from(g_room_objects);
    state.ResumeTiming();
  }
}

void BM_insert_200_blocks(benchmark::State& state) {
  check_placing();
  for (auto _ : state) {
    insert_blocks();
    state.PauseTiming();
    remove_from(g_room_objects);
    state.ResumeTiming();
  }
}

// ---- The exports of the placed kitchen ----

void kitchen() {
  static const bool ready = [] {
    run_macro("kitchen.mac", placing_macro());
    placed_panels(g_room_objects);
    CuttingOrderSet("K-200");
    return true;
  }();
  (void)ready;
}

// The DBF as written: its fields and each row's field texts.
struct DbfTable {
  struct Field {
    std::string name;
    char type;
    int width, decimals;
  };
  std::vector<Field> fields;
  std::vector<std::vector<std::string>> rows;
};

DbfTable read_table(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DbfTable t;
  if (b.size() < 32) return t;
  std::uint32_t count = 0;
  std::uint16_t header = 0, size = 0;
  std::memcpy(&count, b.data() + 4, 4);
  std::memcpy(&header, b.data() + 8, 2);
  std::memcpy(&size, b.data() + 10, 2);
  for (std::size_t at = 32; at + 32 <= b.size() && b[at] != 0x0D; at += 32)
    t.fields.push_back({std::string(b.data() + at, strnlen(b.data() + at, 11)), b[at + 11],
                        static_cast<unsigned char>(b[at + 16]), static_cast<unsigned char>(b[at + 17])});
  for (std::uint32_t r = 0; r < count && header + static_cast<std::size_t>(size) * (r + 1) <= b.size(); ++r) {
    std::size_t p = header + static_cast<std::size_t>(size) * r + 1;
    std::vector<std::string> row;
    for (const DbfTable::Field& f : t.fields) {
      std::string v = b.substr(p, static_cast<std::size_t>(f.width));
      v.erase(v.find_last_not_of(' ') + 1);
      v.erase(0, std::min(v.size(), v.find_first_not_of(' ')));
      row.push_back(v);
      p += static_cast<std::size_t>(f.width);
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// A plain dBase III writer: the header, the field descriptors, each row's
// fields padded to their widths, numbers formatted to their decimals.
void plain_dbf(const std::string& path, const DbfTable& t) {
  std::string out(32, '\0');
  std::uint16_t size = 1;
  for (const DbfTable::Field& f : t.fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    out += d;
    size = static_cast<std::uint16_t>(size + f.width);
  }
  out += '\x0D';
  const auto count = static_cast<std::uint32_t>(t.rows.size());
  const auto header = static_cast<std::uint16_t>(out.size());
  out[0] = 0x03;
  out[1] = 126;
  out[2] = 12;
  out[3] = 18;
  std::memcpy(out.data() + 4, &count, 4);
  std::memcpy(out.data() + 8, &header, 2);
  std::memcpy(out.data() + 10, &size, 2);
  out.reserve(out.size() + t.rows.size() * size + 1);
  char number[64];
  for (const std::vector<std::string>& row : t.rows) {
    out += ' ';
    for (std::size_t c = 0; c < t.fields.size(); ++c) {
      const DbfTable::Field& f = t.fields[c];
      const std::string& v = row[c];
      if (f.type == 'N' && !v.empty()) {
        std::snprintf(number, sizeof number, "%*.*f", f.width, f.decimals, std::strtod(v.c_str(), nullptr));
        out.append(number, static_cast<std::size_t>(f.width));
      } else if (f.type == 'N') {
        out.append(static_cast<std::size_t>(f.width), ' ');
      } else {
        out += v.substr(0, static_cast<std::size_t>(f.width));
        out.append(static_cast<std::size_t>(f.width) - std::min<std::size_t>(v.size(), f.width), ' ');
      }
    }
  }
  out += '\x1A';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// The model database's schema and rows as written, for the SQLite side.
struct MdbTable {
  std::string name, create;
  std::vector<std::vector<sqlite3_value*>> rows;
  int columns = 0;
};
struct MdbRows {
  std::vector<MdbTable> tables;
  std::vector<std::string> extra_schema;  // the database library's own tables and triggers
};

MdbRows read_model(const std::string& path) {
  MdbRows r;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid", -1, &s,
                     nullptr);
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
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t.name + "\"").c_str(), -1, &s, nullptr);
    t.columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<sqlite3_value*> row;
      for (int c = 0; c < t.columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(s, c)));
      t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return r;
}

// The text columns name the database library's collation; the SQLite side gives it one too.
int jet_collate(void*, int n1, const void* a, int n2, const void* b) {
  const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(n1, n2)));
  return c ? c : n1 - n2;
}

struct ExportRows {
  DbfTable details;
  MdbRows model;
};

std::string out_file(const char* name) { return g_root + "out/" + name; }

// The program's four files of the kitchen.
void write_program_files() {
  bench_require(WriteCut2File(out_file("k.cut2").c_str()) == 1, "WriteCut2File failed");
  bench_require(WriteCuttingDbf(out_file("k.dbf").c_str()) == 1, "WriteCuttingDbf failed");
  bench_require(WriteCuttingXml(out_file("k.xml").c_str()) == 1, "WriteCuttingXml failed");
  fs::remove(out_file("k.mdb"));
  bench_require(ModelDbWrite(out_file("k.mdb").c_str(), 1) == 1, "ModelDbWrite failed");
}

// A details table of the DBF's columns with its rows.
void sqlite_details(sqlite3* db, const char* table, const DbfTable& t) {
  std::string create = std::string("CREATE TABLE ") + table + " (";
  std::string insert = std::string("INSERT INTO ") + table + " VALUES (";
  for (std::size_t c = 0; c < t.fields.size(); ++c) {
    create += (c ? ", \"" : "\"") + t.fields[c].name + (t.fields[c].type == 'N' ? "\" REAL" : "\" TEXT");
    insert += c ? ",?" : "?";
  }
  sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &s, nullptr);
  for (const std::vector<std::string>& row : t.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const int at = static_cast<int>(c + 1);
      if (row[c].empty() && t.fields[c].type == 'N') sqlite3_bind_null(s, at);
      else if (t.fields[c].type == 'N') sqlite3_bind_double(s, at, std::strtod(row[c].c_str(), nullptr));
      else sqlite3_bind_text(s, at, row[c].c_str(), static_cast<int>(row[c].size()), SQLITE_STATIC);
    }
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

void sqlite_model(sqlite3* db, const MdbRows& r) {
  for (const MdbTable& t : r.tables) sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr);
  for (const std::string& sql : r.extra_schema) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  for (const MdbTable& t : r.tables) {
    std::string sql = "INSERT INTO \"" + t.name + "\" VALUES (";
    for (int c = 0; c < t.columns; ++c) sql += c ? ",?" : "?";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &s, nullptr);
    for (const auto& row : t.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(s, static_cast<int>(c + 1), row[c]);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
}

// One new SQLite file written in one transaction by `fill`.
template <class Fill>
void sqlite_file(const std::string& path, Fill fill) {
  fs::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, &jet_collate);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  fill(db);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

long long sqlite_count(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM \"" + table + "\"").c_str(), -1, &s, nullptr);
  const long long n = s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

void peer_cut2(const ExportRows& r) {
  sqlite_file(out_file("cut2.db"), [&](sqlite3* db) { sqlite_details(db, "cut2", r.details); });
}
void peer_xml(const ExportRows& r) {
  sqlite_file(out_file("xml.db"), [&](sqlite3* db) { sqlite_details(db, "xml", r.details); });
}
void peer_model(const ExportRows& r) {
  sqlite_file(out_file("model.db"), [&](sqlite3* db) { sqlite_model(db, r.model); });
}
void peer_dbf(const ExportRows& r) { plain_dbf(out_file("plain.dbf"), r.details); }

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The rows the program wrote, read once; each peer's file holds as many
// details and rows, and the plain DBF the same values, before any timing.
const ExportRows& export_rows() {
  static const ExportRows rows = [] {
    kitchen();
    fs::create_directories(g_root + "out");
    write_program_files();
    ExportRows r{read_table(out_file("k.dbf")), read_model(out_file("k.mdb"))};
    std::size_t sheet_count = 0, all_count = 0, codeizd = r.details.fields.size(), count = codeizd;
    for (std::size_t c = 0; c < r.details.fields.size(); ++c) {
      if (r.details.fields[c].name == "CODEIZD") codeizd = c;
      if (r.details.fields[c].name == "COUNT") count = c;
    }
    bench_require(codeizd < r.details.fields.size() && count < r.details.fields.size(), "the DBF's fields");
    for (const auto& row : r.details.rows) {
      const auto n = static_cast<std::size_t>(std::strtod(row[count].c_str(), nullptr));
      all_count += n;
      if (row[codeizd] != "3") sheet_count += n;
    }
    bench_require(sheet_count > static_cast<std::size_t>(kCabinets), "the kitchen's DBF holds too few sheet details");
    // The ".cut2" file: a header of 312 bytes, then a record of 156 a detail with its quantity.
    const std::string cut2 = file_text(out_file("k.cut2"));
    std::size_t cut2_count = 0;
    for (std::size_t at = 312; at + 156 <= cut2.size(); at += 156) {
      std::uint16_t q = 0;
      std::memcpy(&q, cut2.data() + at + 60, 2);
      cut2_count += q;
    }
    bench_require(cut2_count == sheet_count, "the .cut2 holds " + std::to_string(cut2_count) + " details, the DBF " +
                                                 std::to_string(sheet_count));
    // The XML: each part with its quantity.
    const std::string xml = file_text(out_file("k.xml"));
    std::size_t parts = 0;
    for (std::size_t at = xml.find("<part "); at != std::string::npos; at = xml.find("<part ", at + 1)) {
      const std::size_t q = xml.find("quantity=\"", at);
      if (q < xml.find('>', at)) parts += static_cast<std::size_t>(std::strtol(xml.c_str() + q + 10, nullptr, 10));
    }
    bench_require(parts == all_count, "the XML holds " + std::to_string(parts) + " parts, the DBF " +
                                          std::to_string(all_count));
    peer_cut2(r);
    peer_xml(r);
    peer_model(r);
    peer_dbf(r);
    for (const char* t : {"cut2", "xml"})
      bench_require(sqlite_count(out_file(t) + ".db", t) == static_cast<long long>(r.details.rows.size()),
                    std::string("the SQLite details of ") + t);
    for (int t = 0; t < MT_COUNT; ++t)
      bench_require(sqlite_count(out_file("k.mdb"), ModelTableName(t)) ==
                        sqlite_count(out_file("model.db"), ModelTableName(t)),
                    std::string("the rows of ") + ModelTableName(t));
    const auto ours = furn_test::read_dbf(out_file("k.dbf")), plain = furn_test::read_dbf(out_file("plain.dbf"));
    bench_require(ours.size() == r.details.rows.size() && ours == plain, "the plain DBF's rows");
    return r;
  }();
  return rows;
}

void BM_cut2(benchmark::State& state) {
  export_rows();
  for (auto _ : state) benchmark::DoNotOptimize(WriteCut2File(out_file("k.cut2").c_str()));
}
void BM_cut2_sqlite(benchmark::State& state) {
  const ExportRows& r = export_rows();
  for (auto _ : state) peer_cut2(r);
}
void BM_dbf(benchmark::State& state) {
  export_rows();
  for (auto _ : state) benchmark::DoNotOptimize(WriteCuttingDbf(out_file("k.dbf").c_str()));
}
void BM_dbf_plain(benchmark::State& state) {
  const ExportRows& r = export_rows();
  for (auto _ : state) peer_dbf(r);
}
void BM_xml(benchmark::State& state) {
  export_rows();
  for (auto _ : state) benchmark::DoNotOptimize(WriteCuttingXml(out_file("k.xml").c_str()));
}
void BM_xml_sqlite(benchmark::State& state) {
  const ExportRows& r = export_rows();
  for (auto _ : state) peer_xml(r);
}
void BM_model_db(benchmark::State& state) {
  export_rows();
  for (auto _ : state) {
    fs::remove(out_file("k.mdb"));
    benchmark::DoNotOptimize(ModelDbWrite(out_file("k.mdb").c_str(), 1));
  }
}
void BM_model_db_sqlite(benchmark::State& state) {
  const ExportRows& r = export_rows();
  for (auto _ : state) peer_model(r);
}
void BM_all_exports(benchmark::State& state) {
  export_rows();
  for (auto _ : state) write_program_files();
}
void BM_all_peers(benchmark::State& state) {
  const ExportRows& r = export_rows();
  for (auto _ : state) {
    peer_cut2(r);
    peer_dbf(r);
    peer_xml(r);
    peer_model(r);
  }
}

BENCHMARK(BM_place_200_cabinets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_insert_200_blocks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_all_exports)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_all_peers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_cut2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_cut2_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dbf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dbf_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_xml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_xml_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_model_db)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_model_db_sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"placing 200 cabinets / inserting 200 blocks of their panels",
                 "BM_place_200_cabinets/real_time", "BM_insert_200_blocks/real_time", {}, 3, true}),
    bench_ratio({"the four exports of 200 cabinets / SQLite and a plain DBF writer", "BM_all_exports/real_time",
                 "BM_all_peers/real_time", {}, 3, true}),
    // The same by processor time: on a loaded machine the wall clock also counts the waits for a core.
    bench_ratio({"placing 200 cabinets / inserting 200 blocks, processor time", "BM_place_200_cabinets/real_time",
                 "BM_insert_200_blocks/real_time", {}, 0, false}),
    bench_ratio({"the four exports / SQLite and a plain DBF writer, processor time", "BM_all_exports/real_time",
                 "BM_all_peers/real_time", {}, 0, false}),
    bench_ratio({".cut2 / SQLite, the same details", "BM_cut2/real_time", "BM_cut2_sqlite/real_time", {}, 0, true}),
    bench_ratio({"DBF FJ7 / plain DBF writer", "BM_dbf/real_time", "BM_dbf_plain/real_time", {}, 0, true}),
    bench_ratio({"cutting XML / SQLite, the same details", "BM_xml/real_time", "BM_xml_sqlite/real_time", {}, 0, true}),
    bench_ratio({"model database / SQLite, the same rows", "BM_model_db/real_time", "BM_model_db_sqlite/real_time", {},
                 0, true}),
};

// The room once work has started, then every benchmark; the process ends here.
void run_at_work() {
  if (g_global_macro) g_global_macro();
  frame_state.startup_phase = 0;
  msg_state.msg_collect = 0;
  g_ran = true;
  run_macro("room.mac", "ObCreate stRoom;\n");
  g_room_objects = scene_count();
  bench_require(g_room_objects > 0, "the room was not made");
  bench_run_all();
  std::_Exit(0);
}

// The run's own program folder: the built one's files, and the language
// library under this program's name.
bool prepare_folders() {
  g_root = (fs::temp_directory_path() / "ordel_chain_bench").string() + "/";
  fs::remove_all(g_root);
  for (const char* sub : {"bin", "work", "config", "state", "data", "cache", "home"})
    fs::create_directories(g_root + sub);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(CHAIN_BENCH_PROGRAM_DIR, ec))
    fs::create_symlink(e.path(), g_root + "bin/" + e.path().filename().string(), ec);
  const std::string stem = fs::path(plat::program_file()).stem().string();
  fs::create_symlink(std::string(CHAIN_BENCH_PROGRAM_DIR) + "OrdelRu.so", g_root + "bin/" + stem + "Ru.so", ec);
  plat::set_program_folder(g_root + "bin/");
  setenv("HOME", (g_root + "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (g_root + "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_root + "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (g_root + "cache").c_str(), 1);
  setenv("ORDEL_UI", "headless", 1);
  // The standard room's dialog: one long wall for the 200 cabinets.
  char answers[160];
  std::snprintf(answers, sizeof answers, "dialog\nset 101 %g\nset 104 3000\npress 1\n", run_length() + 1000);
  std::ofstream(work_file("answers.txt")) << answers;
  setenv("ORDEL_ANSWERS", work_file("answers.txt").c_str(), 1);
  return chdir((g_root + "work").c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench_init(&argc, argv)) return 1;
  if (!prepare_folders()) return 1;
  text_init_tables();
  plat::headless_ui().set_journal_sink([](const std::string& line) { jou_append(line.c_str(), 1, 0); });
  wiring::install_owners(false);
  g_global_macro = frame_seams.parametric.run_global_macro;
  frame_seams.parametric.run_global_macro = &run_at_work;
  if (!app_core_init(nullptr, "", 0)) {
    std::fprintf(stderr, "the program did not start\n");
    return 2;
  }
  app_run();
  if (!g_ran) std::fprintf(stderr, "work never started: no benchmark ran\n");
  return 2;
}
