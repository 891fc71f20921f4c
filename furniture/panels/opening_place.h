// Moving a door, window, bay or lug of a room along its walls: the user picks
// the opening, drags it (it snaps to the nearest wall face, turns to it and
// keeps inside it) while its distances to the room's other elements show,
// may type those distances instead, and the opening is written into the
// wall under it, which is built again. The room commands' move options reach
// it through room_command_seams.move_wall_opening.
//
// One placement runs at a time: its state is process-wide, main thread only.
//
// Failure: a pick ended before the drag, a point where no wall face lies
// under the opening, or a wall or opening no longer found in the room's copy
// give 0 and no copy; nothing of the scene changes.
#pragma once

#include <cstdint>

#include "furniture/room/wall_record.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// The four distances in the order measured and stored.
enum : int { OPENING_LEFT = 0, OPENING_BELOW = 1, OPENING_RIGHT = 2, OPENING_ABOVE = 3 };

// What a placement keeps. The flags copy and keep_height outlive it.
struct OPENING_PLACE {
  int kind = 0;                     // 106, 103, 109 or 111
  ENT_HEADER* room = nullptr;       // the copy the opening goes into
  ENT_HEADER* picked = nullptr;     // the opening of the room in the scene
  std::int32_t from_wall = 0;       // WallNo of the picked opening's wall
  WALL_OPENING item{};              // the picked opening's record (owned text)
  D_POINT corners[8]{};             // its box in its own (wall) frame
  D_POINT reference{};              // middle of the edge 3-2 of the box, at z 0
  MAT4 start{};                     // own frame to world at the pick
  MAT4 current{};                   // own frame to world now
  double distances[4] = {-1, -1, -1, -1};
  int segment = 0;                  // the room edge under the opening; 0 none
  double stored_height = 0;         // the picked opening's elevation
  std::int32_t loop_state = 0;      // 28576 while placing
  int copy = 0;                     // 1: the picked opening stays, a new one is made
  int keep_height = 0;              // 1: the opening keeps the picked elevation
};
extern OPENING_PLACE opening_place;

// Moves or copies an opening of the kind in a copy of the room: 3 with the
// copy in *out (an opening placed, or the drag cancelled after the pick), 0
// with *out null otherwise.
int PlaceWallOpening(ENT_HEADER* room, ENT_HEADER** out, int kind);
// The hover filter of the opening pick: the hint beside the cursor for the
// candidate under it (candidates: ENT_HEADER* const*, one when count is 1). 1.
int OpeningHoverText(int x, int y, void* candidates, int count);
// The hint's text for an object (the buffer of PLACE_HINT_SIZE characters).
void OpeningHintText(ENT_HEADER* object, char* buffer, int size);

// After the pick: the picked opening (of the room the copy was made from)
// dragged and written into the copy: 3 placed or cancelled (the copy then
// unchanged), 0 otherwise.
int OpeningPlaceRun(ENT_HEADER* copy, ENT_HEADER* picked, int kind);

// The steps, each on opening_place; the drag and the loop are what
// PlaceWallOpening runs after the pick.
// Takes the picked opening of the room (in the scene or the copy) as the one
// placed into the copy: 1, or 0 when it carries no opening record or its wall
// is not in the room.
int OpeningPlaceBegin(ENT_HEADER* copy, ENT_HEADER* picked, int kind);
// Frees the record and forgets the objects (the flags stay).
void OpeningPlaceEnd();
// Drags the opening to the cursor point: onto the nearest wall face, at
// least half its width from the face's ends, turned to the face; the
// distances measured (drawn with draw). 1 when a face was found, 0 when it
// stays where it is.
int OpeningDragStep(const D_POINT& cursor, int draw);
// The four distances at the current placement; 1, 0 with all -1 when no
// opening is being placed.
int OpeningMeasureDistances(int draw);
// The shift along the wall (x) and up (z) that makes the typed distances
// true; a typed value below -0.1 counts as not typed.
void OpeningShiftFromTyped(const double current[4], const double typed[4], double* x, double* z);
// The typed distances applied to the current placement.
void OpeningApplyTyped(const double typed[4]);
// The placement loop's prompt until a point is taken (3), or the loop ends
// (0: another option; 2: cancelled).
int OpeningPlaceLoop();
// Writes the opening at its current placement into the wall under it
// (removing it from its old wall unless copying): 3, or 0 when no wall lies
// under it or a wall or opening is missing.
int OpeningPlaceInsert();

// Fills room_command_seams.move_wall_opening; the uninstall empties it.
void opening_place_install();
void opening_place_uninstall();
