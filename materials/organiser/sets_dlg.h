// The material sets dialog: a material of the organiser's library and a
// rotation angle dress a material record (the objects being edited). The
// organiser's tree, the angle list, the look's picture and sphere, and the
// last 20 choices of material and angle as a history kept in the settings
// "RivEdedaduzo.Set.Total", ".Set.N%d" (path) and ".Set.A%d" (angle), entry 1
// the oldest. The caller's record changes only through the entry on OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/filelib/strlib.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_ext.h"
#include "platform/ui/dlg_template.h"
#include "ui/controls/com_controls.h"

struct ORG_HISTORY_ENTRY {
  std::string path;
  double angle = 0;
};
constexpr int MATORG_HISTORY_MAX = 20;

// "path (angle°)", the angle as a whole number.
std::string matorg_history_text(const ORG_HISTORY_ENTRY& entry);
// A choice into the history: one of the same text (letter case aside) moves
// to the newest place with these values; else it is appended, the oldest
// going when 20 are held.
void matorg_history_add(std::vector<ORG_HISTORY_ENTRY>& history, const ORG_HISTORY_ENTRY& entry);
// The angle list: 0, 15 ... 360, and the angle in order when no value lies
// within 0.01 of it; *selected its place.
std::vector<double> matorg_angle_list(double angle, int* selected);
// A material's look and mapping (its id's parameters) into the record for one
// element, with the angle given (explicit) or taken from the stored values. A
// material without a look empties the record and keeps the angle. 1 when it had a look.
int matorg_apply_material(std::int32_t id, EXT_WORK* record, int element, double* angle, bool explicit_angle);

class CRivEdedaduzoSetDlg {
 public:
  enum : int {
    kTemplate = 3024,
    ID_ANGLE = 231, ID_HISTORY = 232, ID_TREE = 701, ID_PICTURE = 1035, ID_SPHERE = 1038, ID_ELEMENTS = 1045,
    ID_HELP = 80, CMD_EXPAND = 1001, CMD_COLLAPSE_LEVEL = 1004, CMD_NO_MATERIAL = 1006, CMD_CLEAR_HISTORY = 1008,
  };

  // The objects to preview on: a list walked by its selection link (up to
  // count), or the one object; none: no preview.
  CRivEdedaduzoSetDlg(CAnyStrLibVrt* library, EXT_WORK* record, void* list = nullptr, int count = 0,
                      void* object = nullptr);
  // The modal run's end code (1 OK, 2 Cancel, -1 without the template).
  int Run();
  const std::vector<ORG_HISTORY_ENTRY>& history() const { return history_; }
  double angle() const { return angle_; }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);

 private:
  void Init();
  void FillTree(int parent, VRT_NODE* node);
  VRT_NODE* NodeOf(int item) const;
  void SelectPath(const std::string& path);
  void LoadHistory();
  void SaveHistory() const;
  void FillHistory();
  void FillAngles();
  // The tree's material applied; explicit: with the current angle.
  void Apply(bool explicit_angle);
  void AngleChosen(double angle);
  void HistoryChosen(int line);
  void ShowLook(plat::Surface2D* surface, bool painting);
  void WriteStates();
  // The objects drawn once with the working record, then as they are kept.
  void Redraw();
  void Popup();
  void Expand(int item, bool on);

  CAnyStrLibVrt* library_;
  EXT_WORK* record_;
  std::vector<int> states_;  // per element: 1 follows, 2 own, 3 not stored
  std::vector<int> parents_;  // the tree's items' parents (items from 1)
  std::vector<ENT_HEADER*> objects_;
  std::string path_, look_name_;
  double angle_ = 0;
  std::vector<ORG_HISTORY_ENTRY> history_;
  int updating_ = 0, recording_ = 0;
  CNvxViewCtrl sphere_;
  plat::TmplDialog* d_ = nullptr;
};

// The dialog behind RunMaterialSets: 1 for OK.
int RunSetsDialog(CAnyStrLibVrt* library, EXT_WORK* record, void* data, int value, void* object);
// Fills matorg_seams.sets_dialog.
void sets_dialog_install();
