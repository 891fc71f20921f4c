#include "platform/text/sqltext.h"

namespace plat {

std::string jet_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace plat
