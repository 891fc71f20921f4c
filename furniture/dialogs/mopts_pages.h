// The furniture options dialog's node tree and the logic of its pages, apart
// from any toolkit: each page reaches its controls through plat::TmplDialog
// (the template host headless, the Qt page's controls under Qt), shows the
// records' values when made, is marked visited when shown and copies its
// controls back on OK only when it was visited.
//
// The pages edit the module's option records in memory (the work options
// reach the database when the module shuts down); the placement page's 201
// writes its group at once, 202 puts back the built-in values.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dlg_template.h"

// One node: its key, its parent's key (0: a root), its caption (item of a
// '~' text), the page template it shows and its help.
struct MOPTS_NODE {
  int key, parent, text_id, item, page, help_kind, help_id;
};
constexpr int MOPTS_NODE_COUNT = 11;
extern const MOPTS_NODE MoptsNodeTable[MOPTS_NODE_COUNT];
// The named setting of the key selected at the last OK.
constexpr const char* MOPTS_PAGE_SETTING = "MOpts.Page";
// The page templates in the order they are made, which is the order OK saves them in.
constexpr int MOPTS_PAGE_ORDER[8] = {6069, 6070, 6064, 6063, 6068, 6067, 6066, 6065};

// The row of a key; -1 when no row has it.
int MoptsRowOfKey(int key);
// A row's caption (Windows-1251); " (НЕТ ПОКА)" after it for a row without a page.
std::string MoptsNodeCaption(int row);
// The row selected when the dialog opens: the remembered key's, else key 14's.
int MoptsStartRow(int remembered_key);

class CMoptsPageLogic {
 public:
  explicit CMoptsPageLogic(int template_id) : template_id_(template_id) {}
  virtual ~CMoptsPageLogic() = default;
  CMoptsPageLogic(const CMoptsPageLogic&) = delete;
  CMoptsPageLogic& operator=(const CMoptsPageLogic&) = delete;

  int template_id() const { return template_id_; }
  // The page's controls exist: the values shown, the page not visited yet.
  void Init(plat::TmplDialog& d) {
    visited_ = false;
    Show(d);
  }
  // The page is shown.
  void OnPageActivated() { visited_ = true; }
  bool visited() const { return visited_; }
  // A control's command (WM_COMMAND's id and code); true when the page took it.
  virtual bool Command(plat::TmplDialog& d, int id, unsigned code) {
    (void)d, (void)id, (void)code;
    return false;
  }
  // OK: the controls into the records, only when the page was shown.
  void SaveChanges(plat::TmplDialog& d) {
    if (visited_) Save(d);
  }

 protected:
  virtual void Show(plat::TmplDialog& d) = 0;
  virtual void Save(plat::TmplDialog& d) = 0;

 private:
  int template_id_;
  bool visited_ = false;
};

// The logic of page template 6063..6070; null for any other template.
std::unique_ptr<CMoptsPageLogic> MoptsMakePageLogic(int template_id);

// The price mode of the catalogue while the program runs (the order page's combo 234).
int& furn_price_mode();
