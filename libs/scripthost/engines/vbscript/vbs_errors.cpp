/*
 * Turns error numbers into texts and status codes, and builds the VbsError objects that carry
 * them. Run-time and compilation errors share one table and differ in their source, the compile
 * flag and whether a position is known at once. The raise functions and compile_error throw, while
 * interrupt_error and dispatch_error return the error, so that the caller can throw it, report it
 * or copy it into an exception record.
 */
#include "engines/vbscript/vbs_errors.h"

#include "platform/com/varops.h"

namespace scripteng::vbs {
namespace {

struct Known {
  std::int32_t number;
  const char* text;
};

// Searched from the top with the first match winning, so the order is free as long as each number
// appears once. Rows with a bare number have no constant in the header's enum.
constexpr Known kTexts[] = {
    {kInvalidCall, "Invalid procedure call or argument"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kSubscript, "Subscript out of range"},
    {kFixedArray, "This array is fixed or temporarily locked"},
    {kDivByZero, "Division by zero"},
    {kTypeMismatch, "Type mismatch"},
    {kUserInterrupt, "User interrupt occurred"},
    {kOutOfString, "Out of string space"},
    {kOutOfStack, "Out of stack space"},
    {kNotDefined, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {kObjectNotSet, "Object variable not set"},
    {kForNotInit, "For loop not initialized"},
    {kInvalidNull, "Invalid use of Null"},
    {kObjectRequired, "Object required"},
    {kCantCreate, "ActiveX component can't create object"},
    {430, "Class doesn't support Automation"},
    {432, "File name or class name not found during Automation operation"},
    {kNoMember, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {446, "Object doesn't support named arguments"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {kArgCount, "Wrong number of arguments or invalid property assignment"},
    {kNotCollection, "Object not a collection"},
    {kUnsupportedType, "Variable uses an Automation type not supported in VBScript"},
    {kUndefined, "Variable is undefined"},
    {kIllegalAssign, "Illegal assignment"},
    {502, "Object not safe for scripting"},
    {505, "Invalid or unqualified reference"},
    {kClassNotDefined, "Class not defined"},
    {507, "An exception occurred"},
    {kUnknownRuntime, "Unknown runtime error"},
    {1001, "Out of memory"},
    {kSyntax, "Syntax error"},
    {1003, "Expected ':'"},
    {kExpectedLParen, "Expected '('"},
    {kExpectedRParen, "Expected ')'"},
    {1007, "Expected ']'"},
    {kExpectedIdent, "Expected identifier"},
    {kExpectedEquals, "Expected '='"},
    {kExpectedIf, "Expected 'If'"},
    {kExpectedTo, "Expected 'To'"},
    {kExpectedEnd, "Expected 'End'"},
    {kExpectedFunction, "Expected 'Function'"},
    {kExpectedSub, "Expected 'Sub'"},
    {kExpectedThen, "Expected 'Then'"},
    {kExpectedWend, "Expected 'Wend'"},
    {kExpectedLoop, "Expected 'Loop'"},
    {kExpectedNext, "Expected 'Next'"},
    {kExpectedCase, "Expected 'Case'"},
    {kExpectedSelect, "Expected 'Select'"},
    {kExpectedExpression, "Expected expression"},
    {kExpectedStatement, "Expected statement"},
    {kExpectedEndOfStatement, "Expected end of statement"},
    {kExpectedInteger, "Expected integer constant"},
    {kExpectedWhileUntil, "Expected 'While' or 'Until'"},
    {1028, "Expected 'While', 'Until' or end of statement"},
    {kExpectedWith, "Expected 'With'"},
    {1030, "Identifier too long"},
    {kInvalidNumber, "Invalid number"},
    {kInvalidChar, "Invalid character"},
    {kUnterminatedString, "Unterminated string constant"},
    {1034, "Unterminated comment"},
    {kInvalidMe, "Invalid use of 'Me' keyword"},
    {1038, "'loop' without 'do'"},
    {kInvalidExit, "Invalid 'exit' statement"},
    {kInvalidForVar, "Invalid 'for' loop control variable"},
    {kRedefined, "Name redefined"},
    {1042, "Must be first statement on the line"},
    {1043, "Cannot assign to non-ByVal argument"},
    {kParenSub, "Cannot use parentheses when calling a Sub"},
    {kExpectedLiteral, "Expected literal constant"},
    {kExpectedIn, "Expected 'In'"},
    {kExpectedClass, "Expected 'Class'"},
    {kInsideClass, "Must be defined inside a Class"},
    {kExpectedLetSetGet, "Expected Let or Set or Get in property declaration"},
    {kExpectedProperty, "Expected 'Property'"},
    {kPropertyArgs, "Property procedures of one name must take matching arguments"},
    {kMultipleDefault, "Cannot have multiple default property/method in a Class"},
    {kInitArgs, "Class initialize or terminate do not have arguments"},
    {kPropertyNeedsArg, "Property set or let must have at least one argument"},
    {kUnexpectedNext, "Unexpected 'Next'"},
    {kDefaultOnlyGet, "'Default' can be specified only on 'Property Get'"},
    {kDefaultPublic, "'Default' may only be used together with 'Public'"},
};

}  // namespace

std::string error_text(std::int32_t number) {
  for (const Known& k : kTexts)
    if (k.number == number) return k.text;
  // The same words as for kUnknownRuntime, so the text alone does not tell the two apart.
  return "Unknown runtime error";
}

HRESULT error_scode(std::int32_t number) {
  // 13 becomes 0x800A000D and 32811 becomes 0x800A802B. The sum is unsigned because it does not
  // fit a signed 32-bit integer. Zero, negative numbers and those above 0xFFFF are taken as status
  // codes already and pass unchanged.
  if (number > 0 && number <= 0xFFFF) return static_cast<HRESULT>(0x800A0000u + static_cast<std::uint32_t>(number));
  return static_cast<HRESULT>(number);
}

std::int32_t error_number(HRESULT scode) {
  const auto u = static_cast<std::uint32_t>(scode);
  // 0x800A01B6 gives 438. A code with another upper half stays whole and comes out as a signed
  // number: 0x80004005 is -2147467259, which error_scode() turns back into the same code.
  if ((u & 0xFFFF0000u) == 0x800A0000u) return static_cast<std::int32_t>(u & 0xFFFF);
  return static_cast<std::int32_t>(scode);
}

// Leaves the line at -1, since the code that raises does not know the statement; the debugger then
// falls back to the frame's line.
void raise(std::int32_t number) {
  VbsError e;
  e.number = number;
  e.description = error_text(number);
  e.source = kRuntimeSource;
  throw e;
}

void raise_named(std::int32_t number, const std::string& name) {
  VbsError e;
  e.number = number;
  // With 500 and total the text is "Variable is undefined: 'total'". The name must be in
  // Windows-1251 like the rest of the description, which is converted from that code page on its
  // way out.
  e.description = error_text(number) + ": '" + name + "'";
  e.source = kRuntimeSource;
  throw e;
}

void raise_hr(HRESULT hr) {
  // No case needs a break, because raise() does not return. Codes without a case all become error
  // 5 and the original code is lost, unlike in dispatch_error(), which keeps it.
  switch (hr) {
    case DISP_E_TYPEMISMATCH: raise(kTypeMismatch);
    case DISP_E_OVERFLOW: raise(kOverflow);
    case plat::DISP_E_DIVBYZERO: raise(kDivByZero);
    case E_OUTOFMEMORY: raise(kOutOfMemory);
    case DISP_E_BADINDEX: raise(kSubscript);
    default: raise(kInvalidCall);
  }
}

// Returned rather than thrown: the engine calls this where it has already caught the VbsInterrupt,
// to report the break or hand it to an outside caller. The line comes from the interrupt, as the
// frames are unwound by then.
VbsError interrupt_error(int line) {
  VbsError e;
  e.number = kUserInterrupt;
  e.description = error_text(kUserInterrupt);
  e.source = kRuntimeSource;
  e.line = line;
  return e;
}

VbsError dispatch_error(HRESULT hr) {
  std::int32_t number = kInvalidCall;
  // Failures with a VBScript counterpart take its number and text: an unknown name becomes 438,
  // and a missing argument 449 under either of its two codes.
  switch (hr) {
    case DISP_E_MEMBERNOTFOUND: case DISP_E_UNKNOWNNAME: number = kNoMember; break;
    case DISP_E_BADPARAMCOUNT: number = kArgCount; break;
    case DISP_E_PARAMNOTFOUND: case DISP_E_PARAMNOTOPTIONAL: number = 449; break;
    case DISP_E_NONAMEDARGS: number = 446; break;
    case DISP_E_TYPEMISMATCH: number = kTypeMismatch; break;
    case DISP_E_OVERFLOW: number = kOverflow; break;
    case DISP_E_BADINDEX: number = kSubscript; break;
    case E_OUTOFMEMORY: number = kOutOfMemory; break;
    default: {
      VbsError e;
      // The status code itself becomes the error number, so a script can still tell such failures
      // apart by number although they share one general text. error_scode() gives the code back
      // unchanged, because as a signed value a failure code is negative.
      e.number = static_cast<std::int32_t>(hr);
      e.description = error_text(440);
      e.source = kRuntimeSource;
      return e;
    }
  }
  VbsError e;
  e.number = number;
  e.description = error_text(number);
  e.source = kRuntimeSource;
  return e;
}

void compile_error(std::int32_t number, int line, int column) {
  VbsError e;
  e.number = number;
  e.description = error_text(number);
  e.source = kCompileSource;
  e.compile = true;
  // Unlike at run time, the position is known here and goes with the error. For texts run by
  // Execute or Eval the engine later sets the line to -1, since a line inside such a text means
  // nothing in the script's source.
  e.line = line;
  e.column = column;
  throw e;
}

}  // namespace scripteng::vbs
