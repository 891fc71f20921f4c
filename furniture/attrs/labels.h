// The text by which lists and attribute commands show a furniture object or a
// part of the current room. Labels are written into the caller's 260 bytes.
#pragma once

#include <cstdint>

struct ENT_HEADER;

constexpr int FURN_LABEL_SIZE = 260;

// Results: 1 a label was given, 4 not handled (the core builds its own).
// The label of the current room and of its walls, wall members, floor and ceiling.
int RoomPartLabel(ENT_HEADER* object, char* label);
// Hook slot 48: room parts first, then mark, article and name of a furniture object.
int FurnitureObjectLabel(ENT_HEADER* object, int kind, char* label);

// The data-record kind an object's blob carries, -1 without one.
int furn_record_kind(const ENT_HEADER* object);
