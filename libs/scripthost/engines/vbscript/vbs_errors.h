// VBScript's error numbers and English texts, one table for run-time and
// compilation errors, and the exceptions that carry them inside the engine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types/wintypes.h"

namespace scripteng::vbs {

enum : int {
  kInvalidCall = 5, kOverflow = 6, kOutOfMemory = 7, kSubscript = 9, kFixedArray = 10, kDivByZero = 11,
  kTypeMismatch = 13, kUserInterrupt = 18, kOutOfString = 14, kOutOfStack = 28, kNotDefined = 35, kObjectNotSet = 91,
  kForNotInit = 92, kInvalidNull = 94, kObjectRequired = 424, kCantCreate = 429, kNoMember = 438,
  kArgCount = 450, kNotCollection = 451, kUnsupportedType = 458, kUndefined = 500, kIllegalAssign = 501,
  kClassNotDefined = 506, kUnknownRuntime = 32811,
  kSyntax = 1002, kExpectedLParen = 1005, kExpectedRParen = 1006, kExpectedIdent = 1010,
  kExpectedEquals = 1011, kExpectedIf = 1012, kExpectedTo = 1013, kExpectedEnd = 1014,
  kExpectedFunction = 1015, kExpectedSub = 1016, kExpectedThen = 1017, kExpectedWend = 1018,
  kExpectedLoop = 1019, kExpectedNext = 1020, kExpectedCase = 1021, kExpectedSelect = 1022,
  kExpectedExpression = 1023, kExpectedStatement = 1024, kExpectedEndOfStatement = 1025,
  kExpectedInteger = 1026, kExpectedWhileUntil = 1027, kExpectedWith = 1029, kInvalidNumber = 1031,
  kInvalidChar = 1032, kUnterminatedString = 1033, kInvalidMe = 1037, kInvalidExit = 1039,
  kInvalidForVar = 1040, kRedefined = 1041, kParenSub = 1044, kExpectedLiteral = 1045, kExpectedIn = 1046,
  kExpectedClass = 1047, kInsideClass = 1048, kExpectedLetSetGet = 1049, kExpectedProperty = 1050,
  kPropertyArgs = 1051, kMultipleDefault = 1052, kInitArgs = 1053, kPropertyNeedsArg = 1054,
  kUnexpectedNext = 1055, kDefaultOnlyGet = 1056, kDefaultPublic = 1057,
};

inline constexpr const char* kRuntimeSource = "VBScript runtime error";
inline constexpr const char* kCompileSource = "VBScript compilation error";

// The English text of a number; "Unknown runtime error" for numbers VBScript does not know.
std::string error_text(std::int32_t number);
// The status code of an error number: 0x800A0000 + n for VBScript's own.
HRESULT error_scode(std::int32_t number);
// The error number that a status code stands for (the reverse).
std::int32_t error_number(HRESULT scode);

// A script error on its way to a handler (or the site).
struct VbsError {
  std::int32_t number = 0;
  std::string description;  // Windows-1251
  std::string source;
  bool compile = false;
  int line = -1;
  int column = 0;
  bool stopped = false;     // the debugger has stopped on it
};

// The debugger's abort: no On Error handler takes it.
struct VbsAbort {};
// The user's break (error 18 once it reaches the site): no On Error handler
// takes it either. `line`: the statement it stopped.
struct VbsInterrupt {
  int line = -1;
};
// The error a run that the user's break ended reports.
VbsError interrupt_error(int line);

[[noreturn]] void raise(std::int32_t number);
// "Type mismatch: 'name'"-style texts.
[[noreturn]] void raise_named(std::int32_t number, const std::string& name);
[[noreturn]] void raise_hr(HRESULT hr);  // a Var* operation's failure
// What a failed dispatch call stands for when the callee gave no exception record.
VbsError dispatch_error(HRESULT hr);
[[noreturn]] void compile_error(std::int32_t number, int line, int column);

}  // namespace scripteng::vbs
