// The compound library work dialog (template 10018): a compound library file
// (".jcf") as a tree of folders and items, the selected item previewed, and
// commands 1001..1015 to expand, switch or copy the library, report it, make
// folders, add files as items, export and delete them, rename them by label
// edits and move or copy them by drag and drop. It fills the entry table's
// CCompoundWorkDlg; RunCompoundWorkDialog opens the library first.
//
// The library operations are functions of their own, so that drops, copies
// and names are tested without the dialog. They report failures in error
// boxes with texts 5409 and 5410 and answer 1 or 0.
#pragma once

#include <string>

#include "core/filelib/compound.h"

// The name checks of new folders and label edits: blanks trimmed, each
// separator made '_', and the name cut so that the parent's path and the
// name stay under 256 characters. The number of corrections, with the lines
// of text 13936 saying what was done (a newline between them) in message.
int compound_check_name(const std::string& parent_path, char separator, std::string& name, std::string& message);

// A new folder in the folder node: the name checked (a warning box says what
// was corrected), an empty one becomes field 3 of text 5409, one of more than
// 31 characters is refused. Its path (ending with the separator) in made.
int compound_new_folder(CCompoundLibVrt& library, VRT_NODE* folder, const char* name, std::string* made);

// The node copied into the folder node target under its own name: an item
// with its bytes, a folder with everything below it. Refused (0, nothing
// made) when target is the node itself or lies below it.
int compound_copy_node(CCompoundLibVrt& library, VRT_NODE* target, VRT_NODE* source);
// A drop: copy_node, then, unless copy is set, the dragged node and all below
// it deleted once the copy succeeded. The new node's path in new_path.
int compound_move_or_copy(CCompoundLibVrt& library, VRT_NODE* dragged, VRT_NODE* target, bool copy,
                          std::string* new_path);
// Everything below source node copied into the other library under the same
// paths: the folders first (folders_only), then the items. 1 when all went.
int compound_copy_branch(CCompoundLibVrt& target, CCompoundLibVrt& source, VRT_NODE* node, bool folders_only);
// The folders, items and bytes below a node.
struct COMPOUND_COUNT {
  int folders = 0, items = 0;
  long long bytes = 0;
};
COMPOUND_COUNT compound_count_branch(CCompoundLibVrt& library, VRT_NODE* node);
// The add-file filter index kept under "JCF.ADDEXT": 9 unless stored, clamped to 1..9.
int compound_add_filter_index();

// The tree's drop callbacks of the running dialog (items of tree 701): a
// drop is taken on a folder; an accepted drop is kept and command 1015 posted,
// which moves or copies (ctrl held) the dragged node there. 0 without a
// running dialog.
int compound_tree_can_drop(int target_item);
int compound_tree_on_drop(int dragged_item, int target_item, int ctrl_held, int accepted);

// Fills dlg_entry_seams.CCompoundWorkDlg.
void compound_work_install();
