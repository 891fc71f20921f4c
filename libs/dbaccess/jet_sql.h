// Jet SQL on SQLite: the translation of one Jet statement into SQLite's dialect,
// and the functions, collation and LIKE that translated statements rely on.
// All texts here are UTF-8 (the database's encoding).
//
// What a translated schema looks like, for the code that reads it back:
// - A column's declared type starts with the Jet type name as the caller wrote
//   it, and ends with its size or precision in parentheses when given
//   ("TEXT(50)", "DECIMAL(10,2)"). MEMO, NOTE, STRING and ALPHANUMERIC are
//   followed by the word TEXT ("MEMO TEXT", "STRING TEXT(20)") so that SQLite
//   gives them text affinity; read the first word.
// - A COUNTER / AUTOINCREMENT / IDENTITY column becomes
//   `name INTEGER PRIMARY KEY AUTOINCREMENT`.
// - Text columns (TEXT, CHAR, VARCHAR, MEMO and their synonyms) carry
//   COLLATE JETTEXT; a text column of n characters (255 without a size) carries
//   CONSTRAINT "jet_len_<column>" CHECK (length(column) <= n).
// - CREATE INDEX ix ON t stores the index as "t.ix" (jet_index_name), and
//   DROP INDEX ix ON t drops that one.
// - Primary-key columns are NOT NULL; BIT / YESNO / LOGICAL columns default to 0.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace dbx {

// The name of the collation that compares texts as Jet does: without regard to
// case, Cyrillic included. Text columns are created with it.
constexpr const char* kJetTextCollation = "JETTEXT";

// The CHECK constraint that holds a text column to its size is named this prefix
// followed by the column's name; SQLite reports a violation as
// "CHECK constraint failed: jet_len_<column>" (Jet's "field too small").
constexpr const char* kJetLengthConstraintPrefix = "jet_len_";

struct JetTranslation {
  std::string sql;            // one SQLite statement
  bool returns_rows = false;  // a query (SELECT without INTO), as opposed to an action
  bool is_ddl = false;        // CREATE / ALTER / DROP, and SELECT ... INTO (it creates a table)
};

// A name as an SQLite identifier: in double quotes, inner quotes doubled (UTF-8).
std::string quote_name(std::string_view name);
// A text as an SQLite literal: in single quotes, inner quotes doubled (UTF-8).
std::string quote_text(std::string_view text);

// What follows the declared type of a text column of `size` characters (0: a
// long text): the JETTEXT collation and, with a size, the jet_len_ CHECK.
std::string jet_text_clauses(std::string_view column, int size);

// Index names belong to their table, as Jet's do: an index is stored under this
// name ("<table>.<index>") and shown under its own.
std::string jet_index_name(std::string_view table, std::string_view index);

// Translates one Jet statement. False, with a message naming what is wrong, for
// text that is not one statement or that uses a form the translator refuses.
//
// Parameters: `?` stays positional; `@name`, `:name` and `[@name]` become the
// SQLite named parameter `@name` / `:name`, numbered by SQLite in the order of
// their first appearance (a repeated name is one parameter). Under TOP n PERCENT
// the query text appears twice, so each `?` is written `?N` with the number
// SQLite would have given it.
//
// Where the result differs from Jet's:
// - TOP n is LIMIT n: rows tied with the last one are not added; TOP n PERCENT
//   rounds up. TOP inside one member of a UNION is refused.
// - DISTINCTROW is DISTINCT: it removes rows equal in the selected fields, where
//   Jet removes rows that come from the same records.
// - SELECT ... INTO creates the table with the types SQLite derives from the
//   selected values, without the Jet type names or the JETTEXT collation.
// - Comparisons (=, <>, <, >, IN, BETWEEN) of two values neither of which is a
//   column compare texts with JETTEXT; ORDER BY, GROUP BY and DISTINCT on
//   computed texts compare them exactly.
// - + adds (texts that look like numbers are added, others count as 0); & joins.
// - Comparisons, NOT, AND, OR and LIKE give 1 for true (Jet: -1).
//
// With parameter_names (a stored procedure's declared parameters), a name equal
// to one of them (bare or bracketed, without regard to case, not qualified by a
// table nor qualifying a column, not a function) is that parameter: the
// positional parameter ?N, N its place in the list from 1.
bool jet_translate(std::string_view jet, JetTranslation& out, std::string& error,
                   std::span<const std::string> parameter_names = {});

// One entry of a PARAMETERS declaration.
struct JetParameter {
  std::string name;
  std::string type;  // as written: "Long", "Text (50)"
};

// Splits "PARAMETERS name type [, name type ...]; statement" into the declared
// parameters and the offset where the statement starts. A text without the
// declaration has no parameters and starts at 0. False, with a message, for a
// malformed declaration or a name declared twice.
bool jet_parameters(std::string_view jet, std::vector<JetParameter>& parameters, std::size_t& statement_at,
                    std::string& error);

// Registers the collation, LIKE and the Jet functions on a connection. SQLITE_OK
// or the failing SQLite result code.
//
// The functions keep Jet's names, except those SQLite reads as keywords:
// Left, Right and IsNull are jet_left, jet_right and jet_isnull, and the
// operators & \ Mod ^ are jet_concat, jet_idiv, jet_mod and jet_pow (the
// translator writes these names). IIf is SQLite's own iif, which, as Jet's does
// in a query, evaluates only the branch it returns. Conversions (CStr, CLng,
// CInt, CDbl, CSng, CBool, CDate, Val, Asc, Chr, Space, DateSerial) take a Null
// as an error, as Jet does; the other functions give Null for a Null value.
// Nz(v) gives a zero-length text for Null. InStr, StrComp and Replace compare
// without case unless given the compare argument 0. Format writes as a Russian
// system does: a decimal comma, a no-break space between thousands, dd.mm.yyyy,
// Russian month and day names; it knows the named formats General Number, Fixed,
// Standard, Percent, General Date, Long Date, Short Date, Long Time, Short Time
// and custom formats of digit placeholders (0 # , . % and up to three ';'
// sections) or of date parts (d m y h n s q w, AM/PM).
//
// LIKE is Jet's, without regard to case: * or % any run of characters, ? or _ one
// character, # one digit, [a-z] [!a-z] a character in or not in a set. A
// wildcard character in brackets stands for itself: [*] [%] [?] [_] [#] [[];
// so does the character after an ESCAPE character.
int jet_register_functions(sqlite3* db);

// Two texts (UTF-8) in the order of the JETTEXT collation: <0, 0 or >0.
int jet_text_compare(std::string_view a, std::string_view b);

// OLE Automation dates: days since 30.12.1899, the fraction the time of day;
// before that day the whole part counts back while the fraction still counts
// forward (-1.25 is 29.12.1899 6:00). Times are whole seconds (0..86399), dates
// within the years 100..9999. False outside them.
bool jet_ole_from_civil(int year, int month, int day, int seconds, double& ole);
bool jet_ole_to_civil(double ole, int& year, int& month, int& day, int& seconds);

// A date and/or time written as text, as an OLE date. Dates: "yyyy-m-d",
// "d.m.yyyy", and with '/' or '-' the order m/d/yyyy (Jet's #...# literals) or,
// with day_first, d/m/yyyy; two-digit years 00..29 are 2000..2029, 30..99 are
// 1930..1999. A time "h:mm[:ss] [AM|PM]" may follow the date or stand alone
// (on 30.12.1899). Surrounding blanks are ignored. False for anything else.
bool jet_parse_date(std::string_view text, bool day_first, double& ole);

}  // namespace dbx
