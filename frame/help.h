// Help: the two help files beside the program and the calls that open them
// at a keyword, a topic or the current topic. A help file "<name>.chm" is the
// folder "<name>.help" of HTML pages: "index.htm" its start page, and
// "context.txt" (lines "<topic> <page>", '#' a comment) maps context topics
// to pages. The calls go to the frame_seams.help.html_call seam when a test
// fills it, else to html_help, which journals every call with its topic and
// shows the page in the help window when the Qt frame host is there.
#pragma once

#include <cstdint>
#include <string>

// The topic that dialogs and commands set for context help.
std::int32_t help_current_topic_value();
void help_set_current_topic(std::int32_t topic);

// The help files of a language: program path + stem + ".chm", and program path
// + "J72" + stem + ".chm" (UTF-8, as the file system names them).
void help_set_paths(const char* program_path, const char* stem);
const char* help_file(int which);  // 1 or 2

// Help viewer commands (the data of each): a page (a page name, or 0 for the
// start page); a context topic (its number).
enum : int { HELP_DISPLAY_TOPIC = 0, HELP_CONTEXT = 15 };
// The page a call names: its path (UTF-8), or empty when the file has no such
// page. A page name that leaves the help folder (an absolute one, "..") is none.
std::string help_page_path(const char* file, int command, std::intptr_t data);
// The binding: journals the call, resolves its page and shows it; 1 when the
// page exists (and, on Qt, was shown), else 0.
int html_help(void* owner, const char* file, int command, std::intptr_t data);

// Opens a help file at its start page.
void help_open_start(int which);
void help_show_keyword(const char* keyword);
void help_show_topic(std::int32_t topic);
void help_show_topic2(std::int32_t topic);
void help_show_context(int flag);
