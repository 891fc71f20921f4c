// The journal: a text file in the user folder to which the program appends one
// line per event worth keeping. Lines end with CR LF and are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

// The journal's settings (settings block 2018, 50 bytes when stored).
struct JOU_SETTINGS {
  std::int32_t on;                 // 0 = nothing is written
  std::int32_t keep;               // 1 = a run's first line is appended; 0 = the journal starts anew each run
  std::int32_t mode_to_journal[4]; // copy message-window lines of modes 0..3 into the journal
  char file_name[22];              // "j7w.jou"
  std::int32_t continue_flag;      // the next appended line continues the last one
};
extern JOU_SETTINGS jou_settings;
// Set: the parametric-object editor writes a line per changed parameter value.
extern std::int32_t jou_param_changes;

// Back to the defaults: on, not kept, modes 0,0,0,1, "j7w.jou", no continuation.
void jou_settings_default();

// Writes the text and CR LF into the journal. append = 0 starts the file anew.
// cont = 1 continues the last line (a blank, then the text). 1 written; 0 not
// written (journal off, or the file could not be opened or written: a warning
// is shown for open failures).
int jou_append(const char* text, int append, int cont);

// The journal's full path (Windows-1251): user folder and journal file name.
// Returns out. For showing: the file itself is jou_native_path().
char* jou_path(char* out, int size);
// The journal's full path as the file system names it (UTF-8).
std::string jou_native_path();
