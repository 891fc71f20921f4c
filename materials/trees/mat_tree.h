// The material manager's items in a tree control of a template dialog, and
// the item commands of the material dialogs: show the selected item's texts
// and colours, load a library or picture file, delete an item.
//
// Each shown item keeps its node in its tree handle; a node's value is the
// item's tree index, the two labelled nodes carry -1 (the top node, "По
// умолчанию") and 0 (the library node). The host's tree control adds nodes
// only at the end of their parent, so a refresh fills the whole tree again.
// Load failures are shown in a box with their text id and the file or name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "materials/manager/items.h"

namespace plat {
class Surface2D;
class TmplDialog;
}

// Set while nodes are being added, so that the dialogs' selection handlers
// pass over the notifications the filling causes.
extern int mat_tree_filling;

// The windows an item is shown in: controls of one dialog (0: not given) and
// the colour callback (no_colours 1 when the item has none).
// The preview control shows the item's picture (a material's texture) fitted
// and turned by the angle on the background colour, else the "CROSS"
// picture; it is drawn on the surface of the dialog's paint, and without one
// the dialog is asked to paint (the size window then waits for the paint).
struct MatShowWindows {
  plat::TmplDialog* dialog = nullptr;
  int path = 0, shown = 0, file = 0, size = 0;
  int delete_button = 0, edit_button = 0;
  int preview = 0;
  plat::Surface2D* surface = nullptr;
  std::uint32_t background = 0xC0C0C0;
  double angle = 0;
  void (*colours)(const MaterialColors* colours, int no_colours, void* data) = nullptr;
  void* colours_data = nullptr;
};

class MatTreeView {
 public:
  MatTreeView(plat::TmplDialog* dialog, int tree_id) : dialog_(dialog), tree_(tree_id) {}

  // Every item (with labelled: the top and library nodes first); the node of
  // the look to select (-1 the top node) is selected. 1 when all were added.
  int Fill(std::int32_t look, int labelled);
  // Fills again and selects the item's node.
  void RefreshItem(std::int32_t index);
  // The node of a look (-1 the top node, 0 the library node); the top node
  // when the look has none.
  int NodeOfLook(std::int32_t look);
  // The selected node's value (-1, 0 or a tree index); -1 when none.
  std::int32_t SelectedIndex();
  // The look of the selected node's item; the node's value when it is 0 or
  // -1, and -1 when nothing usable is selected.
  std::int32_t SelectedLook();

  // Loads a library (or a picture linked to its file) named by path; *duplicate
  // 1 when a look known by name took the new item (views should redraw).
  std::int32_t LoadFileByPath(const char* path, int* duplicate);
  // Asks for a file in the open dialog (library 1: libraries and pictures,
  // linked; 0: pictures held in memory). 1 when cancelled, else the new
  // item's tree index or 0 after the failure's message.
  std::int32_t LoadFileByDialog(int library, int* duplicate);
  // A bitmap block as the clipboard gives it (null: nothing there) under
  // Rt.Tx, named name (empty: "New") followed by the first free number.
  std::int32_t PastePicture(const void* dib, std::size_t size, const char* name);
  // Asks for a file name (prompt 15658) and loads it as LoadFileByPath with
  // library set, else as a picture held in memory; the prompt's result (3
  // when a name was typed, whether or not it loaded).
  int LoadFileByPrompt(int library);
  // Deletes the selected item after question 6058 (unless no_confirm) and
  // selects the next sibling, else the previous one, else the parent. 1 deleted.
  int DeleteSelected(int no_confirm);

 private:
  int AddSubtree(std::int32_t index, int parent_node, std::int32_t select_look, std::int32_t select_index);

  plat::TmplDialog* dialog_;
  int tree_;
  int top_node_ = 0, library_node_ = 0;
  int labelled_ = 1;
  std::int32_t select_index_ = 0;  // the item a refresh selects
};

// The item's dotted path, shown text, file path and held size ("%i x %i"), each out may be null.
void mat_item_texts(std::int32_t index, std::string* path, std::string* shown, std::string* file, std::string* size);
// A library or a picture linked to its file (library 1), or a picture held
// in memory (0), from a full path: the new item's tree index, or 0 after the
// failure's message. The file's folder is remembered.
std::int32_t mat_load_file(const char* path, int library, int* duplicate);
void mat_look_texts(std::int32_t look, std::string* path, std::string* shown, std::string* file, std::string* size);
// Shows an item (0 or an invalid index: every window emptied, both buttons off).
void mat_show_item(std::int32_t index, const MatShowWindows& windows);
void mat_show_look(std::int32_t look, const MatShowWindows& windows);
// The frame's swatch call (frame_seams.matlib.show_look): a look in control
// `control` of the dialog (none: only the colours), its 17 colour values to
// colours (reset 1 when it has none); nothing without a manager.
void mat_show_look_swatch(std::int32_t look, plat::TmplDialog* dialog, int control, plat::Surface2D* surface,
                          std::uint32_t background, double angle,
                          void (*colours)(const float* values, int reset, void* context), void* context);
