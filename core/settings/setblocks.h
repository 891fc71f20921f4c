// Settings blocks: the program-wide variables stored as numbered binary blocks
// in the configuration file and the scene file. The block registry (filled by
// its subsystem through the attr_def_add seam) keeps id, scope, variable, size
// and the optional writer and reader of each block and writes a block as
// {16-bit id, 16-bit length, data}; this unit registers the program's three
// groups, supplies the custom writers and readers, and the command that edits
// six of the values. A reader answers 0 on a stream error or bad data, which
// ends the reading of the group.
#pragma once

#include <cstdint>

struct BFS;

// Scope bits: the configuration file, the scene's blocks before and after the objects.
enum : std::uint8_t { SET_SCOPE_CONFIG = 1, SET_SCOPE_SCENE_HEAD = 2, SET_SCOPE_SCENE_TAIL = 4 };

using SetBlockWriter = int (*)(std::int16_t id, BFS* stream);
using SetBlockReader = int (*)(std::int16_t id, std::int16_t version, BFS* stream);

void settings_blocks_register_core();
void settings_blocks_register_display();
void settings_blocks_register_ui();

// The variable behind a block of the three groups (raw or custom); null for an unknown id.
void* settings_block_variable(std::int16_t id);
// The byte size of a raw block of the three groups; 0 for a custom or unknown id.
std::int32_t settings_block_size(std::int16_t id);

// Opening a user folder: the four view slots of block 1045 (a byte each)
// take the default of block 11 (its low byte).
void settings_view_slots_from_default();

// The custom records.
constexpr int SET_VIEW_RECORD = 81;
constexpr int SET_VIEWS = 4;
struct SET_VIEW_LAYOUT {
  std::int32_t layout;  // 0..9
  std::uint8_t active;
  std::int32_t value;
  std::uint8_t views[SET_VIEWS][SET_VIEW_RECORD];
  std::int32_t view_values[SET_VIEWS];
};

// Sixteen fields of 1, 1, 2, 1, 4, 8, 8, 4, 4, 4, 4, 4, 4, 4, 4 and 4 bytes.
struct SET_DISPLAY {
  std::uint8_t f1, f2;
  std::int16_t f3;
  std::uint8_t f4;
  std::int32_t f5;
  double f6, f7;
  std::int32_t f8, f9, f10, f11, f12, f13, f14, f15, f16;
};
constexpr int SET_TEMPLATE_ENTRY = 66;

// The variables of the blocks, at their start-up values.
struct SET_BLOCKS {
  SET_VIEW_LAYOUT set_view_layout{};         // written from
  SET_VIEW_LAYOUT set_view_layout_loaded{};  // read into
  SET_DISPLAY set_display{};
  std::int32_t set_snap_mode = 0;  // the current snap mode id
  std::int32_t set_block12[15] = {};
  std::uint8_t set_templates[4][SET_TEMPLATE_ENTRY] = {};  // each begins with two 32-bit block numbers
  std::int32_t set_gl_modes[SET_VIEWS] = {};
  double set_matrix[16] = {};
  double set_matrix_inverse[16] = {};
  std::int32_t set_screen_height = 768;  // pixels; the interface sets it
  std::int32_t set_interface_size = 0;   // pixels, kept within screen height / 100 .. / 23
};
extern SET_BLOCKS set_blocks;
// Back to the start-up values.
void set_blocks_reset();

// The command: asks which value to edit and asks for it; the input request's result.
int settings_edit_command();
