// VBScript text to syntax tree. Every fault of the text is a compilation
// error (VbsError with compile set, its 0-based line); nesting past the
// parser's limit is error 28, before the C++ stack could run out.
#pragma once

#include <memory>
#include <string_view>

#include "engines/vbscript/vbs_ast.h"

namespace scripteng::vbs {

inline constexpr int kMaxNesting = 200;

// A whole text: declarations, procedures, classes and global code.
std::unique_ptr<Unit> parse_unit(std::string_view text);
// One expression (Eval); '=' compares.
ExprP parse_expression(std::string_view text);

}  // namespace scripteng::vbs
