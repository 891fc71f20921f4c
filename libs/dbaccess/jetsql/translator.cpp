// The Jet SQL translator: one Jet statement in, one SQLite statement out.
// It works on tokens, never on raw text, so that texts stay texts and names
// stay names whatever they contain; every name it writes is quoted. Here the
// statements and their clauses; tokens.cpp reads the text, expressions.cpp the
// expressions.
#include "libs/dbaccess/jetsql/translator.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/parser.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/text/sqltext.h"

namespace dbx {

// Turns a Jet statement into SQLite text in one pass over its tokens. jet_translate tokenizes,
// settles the spelling of names and the declared parameters, then lets Translator::run choose a
// method by the first keyword. Queries go through sequence, which copies clauses and hands
// expressions to expr; INSERT, UPDATE, DELETE and the definitions have methods of their own. They
// share the token cursor p_, the stack scopes_ of tables in view, and the field lists that
// sequence fills for run and insert. A failure throws TranslateError, which jet_translate turns
// into its error text.
std::string quote_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A size of 0 gives the collation alone. For column a and size 50 the rest is CONSTRAINT
// "jet_len_a" CHECK (length("a") <= 50), whose name carries the column into SQLite's message.
std::string jet_text_clauses(std::string_view column, int size) {
  std::string s = std::string(" COLLATE ") + kJetTextCollation;
  if (size > 0)
    s += " CONSTRAINT " + quote_name(kJetLengthConstraintPrefix + std::string(column)) + " CHECK (length(" +
         quote_name(column) + ") <= " + std::to_string(size) + ")";
  return s;
}

// Folds as same_name does, so names can be matched by comparing keys with == instead of walking
// both each time.
std::string jet_name_key(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) plat::utf8_append(out, plat::cp1251_lower_code_point(plat::utf8_next(name, i)));
  return out;
}

// SQLite keeps index names per database while Jet keeps them per table, so the table goes into the
// name: ix on Orders is Orders.ix. create_index and drop must build it the same way.
std::string jet_index_name(std::string_view table, std::string_view index) {
  return std::string(table) + "." + std::string(index);
}

std::string quote_text(std::string_view text) { return plat::jet_literal(text); }

std::optional<std::string> jet_quote_name(std::string_view name) {
  // A bracketed name has no escape for ']', and the tokenizer reads [@x] as a parameter, so such
  // names get no quoted form. The explicit length 2 makes the zero byte part of the searched set.
  if (name.empty() || name.front() == '@' || name.find_first_of(std::string_view("]\0", 2)) != std::string_view::npos)
    return std::nullopt;
  return "[" + std::string(name) + "]";
}

// to_chars gives the shortest text that reads back as the same double. 5 comes out as "5" and
// becomes "5.0", since SQLite would take a bare 5 for an integer and divide it as one; 1e+30 is
// left as it is.
std::string real_literal(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, r.ptr);
  return s.find_first_of(".e") == std::string::npos ? s + ".0" : s;
}

namespace jetsql {
namespace {

// cls steers how column_def and column_sql write a field, kind how stored_value converts what goes
// into it.
struct JetType {
  std::string_view name;
  TypeClass cls;
  bool needs_text_word;  // SQLite would not give the name text affinity
  ValueKind kind;
};

using enum ValueKind;
// SQLite gives text affinity to a declared type containing CHAR, CLOB or TEXT. STRING,
// ALPHANUMERIC, MEMO and NOTE contain none of these, hence their true flag; column_def then writes
// MEMO as MEMO TEXT.
constexpr JetType kTypes[] = {
    {"COUNTER", TypeClass::kCounter, false, kNumber},   {"AUTOINCREMENT", TypeClass::kCounter, false, kNumber},
    {"IDENTITY", TypeClass::kCounter, false, kNumber},  {"TEXT", TypeClass::kText, false, kText},
    {"VARCHAR", TypeClass::kText, false, kText},        {"CHAR", TypeClass::kText, false, kText},
    {"CHARACTER", TypeClass::kText, false, kText},      {"NCHAR", TypeClass::kText, false, kText},
    {"NVARCHAR", TypeClass::kText, false, kText},       {"STRING", TypeClass::kText, true, kText},
    {"ALPHANUMERIC", TypeClass::kText, true, kText},    {"MEMO", TypeClass::kMemo, true, kText},
    {"NOTE", TypeClass::kMemo, true, kText},            {"LONGTEXT", TypeClass::kMemo, false, kText},
    {"LONGCHAR", TypeClass::kMemo, false, kText},       {"NTEXT", TypeClass::kMemo, false, kText},
    {"BIT", TypeClass::kBit, false, kBool},             {"YESNO", TypeClass::kBit, false, kBool},
    {"LOGICAL", TypeClass::kBit, false, kBool},         {"LOGICAL1", TypeClass::kBit, false, kBool},
    {"LONG", TypeClass::kOther, false, kNumber},        {"INTEGER", TypeClass::kOther, false, kNumber},
    {"INT", TypeClass::kOther, false, kNumber},         {"INTEGER4", TypeClass::kOther, false, kNumber},
    {"SHORT", TypeClass::kOther, false, kNumber},       {"SMALLINT", TypeClass::kOther, false, kNumber},
    {"INTEGER2", TypeClass::kOther, false, kNumber},    {"BYTE", TypeClass::kOther, false, kNumber},
    {"TINYINT", TypeClass::kOther, false, kNumber},     {"INTEGER1", TypeClass::kOther, false, kNumber},
    {"CURRENCY", TypeClass::kOther, false, kCurrency},  {"MONEY", TypeClass::kOther, false, kCurrency},
    {"DATETIME", TypeClass::kOther, false, kDate},      {"DATE", TypeClass::kOther, false, kDate},
    {"TIME", TypeClass::kOther, false, kDate},          {"TIMESTAMP", TypeClass::kOther, false, kDate},
    {"SINGLE", TypeClass::kOther, false, kNumber},      {"REAL", TypeClass::kOther, false, kNumber},
    {"FLOAT4", TypeClass::kOther, false, kNumber},      {"IEEESINGLE", TypeClass::kOther, false, kNumber},
    {"DOUBLE", TypeClass::kOther, false, kNumber},      {"FLOAT", TypeClass::kOther, false, kNumber},
    {"FLOAT8", TypeClass::kOther, false, kNumber},      {"IEEEDOUBLE", TypeClass::kOther, false, kNumber},
    {"NUMBER", TypeClass::kOther, false, kNumber},      {"LONGBINARY", TypeClass::kOther, false, kBinary},
    {"OLEOBJECT", TypeClass::kOther, false, kBinary},   {"IMAGE", TypeClass::kOther, false, kBinary},
    {"GENERAL", TypeClass::kOther, false, kBinary},     {"BINARY", TypeClass::kOther, false, kBinary},
    {"VARBINARY", TypeClass::kOther, false, kBinary},   {"GUID", TypeClass::kOther, false, kText},
    {"UNIQUEIDENTIFIER", TypeClass::kOther, false, kText}, {"DECIMAL", TypeClass::kOther, false, kNumber},
    {"NUMERIC", TypeClass::kOther, false, kNumber},     {"DEC", TypeClass::kOther, false, kNumber},
};

// Null means an unknown type: column_def refuses it, value_kind answers kUnknown.
const JetType* find_type(std::string_view name) {
  for (const JetType& t : kTypes)
    if (same_ascii_nocase(t.name, name)) return &t;
  return nullptr;
}

}  // namespace

// Uses the sql form, which is already quoted and may carry ASC or DESC.
std::string join_names(const std::vector<IndexedName>& names) {
  std::string s;
  for (const IndexedName& n : names) s += (s.empty() ? "" : ", ") + n.sql;
  return s;
}

ValueKind value_kind(std::string_view declared) {
  // Stops at the first blank or '(' so that VARCHAR(50) and MEMO TEXT are found as VARCHAR and
  // MEMO. An empty type gives kUnknown. BOOLEAN is recognised here but is not in kTypes, so
  // column_def does not accept it in a definition.
  std::size_t end = 0;
  while (end < declared.size() && declared[end] != ' ' && declared[end] != '(') ++end;
  const JetType* t = find_type(declared.substr(0, end));
  return t ? t->kind : same_ascii_nocase(declared.substr(0, end), "BOOLEAN") ? ValueKind::kBool : ValueKind::kUnknown;
}

// ---------------------------------------------------------------------------
// Types.

const std::vector<JetSchema::Column>& Translator::table_columns(const std::string& table) {
  // Each spelling of a table is asked of the schema once; a table that does not exist is
  // remembered as an empty list.
  for (const auto& [name, columns] : columns_)
    if (name == table) return columns;
  // Needs a schema: schema_ is used here without a test.
  columns_.emplace_back(table, schema_->columns(table));
  return columns_.back().second;
}

std::string Translator::column_type(const std::string& table, std::string_view column) {
  for (const JetSchema::Column& c : table_columns(table))
    if (same_name(c.name, column)) return c.type;
  return {};
}

// A column's type from the tables its query level sees, or the levels around it.
std::string Translator::type_of(const Ex& e) {
  // A type the expression already carries wins; for anything but a column, or without a schema,
  // that is all there is to tell.
  if (!e.type.empty() || !e.column || !schema_) return e.type;
  // Innermost level first, so a name in a subquery means the subquery's own table before one of
  // the query around it.
  for (auto level = scopes_.rbegin(); level != scopes_.rend(); ++level) {
    for (const ScopeTable& t : *level) {
      const bool named = !e.qualifier.empty() && same_name(t.visible(), e.qualifier);
      if (!e.qualifier.empty() && !named) continue;
      // An unqualified name moves on to the next table while no type is found. A qualified one
      // stops at its table even when the type is empty, as a same-named column elsewhere is not
      // the one meant.
      if (!t.table.empty())
        if (std::string type = column_type(t.table, e.name); !type.empty() || named) return type;
      if (named) return {};
    }
  }
  return {};
}

// A value written into a field of the type, as the field keeps it: Currency
// exact to four decimals, a Date/Time as a date (a text as CDate reads it), a
// Yes/No value as -1 or 0 (anything not 0 is -1).
Ex Translator::stored_value(Ex value, const std::string& target_type) {
  // Other targets take the value unchanged, and a literal NULL stays NULL instead of being wrapped
  // in a conversion.
  const ValueKind target = value_kind(target_type);
  if ((target != ValueKind::kCurrency && target != ValueKind::kDate && target != ValueKind::kBool) ||
      (value.literal && value.sql == "NULL"))
    return value;
  const ValueKind given = value_kind(type_of(value));
  if (target == ValueKind::kBool) {
    // A condition goes to jet_value instead of jet_yesno; a Yes/No value or a literal 0 or -1 is
    // already in the stored form.
    if (value.truth) return jet_value(std::move(value));
    if (given == ValueKind::kBool || (value.literal && (value.sql == "0" || value.sql == "-1"))) return value;
    Ex e{"jet_yesno(" + value.sql + ")"};
    e.numeric = true;
    e.type = target_type;
    return e;
  }
  // A plain number still goes through jet_money, because it may have more than four decimals; a
  // Currency value has been held to them already.
  if (target == ValueKind::kCurrency && given == ValueKind::kCurrency) return value;
  // Dates are kept as numbers, so a number passes as it is. What remains is text or a value of
  // unknown type, which jet_datetime has to read.
  if (target == ValueKind::kDate && (value.numeric || given == ValueKind::kDate || given == ValueKind::kNumber ||
                                     given == ValueKind::kCurrency || given == ValueKind::kBool))
    return value;
  Ex e{(target == ValueKind::kCurrency ? "jet_money(" : "jet_datetime(") + value.sql + ")"};
  e.numeric = true;
  e.type = target_type;
  return e;
}

// The types of the fields an INSERT writes: those named, or all the table's in order.
std::vector<JetSchema::Column> Translator::target_columns(const std::string& table,
                                                          const std::vector<IndexedName>& names) {
  // An empty result makes insert write the values without conversion. A named field that the
  // schema does not know gets an empty type, which has the same effect for that field.
  if (!schema_) return {};
  if (names.empty()) return table_columns(table);
  std::vector<JetSchema::Column> out;
  for (const IndexedName& n : names) out.push_back({n.raw, column_type(table, n.raw)});
  return out;
}

// ---------------------------------------------------------------------------
// Names of the fields.

// One field of the list (e; none for a bare `*`, which stands for every
// column of every table in scope, in order), under its alias when given.
void Translator::list_field(const Ex* e, const std::string& alias) {
  // Once one part of the list cannot be told, later positions cannot be matched to fields either,
  // so the flag stops all further recording.
  if (names_untold_) return;
  // sequence_select pushes this query's tables before its list is read, so back() is the level the
  // field belongs to.
  const std::vector<ScopeTable>& tables = scopes_.back();
  auto all_of = [&](const ScopeTable& t) {
    // A subquery's fields are not known here, nor what follows them.
    if (t.table.empty()) names_untold_ = true;
    else
      for (const JetSchema::Column& c : table_columns(t.table))
        listed_.push_back({std::string(t.visible()), c.name, c.type});
  };
  if (!e) {
    for (const ScopeTable& t : tables) all_of(t);
    return;
  }
  // For t.* the expression's name holds the table, which is why it is matched against the visible
  // names.
  if (e->sql.ends_with(".*")) {
    const auto t = std::find_if(tables.begin(), tables.end(),
                                [&](const ScopeTable& s) { return same_name(s.visible(), e->name); });
    if (t == tables.end()) names_untold_ = true;
    else all_of(*t);
    return;
  }
  // Without a qualifier jet_field_names leaves this entry alone, but its alias can still clash
  // with a column's name and cause that column to be renamed.
  if (!alias.empty() || !e->column) {
    listed_.push_back({{}, alias, type_of(*e)});
    return;
  }
  // An unqualified column goes to the first table in FROM order that has it; the name is recorded
  // in the table's own spelling, not the statement's.
  for (const ScopeTable& t : tables) {
    const bool named = !e->qualifier.empty() && same_name(t.visible(), e->qualifier);
    if (!e->qualifier.empty() && !named) continue;
    if (!t.table.empty()) {
      for (const JetSchema::Column& c : table_columns(t.table)) {
        if (!same_name(c.name, e->name)) continue;
        listed_.push_back({std::string(t.visible()), c.name, c.type});
        return;
      }
    }
    // The qualifier fits, but the table is a subquery or lists no such column: the field keeps the
    // spelling of the statement and has no known type.
    if (named) {
      listed_.push_back({std::string(t.visible()), e->name, {}});
      return;
    }
  }
  listed_.push_back({{}, e->name, {}});
}

// Jet calls a column table.column when another field of the query has its
// name and comes from elsewhere; other fields keep the names SQLite gives.
std::vector<std::string> Translator::jet_field_names() const {
  if (names_untold_) return {};
  // For SELECT a.id, b.id, a.n the result is "a.id", "b.id" and "". The same column listed twice
  // has one qualifier and is not renamed.
  std::vector<std::string> names(listed_.size());
  bool renamed = false;
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    const ListedField& f = listed_[i];
    if (f.qualifier.empty()) continue;
    for (std::size_t j = 0; j < listed_.size(); ++j) {
      const ListedField& other = listed_[j];
      if (j == i || !same_name(other.name, f.name) || same_name(other.qualifier, f.qualifier)) continue;
      names[i] = f.qualifier + "." + f.name;
      renamed = true;
      break;
    }
  }
  if (!renamed) names.clear();
  return names;
}

// ---------------------------------------------------------------------------
// Clauses.

std::size_t Translator::matching_paren(std::size_t open) const {
  // Counts operator tokens, so a parenthesis inside a text literal does not matter. Without a
  // match the result is the end token's index, which callers can step to without leaving the
  // tokens.
  int depth = 0;
  for (std::size_t k = open; k < t_.size(); ++k) {
    if (t_[k].kind != Tk::kOp) continue;
    if (t_[k].text == "(") ++depth;
    else if (t_[k].text == ")" && --depth == 0) return k;
  }
  return t_.size() - 1;
}

// SELECT's predicates: ALL, DISTINCT, DISTINCTROW, TOP n [PERCENT].
void Translator::select_predicates(Out& o, std::string& top, bool& percent) {
  // The loop takes the predicates in whatever order they come; TOP writes nothing here, as its
  // number waits for sequence_limit.
  for (;;) {
    if (accept_kw("DISTINCT") || accept_kw("DISTINCTROW")) {
      o.add("DISTINCT");
    } else if (accept_kw("ALL")) {
      o.add("ALL");
    } else if (accept_kw("TOP")) {
      if (!top.empty()) fail("TOP given twice");
      if (cur().kind != Tk::kNumber) fail("a number expected after TOP" + near());
      top = cur().text;
      next();
      percent = accept_kw("PERCENT");
      const bool whole = std::all_of(top.begin(), top.end(), digit);
      if (!percent && !whole) fail("TOP needs a whole number: " + top);
      // Written as a negated <= so that a value that is not a number is refused too. A fraction
      // such as TOP 2.5 is accepted with PERCENT and refused without it.
      if (percent && !(plat::c_strtod(top.c_str(), nullptr) <= 100.0)) fail("TOP " + top + " PERCENT is more than 100");
    } else {
      return;
    }
  }
}

// The tables of the FROM clause of the query whose SELECT list starts at
// token k, read ahead of the list (whose columns they name); none when the
// query has no FROM. Read over the tokens without translating them.
std::vector<ScopeTable> Translator::scan_from(std::size_t k) const {
  std::vector<ScopeTable> tables;
  // Past an unbalanced '(' the text ends: every look stays at the end token.
  const std::size_t last = t_.size() - 1;
  // Clamps the index, so looking past the end yields the end token instead of reading outside the
  // vector.
  auto tok = [&](std::size_t i) -> const Token& { return t_[std::min(i, last)]; };
  auto word = [&](std::size_t i, std::string_view w) {
    return tok(i).kind == Tk::kWord && same_ascii_nocase(tok(i).text, w);
  };
  auto op = [&](std::size_t i, std::string_view o) { return tok(i).kind == Tk::kOp && tok(i).text == o; };
  auto name_at = [&](std::size_t i) {
    return tok(i).kind == Tk::kName || (tok(i).kind == Tk::kWord && !reserved(tok(i).text));
  };
  auto end_at = [&](std::size_t i) { return i >= last || op(i, ";"); };
  // Finds this query's own FROM: parentheses are jumped over, so a FROM inside a subquery of the
  // list is not taken. A ')' or UNION first means the query has none.
  for (; !end_at(k); ++k) {
    if (op(k, ")") || word(k, "UNION")) return tables;
    if (op(k, "(")) k = matching_paren(k);
    else if (word(k, "FROM")) break;
  }
  if (end_at(k)) return tables;
  // depth counts the parentheses that group joins; table_next tells whether a name met now is a
  // table. FROM (a INNER JOIN b AS x ON a.id = x.id) LEFT JOIN c yields a, b under the alias x,
  // and c.
  int depth = 0;
  bool table_next = true;
  for (++k; !end_at(k);) {
    if (op(k, "(")) {
      // A subquery enters the scope with its alias and an empty table name, which type_of and
      // list_field read as "fields not known".
      if (table_next && word(k + 1, "SELECT")) {
        ScopeTable sub;
        k = matching_paren(k) + 1;
        if (word(k, "AS")) ++k;
        if (name_at(k)) sub.alias = tok(k++).text;
        tables.push_back(std::move(sub));
        table_next = false;
      } else if (table_next) {
        ++depth, ++k;
      } else {
        // A parenthesis where no table is due belongs to a condition or the like, and is skipped
        // whole so its names are not taken for tables.
        k = matching_paren(k) + 1;
      }
      continue;
    }
    if (op(k, ")")) {
      // At depth 0 this ')' closes the subquery being scanned, not a group of joins.
      if (depth-- == 0) break;
      ++k;
      continue;
    }
    if (depth == 0 && (word(k, "WHERE") || word(k, "GROUP") || word(k, "HAVING") || word(k, "ORDER") ||
                       word(k, "UNION") || word(k, "WITH")))
      break;
    if (op(k, ",") || word(k, "JOIN")) table_next = true;
    else if (word(k, "ON")) table_next = false;
    else if (table_next && name_at(k)) {
      ScopeTable table{tok(k).text, {}};
      ++k;
      // The table lives in another database, so its columns cannot be asked of this schema; the
      // scan ends with the tables found before it.
      if (word(k, "IN")) return tables;
      if (word(k, "AS")) ++k;
      if (name_at(k)) table.alias = tok(k++).text;
      tables.push_back(std::move(table));
      table_next = false;
      continue;
    }
    ++k;
  }
  return tables;
}

// What a run of clauses keeps while it is read.
struct Translator::Sequence {
  Out o;
  // Where the latest SELECT begins in the output; sequence_limit copies from here to count the
  // rows of TOP ... PERCENT.
  std::size_t member_start = 0;
  // The number of a TOP not yet written out; empty when there is none.
  std::string top;
  // member_next is true at the start of the run and right after UNION, the places where a
  // parenthesised SELECT can be a member.
  bool percent = false, in_select = false, seen_from = false, compound = false, member_next = true;
  // The outermost query's first SELECT list reports its fields' types, and
  // where they are needed, what each field is (list_field).
  bool listing = false, listing_fields = false;
  // In a SELECT list and after ORDER BY and GROUP BY a condition is a value.
  bool values = false;
  // Height of scopes_ on entry; the run cuts the stack back to it when it ends.
  std::size_t scopes_at = 0;
  // With parts at 1 and only filled, the run was a single expression, which sequence then hands to
  // its caller.
  int parts = 0;
  Ex only;
};

// A run of clauses up to ')' or the end: keywords, names and expressions, with
// each SELECT's TOP moved to a LIMIT at the end of its query.
std::string Translator::sequence(bool statement, Ex* single) {
  Sequence q;
  q.scopes_at = scopes_.size();
  for (;;) {
    const Token& t = cur();
    if (t.kind == Tk::kEnd || is_op(")") || is_op(";")) break;
    // The flag holds for one token, so it is read and cleared before the token is handled.
    const bool member_here = q.member_next;
    q.member_next = false;
    ++q.parts;
    if (is_kw("SELECT")) {
      sequence_select(q, statement);
      continue;
    }
    if (is_kw("UNION")) {
      sequence_union(q);
      continue;
    }
    // (SELECT ...) UNION (SELECT ...): SQLite takes no parentheses around members.
    if (is_op("(") && is_kw("SELECT", 1) && member_here &&
        (q.compound || is_kw("UNION", matching_paren(p_) - p_ + 1))) {
      // As a derived table the member may keep its own TOP or ORDER BY, which SQLite otherwise
      // takes only after the last member.
      q.o.add("SELECT * FROM " + group().sql);
      continue;
    }
    // INTO counts here only between the SELECT list and FROM.
    if (is_kw("INTO") && q.in_select && !q.seen_from) {
      sequence_into(q, statement);
      continue;
    }
    // SQLite has no counterpart for this clause, so its three words are read and nothing is
    // written.
    if (is_kw("WITH") && is_kw("OWNERACCESS", 1) && is_kw("OPTION", 2)) {
      next(), next(), next();
      continue;
    }
    if (is_kw("FROM")) {
      q.seen_from = true;
      // The SELECT list ends at FROM; expressions after it must not add to the field types or
      // names.
      q.listing = q.listing_fields = false;
    }
    if (is_kw("FROM") || is_kw("WHERE") || is_kw("HAVING")) q.values = false;
    else if (is_kw("BY")) q.values = true;
    if (accept_op(",")) {
      q.o.add(",");
      continue;
    }
    // A multiplication sign is consumed inside expr, so a '*' met here stands for all columns.
    if (accept_op("*")) {
      q.o.add("*");
      if (q.listing) field_types_.push_back("*");
      if (q.listing_fields) list_field(nullptr, {});
      continue;
    }
    if (starts_expression()) {
      sequence_expression(q);
      continue;
    }
    // A keyword ends the claim of the last expression to be the whole run.
    q.only.sql.clear();
    if (t.kind == Tk::kWord && reserved(t.text)) {
      sequence_keyword(q, t);
      continue;
    }
    fail("unexpected" + near());
  }
  // Takes this run's tables out of view, so that names after a subquery are looked up in the outer
  // query again.
  scopes_.resize(q.scopes_at);
  if (single && q.parts == 1 && !q.only.sql.empty()) *single = q.only;
  // Last of all, because LIMIT must follow ORDER BY: SELECT TOP 5 ... ORDER BY a ends in ORDER BY
  // a LIMIT 5.
  if (!q.top.empty()) sequence_limit(q);
  return q.o.s;
}

// SELECT with its predicates; the tables of its FROM in scope.
void Translator::sequence_select(Sequence& q, bool statement) {
  q.member_start = q.o.s.size();
  q.in_select = true;
  q.seen_from = false;
  q.values = true;
  q.o.add("SELECT");
  next();
  select_predicates(q.o, q.top, q.percent);
  // A LIMIT at the end of a SQLite compound holds for all its members together, so it cannot
  // express a TOP of one of them. sequence_union refuses the opposite order, a TOP before the
  // UNION.
  if (!q.top.empty() && q.compound) unsupported("TOP in one member of a UNION");
  // Drops the tables of the previous UNION member before this one's are pushed.
  scopes_.resize(q.scopes_at);
  // The predicates have been read, so p_ stands on the list's first token, where scan_from has to
  // start.
  scopes_.push_back(scan_from(p_));
  q.listing = statement && !fields_listed_;
  // Fields are recorded when several tables could give clashing names, or when insert has asked
  // for their types through types_listed_.
  q.listing_fields = q.listing && (scopes_.back().size() > 1 || types_listed_);
  fields_listed_ = fields_listed_ || statement;
}

void Translator::sequence_union(Sequence& q) {
  if (!q.top.empty()) unsupported("TOP in one member of a UNION");
  q.compound = true;
  q.in_select = false;
  q.listing = q.listing_fields = false;
  q.o.add("UNION");
  next();
  if (accept_kw("ALL")) q.o.add("ALL");
  q.member_next = true;
}

void Translator::sequence_into(Sequence& q, bool statement) {
  // The name is kept in into_ and run wraps the finished query in CREATE TABLE ... AS, which works
  // for one outermost SELECT and one name.
  if (!statement || q.compound || !into_.empty()) fail("INTO is allowed only in the outermost SELECT");
  next();
  into_ = quote_name(name_raw("a table name"));
  if (is_kw("IN")) unsupported("INTO a table in another database (IN)");
  q.listing = q.listing_fields = false;
}

// An expression; in the listed SELECT list its type, alias and field noted.
void Translator::sequence_expression(Sequence& q) {
  Ex e = expr();
  if (q.values) e = jet_value(std::move(e));
  q.o.add(e.sql);
  if (q.listing) {
    const bool star = e.sql.ends_with(".*");
    // Each listed field adds one entry, so the types stay in step with the fields. A plain column
    // adds "", since SQLite reports its declared type itself.
    field_types_.push_back(star ? "*" : e.column ? std::string() : type_of(e));
    // Jet takes a reserved word for an alias too.
    std::string alias;
    if (accept_kw("AS")) {
      if (cur().kind != Tk::kName && cur().kind != Tk::kWord) fail("a field name expected" + near());
      alias = cur().text;
      q.o.add("AS " + quote_name(alias));
      next();
    }
    if (q.listing_fields) list_field(&e, alias);
  }
  // Moved last, after list_field has read the expression.
  q.only = std::move(e);
}

// A reserved word passed on, unless it is one of what SQLite has no match for.
void Translator::sequence_keyword(Sequence& q, const Token& t) {
  if (is_kw("TRANSFORM") || is_kw("PIVOT")) unsupported("a crosstab query (TRANSFORM ... PIVOT)");
  if (is_kw("PARAMETERS") || is_kw("PROCEDURE")) unsupported(upper_ascii(t.text));
  if (is_kw("XOR") || is_kw("EQV") || is_kw("IMP")) unsupported("the operator " + upper_ascii(t.text));
  // The word is copied before next() moves the cursor off the token.
  q.o.add(is_kw("DISTINCTROW") ? "DISTINCT" : upper_ascii(t.text));
  next();
}

// The last SELECT's TOP as a LIMIT on its query.
void Translator::sequence_limit(Sequence& q) {
  if (!q.percent) {
    q.o.add("LIMIT " + q.top);
    return;
  }
  // Rounded up, as Jet counts a part of a row as a row.
  std::string query = q.o.s.substr(q.member_start);
  // Output pieces are set apart by blanks, so the copied query can begin with one.
  query.erase(0, query.find_first_not_of(' '));
  // Integer part plus 1 when something is left over: 7 rows at 25 percent give 1.75, hence 1 + 1 =
  // 2, while 10 rows at 50 give 5.0 and stay 5. Dividing by 100.0 keeps the fraction. The query
  // now stands twice in the statement, so its parameters need fixed numbers; run sets
  // number_params_ for that.
  q.o.add("LIMIT (SELECT CAST(jet_n AS INTEGER) + (jet_n > CAST(jet_n AS INTEGER)) FROM (SELECT count(*) * " + q.top +
          " / 100.0 AS jet_n FROM (" + query + ")))");
}

// Tables joined by commas and INNER / LEFT / RIGHT JOIN ... ON, nested in
// parentheses as Jet writes them.
void Translator::join_list(Joined& j) {
  // Fills one flat list of tables and one of ON conditions whatever the nesting. The kind of an
  // outer join is not kept, just the fact, which is enough for update to refuse it.
  table_ref(j);
  for (;;) {
    if (accept_op(",")) {
      table_ref(j);
      continue;
    }
    if (is_kw("INNER") && is_kw("JOIN", 1)) {
      next(), next();
    } else if (is_kw("LEFT") || is_kw("RIGHT")) {
      next();
      accept_kw("OUTER");
      expect_kw("JOIN");
      j.outer = true;
    } else if (!accept_kw("JOIN")) {
      return;
    }
    table_ref(j);
    expect_kw("ON");
    j.conditions.push_back(expr());
  }
}

void Translator::table_ref(Joined& j) {
  // A parenthesis leads to join_list and from there back here, so the nesting is tracked in
  // depth_.
  const Nested nested(depth_);
  if (accept_op("(")) {
    join_list(j);
    expect_op(")");
    return;
  }
  TableRef r;
  r.table_raw = name_raw("a table name");
  r.table = quote_name(r.table_raw);
  if (is_kw("IN")) unsupported("a table in another database (IN)");
  // The alias may follow the table directly, without AS.
  if (accept_kw("AS") || is_name()) {
    r.alias_raw = name_raw("an alias");
    r.alias = quote_name(r.alias_raw);
  }
  j.refs.push_back(std::move(r));
}

// The values of an INSERT are written as the fields' types store them: a
// query's rows pass through a WITH of their own to be rounded to Currency or
// read as dates.
std::string Translator::insert() {
  next();
  expect_kw("INTO");
  const std::string table = name_raw("a table name");
  std::string s = "INSERT INTO " + quote_name(table);
  if (is_kw("IN")) unsupported("INSERT INTO a table in another database (IN)");
  std::vector<IndexedName> names;
  // INSERT INTO t (SELECT ...) has no field list; there the parenthesis opens the query.
  if (is_op("(") && !is_kw("SELECT", 1)) {
    names = name_list(false);
    s += " (" + join_names(names) + ")";
  }
  const std::vector<JetSchema::Column> targets = target_columns(table, names);
  if (accept_kw("VALUES")) {
    expect_op("(");
    std::string values;
    std::size_t i = 0;
    do {
      Ex v = jet_value(expr());
      // Values beyond the known targets are written unconverted, which is also what happens to all
      // of them without a schema.
      if (i < targets.size()) v = stored_value(std::move(v), targets[i].type);
      values += (i++ ? ", " : "") + v.sql;
    } while (accept_op(","));
    expect_op(")");
    return s + " VALUES (" + values + ")";
  }
  auto kind_of = [&](std::size_t i) { return value_kind(targets[i].type); };
  bool money = false, dates = false, bools = false;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    money = money || kind_of(i) == ValueKind::kCurrency;
    dates = dates || kind_of(i) == ValueKind::kDate;
    bools = bools || kind_of(i) == ValueKind::kBool;
  }
  // With no Currency, Date or Yes/No target nothing needs converting, and the query can follow
  // directly.
  if (!money && !dates && !bools) return s + " " + sequence(true);
  // A date field takes a field of the query as it is when that is a date or a
  // number, a Yes/No field when that is a Yes/No value.
  types_listed_ = dates || bools;
  // types_listed_ had to be set first: sequence_select reads it to decide whether to record the
  // fields.
  const std::string query = sequence(true);
  std::string columns, values, listed;
  bool changed = false;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string column = "jet_" + std::to_string(i + 1);
    // Stands for the query's field i, known in the outer SELECT as jet_1, jet_2 and so on.
    Ex v{column};
    v.column = true;
    // Without a recorded type the field counts as unknown, and stored_value adds the conversion.
    if ((kind_of(i) == ValueKind::kDate || kind_of(i) == ValueKind::kBool) && !names_untold_ && i < listed_.size())
      v.type = listed_[i].type;
    const std::string value = stored_value(v, targets[i].type).sql;
    changed = changed || value != column;
    columns += (i ? ", " : "") + column;
    values += (i ? ", " : "") + value;
    listed += (i ? ", " : "") + quote_name(targets[i].name);
  }
  // Each field passes as it is, so the WITH would do nothing.
  if (!changed) return s + " " + query;
  if (names.empty()) s += " (" + listed + ")";
  // For a Date and a Currency target d and c, fed by a date column and a number, this gives WITH
  // jet_rows (jet_1, jet_2) AS (query) INSERT INTO "t" ("d", "c") SELECT jet_1, jet_money(jet_2)
  // FROM jet_rows. The query must return as many fields as there are targets.
  return "WITH jet_rows (" + columns + ") AS (" + query + ") " + s + " SELECT " + values + " FROM jet_rows";
}

// UPDATE over joined tables becomes SQLite's UPDATE ... FROM: the table whose
// fields SET names is the target, the others and the join conditions follow.
std::string Translator::update() {
  next();
  accept_kw("DISTINCTROW");
  Joined j;
  join_list(j);
  expect_kw("SET");
  // Puts the tables in view for the SET values and the WHERE; it has to stay until stored_value
  // has looked up the types of the values below.
  std::vector<ScopeTable>& scope = scopes_.emplace_back();
  for (const TableRef& r : j.refs) scope.push_back({r.table_raw, r.alias_raw});
  struct Assignment {
    std::string qualifier, column;
    Ex value;
  };
  std::vector<Assignment> sets;
  do {
    Assignment a;
    // The first name is taken for the field until a '.' or '!' shows that it was the table.
    a.column = name_raw("a field name");
    if (accept_op(".") || accept_op("!")) {
      a.qualifier = std::move(a.column);
      a.column = name_raw("a field name");
    }
    expect_op("=");
    a.value = jet_value(expr());
    sets.push_back(std::move(a));
  } while (accept_op(","));
  std::optional<Ex> where;
  if (accept_kw("WHERE")) where = expr();

  // When no SET name is qualified, the first table listed is the target.
  std::size_t target = 0;
  bool chosen = false;
  for (const Assignment& a : sets) {
    if (a.qualifier.empty()) continue;
    std::size_t k = 0;
    while (k < j.refs.size() && !same_name(j.refs[k].visible_name(), a.qualifier)) ++k;
    if (k == j.refs.size()) fail("SET names a table that UPDATE does not: " + a.qualifier);
    if (chosen && k != target) unsupported("an UPDATE that changes fields of more than one table");
    target = k;
    chosen = true;
  }
  // The join conditions move into WHERE below, which keeps matched rows alone; an outer join would
  // lose its unmatched ones.
  if (j.outer) unsupported("UPDATE over a LEFT or RIGHT JOIN");

  std::string s = "UPDATE " + j.refs[target].sql() + " SET ";
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::string type = schema_ ? column_type(j.refs[target].table_raw, sets[i].column) : std::string();
    // SQLite takes bare column names in SET, so the qualifier is dropped once it has chosen the
    // target.
    s += (i ? ", " : "") + quote_name(sets[i].column) + " = " + stored_value(sets[i].value, type).sql;
  }
  scopes_.pop_back();
  std::vector<Ex> conditions = j.conditions;
  if (where) conditions.push_back(*where);
  if (j.refs.size() > 1) {
    std::string from;
    for (std::size_t k = 0; k < j.refs.size(); ++k)
      if (k != target) from += (from.empty() ? "" : ", ") + j.refs[k].sql();
    s += " FROM " + from;
  }
  // With several conditions each is wrapped before the ANDs join them, or a OR b beside c would
  // read as a OR (b AND c).
  for (std::size_t i = 0; i < conditions.size(); ++i)
    s += (i ? " AND " : " WHERE ") + (conditions.size() > 1 ? wrap(conditions[i], kNot) : conditions[i].sql);
  return s;
}

// DELETE [*| t.*] FROM ...: over several tables, the rows of t found by the same
// FROM and WHERE.
std::string Translator::remove() {
  next();
  accept_kw("DISTINCTROW");
  std::string qualifier;
  // Reads what stands between DELETE and FROM for its table name alone; naming fields, as in t.a,
  // still deletes whole records.
  while (!is_kw("FROM")) {
    if (accept_op("*") || accept_op(",")) continue;
    const std::string first = name_raw("FROM");
    if (accept_op(".") || accept_op("!")) {
      if (!accept_op("*")) name_raw("a field name");
      if (!qualifier.empty() && !same_name(qualifier, first)) unsupported("DELETE from more than one table");
      qualifier = first;
    }
  }
  // The FROM clause is read once to count and name its tables, then the cursor goes back here so
  // that sequence can write it out.
  const std::size_t from = p_;
  next();
  Joined j;
  join_list(j);
  p_ = from;
  if (j.refs.size() == 1) return "DELETE " + sequence(true);
  if (qualifier.empty()) fail("DELETE over several tables must name the table whose records it deletes (DELETE t.* FROM ...)");
  std::size_t k = 0;
  while (k < j.refs.size() && !same_name(j.refs[k].visible_name(), qualifier)) ++k;
  if (k == j.refs.size()) fail("DELETE names a table that FROM does not: " + qualifier);
  // DELETE takes the real table name, while the inner SELECT uses the name visible in FROM, which
  // may be an alias. IN also makes a row that the join finds several times count once.
  return "DELETE FROM " + j.refs[k].table + " WHERE rowid IN (SELECT " + quote_name(qualifier) + ".rowid " +
         sequence(true) + ")";
}

// ---------------------------------------------------------------------------
// Data definition.

std::vector<IndexedName> Translator::name_list(bool with_order) {
  // Keeps each name twice: raw for comparing and for the caller, sql quoted for output. At least
  // one name is required.
  expect_op("(");
  std::vector<IndexedName> names;
  do {
    IndexedName n;
    n.raw = name_raw("a field name");
    n.sql = quote_name(n.raw);
    if (with_order && (is_kw("ASC") || is_kw("DESC"))) {
      n.sql += " " + upper_ascii(cur().text);
      next();
    }
    names.push_back(std::move(n));
  } while (accept_op(","));
  expect_op(")");
  return names;
}

// REFERENCES table [(fields)] [ON DELETE ...] [ON UPDATE ...]; with a key,
// what it says goes there too.
std::string Translator::references(JetConstraintChange* key) {
  expect_kw("REFERENCES");
  const std::string table = name_raw("a table name");
  std::string s = "REFERENCES " + quote_name(table);
  if (key) key->related_table = table;
  if (is_op("(")) {
    const std::vector<IndexedName> names = name_list(false);
    s += " (" + join_names(names) + ")";
    if (key)
      for (const IndexedName& n : names) key->related_columns.push_back(n.raw);
  }
  while (accept_kw("ON")) {
    if (!is_kw("UPDATE") && !is_kw("DELETE")) fail("UPDATE or DELETE expected" + near());
    std::string* rule = nullptr;
    // Chosen while the cursor is still on DELETE or UPDATE; without a key there is nothing to fill
    // and the text alone is built.
    if (key) rule = is_kw("DELETE") ? &key->on_delete : &key->on_update;
    s += " ON " + upper_ascii(cur().text);
    next();
    std::string action;
    if (accept_kw("CASCADE")) action = "CASCADE";
    else if (accept_kw("SET") && accept_kw("NULL")) action = "SET NULL";
    else if (accept_kw("NO") && accept_kw("ACTION")) action = "NO ACTION";
    else fail("CASCADE, SET NULL or NO ACTION expected" + near());
    s += " " + action;
    // NO ACTION is stored as "", the form JetConstraintChange uses for it.
    if (rule) *rule = action == "NO ACTION" ? std::string() : action;
  }
  return s;
}

Column Translator::column_def() {
  Column c;
  c.raw = name_raw("a field name");
  c.name = quote_name(c.raw);
  if (cur().kind != Tk::kWord) fail("a field type expected for " + c.raw + near());
  const JetType* type = find_type(cur().text);
  if (type == nullptr) fail("unknown field type '" + cur().text + "'");
  c.cls = type->cls;
  // The type stays as the statement spells it, since value_kind later recognises the field by this
  // first word of its declared type.
  c.type = cur().text + (type->needs_text_word ? " TEXT" : "");
  next();
  std::vector<std::string> args;
  if (accept_op("(")) {
    do {
      if (cur().kind != Tk::kNumber) fail("a size expected" + near());
      args.push_back(cur().text);
      next();
    } while (accept_op(","));
    expect_op(")");
    std::string joined;
    for (const std::string& a : args) joined += (joined.empty() ? "" : ",") + a;
    c.type += "(" + joined + ")";
  }
  // Through the provider's ANSI-92 dialect a TEXT without a size is a long text.
  if (c.cls == TypeClass::kText && args.empty() && upper_ascii(c.type) == "TEXT") c.cls = TypeClass::kMemo;
  if (c.cls == TypeClass::kText) {
    const bool whole = args.size() <= 1 && (args.empty() || std::all_of(args[0].begin(), args[0].end(), digit));
    // At most three digits reach stoi, so it cannot overflow. 50 gives 50; 300 is converted and
    // refused by the range; 1000 becomes 0 and is refused as well.
    c.text_size = args.empty() ? 255 : whole && args[0].size() <= 3 ? std::stoi(args[0]) : 0;
    if (!whole || c.text_size < 1 || c.text_size > 255) fail("the size of text field " + c.raw + " must be 1 to 255");
  }
  if (c.cls == TypeClass::kCounter && !args.empty() && !(args.size() == 2 && args[0] == "1" && args[1] == "1"))
    unsupported("a COUNTER with a seed or step other than (1, 1)");
  // The options may come in any order; the first token that is none of them ends the field.
  for (;;) {
    std::string name;
    // The prefix ends in a blank so that it can be put straight before the constraint's text, and
    // an empty one leaves no trace.
    if (accept_kw("CONSTRAINT")) name = "CONSTRAINT " + quote_name(name_raw("a constraint name")) + " ";
    if (is_kw("NOT") && is_kw("NULL", 1)) {
      next(), next();
      c.not_null = true;
    } else if (accept_kw("NULL")) {
    } else if (accept_kw("PRIMARY")) {
      expect_kw("KEY");
      c.pk = true;
      c.pk_name = name;
    } else if (accept_kw("UNIQUE")) {
      c.unique = true;
      c.unique_name = name;
    } else if (accept_kw("DEFAULT")) {
      const Ex d = jet_value(expr());
      // SQLite accepts a literal after DEFAULT as it is but wants any other expression in
      // parentheses.
      c.default_sql = d.literal ? d.sql : "(" + d.sql + ")";
    } else if (is_kw("REFERENCES")) {
      c.extra.push_back(name + references());
    } else if (accept_kw("CHECK")) {
      c.extra.push_back(name + "CHECK " + group().sql);
    } else if (is_kw("WITH") && (is_kw("COMPRESSION", 1) || is_kw("COMP", 1))) {
      next(), next();  // Unicode compression: nothing to do in UTF-8
    } else {
      if (!name.empty()) fail("a constraint expected after CONSTRAINT" + near());
      return c;
    }
  }
}

std::string Translator::column_sql(const Column& c) const {
  // SQLite ties a column to the rowid when it is declared INTEGER PRIMARY KEY, and AUTOINCREMENT
  // needs exactly that, so the Jet type name and the field's other options are not written.
  if (c.cls == TypeClass::kCounter) return c.name + " INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string s = c.name + " " + c.type;
  if (c.not_null) s += " NOT NULL";
  if (c.pk) s += " " + c.pk_name + "PRIMARY KEY";
  if (c.unique) s += " " + c.unique_name + "UNIQUE";
  if (!c.default_sql.empty()) s += " DEFAULT " + c.default_sql;
  else if (c.cls == TypeClass::kBit) s += " DEFAULT 0";  // a Jet Yes/No field is never Null
  // The raw name is passed because jet_text_clauses does its own quoting; the size is set by
  // column_def for sized text.
  if (c.cls == TypeClass::kText || c.cls == TypeClass::kMemo) s += jet_text_clauses(c.raw, c.text_size);
  for (const std::string& e : c.extra) s += " " + e;
  return s;
}

TableConstraint Translator::table_constraint() {
  // Keys keep their columns apart, so that create_table can check them; CHECK and the REFERENCES
  // part are kept as finished text in tail.
  TableConstraint tc;
  if (accept_kw("CONSTRAINT")) tc.name = "CONSTRAINT " + quote_name(name_raw("a constraint name")) + " ";
  if (accept_kw("PRIMARY")) {
    expect_kw("KEY");
    tc.kind = TableConstraint::kPrimary;
    tc.columns = name_list(true);
  } else if (accept_kw("UNIQUE")) {
    tc.kind = TableConstraint::kUnique;
    tc.columns = name_list(true);
  } else if (accept_kw("FOREIGN")) {
    expect_kw("KEY");
    tc.kind = TableConstraint::kForeign;
    tc.columns = name_list(false);
    tc.tail = references();
  } else if (accept_kw("CHECK")) {
    tc.kind = TableConstraint::kCheck;
    tc.tail = "CHECK " + group().sql;
  } else {
    fail("PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK expected" + near());
  }
  return tc;
}

std::string Translator::create_table() {
  next();
  const std::string table = quote_name(name_raw("a table name"));
  expect_op("(");
  std::vector<Column> columns;
  std::vector<TableConstraint> constraints;
  do {
    // A field's definition begins with its name, so one of these words in its place starts a table
    // constraint.
    if (is_kw("CONSTRAINT") || is_kw("PRIMARY") || is_kw("UNIQUE") || is_kw("FOREIGN") || is_kw("CHECK"))
      constraints.push_back(table_constraint());
    else
      columns.push_back(column_def());
  } while (accept_op(","));
  expect_op(")");

  // The pointer leads into columns, which no longer grows at this point; adding a field later
  // would invalidate it and counter.
  auto find_column = [&](std::string_view raw) -> Column* {
    for (Column& c : columns)
      if (same_name(c.raw, raw)) return &c;
    return nullptr;
  };
  Column* counter = nullptr;
  int keys = 0;
  for (Column& c : columns) {
    if (c.cls == TypeClass::kCounter) {
      if (counter != nullptr) fail("a table may have only one COUNTER field");
      counter = &c;
    }
    if (c.pk) ++keys;
  }
  // Remembers the table-level key, which may have to be erased below.
  auto key = constraints.end();
  for (auto it = constraints.begin(); it != constraints.end(); ++it) {
    if (it->kind != TableConstraint::kPrimary) continue;
    ++keys;
    key = it;
    for (const IndexedName& n : it->columns) {
      Column* c = find_column(n.raw);
      if (c == nullptr) fail("PRIMARY KEY names an unknown field: " + n.raw);
      // SQLite lets Nulls into a primary key that is not the rowid, so NOT NULL is written out for
      // the key's fields.
      c->not_null = true;
    }
  }
  // Counts keys declared on a field and keys declared as table constraints together.
  if (keys > 1) fail("a table may have only one primary key");
  if (counter != nullptr) {
    // The counter becomes SQLite's rowid; it must then be the whole key.
    const bool key_is_counter = key != constraints.end() && key->columns.size() == 1 &&
                                same_name(key->columns[0].raw, counter->raw);
    // column_sql already writes PRIMARY KEY for the counter, and SQLite refuses a second one in
    // the same table. A counter in a table without a key becomes its key by the same text.
    if (key_is_counter) constraints.erase(key);
    else if (keys > 0 && !counter->pk) unsupported("a COUNTER field beside another primary key (as yet)");
  }
  for (Column& c : columns)
    if (c.pk) c.not_null = true;

  std::string s = "CREATE TABLE " + table + " (";
  // Fields first, then constraints, whatever order the statement mixed them in, because SQLite
  // does not take a column after a table constraint.
  for (std::size_t i = 0; i < columns.size(); ++i) s += (i ? ", " : "") + column_sql(columns[i]);
  for (const TableConstraint& tc : constraints) {
    s += ", " + tc.name;
    switch (tc.kind) {
      case TableConstraint::kPrimary: s += "PRIMARY KEY (" + join_names(tc.columns) + ")"; break;
      case TableConstraint::kUnique: s += "UNIQUE (" + join_names(tc.columns) + ")"; break;
      case TableConstraint::kForeign: s += "FOREIGN KEY (" + join_names(tc.columns) + ") " + tc.tail; break;
      case TableConstraint::kCheck: s += tc.tail; break;
    }
  }
  return s + ")";
}

std::string Translator::create_index(bool unique) {
  next();
  const std::string index = name_raw("an index name");
  expect_kw("ON");
  const std::string raw_table = name_raw("a table name");
  // Built from the raw names and quoted as a whole, so the dot is part of one name and does not
  // separate a schema.
  const std::string name = quote_name(jet_index_name(raw_table, index));
  const std::string table = quote_name(raw_table);
  const std::string columns = join_names(name_list(true));
  if (accept_kw("WITH")) {
    do {
      if (is_kw("IGNORE") && is_kw("NULL", 1)) next(), next();  // SQLite's indexes already admit many Nulls
      else if (is_kw("PRIMARY")) unsupported("CREATE INDEX ... WITH PRIMARY (as yet)");
      else if (is_kw("DISALLOW")) unsupported("CREATE INDEX ... WITH DISALLOW NULL (as yet)");
      else fail("PRIMARY, DISALLOW NULL or IGNORE NULL expected" + near());
    } while (is_kw("IGNORE") || is_kw("PRIMARY") || is_kw("DISALLOW"));
  }
  return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + name + " ON " + table + " (" + columns + ")";
}

std::string Translator::create() {
  next();
  const bool unique = accept_kw("UNIQUE");
  if (is_kw("INDEX")) return create_index(unique);
  if (unique) fail("INDEX expected after CREATE UNIQUE" + near());
  if (is_kw("TABLE")) return create_table();
  if (accept_kw("VIEW")) {
    std::string s = "CREATE VIEW " + quote_name(name_raw("a view name"));
    if (is_op("(")) s += " (" + join_names(name_list(false)) + ")";
    expect_kw("AS");
    if (!is_kw("SELECT")) fail("SELECT expected" + near());
    // Passing false makes an INTO inside the view fail and keeps its fields out of the statement's
    // own field list. run hands view_query_ on as the definition's query.
    view_query_ = sequence(false);
    return s + " AS " + view_query_;
  }
  if (is_kw("PROCEDURE") || is_kw("PROC")) unsupported("CREATE PROCEDURE");
  fail("TABLE, INDEX or VIEW expected after CREATE" + near());
}

// ADD CONSTRAINT name FOREIGN KEY (fields) REFERENCES ...: what the caller adds.
std::string Translator::alter_constraint(const std::string& table) {
  expect_kw("CONSTRAINT");
  // Fills constraint_ in place and returns no SQL, as the change is the caller's to make.
  JetConstraintChange& c = constraint_;
  c.table = table;
  c.name = name_raw("a constraint name");
  if (is_kw("PRIMARY") || is_kw("UNIQUE") || is_kw("CHECK"))
    unsupported("ALTER TABLE ... ADD CONSTRAINT ... " + upper_ascii(cur().text) + " (only a FOREIGN KEY is added)");
  expect_kw("FOREIGN");
  expect_kw("KEY");
  for (const IndexedName& n : name_list(false)) c.columns.push_back(n.raw);
  references(&c);
  c.kind = JetConstraintChange::kAddForeignKey;
  return {};
}

std::string Translator::alter() {
  next();
  expect_kw("TABLE");
  const std::string raw = name_raw("a table name");
  const std::string table = quote_name(raw);
  if (accept_kw("ADD")) {
    if (is_kw("CONSTRAINT")) return alter_constraint(raw);
    if (is_kw("PRIMARY") || is_kw("UNIQUE") || is_kw("FOREIGN"))
      fail("CONSTRAINT and the constraint's name expected" + near());
    accept_kw("COLUMN");
    const Column c = column_def();
    if (is_op(",")) unsupported("adding more than one field in one ALTER TABLE");
    if (c.cls == TypeClass::kCounter) unsupported("adding a COUNTER field to an existing table");
    // SQLite's ADD COLUMN takes neither of these, and a COUNTER is written as a primary key, so
    // all three are refused before any text is built.
    if (c.pk || c.unique) unsupported("adding a field with PRIMARY KEY or UNIQUE to an existing table");
    return "ALTER TABLE " + table + " ADD COLUMN " + column_sql(c);
  }
  if (accept_kw("DROP")) {
    if (accept_kw("CONSTRAINT")) {
      // As with an added foreign key, the empty SQL tells that the work is described in
      // constraint_.
      constraint_.kind = JetConstraintChange::kDrop;
      constraint_.table = raw;
      constraint_.name = name_raw("a constraint name");
      return {};
    }
    accept_kw("COLUMN");
    return "ALTER TABLE " + table + " DROP COLUMN " + quote_name(name_raw("a field name"));
  }
  if (is_kw("ALTER")) unsupported("ALTER TABLE ... ALTER COLUMN");
  fail("ADD or DROP expected" + near());
}

std::string Translator::drop() {
  next();
  if (accept_kw("TABLE")) return "DROP TABLE " + quote_name(name_raw("a table name"));
  if (accept_kw("VIEW")) return "DROP VIEW " + quote_name(name_raw("a view name"));
  if (accept_kw("INDEX")) {
    const std::string index = name_raw("an index name");
    // Without ON the name is used as given, so it has to be the full stored one, such as
    // [Orders.ix].
    if (accept_kw("ON")) return "DROP INDEX " + quote_name(jet_index_name(name_raw("a table name"), index));
    return "DROP INDEX " + quote_name(index);
  }
  if (is_kw("PROCEDURE") || is_kw("PROC")) unsupported("DROP PROCEDURE");
  fail("TABLE, INDEX or VIEW expected after DROP" + near());
}

JetTranslation Translator::run() {
  if (is_kw("PARAMETERS")) unsupported("a PARAMETERS declaration");
  // One statement: a ';' may end it, and nothing but more ';' may follow.
  for (std::size_t k = 0; k < t_.size(); ++k) {
    if (t_[k].kind != Tk::kOp || t_[k].text != ";") continue;
    for (std::size_t m = k + 1; m + 1 < t_.size(); ++m)
      if (t_[m].kind != Tk::kOp || t_[m].text != ";") fail("more than one statement");
    t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(k), t_.end() - 1);
    break;
  }
  if (cur().kind == Tk::kEnd) fail("no statement");
  // Comes before any translation, because the expressions are written from tokens that carry their
  // numbers already.
  number_parameters(t_);
  // Looks through the whole statement up front: a parameter before the TOP ... PERCENT must be
  // written in the same manner as one after it.
  for (std::size_t k = 0; k + 2 < t_.size(); ++k)
    if (t_[k].kind == Tk::kWord && same_ascii_nocase(t_[k].text, "TOP") && t_[k + 1].kind == Tk::kNumber &&
        t_[k + 2].kind == Tk::kWord && same_ascii_nocase(t_[k + 2].text, "PERCENT"))
      number_params_ = true;

  JetTranslation out;
  if (is_kw("SELECT") || is_op("(")) {
    out.sql = sequence(true);
    out.returns_rows = into_.empty();
    if (!into_.empty()) {
      // The bare query is saved before the CREATE TABLE is put around it.
      out.query = out.sql;
      out.sql = "CREATE TABLE " + into_ + " AS " + out.sql;
      out.is_ddl = true;
    }
  } else if (is_kw("INSERT")) {
    out.sql = insert();
  } else if (is_kw("UPDATE")) {
    out.sql = update();
  } else if (is_kw("DELETE")) {
    out.sql = remove();
  } else if (is_kw("CREATE")) {
    out.sql = create();
    out.query = std::move(view_query_);
    out.is_ddl = true;
  } else if (is_kw("ALTER")) {
    out.sql = alter();
    out.is_ddl = true;
  } else if (is_kw("DROP")) {
    out.sql = drop();
    out.is_ddl = true;
  } else if (is_kw("TRANSFORM")) {
    unsupported("a crosstab query (TRANSFORM ... PIVOT)");
  } else if (is_kw("PROCEDURE") || is_kw("EXECUTE") || is_kw("EXEC")) {
    unsupported("a stored procedure");
  } else if (is_kw("BEGIN") || is_kw("COMMIT") || is_kw("ROLLBACK")) {
    out.sql = upper_ascii(cur().text);
    next();
    // BEGIN must be followed by TRANSACTION or WORK; COMMIT and ROLLBACK may stand alone.
    if (!accept_kw("TRANSACTION") && !accept_kw("WORK") && out.sql == "BEGIN") fail("TRANSACTION expected" + near());
  } else {
    fail("not an SQL statement" + near());
  }
  // Each method stops at the first token it cannot use, so whatever is left over is an error here.
  if (cur().kind != Tk::kEnd) fail("unexpected" + near());
  // An INSERT or a SELECT ... INTO may have filled these lists too, but returns no rows to
  // describe.
  if (out.returns_rows) {
    out.field_types = std::move(field_types_);
    out.field_names = jet_field_names();
  }
  out.bracketed_names = std::move(bracketed_);
  out.constraint = std::move(constraint_);
  return out;
}

}  // namespace jetsql

using namespace jetsql;

namespace {

bool has_non_ascii(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A word before '(' is a function, unless it names the table whose fields the
// parentheses list.
bool is_function(const std::vector<Token>& tokens, std::size_t k) {
  // A word is not the last token, as the end token follows it, so k + 1 exists.
  if (tokens[k].kind != Tk::kWord || tokens[k + 1].kind != Tk::kOp || tokens[k + 1].text != "(") return false;
  if (k == 0 || tokens[k - 1].kind != Tk::kWord) return true;
  // After these words the parenthesis opens a field list, as in INSERT INTO t (a, b).
  for (std::string_view w : {"REFERENCES", "ON", "INTO", "TABLE", "VIEW"})
    if (same_ascii_nocase(tokens[k - 1].text, w)) return false;
  return true;
}

// Whether the name at token k is one the statement makes: an alias (after
// AS), a table or view it creates, a field it defines or adds, a constraint.
bool made_here(const std::vector<Token>& tokens, std::size_t k) {
  auto word = [&](std::size_t i, std::string_view w) {
    return i < tokens.size() && tokens[i].kind == Tk::kWord && same_ascii_nocase(tokens[i].text, w);
  };
  auto op = [&](std::size_t i, std::string_view o) {
    return i < tokens.size() && tokens[i].kind == Tk::kOp && tokens[i].text == o;
  };
  if (k == 0) return false;
  if (word(k - 1, "AS") || word(k - 1, "ADD") || word(k - 1, "CONSTRAINT") ||
      (word(k - 1, "COLUMN") && k >= 2 && word(k - 2, "ADD")))
    return true;
  if (k >= 2 && word(k - 2, "CREATE") && (word(k - 1, "TABLE") || word(k - 1, "VIEW"))) return true;
  // A field of CREATE TABLE's list: first after its '(' or a ',' at that depth.
  if (!word(0, "CREATE") || !word(1, "TABLE") || (!op(k - 1, "(") && !op(k - 1, ","))) return false;
  // Depth 1 is the field list itself. In CREATE TABLE t (a LONG REFERENCES r (x), b LONG) the
  // names a and b are at depth 1, while x is at 2 and belongs to another table.
  int depth = 0;
  for (std::size_t i = 0; i < k; ++i) {
    if (op(i, "(")) ++depth;
    else if (op(i, ")")) --depth;
  }
  return depth == 1;
}

// SQLite tells names apart by the case of any letter but a Latin one: a name
// with other letters is written as the statement first wrote it when the
// statement makes it (an alias, a new table or field), else as the database
// keeps it, else as first written.
void spell_names(std::vector<Token>& tokens, JetSchema& schema) {
  // Later uses of a name take the spelling settled at its first, so all of them match in SQLite
  // and the schema is asked about it once at most.
  std::vector<std::pair<std::string, std::string>> seen;  // folded, first spelling
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    Token& t = tokens[k];
    // Names in plain ASCII are skipped, as SQLite compares those without case by itself.
    if ((t.kind != Tk::kName && (t.kind != Tk::kWord || reserved(t.text) || is_function(tokens, k))) ||
        !has_non_ascii(t.text))
      continue;
    const std::string key = jet_name_key(t.text);
    const auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == key; });
    if (it != seen.end()) {
      t.text = it->second;
      continue;
    }
    if (!made_here(tokens, k))
      if (std::string stored = schema.stored_name(t.text); !stored.empty()) t.text = std::move(stored);
    // Recorded after the schema's spelling has been put in, so that later uses repeat that one.
    seen.emplace_back(key, t.text);
  }
}

// The highest number the statement's own parameter markers take.
int last_marker(const std::vector<Token>& tokens) {
  // Works on a copy, because run does the real numbering after the declared names have become
  // parameters; without markers the result is 0.
  std::vector<Token> numbered = tokens;
  number_parameters(numbered);
  int last = 0;
  for (const Token& t : numbered) last = std::max(last, t.param);
  return last;
}

}  // namespace

bool jet_translate(std::string_view jet, JetTranslation& out, std::string& error,
                   std::span<const std::string> parameter_names, JetSchema* schema) {
  try {
    std::vector<Token> tokens = tokenize(jet);
    if (schema) spell_names(tokens, *schema);
    // last_marker is computed before the names are rewritten, so declared parameters continue
    // after the markers: with two ? in the statement the first name is ?3.
    if (!parameter_names.empty()) declared_parameters(tokens, parameter_names, last_marker(tokens));
    Translator t(jet, std::move(tokens), schema);
    out = t.run();
    error.clear();
    return true;
  } catch (const TranslateError& e) {
    // Leaves no partial result behind a failure.
    out = JetTranslation{};
    error = e.message;
    return false;
  } catch (const std::bad_alloc&) {
    out = JetTranslation{};
    error = "out of memory";
    return false;
  }
}

bool jet_parameters(std::string_view jet, std::vector<JetParameter>& parameters, std::size_t& statement_at,
                    std::string& error) {
  parameters.clear();
  statement_at = 0;
  error.clear();
  try {
    const std::vector<Token> t = tokenize(jet);
    // Without a PARAMETERS clause this succeeds with an empty list, and the statement starts at 0.
    if (t[0].kind != Tk::kWord || !same_ascii_nocase(t[0].text, "PARAMETERS")) return true;
    // Has no bounds check: k moves on only from a token already found not to be the end, so the
    // end token stops each step.
    auto is_op = [&](std::size_t k, std::string_view o) { return t[k].kind == Tk::kOp && t[k].text == o; };
    std::size_t k = 1;
    for (;;) {
      if (t[k].kind != Tk::kWord && t[k].kind != Tk::kName) fail("a parameter name expected in PARAMETERS");
      JetParameter p{t[k].text, {}};
      // Compared without regard to case, Cyrillic included, as declared_parameters matches these
      // names in the same way.
      for (const JetParameter& q : parameters)
        if (same_name(q.name, p.name)) fail("parameter '" + p.name + "' declared twice");
      if (t[++k].kind != Tk::kWord) fail("the type of parameter '" + p.name + "' expected");
      // The type is cut from the source by position, size included. In PARAMETERS p Text(50); it
      // runs from 13 up to 21 and gives Text(50), and statement_at becomes 22.
      const std::size_t type_at = t[k].pos;
      std::size_t type_end = t[k].pos + t[k].len;
      if (is_op(++k, "(")) {
        if (t[k + 1].kind != Tk::kNumber || !is_op(k + 2, ")"))
          fail("a size in parentheses expected after the type of '" + p.name + "'");
        type_end = t[k + 2].pos + 1;
        k += 3;
      }
      p.type = std::string(jet.substr(type_at, type_end - type_at));
      parameters.push_back(std::move(p));
      if (is_op(k, ",")) {
        ++k;
        continue;
      }
      if (!is_op(k, ";")) fail("',' or ';' expected in PARAMETERS");
      statement_at = t[k].pos + 1;
      return true;
    }
  } catch (const TranslateError& e) {
    parameters.clear();
    statement_at = 0;
    error = e.message;
    return false;
  }
}

}  // namespace dbx
