// What the evaluator's two parsers share: the computing parser of
// macro/eval.cpp and the checking parser of macro/eval_check.cpp. One table
// gives every operator and bracket its spelling, its use and its priority;
// the lexer reads the token at mac_interp.pc into the parser state of one
// expression, which each parser makes for itself and passes down; the steps
// that push operands and apply operators work on the value stack. Private to
// the evaluator; failures set the interpreter's error code and answer false.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "macro/ops.h"
#include "macro/value.h"

// Uses of a code.
enum : std::uint8_t {
  MAC_OPF_PREFIX = 1,  // stands before its one operand
  MAC_OPF_INFIX = 2,   // stands between two operands
  MAC_OPF_RIGHT = 4,   // groups to the right
};

struct MAC_OP_ROW {
  int code;
  const char* spelling;   // empty: made from '-' or '+' where an operand is due
  std::uint8_t flags;
  std::uint8_t priority;  // the higher, the tighter it binds
};

// One row a code, in code order.
inline constexpr MAC_OP_ROW mac_op_table[] = {
    {0, "", 0, 0},
    {MAC_OP_NOT, "!", MAC_OPF_PREFIX, 24},
    {MAC_OP_NEG, "", MAC_OPF_PREFIX, 22},
    {MAC_OP_PLUS, "", MAC_OPF_PREFIX, 22},
    {MAC_OP_MUL, "*", MAC_OPF_INFIX, 20},
    {MAC_OP_DIV, "/", MAC_OPF_INFIX, 20},
    {MAC_OP_ADD, "+", MAC_OPF_INFIX, 18},
    {MAC_OP_SUB, "-", MAC_OPF_INFIX, 18},
    {MAC_OP_EQ, "==", MAC_OPF_INFIX, 16},
    {MAC_OP_NE, "!=", MAC_OPF_INFIX, 16},
    {MAC_OP_LT, "<", MAC_OPF_INFIX, 16},
    {MAC_OP_GT, ">", MAC_OPF_INFIX, 16},
    {MAC_OP_LE, "<=", MAC_OPF_INFIX, 16},
    {MAC_OP_GE, ">=", MAC_OPF_INFIX, 16},
    {MAC_OP_AND, "&&", MAC_OPF_INFIX, 14},
    {MAC_OP_OR, "||", MAC_OPF_INFIX, 12},
    // A bracket or comma ends the operand before it inside its list, and is
    // out of place at the top level.
    {MAC_OP_OPEN, "(", 0, 6},
    {MAC_OP_CLOSE, ")", 0, 6},
    {MAC_OP_BRACKET, "[", 0, 6},
    {MAC_OP_BRACKET_CLOSE, "]", 0, 6},
    {MAC_OP_COMMA, ",", 0, 2},
    {MAC_OP_ASSIGN, "=", MAC_OPF_INFIX | MAC_OPF_RIGHT, 10},
};

constexpr bool mac_op_table_in_code_order() {
  for (std::size_t i = 0; i < std::size(mac_op_table); ++i)
    if (mac_op_table[i].code != static_cast<int>(i)) return false;
  return true;
}
static_assert(std::size(mac_op_table) == MAC_OP_COUNT && mac_op_table_in_code_order(),
              "every code of ops.h has its row, at its code");

enum : int {
  MAC_TOKEN_NAME = 1,
  MAC_TOKEN_END = 2,
  MAC_TOKEN_CONST = 3,
  MAC_TOKEN_OP = 4,
  MAC_TOKEN_IIF = 5,
  MAC_TOKEN_ARRAY = 9,  // a name and its '['
  MAC_TOKEN_CALL = 10,  // a name and its '('
};

struct MAC_TOKEN {
  int kind;
  int op;
  char name[MAC_NAME_MAX + 1];  // folded to lower case
  int length;
  std::uint8_t tag;
  double number;
  char text[MAC_STRING_MAX + 1];
  const char* start;
};

// An expression parsed once: the steps the computing parser takes on the value
// stack, in its order, so that running them computes what parsing the text
// again computes (the same calls, values, errors and positions). Each step
// keeps where the parser's pc and the expression's end stood when it ran, so
// that a step that fails leaves them where the parse would have.
enum : std::uint8_t {
  MAC_STEP_VAR,       // push the variable texts[arg] of length
  MAC_STEP_NUMBER,    // push the number
  MAC_STEP_TEXT,      // push the text constant texts[arg]
  MAC_STEP_ARRAY,     // push the array texts[arg]
  MAC_STEP_INDEX,     // index by arg indices (the array texts[name])
  MAC_STEP_FUNCTION,  // push the built-in texts[arg]
  MAC_STEP_CALL,      // call it with arg arguments
  MAC_STEP_APPLY,     // apply operator arg
  MAC_STEP_TEST,      // iif: pop the condition; when 0 go on at step arg
  MAC_STEP_JUMP,      // go on at step arg
  MAC_STEP_CHOSEN,    // iif: the chosen argument (arg 2 or 3) must be a number or a text
};
// The check of MAC_STEP_CHOSEN on the value on top of the stack; false after
// setting error 8 with "iif(,Error,)" or "iif(,,Error)".
bool mac_iif_chosen_ok(int argument);
struct MAC_STEP {
  std::uint8_t kind;
  std::uint8_t length;  // of the name
  std::int32_t arg;
  std::int32_t name;    // MAC_STEP_INDEX: the array's name in texts
  std::int32_t pc, end;  // offsets from the expression's start
  double number;
  // MAC_STEP_FUNCTION: the reference found, while the built-ins' name index
  // is the one it was found in.
  mutable MAC_REF ref;
  mutable std::uint32_t generation;
};
struct MAC_PROGRAM {
  std::vector<MAC_STEP> steps;
  std::string texts;       // names and text constants, each ended by a zero byte
  std::int32_t pc = 0;     // where pc and the end stand after the expression
  std::int32_t end = 0;
  bool show = false;          // the text started with '='
  bool named_equals = false;  // the text ended in "name="
};

// The state of one expression's parse.
struct MAC_PARSE {
  MAC_TOKEN tok;
  const char* start;          // where the expression began
  const char* end;            // the character that ended the expression
  MAC_PROGRAM* program = nullptr;  // recording: the steps are written here, nothing is computed
  int depth = 0;
  bool skip = false;          // inside the branch of iif that is not taken
  bool assigned = false;      // an assignment was applied
  bool named_equals = false;  // the text ended in "name="

  explicit MAC_PARSE(const char* at) : start(at), end(at) { tok.kind = 0; }
};

// Sets the error and answers false.
bool mac_parse_fail(int code, const char* name = nullptr);
// Reads the token at mac_interp.pc and moves pc past it.
bool mac_lex(MAC_PARSE& p);
inline bool mac_lex_is(const MAC_PARSE& p, int op) { return p.tok.kind == MAC_TOKEN_OP && p.tok.op == op; }

inline bool mac_parse_push(MAC_REF ref) { return ref && mac_push(ref); }
// Applies an operator (an assignment included) to the top of the value stack.
bool mac_parse_apply(MAC_PARSE& p, int op);
// Indexes the array reference that lies beneath count indices on the value stack.
bool mac_parse_index(int count, const char* name);

// Parses the expression at text into its steps (computing nothing); false when
// the text does not parse, with pc and the error as the parse left them.
bool mac_program_record(const char* text, MAC_PROGRAM* out);
// Runs the steps of the expression that starts at start: what mac_eval does
// after parsing it (pc, the end, the form and the value stack alike).
bool mac_program_run(const MAC_PROGRAM& program, const char* start, int* form);
// The program of the expression at text from the cache of parsed expressions,
// made on its second sighting; null: parse it.
const MAC_PROGRAM* mac_program_of(const char* text);
