// The criteria of a recordset's Find and Filter and the keys of its Sort, in
// ADO's notation, read against the fields of a row set and applied to rows.
// Texts given are Windows-1251; texts compare as the JETTEXT collation does
// (without regard to case, Cyrillic included).
//
// Criteria: comparisons `Field op value` joined by AND and OR, with
// parentheses. A field is a bare name or [a name in brackets]; op is = <> < >
// <= >= or LIKE; a value is 'text' (a quote written twice), #date# (Jet's
// literal forms: m/d/yyyy, yyyy-m-d, d.m.yyyy, with or without a time), a
// number in the C locale, True, False, or Null (`= Null`, `<> Null`, `Is
// Null`, `Is Not Null`). AND binds tighter than OR. ADO refuses an OR group
// joined to another clause by AND; it is accepted here, with the usual
// meaning. Parentheses nest at most 200 deep. In LIKE, * and % stand for any
// run of characters wherever they stand (ADO allows them only at the end, or
// at both ends); every other character stands for itself. A comparison with a
// null value is false except against Null.
//
// Sort: `Field [ASC|DESC], ...`; nulls first in ascending order, then numbers
// (dates and booleans are numbers), then texts, then binary values.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libs/dbaccess/engine/types.h"

namespace dbx {

struct Field;

enum class CompareOp { kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual, kLike };

struct Comparison {
  long field = 0;
  CompareOp op = CompareOp::kEqual;
  bool null_value = false;    // against Null: = and <> only
  std::string text;           // the value as text, UTF-8 (the pattern for LIKE)
  bool has_number = false;    // the value as a number too (dates as OLE dates)
  double number = 0.0;
};

// A comparison, or parts joined all by AND or all by OR.
struct Criteria {
  enum Kind { kCompare, kAnd, kOr } kind = kCompare;
  Comparison compare;
  std::vector<Criteria> parts;
};

// Reads criteria over the fields; with single_comparison, one comparison only
// (as Find takes). Raises kErrInvalidArgument for text that is not criteria or
// a value that the field's type cannot take, kErrItemNotFound for an unknown
// field.
Criteria parse_criteria(std::string_view text, const std::vector<Field>& fields, bool single_comparison);
// Whether a row's cells meet the criteria.
bool criteria_match(const Criteria& criteria, std::span<const Cell> cells);

struct SortKey {
  long field = 0;
  bool descending = false;
};

// Reads a sort text; "" gives no keys. Raises kErrInvalidArgument or kErrItemNotFound.
std::vector<SortKey> parse_sort(std::string_view text, const std::vector<Field>& fields);

// A cell reduced to what ordering needs: its class, its number and its text or bytes.
struct SortValue {
  int rank = 0;  // 0 null, 1 number, 2 text, 3 binary
  double number = 0.0;
  std::string text;  // UTF-8 text, or the bytes of a binary value
};
SortValue sort_value_of(const Cell& cell);
// <0, 0 or >0, in the order the sort keys use.
int compare_sort_values(const SortValue& a, const SortValue& b);

}  // namespace dbx
