// The DXF writer of releases 10 to 12 ("AC1006", "AC1009"), text or binary:
// the group writer over the shared table of group codes, entity heads with
// layer, line type and colour, HEADER, TABLES, BLOCKS, ENTITIES and EOF.
// Bodies are 3DFACEs (release 10) or polyface meshes (11 and 12). No CLASSES
// or OBJECTS sections, no handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct BFS;
struct ENT_HEADER;

struct DXF_USED_BLOCK {
  std::int32_t uses;
  std::int32_t block;  // index in the block table
  std::string name;    // the name in the file
};

// One export's state; dxf_context points at it while the export runs.
struct DXF_EXPORT_CONTEXT {
  std::int16_t work[2]{};
  BFS* stream = nullptr;
  std::vector<DXF_USED_BLOCK> blocks;
  std::vector<ENT_HEADER*> dimensions;  // in the order they are written, each with its "*D<n>" block
  std::size_t dimension_next = 0;
  std::int32_t vertex_base = 0;  // of the polyface mesh being written
  std::int16_t colour = 0, layer = -1;
  std::uint32_t face_mark = 0;
  std::int32_t faces_skipped = 0;
  std::int32_t depth = 0;    // paths open; depth 1 writes the POLYLINE
  std::int32_t planar = 0;   // the open POLYLINE is a 2D polyline
  D_POINT normal{};          // of the open 2D polyline
  MAT4 ocs{};                // world to its object coordinates
  D_POINT last_vertex{};
  std::int32_t closed = 0;
  std::int16_t line_type = 0;
  D_POINT extents[2]{};
  // The options of the run.
  int binary = 0, release = 12, normals_up = 0, include_hidden = 0;
};
extern DXF_EXPORT_CONTEXT* dxf_context;
// Hidden objects (and those on hidden layers) are written too; not stored.
extern int dxf_include_hidden;

// A fresh context for a run with the stored options, made current.
void dxf_context_begin(DXF_EXPORT_CONTEXT* c, BFS* stream);

// One group: text "%3d" (or "%4d" from 1000) CR LF and the value CR LF;
// binary one code byte (255 and 16 bits from 256) and the value (texts with
// a NUL), no comments (999). A code outside the table shows message 12577.
// 1, or 0 when the code is unknown or the stream failed.
int dxf_write_group(BFS* stream, int code, const char* text);
int dxf_write_group_real(BFS* stream, int code, double value);
int dxf_write_group_int(BFS* stream, int code, std::int32_t value);
// x, y, z as the groups code, code + 10, code + 20.
int dxf_write_group_point(BFS* stream, int code, const D_POINT* p);

// Entity names by index (0 "SECTION" ... 34 "DIMSTYLE").
enum DxfEntity : int {
  DXF_SECTION = 0, DXF_ENDSEC, DXF_HEADER, DXF_TABLES, DXF_TABLE, DXF_ENDTAB, DXF_LTYPE, DXF_LAYER, DXF_STYLE,
  DXF_VIEW, DXF_BLOCKS, DXF_ENTITIES, DXF_EOF, DXF_LINE, DXF_POINT, DXF_CIRCLE, DXF_ARC, DXF_TRACE, DXF_SOLID,
  DXF_TEXT, DXF_SHAPE, DXF_BLOCK, DXF_ENDBLK, DXF_INSERT, DXF_ATTDEF, DXF_ATTRIB, DXF_POLYLINE, DXF_VERTEX,
  DXF_SEQEND, DXF_3DLINE, DXF_3DFACE, DXF_DIMENSION, DXF_DSTYLE, DXF_ACAD, DXF_DIMSTYLE,
};
const char* dxf_entity_name(int entity);

// Group 0 with the name, 8 the layer ("DEFPOINTS" for -2, "0" for -1, 255
// and a layer not in the table), 6 the line type ("CONTINUOUS" for -1, 255,
// one not in the list or of fewer than two dashes; "BYLAYER" for -2), 62 the
// DXF colour of a colour index (0 for -2, none for other negative ones).
int dxf_write_entity_head(int entity, int colour, int layer, int line_type);

// The file's start (the binary sentinel), the HEADER section with the scene
// extents (scene 1) or the context's.
int dxf_write_header(int scene);
// TABLES, only when there are layers or line types.
int dxf_write_tables();
// BLOCKS (when any block is used), ENTITIES and EOF for the scene's objects
// or the selection.
int dxf_write_objects(int whole_scene);

// For the 2D drawing output. A text through its placement in the drawing
// plane (one TEXT a line), a dimension through the matrix into that plane
// (DIMENSION with the next "*D<n>" of the context's dimensions), each with
// the colour index (242 and 243: none) and layer given; 1, or 0 when a
// group failed or a text has no font or lines.
int dxf_write_text_as(ENT_HEADER* object, const MAT4* placement, int colour, int layer);
int dxf_write_dimension_as(ENT_HEADER* object, const MAT4* transform, int colour, int layer);
// 1 for a dimension of kinds 0..3, the ones written with a block.
int dxf_dimension_has_block(const ENT_HEADER* object);
// BLOCKS for the context's used blocks and dimensions; nothing when there are none.
int dxf_write_blocks_section();

// A block name for the file: cut to 31 characters, Cyrillic letters
// transliterated, other high characters "$", Latin letters upper-cased,
// digits and "$-_" kept, anything else "_". target holds 32 bytes.
void dxf_latin_name(const char* source, char* target);
