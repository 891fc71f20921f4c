/*
 * Loads the module's room settings and view definitions from Room_inf.dbf, Views.dbf and
 * ViewItem.dbf into furn_room_info. RoomInfoRead runs three steps: settings, item names, views.
 * The settings come first because that step frees and resets the whole record the others fill. A
 * ModuleTable finds, opens and closes each table, also on early returns. Settings without a row
 * keep built-in defaults, and a view marked as current filter can also fill furn_view_item_filter.
 */
#include "furniture/catalogue/room_info/room_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "core/alloc/alloc.h"
#include "core/files/fileio.h"
#include "core/records/rcd.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/memory/rows.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

ROOM_INFO furn_room_info{};
// Not reset by RoomInfoRead: once set is nonzero, a later read leaves the filter as it is.
VIEW_ITEM_FILTER furn_view_item_filter{};

namespace {

// The program's file errors have no code of their own for a missing table:
// the system's "file not found" (200 + 2) with the path stands for it.
constexpr int kMissingFile = 202;
constexpr int kItemNamesText = 29322;
// Defaults for codes 1 to 8 in that order, so a table without code 4 leaves 520 in values[3].
constexpr double kDefaultValues[8] = {3000, 2000, 2500, 520, 16, 29, 320, 135};

// The open table of a module file, closed with the scope.
class ModuleTable {
 public:
  // The name is matched without regard to case, and the UTF-8 path is turned into Windows-1251 for
  // rcd_open. A file not found and one that does not open are reported alike; callers have to test
  // open().
  explicit ModuleTable(const char* name) {
    const std::string folder = room_info_folder();
    const std::optional<std::string> found = plat::find_file_nocase(folder, name);
    if (found && rcd_open(&h_, nullptr, plat::utf8_to_cp1251(*found).c_str(), nullptr, 1)) {
      open_ = true;
      return;
    }
    file_report(kMissingFile, plat::utf8_to_cp1251(folder + name).c_str());
  }
  ~ModuleTable() { close(); }
  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;
  bool open() const { return open_; }
  void close() {
    if (open_) rcd_close(&h_);
    open_ = false;
  }
  // Closes; the close's result.
  int finish() {
    // Cleared before closing so that the destructor does not close the handle again. Call this on
    // an open table only.
    open_ = false;
    return rcd_close(&h_);
  }
  RCD* h() { return &h_; }
  bool has(const char* column) {
    std::int16_t at = 0;
    return rcd_field_index(&h_, column, &at) != 0;
  }
  bool number(const char* column, double* out) {
    std::int16_t at = 0;
    return rcd_field_index(&h_, column, &at) && rcd_get(&h_, at, out, 0);
  }
  bool whole(const char* column, std::int32_t* out) {
    double v = 0;
    return number(column, &v) && catmem_whole(v, out);
  }
  // A text column (missing: false).
  bool text(const char* column, std::string* out) {
    // The value arrives in allocated memory, which is copied and given back with VFree. Trailing
    // spaces are cut, so a field of blanks gives an empty string and still true.
    void* v = rcd_get_alloc_by_name(&h_, column);
    if (!v) return false;
    *out = static_cast<const char*>(v);
    VFree(v);
    while (!out->empty() && out->back() == ' ') out->pop_back();
    return true;
  }

 private:
  RCD h_{};
  bool open_ = false;
};

void reset_info(ROOM_INFO* info) {
  // Must come before the record is overwritten, or the pointers to the names would be lost. The
  // record therefore has to be zero-filled or loaded earlier.
  RoomInfoFree(info);
  *info = ROOM_INFO{};
  std::copy(std::begin(kDefaultValues), std::end(kDefaultValues), info->values);
  // list_count stays 0, so this is a default in the first place that the first row with code 200
  // overwrites.
  info->list[0] = 1700;
  // Stored in tenths: 20 stands for 2.0 in the table, as the scaling in ReadRoomInfo shows.
  std::fill(std::begin(info->tenths), std::end(info->tenths), std::uint8_t{20});
  info->short1 = 32000;
  info->short2 = 21657;
  std::fill(std::begin(info->marks), std::end(info->marks), '*');
}

std::int16_t as_short(double v) {
  std::int32_t w = 0;
  return catmem_whole(v, &w) ? static_cast<std::int16_t>(w) : 0;
}

// The name's bracket prefixes: "[A][B]Name" gives A, then B, then Name.
void split_name(ROOM_VIEW_DEF* v) {
  std::string rest = v->name;
  auto bracket = [&rest](std::string* out) {
    if (rest.empty() || rest[0] != '[') return false;
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    *out = rest.substr(1, close - 1);
    rest.erase(0, close + 1);
    return true;
  };
  // The count is tested before the next bracket is taken, which keeps the index in 0 to 2. From
  // "[A][B][C][D][E]N" A is first, B, C and D fill the brackets and "[E]N" stays as the name. A
  // bracket without its end also stays in the name.
  if (bracket(&v->first_bracket))
    while (v->bracket_count < 3 && bracket(&v->brackets[v->bracket_count])) ++v->bracket_count;
  v->display_name = rest;
}

void free_views(ROOM_VIEW_DEF* views, int count) {
  for (int i = 0; i < count; ++i) {
    if (views[i].name) VFree(views[i].name);
    // Resetting the entry clears the freed pointer, so a second call frees nothing twice.
    views[i] = ROOM_VIEW_DEF{};
  }
}

}  // namespace

std::string room_info_folder() {
  const char* folder = catalogue_seams.module_path ? catalogue_seams.module_path() : nullptr;
  // The trailing separator is needed because callers append the file name directly.
  return plat::path_with_trailing_separator(folder && *folder ? std::string(folder) : plat::program_folder());
}

// The size picks the type: 8 bytes for a double, 4 for a 32-bit whole number. A value that is not
// accepted as whole fails and does not take the default.
int RcdGetNumberOrDefault(const char* column, int size, RCD* h, void* destination, const void* fallback) {
  std::int16_t at = 0;
  double v = 0;
  if (rcd_field_index(h, column, &at) && rcd_get(h, at, &v, 0)) {
    if (size == static_cast<int>(sizeof(double))) {
      std::memcpy(destination, &v, sizeof v);
      return 1;
    }
    std::int32_t w = 0;
    if (size != static_cast<int>(sizeof w) || !catmem_whole(v, &w)) return 0;
    std::memcpy(destination, &w, sizeof w);
    return 1;
  }
  // A blank value, and a column the table does not have, take the default.
  if (h->error != RCD_ERR_EMPTY_NUMBER && h->error != RCD_ERR_NAME) return 0;
  // Copies size bytes, so the fallback must have the same type as the destination.
  std::memcpy(destination, fallback, static_cast<std::size_t>(size));
  return 1;
}

int ReadRoomInfo(ROOM_INFO* info) {
  reset_info(info);
  ModuleTable t("Room_inf.dbf");
  if (!t.open()) return 0;
  if (!t.has("VALUE") || !t.has("TVALUE")) return 0;
  // An empty table is a success that leaves the defaults in place.
  if (rcd_count(t.h()) == 0) {
    t.close();
    return 1;
  }
  for (int ok = rcd_first(t.h()); ok && !rcd_eof(t.h()); ok = rcd_skip_fwd(t.h())) {
    std::int32_t code = 0;
    double value = 0;
    const double zero = 0;
    if (!t.whole("CODE", &code) || !RcdGetNumberOrDefault("VALUE", sizeof value, t.h(), &value, &zero)) return 0;
    if (code >= 1 && code <= 8) {
      info->values[code - 1] = value;
    } else if (code == 200) {
      // Values that are not positive, and rows past ROOM_VALUE_LIST_MAX, are skipped without
      // failing the read.
      if (value > 0 && info->list_count < ROOM_VALUE_LIST_MAX) info->list[info->list_count++] = as_short(value);
    } else if (code >= 9 && code <= 12) {
      std::int32_t w = 0;
      info->tenths[code - 9] = catmem_whole(value * 10 + 0.5, &w) ? static_cast<std::uint8_t>(w & 0xFF) : 0;
    } else if (code == 13 || code == 14) {
      info->values9_10[code - 13] = value;
    } else if (code == 100) {
      info->short1 = as_short(value);
    } else if (code == 101) {
      info->short2 = as_short(value);
    } else if (code == 102) {
      info->switch_flag = value != 0 ? 1 : 0;
    } else if (code >= 300 && code <= 310) {
      std::string text;
      if (!t.text("TVALUE", &text)) return 0;
      // Codes 300 to 310 set marks[0] to marks[10] from the first character; a blank text keeps
      // the '*' default.
      if (!text.empty()) info->marks[code - 300] = text[0];
    } else if (code == 320 || code == 322) {
      (code == 320 ? info->flag1 : info->flag2) = value >= ROOM_LENGTH_TOLERANCE ? 1 : 0;
    }
  }
  return t.finish();
}

int InitViewItemNames(ROOM_INFO* info) {
  // Allows repeated calls: the former array goes first. The pointer must be null or come from
  // new[], not from VMalloc.
  delete[] info->item_names;
  info->item_names = new (std::nothrow) VIEW_ITEM_NAME[ROOM_VIEW_ITEMS]{};
  if (!info->item_names) return 0;
  for (int j = 0; j < ROOM_VIEW_ITEMS; ++j) {
    info->item_names[j].mode = 2;
    const char* name = txt_res_field(kItemNamesText, j);
    std::snprintf(info->item_names[j].name, sizeof info->item_names[j].name, "%s", name ? name : "");
  }
  return 1;
}

int ReadViewTables(ROOM_VIEW_DEF* views, std::int16_t* view_count, std::int16_t* items1, std::int16_t* items2) {
  ModuleTable t("Views.dbf");
  if (!t.open()) return 0;
  int count = 0;
  auto fail = [&]() {
    // Clears one entry more than count, because the row being read may already own its name before
    // count grows. The minimum keeps this inside the array.
    free_views(views, std::min(count + 1, ROOM_VIEWS_MAX));
    *view_count = 0;
    return 0;
  };
  if (rcd_count(t.h()) > 0) {
    for (int ok = rcd_first(t.h()); ok && !rcd_eof(t.h()) && count < ROOM_VIEWS_MAX; ok = rcd_skip_fwd(t.h())) {
      ROOM_VIEW_DEF& v = views[count];
      free_views(&v, 1);
      std::string name;
      if (!t.whole("VIEWCODE", &v.code) || !t.text("NAME", &name) || name.empty()) return fail();
      // Allocated with VMalloc because free_views gives the name back with VFree.
      v.name = static_cast<char*>(VMalloc(static_cast<std::int32_t>(name.size() + 1)));
      std::memcpy(v.name, name.c_str(), name.size() + 1);
      split_name(&v);
      const double zero = 0;
      double flags[6] = {};
      const char* columns[6] = {"CURRVIEW", "CURRFILTER", "XV", "YV", "ZV", "PERSP"};
      for (int k = 0; k < 6; ++k)
        if (!RcdGetNumberOrDefault(columns[k], sizeof(double), t.h(), &flags[k], &zero)) return fail();
      v.current_view = flags[0] != 0;
      v.current_filter = flags[1] != 0;
      v.xv = flags[2], v.yv = flags[3], v.zv = flags[4];
      v.perspective = flags[5] != 0;

      // Opened and read through again for each view; rows with another VIEWCODE are passed over.
      ModuleTable items("ViewItem.dbf");
      if (!items.open()) return fail();
      if (rcd_count(items.h()) > 0) {
        for (int more = rcd_first(items.h()); more && !rcd_eof(items.h()); more = rcd_skip_fwd(items.h())) {
          std::int32_t code = 0, item = 0;
          double transparent = 0;
          if (!items.whole("VIEWCODE", &code)) return fail();
          if (code != v.code) continue;
          // An item code outside the table's range fails the whole load, since it would index past
          // present and transparent.
          if (!items.whole("ITEMCODE", &item) || item < 0 || item >= ROOM_VIEW_ITEMS ||
              !RcdGetNumberOrDefault("TRFLAG", sizeof(double), items.h(), &transparent, &zero))
            return fail();
          v.present[item] = 1;
          v.transparent[item] = transparent != 0 ? 1 : 0;
        }
      }
      // The first marked view that has an item wins. One without items leaves set at zero, so a
      // later marked view can still fill the filter.
      if (v.current_filter && !furn_view_item_filter.set) {
        std::memcpy(furn_view_item_filter.items, v.present, sizeof v.present);
        furn_view_item_filter.set = std::any_of(std::begin(v.present), std::end(v.present), [](std::uint8_t p) { return p != 0; });
      }
      ++count;
    }
  }
  *view_count = static_cast<std::int16_t>(count);
  *items1 = *items2 = ROOM_VIEW_ITEMS;
  return 1;
}

void RoomInfoFree(ROOM_INFO* info) {
  // Goes over all ROOM_VIEWS_MAX entries and not just view_count; entries without a name cost
  // nothing.
  free_views(info->views, ROOM_VIEWS_MAX);
  info->view_count = 0;
  delete[] info->item_names;
  info->item_names = nullptr;
}

int RoomInfoRead() {
  ROOM_INFO* info = &furn_room_info;
  // The chain stops at the first step that fails, and what earlier steps loaded stays in the
  // record.
  return ReadRoomInfo(info) && InitViewItemNames(info) &&
                 ReadViewTables(info->views, &info->view_count, &info->item_counts[0], &info->item_counts[1])
             ? 1
             : 0;
}
