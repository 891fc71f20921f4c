/*
 * Translates Duktape's error names and messages, and the result codes of COM calls, into JScript's
 * error numbers and texts. Duktape gives no numbers of its own, so the choice rests on pieces of
 * its message wording and, for syntax errors, on which bracket the source leaves open. The tests
 * run from the specific to the general, and their order decides when several fit. Everything here
 * works on its arguments and a constant table, with no state kept between calls.
 */
#include "engines/jscript_errors.h"

#include <vector>

namespace scripteng::js {
namespace {

struct Known {
  std::uint16_t number;
  const char* text;
};

constexpr Known kTexts[] = {
    {kErrOutOfMemory, "Out of memory"},
    {13, "Type mismatch"},
    {kErrInterrupted, "User interrupt occurred"},
    {kErrOutOfStack, "Out of stack space"},
    {kErrCantCreateObject, "Automation server can't create object"},
    {kErrNoSuchMember, "Object doesn't support this property or method"},
    {kErrWrongArguments, "Wrong number of arguments or invalid property assignment"},
    {kErrSyntax, "Syntax error"},
    {1006, "Expected ')'"},
    {1007, "Expected ']'"},
    {1009, "Expected '}'"},
    {1010, "Expected identifier"},
    {1014, "Invalid character"},
    {1015, "Unterminated string constant"},
    {1016, "Unterminated comment"},
    {5002, "Function expected"},
    {kErrObjectExpected, "Object expected"},
    {kErrUndefined, "'%s' is undefined"},
    {kErrNotCaught, "Exception thrown and not caught"},
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

JsErrorText known(std::uint16_t number) { return {number, jscript_error_text(number)}; }

// The innermost bracket still open at the end of the text, skipping strings,
// regular-expression-free comments and closed pairs; 0 when all are closed.
char open_bracket(std::string_view s) {
  // Holds the brackets still open, the innermost last.
  std::vector<char> stack;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      // The string ends at its own quote or at the line's end, and a backslash takes the next
      // character along, so that an escaped quote does not close it.
      for (++i; i < s.size() && s[i] != c && s[i] != '\n'; ++i)
        if (s[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '(' || c == '[' || c == '{') {
      stack.push_back(c);
    } else if (c == ')' || c == ']' || c == '}') {
      const char want = c == ')' ? '(' : c == ']' ? '[' : '{';
      if (stack.empty()) return 0;  // a stray closer: no simple answer
      // In "f(a]" the closer does not match, and the result is '(', which syntax_error_of turns
      // into "Expected ')'".
      if (stack.back() != want) return stack.back();  // what was expected here
      stack.pop_back();
    }
  }
  return stack.empty() ? 0 : stack.back();
}

}  // namespace

// A number not in the table gives an empty text.
std::string jscript_error_text(std::uint16_t number) {
  for (const Known& k : kTexts)
    if (k.number == number) return k.text;
  return {};
}

JsErrorText runtime_error_of(std::string_view name, std::string_view message) {
  // These first tests look mostly at the message, because running out of memory or stack can
  // surface under several error names.
  if (contains(message, "alloc failed") || name == "DoubleError") return known(kErrOutOfMemory);
  if (name == "RangeError" && message == "execution timeout") return known(kErrInterrupted);
  if (contains(message, "callstack limit") || contains(message, "C stack depth limit") ||
      contains(message, "recursion limit"))
    return known(kErrOutOfStack);
  if (name == "ReferenceError") {
    // "identifier 'x' undefined"
    const std::size_t a = message.find('\'');
    // For the message above, the quotes are at 11 and 13, so one character is taken and the text
    // becomes "'x' is undefined". Without a pair of quotes the error falls through to the general
    // answer at the end.
    const std::size_t b = a == std::string_view::npos ? a : message.find('\'', a + 1);
    if (b != std::string_view::npos) return {kErrUndefined, "'" + std::string(message.substr(a + 1, b - a - 1)) + "' is undefined"};
  }
  if (name == "TypeError") {
    if (contains(message, "not callable") || contains(message, "not constructable")) return known(kErrFunctionExpected);
    if (contains(message, "cannot read property") || contains(message, "cannot write property") ||
        contains(message, "invalid base value") || contains(message, "not object coercible"))
      return known(kErrObjectExpected);
  }
  // Only a plain Error keeps its own message; other names that got this far receive the fixed
  // text.
  if (!message.empty() && name == "Error") return {kErrNotCaught, std::string(message)};
  return known(kErrNotCaught);
}

JsErrorText syntax_error_of(std::string_view message, std::string_view source) {
  if (contains(message, "unterminated string")) return known(1015);
  if (contains(message, "unterminated comment")) return known(1016);
  if (contains(message, "expected identifier")) return known(1010);
  // An invalid token is blamed on the character only if all brackets are closed. With such a
  // message, the source "f(1" gives 1006 for the missing parenthesis, and "f(1)" gives 1014.
  if (contains(message, "invalid token") && !open_bracket(source)) return known(1014);
  switch (open_bracket(source)) {
    case '(': return known(1006);
    case '[': return known(1007);
    case '{': return known(1009);
    default: return known(kErrSyntax);
  }
}

JsErrorText dispatch_error_of(HRESULT hr) {
  switch (hr) {
    case DISP_E_BADPARAMCOUNT: case DISP_E_PARAMNOTOPTIONAL: return known(kErrWrongArguments);
    case DISP_E_TYPEMISMATCH: return known(13);
    case DISP_E_MEMBERNOTFOUND: case DISP_E_UNKNOWNNAME: return known(kErrNoSuchMember);
    case E_OUTOFMEMORY: return known(kErrOutOfMemory);
    // Codes without a JScript counterpart keep their low 16 bits as the number: 0x80020009 becomes
    // 9.
    default: return {static_cast<std::uint16_t>(hr & 0xFFFF), "Automation error"};
  }
}

}  // namespace scripteng::js
