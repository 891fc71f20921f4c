// Position numbers of furniture objects: the attribute "Position" counted
// per kind of object, checked for duplicates and gaps before a project is
// exported, renumbered by place in the plan, and shown on each object as a
// label ("%%u", the kind's letter, a blank, the number) on its text objects.
//
// Kinds (type, class -> kind code): ObjType 0 with PlaceType 0 or none (0, 0
// -> 1); ObjType 0 with PlaceType 1 (0, 1 -> 0); ObjType 1 with LongsType n,
// also inside groups of ObjType 2 (1, n -> n + 2); ObjType 4 (4 -> -1).
//
// A check answers 0 only when the user refuses to go on at a conflict; the
// numbers are then left as they were and the callers stop their export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// One numbered object: its number (0 when it has none), its kind code and
// the corners of its extents.
struct PositionKeyItem {
  std::int32_t number = 0;
  std::int16_t kind = 0;
  D_POINT lo{};
  D_POINT hi{};
  ENT_HEADER* object = nullptr;
};
using PositionKeyList = std::vector<PositionKeyItem>;

// Checks and numbers the objects of one kind; their items are appended to
// the list when one is given. With renumber the objects are numbered by
// place at once. 1, or 0 when the user refused at a conflict.
int CheckPositionNumbers(int type, int cls, PositionKeyList* list, int renumber);
// Every kind in turn (type 0 classes 0 and 1, type 4, type 1 classes 0..9),
// stopping at the first 0. 1 with an empty scene.
int CheckAllPositionNumbers(int renumber);
// The same order; the lists are emptied first, then get the items of type 0
// class 0 (a), type 0 class 1 (b) and type 1 (c). 1 or 0.
int CollectPositionNumberLists(PositionKeyList* a, PositionKeyList* b, PositionKeyList* c, int renumber);

// The label of a kind and number: "%%u", the letter, a blank, the number.
std::string PositionLabel(int kind, int number);
// The letter of a kind code: the module's table of position letters, "А"
// for kind -1, '?' outside the table.
char PositionLetter(int kind);
// The label becomes the text of every text object of the object's tree
// whose "NoHide" is not yes; each is redrawn unless hidden. 1, or 0 when a
// text could not be stored.
int SetObjectPositionLabel(int kind, int number, ENT_HEADER* object);

// The renumbering order on the minimum corners: 1 when a comes after b,
// else -1. Within 100 in x (one column) by y upwards, else by x from the
// right to the left.
int CompareKeyItemsByPlace(const PositionKeyItem& a, const PositionKeyItem& b);
// The kind code of the object for the check (type, class), or -2 when the
// object is not of that kind.
int PositionKindOf(const ENT_HEADER* object, int type, int cls);
// Appends the object's item when it is of the kind; a group of ObjType 2 is
// entered for type 1 and its members are taken in its place. The count
// of items appended.
int CollectKeyItems(PositionKeyList* items, ENT_HEADER* object, int type, int cls);
