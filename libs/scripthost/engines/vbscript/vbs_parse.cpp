/*
 * Turns VBScript text into a syntax tree. Lexer first cuts the whole text into tokens, and Parser
 * then walks that list by recursive descent, with precedence climbing for expressions. Keywords
 * have no token kind of their own: they arrive as identifiers with a lower-case key, and the
 * parser decides by position whether a word is a keyword or a name. The parsing methods share the
 * token position and the unit, procedure and class being filled. The first mistake ends the parse
 * through compile_error; there is no recovery.
 */
#include "engines/vbscript/vbs_parse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engines/vbscript/vbs_date_literal.h"
#include "engines/vbscript/vbs_errors.h"
#include "platform/com/varops.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace scripteng::vbs {

// Folds byte by byte in code page 1251, so "Foo" and "FOO" give the same key. Tables of names are
// searched with these keys, so each lookup has to fold its name in the same way.
std::string lower_key(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

bool is_letter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // A byte from 0x80 up counts as a letter if it has an upper or lower case partner in the code
  // page; signs without one cannot stand in a name.
  return c >= 0x80 && (plat::cp1251_to_lower(c) != c || plat::cp1251_to_upper(c) != c);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// number also covers date literals, whose value is a Date; keywords are ident.
enum class T : std::uint8_t { eof, nl, colon, ident, number, string, op };

struct Token {
  T kind = T::eof;
  // Line and column count from zero and mark where the token begins.
  int line = 0;
  int column = 0;
  // Set for [name], which is never read as a keyword or a word operator, so [end] can be an
  // ordinary name.
  bool bracketed = false;
  std::string text;  // identifier (as written), operator, or string value
  std::string key;   // identifier in lower case
  plat::Variant value;
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // The list always ends with exactly one eof token. The parser relies on it: it stops there and
  // so never reads past the list.
  std::vector<Token> run() {
    std::vector<Token> out;
    for (;;) {
      Token t = next();
      const bool end = t.kind == T::eof;
      out.push_back(std::move(t));
      if (end) return out;
    }
  }

 private:
  // Gives NUL past the end, the same as a real NUL in the text, so tests for the end of the text
  // compare pos_ with the size.
  char peek(std::size_t k = 0) const { return pos_ + k < s_.size() ? s_[pos_ + k] : '\0'; }
  [[noreturn]] void fail(int number) { compile_error(number, line_, col()); }
  int col() const { return static_cast<int>(pos_ - line_start_); }
  // To be called once pos_ is past the line break, because pos_ becomes the start of the new line
  // from which columns are measured.
  void newline() {
    ++line_;
    line_start_ = pos_;
  }

  // Records the position before the characters are consumed, so errors point at the start of the
  // token.
  Token make(T kind) {
    Token t;
    t.kind = kind;
    t.line = line_;
    t.column = col();
    return t;
  }

  // Skips blanks, joined lines and remarks, then picks the token kind by its first character. A
  // remark stops short of the line break, which must still come out as nl to end the statement. A
  // "_" met here is a continuation or an error, so a name cannot begin with one.
  Token next() {
    for (;;) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '_' && continuation()) {
        continue;
      } else if (c == '\'') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
    Token t = make(T::eof);
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (c == '\n') {
      t.kind = T::nl;
      ++pos_;
      newline();
      return t;
    }
    if (c == ':') {
      t.kind = T::colon;
      ++pos_;
      return t;
    }
    if (is_letter(static_cast<unsigned char>(c))) return identifier(t);
    if (c == '[') {
      const std::size_t end = s_.find_first_of("]\n", pos_ + 1);
      // Searching for either character keeps the name on one line: a line break found before "]"
      // is an error.
      if (end == std::string_view::npos || s_[end] != ']') fail(1007);
      t.kind = T::ident;
      t.bracketed = true;
      t.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
      t.key = lower_key(t.text);
      pos_ = end + 1;
      return t;
    }
    if (is_digit(c) || (c == '.' && is_digit(peek(1)))) return number(t);
    // Tested before the operators, so "&" directly followed by H or O begins a literal. In a &Hx
    // the literal has no digits and fails; a & Hx joins two values.
    if (c == '&' && (peek(1) == 'H' || peek(1) == 'h' || peek(1) == 'O' || peek(1) == 'o')) return radix(t);
    if (c == '"') return string(t);
    if (c == '#') return date(t);
    t.kind = T::op;
    // Pairs go before single characters, or "<=" would come out as two operators.
    if ((c == '<' && (peek(1) == '>' || peek(1) == '=')) || (c == '>' && peek(1) == '=')) {
      t.text = std::string(s_.substr(pos_, 2));
      pos_ += 2;
      return t;
    }
    // strchr also finds the terminating NUL of its list, so a NUL in the text needs the second
    // test.
    if (std::strchr("+-*/\\^&=<>(),.", c) == nullptr || c == '\0') fail(kInvalidChar);
    t.text = std::string(1, c);
    ++pos_;
    return t;
  }

  // "_" at the end of a line (blanks after it allowed) joins the next line.
  bool continuation() {
    std::size_t k = pos_ + 1;
    while (k < s_.size() && (s_[k] == ' ' || s_[k] == '\t' || s_[k] == '\r')) ++k;
    // Anything but blanks after the "_" is refused, even a remark.
    if (k < s_.size() && s_[k] != '\n') fail(kInvalidChar);
    pos_ = k < s_.size() ? k + 1 : k;
    newline();
    return true;
  }

  Token identifier(Token& t) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && (is_letter(static_cast<unsigned char>(s_[pos_])) || is_digit(s_[pos_]) || s_[pos_] == '_'))
      ++pos_;
    // The limit is 255 characters; brackets around a name bypass this test.
    if (pos_ - start > 255) fail(1030);
    t.kind = T::ident;
    t.text = std::string(s_.substr(start, pos_ - start));
    t.key = lower_key(t.text);
    // After a dot "rem" is a member name, as in x.Rem, and does not start a remark.
    if (t.key == "rem" && !(start > 0 && s_[start - 1] == '.')) {  // a remark to the end of the line
      while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      // The remark ran up to the line break or the end of the text, so this call returns nl or eof
      // at once and the recursion does not build up.
      return next();
    }
    return t;
  }

  // Reads digits, an optional fraction and an optional exponent, and chooses the type by form and
  // size: 32767 is an Integer, 32768 a Long, 3000000000 a Double, and 1.0 a Double because of its
  // point. The sign is not part of the literal; the parser applies it.
  Token number(Token& t) {
    const std::size_t start = pos_;
    bool real = false;
    while (is_digit(peek())) ++pos_;
    if (peek() == '.') {
      real = true;
      ++pos_;
      while (is_digit(peek())) ++pos_;
    }
    if ((peek() == 'e' || peek() == 'E') &&
        (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
      real = true;
      // Steps over the "e" and over the sign or first digit, both already checked above.
      pos_ += 2;
      while (is_digit(peek())) ++pos_;
    }
    // Stops 12abc from being split into a number and a name.
    if (is_letter(static_cast<unsigned char>(peek())) || peek() == '_') fail(kExpectedEndOfStatement);
    const std::string text(s_.substr(start, pos_ - start));
    const double v = plat::c_strtod(text.c_str(), nullptr);
    // A literal too large for a Double, such as 1e999, becomes infinite and is refused.
    if (!std::isfinite(v)) fail(kInvalidNumber);
    t.kind = T::number;
    if (!real && v <= 32767) t.value = plat::Variant::from_i2(static_cast<std::int16_t>(v));
    else if (!real && v <= 2147483647.0) t.value = plat::Variant::from_i4(static_cast<std::int32_t>(v));
    else t.value = plat::Variant::from_r8(v);
    return t;
  }

  // &H and &O literals: up to 16 bits an Integer, up to 32 a Long (&HFFFF = -1).
  Token radix(Token& t) {
    const bool hex = peek(1) == 'H' || peek(1) == 'h';
    pos_ += 2;
    std::uint64_t v = 0;
    int digits = 0;
    for (;;) {
      const char c = peek();
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      // An 8 or 9 in an octal literal is an error and not the end of the number, so &O18 does not
      // read as &O1 followed by 8.
      if (!hex && d > 7) fail(kInvalidNumber);
      v = v * (hex ? 16 : 8) + static_cast<std::uint64_t>(d);
      // Tested after each digit, so v stays far below the limit of 64 bits however long the
      // literal is.
      if (v > 0xFFFFFFFFu) fail(kInvalidNumber);
      ++digits;
      ++pos_;
    }
    if (digits == 0) fail(kInvalidNumber);
    if (peek() == '&') ++pos_;
    t.kind = T::number;
    // The bits are kept and the sign follows from them: &H7FFF is 32767, &H8000 is -32768, and
    // &H10000 no longer fits and becomes the Long 65536.
    if (v <= 0xFFFF) t.value = plat::Variant::from_i2(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    else t.value = plat::Variant::from_i4(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return t;
  }

  // A doubled quote stands for one quote: in "a""b" the second quote is followed by another, which
  // is skipped, and the value is a"b. A quote followed by anything else closes the string, and a
  // line break inside it is an error.
  Token string(Token& t) {
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n') fail(kUnterminatedString);
      const char c = s_[pos_++];
      if (c == '"') {
        if (peek() != '"') break;
        ++pos_;
      }
      t.text += c;
    }
    t.kind = T::string;
    return t;
  }

  Token date(Token& t) {
    const std::size_t end = s_.find_first_of("#\n", pos_ + 1);
    // Both marks must stand on the same line.
    if (end == std::string_view::npos || s_[end] != '#') fail(kSyntax);
    double d;
    if (!parse_date_literal(s_.substr(pos_ + 1, end - pos_ - 1), d)) fail(kSyntax);
    pos_ = end + 1;
    t.kind = T::number;
    t.value = plat::Variant::from_date(d);
    return t;
  }

  // Only a view, so the text has to outlive the lexer; tokens hold their own copies.
  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  int line_ = 0;
};

// Binary operators by precedence, loosest first.
struct BinOp {
  const char* token;  // an operator or a lower-case keyword
  Op op;
  // A higher number binds tighter, and operators with equal numbers group from the left.
  int prec;
};
// Levels 6 and 13 are missing because they belong to the unary operators below. "&" lies under
// "+", so "a" & 1 + 2 adds first. Level 7 holds the comparisons, and select_statement tests for
// that number, so renumbering has to include it.
constexpr BinOp kBinOps[] = {
    {"imp", Op::imp, 1}, {"eqv", Op::eqv, 2}, {"xor", Op::xor_, 3}, {"or", Op::or_, 4}, {"and", Op::and_, 5},
    {"=", Op::eq, 7},    {"<>", Op::ne, 7},   {"<", Op::lt, 7},     {">", Op::gt, 7},   {"<=", Op::le, 7},
    {">=", Op::ge, 7},   {"is", Op::is, 7},   {"&", Op::cat, 8},    {"+", Op::add, 9},  {"-", Op::sub, 9},
    {"mod", Op::mod, 10}, {"\\", Op::idiv, 11}, {"*", Op::mul, 12}, {"/", Op::div, 12}, {"^", Op::pow, 14},
};
// Looser than the comparisons, tighter than And: Not a = b And c is (Not (a = b)) And c.
constexpr int kNotPrec = 6;
// Only "^" binds tighter, so -2 ^ 2 is -(2 ^ 2), that is -4.
constexpr int kNegPrec = 13;

// Words that cannot be names.
bool reserved(const std::string& key) {
  // Words that mean something in one place only, such as step, property, default, error and stop,
  // are absent and may be used as names where a name is expected.
  static const char* const kWords[] = {
      "and", "byref", "byval", "call", "case", "class", "const", "dim", "do", "each", "else", "elseif", "empty",
      "end", "eqv", "erase", "exit", "false", "for", "function", "if", "imp", "in", "is", "loop", "me", "mod",
      "new", "next", "not", "nothing", "null", "on", "option", "or", "preserve", "private", "public", "redim",
      "select", "set", "sub", "then", "to", "true", "until", "wend", "while", "with", "xor"};
  for (const char* w : kWords)
    if (key == w) return true;
  return false;
}

// Reads the token list with one word of lookahead in nearly all places. A method called on a
// construct begins at its first token and leaves the position just after it, while block stops on
// the closing word and leaves that to its caller.
class Parser {
 public:
  explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

  std::unique_ptr<Unit> unit() {
    unit_ = std::make_unique<Unit>();
    // Code outside procedures is collected in a Proc as well, so proc_ is valid from the first
    // statement on.
    proc_ = &unit_->code;
    separators();
    while (!at(T::eof)) {
      statement(Where::global, unit_->code.body);
      // Requires a line break or colon between statements, so x = 1 y = 2 on one line is an error.
      end_of_statement();
      separators();
    }
    return std::move(unit_);
  }

  // For text that is a single expression. unit_ and proc_ are still null on this path, so the
  // expression methods must not use them; only statements and declarations may.
  ExprP lone_expression() {
    separators();
    ExprP e = expr(0);
    separators();
    if (!at(T::eof)) fail(kExpectedEndOfStatement);
    return e;
  }

 private:
  // The place travels down through nested blocks: a Dim inside an If outside procedures is still
  // global.
  enum class Where { global, klass, proc };

  // --- tokens ---
  const Token& cur() const { return t_[pos_]; }
  bool at(T k) const { return cur().kind == k; }
  bool at_op(const char* op) const { return cur().kind == T::op && cur().text == op; }
  bool at_word(const char* w) const { return cur().kind == T::ident && !cur().bracketed && cur().key == w; }
  bool word_at(std::size_t k, const char* w) const {
    // Looking beyond the list gives the last token, which is eof.
    const std::size_t i = pos_ + k < t_.size() ? pos_ + k : t_.size() - 1;
    return t_[i].kind == T::ident && !t_[i].bracketed && t_[i].key == w;
  }
  void advance() {
    // Stays on eof, so cur() is valid however often this is called.
    if (pos_ + 1 < t_.size()) ++pos_;
  }
  [[noreturn]] void fail(int number) const { compile_error(number, cur().line, cur().column); }
  void expect_op(const char* op, int number) {
    if (!at_op(op)) fail(number);
    advance();
  }
  void expect_word(const char* w, int number) {
    if (!at_word(w)) fail(number);
    advance();
  }
  bool accept_word(const char* w) {
    if (!at_word(w)) return false;
    advance();
    return true;
  }
  // Includes Else, which ends a statement inside a one-line If. end_of_statement does not accept
  // it, so Else cannot separate ordinary statements.
  bool at_end_of_statement() const { return at(T::nl) || at(T::colon) || at(T::eof) || at_word("else"); }
  void end_of_statement() {
    if (!(at(T::nl) || at(T::colon) || at(T::eof))) fail(kExpectedEndOfStatement);
  }
  void separators() {
    while (at(T::nl) || at(T::colon)) advance();
  }
  std::string name_token() {
    // Reserved words are refused unless they stand in brackets.
    if (!at(T::ident) || (!cur().bracketed && reserved(cur().key))) fail(kExpectedIdent);
    std::string n = cur().text;
    advance();
    return n;
  }
  // A member name after '.': any word.
  std::string member_token() {
    // Reserved words are allowed after a dot, so a member of an outside object may be called Next
    // or End.
    if (!at(T::ident)) fail(kExpectedIdent);
    std::string n = cur().text;
    advance();
    return n;
  }

  // Counts the depth of recursion for as long as it lives. expr, primary and statement each create
  // one, so deeply nested input ends in a compile error before it can exhaust the native stack.
  struct Nest {
    Parser& p;
    explicit Nest(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxNesting) compile_error(kOutOfStack, p.cur().line, p.cur().column);
    }
    ~Nest() { --p.depth_; }
  };

  // A node complete with its operands: a tree too high to run is error 28.
  ExprP sealed(ExprP e) {
    // Height is one more than that of the tallest operand. Nest cannot replace this test: 1 + 1 +
    // 1 and so on is built in a loop without deeper recursion, yet the tree grows by one level for
    // each operator. Operands must be attached before the call.
    int h = 0;
    if (e->a) h = std::max<int>(h, e->a->height);
    if (e->b) h = std::max<int>(h, e->b->height);
    for (const ExprP& arg : e->args) h = std::max<int>(h, arg->height);
    if (h + 1 > kMaxNesting) compile_error(kOutOfStack, e->line, 0);
    e->height = static_cast<std::uint16_t>(h + 1);
    return e;
  }

  ExprP node(EK kind) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    // The line is that of the current token, so a node made before advance() carries the line on
    // which its construct starts.
    e->line = cur().line;
    return e;
  }
  // Fills the three forms of a name: the folded key for lookups, the spelling as written, and the
  // same spelling in UTF-16.
  ExprP name_node(std::string name) {
    ExprP e = node(EK::name);
    e->key = lower_key(name);
    e->name = std::move(name);
    e->wname = plat::cp1251_to_utf16(e->name);
    return e;
  }

  // --- expressions ---
  ExprP expr(int min_prec) {
    // Reads one operand, then the operators of at least min_prec. In 1 + 2 * 3 - 4 the right side
    // of "+" is read with minimum 10: it takes "*" (12) and stops at "-" (9). The outer loop then
    // subtracts 4 from the finished sum.
    Nest nest(*this);
    return binary_rest(prefix(), min_prec);
  }

  ExprP prefix() {
    if (at_word("not")) {
      ExprP e = node(EK::unary);
      advance();
      e->op = Op::not_;
      // Minimum 7 lets the operand take comparisons and tighter operators but leaves And, Or and
      // the rest to the caller.
      e->a = expr(kNotPrec + 1);
      return sealed(std::move(e));
    }
    if (at_op("-") || at_op("+")) {
      const bool minus = at_op("-");
      ExprP e = node(EK::unary);
      advance();
      ExprP operand = expr(kNegPrec + 1);
      // Unary plus leaves no trace in the tree; the operand is returned unchanged.
      if (!minus) return operand;
      e->op = Op::neg;
      e->a = std::move(operand);
      return sealed(std::move(e));
    }
    return primary();
  }

  // Only looks, without consuming. Symbols are matched by text and words by key, and a bracketed
  // [mod] is not an operator.
  const BinOp* binary_at() const {
    if (cur().kind == T::op) {
      for (const BinOp& b : kBinOps)
        if (cur().text == b.token) return &b;
    } else if (cur().kind == T::ident && !cur().bracketed) {
      for (const BinOp& b : kBinOps)
        if (cur().key == b.token) return &b;
    }
    return nullptr;
  }

  ExprP binary_rest(ExprP left, int min_prec) {
    for (;;) {
      const BinOp* b = binary_at();
      if (b == nullptr || b->prec < min_prec) return left;
      ExprP e = node(EK::binary);
      advance();
      e->op = b->op;
      e->a = std::move(left);
      // One level above its own makes equal operators group from the left: the right side of the
      // first "^" in 2 ^ 3 ^ 2 stops at the second, which gives (2 ^ 3) ^ 2 = 64.
      e->b = expr(b->prec + 1);
      left = sealed(std::move(e));
    }
  }

  ExprP primary() {
    Nest nest(*this);
    const Token& t = cur();
    // Number and string literals are returned without postfix, so they cannot be indexed or
    // followed by a member.
    if (t.kind == T::number) {
      ExprP e = node(EK::literal);
      e->value = t.value;
      advance();
      return e;
    }
    if (t.kind == T::string) {
      ExprP e = node(EK::literal);
      e->value = plat::Variant::from_text(plat::cp1251_to_utf16(t.text));
      advance();
      return e;
    }
    if (at_op("(")) {
      // The parentheses remain as a node, because they carry meaning: an argument in parentheses
      // is passed by value.
      ExprP e = node(EK::paren);
      advance();
      e->a = expr(0);
      expect_op(")", kExpectedRParen);
      return postfix(sealed(std::move(e)));
    }
    if (at_op(".")) {
      // A member without an object in a is the leading-dot form used inside With.
      ExprP e = node(EK::member);
      advance();
      e->name = member_token();
      e->key = lower_key(e->name);
      e->wname = plat::cp1251_to_utf16(e->name);
      return postfix(std::move(e));
    }
    if (t.kind != T::ident) fail(kExpectedExpression);
    if (!t.bracketed) {
      const std::string& k = t.key;
      if (k == "true" || k == "false" || k == "empty" || k == "null" || k == "nothing") {
        ExprP e = node(EK::literal);
        // "empty" matches none of these branches and leaves value as a new node has it.
        if (k == "true" || k == "false") e->value = plat::Variant::from_bool(k == "true");
        else if (k == "null") e->value = plat::Variant::null();
        else if (k == "nothing") e->value = plat::Variant::from_dispatch(nullptr);
        advance();
        return e;
      }
      if (k == "new") {
        ExprP e = node(EK::new_obj);
        advance();
        // Only a plain class name follows New; a dot or parenthesis after it is not read as part
        // of this operand.
        e->name = name_token();
        e->key = lower_key(e->name);
        return e;
      }
      if (k == "me") {
        ExprP e = node(EK::me);
        advance();
        return postfix(std::move(e));
      }
    }
    return postfix(name_node(name_token()));
  }

  ExprP postfix(ExprP base) {
    for (;;) {
      if (at_op("(")) {
        std::vector<ExprP> args = paren_args();
        // The first parentheses after a name or member go into that node, since the syntax alone
        // cannot tell a call from an array index. Further ones wrap it: a(1)(2) is an index node
        // with argument 2 over the name a with argument 1.
        if ((base->kind == EK::name || base->kind == EK::member) && !base->has_args) {
          base->has_args = true;
          base->args = std::move(args);
          base = sealed(std::move(base));
        } else {
          ExprP e = node(EK::index);
          e->a = std::move(base);
          e->has_args = true;
          e->args = std::move(args);
          base = sealed(std::move(e));
        }
      } else if (at_op(".")) {
        ExprP e = node(EK::member);
        advance();
        e->name = member_token();
        e->key = lower_key(e->name);
        e->wname = plat::cp1251_to_utf16(e->name);
        e->a = std::move(base);
        base = sealed(std::move(e));
      } else {
        return base;
      }
    }
  }

  std::vector<ExprP> paren_args() {
    expect_op("(", kExpectedLParen);
    std::vector<ExprP> args;
    if (at_op(")")) {
      advance();
      return args;
    }
    for (;;) {
      // A gap becomes a missing node, so positions are kept: (, 2) gives missing and 2, and (1, )
      // gives 1 and missing. Empty parentheses returned above with no arguments at all.
      if (at_op(",") || at_op(")")) args.push_back(node(EK::missing));
      else args.push_back(expr(0));
      if (at_op(")")) break;
      expect_op(",", kExpectedRParen);
    }
    advance();
    return args;
  }

  // Statement arguments, without parentheses, to the end of the statement.
  void bare_args(std::vector<ExprP>& args) {
    for (;;) {
      // An omitted argument keeps its place here too; the comma is left for the test below.
      if (at_op(",")) args.push_back(node(EK::missing));
      else args.push_back(expr(0));
      if (!at_op(",")) break;
      advance();
      if (at_end_of_statement()) args.push_back(node(EK::missing));
    }
  }

  // --- declarations ---
  int declare_local(const std::string& name) {
    const std::string key = lower_key(name);
    if (auto it = proc_->local_keys.find(key); it != proc_->local_keys.end()) {
      // Parameters hold the first slots and the result slot follows them; neither may be declared
      // again. An ordinary local may, and the second Dim returns the slot it already has.
      if (it->second < static_cast<int>(proc_->params.size()) || it->second == proc_->result_slot) fail(kRedefined);
      return it->second;
    }
    // The slot is the index into both locals and fixed, so the two lists must grow together with
    // nlocals.
    const int slot = proc_->nlocals++;
    proc_->locals.push_back(name);
    proc_->fixed.push_back(false);
    proc_->local_keys.emplace(key, slot);
    return slot;
  }

  // Dim-like lists: name [ ( [bounds] ) ] {, ...}
  void declarations(Where where, bool is_public) {
    for (;;) {
      const int line = cur().line;
      const std::string name = name_token();
      std::vector<std::int32_t> upper;
      bool array = false;
      if (at_op("(")) {
        advance();
        array = true;
        while (!at_op(")")) {
          ExprP bound = expr(0);
          // Bounds are settled while parsing, so they have to be literals or constants; sizes
          // known only at run time need ReDim.
          const plat::Variant* v = constant_value(*bound);
          if (v == nullptr) compile_error(kExpectedInteger, line, 0);
          const auto n = v->to_int32();
          if (!n) compile_error(kExpectedInteger, line, 0);
          upper.push_back(n.value);
          if (upper.size() > 60) fail(kSubscript);
          if (!at_op(")")) expect_op(",", kExpectedRParen);
        }
        advance();
      }
      const bool fixed = array && !upper.empty();
      if (where == Where::klass) {
        const std::string key = lower_key(name);
        if (klass_->members.count(key)) fail(kRedefined);
        const int slot = static_cast<int>(klass_->fields.size());
        klass_->fields.push_back(name);
        klass_->fixed.push_back(fixed);
        klass_->members.emplace(key, ClassMember{ClassMember::field, slot, is_public, 0});
        // The sign tells the two kinds of array apart: a fixed one stores its slot, a dynamic one
        // -1 - slot. Slot 3 becomes -4 and slot 0 becomes -1, so zero is not ambiguous.
        if (array) klass_->arrays.push_back({fixed ? slot : -1 - slot, upper});
      } else if (where == Where::global) {
        unit_->globals.emplace_back(name, fixed);
        if (array) {
          // Globals have no slot yet, so only the sign of the first number counts, and the name is
          // kept at the same index in global_array_names.
          unit_->global_arrays.push_back({fixed ? 0 : -1, upper});
          unit_->global_array_names.push_back(name);
        }
      } else {
        const int slot = declare_local(name);
        if (fixed) proc_->fixed[slot] = true;
        if (array) proc_->arrays.push_back({fixed ? slot : -1 - slot, upper});
      }
      if (!at_op(",")) return;
      advance();
    }
  }

  // A literal, or a negated one, or a constant declared before.
  const plat::Variant* constant_value(Expr& e) {
    // The pointer returned leads into the expression or a table of constants, so it must be used
    // or copied before either goes away.
    if (e.kind == EK::literal) return &e.value;
    if (e.kind == EK::paren && e.a) return constant_value(*e.a);
    if (e.kind == EK::unary && e.op == Op::neg && e.a) {
      const plat::Variant* v = constant_value(*e.a);
      if (v == nullptr) return nullptr;
      plat::Variant neg;
      if (FAILED(plat::VarNeg(v, &neg))) return nullptr;
      e.kind = EK::literal;
      e.value = std::move(neg);
      // v may point into the operand, so it is dropped only after the negated value has been
      // stored.
      e.a.reset();
      return &e.value;
    }
    if (e.kind == EK::name && !e.has_args) {
      // The current procedure's constants come first and hide those of the unit with the same
      // name.
      if (auto it = proc_->consts.find(e.key); it != proc_->consts.end()) return &it->second;
      for (const auto& [name, value] : unit_->consts)
        if (lower_key(name) == e.key) return &value;
    }
    return nullptr;
  }

  void constants(Where where) {
    for (;;) {
      const std::string name = name_token();
      expect_op("=", kExpectedEquals);
      ExprP value = expr(0);
      const plat::Variant* v = constant_value(*value);
      // Constants are not computed beyond a minus sign: Const x = -5 is accepted, Const x = 2 + 3
      // is not.
      if (v == nullptr) fail(kExpectedLiteral);
      if (where == Where::proc) {
        if (proc_->local_keys.count(lower_key(name)) || proc_->consts.count(lower_key(name))) fail(kRedefined);
        proc_->consts.emplace(lower_key(name), *v);
      } else {
        unit_->consts.emplace_back(name, *v);
      }
      if (!at_op(",")) return;
      advance();
    }
  }

  // --- procedures and classes ---
  void procedure(Where where, bool is_public, bool is_default) {
    auto p = std::make_unique<Proc>();
    p->line = cur().line;
    p->is_public = is_public;
    p->is_default = is_default;
    std::string end_word;
    if (accept_word("sub")) {
      p->kind = ProcKind::sub;
      end_word = "sub";
    } else if (accept_word("function")) {
      p->kind = ProcKind::function;
      end_word = "function";
    } else {
      expect_word("property", kExpectedProperty);
      if (where != Where::klass) fail(kInsideClass);
      if (accept_word("get")) p->kind = ProcKind::get;
      else if (accept_word("let")) p->kind = ProcKind::let;
      else if (accept_word("set")) p->kind = ProcKind::set;
      else fail(kExpectedLetSetGet);
      end_word = "property";
    }
    if (is_default && p->kind != ProcKind::get && p->kind != ProcKind::function && p->kind != ProcKind::sub)
      fail(kDefaultOnlyGet);
    p->name = name_token();
    Proc* saved = proc_;
    proc_ = p.get();
    if (at_op("(")) {
      advance();
      while (!at_op(")")) {
        Param param;
        if (accept_word("byval")) param.by_ref = false;
        else accept_word("byref");
        param.name = name_token();
        if (at_op("(")) {
          advance();
          expect_op(")", kExpectedRParen);
          param.array = true;
        }
        if (p->local_keys.count(lower_key(param.name))) fail(kRedefined);
        // Parameters take slots from 0 in order. For Function f(a, b) that gives a 0 and b 1; the
        // result follows as 2, and the first Dim in the body gets 3.
        p->local_keys.emplace(lower_key(param.name), p->nlocals++);
        p->locals.push_back(param.name);
        p->fixed.push_back(false);
        p->params.push_back(std::move(param));
        if (!at_op(")")) expect_op(",", kExpectedRParen);
      }
      advance();
    }
    // Let and Set receive the new value as an argument, so they need at least one.
    if ((p->kind == ProcKind::let || p->kind == ProcKind::set) && p->params.empty()) fail(kPropertyNeedsArg);
    if (p->kind == ProcKind::function || p->kind == ProcKind::get) {
      p->result_slot = p->nlocals++;
      p->locals.push_back(p->name);
      p->fixed.push_back(false);
      // The procedure's own name is a local, which is how an assignment to it in the body sets the
      // result.
      p->local_keys.emplace(lower_key(p->name), p->result_slot);
    }
    end_of_statement();
    const int saved_loops = loops_, saved_fors = fors_;
    // A procedure may stand inside a loop of the global code, but an Exit Do in its body must not
    // count that loop. The counts start again at zero and are restored after the body.
    loops_ = fors_ = 0;
    in_proc_ = true;
    // Inner constructs consume their own End, so the first one left over belongs to this
    // procedure.
    block(Where::proc, p->body, {"end"});
    in_proc_ = false;
    loops_ = saved_loops;
    fors_ = saved_fors;
    expect_word("end", kExpectedEnd);
    if (!accept_word(end_word.c_str())) {
      fail(end_word == "sub" ? kExpectedSub : end_word == "function" ? kExpectedFunction : kExpectedProperty);
    }
    proc_ = saved;
    // Only ownership moves; the Proc keeps its address, so pointers to it stay valid.
    if (where == Where::klass) add_to_class(std::move(p));
    else unit_->procs.push_back(std::move(p));
  }

  // Enters the procedure in the class's tables as plain pointers and gives ownership to c.procs as
  // the last step, because p is still used until then.
  void add_to_class(std::unique_ptr<Proc> p) {
    ClassDef& c = *klass_;
    p->cls = &c;
    const std::string key = lower_key(p->name);
    if (p->is_default) {
      if (!c.default_member.empty()) fail(kMultipleDefault);
      if (!p->is_public) fail(kDefaultPublic);
      c.default_member = key;
    }
    // Only a Sub with one of these names is special. It is noted in init or term and still becomes
    // an ordinary method below.
    if (p->kind == ProcKind::sub && (key == "class_initialize" || key == "class_terminate")) {
      if (!p->params.empty()) fail(kInitArgs);
      (key == "class_initialize" ? c.init : c.term) = p.get();
    }
    auto it = c.members.find(key);
    if (p->kind == ProcKind::get || p->kind == ProcKind::let || p->kind == ProcKind::set) {
      int index;
      if (it == c.members.end()) {
        index = static_cast<int>(c.props.size());
        // Get, Let and Set of the same name share one Property and one entry in members; the first
        // to appear creates both.
        c.props.push_back(Property{p->name, nullptr, nullptr, nullptr, p->is_public});
        c.members.emplace(key, ClassMember{ClassMember::property, index, p->is_public, 0});
      } else if (it->second.kind != ClassMember::property) {
        fail(kRedefined);
      } else {
        index = it->second.index;
        // One public accessor makes the whole name visible, even if the others are private.
        if (p->is_public) c.props[index].is_public = true, it->second.is_public = true;
      }
      Property& prop = c.props[index];
      // A reference to the pointer for this accessor: it must still be null, so a second Get of
      // the same name is an error, while a Let beside it is not.
      Proc*& slot = p->kind == ProcKind::get ? prop.get : p->kind == ProcKind::let ? prop.let : prop.set;
      if (slot != nullptr) fail(kRedefined);
      slot = p.get();
    } else {
      if (it != c.members.end()) fail(kRedefined);
      c.members.emplace(key, ClassMember{ClassMember::method, static_cast<int>(c.methods.size()), p->is_public, 0});
      c.methods.push_back(p.get());
    }
    c.procs.push_back(std::move(p));
  }

  void class_definition() {
    auto c = std::make_unique<ClassDef>();
    c->name = name_token();
    end_of_statement();
    klass_ = c.get();
    // Each round reads one member. Without a modifier a procedure is public, and Default is
    // accepted only after Public and only before a procedure. The End that stops the loop is the
    // class's own, as procedures have consumed theirs.
    for (;;) {
      separators();
      if (at(T::eof)) fail(kExpectedEnd);
      if (at_word("end")) break;
      bool is_public = true, is_default = false, modified = false;
      if (accept_word("public")) {
        modified = true;
        is_default = accept_word("default");
      } else if (accept_word("private")) {
        modified = true;
        is_public = false;
      } else if (accept_word("dim")) {
        declarations(Where::klass, true);
        end_of_statement();
        continue;
      }
      if (at_word("sub") || at_word("function") || at_word("property")) {
        procedure(Where::klass, is_public, is_default);
      } else if (modified && !is_default && at(T::ident)) {
        declarations(Where::klass, is_public);
      } else {
        fail(kExpectedStatement);
      }
      end_of_statement();
    }
    advance();
    expect_word("class", kExpectedClass);
    // Dispatch ids: members in their order of declaration.
    std::vector<std::pair<int, std::string>> order;
    for (auto& [key, m] : c->members) {
      // Puts the kinds in separate ranges, because an index is unique only within its kind. Fields
      // come first, then methods, then properties, each in order of declaration: field x, method
      // go and property size get 0, 100000 and 200000, and so the ids 1, 2 and 3.
      int pos = 0;
      if (m.kind == ClassMember::field) pos = m.index;
      else if (m.kind == ClassMember::method) pos = 100000 + m.index;
      else pos = 200000 + m.index;
      order.emplace_back(pos, key);
    }
    std::sort(order.begin(), order.end());
    for (auto& [pos, key] : order) {
      // Ids start at 1 and leave 0 to DISPID_VALUE; Instance::Invoke subtracts the one again to
      // find the key.
      c->members[key].dispid = static_cast<std::int32_t>(c->dispatch_names.size() + 1);
      c->dispatch_names.push_back(key);
    }
    klass_ = nullptr;
    // The ClassDef keeps its address in the move, so the cls pointers of its procedures remain
    // right.
    unit_->classes.push_back(std::move(c));
  }

  // --- statements ---
  std::unique_ptr<Stmt> stmt(SK kind, int line) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = line;
    return s;
  }

  // Statements up to one of the closing words (not consumed); the word found.
  std::string block(Where where, StmtList& out, std::initializer_list<const char*> closers) {
    for (;;) {
      separators();
      // An empty result means the text ended first; callers report that as a missing closing word.
      if (at(T::eof)) return {};
      // Closers are tested before each statement. One that belongs to no open block reaches
      // statement() and is refused there.
      for (const char* c : closers)
        if (at_word(c)) return c;
      statement(where, out);
      end_of_statement();
    }
  }

  void statement(Where where, StmtList& out) {
    Nest nest(*this);
    const int line = cur().line;
    if (!at(T::ident) && !at_op(".")) fail(kExpectedStatement);
    if (at(T::ident) && !cur().bracketed) {
      // A copy, since cur() changes as soon as a branch advances.
      const std::string k = cur().key;
      if (declaration(where, k)) return;
      if (k == "redim") return redim(where, out, line);
      if (k == "erase") return erase_statement(out, line);
      if (k == "set") return set_statement(out, line);
      if (k == "call") {
        advance();
        auto s = stmt(SK::call, line);
        // The arguments stay as written, so Call f(x) passes x itself, whereas the statement f(x)
        // wraps it in a paren node.
        s->target = chain();
        out.push_back(std::move(s));
        return;
      }
      if (k == "exit") return exit_statement(out, line);
      if (k == "if") return if_statement(where, out, line);
      if (k == "select") return select_statement(where, out, line);
      if (k == "for") return for_statement(where, out, line);
      if (k == "do") return do_statement(where, out, line);
      if (k == "while") return while_statement(where, out, line);
      if (k == "with") return with_statement(where, out, line);
      if (k == "on") return on_error_statement(out, line);
      if (k == "randomize") {
        advance();
        auto s = stmt(SK::randomize, line);
        if (!at_end_of_statement()) s->value = expr(0);
        out.push_back(std::move(s));
        return;
      }
      if (k == "stop") {
        advance();
        out.push_back(stmt(SK::stop, line));
        return;
      }
      // Stray closers of loops have errors of their own; other reserved words share the general
      // one below.
      if (k == "next") fail(kUnexpectedNext);
      if (k == "loop") fail(1038);
      if (reserved(k) && k != "me") fail(kExpectedStatement);
    }
    simple_statement(out, line);
  }

  // Option Explicit, Dim, Public or Private, Const, a procedure or a class:
  // true when the statement was one of them.
  bool declaration(Where where, const std::string& k) {
    if (k == "option") {
      advance();
      expect_word("explicit", kExpectedStatement);
      unit_->explicit_names = true;
      return true;
    }
    if (k == "dim") {
      advance();
      declarations(where, true);
      return true;
    }
    if (k == "public" || k == "private") {
      // Class members do not come through here, because class_definition reads their modifiers
      // itself. What remains to be refused is Public or Private inside a procedure.
      if (where != Where::global) fail(kExpectedStatement);
      advance();
      const bool is_default = k == "public" && accept_word("default");
      if (at_word("sub") || at_word("function") || at_word("property")) {
        if (is_default) fail(kInsideClass);
        procedure(where, k == "public", false);
      } else if (is_default) {
        fail(kInsideClass);
      } else if (accept_word("const")) {
        constants(where);
      } else {
        declarations(where, k == "public");
      }
      return true;
    }
    if (k == "const") {
      advance();
      constants(where);
      return true;
    }
    if (k == "sub" || k == "function" || k == "property") {
      if (where != Where::global) fail(kSyntax);
      procedure(where, true, false);
      return true;
    }
    if (k == "class") {
      if (where != Where::global) fail(kSyntax);
      advance();
      class_definition();
      return true;
    }
    return false;
  }

  void erase_statement(StmtList& out, int line) {
    advance();
    auto s = stmt(SK::erase, line);
    for (;;) {
      // Erase takes whole variables by name only; the item's list of bounds stays empty.
      s->dims.push_back(DimItem{name_node(name_token()), {}});
      if (!at_op(",")) break;
      advance();
    }
    out.push_back(std::move(s));
  }

  void set_statement(StmtList& out, int line) {
    advance();
    auto s = stmt(SK::set, line);
    s->target = chain();
    expect_op("=", kExpectedEquals);
    // The target was read by chain, which stops before "=", so the sign is still there to be
    // consumed above.
    s->value = expr(0);
    out.push_back(std::move(s));
  }

  void while_statement(Where where, StmtList& out, int line) {
    advance();
    auto s = stmt(SK::while_, line);
    s->value = expr(0);
    end_of_statement();
    ++loops_;
    block(where, s->body, {"wend"});
    --loops_;
    expect_word("wend", kExpectedWend);
    out.push_back(std::move(s));
  }

  void with_statement(Where where, StmtList& out, int line) {
    advance();
    auto s = stmt(SK::with, line);
    s->value = expr(0);
    end_of_statement();
    block(where, s->body, {"end"});
    expect_word("end", kExpectedEnd);
    expect_word("with", kExpectedWith);
    out.push_back(std::move(s));
  }

  // On Error Resume Next, or On Error GoTo 0.
  void on_error_statement(StmtList& out, int line) {
    advance();
    expect_word("error", kSyntax);
    auto s = stmt(SK::on_error, line);
    if (accept_word("resume")) {
      expect_word("next", kSyntax);
      s->flag = true;
    } else {
      expect_word("goto", kSyntax);
      // Zero is the only target accepted; GoTo with a label or another number is a syntax error.
      // flag stays unset for this form.
      if (!at(T::number) || cur().value.to_int32().value != 0) fail(kSyntax);
      advance();
    }
    out.push_back(std::move(s));
  }

  // A name with its members and arguments, as a statement starts it.
  ExprP chain() {
    if (at_word("me")) {
      ExprP e = node(EK::me);
      advance();
      return postfix(std::move(e));
    }
    if (at_op(".")) return primary();
    return postfix(name_node(name_token()));
  }

  void simple_statement(StmtList& out, int line) {
    ExprP target = chain();
    if (at_op("=")) {
      advance();
      if (target->kind == EK::me) fail(kInvalidMe);
      auto s = stmt(SK::assign, line);
      s->target = std::move(target);
      s->value = expr(0);
      out.push_back(std::move(s));
      return;
    }
    auto s = stmt(SK::call, line);
    // A target such as a(1)(2) or Me has no argument list to fill, so nothing may follow it.
    if (target->kind != EK::name && target->kind != EK::member) {
      if (!at_end_of_statement()) fail(kExpectedEndOfStatement);
      s->target = std::move(target);
      out.push_back(std::move(s));
      return;
    }
    if (at_end_of_statement()) {
      // f(x) as a statement passes x by value; f(x, y) is refused.
      if (target->has_args && target->args.size() > 1) fail(kParenSub);
      if (target->has_args && target->args.size() == 1 && target->args[0]->kind != EK::missing) {
        // The paren node marks the argument as a value, so the procedure cannot change the
        // caller's x.
        ExprP p = node(EK::paren);
        p->a = std::move(target->args[0]);
        target->args[0] = std::move(p);
      }
      s->target = std::move(target);
      out.push_back(std::move(s));
      return;
    }
    std::vector<ExprP> args;
    if (target->has_args) {
      // "f (a) + 1, b": the parentheses were the first argument's.
      if (target->args.size() != 1 || target->args[0]->kind == EK::missing) fail(kExpectedEndOfStatement);
      ExprP first = node(EK::paren);
      first->a = std::move(target->args[0]);
      target->args.clear();
      // chain has already taken (a) as an argument list, so it is turned back into a paren node
      // and reading goes on from there. In f (a) + 1, b the operator joins to it, the first
      // argument becomes (a) + 1, and bare_args adds b.
      args.push_back(binary_rest(postfix(std::move(first)), 0));
      if (at_op(",")) {
        advance();
        bare_args(args);
      }
    } else {
      bare_args(args);
    }
    target->has_args = true;
    target->args = std::move(args);
    s->target = std::move(target);
    out.push_back(std::move(s));
  }

  void redim(Where where, StmtList& out, int line) {
    advance();
    auto s = stmt(SK::redim, line);
    s->flag = accept_word("preserve");
    for (;;) {
      const std::string name = name_token();
      // ReDim also declares its name: at global level the variable exists even without a Dim.
      if (where == Where::global) unit_->globals.emplace_back(name, false);  // in a procedure: as compiled
      DimItem item{name_node(name), {}};
      if (!at_op("(")) fail(kExpectedLParen);
      item.bounds = paren_args();
      if (item.bounds.empty() || item.bounds.size() > 60) fail(kSubscript);
      // paren_args allows gaps, which mean nothing in a list of bounds. Unlike those of Dim, the
      // bounds may be any expression.
      for (const ExprP& b : item.bounds)
        if (b->kind == EK::missing) fail(kExpectedExpression);
      s->dims.push_back(std::move(item));
      if (!at_op(",")) break;
      advance();
    }
    out.push_back(std::move(s));
  }

  void exit_statement(StmtList& out, int line) {
    advance();
    auto s = stmt(SK::exit_, line);
    if (accept_word("do")) {
      // Checked while parsing, so an Exit without a fitting loop around it never reaches the
      // running code.
      if (loops_ == 0) fail(kInvalidExit);
      s->exit = ExitKind::do_;
    } else if (accept_word("for")) {
      if (fors_ == 0) fail(kInvalidExit);
      s->exit = ExitKind::for_;
    } else if (at_word("sub") || at_word("function") || at_word("property")) {
      // Needed before looking at proc_->kind, because outside procedures proc_ is the unit's own
      // code.
      if (!in_proc_) fail(kInvalidExit);
      const std::string k = cur().key;
      const ProcKind pk = proc_->kind;
      const bool fits = (k == "sub" && pk == ProcKind::sub) || (k == "function" && pk == ProcKind::function) ||
                        (k == "property" && (pk == ProcKind::get || pk == ProcKind::let || pk == ProcKind::set));
      if (!fits) fail(kInvalidExit);
      advance();
      s->exit = ExitKind::proc;
    } else {
      fail(kInvalidExit);
    }
    out.push_back(std::move(s));
  }

  // The statements of a one-line If part, up to Else or the end of the line.
  void line_part(Where where, StmtList& out) {
    for (;;) {
      // Else is left in place for the caller. In If a Then If b Then c Else d the inner If returns
      // here first, so the Else belongs to it.
      if (at(T::nl) || at(T::eof) || at_word("else")) return;
      if (at(T::colon)) {
        advance();
        continue;
      }
      // Accepts If x Then y : End If on one line, consuming both words.
      if (at_word("end") && word_at(1, "if")) {  // tolerated closing of a one-line If
        advance();
        advance();
        return;
      }
      statement(where, out);
      if (!(at(T::nl) || at(T::colon) || at(T::eof) || at_word("else"))) fail(kExpectedEndOfStatement);
    }
  }

  void if_statement(Where where, StmtList& out, int line) {
    advance();
    auto s = stmt(SK::if_, line);
    s->value = expr(0);
    expect_word("then", kExpectedThen);
    // The token after Then decides the form: a line break, colon or end of text opens a block that
    // needs End If; anything else is a one-line If.
    if (!at(T::nl) && !at(T::colon) && !at(T::eof)) {
      line_part(where, s->body);
      if (accept_word("else")) {
        s->has_else = true;
        line_part(where, s->other);
      }
      out.push_back(std::move(s));
      return;
    }
    // Each call stops on a closing word, and that word drives what follows: further ElseIf parts,
    // one Else, then End.
    std::string closer = block(where, s->body, {"elseif", "else", "end"});
    while (closer == "elseif") {
      advance();
      ExprP cond = expr(0);
      expect_word("then", kExpectedThen);
      StmtList body;
      if (!at(T::nl) && !at(T::colon)) {
        line_part(where, body);
        s->branches.emplace_back(std::move(cond), std::move(body));
        closer = block(where, s->other, {"elseif", "else", "end"});
        if (closer == "elseif") fail(kExpectedEnd);
        if (closer == "else") fail(kExpectedEnd);
        break;
      }
      closer = block(where, body, {"elseif", "else", "end"});
      s->branches.emplace_back(std::move(cond), std::move(body));
    }
    if (closer == "else") {
      advance();
      s->has_else = true;
      // Only End closes the Else part, so a second Else or an ElseIf after it is refused as a
      // statement.
      closer = block(where, s->other, {"end"});
    }
    if (closer != "end") fail(kExpectedEnd);
    advance();
    expect_word("if", kExpectedIf);
    out.push_back(std::move(s));
  }

  void select_statement(Where where, StmtList& out, int line) {
    advance();
    expect_word("case", kExpectedCase);
    auto s = stmt(SK::select, line);
    s->value = expr(0);
    end_of_statement();
    separators();
    // No statement may stand between the Select line and the first Case; it would fail at the test
    // for End.
    while (accept_word("case")) {
      std::vector<CaseItem> items;
      if (accept_word("else")) {
        s->has_else = true;
      } else {
        for (;;) {
          CaseItem item;
          if (accept_word("is")) {
            item.is = true;
            const BinOp* b = binary_at();
            // Is must be followed by a comparison, and the Is operator itself, which shares level
            // 7, is excluded.
            if (b == nullptr || b->prec != 7 || b->op == Op::is) fail(kSyntax);
            item.op = b->op;
            advance();
          }
          item.value = expr(0);
          if (!item.is && accept_word("to")) item.upper = expr(0);
          // Case 1, 3 To 5, Is > 9 gives three items: the value 1, the range with value 3 and
          // upper 5, and the operator gt with value 9.
          items.push_back(std::move(item));
          if (!at_op(",")) break;
          advance();
        }
      }
      StmtList body;
      block(where, body, {"case", "end"});
      s->cases.emplace_back(std::move(items), std::move(body));
      // Case Else has to be the last part; another Case after it is an error.
      if (s->has_else && at_word("case")) fail(kExpectedEnd);
    }
    expect_word("end", kExpectedEnd);
    expect_word("select", kExpectedSelect);
    out.push_back(std::move(s));
  }

  void for_statement(Where where, StmtList& out, int line) {
    advance();
    std::unique_ptr<Stmt> s;
    if (accept_word("each")) {
      s = stmt(SK::for_each, line);
      s->target = name_node(name_token());
      expect_word("in", kExpectedIn);
      s->value = expr(0);
    } else {
      s = stmt(SK::for_, line);
      if (!at(T::ident)) fail(kInvalidForVar);
      // The loop variable is a plain name, without index or member.
      s->target = name_node(name_token());
      expect_op("=", kExpectedEquals);
      s->value = expr(0);
      expect_word("to", kExpectedTo);
      s->to = expr(0);
      if (accept_word("step")) s->step = expr(0);
    }
    end_of_statement();
    ++fors_;
    block(where, s->body, {"next"});
    --fors_;
    expect_word("next", kExpectedNext);
    // The name after Next is optional but must be the loop's own. Else is not taken for a name, as
    // the loop may stand inside a one-line If.
    if (at(T::ident) && !at_word("else")) {
      if (cur().key != s->target->key) fail(kInvalidForVar);
      advance();
    }
    out.push_back(std::move(s));
  }

  void do_statement(Where where, StmtList& out, int line) {
    advance();
    auto s = stmt(SK::do_, line);
    if (at_word("while") || at_word("until")) {
      // Read before advancing, while the word is still the current token.
      s->until = at_word("until");
      advance();
      s->value = expr(0);
    } else if (!at(T::nl) && !at(T::colon)) {
      fail(1028);
    }
    end_of_statement();
    ++loops_;
    block(where, s->body, {"loop"});
    --loops_;
    expect_word("loop", kExpectedLoop);
    if (at_word("while") || at_word("until")) {
      // A condition may stand at the top or the bottom, not both. Do ... Loop Until x gives until
      // and flag set with x as the value; flag tells that the test comes after the body. With
      // neither, value stays null.
      if (s->value) fail(kExpectedEndOfStatement);
      s->until = at_word("until");
      s->flag = true;
      advance();
      s->value = expr(0);
    }
    out.push_back(std::move(s));
  }

  // Not changed after construction, so references to tokens stay valid while pos_ moves on.
  std::vector<Token> t_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  // The loops around the current statement within the current procedure; Exit Do needs loops_
  // above zero, Exit For needs fors_.
  int loops_ = 0;
  int fors_ = 0;
  bool in_proc_ = false;
  std::unique_ptr<Unit> unit_;
  // The procedure whose names are being collected: the unit's global code, or the one procedure()
  // is reading. Owned elsewhere.
  Proc* proc_ = nullptr;
  // Set only while a class body is read; declarations and add_to_class use it without a test.
  ClassDef* klass_ = nullptr;
};

}  // namespace

std::unique_ptr<Unit> parse_unit(std::string_view text) {
  // The whole text is cut into tokens before parsing starts, so a bad character on the last line
  // is reported ahead of a syntax mistake on the first. The tokens own their text, so the caller's
  // buffer is needed only during the call.
  Parser p(Lexer(text).run());
  return p.unit();
}

ExprP parse_expression(std::string_view text) {
  Parser p(Lexer(text).run());
  // Blank lines and colons around the expression are allowed; anything else left over is an error.
  return p.lone_expression();
}

}  // namespace scripteng::vbs
