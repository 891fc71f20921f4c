// The scene file reader: whole files (scene_load_file), bodies of every
// version (scene_read_body, old bodies by scene_read_old_body), the object
// records and the geometry pool's records.
//
// While a body is read, the reader state below maps what the file numbers
// (types, layers, attribute items, draft entries, pool shapes, block
// definitions) onto what the program holds. A nested load (the members of an
// external block definition) saves the state and restores it after.
//
// Every reader answers 1, or 0 at the first failure (reported where it
// happened). A count or length read from the file is checked against the
// bytes left (scene_read_room) before anything is allocated for it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "scene/file/scene_file_state.h"

struct BFS;
struct CNTR;
struct ENT_HEADER;
struct OMOD_WALK;
struct SCENE_INFO;

// Texts: a section this program does not read yet (its argument: the
// section's name, a field of SCENE_TXT_SECTION_NAMES).
constexpr int SCENE_TXT_SECTION_REFUSED = 30112;
constexpr int SCENE_TXT_SECTION_NAMES = 30113;
enum : int {
  SCENE_SECTION_FONTS = 0,
  SCENE_SECTION_TEXT_BLOCKS = 1,
  SCENE_SECTION_MATERIALS = 2,
  SCENE_SECTION_SHAPE_TABLES = 3,
  SCENE_SECTION_PANEL_DATA = 4,
  SCENE_SECTION_OLD_TEXT = 5,
};
// Refuses a section by name (an error message); 0.
int scene_read_refuse(int section);
// The dialog that asks where a file not found went: 1 with the new path, 0
// cancelled, 2 passed over (the file dialogs' NEW_LOCATION).
int scene_ask_new_location(std::string* path);

// Texts: a part of the body whose length does not agree with what it holds
// (its argument: the part's name, a field of SCENE_TXT_PART_NAMES).
constexpr int SCENE_TXT_DAMAGED = 30160;
constexpr int SCENE_TXT_PART_NAMES = 30161;
enum : int {
  SCENE_PART_TYPE_NAMES = 0,
  SCENE_PART_COORD_FRAMES = 1,
  SCENE_PART_AMBIENT = 2,
  SCENE_PART_VIEWS = 3,
  SCENE_PART_HEAD_BLOCKS = 4,
  SCENE_PART_ATTRIBUTES = 5,
  SCENE_PART_BLOCK_DEFS = 6,
  SCENE_PART_OBJECT = 7,
  SCENE_PART_TAIL_BLOCKS = 8,
  SCENE_PART_END = 9,
  SCENE_PART_NAMED_TABLES = 10,
};
// Says that the part is damaged (an error message); 0.
int scene_read_damaged(int part);
// Texts: a path that names no regular file; an object record whose geometry
// holds a NaN or an infinity.
constexpr int SCENE_TXT_NOT_REGULAR = 30162;
constexpr int SCENE_TXT_BAD_NUMBER = 30163;

// The reader's state is scene_file_state.scene_reader (scene_file_state.h).

// Moves the state out into *saved and leaves a fresh one; restore moves it back.
void scene_reader_state_save(SCENE_READER_STATE* saved);
void scene_reader_state_restore(SCENE_READER_STATE* saved);

// The mappings of the body being read. 0 maps to 0; a number the body did
// not define maps to 0.
std::uint32_t scene_map_shared(std::uint32_t file_number);
// Appends the program number of the next item of the shared numbering.
int scene_shared_append(std::uint32_t program_number);
// -1 for a number outside the type name table or a type the program lacks.
std::int32_t scene_map_type(std::int32_t file_type);
// 255 stays 255; without a map the number is kept.
std::uint8_t scene_map_layer(std::uint8_t file_layer);
// Line type and width of an entry of the 13632 table; 0 beyond the table.
int scene_line_style(std::uint32_t index, std::uint8_t* line_type, double* width);

// Whether `count` items of `size` bytes can still follow in the stream (and
// inside the current record's limit); checked in 64 bits. A failed check
// reports the record's part as damaged when the record being read ends
// first, else the stream's end of file (105) unless the stream is quiet at
// its end.
int scene_read_room(BFS* stream, std::uint64_t count, std::uint64_t size);

// Nested loads deeper than this are refused.
constexpr int SCENE_LOAD_DEPTH_MAX = 16;

// Reads a scene file, or the memory block when one is given, and appends its
// objects to `destination` (slot 0), each transformed by `transform` when
// given. min and max get the scene's extents (transformed, and scaled when
// the file's model unit differs from the program's).
int scene_load_file(const char* path, D_POINT* min, D_POINT* max, SCENE_INFO* info, const MAT4* transform,
                    ENT_LIST* destination, void* block, std::int32_t size);
// Reads a body (its section header first) and appends its objects to list
// in the given slot; the count read goes to *count. Fails leaving the list,
// the pool and the block table as they were.
int scene_read_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, std::uint8_t header_version,
                    SCENE_INFO* info);
// 1 when the stream, standing behind the header and the scene frame, has
// been brought to the named views sub-section of a body of code 13637 or
// later.
int scene_seek_named_views(BFS* stream, std::uint8_t header_version);
// The folder (native, ending with '/') of the innermost file being read;
// empty while no file is (a memory block read at the outermost level).
std::string scene_load_folder();

// The sections of a body in their order.
int scene_read_frames(BFS* stream, int keep);
int scene_read_ambient(BFS* stream, int keep);
int scene_read_line_styles(BFS* stream, int skip);
int scene_read_tagged_blocks(BFS* stream, int head);
int scene_read_attr_data(BFS* stream);
int scene_read_pool(BFS* stream);
int scene_read_block_defs(BFS* stream, const char* progress_title);
int scene_read_block_def(BFS* stream);

// One object record; on failure *object is null and nothing is left allocated.
int scene_read_object(BFS* stream, ENT_HEADER** object);
// The record reader as a walk visitor: walk->user[0] holds the stream.
int scene_read_object_header(ENT_HEADER* object, OMOD_WALK* walk);
// u16 length (0xFFFF: none, *blob null) and the bytes into a new block that
// starts with its 16-bit length.
int scene_read_blob(BFS* stream, std::uint8_t** blob);

// What the pool reader reports once: a bad edge point once per shape, a bad
// double once for the whole pool.
struct SCENE_POOL_REPORT {
  int edge_reported = 0;
  int double_reported = 0;
};
// A contour record of the pool into a new record (*record, freed by the caller).
int scene_read_contour(BFS* stream, CNTR** record, SCENE_POOL_REPORT* report);
// A surface record of the pool, in the layout kept in memory (without its
// filler bytes), into *record.
int scene_read_surface(BFS* stream, std::vector<std::uint8_t>* record);
// NaN or beyond 1e35 in magnitude: 0, reported once (code 13); below 1e-35: 0.
void scene_check_double(double* value, SCENE_POOL_REPORT* report);

// Texts of files whose header says code page 866: a text in place, and an
// attribute value of a type (texts whole, yes/no after its truth byte, text
// lists with the list marks of old files, 0xFF, made 0x01).
void scene_dos_text(char* text);
void scene_dos_value(std::uint8_t type, std::vector<std::uint8_t>& value);
// Finds or adds a value (in the program's layout) of a definition, makes it
// the definition's default when `kind` is 2 and it has none, and appends its
// number to the shared numbering; a null value appends 0. A value equal byte
// for byte to one the definition holds is that one, whatever the definition:
// loading a file again adds no values. 1, or 0.
int scene_store_read_value(std::int32_t definition, const std::uint8_t* value, int kind);
// Stores an attribute set read from a file (none when no pair is left) and
// appends its number to the shared numbering. 1, or 0.
struct ATTR_PAIR;
int scene_store_read_set(const std::vector<ATTR_PAIR>& pairs);

// A pool shape of kind != 0 from its stored blob (taken), padded with zeros
// (as bodies before 13636 stored them shorter) when `padded` is set: a
// primitive of kind 1..9 built again from its parameters. A kind that is no
// primitive, or parameters its builder refuses, are damage (file message 9,
// after the builder's own message); the shape then holds nothing.
struct BREP_STREAM;
int scene_pool_shape_from_blob(BREP_STREAM* shape, std::uint8_t* blob, int padded);

// Bodies of codes 13614 to 13621.
int scene_read_old_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, std::int32_t code,
                        SCENE_INFO* info);

// Puts the core types' read operations into the method table's read rows
// (a cell provider of the table build): call before the build.
int scene_file_read_install();
