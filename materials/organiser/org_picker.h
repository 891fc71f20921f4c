// What the organiser's mappers and textures dialogs share: the organiser
// library in a tree (control 701) from which a material is chosen, the chosen
// material's record, its look drawn (1035) and its colours on the preview
// sphere (1038), its path in label 479, the current and previous library
// paths, the tree's context menu and the copy of a material into one element
// of a parameter set.
//
// A material's look and texture placement are rows of the organiser's
// parameter tables under Key0 = the material's id (-1 for id 0): Key2 the
// mapper code, Key3 the element, ParCode the value kind and ParValue the
// value; the look is the text row of kind 1 that holds the look's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/filelib/strlib.h"
#include "core/params/mapset.h"
#include "platform/ui/dlg_template.h"
#include "ui/controls/com_controls.h"

// The id of the first material whose look row holds the name; -1 when none
// (or without the program's database).
std::int32_t matorg_material_of_look(const char* look_name);
// The material's rows as a set of the mapper code they were stored with
// (else `code`), into `out` (initialised here; free it with mapset_free).
// False when the material has no rows: `out` is then an empty set of `code`.
bool matorg_load_set(std::int32_t id, int code, MAPSET* out);
// The name of the material's look; empty when it has none.
std::string matorg_look_name(std::int32_t id);
// The material's element 1 into element `element` of the set, marked
// defined, with the set-wide values too when `header`. A material without
// rows empties the element (no look, the default placement, not defined).
// False when nothing changed: an element outside the set, or a stored set
// without element 1.
bool matorg_apply(std::int32_t id, MAPSET* set, int element, bool header);

class COrgPicker {
 public:
  enum : int {
    ID_TREE = 701,
    ID_PICTURE = 1035,
    ID_SPHERE = 1038,
    ID_LABEL = 479,
    CMD_EXPAND = 1001,
    CMD_EXPAND_LEVEL = 1002,
    CMD_COLLAPSE = 1003,
    CMD_COLLAPSE_LEVEL = 1004,
    CMD_CURRENT = 1006,
    CMD_PREVIOUS = 1007,
    CMD_NONE = 1009,
  };

  // Fills the tree from the library and makes the preview sphere; menu_text:
  // the context menu's text (its fields are commands 1001 on, "-" a separator).
  void Init(plat::TmplDialog& d, CAnyStrLibVrt* library, int menu_text);
  // Selects the item a library path leads to, part by part from the root,
  // staying at the last part found; an empty path (or none found) selects
  // nothing and shows the root. Nothing is told; the item selected (0 none).
  int SelectPath(const std::string& path);
  VRT_NODE* SelectedNode() const;
  VRT_NODE* NodeOf(int item) const;
  // A material's record; false for a folder, the root or an unreadable row.
  bool ReadMaterial(VRT_NODE* node, STR_ITEM& out) const;
  bool ReadById(std::int32_t id, STR_ITEM& out) const;
  // The node's library path in label 479.
  void ShowLabel(VRT_NODE* node);
  // The current record's look in 1035 and on the sphere (painting: only on
  // the given surface; else the picture is asked to be drawn again).
  void ShowPreview(plat::Surface2D* surface = nullptr, bool painting = false);
  // Commands 1001 to 1004 on the selected item; false for another command.
  bool Expand(int command);
  // The context menu at the cursor (right click on the tree).
  void Menu();

  STR_ITEM current{};  // the material last chosen (id 0: none)
  bool preview_cleared = false;  // a folder chosen: the preview shows nothing

 private:
  void expand_below(int item, bool on);
  std::vector<int> siblings_of(int item) const;
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);

  plat::TmplDialog* d_ = nullptr;
  CAnyStrLibVrt* library_ = nullptr;
  std::vector<VRT_NODE*> nodes_;  // by tree item - 1
  CNvxViewCtrl sphere_;
  int menu_text_ = 0;
};

// The frame of both dialogs: the template run, the messages they answer
// alike, and the context menu's commands. A dialog supplies what a choice in
// the library's tree does and how the current record is applied.
class COrgPickDialog {
 public:
  virtual ~COrgPickDialog() = default;
  COrgPickDialog(const COrgPickDialog&) = delete;
  COrgPickDialog& operator=(const COrgPickDialog&) = delete;

  // IDOK, IDCANCEL, or -1 without the template.
  int Run();

 protected:
  COrgPickDialog(int template_id, CAnyStrLibVrt* library, std::string* path, std::string* previous)
      : library_(library), path_(path), previous_(previous), template_(template_id) {}

  virtual void OnInit() = 0;
  // A notification of a tree; the library tree's selection changes come as OnLibraryChoice.
  virtual void OnNotify(const plat::NotifyHeader& header, std::intptr_t lparam) = 0;
  virtual void OnLibraryChoice(VRT_NODE* node) = 0;
  virtual void Apply() = 0;
  // A button or menu command; the default answers the shared ones.
  virtual void OnCommand(int id);
  // Commands 1001 to 1004, 1006, 1007, 1009 and Cancel; false for another.
  bool SharedCommand(int id);
  // Selects a path as the user would (a material there is chosen), then applies the current record.
  void Reselect(const std::string& path);

  plat::TmplDialog* d_ = nullptr;
  CAnyStrLibVrt* library_;
  std::string* path_;
  std::string* previous_;
  COrgPicker picker_;
  bool initialising_ = false;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  int template_;
};
