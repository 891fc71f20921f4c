// The expression evaluator: a lexer over Windows-1251 text, a precedence
// parser that computes as it parses (iif, indexing, calls and assignments
// included), the array definition item, and a second, table-driven bottom-up
// parser that checks an expression and collects the variables it names
// without computing. Both leave their result on the value stack of
// `mac_interp` (macro/value.h) and fail with its error codes.
//
// An expression ends at a blank, tab, ';', ',' outside an argument or index
// list, or the end of the text: "x=a+b" is one expression, "a + b" is "a".
#pragma once

#include <cstdint>

#include "macro/value.h"

// Forms of an evaluated expression.
enum : int {
  MAC_FORM_PLAIN = 0,
  MAC_FORM_NAMED = 1,    // a name followed by '=' and nothing else
  MAC_FORM_SHOW = 2,     // the text starts with '='
  MAC_FORM_ASSIGN = 3,   // the expression assigned
  MAC_FORM_BRACKET = 4,  // a bracketed list in bracket mode (check parser)
};

// Evaluates one expression from mac_interp.pc; its result stays on the value
// stack. pc ends after the character that ended the expression; the
// character itself is at mac_eval_end().
// An expression met again is not parsed again: its parse is kept (a cache
// keyed by the text from pc on), and running it computes what parsing computes.
int mac_eval(int* form);
// The same evaluation parsed from its text whatever the cache holds.
int mac_eval_parsed(int* form);
const char* mac_eval_end();
// The same expression checked by the bottom-up parser (nothing is computed in
// check-only mode).
int mac_parse_check(int* form);

// An array definition at pc: a name and its bracketed dimensions; the number
// of dimensions (1 or 2) with them on the value stack and the name copied out
// (13 bytes), or 0 (MAC_ERR_SYNTAX when the text is not a name followed by '[').
int mac_eval_array_def(char* name, int* name_length);
// One definition item at text + *position; the position moves past it.
int mac_define_array_at(const char* text, std::int16_t* position);

// Entry points (macro/value.h's argument interface). Positions are 16-bit
// offsets into the text, moved to the character that ended the expression.
// The core reaches three of them through its seams of similar names
// (mac_eval_typed_arg, mac_eval_number_arg, mac_eval_any_arg), which the
// interpreter's set-up fills.
struct MAC_ANSWER_HEAD {
  std::uint8_t tag;
  std::uint8_t form;
  const char* name;  // the variable's name (mac_error_detail) when the value came from one, else null
};
// The value's data goes to data (at most capacity bytes; size gives the whole).
int mac_eval_typed(const char* text, std::int16_t* position, int allow_array, int allow_void,
                   MAC_ANSWER_HEAD* head, std::int32_t* size, void* data, std::int32_t capacity);
int mac_eval_ref_arg(const char* text, std::int16_t* position, MAC_VALUE* out);
MAC_REF mac_eval_target(const char* text, std::int16_t* position, int allow_array);
int mac_eval_number(const char* text, double* out, int quiet);
void* mac_eval_any(const char* text, std::uint8_t* tag, std::int32_t* size, int* form);
int mac_eval_and_store(const char* text, std::uint8_t tag, const void* data);
int mac_collect_refs(const char* text, int capacity, MAC_REF* out, int* count);

// The program's error hook: a text goes out as message 13001; otherwise a
// pending error as its message (mac_error_text_id) with its name; both are cleared.
void mac_error_report(const char* text);
