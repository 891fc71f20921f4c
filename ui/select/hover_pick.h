// Hover picking for the object prompts: while a pick or selection prompt
// waits, each mouse move shows the pick box (or the rubber window) and draws
// in the blinking colour 254 the objects a click there would take. It runs
// inside the hover drawing of the Scene window (ui/scene/scene_view.h), so a
// queued mouse move stops it and the next move draws afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "render/views/view_pick.h"

struct ENT_HEADER;
struct OMOD_WALK;

// How a click of the running prompt picks, for hover_show_picks: a prompt
// that previews several objects per pick, a window or a list sets it and
// puts the defaults back when it ends; the one-object prompts leave it.
enum : int { HOVER_BY_POINT = 0, HOVER_BY_LIST = 1, HOVER_BY_WINDOW = 2 };
struct HOVER_PICK_MODE {
  int by = HOVER_BY_POINT;
  int many = 0;           // several objects per pick (else the first that resolves)
  int want_selected = 0;  // the remove stage: selected objects are the candidates
  int per_element = 0;    // from a list: walk each object's elements against the window
  int window_set = 0;     // window picking: the first corner is known
  float corner[2] = {0, 0};  // the first corner (view x, y of the current view)
  int crossing = 0;       // window picking: objects crossing the window count too
};

// What the hover picking keeps between passes.
struct HOVER_PICKS {
  std::vector<ENT_HEADER*> pick_list;
  ENT_HEADER* last_pick = nullptr;
  int last_sub = -1;
  int last_count = 0;
  int repeat_pass = 0;  // the magnifier runs the hover drawing again: show the first pass's finds
};

struct HOVER_PICK_STATE {
  HOVER_PICK_MODE hover_pick_mode;
  HOVER_PICKS hover_picks;
  // The hover highlight setting: 0 off, 1 the current view, 2 and up every
  // usable view (default 2).
  int hover_highlight = 2;
};
extern HOVER_PICK_STATE hover_pick_state;
// Back to the state at start.
void hover_pick_state_reset();
// Colours of the hover picking.
constexpr std::uint8_t HOVER_PICK_COLOUR = 254;
constexpr std::uint8_t HOVER_APERTURE_COLOUR = 0;
constexpr std::uint8_t HOVER_FILTER_COLOUR = 252;

struct HOVER_PICK_SEAMS {
  // The application's picked-objects hook: told what a hover found (x, y, the
  // objects, their count); its answer is the drawing's. Empty: not called.
  int (*hover_picked_objects_hook)(int x, int y, ENT_HEADER** list, int count);
};
extern HOVER_PICK_SEAMS hover_pick_seams;

ENT_HEADER* hover_pick_one(int x, int y, int aperture, int* sub);
int pick_list_add(ENT_HEADER* object, int want_selected, int* count);
// corner, corner2: the window (view x, y floats) for window picking, else null.
int hover_pick_all(float* corner, int x, int y, float* corner2);
// The element visit of a list pick by window (an object walk's element
// callback; walk->user: the window's two corners as float[2] pointers and the
// int count): 1 go on, 2 stop the walk.
int pick_walk_element(ENT_HEADER* object, OMOD_WALK* walk);
int hover_show_picks(int x, int y);
int hover_show_pick(int x, int y);
// hover_show_pick with the prompt's own pick at the cursor in place of
// hover_pick_one, for prompts that resolve hits their own way.
using HoverPickFn = ENT_HEADER* (*)(int x, int y, int aperture, int* sub);
int hover_show_pick_with(int x, int y, HoverPickFn pick);
int hover_point_filter(int x, int y);
