// The small import kinds: STL models (binary and ASCII) and point grids
// become meshes; HP-GL plotter files become lines; the program's picture
// files (".pic") become lines, arcs and circles. Readers answer the number of
// objects made (collected elements count as made); what was made before a
// failure stays in the list.
#pragma once

#include <cstdint>

struct BFS;
struct ENT_HEADER;
struct ENT_LIST;
struct MAT4;

// The model scaled by the import matrix about the centre of its box. A file
// that is neither binary STL nor starts with the two ASCII lines shows 12576.
std::int32_t stl_import(BFS* stream, ENT_LIST* list, const MAT4* import_matrix);
// Plotter units of 0.02488 mm; "PU" moves, "PD" draws to its first pair,
// "SP" n takes colour (n - 1) mod 16; other commands are passed over.
std::int32_t plt_import(BFS* stream, ENT_LIST* list, int collect);
std::int32_t pic_import(BFS* stream, ENT_LIST* list, int collect);
// Grids of rows x columns points (a header line "rows columns colour" and a
// line "x y z" a point), each one mesh.
std::int32_t grid_import(BFS* stream, ENT_LIST* list);
// The mesh of the next grid (not linked anywhere); null at the end of the
// file or after an error (reported). *line counts the lines read.
ENT_HEADER* grid_read_mesh(BFS* stream, std::int32_t* line);
