// What the scene body writer asks of the subsystems that come later: the
// drafting data (texts, dimensions, notes and the fonts and text blocks they
// use), the named coordinate frames, the lighting and unit settings and the
// construction tools' tables. Each slot is filled by its owner at start-up;
// while a slot is empty the writer writes the section's empty form, as each
// line says.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct BFS;
struct SCENE_INFO;
struct ENT_HEADER;

constexpr int SCENE_FRAME_NAME_SIZE = 31;
// The tag of the tail's tagged block that keeps the drafting settings.
constexpr std::int16_t SCENE_TAG_DRAFT_SETTINGS = -2;

struct SCENE_FILE_SEAMS {
  // The named coordinate frames: how many, and one by index (a name of at
  // most 30 characters and its matrix). Empty: none.
  std::int32_t (*frame_count)();
  int (*frame_at)(std::int32_t index, char name[SCENE_FRAME_NAME_SIZE], MAT4* matrix);
  // The ambient light colour, red, green, blue, alpha. Empty: 0.2, 0.2, 0.2, 1.0.
  void (*ambient)(float rgba[4]);
  // The size of one drawing unit. Empty: 1.0.
  double (*model_unit)();
  // The construction reference table (the four cameras): its count and its
  // 324 bytes. Filled by the camera store. Empty: 0.
  int (*construction_table)(std::uint8_t table[324]);
  // Takes the table of a file read while its settings are taken (as the named
  // views are), when its count is not 0. Empty: passed over.
  void (*construction_table_read)(const std::uint8_t table[324], int count);

  // The drafting data. Clears the marks of the draft entries and core table
  // items before a save. Empty: nothing.
  void (*draft_clear_marks)();
  // Marks what the object uses of them (Text, Dim and Note objects' two draft
  // entries, the handle-table item of its handle link). Empty: nothing.
  void (*draft_mark_object)(ENT_HEADER* object);
  // Writes the draft data (the largest stored block size T, and when it is
  // not 0 the used fonts and text blocks and the two core tables), giving each
  // written item the next shared number from *next on. Empty: u32 0.
  int (*draft_write)(BFS* stream, std::int32_t* next);
  // The shared number of a handle-table item written by draft_write. Empty: 0.
  std::uint32_t (*handle_number)(std::uint32_t handle);
  // The type data of Text, Dim and Note objects, their draft references in
  // the shared numbering. Empty: the data record with both references 0.
  int (*write_text)(ENT_HEADER* object, BFS* stream);
  int (*write_dim)(ENT_HEADER* object, BFS* stream);
  int (*write_note)(ENT_HEADER* object, BFS* stream);

  // The construction tools' shape tables (the panels' shapes and bodies, not
  // built yet): clears their marks, marks what a Panel uses, then writes the
  // two tables. Empty: nothing, and two u32 0.
  void (*shape_tables_clear_marks)();
  void (*shape_tables_mark)(ENT_HEADER* panel);
  int (*shape_tables_write)(BFS* stream);

  // The content of the tail's drafting settings block (tag
  // SCENE_TAG_DRAFT_SETTINGS): the dimension styles and what the dimension
  // commands keep. Empty: the block is not written.
  int (*draft_settings_write)(BFS* stream);

  // Reading. A named frame by name (without regard to case): whether it
  // exists, and adding one at the head of the frames. Empty: frames are read
  // and dropped.
  int (*frame_exists)(const char* name);
  int (*frame_add)(const char* name, const MAT4* matrix);
  // Before a file is read: the frames held now become the older part. After
  // a file read with a transform: the frames it added take that transform.
  // Empty: loaded frames keep their matrices.
  void (*frames_mark_loaded)();
  void (*frames_transform)(const MAT4* matrix);
  // Takes a loaded ambient colour. Empty: dropped.
  void (*ambient_set)(const float rgba[4]);
  // Reads the draft lists behind a nonzero largest block size (fonts, then
  // text blocks), appending each item's program number to the shared
  // numbering. Empty: lists that are not empty are refused.
  int (*draft_read)(BFS* stream, std::uint32_t largest);
  // Maps the two draft references of a Text, Dim or Note record just read
  // (through the draft lists of the body while one is read); 0 refuses the
  // record, its references cleared. Empty: mapped through the shared
  // numbering, a number without its item refused.
  int (*draft_read_refs)(ENT_HEADER* object);
  // After a body was read or refused: what its draft lists brought and no
  // object kept is given back. Empty: nothing.
  void (*draft_read_end)();
  // The draft text height that Text heights of old bodies are divided by.
  // Empty: such Texts are refused.
  double (*draft_text_height)();
  // Takes the content of a drafting settings block (`length` bytes) when the
  // file's settings are taken; 0 refuses the file. Empty: passed over.
  int (*draft_settings_read)(BFS* stream, std::uint32_t length);
  // How many line types the draft information holds. Empty: 256.
  std::int32_t (*line_type_count)();
  // Reads the construction tools' two shape tables (not built yet). Empty:
  // tables that are not empty are refused.
  int (*shape_tables_read)(BFS* stream);
  // The block-insert dialog's option that takes a file's parameter blocks. Empty: 0.
  int (*insert_takes_blocks)();
  // After a body's head parameter blocks were taken: the views are laid out
  // again and take the rendering modes the settings hold. Empty: nothing.
  void (*views_settings_loaded)();
  // Computes the 120-byte extra record of the objects of a list from `first`
  // on (bodies that do not carry it). Empty: nothing.
  void (*compute_extra)(ENT_LIST* list, int slot, ENT_HEADER* first);
  // A file record number of shape table 0 or 1 as the program's record, its
  // use count raised when `use` is set; 0 for a number without a record.
  // Filled by the shape tables (not built yet). Empty: no table has records.
  std::uint32_t (*shape_table_map)(int table, std::uint32_t number, int use);

  // Makes the header's picture of the current view before a whole-scene save.
  // Empty: the record's picture as it is.
  void (*preview_render)(SCENE_INFO* info);
  // Asks for a scene's password: 1 (IDOK) with the typed text in out (81
  // bytes) when its length lies within minimum..maximum. Filled by the scene
  // information dialogs. Empty: the reader's own small question.
  int (*password_ask)(const char* title, char* out, int minimum, int maximum);
};
extern SCENE_FILE_SEAMS scene_file_seams;
