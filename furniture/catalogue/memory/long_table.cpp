/*
 * Loads the long elements from a dBase table into memory and answers lookups on them by id, place
 * or type. The load makes two passes: the first measures the distinct profile scenes into
 * profiles_, the second builds one record per row and takes section sizes from there, and then
 * rows of one group are merged. index_ stores places in longs_, so the order of longs_ must not
 * change once rows are indexed. Loading starts by clearing the table, so an early failure leaves
 * it empty and lookups answer as for an unknown id.
 */
#include "furniture/catalogue/memory/long_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "core/binding/dbbind.h"
#include "core/msg/msg.h"
#include "core/records/rcd.h"
#include "core/text/textutil.h"
#include "frame/databases.h"
#include "furniture/catalogue/memory/rows.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/solid_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_read.h"

R3LongTable* catmem_long_table = nullptr;

namespace {

constexpr const char* kLongTableName = "PR_INF";
// Parameters for rows of type 7 when the table has no P1 column; other types then keep ten zeros.
constexpr double kBalusterDefaults[10] = {50, 50, 100, 100, 100, 600, 400, 100, 0, 0};

std::string long_column(int position) { return catmem_column(CATMEM_TXT_LONG_COLUMNS, position); }

// Case-folded (the program's folding) copy, the key of group merging.
std::string group_key(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(text_to_upper(c));
  return out;
}

bool profile_name_equal(const char* a, const char* b) { return text_cmp_nocase(a, b) == 0; }

}  // namespace

// The caller owns the returned table. The result of the load is dropped here, so a failure shows
// only in the messages and in count().
R3LongTable* R3LongTable::Create() {
  auto* table = new R3LongTable();
  table->InitMem();
  return table;
}

void R3LongTable::Clear() {
  longs_.clear();
  longs_.shrink_to_fit();
  index_.clear();
  profiles_.clear();
}

std::int32_t R3LongTable::IndexOf(std::int32_t id) const {
  const auto it = index_.find(id);
  return it == index_.end() ? -1 : it->second;
}

// Leaves the rows already in longs_ and index_ in place. The merge has not run at this point, so
// those rows are all still visible and their own masters.
int R3LongTable::fail_column(int position, std::int32_t complete, std::int32_t rows) {
  catmem_report(CATMEM_TXT_COLUMN_READ, kLongTableName, long_column(position).c_str());
  catmem_report(CATMEM_TXT_READ_COUNT, complete, rows);
  profiles_.clear();
  return 0;
}

int R3LongTable::InitMem() {
  Clear();
  std::string source;
  int mode = 0;
  if (!RdtLocateSource(&source, &mode)) {
    msg_show(CATMEM_MSG_FILE, plat::utf8_to_cp1251(source).c_str(), 0);
    return 0;
  }
  const std::string profile_folder = catmem_native_path(RdtReadClean(1, source, mode));

  CADODataBase* db = catmem_env.data_database ? catmem_env.data_database : app_drafting_database();
  CatRows rows;
  if (!db || !rows.make()) {
    catmem_report(CATMEM_TXT_NO_LIBRARY);
    return 0;
  }
  const std::string folder = catmem_data_folder();
  // The file itself is needed besides the connection, because its header is read directly below;
  // the search ignores case since the name on disk may be spelled differently.
  const std::optional<std::string> file = plat::find_file_nocase(folder, std::string(kLongTableName) + ".dbf");
  if (!file || !plat::file_exists(*file)) {
    msg_show(CATMEM_MSG_FILE, plat::utf8_to_cp1251(folder + kLongTableName + ".dbf").c_str(), 0);
    return 0;
  }
  const std::string file_cp = plat::utf8_to_cp1251(*file);

  // The optional columns, from the file's own header.
  bool has_knb = false, has_name = false, has_kcb = false, has_p1 = false;
  {
    // If the header cannot be opened the four flags stay false, and the load goes on as if the
    // optional columns were absent.
    RCD h{};
    if (rcd_open(&h, nullptr, file_cp.c_str(), nullptr, 1)) {
      std::int16_t at = 0;
      has_knb = rcd_field_index(&h, "KNBID", &at) != 0;
      has_name = rcd_field_index(&h, "PROFNAME", &at) != 0;
      has_kcb = rcd_field_index(&h, "KCBID", &at) != 0;
      has_p1 = rcd_field_index(&h, "P1", &at) != 0;
      rcd_close(&h);
    }
  }

  const std::string profiles_sql =
      plat::c_format("SELECT DISTINCT PROFFILE FROM [%s] WHERE PROFFILE <> '' ORDER BY PROFFILE ASC", kLongTableName);
  if (!rows.open(db, profiles_sql)) {
    catmem_report(CATMEM_TXT_QUERY, profiles_sql.c_str());
    return 0;
  }
  // A table in which no row names a profile ends the load here, before any long is read.
  if (!rows.first()) {
    catmem_report(CATMEM_MSG_NO_PROFILES, file_cp.c_str());
    return 0;
  }
  const std::int32_t profile_rows = rows.count();
  profiles_.reserve(static_cast<std::size_t>(profile_rows));
  // The cursor moves only between rows, never past the last one. A failed read or move ends this
  // pass with the profiles gathered so far.
  for (std::int32_t k = 0; k < profile_rows; ++k) {
    _R3_ONEPROFILE p{};
    if (!rows.get_text("PROFFILE", p.file, sizeof p.file)) break;
    if (p.file[0]) {
      p.measured = MeasureProfileSection(profile_folder, plat::cp1251_to_utf8(p.file), &p.width, &p.height,
                                         &p.origin_x, &p.origin_y);
      if (!p.measured) msg_show(CATMEM_MSG_FILE, plat::utf8_to_cp1251(profile_folder + p.file).c_str(), 0);
    }
    // An unmeasured profile is stored too; its measured flag of 0 tells the row pass to leave the
    // row's sizes alone.
    profiles_.push_back(p);
    if (k + 1 < profile_rows && !rows.next()) break;
  }

  const std::string longs_sql = plat::c_format("SELECT * FROM [%s] WHERE LPRICEID <> 0 ORDER BY NAME ASC", kLongTableName);
  if (!rows.open(db, longs_sql)) {
    catmem_report(CATMEM_TXT_QUERY, longs_sql.c_str());
    profiles_.clear();
    return 0;
  }
  if (!rows.first()) {
    catmem_report(CATMEM_MSG_NO_PROFILES, file_cp.c_str());
    profiles_.clear();
    return 0;
  }
  const std::int32_t row_count = rows.count();
  // Each column's place in the rows, looked up once.
  int at[31];
  // Places of optional columns are looked up as well, but they are used only under the matching
  // has_ flag.
  for (int p = 0; p < 31; ++p) at[p] = rows.index_of(long_column(p));
  const auto col = [&at](int p) { return at[p]; };
  longs_.reserve(static_cast<std::size_t>(row_count));
  index_.reserve(static_cast<std::size_t>(row_count) + row_count / 5 + 1);
  for (std::int32_t k = 0; k < row_count; ++k) {
    _R3_ONELL r{};
    // Serves both as the number of complete rows for a failure message and as the index this row
    // will get in longs_.
    const std::int32_t complete = static_cast<std::int32_t>(longs_.size());
    if (!rows.get_int(col(0), &r.type)) return fail_column(0, complete, row_count);
    if (!rows.get_int(col(1), &r.id)) return fail_column(1, complete, row_count);
    double* const values[] = {&r.value3, &r.value4, &r.value5, &r.value6};
    if (!rows.get_text(col(2), r.name, sizeof r.name)) return fail_column(2, complete, row_count);
    for (int c = 3; c <= 6; ++c)
      if (!rows.get_double(col(c), values[c - 3])) return fail_column(c, complete, row_count);
    if (!rows.get_text(col(7), r.profile_file, sizeof r.profile_file)) return fail_column(7, complete, row_count);
    if (!rows.get_double(col(8), &r.width)) return fail_column(8, complete, row_count);
    if (!rows.get_double(col(9), &r.height)) return fail_column(9, complete, row_count);
    if (!rows.get_text(col(10), r.picture_file, sizeof r.picture_file)) return fail_column(10, complete, row_count);
    if (!rows.get_int(col(11), &r.linked_id)) return fail_column(11, complete, row_count);
    if (has_name && !rows.get_text(col(12), r.group_name, sizeof r.group_name))
      return fail_column(12, complete, row_count);
    // A row without a group name forms a group under its own name, cut to the 50 characters the
    // field holds.
    if (!r.group_name[0]) catmem_copy(r.group_name, sizeof r.group_name, r.name);
    if (has_knb) {
      std::int32_t* const m[] = {&r.material13, &r.material14, &r.material15, &r.material16};
      for (int c = 13; c <= 16; ++c)
        if (!rows.get_int(col(c), m[c - 13])) return fail_column(c, complete, row_count);
    }
    if (has_kcb) {
      std::int32_t* const m[] = {&r.material17, &r.material18, &r.material19, &r.material20};
      for (int c = 17; c <= 20; ++c)
        if (!rows.get_int(col(c), m[c - 17])) return fail_column(c, complete, row_count);
    }
    if (has_p1) {
      for (int c = 21; c <= 30; ++c)
        if (!rows.get_double(col(c), &r.params[c - 21])) return fail_column(c, complete, row_count);
    } else if (r.type == 7) {
      std::copy(std::begin(kBalusterDefaults), std::end(kBalusterDefaults), r.params);
    }
    // Puts the larger of the row's own sizes first: width 20 and height 60 become 60 and 20. It
    // runs before the profile lookup, whose measured sizes are taken as they come.
    if (r.type == 2 && r.height > r.width) std::swap(r.width, r.height);
    r.master_id = r.id;
    if (r.profile_file[0]) {
      for (const _R3_ONEPROFILE& p : profiles_) {
        if (!profile_name_equal(p.file, r.profile_file)) continue;
        // A section that could not be measured keeps the row's own sizes.
        if (!p.measured) break;
        r.width = p.width;
        r.height = p.height;
        r.origin_x = p.origin_x;
        r.origin_y = p.origin_y;
        break;
      }
    }
    r.visible = 1;
    // Only a complete row enters the index: a later id repeated keeps its first row.
    index_.emplace(r.id, complete);
    longs_.push_back(r);
    // When the cursor cannot move on, the rows read so far are kept, merged and reported as
    // loaded.
    if (k + 1 < row_count && !rows.next()) break;
  }
  // Without the PROFNAME column nothing is merged and every row stays visible.
  if (has_name) merge_groups();
  profiles_.clear();
  profiles_.shrink_to_fit();
  return 1;
}

// Walks the rows in name order, so the first name of a group becomes its master. With ids 5 "Oak"
// and 9 "OAK", both of type 1, row 9 turns invisible with master 5; an "Oak" of type 2 starts its
// own group.
void R3LongTable::merge_groups() {
  std::map<std::pair<std::int32_t, std::string>, std::int32_t> first;  // (type, folded group) -> id
  for (_R3_ONELL& r : longs_) {
    const auto [it, added] = first.emplace(std::make_pair(r.type, group_key(r.group_name)), r.id);
    if (added) continue;
    r.visible = 0;
    r.master_id = it->second;
  }
}

// Loads the scene only to get its bounding box, then discards it. A box from (-10, 5) to (40, 25)
// gives width 50, height 20 and origin (10, -5). The outputs are zeroed first, so they are 0 on
// every failure.
int MeasureProfileSection(const std::string& folder, const std::string& file, double* width, double* height,
                          double* origin_x, double* origin_y) {
  *width = *height = *origin_x = *origin_y = 0;
  // An absolute name (a drive, a leading separator) stands as it is.
  const bool absolute = !file.empty() && (plat::is_path_separator(file[0]) || (file.size() > 1 && file[1] == ':'));
  const std::string native = plat::path_to_native(file);
  const std::string path =
      catmem_resolve_path(absolute ? native : plat::path_with_trailing_separator(folder) + native);
  if (path.size() > 255 || !plat::file_exists(path)) return 0;
  ENT_LIST list{};
  // These counts must be taken before loading: they mark where the profile's own shapes and blocks
  // begin, so the cleanup below frees just those and spares what the open scene already had.
  const std::int32_t shapes = solid_state.brep_streams.count, blocks = scene_state.block_table.count;
  D_POINT box[2]{};
  const int ok = scene_load_file(plat::utf8_to_cp1251(path).c_str(), &box[0], &box[1], nullptr, nullptr, &list,
                                 nullptr, 0);
  // Cleanup comes before the result is tested, so that a load that failed midway leaves nothing
  // behind either.
  obj_destroy_list(&list);
  brep_stream_free_from(shapes);
  blockdef_free_from(blocks);
  if (!ok) return 0;
  *width = box[1].x - box[0].x;
  *height = box[1].y - box[0].y;
  *origin_x = -box[0].x;
  *origin_y = -box[0].y;
  return 1;
}

// ---- Lookups

int R3LongTable::GetLongInfo(DB_LONG_INFO* out, std::int32_t index) const {
  *out = DB_LONG_INFO{};
  if (index < 0 || index >= count()) return 0;
  const _R3_ONELL& r = at(index);
  out->id = db_oid_of(r.id);
  out->type = r.type;
  // The name given out is the group's, not the row's own; the row's id goes out as text in the
  // category.
  catmem_copy(out->name, sizeof out->name, r.group_name);
  catmem_copy(out->category, sizeof out->category, plat::c_format("%d", r.id));
  out->length = r.value5;
  out->second_length = r.value6;
  out->default_width = r.width;
  // A long used as a cover is referred to by its negated id, the form IsBalusterRef takes apart
  // again.
  out->cover_number = -r.id;
  // Four materials fill eight slots, so some repeat; the order of the slots is what readers of ids
  // depend on.
  const std::int32_t ids[8] = {r.material15, r.material14, r.material16, r.material13,
                               r.material13, r.material14, r.material14, r.material13};
  for (int k = 0; k < 8; ++k) out->ids[k] = db_oid_of(ids[k]);
  return 1;
}

// An unknown id arrives as index -1, which the range check turns into a cleared output and 0.
int R3LongTable::GetLongInfoById(DB_LONG_INFO* out, std::int32_t id) const { return GetLongInfo(out, IndexOf(id)); }

int R3LongTable::GetFirstVisibleOfType(DB_LONG_INFO* out, std::int32_t type) const {
  for (std::int32_t i = 0; i < count(); ++i)
    if (at(i).type == type && at(i).visible) return GetLongInfo(out, i);
  *out = DB_LONG_INFO{};
  return 0;
}

// Does not test visibility, yet after a load it finds the same row as GetFirstVisibleOfType, since
// the merge hides a row only when an earlier one has its type and group.
int R3LongTable::GetFirstOfType(DB_LONG_INFO* out, std::int32_t type) const {
  for (std::int32_t i = 0; i < count(); ++i)
    if (at(i).type == type) return GetLongInfo(out, i);
  *out = DB_LONG_INFO{};
  return 0;
}

// The answer 0 can mean an unknown long as well as a long whose linked id is 0.
std::int32_t R3LongTable::GetLinkedLongId(std::int32_t id) const {
  const std::int32_t i = IndexOf(id);
  return i < 0 ? 0 : at(i).linked_id;
}

int R3LongTable::GetLongParameters(double out[10], std::int32_t id) const {
  std::fill(out, out + 10, 0.0);
  const std::int32_t i = IndexOf(id);
  if (i < 0) return 0;
  std::copy(at(i).params, at(i).params + 10, out);
  return 1;
}

int R3LongTable::GetLongRecord(_R3_ONELL* out, std::int32_t id) const {
  *out = _R3_ONELL{};
  const std::int32_t i = IndexOf(id);
  if (i < 0) return 0;
  *out = at(i);
  return 1;
}

int R3LongTable::IsBalusterRef(std::int32_t reference) const {
  // INT32_MIN is refused because negating it would overflow. Otherwise reference -12 asks about
  // the long with id 12.
  if (reference >= 0 || reference == INT32_MIN) return 0;
  const std::int32_t i = IndexOf(-reference);
  return i >= 0 && at(i).type == 7 ? 1 : 0;
}

std::vector<std::int32_t> R3LongTable::CollectCoverParamIds() const {
  std::vector<std::int32_t> ids;
  for (const _R3_ONELL& r : longs_) {
    if (r.type != 0 && r.type != 1) continue;
    std::int32_t p = 0;
    // Rows whose first parameter does not convert to a whole number are skipped. Without the P1
    // column the parameters of types 0 and 1 are zeros, so the list comes out empty.
    if (!catmem_whole(r.params[0], &p) || p == 0) continue;
    if (std::find(ids.begin(), ids.end(), p) == ids.end()) ids.push_back(p);
  }
  return ids;
}

int R3LongTable::GetAngleCoverInfo(DB_ANGLE_COVER* out, std::int32_t index) const {
  *out = DB_ANGLE_COVER{};
  if (index < 0 || index >= count()) return 0;
  const _R3_ONELL& r = at(index);
  std::string name = r.picture_file;
  // Both separators count, and only the last extension goes: "pics\oak.frame.bmp" becomes
  // "oak.frame". A name whose only dot comes first, such as ".bmp", is kept whole.
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  out->number = -r.id;
  catmem_copy(out->name, sizeof out->name, name);
  catmem_copy(out->second_name, sizeof out->second_name, name);
  out->value4 = r.picture_file[0] ? 1 : 0;
  catmem_copy(out->file_name, sizeof out->file_name, r.picture_file);
  return 1;
}
