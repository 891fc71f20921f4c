/*
 * Scrambles a buffer in place, byte by byte, through three tables built from the key; running it
 * again with the same key and length restores the bytes. The tables are shared and rebuilt by each
 * scramble_block call, so calls must not overlap.
 */
#include "core/objects/scramble.h"

#include <cstring>

namespace {

constexpr std::uint32_t kSeed = 0x5EB1A7C3u;
constexpr std::uint32_t kMultiplier = 69069u;
constexpr std::uint32_t kModulus = 2147483629u;

std::uint8_t g_p[256];
std::uint8_t g_q[256];
std::uint8_t g_r[256];

}  // namespace

int scramble_key_schedule(std::int32_t key_length, const char* key) {
  std::uint8_t block[13] = {};
  // Only the first 8 key characters count; a shorter or null key leaves zeros.
  for (int i = 0; i < 8 && i < key_length && key; ++i) block[i] = static_cast<std::uint8_t>(key[i]);
  block[8] = block[0];
  block[9] = block[1];

  std::memset(g_p, 0, sizeof g_p);
  std::memset(g_q, 0, sizeof g_q);
  std::memset(g_r, 0, sizeof g_r);
  bool paired[256] = {};
  std::uint32_t acc = kSeed;
  for (int i = 0; i < 13; ++i) acc = acc * static_cast<std::uint32_t>(static_cast<std::int8_t>(block[i])) + i;
  for (int v = 0; v < 256; ++v) g_p[v] = static_cast<std::uint8_t>(v);
  for (int b = 255, s = 0; b >= 0; --b, ++s) {
    acc = acc * kMultiplier + block[s % 13];
    const std::uint32_t v = acc % kModulus;
    // The partner lies in 0..b, so entry b is final after this swap and g_p stays a permutation.
    const int swap_with = static_cast<int>((v % 256) % (b + 1));
    const std::uint8_t t = g_p[b];
    g_p[b] = g_p[swap_with];
    g_p[swap_with] = t;
    if (!paired[b]) {
      // Every entry above b is paired, so an unpaired partner lies below b.
      int k = static_cast<int>((v & 0xFFFF) / 256 % b);
      while (paired[k] || k == b) k = (k + 1) % b;
      g_r[b] = static_cast<std::uint8_t>(k);
      g_r[k] = static_cast<std::uint8_t>(b);
      paired[b] = paired[k] = true;
    }
  }
  // g_q undoes g_p: if g_p[3] is 200, g_q[200] is 3.
  for (int v = 0; v < 256; ++v) g_q[g_p[v]] = static_cast<std::uint8_t>(v);
  return 1;
}

int scramble_block(void* buffer, std::int32_t length, const char* key, std::int32_t key_length) {
  if (length <= 0) return 0;
  scramble_key_schedule(key_length, key);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  unsigned i = 0, j = 0;
  for (std::int32_t n = 0; n < length; ++n) {
    const unsigned x = bytes[n];
    // g_r pairs entries both ways, which makes the step its own inverse. The offsets i and j vary
    // it by position: byte 256 uses i = 0, j = 1.
    const unsigned reflected = g_r[(g_p[(i + x) & 255] + j) & 255];
    bytes[n] = static_cast<std::uint8_t>(g_q[(reflected - j) & 255] - i);
    if (++i == 256) {
      i = 0;
      j = (j + 1) & 255;
    }
  }
  return 1;
}

const std::uint8_t* scramble_table(int which) { return which == 0 ? g_p : which == 1 ? g_q : g_r; }
