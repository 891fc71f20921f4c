// The value questions many commands share: a number within a range (typed,
// or picked on a slider drawn across the bottom of the current view), a
// colour index, a line type index, a line width and a length given absolutely
// or as a factor of the old one. The view number question is
// ask_view_number (ui/prompts/view_prompts.h).
//
// Each answers the input request's result: 3 when the value was taken (and
// written), 2 when the user left the question, 0 a break, 6 a keyword (its id
// in inp_answer.chosen_id), 11 an empty answer where the caller asked for it;
// others as the request gave them. A refused answer shows its message and the
// question stays open. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Bits of ask_number_in_range's flags.
enum : int {
  ASK_RANGE_NO_BLOCK = 0x01,      // the question opens no nested block of the running macro
  ASK_RANGE_EMPTY = 0x02,         // an empty answer gives 11
  ASK_RANGE_SHOW_VALUE = 0x04,    // the current value is the default text
  ASK_RANGE_SHOW_RANGE = 0x08,    // "(min - max)" follows the prompt
  ASK_RANGE_DEFAULT_NUMBER = 0x10,  // the slider's value is the request's default number
  ASK_RANGE_LABEL = 0x20,         // the slider's marker is labelled with its value
  ASK_RANGE_LIVE_LAST = 0x40,     // the live callback is called after the bar is drawn; its result returned
  ASK_RANGE_NO_BAR = 0x80,        // the bar is not drawn
};

// Called with the cursor, the slider's value and the caller's data while the
// cursor moves over the slider: 0 stops the drawing.
using AskLiveFn = int (*)(int x, int y, double value, void* user);

// The range ask_number_range_check accepts (the bounds in either order).
void ask_number_set_range(double min, double max);
// A check callback: 1 for min <= x <= max, else message 13335 with the range
// text ("(min - max)") and 0.
int ask_number_range_check(double x);
// "(" min " - " max ")", each in the default number form.
std::string ask_number_range_text();
// The words of message 13335 naming a setting's accepted values: "(от min до
// max)" (text 38300), or "(больше min)" (38301) for a value above min alone;
// the numbers in the default number form.
std::string range_words(double min, double max);
std::string range_words_above(double min);

// A number within min..max (either order), step > 0 rounding the slider's
// value to its multiples. A click on the slider takes the value under the
// cursor; an empty answer keeps *value (3) or, with ASK_RANGE_EMPTY, gives
// 11. prompt: at most 256 characters used.
int ask_number_in_range(int flags, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                        double min, double max, double step, AskLiveFn live, void* user, double* value);

// The slider of the running range question: its bar from left to right
// (pixels of the Scene window) and the value a cursor x gives. A view wider
// than 30 pixels keeps 10 pixels free on each side.
void ask_slider_extent(int* left, int* right);
double ask_slider_value(int x);
// The request's drawing callback while a range question runs.
int ask_slider_draw(int x, int y);

// A palette index 0..239 (empty answer: the colour chooser at the mouse).
// allow_special: 240 and above (and below 0) become 242, the layer's colour;
// else 240 and above are refused with 12517.
int ask_colour_index(int* colour, int allow_special);
// The core's colour question: as above with field item of text text_id as the
// prompt, 240 and above taken as 242. 3 with *colour set.
int ask_colour_question(int text_id, int item, int* colour);
// Fills the core's colour question slot.
void value_prompts_install();
// A line type index: one the line type table does not hold becomes 0. An
// empty answer opens the line types' picture picker (0 when it is cancelled).
int ask_line_type_index(std::int16_t* line_type);
// A width in millimetres 0..25.5 (else 12686), kept in tenths rounded to the
// nearest: 0.26 gives 3.
int ask_line_width(std::int16_t* width);

// The length question's mode: 1 absolute (at start), 0 a factor of the old
// value. The keywords 17370 and 17371 switch it and ask again.
struct ASK_LENGTH_STATE {
  int absolute = 1;
};
extern ASK_LENGTH_STATE ask_length_state;
// Absolute: the number typed. A factor: the old value times it, or minus it
// when the old value is not above 0. An empty answer keeps the value (3).
// alternative: prompt 15931 in place of the mode's own.
int ask_length_or_factor(double* value, int alternative);

// What the questions call of the pickers above them. Empty: the picker is
// not there, and the question answers as a cancelled picker would.
struct VALUE_PROMPT_SEAMS {
  // The line types' picture picker from `current`: 1 with the entry chosen
  // (its index, 0 when the list is missing), 0 cancelled. Filled by the
  // drafting pictures (ui/styles).
  int (*line_type_pick)(int current, int* chosen) = nullptr;
};
extern VALUE_PROMPT_SEAMS value_prompt_seams;
