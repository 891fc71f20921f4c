// The polygon records' serial forms: little-endian fields one after the other,
// whatever the host, so files and streams read back anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/kernel/vec.h"

// Appends each field to a growing byte array; the order of the calls is the layout, and ByteReader
// must be called in the same order.
class ByteWriter {
 public:
  void i16(int v) {
    // Only the low 16 bits are kept, low byte first: 0x1234 becomes 34 12, and -2 becomes FE FF.
    const auto u = static_cast<std::uint16_t>(v);
    bytes_.push_back(static_cast<std::uint8_t>(u));
    bytes_.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  void u8(int v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void f32(float v) {
    std::uint32_t u;
    // Copies the bit pattern, not the number, so the value comes back bit for bit.
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void f64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void point(const D_POINT& p) {
    f64(p.x);
    f64(p.y);
    f64(p.z);
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Walks through bytes it does not own and holds no end position: the caller keeps them alive and
// makes sure that enough remain for each read.
class ByteReader {
 public:
  explicit ByteReader(const std::uint8_t* p) : p_(p) {}
  int i16() {
    const auto u = static_cast<std::uint16_t>(p_[0] | p_[1] << 8);
    p_ += 2;
    // The cast restores the sign: FE FF gives -2, which u16 turns back into 65534.
    return static_cast<std::int16_t>(u);
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(i16()); }
  std::uint8_t u8() { return *p_++; }
  float f32() {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  double f64() {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  D_POINT point() {
    D_POINT q;
    // Separate statements fix the reading order x, y, z.
    q.x = f64();
    q.y = f64();
    q.z = f64();
    return q;
  }
  void skip(std::size_t n) { p_ += n; }
  // n bytes as they stand, for an array whose memory layout is its serial form.
  void raw(void* out, std::size_t n) {
    // With n = 0 neither pointer is touched, so out may be null.
    if (n) std::memcpy(out, p_, n);
    p_ += n;
  }

 private:
  const std::uint8_t* p_;
};
