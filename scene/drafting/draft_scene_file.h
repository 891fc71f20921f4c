// The drafting's part of scene files: what a body writes of the draft record
// (the fonts and text blocks its Text, Dim and Note objects use, in the shared
// numbering, then the core tables), the draft references of those records,
// and reading them back (fonts by name, loaded or found among those loaded;
// text blocks stored anew, each a text block of the objects that refer to it).
//
// Filled into the scene file's seams at the drafting's start-up and taken out
// at its end. A damaged draft list or a reference without its item refuses the
// file with a message naming the section and the fault; an object that refers
// to an entry the draft record does not hold fails the save (the old file
// stays).
#pragma once

#include <cstdint>

struct BFS;
struct ENT_HEADER;

// Texts: a damaged draft section (the section's name and the fault follow), the
// faults (fields of DRAFT_TXT_SCENE_FAULTS), an object whose entry is missing.
constexpr int DRAFT_TXT_SCENE_DAMAGED = 13449;
constexpr int DRAFT_TXT_SCENE_FAULTS = 13450;
constexpr int DRAFT_TXT_SCENE_UNWRITTEN = 13451;
enum : int {
  DRAFT_FAULT_BEYOND_FILE = 0,
  DRAFT_FAULT_NO_ZERO = 1,
  DRAFT_FAULT_NAME_TOO_LONG = 2,
  DRAFT_FAULT_BEYOND_LARGEST = 3,
  DRAFT_FAULT_NO_ITEM = 4,
};

void draft_scene_file_install();
void draft_scene_file_remove();

// The seams' operations, for the tests.
void draft_scene_clear_marks();
void draft_scene_mark_object(ENT_HEADER* object);
// T (the largest block the draft record has stored since it was made, at
// least 1 so that the lists and the core tables always follow), the used
// fonts by their stored file names, the used text blocks, then the handle
// tables and the materials; each entry takes the next number from *next.
int draft_scene_write(BFS* stream, std::int32_t* next);
std::uint32_t draft_scene_handle_number(std::uint32_t handle);
// The Text, Dim or Note data record, its references in the shared numbering
// while a body is written.
int draft_scene_write_object(ENT_HEADER* object, BFS* stream);
int draft_scene_read(BFS* stream, std::uint32_t largest);
int draft_scene_read_refs(ENT_HEADER* object);
void draft_scene_read_end();
// The block of a font a file names: loaded by its bare name (from beside the
// scene first), or the dimension font when it cannot be had.
std::int32_t draft_scene_font_block(const char* stored_name);

// The drafting settings' tagged block of the body's tail: a layout number
// (u16, DRAFT_SETTINGS_LAYOUT), then per dimension kind its font by file name
// and its text template (each u32 length and bytes), the text style (u8 flags,
// five f64), the format byte, the rounding step and the tolerance scale; the
// defaults every new dimension copies; the arrow kind byte; the measure and
// size factors; then what the dimension commands keep (i16 kind filter, f64
// spacing, i16 linear kind, entry mode and angular kind), then the value
// coefficient new dimensions take (f64). Layout 1 ends before the coefficient.
constexpr std::uint16_t DRAFT_SETTINGS_LAYOUT = 2;
constexpr std::uint16_t DRAFT_SETTINGS_LAYOUT_FIRST = 1;
int draft_settings_write(BFS* stream);
// Takes the block's content (`length` bytes) into the settings; one of layout
// 1 leaves the value coefficient alone. A block of a newer layout is passed over (1, nothing taken); one that ends early or holds
// a value the settings cannot take changes nothing and answers 0.
int draft_settings_read(BFS* stream, std::uint32_t length);
