/*
 * Turns the raw inputs of a script call into what the host takes, and runs the call. An argument
 * text is split at commas and reversed into variants, a script file is read into a string, and a
 * function is called once its name is found in the host's own list. The outcome travels back as
 * flags plus a result variant that can then be moved to the caller.
 */
#include "conventions.h"

#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "scrimo/scrimo.h"

namespace scrimo {

std::vector<std::string> SplitText(std::string_view source, std::string_view separator) {
  std::vector<std::string> out;
  // Without this case the loop would never end: an empty separator is found at 0 each time and
  // removes nothing.
  if (separator.empty()) {
    if (!source.empty()) out.emplace_back(source);
    return out;
  }
  for (std::size_t at; (at = source.find(separator)) != std::string_view::npos;) {
    // A match at 0 means an empty piece, which is skipped: "a,,b," gives "a" and "b".
    if (at != 0) out.emplace_back(source.substr(0, at));
    source.remove_prefix(at + separator.size());
  }
  if (!source.empty()) out.emplace_back(source);
  return out;
}

std::optional<std::vector<plat::Variant>> ScriptArgumentList(std::string_view text) {
  const std::vector<std::string> pieces = SplitText(text, ",");
  if (pieces.size() > static_cast<std::size_t>(SCRIMO_MAX_ARGUMENTS)) return std::nullopt;
  std::vector<plat::Variant> args;
  args.reserve(pieces.size());
  // Walks backwards because COM takes arguments last first: "a,b,c" becomes c, b, a.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) args.push_back(plat::Variant::from_text(plat::cp1251_to_utf16(*it)));
  return args;
}

bool arguments_fit(const char* text) {
  return text == nullptr || SplitText(text, ",").size() <= static_cast<std::size_t>(SCRIMO_MAX_ARGUMENTS);
}

std::optional<std::string> read_script_file(const char* path) {
  if (path == nullptr) return std::nullopt;
  const std::string native = plat::path_to_native(plat::cp1251_to_utf8(path));
  if (native.empty()) return std::nullopt;
  plat::fault_point("scrimo.file.read");
  std::optional<std::string> bytes = plat::read_file(native);
  if (!bytes) return std::nullopt;
  // c_str() ends with a NUL of its own, so a file without one keeps its full length.
  bytes->resize(std::char_traits<char>::length(bytes->c_str()));  // up to the first NUL
  return bytes;
}

void hand_over(plat::Variant& value, plat::Variant* result) {
  if (result) *result = std::move(value);  // ours is emptied, not cleared
  value = plat::Variant();
}

void show_function_error() { show_box("Error Function!"); }

CallOutcome call_listed(CActiveScriptHost& host, const std::string& function, std::vector<plat::Variant>* args,
                        bool first_only, plat::Variant& result, bool error_box) {
  CallOutcome outcome;
  outcome.had_arguments = args != nullptr;
  std::vector<std::string> names;
  host.GetFunctionNames(names);
  for (const std::string& name : names) {
    // The comparison is exact, letter case included. Without first_only, each match is called with
    // the same result variant, and one failure is enough to set failed.
    if (name != function) continue;
    outcome.found = true;
    const HRESULT hr = args ? host.CallFunction(name.c_str(), args->data(), static_cast<int>(args->size()), &result)
                            : host.CallFunction(name.c_str(), nullptr, 0, &result);
    if (FAILED(hr)) {
      outcome.failed = true;
      if (error_box && args) show_function_error();
    }
    if (first_only) break;
  }
  return outcome;
}

}  // namespace scrimo
