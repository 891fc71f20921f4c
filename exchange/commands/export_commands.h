// The exp3d and exp2d commands: the format and its options asked as keyword
// dialogues on the command line, the file name, then the 3D export slot or
// the 2D export and picture slots. The options are process-wide and the
// options dialog edits them too.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// What the commands keep between runs: the last kind (an index into the
// kind lists) and file name of each, and the 2D options they ask.
struct EXPORT_COMMAND_STATE {
  int last_3d_kind = 1;  // STL
  char last_3d_file[260] = "";
  int last_2d_kind = 1;  // DXF
  char last_2d_file[260] = "";
  // 3D DXF questions (fields 1 and 2 of their prompt), read by nobody else yet.
  std::int32_t dxf3d_switch[2] = {0, 0};
  // The 2D exports.
  std::int32_t flag_b = 0, collect = 0, use_extents = 0, projection_note = 0;
  std::int32_t switches[5] = {};
  std::int32_t metafile_size[2] = {1000, 1000};
  std::int32_t metafile_switch[2] = {0, 0};
  float plot_size[2] = {400, 280};
  std::int32_t raster_mode = 0;
  std::int32_t raster_size[2] = {800, 600};
  std::int32_t jpeg_quality = 75;
  std::int32_t raster_percent = 100;
  std::int32_t raster_view = 0;        // 0: the current view
  std::int32_t background = 242;       // 242: none
  std::int32_t pen = 7;
  std::int32_t filter = 0;
  std::int32_t hem_width = 0;          // -50 .. 50
};
extern EXPORT_COMMAND_STATE export_command_state;

int cmd_exp3d();
int cmd_exp2d();

// Settings blocks of the 2D switches: monochrome, exact, full extents, the
// five matching and joining flags (32 bytes), the metafile's width, height,
// frame and placeable header, the projection label.
enum : std::int16_t {
  EXP2D_MONOCHROME = 1014,
  EXP2D_EXACT = 1015,
  EXP2D_FULL_EXTENTS = 1016,
  EXP2D_MATCHING = 1017,
  EXP2D_METAFILE_WIDTH = 1023,
  EXP2D_METAFILE_HEIGHT = 1024,
  EXP2D_METAFILE_FRAME = 1025,
  EXP2D_METAFILE_PLACEABLE = 1026,
  EXP2D_LABEL = 1029,
};
// The command's switches into their blocks, and back (exp2d takes them at its start).
void export2d_switches_store();
void export2d_switches_load();

// The option dialogues: 3 when the export may go on, else the result that
// ends the command.
int export_opts_dxf(int is_3d);
int export_opts_size(const char* kind_text, int is_metafile);
int export_opts_basic(const char* kind_text);
int export_opts_raster(int is_jpeg);
int export_opts_scene();
// The options dialog at the export pages (46 3D, 37 2D): 3 confirmed, else 0
// (also while the options dialog is not there).
int export_opts_page(int is_3d);
// The file dialog's options button: the options page of the filter shown
// (1 → 46, 2 → 47, 5 → 50).
void export3d_file_dialog_hook(int filter);
// 1 for releases 10, 11 and 12; else message 12619 and 0.
int export_dxf_version_check(int version);
// For picking objects of the polygon dump: the object's top-level owner when
// its class (numeric attribute "Type": 1, 2 or other) is switched on.
ENT_HEADER* export_polygon_root_filter(ENT_HEADER* object);

// Puts the two handlers where the furniture module gives them to the core.
void export_commands_install();
