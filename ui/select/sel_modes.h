// The object selection prompt with selection modes, kept between prompts:
// whole objects, parts, or the objects tree dialog, which the material
// commands and others offer beside their own options; and a two-way question
// on the command line that Enter turns into a box. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "input/select/sel_req.h"

// The selection modes and their keywords.
enum : int { SEL_MODE_WHOLE = 0, SEL_MODE_PARTS = 1, SEL_MODE_TREE = 2 };
constexpr std::int32_t SEL_KW_WHOLE = 17404, SEL_KW_PARTS = 17405, SEL_KW_TREE = 17408;

struct SEL_MODES_STATE {
  int mode = SEL_MODE_WHOLE;
};
extern SEL_MODES_STATE sel_modes_state;

struct SEL_MODES_SEAMS {
  // The objects tree dialog over the selection list with its title: 3 when
  // confirmed (the checked objects selected), else the dialog's result.
  // Empty: message 5367, and the selection is emptied.
  int (*objects_tree)(const char* title);
};
extern SEL_MODES_SEAMS sel_modes_seams;

// The mode a prompt uses: the tree only when the caller allows it and no
// macro runs, else whole objects.
int sel_mode_effective(int mode, int allow_tree);

// Selects objects in the kept mode: the options 17404, 17405 (and 17408 when
// allow_tree) merged with the caller's (theirs first unless ours_first);
// root and accept are the caller's callbacks (null: obj_root and
// sel_accept_picked), default_message the text a refused object shows. A
// mode keyword switches and asks again. 3 with the selection list filled, 2
// when the tree dialog left nothing selected, 6 with another keyword (the
// request's chosen id), or the prompt's other result.
int sel_select_with_modes(const char* prompt, const OMOD_TYPESET* types, SelRootFinderFn root,
                          SelRootFinderFn accept, int default_message, int allow_tree,
                          const std::int32_t* options_a, const std::int32_t* options_b, int ours_first);

// A question on the command line offering the keyword and Cancel (17001):
// the keyword typed answers it; Enter asks the same in a box with the detail
// text; any other answer is 17001.
std::int32_t ask_keyword_choice(int prompt_id, std::int32_t keyword, const char* detail);
