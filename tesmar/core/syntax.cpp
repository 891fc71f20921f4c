#include "tesmar/core/syntax.h"

#include <algorithm>
#include <array>
#include <string>

namespace tesmar {

namespace {

// Entries with a blank in them (or after them) can never equal a word: words
// hold no blanks. They stay as the lists have them.
constexpr std::string_view kVbWords[] = {
    "Call", "Const", "Dim", "Do", "Loop", "Erase", "Exit", "For", "To", "Step", "Next", "Each", "If", "Then", "Else",
    "ElseIf", "On", "Error", "Resume", "Option", "Explicit", "Private", "Public", "Randomize", "ReDim", "Rem",
    "Select", "Case", "Set", "Sub", "End", "While", "Wend", "And", "Eqv", "Imp", "Is", "Mod", "Not", "Or", "Xor",
    "Empty", "False", "True", "Nothing", "Null", "With", "Class", "Execute", "ExecuteGlobal", "Function",
    "Option Explicit", "Property Get", "Property Let", "Property Set", "ByRef", "Default", "Abs", "Array", "Asc",
    "Atn", "CBool", "CByte", "CCur", "CDate", "CDbl", "Chr", "CInt", "CLng", "Cos", "CreateObject", "CSng", "CStr",
    "Date", "DateAdd", "DateDiff", "DatePart", "DateSerial", "DateValue", "Day", "Eval", "Exp", "Filter",
    "FormatCurrency", "FormatDateTime", "FormatNumber", "FormatPercent", "GetLocale", "GetObject", "GetRef", "Hex",
    "Hour", "InputBox", "InStr", "InStrRev", "Int", "IsArray", "IsDate", "IsEmpty", "IsNull", "IsNumeric",
    "IsObject", "Join", "LBound", "LCase", "Left", "Len", "LoadPicture ", "Log", "LTrim", "RTrim", "Trim", "Mid",
    "Minute", "Month", "MonthName", "MsgBox", "Fix", "Now", "Oct", "Replace", "RGB", "Right", "Rnd", "Round",
    "ScriptEngine", "ScriptEngineBuildVersion", "ScriptEngineMajorVersion", "ScriptEngineMinorVersion", "Second",
    "SetLocale", "Sgn", "Sin", "Space ", "Split", "Sqr", "StrComp", "String", "StrReverse", "Tan", "Time", "Timer",
    "TimeSerial", "TimeValue", "TypeName", "UBound", "UCase ", "VarType", "Weekday", "WeekdayName", "Year ", "Sec",
    "Cosec", "Cotan", "Arcsin", "Arccos", "Arcsec", "Arccosec", "Arccotan", "HSin", "HCos", "HTan", "HSec",
    "HCosec", "HCotan", "HArcsin", "HArccos", "HArctan", "HArcsec", "Log", "Sqr", "Exp", "HCotan", "HArcsin",
    "HArccos", "HArctan", "HArcsec", "HArccosec", "HArccotan", "LogN"};
static_assert(std::size(kVbWords) == 180);

constexpr std::string_view kJsWords[] = {
    "Array",  "Boolean", "break", "case", "catch", "continue",   "debugger", "default", "delete", "do",
    "else",   "false",   "finally", "for", "function", "if",     "in",       "instanceof", "new", "null",
    "return", "this",    "throw", "true", "try",      "typeof", "var",      "void",    "while",  "with"};
static_assert(std::size(kJsWords) == 30);

// The lists sorted once, for a binary search per word.
template <std::size_t N>
std::array<std::string_view, N> sorted(const std::string_view (&words)[N]) {
  std::array<std::string_view, N> out;
  std::copy(std::begin(words), std::end(words), out.begin());
  std::sort(out.begin(), out.end());
  return out;
}

bool is_word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || c == '.';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_script_keyword(int language, std::string_view word) {
  static const auto vb = sorted(kVbWords);
  static const auto js = sorted(kJsWords);
  if (language == 1) return std::binary_search(vb.begin(), vb.end(), word);
  if (language == 2) return std::binary_search(js.begin(), js.end(), word);
  return false;
}

bool is_script_number(std::string_view word) {
  if (word.empty()) return false;
  if (word.size() > 2 && word[0] == '0' && word[1] == 'x')
    return std::all_of(word.begin() + 2, word.end(), is_hex);
  if (!is_digit(word[0])) return false;
  return std::all_of(word.begin() + 1, word.end(),
                     [](char c) { return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'; });
}

std::uint32_t colour_line(std::string_view line, std::uint32_t state, int language, std::vector<ColourBlock>* blocks) {
  const int length = static_cast<int>(line.size());
  if (length == 0) return state & kStateBlockComment;

  bool wait_first = (state & ~kStateBlockComment) == 0;
  bool pending = true;
  bool back_one = false;
  int word_start = -1;

  const auto add = [&](int at, int colour) {
    if (!blocks) return;
    if (blocks->empty() || blocks->back().start <= at) blocks->push_back(ColourBlock{at, colour});
  };
  const auto state_colour = [&] {
    if (state & (kStateLineComment | kStateBlockComment)) return kColourComment;
    if (state & (kStateString | kStateCharacter)) return kColourString;
    if (state & kStatePreprocessor) return kColourPreprocessor;
    return kColourNormal;
  };
  const auto classify = [&](int end) {
    const std::string_view word = line.substr(static_cast<std::size_t>(word_start),
                                              static_cast<std::size_t>(end - word_start));
    if (is_script_keyword(language, word))
      add(word_start, kColourKeyword);
    else if (is_script_number(word))
      add(word_start, kColourNumber);
    pending = true;
    back_one = true;
    word_start = -1;
  };

  int i = 0;
  for (;; ++i) {
    if (pending) {
      add(back_one ? i - 1 : i, state_colour());
      pending = false;
      back_one = false;
    }
    if (i == length) break;
    const char c = line[static_cast<std::size_t>(i)];
    const char before = i > 0 ? line[static_cast<std::size_t>(i - 1)] : '\0';

    if (state & kStateLineComment) {
      add(i, kColourComment);
      break;
    }
    if (state & kStateString) {
      if (c == '"') {
        state &= ~kStateString;
        pending = true;
      }
      continue;
    }
    if (state & kStateCharacter) {
      if (c == '\'' && before != '\\') {
        state &= ~kStateCharacter;
        pending = true;
      }
      continue;
    }
    if (state & kStateBlockComment) {
      if (i > 0 && c == '/' && before == '*') {
        state &= ~kStateBlockComment;
        pending = true;
      }
      continue;
    }
    if (i > 0 && c == '/' && before == '/') {
      add(i - 1, kColourComment);
      state |= kStateLineComment;
      break;
    }
    if (state & kStatePreprocessor) {
      if (i > 0 && c == '*' && before == '/') {
        add(i - 1, kColourComment);
        state |= kStateBlockComment;
      }
      continue;
    }
    if (c == '"') {
      add(i, kColourString);
      state |= kStateString;
      continue;
    }
    if (c == '\'') {
      add(i, kColourComment);
      state |= kStateLineComment;
      continue;
    }
    if (i > 0 && c == '*' && before == '/') {
      add(i - 1, kColourComment);
      state |= kStateBlockComment;
      continue;
    }
    if (wait_first) {
      if (c == '#') {
        add(i, kColourPreprocessor);
        state |= kStatePreprocessor;
        continue;
      }
      if (c != ' ' && c != '\t') wait_first = false;
    }
    if (!blocks) continue;
    if (is_word_char(c)) {
      if (word_start < 0) word_start = i;
    } else if (word_start >= 0) {
      classify(i);
    }
  }
  if (blocks && word_start >= 0) classify(length);
  return line.back() == '\\' ? state : (state & kStateBlockComment);
}

}  // namespace tesmar
