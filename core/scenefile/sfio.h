// Little-endian fields of the scene file's sections, through the buffered
// stream: each writer answers bfs_write's result, each reader 1 or 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/files/bfs.h"

inline int sf_write_u8(BFS* s, std::uint8_t v) { return bfs_write(s, 1, &v); }
inline int sf_write_u16(BFS* s, std::uint16_t v) {
  // Shifts pick the bytes by value, so the file is the same whatever the machine's byte order:
  // 0x1234 goes out as 34 12.
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  return bfs_write(s, 2, b);
}
inline int sf_write_u32(BFS* s, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return bfs_write(s, 4, b);
}
inline int sf_write_f64(BFS* s, double v) {
  std::uint64_t bits = 0;
  // Copying the bits keeps the double exact and avoids an aliasing cast; the integer can then be
  // shifted like the others.
  std::memcpy(&bits, &v, sizeof bits);
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bfs_write(s, 8, b);
}

inline int sf_read_u8(BFS* s, std::uint8_t* v) { return bfs_read_exact(s, 1, v); }
inline int sf_read_u16(BFS* s, std::uint16_t* v) {
  std::uint8_t b[2];
  // On a short read the function leaves before the assignment, so the caller's value keeps what it
  // had.
  if (!bfs_read_exact(s, 2, b)) return 0;
  *v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return 1;
}
inline int sf_read_u32(BFS* s, std::uint32_t* v) {
  std::uint8_t b[4];
  if (!bfs_read_exact(s, 4, b)) return 0;
  *v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
       (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return 1;
}
inline int sf_read_f64(BFS* s, double* v) {
  std::uint8_t b[8];
  if (!bfs_read_exact(s, 8, b)) return 0;
  std::uint64_t bits = 0;
  // Starts from the last byte, the most significant one, and shifts it up as the others join: the
  // reverse of the order sf_write_f64 stores.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  std::memcpy(v, &bits, sizeof bits);
  return 1;
}
