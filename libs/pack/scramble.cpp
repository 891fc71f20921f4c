// The keyed byte scrambler and its export.
#include "libs/pack/scramble.h"

#include <algorithm>

#include "squeza/squeza.h"

namespace squeza {
namespace {

// A 64-bit linear congruential generator (Knuth's MMIX constants); the key
// is its seed. Its high bits choose positions.
class KeyGenerator {
 public:
  explicit KeyGenerator(std::uint64_t seed) : state_(seed) {}
  // A value in [0, bound).
  unsigned below(unsigned bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state_ >> 33) % bound);
  }

 private:
  std::uint64_t state_;
};

}  // namespace

void build_scramble_tables(const unsigned char* key, std::int32_t key_length, ScrambleTables& t) {
  std::uint64_t seed = 0;
  const int used = key ? (key_length < 0 ? 0 : key_length > 8 ? 8 : key_length) : 0;
  for (int i = 0; i < used; ++i) seed |= static_cast<std::uint64_t>(key[i]) << (8 * i);
  KeyGenerator gen(seed);

  for (int v = 0; v < 256; ++v) t.p[v] = static_cast<unsigned char>(v);
  for (unsigned i = 255; i > 0; --i) {
    const unsigned j = gen.below(i + 1);
    std::swap(t.p[i], t.p[j]);
  }
  for (int v = 0; v < 256; ++v) t.p_inv[t.p[v]] = static_cast<unsigned char>(v);

  // The highest unpaired value takes a randomly chosen lower one; an even count
  // of values leaves none over.
  unsigned char unpaired[256];
  unsigned count = 256;
  for (unsigned v = 0; v < 256; ++v) unpaired[v] = static_cast<unsigned char>(v);
  while (count > 0) {
    const unsigned char high = unpaired[--count];
    const unsigned pick = gen.below(count);
    const unsigned char low = unpaired[pick];
    std::copy(unpaired + pick + 1, unpaired + count, unpaired + pick);  // stays in order
    --count;
    t.r[high] = low;
    t.r[low] = high;
  }
}

void scramble(const ScrambleTables& t, unsigned char* data, std::size_t n) {
  // Two counters make the substitution change along the buffer; since r is its
  // own inverse, so is the whole transform.
  unsigned char p = 0, q = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = t.p[static_cast<unsigned char>(data[i] + p)];
    const unsigned char b = t.r[static_cast<unsigned char>(a + q)];
    const unsigned char c = t.p_inv[static_cast<unsigned char>(b - q)];
    data[i] = static_cast<unsigned char>(c - p);
    if (++p == 0) ++q;
  }
}

}  // namespace squeza

ORDEL_EXPORT std::int32_t PackCoding(void* buffer, std::int32_t length, const void* key,
                                      std::int32_t key_length) {
  squeza::ScrambleTables tables;
  squeza::build_scramble_tables(static_cast<const unsigned char*>(key), key_length, tables);
  if (length <= 0 || !buffer) return 0;
  squeza::scramble(tables, static_cast<unsigned char*>(buffer), static_cast<std::size_t>(length));
  return 1;
}
