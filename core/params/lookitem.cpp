/*
 * Turns render and texture records into two byte forms and back. In the tagged form the writers
 * chain one look_item_write per selected field, handing the success flag from call to call; the
 * readers set the defaults, then let read_items fetch each code and pass it to the matching field.
 * Since the code picks the field, items may come in another order than the writers use. The
 * compact form has fixed offsets and no codes, and appear_pack and appear_unpack move it from and
 * to the two records. Both forms share the little-endian float helpers.
 */
#include "core/params/lookitem.h"

#include <bit>
#include <cstring>

#include "core/files/bfs.h"

namespace {

// Shifts give the same bytes whatever the machine's own order: 1.0f has the bits 0x3F800000 and
// becomes 00 00 80 3F.
void put_le32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get_le32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}
void put_float(std::uint8_t* out, float v) { put_le32(out, std::bit_cast<std::uint32_t>(v)); }
float get_float(const std::uint8_t* in) { return std::bit_cast<float>(get_le32(in)); }

int write_float(int ok, BFS* s, int code, float v) {
  std::uint8_t b[4];
  put_float(b, v);
  return look_item_write(ok, s, code, 4, b);
}
int write_byte(int ok, BFS* s, int code, std::uint8_t v) { return look_item_write(ok, s, code, 1, &v); }

int read_float(BFS* s, float* field) {
  // Starts from the field's own bytes, so that an item passed over keeps it.
  std::uint8_t b[4];
  put_float(b, *field);
  if (!look_item_read(s, 4, b)) return 0;
  *field = get_float(b);
  return 1;
}

// Reads items up to the terminator; item(code) reads one item's size and data.
template <typename Item>
int read_items(BFS* s, Item item) {
  for (;;) {
    std::uint8_t code = 0;
    if (!bfs_read_exact(s, 1, &code)) return 0;
    // The terminator has no size byte, so nothing more is read and the stream is left standing
    // just after it.
    if (code == 0) return 1;
    if (!item(code)) return 0;
  }
}

}  // namespace

int look_item_write(int ok, BFS* stream, int code, int size, const void* data) {
  if (!ok) return 0;
  // Code and size must each fit one byte. A float of 1.0 under code 2 goes out as 02 04 00 00 80
  // 3F.
  const std::uint8_t head[2] = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(size)};
  if (size <= 0) return bfs_write(stream, 1, head) ? 1 : 0;
  return bfs_write(stream, 2, head) && bfs_write(stream, static_cast<std::uint32_t>(size), data) ? 1 : 0;
}

int look_item_read(BFS* stream, int expected, void* destination) {
  std::uint8_t size = 0;
  if (!bfs_read_exact(stream, 1, &size) || size == 0) return 0;
  // The count is compared, so a stream that ends inside a skipped item still gives 0.
  if (size != expected || !destination) return bfs_read(stream, nullptr, size) == size ? 1 : 0;
  // Through a buffer, so that a stream ending inside the data leaves the field whole.
  std::uint8_t bytes[255];
  if (!bfs_read_exact(stream, size, bytes)) return 0;
  std::memcpy(destination, bytes, size);
  return 1;
}

int rend_info_write(const REND_INFO* r, BFS* s, std::uint32_t mask) {
  // Once a write fails, ok is 0 and look_item_write does nothing for the remaining fields and the
  // terminator, so no check is needed between the lines.
  int ok = 1;
  if (mask & REND_MASK_SELECTOR12) ok = write_byte(ok, s, 12, r->selector12);
  if (mask & REND_MASK_COLOUR) ok = write_byte(ok, s, 13, r->colour);
  if (mask & REND_MASK_TRANSPARENCY) ok = write_float(ok, s, 11, r->transparency);
  if (mask & REND_MASK_SWITCH17) ok = write_byte(ok, s, 17, r->switch17);
  if (mask & REND_MASK_SELECTOR10) ok = write_byte(ok, s, 10, r->selector10);
  if (mask & REND_MASK_LEVELS) {
    ok = write_byte(ok, s, 30, r->level_count);
    // The second bound keeps the index inside the six codes 31 to 36 that rend_info_read knows; a
    // count of 2 gives items 30, 31 and 32.
    for (int i = 0; i < r->level_count && i < 6; ++i) ok = write_byte(ok, s, 31 + i, r->levels[i]);
  }
  return look_item_write(ok, s, 0, 0, nullptr);
}

int rend_info_read(REND_INFO* r, BFS* s) {
  // The defaults come first because the writer leaves out unselected fields, and a missing item
  // must not leave old content in the record.
  rend_info_copy_default(r);
  return read_items(s, [r, s](int code) {
    switch (code) {
      case 11: return read_float(s, &r->transparency);
      case 10: return look_item_read(s, 1, &r->selector10);
      case 12: return look_item_read(s, 1, &r->selector12);
      case 13: return look_item_read(s, 1, &r->colour);
      case 17: return look_item_read(s, 1, &r->switch17);
      case 30: return look_item_read(s, 1, &r->level_count);
      default:
        if (code >= 31 && code <= 36) return look_item_read(s, 1, &r->levels[code - 31]);
        // look_item_read has already refused size 0, so an expected size of 0 never matches and
        // the unknown item is skipped by its size byte.
        return look_item_read(s, 0, nullptr);
    }
  });
}

int tex_map_write(const TEX_MAP* m, BFS* s, std::uint32_t mask) {
  int ok = 1;
  if (mask & TEX_MASK_SCALE_U) ok = write_float(ok, s, 2, m->scale_u);
  if (mask & TEX_MASK_SCALE_V) ok = write_float(ok, s, 3, m->scale_v);
  if (mask & TEX_MASK_SHIFT_U) ok = write_float(ok, s, 4, m->shift_u);
  if (mask & TEX_MASK_SHIFT_V) ok = write_float(ok, s, 5, m->shift_v);
  if (mask & TEX_MASK_ANGLE) ok = write_float(ok, s, 6, m->angle);
  if (mask & TEX_MASK_MIX) ok = write_byte(ok, s, 9, m->mix);
  if (mask & TEX_MASK_SMOOTH) ok = write_byte(ok, s, 7, m->smooth);
  if (mask & TEX_MASK_MULTIPLY) ok = write_byte(ok, s, 8, m->multiply);
  if (mask & TEX_MASK_SELECTOR14) ok = write_byte(ok, s, 14, m->selector14);
  if (mask & TEX_MASK_SELECTOR15) ok = write_byte(ok, s, 15, m->selector15);
  return look_item_write(ok, s, 0, 0, nullptr);
}

int tex_map_read(TEX_MAP* m, BFS* s) {
  tex_map_copy_default(m);
  return read_items(s, [m, s](int code) {
    switch (code) {
      case 2: return read_float(s, &m->scale_u);
      case 3: return read_float(s, &m->scale_v);
      case 4: return read_float(s, &m->shift_u);
      case 5: return read_float(s, &m->shift_v);
      case 6: return read_float(s, &m->angle);
      case 9: return look_item_read(s, 1, &m->mix);
      case 7: return look_item_read(s, 1, &m->smooth);
      case 8: return look_item_read(s, 1, &m->multiply);
      case 14: return look_item_read(s, 1, &m->selector14);
      case 15: return look_item_read(s, 1, &m->selector15);
      default: return look_item_read(s, 0, nullptr);
    }
  });
}

// Fields are placed one by one because alignment pads the struct, while the stored form is exactly
// 4 + 24 + 3 = 31 bytes.
void appear_rec_store(const APPEAR_REC* rec, std::uint8_t out[APPEAR_REC_SIZE]) {
  out[0] = rec->smooth;
  out[1] = rec->multiply;
  out[2] = rec->mix;
  out[3] = rec->selector14;
  const float floats[6] = {rec->scale_u, rec->scale_v, rec->shift_u, rec->shift_v, rec->angle, rec->transparency};
  // Float i starts at byte 4 + 4 * i: the angle (i = 4) at 20, the transparency (i = 5) at 24,
  // ending just before byte 28.
  for (int i = 0; i < 6; ++i) put_float(out + 4 + 4 * i, floats[i]);
  out[28] = rec->selector10;
  out[29] = rec->selector12;
  out[30] = rec->colour;
}

void appear_rec_load(const std::uint8_t bytes[APPEAR_REC_SIZE], APPEAR_REC* rec) {
  rec->smooth = bytes[0];
  rec->multiply = bytes[1];
  rec->mix = bytes[2];
  rec->selector14 = bytes[3];
  // Must keep the order of the array in appear_rec_store; a change in one alone would exchange
  // fields without any error.
  float* floats[6] = {&rec->scale_u, &rec->scale_v, &rec->shift_u, &rec->shift_v, &rec->angle, &rec->transparency};
  for (int i = 0; i < 6; ++i) *floats[i] = get_float(bytes + 4 + 4 * i);
  rec->selector10 = bytes[28];
  rec->selector12 = bytes[29];
  rec->colour = bytes[30];
}

void appear_unpack(const APPEAR_REC* rec, REND_INFO* r, TEX_MAP* m) {
  rend_info_copy_default(r);
  tex_map_copy_default(m);
  m->smooth = rec->smooth;
  m->multiply = rec->multiply;
  m->mix = rec->mix;
  // One byte serves both selectors, so packing 14 = 1 and 15 = 2 and unpacking again gives 1 and
  // 1.
  m->selector14 = m->selector15 = rec->selector14;
  m->scale_u = rec->scale_u;
  m->scale_v = rec->scale_v;
  m->shift_u = rec->shift_u;
  m->shift_v = rec->shift_v;
  m->angle = rec->angle;
  r->transparency = rec->transparency;
  r->selector10 = rec->selector10;
  r->selector12 = rec->selector12;
  r->colour = rec->colour;
}

// The initialiser goes by position and must follow the member order of APPEAR_REC; neighbours of
// the same type could be swapped and still compile.
void appear_pack(const REND_INFO* r, const TEX_MAP* m, APPEAR_REC* out) {
  *out = APPEAR_REC{m->smooth,  m->multiply,  m->mix,     m->selector14,    m->scale_u,  m->scale_v, m->shift_u,
                    m->shift_v, m->angle,     r->transparency, r->selector10, r->selector12, r->colour};
}

void appear_default(APPEAR_REC* out) { appear_pack(&rend_info_default(), &tex_map_default(), out); }

int look_accept_any(const void*) { return 1; }
