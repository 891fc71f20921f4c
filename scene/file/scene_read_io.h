// The body readers' own parts: little-endian fields from the buffered stream,
// bounded by the end of the record being read as well as by the stream's end.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/files/bfs.h"
#include "geom/kernel/mat4.h"
#include "scene/file/scene_read.h"

// Narrows the reader's record limit to `end` for the guard's lifetime (never
// widens it) and restores the outer limit after; a read that would pass it
// reports the part as damaged.
class SceneReadBound {
 public:
  explicit SceneReadBound(std::uint64_t end, int part = SCENE_PART_OBJECT)
      : outer_(scene_file_state.scene_reader.limit), outer_part_(scene_file_state.scene_reader.limit_part) {
    if (outer_ == 0 || end < outer_) {
      scene_file_state.scene_reader.limit = end;
      scene_file_state.scene_reader.limit_part = part;
    }
  }
  ~SceneReadBound() {
    scene_file_state.scene_reader.limit = outer_;
    scene_file_state.scene_reader.limit_part = outer_part_;
  }
  SceneReadBound(const SceneReadBound&) = delete;
  SceneReadBound& operator=(const SceneReadBound&) = delete;

 private:
  std::uint64_t outer_;
  int outer_part_;
};

// Fields one after the other; after the first failed read every further one
// gives 0 and ok() stays false.
class SceneIn {
 public:
  explicit SceneIn(BFS* stream) : s_(stream) {}
  bool ok() const { return ok_; }
  BFS* stream() const { return s_; }
  // Whether count items of size bytes are there to be read, inside the
  // current record; a failure (reported) when not.
  bool room(std::uint64_t count, std::uint64_t size = 1) {
    if (ok_ && !scene_read_room(s_, count, size)) ok_ = false;
    return ok_;
  }
  SceneIn& bytes(std::uint64_t count, void* target) {
    // Most fields lie in the stream's window and inside their record: taken
    // from there at once (every field of 100,000 objects passes here).
    BFS* s = s_;
    if (ok_ && !s->skip && s->pos <= s->valid && count <= s->valid - s->pos &&
        (scene_file_state.scene_reader.limit == 0 ||
         s->buf_offset + s->pos + count <= scene_file_state.scene_reader.limit)) {
      if (target) std::memcpy(target, s->buffer + s->pos, static_cast<std::size_t>(count));
      s->pos += static_cast<std::uint32_t>(count);
      return *this;
    }
    if (count && room(count)) ok_ = bfs_read_exact(s_, static_cast<std::uint32_t>(count), target) != 0;
    if (!ok_ && target && count) std::memset(target, 0, static_cast<std::size_t>(count));
    return *this;
  }
  SceneIn& skip(std::uint64_t count) { return bytes(count, nullptr); }
  std::uint8_t u8() {
    std::uint8_t b[1];
    bytes(1, b);
    return b[0];
  }
  std::uint16_t u16() {
    std::uint8_t b[2];
    bytes(2, b);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t u32() {
    std::uint8_t b[4];
    bytes(4, b);
    return get32(b);
  }
  float f32() {
    const std::uint32_t u = u32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  double f64() {
    std::uint8_t b[8];
    bytes(8, b);
    return get64(b);
  }
  SceneIn& f64s(double* v, int count) {
    std::uint8_t b[8 * 16];
    while (count > 0) {
      const int n = count < 16 ? count : 16;
      bytes(8u * n, b);
      for (int i = 0; i < n; ++i) v[i] = get64(b + 8 * i);
      v += n;
      count -= n;
    }
    return *this;
  }
  SceneIn& matrix(MAT4* m) { return f64s(m->m, 16); }
  SceneIn& point(D_POINT* p) {
    double v[3];
    f64s(v, 3);
    *p = D_POINT{v[0], v[1], v[2]};
    return *this;
  }
  SceneIn& box(D_POINT b[2]) { return point(&b[0]).point(&b[1]); }
  SceneIn& fail() {
    ok_ = false;
    return *this;
  }

  static std::uint32_t get32(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  static double get64(const std::uint8_t* b) {
    const std::uint64_t u = get32(b) | static_cast<std::uint64_t>(get32(b + 4)) << 32;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }

 private:
  BFS* s_;
  bool ok_ = true;
};
