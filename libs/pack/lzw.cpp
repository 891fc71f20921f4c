// The block codec: LZW with 16-bit codes.
#include "libs/pack/lzw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/libraries/boundary.h"

namespace squeza {
namespace {

constexpr unsigned kCodeWidth = 16;
constexpr std::uint32_t kCodeLimit = 1u << kCodeWidth;  // the dictionary restarts here
constexpr std::uint32_t kFirstCode = 256;
constexpr std::uint32_t kTableEntries = kCodeLimit - kFirstCode;
constexpr std::size_t kHeaderSize = 5;
constexpr std::size_t kCodeBytes = kCodeWidth / 8;  // codes stay byte-aligned at this width

// The encoder's dictionary: the string "prefix code followed by one byte" maps
// to its code. Hashed on (prefix, byte), so no string is ever compared or copied.
class Dictionary {
 public:
  Dictionary() : keys_(kSlots, kEmpty), codes_(kSlots) {}

  // The code of prefix + byte, or -1.
  std::int32_t find(std::uint32_t prefix, unsigned char byte) const {
    const std::uint32_t key = prefix << 8 | byte;
    for (std::size_t slot = hash(key);; slot = (slot + 1) & (kSlots - 1)) {
      if (keys_[slot] == kEmpty) return -1;
      if (keys_[slot] == key) return codes_[slot];
    }
  }
  void insert(std::uint32_t prefix, unsigned char byte, std::uint32_t code) {
    const std::uint32_t key = prefix << 8 | byte;
    std::size_t slot = hash(key);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
    keys_[slot] = key;
    codes_[slot] = static_cast<std::uint16_t>(code);
  }
  void clear() { std::fill(keys_.begin(), keys_.end(), kEmpty); }

 private:
  static constexpr std::size_t kSlots = 1u << 17;  // at most half full
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static std::size_t hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - 17); }

  std::vector<std::uint32_t> keys_;
  std::vector<std::uint16_t> codes_;
};

// The encoder's output: a zero-filled buffer that grows in steps of 100 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::size_t initial) : size_(initial) {
    plat::fault_point("squeza.alloc");
    data_ = static_cast<unsigned char*>(std::calloc(initial, 1));
    if (!data_) throw std::bad_alloc();
  }
  ~CodeWriter() { std::free(data_); }
  CodeWriter(const CodeWriter&) = delete;
  CodeWriter& operator=(const CodeWriter&) = delete;

  unsigned char* header() { return data_; }
  void emit(std::uint32_t code) {
    if (pos_ + 4 >= size_) grow(100);
    data_[pos_] = static_cast<unsigned char>(code);
    data_[pos_ + 1] = static_cast<unsigned char>(code >> 8);
    pos_ += kCodeBytes;
  }
  // The block cut to its length; the writer lets go of it.
  unsigned char* release(std::size_t* length) {
    auto* block = static_cast<unsigned char*>(std::realloc(data_, pos_));
    if (!block) block = data_;  // a shrink that fails leaves the larger buffer, still valid
    data_ = nullptr;
    *length = pos_;
    return block;
  }

 private:
  void grow(std::size_t by) {
    plat::fault_point("squeza.alloc");
    auto* bigger = static_cast<unsigned char*>(std::realloc(data_, size_ + by));
    if (!bigger) throw std::bad_alloc();
    std::memset(bigger + size_, 0, by);
    data_ = bigger;
    size_ += by;
  }

  std::size_t size_;
  unsigned char* data_ = nullptr;
  std::size_t pos_ = kHeaderSize;
};

// The decoder's output: malloc'd, so that callers release it with free, and
// grown by doubling up to its final size.
class DecodedBytes {
 public:
  DecodedBytes(std::uint64_t final_size, std::uint64_t initial) : final_(final_size) { grow(initial); }
  ~DecodedBytes() { std::free(data_); }
  DecodedBytes(const DecodedBytes&) = delete;
  DecodedBytes& operator=(const DecodedBytes&) = delete;

  unsigned char* data() { return data_; }
  // The buffer, with room for at least `size` bytes (never more than the final size).
  unsigned char* reach(std::uint64_t size) {
    if (size > capacity_) grow(std::min(final_, std::max(size, 2 * capacity_)));
    return data_;
  }
  unsigned char* release() { return std::exchange(data_, nullptr); }

 private:
  void grow(std::uint64_t capacity) {
    plat::fault_point("squeza.alloc");
    auto* bigger = static_cast<unsigned char*>(std::realloc(data_, capacity));
    if (!bigger) throw std::bad_alloc();
    data_ = bigger;
    capacity_ = capacity;
  }

  std::uint64_t final_;
  std::uint64_t capacity_ = 0;
  unsigned char* data_ = nullptr;
};

std::uint32_t read_code(const unsigned char* block, std::size_t index) {
  const unsigned char* p = block + kHeaderSize + index * kCodeBytes;
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
}

}  // namespace

unsigned char* lzw_compress(const unsigned char* data, std::size_t n, std::size_t* block_size) {
  *block_size = 0;
  CodeWriter out(std::max(2 * n, kHeaderSize));
  unsigned char* header = out.header();
  for (int i = 0; i < 4; ++i) header[i] = static_cast<unsigned char>(n >> (8 * i));
  header[4] = kCodeWidth;
  if (n > 0) {
    Dictionary dict;
    std::uint32_t next_code = kFirstCode;
    std::uint32_t pending = data[0];
    for (std::size_t i = 1; i < n; ++i) {
      const unsigned char c = data[i];
      if (next_code == kCodeLimit) {
        dict.clear();
        next_code = kFirstCode;
      }
      const std::int32_t found = dict.find(pending, c);
      if (found >= 0) {
        pending = static_cast<std::uint32_t>(found);
        continue;
      }
      dict.insert(pending, c, next_code++);
      out.emit(pending);
      pending = c;
    }
    out.emit(pending);
  }
  return out.release(block_size);
}

unsigned char* lzw_decompress(const unsigned char* block, std::size_t block_size, std::int32_t* n_out) {
  *n_out = 0;
  if (!block || block_size < kHeaderSize || block[4] != kCodeWidth) return nullptr;
  const auto n_signed = static_cast<std::int32_t>(block[0] | block[1] << 8 | block[2] << 16 |
                                                  static_cast<std::uint32_t>(block[3]) << 24);
  if (n_signed < 0) return nullptr;
  const auto n = static_cast<std::uint64_t>(n_signed);
  const std::uint64_t codes = (block_size - kHeaderSize) / kCodeBytes;
  // Code j stands for at most j + 1 bytes, so k codes give at most k(k+1)/2:
  // a length beyond that is refused before anything is allocated for it.
  if (codes < 0x100000000ull && n > codes * (codes + 1) / 2) return nullptr;

  // The output grows as the codes fill it, up to n + 1 bytes: a block reserves
  // no more than its codes have produced, whatever length it declares.
  DecodedBytes output(n + 1, std::min<std::uint64_t>(n, codes) + 1);
  if (n == 0) return output.release();
  unsigned char* out = output.data();

  struct Stretch {
    std::uint32_t start, length;
  };
  // Reserved up front: the table is emptied at kTableEntries and can never
  // hold more entries than there are codes, so it never reallocates below.
  std::vector<Stretch> table;
  table.reserve(std::min<std::uint64_t>(kTableEntries, codes));

  const std::uint32_t first = read_code(block, 0);
  if (first >= kFirstCode) return nullptr;
  out[0] = static_cast<unsigned char>(first);
  Stretch prev{0, 1};
  std::uint64_t pos = 1;
  for (std::uint64_t j = 1; pos < n; ++j) {
    if (j >= codes) return nullptr;
    if (table.size() == kTableEntries) table.clear();
    const std::uint32_t code = read_code(block, j);
    Stretch cur{static_cast<std::uint32_t>(pos), 1};
    if (code < kFirstCode) {  // pos < n: a single byte always fits
      out = output.reach(pos + 1);
      out[pos] = static_cast<unsigned char>(code);
    } else if (code - kFirstCode < table.size()) {
      const Stretch s = table[code - kFirstCode];
      if (pos + s.length > n) return nullptr;
      out = output.reach(pos + s.length);
      std::memcpy(out + pos, out + s.start, s.length);
      cur.length = s.length;
    } else if (code - kFirstCode == table.size()) {
      // The string being defined right now: the previous one and its first byte.
      if (pos + prev.length + 1 > n) return nullptr;
      out = output.reach(pos + prev.length + 1);
      std::memcpy(out + pos, out + prev.start, prev.length);
      out[pos + prev.length] = out[prev.start];
      cur.length = prev.length + 1;
    } else {
      return nullptr;
    }
    // The previous string ends where this one starts, so the new entry (the
    // previous string and this one's first byte) is one longer stretch.
    table.push_back({prev.start, prev.length + 1});
    prev = cur;
    pos += cur.length;
  }
  output.reach(n + 1);
  *n_out = n_signed;
  return output.release();
}

}  // namespace squeza
