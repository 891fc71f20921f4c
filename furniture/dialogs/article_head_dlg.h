// The article header editor (template 11515): one row of TArticles, new or
// existing — name, article code, product, prompt, drawing, three sizes and
// type. A confirmation runs in one transaction on the catalogue connection:
// every failure after its start rolls it back and leaves the dialog open;
// a field is written only when it differs from the stored one (a new row
// gets every field), an empty text as NULL, every value bound.
#pragma once

#include <string>

#include "platform/ui/dlg_template.h"

struct TObjState;
class CADORecordset;

enum : int {
  HEAD_ID_NAME = 101, HEAD_ID_PRODUCT = 102, HEAD_ID_PROMPT = 103, HEAD_ID_DRAWING = 104, HEAD_ID_HEIGHT = 105,
  HEAD_ID_WIDTH = 106, HEAD_ID_DEPTH = 107, HEAD_ID_CODE = 108, HEAD_ID_BROWSE = 201, HEAD_ID_PRODUCTS = 231,
  HEAD_ID_TYPES = 232, HEAD_ID_PICTURE = 471,
};
constexpr int TXT_HEAD_NONE = 5847, TXT_HEAD_TAKEN = 5848, TXT_HEAD_EMPTY = 5965, TXT_HEAD_RANGE = 13984;

class CTObjHeadArticleDlg {
 public:
  CTObjHeadArticleDlg(TObjState* state, std::string name);
  ~CTObjHeadArticleDlg();
  CTObjHeadArticleDlg(const CTObjHeadArticleDlg&) = delete;
  CTObjHeadArticleDlg& operator=(const CTObjHeadArticleDlg&) = delete;

  int DoModal();
  const std::string& Name() const { return given_; }
  // The last tip an edit showed (an input refused).
  const std::string& LastTip() const { return last_tip_; }

 private:
  struct Loaded {
    long code = 0;
    std::string name, article, prompt, drawing;
    int product = 0, type = 0;
    double height = 0, width = 0, depth = 0;
  };
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Open();
  bool Load(bool fill, bool roll_back, bool is_new);
  bool NameFree();
  void Ok();
  bool Save(const Loaded& now, bool is_new);
  void ProductChosen();
  void ProductTyped();
  void Browse();
  std::string PicturePath();
  void DrawPicture(plat::Surface2D* surface);
  bool Failed(const std::string& text);
  void RollBack();

  TObjState* state_;
  std::string given_;
  plat::TmplDialog* d_ = nullptr;
  CADORecordset* rs_ = nullptr;
  Loaded loaded_;
  int level_ = 0;
  std::string last_tip_;
  void Tip(int id, const std::string& text);  // the transaction's nesting while a confirmation runs
};

// The editor on the engine's catalogue: 1 on OK with *name the article's
// name as stored (empty in: a new article); 0 otherwise.
int EditArticleHeader(std::string* name);
