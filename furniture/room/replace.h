// Parts of a furniture unit replaced by catalogue items the user picks in the
// catalogue forms: the two handlers of the object walk that build a new tree
// (every part that qualifies replaced by what the form returns, every other
// part copied), the replacement of one part, and small unit-code routines
// other code uses.
//
// Failure: a form that returns nothing, a model file that does not load or
// holds more than one object and a missing required attribute all give a plain
// copy of the part, counted as not replaced; the walk goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/params/rendinfo.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;
struct OMOD_WALK;
struct PanelDesc;

// The pick procedures of the catalogue forms, by kind; nonzero on a pick.
// Text buffers hold REPLACE_TEXT characters.
constexpr int REPLACE_TEXT = 260;
// Kind 0: catalogue folder, model file (out), placement file (out), the two
// class characters, price id (in and out), P1..P3 (out), the form argument.
using ReplacePickFurniture = int (*)(const char* folder, char* model, char* placement, const char* code,
                                     std::int32_t* price_id, std::int32_t* p1, std::int32_t* p2, std::int32_t* p3,
                                     std::int32_t argument);
// Kind 1: catalogue folder, the two class characters, then out: price id,
// four edge band ids, foil, P1..P3, a prototype look index; the form argument.
using ReplacePickMaterial = int (*)(const char* folder, const char* code, std::int32_t* price_id,
                                    std::int32_t edges[4], std::int32_t* foil, std::int32_t* p1, std::int32_t* p2,
                                    std::int32_t* p3, std::int32_t* look_index, std::int32_t argument);
// Kind 2: catalogue folder, file (out), the part's X, Y, Z, its unit's
// article, price id (in and out), the unit's place type, the form argument.
using ReplacePickFacade = int (*)(const char* folder, char* file, double x, double y, double z, const char* article,
                                  std::int32_t* price_id, std::int32_t place_type, std::int32_t argument);
// Kind 1's second procedure, for panels: the panel's FurnType, catalogue
// folder, the two class characters, material (in and out), then out: four
// edge band ids (0 unchanged), the four face looks (in and out, as
// PanelLookIds gives them), P1..P3; the form argument.
using ReplacePickPanel = int (*)(const char* furn_type, const char* folder, const char* code, std::int32_t* material,
                                 std::int32_t edges[4], std::int32_t looks[4], std::int32_t* p1, std::int32_t* p2,
                                 std::int32_t* p3, std::int32_t argument);

struct ReplaceWalk;
// The driver's own routines the walk calls: the box form of kind 3, and the
// material pass of a new facade (kind 1); each the new object or null.
using ReplaceBoxRoutine = ENT_HEADER* (*)(ReplaceWalk* walk, ENT_HEADER* object);
using ReplaceMaterialPass = ENT_HEADER* (*)(ReplaceWalk* walk, ENT_HEADER* object);

// The walk's record (the object walk's user[0] points at it).
struct ReplaceWalk {
  std::vector<ENT_LIST> targets;      // the top list takes what the current level makes
  std::vector<ENT_HEADER*> floor;     // copies standing on the floor
  MAT4 placement{};                   // a class 71 replacement's shift; identity at the start
  std::int16_t not_replaced = 0;
  std::int32_t stop = 0;
  std::int32_t argument = 0;          // every pick procedure's last argument
  int extra = 0;                      // with a list: class 71 qualifies too
  void* pick = nullptr;               // the kind's pick procedure
  void* second = nullptr;             // kind 1's second procedure
  const std::vector<ENT_HEADER*>* objects = nullptr;  // the parts chosen; null: by class
  int kind = 0;                       // 0 furniture, 1 material, 2 facade, 3 box
  int single = 0;                     // the walk's mode switch: stop after one replacement
  std::string folder;                 // the catalogue folder, no trailing separator
  std::string module_folder;          // where facade files lie, with its separator
  ReplaceBoxRoutine box = nullptr;
  ReplaceMaterialPass material_pass = nullptr;
  ENT_HEADER* current = nullptr;      // the object the handlers are given
};

// A new record with the first target list pushed and the identity placement.
void ReplaceWalkInit(ReplaceWalk* walk);

// The class of an object: the first two characters of UnitCode as a number;
// -1 without one.
int UnitCodeClass(const ENT_HEADER* object);
int UnitCodeIs(const ENT_HEADER* object, int n);
int UnitCodeIsFacade(const ENT_HEADER* object);
// Four flags by the first four characters of UnitCode: "0000" all 1, "1000"
// and "5000" 0,1,1,1; anything else 0s and the result 0.
int UnitCodeFlags(const ENT_HEADER* object, std::int32_t out[4]);
// 1 when the object is in the list.
int ObjectInList(const std::vector<ENT_HEADER*>& list, const ENT_HEADER* object);

// 1 when the walked object is to be offered to the form (flag: the group
// test of kind 1 is passed).
int ShouldReplace(const ReplaceWalk* walk, const ENT_HEADER* object, int flag);
// The walk handlers: per object (1 descend, 3 skip the members) and at the end
// of a group (1).
int ReplaceStep(ENT_HEADER* object, OMOD_WALK* walk);
int CloseGroupStep(ENT_HEADER* object, OMOD_WALK* walk);

// The form calls of kinds 0, 1 and 2: the new object or null. ReplaceMaterial
// works on `given` when it is not null (a new group), else on a copy.
ENT_HEADER* ReplaceFurniture(ReplaceWalk* walk, ENT_HEADER* object);
ENT_HEADER* ReplaceMaterial(ReplaceWalk* walk, ENT_HEADER* object, ENT_HEADER* given);
ENT_HEADER* ReplaceFacade(ReplaceWalk* walk, ENT_HEADER* object);
// The material form (the walk's second procedure) for a panel object: a
// panel group is rebuilt from its description with the new material, its
// thickness and the returned bands, its other members moved over and each
// changed face look replaced; a profile (tag 62) is copied with the new
// material in its record. Null when the form refuses or the object is
// neither, has no UnitCode or FurnType, or its code begins "2D".
ENT_HEADER* ReplacePanelMaterial(ReplaceWalk* walk, ENT_HEADER* object);

// The face looks of a panel description's marks: the last mark on face 5
// gives looks 1 and 2 (its two catalogue ids), the last on any other face
// looks 3 and 4; 0 where there is none.
void PanelLookIds(const PanelDesc* d, std::int32_t looks[4]);
// Every part look `from` of every object of the tree becomes `to`; the count
// of looks changed (0 for from 0 or from equal to to).
int ReplaceLookInTree(ENT_HEADER* tree, std::int32_t from, std::int32_t to);
// A look and its mapping, as an object's whole look (part 0) holds them.
struct LookRecord {
  std::int32_t look = 0;
  TEX_MAP mapping{};
};
// Cleared, then the object's current look (0 without one).
void InitLookRecord(LookRecord* record, const ENT_HEADER* object);
// The look number resolved through the material library goes on the object:
// a body takes it whole; in a group, every body with FurnType "020001" on
// the group, else members of FurnType "010000", and members of "050000" the
// edge look (also resolved) of their ProtoParams "Side" (1..4; 1 when
// unreadable). The count of objects given a look; 0 when the library does
// not know the number.
int ApplyEdgeLooks(ENT_HEADER* object, std::int32_t look_index, const std::int32_t looks[4]);

// Places the new object where the old one was (kind 3 also lines up YUnit,
// kind 0 through a placement file when given) and copies the unit's
// attributes; class 72 is re-seated on a class 50 sibling, class 71 keeps its
// top and leaves its floor shift in `placement`. 1, or 0 when the placement
// file does not hold exactly one object.
int PlaceReplacement(ENT_HEADER* old_object, ENT_HEADER* made, MAT4* placement, int kind, const char* file);
// The old object's colour and attribute set given to the new one; with keep
// the new one's PriceID, Article and YUnit stay.
void CopyUnitAttributes(const ENT_HEADER* old_object, ENT_HEADER* made, int keep);

// The facades (the facade class) and class 72 parts of the tree at any depth:
// into `list` when `out` is null; otherwise they are destroyed and a copy of
// each object of `out` is put into the tree in their stead.
void CollectFacades(std::vector<ENT_HEADER*>* list, ENT_HEADER* tree, const std::vector<ENT_HEADER*>* out);

// The prototype names picked on the way, unique by name, and their use: each
// handed to ChangeProtoParameter on the object with its price id.
void AddPickedName(const char* name, double price_id);
void ApplyPickedNames(ENT_HEADER* object);
void ClearPickedNames();
struct PickedName {
  std::string name;
  double price_id;
};
const std::vector<PickedName>& PickedNames();
