/*
 * Turns the text of an expression into a value, or into a recorded program of steps, by precedence
 * climbing over mac_op_table. mac_lex reads one token at mac_interp.pc, prefix handles operands
 * and parse the infix operators behind them; results travel on the interpreter's value stack. The
 * same parser works in three manners: it computes at once, only checks the syntax while p.skip is
 * set, or records steps when p.program is set. Entries that take a text and a position set pc,
 * evaluate, pop the result and move the position only on success. expression_end tells them where
 * the expression stopped.
 */
#include "macro/eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "macro/builtins.h"
#include "macro/eval_parse.h"

namespace {

// Each group, argument, index and right operand takes one more call of parse, and this bounds the
// recursion. A long flat chain such as 1+2+3 does not add up, since parse loops over it.
constexpr int kMaxDepth = 200;

// The lexer's view of the operator table: the code of each one-character
// operator, and of the two-character operator a character begins with its
// second character.
struct LexTables {
  std::uint8_t one[256] = {};
  std::uint8_t two[256] = {};
  char second[256] = {};
  bool spellings_apart = true;  // no two rows share a spelling or a first character of two
};
constexpr LexTables make_lex_tables() {
  LexTables t;
  for (const MAC_OP_ROW& row : mac_op_table) {
    const auto first = static_cast<unsigned char>(row.spelling[0]);
    if (!first) continue;
    if (row.spelling[1]) {
      if (t.two[first]) t.spellings_apart = false;
      t.two[first] = static_cast<std::uint8_t>(row.code);
      t.second[first] = row.spelling[1];
    } else {
      if (t.one[first]) t.spellings_apart = false;
      t.one[first] = static_cast<std::uint8_t>(row.code);
    }
  }
  return t;
}
constexpr LexTables kLex = make_lex_tables();
// The tables hold one operator per first character, so two rows sharing a spelling or a
// two-character start would silently lose one of them.
static_assert(kLex.spellings_apart);

// The zero byte ends an expression in every case; further ending characters are whatever the
// current is_terminator accepts.
bool ends(unsigned char c) {
  return c == 0 || (mac_interp.is_terminator ? mac_interp.is_terminator(c) != 0 : false);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A character of a name as text_to_lower folds it; the case table changes no
// ASCII character but the capitals, so only the others go to it.
char fold(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x80) return static_cast<char>(text_to_lower(c));
  return b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : c;
}

// Tries three ways in turn: short whole numbers digit by digit, short decimals by one division,
// the rest through text_parse_number. The caller's position moves only on success.
bool lex_number(MAC_TOKEN& tok, const char*& at) {
  const char* s = at;
  const char* q = at;
  while (is_digit(*q)) ++q;
  if (q - s <= 8 && *q != '.' && *q != 'e' && *q != 'E') {
    double v = 0;
    for (const char* d = s; d < q; ++d) v = v * 10 + (*d - '0');
    tok.number = v;
    at = q;
    return true;
  }
  if (*q == '.') {
    // A decimal of up to 15 digits without exponent: its digits as a whole
    // number over a power of ten, both exact in a double, so that the one
    // rounding of the division gives what the full conversion gives.
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* f = q + 1;
    while (is_digit(*f)) ++f;
    const std::ptrdiff_t fraction = f - q - 1;
    // For 12.5 the digits give 125 and one fraction digit divides by 10; for .05 they give 5,
    // divided by 100. The limit of 15 digits keeps the whole number exact and the index within
    // kTens.
    if ((q - s) + fraction <= 15 && *f != '.' && *f != 'e' && *f != 'E') {
      double m = 0;
      for (const char* d = s; d < f; ++d)
        if (d != q) m = m * 10 + (*d - '0');
      tok.number = m / kTens[fraction];
      at = f;
      return true;
    }
  }
  double v = 0;
  const char* after = text_parse_number(s, &v, 0);
  if (!after) {
    // An exponent mark without digits is not part of the number.
    q = s;
    while (is_digit(*q) || *q == '.') ++q;
    char span[64];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(q - s), sizeof span - 1);
    std::memcpy(span, s, n);
    span[n] = '\0';
    const char* end = text_parse_number(span, &v, 0);
    if (!end || *end) return mac_parse_fail(MAC_ERR_SYNTAX);
    after = s + n;
  }
  tok.number = v;
  at = after;
  return true;
}

// Reads up to the closing quote. A backslash takes the next character as it is, so a quote can
// stand inside, and only t is changed, to a tab. The length is tested before each store, which
// leaves room for the closing zero.
bool lex_string(MAC_TOKEN& tok, const char*& at) {
  ++at;
  int n = 0;
  for (;;) {
    char c = *at;
    if (c == '\0') return mac_parse_fail(MAC_ERR_OPEN_STRING);
    ++at;
    if (c == '"') break;
    if (c == '\\') {
      if (*at == '\0') return mac_parse_fail(MAC_ERR_OPEN_STRING);
      c = *at++ == 't' ? '\t' : at[-1];
    }
    if (n >= MAC_STRING_MAX) return mac_parse_fail(MAC_ERR_STRING_LONG);
    tok.text[n++] = c;
  }
  tok.text[n] = '\0';
  return true;
}

}  // namespace

namespace {

// Recording: the step with where pc and the end stand now.
MAC_STEP& emit(MAC_PARSE& p, std::uint8_t kind, std::int32_t arg) {
  // Positions are kept as offsets from the start of the text, not as pointers. The reference
  // returned is good only until the next step is added, as the vector may move.
  MAC_STEP& step = p.program->steps.emplace_back();
  step.kind = kind;
  step.length = 0;
  step.arg = arg;
  step.name = 0;
  step.pc = static_cast<std::int32_t>(mac_interp.pc - p.start);
  step.end = static_cast<std::int32_t>(p.end - p.start);
  step.number = 0;
  step.ref = 0;
  step.generation = 0;
  return step;
}

// A name or text kept in the program, with its zero byte; its offset.
std::int32_t keep_text(MAC_PARSE& p, const char* text, std::size_t length) {
  std::string& texts = p.program->texts;
  const auto at = static_cast<std::int32_t>(texts.size());
  texts.append(text, length);
  texts.push_back('\0');
  return at;
}

bool emit_named(MAC_PARSE& p, std::uint8_t kind, const char* name, int length) {
  const std::int32_t at = keep_text(p, name, static_cast<std::size_t>(length));
  emit(p, kind, at).length = static_cast<std::uint8_t>(length);
  return true;
}

}  // namespace

bool mac_parse_fail(int code, const char* name) {
  mac_set_error(code, name);
  return false;
}

// Reads one token at pc into p.tok and moves pc past it; on failure pc stays put. A bracket
// directly behind a name belongs to the token, so a parser that sees a call or array token is
// already inside the brackets.
bool mac_lex(MAC_PARSE& p) {
  MAC_INTERP& m = mac_interp;
  MAC_TOKEN& tok = p.tok;
  const char* at = m.pc;
  tok.start = at;
  const auto c = static_cast<unsigned char>(*at);
  if (txt_char_classes[c] == 1) {
    int n = 0;
    while (txt_char_classes[static_cast<unsigned char>(*at)] != 0) {
      if (n >= MAC_NAME_MAX) return mac_parse_fail(MAC_ERR_NAME_LONG);
      tok.name[n++] = fold(*at++);
    }
    tok.name[n] = '\0';
    tok.length = n;
    if (*at == '[') {
      ++at;
      tok.kind = MAC_TOKEN_ARRAY;
    } else if (*at == '(') {
      ++at;
      tok.kind = n == 3 && std::memcmp(tok.name, "iif", 3) == 0 ? MAC_TOKEN_IIF : MAC_TOKEN_CALL;
    } else {
      tok.kind = MAC_TOKEN_NAME;
    }
  } else if (is_digit(static_cast<char>(c)) || (c == '.' && is_digit(at[1]))) {
    if (!lex_number(tok, at)) return false;
    tok.kind = MAC_TOKEN_CONST;
    tok.tag = MAC_NUMBER;
  } else if (c == '"') {
    if (!lex_string(tok, at)) return false;
    tok.kind = MAC_TOKEN_CONST;
    tok.tag = MAC_STRING;
  } else if (kLex.two[c] && at[1] == kLex.second[c]) {
    // Tested before the one-character case; otherwise the first half of the operator would be
    // taken alone.
    tok.kind = MAC_TOKEN_OP;
    tok.op = kLex.two[c];
    at += 2;
  } else if (kLex.one[c]) {
    tok.kind = MAC_TOKEN_OP;
    tok.op = kLex.one[c];
    ++at;
    // An assign sign with nothing behind it is no operator: it ends the expression and marks the
    // named form. p.end lies behind the sign here, while for a plain end it points at the
    // terminator.
    if (tok.op == MAC_OP_ASSIGN && ends(static_cast<unsigned char>(*at))) {
      p.end = at;
      if (*at) ++at;
      tok.kind = MAC_TOKEN_END;
      p.named_equals = true;
    }
  } else if (ends(c)) {
    p.end = at;
    // pc steps over a terminator but not over the zero byte, so reading on cannot leave the text.
    if (c) ++at;
    tok.kind = MAC_TOKEN_END;
  } else {
    return mac_parse_fail(MAC_ERR_SYNTAX);
  }
  m.pc = at;
  return true;
}

// Applies an operator to the operands on the value stack and pushes the result. The right operand
// was pushed last and is popped first. Skipped code does nothing and a recording only notes the
// step, so the stack is touched only when computing.
bool mac_parse_apply(MAC_PARSE& p, int op) {
  if (p.skip) return true;
  if (p.program) {
    emit(p, MAC_STEP_APPLY, op);
    return true;
  }
  MAC_INTERP& m = mac_interp;
  if (op == MAC_OP_ASSIGN) {
    if (m.check_only) return mac_parse_fail(MAC_ERR_CHECKED_ASSIGN);
    const MAC_REF value = mac_pop();
    const MAC_REF target = mac_pop();
    if (!value || !target) return false;
    const int kind = mac_ref_kind(target);
    const MAC_VALUE* t = mac_slot(target);
    if (!t) return false;
    if ((kind != MAC_KIND_GLOBAL && kind != MAC_KIND_LOCAL && kind != MAC_KIND_GLOBAL_ELEM &&
         kind != MAC_KIND_LOCAL_ELEM) ||
        t->tag == MAC_ARRAY_TAG)
      return mac_parse_fail(MAC_ERR_ARRAY_VALUE);
    std::uint8_t tag = 0;
    if (!mac_peek(value, &tag, nullptr, nullptr, 0)) return false;
    if (tag == MAC_ARRAY_TAG) return mac_parse_fail(MAC_ERR_ARRAY_VALUE);
    if (tag <= 2) {
      const MAC_VAR* var = mac_var_of(value);
      return mac_parse_fail(MAC_ERR_NO_VALUE, var ? var->name : nullptr);
    }
    if (tag == MAC_VOID) return mac_parse_fail(MAC_ERR_VOID);
    if (!mac_assign_raw(target, value)) return false;
    p.assigned = true;
    // The target itself is the result, so an assignment can serve as an operand in turn.
    return mac_parse_push(target);
  }
  if (op < MAC_OP_NOT || op > MAC_OP_OR) return mac_parse_fail(MAC_ERR_INTERNAL);
  const bool unary = (mac_op_table[op].flags & MAC_OPF_PREFIX) != 0;
  const MAC_REF right = unary ? 0 : mac_pop();
  const MAC_REF left = mac_pop();
  if (!left || (!unary && !right)) return false;
  if (op == MAC_OP_PLUS) return mac_parse_push(left);
  return mac_parse_push(mac_apply_operator(op, left, unary ? 0 : right));
}

// Expects the array and then count indices on the stack. Indices beyond the second are popped too,
// otherwise the array below them would not be reached; the wrong count is reported afterwards.
bool mac_parse_index(int count, const char* name) {
  MAC_REF idx[2] = {0, 0};
  for (int i = count - 1; i >= 0; --i) {
    const MAC_REF r = mac_pop();
    if (!r) return false;
    if (i < 2) idx[i] = r;
  }
  const MAC_REF array = mac_pop();
  if (!array) return false;
  // While checking, the indices are not read as numbers, and the array stands for its element.
  if (mac_interp.check_only) {
    for (MAC_REF r : idx) mac_release_temp(r);
    return mac_parse_push(array);
  }
  MAC_ARRAY a;
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  if (!mac_peek(array, &tag, &size, &a, sizeof a)) return false;
  if (tag != MAC_ARRAY_TAG) return mac_parse_fail(MAC_ERR_UNKNOWN_ARRAY, name);
  const int dims = a.columns ? 2 : 1;
  if (count != dims) return mac_parse_fail(MAC_ERR_DIMENSIONS, name);
  double v[2] = {0, 0};
  for (int i = 0; i < count; ++i)
    if (!mac_get_number(idx[i], &v[i])) return false;
  // Indices count by their whole part: 2.9 reads element 2, while 0.9 becomes 0 and is out of
  // range. Rows and columns start at 1.
  const double i1 = std::trunc(v[0]), j1 = std::trunc(v[1]);
  if (i1 < 1 || i1 > a.rows || (dims == 2 && (j1 < 1 || j1 > a.columns)))
    return mac_parse_fail(MAC_ERR_INDEX_RANGE, name);
  return mac_parse_push(mac_array_elem_ptr(a, static_cast<int>(i1), dims == 2 ? static_cast<int>(j1) : 0));
}

// ---------------------------------------------------------------------------
// The computing parser: precedence climbing over the table's priorities, each
// operator applied as soon as its right operand is parsed.

namespace {

// The least priority an operand takes at the top level and inside a group or
// list, where its closing bracket ends it.
constexpr int kOutermost = 0;
// The closing operators must not bind tighter than this, or parse would take them for infix
// operators rather than hand them back to its caller.
constexpr int kInBrackets = mac_op_table[MAC_OP_CLOSE].priority;

bool parse(MAC_PARSE& p, int min);

// After "name(" or "name[": the arguments or indices up to the closing token,
// each an expression of its own; the closing token stays current.
bool list(MAC_PARSE& p, int close, int* count) {
  *count = 0;
  if (!mac_lex(p)) return false;
  // A call may have no arguments, but an array needs at least one index.
  if (mac_lex_is(p, close)) return close == MAC_OP_CLOSE ? true : mac_parse_fail(MAC_ERR_SYNTAX);
  for (;;) {
    if (mac_lex_is(p, MAC_OP_COMMA) || mac_lex_is(p, close)) return mac_parse_fail(MAC_ERR_SYNTAX);
    if (!parse(p, kInBrackets)) return false;
    ++*count;
    if (mac_lex_is(p, MAC_OP_COMMA)) {
      if (!mac_lex(p)) return false;
      continue;
    }
    if (mac_lex_is(p, close)) return true;
    return mac_parse_fail(MAC_ERR_SYNTAX);
  }
}

// What iif computes as steps: the condition, a test that goes to the third
// argument when it is 0, the second argument and a jump past the third.
bool record_iif(MAC_PARSE& p) {
  auto separator = [&p](int wanted) {
    if (mac_lex_is(p, wanted)) return true;
    return mac_lex_is(p, MAC_OP_CLOSE) || p.tok.kind == MAC_TOKEN_END ? mac_parse_fail(MAC_ERR_ARG_COUNT, "iif")
                                                                      : mac_parse_fail(MAC_ERR_SYNTAX);
  };
  if (!mac_lex(p) || !parse(p, kInBrackets) || !separator(MAC_OP_COMMA)) return false;
  // Jump goals are filled in once known, by index because the vector may move. For iif(a,b,c) the
  // steps are 0 a, 1 test, 2 b, 3 chosen, 4 jump, 5 c, 6 chosen; the test gets goal 5 and the jump
  // goal 7, the step after the iif.
  const std::size_t test = p.program->steps.size();
  emit(p, MAC_STEP_TEST, 0);
  if (!mac_lex(p) || !parse(p, kInBrackets) || !separator(MAC_OP_COMMA)) return false;
  emit(p, MAC_STEP_CHOSEN, 2);
  const std::size_t jump = p.program->steps.size();
  emit(p, MAC_STEP_JUMP, 0);
  p.program->steps[test].arg = static_cast<std::int32_t>(p.program->steps.size());
  if (!mac_lex(p) || !parse(p, kInBrackets)) return false;
  if (!mac_lex_is(p, MAC_OP_CLOSE))
    return p.tok.kind == MAC_TOKEN_END ? mac_parse_fail(MAC_ERR_ARG_COUNT, "iif") : mac_parse_fail(MAC_ERR_SYNTAX);
  emit(p, MAC_STEP_CHOSEN, 3);
  p.program->steps[jump].arg = static_cast<std::int32_t>(p.program->steps.size());
  return true;
}

}  // namespace

// Looks at the top of the stack without popping it. The chosen argument must come out as a number
// or a text; with no value to look at, the check passes.
bool mac_iif_chosen_ok(int argument) {
  const MAC_INTERP& m = mac_interp;
  std::uint8_t tag = 0;
  if (m.value_depth == 0 || !mac_peek(m.value_stack[m.value_depth - 1], &tag, nullptr, nullptr, 0)) return true;
  if (tag == MAC_NUMBER || tag == MAC_STRING) return true;
  return mac_parse_fail(MAC_ERR_TYPE, argument == 2 ? "iif(,Error,)" : "iif(,,Error)");
}

namespace {

// Both the chosen and the other argument are parsed, but the other one with p.skip set, so its
// syntax is checked while no name is looked up and no built-in is called. Inside an argument
// already skipped the whole iif is read as a plain list.
bool iif(MAC_PARSE& p) {
  if (p.skip) {
    int count = 0;
    return list(p, MAC_OP_CLOSE, &count);
  }
  if (p.program) return record_iif(p);
  struct Restore {
    MAC_PARSE& p;
    // False is the right value to go back to, because a call made while skipping has already
    // returned above.
    ~Restore() { p.skip = false; }
  } restore{p};
  auto separator = [&p](int wanted) {
    if (mac_lex_is(p, wanted)) return true;
    return mac_lex_is(p, MAC_OP_CLOSE) || p.tok.kind == MAC_TOKEN_END ? mac_parse_fail(MAC_ERR_ARG_COUNT, "iif")
                                                                      : mac_parse_fail(MAC_ERR_SYNTAX);
  };
  if (!mac_lex(p) || !parse(p, kInBrackets) || !separator(MAC_OP_COMMA)) return false;
  double condition = 0;
  const MAC_REF c = mac_pop();
  if (!c) return false;
  if (!mac_get_number(c, &condition)) return mac_parse_fail(MAC_ERR_TYPE, "iif(Error,,)");
  // The condition counts by its whole part: 0.5 chooses the third argument.
  const bool first = std::trunc(condition) != 0;
  // For iif(0.5,1,2) the condition counts as 0: skip is on for the 1, then off for the 2, which
  // becomes the result.
  p.skip = !first;
  if (!mac_lex(p) || !parse(p, kInBrackets) || !separator(MAC_OP_COMMA)) return false;
  if (first && !mac_iif_chosen_ok(2)) return false;
  p.skip = first;
  if (!mac_lex(p) || !parse(p, kInBrackets)) return false;
  if (!mac_lex_is(p, MAC_OP_CLOSE))
    return p.tok.kind == MAC_TOKEN_END ? mac_parse_fail(MAC_ERR_ARG_COUNT, "iif") : mac_parse_fail(MAC_ERR_SYNTAX);
  return first || mac_iif_chosen_ok(3);
}

// Reads one operand. It expects the operand's first token in p.tok and leaves the token behind the
// operand there, which parse then takes for an operator or an end.
bool prefix(MAC_PARSE& p) {
  const MAC_TOKEN& tok = p.tok;
  switch (tok.kind) {
    case MAC_TOKEN_NAME:
      if (p.program) emit_named(p, MAC_STEP_VAR, tok.name, tok.length);
      else if (!p.skip && !mac_parse_push(mac_lookup_folded(tok.name, tok.length, 0))) return false;
      return mac_lex(p);
    case MAC_TOKEN_CONST:
      if (p.program) {
        if (tok.tag == MAC_NUMBER) emit(p, MAC_STEP_NUMBER, 0).number = tok.number;
        else emit(p, MAC_STEP_TEXT, keep_text(p, tok.text, std::strlen(tok.text)));
      } else if (!p.skip && !mac_parse_push(mac_set_result(tok.tag, tok.tag == MAC_NUMBER
                                                                      ? static_cast<const void*>(&tok.number)
                                                                      : static_cast<const void*>(tok.text)))) {
        return false;
      }
      return mac_lex(p);
    case MAC_TOKEN_OP: {
      int op = tok.op;
      if (op == MAC_OP_OPEN) {
        if (!mac_lex(p) || !parse(p, kInBrackets)) return false;
        if (!mac_lex_is(p, MAC_OP_CLOSE)) return mac_parse_fail(MAC_ERR_SYNTAX);
        return mac_lex(p);
      }
      // In the place of an operand, minus and plus are signs and get the codes of the one-sided
      // operators.
      if (op == MAC_OP_SUB) op = MAC_OP_NEG;
      if (op == MAC_OP_ADD) op = MAC_OP_PLUS;
      const MAC_OP_ROW& row = mac_op_table[op];
      if (!(row.flags & MAC_OPF_PREFIX)) return mac_parse_fail(MAC_ERR_SYNTAX);
      // The operand is parsed with the prefix operator's own priority, so looser operators behind
      // it apply to the result.
      return mac_lex(p) && parse(p, row.priority) && mac_parse_apply(p, op);
    }
    case MAC_TOKEN_IIF: return iif(p) && mac_lex(p);
    case MAC_TOKEN_ARRAY: {
      char name[MAC_NAME_MAX + 1];
      // The name is copied because reading the indices overwrites p.tok.
      std::memcpy(name, tok.name, sizeof name);
      const int length = tok.length;
      std::int32_t kept = 0;
      if (p.program) kept = keep_text(p, name, static_cast<std::size_t>(length));
      // The array goes on the stack before its indices, since mac_parse_index looks for it below
      // them.
      if (p.program) emit(p, MAC_STEP_ARRAY, kept).length = static_cast<std::uint8_t>(length);
      else if (!p.skip && !mac_parse_push(mac_lookup_array(name, length))) return false;
      int count = 0;
      if (!list(p, MAC_OP_BRACKET_CLOSE, &count)) return false;
      if (p.program) emit(p, MAC_STEP_INDEX, count).name = kept;
      else if (!p.skip && !mac_parse_index(count, name)) return false;
      return mac_lex(p);
    }
    case MAC_TOKEN_CALL: {
      if (p.program) emit_named(p, MAC_STEP_FUNCTION, tok.name, tok.length);
      else if (!p.skip && !mac_parse_push(mac_builtin_lookup_folded(tok.name, tok.length))) return false;
      int count = 0;
      if (!list(p, MAC_OP_CLOSE, &count)) return false;
      if (p.program) emit(p, MAC_STEP_CALL, count);
      else if (!p.skip && !mac_parse_push(mac_builtin_call(count))) return false;
      return mac_lex(p);
    }
    default: return mac_parse_fail(MAC_ERR_SYNTAX);
  }
}

bool parse(MAC_PARSE& p, int min) {
  if (++p.depth > kMaxDepth) return mac_parse_fail(MAC_ERR_TOO_COMPLEX);
  struct Depth {
    MAC_PARSE& p;
    ~Depth() { --p.depth; }
  } depth{p};
  if (!prefix(p)) return false;
  for (;;) {
    // An end inside brackets returns here as well; the caller then misses its closing bracket and
    // reports the error.
    if (p.tok.kind == MAC_TOKEN_END) return true;
    if (p.tok.kind != MAC_TOKEN_OP) return mac_parse_fail(MAC_ERR_SYNTAX);
    const int op = p.tok.op;
    if (op == MAC_OP_COMMA) return true;
    const MAC_OP_ROW& row = mac_op_table[op];
    // Equal priority ends the call for ordinary operators: in 9-4-2 the second minus stops the
    // parse of 4, so 9-4 is applied first and the result is 3. An operator with MAC_OPF_RIGHT goes
    // on at equal priority, so its right-hand pair is applied first.
    if ((row.flags & MAC_OPF_RIGHT) ? row.priority < min : row.priority <= min) return true;
    if (!(row.flags & MAC_OPF_INFIX)) return mac_parse_fail(MAC_ERR_SYNTAX);
    if (!mac_lex(p) || !parse(p, row.priority) || !mac_parse_apply(p, op)) return false;
  }
}

// The whole expression at pc.
bool evaluate(MAC_PARSE& p, int* form) {
  if (!mac_lex(p)) return false;
  int f = MAC_FORM_PLAIN;
  if (mac_lex_is(p, MAC_OP_ASSIGN)) {
    f = MAC_FORM_SHOW;
    if (!mac_lex(p)) return false;
  }
  if (!parse(p, kOutermost)) return false;
  // The comma has been read already, so the end is set back to it; pc stays behind it.
  if (mac_lex_is(p, MAC_OP_COMMA)) p.end = p.tok.start;
  if (p.assigned && f == MAC_FORM_PLAIN) f = MAC_FORM_ASSIGN;
  if (p.named_equals) {
    if (f != MAC_FORM_PLAIN) return mac_parse_fail(MAC_ERR_SYNTAX);
    f = MAC_FORM_NAMED;
  }
  if (p.program) {
    p.program->show = f == MAC_FORM_SHOW;
    p.program->named_equals = p.named_equals;
    p.program->end = static_cast<std::int32_t>(p.end - p.start);
    p.program->pc = static_cast<std::int32_t>(mac_interp.pc - p.start);
    return true;
  }
  if (mac_interp.value_depth != 1) return mac_parse_fail(MAC_ERR_INTERNAL);
  if (form) *form = f;
  return true;
}

// An array definition's name and dimensions at pc.
int array_def(MAC_PARSE& p, char* name, int* name_length) {
  if (!mac_lex(p)) return 0;
  if (p.tok.kind != MAC_TOKEN_ARRAY) return mac_parse_fail(MAC_ERR_SYNTAX);
  std::memcpy(name, p.tok.name, MAC_NAME_MAX + 1);
  *name_length = p.tok.length;
  int count = 0;
  if (!list(p, MAC_OP_BRACKET_CLOSE, &count)) return 0;
  // Nothing behind the closing bracket has been read, so pc is the end of the definition. The
  // dimensions stay on the stack for the caller.
  p.end = mac_interp.pc;
  return count;
}

void begin(const char* text) {
  mac_reset_expression();
  mac_interp.pc = text;
}

bool is_target(MAC_REF ref) {
  const int kind = mac_ref_kind(ref);
  return kind == MAC_KIND_GLOBAL || kind == MAC_KIND_LOCAL || kind == MAC_KIND_GLOBAL_ELEM ||
         kind == MAC_KIND_LOCAL_ELEM;
}

std::int16_t offset(const char* text) { return static_cast<std::int16_t>(mac_interp.expression_end - text); }

// The expression at text, which must be the whole text; its result popped.
MAC_REF whole(const char* text, int* form) {
  begin(text);
  int f = 0;
  if (!mac_eval(&f)) return 0;
  const MAC_REF ref = mac_pop();
  if (ref && *mac_interp.expression_end != '\0') {
    mac_set_error(MAC_ERR_SYNTAX, nullptr);
    return 0;
  }
  if (form) *form = f;
  return ref;
}

}  // namespace

int mac_eval(int* form) {
  const char* start = mac_interp.pc;
  mac_reset_expression();
  // A text with a recorded program is run from its steps and not parsed again.
  if (const MAC_PROGRAM* program = mac_program_of(start)) return mac_program_run(*program, start, form) ? 1 : 0;
  MAC_PARSE p(start);
  const bool ok = evaluate(p, form);
  mac_interp.expression_end = p.end;
  return ok ? 1 : 0;
}

int mac_eval_parsed(int* form) {
  MAC_PARSE p(mac_interp.pc);
  mac_reset_expression();
  const bool ok = evaluate(p, form);
  mac_interp.expression_end = p.end;
  return ok ? 1 : 0;
}

// Walks the text without computing, so the value stack is not used. Steps are appended, so the
// program should start empty, and after a failure it is unfinished.
bool mac_program_record(const char* text, MAC_PROGRAM* out) {
  mac_interp.pc = text;
  MAC_PARSE p(text);
  p.program = out;
  return evaluate(p, nullptr);
}

const char* mac_eval_end() { return mac_interp.expression_end; }

int mac_eval_array_def(char* name, int* name_length) {
  MAC_PARSE p(mac_interp.pc);
  const int count = array_def(p, name, name_length);
  mac_interp.expression_end = p.end;
  return count;
}

int mac_define_array_at(const char* text, std::int16_t* position) {
  begin(text + *position);
  char name[MAC_NAME_MAX + 1];
  int length = 0;
  const int dims = mac_eval_array_def(name, &length);
  if (!dims) return 0;
  if (dims > 2) return mac_parse_fail(MAC_ERR_DIMENSIONS, name);
  double size[2] = {0, 0};
  for (int i = dims - 1; i >= 0; --i)
    if (!mac_get_number(mac_pop(), &size[i])) return 0;
  // Tested before the conversion to int, which a huge number would not survive. A size such as 4.7
  // is cut to 4.
  for (int i = 0; i < dims; ++i)
    if (size[i] > 32767) return mac_parse_fail(MAC_ERR_ARRAY_SIZE, name);
  if (!mac_define_array(name, static_cast<int>(std::trunc(size[0])), dims == 2 ? static_cast<int>(std::trunc(size[1])) : 0))
    return 0;
  *position = static_cast<std::int16_t>(mac_interp.pc - text);
  return 1;
}

int mac_eval_typed(const char* text, std::int16_t* position, int allow_array, int allow_void, MAC_ANSWER_HEAD* head,
                   std::int32_t* size, void* data, std::int32_t capacity) {
  begin(text + *position);
  int form = 0;
  if (!mac_eval(&form)) return 0;
  const MAC_REF ref = mac_pop();
  if (!ref) return 0;
  const MAC_VAR* var = mac_var_of(ref);
  head->form = static_cast<std::uint8_t>(form);
  head->name = nullptr;
  std::uint8_t tag = 0;
  // The tag is checked first without data, so nothing is copied for a refused value.
  if (!mac_peek(ref, &tag, nullptr, nullptr, 0)) return 0;
  if (tag <= 2) return mac_parse_fail(MAC_ERR_NO_VALUE, var ? var->name : nullptr);
  if (tag == MAC_ARRAY_TAG && !allow_array) return mac_parse_fail(MAC_ERR_ARRAY_ARG);
  if (tag == MAC_VOID && !allow_void) return mac_parse_fail(MAC_ERR_VOID);
  std::int32_t n = 0;
  if (!mac_peek(ref, &tag, &n, data, capacity)) return 0;
  mac_release_temp(ref);
  if (var) {
    // Setting no error serves to keep the name: head->name points into the shared error detail and
    // holds only until the next mac_set_error.
    mac_set_error(MAC_ERR_NONE, var->name);
    head->name = app_state.mac_error_detail;
  }
  head->tag = tag;
  if (size) *size = n;
  *position = offset(text);
  return 1;
}

int mac_eval_ref_arg(const char* text, std::int16_t* position, MAC_VALUE* out) {
  begin(text + *position);
  int form = 0;
  if (!mac_eval(&form)) return 0;
  const MAC_VALUE* v = mac_slot(mac_pop());
  if (!v) return 0;
  *out = *v;
  *position = offset(text);
  return 1;
}

MAC_REF mac_eval_target(const char* text, std::int16_t* position, int allow_array) {
  begin(text + *position);
  int form = 0;
  if (!mac_eval(&form)) return 0;
  const MAC_REF ref = mac_pop();
  const MAC_VALUE* v = ref ? mac_slot(ref) : nullptr;
  if (!v) return 0;
  // An assignment leaves its target as the result and would pass as a variable, so the form is
  // tested too.
  if (!is_target(ref) || form == MAC_FORM_ASSIGN) {
    mac_set_error(MAC_ERR_NOT_VARIABLE, nullptr);
    return 0;
  }
  if (v->tag == MAC_ARRAY_TAG && !allow_array) {
    mac_set_error(MAC_ERR_ARRAY_ARG, nullptr);
    return 0;
  }
  *position = offset(text);
  return ref;
}

int mac_eval_number(const char* text, double* out, int quiet) {
  const MAC_REF ref = whole(text, nullptr);
  const int ok = ref && mac_get_number(ref, out);
  if (!ok && !quiet) mac_call_error_hook(nullptr);
  return ok;
}

void* mac_eval_any(const char* text, std::uint8_t* tag, std::int32_t* size, int* form) {
  const MAC_REF ref = whole(text, form);
  return ref ? mac_copy_value_out(ref, tag, size) : nullptr;
}

int mac_eval_and_store(const char* text, std::uint8_t tag, const void* data) {
  begin(text);
  int form = 0;
  if (!mac_eval(&form)) return 0;
  const MAC_REF ref = mac_pop();
  if (!ref) return 0;
  if (!is_target(ref) || *mac_interp.expression_end != '\0') return mac_parse_fail(MAC_ERR_NOT_VARIABLE);
  return mac_store_value(ref, tag, data);
}

int mac_collect_refs(const char* text, int capacity, MAC_REF* out, int* count) {
  MAC_INTERP& m = mac_interp;
  m.check_only = 1;
  m.collected = out;
  m.collected_capacity = static_cast<std::int16_t>(capacity);
  // Collecting goes on from the count passed in, so several expressions can fill one list.
  m.collected_count = static_cast<std::int16_t>(*count);
  begin(text);
  int form = 0;
  int ok = mac_parse_check(&form);
  if (ok && *mac_interp.expression_end != '\0') ok = mac_parse_fail(MAC_ERR_SYNTAX);
  *count = m.collected_count;
  // Taken back on success and failure alike: a check_only left on would make later assignments
  // fail, and collected points at the caller's memory.
  m.check_only = 0;
  m.collected = nullptr;
  m.collected_capacity = m.collected_count = 0;
  return ok;
}

void mac_error_report(const char* text) {
  // A given text is shown alone and the error state is left as it is; otherwise the stored error
  // is shown and cleared.
  if (text) {
    msg_show(13001, text, 0);
    return;
  }
  if (app_state.mac_error_code)
    msg_show(mac_error_text_id(app_state.mac_error_code),
             app_state.mac_error_detail[0] ? app_state.mac_error_detail : nullptr, 0);
  mac_set_error(MAC_ERR_NONE, nullptr);
}

