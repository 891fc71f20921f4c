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
void inp_complete_path(const char* typed, const char* default_path, char* out);
