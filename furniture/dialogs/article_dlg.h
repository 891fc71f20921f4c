// The article catalogue browser (template 11542): the catalogue's articles
// that pass the filters (product, the current set, width, height and depth
// ranges), a name typed to jump to its row, a substring search, the
// article's drawing and the sets that list it. In edit mode it also makes,
// edits (through the header editor) and deletes articles.
//
// Every value reaches the catalogue as a bound value. The filters are either
// applied or pending: while pending only 204 (apply) and the filters are
// usable, and OK moves the focus to 204.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gridkit/gridctrl.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/dlg_place.h"

struct TObjState;
class CADORecordset;

// Control ids and texts of the browser.
enum : int {
  ART_ID_NAME = 101, ART_ID_COUNT = 102, ART_ID_WIDTH_MIN = 103, ART_ID_DEPTH_MAX = 108, ART_ID_SEARCH = 109,
  ART_ID_NEW = 201, ART_ID_EDIT = 202, ART_ID_DELETE = 203, ART_ID_APPLY = 204, ART_ID_FIND_NEXT = 205,
  ART_ID_FIND_PREV = 206, ART_ID_PRODUCTS = 231, ART_ID_FLAG = 431, ART_ID_BY_PRODUCT = 432, ART_ID_BY_SET = 433,
  ART_ID_BY_WIDTH = 434, ART_ID_BY_DEPTH = 436, ART_ID_PICTURE = 471, ART_ID_EDIT_FRAME = 472,
  ART_ID_STATUS = 473, ART_ID_SETS = 531, ART_ID_LIST = 601,
};
constexpr int TXT_ART_ROW = 5973, TXT_ART_ROW_FIELD = 14, TXT_ART_SETS = 5976, TXT_ART_NOT_FOUND = 13960,
              TXT_ART_SEARCH = 5966, TXT_ART_DELETE = 5962;

class CTObjArticleDlg {
 public:
  CTObjArticleDlg(TObjState* state, std::string article, int flag, int edit_mode);
  ~CTObjArticleDlg();
  CTObjArticleDlg(const CTObjArticleDlg&) = delete;
  CTObjArticleDlg& operator=(const CTObjArticleDlg&) = delete;

  // IDOK or IDCANCEL (-1 without the template).
  int DoModal();
  const std::string& Article() const { return article_; }
  int Flag() const { return flag_; }
  // The set grid.
  gridkit::CGridCtrl& SetGrid() { return sets_; }
  // What the dialog showed when it closed.
  struct Shown {
    std::vector<std::string> rows;
    std::string status;
    bool ok_enabled = false, sets_visible = false;
    int focus = 0;
  };
  const Shown& AtClose() const { return shown_; }

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  void Open();
  bool Command(int id, unsigned code);
  void FillProducts();
  // The size filter's bounds from the checked dimensions; an edit that holds
  // no single number is emptied and gives no bound.
  void ReadSizeFilter();
  bool Refresh();
  void FillSetGrid();
  void ShowMembership(const std::string& article, const std::string& name, int kind);
  void NameTyped();
  void SelectionChanged();
  void Search(bool forward);
  void SetStatus(const std::string& text);
  void PrefixStatus(const std::string& typed);
  // The listed article of list row `row` (clamped to the rows); null without rows.
  struct Row {
    long code;
    std::string name, article, draw;
    int kind;
  };
  const Row* RowAt(int row) const;
  void ShowMembershipOf(int row);
  void SetPending(bool pending);
  void FilterClicked(int id);
  void Apply();
  void Ok();
  void NewOrEdit(bool edit);
  void Delete();
  void DrawPreview(plat::Surface2D* surface);
  void Layout();
  void FreeRecordsets();

  TObjState* state_;
  std::string article_;
  int flag_;
  int edit_mode_;
  plat::TmplDialog* d_ = nullptr;
  std::string status_;
  int listed_ = 0;
  std::vector<Row> rows_;  // the list's articles, read as the list is filled
  CADORecordset* products_ = nullptr;
  int product_code_ = 0;
  int saved_product_ = 0;
  std::string current_row_;
  int name_matches_ = 0;
  bool pending_ = false;
  // The size bounds in force: column, comparison and value.
  struct Bound {
    const char* column;
    const char* op;
    double value;
    std::string typed;
  };
  std::vector<Bound> bounds_;
  gridkit::CGridCtrl sets_;
  CADORecordset* set_rows_ = nullptr;
  int sets_exist_ = 0;
  DlgAnchors anchors_;
  Shown shown_;
};

// Runs the browser on the engine's catalogue: 1 on OK with the chosen
// article and the flag (always 0: its box is hidden), echoed in the command
// window as //"name"; 0 otherwise, both left as they were.
int PickCatalogArticle(std::string* article, int* flag, int edit_mode);
// Fills the placing command's article browser seam, the set chooser's and the
// header editor's.
void catalogue_dialogs_install();
