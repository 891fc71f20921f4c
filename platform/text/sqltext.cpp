/*
 * Prepares values for SQL statements: one function quotes a text, the other tells whether a text
 * can go in unquoted as a number.
 */
#include "platform/text/sqltext.h"

#include <charconv>

namespace plat {

std::string jet_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool sql_number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts a leading minus but no plus, so "+5" is tested as "5".
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return false;
  double v = 0;
  const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  return ec == std::errc() && at == text.data() + text.size();
}

}  // namespace plat
