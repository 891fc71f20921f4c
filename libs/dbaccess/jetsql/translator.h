// Jet SQL on SQLite: the translation of one Jet statement into SQLite's dialect.
// The functions, collation and LIKE that translated statements rely on are in
// functions.h. All texts here are UTF-8 (the database's encoding).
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

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libs/dbaccess/jetsql/translation.h"

namespace dbx {

// A name as an SQLite identifier: in double quotes, inner quotes doubled (UTF-8).
std::string quote_name(std::string_view name);
// A text as an SQLite literal: in single quotes, inner quotes doubled (UTF-8).
std::string quote_text(std::string_view text);
// A name as a Jet statement names a table, view, procedure or field: in brackets
// (any code page). Nothing for a name no statement can hold: an empty one, one
// holding ']' (which would end the brackets) and one starting with '@' (which
// the brackets make a parameter).
std::optional<std::string> jet_quote_name(std::string_view name);
// A number as an SQLite REAL literal, in the C locale, that reads back as the same double.
std::string real_literal(double value);

// What follows the declared type of a text column of `size` characters (0: a
// long text): the JETTEXT collation and, with a size, the jet_len_ CHECK.
std::string jet_text_clauses(std::string_view column, int size);

// A name as Jet compares names: folded to lower case, Cyrillic included (UTF-8).
std::string jet_name_key(std::string_view name);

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
// Truth is Jet's: a comparison, Not, And, Or, Like, Is Null, Between, In and
// Exists give -1 for true and 0 for false wherever their value is taken (a
// field of a query, a sort or group key, an operand, a value written); in
// WHERE, HAVING, ON and IIf's test they stay SQLite's conditions. Not of a
// number turns its bits over (Not 0 is -1).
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
// - And and Or of numbers that are no truth values give -1 or 0, where Jet
//   combines their bits.
// - ALTER TABLE ... ADD CONSTRAINT takes a FOREIGN KEY only (out.constraint);
//   a PRIMARY KEY, UNIQUE or CHECK added to an existing table is refused.
//
// With parameter_names (a stored procedure's declared parameters, or names Jet
// takes for parameters), a name equal to one of them (bare or bracketed,
// without regard to case, not qualified by a table nor qualifying a column, not
// a function) is that parameter: the positional parameter ?N, N its place in
// the list from 1, after the numbers the statement's own markers take.
//
// With a schema: a name is written as the database spells it (SQLite matches
// names without regard to the case of Latin letters only) and names the
// statement itself makes (aliases) as first written; the types of columns
// give the types of expressions, and so field_types, and Currency stays exact
// to four decimals: a Currency value that arithmetic or Sum and Avg make, and
// a value written into a Currency field, is rounded to four decimals (CCur);
// a text written into a Date/Time field becomes the date CDate reads in it
// (jet_datetime), or fails as Jet's type mismatch.
//
// Only Jet's functions may be called (with the arguments they take); any other
// name is refused as Jet refuses it.
bool jet_translate(std::string_view jet, JetTranslation& out, std::string& error,
                   std::span<const std::string> parameter_names = {}, JetSchema* schema = nullptr);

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

}  // namespace dbx
