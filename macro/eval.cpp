#include "macro/eval.h"

#include <cmath>
#include <cstring>

#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "core/text/textutil.h"
#include "macro/builtins.h"
#include "macro/ops.h"

namespace {

struct OpRow {
  std::uint8_t flags;  // 1 unary, 2 binary, 4 right-associative
  std::uint8_t precedence;
};
constexpr OpRow kOps[22] = {{0, 0},  {1, 24}, {1, 22}, {1, 22}, {2, 20}, {2, 20}, {2, 18}, {2, 18},
                            {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 14}, {2, 12},
                            {0, 6},  {0, 6},  {0, 6},  {0, 6},  {0, 2},  {6, 10}};
constexpr int kOpOpen = 16, kOpClose = 17, kOpBracket = 18, kOpBracketClose = 19, kOpComma = 20;
constexpr int kMaxDepth = 200;

std::uint8_t g_one_char[256];   // code of a one-character operator
std::uint8_t g_two_code[256];   // code of the two-character operator a character begins
char g_two_second[256];         // and its second character
bool g_tables_built = false;

void build_tables() {
  const struct {
    char c;
    int code;
  } one[] = {{'!', 1}, {'*', 4}, {'/', 5}, {'+', 6}, {'-', 7}, {'<', 10}, {'>', 11},
             {'(', 16}, {')', 17}, {'[', 18}, {']', 19}, {',', 20}, {'=', 21}};
  for (const auto& o : one) g_one_char[static_cast<unsigned char>(o.c)] = static_cast<std::uint8_t>(o.code);
  const struct {
    char first, second;
    int code;
  } two[] = {{'=', '=', 8}, {'!', '=', 9}, {'<', '=', 12}, {'>', '=', 13}, {'&', '&', 14}, {'|', '|', 15}};
  for (const auto& t : two) {
    g_two_code[static_cast<unsigned char>(t.first)] = static_cast<std::uint8_t>(t.code);
    g_two_second[static_cast<unsigned char>(t.first)] = t.second;
  }
  g_tables_built = true;
}

enum TokenKind { T_NAME = 1, T_END = 2, T_CONST = 3, T_OP = 4, T_IIF = 5, T_ARRAY = 9, T_CALL = 10 };

struct Token {
  int kind;
  int op;
  char name[MAC_NAME_MAX + 1];
  int length;
  std::uint8_t tag;
  double number;
  char text[MAC_STRING_MAX + 1];
  const char* start;
};

Token tok;
bool g_skip = false;        // inside the branch of iif that is not taken
bool g_define = false;      // a bracket list gives its count (array definitions)
bool g_assigned = false;
bool g_named_equals = false;
const char* g_end = nullptr;  // the character that ended the expression
int g_depth = 0;

bool fail(int code, const char* name = nullptr) {
  mac_set_error(code, name);
  return false;
}

bool ends(unsigned char c) {
  return c == 0 || (mac_interp.is_terminator ? mac_interp.is_terminator(c) != 0 : false);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool lex_number(const char*& p) {
  const char* s = p;
  const char* q = p;
  while (is_digit(*q)) ++q;
  if (q - s <= 8 && *q != '.' && *q != 'e' && *q != 'E') {
    double v = 0;
    for (const char* d = s; d < q; ++d) v = v * 10 + (*d - '0');
    tok.number = v;
    p = q;
    return true;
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
    if (!end || *end) return fail(MAC_ERR_SYNTAX);
    after = s + n;
  }
  tok.number = v;
  p = after;
  return true;
}

bool lex_string(const char*& p) {
  ++p;
  int n = 0;
  for (;;) {
    char c = *p;
    if (c == '\0') return fail(MAC_ERR_OPEN_STRING);
    ++p;
    if (c == '"') break;
    if (c == '\\') {
      if (*p == '\0') return fail(MAC_ERR_OPEN_STRING);
      c = *p++ == 't' ? '\t' : p[-1];
    }
    if (n >= MAC_STRING_MAX) return fail(MAC_ERR_STRING_LONG);
    tok.text[n++] = c;
  }
  tok.text[n] = '\0';
  return true;
}

// Reads the token at pc.
bool next() {
  MAC_INTERP& m = mac_interp;
  const char* p = m.pc;
  tok.start = p;
  const auto c = static_cast<unsigned char>(*p);
  if (txt_char_classes[c] == 1) {
    int n = 0;
    while (txt_char_classes[static_cast<unsigned char>(*p)] != 0) {
      if (n >= MAC_NAME_MAX) return fail(MAC_ERR_NAME_LONG);
      tok.name[n++] = static_cast<char>(text_to_lower(*p++));
    }
    tok.name[n] = '\0';
    tok.length = n;
    if (*p == '[') {
      ++p;
      tok.kind = T_ARRAY;
    } else if (*p == '(') {
      ++p;
      tok.kind = n == 3 && std::memcmp(tok.name, "iif", 3) == 0 ? T_IIF : T_CALL;
    } else {
      tok.kind = T_NAME;
    }
  } else if (is_digit(static_cast<char>(c)) || (c == '.' && is_digit(p[1]))) {
    if (!lex_number(p)) return false;
    tok.kind = T_CONST;
    tok.tag = MAC_NUMBER;
  } else if (c == '"') {
    if (!lex_string(p)) return false;
    tok.kind = T_CONST;
    tok.tag = MAC_STRING;
  } else if (g_two_code[c] && p[1] == g_two_second[c]) {
    tok.kind = T_OP;
    tok.op = g_two_code[c];
    p += 2;
  } else if (g_one_char[c]) {
    tok.kind = T_OP;
    tok.op = g_one_char[c];
    ++p;
    if (tok.op == MAC_OP_ASSIGN && ends(static_cast<unsigned char>(*p))) {
      g_end = p;
      if (*p) ++p;
      tok.kind = T_END;
      g_named_equals = true;
    }
  } else if (ends(c)) {
    g_end = p;
    if (c) ++p;
    tok.kind = T_END;
  } else {
    return fail(MAC_ERR_SYNTAX);
  }
  m.pc = p;
  return true;
}

bool is_op(int op) { return tok.kind == T_OP && tok.op == op; }

bool push(MAC_REF ref) { return ref && mac_push(ref); }

bool apply(int op) {
  if (g_skip) return true;
  MAC_INTERP& m = mac_interp;
  if (op == MAC_OP_ASSIGN) {
    if (m.check_only) return fail(MAC_ERR_CHECKED_ASSIGN);
    const MAC_REF value = mac_pop();
    const MAC_REF target = mac_pop();
    if (!value || !target) return false;
    const int kind = mac_ref_kind(target);
    const MAC_VALUE* t = mac_slot(target);
    if (!t) return false;
    if ((kind != MAC_KIND_GLOBAL && kind != MAC_KIND_LOCAL && kind != MAC_KIND_GLOBAL_ELEM &&
         kind != MAC_KIND_LOCAL_ELEM) ||
        t->tag == MAC_ARRAY_TAG)
      return fail(MAC_ERR_ARRAY_VALUE);
    std::uint8_t tag = 0;
    if (!mac_peek(value, &tag, nullptr, nullptr, 0)) return false;
    if (tag == MAC_ARRAY_TAG) return fail(MAC_ERR_ARRAY_VALUE);
    if (tag <= 2) {
      const MAC_VAR* var = mac_var_of(value);
      return fail(MAC_ERR_NO_VALUE, var ? var->name : nullptr);
    }
    if (tag == MAC_VOID) return fail(MAC_ERR_VOID);
    if (!mac_assign_raw(target, value)) return false;
    g_assigned = true;
    return push(target);
  }
  if (op < 1 || op > 15) return fail(MAC_ERR_INTERNAL);
  const bool unary = op <= 3;
  const MAC_REF right = unary ? 0 : mac_pop();
  const MAC_REF left = mac_pop();
  if (!left || (!unary && !right)) return false;
  if (op == MAC_OP_PLUS) return push(left);
  return push(mac_apply_operator(op, left, unary ? 0 : right));
}

// The array reference lies beneath count indices on the value stack.
bool index(int count, const char* name) {
  MAC_REF idx[2] = {0, 0};
  for (int i = count - 1; i >= 0; --i) {
    const MAC_REF r = mac_pop();
    if (!r) return false;
    if (i < 2) idx[i] = r;
  }
  const MAC_REF array = mac_pop();
  if (!array) return false;
  if (mac_interp.check_only) {
    for (MAC_REF r : idx) mac_release_temp(r);
    return push(array);
  }
  MAC_ARRAY a;
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  if (!mac_peek(array, &tag, &size, &a, sizeof a)) return false;
  if (tag != MAC_ARRAY_TAG) return fail(MAC_ERR_UNKNOWN_ARRAY, name);
  const int dims = a.columns ? 2 : 1;
  if (count != dims) return fail(MAC_ERR_DIMENSIONS, name);
  double v[2] = {0, 0};
  for (int i = 0; i < count; ++i)
    if (!mac_get_number(idx[i], &v[i])) return false;
  const double i1 = std::trunc(v[0]), j1 = std::trunc(v[1]);
  if (i1 < 1 || i1 > a.rows || (dims == 2 && (j1 < 1 || j1 > a.columns))) return fail(MAC_ERR_INDEX_RANGE, name);
  return push(mac_array_elem_ptr(a, static_cast<int>(i1), dims == 2 ? static_cast<int>(j1) : 0));
}

bool parse(int min);

// After "name(" or "name[": the arguments or indices up to the closing token,
// each an expression of its own; the closing token stays current.
bool list(int close, int* count) {
  *count = 0;
  if (!next()) return false;
  if (is_op(close)) return close == kOpClose ? true : fail(MAC_ERR_SYNTAX);
  for (;;) {
    if (is_op(kOpComma) || is_op(close)) return fail(MAC_ERR_SYNTAX);
    if (!parse(9)) return false;
    ++*count;
    if (is_op(kOpComma)) {
      if (!next()) return false;
      continue;
    }
    if (is_op(close)) return true;
    return fail(MAC_ERR_SYNTAX);
  }
}

bool iif() {
  if (g_skip) {
    int count = 0;
    return list(kOpClose, &count);
  }
  struct Restore {
    ~Restore() { g_skip = false; }
  } restore;
  auto separator = [](int wanted) {
    if (is_op(wanted)) return true;
    return is_op(kOpClose) || tok.kind == T_END ? fail(MAC_ERR_ARG_COUNT, "iif") : fail(MAC_ERR_SYNTAX);
  };
  if (!next() || !parse(9) || !separator(kOpComma)) return false;
  double condition = 0;
  const MAC_REF c = mac_pop();
  if (!c) return false;
  if (!mac_get_number(c, &condition)) return fail(MAC_ERR_TYPE, "iif(Error,,)");
  g_skip = condition == 0;
  if (!next() || !parse(9) || !separator(kOpComma)) return false;
  g_skip = condition != 0;
  if (!next() || !parse(9)) return false;
  if (!is_op(kOpClose)) return tok.kind == T_END ? fail(MAC_ERR_ARG_COUNT, "iif") : fail(MAC_ERR_SYNTAX);
  return true;
}

bool prefix() {
  switch (tok.kind) {
    case T_NAME:
      if (!g_skip && !push(mac_lookup_folded(tok.name, tok.length, 0))) return false;
      return next();
    case T_CONST:
      if (!g_skip && !push(mac_set_result(tok.tag, tok.tag == MAC_NUMBER ? static_cast<const void*>(&tok.number)
                                                                        : static_cast<const void*>(tok.text))))
        return false;
      return next();
    case T_OP: {
      int op = tok.op;
      if (op == kOpOpen) {
        if (!next() || !parse(6)) return false;
        if (!is_op(kOpClose)) return fail(MAC_ERR_SYNTAX);
        return next();
      }
      if (op == MAC_OP_SUB) op = MAC_OP_NEG;
      if (op == MAC_OP_ADD) op = MAC_OP_PLUS;
      if (!(kOps[op].flags & 1)) return fail(MAC_ERR_SYNTAX);
      return next() && parse(kOps[op].precedence) && apply(op);
    }
    case T_IIF: return iif() && next();
    case T_ARRAY: {
      char name[MAC_NAME_MAX + 1];
      std::memcpy(name, tok.name, sizeof name);
      const int length = tok.length;
      if (!g_skip && !push(mac_lookup_array(name, length))) return false;
      int count = 0;
      if (!list(kOpBracketClose, &count)) return false;
      if (!g_skip && !index(count, name)) return false;
      return next();
    }
    case T_CALL: {
      if (!g_skip && !push(mac_builtin_lookup(tok.name))) return false;
      int count = 0;
      if (!list(kOpClose, &count)) return false;
      if (!g_skip && !push(mac_builtin_call(count))) return false;
      return next();
    }
    default: return fail(MAC_ERR_SYNTAX);
  }
}

bool parse(int min) {
  if (++g_depth > kMaxDepth) return fail(MAC_ERR_TOO_COMPLEX);
  struct Depth {
    ~Depth() { --g_depth; }
  } depth;
  if (!prefix()) return false;
  for (;;) {
    if (tok.kind == T_END) return true;
    if (tok.kind != T_OP) return fail(MAC_ERR_SYNTAX);
    const int op = tok.op;
    if (op == kOpComma) return true;
    const OpRow row = kOps[op];
    if ((row.flags & 4) ? row.precedence < min : row.precedence <= min) return true;
    if (!(row.flags & 2)) return fail(MAC_ERR_SYNTAX);
    if (!next() || !parse(row.precedence) || !apply(op)) return false;
  }
}

void begin(const char* text) {
  if (!g_tables_built) build_tables();
  mac_reset_expression();
  mac_interp.pc = text;
  g_skip = g_define = g_assigned = g_named_equals = false;
  g_end = text;
  g_depth = 0;
}

bool is_target(MAC_REF ref) {
  const int kind = mac_ref_kind(ref);
  return kind == MAC_KIND_GLOBAL || kind == MAC_KIND_LOCAL || kind == MAC_KIND_GLOBAL_ELEM ||
         kind == MAC_KIND_LOCAL_ELEM;
}

std::int16_t offset(const char* text) { return static_cast<std::int16_t>(g_end - text); }

// The expression at text, which must be the whole text; its result popped.
MAC_REF whole(const char* text, int* form) {
  begin(text);
  int f = 0;
  if (!mac_eval(&f)) return 0;
  const MAC_REF ref = mac_pop();
  if (ref && *g_end != '\0') {
    mac_set_error(MAC_ERR_SYNTAX, nullptr);
    return 0;
  }
  if (form) *form = f;
  return ref;
}

}  // namespace

int mac_eval(int* form) {
  if (!g_tables_built) build_tables();
  const char* start = mac_interp.pc;
  mac_reset_expression();
  g_skip = g_define = g_assigned = g_named_equals = false;
  g_end = start;
  g_depth = 0;
  if (!next()) return 0;
  int f = MAC_FORM_PLAIN;
  if (is_op(MAC_OP_ASSIGN)) {
    f = MAC_FORM_SHOW;
    if (!next()) return 0;
  }
  if (!parse(0)) return 0;
  if (is_op(kOpComma)) g_end = tok.start;
  if (g_assigned && f == MAC_FORM_PLAIN) f = MAC_FORM_ASSIGN;
  if (g_named_equals) {
    if (f != MAC_FORM_PLAIN) return fail(MAC_ERR_SYNTAX);
    f = MAC_FORM_NAMED;
  }
  if (mac_interp.value_depth != 1) return fail(MAC_ERR_INTERNAL);
  if (form) *form = f;
  return 1;
}

const char* mac_eval_end() { return g_end; }

int mac_eval_array_def(char* name, int* name_length) {
  if (!g_tables_built) build_tables();
  if (!next()) return 0;
  if (tok.kind != T_ARRAY) return fail(MAC_ERR_SYNTAX);
  std::memcpy(name, tok.name, MAC_NAME_MAX + 1);
  *name_length = tok.length;
  int count = 0;
  g_define = true;
  const bool ok = list(kOpBracketClose, &count);
  g_define = false;
  if (!ok) return 0;
  g_end = mac_interp.pc;
  return count;
}

int mac_define_array_at(const char* text, std::int16_t* position) {
  begin(text + *position);
  char name[MAC_NAME_MAX + 1];
  int length = 0;
  const int dims = mac_eval_array_def(name, &length);
  if (!dims) return 0;
  if (dims > 2) return fail(MAC_ERR_DIMENSIONS, name);
  double size[2] = {0, 0};
  for (int i = dims - 1; i >= 0; --i)
    if (!mac_get_number(mac_pop(), &size[i])) return 0;
  for (int i = 0; i < dims; ++i)
    if (size[i] > 32767) return fail(MAC_ERR_ARRAY_SIZE, name);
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
  if (!mac_peek(ref, &tag, nullptr, nullptr, 0)) return 0;
  if (tag <= 2) return fail(MAC_ERR_NO_VALUE, var ? var->name : nullptr);
  if (tag == MAC_ARRAY_TAG && !allow_array) return fail(MAC_ERR_ARRAY_ARG);
  if (tag == MAC_VOID && !allow_void) return fail(MAC_ERR_VOID);
  std::int32_t n = 0;
  if (!mac_peek(ref, &tag, &n, data, capacity)) return 0;
  mac_release_temp(ref);
  if (var) {
    mac_set_error(MAC_ERR_NONE, var->name);
    head->name = mac_error_detail;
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
  if (!is_target(ref) || *g_end != '\0') return fail(MAC_ERR_NOT_VARIABLE);
  return mac_store_value(ref, tag, data);
}

int mac_collect_refs(const char* text, int capacity, MAC_REF* out, int* count) {
  MAC_INTERP& m = mac_interp;
  m.check_only = 1;
  m.collected = out;
  m.collected_capacity = static_cast<std::int16_t>(capacity);
  m.collected_count = static_cast<std::int16_t>(*count);
  begin(text);
  int form = 0;
  int ok = mac_parse_check(&form);
  if (ok && *g_end != '\0') ok = fail(MAC_ERR_SYNTAX);
  *count = m.collected_count;
  m.check_only = 0;
  m.collected = nullptr;
  m.collected_capacity = m.collected_count = 0;
  return ok;
}

void mac_error_report(const char* text) {
  if (text) {
    msg_show(13001, text, 0);
    return;
  }
  if (mac_error_code) msg_show(mac_error_text_id(mac_error_code), mac_error_detail[0] ? mac_error_detail : nullptr, 0);
  mac_set_error(MAC_ERR_NONE, nullptr);
}

// ---------------------------------------------------------------------------
// The bottom-up parser: a symbol stack reduced by 34 rules under a precedence
// table; it shares the lexer, the operand steps and the operators.

namespace {

constexpr const char* kOperandClasses = "PICFSETAQNDMdm";
constexpr int kSymbolLimit = 79;

struct Rule {
  const char* pattern;
  char result;
  int action;
};
enum Action {
  A_NONE, A_ARRAY, A_FUNCTION, A_VARIABLE, A_INDEX_LIST, A_INDEX_ONE, A_CONSTANT, A_CALL_LIST, A_CALL_ONE,
  A_CALL_NONE, A_NOT, A_NEGATE, A_MUL, A_DIV, A_ADD, A_SUB, A_LT, A_GT, A_LE, A_GE, A_EQ, A_NE, A_AND, A_OR,
  A_ASSIGN, A_LIST_START, A_LIST_MORE,
};
const Rule kRules[34] = {
    {"M", 'm', A_ARRAY},      {"D", 'd', A_FUNCTION},    {"P", 'I', A_VARIABLE},   {"m[S]", 'I', A_INDEX_LIST},
    {"m[E]", 'I', A_INDEX_ONE}, {"C", 'I', A_CONSTANT},  {"I", 'F', A_NONE},       {"d(S)", 'F', A_CALL_LIST},
    {"d(E)", 'F', A_CALL_ONE}, {"d()", 'F', A_CALL_NONE}, {"(E)", 'F', A_NONE},    {"!F", 'I', A_NOT},
    {"7F", 'I', A_NEGATE},    {"8F", 'I', A_NONE},       {"T*F", 'T', A_MUL},      {"T/F", 'T', A_DIV},
    {"F", 'T', A_NONE},       {"A+T", 'A', A_ADD},       {"A-T", 'A', A_SUB},      {"T", 'A', A_NONE},
    {"Q<A", 'Q', A_LT},       {"Q>A", 'Q', A_GT},        {"Q1A", 'Q', A_LE},       {"Q2A", 'Q', A_GE},
    {"Q3A", 'Q', A_EQ},       {"Q4A", 'Q', A_NE},        {"A", 'Q', A_NONE},       {"N5Q", 'N', A_AND},
    {"Q", 'N', A_NONE},       {"E6N", 'E', A_OR},        {"N", 'E', A_NONE},       {"I=E", 'E', A_ASSIGN},
    {"E,E", 'S', A_LIST_START}, {"S,E", 'S', A_LIST_MORE},
};

int precedence(char symbol) {
  switch (symbol) {
    case 'P': case 'C': case 'D': case 'M': case '!': return 255;
    case '(': return 1;
    case '[': return 0;
    case '=': return 4;
    case '*': case '/': return 16;
    case '+': case '-': return 19;
    case '<': case '>': case '1': case '2': case '3': case '4': return 26;
    case '5': return 28;
    case '6': return 30;
    case ',': case ')': case ']': case '$': return 33;  // '$' stands for the end
    default: return -1;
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
  char* symbols = mac_interp.symbol_stack;
  int top = 0;  // symbols in use
  Payload payload[kSymbolLimit + 1];
  bool assigned = false;

  bool push_symbol(char s, const Payload* p) {
    if (top >= kSymbolLimit) return fail(MAC_ERR_TOO_COMPLEX);
    symbols[top] = s;
    if (p) payload[top] = *p;
    ++top;
    symbols[top] = '\0';
    return true;
  }

  bool perform(int action, int at) {
    const Payload& p = payload[at];
    switch (action) {
      case A_NONE: return true;
      case A_ARRAY: return push(mac_lookup_array(p.name, p.length));
      case A_FUNCTION: return push(mac_builtin_lookup(p.name));
      case A_VARIABLE: return push(mac_lookup_folded(p.name, p.length, 0));
      case A_INDEX_LIST: return index(payload[at + 2].count, payload[at].name);
      case A_INDEX_ONE: return index(1, payload[at].name);
      case A_CONSTANT:
        return push(mac_set_result(p.tag, p.tag == MAC_NUMBER ? static_cast<const void*>(&p.number)
                                                              : static_cast<const void*>(p.text)));
      case A_CALL_LIST: return push(mac_builtin_call(payload[at + 2].count));
      case A_CALL_ONE: return push(mac_builtin_call(1));
      case A_CALL_NONE: return push(mac_builtin_call(0));
      case A_NOT: return apply(MAC_OP_NOT);
      case A_NEGATE: return apply(MAC_OP_NEG);
      case A_MUL: return apply(MAC_OP_MUL);
      case A_DIV: return apply(MAC_OP_DIV);
      case A_ADD: return apply(MAC_OP_ADD);
      case A_SUB: return apply(MAC_OP_SUB);
      case A_LT: return apply(MAC_OP_LT);
      case A_GT: return apply(MAC_OP_GT);
      case A_LE: return apply(MAC_OP_LE);
      case A_GE: return apply(MAC_OP_GE);
      case A_EQ: return apply(MAC_OP_EQ);
      case A_NE: return apply(MAC_OP_NE);
      case A_AND: return apply(MAC_OP_AND);
      case A_OR: return apply(MAC_OP_OR);
      case A_ASSIGN:
        if (mac_interp.check_only) return fail(MAC_ERR_CHECKED_ASSIGN);
        assigned = true;
        return apply(MAC_OP_ASSIGN);
      case A_LIST_START: payload[at].count = 2; return true;
      case A_LIST_MORE: payload[at].count = payload[at].count + 1; return true;
      default: return fail(MAC_ERR_INTERNAL);
    }
  }

  // Reduces the top of the stack by the rules up to the precedence, from rule 0 each time.
  bool reduce(int limit) {
    for (int r = 0; r <= limit && r < 34;) {
      const Rule& rule = kRules[r];
      const int n = static_cast<int>(std::strlen(rule.pattern));
      if (top - 1 >= n && std::memcmp(symbols + top - n, rule.pattern, static_cast<std::size_t>(n)) == 0) {
        const int at = top - n;
        if (!perform(rule.action, at)) return false;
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
  int symbols_of(char out[2], Payload* p) {
    switch (tok.kind) {
      case T_NAME: out[0] = 'P'; break;
      case T_CONST: out[0] = 'C'; break;
      case T_CALL:
      case T_IIF:
        out[0] = 'D';
        out[1] = '(';
        break;
      case T_ARRAY:
        out[0] = 'M';
        out[1] = '[';
        break;
      case T_END:
        // "name=" at the end reaches the lexer as one end token.
        if (g_named_equals) {
          out[0] = '=';
          out[1] = '$';
          p->count = 0;
          return 2;
        }
        out[0] = '$';
        break;
      case T_OP: {
        static const char kSymbols[] = "\0!-+*/+-34<>1256()[],=";
        out[0] = kSymbols[tok.op];
        break;
      }
      default: return 0;
    }
    if (tok.kind == T_NAME || tok.kind == T_CALL || tok.kind == T_IIF || tok.kind == T_ARRAY) {
      std::memcpy(p->name, tok.name, sizeof p->name);
      p->length = tok.length;
    }
    if (tok.kind == T_CONST) {
      p->tag = tok.tag;
      p->number = tok.number;
      std::memcpy(p->text, tok.text, sizeof p->text);
    }
    p->count = 0;
    return tok.kind == T_CALL || tok.kind == T_IIF || tok.kind == T_ARRAY ? 2 : 1;
  }

  bool run(int* form) {
    top = 0;
    if (!push_symbol('#', nullptr)) return false;
    char previous = 0;
    for (;;) {
      if (!next()) return false;
      char s[2] = {0, 0};
      Payload p{};
      const int n = symbols_of(s, &p);
      if (!n) return fail(MAC_ERR_BAD_CHAR);
      for (int k = 0; k < n; ++k) {
        char symbol = s[k];
        const int prec = precedence(symbol);
        if (prec < 0) return fail(MAC_ERR_BAD_CHAR);
        const bool sign = symbol == '+' || symbol == '-';
        if ((sign && (previous == '+' || previous == '-')) || (symbol == '!' && previous == '!')) return fail(MAC_ERR_SYNTAX);
        previous = symbol;
        if (symbol == '$') return finish(form);
        if (prec != 255 && !reduce(prec)) return false;
        if (sign && !std::strchr(kOperandClasses, symbols[top - 1])) symbol = symbol == '-' ? '7' : '8';
        if (!push_symbol(symbol, &p)) return false;
      }
    }
  }

  bool finish(int* form) {
    if (!reduce(33)) return false;
    const char* stack = symbols;
    if (std::strcmp(stack, "#E") == 0) {
      *form = assigned ? MAC_FORM_ASSIGN : MAC_FORM_PLAIN;
    } else if (std::strcmp(stack, "#I=") == 0 || std::strcmp(stack, "#=E") == 0) {
      if (mac_interp.check_only) return fail(MAC_ERR_CHECKED_ASSIGN);
      *form = stack[1] == 'I' ? MAC_FORM_NAMED : MAC_FORM_SHOW;
    } else if (mac_interp.bracket_mode && std::strcmp(stack, "#[E]") == 0) {
      *form = MAC_FORM_PLAIN;
    } else if (mac_interp.bracket_mode && std::strcmp(stack, "#[S]") == 0) {
      *form = MAC_FORM_BRACKET;
    } else {
      return fail(MAC_ERR_SYNTAX);
    }
    return true;
  }
};

}  // namespace

int mac_parse_check(int* form) {
  if (!g_tables_built) build_tables();
  mac_reset_expression();
  g_skip = g_define = g_assigned = g_named_equals = false;
  g_end = mac_interp.pc;
  static CheckParser parser;
  parser.symbols = mac_interp.symbol_stack;
  parser.assigned = false;
  int f = 0;
  if (!parser.run(&f)) return 0;
  if (form) *form = f;
  return 1;
}
