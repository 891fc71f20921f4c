// control_host: hosts the suite's automation components as a program would,
// for the whole-program cases. It reads a script (UTF-8), one command a line:
//
//   register LIBRARY          DllRegisterServer of the library (its DLL name)
//   unregister LIBRARY        DllUnregisterServer
//   make PROGID               the object the next calls go to, made by ProgID
//   call METHOD ARG...        a method call by name; a whole number is a long,
//                             anything else (double quotes keep blanks) a text
//   release                   lets the object go
//
// and writes each call and its answer to standard output. Usage:
// control_host SCRIPT. ORDEL_UI=qt runs the components' dialogs on Qt.
// Exit code 0 when every line ran (calls answering S_FALSE included), 1 when
// one failed, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/classes.h"
#include "platform/com/dispatch.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"

namespace {

// The words of a line; "double quotes" keep one word (an empty one too).
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      const std::size_t end = line.find(' ', i);
      word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    out.push_back(word);
  }
  return out;
}

std::optional<std::int32_t> whole_number(const std::string& word) {
  if (word.empty()) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::string shown(const plat::Variant& v) {
  if (v.vt() == plat::VT_EMPTY) return "";
  if (const auto t = v.to_text(); v.vt() == plat::VT_BSTR && t) return " = \"" + plat::utf16_to_utf8(t.value) + "\"";
  if (const auto n = v.to_int32()) return " = " + std::to_string(n.value);
  return " = ?";
}

std::string hresult_text(HRESULT hr) {
  if (hr == S_OK) return "S_OK";
  if (hr == S_FALSE) return "S_FALSE";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

bool server_entry(const std::string& library, const char* name) {
  plat::DynLib lib = plat::DynLib::load(library);
  auto entry = lib ? lib.function<HRESULT (*)()>(name) : nullptr;
  const HRESULT hr = entry ? entry() : E_FAIL;
  std::printf("%s %s: %s\n", name, library.c_str(), hresult_text(hr).c_str());
  return hr == S_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: control_host SCRIPT\n");
    return 2;
  }
  const std::optional<std::string> script = plat::read_file(argv[1]);
  if (!script) {
    std::fprintf(stderr, "control_host: cannot read %s\n", argv[1]);
    return 2;
  }
  const char* ui = std::getenv("ORDEL_UI");
  const bool qt = ui && std::string(ui) == "qt";
  if (qt && !plat::qtui::ui_start_qt(argc, argv)) {
    std::fputs("control_host: the Qt user interface does not start\n", stderr);
    return 1;
  }
  int code = 0;
  {
    plat::ComPtr<plat::IDispatch> object;
    std::istringstream lines(*script);
    for (std::string line; std::getline(lines, line);) {
      const std::vector<std::string> w = words_of(line);
      if (w.empty() || w[0][0] == '#') continue;
      bool ok = true;
      if (w[0] == "register" && w.size() == 2) {
        ok = server_entry(w[1], "DllRegisterServer");
      } else if (w[0] == "unregister" && w.size() == 2) {
        ok = server_entry(w[1], "DllUnregisterServer");
      } else if (w[0] == "make" && w.size() == 2) {
        plat::CLSID clsid{};
        object = {};
        HRESULT hr = plat::CLSIDFromProgID(w[1], &clsid);
        if (SUCCEEDED(hr))
          hr = plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, object.put_void());
        std::printf("make %s: %s\n", w[1].c_str(), hresult_text(hr).c_str());
        ok = SUCCEEDED(hr);
      } else if (w[0] == "release") {
        object = {};
      } else if (w[0] == "call" && w.size() >= 2 && object) {
        plat::DISPID id = 0;
        HRESULT hr = plat::dispatch_id_of(object.get(), plat::utf8_to_cp1251(w[1]), &id);
        std::vector<plat::Variant> args;
        std::string said;
        for (std::size_t i = 2; i < w.size(); ++i) {
          const auto n = whole_number(w[i]);
          args.push_back(n ? plat::Variant::from_i4(*n) : plat::Variant::from_text(plat::utf8_to_utf16(w[i])));
          said += (i > 2 ? ", " : "") + (n ? w[i] : "\"" + w[i] + "\"");
        }
        plat::Variant result;
        if (SUCCEEDED(hr)) hr = plat::dispatch_call(object.get(), id, plat::DISPATCH_METHOD, args, &result);
        std::printf("%s(%s): %s%s\n", w[1].c_str(), said.c_str(), hresult_text(hr).c_str(),
                    hr == S_OK ? shown(result).c_str() : "");
        ok = SUCCEEDED(hr);
      } else {
        std::fprintf(stderr, "control_host: cannot run \"%s\"\n", line.c_str());
        ok = false;
      }
      std::fflush(stdout);
      if (!ok) code = 1;
    }
  }
  if (qt) plat::qtui::ui_stop_qt();
  return code;
}
