// The catalogue function table OBdbFunc: 21 slots through which the module
// asks its catalogue, each a numbered request put into a parameter block and
// answered in the same block. Two back ends fill it (catmem.h, catdb.h) and the
// event-hook plug-in may take over single slots (furniture/plugins).
//
// Items: the keys of the keyed parameter records are, in order, the request
// code (Key1), 1 in requests and 2 in answers (Key2), a section (Key3, slot 20
// only) and the parameter number (ParCode). An item is found by its number
// alone, the first one wins; a number read as an integer is cut toward zero.
//
// Memory: request arrays come from the module allocator and are the caller's;
// a back end allocates its answer arrays with the module allocator in one step
// with exactly the counts it fills, a plug-in with the task allocator
// (OrdelTaskMemAlloc). DbBridgeBlockFree frees each with the allocator of the
// slot. A back end never leaves a partial answer: it fails before allocating.
//
// Addresses that answers carry in doubles (the name list's three arrays, the
// database back end's connection) are handles of one process-wide table,
// checked on use (cat_handle_*).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/params/unipar.h"
#include "furniture/options/option_records.h"
#include "platform/libraries/export.h"

struct DB_PARAM_BLOCK {
  std::uint32_t connection;
  std::int32_t num_count, str_count, oid_count;  // request
  _NumUniPar* nums;
  _StrUniPar* strs;
  _OidUniPar* oids;
  std::int32_t ans_num_count, ans_str_count, ans_oid_count;  // answer
  _NumUniPar* ans_nums;
  _StrUniPar* ans_strs;
  _OidUniPar* ans_oids;
};

using DbBlockFn = int (*)(DB_PARAM_BLOCK* block);

// Slot numbers: also the plug-in's event numbers, the module state's served
// flags and the protocol's function numbers.
enum DbSlot : int {
  DB_OPEN, DB_CLOSE, DB_ACCOUNT, DB_CONFIG, DB_PICK_FILES, DB_MATERIAL, DB_TYPE_PARS, DB_COLOR, DB_SPARE8,
  DB_LONG, DB_COVER, DB_ACTION, DB_EDIT_ITEM, DB_CATEGORY, DB_USAGE_VALUE, DB_ORDER, DB_COMPARE_OID,
  DB_ARRAYS, DB_SET_CONNECTED, DB_ART_EXPORT, DB_ENGINE, DB_SLOT_COUNT
};

struct OBDB_FUNCS {
  DbBlockFn pOpen, pClose, pGetAccount;
  int (*pConfig)(void* record);  // the room-defaults record: connection, direction (0 load), ...
  DbBlockFn pPickFiles, pMaterial, pTypePars, pColor, pSpare8, pLong, pCover, pAction, pEditItem, pCategory,
      pUsageValue, pOrder, pCompareOid;
  int (*pArrays)(DEFS_ARRAYS_REQ* request);
  int (*pSetConnected)(int connected);  // the previous value
  DbBlockFn pArtExport, pEngine;
};
extern OBDB_FUNCS OBdbFunc;

bool obdb_slot_set(const OBDB_FUNCS& table, int slot);
// Slot n of `to` takes slot n of `from` (null when from is null).
void obdb_slot_copy(OBDB_FUNCS& to, int slot, const OBDB_FUNCS* from);

// Request codes (Key1) of the slots that have one: 1001 + slot, 0 for none.
int obdb_code(int slot);

// ---- Reading items by number (first match); 1 found, else 0 and out untouched.
int block_num(const DB_PARAM_BLOCK* b, int number, double* out);
int block_int(const DB_PARAM_BLOCK* b, int number, std::int32_t* out);
// At most max characters (out holds max + 1).
int block_text(const DB_PARAM_BLOCK* b, int number, char* out, int max);
int block_oid(const DB_PARAM_BLOCK* b, int number, OID* out);
int answer_num(const DB_PARAM_BLOCK* b, int number, double* out);
int answer_int(const DB_PARAM_BLOCK* b, int number, std::int32_t* out);
int answer_text(const DB_PARAM_BLOCK* b, int number, std::string* out);
int answer_oid(const DB_PARAM_BLOCK* b, int number, OID* out);
// Section items of slot 20: request or answer, by section (Key3) and number.
const _NumUniPar* block_section_num(const _NumUniPar* items, int count, int section, int number);
const _StrUniPar* block_section_str(const _StrUniPar* items, int count, int section, int number);

// ---- Request and answer arrays (module allocator, zero-filled)
void DbBridgeBlockInit(DB_PARAM_BLOCK* b, int nums, int strs, int oids);
void DbBridgeAnswerInit(DB_PARAM_BLOCK* b, int nums, int strs, int oids);
// Frees the request arrays with the module allocator and the answer arrays
// with the task allocator when slot < 0 or the plug-in serves the slot, else
// with the module allocator; the six counts become 0.
void DbBridgeBlockFree(DB_PARAM_BLOCK* b, int slot);
// Whether the event-hook plug-in serves the slot (the module state's flag).
bool obdb_slot_served(int slot);

// An answer gathered first and allocated in one step at the end.
class DbAnswer {
 public:
  explicit DbAnswer(int code) : code_(code) {}
  void num(int number, double value, int section = 0);
  void text(int number, const char* value, int max = 255, int section = 0);
  void oid(int number, const OID& value);
  // The name list 2002..2006 (and 2007.. from marks, 1-based, 0 absent).
  void name_list(const std::vector<std::string>& names, const std::vector<std::int32_t>& marks);
  // Allocates the arrays into the block and sets the counts; 1.
  int commit(DB_PARAM_BLOCK* b) const;
  int code() const { return code_; }

 private:
  int code_;
  std::vector<_NumUniPar> nums_;
  std::vector<_StrUniPar> strs_;
  std::vector<_OidUniPar> oids_;
};

// ---- Handles of the process-wide table (never 0; at most 2^31, exact in a double)
enum CatHandleKind { CAT_H_ARRAY = 1, CAT_H_CONNECTION = 2 };
std::uint32_t cat_handle_put(void* address, std::int32_t bytes, CatHandleKind kind);
// The address of a live handle of that kind (its byte size into bytes), else null.
void* cat_handle_get(std::uint32_t handle, CatHandleKind kind, std::int32_t* bytes = nullptr);
// Removes the handle; its address, or null when it was no live handle of that kind.
void* cat_handle_take(std::uint32_t handle, CatHandleKind kind);
int cat_handle_live();  // the number of live handles

// A name list read from an answer: the arrays taken out of the handle table
// and freed with the slot's allocator; every count and offset checked against
// the arrays' sizes. 0 when the answer holds no valid list.
struct DB_NAME_LIST {
  std::vector<std::string> names;
  std::int32_t marks[4];  // 2007..2010, 0 when absent
};
int DbBridgeTakeNameList(DB_PARAM_BLOCK* b, int slot, DB_NAME_LIST* out);

// A list answer kept by a typed request: the three arrays taken from the
// answer, the record itself from the module allocator.
struct DB_LIST_ANSWER {
  std::int32_t count;
  std::int32_t* offsets;
  std::int32_t* lengths;
  char* text;
  std::int32_t names_length;  // 2003
  std::int32_t marks[4];      // 2007..2010: 1-based positions, 0 none
};
// The record (null without a valid list) whose arrays the caller frees with
// DbBridgeFreeAnswer.
DB_LIST_ANSWER* DbBridgeTakeListAnswer(DB_PARAM_BLOCK* b, int slot);
// Frees the arrays with the slot's allocator, the record with the module's and
// clears *list; 0 for a null address or pointer.
int DbBridgeFreeAnswer(DB_LIST_ANSWER** list, int slot);

// The module's allocator and the task allocator that plug-ins use for their
// answers: exported by the program, counted for tests.
ORDEL_EXPORT void* OrdelTaskMemAlloc(std::size_t bytes);
ORDEL_EXPORT void OrdelTaskMemFree(void* block);
struct TASK_MEM_COUNTS {
  long allocs, frees;
};
TASK_MEM_COUNTS task_mem_counts();
