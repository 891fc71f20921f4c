// The operators of the macro language on numbers, strings and the host value
// types, and the seventeen mathematical built-ins. Each answers the reference
// of its result (a new temporary), or 0 after setting the interpreter's error.
#pragma once

#include "macro/value.h"

// Operator codes of the evaluator (its priority table: macro/eval_parse.h).
enum : int {
  MAC_OP_NOT = 1,
  MAC_OP_NEG = 2,
  MAC_OP_PLUS = 3,
  MAC_OP_MUL = 4,
  MAC_OP_DIV = 5,
  MAC_OP_ADD = 6,
  MAC_OP_SUB = 7,
  MAC_OP_EQ = 8,
  MAC_OP_NE = 9,
  MAC_OP_LT = 10,
  MAC_OP_GT = 11,
  MAC_OP_LE = 12,
  MAC_OP_GE = 13,
  MAC_OP_AND = 14,
  MAC_OP_OR = 15,
  // The brackets and the comma: tokens of the evaluator, never applied.
  MAC_OP_OPEN = 16,
  MAC_OP_CLOSE = 17,
  MAC_OP_BRACKET = 18,
  MAC_OP_BRACKET_CLOSE = 19,
  MAC_OP_COMMA = 20,
  MAC_OP_ASSIGN = 21,
  MAC_OP_COUNT = 22,  // one past the last code
};

// Applies an operator to one operand (right = 0) or two; temporaries among
// them are released. In check-only mode the result is the number 1.
MAC_REF mac_apply_operator(int op, MAC_REF left, MAC_REF right);
// The same with the host types' operator routines refused.
MAC_REF mac_apply_operator_basic(int op, MAC_REF left, MAC_REF right);

// The operator routine of the byte-valued host type (MAC_RECORD, its first
// byte the value): byte operands become numbers, numbers stay, anything else
// sets MAC_ERR_TYPE; then the evaluator's own arithmetic applies.
MAC_REF mac_op_byte_value(int op, MAC_REF left, MAC_REF right);

// The operator side of the interpreter's set-up (mac_setup, after
// mac_values_setup): the core's host types, objects, texts of lines and host
// records, with their size and operator routines.
void mac_ops_setup();

// The handler of sin .. pi (codes 0..16).
MAC_REF mac_math_builtin(int code, int count, MAC_REF* args);
