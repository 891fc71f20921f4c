// The two small records that say how a surface is rendered beyond its
// geometry: the render info (transparency, a colour override, a few selectors
// and up to six levels) and the texture mapping (scale, shift and angle of the
// texture and four selectors). Every module sets and reports their fields by
// property code; a change mask has one bit per property (1 << (code - 1)),
// the levels sharing one bit.
//
// Setters take the value as a float and answer 1 when the code belongs to the
// record, whether or not the value was in range (out of range leaves the field
// as it was), and 0 for a code of the other record, so that a caller can try
// both.
#pragma once

#include <cstdint>

struct REND_INFO {
  float transparency;        // 11: 0..1
  std::uint8_t selector10;   // 10: 0..10
  std::uint8_t selector12;   // 12: 0..3
  std::uint8_t colour;       // 13: 0..239
  std::uint8_t switch17;     // 17: 0 or 1
  std::uint8_t level_count;  // 30: kept by the setter of the levels
  std::uint8_t levels[6];    // 31..36: 0..6 each
};

struct TEX_MAP {
  std::uint8_t smooth;      // 7: 0 or 1
  std::uint8_t multiply;    // 8: 0 or 1
  std::uint8_t mix;         // 9: 0..4
  std::uint8_t selector14;  // 14: 0..3
  std::uint8_t selector15;  // 15: 0..3
  float scale_u;            // 2: magnitude at least 1e-7
  float scale_v;            // 3
  float shift_u;            // 4
  float shift_v;            // 5
  float angle;              // 6
};

// Mask bits of the render info.
enum : std::uint32_t {
  REND_MASK_SELECTOR10 = 0x200,
  REND_MASK_TRANSPARENCY = 0x400,
  REND_MASK_SELECTOR12 = 0x800,
  REND_MASK_COLOUR = 0x1000,
  REND_MASK_SWITCH17 = 0x10000,
  REND_MASK_LEVELS = 0x40000,
  REND_MASK_ALL = 0x200 | 0x400 | 0x800 | 0x1000 | 0x10000 | 0x40000,
};
// Mask bits of the texture mapping.
enum : std::uint32_t {
  TEX_MASK_SCALE_U = 0x2,
  TEX_MASK_SCALE_V = 0x4,
  TEX_MASK_SHIFT_U = 0x8,
  TEX_MASK_SHIFT_V = 0x10,
  TEX_MASK_ANGLE = 0x20,
  TEX_MASK_SMOOTH = 0x40,
  TEX_MASK_MULTIPLY = 0x80,
  TEX_MASK_MIX = 0x100,
  TEX_MASK_SELECTOR14 = 0x2000,
  TEX_MASK_SELECTOR15 = 0x4000,
  TEX_MASK_ALL = 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x2000 | 0x4000,
};

constexpr float TEX_MIN_SCALE = 1e-7f;

// Receives one reported property: its code and its value.
using LOOK_PROP_SINK = void (*)(int code, float value, void* user);

// The process-wide defaults; valid from process start, set again by the two
// initialisers.
const REND_INFO& rend_info_default();
const TEX_MAP& tex_map_default();
void rend_info_defaults();
void mat_record_init();

void rend_info_copy_default(REND_INFO* dst);
// Field by field; floats compare by their bits, as the records' bytes would.
int rend_info_equal(const REND_INFO* a, const REND_INFO* b);
int rend_info_is_default(const REND_INFO* r);
// The bits of the fields that differ; the levels differ when the counts differ
// or one of the first count levels does.
std::uint32_t rend_info_diff(const REND_INFO* a, const REND_INFO* b);
std::uint32_t rend_info_diff_default(const REND_INFO* r);
// Copies the selected fields (the levels: count and all six); 0 when the mask
// selects none of them.
int rend_info_apply(REND_INFO* dst, std::uint32_t mask, const REND_INFO* src);
int rend_info_set_prop(REND_INFO* r, int code, float value);
// Reports the selected fields in the order 12, 13, 11, 17, 10, then levels 31
// up to 30 + count; the number of reports.
int rend_info_emit(const REND_INFO* r, std::uint32_t mask, LOOK_PROP_SINK sink, void* user);

void tex_map_copy_default(TEX_MAP* dst);
int tex_map_equal(const TEX_MAP* a, const TEX_MAP* b);
int tex_map_is_default(const TEX_MAP* m);
std::uint32_t tex_map_diff(const TEX_MAP* a, const TEX_MAP* b);
std::uint32_t tex_map_diff_default(const TEX_MAP* m);
int tex_map_apply(TEX_MAP* dst, std::uint32_t mask, const TEX_MAP* src);
int tex_map_set_prop(TEX_MAP* m, int code, float value);
// Order 2, 3, 4, 5, 6, 9, 7, 8, 14, 15; the number of reports.
int tex_map_emit(const TEX_MAP* m, std::uint32_t mask, LOOK_PROP_SINK sink, void* user);
