/*
 * Carries catalogue requests from the program to the back end through the OBdbFunc slots and turns
 * the answers back into plain values. Beginning a session stores the connection handle in
 * furn_module_state.db_bridge_connection, and the later calls put that handle into their block or
 * record, so the session has to be begun first. Calls with a parameter block fill a zeroed block,
 * call the slot, copy out what they need and then free the block. The room defaults go another
 * way, as rows of numbers and texts passed through DbBridgeArraysIo.
 */
#include "furniture/catalogue/bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/options/options_db.h"
#include "furniture/protocol/protocol.h"

CATALOGUE_SEAMS catalogue_seams{};

namespace {

void ok_line(int slot, int value) {
  char line[64];
  std::snprintf(line, sizeof line, "команда = %d -> OK", value);
  ProtLogFinish(slot, line, 0);
}

// The force flag goes on to ProtLogFinish; the failed open is the one caller that sets it.
void nak_line(int slot, int value, int force = 0) {
  char line[64];
  std::snprintf(line, sizeof line, "команда = %d -> NAK", value);
  ProtLogFinish(slot, line, force);
}

}  // namespace

int DbBridgeSessionBegin(std::uint32_t* handle_out) {
  ProtLogBegin();
  // Both copies of the handle are zeroed before the slot is called, so a failed open cannot leave
  // an earlier session's handle behind.
  furn_module_state.db_bridge_connection = 0;
  if (handle_out) *handle_out = 0;
  ProtLogStart(DB_OPEN, "Поехали!", 0);
  DB_PARAM_BLOCK b{};
  std::int32_t handle = 0;
  // A nonzero result is not enough: without answer item 1 there is no handle, and the open counts
  // as failed.
  const bool ok = OBdbFunc.pOpen && OBdbFunc.pOpen(&b) != 0 && answer_int(&b, 1, &handle);
  DbBridgeBlockFree(&b, DB_OPEN);
  if (!ok) {
    DbBridgeCatalogueReady(0);
    msg_show(13001, txt_res_field(29346, 0), 0);
    nak_line(DB_OPEN, 1, 1);
    return 1;
  }
  furn_module_state.db_bridge_connection = static_cast<std::uint32_t>(handle);
  if (handle_out) *handle_out = furn_module_state.db_bridge_connection;
  ok_line(DB_OPEN, 1);
  DbBridgeCatalogueReady(1);
  // A failed load has said why; the connection stands without fixings.
  if (catalogue_seams.furn_load_fixing_tables) catalogue_seams.furn_load_fixing_tables();
  return 1;
}

int DbBridgeSessionEnd(std::uint32_t handle) {
  // The fixing tables go first, while the connection still stands, in the reverse order of the
  // beginning.
  if (catalogue_seams.furn_free_fixing_tables) catalogue_seams.furn_free_fixing_tables();
  ProtLogStart(DB_CLOSE, "Приехали!", 0);
  DB_PARAM_BLOCK b{};
  b.connection = handle;
  const bool ok = OBdbFunc.pClose && OBdbFunc.pClose(&b) != 0;
  DbBridgeBlockFree(&b, DB_CLOSE);
  if (ok)
    ok_line(DB_CLOSE, 1);
  else
    nak_line(DB_CLOSE, 1);
  ProtLogEnd();
  return ok ? 1 : 0;
}

// The record's first two 32-bit words are the bridge's own: the connection, then 1 for save or 0
// for load. That is why fewer than 8 bytes are refused, and why the zeroing for a load has to come
// before the words are set.
int DbBridgeConfigIo(void* record, std::int32_t bytes, int save) {
  if (!record || bytes < 8) return 0;
  if (!save) std::memset(record, 0, static_cast<std::size_t>(bytes));
  auto* words = static_cast<std::uint32_t*>(record);
  words[0] = furn_module_state.db_bridge_connection;
  words[1] = save ? 1u : 0u;
  const char* text = save ? "Сохранить конфигурацию" : "Загрузить конфигурацию";
  ProtLogStart(DB_CONFIG, text, 0);
  const int ok = OBdbFunc.pConfig && OBdbFunc.pConfig(record) ? 1 : 0;
  ProtLogFinish(DB_CONFIG, text, 0);
  return ok;
}

// Whatever link the caller put into the request is replaced by the bridge's connection. The slot's
// value is handed back unchanged, and an empty slot gives 0.
int DbBridgeArraysIo(DEFS_ARRAYS_REQ* request) {
  if (!request) return 0;
  request->link = static_cast<std::int32_t>(furn_module_state.db_bridge_connection);
  const char* text = request->mode == 1   ? "Загрузка массивов"
                     : request->mode == 2 ? "Сохранение массивов"
                                          : "Запрос длин массивов";
  ProtLogStart(DB_ARRAYS, text, 0);
  const int result = OBdbFunc.pArrays ? OBdbFunc.pArrays(request) : 0;
  ProtLogFinish(DB_ARRAYS, text, 0);
  return result;
}

void DbBridgeCatalogueReady(int flag) {
  if (OBdbFunc.pSetConnected) OBdbFunc.pSetConnected(flag);
}

int DbBridgeCompareOid(const OID* a, const OID* b) {
  // The ids are turned into text only when this slot is protocolled, which spares the formatting
  // in frequent comparisons.
  if (prot_logged(DB_COMPARE_OID)) {
    char x[64] = "", y[64] = "", line[160];
    DbBridgeFormatOid(x, sizeof x, a);
    DbBridgeFormatOid(y, sizeof y, b);
    std::snprintf(line, sizeof line, "OID1 = '%s' и OID2 = '%s'", x, y);
    ProtLogStart(DB_COMPARE_OID, line, 0);
  } else {
    ProtLogStart(DB_COMPARE_OID, nullptr, 0);
  }
  // A null pointer is a failed comparison, not a match, even when both are null. A caller cannot
  // tell this 0 from the 0 of two different ids.
  if (!a || !b) {
    nak_line(DB_COMPARE_OID, 0);
    return 0;
  }
  DB_PARAM_BLOCK block{};
  block.connection = furn_module_state.db_bridge_connection;
  DbBridgeBlockInit(&block, 0, 0, 2);
  unipar_oid_init(&block.oids[0], 1017, 1, 0, 1, a);
  unipar_oid_init(&block.oids[1], 1017, 1, 0, 2, b);
  std::int32_t same = 0;
  const bool ok = OBdbFunc.pCompareOid && OBdbFunc.pCompareOid(&block) != 0 && answer_int(&block, 3, &same);
  DbBridgeBlockFree(&block, DB_COMPARE_OID);
  if (!ok) {
    nak_line(DB_COMPARE_OID, 0);
    return 0;
  }
  ok_line(DB_COMPARE_OID, same);
  return same;
}

// A null pointer counts as a null id without asking the slot. For other ids a failed comparison
// gives 0, the same as for an id that is not null.
int DbBridgeIsNullOid(const OID* id) {
  if (!id) return 1;
  const OID zero{};
  return DbBridgeCompareOid(id, &zero);
}

int DbBridgeEngineCall(int action, std::vector<double>* numbers, std::vector<std::string>* texts) {
  if (!OBdbFunc.pEngine) return -1;
  const auto n = static_cast<std::int32_t>(numbers->size());
  const auto m = static_cast<std::int32_t>(texts->size());
  DB_PARAM_BLOCK b{};
  b.connection = furn_module_state.db_bridge_connection;
  // Three leading numbers carry the action and the two list lengths, and the lists follow them.
  // With 2 numbers and 1 text the block holds 5 numbers, the list starting at index 3, and 1
  // string.
  DbBridgeBlockInit(&b, n + 3, m, 0);
  unipar_num_init(&b.nums[0], 1021, 1, 1, 0, action);
  unipar_num_init(&b.nums[1], 1021, 1, 2, 0, n);
  unipar_num_init(&b.nums[2], 1021, 1, 3, 0, m);
  for (std::int32_t k = 0; k < n; ++k) unipar_num_init(&b.nums[k + 3], 1021, 1, 4, k + 1, (*numbers)[k]);
  for (std::int32_t k = 0; k < m; ++k) unipar_str_init(&b.strs[k], 1021, 1, 5, k + 1, (*texts)[k].c_str(), 255);
  char line[64];
  std::snprintf(line, sizeof line, "действие = %d", action);
  ProtLogStart(DB_ENGINE, line, 0);
  const int result = OBdbFunc.pEngine(&b);
  if (result >= 0)
    ok_line(DB_ENGINE, result);
  else
    nak_line(DB_ENGINE, result);

  // The answer holds each list entry once, numbered 1..n (1..m): an item
  // numbered outside or twice makes it another list, as a wrong count does.
  std::vector<double> new_numbers = *numbers;
  std::vector<std::string> new_texts = *texts;
  std::vector<bool> number_seen(static_cast<std::size_t>(n)), text_seen(static_cast<std::size_t>(m));
  bool numbers_ok = true, texts_ok = true;
  for (int i = 0; b.ans_nums && i < b.ans_num_count; ++i) {
    if (b.ans_nums[i].Key3 != 4) continue;
    const int k = b.ans_nums[i].ParCode;
    // For n = 3, the codes 1, 2, 2 stop here at the second 2. The codes 1, 3 pass here but fail
    // the count below, with 2 seen instead of 3. Both end as -21.
    if (k < 1 || k > n || number_seen[static_cast<std::size_t>(k - 1)]) {
      numbers_ok = false;
      break;
    }
    number_seen[static_cast<std::size_t>(k - 1)] = true;
    new_numbers[static_cast<std::size_t>(k - 1)] = b.ans_nums[i].Value;
  }
  for (int i = 0; b.ans_strs && i < b.ans_str_count; ++i) {
    if (b.ans_strs[i].Key3 != 5) continue;
    const int k = b.ans_strs[i].ParCode;
    if (k < 1 || k > m || text_seen[static_cast<std::size_t>(k - 1)]) {
      texts_ok = false;
      break;
    }
    text_seen[static_cast<std::size_t>(k - 1)] = true;
    new_texts[static_cast<std::size_t>(k - 1)] =
        std::string(b.ans_strs[i].Text, strnlen(b.ans_strs[i].Text, sizeof b.ans_strs[i].Text));
  }
  numbers_ok = numbers_ok && std::count(number_seen.begin(), number_seen.end(), true) == n;
  texts_ok = texts_ok && std::count(text_seen.begin(), text_seen.end(), true) == m;
  // An error code stands as it is: the answer's lists are looked at only after a success.
  int out = result;
  // Numbers are judged before texts, so an answer wrong in both gives -21.
  if (result >= 0 && !numbers_ok) {
    out = -21;
  } else if (result >= 0 && !texts_ok) {
    out = -22;
  } else if (result >= 0) {
    *numbers = std::move(new_numbers);
    *texts = std::move(new_texts);
  }
  // The block is freed after the last look at its answer arrays.
  DbBridgeBlockFree(&b, DB_ENGINE);
  return out;
}

int RoomDefaultsLoad(ROOM_DEFAULTS* d) {
  // Two calls are needed: mode 0 brings the row counts, then mode 1 fills arrays of that size. A
  // failure of either call, or no rows at all, resets the record to its defaults and gives 0.
  DEFS_ARRAYS_REQ q{furn_module_state.furn_catalogue_link, 0, 0, 0, nullptr, nullptr};
  if (!DbBridgeArraysIo(&q) || q.num_count + q.str_count == 0) {
    d->Reset();
    return 0;
  }
  std::vector<_NumUniPar> nums(static_cast<std::size_t>(q.num_count));
  std::vector<_StrUniPar> strs(static_cast<std::size_t>(q.str_count));
  q.mode = 1;
  q.nums = nums.data();
  q.strs = strs.data();
  if (!DbBridgeArraysIo(&q)) {
    d->Reset();
    return 0;
  }
  RoomDefaultsFromRows(d, nums.data(), static_cast<int>(nums.size()), strs.data(), static_cast<int>(strs.size()));
  return 1;
}

// The record becomes rows first, and the request points into these local vectors, so they have to
// live until the slot returns.
int RoomDefaultsSave(const ROOM_DEFAULTS& d) {
  std::vector<_NumUniPar> nums;
  std::vector<_StrUniPar> strs;
  RoomDefaultsToRows(d, &nums, &strs);
  DEFS_ARRAYS_REQ q{furn_module_state.furn_catalogue_link, 2, static_cast<std::int32_t>(nums.size()),
                    static_cast<std::int32_t>(strs.size()), nums.data(), strs.data()};
  return DbBridgeArraysIo(&q);
}
