// The keyed byte scrambler: a reversible shuffle of bytes under a key of up to
// 8 bytes. Not encryption; it hides nothing from anyone who looks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace squeza {

// A permutation p of the byte values with its inverse, and a pairing r
// (r[r[v]] == v, r[v] != v) of them.
struct ScrambleTables {
  unsigned char p[256];
  unsigned char p_inv[256];
  unsigned char r[256];
};

// Tables from the key's first min(key_length, 8) bytes; the same key always
// gives the same tables, and a missing key counts as 8 zero bytes.
void build_scramble_tables(const unsigned char* key, std::int32_t key_length, ScrambleTables& t);

// Scrambles n bytes in place; applying it twice with the same tables restores them.
void scramble(const ScrambleTables& t, unsigned char* data, std::size_t n);

}  // namespace squeza
