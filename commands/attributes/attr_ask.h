// The keyword dialogues that the attribute commands and the report commands
// share: a definition's name, label, kind and sizes, a set of definitions, one
// value and all values of a set. Prompts are text ids; results are the input
// request's (3 done, 2 ended by the user, 0 failure or break, others passed on).
//
// The attribute dialogs (choosing definitions, showing and editing values)
// are reached through attr_dialog_seams; without them a choice is empty, the
// values are shown as message lines, and an edit changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/model/o_attr.h"
#include "scene/attr/attr_table.h"

struct ENT_HEADER;

constexpr int ATTR_SWITCH_NAME_MAX = 8;
// Flags of a text line: an identifier or a text.
constexpr std::uint32_t ATTR_TEXT_LINE_FLAGS = 33563648;
// The option list's end.
constexpr std::int32_t ATTR_LIST_END = 32767;

// Asks one text line (flags | ATTR_TEXT_LINE_FLAGS, and 2048 while a counted
// macro block is open when block is set); asked again after a refused
// answer unless the command must stop (0). A text gives 3 (req_answer_text).
int text_line_ask(const std::int32_t* options, const std::int32_t* keywords, const char* prompt, int block,
                  std::uint32_t flags);
// A definition name into name_out (ATTR_NAME_MAX + 1 bytes) and its number
// (0 for a new one): must_be_new refuses a known name with 13236, else an
// unknown one is refused with 13237; both asked again.
int attr_def_name_ask(std::uint32_t flags, int block, const std::int32_t* options, const std::int32_t* keywords,
                      const char* prompt, char* name_out, std::int32_t* number_out, int must_be_new);
// The label (ATTR_PROMPT_MAX + 1 bytes), the current one offered quoted.
int attr_label_ask(char* label, int no_default);
int attr_kind_ask(std::uint8_t* kind_out);
// Width and second size of the definition by its kind; a switch's two value
// names (no, yes) in value_names. 3 when both were accepted.
int attr_sizes_ask(ATTR_DEF* definition, int is_new, char value_names[2][ATTR_SWITCH_NAME_MAX + 1]);
// A set of chosen definitions (values empty) into *set_out; allowed_set
// (0: any) restricts the choice. 3 with a set, 2 when it is empty.
int attr_set_choose(int name_prompt, int list_prompt, std::int32_t allowed_set, std::int32_t* set_out,
                    int take_all);
// One value of the definition into value_record->value (prompt null: the
// label and ':'). 3 stored, 0 when it cannot be stored; 9..12 and others
// are returned.
int attr_value_ask(const char* prompt, std::int32_t definition, ATTR_PAIR* value_record);
// Every value of the set's pairs; the pairs written as a new set into
// *set_out. 3 when at least one value was given and the set written.
int attr_values_ask(int prompt, std::int32_t set, std::int32_t* set_out, int dialog_first, ENT_HEADER* object,
                    int flag);
int attr_default_value_edit(std::int32_t definition);
int attr_value_list_edit(std::int32_t definition);
// The value-list flag: on, off or switch (an empty answer keeps it). 3.
int attr_list_flag_ask(std::int32_t definition);
// Records keyed by a leading 16-bit number: the difference of the keys.
int compare_i16(const void* a, const void* b);

// A new set of the definitions with empty values; 0 for none or on failure.
std::int32_t attr_set_of_definitions(const std::vector<std::int32_t>& definitions);
// The pairs of a set (empty for 0 or a set that is not live).
std::vector<ATTR_PAIR> attr_set_pairs(std::int32_t set);
// "(low - high)", the range argument of 13238 and 13239.
std::string attr_range_text(int low, int high);

struct ATTR_DIALOG_SEAMS {
  // Chooses definitions (restricted to allowed_set unless 0) into chosen. 3, 2 cancelled.
  int (*choose)(const char* title, std::int32_t allowed_set, std::vector<std::int32_t>* chosen);
  // Shows the pairs read-only. 3 shown (the user may go on), 2 cancelled.
  int (*info)(const char* title, const std::vector<ATTR_PAIR>& pairs);
  // Edits the values of the pairs in place. 3 changed, 2 unchanged.
  int (*edit)(const char* title, std::vector<ATTR_PAIR>* pairs, ENT_HEADER* object, int flag);
};
extern ATTR_DIALOG_SEAMS attr_dialog_seams;
// The program's dialogs: "Info_Rec" shows values, the editor on "Rec_Dlg" edits them (the
// chooser is there from the start).
void attr_dialogs_install();

// The values of the pairs shown: the dialog, or a message line each
// ("label: value"). 3, or the dialog's result.
int attr_show_values(int title, const std::vector<ATTR_PAIR>& pairs);
