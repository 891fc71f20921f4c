// JScript's error numbers and English texts for what Duktape reports: one
// table, used for the errors the site is told of and for the number and
// description that caught errors carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types/wintypes.h"

namespace scripteng::js {

struct JsErrorText {
  std::uint16_t number;
  std::string description;  // UTF-8
};

inline constexpr std::uint16_t kErrOutOfMemory = 7;
inline constexpr std::uint16_t kErrInterrupted = 18;
inline constexpr std::uint16_t kErrOutOfStack = 28;
inline constexpr std::uint16_t kErrCantCreateObject = 429;
inline constexpr std::uint16_t kErrNoSuchMember = 438;
inline constexpr std::uint16_t kErrWrongArguments = 450;
inline constexpr std::uint16_t kErrSyntax = 1002;
inline constexpr std::uint16_t kErrFunctionExpected = 5002;
inline constexpr std::uint16_t kErrObjectExpected = 5007;
inline constexpr std::uint16_t kErrUndefined = 5009;
inline constexpr std::uint16_t kErrNotCaught = 5022;

inline constexpr const char* kCompileSource = "JScript compilation error";
inline constexpr const char* kRuntimeSource = "JScript runtime error";

constexpr HRESULT jscript_scode(std::uint16_t number) {
  return static_cast<HRESULT>(0x800A0000u + number);
}

// The text of a number this table knows; empty for others.
std::string jscript_error_text(std::uint16_t number);

// A run-time error by Duktape's error name and message.
JsErrorText runtime_error_of(std::string_view name, std::string_view message);
// A syntax error by Duktape's message and the text being compiled (UTF-8):
// a bracket left open gives JScript's "Expected …" form.
JsErrorText syntax_error_of(std::string_view message, std::string_view source);
// What a failed dispatch call raises in the script when the object gave no
// exception record of its own.
JsErrorText dispatch_error_of(HRESULT hr);

}  // namespace scripteng::js
