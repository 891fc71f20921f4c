// The placement table: the descriptions of the scene's furniture and of the
// room's elements for the time of a placement run, the Position counters
// that number objects by category, and the run's state. Process-wide, main
// thread only. Descriptions are matched back to objects by obj type, place
// type and position, never by pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/room/placement/place_desc.h"
#include "furniture/room/placement/place_room.h"

struct ENT_HEADER;

struct PLACE_TABLE {
  std::int32_t counters[5] = {};        // ObjType 0 without / with PlaceType, ObjType 3, 4, 5
  std::int32_t long_counters[10] = {};  // ObjType 1 by long-element kind
  std::vector<PLACE_DESC> objects;      // the scene's furniture, owners set
  std::vector<PLACE_DESC> room;         // walls, openings, floor and ceiling
};
// Null until the placement state is opened.
extern PLACE_TABLE* place_table;

// What a placement run keeps between its steps.
struct PLACEMENT_RUN {
  ENT_HEADER* moved = nullptr;        // the object being placed
  ENT_HEADER* reference = nullptr;    // being replaced or moved from
  ENT_HEADER* source = nullptr;       // being copied
  ENT_HEADER* owner_group = nullptr;  // joined on commit (embedding, pairing)
  MAT4 start{};                       // S: the moved object's frame at the start
  MAT4 start_inverse{};
  MAT4 current{};                     // C: the last step's proposal
  MAT4 accepted{};                    // A: the last proposal that passed the test
  PLACE_DESC moved_desc{};            // own axes, with contacts
  PLACE_DESC current_desc{};          // moved_desc at the current placement
  D_POINT reference_point{};          // middle of the front bottom corners at the start
  double hanging_height = 0;
  int remembered_wall = -1;           // index into the room array
  int collision_check = 1;
  int hanging_line = 0;
  double hang_level = 1700;
  int contact_variant = 0;
  char label[50] = {};
  char message[50] = {};              // the last size mismatch of the embedding mode
};
extern PLACEMENT_RUN place_run;

// Releases any previous table and the run's descriptions, makes the table,
// fills both arrays and gives the current description an empty list.
int PlacementStateOpen();
// Frees the table and the run's descriptions.
void PlacementStateRelease();

int PlaceTableAddAll(std::vector<PLACE_DESC>* array);
int PlaceTableAddObject(std::vector<PLACE_DESC>* array, ENT_HEADER* object);
int PlaceTableAdd(ENT_HEADER* object);
void PlaceTableRemove(ENT_HEADER* object);
int PlaceTableRefresh(ENT_HEADER* object);
int PlaceTableRebuildRoom();
void PlaceTableFree();
// The next Position of the object's category and, without an owner, a new
// UnicID; a group of ObjType 2 numbers its members first.
void TallyObjectKind(ENT_HEADER* object);
// A deep copy of the run's moved description at the target's matrix.
int CopyPlacedDescription(ENT_HEADER* target, PLACE_DESC* out);
// PlaceType 6 for an object of ObjType other than 0 that holds a group of Contact 0.
void MarkPlaceTypeSix(ENT_HEADER* object);

// A new number: the UnicID counter plus one (the counter advances).
std::int32_t NextUnicID();
