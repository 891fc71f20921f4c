/*
 * Runs the text and number functions that a macro expression can call. A handler gets a code and
 * an array of argument references, reads the arguments through the mac_get_ functions and returns
 * a reference to a new temporary; a returned 0 means failure. Reading a temporary argument also
 * releases it, so its value is read once, while a look at its type alone leaves it alive. Apart
 * from the random generator's seed, nothing carries over from one call to the next.
 */
#include "macro/text_builtins.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "input/numtext.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "scene/describe/obj_describe.h"

namespace {

// The bytes are copied into the value store before the call returns, so a local buffer or the
// c_str() of a passing std::string may be given.
MAC_REF text(const char* s) { return mac_set_result(MAC_STRING, s); }

MAC_REF fail_builtin(int code, const char* name = nullptr) {
  mac_set_error(code, name);
  return 0;
}

// The full path of a file name, formed without touching the disk: a relative
// name is taken from the current folder; both separators are read; '.' and
// '..' are resolved. Empty when it does not fit 255 characters.
std::string full_path(const char* name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return {};
  if (path[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return {};
    // The system gives the folder in UTF-8 while the name is in code page 1251, so the folder is
    // converted before the two are joined.
    path = plat::utf8_to_cp1251(cwd) + "/" + path;
  }
  const bool folder_only = path.back() == '/';
  std::string normal = std::filesystem::path(path).lexically_normal().generic_string();
  // The closing separator decides how file_part splits the path: /a/b/ gives folder /a/b/ and an
  // empty file name, while /a/b gives /a/ and b.
  if (folder_only && (normal.empty() || normal.back() != '/')) normal += '/';
  return normal.size() <= 255 ? normal : std::string();
}

MAC_REF file_part(const char* name, bool folder) {
  const std::string full = full_path(name);
  const std::size_t slash = full.rfind('/');
  if (full.empty() || slash == std::string::npos) return text("");
  return text(folder ? full.substr(0, slash + 1).c_str() : full.substr(slash + 1).c_str());
}

// val: only blanks and tabs may stand around the number.
MAC_REF value_of(const char* s) {
  const char* p = text_skip_blanks(s);
  double x = 0;
  // Empty or blank text leaves end null and takes the failure path; it is not read as zero.
  const char* end = *p ? text_parse_number(p, &x, 0) : nullptr;
  if (end && *text_skip_blanks(end) == '\0') return mac_number_result(x);
  std::string said = txt_load(5350);
  said += said.empty() ? s : std::string(": ") + s;
  if (mac_interp.error_hook) mac_interp.error_hook(said.c_str());
  return fail_builtin(MAC_ERR_NONE);
}

// A number's elements for min and max: the arguments themselves, or an array
// with its first index and count.
bool numbers_of(int count, const MAC_REF* args, const char* name, double* out, int* n) {
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[0], &tag)) return false;
  *n = 0;
  if (tag == MAC_ARRAY_TAG) {
    if (count > 3) return fail_builtin(MAC_ERR_ARG_COUNT, name) != 0;
    MAC_ARRAY a;
    if (!mac_get_array_arg(args[0], &a)) return false;
    double first = 1, many = a.rows;
    if (count > 1 && !mac_get_number(args[1], &first)) return false;
    if (count > 2 && !mac_get_number(args[2], &many)) return false;
    const int from = std::max(1, static_cast<int>(first));
    const int length = std::max(1, static_cast<int>(many));
    // The range is cut to the array's rows: with 10 rows, first 4 and count 3 read elements 4 to
    // 6, and without a count 4 + 10 - 1 = 13 is cut to 10.
    const int last = std::min<int>(a.rows, from + length - 1);
    for (int i = from; i <= last; ++i) {
      const MAC_REF e = mac_array_elem_ptr(a, i, 0);
      if (!e || !mac_get_number(e, &out[(*n)++])) return fail_builtin(MAC_ERR_TYPE, name) != 0;
    }
    // A first index past the last row reads nothing. Failing here keeps the promise that success
    // brings at least one number, which minmax_builtin needs for values[0].
    if (*n == 0) return fail_builtin(MAC_ERR_TYPE, name) != 0;
    return true;
  }
  for (int i = 0; i < count; ++i)
    if (!mac_get_number(args[i], &out[(*n)++])) return fail_builtin(MAC_ERR_TYPE, name) != 0;
  return true;
}

}  // namespace

int text_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  char s[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], s)) return 0;
  const int len = static_cast<int>(std::strlen(s));
  switch (code) {
    case 101: return mac_number_result(len);
    case 102: return value_of(s);
    case 103:
    case 104:
      for (char& c : s) {
        if (!c) break;
        c = static_cast<char>(code == 103 ? text_to_lower(c) : text_to_upper(c));
      }
      return text(s);
    case 105: return mac_number_result(len && text_is_lower(s[0]) ? 1 : 0);
    case 106: return mac_number_result(len && text_is_upper(s[0]) ? 1 : 0);
    case 107: {
      const char* p = s;
      while (*p == ' ') ++p;
      return text(p);
    }
    case 108:
    case 109: {
      int n = len;
      while (n > 0 && s[n - 1] == ' ') --n;
      s[n] = '\0';
      return text(s);
    }
    case 110:
    case 111: {
      std::int16_t n = 0;
      if (count < 2 || !mac_get_short(args[1], &n)) return 0;
      // For abcde a count of 2 gives ab or de, the right part starting at s + 5 - 2; a count of 9
      // gives the whole text and -1 gives empty text.
      const int k = std::clamp<int>(n, 0, len);
      return text(code == 110 ? std::string(s, static_cast<std::size_t>(k)).c_str() : s + len - k);
    }
    case 129: return file_part(s, true);
    case 130: return file_part(s, false);
    default: return fail_builtin(MAC_ERR_INTERNAL);
  }
}

int text_str_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count > 3) return fail_builtin(MAC_ERR_ARG_COUNT, "str");
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[0], &tag)) return 0;
  // Text goes back as the same reference. It has not been read, so a temporary is still alive for
  // the caller.
  if (tag == MAC_STRING) return args[0];
  char out[TEXT_NUMBER_SIZE];
  if (tag == MAC_OBJECT) {
    // The object's description; a reference whose object is gone keeps its number.
    std::int32_t object = 0, size = 0;
    if (!mac_get_typed_value(args[0], MAC_OBJECT, &size, &object)) return 0;
    if (ENT_HEADER* e = mac_ref_object(object)) {
      char description[257];
      return text(obj_describe(description, sizeof description, e));
    }
    plat::c_snprintf(out, sizeof out, "#%d", object);
    return text(out);
  }
  if (tag != MAC_NUMBER) return fail_builtin(MAC_ERR_TYPE, "str");
  double x = 0;
  std::int16_t width = 0, decimals = num_length_decimals;
  if (!mac_get_number(args[0], &x)) return 0;
  if (count >= 2 && !mac_get_short(args[1], &width)) return 0;
  if (count >= 3 && !mac_get_short(args[2], &decimals)) return 0;
  if (count == 1) return text(num_text_default(x, 1, out));
  // With two arguments decimals still holds num_length_decimals and the fifth argument is 1; with
  // three it holds the caller's number and the fifth argument is 0.
  return text(text_format_number(x, width, decimals, 0, count == 2 ? 1 : 0, 0, out));
}

int minmax_builtin(int code, int count, void* arguments) {
  const char* name = code == 118 ? "Min" : "Max";
  static double values[MAC_MAX_ELEMENTS];
  int n = 0;
  if (!numbers_of(count, mac_args(arguments), name, values, &n)) return 0;
  double best = values[0];
  // Min of 3, 1, 2 goes from 3 to 1 and stays there, since 2 is greater. The negated tests are
  // also true for a NaN, so a NaN replaces best and is itself replaced by the next value.
  for (int i = 1; i < n; ++i)
    if (code == 118 ? !(values[i] > best) : !(values[i] < best)) best = values[i];
  return mac_number_result(best);
}

int int_random_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (code == 125) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The seed changes once a second, so two calls within the same second start the same sequence.
    plat::rand15_seed(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
    return mac_set_result(MAC_VOID, nullptr);
  }
  double a = 0, b = 0;
  if (!mac_get_number(args[0], &a)) return 0;
  if (code == 123) return mac_number_result(std::trunc(a));
  if (!mac_get_number(args[1], &b)) return 0;
  // The limits may come in either order. The product below is a double before it is divided, so
  // the result can have a fraction.
  const double lo = std::min(a, b), hi = std::max(a, b);
  return mac_number_result(lo + (hi - lo) * plat::rand15() / plat::kRand15Max);
}
