// The body writer's own parts: little-endian fields onto the buffered
// stream, and the marks and new numbers that live while one body is written.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/bfs.h"
#include "geom/kernel/mat4.h"
#include "scene/file/scene_file_state.h"

// Fields one after the other; after the first failed write every further
// one is skipped and ok() stays false.
class SceneOut {
 public:
  explicit SceneOut(BFS* stream) : s_(stream) {}
  bool ok() const { return ok_; }
  BFS* stream() const { return s_; }
  SceneOut& bytes(std::uint32_t count, const void* data) {
    if (ok_ && count) ok_ = bfs_put(s_, count, data) != 0;
    return *this;
  }
  SceneOut& u8(std::uint32_t v) {
    const std::uint8_t b = static_cast<std::uint8_t>(v);
    return bytes(1, &b);
  }
  SceneOut& u16(std::uint32_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    return bytes(2, b);
  }
  SceneOut& u32(std::uint32_t v) {
    std::uint8_t b[4];
    put32(b, v);
    return bytes(4, b);
  }
  SceneOut& f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
  SceneOut& f64(double v) {
    std::uint8_t b[8];
    put64(b, v);
    return bytes(8, b);
  }
  // Doubles of a record, one by one; on a little-endian machine their
  // memory is already the bytes the file holds.
  SceneOut& f64s(const double* v, int count) {
    if constexpr (std::endian::native == std::endian::little)
      return count > 0 ? bytes(8u * static_cast<std::uint32_t>(count), v) : *this;
    std::uint8_t b[8 * 16];
    while (count > 0 && ok_) {
      const int n = count < 16 ? count : 16;
      for (int i = 0; i < n; ++i) put64(b + 8 * i, v[i]);
      bytes(8u * n, b);
      v += n;
      count -= n;
    }
    return *this;
  }
  SceneOut& matrix(const MAT4& m) { return f64s(m.m, 16); }
  SceneOut& point(const D_POINT& p) {
    const double v[3] = {p.x, p.y, p.z};
    return f64s(v, 3);
  }
  SceneOut& box(const D_POINT b[2]) {
    const double v[6] = {b[0].x, b[0].y, b[0].z, b[1].x, b[1].y, b[1].z};
    return f64s(v, 6);
  }
  SceneOut& zeros(std::uint32_t count) {
    static const std::uint8_t z[64] = {};
    while (count > 0 && ok_) {
      const std::uint32_t n = count < sizeof z ? count : sizeof z;
      bytes(n, z);
      count -= n;
    }
    return *this;
  }
  // The stream's counted string: length + 1 in a byte, the text, a NUL.
  SceneOut& counted(const char* text) {
    if (ok_) ok_ = bfs_write_string(s_, text) != 0;
    return *this;
  }
  std::uint32_t tell() const { return bfs_tell(s_); }
  // Writes v at an earlier position and comes back to the end.
  SceneOut& patch32(std::uint32_t at, std::uint32_t v) {
    if (ok_) ok_ = bfs_seek(s_, at) != 0;
    u32(v);
    if (ok_) ok_ = bfs_seek(s_, -1) != 0;
    return *this;
  }
  SceneOut& fail() {
    ok_ = false;
    return *this;
  }

 private:
  static void put32(std::uint8_t* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  static void put64(std::uint8_t* b, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  BFS* s_;
  bool ok_ = true;
};

// Small fields gathered in a buffer and written at once: the fixed parts
// of every object record go in one write, and so do runs of array items.
template <int N>
class ScenePack {
 public:
  ScenePack& u8(std::uint32_t v) {
    assert(n_ < N);
    b_[n_++] = static_cast<std::uint8_t>(v);
    return *this;
  }
  // On a little-endian machine a field's memory is already its bytes in the file.
  ScenePack& u16(std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      const auto w = static_cast<std::uint16_t>(v);
      return bytes(&w, 2);
    }
    return u8(v).u8(v >> 8);
  }
  ScenePack& bytes(const void* data, int count) {
    assert(n_ + count <= N);
    std::memcpy(b_ + n_, data, static_cast<std::size_t>(count));
    n_ += count;
    return *this;
  }
  ScenePack& u32(std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) return bytes(&v, 4);
    return u16(v & 0xFFFF).u16(v >> 16);
  }
  ScenePack& f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
  ScenePack& f64(double v) {
    if constexpr (std::endian::native == std::endian::little) return bytes(&v, 8);
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return u32(static_cast<std::uint32_t>(u)).u32(static_cast<std::uint32_t>(u >> 32));
  }
  void to(SceneOut& out) const { out.bytes(static_cast<std::uint32_t>(n_), b_); }

 private:
  std::uint8_t b_[N];
  int n_ = 0;
};

// The items of an array, a run of them to a write: put(pack, i) adds the
// fields of item i, ItemSize bytes, to the pack.
template <int ItemSize, typename Put>
void scene_put_runs(SceneOut& out, std::uint32_t count, Put put) {
  constexpr std::uint32_t kRun = 32;
  for (std::uint32_t i = 0; i < count && out.ok(); i += kRun) {
    ScenePack<ItemSize * kRun> run;
    for (std::uint32_t j = i; j < count && j < i + kRun; ++j) put(run, j);
    run.to(out);
  }
}

// The marks of the body being written are scene_file_state.scene_marks
// (scene_file_state.h).
void scene_marks_free();

// Whether a block definition is never written (hidden or free, or brought in
// by an external file).
bool scene_block_never_written(std::int32_t index);
