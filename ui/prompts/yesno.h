// The yes/no question on the command line (or from the running macro): the
// answers "no" and "yes" (or "off" and "on"), an optional third answer
// ("undo") and the caller's further keywords, the current answer offered as
// the default. Results are the input request's: 3 answered (*value 1 yes, 0
// no; an empty answer keeps *value), 6 another keyword (its id is
// inp_answer.chosen_id), 0 a break, others as the request gives them.
#pragma once

#include <cstdint>

int req_ask_yes_no(int* value, const char* prompt, int with_third, int extra_flag, int no_default,
                   const std::int32_t* more_keywords, int alt_words);

// Whether a body whose faces cut each other is to be repaired (prompt
// 15685, "no" offered): 1 for yes, 0 for anything else.
int req_ask_body_repair();

// A question on the command line (or from the running macro) with the answer
// keyword and "cancel" (17001): the text of text_id followed by the argument.
// Enter asks in a Yes/No box instead. The keyword chosen (Yes: answer_id), or
// 17001 for any other outcome.
std::int32_t inp_ask_keyword_question(int text_id, std::int32_t answer_id, const char* argument);
