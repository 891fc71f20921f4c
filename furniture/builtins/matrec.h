// The scene's material table: a dBase record file beside the scene file with
// the scene's name and the extension ".ptm", one record per material keyed by
// "COD". Records are read into a cache on first question and answered field
// by field; the macro built-in 1202 asks it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// A field's value: tag 1 empty, 5 a number, 8 a text.
struct MatRecValue {
  std::int32_t tag = 1;
  double number = 0;
  std::string text;
};

enum : int { MATREC_EMPTY = 1, MATREC_NUMBER = 5, MATREC_TEXT = 8 };

// Why a field was not answered.
enum : int { MATREC_UNKNOWN_FIELD = 1, MATREC_NO_TABLE = 2, MATREC_NO_RECORD = 3 };

// The field of material id by name (without regard to case): 1 with the
// value, else 0 with the status: MATREC_UNKNOWN_FIELD (value empty),
// MATREC_NO_TABLE (the scene has no path or the table file does not exist;
// value untouched), MATREC_NO_RECORD (the file could not be read or has no
// record of that id; value empty). A record once read is not read again
// while the scene's table stays the same file.
int matrec_get_field(std::int32_t id, const char* name, MatRecValue* value, int* status);
// Empties the cache (module shutdown).
void matrec_cache_free();
// The table's path for the current scene; empty when the scene has none.
std::string matrec_table_path();

// Built-in 1202 (material id, field name, default): the field's number or
// text, the default when the field is empty, unknown or has no record; fails
// with the catalogue-database back end active or without a table.
int MatTableFieldBuiltin(int code, int count, void* arguments);
