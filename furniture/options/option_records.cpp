/*
 * Keeps one set of option records for the session and moves them to and from a number table and a
 * text table through CUniParTable groups. Each record first takes its defaults and then lays the
 * stored rows over them, so an absent row leaves a usable value. OptionRecordsLoad runs this
 * sequence for all four records, and OptionRecordsFree saves pending work options, clears the
 * records and closes the connection. The room defaults take another path: they are converted to
 * and from plain row arrays, which DefsArraysIo counts, reads or writes directly through a
 * recordset.
 */
#include "furniture/options/option_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/objects/dbhelp.h"
#include "core/params/uniptab.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "frame/menus/menucmd.h"
#include "furniture/frame/neighbours.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_state.h"

// The one record set that the functions below share; its created flag decides whether callers see
// the loaded data or get null or default texts.
static FURN_OPTIONS furn_options;

// Returned whatever the state of created, unlike the session accessors, so placement values can be
// read before a load and after a free.
PlacementOptions& furn_placement_options() { return furn_options.placement; }

namespace {

// The Key1 values of the option groups. Groups 3 and 5 are kept in the text table, 6 and 7 in the
// number table.
enum : std::int32_t { kGroupLong = 3, kGroupOrder = 5, kGroupPlacement = 6, kGroupWork = 7 };

// Null becomes an empty string, and longer text loses whatever exceeds UNIPAR_TEXT_MAX characters.
std::string cut(const char* text) { return std::string(text ? text : "").substr(0, UNIPAR_TEXT_MAX); }

std::string field(int text, int item) { return txt_res_field(text, item); }

bool read_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts) {
  return furn_options_read_group(t, key1, key2, texts) != 0;
}
bool write_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts) {
  return furn_options_write_group(t, key1, key2, texts) != 0;
}

// Row and column are not clamped here, so callers must pass ones inside the grid.
std::string default_grid_cell(int row, int column) { return field(29384 + row, column); }

}  // namespace

// ---- Groups of the option tables

namespace {

// Points the table at one group of the options connection's number or text table.
bool bind_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts) {
  CADODataBase* db = furn_options_db();
  if (!db) return false;
  // Only one of the two table names is given, so a single load or save touches either numbers or
  // texts. Callers pass key2 as 0 when the rows of the group carry several Key2 values.
  t->SetTables(db, texts ? nullptr : FURN_NUM_TABLE, texts ? FURN_STR_TABLE : nullptr, nullptr);
  t->key1 = key1;
  t->key2 = key2;
  return true;
}

}  // namespace

int furn_options_read_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts) {
  // Without a connection bind_group fails first and Load is not attempted; the result is then 0,
  // the same as for a failed read.
  return bind_group(t, key1, key2, texts) && t->Load() != 0 ? 1 : 0;
}

int furn_options_write_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts) {
  return bind_group(t, key1, key2, texts) && t->Save() != 0 ? 1 : 0;
}

// ---- LongKindList

const std::int32_t LongKindList::kCommandIds[kItems] = {28078, 28073, 28076, 28077, 28074,
                                                        28081, 28075, 28079, 28080, 28082};

// The position in kCommandIds is the kind number used throughout, so the order of that array must
// match the order of the stored rows: 28076 gives 2, an unknown id gives -1.
int LongKindList::KindOfCommand(std::int32_t id) {
  const std::int32_t* at = std::find(std::begin(kCommandIds), std::end(kCommandIds), id);
  return at == std::end(kCommandIds) ? -1 : static_cast<int>(at - kCommandIds);
}

// The id packs a kind and one of its three texts as kind * 3 + text. Id 7 gives kind 2 (7 / 3) and
// item 2 of text 29344 (7 % 3 + 1). The result is shortened to size - 1 characters so that the
// terminator always fits.
void LongKindRowCaption(char* out, int size, int id) {
  if (!out || size <= 0) return;
  const std::string what = field(29344, id % 3 + 1);
  const std::string kind = field(29310, id / 3);
  const std::string s = (what + " '" + kind + "'").substr(0, static_cast<std::size_t>(size - 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
}

void LongKindList::Create() {
  for (int i = 0; i < kItems; ++i) {
    AI_ITEM& item = items[i];
    item.id = kCommandIds[i];
    char status[UNIPAR_TEXT_MAX + 2] = {};
    // A kind with a menu command takes its first text from the command's status text and the other
    // two from the kind's name; a kind without one gets the three row captions instead.
    if (MENUCMD_ITEM* cmd = menucmd_lookup(0xFFFFFFFFu, item.id)) {
      menucmd_item_status_text(0, cmd, status, sizeof status);
      item.text[0] = cut(status);
      item.text[1] = item.text[2] = field(29310, i);
    } else {
      char caption[UNIPAR_TEXT_MAX + 1];
      for (int k = 0; k < 3; ++k) {
        LongKindRowCaption(caption, sizeof caption, i * 3 + k);
        item.text[k] = caption;
      }
    }
  }
  item_count = kItems;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) grid[r][c] = default_grid_cell(r, c);
  grid_count = kCells;
}

// Expects Create to have run, since texts and cells without a stored row are left as they are.
// Key2 1..3 selects one of the item's texts and Key2 4..11 a grid column, with ParCode as the item
// or the row: Key2 6 with ParCode 1 is the cell in row 1, column 2.
int LongKindList::Load() {
  CUniParTable t;
  if (!read_group(&t, kGroupLong, 0, true)) return 0;
  for (const _StrUniPar& r : t.str_list) {
    if (r.Key3 != 0 || r.ParCode < 0 || r.ParCode >= kItems) continue;
    if (r.Key2 >= 1 && r.Key2 <= 3) items[r.ParCode].text[r.Key2 - 1] = cut(r.Text);
    else if (r.Key2 >= 4 && r.Key2 <= 11) grid[std::clamp(r.ParCode, 0, kRows - 1)][r.Key2 - 4] = cut(r.Text);
  }
  return 1;
}

// Only the first text is given to the menu. It has to run after Load for the menu to receive the
// stored text and not the default, and SetText1 repeats the binding for a single item.
void LongKindList::BindCommandTexts() {
  for (const AI_ITEM& item : items)
    if (MENUCMD_ITEM* cmd = menucmd_lookup(0xFFFFFFFFu, item.id)) menucmd_bind_panel_text(cmd, item.text[0].c_str());
}

// Writes every item text, but only those grid cells that differ from the default. A cell without a
// row keeps the text from Create at the next Load, so it follows the default wording.
int LongKindList::Save() {
  CUniParTable t;
  for (int i = 0; i < kItems; ++i)
    for (int k = 0; k < 3; ++k) t.AddStrValues(kGroupLong, k + 1, 0, i, items[i].text[k].c_str(), 0);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (grid[r][c] != default_grid_cell(r, c)) t.AddStrValues(kGroupLong, c + 4, 0, r, grid[r][c].c_str(), 0);
  return write_group(&t, kGroupLong, 0, true) ? 1 : 0;
}

// An index out of range gives an empty string; which is not checked and must be 0..2.
std::string LongKindList::text(int index, int which) const {
  return index >= 0 && index < kItems ? items[index].text[which] : std::string();
}

void LongKindList::set(int index, int which, const char* text) {
  if (index >= 0 && index < kItems) items[index].text[which] = cut(text);
}

void LongKindList::SetText1(int index, const char* text) {
  set(index, 0, text);
  // set ignores a bad index silently, so the index is checked again before the item's id is used.
  if (index < 0 || index >= kItems) return;
  if (MENUCMD_ITEM* cmd = menucmd_lookup(0xFFFFFFFFu, items[index].id))
    menucmd_bind_panel_text(cmd, items[index].text[0].c_str());
}
void LongKindList::SetText2(int index, const char* text) { set(index, 1, text); }
void LongKindList::SetText3(int index, const char* text) { set(index, 2, text); }

// A row or column out of range is moved to the nearest edge and not refused, so row -1 changes row
// 0.
void LongKindList::SetGridCell(int row, int column, const char* text) {
  grid[std::clamp(row, 0, kRows - 1)][std::clamp(column, 0, kColumns - 1)] = cut(text);
}

std::string LongKindList::GetGridCell(int row, int column) const {
  return grid[std::clamp(row, 0, kRows - 1)][std::clamp(column, 0, kColumns - 1)];
}

// Works without a loaded session too: it then falls back to the default texts. That branch clamps
// for itself because default_grid_cell does not, which makes both branches treat a bad row or
// column alike.
std::string LongKindSideName(int row, int column) {
  if (furn_options.created && furn_options.long_kinds.grid_count) return furn_options.long_kinds.GetGridCell(row, column);
  return default_grid_cell(std::clamp(row, 0, LongKindList::kRows - 1), std::clamp(column, 0, LongKindList::kColumns - 1));
}

// Cells come out row by row, the order that SetGrid expects back.
std::vector<std::string> LongKindList::CopyGrid() const {
  std::vector<std::string> out;
  for (const auto& row : grid) out.insert(out.end(), std::begin(row), std::end(row));
  return out;
}

// Too few cells give 0 and leave the grid untouched; cells beyond kCells are ignored. Cell i goes
// to row i / kColumns, column i % kColumns.
int LongKindList::SetGrid(const std::vector<std::string>& cells) {
  if (cells.size() < static_cast<std::size_t>(kCells)) return 0;
  for (int i = 0; i < kCells; ++i) grid[i / kColumns][i % kColumns] = cut(cells[i].c_str());
  return 1;
}

// What out must point to depends on the request: an int for 0, a character buffer for 2 and 4. No
// size is passed, so the buffer must have room for the whole text and its terminator. The result
// is 0, with out untouched, for an unknown command or request.
int LongKindList::CommandText(int request, std::int32_t command_id, void* out) const {
  const int kind = KindOfCommand(command_id);
  if (kind < 0 || !out) return 0;
  const std::string* text = nullptr;
  switch (request) {
    case 0:
      *static_cast<int*>(out) = 0xC000;
      return 1;
    case 2: text = &items[kind].text[1]; break;
    case 4: text = &items[kind].text[2]; break;
    default: return 0;
  }
  std::memcpy(out, text->c_str(), text->size() + 1);
  return 1;
}

// The array comes from VMalloc and passes to the caller, as nothing here keeps it. Each row
// carries LongKindRowCaption and its own index i, which is the id that function splits into kind
// and text.
void LongKindList::DescribeRows(int* count, PROP_DESC** rows) const {
  constexpr int kRowsPerItem = 3;
  auto* out = static_cast<PROP_DESC*>(VMalloc(static_cast<std::int32_t>(sizeof(PROP_DESC) * kItems * kRowsPerItem)));
  for (int i = 0; i < kItems * kRowsPerItem; ++i)
    prop_desc_init(&out[i], 0, 29310, 0, 0, 0, 0, 0, 0, reinterpret_cast<void*>(&LongKindRowCaption), 0, i, 0);
  *count = kItems * kRowsPerItem;
  *rows = out;
}

void LongKindList::Free() {
  for (AI_ITEM& item : items) item = AI_ITEM{};
  for (auto& row : grid)
    for (std::string& cell : row) cell.clear();
  // A zero grid_count also sends LongKindSideName back to the default texts.
  item_count = grid_count = 0;
}

// ---- OrderWorksDll

void OrderWorksDll::Create() { Free(); }

// The codes end with a zero, and a null pointer gives an empty list. Free also clears the path, so
// this has to come before Load, which fills only items already present.
void OrderWorksDll::SetItemCodes(const std::int32_t* codes) {
  Free();
  for (; codes && *codes; ++codes) items.push_back(FA_ITEM{*codes, {}, {}, {}, {}, nullptr});
  item_count = static_cast<int>(items.size());
}

int OrderWorksDll::Load() {
  // Everything but the code is blanked before reading, so a failed read or an absent row leaves no
  // text from an earlier load.
  for (FA_ITEM& item : items) item = FA_ITEM{item.code, {}, {}, {}, {}, nullptr};
  module = nullptr;
  CUniParTable t;
  if (!read_group(&t, kGroupOrder, 0, true)) return 0;
  for (const _StrUniPar& r : t.str_list) {
    // Key2 101 is the row of the path shared by all items; the other rows belong to the item whose
    // code equals Key2, with ParCode 2..5 choosing the text.
    if (r.Key2 == 101 && r.ParCode == 1) path = cut(r.Text);
    for (FA_ITEM& item : items) {
      if (r.Key2 != item.code) continue;
      std::string* slot = r.ParCode == 2   ? &item.function_name
                          : r.ParCode == 3 ? &item.text3
                          : r.ParCode == 4 ? &item.text4
                          : r.ParCode == 5 ? &item.text5
                                           : nullptr;
      if (slot) *slot = cut(r.Text);
    }
  }
  return 1;
}

void OrderWorksDll::Free() {
  path.clear();
  items.clear();
  item_count = 0;
  module = nullptr;
}

// ---- PlacementOptions

int PlacementOptions::Load() {
  CUniParTable t;
  if (!read_group(&t, kGroupPlacement, 1, false)) return 0;
  // Indexed by ParCode. Slot 0 is null because code 0 is the on flag, which is stored apart as 0
  // or 1; the loop must handle it before using the array.
  double* values[] = {nullptr, &snap, &value2, &width_tolerance, &value4, &value5};
  for (const _NumUniPar& r : t.num_list) {
    if (r.Key3 != 0 || r.ParCode < 0 || r.ParCode > 5) continue;
    if (r.ParCode == 0) on = r.Value != 0 ? 1 : 0;
    else *values[r.ParCode] = r.Value;
  }
  return 1;
}

int PlacementOptions::Save() const {
  CUniParTable t;
  // The position is the ParCode, so this order must stay the same as in Load.
  const double values[] = {on ? 1.0 : 0.0, snap, value2, width_tolerance, value4, value5};
  for (int code = 0; code < 6; ++code) t.AddNumValues(kGroupPlacement, 1, 0, code, values[code]);
  return write_group(&t, kGroupPlacement, 1, false) ? 1 : 0;
}

// ---- WorkOptions

const std::vector<WorkOptions::Field>& WorkOptions::fields() {
  // Each entry gives Key2, ParCode, kind, fallback and an optional live setting. Kind 1 is a
  // yes/no value and kind 2 one kept zero or negative. The values vector runs parallel to this
  // list, so an index in one is an index in the other. The list is built once, but it holds the
  // addresses of the settings, so Load sees their current values. Key2 1 is absent because those
  // rows are the long_ids.
  FURN_SETTINGS& s = furn_module_state.furn_settings;
  static const std::vector<Field> kFields = {
      {2, 1, 1, 1, nullptr},   {2, 10, 0, 0, nullptr},  {2, 2, 2, -91, nullptr},
      {2, 3, 2, -17, nullptr}, {2, 11, 2, -94, nullptr}, {2, 8, 2, -41, nullptr},
      {2, 9, 2, -68, nullptr}, {2, 4, 1, 0, &s.edging_colour}, {2, 14, 1, 1, nullptr},
      {2, 15, 1, 1, nullptr},  {2, 5, 0, 0, &s.long_cutting}, {2, 6, 1, 0, &s.add_by_set},
      {2, 7, 1, 0, &s.add_post_processing}, {2, 12, 0, 20.0, nullptr}, {2, 13, 0, 10.0, nullptr},
      {3, 1, 1, 1, &s.more_colours_db}, {3, 2, 1, 1, &s.mark_updated}, {3, 3, 0, 0, &s.caption_style},
      {3, 4, 1, 0, &s.old_catalogue}, {4, 1, 0, 0, &s.draft_to_symbols}, {4, 2, 0, 2, &s.create_picture},
      {4, 3, 0, 2, &s.picture_mode}, {4, 4, 1, 0, &s.order_post_processing},
  };
  return kFields;
}

void WorkOptions::Create() {
  values.assign(fields().size(), 0.0);
  Reset(0);
}

// Part 0 resets everything, 1 the long ids, and 2..4 the fields with that Key2.
void WorkOptions::Reset(int part) {
  if (values.size() != fields().size()) values.assign(fields().size(), 0.0);
  if (part == 0 || part == 1) std::fill(std::begin(long_ids), std::end(long_ids), 0);
  for (std::size_t i = 0; i < fields().size(); ++i) {
    const Field& f = fields()[i];
    // These two fields return to their fallbacks whichever part is asked for: Reset(3) also puts
    // 20 and 10 back into codes 12 and 13 of Key2 2.
    const bool always = f.key2 == 2 && (f.code == 12 || f.code == 13);
    if (part == 0 || part == f.key2 || always) values[i] = f.fallback;
  }
}

// An unknown pair gives 0, which cannot be told from a stored 0.
double WorkOptions::Get(std::int32_t key2, std::int32_t code) const {
  for (std::size_t i = 0; i < fields().size() && i < values.size(); ++i)
    if (fields()[i].key2 == key2 && fields()[i].code == code) return values[i];
  return 0;
}

// Stores the value as given, without the adjustments by kind that Load makes, and does not raise
// work_changed. An unknown pair is ignored.
void WorkOptions::Set(std::int32_t key2, std::int32_t code, double value) {
  for (std::size_t i = 0; i < fields().size() && i < values.size(); ++i)
    if (fields()[i].key2 == key2 && fields()[i].code == code) values[i] = value;
}

// Reads the four Key2 parts one at a time. A part that fails does not stop the others and still
// gets its values from the settings or fallbacks; the result is 1 only when all four were read.
int WorkOptions::Load() {
  if (values.size() != fields().size()) Create();
  int ok = 1;
  for (std::int32_t key2 = 1; key2 <= 4; ++key2) {
    CUniParTable t;
    const bool read = read_group(&t, kGroupWork, key2, false);
    ok &= read ? 1 : 0;
    // The pointer returned refers to a row of t, so it is valid only within this pass of the loop.
    auto row = [&](std::int32_t code) -> const _NumUniPar* {
      if (!read) return nullptr;
      for (const _NumUniPar& r : t.num_list)
        if (r.Key2 == key2 && r.Key3 == 0 && r.ParCode == code) return &r;
      return nullptr;
    };
    if (key2 == 1) {
      for (int kind = 0; kind < 10; ++kind) {
        const _NumUniPar* r = row(kind);
        // Cleared first so that a kind without a row does not keep the id of an earlier load.
        long_ids[kind] = 0;
        if (r) unipar_whole(r->Value, &long_ids[kind]);
      }
      continue;
    }
    for (std::size_t i = 0; i < fields().size(); ++i) {
      const Field& f = fields()[i];
      if (f.key2 != key2) continue;
      const _NumUniPar* r = row(f.code);
      // A stored row wins, then the live module setting, then the fallback.
      double v = r ? r->Value : f.setting ? *f.setting : f.fallback;
      // Only stored values are adjusted: a yes/no field holding 5 becomes 1, and a kind 2 field
      // holding 91 becomes -91. Settings and fallbacks are taken as they are.
      if (r && f.kind == 1) v = v != 0 ? 1 : 0;
      if (r && f.kind == 2) v = -std::fabs(v);
      values[i] = v;
    }
  }
  return ok;
}

// Gathers all four Key2 parts into one table and writes them together, hence key2 0 in
// write_group, whereas Load reads them part by part.
int WorkOptions::Save() const {
  CUniParTable t;
  for (int kind = 0; kind < 10; ++kind) t.AddNumValues(kGroupWork, 1, 0, kind, long_ids[kind]);
  for (std::size_t i = 0; i < fields().size() && i < values.size(); ++i)
    t.AddNumValues(kGroupWork, fields()[i].key2, 0, fields()[i].code, values[i]);
  return write_group(&t, kGroupWork, 0, false) ? 1 : 0;
}

// Replaces each id that the neighbour does not accept for its kind with that kind's default, or
// with 0 when no default function is set. Without the checking function all ids stay as they are.
void WorkOptions::ResolveLongIds() {
  if (!furn_neighbours.long_is_of_kind) return;
  for (int kind = 0; kind < 10; ++kind)
    if (!furn_neighbours.long_is_of_kind(long_ids[kind], kind))
      long_ids[kind] = furn_neighbours.long_default_of_kind ? furn_neighbours.long_default_of_kind(kind) : 0;
}

// Takes only the first column of each pair, with its sign unchanged.
void WorkOptions::TakeLongIdsFrom(const std::int32_t (*ids)[2]) {
  for (int kind = 0; kind < 10; ++kind) long_ids[kind] = ids[kind][0];
}

// Ids go out negated into both columns, so 120 is written as -120 twice. A zero id leaves the
// caller's pair as it was.
void WorkOptions::PutLongIdsInto(std::int32_t (*ids)[2]) const {
  for (int kind = 0; kind < 10; ++kind) {
    if (!long_ids[kind]) continue;
    ids[kind][0] = ids[kind][1] = -long_ids[kind];
  }
}

// ---- Room defaults

void ROOM_SET2::Reset(bool with_ids) {
  value = 5;
  // With ids the five lists are numbered 1004..1008; otherwise all get -1.
  for (int i = 0; i < 5; ++i) lists[i] = ROOM_PARAM_LIST{with_ids ? 1004 + i : -1, {}};
}

int ROOM_SET2::SetValue(std::int32_t code, double v) {
  // Code 999 is the only one this set accepts; for it the result is that of the conversion to a
  // whole number.
  if (code != 999) return 0;
  return unipar_whole(v, &value);
}

bool ROOM_SET2::HasList(std::int32_t id) const {
  return std::any_of(std::begin(lists), std::end(lists), [&](const ROOM_PARAM_LIST& l) { return l.id == id; });
}

void ROOM_DEFAULTS::Reset() {
  pairs.clear();
  // The lists are found by id, so this order matters only for the order in which
  // RoomDefaultsToRows puts out their rows.
  const std::int32_t ids[3] = {1003, 1001, 1002};
  for (int i = 0; i < 3; ++i) lists1[i] = ROOM_PARAM_LIST{ids[i], {}};
  set2.Reset();
}

namespace {

void list_rows(std::int32_t set, const ROOM_PARAM_LIST& l, std::vector<_NumUniPar>* nums,
               std::vector<_StrUniPar>* strs) {
  const auto name_at = module_defaults_services.material_name_at;
  for (const ROOM_PARAM_ENTRY& e : l.entries) {
    std::int32_t material = 0;
    // An entry with code 1 and a positive whole value holds a material number. It goes out as a
    // text row with the material's name when the service supplies one. In all other cases, a
    // missing service included, it stays a number row, so no entry is dropped.
    const char* name =
        e.code == 1 && e.value > 0 && unipar_whole(e.value, &material) && name_at ? name_at(material) : nullptr;
    if (name) {
      _StrUniPar r;
      unipar_str_init(&r, set, l.id, e.entry, 1, name, 0);
      strs->push_back(r);
    } else {
      _NumUniPar r;
      unipar_num_init(&r, set, l.id, e.entry, e.code, e.value);
      nums->push_back(r);
    }
  }
}

// Any set other than 1 means the lists of set2. An id that no list has gives null, and callers
// skip such rows.
ROOM_PARAM_LIST* list_of(ROOM_DEFAULTS* d, std::int32_t set, std::int32_t id) {
  ROOM_PARAM_LIST* lists = set == 1 ? d->lists1 : d->set2.lists;
  const int n = set == 1 ? 3 : 5;
  for (int i = 0; i < n; ++i)
    if (lists[i].id == id) return &lists[i];
  return nullptr;
}

}  // namespace

// Key1 is the set. Key2 is 1 for plain values and the list's id for entries, whose number goes
// into Key3. Rows are appended, so the caller passes empty vectors unless it wants them added to
// earlier rows.
void RoomDefaultsToRows(const ROOM_DEFAULTS& d, std::vector<_NumUniPar>* nums, std::vector<_StrUniPar>* strs) {
  for (const auto& [code, value] : d.pairs) {
    _NumUniPar r;
    unipar_num_init(&r, 1, 1, 0, code, value);
    nums->push_back(r);
  }
  for (const ROOM_PARAM_LIST& l : d.lists1) list_rows(1, l, nums, strs);
  d.set2.Walk([&](std::int32_t code, double value) {
    _NumUniPar r;
    unipar_num_init(&r, 2, 1, 0, code, value);
    nums->push_back(r);
  });
  for (const ROOM_PARAM_LIST& l : d.set2.lists) list_rows(2, l, nums, strs);
}

void RoomDefaultsFromRows(ROOM_DEFAULTS* d, const _NumUniPar* nums, int num_count, const _StrUniPar* strs,
                          int str_count) {
  // Clears the old entries and restores the ids of lists1, which list_of needs to place the rows.
  d->Reset();
  for (int i = 0; i < num_count; ++i) {
    const _NumUniPar& r = nums[i];
    if (r.Key2 == 1) {
      if (r.Key1 == 1) d->pairs.emplace_back(r.ParCode, r.Value);
      else if (r.Key1 == 2) d->set2.SetValue(r.ParCode, r.Value);
      continue;
    }
    // Rows whose id matches no list are dropped. Key3 is narrowed to one byte, so entry numbers
    // must lie in 0..255.
    if (ROOM_PARAM_LIST* l = list_of(d, r.Key1, r.Key2))
      l->entries.push_back(ROOM_PARAM_ENTRY{static_cast<std::uint8_t>(r.Key3), r.ParCode, r.Value});
  }
  // The names are turned back into material numbers; without this service the text rows are
  // skipped. They are added after the number rows, so the order of entries within a list can
  // differ from the one that was written.
  const auto find = module_defaults_services.material_find_by_name;
  for (int i = 0; i < str_count; ++i) {
    const _StrUniPar& r = strs[i];
    ROOM_PARAM_LIST* l = r.ParCode == 1 ? list_of(d, r.Key1, r.Key2) : nullptr;
    if (l && find) l->entries.push_back(ROOM_PARAM_ENTRY{static_cast<std::uint8_t>(r.Key3), 1, double(find(r.Text))});
  }
}

namespace {

constexpr const char* kKeys[4] = {"Key1", "Key2", "Key3", "ParCode"};

// Copies the rows of one table into the array (at most capacity of them); the count.
int read_rows(CADORecordset* rs, CADODataBase* db, const char* table, bool texts, int capacity, void* array,
              int* count) {
  const std::string statement = std::string("SELECT * FROM ") + table + " WHERE Key1 IN (1, 2)";
  if (!db_open_rows(rs, db, statement.c_str(), {})) return 0;
  int n = 0;
  for (; !rs->IsEOF(); rs->MoveNext(), ++n) {
    // Rows beyond the capacity are still counted, so a call with a null array gives the number of
    // rows the caller must make room for.
    if (!array || n >= capacity) continue;
    std::int32_t keys[4];
    for (int k = 0; k < 4; ++k)
      if (!rs->GetFieldValue(kKeys[k], keys[k])) return 0;
    if (texts) {
      std::string text;
      variant_to_text(text, rs->GetFieldAsStr("ParValue"));
      unipar_str_init(&static_cast<_StrUniPar*>(array)[n], keys[0], keys[1], keys[2], keys[3], text.c_str(), 0);
    } else {
      double value = 0;
      if (!rs->GetFieldValue("ParValue", value)) return 0;
      unipar_num_init(&static_cast<_NumUniPar*>(array)[n], keys[0], keys[1], keys[2], keys[3], value);
    }
  }
  *count = n;
  return 1;
}

// Writes the array over the rows of groups 0..2 in their order, adds the rest
// and gives the surplus rows a null Key1.
int write_rows(CADORecordset* rs, CADODataBase* db, const char* table, bool texts, int count, const void* array) {
  const std::string statement = std::string("SELECT * FROM ") + table + " WHERE Key1 IN (0, 1, 2)";
  rs->Close();
  if (!rs->Open(db, statement.c_str(), 1)) return 0;
  auto put = [&](int i) {
    // The four keys are read as an array starting at Key1, which requires Key1, Key2, Key3 and
    // ParCode to be adjacent 32-bit members in the order of kKeys.
    const std::int32_t* keys = texts ? &static_cast<const _StrUniPar*>(array)[i].Key1
                                     : &static_cast<const _NumUniPar*>(array)[i].Key1;
    for (int k = 0; k < 4; ++k)
      if (!rs->SetFieldValue(kKeys[k], static_cast<int>(keys[k]))) return false;
    const bool set = texts ? rs->SetFieldValue("ParValue", static_cast<const _StrUniPar*>(array)[i].Text)
                           : rs->SetFieldValue("ParValue", static_cast<const _NumUniPar*>(array)[i].Value);
    return set && rs->Update();
  };
  // The index runs on through both loops. With 3 stored rows and 5 in the array, 3 are overwritten
  // and 2 added; with 5 stored and 3 in the array, the last 2 get a null Key1, which an IN
  // condition does not match, so later selections pass over them.
  int i = 0;
  for (; !rs->IsEOF(); rs->MoveNext(), ++i) {
    rs->Edit();
    if (i < count) {
      if (!put(i)) return 0;
    } else if (!rs->SetFieldValue("Key1", plat::Variant::null()) || !rs->Update()) {
      return 0;
    }
  }
  for (; i < count; ++i)
    if (!rs->AddNew() || !put(i)) return 0;
  return 1;
}

}  // namespace

// Mode 0 puts the row counts into the request, mode 1 fills the caller's arrays up to those
// counts, and mode 2 writes the arrays back. A reader therefore calls mode 0, allocates, then
// calls mode 1. Any other mode gives 0.
int DefsArraysIo(CADODataBase* db, DEFS_ARRAYS_REQ* q) {
  CADORecordset* rs = furn_options_rs();
  if (!db || !rs || !q) return 0;
  rs->SetShowErrors(0);
  int ok = 0;
  switch (q->mode) {
    case 0:
    case 1: {
      int nums = 0, strs = 0;
      const bool copy = q->mode == 1;
      ok = read_rows(rs, db, FURN_NUM_TABLE, false, copy ? q->num_count : 0, copy ? q->nums : nullptr, &nums);
      // Both tables go through the same recordset, so it is closed before being opened on the
      // second one.
      rs->Close();
      ok = ok && read_rows(rs, db, FURN_STR_TABLE, true, copy ? q->str_count : 0, copy ? q->strs : nullptr, &strs);
      if (ok && !copy) {
        q->num_count = nums;
        q->str_count = strs;
      }
      break;
    }
    case 2: {
      // Both tables are written within one transaction, so a failure in the texts also rolls back
      // the numbers.
      if (db->BeginTransaction() == 0) break;
      ok = write_rows(rs, db, FURN_NUM_TABLE, false, q->num_count, q->nums);
      rs->Close();
      ok = ok && write_rows(rs, db, FURN_STR_TABLE, true, q->str_count, q->strs);
      rs->Close();
      if (ok && db->CommitTransaction() != 0) ok = 0;
      if (!ok) db->RollbackTransaction();
      break;
    }
    default:
      break;
  }
  rs->Close();
  return ok;
}

// ---- The session's records

const FURN_OPTIONS* furn_options_session() { return furn_options.created ? &furn_options : nullptr; }
// Null before OptionRecordsLoad and after OptionRecordsFree. Whoever changes the work options
// through it must also set work_changed, or OptionRecordsFree will not save them.
FURN_OPTIONS* furn_options_session_edit() { return furn_options.created ? &furn_options : nullptr; }

// A failed read only lowers the result to 0: the remaining records are still loaded, and created
// is set regardless, so the session runs on defaults.
int OptionRecordsLoad() {
  FURN_OPTIONS& o = furn_options;
  o.long_kinds.Create();
  int ok = o.long_kinds.Load();
  o.long_kinds.BindCommandTexts();
  o.order_works.Create();
  // The zero ends the list for SetItemCodes.
  const std::int32_t codes[] = {28115, 28116, 0};
  o.order_works.SetItemCodes(codes);
  ok &= o.order_works.Load();
  o.placement.Create();
  ok &= o.placement.Load();
  o.work.Create();
  ok &= o.work.Load();
  o.created = true;
  return ok;
}

void OptionRecordsFree() {
  FURN_OPTIONS& o = furn_options;
  // The save must come before the records are cleared and the connection is closed. Only the work
  // options are saved here; changes to the other records need their own Save.
  if (o.created && o.work_changed) o.work.Save();
  o.work_changed = false;
  o.long_kinds.Free();
  o.order_works.Free();
  o.placement.Create();
  o.work = WorkOptions{};
  o.created = false;
  OptionsDbClose();
}

// Only opens the connection, and gives 1 whatever the outcome; the records themselves are filled
// by OptionRecordsLoad.
int ModuleDbConnect() {
  OptionsDbOpen();
  return 1;
}

// Goes through OptionRecordsFree so that changed work options are saved before the connection
// closes.
int ModuleDbDisconnect() {
  OptionRecordsFree();
  return 1;
}
