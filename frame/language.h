// The language of the program's texts and the language library that holds
// them: chosen at start-up by the command-line key "l:", the registry value
// "CurrentLanguageNumber" or, when neither serves, the language dialog.
#pragma once

#include <cstdint>

struct LANG_RECORD {
  std::int32_t name_text_id;
  const char* stem;          // appended to the program path to name the language library
  const char* english_name;
  const char* russian_name;  // Windows-1251
  std::int32_t script;       // 0 Cyrillic, 1 Latin
  std::int16_t primary_language_id;
  const char* locale_name;
  const char* country_name;
};

constexpr int LANG_MAX = 4;
extern const LANG_RECORD lang_builtin_table[LANG_MAX];

// The program's languages, in the order product information kind 22 lists
// them; the current one (-1 none) and whether the user chose it in the dialog.
struct LANG_STATE {
  LANG_RECORD lang_table[LANG_MAX];
  int lang_count;
  int lang_current = -1;      // none
  int lang_chosen_in_dialog;
};
extern LANG_STATE lang_state;
// Back to the state at start.
void lang_state_reset();

// Fills the table from kind 22: a 16-bit count of 1 to 4, then built-in
// indexes; indexes of 4 or more are skipped, and a list that names none
// gives all four languages. The number of languages.
int lang_table_build();
// A language of the table by its English, Russian or stem name, without
// regard to case; -1 when none.
int lang_lookup(const char* name);

// The program file's full path without its extension (UTF-8). Only the file
// name loses its extension: dots in folder names stay.
const char* app_program_path();
// The language library's path for a language of the table: program path,
// stem, ".so" (UTF-8).
void lang_library_path(int index, char* out, int size);

// Chooses the language and loads its library. 1 loaded; 0 start-up must end
// (the user has been told).
int app_choose_language(const char* command_line);
// The language dialog: every language but the one left out is tried in turn,
// the first that loads shows the dialog of the loadable ones with the reason
// (the failing index: -1 a bad key, a language whose library failed, or the
// count for a bad registry value). 1 when a library is loaded; 0 after the
// fatal box when the user cancelled or none loads.
int lang_choose_dialog(int leave_out, const char* key_text);

// The built-in start-up error texts (Windows-1251): failing index -1 for a bad
// command-line key (key_text), a language of the table for a missing library,
// the count or more for a bad registry value.
void txt_language_error_text(char* message, int message_size, char* caption, int caption_size, int failing_index,
                             const char* key_text, int cyrillic, int fatal);

// Whether the library of a language of the table can be loaded (the current
// one can: it is loaded).
int lang_library_loadable(int index);
// The start-up's reason for a language whose library is missing, alone.
void txt_language_missing_text(char* message, int message_size, int index);

// Whether a font shows a character set: its own, or the default set when the
// screen shows it in that set.
int font_has_charset(void* font, int charset);
// Whether the current language is Russian (primary language id 25).
int app_is_mode_25();
// Writes a language the user chose in the dialog to the registry: its index
// under the value named by text 4112 and its name under text 4116.
void app_store_language();
