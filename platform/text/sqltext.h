// Texts put into SQL statements.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// A text as a Jet string literal: between apostrophes, its own apostrophes doubled.
std::string jet_literal(std::string_view text);
// Whether a text may stand bare in a statement as a number: a decimal number
// with an optional sign, point and exponent, blanks around it allowed; no
// names (inf, nan), no hexadecimal, no comma.
bool sql_number(std::string_view text);

}  // namespace plat
