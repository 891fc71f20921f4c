/*
 * Checks the translation of Jet SQL into SQLite SQL at two levels. One group compares the
 * translator's output as exact text, or its error message, field types, field names and constraint
 * changes; the other, on the JetSqlOnDb fixture, runs statements in an in-memory database and
 * compares the rows that come back. Where types, spellings or column lists matter, a small fake
 * schema is passed to the translator, which asks it for columns and stored names. Expected and
 * actual texts meet as UTF-8 in std::string, so the u8 literals go through s8() first. A change in
 * the generated SQL, even in spacing or quoting, has to be matched here.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "libs/dbaccess/jetsql/translator.h"
#include "libs/dbaccess/tests/jetsql/memory_db.h"

namespace {

using jet_test::JetDb;
using jet_test::s8;

struct Case {
  // Views onto string literals, which live as long as the program, so a Case may be copied and
  // kept. Build one from a temporary string and the view would dangle.
  std::u8string_view jet, sqlite;
};

// Translates without a schema, so the expected texts show what the translator does from the
// statement alone: no currency rounding, no date conversion, no stored spellings.
void expect_translations(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    dbx::JetTranslation t;
    std::string error;
    // ASSERT returns from this helper, so a statement that is refused ends the list and the cases
    // after it are not tried. A wrong text below is only recorded and the loop goes on.
    ASSERT_TRUE(dbx::jet_translate(s8(c.jet), t, error)) << s8(c.jet) << ": " << error;
    EXPECT_EQ(t.sql, s8(c.sqlite)) << s8(c.jet);
  }
}

// A quoted name is read back as that name, whatever it holds; one that no
// statement can hold is refused.
TEST(JetTranslate, QuotedNamesReadBackAsNames) {
  // Each name holds something that would mean more outside brackets: a space, a quote, a
  // semicolon, a comment start, an opening bracket or a backtick. Inside [ ] they must all be
  // plain characters, so the statement stays one statement.
  for (std::u8string_view name : {u8"Order details", u8"O'Brien", u8"a;b", u8"x'; DROP TABLE t; --", u8"Детали шкафа",
                                  u8"a[b", u8"\"q\"", u8"a`b"}) {
    const std::optional<std::string> quoted = dbx::jet_quote_name(s8(name));
    ASSERT_TRUE(quoted) << s8(name);
    dbx::JetTranslation t;
    std::string error;
    // The round trip: the quoted name goes into a Jet statement and must come out as the same name
    // in SQLite's quoting. Checking only the text of jet_quote_name() would not show that the
    // translator reads it back.
    ASSERT_TRUE(dbx::jet_translate("SELECT * FROM " + *quoted, t, error)) << *quoted << ": " << error;
    EXPECT_EQ(t.sql, "SELECT * FROM " + dbx::quote_name(s8(name)));
  }
  // A ']' would close the brackets early, and [@p] is read as a parameter, as [@b] is in the test
  // below. The length 3 is given by hand because a string_view made from the bare literal would
  // stop at the NUL and hold just "a".
  for (std::string_view refused : {std::string_view(""), std::string_view("a]b"), std::string_view("@p"),
                                   std::string_view("a\0b", 3)})
    EXPECT_FALSE(dbx::jet_quote_name(refused)) << refused;
}

// Dates become day numbers counted from 1899-12-30, with the time as a fraction: 6 PM is 18/24,
// hence 36525.75. Before that day the fraction still counts away from zero, so 6 AM on 1899-12-29
// is -1.25 and not -0.75. True, Yes, No and False are constants only when bare; in brackets or
// after a table name they are fields.
TEST(JetTranslate, LiteralsNamesAndParameters) {
  expect_translations({
      {u8"SELECT [Name], t.[Ширина] FROM [Детали] AS t", u8"SELECT \"Name\", \"t\".\"Ширина\" FROM \"Детали\" AS \"t\""},
      {u8"SELECT * FROM [a\"b] WHERE x = \"say \"\"hi\"\" it's\"",
       u8"SELECT * FROM \"a\"\"b\" WHERE \"x\" = 'say \"hi\" it''s'"},
      {u8"select `order` from t where s = 'a''b';", u8"SELECT \"order\" FROM \"t\" WHERE \"s\" = 'a''b'"},
      {u8"SELECT * FROM t WHERE s = '; DELETE FROM t'", u8"SELECT * FROM \"t\" WHERE \"s\" = '; DELETE FROM t'"},
      {u8"SELECT * FROM t WHERE g = {guid {6b29fc40-ca47-1067-b31d-00dd010662da}} OR g = {6B29FC40-CA47-1067-B31D-00DD010662DB}",
       u8"SELECT * FROM \"t\" WHERE \"g\" = '{6B29FC40-CA47-1067-B31D-00DD010662DA}' OR \"g\" = "
       u8"'{6B29FC40-CA47-1067-B31D-00DD010662DB}'"},
      {u8"SELECT #12/31/1999#, #1899-12-30#, #1/1/1900 12:00#, #12/29/1899 6:00 AM#, #12/31/99 6:00 PM#",
       u8"SELECT 36525.0, 0.0, 2.5, -1.25, 36525.75"},
      {u8"SELECT * FROM t WHERE b = True OR c = No OR d <> yes OR e = false",
       u8"SELECT * FROM \"t\" WHERE \"b\" = -1 OR \"c\" = 0 OR \"d\" <> -1 OR \"e\" = 0"},
      {u8"SELECT [Yes], t.No FROM t", u8"SELECT \"Yes\", \"t\".\"No\" FROM \"t\""},
      {u8"SELECT @@IDENTITY", u8"SELECT last_insert_rowid()"},
      {u8"SELECT * FROM t WHERE a = ? AND b = [@b] AND c = :c AND d = @b",
       u8"SELECT * FROM \"t\" WHERE \"a\" = ? AND \"b\" = @b AND \"c\" = :c AND \"d\" = @b"},
      // Words SQLite reserves are names here; Jet's ! qualifies like '.'.
      {u8"SELECT Limit, Replace, t!Key2 FROM t", u8"SELECT \"Limit\", \"Replace\", \"t\".\"Key2\" FROM \"t\""},
  });
}

// The expected calls show how tightly each operator binds. '&' is weaker than '+', Mod is weaker
// than '*' (7 Mod 3 * 2 is 7 Mod 6), and '^' groups from the left, so 2 ^ 3 ^ 2 is 8 ^ 2. A
// divisor is made real because SQLite cuts the quotient of two integers: 7 / 2 would be 3. A
// comparison used as a value is negated, turning SQLite's 1 into -1.
TEST(JetTranslate, OperatorsKeepJetPrecedence) {
  expect_translations({
      {u8"SELECT a & b & 'x' FROM t", u8"SELECT jet_concat(\"a\", \"b\", 'x') FROM \"t\""},
      {u8"SELECT a & b + 1 FROM t", u8"SELECT jet_concat(\"a\", \"b\" + 1) FROM \"t\""},
      {u8"SELECT 7 \\ 2, 7 Mod 3 * 2, 2 ^ 3 ^ 2, -2 ^ 2, 2 ^ -1",
       u8"SELECT jet_idiv(7, 2), jet_mod(7, 3 * 2), jet_pow(jet_pow(2, 3), 2), -jet_pow(2, 2), jet_pow(2, -1)"},
      {u8"SELECT a / 2, a / (b + 1), 5--3, 1 - (2 - 3) FROM t",
       u8"SELECT \"a\" / 2.0, \"a\" / CAST((\"b\" + 1) AS REAL), 5 - -3, 1 - (2 - 3) FROM \"t\""},
      {u8"SELECT * FROM t WHERE a <> b AND NOT c = d OR (e = 1 OR f = 2) AND g < h = -1",
       u8"SELECT * FROM \"t\" WHERE \"a\" <> \"b\" AND NOT \"c\" = \"d\" OR (\"e\" = 1 OR \"f\" = 2) AND -(\"g\" < \"h\") = -1"},
      {u8"SELECT * FROM t WHERE a IN ('x', 'y') AND b NOT BETWEEN 1 AND 2 AND c NOT LIKE 'a*' AND d IS NOT NULL "
       u8"AND NOT EXISTS (SELECT * FROM u)",
       u8"SELECT * FROM \"t\" WHERE \"a\" IN ('x', 'y') AND \"b\" NOT BETWEEN 1 AND 2 AND \"c\" NOT LIKE 'a*' AND "
       u8"\"d\" IS NOT NULL AND NOT EXISTS (SELECT * FROM \"u\")"},
      // Computed texts compare as Jet compares them; columns bring their collation.
      {u8"SELECT * FROM t WHERE UCase(a) = 'X' AND Trim(b) IN ('y') AND a = 'z' AND Len(a) = Len(b)",
       u8"SELECT * FROM \"t\" WHERE UCase(\"a\") = 'X' COLLATE JETTEXT AND Trim(\"b\") COLLATE JETTEXT IN ('y') AND "
       u8"\"a\" = 'z' AND Len(\"a\") = Len(\"b\")"},
      {u8"SELECT Left(a, 2), Right$(a, 1), IsNull(a), IIf(a > 1, 'x', 'y'), Mid$(a, 2), Count(*) FROM t",
       u8"SELECT jet_left(\"a\", 2), jet_right(\"a\", 1), jet_isnull(\"a\"), iif(\"a\" > 1, 'x', 'y'), Mid(\"a\", 2), "
       u8"Count(*) FROM \"t\""},
  });
}

// TOP n moves to the end as LIMIT. For TOP n PERCENT the query is repeated inside a count, and a
// fraction adds one row: 50 percent of 5 rows is 2.5, cut to 2, plus 1 makes 3. The repeat is why
// '?' is written ?1 there, since two plain '?' would be two parameters. In an UPDATE over joins
// the SET fields choose the target table; the other tables go to FROM and the ON conditions are
// joined to WHERE, which is bracketed so that its OR stays together.
TEST(JetTranslate, QueriesAndActions) {
  expect_translations({
      {u8"SELECT TOP 5 a FROM t ORDER BY a DESC", u8"SELECT \"a\" FROM \"t\" ORDER BY \"a\" DESC LIMIT 5"},
      {u8"SELECT DISTINCTROW a FROM t WITH OWNERACCESS OPTION", u8"SELECT DISTINCT \"a\" FROM \"t\""},
      {u8"SELECT * FROM t WHERE a IN (SELECT TOP 1 a FROM u ORDER BY b)",
       u8"SELECT * FROM \"t\" WHERE \"a\" IN (SELECT \"a\" FROM \"u\" ORDER BY \"b\" LIMIT 1)"},
      {u8"SELECT TOP 50 PERCENT a FROM t WHERE b = ? ORDER BY a",
       u8"SELECT \"a\" FROM \"t\" WHERE \"b\" = ?1 ORDER BY \"a\" LIMIT (SELECT CAST(jet_n AS INTEGER) + (jet_n > "
       u8"CAST(jet_n AS INTEGER)) FROM (SELECT count(*) * 50 / 100.0 AS jet_n FROM (SELECT \"a\" FROM \"t\" WHERE "
       u8"\"b\" = ?1 ORDER BY \"a\")))"},
      {u8"(SELECT a FROM t) UNION ALL (SELECT TOP 1 b FROM u) ORDER BY 1",
       u8"SELECT * FROM (SELECT \"a\" FROM \"t\") UNION ALL SELECT * FROM (SELECT \"b\" FROM \"u\" LIMIT 1) ORDER BY 1"},
      {u8"SELECT a, b INTO [New] FROM t WHERE a > 1", u8"CREATE TABLE \"New\" AS SELECT \"a\", \"b\" FROM \"t\" WHERE \"a\" > 1"},
      {u8"INSERT INTO t(a, [b c]) VALUES (1, \"x\")", u8"INSERT INTO \"t\" (\"a\", \"b c\") VALUES (1, 'x')"},
      {u8"INSERT INTO t SELECT TOP 2 * FROM u", u8"INSERT INTO \"t\" SELECT * FROM \"u\" LIMIT 2"},
      {u8"DELETE * FROM t WHERE id = 1", u8"DELETE FROM \"t\" WHERE \"id\" = 1"},
      {u8"DELETE t.* FROM t", u8"DELETE FROM \"t\""},
      {u8"DELETE DISTINCTROW t.* FROM t INNER JOIN u ON t.id = u.tid WHERE u.f = 1",
       u8"DELETE FROM \"t\" WHERE rowid IN (SELECT \"t\".rowid FROM \"t\" INNER JOIN \"u\" ON \"t\".\"id\" = \"u\".\"tid\" "
       u8"WHERE \"u\".\"f\" = 1)"},
      {u8"UPDATE t SET t.x = 1, y = y & '!'", u8"UPDATE \"t\" SET \"x\" = 1, \"y\" = jet_concat(\"y\", '!')"},
      {u8"UPDATE a INNER JOIN b ON a.id = b.aid SET a.x = b.y WHERE b.z > 0 OR b.z IS NULL",
       u8"UPDATE \"a\" SET \"x\" = \"b\".\"y\" FROM \"b\" WHERE \"a\".\"id\" = \"b\".\"aid\" AND (\"b\".\"z\" > 0 OR "
       u8"\"b\".\"z\" IS NULL)"},
      {u8"UPDATE (a AS p INNER JOIN b ON p.id = b.aid) INNER JOIN c ON c.bid = b.id SET b.y = c.v",
       u8"UPDATE \"b\" SET \"y\" = \"c\".\"v\" FROM \"a\" AS \"p\", \"c\" WHERE \"p\".\"id\" = \"b\".\"aid\" AND "
       u8"\"c\".\"bid\" = \"b\".\"id\""},
  });
}

// SQLite takes a column's affinity from its type name. MEMO and STRING contain none of the words
// that mean text, so TEXT is added; without it '007' would be stored as the number 7.
// AUTOINCREMENT works only in the form INTEGER PRIMARY KEY on the column itself, so a separate key
// constraint on a COUNTER is folded into the column. Other key fields get NOT NULL because SQLite
// lets Nulls into such keys. Index names take the table's name as a prefix.
TEST(JetTranslate, DataDefinition) {
  expect_translations({
      {u8"CREATE TABLE [Детали] (ID COUNTER CONSTRAINT pk PRIMARY KEY, Name TEXT(50) NOT NULL, Note MEMO, "
       u8"Qty LONG DEFAULT 0, Ok YESNO, Price Currency, Made DATETIME DEFAULT Now(), Kind STRING(2) WITH COMPRESSION)",
       u8"CREATE TABLE \"Детали\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" TEXT(50) NOT NULL COLLATE JETTEXT "
       u8"CONSTRAINT \"jet_len_Name\" CHECK (length(\"Name\") <= 50), \"Note\" MEMO TEXT COLLATE JETTEXT, \"Qty\" LONG "
       u8"DEFAULT 0, \"Ok\" YESNO DEFAULT 0, \"Price\" Currency, \"Made\" DATETIME DEFAULT (Now()), \"Kind\" STRING "
       u8"TEXT(2) COLLATE JETTEXT CONSTRAINT \"jet_len_Kind\" CHECK (length(\"Kind\") <= 2))"},
      {u8"CREATE TABLE t (a LONG, b TEXT, CONSTRAINT pk PRIMARY KEY (a, b), CONSTRAINT fk FOREIGN KEY (a) "
       u8"REFERENCES u (id) ON DELETE CASCADE)",
       // A TEXT without a size is a long text: no length check.
       u8"CREATE TABLE \"t\" (\"a\" LONG NOT NULL, \"b\" TEXT NOT NULL COLLATE JETTEXT, "
       u8"CONSTRAINT \"pk\" PRIMARY KEY (\"a\", \"b\"), CONSTRAINT \"fk\" FOREIGN KEY (\"a\") "
       u8"REFERENCES \"u\" (\"id\") ON DELETE CASCADE)"},
      {u8"CREATE TABLE t (id AUTOINCREMENT(1, 1), x DOUBLE DEFAULT -1.5, y BIT DEFAULT True, CONSTRAINT pk PRIMARY KEY (id))",
       u8"CREATE TABLE \"t\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"x\" DOUBLE DEFAULT -1.5, \"y\" BIT DEFAULT -1)"},
      {u8"CREATE TABLE t (k GUID CONSTRAINT u1 UNIQUE, d DECIMAL(10, 2), n COUNTER)",
       u8"CREATE TABLE \"t\" (\"k\" GUID CONSTRAINT \"u1\" UNIQUE, \"d\" DECIMAL(10,2), \"n\" INTEGER PRIMARY KEY "
       u8"AUTOINCREMENT)"},
      {u8"CREATE UNIQUE INDEX ix ON t (a DESC, b) WITH IGNORE NULL", u8"CREATE UNIQUE INDEX \"t.ix\" ON \"t\" (\"a\" DESC, \"b\")"},
      {u8"DROP INDEX ix ON t", u8"DROP INDEX \"t.ix\""},
      {u8"DROP INDEX ix", u8"DROP INDEX \"ix\""},
      {u8"DROP TABLE [Детали]", u8"DROP TABLE \"Детали\""},
      {u8"ALTER TABLE t ADD COLUMN c VARCHAR(10)",
       u8"ALTER TABLE \"t\" ADD COLUMN \"c\" VARCHAR(10) COLLATE JETTEXT CONSTRAINT \"jet_len_c\" CHECK (length(\"c\") <= 10)"},
      {u8"ALTER TABLE t DROP c", u8"ALTER TABLE \"t\" DROP COLUMN \"c\""},
      {u8"CREATE VIEW v AS SELECT TOP 3 a FROM t", u8"CREATE VIEW \"v\" AS SELECT \"a\" FROM \"t\" LIMIT 3"},
      {u8"begin transaction", u8"BEGIN"},
      {u8"COMMIT TRANSACTION;", u8"COMMIT"},
      {u8"ROLLBACK", u8"ROLLBACK"},
  });
}

TEST(JetTranslate, KindOfStatement) {
  struct Kind {
    const char* jet;
    // Both are false for statements that only change data or handle a transaction. SELECT ... INTO
    // has rows false and ddl true, although it starts as a query, because it becomes CREATE TABLE
    // ... AS.
    bool rows, ddl;
  };
  for (const Kind& k : {Kind{"SELECT 1", true, false}, Kind{"(SELECT 1)", true, false},
                        Kind{"SELECT a INTO n FROM t", false, true}, Kind{"INSERT INTO t VALUES (1)", false, false},
                        Kind{"UPDATE t SET a = 1", false, false}, Kind{"DELETE FROM t", false, false},
                        Kind{"CREATE TABLE t (a LONG)", false, true}, Kind{"DROP TABLE t", false, true},
                        Kind{"ALTER TABLE t ADD b LONG", false, true}, Kind{"BEGIN TRANSACTION", false, false}}) {
    dbx::JetTranslation t;
    std::string error;
    ASSERT_TRUE(dbx::jet_translate(k.jet, t, error)) << k.jet << ": " << error;
    EXPECT_EQ(t.returns_rows, k.rows) << k.jet;
    EXPECT_EQ(t.is_ddl, k.ddl) << k.jet;
  }
}

// Several of these statements would be accepted by SQLite with another meaning or effect, so
// passing them through is not an option: LIMIT applies to a whole UNION and not to one member, Max
// with two arguments is SQLite's scalar function, and VALUES takes several rows.
TEST(JetTranslate, RefusesWithAMessage) {
  struct Refusal {
    const char* jet;
    const char* message;  // a part of the error
  };
  // The order of checks shows in some cases. An input of blanks and semicolons counts as no
  // statement, while text behind a semicolon makes a second one. #2/30/2000# is refused although
  // 2000 is a leap year, since its February has 29 days.
  for (const Refusal& r : {
           Refusal{"SELECT 1; DELETE FROM t", "more than one statement"},
           Refusal{"", "no statement"},
           Refusal{" ; ", "no statement"},
           Refusal{"SELECT 'abc", "unterminated text"},
           Refusal{"SELECT [abc", "unterminated [name]"},
           Refusal{"SELECT []", "empty name"},
           Refusal{"SELECT #13/45/2000#", "not a date"},
           Refusal{"SELECT #2/30/2000#", "not a date"},
           Refusal{"SELECT {guid {123}}", "malformed GUID"},
           Refusal{"SELECT $a", "unexpected character '$'"},
           Refusal{"SELECT 12abc", "malformed number"},
           Refusal{"SELECT @@ROWCOUNT", "unknown variable"},
           Refusal{"SELECT a FROM t)", "unexpected near ')'"},
           Refusal{"SELECT (a FROM t", "')' expected"},
           Refusal{"hello world", "not an SQL statement near 'hello'"},
           Refusal{"42", "not an SQL statement"},
           Refusal{"TRANSFORM Count(*) AS n SELECT a FROM t GROUP BY a PIVOT b", "crosstab"},
           Refusal{"PARAMETERS x Long; SELECT x", "PARAMETERS"},
           Refusal{"SELECT a Xor b FROM t", "XOR"},
           Refusal{"SELECT * FROM t WHERE a > ALL (SELECT b FROM u)", "ANY, SOME or ALL"},
           Refusal{"SELECT a FROM t IN 'other.mdb'", "another database"},
           Refusal{"SELECT a INTO x IN 'o.mdb' FROM t", "another database"},
           Refusal{"SELECT * FROM t WHERE a IN (SELECT b INTO c FROM u)", "outermost"},
           Refusal{"SELECT TOP 5 a FROM t UNION SELECT b FROM u", "TOP in one member"},
           Refusal{"SELECT TOP 1.5 a FROM t", "whole number"},
           Refusal{"SELECT TOP 150 PERCENT a FROM t", "more than 100"},
           Refusal{"UPDATE a LEFT JOIN b ON a.id = b.id SET a.x = 1", "LEFT or RIGHT JOIN"},
           Refusal{"UPDATE a INNER JOIN b ON a.id = b.id SET a.x = 1, b.y = 2", "more than one table"},
           Refusal{"UPDATE a SET c.x = 1", "does not: c"},
           Refusal{"DELETE * FROM a INNER JOIN b ON a.id = b.id", "must name the table"},
           Refusal{"DELETE a", "FROM expected"},
           Refusal{"CREATE TABLE t (id COUNTER, k LONG CONSTRAINT pk PRIMARY KEY)", "COUNTER field beside another primary key"},
           Refusal{"CREATE TABLE t (id COUNTER, n AUTOINCREMENT)", "only one COUNTER"},
           Refusal{"CREATE TABLE t (id COUNTER(100, 5))", "seed or step"},
           Refusal{"CREATE TABLE t (a TEXT(300))", "1 to 255"},
           Refusal{"CREATE TABLE t (a TEXT(0))", "1 to 255"},
           Refusal{"CREATE TABLE t (a WIDGET)", "unknown field type 'WIDGET'"},
           Refusal{"CREATE TABLE t (a LONG PRIMARY KEY, b LONG, PRIMARY KEY (b))", "only one primary key"},
           Refusal{"CREATE TABLE t (a LONG, PRIMARY KEY (z))", "unknown field: z"},
           Refusal{"CREATE INDEX ix ON t (a) WITH PRIMARY", "WITH PRIMARY"},
           Refusal{"ALTER TABLE t ADD COLUMN id COUNTER", "COUNTER field to an existing table"},
           Refusal{"ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)", "ADD CONSTRAINT"},
           Refusal{"ALTER TABLE t ALTER COLUMN a TEXT(10)", "ALTER COLUMN"},
           Refusal{"SELECT fts3_tokenizer('simple')", "undefined function 'fts3_tokenizer' in expression"},
           Refusal{"SELECT * FROM t WHERE Max(a, b) > 1", "undefined function 'Max'"},
           Refusal{"INSERT INTO t VALUES (1), (2)", "unexpected near ','"},
       }) {
    dbx::JetTranslation t;
    std::string error;
    EXPECT_FALSE(dbx::jet_translate(r.jet, t, error)) << r.jet << " -> " << t.sql;
    EXPECT_NE(error.find(r.message), std::string::npos) << r.jet << ": " << error;
    // A refused statement must leave no SQL behind, so a caller that overlooks the result has no
    // half-made statement to run.
    EXPECT_TRUE(t.sql.empty()) << r.jet;
  }
}

TEST(JetTranslate, DeepNestingIsRefusedNotOverflowed) {
  // Wraps the number 1 in n layers: nested("Abs(", ")", 2) gives SELECT Abs(Abs(1)). With an empty
  // close it builds chains of prefix operators, such as SELECT NOT NOT 1.
  auto nested = [](const std::string& open, const std::string& close, int n) {
    std::string s = "SELECT ";
    for (int i = 0; i < n; ++i) s += open;
    s += "1";
    for (int i = 0; i < n; ++i) s += close;
    return s;
  };
  dbx::JetTranslation t;
  std::string error;
  // Fifty levels must still pass, so the depth limit cannot be lowered to the point where ordinary
  // generated statements fail.
  EXPECT_TRUE(dbx::jet_translate(nested("(", ")", 50), t, error)) << error;
  EXPECT_TRUE(dbx::jet_translate(nested("Abs(", ")", 50), t, error)) << error;
  // Each kind of nesting needs its own case, as a limit kept for brackets alone would let NOT,
  // minus or function calls through. The last input never closes its brackets, so the depth error
  // has to come before a missing ')' is noticed.
  for (const std::string& deep : {nested("(", ")", 100000), nested("NOT ", "", 100000), nested("- ", "", 100000),
                                  nested("Abs(", ")", 100000), "SELECT * FROM " + std::string(100000, '(') + "t"}) {
    EXPECT_FALSE(dbx::jet_translate(deep, t, error));
    EXPECT_EQ(error, "nested too deeply");
  }
}

// A schema for the translator to ask: the tables' columns and their types.
class FakeSchema final : public dbx::JetSchema {
 public:
  // The Latin table is matched by its key, whatever its case, but the Cyrillic one by exact
  // spelling. A statement that writes it in lower case therefore finds its columns only if the
  // translator has first turned the name into its stored form through stored_name().
  std::vector<Column> columns(std::string_view table) override {
    // Counted before the lookup, so a question about an unknown table counts as well.
    ++asked;
    if (dbx::jet_name_key(table) == "goods")
      return {{"Name", "TEXT(50)"}, {"Price", "CURRENCY"}, {"Made", "DATETIME"}, {"InStock", "BIT"}, {"Qty", "LONG"}};
    if (table == s8(u8"Товары")) return {{s8(u8"Цена"), "MONEY"}, {s8(u8"Наименование"), "TEXT(20)"}};
    return {};
  }
  // Returns the spelling the database keeps, or "" for a name it does not know, which leaves the
  // name as the statement has it. Goods is not in the list, and that is why "goods" stays in lower
  // case in one of the expected texts below.
  std::string stored_name(std::string_view name) override {
    for (const char8_t* stored : {u8"Товары", u8"Цена", u8"Наименование"})
      if (dbx::jet_name_key(name) == dbx::jet_name_key(s8(stored))) return s8(stored);
    return "";
  }
  // Calls of columns() since the last reset; stored_name() is not counted.
  int asked = 0;
};

// Uses EXPECT because ASSERT can only stand in a function that returns void. After a failure the
// caller still gets a translation and its own comparison fails too. The schema is taken by
// reference so that the caller can read its counter.
dbx::JetTranslation translated(std::u8string_view jet, FakeSchema& schema) {
  dbx::JetTranslation t;
  std::string error;
  EXPECT_TRUE(dbx::jet_translate(s8(jet), t, error, {}, &schema)) << s8(jet) << ": " << error;
  return t;
}

// The translator knows what each computed field is in Jet; a plain column is
// left to SQLite, which reports its declared type.
TEST(JetTranslate, ComputedFieldsKeepTheirJetTypes) {
  FakeSchema schema;
  // Types follow from the operands. A date plus or minus a number is a date, but Made - Made is a
  // count of days and has no type. A Null branch of IIf leaves the other branch's type standing,
  // while Made beside Qty gives "". Brackets are enough to make Price a computed field, so (Price)
  // is reported as CURRENCY and a bare Name as "".
  const dbx::JetTranslation t = translated(
      u8"SELECT Max(Made), IIf(True, Made, Made), DateAdd('d', 1, Made), #1/2/2003#, Sum(Price), Not InStock, Name, "
      u8"Price * 2, Made - 1, Made - Made, 1 + Made, Qty + 1, Min(g.Name) AS m, IIf(Qty > 1, Made, Null), "
      u8"IIf(Qty > 1, Made, Qty), CCur(Qty), (Price), -Price, Avg(Price), Nz(Made), 1 = NOT 0 FROM Goods AS g",
      schema);
  EXPECT_EQ(t.field_types,
            (std::vector<std::string>{"DATETIME", "DATETIME", "DATETIME", "DATETIME", "CURRENCY", "BIT", "", "CURRENCY",
                                      "DATETIME", "", "DATETIME", "", "TEXT(50)", "DATETIME", "", "CURRENCY",
                                      "CURRENCY", "CURRENCY", "CURRENCY", "DATETIME", ""}));
  // A star takes one entry however many columns it stands for, so positions in field_types match
  // the items of the SELECT list and not the columns of the result.
  EXPECT_EQ(translated(u8"SELECT *, Max(Made), g.*, Price FROM Goods AS g", schema).field_types,
            (std::vector<std::string>{"*", "DATETIME", "*", ""}));
  // A subquery's tables come first for its names, then the query's around it.
  EXPECT_EQ(translated(u8"SELECT (SELECT Max(x.Made) FROM Goods AS x WHERE x.Qty = g.Qty) FROM Goods g", schema).field_types,
            std::vector<std::string>{""});
  // The fields of a subquery in FROM have no known type, so Max(Made) + 1 over one stays untyped
  // even though Made is a date in the table beneath.
  EXPECT_EQ(translated(u8"SELECT Max(Made) + 1 FROM (SELECT Made FROM Goods) AS s", schema).field_types,
            std::vector<std::string>{""});
  // SELECT ... INTO returns no rows, so there are no fields to describe.
  EXPECT_TRUE(translated(u8"SELECT Max(Made) INTO n FROM Goods", schema).field_types.empty());
  // Plain columns cost no question to the schema.
  schema.asked = 0;
  // The counter was set to zero just before, because the translations above did ask. WHERE and
  // ORDER BY on plain columns must not bring questions either.
  translated(u8"SELECT Name, Price, Made FROM Goods WHERE Qty > 1 ORDER BY Name", schema);
  EXPECT_EQ(schema.asked, 0);
}

// Currency is exact to four decimals: what arithmetic makes of it, its sums
// and averages and every value written into it are rounded as CCur rounds.
TEST(JetTranslate, CurrencyIsRoundedWhereItIsMadeOrWritten) {
  FakeSchema schema;
  // Rounding matters in comparisons: 0.1 * 3 is 0.30000000000000004 in binary, and only after
  // jet_money() does it equal 0.3. Division is left unrounded until it is written to a currency
  // field, and a Null is not wrapped. An INSERT without a field list takes the target fields by
  // position from the schema, so the second value is the one for Price. With INSERT ... SELECT the
  // rows pass through jet_rows, whose numbered columns let a single value be wrapped even when the
  // source is a star.
  const Case cases[] = {
      {u8"SELECT Sum(Price), Avg(Price), Sum(Qty) FROM Goods HAVING Sum(Price) = 0.6",
       u8"SELECT jet_cysum(\"Price\"), jet_money(Avg(\"Price\")), Sum(\"Qty\") FROM \"Goods\" HAVING "
       u8"jet_cysum(\"Price\") = 0.6"},
      {u8"SELECT Price * Qty, Price + 0.1, Price / 3, Qty * 2 FROM Goods WHERE Price * 3 = 0.3",
       u8"SELECT jet_money(\"Price\" * \"Qty\"), jet_money(\"Price\" + 0.1), \"Price\" / 3.0, \"Qty\" * 2 FROM "
       u8"\"Goods\" WHERE jet_money(\"Price\" * 3) = 0.3"},
      {u8"INSERT INTO Goods (Name, Price) VALUES ('a', 0.12345)",
       u8"INSERT INTO \"Goods\" (\"Name\", \"Price\") VALUES ('a', jet_money(0.12345))"},
      {u8"INSERT INTO goods VALUES ('a', ?, Null, True, 1)",
       u8"INSERT INTO \"goods\" VALUES ('a', jet_money(?), NULL, -1, 1)"},
      {u8"INSERT INTO Goods (Price, Name) VALUES (Null, 'x')",
       u8"INSERT INTO \"Goods\" (\"Price\", \"Name\") VALUES (NULL, 'x')"},
      {u8"UPDATE Goods AS g SET g.Price = Price * 1.1, Qty = 2 WHERE Qty > 0",
       u8"UPDATE \"Goods\" AS \"g\" SET \"Price\" = jet_money(\"Price\" * 1.1), \"Qty\" = 2 WHERE \"Qty\" > 0"},
      {u8"UPDATE Goods SET Price = 2.5, Name = Price", u8"UPDATE \"Goods\" SET \"Price\" = jet_money(2.5), \"Name\" = \"Price\""},
      {u8"INSERT INTO Goods (Name, Price) SELECT Name, Qty / 3 FROM Goods",
       u8"WITH jet_rows (jet_1, jet_2) AS (SELECT \"Name\", \"Qty\" / 3.0 FROM \"Goods\") INSERT INTO \"Goods\" "
       u8"(\"Name\", \"Price\") SELECT jet_1, jet_money(jet_2) FROM jet_rows"},
      {u8"INSERT INTO Goods SELECT * FROM Goods",
       u8"WITH jet_rows (jet_1, jet_2, jet_3, jet_4, jet_5) AS (SELECT * FROM \"Goods\") INSERT INTO \"Goods\" "
       u8"(\"Name\", \"Price\", \"Made\", \"InStock\", \"Qty\") SELECT jet_1, jet_money(jet_2), jet_3, jet_4, jet_5 "
       u8"FROM jet_rows"},
      // Russian names as the database keeps them, aliases as first written.
      {u8"SELECT т.цена * 2, НАИМЕНОВАНИЕ FROM товары AS Т WHERE Т.ЦЕНА > 1",
       u8"SELECT jet_money(\"т\".\"Цена\" * 2), \"Наименование\" FROM \"Товары\" AS \"т\" WHERE \"т\".\"Цена\" > 1"},
      // A name the statement makes stays as written.
      {u8"CREATE TABLE цены (цена MONEY, Ссылка LONG REFERENCES товары (наименование))",
       u8"CREATE TABLE \"цены\" (\"цена\" MONEY, \"Ссылка\" LONG REFERENCES \"Товары\" (\"Наименование\"))"},
      {u8"ALTER TABLE товары ADD COLUMN ЦЕНА MONEY", u8"ALTER TABLE \"Товары\" ADD COLUMN \"ЦЕНА\" MONEY"},
  };
  for (const Case& c : cases) EXPECT_EQ(translated(c.jet, schema).sql, s8(c.sqlite)) << s8(c.jet);
}

// The translations at work on a database made in the test.
class JetSqlOnDb : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so no test works on a connection
  // that lacks the Jet functions and the JETTEXT collation.
  void SetUp() override { ASSERT_TRUE(db.registered()); }
  // For statements that give no rows: run() returns "" for those, and rows or an error text fail
  // the check. ASSERT leaves only this helper, so the test itself goes on after a failure.
  void exec(std::u8string_view jet) { ASSERT_EQ(db.run(s8(jet)), "") << s8(jet); }
  std::string run(std::u8string_view jet) { return db.run(s8(jet)); }
  // GoogleTest builds a new fixture object for each test, so each one starts with an empty
  // database and may reuse table names such as t.
  JetDb db;
};

TEST_F(JetSqlOnDb, CyrillicTextComparesWithoutCase) {
  exec(u8"CREATE TABLE p (id COUNTER, name TEXT(20))");
  // The COUNTER numbers the rows 1 to 5 in this order, and the ids expected below rest on it.
  for (const char8_t* name : {u8"АБВГ", u8"Ёлка", u8"абв", u8"Xyz", u8"елка"})
    exec(u8"INSERT INTO p (name) VALUES ('" + std::u8string(name) + u8"')");
  EXPECT_EQ(run(u8"SELECT id FROM p WHERE name = 'абвг'"), "1");
  // Case is ignored but Ё and Е stay different letters: row 5, 'елка', is not found here, and in
  // the sorted list it stands before 'Ёлка'.
  EXPECT_EQ(run(u8"SELECT id FROM p WHERE name = 'ЁЛКА'"), "2");
  EXPECT_EQ(run(u8"SELECT name FROM p WHERE name LIKE 'абв*' ORDER BY id"), s8(u8"'АБВГ'\n'абв'"));
  // Both wildcard styles work. '%' and '_' are SQL's, and here '%' takes the first letter and '_'
  // the third; the query above uses Jet's '*'.
  EXPECT_EQ(run(u8"SELECT id FROM p WHERE name LIKE '%Л_а'"), "2\n5");
  EXPECT_EQ(run(u8"SELECT name FROM p ORDER BY name"), s8(u8"'Xyz'\n'абв'\n'АБВГ'\n'елка'\n'Ёлка'"));
  // The result of a function carries no collation in SQLite, so 'XYZ' would be compared with 'xyz'
  // byte by byte and the count would be 0. The COLLATE JETTEXT that the translator adds makes them
  // equal.
  EXPECT_EQ(run(u8"SELECT Count(*) FROM p WHERE UCase(name) = 'xyz'"), "1");
  // An index on the column uses the same comparison.
  exec(u8"CREATE UNIQUE INDEX ix ON p (name)");
  // 'xYZ' clashes with the stored 'Xyz' because the index inherits the column's collation. Only a
  // part of the message is compared, as SQLite adds the table and column.
  EXPECT_NE(run(u8"INSERT INTO p (name) VALUES ('xYZ')").find("UNIQUE constraint failed"), std::string::npos);
}

TEST_F(JetSqlOnDb, IndexNamesBelongToTheirTable) {
  exec(u8"CREATE TABLE a (id LONG)");
  exec(u8"CREATE TABLE b (id LONG)");
  exec(u8"CREATE INDEX ID ON a (id)");
  // SQLite keeps index names unique across the whole database, so this second ID would fail if the
  // table's name were not put in front.
  exec(u8"CREATE INDEX ID ON b (id)");
  EXPECT_EQ(run(u8"SELECT name FROM sqlite_schema WHERE type = 'index' ORDER BY name"), "'a.ID'\n'b.ID'");
  // ON a is what leads to 'a.ID'. Without it the translator uses the bare name, and no index
  // called ID exists.
  exec(u8"DROP INDEX ID ON a");
  EXPECT_EQ(run(u8"SELECT name FROM sqlite_schema WHERE type = 'index'"), "'b.ID'");
}

TEST_F(JetSqlOnDb, TextSizeIsEnforcedByANamedConstraint) {
  exec(u8"CREATE TABLE t (code TEXT(5), memo MEMO)");
  // 'ЁЖЗИЙ' is five letters but ten bytes in UTF-8. It fits because length() counts characters in
  // a text; a check on bytes would refuse it.
  exec(u8"INSERT INTO t VALUES ('ЁЖЗИЙ', '007')");
  EXPECT_EQ(run(u8"SELECT code, memo FROM t"), s8(u8"'ЁЖЗИЙ'|'007'"));  // MEMO keeps texts that look like numbers
  const std::string error = run(u8"INSERT INTO t (code) VALUES ('абвгде')");
  // The prefix comes from the library's constant, so the test fails if the name written into the
  // SQL and the constant drift apart. The field's name follows the prefix, which tells which text
  // was too long.
  EXPECT_NE(error.find(std::string("CHECK constraint failed: ") + dbx::kJetLengthConstraintPrefix + "code"),
            std::string::npos)
      << error;
  // The row already there gets Null in the new column. A CHECK that comes out as Null passes in
  // SQLite, so the column can be added, and the three letters written next are refused.
  exec(u8"ALTER TABLE t ADD COLUMN extra CHAR(2)");
  EXPECT_NE(run(u8"UPDATE t SET extra = 'abc'").find("jet_len_extra"), std::string::npos);
}

TEST_F(JetSqlOnDb, CounterNumbersRowsAndIdentityReportsTheLast) {
  exec(u8"CREATE TABLE t (id COUNTER, name TEXT(10), flag YESNO, CONSTRAINT pk PRIMARY KEY (id))");
  exec(u8"INSERT INTO t (name) VALUES ('a')");
  exec(u8"INSERT INTO t (name) VALUES ('b')");
  EXPECT_EQ(run(u8"SELECT @@IDENTITY"), "2");
  // Removes the row with the highest number. A plain INTEGER PRIMARY KEY would give 2 out again,
  // while AUTOINCREMENT remembers the highest number used and goes on with 3.
  exec(u8"DELETE * FROM t WHERE id = 2");
  exec(u8"INSERT INTO t (name, flag) VALUES ('c', True)");
  EXPECT_EQ(run(u8"SELECT id, name, flag FROM t ORDER BY id"), "1|'a'|0\n3|'c'|-1");  // numbers are not reused
  // Row 1 was inserted without a flag. It is found because YESNO columns default to 0; a Null
  // would match neither No nor Yes.
  EXPECT_EQ(run(u8"SELECT name FROM t WHERE flag = No"), "'a'");
}

TEST_F(JetSqlOnDb, DateLiteralsAreOleDates) {
  EXPECT_EQ(run(u8"SELECT #12/31/1999#, #1899-12-30#, #1/1/1900 12:00#, #12/29/1899 6:00#"), "36525.0|0.0|2.5|-1.25");
  exec(u8"CREATE TABLE d (at DATETIME)");
  // 18:30 is 18.5 / 24 of a day, a fraction that binary cannot hold exactly. The parts read back
  // below must still be 18 and 30, not 29 minutes and some seconds.
  exec(u8"INSERT INTO d VALUES (#2000-02-29 18:30#)");
  EXPECT_EQ(run(u8"SELECT Year(at), Month(at), Day(at), Hour(at), Minute(at) FROM d WHERE at > #2/28/2000#"),
            "2000|2|29|18|30");
}

// '&' treats a Null as an empty text as long as the other side is not Null; two Nulls give Null.
// Numbers are turned into text, so 1 & 2 is '12', and in 'a' & 1 + 2 the sum is made first.
TEST_F(JetSqlOnDb, AmpersandJoinsAroundNulls) {
  EXPECT_EQ(run(u8"SELECT Null & 'a', 'a' & Null, Null & Null, 1 & 2, 1.5 & '', 'a' & 1 + 2"),
            "'a'|'a'|NULL|'12'|'1.5'|'a3'");
}

TEST_F(JetSqlOnDb, ArithmeticAsJetDoesIt) {
  EXPECT_EQ(run(u8"SELECT 7 / 2, 7 \\ 2, 7.5 \\ 2, 10 Mod 3 * 2, -7 Mod 3, 2 ^ 10, 5--3"), "3.5|3|4|4|-1|1024.0|8");
  // SQLite's own division by zero gives Null without an error, so the error has to come from the
  // library's function.
  EXPECT_EQ(run(u8"SELECT 1 \\ 0"), "error: Division by zero");
}

TEST_F(JetSqlOnDb, TopAndTopPercent) {
  exec(u8"CREATE TABLE t (v LONG, k TEXT(1))");
  // Rows 1 to 10, odd numbers with k = 'a' and even ones with 'b', so five of each.
  for (int i = 1; i <= 10; ++i)
    ASSERT_EQ(db.run("INSERT INTO t VALUES (" + std::to_string(i) + (i % 2 ? ", 'a')" : ", 'b')")), "");
  EXPECT_EQ(run(u8"SELECT TOP 3 v FROM t ORDER BY v DESC"), "10\n9\n8");
  EXPECT_EQ(run(u8"SELECT TOP 25 PERCENT v FROM t ORDER BY v"), "1\n2\n3");  // 2.5 rows round up
  // The percentage is taken of the rows that pass WHERE: 20 percent of the five 'b' rows is
  // exactly 1, and a whole result is not rounded up. Counted over all ten rows it would be 2.
  EXPECT_EQ(run(u8"SELECT TOP 20 PERCENT v FROM t WHERE k = 'b' ORDER BY v"), "2");

  dbx::JetTranslation tr;
  ASSERT_EQ(db.translate("SELECT TOP 40 PERCENT v FROM t WHERE k = ? AND v > @min ORDER BY v", tr), "");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.handle(), tr.sql.c_str(), -1, &st, nullptr), SQLITE_OK) << tr.sql;
  // The query appears twice in the SQL, once to give rows and once to be counted, yet its
  // parameters must not double. The '?' is numbered and @min is one parameter by its name.
  EXPECT_EQ(sqlite3_bind_parameter_count(st), 2);
  sqlite3_bind_text(st, 1, "a", -1, SQLITE_STATIC);
  // Asked for by name, so the test does not rest on the number SQLite gives to @min. SQLITE_STATIC
  // above is correct because the literal "a" outlives the statement.
  sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, "@min"), 1);
  std::string got;
  while (sqlite3_step(st) == SQLITE_ROW) got += std::to_string(sqlite3_column_int(st, 0)) + " ";
  // Must come before the fixture closes the database: sqlite3_close() refuses a connection that
  // still has unfinished statements and leaves it open.
  sqlite3_finalize(st);
  EXPECT_EQ(got, "3 5 ");  // 40% of 3, 5, 7, 9 is 1.6 rows: two
}

TEST_F(JetSqlOnDb, SelectIntoMakesATable) {
  exec(u8"CREATE TABLE t (a LONG, b TEXT(5))");
  exec(u8"INSERT INTO t VALUES (1, 'x')");
  exec(u8"INSERT INTO t VALUES (2, 'y')");
  dbx::JetTranslation tr;
  // Translated and run in two steps because the returns_rows flag is checked in between; run()
  // would hide the translation.
  ASSERT_EQ(db.translate("SELECT a, b & '!' AS c INTO copy FROM t WHERE a > 1", tr), "");
  EXPECT_FALSE(tr.returns_rows);
  ASSERT_EQ(db.run_sqlite(tr.sql), "");
  EXPECT_EQ(run(u8"SELECT * FROM copy"), "2|'y!'");
}

TEST_F(JetSqlOnDb, UpdateOverAnInnerJoin) {
  exec(u8"CREATE TABLE a (id LONG, x TEXT(10))");
  exec(u8"CREATE TABLE b (aid LONG, y TEXT(10), z LONG)");
  exec(u8"INSERT INTO a VALUES (1, 'old')");
  exec(u8"INSERT INTO a VALUES (2, 'old')");
  exec(u8"INSERT INTO a VALUES (3, 'old')");
  exec(u8"INSERT INTO b VALUES (1, 'one', 5)");
  exec(u8"INSERT INTO b VALUES (2, 'two', 0)");
  // Row 1 alone meets both conditions. Row 2 has a partner but its z is 0, and row 3 has no
  // partner in b, so both keep 'old'.
  exec(u8"UPDATE a INNER JOIN b ON a.id = b.aid SET a.x = b.y & '+' WHERE b.z > 0");
  EXPECT_EQ(run(u8"SELECT x FROM a ORDER BY id"), "'one+'\n'old'\n'old'");
  // Here the target is the first table again but known by its alias q, and the value comes from
  // the joined table: 1 * 10 and 2 * 10.
  exec(u8"UPDATE b AS q INNER JOIN a ON a.id = q.aid SET q.z = a.id * 10");
  EXPECT_EQ(run(u8"SELECT z FROM b ORDER BY aid"), "10\n20");
}

TEST_F(JetSqlOnDb, DeleteStarAndDeleteOverAJoin) {
  exec(u8"CREATE TABLE t (id LONG, f LONG)");
  exec(u8"CREATE TABLE u (tid LONG, gone YESNO)");
  for (const char8_t* row : {u8"1, 0", u8"2, 0", u8"3, 0", u8"4, 1"})
    exec(u8"INSERT INTO t VALUES (" + std::u8string(row) + u8")");
  exec(u8"INSERT INTO u VALUES (2, True)");
  exec(u8"INSERT INTO u VALUES (3, False)");
  exec(u8"DELETE * FROM t WHERE f = 1");
  // Only row 2 goes: row 3 is joined but not marked as gone, and row 1 has no partner. Row 4 was
  // removed by the statement before, through f = 1.
  exec(u8"DELETE t.* FROM t INNER JOIN u ON t.id = u.tid WHERE u.gone = True");
  EXPECT_EQ(run(u8"SELECT id FROM t ORDER BY id"), "1\n3");
}

// A GUID is stored as text in braces with capital letters. Both ways of writing the literal, with
// and without the word guid, come to that one form, otherwise the search by k would miss the row.
TEST_F(JetSqlOnDb, GuidLiteralsMatchTheStoredForm) {
  exec(u8"CREATE TABLE g (k GUID, n LONG)");
  exec(u8"INSERT INTO g VALUES ({guid {6b29fc40-ca47-1067-b31d-00dd010662da}}, 1)");
  EXPECT_EQ(run(u8"SELECT k FROM g"), "'{6B29FC40-CA47-1067-B31D-00DD010662DA}'");
  EXPECT_EQ(run(u8"SELECT n FROM g WHERE k = {6B29FC40-CA47-1067-B31D-00DD010662DA}"), "1");
}

TEST_F(JetSqlOnDb, TextsStayTextsAndOneStatementRuns) {
  exec(u8"CREATE TABLE t (s TEXT(50))");
  // Jet also allows double quotes around a text, so the single quote inside is data. In the SQLite
  // statement it has to be doubled, or the text would end there and the DELETE would begin.
  exec(u8"INSERT INTO t VALUES (\"x'; DELETE FROM t; --\")");
  exec(u8"INSERT INTO t VALUES ('[a] #1/1/2000# {b} \"c\" & d')");
  EXPECT_EQ(run(u8"SELECT s FROM t WHERE s LIKE '*DELETE*'"), "'x'; DELETE FROM t; --'");
  EXPECT_EQ(run(u8"SELECT Count(*) FROM t WHERE s = '[a] #1/1/2000# {b} \"c\" & d'"), "1");
  // The whole input is refused, not just its second half: the count that follows is still 2.
  EXPECT_NE(run(u8"SELECT 1; DELETE FROM t").find("more than one statement"), std::string::npos);
  EXPECT_EQ(run(u8"SELECT Count(*) FROM t"), "2");
}

TEST_F(JetSqlOnDb, NamedParametersAreOneParameterPerName) {
  exec(u8"CREATE TABLE t (a LONG, b LONG)");
  exec(u8"INSERT INTO t VALUES (1, 2)");
  dbx::JetTranslation tr;
  // [@v] and @v are the same parameter, and '?' is a second one, so SQLite counts two, with @v
  // first. A caller binds @v once for both places.
  ASSERT_EQ(db.translate("SELECT Count(*) FROM t WHERE a = [@v] OR b = @v OR a = ?", tr), "");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.handle(), tr.sql.c_str(), -1, &st, nullptr), SQLITE_OK) << tr.sql;
  EXPECT_EQ(sqlite3_bind_parameter_count(st), 2);
  EXPECT_EQ(sqlite3_bind_parameter_index(st, "@v"), 1);
  sqlite3_finalize(st);
}

// Jet's True is -1: every truth that a query gives as a value is -1 or 0 (a
// Null stays Null), where SQLite's are 1 and 0; where a condition filters
// (WHERE, HAVING, ON, IIf's test) it is left as SQLite reads it.
TEST_F(JetSqlOnDb, TruthIsMinusOneAsInJet) {
  // Not works on the bits of a number: Not 0 is -1, Not -1 is 0 and Not 5 is -6. For that reason a
  // comparison must already be -1 or 0 before Not is applied; the complement of SQLite's 1 would
  // be -2, which again counts as true.
  const struct {
    const char* expr;
    const char* value;
  } values[] = {
      {"True, False, 1 < 2, 2 < 1, 1 = 1, 1 <> 1, 2 >= 2, 2 <= 1", "-1|0|-1|0|-1|0|-1|0"},
      {"Not False, Not True, Not (1 < 2), Not (2 < 1), Not 0, Not -1, Not 5, Not Null", "-1|0|0|-1|-1|0|-6|NULL"},
      {"(1 < 2) = True, (2 < 1) = False, (1 < 2) = 1, True = (1 = 1), 1 < 2 = 2 < 3", "-1|-1|0|-1|-1"},
      {"1 < 2 And 2 < 3, 1 < 2 And 3 < 2, 2 < 1 Or 2 < 3, 2 < 1 Or 3 < 2, Not (1 < 2 And 2 < 1)", "-1|0|-1|0|-1"},
      {"True And Null, False And Null, True Or Null, False Or Null, 1 < Null", "NULL|0|-1|NULL|NULL"},
      {"'ab' Like 'a*', 'ab' Not Like 'a*', 'b' Like 'a*', Null Like 'a'", "-1|0|0|NULL"},
      {"Null Is Null, 1 Is Null, 1 Is Not Null, 2 Between 1 And 3, 5 Between 1 And 3, 2 Not Between 1 And 3",
       "-1|0|-1|-1|0|0"},
      {"2 In (1, 2), 5 In (1, 2), 5 Not In (1, 2), Exists (SELECT 1), Not Exists (SELECT 1)", "-1|0|-1|-1|0"},
      {"(1 < 2) + 1, -(1 < 2), 2 * (1 < 2), Abs(1 < 2), (1 < 2) & '', IIf(1 < 2, 'y', 'n'), CBool(7)",
       "0|1|-2|1|'-1'|'y'|-1"},
  };
  for (const auto& v : values) EXPECT_EQ(db.run(std::string("SELECT ") + v.expr), v.value) << v.expr;

  exec(u8"CREATE TABLE t (id COUNTER, qty LONG, ok YESNO)");
  for (const char* row : {"1, True", "2, False", "4, True", "5, False", "6, True", "9, False", "Null, True"})
    ASSERT_EQ(db.run(std::string("INSERT INTO t (qty, ok) VALUES (") + row + ")"), "");
  EXPECT_EQ(run(u8"SELECT Count(*) FROM t WHERE (qty > 3) = True"), "4");
  EXPECT_EQ(run(u8"SELECT Count(*) FROM t WHERE (qty > 3) = False"), "2");
  // Sum over truths counts downwards, hence the minus signs. Four quantities are above 3; four
  // rows are ok; rows 3 and 5 are both. The row with a Null quantity gives Null, which Sum skips.
  EXPECT_EQ(run(u8"SELECT -Sum(qty > 3), Sum(ok), -Sum(ok And qty > 3) FROM t"), "4|-4|2");
  EXPECT_EQ(run(u8"SELECT id FROM t WHERE Not ok AND qty > 3 ORDER BY id"), "4\n6");
  // Since truth is -1 it sorts before 0, and SQLite puts Null ahead of both, so the order is 7,
  // then 3 and 5, then 1.
  EXPECT_EQ(run(u8"SELECT id, qty > 3 FROM t WHERE ok = True ORDER BY qty > 3, id"), "7|NULL\n3|-1\n5|-1\n1|0");
  EXPECT_EQ(run(u8"SELECT qty > 3 AS big, Count(*) FROM t GROUP BY qty > 3 HAVING Count(*) > 1 ORDER BY 1"),
            "-1|4\n0|2");
  // A comparison written into a Yes/No field is stored as -1 or 0. Row 3 has the quantity 4, which
  // is not above 4, so its flag turns from True to False.
  exec(u8"UPDATE t SET ok = qty > 4 WHERE qty IS NOT NULL");
  EXPECT_EQ(run(u8"SELECT ok, Not ok FROM t WHERE id < 4 ORDER BY id"), "0|-1\n0|-1\n0|-1");
  exec(u8"CREATE VIEW big AS SELECT id, qty > 3 AS large, Not ok AS small FROM t");
  // The values must be Jet's inside the stored view too, as the view's text is SQLite SQL that is
  // not translated again when it is read.
  EXPECT_EQ(run(u8"SELECT large, small FROM big WHERE id IN (1, 5, 7) ORDER BY id"), "0|-1\n-1|0\nNULL|0");
  EXPECT_EQ(run(u8"SELECT Count(*) FROM big WHERE large = True"), "4");
}

// Jet's And and Or combine the bits of numbers (True, -1, has them all, so
// conditions and Yes/No values combine as truths); with Null, And gives 0
// beside a 0 and Or gives -1 beside a -1, else Null.
TEST_F(JetSqlOnDb, AndOrOfNumbersCombineTheirBits) {
  // In bits, 5 is 101 and 3 is 011, so And gives 001 and Or gives 111, which is 7. -6 And 7 is 2,
  // because the last three bits of -6 are 010. Fractions are rounded first: 1.5 becomes 2, and 2
  // And 3 is 2, where cutting would give 1.
  const struct {
    const char* expr;
    const char* value;
  } values[] = {
      {"5 And 3, 5 Or 3, 12 And 10, 12 Or 3, -6 And 7, 5 And 0", "1|7|8|15|2|0"},
      {"True And 5, (1 < 2) And 6, (2 < 1) Or 6, 5 Or True, 1.5 And 3", "5|6|6|-1|2"},
      {"5 And Null, 0 And Null, Null And 0, 5 Or Null, -1 Or Null, Null Or -1", "NULL|0|0|NULL|-1|-1"},
      {"True And True, True And False, False Or True, (1 < 2) And (2 < 3)", "-1|0|-1|-1"},
  };
  for (const auto& v : values) EXPECT_EQ(db.run(std::string("SELECT ") + v.expr), v.value) << v.expr;
  exec(u8"CREATE TABLE n (id COUNTER, qty LONG, ok YESNO)");
  for (const char* row : {"1, True", "2, False", "3, True", "6, True"})
    ASSERT_EQ(db.run(std::string("INSERT INTO n (qty, ok) VALUES (") + row + ")"), "");
  EXPECT_EQ(run(u8"SELECT qty And 2, qty Or 8 FROM n ORDER BY id"), "0|9\n2|10\n2|11\n2|14");
  // As a filter, any result other than 0 lets the row through, so this finds the odd quantities 1
  // and 3. SQLite's own AND would let all four rows pass.
  EXPECT_EQ(run(u8"SELECT id FROM n WHERE qty And 1 ORDER BY id"), "1\n3");
  EXPECT_EQ(run(u8"SELECT id FROM n WHERE ok And qty > 2 ORDER BY id"), "3\n4");
  // One more than the largest 32-bit number, 2147483647, is an error and is not cut down to its
  // low bits.
  EXPECT_EQ(db.run("SELECT 2147483648 And 1"), "error: Overflow");
}


// A stored procedure's declaration and its names as positional parameters.
TEST(JetTranslate, DeclaredParameters) {
  struct Decl {
    const char* text;
    // The offset lies just behind the semicolon: in the second case that is 18, the blank before
    // SELECT. Without a declaration it is 0. The type is kept as written, inner blanks included,
    // and two names that differ only in case clash.
    const char* parsed;  // name:type|...; then '@' and the statement's offset, or "error"
  } decls[] = {
      {"SELECT 1", "@0"},
      {"PARAMETERS a Long; SELECT a", "a:Long@18"},
      {"parameters [Least qty] Text ( 50 ), b DateTime;DELETE FROM t", "Least qty:Text ( 50 )|b:DateTime@47"},
      {"PARAMETERS a Long, A Text; SELECT 1", "error"},
      {"PARAMETERS a; SELECT 1", "error"},
      {"PARAMETERS a Long SELECT 1", "error"},
      {"PARAMETERS a Text(x); SELECT 1", "error"},
  };
  for (const Decl& d : decls) {
    std::vector<dbx::JetParameter> ps;
    // A start value that no case expects, so "@0" proves that jet_parameters() set the offset
    // itself.
    std::size_t at = 99;
    std::string error;
    std::string got;
    if (dbx::jet_parameters(d.text, ps, at, error)) {
      for (const auto& p : ps) got += (got.empty() ? "" : "|") + p.name + ":" + p.type;
      got += "@" + std::to_string(at);
    } else {
      // A refusal must explain itself. With an empty message this text differs from "error" and
      // the comparison fails.
      got = error.empty() ? "error without a message" : "error";
    }
    EXPECT_EQ(got, d.parsed) << d.text;
  }

  // A bare name from this list becomes '?' and its place counted from 1, whatever its case: 'кол'
  // is second and gives ?2, even though it comes first in the statement. Len is listed to show
  // that a call of Len() is not taken for the parameter.
  const std::vector<std::string> names = {s8(u8"Из"), s8(u8"Кол"), "Len"};
  const Case cases[] = {
      {u8"SELECT * FROM t WHERE a = [кол] AND b > из", u8"SELECT * FROM \"t\" WHERE \"a\" = ?2 AND \"b\" > ?1"},
      // Qualified names and functions stay what they are.
      {u8"SELECT t.Из, Из.x, Len(1) FROM t", u8"SELECT \"t\".\"Из\", \"Из\".\"x\", Len(1) FROM \"t\""},
  };
  for (const Case& c : cases) {
    dbx::JetTranslation tr;
    std::string error;
    ASSERT_TRUE(dbx::jet_translate(s8(c.jet), tr, error, names)) << error;
    EXPECT_EQ(tr.sql, s8(c.sqlite));
  }
}

// Two tables that share field names, as the catalogue's materials and their
// type parameters do.
class MaterialSchema final : public dbx::JetSchema {
 public:
  // Name and Type occur in both tables, the other fields in one only, so a join of the two has
  // exactly two shared names.
  std::vector<Column> columns(std::string_view table) override {
    if (dbx::jet_name_key(table) == "mtmaterial")
      return {{"MTGuidID", "GUID"}, {"Name", "TEXT(255)"}, {"Type", "LONG"}, {"Purpose", "LONG"},
              {"TypeParGuidID", "GUID"}};
    if (dbx::jet_name_key(table) == "mttypepars")
      return {{"GuidID", "GUID"}, {"Name", "TEXT(50)"}, {"Type", "LONG"}, {"D2", "DOUBLE"}};
    return {};
  }
  // Knows no stored spellings, so table names stay as written. Field names in the result still
  // follow columns(): p.name comes back as p.Name.
  std::string stored_name(std::string_view) override { return ""; }
};

// Jet names a field table.field when another field of the result has its
// name and comes from another table; the rest keep SQLite's names ("").
TEST(JetTranslate, FieldsSharedByTwoTablesAreNamedByTheirTable) {
  // A star is spread out here, unlike in field_types: the first case has five fields of one table
  // and four of the other, so nine entries with four of them filled. An alias takes a field out of
  // the renaming but can still cause it: p.Type AS Name makes the plain Name beside it m.Name.
  // Computed fields do neither.
  const struct {
    const char* jet;
    const char* names;  // joined by '|'; "" for none renamed
  } cases[] = {
      {"SELECT * FROM MTMaterial INNER JOIN  MTTypePars ON (MTMaterial.TypeParGuidID = MTTypePars.GuidID AND "
       "MTMaterial.MTGuidID = {guid {6b29fc40-ca47-1067-b31d-00dd010662da}})",
       "|MTMaterial.Name|MTMaterial.Type||||MTTypePars.Name|MTTypePars.Type|"},
      {"SELECT m.*, p.name FROM mtmaterial AS m, MTTypePars p", "|m.Name||||p.Name"},
      {"SELECT MTMaterial.Name, MTTypePars.Name, Purpose, D2 FROM MTMaterial, MTTypePars",
       "MTMaterial.Name|MTTypePars.Name||"},
      {"SELECT MTTypePars.*, Purpose FROM MTMaterial INNER JOIN MTTypePars ON TypeParGuidID = GuidID", ""},
      // An alias stands; a column named like it takes its table's name.
      {"SELECT m.Name, p.Name AS PName FROM MTMaterial AS m, MTTypePars AS p", ""},
      {"SELECT m.Name, p.Type AS Name FROM MTMaterial AS m, MTTypePars AS p", "m.Name|"},
      {"SELECT a.Name, b.Name FROM MTTypePars AS a INNER JOIN MTTypePars AS b ON a.GuidID = b.GuidID", "a.Name|b.Name"},
      {"SELECT p.Name & '', m.Name FROM MTMaterial AS m, MTTypePars AS p", ""},
      {"SELECT m.Name, p.Name FROM MTMaterial AS m, MTTypePars AS p UNION SELECT Name, Name FROM MTMaterial",
       "m.Name|p.Name"},
      // One table names no field twice; a subquery's fields are not known.
      {"SELECT Name, Name FROM MTMaterial", ""},
      {"SELECT * FROM MTMaterial, (SELECT Name FROM MTTypePars) AS s", ""},
      {"SELECT m.Name, s.Name FROM MTMaterial AS m, (SELECT Name FROM MTTypePars) AS s", "m.Name|s.Name"},
  };
  for (const auto& c : cases) {
    MaterialSchema schema;
    dbx::JetTranslation t;
    std::string error;
    ASSERT_TRUE(dbx::jet_translate(c.jet, t, error, {}, &schema)) << c.jet << ": " << error;
    std::string names;
    // Two empty names would join to "|", so the expected "" for a result of several fields means
    // that field_names itself is empty.
    for (std::size_t i = 0; i < t.field_names.size(); ++i) names += (i ? "|" : "") + t.field_names[i];
    EXPECT_EQ(names, c.names) << c.jet;
  }
}

// A text written into a Date/Time field is read as CDate reads it; a date or
// a number goes in as it is.
TEST(JetTranslate, TextsWrittenIntoDateFieldsBecomeDates) {
  FakeSchema schema;
  // A value is wrapped when it is or may be a text: a literal, the text field Name, or a '?' whose
  // type is not known until it is bound. Dates, Null and date arithmetic go in bare. #3/5/2025# is
  // read as month first, the 5th of March, day 45721. An INSERT ... SELECT goes through jet_rows
  // only if one of its columns needs the conversion.
  const Case cases[] = {
      {u8"INSERT INTO Goods (Name, Made) VALUES ('a', '5.3.2025 9:7')",
       u8"INSERT INTO \"Goods\" (\"Name\", \"Made\") VALUES ('a', jet_datetime('5.3.2025 9:7'))"},
      {u8"INSERT INTO Goods (Made, Qty) VALUES (?, ?)",
       u8"INSERT INTO \"Goods\" (\"Made\", \"Qty\") VALUES (jet_datetime(?), ?)"},
      {u8"INSERT INTO Goods (Made) VALUES (#3/5/2025#)", u8"INSERT INTO \"Goods\" (\"Made\") VALUES (45721.0)"},
      {u8"INSERT INTO Goods (Made) VALUES (Null)", u8"INSERT INTO \"Goods\" (\"Made\") VALUES (NULL)"},
      {u8"UPDATE Goods SET Made = Name, Qty = 1 WHERE Made = Now()",
       u8"UPDATE \"Goods\" SET \"Made\" = jet_datetime(\"Name\"), \"Qty\" = 1 WHERE \"Made\" = Now()"},
      {u8"UPDATE Goods SET Made = Made + 1", u8"UPDATE \"Goods\" SET \"Made\" = \"Made\" + 1"},
      {u8"INSERT INTO Goods (Name, Made) SELECT Name, Name FROM Goods",
       u8"WITH jet_rows (jet_1, jet_2) AS (SELECT \"Name\", \"Name\" FROM \"Goods\") INSERT INTO \"Goods\" "
       u8"(\"Name\", \"Made\") SELECT jet_1, jet_datetime(jet_2) FROM jet_rows"},
      {u8"INSERT INTO Goods (Name, Made) SELECT g.Name, g.Made FROM Goods AS g",
       u8"INSERT INTO \"Goods\" (\"Name\", \"Made\") SELECT \"g\".\"Name\", \"g\".\"Made\" FROM \"Goods\" AS \"g\""},
  };
  for (const Case& c : cases) EXPECT_EQ(translated(c.jet, schema).sql, s8(c.sqlite)) << s8(c.jet);
}

// ALTER TABLE changes a table's constraints through the caller: the
// translation says what to add or drop, with no SQLite statement.
TEST(JetTranslate, ConstraintsOfAnExistingTableAreChangesForTheCaller) {
  using Change = dbx::JetConstraintChange;
  const struct {
    const char* jet;
    Change::Kind kind;
    const char* said;  // table:name:columns:related table:related columns:on delete:on update
  } cases[] = {
      {"ALTER TABLE Orders ADD CONSTRAINT CustomersOrders FOREIGN KEY (CustomerID) REFERENCES Customers",
       Change::kAddForeignKey, "Orders:CustomersOrders:CustomerID:Customers:::"},
      {"ALTER TABLE Orders ADD CONSTRAINT r FOREIGN KEY (CustomerID) REFERENCES Customers ON DELETE CASCADE",
       Change::kAddForeignKey, "Orders:r:CustomerID:Customers::CASCADE:"},
      {"ALTER TABLE Orders ADD CONSTRAINT r FOREIGN KEY (CustomerID) REFERENCES Customers ON UPDATE CASCADE",
       Change::kAddForeignKey, "Orders:r:CustomerID:Customers:::CASCADE"},
      {"alter table [Order Lines] add constraint r foreign key (a, [b c]) references o (x, y) on delete cascade "
       "on update cascade;",
       Change::kAddForeignKey, "Order Lines:r:a,b c:o:x,y:CASCADE:CASCADE"},
      {"ALTER TABLE t ADD CONSTRAINT r FOREIGN KEY (a) REFERENCES o ON DELETE SET NULL ON UPDATE NO ACTION",
       Change::kAddForeignKey, "t:r:a:o::SET NULL:"},
      {"ALTER TABLE Orders DROP CONSTRAINT CustomersOrders", Change::kDrop, "Orders:CustomersOrders:::::"},
  };
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
  };
  for (const auto& c : cases) {
    dbx::JetTranslation t;
    std::string error;
    ASSERT_TRUE(dbx::jet_translate(c.jet, t, error)) << c.jet << ": " << error;
    const Change& k = t.constraint;
    EXPECT_EQ(k.kind, c.kind) << c.jet;
    EXPECT_EQ(k.table + ":" + k.name + ":" + join(k.columns) + ":" + k.related_table + ":" + join(k.related_columns) +
                  ":" + k.on_delete + ":" + k.on_update,
              c.said)
        << c.jet;
    // Empty SQL means success here, so a caller cannot tell by the text alone: it has to look at
    // constraint.kind before it runs anything.
    EXPECT_TRUE(t.sql.empty() && t.is_ddl && !t.returns_rows) << c.jet;
  }
  for (const auto& [jet, message] : {std::pair{"ALTER TABLE t ADD CONSTRAINT u UNIQUE (a)", "ADD CONSTRAINT"},
                                     std::pair{"ALTER TABLE t ADD CONSTRAINT c CHECK (a > 0)", "ADD CONSTRAINT"},
                                     std::pair{"ALTER TABLE t ADD FOREIGN KEY (a) REFERENCES o", "CONSTRAINT and"},
                                     std::pair{"ALTER TABLE t ADD CONSTRAINT r FOREIGN KEY (a)", "REFERENCES expected"},
                                     std::pair{"ALTER TABLE t DROP CONSTRAINT", "a constraint name expected"}}) {
    dbx::JetTranslation t;
    std::string error;
    EXPECT_FALSE(dbx::jet_translate(jet, t, error)) << jet;
    EXPECT_NE(error.find(message), std::string::npos) << jet << ": " << error;
    // After a refusal the kind stays kNone, so a caller that looks only at the change finds
    // nothing to carry out.
    EXPECT_EQ(t.constraint.kind, Change::kNone) << jet;
  }
}

}  // namespace
