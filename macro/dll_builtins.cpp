/*
 * Lets a macro load shared objects and call functions in them with arrays of values.
 * dll_load_plugin turns a name into an open library and checks its version function; the library
 * is then kept behind a handle until DllFree, or opened for a single call by dll_exec_builtin.
 * Both ways of calling meet in dll_call, which copies the input array into VARIANT blocks, calls
 * the function and stores its results in the output array. Failures found here go through
 * dll_fail, which shows the message itself and clears the error code, so that mac_error_report has
 * nothing more to show.
 */
#include "macro/dll_builtins.h"


#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/msg/msg.h"
#include "macro/builtins.h"
#include "macro/handles.h"
#include "macro/plugin/ordel_macro_plugin.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "platform/types/variant.h"

namespace {

constexpr int kDllCantLoad = 13804;
constexpr int kDllNoFunction = 13805;
constexpr int kDllNotArray = 13806;
constexpr int kDllRaised = 13807;
constexpr int kDllBadArgument = 5196;

// These blocks are handed to separately built code, so their size and the place of the value must
// stay fixed.
static_assert(sizeof(VARIANT) == 16 && sizeof(VARIANT) == sizeof(plat::Variant));
static_assert(offsetof(VARIANT, u) == 8);

// Every failure shows its one message, leaves error code 0 without a name and fails the call.
int dll_fail(int id, const std::string& argument = {}) {
  msg_show(id, argument.empty() ? nullptr : argument.c_str(), 0);
  mac_set_error(MAC_ERR_NONE, nullptr);
  return 0;
}

const char* dll_builtin_name(int code) {
  switch (code) {
    case 369: return "DllFuncExec";
    case 370: return "DllLoad";
    case 371: return "DllFree";
    default: return "DllFunc";
  }
}

bool dll_ends_with(std::string_view name) {
  return name.size() > 4 && plat::cp1251_equal_nocase(name.substr(name.size() - 4), ".dll");
}

// A loaded plug-in, or why there is none. Messages show the name as the macro
// gave it and the reason.
struct DllLoaded {
  // Null whenever loading failed; reason then says why, and the callers test only this pointer.
  std::unique_ptr<plat::DynLib> lib;
  std::string reason;  // code page 1251
};

// The file a name stands for: a bare name in the plug-in folder (a name
// differing only in case will do), an absolute path as it is (".dll" mapped).
DllLoaded dll_load_plugin(const std::string& name_1251) {
  DllLoaded out;
  const std::string name = plat::cp1251_to_utf8(name_1251);
  std::string path;
  if (name.find_first_of("/\\") == std::string::npos) {
    const std::string file = plat::shared_object_name(name);
    if (file.empty()) {
      out.reason = "empty name";
      return out;
    }
    const auto found = plat::find_file_nocase(mac_plugin_folder(), file);
    if (!found) {
      out.reason = plat::utf8_to_cp1251(file + ": not in the plug-in folder " + mac_plugin_folder());
      return out;
    }
    path = *found;
  } else {
    path = plat::path_to_native(name);
    // A name with a slash in it must start at the root: plug/a.dll is refused, /opt/a.dll goes on
    // to the mapping below.
    if (path.empty() || path[0] != '/') {
      out.reason = "a relative path is refused; give a bare name (plug-in folder) or an absolute path";
      return out;
    }
    if (dll_ends_with(path)) path = plat::shared_object_name(path);
  }

  auto lib = std::make_unique<plat::DynLib>(plat::DynLib::load_path(path));
  if (!lib->loaded()) {
    out.reason = plat::utf8_to_cp1251(lib->error());
    return out;
  }
  const auto version = reinterpret_cast<std::int32_t (*)()>(lib->own_symbol("OrdelMacroPluginVersion"));
  if (version == nullptr) {
    out.reason = plat::utf8_to_cp1251(path + ": not a macro plug-in (no OrdelMacroPluginVersion)");
    lib->close();
    return out;
  }
  // The version is asked before any other function of the plug-in is called, since another major
  // number may mean another call convention. Only the major number is compared.
  const std::int32_t major = version();
  if (major != ORDEL_MACRO_PLUGIN_VERSION_MAJOR) {
    out.reason = plat::utf8_to_cp1251(path + ": plug-in version " + std::to_string(major) + ", the program takes " +
                                      std::to_string(ORDEL_MACRO_PLUGIN_VERSION_MAJOR));
    lib->close();
    return out;
  }
  out.lib = std::move(lib);
  return out;
}

std::string dll_load_failure(const std::string& name, const std::string& reason) {
  return name.empty() ? reason : name + ": " + reason;
}

void dll_close_module(void* object) {
  // Ends the ownership that DllLoad passed to the handle table, so the object must come from new
  // and must not be used afterwards.
  auto* lib = static_cast<plat::DynLib*>(object);
  lib->close();
  delete lib;
}

// Reads a number argument; a value of another kind fails with 5196 and the name.
bool dll_number_arg(MAC_REF ref, int code, double* out) {
  std::uint8_t tag = 0;
  // The tag is looked at before the value is taken, so a wrong kind, an unreadable reference and a
  // failed read end in the same message. dll_fail returns 0, which the comparison turns into
  // false.
  if (!mac_peek(ref, &tag, nullptr, nullptr, 0) || tag != MAC_NUMBER || !mac_get_number(ref, out))
    return dll_fail(kDllBadArgument, dll_builtin_name(code)) != 0;
  return true;
}

bool dll_text_arg(MAC_REF ref, int code, char* out) {
  std::uint8_t tag = 0;
  if (!mac_peek(ref, &tag, nullptr, nullptr, 0) || tag != MAC_STRING || !mac_get_string_arg(ref, out))
    return dll_fail(kDllBadArgument, dll_builtin_name(code)) != 0;
  return true;
}

bool dll_array_arg(MAC_REF ref, MAC_ARRAY* out, int* elements) {
  std::uint8_t tag = 0;
  // Without columns the array has one dimension: 5 rows give 5 elements, while 3 rows by 4 columns
  // give 12, numbered in one run.
  if (!mac_peek(ref, &tag, nullptr, nullptr, 0) || tag != MAC_ARRAY_TAG || !mac_get_array_arg(ref, out))
    return dll_fail(kDllNotArray) != 0;
  *elements = out->columns ? out->rows * out->columns : out->rows;
  return true;
}

// The blocks of one call; the texts in both are freed with them.
struct DllBlocks {
  std::vector<VARIANT> in, out;
  DllBlocks(int n_in, int n_out) : in(static_cast<std::size_t>(n_in)), out(static_cast<std::size_t>(n_out)) {}
  DllBlocks(const DllBlocks&) = delete;
  DllBlocks& operator=(const DllBlocks&) = delete;
  // Texts the plug-in put into the out block are freed here too, so it must hand over strings that
  // SysFreeString can free and keep no claim on them. For DllFuncExec this runs after the module
  // is closed, because dll_call makes the blocks first. Copies are forbidden since each would free
  // the same texts.
  ~DllBlocks() {
    for (VARIANT& v : in)
      if (v.vt == VT_BSTR) SysFreeString(v.u.bstrVal);
    for (VARIANT& v : out)
      if (v.vt == VT_BSTR) SysFreeString(v.u.bstrVal);
  }
};

// A number element is a double, a text a BSTR, anything else empty.
bool dll_fill_inputs(const MAC_ARRAY& array, std::vector<VARIANT>& in) {
  for (std::size_t k = 0; k < in.size(); ++k) {
    const MAC_REF e = mac_array_elem_ptr(array, static_cast<int>(k) + 1, 0);
    std::uint8_t tag = 0;
    char data[MAC_STRING_MAX + 1] = {};
    // An element that cannot be read stays empty instead of failing the call. The capacity is one
    // less than the zeroed buffer, so a text keeps its closing zero.
    if (!e || !mac_peek(e, &tag, nullptr, data, sizeof data - 1)) continue;
    VARIANT& v = in[k];
    if (tag == MAC_NUMBER) {
      v.vt = VT_R8;
      std::memcpy(&v.u.dblVal, data, sizeof(double));
    } else if (tag == MAC_STRING) {
      const std::u16string wide = plat::cp1251_to_utf16(data);
      v.u.bstrVal = SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
      if (v.u.bstrVal == nullptr) return false;
      // The type is set last, so a failed allocation leaves no element marked as a text without
      // one.
      v.vt = VT_BSTR;
    }
  }
  return true;
}

// A result value as the value system holds it; empty for types the macro does not take.
plat::Variant dll_taken(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return plat::Variant::from_i2(v.u.iVal);
    case VT_I4: return plat::Variant::from_i4(v.u.lVal);
    case VT_R4: return plat::Variant::from_r4(v.u.fltVal);
    case VT_R8: return plat::Variant::from_r8(v.u.dblVal);
    case VT_BOOL: return plat::Variant::from_bool(v.u.boolVal != 0);
    case VT_UI1: return plat::Variant::from_ui1(v.u.bVal);
    case VT_CY: return plat::Variant::from_cy(v.u.cyVal);
    case VT_DATE: return plat::Variant::from_date(v.u.date);
    // The length comes from the string's own prefix, so zero characters inside the text are
    // counted and a null string has length 0.
    case VT_BSTR: return plat::Variant::from_text({v.u.bstrVal, SysStringLen(v.u.bstrVal)});
    default: return {};
  }
}

// Writes result k into element k; false when the value system refuses it.
bool dll_store_result(const VARIANT& v, MAC_REF element) {
  switch (v.vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BOOL: case VT_UI1: {
      const auto x = dll_taken(v).to_double();
      return x.ok() && mac_store_value(element, MAC_NUMBER, &x.value);
    }
    case VT_CY: case VT_DATE: case VT_BSTR: {
      const auto t = dll_taken(v).to_text();
      if (!t.ok()) return false;
      const std::string text = plat::utf16_to_cp1251(t.value);
      return text.size() <= MAC_STRING_MAX && mac_store_value(element, MAC_STRING, text.c_str());
    }
    default: return true;  // the element keeps its value
  }
}

// Steps 2 to 10 of a call: the function name, both arrays, the call, the results.
// module: the plug-in (loaded already by DllFunc); exec_name: DllFuncExec's file name.
int dll_call(int code, MAC_REF* args, const plat::DynLib* module, const std::string& exec_name) {
  // Names, arrays and inputs are checked before DllFuncExec opens its file, so a bad argument
  // loads nothing.
  char function[MAC_STRING_MAX + 1];
  if (!dll_text_arg(args[1], code, function)) return 0;
  MAC_ARRAY in_array{}, out_array{};
  int n_in = 0, n_out = 0;
  if (!dll_array_arg(args[2], &in_array, &n_in) || !dll_array_arg(args[3], &out_array, &n_out)) return 0;
  DllBlocks blocks(n_in, n_out);
  if (!dll_fill_inputs(in_array, blocks.in)) return dll_fail(kDllBadArgument, dll_builtin_name(code));

  DllLoaded exec;
  if (module == nullptr) {
    exec = dll_load_plugin(exec_name);
    if (!exec.lib) return dll_fail(kDllCantLoad, dll_load_failure(exec_name, exec.reason));
    module = exec.lib.get();
  }
  // DllFuncExec lets go of its module on every way out.
  struct Release {
    DllLoaded& l;
    // For DllFunc exec stays empty and nothing is closed here; the handle table goes on owning
    // that module.
    ~Release() {
      if (l.lib) l.lib->close();
    }
  } release{exec};

  const auto fn = reinterpret_cast<OrdelMacroPluginFn>(module->own_symbol(function));
  if (fn == nullptr) return dll_fail(kDllNoFunction, function);

  std::int32_t answer = 0;
  // An exception must not cross into the interpreter, so it becomes message 13807 and no results
  // are stored.
  try {
    answer = fn(n_in, blocks.in.data(), n_out, blocks.out.data());
  } catch (...) {
    return dll_fail(kDllRaised, function);
  }

  // The plug-in may claim more results than there is room for: 5 with 3 elements stores 3 and
  // returns 3. A negative answer, say -2, stores nothing and is returned as it is.
  const int n = std::min<std::int32_t>(answer, n_out);
  for (int k = 0; k < n; ++k) {
    const MAC_REF e = mac_array_elem_ptr(out_array, k + 1, 0);
    if (!e || !dll_store_result(blocks.out[static_cast<std::size_t>(k)], e))
      return dll_fail(kDllBadArgument, dll_builtin_name(code));
  }
  return mac_number_result(n);
}

}  // namespace

std::string mac_plugin_folder() { return plat::program_folder() + "plugins/"; }

int dll_load_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (code == 370) {
    char name[MAC_STRING_MAX + 1];
    if (!dll_text_arg(args[0], code, name)) return 0;
    DllLoaded l = dll_load_plugin(name);
    if (!l.lib) return dll_fail(kDllCantLoad, dll_load_failure(name, l.reason));
    const double handle = mac_handle_open(MAC_HANDLE_MODULE, l.lib.get(), &dll_close_module);
    if (handle == 0) {
      // No handle was made, so the unique_ptr still owns the library and deletes it on return.
      l.lib->close();
      return dll_fail(kDllCantLoad, dll_load_failure(name, "too many modules open"));
    }
    // Given up only now that the table holds the pointer: any earlier, a refused handle would leak
    // the library, and without this line it would be deleted under its handle.
    l.lib.release();
    return mac_number_result(handle);
  }

  double handle = 0;
  if (!dll_number_arg(args[0], code, &handle)) return 0;
  if (code == 371) {
    if (handle == 0) return dll_fail(kDllBadArgument, dll_builtin_name(code));
    // The module is deleted right after, so its handle has to be out of the table first.
    void* module = mac_handle_take(MAC_HANDLE_MODULE, handle);
    if (module == nullptr) return dll_fail(kDllCantLoad, "not a loaded module");
    dll_close_module(module);
    return mac_number_result(1);
  }
  const auto* module = static_cast<const plat::DynLib*>(mac_handle_get(MAC_HANDLE_MODULE, handle));
  if (module == nullptr) return dll_fail(kDllCantLoad, "not a loaded module");
  return dll_call(code, args, module, {});
}

int dll_exec_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  char name[MAC_STRING_MAX + 1];
  if (!dll_text_arg(args[0], code, name)) return 0;
  return dll_call(code, args, nullptr, name);
}

void mac_dll_set_handlers() {
  static const std::int16_t load_codes[] = {370, 371, 372, -1};
  static const std::int16_t exec_codes[] = {369, -1};
  mac_builtin_set_handler(&dll_load_builtin, load_codes);
  mac_builtin_set_handler(&dll_exec_builtin, exec_codes);
}
