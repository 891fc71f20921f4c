// Reading the description blobs that furniture elements carry: a u16 length L
// and L bytes. Every reader goes through BlobReadField, so none passes L.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/files/bfs_le.h"

// Copies n bytes from the cursor and advances cursor and counter by n; 0,
// copying nothing, when counter + n would pass length.
int BlobReadField(void* destination, std::int32_t n, const std::uint8_t** cursor, std::int32_t* counter,
                  std::int32_t length);

// A reader over one blob, field by field, little-endian.
class BlobReader {
 public:
  // The cursor starts behind the blob's length field; null gives an empty reader.
  explicit BlobReader(const std::uint8_t* blob)
      : cursor_(blob ? blob + 2 : nullptr), length_(blob ? blob[0] | blob[1] << 8 : 0) {}
  std::int32_t length() const { return length_; }
  std::int32_t left() const { return length_ - counter_; }
  bool bytes(void* out, std::int32_t n) { return BlobReadField(out, n, &cursor_, &counter_, length_) != 0; }
  bool skip(std::int32_t n) {
    if (n < 0 || n > left()) return false;
    cursor_ += n;
    counter_ += n;
    return true;
  }
  template <typename T>
  bool get(T* out) {
    std::uint8_t b[sizeof(T)];
    if (!bytes(b, sizeof(T))) return false;
    *out = sf::image_get<T>(b, 0);
    return true;
  }

 private:
  const std::uint8_t* cursor_;
  std::int32_t counter_ = 0;
  std::int32_t length_;
};

// Builds a blob: the length field is written by finish().
class BlobWriter {
 public:
  template <typename T>
  void put(T value) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    sf::image_put(reinterpret_cast<std::uint8_t*>(bytes_.data()), at, value);
  }
  void bytes(const void* data, std::size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  void zeros(std::size_t n) { bytes_.append(n, '\0'); }
  std::size_t size() const { return bytes_.size(); }
  // A new block (VMalloc) with the length in front; null when the contents
  // do not fit a u16 length.
  std::uint8_t* finish() const;

 private:
  std::string bytes_;
};

// The tag of the object's blob (its first u16), -1 without a blob or tag.
int blob_tag(const std::uint8_t* blob);
// Replaces the object's blob by a new one (the old one is freed).
struct ENT_HEADER;
void blob_replace(ENT_HEADER* object, std::uint8_t* blob);
