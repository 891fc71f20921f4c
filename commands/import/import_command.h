// The import command (1015): a drawing or model file of one of nine kinds
// read into the scene, moved into the current user frame, in one undo step,
// with a report of what was read. FRG drawings are read here; the other kinds
// go to their readers through the seams below.
//
// import_file_by_kind answers the number read (0 when the file cannot be
// opened or no reader serves the kind, which shows 5367).
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct BFS;
struct ENT_LIST;

// The kinds, in the order of the file dialog's filters.
enum ImportKind : int {
  IMPORT_PLT = 0,
  IMPORT_PIC = 1,
  IMPORT_FRG = 2,
  IMPORT_DXF = 3,
  IMPORT_WMF = 6,
  IMPORT_EXCHANGE = 301,
  IMPORT_STL = 302,
  IMPORT_EXCHANGE_ENTITY = 303,
  IMPORT_GRID = 310,  // point-grid text files, the ninth filter
};
constexpr int IMPORT_KIND_COUNT = 9;

// Filled by the owners of the file readers and of the options dialog. Each
// reader answers the number of elements or entities it read; the elements
// of the collecting kinds go through import_add_element.
struct IMPORT_KIND_SEAMS {
  int (*dxf)(BFS* stream, ENT_LIST* list);
  int (*stl)(BFS* stream, ENT_LIST* list, const MAT4* scale);
  int (*plt)(BFS* stream, ENT_LIST* list, int collect);
  int (*pic)(BFS* stream, ENT_LIST* list, int collect);
  int (*exchange_count)(BFS* stream, ENT_LIST* list);
  int (*wmf)(const char* path, ENT_LIST* list, int collect);
  int (*exchange_entity)(BFS* stream, ENT_LIST* list);
  int (*grid)(BFS* stream, ENT_LIST* list);
  // The general options dialog at the page of the import settings: 3 when
  // confirmed. Empty: the options button does nothing (0).
  int (*options_dialog)();
};
extern IMPORT_KIND_SEAMS import_kind_seams;

void import_command_install();
int cmd_import();
// Reads the file with the kind's reader into the list; with collect (kinds
// 0, 1, 2, 6) the elements left in the buffer become one more Frame and the
// result is the number of buffered elements.
std::int32_t import_file_by_kind(int kind, const char* path, ENT_LIST* list, int collect, const MAT4* scale);
// The file dialog's options button: the options dialog at the import page.
int import_options_hook();
