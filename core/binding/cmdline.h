// The program's command line: switches introduced by '-' or '/' ("c:" the
// configuration file, "m:" a macro to run, "l:" the language, "embedding",
// "automation") and a file argument, sorted by its extension. A '/' word that
// is none of the switches and holds a further '/' is an absolute path (a file
// argument); any other unknown '/' word is an error. Texts are Windows-1251.
#pragma once

constexpr int CMDLINE_PATH_SIZE = 260;

// The files the command line names, each empty when it names none.
struct CMDLINE_FILES {
  char config[CMDLINE_PATH_SIZE];    // ".cfg" added when it has no extension
  char macro[CMDLINE_PATH_SIZE];     // ".mac" added when it has no extension
  char document[CMDLINE_PATH_SIZE];  // ".j7" added when it has no extension
};

// Kinds of cmdline_next_switch.
enum : int {
  CMDLINE_NONE = 0,  // not a switch: a file argument starts here
  CMDLINE_CONFIG = 1,
  CMDLINE_MACRO = 2,
  CMDLINE_LANGUAGE = 3,
  CMDLINE_EMBEDDING = 4,
  CMDLINE_AUTOMATION = 5,
  CMDLINE_BAD = 6,
};

// The language pass (lang_index given, set to -1 first): lenient, and it ends
// with 1 at the first "l:" whose language is known (its name after the copied
// switch in lang_switch, its index in *lang_index); 0 for a bad line. The file
// pass (lang_index null): strict paths made full; a bad line asks the user
// (cmdline_error_ask). 1 accepted, 0 start-up ends.
int cmdline_parse(const char* line, CMDLINE_FILES* files, char* lang_switch, int* lang_index);
// The position after the switch; for a file argument the position where it
// starts; for a bad '/' word the text as given. switch_copy (4 bytes or null)
// receives the three characters of "l:" with its dash or slash.
const char* cmdline_next_switch(const char* text, int* kind, char* switch_copy);
// A file argument into out (260): quoted, or up to a blank that begins a
// switch; at most 259 characters (strict: longer fails; lenient: cut); strict
// paths must be non-empty and are made full. The position after it, or null.
const char* cmdline_take_path(const char* text, int strict, char* out);
// The language name after "l:" into name (260) and its index by the language
// look-up; the position after the name, or null when it is unknown.
const char* cmdline_language(const char* text, char* name, int* index);
// The question box of a bad command line: Yes empties the files and answers 1
// (the program starts without them), No answers 0.
int cmdline_error_ask(const char* rest, const char* whole, CMDLINE_FILES* files);
