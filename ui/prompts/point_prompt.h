// The point prompt every command asks points through. It runs on the input
// request: a first stage where an option may be chosen (coordinate mode,
// relative, polar, ortho, a snap mode or the caller's keyword), then a second
// stage taking the point from a click, typed coordinates (absolute, relative
// to the last point, polar) or a picked point object. A typed line, a macro
// line and a click all reach it as req_run's results.
//
// Results are req_run's: 0 break, 2 cancelled, 3 point accepted (in
// inp_answer.point), 6 a caller's keyword (inp_answer.chosen_id), 11 empty
// answer, others as the request or the stage gave them. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "macro/scanner.h"

// Option ids of the point prompt.
enum : std::int32_t {
  PT_OPT_RELATIVE_ON = 17515,
  PT_OPT_RELATIVE_OFF = 17516,
  PT_OPT_POLAR_ON = 17517,
  PT_OPT_POLAR_OFF = 17518,
  PT_OPT_ORTHO = 17519,
  PT_OPT_ORTHO2 = 17520,
  PT_OPT_MODE_OWN = 17521,  // 17521 + coordinate mode
  PT_OPT_MODE_VIEW = 17522,
  PT_OPT_MODE_UCS = 17523,
  PT_OPT_MODE_WORLD = 17524,
};
// Messages.
enum : int {
  MSG_PT_TOO_DEEP = 13208,
  MSG_PT_LAST_ONLY = 13209,
  MSG_PT_MODE1_PERSPECTIVE = 13218,
  MSG_PT_NOT_A_POINT = 13109,
};
constexpr int PT_MAX_LIST = 45;  // entries of a joined list, its end mark counted

// The point prompt of this nesting depth (inp_point_state.depth + 1 when
// set before asking; 0 none) ends with REQ_OBJECT when an object other than
// a Point is typed, its reference left in inp_answer, rather than refusing
// it: for a question that takes an object or a point.
extern int inp_point_objects_depth;

// flags: (no_block ? 0x800 : 0) | (empty_ok ? 0x40 : 0).
int inp_get_point(int no_block, int empty_ok, const std::int32_t* keywords, const std::int32_t* options,
                  const char* prompt, ReqPointFn draw);
// The point prompt with a caller's keyword list alone (no snap modes or
// point options joined: they would not fit beside a long list), an option
// line and a second option group (the shown menu); the same results.
// keywords must fit PT_MAX_LIST with its end mark (callers check it when
// they are built); a longer list is cut there.
int inp_point_option_prompt(std::uint32_t flags, const std::int32_t* keywords, const std::int32_t* options,
                            const std::int32_t* second, const char* prompt, ReqPointFn draw);
// keywords end 0x7fff; prompt: at most 255 characters, one trailing ':'
// dropped; base: null or a point (answers are then displacements from it);
// draw: null for the default rubber band.
int inp_point_prompt_loop(std::uint32_t flags, const std::int32_t* keywords, const std::int32_t* options,
                          const char* prompt, const D_POINT* base, ReqPointFn draw);
// The '^' entry (the scanner's macro_seams.req_coordinate_entry): 3 with the point.
int inp_coord_prompt(double out[3]);
// The remaining coordinates after a number (or an empty answer, x_defaulted).
int inp_coord_entry(D_POINT* out, int x_defaulted);
int inp_point_stage2();
// The clicked point (inp_answer's) through snapping and the cursor filters.
void inp_mouse_point(D_POINT* out);
void inp_set_last_point(const D_POINT* p);
void inp_save_last_point();
// The option list shown (into list, PT_MAX_LIST entries) and a chosen option applied.
void inp_point_menu_list(std::int32_t* list);
void inp_point_option_apply(std::int32_t id);
// The joined keyword list of a prompt (caller's, snap modes, point options).
void prompt_point_keyword_list(const std::int32_t* keywords, int base_given, std::int32_t* list);

// What the prompt asks of the frame; empty: nothing echoed, nothing marked.
// Whether an answer came from a click the prompt reads from the click latch.
struct POINT_PROMPT_SEAMS {
  // A new command-window line holding the text, repainted. Empty: standard output.
  void (*echo_line)(const char* text) = nullptr;
  // Marks the options checked in the menus while a prompt waits (on) and
  // unmarks them (off); point_prompts_install fills it. Empty: nothing.
  void (*menu_check)(std::int32_t id, int on) = nullptr;
};
extern POINT_PROMPT_SEAMS point_prompt_seams;

// Fills the request's coordinate entry, the filters' display and the
// cursor_display seams with the prompt's own forms.
void point_prompts_install();
