// The marked object of the object lists (the scene tree, the parametric
// object editor, the panel pages): drawn blinking over the scene as an
// overlay of the views, optionally with its axes labelled X, Y, Z, and its
// owner's too. The overlay slot holds mark_object_draw exactly while a mark
// is set; every change captures the overlays again. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

enum : std::uint16_t { MARK_HIGHLIGHT = 1, MARK_AXES = 2, MARK_OWNER_AXES = 4 };
constexpr int MARK_LABEL_SIZE_DEFAULT = 20;

struct MARK_STATE {
  ENT_HEADER* object = nullptr;
  std::uint16_t mode = 0;
  std::uint8_t label_size = MARK_LABEL_SIZE_DEFAULT;
  // The scene's axis text size (0: the default) and the owner's label colours.
  int axis_text_size = MARK_LABEL_SIZE_DEFAULT;
  std::uint8_t owner_colour = 15, owner_colour2 = 15;
  // Draws one label; empty: the views' multi-view text. Tests record here.
  int (*draw_label)(int selector, const D_POINT* at, const D_POINT* base, const char* text, int size,
                    const std::uint8_t colours[3]) = nullptr;
};
extern MARK_STATE mark_state;

// on: marks the object (mode 1, 3 or 7); off: removes the mark. A null
// object changes nothing. _axes takes the label size from the scene's axis
// text size (20 when that is 0).
void mark_object_set(ENT_HEADER* object, int on);
void mark_object_set_axes(ENT_HEADER* object, int on);
void mark_object_set_owner_axes(ENT_HEADER* object, int on);
// The overlay callback.
void mark_object_draw(int selector);
// The axis labels of the object (and of its owner with with_owner); 0 when
// the object's own frame cannot be had.
int mark_object_axes(int selector, ENT_HEADER* object, int with_owner);
