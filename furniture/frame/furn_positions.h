// Furniture objects' type codes and position numbers: what the model
// database writer, the panel processing and the property pages read of an
// object's FurnType, and the numbering of furniture objects by the position
// attributes (UnitPos, ParentPos, TopParentPos, DetailPos, LevelPos).
#pragma once

#include <cstdint>

struct ENT_HEADER;

// 1 with the first six characters of the object's FurnType in out (a shorter
// code keeps zeros for the missing digits); 0 with "000000" for no object or
// no FurnType. out holds 7 bytes.
int ReadFurnTypeAttr(const ENT_HEADER* object, char out[7]);
// A FurnType is read and is not the base type "010000".
bool IsFurnTypeNotBase(const ENT_HEADER* object);
// A FurnType is read and is "100000".
bool IsFurnType10(const ENT_HEADER* object);
// 5 or 2 by the first character of FurnType, else 0.
int FurnTypeLeadDigit(const ENT_HEADER* object);
// KarkasNumb cut to an integer; 0 without one.
int GetKarkasNumb(const ENT_HEADER* object);

// The last unit number given (process-wide, 0 at start).
int PositionCounterGet();
// Stores n and gives n + 1.
int PositionCounterSet(int n);
// When on (the start), a furniture object inserted from a stream is numbered at once.
extern std::int32_t furn_insert_numbering;

// What a numbering walk hands to every visit.
struct FURN_NUMBERING {
  std::int32_t unit_pos, parent_pos, top_parent_pos, detail_pos, level_pos;  // the definitions
  std::int32_t with_parents;
  std::int32_t next_unit;   // starts at the counter + 1
  std::int32_t top_index;   // 1-based index of the current top-level object
  std::int32_t top_unit;    // that object's unit number; 0 before it is known
};
// One visit's record: the context and the object's nesting level (1 top level).
struct FURN_NUMBER_WALK {
  FURN_NUMBERING* numbering;
  int level;
};
// The context with the definitions of the module's position attributes, the
// switch and the next unit number after the counter.
FURN_NUMBERING furn_numbering_context(int with_parents);
// Numbers one object (see the module's numbering rules); 1.
int NumberPositionsVisit(ENT_HEADER* object, FURN_NUMBER_WALK* walk);
// Visits the object and then its members, one level deeper; 0 when a visit failed.
int furn_number_tree(ENT_HEADER* object, FURN_NUMBER_WALK* walk);
// Removes UnitPos, DetailPos, TopParentPos and ParentPos of a numbered
// furniture object (LevelPos and CommonPos stay); 1.
int ClearPositionsVisit(ENT_HEADER* object);
// Clears every object of the scene, members included, and the counter: 1; 0
// when the walk failed (the counter stays).
int ClearPositionNumbers();

// The selected objects saved to the file through the save slot; 1 or 0.
int SaveSelectionToFile(const char* file_name);
