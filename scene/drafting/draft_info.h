// The draft record: the one process-wide store of the numbered blocks that
// drafting objects refer to (texts, loaded shape fonts, arrowheads, text
// symbols, line types, hatches), its draft information file (".dti") and the
// loading of shape fonts by name.
//
// Blocks are numbered from 1 (the block table index + 1) and each lives in
// one of six lists. A value of up to ten bytes sits in its entry, a longer one
// in the byte stream. The drafting settings are allocated with the record.
#pragma once

#include <cstdint>
#include <string>

#include "core/containers/barr.h"
#include "core/containers/blist.h"
#include "core/containers/bstream.h"
#include "scene/drafting/draft_types.h"

enum DraftList : int {
  DRAFT_LIST_TEXTS = 0,      // texts of Text and Dim objects, dimension templates
  DRAFT_LIST_FONTS = 1,      // loaded shape fonts
  DRAFT_LIST_ARROWS = 2,     // arrowhead definitions
  DRAFT_LIST_SYMBOLS = 3,    // text symbols
  DRAFT_LIST_LINETYPES = 4,
  DRAFT_LIST_HATCHES = 5,
  DRAFT_LIST_COUNT = 6,
};

constexpr int DRAFT_WORK_SIZE = 10000;  // the work buffer; also the longest definition in a file
constexpr int DRAFT_INLINE_MAX = 10;
constexpr std::uint8_t DRAFT_VALUE_STREAMED = 11;
constexpr int DRAFT_PATH_SIZE = 260;
constexpr int DRAFT_NAME_SIZE = 9;   // names of definitions, zero-terminated

// Error codes of the file and font functions.
enum DraftError : int {
  DRAFT_OK = 0,
  DRAFT_ERR_DATA = 1,       // bad data or a failed store
  DRAFT_ERR_IO = 2,         // read or write failure
  DRAFT_ERR_OPEN = 3,       // cannot create or read
  DRAFT_ERR_NO_CHARS = 4,   // a font without characters
  DRAFT_ERR_TOO_LARGE = 5,
  DRAFT_ERR_NOT_FOUND = 6,  // font file not found
  DRAFT_ERR_NOT_STORED = 7,
};

// One block entry in memory.
struct DRAFT_BLOCK {
  BLIST_LINKS links;
  std::uint8_t tag;                       // 0..10 inline length, DRAFT_VALUE_STREAMED
  std::uint8_t bytes[DRAFT_INLINE_MAX];
  std::int32_t length;                    // streamed values
  BSTREAM_POS position;
  std::int8_t list;                       // the list it is in; -1 once given back
  std::int32_t uses;                      // text blocks: the objects and settings that refer to it
};

struct DRAFT_INFO {
  BARR blocks;                            // of DRAFT_BLOCK
  BSTREAM stream;
  BLIST_HEAD lists[DRAFT_LIST_COUNT];
  BLIST_HEAD free_list;
  std::int32_t dim_font;                  // block numbers; 0 none
  std::int32_t text_font;
  TEXT_STYLE text_style;                  // the current text style
  std::int32_t reserved[2];
  std::int32_t largest;                   // the longest value stored since the record was made
  std::uint8_t* work;                     // DRAFT_WORK_SIZE bytes
  std::int32_t* indexes[4];               // lists 2..5: count + 1 block numbers in list order
  char name[14];                          // "j7_draft_info"
  char font_path[DRAFT_PATH_SIZE];
  char font_folder[DRAFT_PATH_SIZE];
  char reserved_path[DRAFT_PATH_SIZE];
  char file_path[DRAFT_PATH_SIZE];
};

struct DRAFTING_STATE {
  // Null until draft_info_create, and again after draft_info_free.
  DRAFT_INFO* draft_info = nullptr;
  DRAFT_SETTINGS* draft_settings = nullptr;
  // The drawing scale (set at start-up; 1 by default): a lifted new text is
  // raised by a quarter of its height times it and the size factor.
  double draft_drawing_scale = 1.0;
};
extern DRAFTING_STATE drafting_state;

DRAFT_INFO* draft_info_create();
void draft_info_free();

std::int32_t draft_set_block(int list, const void* data, std::int32_t length);
std::int32_t draft_list_add(int list, std::int32_t before, const void* data, std::int32_t length);
int draft_set_named(int list, const void* data, std::int32_t length);
int draft_list_find(int list, const char* text, std::int32_t* block);
void draft_list_remove(int list, std::int32_t block);
// The list a block is in; -1 for 0, a number the table does not hold or a
// block given back.
int draft_block_list(std::int32_t block);
// Text blocks (list 0) are shared by the objects and the settings that refer
// to them: a new one has one user (its maker), draft_text_use counts one more
// and draft_text_release one fewer; the last release gives the entry back, its
// stream bytes to be used again by a later value. Both do nothing for 0 or a
// number that is not a text block.
void draft_text_use(std::int32_t block);
void draft_text_release(std::int32_t block);
std::int32_t draft_text_uses(std::int32_t block);
int draft_block_value(std::int32_t block, void* buffer, std::int32_t* length);
// A new copy (free with std::free); null for an empty value.
std::uint8_t* draft_block_copy(std::int32_t block, std::int32_t* length);
// The bytes of a loaded shape font (list 1) in one piece, kept by the record
// until it is freed (fonts never change once stored): drawing takes them for
// every text and dimension. Null for a block that is no font.
const std::uint8_t* draft_font_bytes(std::int32_t block, std::int32_t* length);
// The whole file name a font block was loaded under (its head keeps 14
// characters); kept until the block goes. Null when none was noted.
void draft_font_name_note(std::int32_t block, const std::string& name);
const std::string* draft_font_name(std::int32_t block);
// Item `position` of lists 2..5 into a buffer of DRAFT_WORK_SIZE bytes; length
// 0 when there is none or it is longer than that.
int draft_get_item(int list, std::int32_t position, void* buffer, std::int32_t* length);
int draft_build_indexes();
// Rebuilds the index of list 2..5 when it has one (adding and removing items do).
void draft_index_follow(int list);
int draft_default_block(int list, std::uint8_t* work);
int draft_info_read(int* error);
int draft_info_write(int* error);
std::int32_t draft_load_file(const char* path, int* error);
// The file name a font block (list 1) was loaded under, whole whatever its
// length; empty for 0 or a block that holds no font.
std::string draft_font_file_name(std::int32_t block);

