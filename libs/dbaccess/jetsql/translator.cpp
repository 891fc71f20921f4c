// The Jet SQL translator: one Jet statement in, one SQLite statement out.
// It works on tokens, never on raw text, so that texts stay texts and names
// stay names whatever they contain; every name it writes is quoted. Here the
// statements and their clauses; tokens.cpp reads the text, expressions.cpp the
// expressions.
#include "libs/dbaccess/jetsql/translator.h"

#include <algorithm>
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

namespace dbx {

std::string quote_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string jet_text_clauses(std::string_view column, int size) {
  std::string s = std::string(" COLLATE ") + kJetTextCollation;
  if (size > 0)
    s += " CONSTRAINT " + quote_name(kJetLengthConstraintPrefix + std::string(column)) + " CHECK (length(" +
         quote_name(column) + ") <= " + std::to_string(size) + ")";
  return s;
}

std::string jet_index_name(std::string_view table, std::string_view index) {
  return std::string(table) + "." + std::string(index);
}

std::string quote_text(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

namespace jetsql {
namespace {

struct JetType {
  std::string_view name;
  TypeClass cls;
  bool needs_text_word;  // SQLite would not give the name text affinity
};

constexpr JetType kTypes[] = {
    {"COUNTER", TypeClass::kCounter, false},  {"AUTOINCREMENT", TypeClass::kCounter, false},
    {"IDENTITY", TypeClass::kCounter, false}, {"TEXT", TypeClass::kText, false},
    {"VARCHAR", TypeClass::kText, false},     {"CHAR", TypeClass::kText, false},
    {"CHARACTER", TypeClass::kText, false},   {"NCHAR", TypeClass::kText, false},
    {"NVARCHAR", TypeClass::kText, false},    {"STRING", TypeClass::kText, true},
    {"ALPHANUMERIC", TypeClass::kText, true}, {"MEMO", TypeClass::kMemo, true},
    {"NOTE", TypeClass::kMemo, true},         {"LONGTEXT", TypeClass::kMemo, false},
    {"LONGCHAR", TypeClass::kMemo, false},    {"NTEXT", TypeClass::kMemo, false},
    {"BIT", TypeClass::kBit, false},          {"YESNO", TypeClass::kBit, false},
    {"LOGICAL", TypeClass::kBit, false},      {"LOGICAL1", TypeClass::kBit, false},
    {"LONG", TypeClass::kOther, false},       {"INTEGER", TypeClass::kOther, false},
    {"INT", TypeClass::kOther, false},        {"INTEGER4", TypeClass::kOther, false},
    {"SHORT", TypeClass::kOther, false},      {"SMALLINT", TypeClass::kOther, false},
    {"INTEGER2", TypeClass::kOther, false},   {"BYTE", TypeClass::kOther, false},
    {"TINYINT", TypeClass::kOther, false},    {"INTEGER1", TypeClass::kOther, false},
    {"CURRENCY", TypeClass::kOther, false},   {"MONEY", TypeClass::kOther, false},
    {"DATETIME", TypeClass::kOther, false},   {"DATE", TypeClass::kOther, false},
    {"TIME", TypeClass::kOther, false},       {"TIMESTAMP", TypeClass::kOther, false},
    {"SINGLE", TypeClass::kOther, false},     {"REAL", TypeClass::kOther, false},
    {"FLOAT4", TypeClass::kOther, false},     {"IEEESINGLE", TypeClass::kOther, false},
    {"DOUBLE", TypeClass::kOther, false},     {"FLOAT", TypeClass::kOther, false},
    {"FLOAT8", TypeClass::kOther, false},     {"IEEEDOUBLE", TypeClass::kOther, false},
    {"NUMBER", TypeClass::kOther, false},     {"LONGBINARY", TypeClass::kOther, false},
    {"OLEOBJECT", TypeClass::kOther, false},  {"IMAGE", TypeClass::kOther, false},
    {"GENERAL", TypeClass::kOther, false},    {"BINARY", TypeClass::kOther, false},
    {"VARBINARY", TypeClass::kOther, false},  {"GUID", TypeClass::kOther, false},
    {"UNIQUEIDENTIFIER", TypeClass::kOther, false}, {"DECIMAL", TypeClass::kOther, false},
    {"NUMERIC", TypeClass::kOther, false},    {"DEC", TypeClass::kOther, false},
};

const JetType* find_type(std::string_view name) {
  for (const JetType& t : kTypes)
    if (same_ascii_nocase(t.name, name)) return &t;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clauses.

std::size_t Translator::matching_paren(std::size_t open) const {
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
      if (percent && !(plat::c_strtod(top.c_str(), nullptr) <= 100.0)) fail("TOP " + top + " PERCENT is more than 100");
    } else {
      return;
    }
  }
}

// A run of clauses up to ')' or the end: keywords, names and expressions, with
// each SELECT's TOP moved to a LIMIT at the end of its query.
std::string Translator::sequence(bool statement) {
  Out o;
  std::size_t member_start = 0;
  std::string top;
  bool percent = false, in_select = false, seen_from = false, compound = false, member_next = true;
  for (;;) {
    const Token& t = cur();
    if (t.kind == Tk::kEnd || is_op(")") || is_op(";")) break;
    const bool member_here = member_next;
    member_next = false;
    if (is_kw("SELECT")) {
      member_start = o.s.size();
      in_select = true;
      seen_from = false;
      o.add("SELECT");
      next();
      select_predicates(o, top, percent);
      if (!top.empty() && compound) unsupported("TOP in one member of a UNION");
      continue;
    }
    if (is_kw("UNION")) {
      if (!top.empty()) unsupported("TOP in one member of a UNION");
      compound = true;
      in_select = false;
      o.add("UNION");
      next();
      if (accept_kw("ALL")) o.add("ALL");
      member_next = true;
      continue;
    }
    // (SELECT ...) UNION (SELECT ...): SQLite takes no parentheses around members.
    if (is_op("(") && is_kw("SELECT", 1) && member_here &&
        (compound || is_kw("UNION", matching_paren(p_) - p_ + 1))) {
      o.add("SELECT * FROM " + group().sql);
      continue;
    }
    if (is_kw("INTO") && in_select && !seen_from) {
      if (!statement || compound || !into_.empty()) fail("INTO is allowed only in the outermost SELECT");
      next();
      into_ = quote_name(name_raw("a table name"));
      if (is_kw("IN")) unsupported("INTO a table in another database (IN)");
      continue;
    }
    if (is_kw("WITH") && is_kw("OWNERACCESS", 1) && is_kw("OPTION", 2)) {
      next(), next(), next();
      continue;
    }
    if (is_kw("FROM")) seen_from = true;
    if (accept_op(",")) {
      o.add(",");
      continue;
    }
    if (accept_op("*")) {
      o.add("*");
      continue;
    }
    if (starts_expression()) {
      o.add(expr().sql);
      continue;
    }
    if (t.kind == Tk::kWord && reserved(t.text)) {
      if (is_kw("TRANSFORM") || is_kw("PIVOT")) unsupported("a crosstab query (TRANSFORM ... PIVOT)");
      if (is_kw("PARAMETERS") || is_kw("PROCEDURE")) unsupported(upper_ascii(t.text));
      if (is_kw("XOR") || is_kw("EQV") || is_kw("IMP")) unsupported("the operator " + upper_ascii(t.text));
      o.add(is_kw("DISTINCTROW") ? "DISTINCT" : upper_ascii(t.text));
      next();
      continue;
    }
    fail("unexpected" + near());
  }
  if (!top.empty()) {
    if (!percent) {
      o.add("LIMIT " + top);
    } else {
      // Rounded up, as Jet counts a part of a row as a row.
      std::string query = o.s.substr(member_start);
      query.erase(0, query.find_first_not_of(' '));
      o.add("LIMIT (SELECT CAST(jet_n AS INTEGER) + (jet_n > CAST(jet_n AS INTEGER)) FROM (SELECT count(*) * " + top +
            " / 100.0 AS jet_n FROM (" + query + ")))");
    }
  }
  return o.s;
}

// Tables joined by commas and INNER / LEFT / RIGHT JOIN ... ON, nested in
// parentheses as Jet writes them.
void Translator::join_list(Joined& j) {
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
  if (accept_kw("AS") || is_name()) {
    r.alias_raw = name_raw("an alias");
    r.alias = quote_name(r.alias_raw);
  }
  j.refs.push_back(std::move(r));
}

std::string Translator::insert() {
  next();
  expect_kw("INTO");
  std::string s = "INSERT INTO " + quote_name(name_raw("a table name"));
  if (is_kw("IN")) unsupported("INSERT INTO a table in another database (IN)");
  if (is_op("(") && !is_kw("SELECT", 1)) {
    std::string names;
    for (const IndexedName& n : name_list(false)) names += (names.empty() ? "" : ", ") + n.sql;
    s += " (" + names + ")";
  }
  return s + " " + sequence(true);
}

// UPDATE over joined tables becomes SQLite's UPDATE ... FROM: the table whose
// fields SET names is the target, the others and the join conditions follow.
std::string Translator::update() {
  next();
  accept_kw("DISTINCTROW");
  Joined j;
  join_list(j);
  expect_kw("SET");
  struct Assignment {
    std::string qualifier, column;
    Ex value;
  };
  std::vector<Assignment> sets;
  do {
    Assignment a;
    a.column = name_raw("a field name");
    if (accept_op(".") || accept_op("!")) {
      a.qualifier = std::move(a.column);
      a.column = name_raw("a field name");
    }
    expect_op("=");
    a.value = expr();
    sets.push_back(std::move(a));
  } while (accept_op(","));
  std::optional<Ex> where;
  if (accept_kw("WHERE")) where = expr();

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
  if (j.outer) unsupported("UPDATE over a LEFT or RIGHT JOIN");

  std::string s = "UPDATE " + j.refs[target].sql() + " SET ";
  for (std::size_t i = 0; i < sets.size(); ++i)
    s += (i ? ", " : "") + quote_name(sets[i].column) + " = " + sets[i].value.sql;
  std::vector<Ex> conditions = j.conditions;
  if (where) conditions.push_back(*where);
  if (j.refs.size() > 1) {
    std::string from;
    for (std::size_t k = 0; k < j.refs.size(); ++k)
      if (k != target) from += (from.empty() ? "" : ", ") + j.refs[k].sql();
    s += " FROM " + from;
  }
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
  while (!is_kw("FROM")) {
    if (accept_op("*") || accept_op(",")) continue;
    const std::string first = name_raw("FROM");
    if (accept_op(".") || accept_op("!")) {
      if (!accept_op("*")) name_raw("a field name");
      if (!qualifier.empty() && !same_name(qualifier, first)) unsupported("DELETE from more than one table");
      qualifier = first;
    }
  }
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
  return "DELETE FROM " + j.refs[k].table + " WHERE rowid IN (SELECT " + quote_name(qualifier) + ".rowid " +
         sequence(true) + ")";
}

// ---------------------------------------------------------------------------
// Data definition.

std::vector<IndexedName> Translator::name_list(bool with_order) {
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

std::string join_names(const std::vector<IndexedName>& names) {
  std::string s;
  for (const IndexedName& n : names) s += (s.empty() ? "" : ", ") + n.sql;
  return s;
}

std::string Translator::references() {
  expect_kw("REFERENCES");
  std::string s = "REFERENCES " + quote_name(name_raw("a table name"));
  if (is_op("(")) s += " (" + join_names(name_list(false)) + ")";
  while (accept_kw("ON")) {
    if (!is_kw("UPDATE") && !is_kw("DELETE")) fail("UPDATE or DELETE expected" + near());
    s += " ON " + upper_ascii(cur().text);
    next();
    if (accept_kw("CASCADE")) s += " CASCADE";
    else if (accept_kw("SET") && accept_kw("NULL")) s += " SET NULL";
    else if (accept_kw("NO") && accept_kw("ACTION")) s += " NO ACTION";
    else fail("CASCADE, SET NULL or NO ACTION expected" + near());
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
    c.text_size = args.empty() ? 255 : whole && args[0].size() <= 3 ? std::stoi(args[0]) : 0;
    if (!whole || c.text_size < 1 || c.text_size > 255) fail("the size of text field " + c.raw + " must be 1 to 255");
  }
  if (c.cls == TypeClass::kCounter && !args.empty() && !(args.size() == 2 && args[0] == "1" && args[1] == "1"))
    unsupported("a COUNTER with a seed or step other than (1, 1)");
  for (;;) {
    std::string name;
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
      const Ex d = expr();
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
  if (c.cls == TypeClass::kCounter) return c.name + " INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string s = c.name + " " + c.type;
  if (c.not_null) s += " NOT NULL";
  if (c.pk) s += " " + c.pk_name + "PRIMARY KEY";
  if (c.unique) s += " " + c.unique_name + "UNIQUE";
  if (!c.default_sql.empty()) s += " DEFAULT " + c.default_sql;
  else if (c.cls == TypeClass::kBit) s += " DEFAULT 0";  // a Jet Yes/No field is never Null
  if (c.cls == TypeClass::kText || c.cls == TypeClass::kMemo) s += jet_text_clauses(c.raw, c.text_size);
  for (const std::string& e : c.extra) s += " " + e;
  return s;
}

TableConstraint Translator::table_constraint() {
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
    if (is_kw("CONSTRAINT") || is_kw("PRIMARY") || is_kw("UNIQUE") || is_kw("FOREIGN") || is_kw("CHECK"))
      constraints.push_back(table_constraint());
    else
      columns.push_back(column_def());
  } while (accept_op(","));
  expect_op(")");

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
  auto key = constraints.end();
  for (auto it = constraints.begin(); it != constraints.end(); ++it) {
    if (it->kind != TableConstraint::kPrimary) continue;
    ++keys;
    key = it;
    for (const IndexedName& n : it->columns) {
      Column* c = find_column(n.raw);
      if (c == nullptr) fail("PRIMARY KEY names an unknown field: " + n.raw);
      c->not_null = true;
    }
  }
  if (keys > 1) fail("a table may have only one primary key");
  if (counter != nullptr) {
    // The counter becomes SQLite's rowid; it must then be the whole key.
    const bool key_is_counter = key != constraints.end() && key->columns.size() == 1 &&
                                same_name(key->columns[0].raw, counter->raw);
    if (key_is_counter) constraints.erase(key);
    else if (keys > 0 && !counter->pk) unsupported("a COUNTER field beside another primary key (as yet)");
  }
  for (Column& c : columns)
    if (c.pk) c.not_null = true;

  std::string s = "CREATE TABLE " + table + " (";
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
    return s + " AS " + sequence(false);
  }
  if (is_kw("PROCEDURE") || is_kw("PROC")) unsupported("CREATE PROCEDURE");
  fail("TABLE, INDEX or VIEW expected after CREATE" + near());
}

std::string Translator::alter() {
  next();
  expect_kw("TABLE");
  const std::string table = quote_name(name_raw("a table name"));
  if (accept_kw("ADD")) {
    if (is_kw("CONSTRAINT") || is_kw("PRIMARY") || is_kw("UNIQUE") || is_kw("FOREIGN"))
      unsupported("ALTER TABLE ... ADD CONSTRAINT");
    accept_kw("COLUMN");
    const Column c = column_def();
    if (is_op(",")) unsupported("adding more than one field in one ALTER TABLE");
    if (c.cls == TypeClass::kCounter) unsupported("adding a COUNTER field to an existing table");
    if (c.pk || c.unique) unsupported("adding a field with PRIMARY KEY or UNIQUE to an existing table");
    return "ALTER TABLE " + table + " ADD COLUMN " + column_sql(c);
  }
  if (accept_kw("DROP")) {
    if (is_kw("CONSTRAINT")) unsupported("ALTER TABLE ... DROP CONSTRAINT");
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
  number_parameters(t_);
  for (std::size_t k = 0; k + 2 < t_.size(); ++k)
    if (t_[k].kind == Tk::kWord && same_ascii_nocase(t_[k].text, "TOP") && t_[k + 1].kind == Tk::kNumber &&
        t_[k + 2].kind == Tk::kWord && same_ascii_nocase(t_[k + 2].text, "PERCENT"))
      number_params_ = true;

  JetTranslation out;
  if (is_kw("SELECT") || is_op("(")) {
    out.sql = sequence(true);
    out.returns_rows = into_.empty();
    if (!into_.empty()) {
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
    if (!accept_kw("TRANSACTION") && !accept_kw("WORK") && out.sql == "BEGIN") fail("TRANSACTION expected" + near());
  } else {
    fail("not an SQL statement" + near());
  }
  if (cur().kind != Tk::kEnd) fail("unexpected" + near());
  return out;
}

}  // namespace jetsql

using namespace jetsql;

bool jet_translate(std::string_view jet, JetTranslation& out, std::string& error,
                   std::span<const std::string> parameter_names) {
  try {
    std::vector<Token> tokens = tokenize(jet);
    if (!parameter_names.empty()) declared_parameters(tokens, parameter_names);
    Translator t(jet, std::move(tokens));
    out = t.run();
    error.clear();
    return true;
  } catch (const TranslateError& e) {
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
    if (t[0].kind != Tk::kWord || !same_ascii_nocase(t[0].text, "PARAMETERS")) return true;
    auto is_op = [&](std::size_t k, std::string_view o) { return t[k].kind == Tk::kOp && t[k].text == o; };
    std::size_t k = 1;
    for (;;) {
      if (t[k].kind != Tk::kWord && t[k].kind != Tk::kName) fail("a parameter name expected in PARAMETERS");
      JetParameter p{t[k].text, {}};
      for (const JetParameter& q : parameters)
        if (same_name(q.name, p.name)) fail("parameter '" + p.name + "' declared twice");
      if (t[++k].kind != Tk::kWord) fail("the type of parameter '" + p.name + "' expected");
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
