/*
 * Runs macro calls through the script host and turns the host's result into a macro value.
 * script_builtin binds the host, copies the text arguments into fixed buffers, picks the host's
 * function by code and passes the result to script_result_to_value. change_pinfo_builtin does
 * without the host and hands an object, a name and a number to an application hook. In both,
 * returning 0 means no value, not the number 0.
 */
#include "macro/script_builtins.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/binding/libbind.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "macro/builtins.h"
#include "platform/text/codepage.h"

namespace {

constexpr int kScriptFailed = 13803;
constexpr int kNoFile = 12529;
constexpr int kNotAvailable = 5367;

const char* error_name(int code) {
  switch (code) {
    case 330: return "FVBSScript";
    case 373: return "FJSScript";
    case 374: return "FPrjScript";
    default: return "DBGETVALUE";  // fmdbscript, ftxtscript
  }
}

// One binding of the host for one call, given back on every way out.
struct ScriptBinding {
  bool bound = script_bind_library() != 0;
  ~ScriptBinding() {
    if (bound) script_call_cleanup(nullptr, nullptr, nullptr, nullptr, 1);
  }
  ScriptBinding() = default;
  // A copy would give the same binding back twice.
  ScriptBinding(const ScriptBinding&) = delete;
  ScriptBinding& operator=(const ScriptBinding&) = delete;
};

// A number read in the C locale whatever the process's locale is.
bool c_locale_number(const std::string& text, double* out) {
  std::istringstream in(text);
  // The global locale may use a decimal comma, which would stop the reading of 12.50 at 12.
  in.imbue(std::locale::classic());
  in >> *out;
  return !in.fail();
}

int script_failed(const char* argument) {
  msg_show(kScriptFailed, argument, 0);
  mac_set_error(MAC_ERR_NONE, nullptr);
  return 0;
}

}  // namespace

MAC_REF script_result_to_value(const plat::Variant& result, const char* function) {
  switch (result.vt()) {
    case plat::VT_I2: case plat::VT_I4: case plat::VT_R4: case plat::VT_R8: case plat::VT_UI1: {
      const auto x = result.to_double();
      if (x.ok()) return mac_number_result(x.value);
      break;
    }
    // A true variant boolean is -1, so the raw integer is not passed on.
    case plat::VT_BOOL: return mac_number_result(result.integer() != 0 ? 1.0 : 0.0);
    case plat::VT_CY: {
      const auto t = result.to_utf8();
      double x = 0;
      if (t.ok() && c_locale_number(t.value, &x)) return mac_number_result(x);
      break;
    }
    case plat::VT_DATE: case plat::VT_BSTR: {
      const auto t = result.to_text();
      if (!t.ok()) break;
      std::string text = plat::utf16_to_cp1251(t.value);
      // The cut comes after the conversion, where each character is one byte, so none is split.
      if (text.size() > MAC_STRING_MAX) text.resize(MAC_STRING_MAX);
      return mac_set_result(MAC_STRING, text.c_str());
    }
    default: break;
  }
  return script_failed(function);
}

int script_builtin(int code, int count, void* arguments) {
  // Declared before result and therefore destroyed after it: the variant is cleared while the
  // library is still bound.
  ScriptBinding host;
  if (!host.bound) return 0;
  MAC_REF* args = mac_args(arguments);
  char text[4][MAC_STRING_MAX + 1] = {};
  // Arguments past the fourth are not read; missing ones stay empty texts.
  const int n = count < 4 ? count : 4;
  for (int k = 0; k < n; ++k) {
    std::uint8_t tag = 0;
    if (!mac_peek(args[k], &tag, nullptr, nullptr, 0) || tag != MAC_STRING) {
      mac_set_error(MAC_ERR_TYPE, error_name(code));
      return 0;
    }
    if (!mac_get_string_arg(args[k], text[k])) return 0;
  }
  if (code != 375 && !file_exists(text[0], 0)) {
    msg_show(kNoFile, text[0], 0);
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }

  plat::Variant result;
  int ok = 0;
  const char* function = text[1];
  switch (code) {
    case 330: ok = lib_bindings.scriptb.J7DoHostFunc(0, 0, text[0], text[1], text[2], &result); break;
    case 373: ok = lib_bindings.scriptb.DoTalkJs(text[0], text[1], text[2], &result); break;
    case 374: ok = lib_bindings.scriptb.DoTalkProjFn(text[0], text[1], text[2], &result); break;
    case 331:
      // The function's name, used in the failure message, is the third argument here and the
      // second for the other codes.
      function = text[2];
      ok = lib_bindings.scriptb.J7DoScriptMdb(text[0], text[1], text[2], text[3], &result);
      break;
    case 375: ok = lib_bindings.scriptb.DoTalkText(text[3], text[0], text[1], text[2], &result); break;
    default: break;
  }
  if (!ok) {
    script_failed(function);
    // Code 331 gives the macro -1 to test after the message; the others give no value.
    return code == 331 ? mac_number_result(-1) : 0;
  }
  return script_result_to_value(result, function);
}

int change_pinfo_builtin(int, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  // The copy is a block owned here; free_object gives it back on each return below.
  void* object = mac_copy_value_out(args[0], &tag, &size);
  struct Free {
    void* p;
    ~Free() {
      if (p) VFree(p);
    }
  } free_object{object};
  if (object == nullptr || tag != MAC_OBJECT) return 0;
  char name[MAC_STRING_MAX + 1] = "";
  double value = 0;
  if (!mac_peek(args[1], &tag, nullptr, nullptr, 0) || tag != MAC_STRING || !mac_get_string_arg(args[1], name))
    return 0;
  if (!mac_peek(args[2], &tag, nullptr, nullptr, 0) || tag != MAC_NUMBER || !mac_get_number(args[2], &value))
    return 0;
  // The hook is optional: without it the call shows a message and gives no value, while a hook
  // that refuses gives the number 0.
  if (app_seams.room_info_change == nullptr) {
    msg_show(kNotAvailable, nullptr, 0);
    return 0;
  }
  return mac_number_result(app_seams.room_info_change(object, name, value) ? 1.0 : 0.0);
}

void mac_script_set_handlers() {
  // ChangePInfo is not in this list; -1 ends it.
  static const std::int16_t codes[] = {330, 331, 373, 374, 375, -1};
  mac_builtin_set_handler(&script_builtin, codes);
}
