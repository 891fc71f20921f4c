// The Jet SQL translator's parser: its state over the tokens, what an
// expression translates to, and the parts of statements. The expression
// grammar is in expressions.cpp, the statements in translator.cpp. Inside the
// translator only; texts are UTF-8.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "libs/dbaccess/jetsql/tokens.h"
#include "libs/dbaccess/jetsql/translation.h"

namespace dbx::jetsql {

// SQLite's operator precedence, loosest first; an operand is put in
// parentheses when it binds more loosely than its place needs.
enum Prec { kOr = 1, kAnd, kNot, kEq, kRel, kBit, kAdd, kMul, kConcat, kUnary, kCollate, kAtom };

struct Ex {
  std::string sql;
  int prec = kAtom;
  bool column = false;   // a reference to a column (its collation applies)
  bool literal = false;  // a constant SQLite accepts as a DEFAULT as it stands
  bool numeric = false;  // certainly a number
  bool truth = false;    // a condition: true as SQLite gives it, 1 (jet_value makes it Jet's -1)
  // The Jet type of the value as a declared type ("DATETIME", "CURRENCY",
  // "BIT", a column's own), "" when unknown; a column's is looked up when asked.
  std::string type{};
  std::string qualifier{}, name{};  // of a column reference, as written
};

// What a value of a declared type is, for the typing of expressions.
enum class ValueKind { kUnknown, kText, kNumber, kCurrency, kDate, kBool, kBinary };
ValueKind value_kind(std::string_view declared);

// A table of a FROM clause, as a query's column references see it: a stored
// table or view (table), or a subquery (no table), under its alias when given.
struct ScopeTable {
  std::string table, alias;
  std::string_view visible() const { return alias.empty() ? std::string_view(table) : std::string_view(alias); }
};

inline std::string wrap(const Ex& e, int need) { return e.prec < need ? "(" + e.sql + ")" : e.sql; }

// An expression where Jet takes its value (an operand, a field of a query's
// list, a sort key, a value written): a condition's truth as Jet gives it, -1
// for true and 0 for false (Null kept); any other expression as it is. Where a
// condition filters (WHERE, HAVING, ON, IIf's test) it stays SQLite's own, so
// that an index still serves it.
Ex jet_value(Ex e);

// Parts of a clause joined by spaces, with none inside parentheses or before commas.
struct Out {
  std::string s;
  void add(std::string_view part) {
    if (!s.empty() && s.back() != '(' && part != "," && part != ")") s += ' ';
    s += part;
  }
};

enum class TypeClass { kCounter, kText, kMemo, kBit, kOther };

struct Column {
  std::string raw;   // the name as written
  std::string name;  // quoted
  std::string type;  // the declared type written out
  TypeClass cls = TypeClass::kOther;
  int text_size = 0;  // characters a text column holds (0: no limit)
  bool not_null = false, pk = false, unique = false;
  std::string pk_name, unique_name;  // "CONSTRAINT x " or empty
  std::string default_sql;
  std::vector<std::string> extra;  // REFERENCES and CHECK clauses
};

struct IndexedName {
  std::string raw, sql;  // sql: quoted, with ASC / DESC
};

struct TableConstraint {
  std::string name;  // "CONSTRAINT x " or empty
  enum Kind { kPrimary, kUnique, kForeign, kCheck } kind;
  std::vector<IndexedName> columns;
  std::string tail;  // REFERENCES ... or CHECK (...)
};

// A field of a query's list as its name in the result and its type depend on
// it: a column of a table of the FROM clause (qualifier: the name the query
// gives the table), a name of its own (an alias, or a column of no table in
// scope), or no name (an expression, which SQLite names by its text).
struct ListedField {
  std::string qualifier, name;
  std::string type;  // the declared type where known
};

struct TableRef {
  std::string table_raw, table, alias_raw, alias;
  std::string sql() const { return alias.empty() ? table : table + " AS " + alias; }
  std::string_view visible_name() const { return alias.empty() ? table_raw : alias_raw; }
};

struct Joined {
  std::vector<TableRef> refs;
  std::vector<Ex> conditions;
  bool outer = false;
};

class Translator {
 public:
  Translator(std::string_view source, std::vector<Token> tokens, JetSchema* schema)
      : src_(source), t_(std::move(tokens)), schema_(schema) {}

  JetTranslation run();

 private:
  std::string_view src_;
  std::vector<Token> t_;
  std::size_t p_ = 0;
  int depth_ = 0;  // nesting of parentheses and prefix operators
  bool number_params_ = false;
  std::string into_;  // the new table of SELECT ... INTO
  std::string view_query_;  // the body of CREATE VIEW
  JetSchema* schema_;
  // The tables each query level sees, the innermost last.
  std::vector<std::vector<ScopeTable>> scopes_;
  // The columns of the tables asked about, as the schema answered.
  std::vector<std::pair<std::string, std::vector<JetSchema::Column>>> columns_;
  std::vector<std::string> field_types_;
  bool fields_listed_ = false;
  // The fields of the list, when more than one table is in scope and every
  // `*` could be read out; names_untold_ otherwise.
  std::vector<ListedField> listed_;
  bool names_untold_ = false;
  bool types_listed_ = false;  // an INSERT asks what the fields of its query are
  JetConstraintChange constraint_;
  std::vector<std::string> bracketed_;

  const Token& cur() const { return t_[p_]; }
  const Token& at(std::size_t k) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  void next() {
    if (p_ + 1 < t_.size()) ++p_;
  }
  bool is_kw(std::string_view kw, std::size_t k = 0) const {
    return at(k).kind == Tk::kWord && same_ascii_nocase(at(k).text, kw);
  }
  bool is_op(std::string_view o, std::size_t k = 0) const { return at(k).kind == Tk::kOp && at(k).text == o; }
  bool accept_kw(std::string_view kw) {
    if (!is_kw(kw)) return false;
    next();
    return true;
  }
  bool accept_op(std::string_view o) {
    if (!is_op(o)) return false;
    next();
    return true;
  }
  std::string near() const {
    return cur().kind == Tk::kEnd ? " at the end" : " near '" + std::string(src_.substr(cur().pos, cur().len)) + "'";
  }
  void expect_kw(std::string_view kw) {
    if (!accept_kw(kw)) fail(std::string(kw) + " expected" + near());
  }
  void expect_op(std::string_view o) {
    if (!accept_op(o)) fail("'" + std::string(o) + "' expected" + near());
  }
  bool is_name(std::size_t k = 0) const {
    return at(k).kind == Tk::kName || (at(k).kind == Tk::kWord && !reserved(at(k).text));
  }
  std::string name_raw(const char* what) {
    if (!is_name()) fail(std::string(what) + " expected" + near());
    std::string raw = cur().text;
    next();
    return raw;
  }
  [[noreturn]] void unsupported(const std::string& what) { fail(what + " is not supported"); }

  // Deep nesting is refused before it can exhaust the stack.
  struct Nested {
    explicit Nested(int& depth) : d(depth) {
      if (++d > kMaxDepth) fail("nested too deeply");
    }
    ~Nested() { --d; }
    static constexpr int kMaxDepth = 200;
    int& d;
  };

  // Types.
  std::string type_of(const Ex& e);
  const std::vector<JetSchema::Column>& table_columns(const std::string& table);
  std::string column_type(const std::string& table, std::string_view column);
  std::vector<ScopeTable> scan_from(std::size_t k) const;
  Ex arithmetic(const Ex& l, const Ex& r, std::string sql, int prec, char op);
  Ex stored_value(Ex value, const std::string& target_type);

  // Names of the fields.
  void list_field(const Ex* e, const std::string& alias);
  std::vector<std::string> jet_field_names() const;

  // Expressions.
  Ex expr() { return parse_or(); }
  Ex parse_or();
  Ex parse_and();
  Ex parse_not();
  Ex negation(const Ex& x);
  bool is_boolean(const Ex& e);
  bool is_number(const Ex& e);
  Ex logical(const Ex& l, const Ex& r, bool is_and);
  Ex parse_cmp();
  Ex parse_concat();
  Ex parse_add();
  Ex parse_mod();
  Ex parse_idiv();
  Ex parse_mul();
  Ex parse_unary();
  Ex parse_pow();
  Ex parse_atom();
  Ex group();
  Ex not_operand();
  Ex function_call();
  Ex reference();
  bool starts_expression() const;
  std::string param_text(const Token& t) const;

  // Clauses and statements.
  // With `single`, a sequence that is one expression gives it there too.
  std::string sequence(bool statement, Ex* single = nullptr);
  struct Sequence;
  void sequence_select(Sequence& q, bool statement);
  void sequence_union(Sequence& q);
  void sequence_into(Sequence& q, bool statement);
  void sequence_expression(Sequence& q);
  void sequence_keyword(Sequence& q, const Token& t);
  void sequence_limit(Sequence& q);
  void select_predicates(Out& o, std::string& top, bool& percent);
  std::size_t matching_paren(std::size_t open) const;
  void join_list(Joined& j);
  void table_ref(Joined& j);
  std::string insert();
  std::vector<JetSchema::Column> target_columns(const std::string& table, const std::vector<IndexedName>& names);
  std::string update();
  std::string remove();
  std::string create();
  std::string create_table();
  std::string create_index(bool unique);
  std::string alter();
  std::string drop();
  Column column_def();
  std::string column_sql(const Column& c) const;
  TableConstraint table_constraint();
  std::vector<IndexedName> name_list(bool with_order);
  std::string references(JetConstraintChange* key = nullptr);
  std::string alter_constraint(const std::string& table);
};

}  // namespace dbx::jetsql
