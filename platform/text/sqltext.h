// Texts put into SQL statements.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// A text as a Jet string literal: between apostrophes, its own apostrophes doubled.
std::string jet_literal(std::string_view text);

}  // namespace plat
