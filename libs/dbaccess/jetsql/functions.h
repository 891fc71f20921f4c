// The SQL functions, the JETTEXT collation and the LIKE that translated Jet
// statements call, and the OLE date arithmetic under them. All texts here are
// UTF-8 (the database's encoding).
#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;

namespace dbx {

// The name of the collation that compares texts as Jet does: without regard to
// case, Cyrillic included. Text columns are created with it.
constexpr const char* kJetTextCollation = "JETTEXT";

// Makes a connection speak Jet SQL, as every connection the library opens
// does: registers the collation, LIKE and the Jet functions, switches off
// SQLite's reading of a double-quoted name that names nothing as a text (a
// misspelt field is an error), and switches off the FTS3 tokenizer function,
// which hands out and takes C pointers. SQLITE_OK or the failing result code.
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
// Russian month and day names; it knows the named formats General Number,
// Currency, Fixed, Standard, Percent, General Date, Long Date, Short Date, Long
// Time, Short Time and custom formats of digit placeholders (0 # , . % and up
// to three ';' sections) or of date parts (d m y h n s q w, AM/PM). CCur rounds
// to four decimals as a Currency field stores (jet_money does the same for the
// translator, keeping Null); jet_datetime is what the translator writes into a
// Date/Time field: a text's date (jet_cdate_text), a number or Null as it is,
// else Jet's type mismatch (SQLITE_MISMATCH). The aggregates First, Last,
// StDev, StDevP, Var and VarP are Jet's; jet_cysum sums Currency exactly.
//
// LIKE is Jet's, without regard to case: * or % any run of characters, ? or _ one
// character, # one digit, [a-z] [!a-z] a character in or not in a set. A
// wildcard character in brackets stands for itself: [*] [%] [?] [_] [#] [[];
// so does the character after an ESCAPE character.
int jet_setup_connection(sqlite3* db);

// Whether a Jet function (or one the translator writes) of that name takes
// that many arguments here; names without regard to case.
bool jet_function_known(std::string_view name, int args);

// A Currency value: the number rounded to four decimals, half away from zero,
// as a value of the field reads back (VT_CY holds ten-thousandths). False for
// a number outside Currency's range.
bool jet_currency_units(double value, std::int64_t& units);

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
// 1930..1999. A time "h:m[:s] [AM|PM]" (each of one or two digits) may follow
// the date or stand alone (on 30.12.1899). Surrounding blanks are ignored.
// False for anything else.
bool jet_parse_date(std::string_view text, bool day_first, double& ole);

// A text as CDate reads it into a date (as an OLE date): a date and/or time
// as jet_parse_date reads it day first, or a number within the dates' range.
// False for anything else.
bool jet_cdate_text(std::string_view text, double& ole);

}  // namespace dbx
