// "long_length" (command 7051): the one command that makes long elements of
// every sub-kind and edits placed ones. It asks for one of 18 options; a
// creating option's handler fills the run builder's pending pieces and
// objects (runs.h, and the grouped profile list of item_params.h), and the
// command then adds and builds them all in one undo step 7051. An editing
// option's handler does its own work.
//
// A creating option makes its sub-kind the current long kind ("longcreate"
// then makes the next element of it). A cancelled menu changes nothing; a
// failing handler, or a builder that makes nothing, cancels the open undo
// step, so the scene is as it was. No message is shown here.
#pragma once

#include <cstdint>

constexpr std::int32_t ELEMENT_COMMAND = 7051;
constexpr std::int32_t ELEMENT_PROMPT = 28753;

// The option menu in its order, ended by 32767; the keyword list is the same
// with the separator 32766 after the tenth id.
extern const std::int32_t element_command_options[19];
extern const std::int32_t element_command_keywords[20];

// The cut-place options' handlers, filled by the cut places' owner. Empty:
// the option answers 0 and the command ends as after a failing handler.
struct ELEM_OPTION_HANDLERS {
  // Deletes a cut place (contour 0, option 28625) or cuts out along a
  // contour (contour 1, option 28606).
  int (*cut_place_delete)(int contour);
  int (*cut_place_add)();      // 28652
  int (*cut_place_move)();     // 28653
  int (*cut_place_section)();  // 28654
  int (*cut_place_edit)();     // 28655
};
extern ELEM_OPTION_HANDLERS elem_option_handlers;

// 3 built (or an editing handler's 3); 0 cancelled or failed; an editing
// handler's other results as it gave them.
int ElementCommand();
// The build phase: the run builder's pending objects and the grouped
// profile bodies added, then its pending pieces built in order (deleted ones
// and sub-kinds above 7 skipped), all in undo step 7051. 3, or 0 with the
// step cancelled when a builder that must give an object gives none (a
// straight profile piece that cannot be built is only left out). The
// pending lists are left for the caller to release.
int ElementBuildPending();
// Registers the command's handler.
void element_command_install();
