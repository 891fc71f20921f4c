// A text of several lines asked on the command line, one line a question, in
// the form the drafting texts keep (scene/drafting/draft_types.h): one line
// plain, more between the two list marks.
#pragma once

#include <string>
#include <vector>

// Asks line by line (the line of start_text at the same place shown as the
// default) until an empty answer, the keyword 17002 or the fourth line. 3 with
// the new text in *text (std::malloc, freed by the caller) and its stored
// length with every zero byte in *length; 11 when the first answer is empty
// (nothing typed: start_text stays); otherwise the request's result. flag is
// added to the request's flags.
int inp_text_block(const char* prompt, const char* start_text, char** text, int* length, int flag);

// The stored form of the lines: none gives the empty multi-line text.
std::vector<char> text_block_from_lines(const std::vector<std::string>& lines);
