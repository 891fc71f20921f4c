/*
 * Evaluates the macro language's operators and its mathematical built-ins. An operator copies its
 * operands into the interpreter's left and right buffers, releases the temporaries, and then picks
 * a routine by the pair of types; text results are built in the shared result buffer. Operands
 * that are neither numbers nor strings go to a handler in the host type table, which mac_ops_setup
 * must have installed first. The byte handler turns its operands into numbers and comes back
 * through the basic entry.
 */
#include "macro/ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// While set, apply ignores the host type table, so a handler that calls back into the operators
// cannot be entered again from there.
bool g_basic_only = false;

// An operand's value copied into buf (256 bytes) when it is a number or a
// string; other tags are left for the caller. False when it cannot be read.
bool operand(MAC_REF ref, std::uint8_t* tag, char* buf) {
  std::int32_t size = 0;
  // This first peek passes no buffer and fetches only the tag and size.
  if (!mac_peek(ref, tag, &size, nullptr, 0)) return false;
  // Tags up to 2 hold no value yet; the error carries the variable's name when the reference
  // belongs to one.
  if (*tag <= 2) {
    const MAC_VAR* var = mac_var_of(ref);
    mac_set_error(MAC_ERR_NO_VALUE, var ? var->name : nullptr);
    return false;
  }
  if (*tag == MAC_VOID) {
    mac_set_error(MAC_ERR_VOID, nullptr);
    return false;
  }
  if (*tag == MAC_NUMBER || *tag == MAC_STRING) {
    mac_peek(ref, tag, &size, buf, 256);
    // The size counts the terminator: size 6 puts the zero at index 5. Longer values are cut at
    // index 255, and size 0 gives an empty text.
    if (*tag == MAC_STRING) buf[size > 0 ? std::min(size - 1, 255) : 0] = '\0';
  }
  return true;
}

bool plain(std::uint8_t tag) { return tag == MAC_NUMBER || tag == MAC_STRING; }


// A string result: its length is checked before any byte is written.
MAC_REF text_result(std::size_t length) {
  if (length > MAC_STRING_MAX) {
    mac_set_error(MAC_ERR_STRING_LONG, nullptr);
    return 0;
  }
  // The caller has already put the characters in result_buf; only the terminator is missing.
  mac_interp.result_buf[length] = '\0';
  return mac_set_result(MAC_STRING, mac_interp.result_buf);
}

// n blanks before (front) or after the text; a negative n cuts as many characters off that end.
MAC_REF pad_or_cut(const char* s, double count, bool front) {
  const std::size_t len = std::strlen(s);
  // Truncation is toward zero, so 2.7 pads two blanks and -0.5 changes nothing.
  const double n = std::trunc(count);
  char* out = mac_interp.result_buf;
  if (n >= 0) {
    // The sum is compared as a double, so a huge count is refused before the conversion to size_t
    // and before anything is written.
    if (len + n > MAC_STRING_MAX) {
      mac_set_error(MAC_ERR_STRING_LONG, nullptr);
      return 0;
    }
    const auto k = static_cast<std::size_t>(n);
    if (front) {
      std::memset(out, ' ', k);
      std::memcpy(out + k, s, len);
    } else {
      std::memcpy(out, s, len);
      std::memset(out + len, ' ', k);
    }
    return text_result(len + k);
  }
  // The cut stops at the whole text: "abc" with -5 becomes empty.
  const std::size_t cut = -n >= static_cast<double>(len) ? len : static_cast<std::size_t>(-n);
  // With -2, "abcde" becomes "cde" when cut at the front and "abc" when cut at the end.
  std::memcpy(out, front ? s + cut : s, len - cut);
  return text_result(len - cut);
}

MAC_REF repeat(const char* s, double count) {
  const double n = std::trunc(count);
  const std::size_t len = std::strlen(s);
  // An empty text must leave here: its product with any count is 0, which would pass the length
  // check and let the loop run count times.
  if (n <= 0 || len == 0) return text_result(0);
  // Checked as doubles before the cast; "ab" times 3 needs 6 characters.
  if (static_cast<double>(len) * n > MAC_STRING_MAX) {
    mac_set_error(MAC_ERR_STRING_LONG, nullptr);
    return 0;
  }
  const auto k = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < k; ++i) std::memcpy(mac_interp.result_buf + i * len, s, len);
  return text_result(len * k);
}

MAC_REF on_numbers(int op, double a, double b) {
  switch (op) {
    case MAC_OP_MUL: return mac_number_result(a * b);
    case MAC_OP_DIV:
      // The comparison catches negative zero as well.
      if (b == 0) {
        mac_set_error(MAC_ERR_DIV_ZERO, nullptr);
        return 0;
      }
      return mac_number_result(a / b);
    case MAC_OP_ADD: return mac_number_result(a + b);
    case MAC_OP_SUB: return mac_number_result(a - b);
    // Comparisons and logical operators answer the number 1 or 0.
    case MAC_OP_EQ: return mac_number_result(a == b);
    case MAC_OP_NE: return mac_number_result(a != b);
    case MAC_OP_LT: return mac_number_result(a < b);
    case MAC_OP_GT: return mac_number_result(a > b);
    case MAC_OP_LE: return mac_number_result(a <= b);
    case MAC_OP_GE: return mac_number_result(a >= b);
    // Both operands were evaluated before this call, so there is no short circuit; any nonzero
    // number counts as true.
    case MAC_OP_AND: return mac_number_result(a != 0 && b != 0);
    case MAC_OP_OR: return mac_number_result(a != 0 || b != 0);
    default: mac_set_error(MAC_ERR_INTERNAL, nullptr); return 0;
  }
}

MAC_REF on_strings(int op, const char* a, const char* b) {
  // Only the sign of c matters; the comparison cases below all read it.
  const int c = std::strcmp(a, b);  // unsigned bytes
  switch (op) {
    case MAC_OP_ADD: {
      const std::size_t la = std::strlen(a), lb = std::strlen(b);
      if (la + lb > MAC_STRING_MAX) {
        mac_set_error(MAC_ERR_STRING_LONG, nullptr);
        return 0;
      }
      std::memcpy(mac_interp.result_buf, a, la);
      std::memcpy(mac_interp.result_buf + la, b, lb);
      return text_result(la + lb);
    }
    case MAC_OP_EQ: return mac_number_result(c == 0);
    case MAC_OP_NE: return mac_number_result(c != 0);
    case MAC_OP_LT: return mac_number_result(c < 0);
    case MAC_OP_GT: return mac_number_result(c > 0);
    case MAC_OP_LE: return mac_number_result(c <= 0);
    case MAC_OP_GE: return mac_number_result(c >= 0);
    // Two strings support only joining and the six comparisons.
    default: mac_set_error(MAC_ERR_TYPE, nullptr); return 0;
  }
}

// A zero right reference marks a unary operator. Operands are released only after their values
// have been copied out, since the slots must not be read afterwards.
MAC_REF apply(int op, MAC_REF left, MAC_REF right) {
  MAC_INTERP& m = mac_interp;
  // Two numbers, the common case, read where they lie; what operand() would
  // copy is copied all the same. Anything else takes the general path, which
  // reads the slots again and reports what is wrong.
  if (right) {
    const MAC_VALUE* l = mac_slot(left);
    // The right slot is looked up only once the left is known to be an 8-byte number.
    const MAC_VALUE* r = l && l->tag == MAC_NUMBER && l->size == 8 ? mac_slot(right) : nullptr;
    if (r && r->tag == MAC_NUMBER && r->size == 8) {
      double a = 0, b = 0;
      std::memcpy(&a, l->data, 8);
      std::memcpy(&b, r->data, 8);
      std::memcpy(m.left_buf, &a, 8);
      std::memcpy(m.right_buf, &b, 8);
      mac_release_temp(left);
      mac_release_temp(right);
      return on_numbers(op, a, b);
    }
  }
  std::uint8_t lt = 0, rt = 0;
  if (!operand(left, &lt, m.left_buf)) return 0;
  if (right && !operand(right, &rt, m.right_buf)) return 0;
  if (!plain(lt) || (right && !plain(rt))) {
    // The left operand's type decides when neither is plain; otherwise the one that is not plain
    // does.
    const std::uint8_t tag = !plain(lt) ? lt : rt;
    if (!g_basic_only && tag > 15) {
      // The handler receives both references unreleased, so releasing them is its task. A row
      // without an apply function is passed over and ends in the type error below.
      for (int i = 0; i < m.host_type_count; ++i)
        if (m.host_types[i].tag == tag && m.host_types[i].apply) return m.host_types[i].apply(op, left, right);
    }
    mac_set_error(MAC_ERR_TYPE, nullptr);
    return 0;
  }
  mac_release_temp(left);
  if (right) mac_release_temp(right);
  double a = 0, b = 0;
  if (lt == MAC_NUMBER) std::memcpy(&a, m.left_buf, 8);
  if (rt == MAC_NUMBER) std::memcpy(&b, m.right_buf, 8);
  // Unary operators accept numbers only.
  if (!right) {
    if (lt != MAC_NUMBER) {
      mac_set_error(MAC_ERR_TYPE, nullptr);
      return 0;
    }
    if (op == MAC_OP_NOT) return mac_number_result(a == 0);
    if (op == MAC_OP_NEG) return mac_number_result(-a);
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  if (lt == MAC_NUMBER && rt == MAC_NUMBER) return on_numbers(op, a, b);
  if (lt == MAC_STRING && rt == MAC_STRING) return on_strings(op, m.left_buf, m.right_buf);
  if (lt == MAC_STRING) {  // string, number
    if (op == MAC_OP_ADD) return pad_or_cut(m.left_buf, b, false);
    // Subtraction is padding with the sign turned: "abcd" - 1 gives "abc", and "abcd" - -2 appends
    // two blanks.
    if (op == MAC_OP_SUB) return pad_or_cut(m.left_buf, -b, false);
    if (op == MAC_OP_MUL) return repeat(m.left_buf, b);
  } else {  // number, string
    // A number on the left works on the front of the text: 2 + "ab" puts two blanks before it.
    if (op == MAC_OP_ADD) return pad_or_cut(m.right_buf, a, true);
    if (op == MAC_OP_MUL) return repeat(m.right_buf, a);
  }
  mac_set_error(MAC_ERR_TYPE, nullptr);
  return 0;
}

}  // namespace

MAC_REF mac_apply_operator(int op, MAC_REF left, MAC_REF right) {
  // In check mode nothing is computed: the operands are released and the number 1 stands in as the
  // result, so no type or range error arises here.
  if (mac_interp.check_only) {
    mac_release_temp(left);
    mac_release_temp(right);
    return mac_number_result(1);
  }
  return apply(op, left, right);
}

MAC_REF mac_apply_operator_basic(int op, MAC_REF left, MAC_REF right) {
  g_basic_only = true;
  const MAC_REF result = mac_apply_operator(op, left, right);
  // Cleared again so that later operators reach the host types.
  g_basic_only = false;
  return result;
}

MAC_REF mac_math_builtin(int code, int count, MAC_REF* args) {
  constexpr double pi = 3.141592653589793;
  double x = 0;
  // The first argument is read here for every code but 16, which takes none; the cases below fetch
  // only further arguments.
  if (code != 16 && count > 0 && !mac_get_number(args[0], &x)) return 0;
  auto fail = [](int error) -> MAC_REF {
    mac_set_error(error, nullptr);
    return 0;
  };
  switch (code) {
    case 0: return mac_number_result(std::sin(x));
    case 1: return mac_number_result(std::cos(x));
    case 2: return x < 0 ? fail(MAC_ERR_SQRT_NEGATIVE) : mac_number_result(std::sqrt(x));
    case 3: return mac_number_result(std::fabs(x));
    case 4: return std::cos(x) == 0 ? fail(MAC_ERR_TAN) : mac_number_result(std::tan(x));
    case 5: return std::fabs(x) > 1 ? fail(MAC_ERR_ARC_DOMAIN) : mac_number_result(std::acos(x));
    case 6: return std::fabs(x) > 1 ? fail(MAC_ERR_ARC_DOMAIN) : mac_number_result(std::asin(x));
    case 7: return mac_number_result(std::atan(x));
    case 8: return x <= 0 ? fail(MAC_ERR_LOG_DOMAIN) : mac_number_result(std::log(x));
    case 9: return x <= 0 ? fail(MAC_ERR_LOG_DOMAIN) : mac_number_result(std::log10(x));
    case 10: return mac_number_result(std::exp(x));
    // A polynomial of degree n whose n + 1 coefficients start at element 1 with the constant term.
    // With x = 2, n = 2 and coefficients 3, 4, 5 the sum is 3 + 8 + 20 = 31.
    case 11: {
      std::int16_t n = 0;
      MAC_ARRAY a;
      if (!mac_get_short(args[1], &n) || !mac_get_array_arg(args[2], &a)) return 0;
      // Degree 29 is the highest, which reads 30 elements.
      if (n < 0 || n > 29) return fail(MAC_ERR_COUNT_ARG);
      double sum = 0, power = 1;
      for (int i = 0; i <= n; ++i) {
        double c = 0;
        const MAC_REF e = mac_array_elem_ptr(a, i + 1, 0);
        if (!e || !mac_get_number(e, &c)) return 0;
        sum += c * power;
        power *= x;
      }
      return mac_number_result(sum);
    }
    case 12: {
      double y = 0;
      if (!mac_get_number(args[1], &y)) return 0;
      // A negative base takes only whole exponents from 0 up: -2 to the power 3 gives -8, while
      // exponents 0.5 and -1 are refused.
      if (x < 0 && (y != std::trunc(y) || y < 0)) return fail(MAC_ERR_POWER_DOMAIN);
      return mac_number_result(std::pow(x, y));
    }
    case 13: {
      double base = 0;
      if (!mac_get_number(args[1], &base)) return 0;
      if (x <= 0 || base <= 0) return fail(MAC_ERR_LOG_DOMAIN);
      if (base == 1) return fail(MAC_ERR_DIV_ZERO);  // ln 1 = 0 would divide by zero
      // Change of base: x = 8 with base 2 gives 3.
      return mac_number_result(std::log(x) / std::log(base));
    }
    // Radians to degrees, so pi gives 180; the next case is the inverse.
    case 14: return mac_number_result(x / pi * 180);
    case 15: return mac_number_result(x / 180 * pi);
    case 16: return mac_number_result(pi);
    default: return fail(MAC_ERR_INTERNAL);
  }
}

namespace {

// Measures a value of lines in bytes, including its end mark. A first byte of 1 means the data
// runs to the next byte of 1, so 1, 'a', 'b', 1 measures 4; anything else is a zero-terminated
// text, "abc" also measuring 4. Both scans are bounded by MAC_DATA_MAX.
std::int32_t lines_size(const void* data) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (p[0] != 1) return static_cast<std::int32_t>(strnlen(static_cast<const char*>(data), MAC_DATA_MAX - 1)) + 1;
  std::int32_t n = 1;
  while (n < MAC_DATA_MAX && p[n] != 1) ++n;
  return std::min(n + 1, MAC_DATA_MAX);
}

}  // namespace

// A byte value becomes a number; a number stays; anything else is no operand
// of byte arithmetic (a text would otherwise be padded by the byte).
static MAC_REF byte_operand(MAC_REF ref) {
  std::uint8_t tag = 0;
  std::uint8_t data[10] = {};
  std::int32_t size = 0;
  if (!mac_peek(ref, &tag, &size, data, sizeof data)) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  if (tag == MAC_NUMBER) return ref;
  if (tag != MAC_RECORD) {
    // Unset and void values say so through the tag reader (which releases a temporary).
    if (tag <= 2 || tag == MAC_VOID) {
      mac_get_type_tag(ref, &tag);
      return 0;
    }
    mac_release_temp(ref);
    mac_set_error(MAC_ERR_TYPE, nullptr);
    return 0;
  }
  // The bytes are already in data, so the temporary can go before the result is set.
  mac_release_temp(ref);
  // Only the record's first byte takes part, as a number from 0 to 255.
  const double x = data[0];
  return mac_set_result(MAC_NUMBER, &x);
}

MAC_REF mac_op_byte_value(int op, MAC_REF left, MAC_REF right) {
  const MAC_REF l = byte_operand(left);
  if (!l) {
    // When one operand fails, the other is released here so that its temporary is not left behind.
    mac_release_temp(right);
    return 0;
  }
  const MAC_REF r = right ? byte_operand(right) : 0;
  if (right && !r) {
    mac_release_temp(l);
    return 0;
  }
  // Both operands are numbers by now, so the host type table is not needed.
  return mac_apply_operator_basic(op, l, r);
}

namespace {

// Objects and lines have no operator handler, so using one as an operand ends in a type error
// unless a record on the left takes the operation first. Only lines need a function to measure
// them.
const MAC_HOST_TYPE kCoreHostTypes[] = {
    {MAC_OBJECT, 4, nullptr, nullptr},
    {MAC_LINES, 65534, &lines_size, nullptr},
    {MAC_RECORD, 10, nullptr, &mac_op_byte_value},
};

}  // namespace

void mac_ops_setup() {
  // This replaces whatever table was set before; the interpreter keeps a pointer to it, which the
  // static storage of the rows allows.
  mac_interp.host_types = kCoreHostTypes;
  mac_interp.host_type_count = static_cast<std::int16_t>(std::size(kCoreHostTypes));
}
