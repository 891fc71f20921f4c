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

// A date literal's text (between the #), month first; false when it is no date.
bool parse_date_literal(std::string_view text, double& date);
// Days since 30.12.1899 of a civil date, and the reverse.
double days_from_civil(int y, int m, int d);
void civil_from_serial(double date, int& y, int& m, int& d);

}  // namespace scripteng::vbs
