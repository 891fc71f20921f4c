// The information dialog of chosen furniture objects (template 6074): every
// edge of their panels in tree 701, by the edge band on it (the bridge's list
// 201 and its variants, list 205) and by the fixing placed on it (the loaded
// fixing table). Each edge gets a temporary display body in the scene,
// tagged with blob kind 63 and owned by its panel; choosing a node
// highlights the bodies of it and of every node below it.
//
// The dialog is modeless over the command's input loop and only one exists
// at a time. Its bodies are erased and destroyed when it is destroyed,
// whichever node holds them, so the scene keeps exactly the objects it had.
// Bodies come from the panel element body slot (furn_model_seams.panels);
// while it is empty no edge gets a body and every node is pruned.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geom/model/o_list.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/dlg_place.h"

struct ENT_HEADER;
struct OMOD_WALK;
struct PanelDesc;

// The tag a display body carries as its blob: u16 length 22, u16 kind 63,
// then kind (1 bands, 2 fixings), element id, edge number, id, subid (i32).
constexpr std::uint16_t INFO_BODY_BLOB_KIND = 63, INFO_BODY_BLOB_LENGTH = 22;
struct INFO_BODY_TAG {
  std::int32_t kind = 0, element = 0, edge = 0, id = 0, subid = -1;
  bool operator==(const INFO_BODY_TAG&) const = default;
};
// Writes the tag as the body's blob (the old blob freed); 1 or 0.
int InfoBodyTagSet(ENT_HEADER* body, const INFO_BODY_TAG& tag);
// The body's tag; 0 when its blob is no kind-63 record.
int InfoBodyTagGet(const ENT_HEADER* body, INFO_BODY_TAG* out);

// A node of the tree: the tree item (0 until shown), the relation ('='),
// kind (1 bands, 2 fixings), the band or fixing id (0 category nodes), the
// variant id (-1 not a variant node, 0 the any-variant node), the flag (1
// only for the edges without a band), its parent node (-1 the root), its
// images and the display bodies it lists (null until the first one).
struct ORDEL_INFO_DATA {
  int item = 0;
  std::int32_t relation = '=';
  std::int32_t kind = 0, id = 0, subid = -1, flag = 0;
  int parent = -1;
  std::string text;
  int image = 0, selected_image = 0;
  std::unique_ptr<std::vector<ENT_HEADER*>> objects;
};

class COrdelInfoShowDlg {
 public:
  static constexpr int kTemplate = 6074, kTree = 701;
  // Node texts: the root, the two categories, the no-band node, the any-variant node.
  static constexpr int kRootText = 28806, kCategoryText = 28808, kNoBandText = 28809, kAnyVariantText = 29681;
  static constexpr int kAnyVariantField = 3;
  static constexpr int kImageItem = 0, kImageSelected = 1, kImageClosed = 6, kImageOpen = 7;
  static constexpr char kPlaceKey[] = "COrdelInfoShowDlg.Form";

  COrdelInfoShowDlg();
  // Takes every body out of the scene (erased, destroyed) and redraws their panels' top objects.
  ~COrdelInfoShowDlg();
  COrdelInfoShowDlg(const COrdelInfoShowDlg&) = delete;
  COrdelInfoShowDlg& operator=(const COrdelInfoShowDlg&) = delete;

  // The dialog that exists now, null when none.
  static COrdelInfoShowDlg* Current();

  // Builds the nodes and bodies from the objects of the list (slot 1, from
  // `first` on), prunes the nodes nothing lists and shows the rest in the tree
  // when the window exists. 0 when the walk was stopped by the user's break.
  int FillTree(ENT_HEADER* first);
  // Makes the window from the template, fills it from the objects and shows
  // it; null when another information dialog exists or the template is
  // missing (nothing drawn then).
  plat::TmplDialog* CreateWindow(ENT_HEADER* first);
  // The window's answer: 1 OK, 2 Cancel, 0 none yet.
  int Posted() const { return posted_; }

  // A node under `parent` (-1 the top) with the current attributes; -1 when
  // its text is empty.
  int AddNode(int parent, const char* text);
  // Lists the panel's new body under the node of its kind: with flag 1 the
  // no-band node (a body of the same panel and tag already there takes the
  // new body's parts and the new one is destroyed), else the fixing's node.
  void AddBody(ENT_HEADER* panel, ENT_HEADER* body, std::int32_t kind, std::int32_t flag, std::int32_t element,
               std::int32_t edge, std::int32_t id, std::int32_t subid);
  // Moves the panel's no-band body of the element's edge to the band's node.
  void MoveBody(ENT_HEADER* panel, std::int32_t kind, std::int32_t element, std::int32_t edge, std::int32_t band,
                std::int32_t sub);
  // The walk's visit: 1 into the object's parts, 2 stop, 3 skip them.
  int OnVisitObject(ENT_HEADER* object, OMOD_WALK* walk);
  // The highlight moved from the old node's bodies (and below) to the new one's.
  void SelectNode(int old_node, int new_node);

  // What the tests and the window read.
  const std::vector<ORDEL_INFO_DATA>& Entries() const { return entries_; }
  int FindNode(std::int32_t kind, std::int32_t flag, std::int32_t id, std::int32_t subid) const;
  // Every body the dialog made and still holds.
  std::vector<ENT_HEADER*> Bodies() const;
  plat::TmplDialog* window() const { return window_; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Answer(int value);
  void AddBandNodes();
  void AddFixingNodes();
  void Prune();
  void ShowTree();
  void Highlight(int node, bool on);
  ENT_HEADER* MakeBody(ENT_HEADER* panel, PanelDesc* d, const INFO_BODY_TAG& tag, int nth);
  void DropBody(ENT_HEADER* body);
  void Attach(int node, ENT_HEADER* body);
  void CleanUp();

  std::vector<ORDEL_INFO_DATA> entries_;
  // The current attributes of the nodes being added.
  std::int32_t relation_ = '=', kind_ = 0, id_ = 0, subid_ = -1, flag_ = 0;
  int root_ = -1, bands_ = -1, no_band_ = -1, fixings_ = -1;
  // Each panel's temporary bodies, linked in slot 2.
  std::map<ENT_HEADER*, ENT_LIST> temporary_;
  bool batch_open_ = false;
  bool broken_ = false;
  int posted_ = 0;
  plat::TmplDialog* window_ = nullptr;
  DlgAnchors anchors_;
};

// Fills the information dialog's slot of the dialog entry table.
void infoshow_install();
