// The short words that switch what typed points mean and how values are
// rounded and shown: relative/absolute, polar/cartesian and ortho input, the
// coordinate system of typed points (acs, vcs, ucs, gcs), snap steps, the
// grid, the default object-snap mode, the decimals shown, and the dimension
// and hatch setting words, which only pass on to their dialogue.
//
// Where each setting lives: the switches and the coordinate mode in the
// point-input state (input/point_state.h; both the working and the default
// copy are set), snap and grid in snap_grid (macro/input_aids.h), the default
// object-snap mode beside it, the decimals in num_length_decimals
// (input/numtext.h). No word opens an undo step. Each handler answers the
// request's result: 3 when the setting was taken, 2 when the user left the
// question, other results as the request gave them.
#pragma once

#include <cstdint>

// The on/off question at the current prompt: "on" sets *value to 1, "off"
// to 0, "switch" negates it, a comma or an empty answer sets 1; 3. A refused
// answer that the break check ends gives 2; other results pass through.
int ask_on_off(std::int32_t* value);

int cmd_relative_group();  // relative 47, absolute 48, polar 60, cartesian 61, ortho 70, acs..gcs 71..74
int cmd_grid();            // 46
int cmd_snap();            // 45
int cmd_osnap();           // 22
int cmd_precision();       // 87
int cmd_dimpar_group();    // dimpar 176, 180..193, 205..208

// The dialogues the words hand over to. Empty: message 5367, nothing changes
// and the word answers 3 (a macro goes on).
struct SETTINGS_WORD_SEAMS {
  // Filled by dim_settings_install (commands/construct/dim_settings.h).
  // The dimension settings dialog (dimpar); its result.
  int (*dimension_dialog)() = nullptr;
  // The dimension and hatch setting question of a word (180..193, 205..208); its result.
  int (*dim_hatch_question)(std::int32_t number) = nullptr;
  // Marks the views' display for rebuilding after a grid change. Empty: nothing.
  void (*display_changed)() = nullptr;
};
extern SETTINGS_WORD_SEAMS settings_word_seams;

// Gives every word above its handler (construct_set_handlers calls it).
void settings_words_set_handlers();
