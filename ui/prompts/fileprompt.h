// The file-name prompt of commands that open or save files: the user types a
// name (completed from the default path), a folder or a pattern (the file
// dialog opens there), or presses Enter for the dialog. A name picked in the
// dialog is shown as typed, so that the journal holds the whole command.
// Paths are Windows-1251 in buffers of 260 characters; '/' and '\' both
// separate folders, and a path without a folder of its own takes the default's.
//
// Results: 3 with the path; 0 a break or a cancelled dialog; other results of
// the input request as it gave them. Opening, a file that does not exist is
// named (12529) and the prompt asks again unless the command must stop.
#pragma once

#include <cstdint>

// Extensions (".mac") chosen by a 1-based index: with a filter the index of
// the filter chosen in the dialog, else 1. The list ends with a null.
int inp_file_name_prompt(int* ext_index, std::uint32_t flags, char* path, const char* prompt,
                         const char* const* ext_list, int saving, int no_block, const char* filter);
int inp_file_name_prompt_simple(int* ext_index, char* path, const char* prompt, const char* const* ext_list,
                                int saving, int no_block, const char* filter);
// The extensions follow the filter as arguments, ending with a null; the index starts at 1.
int inp_file_name_prompt_va(char* path, const char* prompt, int saving, int no_block, const char* filter, ...);

// The typed text completed from the default path (both 260 characters): a
// text that starts with two separators is taken as it is; a folder that does
// not start with a separator is put below the default's; no folder takes it.
void prompt_complete_path(const char* typed, const char* default_path, char* out);

// Completes a path given as a command's argument for saving: a path without a
// folder or a name, or any path when force is set, goes through
// inp_file_name_prompt (saving). When the file exists, question 15501 asks
// whether to replace it: the answer "overwrite" (17070) gives 3 and records the
// file in inp_overwrite_pending, any other answer 0. Nothing is moved here: the
// caller writes the new file and sets the old one aside with prompt_backup_begin
// and prompt_backup_end, so that a failed write leaves the old file at its name.
// 3, 0, or another result of the prompt.
int inp_resolve_file_path(char* path, const char* prompt, const char* const* ext_list, const char* filter, int* index,
                          int force);
int inp_resolve_file_path_simple(char* path, const char* prompt, const char* const* ext_list, const char* filter,
                                 int* index);
// The extensions follow force as arguments, ending with a null; the index starts at 1.
int inp_resolve_file_path_va(char* path, const char* prompt, const char* filter, int force, ...);

// The file whose replacement the user agreed to (empty: none).
extern char inp_overwrite_pending[260];
// The backup name of a file: its extension becomes ".~" and the old one
// without its dot ("a.j7" -> "a.~j7"; no extension: ".~").
void prompt_backup_name(const char* path, char* out);
// Before the new file is written: the pending file's bytes (a link's, those
// of the file it names) are read and held; nothing is made on disk and the
// file itself stays. 1, or 0 with message 5259 naming the file when it cannot
// be read or its backup has no place (a folder at the backup name, a folder
// that takes no new file): the caller then stops, the old file untouched.
// Nothing pending: 1.
int prompt_backup_begin();
// After the write: when it succeeded the held bytes are written under the
// backup name through a new file renamed over what is there (an older backup
// or a link there is replaced, never followed; 5259 when it fails), else they
// are dropped. The pending record is cleared.
void prompt_backup_end(int saved);
