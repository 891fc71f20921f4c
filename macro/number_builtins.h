// The number, array-search, drawing-state and recordset built-ins: sgn, floor,
// ceil, round, fmod, mid, SplitByDelim, GetDimArray, FindInArray, Penetrate,
// GetSnap and ReSnap over the drawing-state stack, and TableToArray,
// FieldToArray and RecToArray copying a recordset into arrays.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
class Variant;
}

int number_builtin(int code, int count, void* arguments);
// Sets number_builtin on its rows of the built-in table.
void mac_number_builtins_install();

// The drawing-state stack's depth (0 before its first use).
int mac_snap_depth();

// A store that some built-in family keeps for the process; its free routine
// runs at shutdown (mac_number_builtins_shutdown). At most eight.
void mac_builtin_store_add(void (*free_store)());
// Frees the drawing-state stack and the registered stores.
void mac_number_builtins_shutdown();

// A database field's value as a macro value by its type code.
enum MacFieldValue : int {
  MAC_FIELD_NUMBER = 1,       // in *number
  MAC_FIELD_TEXT = 2,         // in *text, the program's code page
  MAC_FIELD_NULL = 3,         // a NULL value: nothing to store
  MAC_FIELD_UNSUPPORTED = 0,  // a type code without a macro value
  MAC_FIELD_BAD_VALUE = -1,   // the value does not convert, or a text over 255 characters
};
MacFieldValue mac_field_value(int type_code, const plat::Variant& value, double* number, std::string* text);
