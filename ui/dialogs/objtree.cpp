/*
 * Shows scene objects as a tree in which the user picks, marks or edits them. ShowObjectsTreeDlg
 * hands the dialog the remembered object and path, and Run shows it beside the command input, or
 * modally while a macro runs. Filling the tree walks the objects and adds an item per visited
 * object; items_ mirrors the tree by item number and map_ leads from object to item. In edit mode
 * without a pick function, changes reach the objects at once and are noted in undo_: OK turns them
 * into one undo step of the scene, Cancel rolls them back. The selected object and path are then
 * kept for the next opening.
 */
#include "ui/dialogs/objtree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/app/break_check.h"
#include "core/app/app_state.h"
#include "core/app/hooks.h"
#include "core/app/modal.h"
#include "core/app/post_input.h"
#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/kernel/mat4.h"
#include "geom/model/brep_section.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "macro/scanner.h"
#include "platform/image/image_read.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/tree_pics.h"
#include "render/views/local_frames.h"
#include "scene/describe/obj_describe.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/clridxbtn.h"
#include "ui/dialogs/dlg_place.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/select/sel_modes.h"

OBJTREE_SEAMS objtree_seams;

namespace {

constexpr const char* kOtTemplate = "#11527";
constexpr const char* kOtStrip = "ObjTree16c24";
constexpr const char* kOtPlace = "CObjectsTreeDlg.Form";
constexpr std::int64_t kOtStripMask = 0x00FF00FF;
constexpr int kOtTree = 701, kOtLayer = 101, kOtState = 102, kOtStatus = 103, kOtOrientation = 104,
              kOtColour = 201, kOtPicParts = 471, kOtPicOwn = 472;
constexpr int kOtInfoIds[] = {kOtLayer, kOtState, kOtOrientation, kOtColour, kOtPicParts, kOtPicOwn, 473, 474, 476};
constexpr int kOtTexts = 5395, kOtMarkTexts = 5910, kOtMenu = 5998, kOtStartText = 5106, kOtMirrorTexts = 5100;
constexpr int kOtBreakMessage = 13003, kOtNoAttrMessage = 13242, kOtUndoStep = 1090, kOtRemoveOperation = 11;
constexpr std::uint16_t kOtFlagsUndoKind = 2;
// kOtAnyHidden is the three bits joined: 0x100 + 0x1000 + 0x2000 = 0x3100.
constexpr std::uint32_t kOtHidden = 0x100, kOtHidden2 = 0x1000, kOtHidden3 = 0x2000, kOtAnyHidden = 0x3100;
// Picture numbers in the strip, stepping by two because the selected form follows the normal one.
// The normal picture also serves as the item's state: Removed tests it for OT_REMOVED.
enum : int { OT_SHOWN = 0, OT_HIDDEN = 2, OT_REMOVED = 4, OT_GROUP = 6 };
// Consecutive from 1001, separators included. Popup derives the text field from the distance to
// the first id, and proc tests the range from first to last, so a new command must keep the order
// in step with the menu texts and the count of 14 in Popup.
enum : int {
  OT_CMD_ATTR_SHOW = 1001, OT_CMD_ATTR_EDIT, OT_CMD_SEP1, OT_CMD_HIDE, OT_CMD_HIDE2, OT_CMD_SHOW, OT_CMD_SEP2,
  OT_CMD_REMOVE, OT_CMD_RESTORE, OT_CMD_SEP3, OT_CMD_EXPAND, OT_CMD_EXPAND_LEVEL, OT_CMD_COLLAPSE,
  OT_CMD_COLLAPSE_LEVEL
};
enum : int { OT_UNDO_REMOVED = 0, OT_UNDO_FLAGS = 1 };

// An item's pictures, object and flags as they were before a change. The object pointer is kept
// here because a removed item loses its own.
struct OT_UNDO {
  std::int32_t kind;
  std::int32_t item;
  ENT_HEADER* object;
  std::int32_t normal, selected;
  std::uint32_t flags;
};

// The program's side of a tree item, at index item - 1. parent 0 means the top level; normal and
// selected are the picture numbers shown.
struct OtItem {
  int parent = 0;
  ENT_HEADER* object = nullptr;  // the item's data; null for a group node and a removed one
  int normal = 0, selected = 0;
  bool marked = false;
};

// Kept from one opening to the next. The dialog uses the pointer just as a key into map_ and does
// not follow it, so an object no longer in the tree simply fails to match and the path is tried
// instead.
ENT_HEADER* g_ot_memory_object = nullptr;
std::string g_ot_status;
std::vector<std::string> g_ot_memory_path;

std::string ot_text(int id, int field) {
  const char* t = txt_res_field(id, field);
  return t ? t : "";
}

class CObjectsTreeDlg;
CObjectsTreeDlg* g_ot_open = nullptr;  // the open dialog, for the walk's visits

class CObjectsTreeDlg {
 public:
  ENT_HEADER* current = nullptr;
  std::vector<std::string> path;
  int select_item = 0;
  std::string title;
  ObjTreePickFn pick = nullptr;
  void* further = nullptr;
  int mode = OBJTREE_PICK, highlight = 0;
  ENT_LIST* result = nullptr;
  int parent_item = 0;
  int slot = 0;
  ENT_LIST* list = nullptr;

  int Run();
  int AddObject(ENT_HEADER* object, int parent);
  int AddGroup(const char* text, int parent);
  // ObjTreeAddObject's work on the open dialog.
  int AddNode(ENT_HEADER* object, const char* text, int parent) {
    if (!d_) return 0;
    const int under = parent == OBJTREE_ROOT ? 0 : parent;
    if (!object) return AddGroup(text, under);
    if (!AddObject(object, under)) return 0;
    if (parent != OBJTREE_ROOT) {
      // AddObject reports success but no item number. Children lists items in ascending number, so
      // the last one under the parent is taken as the one just added.
      const std::vector<int> below = Children(under);
      return below.empty() ? 0 : below.back();
    }
    const int top = d_->tree_visible_item(kOtTree, 0);
    const std::vector<int> below = Children(top);
    return below.empty() ? top : below.back();
  }
  void SetSelectedHidden(int flag);

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  static int Visit(ENT_HEADER* object, OMOD_WALK* walk);
  void Init();
  void Fill();
  int Add(int parent, const std::string& text, ENT_HEADER* object, int picture);
  void SetPictures(int item, int picture) {
    OtItem& it = items_[static_cast<std::size_t>(item - 1)];
    // OT_HIDDEN, for example, gives 2 and 3; a group has one picture, 6, for both.
    it.normal = picture, it.selected = picture == OT_GROUP ? OT_GROUP : picture + 1;
    plat::tmpl_tree_set_item_pictures(*d_, kOtTree, item, it.normal, it.selected);
  }
  // The pointer holds until Add enlarges items_; do not keep it across an insertion.
  OtItem* At(int item) {
    return item >= 1 && static_cast<std::size_t>(item) <= items_.size() ? &items_[static_cast<std::size_t>(item - 1)]
                                                                       : nullptr;
  }
  ENT_HEADER* ObjectOf(int item) {
    OtItem* it = At(item);
    return it ? it->object : nullptr;
  }
  std::vector<int> Children(int item) const;
  void SetStatus(const char* text) {
    // The copy lets objtree_status_text answer after the dialog is gone.
    g_ot_status = text;
    d_->set_text(kOtStatus, text);
  }
  bool Removed(int item) {
    OtItem* it = At(item);
    return it && it->normal == OT_REMOVED;
  }
  void Select(int item);
  void SelectionChanged(int old_item, int new_item);
  void SetHighlight(ENT_HEADER* object, bool on);
  void ShowObjectInfo(ENT_HEADER* object);
  void PaintPictures();
  void ToggleMark();
  void ClearMarksBelow(int item, bool* cleared);
  void Unmark(int item);
  void Popup();
  void Command(int id);
  void Expand(int item, bool on, bool whole);
  void RecordUndo(int item, ENT_HEADER* object, int kind);
  void UndoRecord(const OT_UNDO& u);
  void ChangeFlags(int item, std::uint32_t set, std::uint32_t clear, int picture);
  bool Greyed(int id, int item);
  void Remember(int item);
  void OnOK();
  void OnCancel();
  // Modally the value ends the dialog. Modeless it goes to the request Run is waiting on, unless
  // that wait is already over; answer_ then still blocks a second answer.
  void Answer(int value) {
    answer_ = value;
    if (modal_) d_->end(value == 1 ? plat::IDOK : plat::IDCANCEL);
    else if (!ending_) txtparam_set_value(value);
  }

  plat::TmplDialog* d_ = nullptr;
  DlgAnchors anchors_;
  int answer_ = 0;  // 1 OK, 2 Cancel: what the waiting command is given
  bool modal_ = false;
  bool ending_ = false;  // the wait already ended: nothing more to post
  std::vector<OtItem> items_;
  // Filled by Visit, which finds an object's parent item through it; also used to find the item to
  // preselect.
  std::map<ENT_HEADER*, int> map_;
  // Oldest first, with at most one record per item and kind, as RecordUndo sees to.
  std::vector<OT_UNDO> undo_;
  // The item whose object is highlighted and described; closing the dialog takes the highlight off
  // it.
  int shown_item_ = 0;
  bool stopped_ = false;
  CClrIdxBtn colour_;
  plat::DecodedImage bitmaps_[4];  // 4004..4007
};

int CObjectsTreeDlg::Add(int parent, const std::string& text, ENT_HEADER* object, int picture) {
  // The tree hands out the number, so items_ is grown to fit it instead of being appended to. 0
  // means the tree did not take the item.
  const int item = d_->tree_add(kOtTree, parent, text.c_str(), reinterpret_cast<std::intptr_t>(object));
  if (item <= 0) return 0;
  if (items_.size() < static_cast<std::size_t>(item)) items_.resize(static_cast<std::size_t>(item));
  OtItem& it = items_[static_cast<std::size_t>(item - 1)];
  it = OtItem{};
  it.parent = parent, it.object = object;
  SetPictures(item, picture);
  return item;
}

// Scans all items, so the result is in ascending item number. Callers that recurse repeat the scan
// for each node.
std::vector<int> CObjectsTreeDlg::Children(int item) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].parent == item) out.push_back(static_cast<int>(i + 1));
  return out;
}

// Called by the object walk, which passes no dialog of its own; g_ot_open supplies it. The answer
// 2 comes back from AddObject as 0, which stops Fill as well.
int CObjectsTreeDlg::Visit(ENT_HEADER* object, OMOD_WALK* walk) {
  CObjectsTreeDlg* self = g_ot_open;
  if (!self) return 2;
  if (user_break_check()) {
    msg_show(kOtBreakMessage, nullptr, 1);
    self->stopped_ = true;
    return 2;
  }
  char label[256];
  obj_describe(label, sizeof label, object);
  // An object goes under its owner's item if the owner was added before it, else under the parent
  // the walk was started with. Owners therefore have to be visited ahead of their parts.
  const auto owner = object->owner ? self->map_.find(object->owner) : self->map_.end();
  const int parent = owner != self->map_.end() ? owner->second : static_cast<int>(walk->user[0]);
  const int item = self->Add(parent, label, object, (object->flags & kOtAnyHidden) ? OT_HIDDEN : OT_SHOWN);
  if (item) self->map_[object] = item;
  return object->type == OT_INSERT ? 3 : 1;
}

int CObjectsTreeDlg::AddObject(ENT_HEADER* object, int parent) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 0;
  walk.user[0] = parent;
  walk.pre = &Visit;
  const int r = omod_walk_object(object, &walk);
  if (current && map_.count(current)) select_item = map_[current];
  // Both 0 and 2 from the walk count as failure; items already added stay in the tree.
  return r == 0 || r == 2 ? 0 : 1;
}

int CObjectsTreeDlg::AddGroup(const char* text, int parent) { return Add(parent, text ? text : "", nullptr, OT_GROUP); }

void CObjectsTreeDlg::SetSelectedHidden(int flag) {
  const int item = d_ ? d_->tree_selection(kOtTree) : 0;
  // Changes the picture alone; the object's flags are left to the caller.
  if (At(item)) SetPictures(item, flag == 1 ? OT_HIDDEN : OT_SHOWN);
}

void CObjectsTreeDlg::Fill() {
  plat::TreePictures pictures;
  if (plat::tree_pictures_from_bitmap(kOtStrip, 16, kOtStripMask, pictures))
    plat::tmpl_tree_set_pictures(*d_, kOtTree, pictures);
  bool walk = true;
  if (!list) {
    // Without a list, a hook may fill the whole tree itself, adding nodes by passing this pointer
    // back to ObjTreeAddObject. Without that hook the scene's objects are taken, which are chained
    // through link slot 0.
    if (auto whole = hook_get<void (*)(void*)>(HOOK_TREE_FILL)) {
      whole(this);
      walk = false;
    } else {
      list = &scene_state.scene_objects, slot = 0;
    }
  }
  if (walk) {
    if (auto by_list = hook_get<void (*)(void*, int, void*)>(HOOK_TREE_FILL_LIST)) {
      by_list(this, slot, list);
    } else {
      // The slot must be the one the list is chained through, as the next object is read from
      // links[slot].
      for (ENT_HEADER* e = list->first; e && !stopped_; e = e->links[slot].next) {
        const int r = AddObject(e, parent_item);
        if (!r) break;
      }
      if (current && map_.count(current)) select_item = map_[current];
    }
  }
  int item = select_item;
  const int top = d_->tree_visible_item(kOtTree, 0);
  if (!item && top) {
    // The kept path from the top level down: the deepest node it still names.
    int at = top, matched = 0;
    bool lost = false;
    // Remember stores the path from the nearest parent outwards, so it is read backwards to start
    // at the top. For path {"B", "A"}: A is sought at the top level, then B among A's children. If
    // both are found, at ends on B's first child and that is selected; if B is missing, the
    // selection stops at A. An empty path, or a lost first entry, falls back to the top item.
    for (auto entry = path.rbegin(); entry != path.rend() && !lost; ++entry) {
      std::vector<int> level = Children(At(at) ? items_[static_cast<std::size_t>(at - 1)].parent : 0);
      auto from = std::find(level.begin(), level.end(), at);
      auto found = std::find_if(from, level.end(), [&](int i) { return d_->tree_text(kOtTree, i) == *entry; });
      if (found == level.end()) {
        lost = true;
        break;
      }
      const std::vector<int> below = Children(*found);
      if (!below.empty()) {
        matched = *found;
        at = below.front();
      } else {
        at = *found;
      }
    }
    item = lost || path.empty() ? matched : at;
    if (!item) item = top;
  }
  if (item) Select(item);
}

// Opens all ancestors first so that the item can be seen. The old selection is read before
// tree_select changes it, because SelectionChanged needs it to take the old highlight off.
void CObjectsTreeDlg::Select(int item) {
  for (int p = At(item) ? items_[static_cast<std::size_t>(item - 1)].parent : 0; p; p = items_[static_cast<std::size_t>(p - 1)].parent)
    d_->tree_expand(kOtTree, p, true);
  const int old = d_->tree_selection(kOtTree);
  d_->tree_select(kOtTree, item);
  SelectionChanged(old, item);
}

void CObjectsTreeDlg::SetHighlight(ENT_HEADER* object, bool on) {
  if (!object) return;
  if (on) obj_highlight(object);
  else obj_unhighlight_redraw(object);
}

void CObjectsTreeDlg::SelectionChanged(int old_item, int new_item) {
  // Skipped when both are the same item, which would otherwise be redrawn plain and highlighted
  // again.
  if (old_item != new_item) SetHighlight(ObjectOf(old_item), false);
  ENT_HEADER* object = ObjectOf(new_item);
  SetHighlight(object, true);
  char text[256] = "";
  if (object) obj_describe(text, 81, object);
  SetStatus(text);
  shown_item_ = new_item;
  ShowObjectInfo(object);
}

void CObjectsTreeDlg::ShowObjectInfo(ENT_HEADER* object) {
  // A group node or a removed item has no object, so its information controls are hidden and
  // nothing more is set.
  for (int id : kOtInfoIds) d_->show(id, object != nullptr);
  if (!object) return;
  d_->show(kOtColour, object->colour <= 239);
  colour_.m_nColorIndex = object->colour;
  colour_.m_bShowNumber = 1;
  d_->invalidate();
  auto layer_name = [](int layer) {
    // A layer without a record or with an empty name is shown by its number, through the format in
    // text field 8.
    const auto* rec = static_cast<const LAYER_RECORD*>(barr_at(&layer_table, layer));
    if (rec && rec->name[0]) return std::string(rec->name);
    char text[64];
    std::snprintf(text, sizeof text, ot_text(kOtTexts, 8).c_str(), layer);
    return std::string(text);
  };
  std::string layer;
  if (object->layer == LAYER_NONE) {
    // An object without a layer of its own is described by its parts: a layer common to them by
    // name, -2 by text field 7, and other negative answers by nothing after the prefix.
    const int common = ent_uniform_layer(object);
    layer = ot_text(kOtTexts, 22) + " " + (common == -2 ? ot_text(kOtTexts, 7) : common < 0 ? "" : layer_name(common));
  } else {
    layer = layer_name(object->layer);
  }
  d_->set_text(kOtLayer, layer.c_str());
  const std::uint32_t f = object->flags;
  // Picks one of the text fields 18 to 21. Bit 0x100 wins, and 0x1000 together with 0x2000 counts
  // the same: flags 0x3000 give 1, field 19. Alone, 0x2000 gives 3 and 0x1000 gives 2.
  const int s = (f & kOtHidden) || ((f & kOtHidden3) && (f & kOtHidden2)) ? 1 : (f & kOtHidden3) ? 3 : (f & kOtHidden2) ? 2 : 0;
  d_->set_text(kOtState, ot_text(kOtTexts, 18 + s).c_str());
  MAT4 frame;
  if (obj_frame_get(object, &frame, 0, 1)) d_->set_text(kOtOrientation, ot_text(kOtMirrorTexts, mat4_is_mirror(&frame) ? 0 : 1).c_str());
  else d_->set_text(kOtOrientation, "?");
  PaintPictures();
}

void CObjectsTreeDlg::PaintPictures() {
  ENT_HEADER* object = ObjectOf(shown_item_);
  if (!object) return;
  // Indices into bitmaps_, loaded from pictures 4004 onwards: the object's own layer chooses 4006
  // or 4007, its parts' layers 4004 or 4005.
  const int own = ent_on_flagged_layer(object, 1) ? 2 : 3, parts = ent_parts_layers_enabled(object) ? 1 : 0;
  for (auto [id, index] : {std::pair{kOtPicOwn, own}, std::pair{kOtPicParts, parts}}) {
    plat::WindowHandle w = plat::ui().dialog_item(d_->handle(), id);
    plat::Surface2D* s = w ? plat::ui().window_surface(w) : nullptr;
    const plat::DecodedImage& b = bitmaps_[index];
    if (!s || b.pixels.empty()) continue;
    s->draw_image(b.pixels.data(), b.width, b.height, {0, 0, b.width, b.height}, -1);
  }
}

void CObjectsTreeDlg::Unmark(int item) {
  OtItem* it = At(item);
  if (!it || !it->marked) return;
  it->marked = false;
  // State 1 is the unmarked box and 2 the marked one, as ToggleMark sets it.
  d_->tree_set_state(kOtTree, item, 1);
  if (it->object) obj_redraw_plain(it->object);
}

// Clears the whole subtree, not just the direct children. cleared is set to true but not reset, so
// the caller must start it at false.
void CObjectsTreeDlg::ClearMarksBelow(int item, bool* cleared) {
  for (int c : Children(item)) {
    if (At(c)->marked) {
      Unmark(c);
      *cleared = true;
    }
    ClearMarksBelow(c, cleared);
  }
}

void CObjectsTreeDlg::ToggleMark() {
  const int item = d_->tree_selection(kOtTree);
  OtItem* it = At(item);
  if (!it) return;
  if (mode == OBJTREE_EDIT) {
    if (!pick) return;
    if (!it->object) {
      plat::ui().beep(0);
      SetStatus(ot_text(kOtMarkTexts, 3).c_str());
      return;
    }
    // The highlight is off while the pick function works on the object and comes back afterwards,
    // as the item is still the selected one.
    SetHighlight(it->object, false);
    pick(it->object, 1, this);
    SetHighlight(it->object, true);
    d_->set_focus(kOtTree);
    return;
  }
  SetStatus("");
  if (it->marked) {
    Unmark(item);
    return;
  }
  // In this mode a mark stands for the whole subtree, so marks below and above the new one are
  // taken off. One marked ancestor at most can exist under that rule, which is why the upward
  // search stops at the first. The status tells what was cleared: field 0 below, 1 above, 2 both.
  if (mode == OBJTREE_MARK) {
    bool below = false, above = false;
    ClearMarksBelow(item, &below);
    for (int p = it->parent; p; p = At(p)->parent)
      if (At(p)->marked) {
        Unmark(p);
        above = true;
        break;
      }
    if (below || above) SetStatus(ot_text(kOtMarkTexts, below && above ? 2 : below ? 0 : 1).c_str());
  }
  it = At(item);
  it->marked = true;
  d_->tree_set_state(kOtTree, item, 2);
  if (it->object) obj_highlight(it->object);
  // When picking, the first mark is the answer, so the dialog ends as with OK.
  if (mode == OBJTREE_PICK) OnOK();
}

// Decides both what the menu greys and what Command refuses, so an id that arrives without the
// menu meets the same test. A missing attribute seam greys its command, while a missing redirect
// or may_remove seam puts no limit on removing.
bool CObjectsTreeDlg::Greyed(int id, int item) {
  ENT_HEADER* object = ObjectOf(item);
  const bool removed = Removed(item);
  switch (id) {
    case OT_CMD_ATTR_SHOW:
      return !object || removed || !obj_attr_set_id(object) || !objtree_seams.attr_show;
    case OT_CMD_ATTR_EDIT:
      return !object || removed || !obj_attr_set_id(object) || !objtree_seams.attr_edit;
    case OT_CMD_HIDE: return !object || removed || (object->flags & kOtHidden);
    case OT_CMD_HIDE2: return !object || removed || (object->flags & (kOtHidden | kOtHidden2));
    case OT_CMD_SHOW: return !object || removed || !(object->flags & kOtAnyHidden);
    case OT_CMD_REMOVE:
      return !object || removed ||
             (objtree_seams.pick_redirect && objtree_seams.pick_redirect(object) != object) ||
             ent_on_flagged_layer(object, 0) || (objtree_seams.may_remove && !objtree_seams.may_remove(object));
    case OT_CMD_RESTORE: return !removed;
    default: return false;
  }
}

void CObjectsTreeDlg::Popup() {
  const int item = d_->tree_selection(kOtTree);
  std::vector<plat::UiMenuItem> menu;
  for (int i = 0; i < 14; ++i) {
    const int id = OT_CMD_ATTR_SHOW + i;
    if (id == OT_CMD_SEP1 || id == OT_CMD_SEP2 || id == OT_CMD_SEP3) {
      menu.push_back({0, {}, true, false, false});
      continue;
    }
    // The loop index is also the field of the menu text: OT_CMD_REMOVE is 1008, so i = 7.
    // Separators use up an index, too.
    menu.push_back({id, ot_text(kOtMenu, i), false, Greyed(id, item), false});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::TmplDialog* d = d_;
  // The choice is posted as an ordinary command message, so it reaches Command through proc after
  // this function may have returned; hence d is captured by value.
  plat::ui().popup_menu_to(d->handle(), menu, x, y,
                           [d](int command) { d->post(plat::WM_COMMAND, static_cast<std::uintptr_t>(command), 0); });
}

void CObjectsTreeDlg::Expand(int item, bool on, bool whole) {
  // A removed node stays closed, and opening a whole subtree stops at it. Collapsing is still
  // allowed.
  if (on && Removed(item)) {
    SetStatus(ot_text(kOtMarkTexts, 4).c_str());
    return;
  }
  d_->tree_expand(kOtTree, item, on);
  if (whole)
    for (int c : Children(item)) Expand(c, on, true);
}

// Must run before the object or its pictures change. A flags record already present is kept, so
// however often an item is hidden and shown, the record holds its state from before the first
// change.
void CObjectsTreeDlg::RecordUndo(int item, ENT_HEADER* object, int kind) {
  for (auto u = undo_.begin(); u != undo_.end(); ++u)
    if (u->item == item && u->kind == kind) {
      if (kind == OT_UNDO_REMOVED) {
        UndoRecord(*u);
        undo_.erase(u);
      }
      return;
    }
  const OtItem* it = At(item);
  undo_.push_back({kind, item, object, it->normal, it->selected, object ? object->flags : 0});
}

// Sets back the item and the object's flags but draws nothing; the caller redraws.
void CObjectsTreeDlg::UndoRecord(const OT_UNDO& u) {
  OtItem* it = At(u.item);
  it->normal = u.normal, it->selected = u.selected, it->object = u.object;
  plat::tmpl_tree_set_item_pictures(*d_, kOtTree, u.item, u.normal, u.selected);
  u.object->flags = u.flags;
}

void CObjectsTreeDlg::ChangeFlags(int item, std::uint32_t set, std::uint32_t clear, int picture) {
  ENT_HEADER* object = ObjectOf(item);
  // The order matters: the highlight and the old drawing are taken away while the old flags still
  // hold, and the object is drawn again under the new ones. The undo record also has to see the
  // old flags. Showing an object with 0x1100 clears 0x3100 and leaves 0.
  SetHighlight(object, false);
  RecordUndo(item, object, OT_UNDO_FLAGS);
  obj_erase(object);
  object->flags = (object->flags & ~clear) | set;
  obj_redraw_plain(object);
  SetPictures(item, picture);
  SetHighlight(object, true);
}

void CObjectsTreeDlg::Command(int id) {
  const int item = d_->tree_selection(kOtTree);
  if (!At(item)) return;
  if (Greyed(id, item)) return;
  switch (id) {
    case OT_CMD_ATTR_SHOW:
    case OT_CMD_ATTR_EDIT: {
      // The tree and its buttons wait while the attribute dialog runs.
      const auto enable = [this](bool on) {
        for (int control : {kOtTree, int(plat::IDOK), int(plat::IDCANCEL)}) d_->enable(control, on);
      };
      ENT_HEADER* object = ObjectOf(item);
      enable(false);
      (id == OT_CMD_ATTR_SHOW ? objtree_seams.attr_show : objtree_seams.attr_edit)(object, 1);
      enable(true);
      ShowObjectInfo(object);
      break;
    }
    case OT_CMD_HIDE: ChangeFlags(item, kOtHidden, 0, OT_HIDDEN); break;
    case OT_CMD_HIDE2: ChangeFlags(item, kOtHidden2, 0, OT_HIDDEN); break;
    case OT_CMD_SHOW: ChangeFlags(item, 0, kOtAnyHidden, OT_SHOWN); break;
    case OT_CMD_REMOVE: {
      ENT_HEADER* object = ObjectOf(item);
      SetHighlight(object, false);
      RecordUndo(item, object, OT_UNDO_REMOVED);
      obj_erase(object);
      SetPictures(item, OT_REMOVED);
      d_->tree_expand(kOtTree, item, false);
      // Nothing is deleted yet: the object is just hidden, and its undo record keeps the pointer
      // until OK or Cancel. With the item's pointer null, highlighting, attributes and hiding no
      // longer touch it, and the information area goes blank below.
      At(item)->object = nullptr;
      object->flags |= kOtHidden;
      obj_redraw_plain(object);
      break;
    }
    case OT_CMD_RESTORE: {
      auto u = std::find_if(undo_.begin(), undo_.end(),
                            [&](const OT_UNDO& r) { return r.item == item && r.kind == OT_UNDO_REMOVED; });
      if (u == undo_.end()) break;
      UndoRecord(*u);
      // Copied out first, because erasing the record invalidates u. The object returns with the
      // flags it had when removed, so one hidden before that comes back hidden.
      ENT_HEADER* object = u->object;
      undo_.erase(u);
      obj_redraw_plain(object);
      SetHighlight(object, true);
      break;
    }
    case OT_CMD_EXPAND: Expand(item, true, true); break;
    case OT_CMD_COLLAPSE: Expand(item, false, true); break;
    case OT_CMD_EXPAND_LEVEL:
    case OT_CMD_COLLAPSE_LEVEL:
      // Covers the item and its siblings, each with its whole subtree.
      for (int sibling : Children(At(item)->parent)) Expand(sibling, id == OT_CMD_EXPAND_LEVEL, true);
      break;
    default: break;
  }
  ShowObjectInfo(ObjectOf(item));
}

// The item itself is kept as a pointer, its ancestors as texts from the nearest outwards; Fill
// reverses that order. Texts still match when the objects have been built anew.
void CObjectsTreeDlg::Remember(int item) {
  current = ObjectOf(item);
  path.clear();
  for (int p = At(item) ? At(item)->parent : 0; p; p = At(p)->parent) path.push_back(d_->tree_text(kOtTree, p));
}

void CObjectsTreeDlg::OnOK() {
  // An answer was already given; a second OK or Cancel must not commit or roll back twice.
  if (answer_) return;
  int item = d_->tree_selection(kOtTree);
  if (mode == OBJTREE_EDIT && !pick) {
    undo_begin_step(kOtUndoStep);
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    bool changed = false;
    for (const OT_UNDO& u : undo_) {
      if (u.kind == OT_UNDO_REMOVED) {
        // Takes off the hidden bit that removing set, so the object goes into the deletion with
        // the flags it had before.
        u.object->flags = u.flags;
        sel_add(u.object, 1);
        if (u.item == item) {
          // The selection goes to a node that stays.
          const std::vector<int> level = Children(At(item)->parent);
          const auto at = std::find(level.begin(), level.end(), item);
          int next = 0;
          // Looks for the nearest remaining sibling after the item, then before it, then for an
          // ancestor. With siblings 4, 5, 6 and both 5 and 6 removed, selected item 5 gives way to
          // 4. If nothing remains, next is 0 and no object is remembered.
          for (auto i = at + 1; i != level.end() && !next; ++i)
            if (!Removed(*i)) next = *i;
          for (auto i = at; i != level.begin() && !next;)
            if (!Removed(*--i)) next = *i;
          for (int p = At(item)->parent; p && !next; p = At(p)->parent)
            if (!Removed(p)) next = p;
          item = next;
        }
      } else if (u.object->flags != u.flags) {
        const std::uint32_t now = u.object->flags;
        u.object->flags = u.flags;
        undo_save_object_data(kOtFlagsUndoKind, u.object);
        u.object->flags = now;
        changed = true;
      }
    }
    if (scene_state.scene_selection.first) {
      if (objtree_seams.delete_working_list) {
        // The call stands first in the condition so that it runs even if changed is already true.
        changed = objtree_seams.delete_working_list() != 0 || changed;
      } else {
        while (ENT_HEADER* e = scene_state.scene_selection.first) {
          sel_remove(e, nullptr, 1);
          if (!e->owner && obj_delete_from_scene(e)) changed = true;
        }
      }
    }
    undo_.clear();
    // Without a change the step is cancelled, so the user does not meet an empty undo step.
    if (changed) undo_commit_step();
    else undo_cancel_step();
    Remember(item);
  } else if (result && mode != OBJTREE_EDIT) {
    const bool other = result != &scene_state.scene_selection;
    std::vector<ENT_HEADER*> chosen;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].marked && items_[i].object) chosen.push_back(items_[i].object);
    // With nothing marked, the selected object is the answer.
    if (chosen.empty() && ObjectOf(item)) chosen.push_back(ObjectOf(item));
    if (other) {
      lst_init(result);
      for (ENT_HEADER* e : chosen) {
        obj_unhighlight_redraw(e);
        // The result list and the scene's selection are both chained through link slot 1, so an
        // object must leave the selection before it is appended here, or the selection's chain
        // would break.
        if (e->flags2 & ENT2_SELECTED) sel_remove(e, nullptr, 1);
        lst_append_in_slot(1, result, e);
      }
    } else {
      while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
      for (ENT_HEADER* e : chosen) sel_add(e, 1);
    }
    Remember(item);
  } else {
    Remember(item);
  }
  SetHighlight(ObjectOf(shown_item_), false);
  Answer(1);
}

void CObjectsTreeDlg::OnCancel() {
  if (answer_) return;
  Remember(d_->tree_selection(kOtTree));
  if (mode == OBJTREE_EDIT && !pick) {
    // Newest first, so an object changed twice ends with its oldest flags. Flags 0, set to 0x1000
    // by hiding and to 0x1100 by removing, go back to 0x1000 and then to 0; the other order would
    // leave 0x1000.
    for (auto u = undo_.rbegin(); u != undo_.rend(); ++u) {
      if (u->kind == OT_UNDO_REMOVED) {
        u->object->flags = u->flags;
        obj_redraw_plain(u->object);
      } else {
        obj_erase(u->object);
        u->object->flags = u->flags;
        obj_redraw_plain(u->object);
      }
    }
    undo_.clear();
  } else if (mode != OBJTREE_EDIT) {
    // Taking the marks off also redraws their objects without highlight.
    for (std::size_t i = 0; i < items_.size(); ++i) Unmark(static_cast<int>(i + 1));
  }
  SetHighlight(ObjectOf(shown_item_), false);
  Answer(2);
}

void CObjectsTreeDlg::Init() {
  // Set before Fill, because the walk's visits find the dialog through it and would stop at once
  // without it.
  g_ot_open = this;
  if (!title.empty()) d_->set_caption(title.c_str());
  SetStatus(ot_text(kOtStartText, 0).c_str());
  for (int i = 0; i < 4; ++i) {
    std::string png;
    const std::string name = std::to_string(4004 + i);
    if (plat::tmpl_find_picture(name.c_str(), 2, png)) plat::image_decode(plat::IMAGE_PNG, png.data(), png.size(), bitmaps_[i]);
  }
  d_->set_hook(kOtTree, &tree_hook, this);
  // Taken before the saved placement is restored, which needs the anchors' width and height.
  anchors_.take(*d_, {{kOtTree, 0, 0, 100, 100},
                      {kOtPicParts, 0, 100, 0, 100},
                      {kOtPicOwn, 0, 100, 0, 100},
                      {473, 0, 100, 0, 100},
                      {474, 0, 100, 0, 100},
                      {476, 0, 100, 0, 100},
                      {kOtOrientation, 0, 100, 0, 100},
                      {kOtColour, 0, 100, 0, 100},
                      {kOtLayer, 0, 100, 100, 100},
                      {kOtState, 0, 100, 100, 100},
                      {kOtStatus, 0, 100, 100, 100},
                      {plat::IDOK, 100, 100, 100, 100},
                      {plat::IDCANCEL, 100, 100, 100, 100}});
  dlg_placement_restore(*d_, kOtPlace, anchors_.width(), anchors_.height());
  if (!dlg_keep_place) wnd_fit_to_view_corner(d_->handle());
  ShowObjectInfo(nullptr);
  // Last, as selecting an item uses the pictures loaded and the controls set up above.
  Fill();
}

// Modeless in the command input, as the views stay usable: the waiting
// request ends with the answer OK or Cancel posts (or with whatever else
// ended it).
int CObjectsTreeDlg::Run() {
  if (mac_is_running_unpaused()) {
    // A running macro cannot take a posted answer, and macros open the tree
    // (tree modes of invisible, objtype): for them it runs modally.
    modal_ = true;
    return dlg_run_template(kOtTemplate, plat::ui().main_window(), &proc, this, 1) == plat::IDOK ? 3 : 0;
  }
  // Opens the posted request the dialog will answer. From here on, each way out has to call
  // input_post_clear.
  if (!input_post_value(0, 2)) return 0;
  plat::TmplDialog* window = plat::tmpl_host().create_modeless(nullptr, kOtTemplate, &proc, this, 0);
  if (!window) {
    input_post_clear();
    return 0;
  }
  d_ = window;
  plat::tmpl_host().play_modeless(window, [this] { return answer_ != 0; });
  const int wait = dlg_wait_modeless(window->handle(), 0);
  if (!answer_) {
    // Ended from outside (another command typed, the input broken): as
    // Cancel, so an edit's changes are rolled back before the window goes.
    ending_ = true;
    // Needs the tree and d_, so it comes before the window is destroyed. ending_ is set first so
    // that Answer posts nothing to a wait that has ended.
    OnCancel();
  }
  modal_wnd_remove(window->handle());
  plat::tmpl_host().destroy_modeless(window);
  // Makes late calls of AddNode and SetSelectedHidden do nothing.
  d_ = nullptr;
  std::int32_t answer = 0;
  // Copied before input_post_clear ends the request. An answer of 1 becomes 3 and Cancel 0; a wait
  // that ended otherwise returns its own code.
  if (wait == REQ_POSTED) std::memcpy(&answer, inp_answer.data, sizeof answer);
  input_post_clear();
  if (wait != REQ_POSTED) return wait;
  return answer == 1 ? 3 : 0;
}

std::intptr_t CObjectsTreeDlg::tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                         void* context) {
  auto* self = static_cast<CObjectsTreeDlg*>(context);
  self->d_ = &d;
  if (message == plat::WM_KEYDOWN && (wparam == plat::VK_SPACE || wparam == plat::VK_INSERT)) {
    self->ToggleMark();
    return 1;
  }
  if (message == plat::WM_RBUTTONDOWN) {
    // The right button opens the command menu when the tree itself edits the objects; in the other
    // modes it marks like Space and Insert.
    if (self->mode == OBJTREE_EDIT && !self->pick) self->Popup();
    else self->ToggleMark();
    return 1;
  }
  return 0;
}

std::intptr_t CObjectsTreeDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                    void* context) {
  auto* self = static_cast<CObjectsTreeDlg*>(context);
  self->d_ = &d;
  switch (message) {
    case plat::WM_INITDIALOG: self->Init(); return 1;
    case plat::WM_PAINT: self->PaintPictures(); return 0;
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DrawItem*>(lparam);
      if (!item || item->ctl_id != kOtColour) return 0;
      self->colour_.DrawItem(item);
      return 1;
    }
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || h->id != kOtTree || h->code != plat::TVN_SELCHANGED) return 0;
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      self->SelectionChanged(n->old_item, n->new_item);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) self->OnOK();
      else if (id == plat::IDCANCEL) self->OnCancel();
      else if (id >= OT_CMD_ATTR_SHOW && id <= OT_CMD_COLLAPSE_LEVEL) self->Command(id);
      else return 0;
      return 1;
    }
    case plat::WM_GETMINMAXINFO:
    case plat::WM_SIZE: return self->anchors_.on_size_message(d, message, lparam);
    case plat::WM_CLOSE: self->OnCancel(); return 1;
    case plat::WM_DESTROY:
      // Saved here, while the window still has its place and size.
      dlg_placement_save(d, kOtPlace);
      // Tested because another tree may have been opened since and have put itself there; that one
      // must stay.
      if (g_ot_open == self) g_ot_open = nullptr;
      return 0;
    default: return 0;
  }
}

// The seams' faces: the tree over an object or the scene, with the commands' titles.
int objtree_run_for_seam(void* object, const char* title) {
  // With an object, the tree edits that object alone; without one, a pick from the whole scene
  // becomes the selection. The dialog's 3 for OK is turned into 1, anything else into 0.
  const int r = object ? ShowObjectsTreeForObject(static_cast<ENT_HEADER*>(object), OBJTREE_EDIT, nullptr, title, 1,
                                                  nullptr, nullptr)
                       : ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, &scene_state.scene_selection, title, 1, nullptr,
                                            nullptr);
  return r == 3 ? 1 : 0;
}

int objtree_selection_for_seam(const char* title) {
  // The current selection is both the tree's content and the place the marked objects go. The
  // dialog's result is passed on as it is, 3 for OK.
  return ShowObjectsTreeDlg(1, &scene_state.scene_selection, OBJTREE_MARK, &scene_state.scene_selection, title, 1,
                            nullptr, nullptr);
}

}  // namespace

int ShowObjectsTreeDlg(int slot, ENT_LIST* list, int mode, ENT_LIST* result, const char* title, int highlight,
                       ObjTreePickFn pick, void* further) {
  CObjectsTreeDlg dialog;
  dialog.slot = slot, dialog.list = list, dialog.mode = mode, dialog.result = result;
  dialog.title = title ? title : "";
  dialog.highlight = highlight, dialog.pick = pick, dialog.further = further;
  dialog.current = g_ot_memory_object;
  dialog.path = g_ot_memory_path;
  const int r = dialog.Run();
  // Taken over after Cancel too, so the next opening starts where this one was left.
  g_ot_memory_object = dialog.current;
  g_ot_memory_path = dialog.path;
  return r;
}

int ShowObjectsTreeForObject(ENT_HEADER* object, int mode, ENT_LIST* result, const char* title, int highlight,
                             ObjTreePickFn pick, void* further) {
  if (!object) return 0;
  ENT_HEADER* successor = nullptr;
  // The temporary list uses the same link slot 1 as the selection, so a selected object must leave
  // the selection first. Its successor is noted beforehand, since moving the object overwrites its
  // links.
  const bool was_selected = lst_contains_in_slot(1, &scene_state.scene_selection, object) != 0;
  if (was_selected) {
    successor = object->links[1].next;
    lst_remove_in_slot(1, &scene_state.scene_selection, object);
  }
  ENT_LIST alone;
  lst_init(&alone);
  lst_append_in_slot(1, &alone, object);
  const int r = ShowObjectsTreeDlg(1, &alone, mode, result, title, highlight, pick, further);
  if (lst_contains_in_slot(1, &alone, object)) lst_remove_in_slot(1, &alone, object);
  if (was_selected && !lst_contains_in_slot(1, &scene_state.scene_selection, object)) {
    // Puts the object back in its old place: with A, B, C selected, B goes in before C again. If C
    // has left the selection meanwhile, or B was last, it goes to the end. If the dialog itself
    // selected the object, nothing is done.
    if (successor && lst_contains_in_slot(1, &scene_state.scene_selection, successor))
      lst_insert_before_in_slot(1, &scene_state.scene_selection, successor, object);
    else
      lst_append_in_slot(1, &scene_state.scene_selection, object);
  }
  return r;
}

int ObjTreeAddObject(void* tree, ENT_HEADER* object, const char* text, int parent) {
  // tree must be the pointer Fill gave to the hook, as the cast cannot check it.
  auto* dialog = static_cast<CObjectsTreeDlg*>(tree);
  if (!dialog) return 0;
  return dialog->AddNode(object, text, parent);
}

void SetSelectedTreeItemHidden(void* tree, int flag) {
  if (auto* dialog = static_cast<CObjectsTreeDlg*>(tree)) dialog->SetSelectedHidden(flag);
}

void ObjTreeResetMemory() {
  g_ot_memory_object = nullptr;
  g_ot_memory_path.clear();
}

const std::string& objtree_status_text() { return g_ot_status; }
ENT_HEADER* objtree_memory_object() { return g_ot_memory_object; }
const std::vector<std::string>& objtree_memory_path() { return g_ot_memory_path; }

void objtree_install() {
  app_seams.objects_tree_run = &objtree_run_for_seam;
  sel_modes_seams.objects_tree = &objtree_selection_for_seam;
}
