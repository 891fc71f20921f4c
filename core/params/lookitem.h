// The binary forms of the render-info and texture-mapping records: the tagged
// item stream they are written in (each item a nonzero code byte, a nonzero
// size byte and that many data bytes, the stream ended by one zero byte;
// floats as their four bytes little-endian, selectors as one byte), and the
// compact 31-byte appearance record objects carry.
//
// Failure: writers stop at the first write that fails and answer 0; readers
// answer 0 at a stream that ends early or at an item of size 0, leaving what
// they read so far. An item whose size is not the one its field expects is
// passed over, never copied, so unknown codes and damaged sizes do no harm.
#pragma once

#include <cstdint>

#include "core/params/rendinfo.h"

struct BFS;

// One item; size 0 writes the code byte alone (the terminator: code 0). 1
// when ok was nonzero and every byte was written, else 0 (nothing written
// when ok is 0).
int look_item_write(int ok, BFS* stream, int code, int size, const void* data);
// After the item's code byte: reads the size byte and the data, into
// destination when the size is `expected`, else past them. 1 when read or
// passed over; 0 when the stream ended or the size byte is 0.
int look_item_read(BFS* stream, int expected, void* destination);

// The fields the mask selects, in the order 12, 13, 11, 17, 10, then for the
// levels 30 (the count) and 31 up to 30 + count; then the terminator.
int rend_info_write(const REND_INFO* r, BFS* stream, std::uint32_t mask);
// The defaults, then the items up to the terminator.
int rend_info_read(REND_INFO* r, BFS* stream);
// Order 2, 3, 4, 5, 6 (four bytes), 9, 7, 8, 14, 15 (one byte), terminator.
int tex_map_write(const TEX_MAP* m, BFS* stream, std::uint32_t mask);
int tex_map_read(TEX_MAP* m, BFS* stream);

// The compact appearance: selector 15, switch 17 and the levels are not kept;
// selector 14 stands for selector 15 as well.
struct APPEAR_REC {
  std::uint8_t smooth;
  std::uint8_t multiply;
  std::uint8_t mix;
  std::uint8_t selector14;
  float scale_u, scale_v, shift_u, shift_v, angle;
  float transparency;
  std::uint8_t selector10;
  std::uint8_t selector12;
  std::uint8_t colour;
};
constexpr int APPEAR_REC_SIZE = 31;

// Its bytes as object records hold them: the fields in the order above,
// floats little-endian.
void appear_rec_store(const APPEAR_REC* rec, std::uint8_t out[APPEAR_REC_SIZE]);
void appear_rec_load(const std::uint8_t bytes[APPEAR_REC_SIZE], APPEAR_REC* rec);

// Fields not in the compact record keep their defaults.
void appear_unpack(const APPEAR_REC* rec, REND_INFO* r, TEX_MAP* m);
void appear_pack(const REND_INFO* r, const TEX_MAP* m, APPEAR_REC* out);
void appear_default(APPEAR_REC* out);

// A filter that takes everything, for calls that require one.
int look_accept_any(const void* item);
