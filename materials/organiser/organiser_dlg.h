// The material organiser: the folders and furniture materials of the
// organiser's library in a tree, the selected item on the pattern page and
// its look and mapping on the render page. The user makes, renames, deletes,
// finds and checks items; every change goes to the database at once, inside
// the transaction of the entry (RunMaterialOrganizer), which OK commits.
//
// A material's look and mapping are parameters of the organiser's parameter
// tables under Key0 = its id (-1 for id 0), Key1 = 0, Key2 = the set's mapper
// code, Key3 = the element and ParCode = the property: the look as a text
// (its name), every other value as a number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/filelib/strlib.h"
#include "core/params/mapset.h"
#include "materials/organiser/org_pages.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/fastfind.h"

// The look and mapping of a material: the set made anew (mapper code 1 when
// nothing is stored) and the first look name stored; 1 without a text
// parameter, 2 when the named look is not among the loaded ones, else 0.
int matorg_load_params(std::int32_t id, MAPSET* set, std::string* look_name);
// A record's values written as the material's parameters (its rows replaced); 1 or 0.
int matorg_save_params(std::int32_t id, const EXT_WORK& record);

class CRivEdedaduzoDlg final : public CRivEdedaduzoHost {
 public:
  enum : int {
    kTemplate = 3021, kHelpTopic = 12478,
    ID_PROGRESS = 361, ID_STATUS = 471, ID_LOOK = 474, ID_PATH = 479, ID_TREE = 701, ID_TAB = 731,
    ID_FIND = 201, ID_FIND_OPTIONS = 202, ID_HELP = 80,
    CMD_EXPAND = 1001, CMD_EXPAND_LEVEL, CMD_COLLAPSE, CMD_COLLAPSE_LEVEL, CMD_SEPARATOR_A, CMD_CHECK,
    CMD_LISTING, CMD_SEPARATOR_B, CMD_NEW_FOLDER, CMD_NEW_MATERIAL, CMD_DELETE,
  };
  enum : int { MODE_MATERIAL = 1, MODE_FOLDER = 2, MODE_RENDER = 4, MODE_PREFIX = 8, MODE_LAST = 16 };
  static constexpr int kLabelMax = 254, kNewNameMax = 208, kIdTextMax = 156;

  // The library stays the caller's; filter: the mode bit 8 prefix.
  CRivEdedaduzoDlg(CAnyStrLibVrt* library, const std::string& path, int mode, const char* filter, const char* title);
  ~CRivEdedaduzoDlg() override;
  CRivEdedaduzoDlg(const CRivEdedaduzoDlg&) = delete;
  CRivEdedaduzoDlg& operator=(const CRivEdedaduzoDlg&) = delete;

  // The modal run's end code (1 OK, 2 Cancel, -1 without the template).
  int Run();
  // After OK: the selected item's path.
  const std::string& path() const { return path_; }
  // The running window (null outside the run).
  plat::TmplDialog* window() const { return d_; }
  CRivEdedaduzoMusterDlg& muster() { return muster_; }
  CRivEdedaduzoRenderDlg& render() { return render_; }

  // The candidates of a fast find by path (0) or by look (2): materials, and
  // folders unless only materials are asked for.
  std::vector<FAST_FIND_ENTRY> FindList();

  // 1 while an organiser runs through RunOrganizerDialog on an open library.
  static int CheckLibrarySelection();

  // The pages' requests.
  bool SelectedIsRoot() override;
  bool SelectedIsFolder() override;
  int Command(int kind, int delete_flag, int parent_flag) override;
  int Render(int kind, const EXT_WORK& record, const char* look_name) override;
  int EditSelectedLabel() override;
  void Close(int ok) override;

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);

 private:
  // The tree's items as added, with their parents (items from 1).
  struct Items {
    std::vector<int> parents;
    std::vector<int> children(int item) const;
    int parent(int item) const;
  };

  void Init();
  void FillTree();
  int AddItems(int parent, VRT_NODE* node);
  int ItemOf(const VRT_NODE* node) const;
  VRT_NODE* NodeOf(int item) const;
  VRT_NODE* SelectedNode() const;
  std::string NodePath(const VRT_NODE* node) const;
  void SelectPath(const std::string& path);
  void SelectItem(int item);
  bool ReadItem(const VRT_NODE* node, ORG_ITEM* out) const;
  void SelectionChanged();
  void ShowSelected();
  void UpdatePage();
  bool OkAllowed();
  bool Accepts(const VRT_NODE* node) const;
  void Ok();
  void End(int code);
  void Expand(int item, bool on);
  void Popup();
  bool CommandMenu(int id);
  int EndLabelEdit(int item, const char* text);
  int NewItem(bool folder, int parent_flag);
  int Delete();
  void Store(const EXT_WORK& record);
  VRT_NODE* MaterialAfterLook(VRT_NODE* folder, const char* look_name);
  void Refill(VRT_NODE* select);
  // Walks below a node in tree order (the node itself first).
  template <class Visit>
  void Walk(VRT_NODE* node, Visit visit);
  void Progress(bool on, int range);
  void CheckLinks();
  void Listing();
  void Find();
  void FindOptions();

  CAnyStrLibVrt* library_;
  std::string path_, last_branch_, filter_, title_;
  int mode_;
  ORG_ITEM current_{};
  std::string look_name_;
  MAPSET set_{};
  int criterion_ = 0, part_ = 0, only_materials_ = 1, sorted_ = 1;
  int page_ = 0;
  int folder_ = 0;
  std::string old_label_;
  Items items_;
  CRivEdedaduzoMusterDlg muster_;
  CRivEdedaduzoRenderDlg render_;
  int render_tab_ = -1;
  plat::TmplDialog* d_ = nullptr;
};

// The organiser behind the entry: 1 for OK, with the path handed back.
int RunOrganizerDialog(CAnyStrLibVrt* library, std::string* path, int mode, int mode2, const char* filter);
// Fills matorg_seams.organizer_dialog and the entry table's CheckLibrarySelection.
void organizer_dialog_install();
