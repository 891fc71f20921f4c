// The command registry: the vocabulary of the command language. Modules hand
// in static tables of command words, prompt keywords, built-in functions and
// automation names while registration is open; start-up stages merge each
// kind into one index (sorted where a look-up needs it). After that the
// registry finds records by number or id, matches typed words, and lets
// modules replace a handler, check a keyword, or change and restore a
// keyword's prompt. The records stay in the modules' tables and are used in
// place.
//
// Unknown numbers and ids never fail: reads get a fallback record named
// "invalid_code", changes do nothing. A registration the panel item store
// cannot keep is fatal (401); a stage that cannot allocate or walk the
// registrations answers 0 and leaves its index empty. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "frame/panels/reg_gate.h"
#include "platform/types/wintypes.h"

namespace plat {
class Variant;
}

constexpr std::int32_t IDLIST_END = 32767;        // ends a list of keyword ids
constexpr std::int32_t IDLIST_SEPARATOR = 32766;  // a separator entry of an option list
constexpr std::int32_t CMD_NO_MATCH = 32767;

enum : std::uint16_t {
  CM_TR = 0x0001,  // transparent: may be typed while another command waits for input
  CM_ED = 0x0002,  // an editing command that works on a selection
};

// A command routine: 3 lets the command text go on, 0 stops it.
using CmdHandler = int (*)();

struct CMD_RECORD {
  std::int32_t number;  // the sort key
  const char* name;
  std::uint8_t min_abbrev;
  std::uint16_t flags;
  std::uint32_t help_id;
  CmdHandler handler;   // null: the command has no routine
  std::uint8_t holder;  // set by the command stage
};

// A prompt keyword; the table gives id, keyword and min_abbrev, the keyword
// stage the rest.
struct KEYWORD_RECORD {
  std::int32_t id;  // its text id; the sort key
  const char* keyword;
  std::uint8_t min_abbrev;
  const char* prompt;  // the language text without its '&'
  std::uint8_t hot_pos;  // 1-based position of the letter after '&'; 0 none
  std::uint8_t state;    // bit 0: checked
  std::int16_t image1, image2;
  const char* default_prompt;  // the stage's prompt while another is set; else null
  std::uint8_t default_hot_pos;
  std::uint8_t default_min_abbrev;
  std::int16_t default_image1, default_image2;
  std::uint8_t holder;
};

struct AUTONAME_RECORD {
  const char* name;
  std::int32_t member_id;
  std::int32_t text_id;  // a description; 0 none
};

// A property accessor of the automation objects: the get and put routines of
// one property number and the kind of value it carries.
using PropGetFn = HRESULT (*)(void* object, plat::Variant* value);
using PropPutFn = HRESULT (*)(void* object, const plat::Variant* value);
struct PROP_ACCESSOR {
  PropGetFn get;
  PropPutFn put;
  std::int32_t property;
  std::int16_t value_type;
};

// A built-in function of the macro language; the function stage fills the
// last four fields.
using BuiltinHandler = int (*)(int code, int count, void* arguments);
struct BUILTIN_ROW {
  std::int16_t code;
  const char* name;
  std::int16_t arg_count;  // negative: a variable number
  BuiltinHandler handler;
  std::int32_t holder;
  std::int32_t number;  // position in the merged index
  std::int32_t zero[2];
};

// The registering unit, copied into each table's entry (HOLDER_UNKNOWN at start).
void cmdreg_set_holder(std::uint8_t holder);
enum : std::uint8_t {
  HOLDER_UNKNOWN = 0,
  HOLDER_CMD_Z = 1,
  HOLDER_CMD_Z_IN_HOME = 2,
  HOLDER_CMD_EVA = 3,
  HOLDER_CMD_S = 4,
  HOLDER_CMD_NB = 5,
  HOLDER_APPLICATION = 6,
  HOLDER_CMD_NULL = 7,
};
// "Unknown", "Cmd_Z", ... as the command grid shows a holder.
const char* cmdreg_holder_name(int holder);

// Registrations: the entry's index in the panel item store, 0 while closed.
std::int32_t cmdreg_register_table(std::int32_t kind, void* table, std::int32_t count);
std::int32_t cmdreg_register_entry(std::int32_t kind, std::int32_t first, std::int32_t last, std::int32_t id,
                                   std::int16_t value1, std::int16_t value2);
// A range of text ids for the prompt table to preload; 0 (refused) for a range
// outside the 16-bit ids 0..32767 or an empty one.
std::int32_t cmdreg_register_text_range(std::int32_t first, std::int32_t last);
std::int32_t text_range_register(std::int32_t first, std::int32_t last);
// Two images for a keyword, each picture n of a PANEL_IMAGE (list 0, or an n
// it does not hold: none); a second without a first becomes the first.
// The same for any kind that takes two images (keywords, menu ids).
std::int32_t cmdreg_register_image_pair(std::int32_t kind, std::int32_t id, std::int32_t list_a, std::int32_t index_a,
                                        std::int32_t list_b, std::int32_t index_b);
std::int32_t cmdreg_register_keyword_images(std::int32_t keyword_id, std::int32_t list_a, std::int32_t index_a,
                                            std::int32_t list_b, std::int32_t index_b);

// Start-up stages; 1 done, 0 failed.
int cmdreg_build_command_index();
int cmdreg_build_keyword_index();
int cmdreg_build_function_index();
int cmdreg_build_autoname_index();
// Loads the prompt table from the text ranges registered (start-up step 4129),
// moving each to the consumed registrations.
int cmdreg_build_prompt_table();
// Frees every index, the text pool and the prompts that keyword_set_text made;
// the commands get back the handlers their tables were registered with.
void cmdreg_free();

const CMD_RECORD* cmd_find(std::int32_t number);
std::uint16_t cmd_get_flags(std::int32_t number);
const CMD_RECORD* cmd_set_handler(std::int32_t number, CmdHandler handler);
const KEYWORD_RECORD* keyword_find(std::int32_t id);
const char* keyword_text(std::int32_t id);
void keyword_set_checked(std::int32_t id, int on);
// The ids follow `on` and end with IDLIST_END.
void keyword_set_checked_list(int on, ...);
void keyword_set_checked_ids(int on, const std::int32_t* ids);
// A new prompt (at most 256 characters; '&' marks the hot letter) and images;
// min_abbrev 0 keeps it. A null or empty text changes only the rest.
void keyword_set_text(std::int32_t id, const char* text, int min_abbrev, int image1, int image2);
// With the language text of text_id (0: an empty text).
void keyword_set_text_id(std::int32_t id, int text_id, int min_abbrev, int image1, int image2);
void keyword_restore(std::int32_t id);
// Ids end with IDLIST_END; separator entries are skipped.
void keyword_restore_list(const std::int32_t* ids);
const AUTONAME_RECORD* autoname_find(std::int32_t member_id);

// Copies of the indexes (VMalloc; the caller frees them with VFree) and counts.
const CMD_RECORD** cmdreg_copy_command_index(std::int32_t* count);
const KEYWORD_RECORD** cmdreg_copy_keyword_index(std::int32_t* count);
BUILTIN_ROW** cmdreg_copy_function_index(std::int32_t* count);
std::int32_t cmdreg_command_count();
std::int32_t cmdreg_keyword_count();
std::int32_t cmdreg_function_count();
std::int32_t cmdreg_autoname_count();
// The automation names by name, without regard to case; null when none.
const AUTONAME_RECORD* autoname_find_name(const char* name);
// The accessor of a property number (gathered with the automation names); null when none.
const PROP_ACCESSOR* prop_accessor_find(std::int32_t property);
std::int32_t cmdreg_accessor_count();

// The word at text + *position: without a list the command of lowest number
// that it matches, with a list (ids ending IDLIST_END) the first enabled entry
// whose keyword it matches; the position moves past the word. CMD_NO_MATCH and
// the position unchanged when nothing matches.
std::int32_t cmd_scan_word(const char* text, std::int16_t* position, const std::int32_t* option_list);
// Characters matched by a word (up to NUL, blank, comma, tab or ';') against a
// name of which at least min_abbrev characters must be given; -1 when it does
// not match. A name shorter than min_abbrev matches nothing.
int cmd_match_word(const CMD_RECORD* record, const char* text);
int keyword_match_word(const KEYWORD_RECORD* record, const char* text);
// 0..4 for NUL, blank, comma, tab, ';'; else -1.
int cmd_separator_index(char c);

int idlist_contains(const std::int32_t* list, std::int32_t id);
int idlist_index(const std::int32_t* list, std::int32_t id);
// The entry of the id's magnitude becomes it (enable) or its negative.
void optlist_set_enabled(int enable, std::int32_t* list, std::int32_t id);
