// What every script-running export shares: the argument text cut into string
// arguments, script files read whole, the function looked up in the script's
// list, and the result handed over to the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "platform/types/variant.h"

namespace scrimo {

// The pieces between separators, in order, empty ones dropped, nothing trimmed.
std::vector<std::string> SplitText(std::string_view source, std::string_view separator);

// String arguments from an argument text, element 0 the last piece, as a call
// takes them. Nothing when the text has more pieces than the list holds.
std::optional<std::vector<plat::Variant>> ScriptArgumentList(std::string_view text);
// Whether an argument text (null or not) fits the list.
bool arguments_fit(const char* text);

// A script file read whole and taken up to its first NUL; nothing when it does not open.
std::optional<std::string> read_script_file(const char* path);

// The value into the caller's VARIANT (which then owns it), or cleared without one.
void hand_over(plat::Variant& value, plat::Variant* result);

// Calls the listed functions equal to `function` (all, or the first only);
// with_args: the argument list is used (even empty). Returns whether a name
// matched, and in *failed whether a call failed.
struct CallOutcome {
  bool found = false;
  bool failed = false;
  bool had_arguments = false;
};
CallOutcome call_listed(CActiveScriptHost& host, const std::string& function, std::vector<plat::Variant>* args,
                        bool first_only, plat::Variant& result, bool error_box);

// "Error Function!", after a failed call with arguments.
void show_function_error();

}  // namespace scrimo
