// Values of the macro language and the interpreter's state: the packed tagged
// value, the 32-bit references that name a value slot, the variables with
// their scopes, arrays, temporaries, the output variable, named values and
// the error codes. The stores themselves (variables, element stores, the two
// byte streams of long data, the named values) are the core's run-time record
// `mac_state` (core/containers/macstate.h); what evaluation keeps besides is
// `mac_interp` here.
//
// Failure: routines answer nonzero on success and 0 after storing an error
// code (mac_error_code, with the name it concerns in mac_error_detail; both
// in core/app/seams.h) unless said otherwise. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/app/seams.h"
#include "core/containers/macstate.h"

#pragma pack(push, 1)
// Size 0..10: the data is inline; 11: it is long, and data holds its length
// (int32), the number of its chunk in the heap's stream (int32) and the offset
// in that chunk (uint16).
struct MAC_VALUE {
  std::uint8_t tag;
  std::uint8_t size;
  std::uint8_t data[10];
};
struct MAC_VAR {
  MAC_VALUE value;
  char name[13];  // lower case
  std::uint8_t name_length;
};
struct MAC_GLOBAL_NAME {
  char name[13];
  std::uint8_t length;
};
// The data of an array value.
struct MAC_ARRAY {
  std::int32_t first;  // element number; negative: ~number in the local store
  std::int16_t rows;
  std::int16_t columns;  // 0: one-dimensional
};
#pragma pack(pop)
static_assert(sizeof(MAC_VALUE) == 12 && sizeof(MAC_VAR) == 26 && sizeof(MAC_GLOBAL_NAME) == 14 &&
              sizeof(MAC_ARRAY) == 8);

// (slot + 1) x 8 + kind; a valid reference is at least 8.
using MAC_REF = std::int32_t;
// A built-in's arguments as the registry's handler gets them: (code, argument
// count, MAC_REF array) -> the result's MAC_REF, or 0 after setting the
// interpreter's error.
inline MAC_REF* mac_args(void* arguments) { return static_cast<MAC_REF*>(arguments); }

enum : std::uint8_t {
  MAC_UNSET = 0,  // 1 and 2 are unset too (references to objects that went away)
  MAC_ARRAY_TAG = 3,
  MAC_VOID = 4,
  MAC_NUMBER = 5,
  MAC_STRING = 6,
  MAC_OBJECT = 16,   // a scene object reference, 4 bytes
  MAC_LINES = 17,    // a text of several lines
  MAC_RECORD = 18,   // a 10-byte host record
};

enum : int {
  MAC_KIND_TEMP = 0,
  MAC_KIND_GLOBAL = 1,
  MAC_KIND_BUILTIN = 2,
  MAC_KIND_GLOBAL_ELEM = 4,
  MAC_KIND_LOCAL = 5,
  MAC_KIND_LOCAL_ELEM = 6,
};

constexpr int MAC_NAME_MAX = 12;
constexpr int MAC_STRING_MAX = 255;
constexpr int MAC_TEMP_COUNT = 80;
constexpr int MAC_STACK_LIMIT = 49;
constexpr int MAC_MAX_ARGS = 30;
constexpr int MAC_MAX_ELEMENTS = 65534;
constexpr int MAC_RECORD_FILES = 20;
// Room for any value's data: the longest host type (17) holds 65534 bytes.
constexpr int MAC_DATA_MAX = 65534;

// A host value type: tag, fixed size (or the size routine's answer), and the
// operator routine that applies an operator to values of this type.
struct MAC_HOST_TYPE {
  std::uint8_t tag;
  std::int32_t fixed_size;
  std::int32_t (*size_of)(const void* data);
  MAC_REF (*apply)(int op, MAC_REF left, MAC_REF right);
};

struct BUILTIN_ROW;

// The evaluation side of the interpreter's state.
struct MAC_INTERP {
  MAC_VALUE temps[MAC_TEMP_COUNT];
  std::int32_t temp_free[MAC_TEMP_COUNT];
  std::int32_t temp_count;
  std::int32_t temp_free_count;
  char left_buf[256], right_buf[256], result_buf[256];
  std::int32_t global_floor;
  std::uint8_t locals_active;
  std::uint8_t scope_marked;
  std::int32_t local_floor;
  std::int32_t global_name_floor;
  std::int32_t saved_local_floor;
  std::uint8_t named_changed;
  BUILTIN_ROW** builtins;       // registration order
  BUILTIN_ROW** builtin_index;  // sorted by name
  std::int32_t builtin_count;
  const MAC_HOST_TYPE* host_types;
  std::int16_t host_type_count;
  int (*is_terminator)(int c);  // null: only the zero byte ends an expression
  const char* pc;
  const char* expression_end;  // the character that ended the last expression
  char symbol_stack[80];
  MAC_REF value_stack[MAC_STACK_LIMIT + 1];
  std::uint8_t value_depth;
  std::uint8_t bracket_mode;
  std::uint8_t check_only;
  MAC_REF* collected;
  std::int16_t collected_count;
  std::int16_t collected_capacity;
  MAC_REF out_target;
  std::uint16_t out_pos;
  std::uint16_t out_count;
  void (*error_hook)(const char* text);
  void* record_files[MAC_RECORD_FILES];
};
extern MAC_INTERP mac_interp;

// The value side of the interpreter's set-up (mac_setup, macro/layer.h): the
// terminator, the core's release seam (the host types: mac_ops_setup).
void mac_values_setup();
// The program's terminator: zero, blank, ',', tab and ';'.
int mac_is_standard_terminator(int c);

// Identifiers and variables.
int mac_check_identifier(char* name, int fold);
MAC_REF mac_lookup_var(const char* name, int lookup_only, int report);
MAC_REF mac_find_var_record(const char* name, MAC_VAR* out, int* kind);
inline int mac_ref_kind(MAC_REF ref) { return ref & 7; }
// By an already folded name of a given length (the evaluator's path).
MAC_REF mac_lookup_folded(const char* name, int length, int lookup_only);
// An array by folded name: MAC_ERR_UNKNOWN_ARRAY when unknown, MAC_ERR_INTERNAL
// while a scope is marked.
MAC_REF mac_lookup_array(const char* name, int length);
// The definition statement's array: rows x columns (columns 0: one
// dimension); an existing global array of that name is returned unchanged.
MAC_REF mac_define_array(const char* name, int rows, int columns);

// The slot a reference names; null (MAC_ERR_INTERNAL) for anything else.
MAC_VALUE* mac_slot(MAC_REF ref);
// The variable record of a variable reference; null for other kinds.
MAC_VAR* mac_var_of(MAC_REF ref);

// Reading arguments. Reading a temporary releases it; tags 0..2 give
// MAC_ERR_NO_VALUE (with the variable's name), tag 4 MAC_ERR_VOID.
int mac_get_type_tag(MAC_REF ref, std::uint8_t* tag);
int mac_get_number_of_slot(MAC_REF ref, double* out);
// A temporary number, the commonest argument, is read and released here; any
// other reference through its slot.
inline int mac_get_number(MAC_REF ref, double* out) {
  MAC_INTERP& m = mac_interp;
  const std::int32_t slot = ref / 8 - 1;
  if (ref >= 8 && mac_ref_kind(ref) == MAC_KIND_TEMP && slot < MAC_TEMP_COUNT) {
    MAC_VALUE& v = m.temps[slot];
    if (v.tag == MAC_NUMBER && v.size == 8 && m.temp_free_count < MAC_TEMP_COUNT) {
      std::memcpy(out, v.data, 8);
      v.tag = MAC_UNSET;
      v.size = 0;
      m.temp_free[m.temp_free_count++] = slot;
      return 1;
    }
  } else if (ref >= 8 && mac_ref_kind(ref) == MAC_KIND_GLOBAL && mac_state && slot < mac_state->array1.count) {
    // A global number (a handle, a counter) is read where it lies.
    const MAC_VALUE& v = static_cast<const MAC_VAR*>(mac_state->array1.data)[slot].value;
    if (v.tag == MAC_NUMBER) {
      std::memcpy(out, v.data, 8);
      return 1;
    }
  }
  return mac_get_number_of_slot(ref, out);
}
int mac_get_short(MAC_REF ref, std::int16_t* out);
// data holds at least 256 bytes for a string, 8 for an array, MAC_DATA_MAX for host types.
int mac_get_typed_value(MAC_REF ref, std::uint8_t tag, std::int32_t* size, void* data);
int mac_get_array_arg(MAC_REF ref, MAC_ARRAY* out);
int mac_get_string_arg(MAC_REF ref, char* out);  // 256 bytes
// A VMalloc copy of the data (the caller frees it); null on failure.
void* mac_copy_value_out(MAC_REF ref, std::uint8_t* tag, std::int32_t* size);
// The value's tag and data without releasing or checking it (size up to
// MAC_DATA_MAX; data may be null to learn the size). 1, or 0 for a bad reference.
int mac_peek(MAC_REF ref, std::uint8_t* tag, std::int32_t* size, void* data, std::int32_t capacity);
// Releases a temporary (others: nothing).
void mac_release_temp(MAC_REF ref);

// An element of an array value, 1-based; j = 0 runs over all elements.
MAC_REF mac_array_elem_ptr(const MAC_ARRAY& array, int i, int j);

// Data size of a tag's datum; -1 (MAC_ERR_INTERNAL) for an unknown tag.
std::int32_t mac_data_size(std::uint8_t tag, const void* data);

// Results and stores.
MAC_REF mac_set_result(std::uint8_t tag, const void* data);
// A text result of a known length (its zero byte at text[length]), not measured again.
MAC_REF mac_text_result(const char* text, std::int32_t length);
// The result register holding a number: a free or fresh temporary not holding
// a long value is taken here, otherwise as mac_set_result.
inline MAC_REF mac_number_result(double x) {
  MAC_INTERP& m = mac_interp;
  const bool reused = m.temp_free_count > 0;
  if (reused || m.temp_count < MAC_TEMP_COUNT) {
    const std::int32_t slot = reused ? m.temp_free[m.temp_free_count - 1] : m.temp_count;
    MAC_VALUE& v = m.temps[slot];
    if (v.size != 11) {
      if (reused)
        --m.temp_free_count;
      else
        ++m.temp_count;
      v.tag = MAC_NUMBER;
      v.size = 8;
      std::memcpy(v.data, &x, 8);
      return (slot + 1) * 8 + MAC_KIND_TEMP;
    }
  }
  return mac_set_result(MAC_NUMBER, &x);
}
int mac_store_value(MAC_REF ref, std::uint8_t tag, const void* data);
// Leaves the slot without a value (reading it then gives MAC_ERR_NO_VALUE).
int mac_clear_value(MAC_REF ref);
// Copies the source's whole value (its data included) into the target slot.
int mac_assign_raw(MAC_REF target, MAC_REF source);
int mac_set_output_target(MAC_REF ref);
int mac_store_output_value(std::uint8_t tag, const void* data);
int mac_retag_values(std::uint8_t from, std::uint8_t to, const void* data, int* changed);

// Errors.
void mac_set_error(int code, const char* name);
void mac_call_error_hook(const void* ignored);
void mac_raise_flagged_error(int kind, const char* name);

// The value stack and temporaries (evaluator and check parser).
// Push and pop are inline: every step of an expression's run takes them.
void mac_reset_expression();
inline int mac_push(MAC_REF ref) {
  MAC_INTERP& m = mac_interp;
  if (m.value_depth >= MAC_STACK_LIMIT) {
    mac_set_error(MAC_ERR_TOO_COMPLEX, nullptr);
    return 0;
  }
  m.value_stack[m.value_depth++] = ref;
  return 1;
}
inline MAC_REF mac_pop() {
  MAC_INTERP& m = mac_interp;
  if (m.value_depth == 0) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  return m.value_stack[--m.value_depth];
}

// Named values (1-based numbers).
int mac_named_find(const char* name, int lookup_only);
int mac_named_set(int number, std::uint8_t tag, const void* data);
int mac_named_get(int number, std::uint8_t* tag, std::int32_t* size, void* data);
void mac_named_clear();

// Record files opened by macro built-ins; closed when the state is cleared.
void mac_close_record_files();

// A temporary local scope.
void mac_mark_value_stack();
void mac_release_value_stack();

// An evaluation of the host's own while a statement may be running: the
// names it makes live in a local scope of their own (nested inside a scope
// that is already marked), shadowing the macro's variables without touching
// them, and the running statement's marks come back when it ends.
class MacOwnEvaluation {
 public:
  MacOwnEvaluation();
  ~MacOwnEvaluation();
  MacOwnEvaluation(const MacOwnEvaluation&) = delete;
  MacOwnEvaluation& operator=(const MacOwnEvaluation&) = delete;

 private:
  bool nested_;
  std::int32_t saved_floor_ = 0;
  const char* pc_;
  const char* expression_end_;
};

// Macro levels: the counts of locals, local array elements and global name
// records a level starts over; its start (locals active, the floors at those
// counts), the cut back to them when it ends, and the end of the last level
// (everything local gone, the record files closed).
struct MAC_LEVEL_COUNTS {
  std::int32_t locals;
  std::int32_t local_elements;
  std::int32_t global_names;
};
MAC_LEVEL_COUNTS mac_level_counts();
void mac_level_begin(const MAC_LEVEL_COUNTS& at_open);
void mac_level_cut(const MAC_LEVEL_COUNTS& to);
void mac_level_end();
// Stores that live for one top-level macro run register their freeing here
// (once each, at most eight); mac_level_end calls them.
void mac_level_end_add(void (*free_store)());

// The long-data heaps: bytes written to each stream and its live bytes, for
// tests and the memory bound (0 value heap, 1 temporaries' heap).
struct MAC_HEAP_STATS {
  std::int64_t written;
  std::int64_t live;
  std::int32_t chunks;
};
MAC_HEAP_STATS mac_heap_stats(int heap);
