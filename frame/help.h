// Help: the two help files beside the program and the calls that open them
// at a keyword, a topic or the current topic. The viewer is reached through
// the frame_seams.help.html_call seam; without it help does nothing.
#pragma once

#include <cstdint>

// The topic that dialogs and commands set for context help.
std::int32_t help_current_topic_value();
void help_set_current_topic(std::int32_t topic);

// The help files of a language: program path + stem + ".chm", and program path
// + "J72" + stem + ".chm" (UTF-8, as the file system names them).
void help_set_paths(const char* program_path, const char* stem);
const char* help_file(int which);  // 1 or 2

// Opens a help file at its start page.
void help_open_start(int which);
void help_show_keyword(const char* keyword);
void help_show_topic(std::int32_t topic);
void help_show_topic2(std::int32_t topic);
void help_show_context(int flag);
