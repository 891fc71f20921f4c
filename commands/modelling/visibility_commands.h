// Hiding and showing objects: invisible sets a hiding bit on selected
// objects (0x100 hidden and erased from the views, 0x1000 and 0x2000 two
// further kinds, redrawn), visible clears them again, choosing the objects by
// picking, all at once, by an attribute expression, by the filter dialogs,
// by picking those that are to stay hidden or from the list of hidden
// objects' names; vimage switches the projection display's image
// output. invisible's changes are undo step 35, visible's 36. Results 3 when
// done, else the input result that ended the command.
#pragma once

#include <cstdint>

struct ENT_HEADER;

constexpr std::uint32_t HIDE_ERASED = 0x100, HIDE_KIND_2 = 0x1000, HIDE_KIND_3 = 0x2000;
constexpr std::uint32_t HIDE_ALL = HIDE_ERASED | HIDE_KIND_2 | HIDE_KIND_3;

int cmd_invisible();
int cmd_visible();
int cmd_vimage();

// Shows the object when it carries a bit of the mask: the first change of a
// run (*changed 0) opens undo step 36; the object's flags are saved, the bits
// cleared, its extents added to the scene's and it is drawn; *changed counts
// the objects shown. 3, or 0 when it cannot be drawn.
int obj_unhide(std::uint32_t mask, int* changed, ENT_HEADER* object);
// The pick filters of the two further kinds: the picked object (its owner
// unless parts are picked) unless it already carries the bit.
ENT_HEADER* hide_filter_0x1000(ENT_HEADER* object);
ENT_HEADER* hide_filter_0x2000(ENT_HEADER* object);
// The objects tree's check box: toggles the mask's bits on the object
// (refused with 12678 on a locked layer: 0); 1.
int tree_toggle_hidden(ENT_HEADER* object, std::uint32_t mask);

// The modes kept between runs: invisible 1 objects, 2 parts, 3 objects tree;
// visible 1 objects, 0 parts, 2 objects tree. A running macro starts in mode 1.
struct VISIBILITY_STATE {
  std::int16_t invisible_mode = 1;
  int visible_mode = 1;
};
extern VISIBILITY_STATE visibility_state;

// The two filter dialogs visible runs: each, once confirmed (1), hands back
// the test an object passes when it is to be shown (the object filter: on a
// layer chosen; the parameter filter: of the attribute-set class chosen); 0
// when cancelled. Empty until the dialogs are built: visible says it is not
// available.
using VisibilityPassFn = int (*)(const ENT_HEADER* object);
struct VISIBILITY_SEAMS {
  int (*object_filter_dialog)(VisibilityPassFn* passes);
  int (*params_filter_dialog)(VisibilityPassFn* passes);
};
extern VISIBILITY_SEAMS visibility_seams;

void visibility_commands_set_handlers();
