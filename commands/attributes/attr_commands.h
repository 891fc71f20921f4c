// The attribute commands: attribute (88) defines, edits and deletes attribute
// definitions; attrobj (89) gives objects, block definitions and the scene
// attribute values, edits, assigns and removes them; attrinfo (96) shows them.
// Results are the command loop's: 3 done, 2 ended without a change, 0 failure.
#pragma once

#include <cstdint>

struct ENT_HEADER;

int cmd_attribute();
int attribute_define();
int attribute_edit();
int attribute_delete();

int cmd_attrobj();
int cmd_attrinfo();
int attr_info_dialogue();

// An objects-tree item command: (object, flag); 1.
using AttrTreeHandler = int (*)(ENT_HEADER* object, int flag);

// What the target dialogue chose: an object, a block definition (index, -1
// none) or the scene's own set (neither), and the target's set (0 none).
struct ATTR_TARGET {
  ENT_HEADER* object = nullptr;
  std::int32_t block = -1;
  std::int32_t set = 0;
};
// The target dialogue. 3 with a target, 6 with several picked objects in the
// selection list (kind_out 17601 all at once, 17602 one by one), others to
// stop. need_set: a target without a set says 13242 and is asked again.
int attr_target_choose(int prompt, int pick_prompt, int allow_exit, ATTR_TARGET* target, std::int32_t* kind_out,
                       int allow_many, AttrTreeHandler tree_handler, int need_set = 1);
// Edits the values of definitions chosen from the target's set (prompt
// 16161) and merges them into the target. 3, 2 unchanged, 0 failure.
int attr_target_values_edit(const ATTR_TARGET& target, int allow_many, ENT_HEADER* dialog_object, int flag);
int attr_tree_show_values(ENT_HEADER* object, int flag, int focus);
int attr_tree_edit_values(ENT_HEADER* object, int flag);
int attr_tree_item_chosen(std::uint32_t item_flags);
// The object's set without the definition; nothing for an object without a set.
void obj_attr_remove(ENT_HEADER* object, std::int32_t definition);

// The scene objects tree as the target dialogue opens it. The tree belongs to
// the objects tree dialog's unit, which fills this when it is there.
struct ATTR_TREE_SEAMS {
  // The tree over one object and its parts (object given) or over the
  // scene's objects (null), titled. With an item command the user works on
  // the items there and nothing is chosen. 3 with *chosen the object of the
  // chosen item; else the dialog's result. Empty: the dialogue says 33100.
  int (*attr_objects_tree)(ENT_HEADER* object, const char* title, AttrTreeHandler item_command,
                           ENT_HEADER** chosen);
};
extern ATTR_TREE_SEAMS attr_tree_seams;

// The selection mode of the target dialogue: 0 pick, 1 pick group members,
// 2 the objects tree.
extern int attr_select_mode;

// Gives attrinfo its handler (attribute and attrobj come from the furniture
// module's table).
void attr_commands_set_handlers();
