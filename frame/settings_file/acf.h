// The user settings file: the placement of the tool panels, the docking lists
// of the window kinds and the whole named settings tree, kept between runs.
// Read once while the interface is set up, written once when the main loop
// ends (to $XDG_CONFIG_HOME/Vorn/Ordel/Ordel.acf; when that file is missing the
// program folder's Ordel.acf is read). The write replaces the file whole or
// not at all. Neither side shows a message: a missing or damaged file leaves
// the defaults, a failed write the old file.
//
// Layout, little-endian: "J7AcfFile V", a version digit and two zero bytes; the
// docking band order (four i32); i16 N panel records, u16 12345; i16 M list
// records, u16 12345; version 2 then the settings tree (core/settings/opttree.h).
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"

struct BFS;

constexpr int ACF_PATH_SIZE = 260;
constexpr std::uint16_t ACF_END_MARKER = 12345;
constexpr int ACF_HEADER_SIZE = 14;
constexpr int ACF_PANEL_FIELDS_SIZE = 22;

// The order in which the four docking bands (0 top, 1 bottom, 2 left, 3 right)
// take their room from the frame's client area; the docking reads it.
const std::int32_t* dock_band_order_value();
void dock_band_order_set(const std::int32_t order[4]);

// The file's path (Windows-1251) into a buffer of ACF_PATH_SIZE: with check,
// the user's file when it exists, else the program folder's, else 0; without,
// the user's (where it is written). 0 also when the folder's name does not fit
// the buffer or the code page.
int opt_file_path(char* buffer, int check);

int opt_file_write_header(BFS* s);
// Stores the version (1 or 2) in *version; 0 for anything else.
int opt_file_check_header(int* version, BFS* s);

// The band order and the panel records (each panel takes its running number);
// the list records. 0 at the first failed write, a panel without a name, or a
// panel handler that answers 0 to writing its own block.
int opt_file_write_panels(BFS* s);
int opt_file_write_panel(std::int32_t panel, BFS* s);
int opt_file_write_lists(BFS* s);
int opt_file_write_list_entry(const DOCK_ENTRY* entry, const PANEL* panel, BFS* s);
// Reads and applies both layout sections: the band order, the panels that
// still exist at a placement they allow, and the lists of the window kinds
// that still exist. What was applied before a fault stays.
int opt_file_read_panels(BFS* s);

// The shutdown writer: the registered settings and the colours into the tree,
// then the file; the tree is cleared afterwards either way. 1, or 0 with the
// old file untouched.
int opt_file_save();
// The start-up reader, only while the interface is being registered; on a
// complete read the registered settings and colours come out of the tree. 1 or 0.
int opt_file_load();
// One value straight from the file into a zeroed buffer, before the panels
// exist; the bytes copied (0 for a version-1 file).
int opt_read_from_file(const char* name, void* buffer, int size);

// The frame's settings-file seams.
void settings_file_install();
