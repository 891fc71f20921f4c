/*
 * Runs the dialog that edits one row of TArticles, or adds one when the given name is empty. At
 * start the type list, the article's own values and the product list are read in that order;
 * nothing is written until OK. OK opens a transaction, checks the name, reads the row again, reads
 * and checks the controls, saves and commits, and a failure on the way rolls back and leaves the
 * dialog open. One recordset serves the queries in turn, so its rows are closed before the next
 * query reuses it.
 */
#include "furniture/dialogs/article_head_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/txt.h"
#include "core/objects/dbhelp.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/files/filedlg.h"

namespace {

constexpr const char* kHeadTemplate = "#11515";
constexpr const char* kHeadColumns =
    "ArticleCode, ArticleName, ProductCode, ArticlePrompt, ArticleDraw,  Height, Width, Depth, Article, ArticleTypeID";

// A NULL field comes back as an empty text, the counterpart of head_text_value, so Save sees no
// change between a NULL column and an edit left empty.
std::string head_field(CADORecordset* rs, const char* name) {
  std::string out;
  if (!rs->IsFieldNull(name)) variant_to_text(out, rs->GetFieldAsStr(name));
  return out;
}

// An edit's text as one number expression of the macro language (a plain
// number without the interpreter); false with the words of the failure.
bool head_eval(std::string text, double* out, std::string* message) {
  // Spaces and the code page's no-break space go first, so a grouped "1 200" is read as 1200.
  std::erase_if(text, [](char c) { return c == ' ' || c == '\xA0'; });
  double value = 0;
  bool ok = false;
  if (app_seams.mac_eval_number_arg) {
    ok = !text.empty() && app_seams.mac_eval_number_arg(text.c_str(), &value, 1);
  } else {
    // Without the interpreter the whole text has to be the number: "12x" stops at the x and fails,
    // as does an empty text.
    const char* end = text.empty() ? nullptr : text_parse_number(text.c_str(), &value, 0);
    ok = end && !*end;
  }
  // On failure *out keeps its old value and only the message is set.
  if (ok) *out = value;
  else *message = std::string(txt_res_field(5807, 0)) + text;
  return ok;
}

// An empty text is stored as NULL.
DB_VALUE head_text_value(const std::string& text) {
  return text.empty() ? DB_VALUE(nullptr) : DB_VALUE(text.c_str());
}

}  // namespace

CTObjHeadArticleDlg::CTObjHeadArticleDlg(TObjState* state, std::string name)
    : state_(state), given_(std::move(name)) {
  if (dbb.NewADO_Recordset) rs_ = dbb.NewADO_Recordset();
}

// A transaction still open is rolled back before the recordset is closed and destroyed.
CTObjHeadArticleDlg::~CTObjHeadArticleDlg() {
  RollBack();
  if (rs_) {
    rs_->Close();
    rs_->Destroy(1);
  }
}

int CTObjHeadArticleDlg::DoModal() {
  const int code = dlg_run_template(kHeadTemplate, plat::ui().main_window(), &CTObjHeadArticleDlg::Proc, this, 1);
  // Proc sets d_ when the dialog starts. It is cleared here because the window is gone, and
  // Failed, Tip and the picture methods test it before touching a control.
  d_ = nullptr;
  return code;
}

// level_ is above 0 only while a transaction is open. It is zeroed in any case, so a second call,
// such as the destructor's after a failed OK, does nothing.
void CTObjHeadArticleDlg::RollBack() {
  if (level_ > 0 && state_ && state_->db) db_trans_rollback(state_->db, &level_, nullptr);
  level_ = 0;
}

// Always returns false, so a caller can return it as its own result. The rollback comes before the
// message box, so the transaction isn't held while the user reads; an empty text rolls back
// without a message.
bool CTObjHeadArticleDlg::Failed(const std::string& text) {
  RollBack();
  if (!text.empty() && d_) plat::ui().message_box(d_->handle(), text.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
  return false;
}

void CTObjHeadArticleDlg::Open() {
  plat::TmplDialog& d = *d_;
  if (!state_ || !state_->db || !rs_) return;
  // The types are listed before Load, which picks the article's type by looking for its ID in the
  // list data.
  if (db_open_rows(rs_, state_->db, "SELECT ID, Name FROM TArticleTypes order by ID", {}) &&
      rs_->GetRecordCount() > 0 && rs_->MoveFirst()) {
    for (int row = 0; !rs_->IsEOF(); rs_->MoveNext(), ++row) {
      d.list_add(HEAD_ID_TYPES, head_field(rs_, "Name").c_str());
      d.list_set_data(HEAD_ID_TYPES, row, tobj_int_field(rs_, "ID"));
    }
  }
  rs_->Close();
  if (!given_.empty() && !Load(true, false, false)) return;
  rs_->Close();
  bool ok = false;
  // Read only after Load has put the article's product code into the edit; the code decides which
  // product row is selected below.
  const long wanted = d.get_int(HEAD_ID_PRODUCT, &ok);
  if (db_open_rows(rs_, state_->db, "SELECT p.ProductCode, p.ProductName FROM TProduct p ORDER BY p.ProductName", {}) &&
      rs_->GetRecordCount() > 0 && rs_->MoveFirst()) {
    // Row 0 is a blank entry with data -1 that stands for no listed product, so the products start
    // at row 1. ProductChosen ignores it and ProductTyped falls back to it.
    d.list_add(HEAD_ID_PRODUCTS, "");
    d.list_set_data(HEAD_ID_PRODUCTS, 0, -1);
    int select = 0;
    for (int row = 1; !rs_->IsEOF(); rs_->MoveNext(), ++row) {
      const long code = tobj_int_field(rs_, "ProductCode");
      d.list_add(HEAD_ID_PRODUCTS, head_field(rs_, "ProductName").c_str());
      d.list_set_data(HEAD_ID_PRODUCTS, row, code);
      if (ok && code == wanted && select == 0) select = row;
    }
    d.list_select(HEAD_ID_PRODUCTS, select);
  }
  rs_->Close();
  d.set_tooltip(plat::IDOK, "Ctrl+Enter");
  d.set_tooltip(plat::IDCANCEL, "Esc");
  d.invalidate();
}

// Reads the article named given_ into loaded_, and into the controls with fill. roll_back is for
// calls made inside OK's transaction: errors then go through Failed. With is_new the query must
// find no row, and loaded_ is reset to blank values.
bool CTObjHeadArticleDlg::Load(bool fill, bool roll_back, bool is_new) {
  const std::string sql = std::string("SELECT ") + kHeadColumns + " FROM TArticles WHERE ArticleName = ? ";
  if (!db_open_rows(rs_, state_->db, sql.c_str(), {given_.c_str()}))
    return roll_back ? Failed(plat::c_format(txt_load(5861), sql.c_str())) : false;
  const int rows = std::max(0, rs_->GetRecordCount());
  if (is_new) {
    rs_->Close();
    if (rows > 0) return Failed(plat::c_format(txt_load(TXT_HEAD_TAKEN), given_.c_str()));
    loaded_ = Loaded{};
    return true;
  }
  // Exactly one row is accepted: none gives the TXT_HEAD_NONE message, two or more give
  // TXT_HEAD_TAKEN.
  if (rows != 1 || !rs_->MoveFirst()) {
    rs_->Close();
    const std::string text = plat::c_format(txt_load(rows == 0 ? TXT_HEAD_NONE : TXT_HEAD_TAKEN), given_.c_str());
    if (!roll_back) {
      if (d_) plat::ui().message_box(d_->handle(), text.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
    return Failed(text);
  }
  // The values are gathered in a local and copied to loaded_ at the end, so an earlier return
  // leaves the previous loaded_ as it was.
  Loaded l;
  l.code = tobj_int_field(rs_, "ArticleCode");
  l.name = head_field(rs_, "ArticleName");
  l.article = head_field(rs_, "Article");
  l.prompt = head_field(rs_, "ArticlePrompt");
  l.drawing = head_field(rs_, "ArticleDraw");
  l.product = static_cast<int>(tobj_int_field(rs_, "ProductCode"));
  l.type = static_cast<int>(tobj_int_field(rs_, "ArticleTypeID"));
  rs_get_double_or_zero(rs_, "Height", &l.height);
  rs_get_double_or_zero(rs_, "Width", &l.width);
  rs_get_double_or_zero(rs_, "Depth", &l.depth);
  rs_->Close();
  loaded_ = l;
  if (fill && d_) {
    plat::TmplDialog& d = *d_;
    d.set_text(HEAD_ID_NAME, l.name.c_str());
    d.set_text(HEAD_ID_CODE, l.article.c_str());
    d.set_text(HEAD_ID_PROMPT, l.prompt.c_str());
    d.set_text(HEAD_ID_DRAWING, l.drawing.c_str());
    d.set_int(HEAD_ID_PRODUCT, l.product);
    const int ids[] = {HEAD_ID_HEIGHT, HEAD_ID_WIDTH, HEAD_ID_DEPTH};
    const double sizes[] = {l.height, l.width, l.depth};
    for (int i = 0; i < 3; ++i) d.set_text(ids[i], text_number_slot(sizes[i], i, 3));
    // Stays -1 when no list row carries the article's type.
    int select = -1;
    for (int i = 0; i < d.list_count(HEAD_ID_TYPES); ++i)
      if (d.list_data(HEAD_ID_TYPES, i) == l.type) select = i;
    d.list_select(HEAD_ID_TYPES, select);
  }
  return true;
}

bool CTObjHeadArticleDlg::NameFree() {
  const std::string name = d_->text(HEAD_ID_NAME);
  // An empty name passes here and is refused later in Ok. The article's own name passes in any
  // letter case, so "Table" can be renamed to "TABLE".
  if (name.empty() || plat::cp1251_equal_nocase(name, given_)) return true;
  // Names compare without letter case as the code page folds it (the
  // database's own compare folds Latin letters only).
  if (!db_open_rows(rs_, state_->db, "SELECT ArticleName FROM TArticles", {}))
    return Failed(plat::c_format(txt_load(5861), "SELECT ArticleName FROM TArticles"));
  bool taken = false;
  if (rs_->GetRecordCount() > 0 && rs_->MoveFirst())
    for (; !rs_->IsEOF() && !taken; rs_->MoveNext()) taken = plat::cp1251_equal_nocase(head_field(rs_, "ArticleName"), name);
  rs_->Close();
  if (taken) return Failed(plat::c_format(txt_load(TXT_HEAD_TAKEN), name.c_str()));
  return true;
}

void CTObjHeadArticleDlg::Ok() {
  plat::TmplDialog& d = *d_;
  if (!state_ || !state_->db || !rs_) return;
  // The transaction starts before the name check, so the check, the second read and the write all
  // belong to it. When it can't start, level_ is zeroed and there is nothing to roll back.
  if (db_trans_begin(state_->db, &level_, nullptr) <= 0) {
    level_ = 0;
    return;
  }
  if (!NameFree()) {
    d.set_focus(HEAD_ID_NAME);
    return;
  }
  const bool is_new = given_.empty();
  // Reads the row again so that Save compares with what is stored now, not with what was shown at
  // the start. If Height was shown as 720 and has since become 750 in the table, an untouched edit
  // still differs and 720 is written.
  if (!Load(false, true, is_new)) return;
  Loaded now;
  now.name = d.text(HEAD_ID_NAME);
  if (now.name.empty()) {
    Failed(txt_res_field(TXT_HEAD_EMPTY, 0));
    d.set_focus(HEAD_ID_NAME);
    return;
  }
  now.article = d.text(HEAD_ID_CODE);
  std::string message;
  double number = 0;
  // The bounds admit every number that fits an int once its fraction is cut: 2147483647.5 passes
  // and becomes 2147483647, while 2147483648 is refused.
  if (!head_eval(d.text(HEAD_ID_PRODUCT), &number, &message) || number <= -2147483649.0 || number >= 2147483648.0) {
    RollBack();
    Tip(HEAD_ID_PRODUCT, message);
    d.set_focus(HEAD_ID_PRODUCT);
    return;
  }
  now.product = static_cast<int>(number);
  now.prompt = d.text(HEAD_ID_PROMPT);
  now.drawing = d.text(HEAD_ID_DRAWING);
  // ids and sizes run in parallel, so both must keep the order height, width, depth.
  const int ids[] = {HEAD_ID_HEIGHT, HEAD_ID_WIDTH, HEAD_ID_DEPTH};
  double* sizes[] = {&now.height, &now.width, &now.depth};
  for (int i = 0; i < 3; ++i) {
    const bool read = head_eval(d.text(ids[i]), sizes[i], &message);
    // A size must be above zero. Text that can't be read keeps head_eval's message; a number such
    // as 0 or -5 gets the range text instead.
    if (!read || *sizes[i] <= 0) {
      if (read) message = txt_res_field(TXT_HEAD_RANGE, 6);
      RollBack();
      Tip(ids[i], message);
      d.set_focus(ids[i]);
      return;
    }
    // Clears the tip an earlier failed OK may have left on this edit.
    d.set_tooltip(ids[i], "");
  }
  const int type_at = d.list_selection(HEAD_ID_TYPES);
  // With no type selected, 0 is stored.
  now.type = type_at >= 0 ? static_cast<int>(d.list_data(HEAD_ID_TYPES, type_at)) : 0;
  if (!Save(now, is_new)) return;
  if (db_trans_commit(state_->db, &level_, nullptr) <= 0) {
    Failed("");
    return;
  }
  // After the commit level_ must be 0, or the destructor would try to roll back. given_ takes the
  // new name only now, so after a failed attempt it still names the stored row.
  level_ = 0;
  given_ = now.name;
  d.end(plat::IDOK);
}

// Inserts the new article, or updates only the columns that differ from loaded_. It relies on the
// transaction Ok has opened and, on failure, rolls it back through Failed.
bool CTObjHeadArticleDlg::Save(const Loaded& now, bool is_new) {
  CADODataBase* db = state_->db;
  if (is_new) {
    // The catalogue numbers its articles itself: the next free code.
    long code = 1;
    // A highest code of 41 gives 42; if the query fails, the code stays 1.
    if (db_open_rows(rs_, db, "SELECT max(ArticleCode) AS Top FROM TArticles", {}) && rs_->MoveFirst())
      code = tobj_int_field(rs_, "Top") + 1;
    rs_->Close();
    const bool ok = db_execute(db,
                               "INSERT INTO TArticles (ArticleCode, ArticleName, Article, ProductCode, ArticlePrompt, "
                               "ArticleDraw, Height, Width, Depth, ArticleTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               {static_cast<std::int32_t>(code), now.name.c_str(), head_text_value(now.article),
                                static_cast<std::int32_t>(now.product), head_text_value(now.prompt),
                                head_text_value(now.drawing), now.height, now.width, now.depth,
                                static_cast<std::int32_t>(now.type)});
    return ok ? true : Failed("");
  }
  // Each changed column adds one "= ?" to sets and one entry to values, in step, because the
  // values are bound by position. Height 720 to 750 and Depth 600 to 580 give "Height = ?, Depth =
  // ?" with 750 and 580.
  std::string sets;
  std::vector<DB_VALUE> values;
  const auto text = [&](const char* column, const std::string& was, const std::string& is) {
    if (was == is) return;
    sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
    values.push_back(head_text_value(is));
  };
  const auto whole = [&](const char* column, int was, int is) {
    if (was == is) return;
    sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
    values.emplace_back(static_cast<std::int32_t>(is));
  };
  const auto real = [&](const char* column, double was, double is) {
    if (was == is) return;
    sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
    values.emplace_back(is);
  };
  const Loaded& was = loaded_;
  text("ArticleName", was.name, now.name);
  text("Article", was.article, now.article);
  whole("ProductCode", was.product, now.product);
  text("ArticlePrompt", was.prompt, now.prompt);
  text("ArticleDraw", was.drawing, now.drawing);
  real("Height", was.height, now.height);
  real("Width", was.width, now.width);
  real("Depth", was.depth, now.depth);
  whole("ArticleTypeID", was.type, now.type);
  // With nothing changed no statement is run, yet the save counts as done and OK closes the
  // dialog.
  if (sets.empty()) return true;
  // These two fill the WHERE clause and so must come after the column values. The name is the
  // stored one, since a renamed article still has its old name when the row is looked up.
  values.emplace_back(static_cast<std::int32_t>(was.code));
  values.emplace_back(was.name.c_str());
  const std::string sql = "UPDATE TArticles SET " + sets + " WHERE ArticleCode = ? AND ArticleName = ?";
  return db_execute(db, sql.c_str(), values) ? true : Failed("");
}

void CTObjHeadArticleDlg::Tip(int id, const std::string& text) {
  last_tip_ = text;
  if (d_) d_->set_tooltip(id, text.c_str());
}

void CTObjHeadArticleDlg::ProductChosen() {
  plat::TmplDialog& d = *d_;
  const int at = d.list_selection(HEAD_ID_PRODUCTS);
  // The blank row, or no selection, leaves the typed product code alone.
  if (at <= 0) return;
  d.set_int(HEAD_ID_PRODUCT, static_cast<long>(d.list_data(HEAD_ID_PRODUCTS, at)));
}

// The reverse of ProductChosen: selects the product whose code was typed, or the blank row when
// none matches. Text that can't be read only sets the tip and leaves the selection.
void CTObjHeadArticleDlg::ProductTyped() {
  plat::TmplDialog& d = *d_;
  double number = 0;
  std::string message;
  if (!head_eval(d.text(HEAD_ID_PRODUCT), &number, &message)) {
    Tip(HEAD_ID_PRODUCT, message);
    return;
  }
  d.set_tooltip(HEAD_ID_PRODUCT, "");
  int select = 0;
  for (int i = 1; i < d.list_count(HEAD_ID_PRODUCTS); ++i)
    if (d.list_data(HEAD_ID_PRODUCTS, i) == static_cast<long>(number)) select = i;
  if (d.list_count(HEAD_ID_PRODUCTS) > 0) d.list_select(HEAD_ID_PRODUCTS, select);
}

// Tries the drawing's name as typed, then in the pictures folder, then in the default one; the
// first file that exists wins, and an empty result means there is nothing to draw. The name is
// appended directly, so the folders must end with a separator.
std::string CTObjHeadArticleDlg::PicturePath() {
  const std::string name = d_ ? d_->text(HEAD_ID_DRAWING) : std::string();
  if (name.empty()) return {};
  if (file_exists(name.c_str(), 0)) return name;
  for (const std::string& folder : {tobj_pictures_folder(), tobj_default_pictures_folder()})
    if (file_exists((folder + name).c_str(), 0)) return folder + name;
  return {};
}

void CTObjHeadArticleDlg::DrawPicture(plat::Surface2D* surface) {
  if (!surface || !d_) return;
  plat::UiRect r = d_->rect(HEAD_ID_PICTURE);
  // One pixel is left on each side, so the control's border isn't painted over. The fill then
  // erases the previous picture even when no new one is found.
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  const std::string path = PicturePath();
  if (!path.empty() && app_seams.picture_file_draw) app_seams.picture_file_draw(surface, path.c_str(), &r);
}

void CTObjHeadArticleDlg::Browse() {
  plat::TmplDialog& d = *d_;
  const std::string folder = tobj_pictures_folder();
  char path[PATH_BUFFER_SIZE] = "";
  std::snprintf(path, sizeof path, "%s%s", folder.c_str(), d.text(HEAD_ID_DRAWING).c_str());
  if (!file_dialog_filtered(txt_load(13799), 1, path, txt_res_field(5966, 0), 0)) return;
  std::string chosen = path;
  // A file under the pictures folder is stored without the folder, whatever the letter case, and
  // any other keeps its full path. PicturePath finds both forms.
  if (chosen.size() >= folder.size() && plat::cp1251_equal_nocase(chosen.substr(0, folder.size()), folder))
    chosen = chosen.substr(folder.size());
  d.set_text(HEAD_ID_DRAWING, chosen.c_str());
  d.invalidate();
}

std::intptr_t CTObjHeadArticleDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam, void* context) {
  // context is the object DoModal passed in. d_ has to be set before Open, which uses it at once.
  auto* self = static_cast<CTObjHeadArticleDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->Open();
      return 1;
    case plat::WM_PAINT: self->DrawPicture(reinterpret_cast<plat::Surface2D*>(lparam)); return 0;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case HEAD_ID_PRODUCTS:
          if (code == plat::CBN_SELCHANGE) self->ProductChosen();
          return 1;
        case HEAD_ID_PRODUCT:
          if (code == plat::EN_CHANGE) self->ProductTyped();
          return 1;
        case HEAD_ID_DRAWING:
          // Repainting makes DrawPicture look the file up again under the new name.
          if (code == plat::EN_CHANGE) d.invalidate();
          return 1;
        case HEAD_ID_BROWSE: self->Browse(); return 1;
        // OK does not end the dialog here: Ok does so itself, and only after a successful commit.
        case plat::IDOK: self->Ok(); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

// Returns 1 with the saved name in *name, or 0 with *name untouched. A null or empty name starts a
// new article; with null the saved name isn't handed back.
int EditArticleHeader(std::string* name) {
  CTObjHeadArticleDlg dialog(tobj_state, name ? *name : std::string());
  const int code = dialog.DoModal();
  cur_restore();
  if (code != plat::IDOK) return 0;
  if (name) *name = dialog.Name();
  return 1;
}
