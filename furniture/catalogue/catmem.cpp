/*
 * Translates the request blocks of OBdbFunc into calls on the cat_memory hooks, and packs what it
 * works out itself into DbAnswer blocks. Slot 0 sets g_open; the catalogue slots need that flag
 * and a hook that confirms their object exists, so they answer 0 before an open and after a close.
 * Where request number 1 selects a kind, the block usually goes on whole to a hook that reads the
 * rest of it. The open flag, the connected flag and the last browser request are file statics, so
 * all callers share one set.
 */
#include "furniture/catalogue/catmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/options/options_db.h"

CAT_MEMORY cat_memory{};
static CATMEM_PICK_STATE catmem_pick_state{};

namespace {

std::int32_t g_mem_connected = 0;
bool g_open = false;  // the catalogue objects were made by slot 0

// Tests the flag first, so the hook is not asked about objects that slot 0 did not make.
bool has_catalogue() { return g_open && cat_memory.has_catalogue && cat_memory.has_catalogue(); }
bool has_long_table() { return g_open && cat_memory.has_long_table && cat_memory.has_long_table(); }

int call(DbBlockFn f, DB_PARAM_BLOCK* b) { return f ? f(b) : 0; }

// More numbers or texts than this in one engine call are refused as counts.
constexpr std::int32_t kEngineMax = 65535;

}  // namespace

int cat_answer0(DB_PARAM_BLOCK*) { return 0; }
int cat_answer1(DB_PARAM_BLOCK*) { return 1; }

int catmem_open(DB_PARAM_BLOCK* b) {
  // A missing or failing open hook does not fail the slot: g_open becomes false and code 1001 is
  // still answered. A read_room_info that returns 0 does fail it, but g_open keeps its value, so a
  // later slot 1 still closes what was made.
  g_open = cat_memory.open && cat_memory.open();
  if (cat_memory.read_room_info && !cat_memory.read_room_info()) return 0;
  // The connection handle of this back end is 0.
  DbAnswer a(1001);
  a.num(1, 0);
  return a.commit(b);
}

int catmem_close(DB_PARAM_BLOCK*) {
  // Calls the hook once per successful open; a repeated close finds the flag false and just
  // answers 1.
  if (g_open && cat_memory.close) cat_memory.close();
  g_open = false;
  return 1;
}

int catmem_get_account(DB_PARAM_BLOCK*) { return 1; }

int catmem_config(void* record) {
  if (!record) return 0;
  // The second 32-bit word tells loading (0) from saving, so the record must hold at least two
  // words.
  const auto* words = static_cast<const std::int32_t*>(record);
  if (words[1] != 0) return 1;  // saving stores nothing
  if (!has_catalogue() || !has_long_table() || !cat_memory.config_load) return 0;
  return cat_memory.config_load(record);
}

int catmem_pick_files(DB_PARAM_BLOCK* b) {
  std::int32_t s1 = 0, index = 0, s4 = 0;
  char text[260];
  // Everything is read into locals before the state changes, so an incomplete request leaves the
  // previously stored one intact. The text limit of 259 leaves room for the terminator.
  if (!block_int(b, 1, &s1) || !block_int(b, 2, &index) || !block_int(b, 4, &s4) ||
      !block_text(b, 3, text, static_cast<int>(sizeof text) - 1))
    return 0;
  // Must be stored before the browser is shown, because the browser reads it through
  // catmem_pick_request.
  catmem_pick_state.switch1 = s1;
  catmem_pick_state.last_index = index;
  catmem_pick_state.switch4 = s4;
  std::memcpy(catmem_pick_state.last_text, text, sizeof text);
  return cat_browser_answer(b);
}

const CATMEM_PICK_STATE* catmem_pick_request() { return &catmem_pick_state; }

int cat_browser_answer(DB_PARAM_BLOCK* b) {
  std::int32_t result[10] = {};
  if (!catalogue_seams.furn_show_furniture_browser || !catalogue_seams.furn_show_furniture_browser(result)) return 0;
  DbAnswer a(1005);
  for (int k = 0; k < 10; ++k) a.num(k + 1, result[k]);
  return a.commit(b);
}

int catmem_material(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1;
  if (!has_catalogue() || !block_int(b, 1, &kind)) return 0;
  switch (kind) {
    case 0: {
      OID id{};
      DbAnswer a(1006);
      // The catalogue number travels in the id's kind field. The hook fills the answer, which is
      // committed here after it succeeds.
      if (!block_oid(b, 40, &id) || !cat_memory.material_by_number ||
          !cat_memory.material_by_number(id.kind, &a))
        return 0;
      return a.commit(b);
    }
    case 1: return call(cat_memory.material_category, b);
    case 2: return call(cat_memory.material_nth, b);
    case 3: return call(cat_memory.material_purpose, b);
    case 4: return call(cat_memory.material_purpose_nth, b);
    default: return 0;
  }
}

int catmem_type_pars(DB_PARAM_BLOCK* b) { return has_catalogue() ? call(cat_memory.type_pars, b) : 0; }

int catmem_color(DB_PARAM_BLOCK* b) {
  if (!has_catalogue() || !cat_memory.color) return 0;
  OID id{};
  // Looks at the first id alone and takes it if its code is 1; otherwise the hook gets the zero id
  // and decides what to answer.
  if (b->oids && b->oid_count > 0 && b->oids[0].ParCode == 1) id = b->oids[0].Oid;
  DbAnswer a(1008);
  if (!cat_memory.color(id, &a)) return 0;
  return a.commit(b);
}

int catmem_long(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1;
  if (!has_long_table() || !block_int(b, 1, &kind)) return 0;
  switch (kind) {
    case 0: return call(cat_memory.long_by_id, b);
    case 1: return call(cat_memory.long_list, b);
    case 2: return call(cat_memory.long_nth, b);
    case 3: return call(cat_memory.long_other_width, b);
    default: return 0;
  }
}

int catmem_cover(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1;
  if (!has_long_table() || !block_int(b, 1, &kind)) return 0;
  switch (kind) {
    case 0: return call(cat_memory.cover_by_id, b);
    case 1: return call(cat_memory.cover_list, b);
    case 2: return call(cat_memory.cover_nth, b);
    default: return 0;
  }
}

int catmem_compare_oid(DB_PARAM_BLOCK* b) {
  OID x{}, y{};
  if (!block_oid(b, 1, &x) || !block_oid(b, 2, &y)) return 0;
  DbAnswer a(1017);
  // Compares the number field alone, since db_oid_of puts the whole identity of an in-memory id
  // there.
  a.num(3, x.kind == y.kind ? 1 : 0);
  return a.commit(b);
}

int catmem_set_connected(int connected) {
  const std::int32_t previous = g_mem_connected;
  g_mem_connected = connected;
  return previous;
}

int cat_art_export(DB_PARAM_BLOCK* b) {
  DbAnswer a(1020);
  a.text(1, "");
  a.text(2, "");
  return a.commit(b);
}

int cat_arrays(DEFS_ARRAYS_REQ* request) { return DefsArraysIo(furn_options_db(), request); }

// Key3 is the section of an item: 1 action, 2 and 3 the counts, 4 numbers, 5 texts; ParCode is the
// 1-based place. Action 1 with numbers 30, 5, 0 and one text answers 30, 5, 35 and the word for
// sum.
int catmem_engine(DB_PARAM_BLOCK* b) {
  // A number that is no 32-bit integer counts as 0: an unknown action, no items.
  auto section_int = [&](int section) {
    std::int32_t value = 0;
    // The first item of the section decides, and later ones are ignored.
    for (int i = 0; b->nums && i < b->num_count; ++i)
      if (b->nums[i].Key3 == section) return unipar_whole(b->nums[i].Value, &value) ? value : 0;
    return 0;
  };
  const std::int32_t action = section_int(1);
  const std::int32_t n = std::clamp(section_int(2), 0, kEngineMax);
  const std::int32_t m = std::clamp(section_int(3), 0, kEngineMax);

  std::vector<double> numbers(static_cast<std::size_t>(n), 0.0);
  std::vector<std::string> texts(static_cast<std::size_t>(m));
  // A place outside 1..n is moved to the nearest end: with n = 3, ParCode 9 writes the third
  // number. Places that get no item stay 0.
  for (int i = 0; b->nums && i < b->num_count; ++i)
    if (b->nums[i].Key3 == 4 && n > 0)
      numbers[static_cast<std::size_t>(std::clamp(b->nums[i].ParCode, 1, n) - 1)] = b->nums[i].Value;
  // The length is bounded by the field size, so a text that fills its field without a terminator
  // is still read correctly.
  for (int i = 0; b->strs && i < b->str_count; ++i)
    if (b->strs[i].Key3 == 5 && m > 0)
      texts[static_cast<std::size_t>(std::clamp(b->strs[i].ParCode, 1, m) - 1)] =
          std::string(b->strs[i].Text, strnlen(b->strs[i].Text, sizeof b->strs[i].Text));

  std::int32_t status = 0;
  if (action == 1 || action == 2) {
    // The result goes to the third number and the first text, hence the minimum counts. The limit
    // of 20 applies to action 1 alone: first number 19.5 gives -111 there, but is accepted by
    // action 2.
    if (n < 3)
      status = -12;
    else if (m < 1)
      status = -13;
    else if (action == 1 && numbers[0] < 20.0)
      status = -111;
    else {
      numbers[2] = action == 1 ? numbers[0] + numbers[1] : numbers[0] - numbers[1];
      texts[0] = action == 1 ? "Сумма" : "Разность";
    }
  } else {
    status = -11;
  }

  DbAnswer a(1021);
  // The answer is built for negative statuses too, with the arrays as they came in; the same
  // status is also the return value.
  a.num(0, status, 1);
  a.num(0, n, 2);
  a.num(0, m, 3);
  for (std::int32_t k = 0; k < n; ++k) a.num(k + 1, numbers[static_cast<std::size_t>(k)], 4);
  for (std::int32_t k = 0; k < m; ++k) a.text(k + 1, texts[static_cast<std::size_t>(k)].c_str(), 255, 5);
  a.commit(b);
  return status;
}

OBDB_FUNCS catmem_table() {
  OBDB_FUNCS t{};
  t.pOpen = &catmem_open;
  t.pClose = &catmem_close;
  t.pGetAccount = &catmem_get_account;
  t.pConfig = &catmem_config;
  t.pPickFiles = &catmem_pick_files;
  t.pMaterial = &catmem_material;
  t.pTypePars = &catmem_type_pars;
  t.pColor = &catmem_color;
  t.pSpare8 = &cat_answer0;
  t.pLong = &catmem_long;
  t.pCover = &catmem_cover;
  t.pAction = &cat_answer1;
  t.pEditItem = &cat_answer0;
  t.pCategory = &cat_answer0;
  t.pUsageValue = &cat_answer0;
  t.pOrder = nullptr;  // the order commands are unavailable with this back end
  t.pCompareOid = &catmem_compare_oid;
  t.pArrays = &cat_arrays;
  t.pSetConnected = &catmem_set_connected;
  t.pArtExport = &cat_art_export;
  t.pEngine = &catmem_engine;
  return t;
}
