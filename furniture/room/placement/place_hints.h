// Around the smart command: the hint shown beside the cursor while furniture
// is picked, the pick filters that turn a picked part into its furniture
// object, auxiliary parts, unique numbers, the automatic numbering switch
// and the module's hooks into the placement state.
#pragma once

#include <cstdint>

struct ENT_HEADER;

constexpr int PLACE_HINT_SIZE = 3000;

// The automatic numbering switch (off at start): new furniture objects are
// tallied into their category while it is on.
extern int placement_auto_number;
// What the last pick filter recorded: the owner group of the furniture
// object, and the marker of an element-or-prototype pick (1 prototype, 3 '=',
// 4 '>', 0 none).
extern ENT_HEADER* placement_pick_owner;
extern int placement_pick_marker;

// The hint of the only object of the list, cut at size; 0 unless the list
// holds exactly one object.
int ObjectHintText(ENT_HEADER* const* objects, int count, char* buffer, int size);
// The hover filter of the pick prompts: draws the hint beside the cursor; 1.
int PlacementHintDisplay(int x, int y, void* candidates, int count);
ENT_HEADER* FurnitureRootFilter(ENT_HEADER* part);
ENT_HEADER* ElementOrPrototypeFilter(ENT_HEADER* part);
// Flags the auxiliary parts (Contact above 0, texts, dimensions) as hidden.
int MarkAuxiliaryParts(ENT_HEADER* object);
// Unique UnicID values over the objects after `after` (all when null).
void EnsureUniqueUnicIDs(ENT_HEADER* after);
// Command 7077: asks for the switch; its value is the macro output.
int SetPositionCommand();
// The smart command's inspection loop.
int SmartInspect();
// Rebuilds an object from its prototype; 3, or 0.
int RebuildFromPrototype(ENT_HEADER* object, int keep);

// The article tree service's filters: the first node up the owner chain
// whose attribute (definition) has the whole value; the first whose
// parametric object id is in the list; the parametric owner of an entity
// with a non-empty text in the attribute and a UnicID.
ENT_HEADER* TreeFilterByValue(ENT_HEADER* part, std::int32_t definition, int value);
ENT_HEADER* TreeFilterByIds(ENT_HEADER* part, const std::int32_t* ids, int count);
ENT_HEADER* TreeFilterByText(ENT_HEADER* part, std::int32_t definition);
// Clears an item's reference when it is `value` and the item is of kind 2.
void TreeItemClearReference(void** reference, int kind, void* value);

// The twelve position letters: place type 1, place type 0, long kinds 0..9.
const char* PlacementPositionLetters();
// The module's hooks: start (opens the placement state), new scene (opens
// it, counter 0, hang level), release.
void PlacementStartHook();
void PlacementNewSceneHook();
void PlacementReleaseHook();
// Fills the module's neighbour entries and takes them back.
void placement_install();
void placement_uninstall();
