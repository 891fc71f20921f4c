// The menu editor: a working copy of the menus and tool panels under a root
// of the detached list, edited item by item through the form
// "MENUEDIT_UNMODAL" (the shown panel's tree, the list of panels, the item's
// fields) and written back into the panel list and the menu file on saving.
// Its window is an MDI child of the kind "MenuEditorMDI"; the frame forwards
// the editor's menu ids 1500-1521 to it. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "ui/menued/paned.h"

// Flags the editor keeps on its copies of the panels (the items' own flags
// keep their store meanings).
enum : std::uint16_t {
  MENUED_ROOT = 0x0040,      // the working copy's root
  MENUED_NAMED = 0x0010,     // a panel; every saved one has a name
  MENUED_OPTIONAL = 0x0080,  // a menu the editor copies
  MENUED_USER = 0x0100,      // a panel the user made (may be renamed and deleted)
  MENUED_DELETED = 0x0200,
  MENUED_SAVED = 0x0400,     // the menu file keeps it
  MENUED_CHANGED = 0x0800,
};

// Control ids of the form.
enum : int {
  MENUED_CAPTION = 1001,
  MENUED_STATUS_A = 1002,
  MENUED_STATUS_B = 1003,
  MENUED_LINE1 = 1004,
  MENUED_LINE2 = 1005,
  MENUED_KIND = 1450,
  MENUED_CHECK = 1221,
  MENUED_IMAGE1_CHOOSE = 1201,
  MENUED_IMAGE1_CLEAR = 1202,
  MENUED_IMAGE2_CHOOSE = 1203,
  MENUED_IMAGE2_CLEAR = 1204,
  MENUED_ACTION_A = 1205,
  MENUED_ACTION_B = 1206,
  MENUED_ACTION_B_CLEAR = 1207,
  MENUED_IMAGE1 = 1411,
  MENUED_IMAGE2 = 1412,
  MENUED_TREE = 3000,
  MENUED_TREE_CAPTION = 3001,
  MENUED_LIST_CAPTION = 3003,
  MENUED_LIST = 3004,
};

// The item form's fields as last shown or edited.
struct MENUED_FORM {
  int kind = 0;  // 0..3: command, sub-menu, separator, include
  std::string caption, status_a, status_b, line1, line2;
  std::int32_t action_a = 0, action_b = 0;
  int check = 0;
  int tool_panel = 0;  // the selected panel has a window
  int item_dirty = 0;
  std::int16_t image1 = -1, image2 = -1;
};

struct MENUED_STATE {
  plat::WindowHandle window = nullptr;  // the MDI child
  plat::TmplDialog* form = nullptr;
  std::int32_t root = 0;   // the working copy
  std::int32_t panel = 0;  // the selected panel (a child of root), 0 none
  std::int32_t item = 0;   // its selected item, 0 none
  int panel_has_window = 0;
  int modified = 0;
  MENUED_FORM fields;
  PANED_CONTEXT view;
  // Each copy's panel in the panel list; 0 for a panel made in the editor.
  std::map<std::int32_t, std::int32_t> sources;
  bool filling = false;  // the form is being filled: its news are not the user's
  // The form's controls as it was first sized, and its width then.
  std::vector<std::pair<int, plat::UiRect>> form_places;
  int form_width = 0;
};

// What the editor asks of the dialogs that come later. Empty: message 5367,
// nothing changes.
struct MENUED_SEAMS {
  // The panel parameters dialog: the name (required) and caption, both in
  // and out; 1 on OK.
  int (*panel_params)(plat::WindowHandle owner, std::string& name, std::string& caption);
  // The image chooser: 1 with the chosen shared image index (-1 none).
  int (*choose_image)(plat::WindowHandle owner, int* image);
  // The action chooser: 1 with the chosen menu id.
  int (*choose_action)(plat::WindowHandle owner, std::int32_t* menu_id);
};
extern MENUED_SEAMS menued_seams;

// Paints the item's two image previews (1411, 1412) into the form's surface
// after the form's own painting: each picture of the shared image list
// centred in its control; none for -1.
void menued_form_paint_images(const MENUED_STATE& s, plat::TmplDialog& form, plat::Surface2D& surface);
// The form laid out for its new width (the first call records the places).
void menued_form_size(MENUED_STATE& s, plat::TmplDialog& form, int width);

// The open editor; null while none is.
MENUED_STATE* menued_current();
// Menu id 1340: activates the open editor or opens one over a new working copy.
void menued_open();
// The editor's commands 1500-1521; 1 when handled (a disabled id never is).
int menued_on_command(MENUED_STATE* s, std::int32_t id);
void menued_select_item(MENUED_STATE* s, std::int32_t item);
void menued_select_panel(MENUED_STATE* s);
void menued_set_modified(MENUED_STATE* s, int on);
// Commits the form and applies the working copy to the panel list and the
// menu file; save_as first asks for the file's place. 1 when written.
int menued_save(MENUED_STATE* s, int save_as);
// Asked when the editor closes: 1 close, 0 stay.
int menued_confirm_discard(MENUED_STATE* s);
// The state of 1500-1521 (query 0): 1 when answered.
int menued_state_hook(int query, std::int32_t id, std::uint16_t* state);
// Closes the editor after asking; 1 when it is gone.
int menued_close(MENUED_STATE* s);
// Drops the editor and its working copy without asking (shutdown, tests).
void menued_drop();
// Puts the editor's slots into the frame's and fills the list and tree slots.
void menued_install();
// The list and tree slots over the form's controls (menued_view.cpp).
void menued_view_install();
// Shows on the form what the slots changed since the last call.
// Null: forgets every row and node.
void menued_view_flush(plat::TmplDialog* form);
// The user moved the tree's selection to the node with that data.
void menued_view_caret_from(std::intptr_t node_data);
