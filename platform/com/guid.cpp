/*
 * Converts a GUID to its 38-character text and back. Both directions walk the text from left to
 * right, two hex digits a byte, with the most significant byte of each number first.
 */
#include "platform/com/guid.h"

#include <string>

namespace plat {

// By hand rather than by snprintf: catalogue reads write one for each identifier.
std::string guid_text(const GUID& g) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Filled with dashes beforehand, so stepping over a position with ++at leaves the separator in
  // place.
  std::string out(38, '-');
  std::size_t at = 1;
  const auto put = [&](unsigned long value, int digits) {
    // Takes the highest digit first: 0x1A in two digits shifts by 4 for '1', then by 0 for 'A'.
    for (int k = digits - 1; k >= 0; --k) out[at++] = kHex[(value >> (4 * k)) & 0xF];
  };
  out[0] = '{';
  put(g.Data1, 8);
  ++at;
  put(g.Data2, 4);
  ++at;
  put(g.Data3, 4);
  ++at;
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  ++at;
  for (int k = 2; k < 8; ++k) put(g.Data4[k], 2);
  out[at] = '}';
  return out;
}

std::optional<GUID> guid_from_text(std::string_view text) {
  // Positions of the hex digit pairs after the opening brace, and where dashes stand.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  const std::string_view body = text.substr(1, 36);
  std::uint8_t bytes[16];
  int n = 0;
  for (std::size_t i = 0; i < body.size();) {
    // The groups between these offsets are 8, 4, 4, 4 and 12 digits, all even, so a pair never
    // runs into a dash and exactly 16 bytes are filled.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (body[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int v = 0;
    for (int k = 0; k < 2; ++k, ++i) {
      const char c = body[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      v = v * 16 + d;
    }
    bytes[n++] = static_cast<std::uint8_t>(v);
  }
  GUID g{};
  g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

}  // namespace plat
