// The scene objects tree (template 11527): scene objects and their parts as a
// tree, to pick one object (mode 0), mark several (mode 1) or, in the edit
// mode (2), hide, show and remove objects with an undo list of its own that
// OK turns into one undo step of the scene and Cancel rolls back. The
// furniture module may fill the tree through hooks 51 and 52, adding nodes
// with ObjTreeAddObject. The selected node and the path to it are kept
// between openings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/model/o_list.h"

struct ENT_HEADER;
namespace plat {
class TmplDialog;
}

enum : int { OBJTREE_PICK = 0, OBJTREE_MARK = 1, OBJTREE_EDIT = 2 };
// The parent argument of ObjTreeAddObject that stands for the top level.
constexpr int OBJTREE_ROOT = -1;

// The edit mode's single-pick callback: (object, 1, tree dialog).
using ObjTreePickFn = int (*)(ENT_HEADER* object, int flag, void* tree);

// The tree over the objects of the list linked through slot (null: the
// scene's objects, or what hook 51 adds); the marked objects (or the selected
// one) go into result when given. 3 when ended with OK, 0 when not shown or
// cancelled.
int ShowObjectsTreeDlg(int slot, ENT_LIST* list, int mode, ENT_LIST* result, const char* title, int highlight,
                       ObjTreePickFn pick, void* further);
// The tree over one object: it leaves the selection for the time of the
// dialog and comes back to its place after it.
int ShowObjectsTreeForObject(ENT_HEADER* object, int mode, ENT_LIST* result, const char* title, int highlight,
                             ObjTreePickFn pick, void* further);
// With an object: the object walked into the open dialog's tree below the
// parent item (OBJTREE_ROOT: the top level); 0 when the walk failed or was
// stopped, else the parent's last child (for the top level the last child of
// the first top-level node, or that node). Without one: a group node of the
// text below the parent, returned.
int ObjTreeAddObject(void* tree, ENT_HEADER* object, const char* text, int parent);
// The selected node's pictures: hidden (flag 1) or shown.
void SetSelectedTreeItemHidden(void* tree, int flag);
// Forgets the kept object and path.
void ObjTreeResetMemory();
// The kept object and path (texts from the node's parent up), for tests.
ENT_HEADER* objtree_memory_object();
const std::vector<std::string>& objtree_memory_path();
// The status line's last text.
const std::string& objtree_status_text();

// What the tree asks of the layers above it.
struct OBJTREE_SEAMS {
  // Deletes the objects of the selection inside the open undo step; 1 when
  // something was deleted. Empty: top-level objects leave the scene, parts stay.
  int (*delete_working_list)() = nullptr;
  // The furniture module's word on removing an object (operation 11) and the
  // object a pick of it stands for; empty: allowed, itself.
  int (*may_remove)(ENT_HEADER* object) = nullptr;
  ENT_HEADER* (*pick_redirect)(ENT_HEADER* object) = nullptr;
  // The attribute commands' list of an object's values and their editing of
  // them (object, flag 1); empty: the edit menu's attribute items are greyed.
  int (*attr_show)(ENT_HEADER* object, int flag) = nullptr;
  int (*attr_edit)(ENT_HEADER* object, int flag) = nullptr;
};
extern OBJTREE_SEAMS objtree_seams;

// Fills the core's and the selection's objects tree seams.
void objtree_install();
