// What the look file's writer and reader share: little-endian bytes built
// field by field, and the number attributes the entries carry.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

namespace look_bytes {

// A byte string: fixed fields set at their offsets, or data appended.
struct Bytes {
  std::string b;
  Bytes() = default;
  explicit Bytes(std::size_t zeros) : b(zeros, '\0') {}

  template <typename T>
  void set(std::size_t at, T v) {
    std::uint8_t raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    // Written low byte first whatever the host.
    if constexpr (std::endian::native == std::endian::big)
      for (std::size_t i = 0; i < sizeof v / 2; ++i) std::swap(raw[i], raw[sizeof v - 1 - i]);
    std::memcpy(b.data() + at, raw, sizeof v);
  }
  void set_i32(std::size_t at, std::int32_t v) { set(at, v); }
  void set_u32(std::size_t at, std::uint32_t v) { set(at, v); }
  void set_f32(std::size_t at, float v) { set(at, v); }
  void set_f64(std::size_t at, double v) { set(at, v); }
  void set_point(std::size_t at, const D_POINT& p) {
    set(at, p.x), set(at + 8, p.y), set(at + 16, p.z);
  }
  void set_matrix(std::size_t at, const MAT4& m) {
    for (int i = 0; i < 16; ++i) set(at + 8 * static_cast<std::size_t>(i), m[i]);
  }

  template <typename T>
  void add(T v) {
    b.append(sizeof v, '\0');
    set(b.size() - sizeof v, v);
  }
  void u8(std::uint8_t v) { b.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) { add(v); }
  void i32(std::int32_t v) { add(v); }
  void f64(double v) { add(v); }
  void point(const D_POINT& p) { add(p.x), add(p.y), add(p.z); }
  void append(const Bytes& other) { b += other.b; }
};

// A little-endian value at an offset of a record read whole.
template <typename T>
T get(const std::uint8_t* record, std::size_t at) {
  std::uint8_t raw[sizeof(T)];
  std::memcpy(raw, record + at, sizeof raw);
  if constexpr (std::endian::native == std::endian::big)
    for (std::size_t i = 0; i < sizeof raw / 2; ++i) std::swap(raw[i], raw[sizeof raw - 1 - i]);
  T v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

}  // namespace look_bytes

// The definitions of the attributes the look file carries (0 when missing).
struct LOOK_ATTRS {
  std::int32_t look_number, material, scale_u, scale_v, shift_u, shift_v, angle, smooth, mult, uv_type, mix, lamps;
};
LOOK_ATTRS look_attrs();
// The object's number (or yes/no as 1 and 0) of the definition; 0 when it has none.
int look_attr_number(std::int32_t definition, const ENT_HEADER* object, double* value);
// 0 when the definition is missing or the value cannot be stored.
int look_attr_set_number(std::int32_t definition, ENT_HEADER* object, double value);
// A number truncated to 32 bits (0 when not finite or out of range).
std::int32_t look_truncate(double v);
