// The Jet SQL translator's tokens: a statement read into words, names, texts,
// numbers, dates, GUIDs, parameters and operators, and the word tests the
// parser shares with the tokenizer. Inside the translator only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbx::jetsql {

// What is wrong with a statement; jet_translate turns it into its message.
struct TranslateError {
  std::string message;
};

[[noreturn]] inline void fail(std::string message) { throw TranslateError{std::move(message)}; }

enum class Tk {
  kWord,      // a bare word: keyword, name or function
  kName,      // [name] or `name`
  kString,    // 'text' or "text"; text holds the value
  kNumber,
  kDate,      // #...#; text holds what stands between the #
  kGuid,      // {guid {...}} or {...}; text holds the 36 characters, upper case
  kParam,     // ? ?NNN @name :name [@name]
  kIdentity,  // @@IDENTITY
  kOp,
  kEnd,
};

struct Token {
  Tk kind;
  std::string text;
  std::size_t pos = 0, len = 0;  // where it stands in the statement
  int param = 0;                 // SQLite's number of a parameter
};

inline bool digit(char c) { return c >= '0' && c <= '9'; }
bool same_ascii_nocase(std::string_view a, std::string_view b);
// Two names the same to Jet: without regard to case, Cyrillic included.
bool same_name(std::string_view a, std::string_view b);
std::string upper_ascii(std::string_view s);
// Jet's reserved words that the translator reads as keywords; any other bare
// word is a name (or a function before '(').
bool reserved(std::string_view word);

// The statement's tokens, the last of kind kEnd; raises TranslateError for a
// text that does not read as tokens.
std::vector<Token> tokenize(std::string_view s);
// The numbers SQLite gives parameters: ? the next one, ?NNN that one, a name the
// next one at its first appearance.
void number_parameters(std::vector<Token>& tokens);
// A stored procedure's declared names (or names taken for parameters) become
// positional parameters, numbered on from `after`.
void declared_parameters(std::vector<Token>& tokens, std::span<const std::string> names, int after);

}  // namespace dbx::jetsql
