// The Jet SQL translator's expressions: Jet's precedence read, SQLite's written.
#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/parser.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::jetsql {
namespace {

// A REAL literal in the C locale that reads back as the same double.
std::string real_literal(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Jet functions whose names SQLite reads as keywords, and IIf (SQLite's own
// iif evaluates only the branch it returns, as Jet's does in a query).
std::string function_name(std::string_view jet) {
  static constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
      {"LEFT", "jet_left"}, {"RIGHT", "jet_right"}, {"ISNULL", "jet_isnull"}, {"IIF", "iif"}};
  for (const auto& [from, to] : kRenamed)
    if (same_ascii_nocase(jet, from)) return std::string(to);
  return std::string(jet);
}

// Functions whose result is always a number (comparisons with them need no collation).
bool numeric_function(std::string_view name) {
  static constexpr std::string_view kNumeric[] = {
      "LEN",   "INSTR", "YEAR",  "MONTH", "DAY",     "HOUR",    "MINUTE",     "SECOND", "WEEKDAY",
      "DATEDIFF", "DATEADD", "DATESERIAL", "INT", "FIX", "SGN",  "ABS",        "ROUND",  "CLNG",
      "CINT",  "CDBL",  "CSNG",  "CBOOL", "CDATE",   "VAL",     "COUNT",      "SUM",    "AVG",
      "ASC",   "NOW",   "DATE",  "TIME",  "STRCOMP", "ISNULL"};
  return std::any_of(std::begin(kNumeric), std::end(kNumeric), [&](std::string_view k) { return same_ascii_nocase(k, name); });
}

}  // namespace

Ex Translator::parse_or() {
  Ex l = parse_and();
  for (;;) {
    if (is_kw("XOR") || is_kw("EQV") || is_kw("IMP")) unsupported("the operator " + upper_ascii(cur().text));
    if (!accept_kw("OR")) return l;
    const Ex r = parse_and();
    l = Ex{wrap(l, kOr) + " OR " + wrap(r, kAnd), kOr};
  }
}

Ex Translator::parse_and() {
  Ex l = parse_not();
  while (accept_kw("AND")) {
    const Ex r = parse_not();
    l = Ex{wrap(l, kAnd) + " AND " + wrap(r, kNot), kAnd};
  }
  return l;
}

Ex Translator::parse_not() {
  if (!accept_kw("NOT")) return parse_cmp();
  const Nested nested(depth_);
  const Ex x = parse_not();
  return Ex{"NOT " + wrap(x, kNot), kNot};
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
      const Ex r = parse_concat();
      const int prec = (op == "=" || op == "<>") ? kEq : kRel;
      const std::string right = bare(l) && bare(r) ? collated(r) : wrap(r, prec + 1);
      l = Ex{wrap(l, prec) + " " + op + " " + right, prec};
      continue;
    }
    const bool negated = is_kw("NOT") && (is_kw("LIKE", 1) || is_kw("IN", 1) || is_kw("BETWEEN", 1));
    if (negated) next();
    const std::string no = negated ? " NOT" : "";
    if (accept_kw("LIKE")) {
      const Ex r = parse_concat();
      std::string s = wrap(l, kEq) + no + " LIKE " + wrap(r, kRel);
      if (accept_kw("ESCAPE")) s += " ESCAPE " + wrap(parse_concat(), kRel);
      l = Ex{s, kEq};
    } else if (accept_kw("IN")) {
      if (cur().kind == Tk::kString) unsupported("a table in another database (IN 'file')");
      if (!is_op("(")) fail("a list in parentheses expected after IN" + near());
      const Ex list = group();
      l = Ex{(bare(l) ? collated(l) : wrap(l, kEq)) + no + " IN " + list.sql, kEq};
    } else if (accept_kw("BETWEEN")) {
      const Ex lo = parse_concat();
      expect_kw("AND");
      const Ex hi = parse_concat();
      const bool text = bare(l) && bare(lo) && bare(hi);
      l = Ex{(text ? collated(l) : wrap(l, kRel)) + no + " BETWEEN " + wrap(lo, kRel) + " AND " + wrap(hi, kRel), kEq};
    } else if (accept_kw("IS")) {
      const bool is_not = accept_kw("NOT");
      expect_kw("NULL");
      l = Ex{wrap(l, kEq) + (is_not ? " IS NOT NULL" : " IS NULL"), kEq};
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
  std::string args = first.sql;
  while (accept_op("&")) args += ", " + parse_add().sql;
  return Ex{"jet_concat(" + args + ")"};
}

Ex Translator::parse_add() {
  Ex l = parse_mod();
  while (is_op("+") || is_op("-")) {
    const std::string op = cur().text;
    next();
    const Ex r = parse_mod();
    l = Ex{wrap(l, kAdd) + " " + op + " " + wrap(r, kMul), kAdd};
    l.numeric = true;
  }
  return l;
}

Ex Translator::parse_mod() {
  Ex l = parse_idiv();
  while (accept_kw("MOD")) {
    const Ex r = parse_idiv();
    l = Ex{"jet_mod(" + l.sql + ", " + r.sql + ")"};
    l.numeric = true;
  }
  return l;
}

Ex Translator::parse_idiv() {
  Ex l = parse_mul();
  while (accept_op("\\")) {
    const Ex r = parse_mul();
    l = Ex{"jet_idiv(" + l.sql + ", " + r.sql + ")"};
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
    const Ex r = parse_unary();
    std::string right;
    if (!divide) right = wrap(r, kMul + 1);
    else if (!r.sql.empty() && std::all_of(r.sql.begin(), r.sql.end(), digit)) right = r.sql + ".0";
    else right = "CAST(" + r.sql + " AS REAL)";
    l = Ex{wrap(l, kMul) + (divide ? " / " : " * ") + right, kMul};
    l.numeric = true;
  }
  return l;
}

Ex Translator::parse_unary() {
  if (!is_op("+") && !is_op("-")) return parse_pow();
  const Nested nested(depth_);
  if (accept_op("+")) return parse_unary();
  next();
  const Ex x = parse_unary();
  const std::string operand = wrap(x, kUnary);
  Ex e{"-" + std::string(operand[0] == '-' ? " " : "") + operand, kUnary};
  e.numeric = x.numeric;
  e.literal = x.literal && x.numeric;
  return e;
}

Ex Translator::parse_pow() {
  Ex l = parse_atom();
  while (accept_op("^")) {
    std::string sign;
    if (accept_op("-")) sign = "-";
    else accept_op("+");
    const Ex r = parse_atom();
    l = Ex{"jet_pow(" + l.sql + ", " + sign + wrap(r, kUnary) + ")"};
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
      const bool truth = is_kw("TRUE") || is_kw("YES"), falsity = is_kw("FALSE") || is_kw("NO");
      if ((truth || falsity) && !is_op("(", 1) && !is_op(".", 1)) {
        next();
        e = Ex{truth ? "-1" : "0", truth ? kUnary : kAtom};
        e.literal = e.numeric = true;
        return e;
      }
      if (accept_kw("EXISTS")) {
        if (!is_op("(")) fail("a subquery expected after EXISTS" + near());
        return Ex{"EXISTS " + group().sql};
      }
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

Ex Translator::group() {
  const Nested nested(depth_);
  expect_op("(");
  const std::string inner = sequence(false);
  expect_op(")");
  return Ex{"(" + inner + ")"};
}

Ex Translator::function_call() {
  const Nested nested(depth_);
  const std::string jet = cur().text;
  next();
  expect_op("(");
  const std::string args = is_op(")") ? "" : sequence(false);
  expect_op(")");
  Ex e{function_name(jet) + "(" + args + ")"};
  e.numeric = numeric_function(jet);
  return e;
}

// name, table.name, table.*; Jet's ! separates like '.'.
Ex Translator::reference() {
  Ex e{quote_name(cur().text)};
  e.column = true;
  next();
  while (is_op(".") || is_op("!")) {
    next();
    if (accept_op("*")) {
      e.sql += ".*";
      e.column = false;
      break;
    }
    if (cur().kind != Tk::kName && cur().kind != Tk::kWord) fail("a name expected after '.'" + near());
    e.sql += "." + quote_name(cur().text);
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
