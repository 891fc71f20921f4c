// The parametric-object engine's process-wide data: the engine record, the
// parameter tables (parallel arrays), the query cache, the product rows, the
// value lists of the user types, the calculation stack and the part list.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/containers/barr.h"
#include "core/params/ocarray.h"

class CADODataBase;
class CADORecordset;

constexpr int TOBJ_TEXT = 260;  // fixed text fields, terminator included

// The flags word of a parameter row: the source in the low four bits.
enum : int {
  TOBJ_FLAG_LOCAL = 1,    // entered by the user or handed down by the caller
  TOBJ_FLAG_ARTICLE = 2,  // from the article's rows
  TOBJ_FLAG_SET = 4,      // from the current set
  TOBJ_FLAG_SOURCE = 0x0F,
  TOBJ_FLAG_PUBLIC = 0x10,
  TOBJ_FLAG_DEFAULT = 0x20,  // the caller gave none: the catalogue default kept
};

// Parameter types: texts are 4, 5 (quoted for the evaluator) and 6 (an
// expression); 2 and 9..20 are refused; 21 and up are user types.
bool tobj_type_is_text(int type);
bool tobj_type_allowed(int type);
// An owned value cell for the type made from a value text: a double, or a
// copy of the text. Null for a refused type (after message 5806) or no memory.
void* tobj_cell_new(int type, const char* text);
void* tobj_cell_copy(int type, const void* cell);
// An owned copy of the text (std::free); null when out of memory.
char* tobj_text_new(const std::string& text);
// An owned number cell; null when out of memory.
void* tobj_cell_number(double value);
// The cell's text (numbers in the C locale, shortest form).
std::string tobj_cell_text(int type, const void* cell);

// One child of a composite product.
struct _COMPOSITION_ITEM {
  std::int32_t composition_id;
  std::int32_t component_code;
  char composition_number[TOBJ_TEXT];
  char product_func[TOBJ_TEXT];
  char product_name[TOBJ_TEXT];
  char product_draw[TOBJ_TEXT];
  std::int32_t child_number;
  std::int32_t usage_level;
  std::int32_t count;  // computed from the composition number
  std::int32_t backup_count;
  std::int32_t attr_count;
  std::int32_t valid_count;
};

constexpr int TOBJ_TABLE_ARRAYS = 15;
// One catalogue query's result. Arrays 1..4, 13 and 15 (counted from 1) hold
// owned elements (texts or cells); the others plain 32-bit integers.
struct TObjParamTable {
  std::int32_t kind;
  std::int32_t key;
  std::int32_t count;
  void* arrays[TOBJ_TABLE_ARRAYS];
  OCArray<_COMPOSITION_ITEM>* items;  // owned; compositions only
};

// Frees the table's arrays (owned elements one by one first) and nulls them.
void TObjFreeParamArrays(int count, void** arrays[TOBJ_TABLE_ARRAYS]);
void tobj_table_free(TObjParamTable* table);

// The own-parameter table of the object under work, with the standard triple
// kept for a row whose value differs from the standard one.
struct TObjOwnParams {
  std::int32_t count;
  char** names;
  char** prompts;
  std::int32_t* types;
  void** values;
  std::int32_t* flags;
  std::int32_t* levels;
  std::int32_t* dependence_ids;
  char** dependence_names;
  std::int32_t* const_index;  // -1: no const of that name
  char** conditions;
  std::int32_t* std_types;
  void** std_values;
  std::int32_t* std_flags;
};

// Parameters handed to sub-products by the article's rows.
struct TObjSubParams {
  std::int32_t count;
  std::int32_t* products;
  char** names;
  std::int32_t* types;
  void** values;
  char** paths;
};

// The rows of the product being computed, as "gettobjprm" reads them; not owned.
struct TObjVisibleParams {
  std::int32_t count;
  char** names;
  std::int32_t* types;
  void** values;
};

struct TObjSetParams {
  std::int32_t count;
  std::int32_t* products;  // 0: every product
  char** names;
  char** prompts;
  std::int32_t* types;
  void** values;
  std::int32_t* single;
};

struct TObjCalcNode {
  TObjCalcNode* next;
  std::int32_t code;
  std::int32_t child;  // 0: the bottom node
  std::int32_t detail;
};

struct TObjState {
  CADODataBase* db;
  CADORecordset* rs;
  std::int32_t product_macro;  // 1 while a product's macro runs
  std::int32_t product_code;
  char product_name[TOBJ_TEXT];
  char product_draw[TOBJ_TEXT];
  char product_func[TOBJ_TEXT];
  std::int32_t product_level;
  std::int32_t product_no_edit;
  TObjOwnParams own;
  TObjCalcNode* stack;
  TObjSubParams sub;
  TObjVisibleParams visible;
  std::int32_t set_code;  // 0: none
  char set_name[TOBJ_TEXT];
  char set_draw[TOBJ_TEXT];
  TObjSetParams set;
  void* rebuilt;  // the object the rebuild command works on, or null
};

// Exists while the engine is active.
extern TObjState* tobj_state;

// Makes the record on the connection (the recordset is the connection's
// shared one); 0 when one exists already.
int tobj_state_create(CADODataBase* db, CADORecordset* rs);
// Frees the record and every table, the cache, the product rows, the value
// lists and the part list.
void tobj_state_release();

// Opens a statement on the engine's connection (the options connection without one) into the shared recordset;
// 0 after message 5861 naming the statement. Every call is counted.
int tobj_open(CADORecordset* rs, const char* sql);
extern std::int64_t tobj_statements_opened;
// A field of the current row: a number (0 for Null) or a text ("" for Null).
long tobj_int_field(CADORecordset* rs, const char* name);
std::string tobj_text_field(CADORecordset* rs, const char* name);
// Stands on the first row; false for an empty result (which then says nothing).
bool tobj_first(CADORecordset* rs);

// The first index at or after start whose entry is not null and equals the
// name without regard to case; -1 when none.
int TObjFindName(const char* name, char* const* texts, int count, int start);

void tobj_own_free(TObjOwnParams* own);
void tobj_sub_free(TObjSubParams* sub);
void tobj_set_params_free(TObjSetParams* set);
// Frees the own-parameter and sub-product tables and clears the stack.
void TObjFreeQueryTables();

// The query cache.
// The index of the first entry of the kind (and key, when given), -1 and a
// null entry when none.
int TObjCacheFind(int kind, const int* key, TObjParamTable** entry);
// Appends a copy of a filled record (the cache owns its arrays from then on);
// the copy, or null.
TObjParamTable* tobj_cache_add(const TObjParamTable& table);
// Frees one entry and removes it.
void tobj_cache_remove(int index);
int tobj_cache_count();
// The entry at the index; null outside the cache.
TObjParamTable* tobj_cache_at(int index);
void tobj_cache_clear();

// The product rows, ordered by product code.
struct TObjProductRow {
  std::int32_t code;
  char* name;
  char* func;
  char* draw;
  std::int32_t level;
  std::int32_t count;
  std::int32_t no_edit;
};
// Inserts a row in code order (texts copied; a code met again replaces the row).
int tobj_product_rows_add(std::int32_t code, const char* name, const char* func, const char* draw,
                          std::int32_t level, std::int32_t count, std::int32_t no_edit);
const TObjProductRow* tobj_product_row(std::int32_t code);
void tobj_product_rows_free();

// The value lists of the user types. Rows are added in any order; the store
// exists from the first tobj_stored_begin until it is freed.
void tobj_stored_begin();
int tobj_stored_add(std::int32_t key, std::int32_t value, const char* text, std::int32_t order);
// Groups the rows by key and builds the index; call after the last add.
int tobj_stored_finish();
void tobj_stored_free();
// The list of a type: sorted by order, then text; 0 without a store, 1 with
// count 0 and null arrays for a type without a list. The caller frees the
// arrays (and each text) with std::free.
int TObjGetStoredParams(int type, int* count, std::int32_t** values, char*** texts);
// 1 when the number is one of the stored values of the user type.
int ParamStoreContains(int type, double number);

// The dependence table: the list type a dependent parameter takes when its
// master has a value, by (dependence id, value). Filled by the module.
int tobj_dependence_add(std::int32_t dependence_id, std::int32_t value, std::int32_t type);
void tobj_dependence_clear();
// 1 with the type when the pair is there, else 0.
int TObjDependenceLookup(std::int32_t dependence_id, std::int32_t value, std::int32_t* type);

// The calculation stack, newest first.
TObjCalcNode* tobj_stack_push(std::int32_t code, std::int32_t child, std::int32_t detail);
// Takes the newest node off and frees it.
void tobj_stack_pop();
void TObjClearCalcStack();
// 0 after message 5973 when a node below it carries its product code.
int TObjCalcStackContains(const TObjCalcNode* node);
void TObjFormatCalcStack(std::string* out, bool leave_out_details);
// Clears the stack and rebuilds it from the text; 1, or 0 after message 5832
// with the stack left empty.
int TObjParseCalcStack(const char* text);

// A computation's failure as lines of message 13001: the first line (when
// given), field 2 of text 5966 and the calculation stack with details.
void tobj_show_failure(const char* first);

// The flags text: empty for 0, else ";" with the source letter, "P" and "D".
// In a shared buffer; message 5816 (item 2) for a source value other than
// 0 (none: a catalogue value), 1, 2 and 4.
const char* TObjFlagsText(int flags);
// Skips one ";" and reads the letters L A S P D (either case) into flags; the
// position after them.
int ParseParamFlags(const char* text, int* flags);

// The part list: one item per collected parameter.
struct TObjPartItem {
  std::int32_t flags;
  char* owner;
  char* name;
  std::int32_t type;
  char* value;
  std::int32_t std_type;
  char* std_value;
  std::int32_t std_flags;
};
extern BARR tobj_part_list;
// Appends a copy (texts copied; null texts stay null).
int tobj_part_list_add(const TObjPartItem& item);
void TObjClearPartList();

// The rebuild command's mode (0..4), kept between runs (tobj_rebuild.cpp);
// object creation reads it too.
extern int tobj_rebuild_mode;
