// The Jet SQL translator's expressions: Jet's precedence read, SQLite's written.
#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/parser.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::jetsql {
namespace {

// Jet functions whose names SQLite reads as keywords, and IIf (SQLite's own
// iif evaluates only the branch it returns, as Jet's does in a query).
std::string function_name(std::string_view jet) {
  static constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
      {"LEFT", "jet_left"}, {"RIGHT", "jet_right"}, {"ISNULL", "jet_isnull"}, {"IIF", "iif"}};
  for (const auto& [from, to] : kRenamed)
    if (same_ascii_nocase(jet, from)) return std::string(to);
  return std::string(jet);
}

// What a function gives: a number, a type of its own, or one its arguments
// decide (a number of the first one's type, the first one's type, the type of
// both branches, a sum or an average).
enum class Gives { kNumber, kType, kNumberLikeArgument, kFirstArgument, kBranches, kSum, kAverage };

struct FunctionResult {
  std::string_view name;
  Gives gives;
  const char* type = "";  // kType
};

bool is_number_kind(ValueKind k) { return k == ValueKind::kNumber || k == ValueKind::kCurrency; }

// The functions whose result is a number (comparisons with them need no
// collation), with the Jet type of the result where it is not a plain number.
constexpr FunctionResult kResults[] = {
    {"LEN", Gives::kNumber},       {"INSTR", Gives::kNumber},      {"YEAR", Gives::kNumber},
    {"MONTH", Gives::kNumber},     {"DAY", Gives::kNumber},        {"HOUR", Gives::kNumber},
    {"MINUTE", Gives::kNumber},    {"SECOND", Gives::kNumber},     {"WEEKDAY", Gives::kNumber},
    {"DATEDIFF", Gives::kNumber},  {"DATEPART", Gives::kNumber},   {"SGN", Gives::kNumber},
    {"CLNG", Gives::kNumber},      {"CINT", Gives::kNumber},       {"CDBL", Gives::kNumber},
    {"CSNG", Gives::kNumber},      {"VAL", Gives::kNumber},        {"COUNT", Gives::kNumber},
    {"ASC", Gives::kNumber},       {"STRCOMP", Gives::kNumber},    {"ISNULL", Gives::kNumber},
    {"SQR", Gives::kNumber},       {"STDEV", Gives::kNumber},      {"STDEVP", Gives::kNumber},
    {"VAR", Gives::kNumber},       {"VARP", Gives::kNumber},       {"ATN", Gives::kNumber},
    {"COS", Gives::kNumber},       {"SIN", Gives::kNumber},        {"TAN", Gives::kNumber},
    {"EXP", Gives::kNumber},       {"LOG", Gives::kNumber},
    {"DATEADD", Gives::kType, "DATETIME"},   {"DATESERIAL", Gives::kType, "DATETIME"},
    {"TIMESERIAL", Gives::kType, "DATETIME"}, {"CDATE", Gives::kType, "DATETIME"},
    {"NOW", Gives::kType, "DATETIME"},       {"DATE", Gives::kType, "DATETIME"},
    {"TIME", Gives::kType, "DATETIME"},      {"CCUR", Gives::kType, "CURRENCY"},
    {"CBOOL", Gives::kType, "BIT"},
    {"INT", Gives::kNumberLikeArgument},  {"FIX", Gives::kNumberLikeArgument},
    {"ABS", Gives::kNumberLikeArgument},  {"ROUND", Gives::kNumberLikeArgument},
    {"MIN", Gives::kFirstArgument},       {"MAX", Gives::kFirstArgument},
    {"FIRST", Gives::kFirstArgument}, {"LAST", Gives::kFirstArgument},
    {"IIF", Gives::kBranches},       {"NZ", Gives::kBranches},
    {"SUM", Gives::kSum},            {"AVG", Gives::kAverage},
};

const FunctionResult* result_of(std::string_view name) {
  for (const FunctionResult& r : kResults)
    if (same_ascii_nocase(r.name, name)) return &r;
  return nullptr;
}

// Writes a Currency value as it is stored: rounded to four decimals, Null kept.
Ex money(const Ex& value) {
  Ex e{"jet_money(" + value.sql + ")"};
  e.numeric = true;
  e.type = "CURRENCY";
  return e;
}

// A condition, true as SQLite gives it (1).
Ex truth(std::string sql, int prec) {
  Ex e{std::move(sql), prec};
  e.truth = true;
  return e;
}

}  // namespace

Ex jet_value(Ex e) {
  if (!e.truth) return e;
  Ex v{"-" + wrap(e, kAtom), kUnary};
  v.numeric = true;
  v.type = std::move(e.type);
  return v;
}

// A condition or a Yes/No value, as Not and the logical operators take it.
bool Translator::is_boolean(const Ex& e) { return e.truth || value_kind(type_of(e)) == ValueKind::kBool; }

// Jet's And and Or combine the bits of numbers: 5 And 3 is 1, 5 Or 3 is 7.
// True being -1, truths combine alike, so two conditions or Yes/No values stay
// SQLite's AND and OR (a condition where one filters); a number on either side
// makes it Jet's bitwise operation. A side of unknown kind counts as a truth.
bool Translator::is_number(const Ex& e) {
  if (is_boolean(e)) return false;
  const ValueKind kind = value_kind(type_of(e));
  return e.numeric || kind == ValueKind::kNumber || kind == ValueKind::kCurrency;
}

Ex Translator::logical(const Ex& l, const Ex& r, bool is_and) {
  if (!is_number(l) && !is_number(r))
    return is_and ? truth(wrap(l, kAnd) + " AND " + wrap(r, kNot), kAnd) : truth(wrap(l, kOr) + " OR " + wrap(r, kAnd), kOr);
  Ex e{std::string(is_and ? "jet_and(" : "jet_or(") + jet_value(l).sql + ", " + jet_value(r).sql + ")"};
  e.numeric = true;
  return e;
}

Ex Translator::parse_or() {
  Ex l = parse_and();
  for (;;) {
    if (is_kw("XOR") || is_kw("EQV") || is_kw("IMP")) unsupported("the operator " + upper_ascii(cur().text));
    if (!accept_kw("OR")) return l;
    const Ex r = parse_and();
    l = logical(l, r, false);
  }
}

Ex Translator::parse_and() {
  Ex l = parse_not();
  while (accept_kw("AND")) {
    const Ex r = parse_not();
    l = logical(l, r, true);
  }
  return l;
}

Ex Translator::parse_not() {
  if (!accept_kw("NOT")) return parse_cmp();
  const Nested nested(depth_);
  return negation(parse_not());
}

// Jet's Not turns the bits of a number over: Not -1 is 0, Not 0 is -1, Not 5
// is -6. Of a condition or a Yes/No value it is a condition (SQLite's NOT,
// which reads any stored truth), a Yes/No value where its operand is one.
Ex Translator::negation(const Ex& x) {
  if (is_boolean(x)) {
    Ex e = truth("NOT " + wrap(x, kNot), kNot);
    if (value_kind(type_of(x)) == ValueKind::kBool) e.type = "BIT";
    return e;
  }
  Ex e{"~" + wrap(x, kUnary), kUnary};
  e.numeric = true;
  return e;
}

// NOT where an operand stands (1 = NOT 0): its value.
Ex Translator::not_operand() {
  const Nested nested(depth_);
  next();
  const Ex x = parse_not();
  Ex e = jet_value(negation(x));
  if (x.truth || value_kind(type_of(x)) == ValueKind::kBool) e.type = "BIT";
  return e;
}

// Comparisons of two computed values take Jet's text comparison; a column
// brings its own collation, and numbers need none.
Ex Translator::parse_cmp() {
  Ex l = parse_concat();
  auto collated = [](const Ex& e) { return wrap(e, kAtom) + " COLLATE " + kJetTextCollation; };
  auto bare = [](const Ex& e) { return !e.column && !e.numeric; };
  for (;;) {
    const Token& t = cur();
    if (t.kind == Tk::kOp && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                              t.text == ">=")) {
      const std::string op = t.text;
      next();
      l = jet_value(std::move(l));
      const Ex r = jet_value(parse_concat());
      const int prec = (op == "=" || op == "<>") ? kEq : kRel;
      const std::string right = bare(l) && bare(r) ? collated(r) : wrap(r, prec + 1);
      l = truth(wrap(l, prec) + " " + op + " " + right, prec);
      continue;
    }
    const bool negated = is_kw("NOT") && (is_kw("LIKE", 1) || is_kw("IN", 1) || is_kw("BETWEEN", 1));
    if (negated) next();
    const std::string no = negated ? " NOT" : "";
    if (is_kw("LIKE") || is_kw("IN") || is_kw("BETWEEN")) l = jet_value(std::move(l));
    if (accept_kw("LIKE")) {
      const Ex r = jet_value(parse_concat());
      std::string s = wrap(l, kEq) + no + " LIKE " + wrap(r, kRel);
      if (accept_kw("ESCAPE")) s += " ESCAPE " + wrap(jet_value(parse_concat()), kRel);
      l = truth(s, kEq);
    } else if (accept_kw("IN")) {
      if (cur().kind == Tk::kString) unsupported("a table in another database (IN 'file')");
      if (!is_op("(")) fail("a list in parentheses expected after IN" + near());
      const Ex list = group();
      l = truth((bare(l) ? collated(l) : wrap(l, kEq)) + no + " IN " + list.sql, kEq);
    } else if (accept_kw("BETWEEN")) {
      const Ex lo = jet_value(parse_concat());
      expect_kw("AND");
      const Ex hi = jet_value(parse_concat());
      const bool text = bare(l) && bare(lo) && bare(hi);
      l = truth((text ? collated(l) : wrap(l, kRel)) + no + " BETWEEN " + wrap(lo, kRel) + " AND " + wrap(hi, kRel), kEq);
    } else if (accept_kw("IS")) {
      const bool is_not = accept_kw("NOT");
      expect_kw("NULL");
      l = truth(wrap(l, kEq) + (is_not ? " IS NOT NULL" : " IS NULL"), kEq);
    } else {
      if (negated) fail("LIKE, IN or BETWEEN expected after NOT" + near());
      return l;
    }
  }
}

// a & b & c: one call, so that a Null part counts as an empty text.
Ex Translator::parse_concat() {
  const Ex first = parse_add();
  if (!is_op("&")) return first;
  std::string args = jet_value(first).sql;
  while (accept_op("&")) args += ", " + jet_value(parse_add()).sql;
  return Ex{"jet_concat(" + args + ")"};
}

// The type of a sum, difference or product, as Jet gives it: Currency with a
// Currency operand (rounded to four decimals, as Jet's Currency arithmetic
// is), a date moved by a number; the SQL as it is otherwise.
Ex Translator::arithmetic(const Ex& l, const Ex& r, std::string sql, int prec, char op) {
  Ex e{std::move(sql), prec};
  e.numeric = true;
  if (!schema_) return e;
  const ValueKind a = value_kind(type_of(l)), b = value_kind(type_of(r));
  auto number = [](const Ex& x, ValueKind k) { return is_number_kind(k) || (k == ValueKind::kUnknown && x.numeric); };
  if ((a == ValueKind::kCurrency && number(r, b)) || (b == ValueKind::kCurrency && number(l, a))) return money(e);
  if (op != '*' && a == ValueKind::kDate && number(r, b)) e.type = "DATETIME";
  if (op == '+' && b == ValueKind::kDate && number(l, a)) e.type = "DATETIME";
  return e;
}

Ex Translator::parse_add() {
  Ex l = parse_mod();
  while (is_op("+") || is_op("-")) {
    const std::string op = cur().text;
    next();
    l = jet_value(std::move(l));
    const Ex r = jet_value(parse_mod());
    l = arithmetic(l, r, wrap(l, kAdd) + " " + op + " " + wrap(r, kMul), kAdd, op[0]);
  }
  return l;
}

Ex Translator::parse_mod() {
  Ex l = parse_idiv();
  while (accept_kw("MOD")) {
    const Ex r = jet_value(parse_idiv());
    l = Ex{"jet_mod(" + jet_value(l).sql + ", " + r.sql + ")"};
    l.numeric = true;
  }
  return l;
}

Ex Translator::parse_idiv() {
  Ex l = parse_mul();
  while (accept_op("\\")) {
    const Ex r = jet_value(parse_mul());
    l = Ex{"jet_idiv(" + jet_value(l).sql + ", " + r.sql + ")"};
    l.numeric = true;
  }
  return l;
}

// Jet's / always divides as real numbers; SQLite's divides integers whole.
Ex Translator::parse_mul() {
  Ex l = parse_unary();
  while (is_op("*") || is_op("/")) {
    const bool divide = cur().text == "/";
    next();
    l = jet_value(std::move(l));
    const Ex r = jet_value(parse_unary());
    std::string right;
    if (!divide) {
      l = arithmetic(l, r, wrap(l, kMul) + " * " + wrap(r, kMul + 1), kMul, '*');
      continue;
    }
    if (!r.sql.empty() && std::all_of(r.sql.begin(), r.sql.end(), digit)) right = r.sql + ".0";
    else right = "CAST(" + r.sql + " AS REAL)";
    l = Ex{wrap(l, kMul) + " / " + right, kMul};
    l.numeric = true;
  }
  return l;
}

Ex Translator::parse_unary() {
  if (!is_op("+") && !is_op("-")) return parse_pow();
  const Nested nested(depth_);
  if (accept_op("+")) return parse_unary();
  next();
  const Ex x = jet_value(parse_unary());
  const std::string operand = wrap(x, kUnary);
  Ex e{"-" + std::string(operand[0] == '-' ? " " : "") + operand, kUnary};
  e.numeric = x.numeric;
  e.literal = x.literal && x.numeric;
  if (const ValueKind k = value_kind(type_of(x)); k == ValueKind::kCurrency || k == ValueKind::kNumber) e.type = type_of(x);
  return e;
}

Ex Translator::parse_pow() {
  Ex l = parse_atom();
  while (accept_op("^")) {
    std::string sign;
    if (accept_op("-")) sign = "-";
    else accept_op("+");
    const Ex r = jet_value(parse_atom());
    l = Ex{"jet_pow(" + jet_value(l).sql + ", " + sign + wrap(r, kUnary) + ")"};
    l.numeric = true;
  }
  return l;
}

std::string Translator::param_text(const Token& t) const {
  if (t.text == "?" && number_params_) return "?" + std::to_string(t.param);
  return t.text;
}

Ex Translator::parse_atom() {
  const Token& t = cur();
  Ex e;
  switch (t.kind) {
    case Tk::kNumber:
      e = Ex{t.text};
      e.literal = e.numeric = true;
      next();
      return e;
    case Tk::kString:
      e = Ex{quote_text(t.text)};
      e.literal = true;
      next();
      return e;
    case Tk::kDate: {
      double ole;
      if (!jet_parse_date(t.text, false, ole)) fail("not a date: #" + t.text + "#");
      e = Ex{real_literal(ole), ole < 0 ? kUnary : kAtom};
      e.literal = e.numeric = true;
      e.type = "DATETIME";
      next();
      return e;
    }
    case Tk::kGuid:
      e = Ex{quote_text("{" + t.text + "}")};
      e.literal = true;
      next();
      return e;
    case Tk::kParam:
      e = Ex{param_text(t)};
      next();
      return e;
    case Tk::kIdentity:
      e = Ex{"last_insert_rowid()"};
      e.numeric = true;
      next();
      return e;
    case Tk::kName: return reference();
    case Tk::kOp:
      if (t.text == "(") return group();
      break;
    case Tk::kWord: {
      if (accept_kw("NULL")) {
        e = Ex{"NULL"};
        e.literal = true;
        return e;
      }
      const bool yes = is_kw("TRUE") || is_kw("YES"), no = is_kw("FALSE") || is_kw("NO");
      if ((yes || no) && !is_op("(", 1) && !is_op(".", 1)) {
        next();
        e = Ex{yes ? "-1" : "0", yes ? kUnary : kAtom};
        e.literal = e.numeric = true;
        return e;
      }
      if (accept_kw("EXISTS")) {
        if (!is_op("(")) fail("a subquery expected after EXISTS" + near());
        return truth("EXISTS " + group().sql, kAtom);
      }
      if (is_kw("NOT")) return not_operand();
      if ((is_kw("ANY") || is_kw("SOME") || is_kw("ALL")) && is_op("(", 1))
        unsupported("a comparison with ANY, SOME or ALL (subquery)");
      if (is_op("(", 1) && (!reserved(t.text) || is_kw("LEFT") || is_kw("RIGHT"))) return function_call();
      if (!reserved(t.text)) return reference();
      break;
    }
    default: break;
  }
  fail("an expression expected" + near());
}

// A parenthesized expression keeps what it is; a list or a subquery is text.
Ex Translator::group() {
  const Nested nested(depth_);
  expect_op("(");
  Ex single;
  const std::string inner = sequence(false, &single);
  expect_op(")");
  Ex e{"(" + inner + ")"};
  e.numeric = single.numeric;
  e.truth = single.truth;
  e.type = single.sql.empty() ? std::string() : type_of(single);
  return e;
}

// Only Jet's functions are called: any other name would reach SQLite's own.
Ex Translator::function_call() {
  const Nested nested(depth_);
  const std::string jet = cur().text;
  next();
  expect_op("(");
  std::vector<Ex> args;
  std::string text;
  if (is_op("*") && is_op(")", 1)) {
    next();
    text = "*";
  } else if (is_kw("DISTINCT") || is_kw("ALL")) {
    text = sequence(false);
    args.emplace_back();
  } else if (!is_op(")")) {
    // IIf's test is a condition; every other argument a value.
    const bool test_first = same_ascii_nocase(jet, "IIF");
    do {
      Ex arg = expr();
      args.push_back(test_first && args.empty() ? std::move(arg) : jet_value(std::move(arg)));
      text += (args.size() > 1 ? ", " : "") + args.back().sql;
    } while (accept_op(","));
  }
  expect_op(")");
  if (!jet_function_known(jet, static_cast<int>(args.size())))
    fail("undefined function '" + jet + "' in expression");

  std::string name = function_name(jet);
  Ex e;
  const FunctionResult* r = result_of(jet);
  if (!r) {
    e.sql = name + "(" + text + ")";
    return e;
  }
  const bool by_first = r->gives == Gives::kNumberLikeArgument || r->gives == Gives::kFirstArgument ||
                        r->gives == Gives::kSum || r->gives == Gives::kAverage;
  const std::string first = by_first && !args.empty() ? type_of(args[0]) : std::string();
  e.numeric = r->gives == Gives::kNumber || r->gives == Gives::kNumberLikeArgument;
  switch (r->gives) {
    case Gives::kNumber: break;
    case Gives::kType: e.type = r->type; break;
    case Gives::kNumberLikeArgument: e.type = first; break;
    case Gives::kFirstArgument:
      e.type = first;
      e.numeric = !args.empty() && args[0].numeric;
      break;
    case Gives::kBranches: {
      // Both branches (IIf) or the value and its stand-in (Nz): one type, or a Null.
      const std::size_t from = same_ascii_nocase(jet, "IIF") ? 1 : 0;
      std::string type;
      bool same = args.size() > from;
      for (std::size_t i = from; i < args.size() && same; ++i) {
        if (args[i].literal && args[i].sql == "NULL") continue;
        const std::string t = type_of(args[i]);
        same = !t.empty() && (type.empty() || t == type);
        type = t;
      }
      if (same) e.type = type;
      break;
    }
    case Gives::kSum:
      // Currency is summed exactly, in ten-thousandths.
      if (value_kind(first) == ValueKind::kCurrency) name = "jet_cysum", e.type = first;
      break;
    case Gives::kAverage:
      if (value_kind(first) == ValueKind::kCurrency) {
        e = money(Ex{name + "(" + text + ")"});
        e.type = first;
        return e;
      }
      break;
  }
  const ValueKind kind = value_kind(e.type);
  e.numeric = e.numeric || is_number_kind(kind) || kind == ValueKind::kDate || kind == ValueKind::kBool ||
              r->gives == Gives::kSum || r->gives == Gives::kAverage;
  e.sql = name + "(" + text + ")";
  return e;
}

// name, table.name, table.*; Jet's ! separates like '.'.
Ex Translator::reference() {
  const bool bracketed = cur().kind == Tk::kName;
  Ex e{quote_name(cur().text)};
  e.column = true;
  e.name = cur().text;
  next();
  if (bracketed && !is_op(".") && !is_op("!")) bracketed_.push_back(e.name);
  while (is_op(".") || is_op("!")) {
    next();
    if (accept_op("*")) {
      e.sql += ".*";
      e.column = false;
      break;
    }
    if (cur().kind != Tk::kName && cur().kind != Tk::kWord) fail("a name expected after '.'" + near());
    e.sql += "." + quote_name(cur().text);
    e.qualifier = std::move(e.name);
    e.name = cur().text;
    next();
  }
  return e;
}

bool Translator::starts_expression() const {
  const Token& t = cur();
  switch (t.kind) {
    case Tk::kNumber: case Tk::kString: case Tk::kDate: case Tk::kGuid: case Tk::kParam: case Tk::kIdentity:
    case Tk::kName:
      return true;
    case Tk::kOp: return t.text == "(" || t.text == "-" || t.text == "+";
    case Tk::kWord:
      return !reserved(t.text) || is_kw("NOT") || is_kw("NULL") || is_kw("EXISTS") ||
             ((is_kw("LEFT") || is_kw("RIGHT")) && is_op("(", 1));
    default: return false;
  }
}

}  // namespace dbx::jetsql
