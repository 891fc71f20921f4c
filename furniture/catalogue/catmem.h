// The in-memory catalogue back end of OBdbFunc: answers from the module's
// in-memory catalogue (its long-element table and catalogue object), which
// the catalogue code fills in through CAT_MEMORY. While CAT_MEMORY is empty
// slot 0 opens no catalogue objects and slots 3..7, 9 and 10 answer 0, as
// between connections; the slots it answers itself (0..2, 8, 11..20) work.
#pragma once

#include <cstdint>

#include "furniture/catalogue/obdb.h"

// The in-memory catalogue as the back end reaches it. Each answering entry
// reads the request of its kind and writes the answer (DbAnswer conventions:
// allocated only on success); nonzero when answered.
struct CAT_MEMORY {
  // Creates the long-element table (loads longs, profiles, coverings), the
  // catalogue object linked to it, and reads the long-element parameters;
  // 1 when both objects exist afterwards.
  int (*open)();
  void (*close)();  // closes the catalogue, empties the table, frees both
  int (*has_catalogue)();
  int (*has_long_table)();
  // The room-defaults record built from the catalogue (slot 3, load).
  int (*config_load)(void* record);
  // Material by catalogue number: the material record of slot 5 kind 0.
  int (*material_by_number)(std::uint32_t number, DbAnswer* answer);
  DbBlockFn material_category, material_nth, material_purpose, material_purpose_nth, type_pars;
  DbBlockFn long_by_id, long_list, long_nth, long_other_width;
  DbBlockFn cover_by_id, cover_list, cover_nth;
  // The colour answer of slot 7 (numbers, texts, id; code 1008).
  int (*color)(const OID& id, DbAnswer* answer);
  // The long-element id the table keeps for long n (0 none): the protocol's ids.
  std::int32_t (*linked_long_id)(std::int32_t n);
  // The room information and view tables, read after open by slot 0: a 0
  // fails slot 0. Empty: nothing read.
  int (*read_room_info)();
};
extern CAT_MEMORY cat_memory;

// The browser's request as slot 4 of this back end stores it.
struct CATMEM_PICK_STATE {
  std::int32_t last_index, switch1, switch4;
  char last_text[260];
};

// The last request slot 4 stored (the browser reads its flags and text).
const CATMEM_PICK_STATE* catmem_pick_request();

int catmem_open(DB_PARAM_BLOCK* b);
int catmem_close(DB_PARAM_BLOCK* b);
int catmem_get_account(DB_PARAM_BLOCK* b);
int catmem_config(void* record);
int catmem_pick_files(DB_PARAM_BLOCK* b);
int catmem_material(DB_PARAM_BLOCK* b);
int catmem_type_pars(DB_PARAM_BLOCK* b);
int catmem_color(DB_PARAM_BLOCK* b);
int catmem_long(DB_PARAM_BLOCK* b);
int catmem_cover(DB_PARAM_BLOCK* b);
int catmem_compare_oid(DB_PARAM_BLOCK* b);
int catmem_set_connected(int connected);
int catmem_engine(DB_PARAM_BLOCK* b);
// Slot 4's shared part: the browser, then numerics 1..10 (code 1005); 0 when cancelled.
int cat_browser_answer(DB_PARAM_BLOCK* b);
// Slot 19 of both back ends: two empty texts; 1.
int cat_art_export(DB_PARAM_BLOCK* b);
// Slot 17 of both back ends: the module-options arrays on the options connection.
int cat_arrays(DEFS_ARRAYS_REQ* request);
// The slots' shared answers: 0 always / 1 always.
int cat_answer0(DB_PARAM_BLOCK* b);
int cat_answer1(DB_PARAM_BLOCK* b);

// The whole table of this back end.
OBDB_FUNCS catmem_table();
