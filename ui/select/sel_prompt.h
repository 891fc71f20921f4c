// The selection prompt: collects several objects into the selection list by
// picks (one or all under the pick box), window and crossing window, the
// last created objects, all objects, the previous selection and an attribute
// expression, with undo of the last steps, a remove stage and the four
// filter dialogs. Every candidate goes through the selection request
// (input/select/sel_req.h); the result is the selection list.
//
// Results: 0 break or failure (what this prompt selected is unselected
// again), 2 nothing selected or cancelled, 3 selected, 6 a caller's keyword
// (inp_answer.chosen_id); other codes of the first stage are passed on.
// Main thread only.
#pragma once

#include <cstdint>

#include "ui/dialogs/sel_filters.h"  // SEL_EXPR_MAX

struct ENT_HEADER;

// Option ids of the selection prompt.
enum : std::int32_t {
  SEL_OPT_FINISH = 17002,
  SEL_OPT_ALL = 17003,
  SEL_OPT_UNDO = 17007,
  SEL_OPT_WINDOW = 17008,
  SEL_OPT_CROSSING = 17009,
  SEL_OPT_ADD_MODE = 17010,
  SEL_OPT_REMOVE_MODE = 17011,
  SEL_OPT_PREVIOUS = 17012,
  SEL_OPT_LAST = 17013,
  SEL_OPT_ONE_PER_PICK = 17014,
  SEL_OPT_ALL_PER_PICK = 17015,
  SEL_OPT_ATTRIBUTE = 17611,
  SEL_OPT_TYPE_FILTER = 17608,
  SEL_OPT_LAYER_FILTER = 17349,
  SEL_OPT_COLOUR_FILTER = 17465,
  SEL_OPT_CLASS_FILTER = 17353,
};

// Messages.
enum : int {
  MSG_SEL_NO_OBJECTS = 13112,
  MSG_SEL_NOTHING = 13113,
  MSG_SEL_ADDED = 13114,
  MSG_SEL_LEFT_REMOVE = 13117,
  MSG_SEL_REMOVED = 13118,
  MSG_SEL_NEGATIVE_COUNT = 13119,
  MSG_SEL_FINAL = 13120,
  MSG_SEL_PUT_BACK = 13122,
  MSG_SEL_UNDONE = 13123,
  MSG_SEL_ONE_PER_PICK = 13124,
  MSG_SEL_ALL_PER_PICK = 13125,
  MSG_SEL_SAME_CORNER = 13146,
  MSG_SEL_EXPR_TRAILING = 13351,
  MSG_SEL_EXPR_TYPE = 13023,
};

struct SEL_PROMPT_STATE {
  // Caller flags, set by a command before it starts the prompt.
  // sel_offer_finish: 1 enables the finish option also while nothing is
  // selected (the caller clears it afterwards). sel_start_previous /
  // sel_start_remove: 1 makes the next pick step the previous selection /
  // the remove stage; the prompt clears them when it takes them.
  int sel_offer_finish;
  int sel_start_previous;
  int sel_start_remove;
  // Settings read by the prompt: 1 ends the selection after one object (Shift
  // held on a pick inverts it for that pick); 1 starts a window at a click on
  // empty space.
  int sel_finish_after_one_setting;
  int sel_auto_window;
  // The last window asked by sel_window_prompt: two corners in the current
  // view's 2D coordinates, and its mode (1 window, 2 crossing).
  float sel_window[2][2];
  int sel_window_mode = 1;
  // The attribute expression, kept between prompts and offered as the default.
  char sel_attr_expr_text[SEL_EXPR_MAX + 1];
};
extern SEL_PROMPT_STATE sel_prompt_state;
// Back to the state at start.
void sel_prompt_state_reset();

// keywords, options: id lists ending with 32767, or null; prompt: the text
// shown while picking.
int sel_select_objects(int no_block, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                       int many_per_pick);
int sel_select_objects_simple(int no_block, const std::int32_t* keywords, const char* prompt);
int inp_select_objects_default(const char* prompt);
// sel_reset_request, then inp_select_objects_default.
int sel_pick_objects_prompt(const char* prompt);

// The remove stage: picks take objects out of the selection. selected: the
// count the caller holds (the stage keeps it in step). 0, 2 finish, 3 back to
// adding.
int sel_remove_stage(const std::int32_t* options, int* selected, int many_per_pick);

// Asks the window corners (first: the first corner, a world point such as a
// click gave, or null to ask it; 17009 at either corner switches to a
// crossing window) and stores them in sel_window with sel_window_mode.
// 2 cancelled, 3 window stored, 11 new pass, 0 break.
int sel_window_prompt(const double* first);

// Evaluates the expression with the object current and its attributes as
// variables of a scope of their own: they shadow a macro's variables of the
// same names for this evaluation only, and names first met here are gone
// afterwards. An attribute the object lacks is no match. 3 evaluated (*match
// 0 or 1), 1 an error was shown, 0 failure.
int sel_eval_attr_expr(ENT_HEADER* object, const char* text, int* match);

// Asks an attribute expression into text (SEL_EXPR_MAX + 1 bytes, its current
// content offered as the default). 3 accepted, 2 cancelled, other results of
// the request.
int inp_attr_expr_prompt(char* text);
