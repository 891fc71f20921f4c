// Application services between the core and the system: the user menu file,
// values under the program's registry key, the two recent-file lists, the
// start-up messages for missing files, the program folder and its libraries,
// starting other programs, the floating-point notice and the view fonts.
// Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/font_record.h"
#include "platform/libraries/dynlib.h"
#include "platform/ui/ui.h"

// The program's registry key: "Software\Vorn\" + product name + "\" + version.
std::string app_registry_key();
// The program's ini file (UTF-8): Ordel.ini in the program folder when it is
// there, else in the user's configuration folder.
std::string app_ini_path();

// The user menu file in the user folder (its name is app_state.umenu_file_name).
std::string umenu_file();
int umenu_count();
// Item index + 1 into out; its length.
int umenu_get_item(int index, char* out, int size);
// Each writes the file and answers the length of what was written (0: not written).
int umenu_set_item(int index, const char* text);
int umenu_set_count(int count);
// Ids 1260..1279 within the count: the item's command (after its first '#')
// becomes the interface record's pending command. 1, or 0 out of range.
int umenu_run(int command_id);

// Values under the program's key of the local machine.
int reg_read_text(const char* name, std::uint32_t* type, char* dst, const char* def);  // dst holds 260
int reg_read_text_len(const char* name, char* dst, const char* def);  // the length, or -1
// A text's leading number, a DWORD as stored, else def.
long reg_read_int(const char* name, long def);
int reg_write_string(const char* name, const char* text);
int reg_write_string_fwd(const char* name, const char* text);
int reg_write_int(const char* name, long value);
int reg_delete_value(const char* name);
// The registered owner and organisation (each at most 19 characters); the
// user's name from the password database when the registry has neither. 1.
int sys_get_registered_owner(char* owner, char* organisation);

// Recent-file lists: 0 "MRU" (scenes), 1 "MRM" (macros); at most 9 paths, newest first.
int recent_count(int list);
// Entry n (1..9) into out (260), shortened to 90 characters when asked; its length, 0 when missing.
int recent_get(char* out, int n, int shorten, int list);
void recent_files_update(const char* path, int rebuild, int list);
int recent_files_remove(const char* path, int rebuild, int list);  // 0 when not in the list
void recent_files_clear(int rebuild, int list);
void menu_rebuild_recent(int list);

// The start-up messages, whose texts the program holds itself (the language
// library may be missing): kind 0 language library, 1 drafting file, 2 file
// missing or bad, 3 and 4 a table of a database; others a system error. In a
// box with an OK button (kind 4: to the message service, when missing tables
// are reported). Always 0.
int msg_file_missing(int kind, const char* arg1, const char* arg2);

// A name with a folder as it is; else the program folder in front. dst holds 260.
char* path_in_program_folder(char* dst, const char* name);
// The same, in double quotes when asked and the name had no folder.
char* path_in_program_folder_quoted(char* dst, const char* name, int quote);
// The library from the program folder when it is there, else by the system's search.
plat::DynLib lib_load_program_folder(const char* name);

// Starts a program: the program and the argument text (each put in double
// quotes when it holds a blank and does not start with one) make a command
// line that is split into arguments by its double quotes and blanks; no shell
// sees it. 1 started, 0 not.
int proc_start(const char* program, const char* arguments, int show);
// A command line split into arguments at blanks and tabs; double quotes group
// and are removed.
std::vector<std::string> proc_split_command_line(const char* line);
// Starts a program with an argument list (the first names it; a name without
// '/' is looked for along PATH), no shell, no descriptors but the standard
// three. With pid null the program is reaped when it ends; with pid the
// caller waits for it (waitpid). 1 started, 0 not.
int proc_start_args(const std::vector<std::string>& args, long* pid);
// A child started with a pid that the caller no longer waits for (left
// running): it is reaped when it ends.
void proc_reap_when_ended(long pid);
// Opens a file with its program (xdg-open), the parameters passed on as
// arguments. Without parameters the file text is split: a quoted file, then
// the rest; or the first blank. 1 when started.
int shell_open(const char* file, const char* parameters, int show);
// The text and CR LF, at the end of an existing file when appending, else in a
// new file; a file that cannot be opened gives the warning box of text 4278. 1/0.
int file_append_line(const char* path, const char* text, int append);

// Clears the application's floating-point-error flag and shows the error box
// of texts 5311 and 5312 when it was set.
void fpu_error_notice();

// The font dialog from the record (or height 12, width 6, weight 400 and the
// face of text 4941); on OK the font handle is made anew and the record and
// colour updated. 1 on OK.
int dlg_choose_font(plat::WindowHandle owner, plat::FontHandle* font, FONT_RECORD* record, std::uint32_t* color);
int font_settings_read(FONT_RECORD* record, int index);
int font_settings_read_default(FONT_RECORD* record);
