/*
 * Splits a script line into coloured blocks and works out the state for the next line. colour_line
 * builds a LineColouring for one line, and run() passes each character through open_span,
 * span_opener, first_significant and word until one takes it or ends the line. The bits in state_
 * say which span is open; a closed span or a finished word sets pending_, so the next pass starts
 * a block in the state's colour. Lines must be fed in order, each with the state returned for the
 * one before.
 */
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
  // The views are sorted by byte, capitals before small letters. Repeated entries such as "Log" do
  // not matter to a search that asks just for presence.
  std::array<std::string_view, N> out;
  std::copy(std::begin(words), std::end(words), out.begin());
  std::sort(out.begin(), out.end());
  return out;
}

// The point joins a word, so 3.14 is one number and x.Replace is not the keyword Replace. Bytes
// above 0x7F, Cyrillic letters among them, end a word.
bool is_word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || c == '.';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_script_keyword(int language, std::string_view word) {
  // Built on the first call and kept. The comparison is exact, so "If" is a VBScript keyword and
  // "if" is not.
  static const auto vb = sorted(kVbWords);
  static const auto js = sorted(kJsWords);
  if (language == 1) return std::binary_search(vb.begin(), vb.end(), word);
  if (language == 2) return std::binary_search(js.begin(), js.end(), word);
  return false;
}

bool is_script_number(std::string_view word) {
  if (word.empty()) return false;
  // "0x1F" passes here and "0x1G" fails; a bare "0x" is too short for this branch and fails below
  // at the x.
  if (word.size() > 2 && word[0] == '0' && word[1] == 'x')
    return std::all_of(word.begin() + 2, word.end(), is_hex);
  if (!is_digit(word[0])) return false;
  return std::all_of(word.begin() + 1, word.end(),
                     [](char c) { return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'; });
}

namespace {

// One line's run of the parser. Each character goes through the rules in
// their order: an open span (line or block comment, string, character
// constant), the openers of spans, the first significant character, words.
class LineColouring {
 public:
  LineColouring(std::string_view line, std::uint32_t state, int language, std::vector<ColourBlock>* blocks)
      : line_(line), state_(state), language_(language), blocks_(blocks),
        wait_first_((state & ~kStateBlockComment) == 0) {}

  std::uint32_t run();

 private:
  // A rule's answer: not its character, the character taken, or the line ends.
  enum class Step { next, taken, stop };

  void add(int at, int colour);
  int state_colour() const;
  void close(std::uint32_t span);
  void classify(int end);
  Step open_span(int i, char c, char before);
  Step span_opener(int i, char c, char before);
  Step first_significant(int i, char c);
  void word(int i, char c);

  std::string_view line_;
  std::uint32_t state_;
  int language_;
  std::vector<ColourBlock>* blocks_;
  bool wait_first_;
  bool pending_ = true;    // a block in the state's colour starts at the next character
  bool back_one_ = false;  // ... or at the one before it
  int word_start_ = -1;
};

void LineColouring::add(int at, int colour) {
  if (!blocks_) return;
  // Starts never go down: a block that would begin before the last one is dropped. Equal starts
  // are kept in order of arrival, so a keyword at column 0 follows the normal block already there.
  if (blocks_->empty() || blocks_->back().start <= at) blocks_->push_back(ColourBlock{at, colour});
}

int LineColouring::state_colour() const {
  if (state_ & (kStateLineComment | kStateBlockComment)) return kColourComment;
  if (state_ & (kStateString | kStateCharacter)) return kColourString;
  if (state_ & kStatePreprocessor) return kColourPreprocessor;
  return kColourNormal;
}

void LineColouring::close(std::uint32_t span) {
  state_ &= ~span;
  pending_ = true;
}

void LineColouring::classify(int end) {
  const std::string_view word =
      line_.substr(static_cast<std::size_t>(word_start_), static_cast<std::size_t>(end - word_start_));
  if (is_script_keyword(language_, word))
    add(word_start_, kColourKeyword);
  else if (is_script_number(word))
    add(word_start_, kColourNumber);
  // run() is already past its pending_ step for the character that ended the word, so the next
  // pass goes one column back. "If x" gives blocks at 0 normal, 0 keyword and 2 normal.
  pending_ = true;
  back_one_ = true;
  word_start_ = -1;
}

LineColouring::Step LineColouring::open_span(int i, char c, char before) {
  if (state_ & kStateLineComment) {
    add(i, kColourComment);
    return Step::stop;
  }
  if (state_ & kStateString) {
    if (c == '"') close(kStateString);  // no escape character
    return Step::taken;
  }
  if (state_ & kStateCharacter) {
    if (c == '\'' && before != '\\') close(kStateCharacter);
    return Step::taken;
  }
  if (state_ & kStateBlockComment) {
    if (i > 0 && c == '/' && before == '*') close(kStateBlockComment);
    return Step::taken;
  }
  return Step::next;
}

LineColouring::Step LineColouring::span_opener(int i, char c, char before) {
  // Tested before the directive rule, so // works inside a directive too. The first slash has
  // already passed as ordinary, hence the block one column back.
  if (i > 0 && c == '/' && before == '/') {
    add(i - 1, kColourComment);
    state_ |= kStateLineComment;
    return Step::stop;
  }
  // Characters of a directive that get this far are all taken, so quotes and apostrophes open
  // nothing and no word is classified.
  if (state_ & kStatePreprocessor) {
    if (i > 0 && c == '*' && before == '/') {
      add(i - 1, kColourComment);
      state_ |= kStateBlockComment;
    }
    return Step::taken;
  }
  if (c == '"') {
    add(i, kColourString);
    state_ |= kStateString;
    return Step::taken;
  }
  if (c == '\'') {
    add(i, kColourComment);
    state_ |= kStateLineComment;
    return Step::taken;
  }
  if (i > 0 && c == '*' && before == '/') {
    add(i - 1, kColourComment);
    state_ |= kStateBlockComment;
    return Step::taken;
  }
  return Step::next;
}

LineColouring::Step LineColouring::first_significant(int i, char c) {
  if (!wait_first_) return Step::next;
  if (c == '#') {
    add(i, kColourPreprocessor);
    state_ |= kStatePreprocessor;
    return Step::taken;
  }
  if (c != ' ' && c != '\t') wait_first_ = false;
  return Step::next;
}

void LineColouring::word(int i, char c) {
  if (is_word_char(c)) {
    if (word_start_ < 0) word_start_ = i;
  } else if (word_start_ >= 0) {
    classify(i);
  }
}

std::uint32_t LineColouring::run() {
  const int length = static_cast<int>(line_.size());
  // An empty line drops a carried string, directive or line comment. Returning here also keeps
  // back() below from an empty view.
  if (length == 0) return state_ & kStateBlockComment;
  for (int i = 0;; ++i) {
    // Done before the exit test, so a span closing on the last character still gets a block after
    // it, starting at length.
    if (pending_) {
      add(back_one_ ? i - 1 : i, state_colour());
      pending_ = false;
      back_one_ = false;
    }
    if (i == length) break;
    const char c = line_[static_cast<std::size_t>(i)];
    const char before = i > 0 ? line_[static_cast<std::size_t>(i - 1)] : '\0';
    Step step = open_span(i, c, before);
    if (step == Step::next) step = span_opener(i, c, before);
    if (step == Step::next) step = first_significant(i, c);
    if (step == Step::stop) break;
    // Words are classified only when blocks are wanted.
    if (step == Step::next && blocks_) word(i, c);
  }
  // A word that runs to the end met no separator in the loop.
  if (blocks_ && word_start_ >= 0) classify(length);
  // A trailing backslash carries the whole state, so a string or // comment goes on in the next
  // line; otherwise just an open block comment does.
  return line_.back() == '\\' ? state_ : (state_ & kStateBlockComment);
}

}  // namespace

// Blocks are appended and the vector is not cleared; leftovers from another line would make add()
// drop lower columns, so pass an empty one. A null vector does not change the returned state.
std::uint32_t colour_line(std::string_view line, std::uint32_t state, int language, std::vector<ColourBlock>* blocks) {
  return LineColouring(line, state, language, blocks).run();
}

}  // namespace tesmar
