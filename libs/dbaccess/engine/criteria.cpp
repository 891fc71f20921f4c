/*
 * Parses filter, search and sort texts against a recordset's fields, and tests or orders rows by
 * the result. The Lexer cuts the text into tokens for both parse_sort and the recursive-descent
 * Parser, which builds a Criteria tree whose comparisons hold field indexes and values already
 * converted. criteria_match then walks that tree for a row's cells, so names and literals are not
 * parsed again per row. For sorting, sort_value_of turns a cell into a ranked key and
 * compare_sort_values orders two such keys. Errors in a text are raised while parsing, not while
 * matching.
 */
#include "libs/dbaccess/engine/criteria.h"

#include <charconv>
#include <cmath>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/field.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "platform/text/codepage.h"

namespace dbx {
namespace {

using namespace ado;

enum class ValueClass { kText, kNumber, kDate, kBinary };

// Decides which literals a field accepts. A type not listed, booleans among them, is treated as a
// number; a GUID is compared as text.
ValueClass class_of(int ado_type) {
  switch (ado_type) {
    case adBSTR: case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar: case adLongVarWChar:
    case adGUID:
      return ValueClass::kText;
    case adBinary: case adVarBinary: case adLongVarBinary: return ValueClass::kBinary;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: return ValueClass::kDate;
    default: return ValueClass::kNumber;
  }
}

// A number written in the C locale, the whole text (blanks around allowed).
bool parse_number(std::string_view text, double& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes a leading minus but not a plus, so the plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  // The end pointer must reach the end of the text, which refuses "12abc"; isfinite refuses the
  // "inf" and "nan" that from_chars accepts.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

[[noreturn]] void bad_criteria(std::string_view text, std::string_view why) {
  raise(kErrInvalidArgument, "Условие '" + std::string(text) + "' записано неверно: " + std::string(why));
}

// The kind starts as kEnd, so an untouched token means the end of the text.
struct CriteriaToken {
  enum Kind { kEnd, kName, kText, kDate, kNumber, kOperator, kOpen, kClose, kComma } kind = kEnd;
  std::string text;  // Windows-1251: a name without brackets, a text without quotes, an operator
  bool bracketed = false;
};

// Bytes from 0x80 up count as letters, so a Cyrillic field name needs no brackets. A name with a
// blank does.
bool name_char(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Returns the next token and moves past it. At the end of the text it returns kEnd, however
  // often it is called.
  CriteriaToken next() {
    while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r' || text_[i_] == '\n')) ++i_;
    CriteriaToken t;
    if (i_ >= text_.size()) return t;
    const char c = text_[i_];
    if (c == '(' || c == ')' || c == ',') {
      ++i_;
      t.kind = c == '(' ? CriteriaToken::kOpen : c == ')' ? CriteriaToken::kClose : CriteriaToken::kComma;
      return t;
    }
    if (c == '[') return delimited(CriteriaToken::kName, ']', "нет закрывающей скобки ]");
    if (c == '#') return delimited(CriteriaToken::kDate, '#', "нет закрывающего знака #");
    // A quote inside a text is written twice: 'O''Neil' gives O'Neil.
    if (c == '\'') {
      t.kind = CriteriaToken::kText;
      for (++i_;; ++i_) {
        if (i_ >= text_.size()) bad_criteria(text_, "нет закрывающей кавычки");
        if (text_[i_] == '\'') {
          if (i_ + 1 < text_.size() && text_[i_ + 1] == '\'') {
            t.text += '\'';
            ++i_;
            continue;
          }
          ++i_;
          return t;
        }
        t.text += text_[i_];
      }
    }
    if (c == '<' || c == '>' || c == '=') {
      t.kind = CriteriaToken::kOperator;
      t.text = c;
      ++i_;
      // Joins the second character of <=, >= and <>. An '=' stands alone, so "=<" comes out as two
      // operators and the parser refuses it.
      if (c != '=' && i_ < text_.size() && (text_[i_] == '=' || (c == '<' && text_[i_] == '>'))) t.text += text_[i_++];
      return t;
    }
    // A sign begins a number only when a digit or a point follows it directly; otherwise it is an
    // invalid character.
    const bool digit_next = i_ + 1 < text_.size() && ((text_[i_ + 1] >= '0' && text_[i_ + 1] <= '9') || text_[i_ + 1] == '.');
    if ((c >= '0' && c <= '9') || c == '.' || ((c == '-' || c == '+') && digit_next)) {
      t.kind = CriteriaToken::kNumber;
      const std::size_t start = i_++;
      // Collects loosely and leaves the checking to parse_number: "1.2.3" is one token here and is
      // refused there. A sign continues the number only right after e or E, as in 1e-5.
      while (i_ < text_.size()) {
        const char d = text_[i_];
        const bool exponent_sign = (d == '-' || d == '+') && (text_[i_ - 1] == 'e' || text_[i_ - 1] == 'E');
        if (!((d >= '0' && d <= '9') || d == '.' || d == 'e' || d == 'E' || exponent_sign)) break;
        ++i_;
      }
      t.text = std::string(text_.substr(start, i_ - start));
      return t;
    }
    if (name_char(static_cast<unsigned char>(c))) {
      t.kind = CriteriaToken::kName;
      const std::size_t start = i_;
      while (i_ < text_.size() && name_char(static_cast<unsigned char>(text_[i_]))) ++i_;
      t.text = std::string(text_.substr(start, i_ - start));
      return t;
    }
    bad_criteria(text_, "недопустимый знак '" + std::string(1, c) + "'");
  }

 private:
  // Takes the text up to the first closing character; nothing can escape that character inside.
  CriteriaToken delimited(CriteriaToken::Kind kind, char close, const char* missing) {
    const std::size_t end = text_.find(close, i_ + 1);
    if (end == std::string_view::npos) bad_criteria(text_, missing);
    CriteriaToken t;
    t.kind = kind;
    t.text = std::string(text_.substr(i_ + 1, end - i_ - 1));
    // Remembered so that is_word does not take [Like] or [Null] for a keyword.
    t.bracketed = kind == CriteriaToken::kName;
    i_ = end + 1;
    return t;
  }

  std::string_view text_;
  std::size_t i_ = 0;
};

bool is_word(const CriteriaToken& t, std::string_view word) {
  return t.kind == CriteriaToken::kName && !t.bracketed && plat::cp1251_equal_nocase(t.text, word);
}

// Gives the index of the first field with the name, ignoring case. Comparisons and sort keys store
// this index, so they hold only for rows laid out as these fields are.
long field_of(const CriteriaToken& t, const std::vector<Field>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (plat::cp1251_equal_nocase(fields[i].name, t.text)) return static_cast<long>(i);
  raise(kErrItemNotFound, "Нет поля '" + t.text + "'");
}

// Each method starts with token_ on the first token of its part and leaves it on the first token
// after it. The fields are held by reference and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, const std::vector<Field>& fields) : text_(text), lexer_(text), fields_(fields) {
    advance();
  }

  Criteria parse_all() {
    Criteria c = any_of();
    if (token_.kind != CriteriaToken::kEnd) bad_criteria(text_, "лишний текст после условия");
    return c;
  }

 private:
  void advance() { token_ = lexer_.next(); }

  // Parts joined by one word, AND or OR; nested groups of the same word merge.
  Criteria joined(Criteria::Kind kind, const char* word, Criteria (Parser::*part)()) {
    Criteria first = (this->*part)();
    // A single part is returned without a group around it, so "A = 1" stays a plain comparison,
    // which the single-comparison check in parse_criteria relies on.
    if (!is_word(token_, word)) return first;
    Criteria all;
    all.kind = kind;
    // A part of the same kind gives up its own parts: A=1 OR (B=2 OR C=3) becomes one kOr with
    // three parts.
    auto add = [&](Criteria c) {
      if (c.kind == kind) {
        for (Criteria& p : c.parts) all.parts.push_back(std::move(p));
      } else {
        all.parts.push_back(std::move(c));
      }
    };
    add(std::move(first));
    while (is_word(token_, word)) {
      advance();
      add((this->*part)());
    }
    return all;
  }

  // OR is the outer level and AND the inner one, so AND binds tighter: A=1 OR B=2 AND C=3 is A=1
  // OR (B=2 AND C=3).
  Criteria any_of() { return joined(Criteria::kOr, "OR", &Parser::all_of); }
  Criteria all_of() { return joined(Criteria::kAnd, "AND", &Parser::primary); }

  // Groups nest at most this deep: deeper text is refused before it can
  // exhaust the stack.
  static constexpr int kMaxDepth = 200;

  Criteria primary() {
    if (token_.kind == CriteriaToken::kOpen) {
      if (++depth_ > kMaxDepth) bad_criteria(text_, "скобки вложены слишком глубоко");
      advance();
      Criteria c = any_of();
      if (token_.kind != CriteriaToken::kClose) bad_criteria(text_, "нет закрывающей скобки");
      advance();
      // Counts open brackets only, so groups side by side do not add up towards the limit.
      --depth_;
      return c;
    }
    Criteria c;
    c.compare = comparison();
    return c;
  }

  Comparison comparison() {
    if (token_.kind != CriteriaToken::kName) bad_criteria(text_, "ожидалось имя поля");
    Comparison c;
    c.field = field_of(token_, fields_);
    const Field& field = fields_[static_cast<std::size_t>(c.field)];
    advance();
    // Is Null and Is Not Null are stored as equal or not equal with null_value set, the same form
    // that "= Null" and "<> Null" take.
    if (is_word(token_, "IS")) {
      advance();
      c.op = CompareOp::kEqual;
      if (is_word(token_, "NOT")) {
        c.op = CompareOp::kNotEqual;
        advance();
      }
      if (!is_word(token_, "NULL")) bad_criteria(text_, "после Is ожидалось Null");
      advance();
      c.null_value = true;
      return c;
    }
    c.op = operator_of(token_);
    advance();
    // value reads token_ itself, so the token may be passed over only afterwards.
    value(c, class_of(field.column.type));
    advance();
    return c;
  }

  CompareOp operator_of(const CriteriaToken& t) {
    if (is_word(t, "LIKE")) return CompareOp::kLike;
    if (t.kind == CriteriaToken::kOperator) {
      static constexpr struct {
        const char* text;
        CompareOp op;
      } kOps[] = {{"=", CompareOp::kEqual},       {"<>", CompareOp::kNotEqual},    {"<", CompareOp::kLess},
                  {">", CompareOp::kGreater},     {"<=", CompareOp::kLessEqual},   {">=", CompareOp::kGreaterEqual}};
      for (const auto& o : kOps)
        if (t.text == o.text) return o.op;
    }
    bad_criteria(text_, "ожидался знак сравнения или Like");
  }

  // The value token as the comparison needs it for a field of the class.
  void value(Comparison& c, ValueClass field_class) {
    // Is Null returns before this point and so still works on a binary field; "= Null" does not.
    if (field_class == ValueClass::kBinary) bad_criteria(text_, "двоичные поля не сравниваются");
    const CriteriaToken& t = token_;
    if (c.op == CompareOp::kLike) {
      if (t.kind != CriteriaToken::kText) bad_criteria(text_, "образец Like записывается в кавычках");
      // A pattern is kept as text for a field of any class that gets here; a number or date cell
      // is turned into text when matched.
      c.text = plat::cp1251_to_utf8(t.text);
      return;
    }
    c.text = plat::cp1251_to_utf8(t.text);
    switch (t.kind) {
      case CriteriaToken::kText:
        // The number is tried first, so '12' on a date field is the date value 12 and not a date
        // text. The text is kept as well, since a text cell compares with that.
        c.has_number = parse_number(t.text, c.number) ||
                       (field_class == ValueClass::kDate && jet_parse_date(c.text, true, c.number));
        break;
      case CriteriaToken::kDate:
        if (!jet_parse_date(c.text, false, c.number)) bad_criteria(text_, "дата #" + t.text + "# не читается");
        c.has_number = true;
        break;
      case CriteriaToken::kNumber:
        if (!parse_number(t.text, c.number)) bad_criteria(text_, "число " + t.text + " не читается");
        c.has_number = true;
        break;
      case CriteriaToken::kName:
        if (is_word(t, "NULL")) {
          // Less or greater than Null has no meaning here, so only the two equality signs pass.
          if (c.op != CompareOp::kEqual && c.op != CompareOp::kNotEqual)
            bad_criteria(text_, "с Null сравнивают только знаками = и <>");
          c.null_value = true;
          return;
        }
        if (is_word(t, "TRUE") || is_word(t, "FALSE")) {
          // VARIANT_TRUE is -1, so comparing with True is not the same as comparing with 1.
          c.number = is_word(t, "TRUE") ? VARIANT_TRUE : VARIANT_FALSE;
          c.has_number = true;
          break;
        }
        [[fallthrough]];
      default: bad_criteria(text_, "ожидалось значение");
    }
    // A text field accepts an unquoted value too and uses its written form: Code = 5 compares with
    // "5".
    if (field_class != ValueClass::kText && !c.has_number)
      bad_criteria(text_, "значение '" + t.text + "' не подходит к типу поля");
  }

  std::string_view text_;
  Lexer lexer_;
  const std::vector<Field>& fields_;
  CriteriaToken token_;
  int depth_ = 0;
};

// LIKE as ADO's criteria have it: * and % any run of characters, everything
// else itself, without regard to case. Both texts UTF-8.
bool like(std::string_view pattern, std::string_view text) {
  // Both sides are lowered to whole code points first, so that one index step is one character
  // even where UTF-8 takes several bytes.
  std::u32string p, t;
  for (std::size_t i = 0; i < pattern.size();) p += plat::cp1251_lower_code_point(plat::utf8_next(pattern, i));
  for (std::size_t i = 0; i < text.size();) t += plat::cp1251_lower_code_point(plat::utf8_next(text, i));
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // star is the place of the last wildcard met, and star_t the text position where the part after
  // it was last tried.
  std::size_t pi = 0, ti = 0, star = kNone, star_t = 0;
  auto any = [&](std::size_t k) { return p[k] == U'*' || p[k] == U'%'; };
  while (ti < t.size()) {
    if (pi < p.size() && any(pi)) {
      star = pi++;
      star_t = ti;
    } else if (pi < p.size() && p[pi] == t[ti]) {
      ++pi, ++ti;
    } else if (star != kNone) {
      // On a mismatch the last wildcard swallows one more character and the rest is tried again.
      // With *ab on "aab" the first try fails at the second a, then star_t becomes 1 and "ab"
      // fits. Earlier wildcards need no second try.
      pi = star + 1;
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (pi < p.size() && any(pi)) ++pi;
  // The text is used up; what is left of the pattern after trailing wildcards must be nothing.
  return pi == p.size();
}

int compare_numbers(double a, double b) {
  if (a < b) return -1;
  if (b < a) return 1;
  // A NaN comes before any number and equals another NaN, which keeps the order consistent for
  // sorting.
  if (std::isnan(a) != std::isnan(b)) return std::isnan(a) ? -1 : 1;
  return 0;
}

bool comparison_match(const Comparison& c, const Cell& cell) {
  const bool null = cell.is_null() || cell.is_empty();
  // With kEqual the row matches when the cell is null, with kNotEqual when it is not.
  if (c.null_value) return null == (c.op == CompareOp::kEqual);
  // A null cell meets no ordinary comparison, not even <>, so Name <> 'x' leaves out rows without
  // a name.
  if (null || cell.is_binary()) return false;
  int order;
  if (const std::optional<std::u16string_view> t = cell.text()) {
    const std::string text = plat::utf16_to_utf8(*t);
    if (c.op == CompareOp::kLike) return like(c.text, text);
    // The cell's own type decides: a text cell is compared as text even when the literal also
    // reads as a number. The order is the cell's relative to the literal.
    order = jet_text_compare(text, c.text);
  } else {
    const CellValue value(cell);
    const plat::Variant& v = value.get();
    if (c.op == CompareOp::kLike) {
      const plat::VarResult<std::string> text = v.to_utf8();
      return text && like(c.text, text.value);
    }
    const plat::VarResult<double> d = v.to_double();
    // A cell that gives no number, or a literal without one, is no match, for <> as well.
    if (!d || !c.has_number) return false;
    order = compare_numbers(d.value, c.number);
  }
  switch (c.op) {
    case CompareOp::kEqual: return order == 0;
    case CompareOp::kNotEqual: return order != 0;
    case CompareOp::kLess: return order < 0;
    case CompareOp::kGreater: return order > 0;
    case CompareOp::kLessEqual: return order <= 0;
    case CompareOp::kGreaterEqual: return order >= 0;
    // Not reached, as both branches above return for Like.
    case CompareOp::kLike: break;
  }
  return false;
}

}  // namespace

Criteria parse_criteria(std::string_view text, const std::vector<Field>& fields, bool single_comparison) {
  Criteria c = Parser(text, fields).parse_all();
  // Brackets leave no trace in the tree, so "(A = 1)" still passes as one comparison.
  if (single_comparison && c.kind != Criteria::kCompare)
    raise(kErrInvalidArgument, "Поиск принимает одно сравнение, без And и Or: '" + std::string(text) + "'");
  return c;
}

// Cells must stand in the order of the fields given to parse_criteria, since they are reached by
// index. Groups stop at the first part that decides the result.
bool criteria_match(const Criteria& criteria, std::span<const Cell> cells) {
  switch (criteria.kind) {
    case Criteria::kCompare:
      return comparison_match(criteria.compare, cells[static_cast<std::size_t>(criteria.compare.field)]);
    case Criteria::kAnd:
      for (const Criteria& p : criteria.parts)
        if (!criteria_match(p, cells)) return false;
      return true;
    case Criteria::kOr:
      for (const Criteria& p : criteria.parts)
        if (criteria_match(p, cells)) return true;
      return false;
  }
  return false;
}

// Reads names separated by commas, each with an optional ASC or DESC, the first key being the most
// significant in the list. An empty or blank text gives no keys, while a trailing comma is refused
// because a name must follow it.
std::vector<SortKey> parse_sort(std::string_view text, const std::vector<Field>& fields) {
  std::vector<SortKey> keys;
  Lexer lexer(text);
  CriteriaToken t = lexer.next();
  if (t.kind == CriteriaToken::kEnd) return keys;
  for (;;) {
    if (t.kind != CriteriaToken::kName) raise(kErrInvalidArgument, "Порядок '" + std::string(text) + "': ожидалось имя поля");
    SortKey key;
    key.field = field_of(t, fields);
    t = lexer.next();
    // Looked for only after a field name, so a field called Desc can still be sorted on: "Desc
    // DESC".
    if (is_word(t, "ASC") || is_word(t, "DESC")) {
      key.descending = is_word(t, "DESC");
      t = lexer.next();
    }
    keys.push_back(key);
    if (t.kind == CriteriaToken::kEnd) return keys;
    if (t.kind != CriteriaToken::kComma) raise(kErrInvalidArgument, "Порядок '" + std::string(text) + "': ожидалась запятая");
    t = lexer.next();
  }
}

// Makes a key that can be compared without going back to the cell: the rank tells the kind of
// value (1 number, 2 text, 3 binary) and which member holds it.
SortValue sort_value_of(const Cell& cell) {
  SortValue s;
  if (cell.is_binary()) {
    s.rank = 3;
    s.text = *cell.data();
    return s;
  }
  if (const std::optional<std::u16string_view> t = cell.text()) {
    s.rank = 2;
    s.text = plat::utf16_to_utf8(*t);
    return s;
  }
  const CellValue value(cell);
  const plat::Variant& v = value.get();
  // An empty value is kept out of the numbers, so it does not sort among them as a zero. It keeps
  // the rank that SortValue starts with.
  if (const plat::VarResult<double> d = v.to_double(); d && !v.is_empty()) {
    s.rank = 1;
    s.number = d.value;
  }
  return s;
}

int compare_sort_values(const SortValue& a, const SortValue& b) {
  // Values of different kinds are ordered by rank alone, so numbers come before texts and texts
  // before binary data.
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  switch (a.rank) {
    case 1: return compare_numbers(a.number, b.number);
    case 2: return jet_text_compare(a.text, b.text);
    // Binary data is compared byte by byte, with the result brought to -1, 0 or 1.
    case 3: return a.text.compare(b.text) < 0 ? -1 : a.text == b.text ? 0 : 1;
    default: return 0;
  }
}

}  // namespace dbx
