// The language of the program's texts and the language library that holds them.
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
extern int lang_current;  // index into the built-in table; -1 none

// The program file's full path without its extension (UTF-8). Only the file
// name loses its extension: dots in folder names stay.
const char* app_program_path();

// The language library's path for a language: program path, stem, ".so" (UTF-8).
void lang_library_path(int index, char* out, int size);

// Chooses the language and loads its library. 1 loaded; 0 start-up must end
// (the user has been told).
int app_choose_language(const char* command_line);

// The built-in start-up error texts (Windows-1251): failing index -1 for a bad
// command-line key (key_text), a language index for a missing library, LANG_MAX
// or more for a bad registry value.
void txt_language_error_text(char* message, int message_size, char* caption, int caption_size, int failing_index,
                             const char* key_text, int cyrillic, int fatal);
