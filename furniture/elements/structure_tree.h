// The furniture structure in the objects tree window: rooms at the top, then
// folders of the hanging and standing units, the ten kinds of long elements,
// three further furniture object types and everything else; the units of
// one carcass gathered under a carcass item. Filled into the window through
// furn_elem_seams.structure_tree; the module gives FillStructureTree to the
// window as its fill of the whole scene (hook 51).
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

struct ENT_HEADER;
struct ENT_LIST;

struct _OBTREE_NODE {
  ENT_HEADER* object = nullptr;  // null for a carcass item
  std::int32_t ObjType = -1;
  std::int32_t PlaceType = -1;
  std::int32_t LongsType = -1;
  std::int32_t Posit = -1;
  std::int32_t PorNumber = -1;
  char FurnType[257] = {};
  std::int32_t Position = INT_MAX;
  std::int32_t KarkasNumb = -1;
};

struct _OBTREE_KARKAS {
  std::int32_t number = 0;
  std::int32_t ObjType = -1;
  std::int32_t PlaceType = -1;
  std::int32_t Position = INT_MAX;
  std::vector<_OBTREE_NODE> members;
};

// A folder of the tree, made when its first item goes in, so that a folder
// that gets none never shows (nor a parent folder all of whose folders stay
// empty).
struct OBTREE_FOLDER {
  std::string text;
  OBTREE_FOLDER* parent = nullptr;  // null: the top level
  int item = 0;                     // 0 while not made
};

// The name of long-element kind i: the module's kind list, else text 29310.
std::string LongKindName(int kind);

// The scene's objects (link slot 0) into the tree; 1.
int FillStructureTree(void* tree);
// The objects of any list linked through the slot; 1.
int BuildStructureTree(void* tree, int slot, ENT_LIST* list);
// One list under its folder, carcass items with their members from the
// carcass list; 0 when the user broke off (message 13003) or an item could
// not be made, else 1.
int FillTreeFolder(void* tree, const std::vector<_OBTREE_NODE>& list, OBTREE_FOLDER* parent,
                   const std::vector<_OBTREE_KARKAS>* carcasses);

// Hook 51 and the window's insertion.
void structure_tree_install();
