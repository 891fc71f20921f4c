// Little-endian numbers of the program's binary files through the buffered
// stream, whatever the host, one field at a time. Each answers 1, or 0 when
// the stream failed (it has reported why).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/files/bfs.h"

namespace sf {

// The value's bits as an unsigned number of its width, and back.
template <typename T>
inline std::uint64_t bits_of(T value) {
  if constexpr (std::is_integral_v<T>) {
    return static_cast<std::make_unsigned_t<T>>(value);
  } else {
    static_assert(sizeof(T) == 8);
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
  }
}
template <typename T>
inline T from_bits(std::uint64_t bits) {
  if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
  } else {
    T value;
    std::memcpy(&value, &bits, 8);
    return value;
  }
}

template <typename T>
inline int put_le(BFS* s, T value) {
  const std::uint64_t bits = bits_of(value);
  std::uint8_t bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bfs_write(s, sizeof(T), bytes);
}

template <typename T>
inline int get_le(BFS* s, T* value) {
  std::uint8_t bytes[sizeof(T)];
  if (!bfs_read_exact(s, sizeof(T), bytes)) return 0;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  *value = from_bits<T>(bits);
  return 1;
}

inline int put_u8(BFS* s, std::uint8_t v) { return bfs_write(s, 1, &v); }
inline int put_u16(BFS* s, std::uint16_t v) { return put_le(s, v); }
inline int put_i16(BFS* s, std::int16_t v) { return put_le(s, v); }
inline int put_u32(BFS* s, std::uint32_t v) { return put_le(s, v); }
inline int put_i32(BFS* s, std::int32_t v) { return put_le(s, v); }
inline int put_f64(BFS* s, double v) { return put_le(s, v); }

inline int get_u8(BFS* s, std::uint8_t* v) { return bfs_read_exact(s, 1, v); }
inline int get_u16(BFS* s, std::uint16_t* v) { return get_le(s, v); }
inline int get_i16(BFS* s, std::int16_t* v) { return get_le(s, v); }
inline int get_u32(BFS* s, std::uint32_t* v) { return get_le(s, v); }
inline int get_i32(BFS* s, std::int32_t* v) { return get_le(s, v); }
inline int get_f64(BFS* s, double* v) { return get_le(s, v); }

// The same numbers in a byte image at a position.
template <typename T>
inline void image_put(std::uint8_t* image, std::size_t pos, T value) {
  const std::uint64_t bits = bits_of(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) image[pos + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
template <typename T>
inline T image_get(const std::uint8_t* image, std::size_t pos) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(image[pos + i]) << (8 * i);
  return from_bits<T>(bits);
}

}  // namespace sf
