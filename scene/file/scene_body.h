// The scene file writer: scene_save writes a whole scene file (header, scene
// frame, body) and scene_write_body the body with its sections: type names,
// layers, the three sub-sections, model unit and version numbers, tagged
// blocks, attribute and draft data, the geometry pool, block definitions,
// shape tables, the object records and the tail blocks.
//
// Only what the saved objects use is written. Attribute definitions with
// their values, attribute sets, draft entries and core table items share one
// numbering from 1 in writing order; pool shapes and block definitions are
// numbered from 0; object records refer to all of them by these numbers.
//
// Every writer answers 1, or 0 at the first write that failed (the stream has
// reported it). scene_save writes a new file beside the target and puts it in
// the target's place only when it is complete: a failure leaves the old file
// as it was.
#pragma once

#include <cstdint>
#include <string>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "scene/file/scene_file_state.h"

struct BFS;
struct CNTR;
struct ENT_HEADER;
struct SCENE_INFO;

// The body's section header.
constexpr char SCENE_BODY_HEADER[] = "WINDOWS V1";
// Limits of a contour record.
constexpr int SCENE_CONTOUR_MAX_POINTS = 250;
constexpr int SCENE_CONTOUR_MAX_EDGES = 400;
constexpr int SCENE_CONTOUR_MAX_LOOPS = 222;
constexpr int SCENE_CONTOUR_MAX_FACES = 202;
// The named-frames sub-section keeps its length in 16 bits.
constexpr int SCENE_FRAMES_MAX = 402;
constexpr int SCENE_FRAME_RECORD = 163;
// Texts: the contour limits (field 0: the four counts and limits).
constexpr int SCENE_TXT_CONTOUR = 5855;
// The warning for named frames beyond the sub-section's room.
constexpr int SCENE_TXT_FRAMES_DROPPED = 30111;

// Saves the scene's objects (list slot 0), or with `selection` those of the
// selection (slot 1). The transforms, when given, are applied to each object
// before it is measured and written and undone after. The number of objects
// written goes to *count. An object without extents stops the save and
// leaves the file as it was. With an information record its file time is
// refreshed from the new file.
int scene_save(const char* path, int selection, std::int32_t* count, SCENE_INFO* info, const MAT4* before,
               const MAT4* after);

// With extents, the objects are measured on the walk that marks what they
// use and *extents gets their box (empty when none has one); an object
// without extents stops the write.
int scene_write_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, const MAT4* before,
                     const MAT4* after, D_POINT extents[2] = nullptr);
int scene_write_type_names(BFS* stream);
// Head (1) or tail (0) tagged blocks: the parameter blocks as tag -1, then
// what the furniture module's hook appends; ended by six zero bytes.
int scene_write_tagged_blocks(int head, BFS* stream);
// The three sub-sections behind the layer table, with their count byte.
int scene_write_subsections(BFS* stream);

// The scene's extents measured on the marking walk: each object between the
// two transforms (either may be null); box empty (minimum above maximum)
// while no object has one.
struct SCENE_MEASURE {
  const MAT4* before;
  const MAT4* after;
  D_POINT box[2];
};
// Marks what the objects of the list (and, saving the whole scene, the block
// definitions) use; numbers the used pool shapes. Clears earlier marks first.
// With measure, also measures each object as it is marked: 0 at the first
// that has no extents, else 1.
int scene_mark_used(ENT_LIST* list, int slot, int whole_scene, SCENE_MEASURE* measure = nullptr);
// Decides which block definitions are written and numbers them; the number
// of unused ones among them in *unused.
int scene_number_block_defs(int whole_scene, std::int32_t* unused);
int scene_write_block_defs(BFS* stream);
int scene_write_block_def(BFS* stream, std::int32_t index);
int scene_write_attr_data(BFS* stream);
int scene_write_pool(BFS* stream);
// A polygon record in the contour record layout. Counts over the limits are
// reported (message, text 5855) and written all the same.
int scene_write_contour(BFS* stream, const CNTR* record);
// Counts beyond the contour record's limits, and their message (text 5855,
// field 0, with the four counts and limits).
bool scene_contour_over_limits(int points, int edges, int loops, int faces);
void scene_report_contour_limits(int points, int edges, int loops, int faces);
// A field of a text whose every "%d" in turn takes the next number.
std::string scene_text_numbers(int text, int field, const int* numbers, int count);
// Panel shape references that cannot be had: a table record that the tables
// do not hold (field SCENE_PANEL_NO_RECORD), a table while the tables are not
// read (SCENE_PANEL_NO_TABLES), a value-store item that is not there
// (SCENE_PANEL_NO_ITEM). The part names the reference (face, edge, member
// number from 1); table 0 the shape table, 1 the body table. An error message.
constexpr int SCENE_TXT_PANEL_REFS = 30180;
enum : int {
  SCENE_PANEL_NO_RECORD = 0,
  SCENE_PANEL_NO_TABLES = 1,
  SCENE_PANEL_NO_ITEM = 2,
  SCENE_PANEL_PART_NAMES = 3,
  SCENE_PANEL_TABLE_NAMES = 7,
};
enum : int { SCENE_PANEL_PART_SHAPE, SCENE_PANEL_PART_FACE, SCENE_PANEL_PART_EDGE, SCENE_PANEL_PART_MEMBER };
void scene_report_panel_ref(int field, int part, int index, std::uint32_t number, int table);
// A surface record as it lies in its stream, with its filler bytes.
int scene_write_surface(BFS* stream, const std::uint8_t* record);
// u16 length and the bytes of a block that begins with its own 16-bit length,
// or u16 0xFFFF for null.
int scene_write_blob(BFS* stream, const std::uint8_t* blob);
// One object record with its members.
int scene_write_object(BFS* stream, ENT_HEADER* object);
// The same for a caller outside the scene writer: a tree holding a type
// without a write operation is refused before anything is written (read
// failure kind 2). 1, or 0 when that or a write fails.
int obj_write_attr_data(BFS* stream, ENT_HEADER* object);

// Gives an object concrete values for its unset header fields (not for the
// types exempt from it); what it changed goes into the report word
// (scene_file_state.scene_default_report).
void scene_substitute_defaults(ENT_HEADER* object);

// The shared numbers while a body is written: of an attribute set, of a pool
// shape (-1 not written), of a block definition (-1 not written).
std::uint32_t scene_set_number(std::int32_t set);
std::int32_t scene_shape_number(std::int32_t stream);
std::int32_t scene_block_number(std::int32_t index);

// Puts the core types' write operations into the method table's write row
// (a cell provider of the table build): call before the build.
int scene_file_install();
