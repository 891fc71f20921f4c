/*
 * Turns expressions, database values and error kinds into results or into words for the user.
 * Evaluation runs through function pointers in app_seams that may be unset, and failures are
 * described by the error code and detail in app_state. value_from_text_typed consumes that code by
 * resetting it, while wnd_eval_double and wnd_eval_int leave it for the caller. Where a routine
 * takes an optional string for its words, giving one keeps them off the screen.
 */
#include "core/text/typedval.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

constexpr int kUnitText = 13984;
constexpr int kExpressionText = 5807;
constexpr int kDbErrorText = 13963;
constexpr std::size_t kMessageMax = 255;
constexpr std::size_t kWindowTextMax = 38;

// Copied into a string at once, because the buffer txt_res_field answers is reused after 15
// further calls.
std::string field(int id, int n) { return txt_res_field(id, n); }

std::string cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// The words of an interpreter error: its text, then the detail after the separator.
std::string interpreter_error(const char* text, const char* separator) {
  std::string m = text;
  if (app_state.mac_error_detail[0]) m += std::string(separator) + app_state.mac_error_detail;
  return m;
}

bool expr_blank(char c) { return c == ' ' || c == '\t'; }

bool expr_operator_char(char c) { return c != '\0' && std::string_view("+-*/=<>!&|()[],").find(c) != std::string_view::npos; }

// The source with the blanks that stand beside an operator or bracket, and
// those at its ends, taken out: "W > 1000" is one expression, while "1 2"
// stays two values. Quoted texts keep theirs.
std::string joined_at_operators(const char* source) {
  std::string out;
  bool quoted = false;
  for (const char* p = source; *p; ++p) {
    const char c = *p;
    if (quoted) {
      out += c;
      // The character after a backslash is copied unseen, so an escaped quote does not end the
      // quoted text.
      if (c == '\\' && p[1]) out += *++p;
      else if (c == '"') quoted = false;
      continue;
    }
    if (!expr_blank(c)) {
      quoted = c == '"';
      out += c;
      continue;
    }
    const char* next = p;
    while (expr_blank(*next)) ++next;
    // a = 1 2 becomes a=1 2: the blanks beside = go, those between 1 and 2 stay because neither
    // neighbour is an operator. The out.empty() test has to come before out.back() is read.
    const bool dropped = out.empty() || *next == '\0' || expr_operator_char(out.back()) || expr_operator_char(*next);
    if (!dropped) out.append(p, next);
    p = next - 1;
  }
  return out;
}

}  // namespace

void value_format_by_unit(std::string& out, unsigned type, double a, double b) {
  out.clear();
  if (type == 0) return;
  if (type > 13) {
    out = field(kUnitText, 0);
    return;
  }
  const std::string text = field(kUnitText, static_cast<int>(type));
  if (type <= 6) {
    out = text;
    return;
  }
  const std::string first = text_number_slot(a, 0, 3);
  const std::string second = text_number_slot(b, 1, 3);
  // Types 7 to 13 use the language text itself as the format. The numbers are worded beforehand,
  // so its conversions must take strings: two for type 7, one for the others.
  out = type == 7 ? plat::c_format(text.c_str(), first.c_str(), second.c_str()) : plat::c_format(text.c_str(), first.c_str());
}

int msg_value_range(unsigned type, double a, double b) {
  std::string text;
  value_format_by_unit(text, type, a, b);
  const std::string caption = field(kUnitText, 0);
  plat::WindowHandle owner = app_seams.frame_document_area ? app_seams.frame_document_area() : nullptr;
  return plat::ui().message_box(owner, text.c_str(), caption.c_str(), plat::MB_OK | plat::MB_ICONINFORMATION);
}

int value_from_text_typed(double* out, std::string& out_text, const char* source, int wanted, const char* name,
                          std::string* message) {
  out_text.clear();
  *out = 0;
  int tag = 0;
  double number = 0;
  char text[256] = "";
  int position = 0;
  const std::string expression = source ? joined_at_operators(source) : std::string();
  bool evaluated = source && app_seams.mac_eval_typed_arg &&
                   app_seams.mac_eval_typed_arg(expression.c_str(), &position, &tag, &number, text, sizeof text) != 0;
  // The whole text is one value: one read in part is no answer.
  if (evaluated && position >= 0 && static_cast<std::size_t>(position) < expression.size()) {
    // With "1 2", an evaluator that stops after the 1 leaves position 1; the value is dropped and
    // " 2" becomes the detail of a syntax error.
    evaluated = false;
    app_state.mac_error_code = MAC_ERR_SYNTAX;
    std::snprintf(app_state.mac_error_detail, MAC_ERROR_DETAIL_SIZE, "%s", expression.c_str() + position);
  }
  if (evaluated && tag == 6) {
    out_text = text;
    // Only wanted 5 refuses a text, as only 6 refuses a number below; with any other wanted either
    // type is accepted. A refused result falls through with out_text already filled, and the
    // message quotes it.
    if (wanted != 5) return 6;
  } else if (evaluated && tag == 5) {
    out_text = text_number_slot(number, 0, 3);
    *out = number;
    if (wanted != 6) return 5;
  }
  std::string words;
  if (evaluated && (tag == 5 || tag == 6)) {
    // A text where a number was wanted names field 1, the reverse field 0.
    const std::string format = txt_load(5850);
    words = plat::c_format(format.c_str(), tag, out_text.c_str(), field(5851, tag == 6 ? 1 : 0).c_str());
  } else if (app_state.mac_error_code != MAC_ERR_NONE) {
    words =
        cut(interpreter_error(
                cut(txt_load_or_unknown(mac_error_text_id(app_state.mac_error_code))->text, kMessageMax).c_str(), ":"),
            kMessageMax);
    // Cleared once worded, so that a later failure without a code of its own does not repeat it.
    app_state.mac_error_code = MAC_ERR_NONE;
  }
  if (message) {
    if (!words.empty()) *message = words;
    return 0;
  }
  if (!words.empty()) msg_show(TXT_ID_BARE, words.c_str(), 0);
  msg_show(TXT_ID_BARE, field(kExpressionText, 0).c_str(), 0);
  msg_show(TXT_ID_BARE, source ? source : "", 0);
  if (name) msg_show(TXT_ID_BARE, name, 0);
  return 0;
}

std::string& variant_to_text(std::string& out, const plat::Variant& value) {
  out.clear();
  // A text as it stands is read in place, without the resolved copy.
  if (value.vt() == plat::VT_BSTR) {
    const BSTR s = value.bstr();
    // SysStringLen answers the stored length, so a zero character inside the text is not taken for
    // its end, and a null BSTR counts as empty.
    out = plat::utf16_to_cp1251(std::u16string_view(reinterpret_cast<const char16_t*>(s), SysStringLen(s)));
    return out;
  }
  const plat::Variant v = value.resolved();
  if (v.is_null() || v.is_empty()) return out;
  if (v.vt() == plat::VT_BSTR) {
    const BSTR s = v.bstr();
    out = plat::utf16_to_cp1251(std::u16string_view(reinterpret_cast<const char16_t*>(s), SysStringLen(s)));
    return out;
  }
  const std::string format = txt_load(5891);
  msg_show(13004, plat::c_format(format.c_str(), static_cast<int>(v.vt())).c_str(), 0);
  return out;
}

int path_join_cs(std::string& out, int, const char* folder, const char* name) {
  char buffer[260];
  const int result = path_join(buffer, sizeof buffer, folder, name);
  // out is assigned last, so folder and name may point into it.
  out = buffer;
  return result;
}

int wnd_eval_double(plat::WindowHandle window, double* out, std::string* message) {
  // The 38 characters are counted before blanks are removed, so grouping blanks use up part of
  // them: 12 500 takes six and is evaluated as 12500.
  std::string text = cut(plat::ui().window_text(window), kWindowTextMax);
  std::erase_if(text, [](char c) { return c == ' ' || c == '\xA0'; });
  double value = 0;
  if (app_seams.mac_eval_number_arg && app_seams.mac_eval_number_arg(text.c_str(), &value, 1)) {
    *out = value;
    return 1;
  }
  if (message) {
    if (app_state.mac_error_code != MAC_ERR_NONE)
      *message = interpreter_error(txt_load(mac_error_text_id(app_state.mac_error_code)), ": ");
    else
      *message = field(kExpressionText, 0) + text;
  }
  return 0;
}

int wnd_eval_int(plat::WindowHandle window, std::int32_t* out, std::string* message) {
  double value = 0;
  // The bounds below are exclusive and lie one beyond the type's range, since the fraction is cut:
  // 2147483647.9 gives 2147483647, while 2147483648 is refused.
  const int ok = wnd_eval_double(window, &value, message);
  // Cut toward zero; a value no 32-bit integer holds is refused, not wrapped.
  if (ok && value > -2147483649.0 && value < 2147483648.0) {
    *out = static_cast<std::int32_t>(value);
    return ok;
  }
  *out = 0;
  return 0;
}

int db_error_report(std::string* out, int kind, const char* name, const char* detail) {
  const char* n = name ? name : "?";
  const char* d = detail ? detail : "?";
  // Other kinds get an empty format and no words of their own, though a given name still adds its
  // suffix below; field is asked only for numbers 1 to 11.
  const std::string format = kind >= 1 && kind <= 11 ? field(kDbErrorText, kind) : std::string();
  std::string words;
  switch (kind) {
    case 1: case 7: case 8: case 9: words = plat::c_format(format.c_str(), d); break;
    case 10: words = plat::c_format(format.c_str(), n); break;
    case 11: words = plat::c_format(format.c_str(), n, d); break;
    case 2: case 3: case 4: case 5: case 6: words = format; break;
    default: break;
  }
  if (kind != 10 && kind != 11 && name) words += plat::c_format(field(kDbErrorText, 0).c_str(), name);
  if (out)
    *out = words;
  else
    msg_show(TXT_ID_BARE, words.c_str(), 0);
  return static_cast<int>(words.size());
}
