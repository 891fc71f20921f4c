// The macro interpreter's error codes: what mac_error_code holds after a
// failed evaluation. The numbers belong to the language (macros and the texts
// they show depend on them); the text of code c is text MAC_ERROR_TEXT_BASE + c.
// Codes 9 and 33 have no meaning and no text.
#pragma once

enum MacError : int {
  MAC_ERR_NONE = 0,               // nothing pending
  MAC_ERR_TAN = 1,                // tangent of an angle whose cosine is 0
  MAC_ERR_ARC_DOMAIN = 2,         // arc sine or arc cosine of a magnitude above 1
  MAC_ERR_SYNTAX = 3,             // a character that cannot start or continue the expression, text after it
  MAC_ERR_TOO_COMPLEX = 4,        // a stack, the temporaries or the collected references are full
  MAC_ERR_NAME_LONG = 5,          // a name longer than 12 characters
  MAC_ERR_TOO_MANY_ARGS = 6,      // a built-in called with more than 30 arguments
  MAC_ERR_COUNT_ARG = 7,          // a built-in's count argument of 30 or more
  MAC_ERR_TYPE = 8,               // an operand or argument of the wrong kind
  MAC_ERR_BAD_CHAR = 10,          // a character with no meaning in an expression
  MAC_ERR_INTERNAL = 11,          // a bad reference, an empty value stack, arrays while a scope is marked
  MAC_ERR_NO_VALUE = 12,          // a variable read before it received a value (detail: its name)
  MAC_ERR_DIV_ZERO = 13,          // division by zero
  MAC_ERR_LOG_DOMAIN = 14,        // logarithm of a number that is not positive
  MAC_ERR_UNKNOWN_FUNCTION = 15,  // detail: the name
  MAC_ERR_ARG_COUNT = 16,         // wrong number of a built-in's arguments (detail: the function)
  MAC_ERR_SQRT_NEGATIVE = 17,     // square root of a negative number
  MAC_ERR_POWER_DOMAIN = 18,      // negative base with an exponent not whole or negative
  MAC_ERR_NOT_VARIABLE = 19,      // no variable where one is needed, or text after it
  MAC_ERR_OPEN_STRING = 20,       // a string constant without its closing quote
  MAC_ERR_STRING_LONG = 21,       // a string longer than 255 characters
  MAC_ERR_UNKNOWN_ARRAY = 22,     // detail: the name
  MAC_ERR_DIMENSIONS = 23,        // wrong number of indices, or bad dimensions in a definition
  MAC_ERR_NAME_TAKEN = 24,        // an array defined over a name that holds another value
  MAC_ERR_NO_MEMORY = 25,         // no memory for an array's elements or a long value
  MAC_ERR_ARRAY_SIZE = 26,        // more than 65534 elements, or a dimension above 32767
  MAC_ERR_CHECKED_ASSIGN = 27,    // an assignment in an expression that is only checked
  MAC_ERR_ARRAY_VALUE = 28,       // an array where one value is needed, or a value stored into an array name
  MAC_ERR_INDEX_RANGE = 29,       // an array index out of range
  MAC_ERR_VOID = 30,              // a void value used as an operand or argument
  MAC_ERR_ARRAY_ARG = 31,         // an array given for an argument that takes one value
  MAC_ERR_NOT_SHORT = 32,         // not whole, or above 32767 in magnitude, where a 16-bit integer is needed
  MAC_ERR_MID_START = 34,         // mid's start position beyond the end of the text
};

constexpr int MAC_ERROR_TEXT_BASE = 13028;
// The text id of an error code's message.
constexpr int mac_error_text_id(int code) { return MAC_ERROR_TEXT_BASE + code; }
