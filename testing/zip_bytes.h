// Damaging ZIP archives for tests: the bytes of an archive whose first member's
// headers, local and central, state another size than it has. The stored
// bytes and the CRC stay as they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ordel_test {

inline std::string with_stated_size(std::string zip, std::uint32_t size) {
  // The uncompressed size lies 22 bytes into a local header, 24 into a central one.
  for (const auto& [signature, at] : {std::pair<std::string_view, std::size_t>{"PK\x03\x04", 22},
                                      std::pair<std::string_view, std::size_t>{"PK\x01\x02", 24}}) {
    const std::size_t header = zip.find(signature);
    if (header == std::string::npos || header + at + 4 > zip.size()) return {};
    for (std::size_t i = 0; i < 4; ++i) zip[header + at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  return zip;
}

}  // namespace ordel_test
