/*
 * Reads and writes the display settings, most of them straight in the settings blocks, so a change
 * to a block shows at the next read. word_of maps a switch to its place there, and read_block and
 * write_block do the same for the other values. Switch C and the graphics factor are plain
 * variables here. stdisplay_values_get and stdisplay_values_set move the whole set through these
 * accessors.
 */
#include "render/views/display_switches.h"

#include <cstring>

#include "core/settings/setblocks.h"

namespace {

constexpr std::int16_t kBlockAB = 1001, kBlockAccuracy = 1002, kBlockMargin = 1003, kBlockArrow = 1004,
                       kBlockD = 1005;

std::int32_t g_switch_c = 0;
double g_graphics_factor = 1.0;
// Entry i belongs to DSW_D1 + i, and the bits do not ascend: D2 is 0x10 and D3 is 0x02, so D1 and
// D3 together give 0x03. 0x20 is left out because snap_display_extra returns it for switch A.
constexpr std::uint8_t kFlagBits[6] = {0x01, 0x10, 0x02, 0x04, 0x08, 0x40};

// The word's place: block and byte offset; null for C and out of range.
std::uint8_t* word_of(int which) {
  std::int16_t block = 0;
  int index = 0;
  if (which == DSW_A || which == DSW_B) {
    block = kBlockAB;
    index = which - DSW_A;
  } else if (which >= DSW_D1 && which < DSW_COUNT) {
    block = kBlockD;
    index = which - DSW_D1;
  } else {
    return nullptr;
  }
  // The words are four bytes apart: DSW_D3 has index 2 and byte offset 8. This needs A and B, and
  // D1 to D6, to stay consecutive in the enum.
  auto* data = static_cast<std::uint8_t*>(settings_block_variable(block));
  return data ? data + 4 * index : nullptr;
}

// A block without a variable reads as zero, not as the start-up value.
template <typename T>
T read_block(std::int16_t block, int offset = 0) {
  T value{};
  if (const auto* data = static_cast<const std::uint8_t*>(settings_block_variable(block)))
    std::memcpy(&value, data + offset, sizeof value);
  return value;
}

// T decides how many bytes are written, so the argument must have the stored type: an int passed
// for the arrow size would write four bytes instead of one. Without a variable the value is
// dropped.
template <typename T>
void write_block(std::int16_t block, T value, int offset = 0) {
  if (auto* data = static_cast<std::uint8_t*>(settings_block_variable(block)))
    std::memcpy(data + offset, &value, sizeof value);
}

}  // namespace

std::int32_t display_switch(int which) {
  if (which == DSW_C) return g_switch_c;
  std::int32_t value = 0;
  if (const std::uint8_t* word = word_of(which)) std::memcpy(&value, word, sizeof value);
  return value;
}

void display_switch_set(int which, std::int32_t value) {
  if (which == DSW_C) {
    g_switch_c = value;
    return;
  }
  if (std::uint8_t* word = word_of(which)) std::memcpy(word, &value, sizeof value);
}

std::uint8_t display_switch_flags() {
  std::uint8_t flags = 0;
  for (int i = 0; i < 6; ++i)
    if (display_switch(DSW_D1 + i)) flags |= kFlagBits[i];
  return flags;
}

std::uint8_t snap_display_extra() { return display_switch(DSW_A) ? 0x20 : 0; }
std::int32_t get_global13() { return display_switch(DSW_B); }

double display_accuracy() { return read_block<double>(kBlockAccuracy); }
void display_accuracy_set(double value) { write_block(kBlockAccuracy, value); }
double display_zoom_margin() { return read_block<double>(kBlockMargin); }
void display_zoom_margin_set(double fraction) { write_block(kBlockMargin, fraction); }
std::uint8_t display_arrow_size() { return read_block<std::uint8_t>(kBlockArrow); }
void display_arrow_size_set(std::uint8_t value) { write_block(kBlockArrow, value); }

double display_graphics_factor() { return g_graphics_factor; }
void display_graphics_factor_set(double value) { g_graphics_factor = value; }

STDISPLAY_VALUES stdisplay_values_get() {
  STDISPLAY_VALUES v;
  v.switches[0] = display_switch(DSW_A);
  v.switches[1] = display_switch(DSW_C);
  v.switches[2] = display_switch(DSW_B);
  v.size = display_accuracy();
  v.fraction = display_zoom_margin();
  v.count = display_arrow_size();
  v.draft_scale_factor = g_graphics_factor;
  v.flags = display_switch_flags();
  // Byte 8 is the third word of the block; word_of reaches the first two, A and B.
  v.redraw_switch = read_block<std::int32_t>(kBlockAB, 8);
  return v;
}

void stdisplay_values_set(const STDISPLAY_VALUES& v) {
  display_switch_set(DSW_A, v.switches[0]);
  display_switch_set(DSW_C, v.switches[1]);
  display_switch_set(DSW_B, v.switches[2]);
  display_accuracy_set(v.size);
  display_zoom_margin_set(v.fraction);
  display_arrow_size_set(v.count);
  g_graphics_factor = v.draft_scale_factor;
  // The flags carry on or off alone, so a switch holding 5 comes back as 1 after a get and a set.
  for (int i = 0; i < 6; ++i) display_switch_set(DSW_D1 + i, (v.flags & kFlagBits[i]) ? 1 : 0);
  write_block(kBlockAB, v.redraw_switch, 8);
}

void display_switches_reset() { stdisplay_values_set(STDISPLAY_VALUES{}); }
