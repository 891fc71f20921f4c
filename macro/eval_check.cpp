// The checking parser: bottom-up over a stack of symbols, reduced by a list of
// rules under the operator table's priorities. It shares the lexer, the
// operand steps and the operators with the computing parser; in check-only
// mode those compute nothing and collect the variables named.
#include <cstring>

#include "macro/builtins.h"
#include "macro/eval.h"
#include "macro/eval_parse.h"

namespace {

// Symbols on the stack. An operator, bracket or comma stands for itself by
// its code; tokens of other kinds and what the rules build are letters.
constexpr char kBottom = '#';
constexpr char kEnd = '$';
constexpr char kName = 'P';
constexpr char kConstant = 'C';
constexpr char kCallHead = 'D';   // a function's name, before its '('
constexpr char kArrayHead = 'M';  // an array's name, before its '['
constexpr char kCall = 'd';
constexpr char kArray = 'm';
constexpr char kPrimary = 'I';
constexpr char kFactor = 'F';
constexpr char kTerm = 'T';
constexpr char kSum = 'A';
constexpr char kComparison = 'Q';
constexpr char kConjunction = 'N';
constexpr char kExpression = 'E';
constexpr char kList = 'S';
// What a sign after one of these is: an infix operator; elsewhere a prefix one.
constexpr char kOperands[] = {kName,   kPrimary, kConstant, kFactor,     kList,      kExpression, kTerm,
                              kSum, kComparison, kConjunction, kCallHead, kArrayHead, kCall, kArray, 0};

constexpr int kSymbolLimit = 79;

// Levels of what the rules build, beside the operators' priorities: a name's
// head is complete before its bracket, a variable or element before '=', any
// other operand before every infix operator.
constexpr int kLevelHead = 255;
constexpr int kLevelTarget = 254;
constexpr int kLevelOperand = 253;
constexpr int priority(int code) { return mac_op_table[code].priority; }

enum Action {
  A_NONE, A_ARRAY, A_FUNCTION, A_VARIABLE, A_INDEX_LIST, A_INDEX_ONE, A_CONSTANT, A_CALL_LIST, A_CALL_ONE,
  A_CALL_NONE, A_PREFIX, A_INFIX, A_LIST_START, A_LIST_MORE,
};
struct Rule {
  char pattern[5];
  char result;
  Action action;
  int level;  // the rule may reduce before a symbol of this reduce level or below
};
// Tried in order, from the first again after each reduction.
constexpr Rule kRules[] = {
    {{kArrayHead}, kArray, A_ARRAY, kLevelHead},
    {{kCallHead}, kCall, A_FUNCTION, kLevelHead},
    {{kName}, kPrimary, A_VARIABLE, kLevelTarget},
    {{kArray, MAC_OP_BRACKET, kList, MAC_OP_BRACKET_CLOSE}, kPrimary, A_INDEX_LIST, kLevelTarget},
    {{kArray, MAC_OP_BRACKET, kExpression, MAC_OP_BRACKET_CLOSE}, kPrimary, A_INDEX_ONE, kLevelTarget},
    {{kConstant}, kPrimary, A_CONSTANT, kLevelOperand},
    {{kPrimary}, kFactor, A_NONE, kLevelOperand},
    {{kCall, MAC_OP_OPEN, kList, MAC_OP_CLOSE}, kFactor, A_CALL_LIST, kLevelOperand},
    {{kCall, MAC_OP_OPEN, kExpression, MAC_OP_CLOSE}, kFactor, A_CALL_ONE, kLevelOperand},
    {{kCall, MAC_OP_OPEN, MAC_OP_CLOSE}, kFactor, A_CALL_NONE, kLevelOperand},
    {{MAC_OP_OPEN, kExpression, MAC_OP_CLOSE}, kFactor, A_NONE, kLevelOperand},
    {{MAC_OP_NOT, kFactor}, kPrimary, A_PREFIX, kLevelOperand},
    {{MAC_OP_NEG, kFactor}, kPrimary, A_PREFIX, kLevelOperand},
    {{MAC_OP_PLUS, kFactor}, kPrimary, A_NONE, kLevelOperand},
    {{kTerm, MAC_OP_MUL, kFactor}, kTerm, A_INFIX, priority(MAC_OP_MUL)},
    {{kTerm, MAC_OP_DIV, kFactor}, kTerm, A_INFIX, priority(MAC_OP_DIV)},
    {{kFactor}, kTerm, A_NONE, priority(MAC_OP_MUL)},
    {{kSum, MAC_OP_ADD, kTerm}, kSum, A_INFIX, priority(MAC_OP_ADD)},
    {{kSum, MAC_OP_SUB, kTerm}, kSum, A_INFIX, priority(MAC_OP_SUB)},
    {{kTerm}, kSum, A_NONE, priority(MAC_OP_ADD)},
    {{kComparison, MAC_OP_LT, kSum}, kComparison, A_INFIX, priority(MAC_OP_LT)},
    {{kComparison, MAC_OP_GT, kSum}, kComparison, A_INFIX, priority(MAC_OP_GT)},
    {{kComparison, MAC_OP_LE, kSum}, kComparison, A_INFIX, priority(MAC_OP_LE)},
    {{kComparison, MAC_OP_GE, kSum}, kComparison, A_INFIX, priority(MAC_OP_GE)},
    {{kComparison, MAC_OP_EQ, kSum}, kComparison, A_INFIX, priority(MAC_OP_EQ)},
    {{kComparison, MAC_OP_NE, kSum}, kComparison, A_INFIX, priority(MAC_OP_NE)},
    {{kSum}, kComparison, A_NONE, priority(MAC_OP_LT)},
    {{kConjunction, MAC_OP_AND, kComparison}, kConjunction, A_INFIX, priority(MAC_OP_AND)},
    {{kComparison}, kConjunction, A_NONE, priority(MAC_OP_AND)},
    {{kExpression, MAC_OP_OR, kConjunction}, kExpression, A_INFIX, priority(MAC_OP_OR)},
    {{kConjunction}, kExpression, A_NONE, priority(MAC_OP_OR)},
    {{kPrimary, MAC_OP_ASSIGN, kExpression}, kExpression, A_INFIX, priority(MAC_OP_ASSIGN)},
    {{kExpression, MAC_OP_COMMA, kExpression}, kList, A_LIST_START, priority(MAC_OP_COMMA)},
    {{kList, MAC_OP_COMMA, kExpression}, kList, A_LIST_MORE, priority(MAC_OP_COMMA)},
};

constexpr bool rules_by_level() {
  for (std::size_t r = 1; r < std::size(kRules); ++r)
    if (kRules[r].level > kRules[r - 1].level) return false;
  return true;
}
static_assert(rules_by_level(), "a reduce level selects the rules up to the first of a lower level");

// How far the stack is reduced before a symbol is shifted: by the rules whose
// level is at least this; below 0 not at all (an operand or a prefix operator).
constexpr int kShiftOnly = -1;
int reduce_level(char symbol) {
  switch (symbol) {
    case kEnd:
    case MAC_OP_CLOSE:
    case MAC_OP_BRACKET_CLOSE:
    case MAC_OP_COMMA: return 0;
    case MAC_OP_OPEN:
    case MAC_OP_BRACKET: return kLevelHead;
    case MAC_OP_ASSIGN: return kLevelTarget;  // its left side stays a variable or element
    case kName:
    case kConstant:
    case kCallHead:
    case kArrayHead: return kShiftOnly;
    default: {
      const auto code = static_cast<unsigned char>(symbol);
      if (code >= std::size(mac_op_table)) return kShiftOnly;
      const MAC_OP_ROW& row = mac_op_table[code];
      return row.flags & MAC_OPF_INFIX ? row.priority : kShiftOnly;
    }
  }
}

// What a symbol on the stack carries: a name, a constant, a list's count.
struct Payload {
  char name[MAC_NAME_MAX + 1];
  int length;
  std::uint8_t tag;
  double number;
  char text[MAC_STRING_MAX + 1];
  int count;
};

struct CheckParser {
  MAC_PARSE& p;
  char* symbols = mac_interp.symbol_stack;
  int top = 0;  // symbols in use
  Payload payload[kSymbolLimit + 1];

  explicit CheckParser(MAC_PARSE& parse) : p(parse) {}

  bool push_symbol(char s, const Payload* with) {
    if (top >= kSymbolLimit) return mac_parse_fail(MAC_ERR_TOO_COMPLEX);
    symbols[top] = s;
    if (with) payload[top] = *with;
    ++top;
    symbols[top] = '\0';
    return true;
  }

  bool perform(const Rule& rule, int at) {
    const Payload& a = payload[at];
    switch (rule.action) {
      case A_NONE: return true;
      case A_ARRAY: return mac_parse_push(mac_lookup_array(a.name, a.length));
      case A_FUNCTION: return mac_parse_push(mac_builtin_lookup(a.name));
      case A_VARIABLE: return mac_parse_push(mac_lookup_folded(a.name, a.length, 0));
      case A_INDEX_LIST: return mac_parse_index(payload[at + 2].count, a.name);
      case A_INDEX_ONE: return mac_parse_index(1, a.name);
      case A_CONSTANT:
        return mac_parse_push(mac_set_result(a.tag, a.tag == MAC_NUMBER ? static_cast<const void*>(&a.number)
                                                                        : static_cast<const void*>(a.text)));
      case A_CALL_LIST: return mac_parse_push(mac_builtin_call(payload[at + 2].count));
      case A_CALL_ONE: return mac_parse_push(mac_builtin_call(1));
      case A_CALL_NONE: return mac_parse_push(mac_builtin_call(0));
      case A_PREFIX: return mac_parse_apply(p, rule.pattern[0]);
      case A_INFIX: return mac_parse_apply(p, rule.pattern[1]);
      case A_LIST_START: payload[at].count = 2; return true;
      case A_LIST_MORE: payload[at].count = payload[at].count + 1; return true;
      default: return mac_parse_fail(MAC_ERR_INTERNAL);
    }
  }

  // Reduces the top of the stack by the rules down to the level, from the first each time.
  bool reduce(int level) {
    for (std::size_t r = 0; r < std::size(kRules) && kRules[r].level >= level;) {
      const Rule& rule = kRules[r];
      const int n = static_cast<int>(std::strlen(rule.pattern));
      if (top - 1 >= n && std::memcmp(symbols + top - n, rule.pattern, static_cast<std::size_t>(n)) == 0) {
        const int at = top - n;
        if (!perform(rule, at)) return false;
        if (rule.action == A_INDEX_LIST || rule.action == A_CALL_LIST || rule.action == A_INDEX_ONE ||
            rule.action == A_CALL_ONE || rule.action == A_CALL_NONE)
          payload[at].count = 0;
        top = at;
        const Payload kept = payload[at];
        if (!push_symbol(rule.result, &kept)) return false;
        r = 0;
        continue;
      }
      ++r;
    }
    return true;
  }

  // The symbols of the current token (a name with '(' or '[' gives two).
  int symbols_of(char out[2], Payload* with) {
    const MAC_TOKEN& tok = p.tok;
    switch (tok.kind) {
      case MAC_TOKEN_NAME: out[0] = kName; break;
      case MAC_TOKEN_CONST: out[0] = kConstant; break;
      case MAC_TOKEN_CALL:
      case MAC_TOKEN_IIF:
        out[0] = kCallHead;
        out[1] = MAC_OP_OPEN;
        break;
      case MAC_TOKEN_ARRAY:
        out[0] = kArrayHead;
        out[1] = MAC_OP_BRACKET;
        break;
      case MAC_TOKEN_END:
        // "name=" at the end reaches the lexer as one end token.
        if (p.named_equals) {
          out[0] = MAC_OP_ASSIGN;
          out[1] = kEnd;
          with->count = 0;
          return 2;
        }
        out[0] = kEnd;
        break;
      case MAC_TOKEN_OP: out[0] = static_cast<char>(tok.op); break;
      default: return 0;
    }
    if (tok.kind == MAC_TOKEN_NAME || tok.kind == MAC_TOKEN_CALL || tok.kind == MAC_TOKEN_IIF ||
        tok.kind == MAC_TOKEN_ARRAY) {
      std::memcpy(with->name, tok.name, sizeof with->name);
      with->length = tok.length;
    }
    if (tok.kind == MAC_TOKEN_CONST) {
      with->tag = tok.tag;
      with->number = tok.number;
      std::memcpy(with->text, tok.text, sizeof with->text);
    }
    with->count = 0;
    return tok.kind == MAC_TOKEN_CALL || tok.kind == MAC_TOKEN_IIF || tok.kind == MAC_TOKEN_ARRAY ? 2 : 1;
  }

  static bool is_sign(char symbol) { return symbol == MAC_OP_ADD || symbol == MAC_OP_SUB; }

  bool run(int* form) {
    top = 0;
    if (!push_symbol(kBottom, nullptr)) return false;
    char previous = 0;
    for (;;) {
      if (!mac_lex(p)) return false;
      char s[2] = {0, 0};
      Payload with{};
      const int n = symbols_of(s, &with);
      if (!n) return mac_parse_fail(MAC_ERR_BAD_CHAR);
      for (int k = 0; k < n; ++k) {
        char symbol = s[k];
        const bool sign = is_sign(symbol);
        if ((sign && is_sign(previous)) || (symbol == MAC_OP_NOT && previous == MAC_OP_NOT))
          return mac_parse_fail(MAC_ERR_SYNTAX);
        previous = symbol;
        if (symbol == kEnd) return finish(form);
        const int level = reduce_level(symbol);
        if (level != kShiftOnly && !reduce(level)) return false;
        if (sign && !std::strchr(kOperands, symbols[top - 1])) symbol = symbol == MAC_OP_SUB ? MAC_OP_NEG : MAC_OP_PLUS;
        if (!push_symbol(symbol, &with)) return false;
      }
    }
  }

  bool stack_is(const char* shape) const { return std::strcmp(symbols, shape) == 0; }

  bool finish(int* form) {
    static constexpr char kWhole[] = {kBottom, kExpression, 0};
    static constexpr char kNamed[] = {kBottom, kPrimary, MAC_OP_ASSIGN, 0};
    static constexpr char kShown[] = {kBottom, MAC_OP_ASSIGN, kExpression, 0};
    static constexpr char kBracketed[] = {kBottom, MAC_OP_BRACKET, kExpression, MAC_OP_BRACKET_CLOSE, 0};
    static constexpr char kBracketedList[] = {kBottom, MAC_OP_BRACKET, kList, MAC_OP_BRACKET_CLOSE, 0};
    if (!reduce(0)) return false;
    if (stack_is(kWhole)) {
      *form = p.assigned ? MAC_FORM_ASSIGN : MAC_FORM_PLAIN;
    } else if (stack_is(kNamed) || stack_is(kShown)) {
      if (mac_interp.check_only) return mac_parse_fail(MAC_ERR_CHECKED_ASSIGN);
      *form = stack_is(kNamed) ? MAC_FORM_NAMED : MAC_FORM_SHOW;
    } else if (mac_interp.bracket_mode && stack_is(kBracketed)) {
      *form = MAC_FORM_PLAIN;
    } else if (mac_interp.bracket_mode && stack_is(kBracketedList)) {
      *form = MAC_FORM_BRACKET;
    } else {
      return mac_parse_fail(MAC_ERR_SYNTAX);
    }
    return true;
  }
};

}  // namespace

int mac_parse_check(int* form) {
  mac_reset_expression();
  MAC_PARSE p(mac_interp.pc);
  CheckParser parser(p);
  int f = 0;
  const bool ok = parser.run(&f);
  mac_interp.expression_end = p.end;
  if (!ok) return 0;
  if (form) *form = f;
  return 1;
}
