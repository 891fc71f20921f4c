// A tree item dragged onto another in a template dialog: the notifications
// the procedure hears, in the order a drag makes them. The answer script's
// `treedrag ID ROW ROW [ctrl]` and a toolkit's mouse both play it.
#pragma once

#include "platform/ui/dlg_template.h"

namespace plat {

// WM_NOTIFY codes of a drag: TreeDragNotify.
enum : int {
  TVN_BEGINDRAG = -407,  // the item is dragged (nonzero refuses)
  TVN_DRAGOVER = -480,   // over the target: may it take the drop (nonzero: yes)
  TVN_ENDDRAG = -481,    // dropped; accepted is TVN_DRAGOVER's answer
};
// Target 0: beside the items; copy: Ctrl held.
struct TreeDragNotify {
  NotifyHeader hdr;
  int item;
  int target;
  bool copy;
  bool accepted;
};

// The item selected as a click would (the procedure may refuse: false),
// then the drag's notifications.
bool tmpl_tree_drag(TmplDialog& d, int id, int item, int target, bool copy);

// The script's drag step travels as a label-edit step (DialogStep::EditLabel)
// whose `more` holds these three numbers: the mark, the target's shown row,
// 1 for Ctrl.
constexpr int kTreeDragStepMark = 2;

}  // namespace plat
