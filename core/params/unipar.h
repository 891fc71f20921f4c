// Keyed parameters: small fixed records of four integer keys (Key1, Key2, Key3
// and the parameter code ParCode) and one value, a number, a text of at most
// 255 characters or an object id. The furniture subsystems pass them in
// parameter blocks to the catalogue and database functions, keep their
// defaults in lists of them and store them in parameter tables (uniptab.h).
//
// Getters never fail loudly: without a record of the code they answer 0 and
// a zero value; with several, the first one counts.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/bfs.h"
#include "core/params/ocarray.h"
#include "core/text/guid.h"

constexpr int UNIPAR_TEXT_MAX = 255;

struct _NumUniPar {
  std::int32_t Key1, Key2, Key3, ParCode;
  double Value;
};
struct _StrUniPar {
  std::int32_t Key1, Key2, Key3, ParCode;
  char Text[UNIPAR_TEXT_MAX + 1];
};
struct _OidUniPar {
  std::int32_t Key1, Key2, Key3, ParCode;
  OID Oid;
};

// The archive form of each record: its fields in order, the text as its 256
// bytes (zeros after the terminator), the object id as its GUID's fields and
// the kind word.
std::uint32_t ocarray_item_bytes(const _NumUniPar*);  // 24
std::uint32_t ocarray_item_bytes(const _StrUniPar*);  // 272
std::uint32_t ocarray_item_bytes(const _OidUniPar*);  // 36
int ocarray_item_write(BFS* stream, const _NumUniPar& record);
int ocarray_item_write(BFS* stream, const _StrUniPar& record);
int ocarray_item_write(BFS* stream, const _OidUniPar& record);
int ocarray_item_read(BFS* stream, _NumUniPar& record);
int ocarray_item_read(BFS* stream, _StrUniPar& record);
int ocarray_item_read(BFS* stream, _OidUniPar& record);

// Initialisers. The text keeps at most n characters: n = 0 or above 255 means
// 255, a negative n none.
void unipar_num_init(_NumUniPar* record, int key1, int key2, int key3, int code, double value);
void unipar_str_init(_StrUniPar* record, int key1, int key2, int key3, int code, const char* text, int n);
void unipar_oid_init(_OidUniPar* record, int key1, int key2, int key3, int code, const OID* id);

// The catalogue-call block and the bridge block of the furniture database:
// words of their owners, then the three counts and the three arrays.
struct UNIPAR_CALL_BLOCK {
  std::int32_t owner_word;
  std::int32_t num_count, str_count, oid_count;
  const _NumUniPar* nums;
  const _StrUniPar* strs;
  const _OidUniPar* oids;
};
struct UNIPAR_BRIDGE_BLOCK {
  std::int32_t bridge_words[7];
  std::int32_t num_count, str_count, oid_count;
  const _NumUniPar* nums;
  const _StrUniPar* strs;
  const _OidUniPar* oids;
};

// A record's number cut toward zero; 0 and out untouched when no 32-bit
// integer holds it (NaN included).
int unipar_whole(double value, std::int32_t* out);

int unipar_get_num(const UNIPAR_CALL_BLOCK* block, int code, double* out);
// The number cut toward zero (0 when no 32-bit integer holds it).
int unipar_get_int(const UNIPAR_CALL_BLOCK* block, int code, std::int32_t* out);
// size > 0: the buffer's size (at most size - 1 characters); size -n: at most
// n characters. The buffer is emptied when there is no record.
int unipar_get_text(const UNIPAR_CALL_BLOCK* block, int code, char* buffer, int size);
int unipar_get_str_obj(const UNIPAR_CALL_BLOCK* block, int code, OID* out);
int unipar_find_oid(const UNIPAR_CALL_BLOCK* block, int code);  // the index, or -1
int unipar_find_text(const UNIPAR_CALL_BLOCK* block, int code, std::string& out);

int unipar_get_double(const UNIPAR_BRIDGE_BLOCK* block, int code, double* out);
int unipar_get_int2(const UNIPAR_BRIDGE_BLOCK* block, int code, std::int32_t* out);
// n > 0: at most n characters (the buffer holds n + 1); n < 0: exactly
// min(-n, 256) bytes of the record's text field; 0: the whole text.
int unipar_get_text2(const UNIPAR_BRIDGE_BLOCK* block, int code, char* buffer, int n);
int unipar_get_str_typed(const UNIPAR_BRIDGE_BLOCK* block, int code, OID* out);
int unipar_find_text2(const UNIPAR_BRIDGE_BLOCK* block, int code, std::string& out);

// The furniture module's start-up: the records with Key1 1 (2) and Key2 1 set
// the room's (the module's second) defaults by ParCode, then the list goes to
// the module's mapping step; a null list resets the defaults instead. Nothing
// happens where the module has not filled its services.
void unipar_apply_defaults1(const OCArray<_NumUniPar>* list, void* options);
void unipar_apply_defaults2(const OCArray<_NumUniPar>* list, void* options);
