// Configuration files (".cfg"): the parameter blocks of flag 1 behind a
// header, closed by the count of the bytes before it.
//
//   "CONFIGVERSION", the configuration version in two digits ("07"),
//   "WINDOWS V117" (the body version), u32 program version number 1,
//   u32 program version number 2, the block list, u32 bytes before this field.
//
// A file is written through a new file that takes its name only when whole,
// so a failed save leaves the old file as it was.
#pragma once

#include <cstdint>

struct BFS;

// Results of config_file_apply (also message ids).
constexpr int CONFIG_APPLIED = 13001;
constexpr int CONFIG_NOT_FOUND = 13007;
constexpr int CONFIG_NOT_READABLE = 12529;
constexpr int CONFIG_LOAD_FAILED = 12565;

// What applying a configuration touches above this layer; each may stay empty.
struct CONFIG_SEAMS {
  void (*interface_font_recreate)();  // from the application's font settings
  void (*panels_rebuild_all)();
  void (*views_history_clear)();  // the views' own history (rconfig)
  void (*views_layout)();         // lays the views out again (rconfig)
};
extern CONFIG_SEAMS config_seams;

// 1, or 0 (reported; the old file, if any, stays whole).
int config_file_save(const char* path);
// 1, or 0 when the file cannot be read, is of another program version
// number 1, holds a bad block or its closing count does not match its size.
// Blocks read before a failure keep their new values.
int config_file_load(const char* path);
// Reads the header up to the block list: the configuration version (1..7),
// the two program version numbers and the body version code (13628..13638).
// 1 or 0.
int config_file_read_header(BFS* stream, std::int32_t* config_version, std::int32_t* version1,
                            std::int32_t* version2, std::int32_t* version_code);
// From the start of the block list (after the header), passes over blocks
// until the one of that id: 1 with the stream at its content (and its length
// in *length when asked), 0 when the list has none or cannot be read.
int config_file_find_block(BFS* stream, std::uint16_t id, std::uint16_t* length = nullptr);
// Loads a configuration file in place of the one in force. path (260 bytes)
// comes back as the full path tried; a bare name that is not found in the
// current folder is looked for in `folder` (null or empty: nowhere). When the
// file is refused the previous configuration is restored from a copy in the
// temporary folder. A result above.
int config_file_apply(const char* folder, char* path);
