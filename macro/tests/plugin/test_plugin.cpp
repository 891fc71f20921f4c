// The macro plug-in the tests call (plugins/libOrdelTestPlugin.so), written
// against the plug-in header alone; built without its marker it is
// plugins/libOrdelNoMarkPlugin.so, which the program must refuse.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "macro/plugin/ordel_macro_plugin.h"

#ifndef TEST_PLUGIN_NO_MARK
ORDEL_MACRO_PLUGIN_MARK()
#endif

namespace {

void set_text(VARIANT& v, const std::u16string& text) {
  v.vt = VT_BSTR;
  v.u.bstrVal = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

void set_number(VARIANT& v, double x) {
  v.vt = VT_R8;
  v.u.dblVal = x;
}

}  // namespace

// Fills every output with a value of another type and claims five.
ORDEL_MACRO_PLUGIN_EXPORT int32_t Answer5(int32_t, const VARIANT*, int32_t n_out, VARIANT* out) {
  for (int32_t k = 0; k < n_out; ++k) {
    switch (k % 4) {
      case 0: out[k].vt = VT_I4; out[k].u.lVal = 7 + k; break;
      case 1: set_text(out[k], u"\u043e\u043a"); break;  // Cyrillic, so the text crosses code pages
      case 2: out[k].vt = VT_BOOL; out[k].u.boolVal = -1; break;
      default: out[k].vt = VT_UI1; out[k].u.bVal = 200; break;
    }
  }
  return 5;
}

// Writes a value and says it wrote none.
ORDEL_MACRO_PLUGIN_EXPORT int32_t Answer0(int32_t, const VARIANT*, int32_t n_out, VARIANT* out) {
  if (n_out > 0) set_number(out[0], 99);
  return 0;
}

ORDEL_MACRO_PLUGIN_EXPORT int32_t AnswerNegative(int32_t, const VARIANT*, int32_t n_out, VARIANT* out) {
  if (n_out > 0) set_number(out[0], 99);
  return -2;
}

// Describes its inputs in order as one text: "R8 1.5|BSTR abc|EMPTY".
ORDEL_MACRO_PLUGIN_EXPORT int32_t Describe(int32_t n_in, const VARIANT* in, int32_t n_out, VARIANT* out) {
  std::u16string said;
  for (int32_t k = 0; k < n_in; ++k) {
    if (k) said += u'|';
    if (in[k].vt == VT_R8) {
      char x[32];
      std::snprintf(x, sizeof x, "%g", in[k].u.dblVal);
      said += u"R8 ";
      for (const char* c = x; *c; ++c) said += static_cast<char16_t>(*c);
    } else if (in[k].vt == VT_BSTR) {
      said += u"BSTR ";
      said.append(in[k].u.bstrVal, SysStringLen(in[k].u.bstrVal));
    } else if (in[k].vt == VT_EMPTY) {
      said += u"EMPTY";
    } else {
      said += u"?";
    }
  }
  if (n_out < 1) return 0;
  set_text(out[0], said);
  return 1;
}

// An object (a pointer the program must neither read nor release), a date and
// a currency value.
ORDEL_MACRO_PLUGIN_EXPORT int32_t OtherTypes(int32_t, const VARIANT*, int32_t n_out, VARIANT* out) {
  if (n_out < 3) return 0;
  out[0].vt = VT_DISPATCH;
  out[0].u.raw = 0x10;
  out[1].vt = VT_DATE;
  out[1].u.date = 36526.5;  // 1.1.2000 12:00
  out[2].vt = VT_CY;
  out[2].u.cyVal = 12345;  // 1.2345
  return 3;
}

// Results the macro cannot take: a date past the year 9999, a text of 300 characters.
ORDEL_MACRO_PLUGIN_EXPORT int32_t BadDate(int32_t, const VARIANT*, int32_t n_out, VARIANT* out) {
  if (n_out < 1) return 0;
  out[0].vt = VT_DATE;
  out[0].u.date = 1e10;
  return 1;
}

ORDEL_MACRO_PLUGIN_EXPORT int32_t LongText(int32_t, const VARIANT*, int32_t n_out, VARIANT* out) {
  if (n_out < 1) return 0;
  set_text(out[0], std::u16string(300, u'x'));
  return 1;
}

ORDEL_MACRO_PLUGIN_EXPORT int32_t Throws(int32_t, const VARIANT*, int32_t, VARIANT*) {
  throw std::runtime_error("plug-in failure");
}
