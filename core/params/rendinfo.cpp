/*
 * Keeps two plain records and their process-wide defaults, and ties their fields to numbered float
 * properties through change masks. A diff yields the mask of the fields that differ; apply copies
 * and emit reports just the fields of such a mask, and what emit reports can go back in through
 * the setters, code by code. Byte fields share one check on their way in, which drops a value out
 * of range. The defaults are plain globals without a lock.
 */
#include "core/params/rendinfo.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The values stand in the order of the members, so moving a member in the header shifts them. Here
// switch17 starts at 1 and the rest at 0.
constexpr REND_INFO kRendDefault{0.0f, 0, 0, 0, 1, 0, {0, 0, 0, 0, 0, 0}};
constexpr TEX_MAP kTexDefault{1, 1, 2, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};

// Bitwise, so 0.0 and -0.0 count as different and a NaN equals itself when the bits match, unlike
// with ==.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A selector's value: truncated toward zero and its low byte taken, as the
// records have always read it (259 is 3, -1 is 255); false when that byte is
// above max or the value is no number a 32-bit integer holds.
bool selector_of(float value, int max, std::uint8_t* out) {
  // Negated so that NaN, which fails both comparisons, is turned away too; the cast below would be
  // undefined for a float outside the 32-bit range.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;
  // With max 3, both 2.9 and 258 give 2, while -1 becomes 255 and is refused by the next line.
  const auto byte = static_cast<std::uint8_t>(static_cast<std::int32_t>(value) & 0xFF);
  if (byte > max) return false;
  *out = byte;
  return true;
}

void set_selector(std::uint8_t* field, float value, int max) {
  std::uint8_t byte;
  if (selector_of(value, max, &byte)) *field = byte;
}

// Levels past the count are ignored; the bound of 6 keeps the loop inside the array whatever the
// count says.
bool levels_differ(const REND_INFO& a, const REND_INFO& b) {
  if (a.level_count != b.level_count) return true;
  for (int i = 0; i < a.level_count && i < 6; ++i)
    if (a.levels[i] != b.levels[i]) return true;
  return false;
}

REND_INFO rend_default = kRendDefault;
TEX_MAP tex_default = kTexDefault;

}  // namespace

const REND_INFO& rend_info_default() { return rend_default; }
const TEX_MAP& tex_map_default() { return tex_default; }

// Overwrites the same object, so references handed out earlier by rend_info_default see the
// built-in values again.
void rend_info_defaults() { rend_default = kRendDefault; }
void mat_record_init() { tex_default = kTexDefault; }

void rend_info_copy_default(REND_INFO* dst) {
  if (dst != &rend_default) *dst = rend_default;
}

// Stricter than rend_info_diff, as all six level bytes count: with count 1, levels {4, 0, ...} and
// {4, 5, ...} are unequal here but set no bit there. The struct is not compared as a whole because
// its padding byte may hold anything.
int rend_info_equal(const REND_INFO* a, const REND_INFO* b) {
  return same_bits(a->transparency, b->transparency) && a->selector10 == b->selector10 &&
                 a->selector12 == b->selector12 && a->colour == b->colour && a->switch17 == b->switch17 &&
                 a->level_count == b->level_count && std::memcmp(a->levels, b->levels, sizeof a->levels) == 0
             ? 1
             : 0;
}

int rend_info_is_default(const REND_INFO* r) { return rend_info_equal(r, &rend_default); }

// The float is compared by value: 0.0 against -0.0 sets no bit, while a NaN sets it even against
// itself.
std::uint32_t rend_info_diff(const REND_INFO* a, const REND_INFO* b) {
  std::uint32_t mask = 0;
  if (a->transparency != b->transparency) mask |= REND_MASK_TRANSPARENCY;
  if (a->selector10 != b->selector10) mask |= REND_MASK_SELECTOR10;
  if (a->selector12 != b->selector12) mask |= REND_MASK_SELECTOR12;
  if (a->colour != b->colour) mask |= REND_MASK_COLOUR;
  if (a->switch17 != b->switch17) mask |= REND_MASK_SWITCH17;
  if (levels_differ(*a, *b)) mask |= REND_MASK_LEVELS;
  return mask;
}

std::uint32_t rend_info_diff_default(const REND_INFO* r) { return rend_info_diff(r, &rend_default); }

// Copies without the range checks of rend_info_set_prop. The answer 1 tells that the mask held a
// known bit, not that a value changed.
int rend_info_apply(REND_INFO* dst, std::uint32_t mask, const REND_INFO* src) {
  if ((mask & REND_MASK_ALL) == 0) return 0;
  if (mask & REND_MASK_TRANSPARENCY) dst->transparency = src->transparency;
  if (mask & REND_MASK_SELECTOR10) dst->selector10 = src->selector10;
  if (mask & REND_MASK_SELECTOR12) dst->selector12 = src->selector12;
  if (mask & REND_MASK_COLOUR) dst->colour = src->colour;
  if (mask & REND_MASK_SWITCH17) dst->switch17 = src->switch17;
  if (mask & REND_MASK_LEVELS) {
    dst->level_count = src->level_count;
    std::memcpy(dst->levels, src->levels, sizeof dst->levels);
  }
  return 1;
}

int rend_info_set_prop(REND_INFO* r, int code, float value) {
  switch (code) {
    case 10: set_selector(&r->selector10, value, 10); return 1;
    case 11:
      // NaN fails both comparisons and so leaves the field as it was.
      if (value >= 0.0f && value <= 1.0f) r->transparency = value;
      return 1;
    case 12: set_selector(&r->selector12, value, 3); return 1;
    case 13: set_selector(&r->colour, value, 239); return 1;
    case 17: set_selector(&r->switch17, value, 1); return 1;
    case 30: return 1;  // the count follows the levels
    default: break;
  }
  if (code < 31 || code > 36) return 0;
  const int index = code - 31;
  std::uint8_t level;
  if (!selector_of(value, 6, &level)) return 1;
  r->levels[index] = level;
  // The count reaches the highest level at or below this one that is set.
  int count = 0;
  // For example, with levels {2, 0, 3} and code 33 set to 0, indexes 2 and 1 hold 0 and index 0
  // holds 2, so the count drops from 3 to 1.
  for (int i = index; i >= 0; --i)
    if (r->levels[i] != 0) {
      count = i + 1;
      break;
    }
  r->level_count = static_cast<std::uint8_t>(count);
  return 1;
}

int rend_info_emit(const REND_INFO* r, std::uint32_t mask, LOOK_PROP_SINK sink, void* user) {
  int calls = 0;
  // sink is called without a null check as soon as a bit matches; user is passed on untouched.
  auto emit = [&](std::uint32_t bit, int code, float value) {
    if (mask & bit) {
      sink(code, value, user);
      ++calls;
    }
  };
  emit(REND_MASK_SELECTOR12, 12, r->selector12);
  emit(REND_MASK_COLOUR, 13, r->colour);
  emit(REND_MASK_TRANSPARENCY, 11, r->transparency);
  emit(REND_MASK_SWITCH17, 17, r->switch17);
  emit(REND_MASK_SELECTOR10, 10, r->selector10);
  // The rising order matters to a receiver that feeds rend_info_set_prop, since each level set
  // there decides the count anew and the highest one must come last.
  if (mask & REND_MASK_LEVELS)
    for (int i = 0; i < r->level_count && i < 6; ++i) emit(REND_MASK_LEVELS, 31 + i, r->levels[i]);
  return calls;
}

void tex_map_copy_default(TEX_MAP* dst) {
  if (dst != &tex_default) *dst = tex_default;
}

// Field by field, since the five bytes are followed by padding that a memcmp of the whole struct
// would compare too.
int tex_map_equal(const TEX_MAP* a, const TEX_MAP* b) {
  return a->smooth == b->smooth && a->multiply == b->multiply && a->mix == b->mix && a->selector14 == b->selector14 &&
                 a->selector15 == b->selector15 && same_bits(a->scale_u, b->scale_u) &&
                 same_bits(a->scale_v, b->scale_v) && same_bits(a->shift_u, b->shift_u) &&
                 same_bits(a->shift_v, b->shift_v) && same_bits(a->angle, b->angle)
             ? 1
             : 0;
}

int tex_map_is_default(const TEX_MAP* m) { return tex_map_equal(m, &tex_default); }

// Floats compare by value here but by bits in tex_map_equal, so a shift of -0.0 gives an empty
// mask against the default although tex_map_is_default answers 0.
std::uint32_t tex_map_diff(const TEX_MAP* a, const TEX_MAP* b) {
  std::uint32_t mask = 0;
  if (a->scale_u != b->scale_u) mask |= TEX_MASK_SCALE_U;
  if (a->scale_v != b->scale_v) mask |= TEX_MASK_SCALE_V;
  if (a->shift_u != b->shift_u) mask |= TEX_MASK_SHIFT_U;
  if (a->shift_v != b->shift_v) mask |= TEX_MASK_SHIFT_V;
  if (a->angle != b->angle) mask |= TEX_MASK_ANGLE;
  if (a->smooth != b->smooth) mask |= TEX_MASK_SMOOTH;
  if (a->multiply != b->multiply) mask |= TEX_MASK_MULTIPLY;
  if (a->mix != b->mix) mask |= TEX_MASK_MIX;
  if (a->selector14 != b->selector14) mask |= TEX_MASK_SELECTOR14;
  if (a->selector15 != b->selector15) mask |= TEX_MASK_SELECTOR15;
  return mask;
}

std::uint32_t tex_map_diff_default(const TEX_MAP* m) { return tex_map_diff(m, &tex_default); }

int tex_map_apply(TEX_MAP* dst, std::uint32_t mask, const TEX_MAP* src) {
  if ((mask & TEX_MASK_ALL) == 0) return 0;
  if (mask & TEX_MASK_SCALE_U) dst->scale_u = src->scale_u;
  if (mask & TEX_MASK_SCALE_V) dst->scale_v = src->scale_v;
  if (mask & TEX_MASK_SHIFT_U) dst->shift_u = src->shift_u;
  if (mask & TEX_MASK_SHIFT_V) dst->shift_v = src->shift_v;
  if (mask & TEX_MASK_ANGLE) dst->angle = src->angle;
  if (mask & TEX_MASK_SMOOTH) dst->smooth = src->smooth;
  if (mask & TEX_MASK_MULTIPLY) dst->multiply = src->multiply;
  if (mask & TEX_MASK_MIX) dst->mix = src->mix;
  if (mask & TEX_MASK_SELECTOR14) dst->selector14 = src->selector14;
  if (mask & TEX_MASK_SELECTOR15) dst->selector15 = src->selector15;
  return 1;
}

int tex_map_set_prop(TEX_MAP* m, int code, float value) {
  switch (code) {
    case 2:
    case 3:
      // The magnitude is tested, so -2 is kept, while 0, 1e-8 and NaN leave the scale as it was.
      if (std::fabs(value) >= TEX_MIN_SCALE) (code == 2 ? m->scale_u : m->scale_v) = value;
      return 1;
    // Shifts and angle have no range: whatever comes in is stored.
    case 4: m->shift_u = value; return 1;
    case 5: m->shift_v = value; return 1;
    case 6: m->angle = value; return 1;
    case 7: set_selector(&m->smooth, value, 1); return 1;
    case 8: set_selector(&m->multiply, value, 1); return 1;
    case 9: set_selector(&m->mix, value, 4); return 1;
    case 14: set_selector(&m->selector14, value, 3); return 1;
    case 15: set_selector(&m->selector15, value, 3); return 1;
    default: return 0;
  }
}

int tex_map_emit(const TEX_MAP* m, std::uint32_t mask, LOOK_PROP_SINK sink, void* user) {
  int calls = 0;
  auto emit = [&](std::uint32_t bit, int code, float value) {
    if (mask & bit) {
      sink(code, value, user);
      ++calls;
    }
  };
  emit(TEX_MASK_SCALE_U, 2, m->scale_u);
  emit(TEX_MASK_SCALE_V, 3, m->scale_v);
  emit(TEX_MASK_SHIFT_U, 4, m->shift_u);
  emit(TEX_MASK_SHIFT_V, 5, m->shift_v);
  emit(TEX_MASK_ANGLE, 6, m->angle);
  emit(TEX_MASK_MIX, 9, m->mix);
  emit(TEX_MASK_SMOOTH, 7, m->smooth);
  emit(TEX_MASK_MULTIPLY, 8, m->multiply);
  emit(TEX_MASK_SELECTOR14, 14, m->selector14);
  emit(TEX_MASK_SELECTOR15, 15, m->selector15);
  return calls;
}
