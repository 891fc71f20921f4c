// The Jet SQL translator's tokenizer.
#include "libs/dbaccess/jetsql/tokens.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/text/codepage.h"

namespace dbx::jetsql {
namespace {

// Cuts a statement's bytes into tokens in one pass from left to right, numbers its parameters and
// compares names. tokenize chooses a branch by the first character and hands quoted texts and
// GUIDs to read_quoted and read_guid; input that does not read leaves through fail, which throws.
// Bytes from 0x80 up count as word characters, so the letters of a UTF-8 name stay in one word.
// declared_parameters rewrites matching names as ?N, so it has to run before number_parameters,
// which turns the text of parameter tokens into numbers.
bool word_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}
bool word_start(unsigned char c) { return word_char(c) && !(c >= '0' && c <= '9'); }
bool hex_digit(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A text literal from `quote` to its closing quote; a doubled quote stands for one.
std::size_t read_quoted(std::string_view s, std::size_t i, char quote, std::string& value) {
  // Starts on the opening quote and returns the index just past the closing one. 'it''s' gives
  // it's: the first quote of the pair sees a second and the loop steps over both.
  for (++i; i < s.size(); ++i) {
    if (s[i] != quote) {
      value += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == quote) {
      value += quote;
      ++i;
    } else {
      return i + 1;
    }
  }
  fail("unterminated text literal");
}

// 8-4-4-4-12 hexadecimal digits.
bool guid_body(std::string_view g) {
  if (g.size() != 36) return false;
  for (std::size_t i = 0; i < g.size(); ++i)
    if ((i == 8 || i == 13 || i == 18 || i == 23) ? g[i] != '-' : !hex_digit(g[i])) return false;
  return true;
}

// {guid {xxxxxxxx-...}} or {xxxxxxxx-...} at s[i]; the end of it.
std::size_t read_guid(std::string_view s, std::size_t i, std::string& body) {
  auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  // After this step i is at most s.size(), so the substr below cannot throw; a lone '{' leaves an
  // empty rest and ends as a malformed literal.
  ++i;
  blanks();
  bool outer = false;
  if (same_ascii_nocase(s.substr(i, 4), "guid")) {
    i += 4;
    blanks();
    if (i >= s.size() || s[i] != '{') fail("malformed GUID literal");
    ++i;
    outer = true;
  }
  // Blanks are skipped around the inner braces but not inside them: the body must be exactly the
  // 36 characters before the first '}'.
  const std::size_t end = s.find('}', i);
  if (end == std::string_view::npos || !guid_body(s.substr(i, end - i))) fail("malformed GUID literal");
  body = std::string(s.substr(i, end - i));
  for (char& c : body)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  i = end + 1;
  if (outer) {
    blanks();
    if (i >= s.size() || s[i] != '}') fail("malformed GUID literal");
    ++i;
  }
  return i;
}

// Membership decides how a bare word reads: scan_from takes no word of this list for a table or an
// alias, so adding one makes it unusable as a name without brackets.
constexpr std::string_view kReserved[] = {
    "ADD",     "ALL",        "ALTER",     "AND",       "ANY",     "AS",      "ASC",     "BETWEEN",
    "BY",      "CHECK",      "COLUMN",    "CONSTRAINT", "CREATE", "DEFAULT", "DELETE",  "DESC",
    "DISTINCT", "DISTINCTROW", "DROP",    "EQV",       "EXISTS",  "FOREIGN", "FROM",    "GROUP",
    "HAVING",  "IMP",        "IN",        "INDEX",     "INNER",   "INSERT",  "INTO",    "IS",
    "JOIN",    "KEY",        "LEFT",      "LIKE",      "MOD",     "NOT",     "NULL",    "ON",
    "OR",      "ORDER",      "OUTER",     "PARAMETERS", "PERCENT", "PIVOT",  "PRIMARY", "PROCEDURE",
    "REFERENCES", "RIGHT",   "SELECT",    "SET",       "SOME",    "TABLE",   "TOP",     "TRANSFORM",
    "UNION",   "UNIQUE",     "UPDATE",    "VALUES",    "VIEW",    "WHERE",   "WITH",    "XOR",
};

}  // namespace

// Folds a to z and compares other bytes exactly, so it suits keywords and type names; names that
// may hold Cyrillic go through same_name.
bool same_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool same_name(std::string_view a, std::string_view b) {
  // Both indexes advance by whole code points, not bytes. The final test needs both names to end
  // together, otherwise a name would equal its own prefix.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (plat::cp1251_lower_code_point(plat::utf8_next(a, i)) != plat::cp1251_lower_code_point(plat::utf8_next(b, j)))
      return false;
  return i == a.size() && j == b.size();
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool reserved(std::string_view word) {
  return std::any_of(std::begin(kReserved), std::end(kReserved), [&](std::string_view k) { return same_ascii_nocase(k, word); });
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\f' || s[i] == '\v'))
      ++i;
    if (i >= s.size()) break;
    const std::size_t start = i;
    const char c = s[i];
    Token t{Tk::kOp, {}, start};
    // Neither form has an escape: the name ends at the first closing mark, so [a]b] would end
    // after a.
    if (c == '[' || c == '`') {
      const std::size_t end = s.find(c == '[' ? ']' : '`', i + 1);
      if (end == std::string_view::npos) fail("unterminated " + std::string(c == '[' ? "[name]" : "`name`"));
      t.text = std::string(s.substr(i + 1, end - i - 1));
      if (t.text.empty()) fail("empty name");
      t.kind = Tk::kName;
      // [@name] keeps its '@' in the text, so it shares one number with a bare @name in
      // number_parameters.
      if (t.text[0] == '@') {
        if (t.text.size() == 1 || !std::all_of(t.text.begin() + 1, t.text.end(), [](char ch) { return word_char(ch); }))
          fail("a parameter name may hold letters, digits and '_' only: [" + t.text + "]");
        t.kind = Tk::kParam;
      }
      i = end + 1;
    } else if (c == '\'' || c == '"') {
      t.kind = Tk::kString;
      i = read_quoted(s, i, c, t.text);
    } else if (c == '#') {
      const std::size_t end = s.find('#', i + 1);
      if (end == std::string_view::npos) fail("unterminated #date# literal");
      t.kind = Tk::kDate;
      t.text = std::string(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '{') {
      t.kind = Tk::kGuid;
      i = read_guid(s, i, t.text);
    } else if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
      t.kind = Tk::kNumber;
      while (i < s.size() && digit(s[i])) ++i;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digit(s[i])) ++i;
      }
      // The exponent is taken when a digit follows it, with or without a sign: 1e5 and 1e-5 are
      // numbers, while 1e leaves the e behind for the check below to refuse.
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && digit(s[k])) {
          i = k;
          while (i < s.size() && digit(s[i])) ++i;
        }
      }
      if (i < s.size() && word_char(s[i])) fail("malformed number near '" + std::string(s.substr(start, i + 1 - start)) + "'");
      t.text = std::string(s.substr(start, i - start));
    } else if (word_start(c)) {
      t.kind = Tk::kWord;
      while (i < s.size() && word_char(s[i])) ++i;
      // The text is taken before the '$' is stepped over, so Mid$( gives the word Mid, while the
      // token's length still covers the '$'.
      t.text = std::string(s.substr(start, i - start));
      // Mid$, Left$...: the text-only forms of the functions.
      if (i + 1 < s.size() && s[i] == '$' && s[i + 1] == '(') ++i;
    } else if (c == '?') {
      t.kind = Tk::kParam;
      ++i;
      while (i < s.size() && digit(s[i])) ++i;
      t.text = std::string(s.substr(start, i - start));
    } else if (c == '@' && i + 1 < s.size() && s[i + 1] == '@') {
      i += 2;
      while (i < s.size() && word_char(s[i])) ++i;
      if (!same_ascii_nocase(s.substr(start + 2, i - start - 2), "IDENTITY"))
        fail("unknown variable '" + std::string(s.substr(start, i - start)) + "'");
      t.kind = Tk::kIdentity;
    } else if (c == '@' || c == ':') {
      ++i;
      while (i < s.size() && word_char(s[i])) ++i;
      if (i == start + 1) fail(std::string("a parameter name must follow '") + c + "'");
      t.kind = Tk::kParam;
      t.text = std::string(s.substr(start, i - start));
    } else if ((c == '<' || c == '>') && i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) {
      t.text = std::string(s.substr(i, 2));
      i += 2;
    } else if (std::string_view("=<>+-*/\\^&(),.;!").find(c) != std::string_view::npos) {
      t.text = std::string(1, c);
      ++i;
    } else {
      fail("unexpected character '" + std::string(s.substr(i, 1)) + "' at " + std::to_string(i + 1));
    }
    // The length spans the source, quotes and brackets included, so it can differ from
    // text.size().
    t.len = i - start;
    out.push_back(std::move(t));
  }
  // The end token lets the parser look one token past a word without a bounds check; its position
  // is the statement's length.
  out.push_back(Token{Tk::kEnd, {}, s.size()});
  return out;
}

void number_parameters(std::vector<Token>& tokens) {
  // For ?, ?5, ?, @a, @a the numbers are 1, 5, 6, 7, 7: an explicit number raises the count that
  // the next marker continues from. Names are compared exactly and with their prefix, so @a, @A
  // and :a are three parameters.
  int last = 0;
  std::map<std::string, int> names;
  for (Token& t : tokens) {
    if (t.kind != Tk::kParam) continue;
    if (t.text == "?") {
      t.param = ++last;
    } else if (t.text[0] == '?') {
      int n = 0;
      std::from_chars(t.text.data() + 1, t.text.data() + t.text.size(), n);
      t.param = n;
      last = std::max(last, n);
    } else {
      auto [it, fresh] = names.emplace(t.text, 0);
      if (fresh) it->second = ++last;
      t.param = it->second;
    }
  }
}

void declared_parameters(std::vector<Token>& tokens, std::span<const std::string> names, int after) {
  // The bounds test covers the neighbour after the last token; ops lists the one-character
  // operators that count as a match.
  auto op_at = [&](std::size_t k, std::string_view ops) {
    return k < tokens.size() && tokens[k].kind == Tk::kOp && ops.find(tokens[k].text) != std::string_view::npos;
  };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    Token& t = tokens[k];
    if (t.kind != Tk::kWord && t.kind != Tk::kName) continue;
    // A name beside '.' or '!' belongs to a qualified field, and a bare word before '(' is a
    // function, so neither can stand for a parameter.
    if ((k > 0 && op_at(k - 1, ".!")) || op_at(k + 1, ".!") || (t.kind == Tk::kWord && op_at(k + 1, "("))) continue;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!same_name(t.text, names[i])) continue;
      t.kind = Tk::kParam;
      // The number follows the name's place in the list: with after = 2 the second name becomes ?4
      // wherever it appears, and number_parameters later reads that 4 back.
      t.text = "?" + std::to_string(after + static_cast<int>(i) + 1);
      break;
    }
  }
}

}  // namespace dbx::jetsql
