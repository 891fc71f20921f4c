// The process-wide state of the scene file code that its readers, writers
// and loaders share, and the callers that ask how a load went.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ENT_HEADER;
struct SCENE_INFO;

// One entry of the line style table that bodies of code 13632 carry behind
// the layer table.
struct SCENE_LINE_STYLE {
  std::uint8_t line_type;
  double width;
};

struct SCENE_READER_STATE {
  int dos = 0;                       // the header's texts are code page 866
  std::int32_t code = 0;             // the body's version code (172 rule applied)
  int mapping = 0;                   // 1 while a body is read
  std::int32_t writer_version[2] = {0, 0};
  std::vector<std::uint32_t> shared;  // file number - 1 -> program number (0 none)
  std::vector<std::int32_t> types;    // file type number -> registered type, -1 none
  std::vector<std::uint8_t> layers;   // file layer -> program layer; empty: no map
  std::vector<SCENE_LINE_STYLE> line_styles;
  std::int32_t pool_base = 0;   // pool shapes held before this load
  std::int32_t block_base = 0;  // block definitions held before this load
  int pending_externals = 0;    // an external block definition was read
  // The values each definition held, by their bytes, so that a value read again is shared, not added again.
  std::map<std::int32_t, std::map<std::string, std::int32_t>> values;
  std::uint64_t limit = 0;      // absolute offset the current record may not pass (0: the stream's end)
  // The file numbers of the fonts and text blocks of the body's draft lists,
  // each from first up to end (exclusive); none while both are 0.
  std::uint32_t draft_fonts[2] = {0, 0};
  std::uint32_t draft_texts[2] = {0, 0};
  int limit_part = 0;           // the part (SCENE_PART_...) that limit ends
};

// The marks of one body: 0 not used, -1 used and not yet numbered, above 0
// the shared number (attribute items) or the use count (block definitions).
struct SCENE_WRITE_MARKS {
  std::vector<std::int32_t> defs;    // by attribute definition number
  std::vector<std::int32_t> values;  // by attribute value number
  std::vector<std::int32_t> sets;    // by attribute set id
  // by body stream index: -1 not written, else the new number, given in the
  // order the walk meets them (not the streams' order, which rebuilding changes)
  std::vector<std::int32_t> shapes;
  std::int32_t shape_count = 0;
  std::vector<std::int32_t> block_uses;    // by block index: -1 never written
  std::vector<std::int32_t> block_numbers; // by block index: -1 not written
  std::vector<std::uint8_t> block_walked;
  std::int32_t next_number = 1;       // the shared numbering
  std::int32_t set_buffer = 0;        // the largest used set's pairs, in bytes
};

struct SCENE_FILE_STATE {
  // The current scene's record; made by the scene state's set-up, freed with it.
  SCENE_INFO* scene_info_current = nullptr;
  // Set: a plain load marks the new objects modified, notes them in the undo
  // step, draws them when asked and shows the load report (the block insertion
  // clears it while it reads a file for a definition).
  int scene_load_report = 1;
  // Set by every read into the scene: 1 when the file could not be read (12654 shown).
  int scene_load_failed = 0;
  // The nesting depth of external loads (0 at the top level).
  int scene_load_depth = 0;
  // The object whose members are being read (null at the top).
  ENT_HEADER* scene_read_parent = nullptr;
  // 1 while an old body is read: members are old records too.
  int scene_reading_old = 0;
  // The default-substitution report word: bits 1 colour, 2 layer, 4 line type,
  // 8 width. Cleared before the object records of a body are written.
  std::uint32_t scene_default_report = 0;
  // 1 while a body is being written.
  int scene_writing_body = 0;
  // 1 while the selection is being saved: unused block definitions and the
  // construction reference table then stay out.
  int scene_saving_selection = 0;
  SCENE_READER_STATE scene_reader;
  SCENE_WRITE_MARKS scene_marks;
};
extern SCENE_FILE_STATE scene_file_state;
