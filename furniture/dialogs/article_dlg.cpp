/*
 * Runs the modal dialog in which a catalogue article is picked by name, with filters for product,
 * set and size, and in edit mode created, changed or deleted. Proc turns messages into calls: Open
 * restores the settings, Refresh queries the articles into the list and rows_, and NameTyped and
 * SelectionChanged keep the name field, the list and the set marks in step. A changed filter makes
 * the dialog pending, which blocks choosing until Apply has queried again. Ok stores the choice
 * and the settings, and PickCatalogArticle hands the result on. List positions index rows_, so the
 * two must be refilled together.
 */
#include "furniture/dialogs/article_dlg.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/helpers.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/dialogs/article_head_dlg.h"
#include "furniture/dialogs/set_dlg.h"
#include "furniture/params/set_params.h"
#include "furniture/tobj/tobj_place_seams.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"

namespace {

namespace gk = gridkit;

constexpr const char* kArtTemplate = "#11542";
constexpr const char* kArtKey = "CTObjArticleDlg.";
// Field numbers within the text TXT_ART_SETS; art_kind_label picks between them by the order mode.
constexpr int kArtLabelsField = 6, kArtKitLabelField = 8;

// The settings of this dialog share one prefix, so "Form" is kept as CTObjArticleDlg.Form.
// Changing the prefix would lose the saved values.
std::string art_key(const char* name) { return std::string(kArtKey) + name; }

std::string art_setting_text(const char* name) {
  std::string out;
  opt_get_string(&out, art_key(name).c_str(), "");
  return out;
}

// Works on Windows-1251 bytes. The cast to unsigned char is needed because Cyrillic letters lie
// above 127 and would be negative in a signed char.
std::string art_lower(std::string text) {
  for (char& c : text) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return text;
}

// An empty prefix matches any text; NameTyped relies on this to select the first row when the name
// field is empty.
bool art_starts_nocase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && plat::cp1251_equal_nocase(text.substr(0, prefix.size()), prefix);
}

// A null field gives an empty text, so callers need no null test of their own.
std::string art_field(CADORecordset* rs, const char* name) {
  std::string out;
  if (!rs->IsFieldNull(name)) variant_to_text(out, rs->GetFieldAsStr(name));
  return out;
}

// The order mode's third article type: 3 when the mode is 2, else 0.
int art_third_type() { return tobj_article_kind() == 2 ? 3 : 0; }

std::string art_kind_label() {
  return txt_res_field(TXT_ART_SETS, tobj_article_kind() == 2 ? kArtKitLabelField : kArtLabelsField);
}

// The three check pictures of the set grid: not listed, listed, not known yet.
std::shared_ptr<const gk::GridImageList> art_check_images() {
  // The position in the list is the image number given to SetItemImage: 0 an empty box, 1 a ticked
  // one, 2 a grey box with a dash. Pixels are stored row by row, 16 to a row.
  auto list = std::make_shared<gk::GridImageList>();
  list->width = list->height = 16;
  for (int n = 0; n < 3; ++n) {
    std::vector<std::uint32_t> image(16 * 16, 0x00FFFFFF);
    const std::uint32_t frame = n == 2 ? 0x00C0C0C0 : 0x00808080;
    for (int i = 2; i <= 13; ++i) {
      image[2 * 16 + i] = image[13 * 16 + i] = frame;
      image[i * 16 + 2] = image[i * 16 + 13] = frame;
    }
    // The tick is two strokes, from column 5, row 8 down to column 8, row 11, then up to column
    // 13, row 6. The loop over d draws them twice, one row apart, which makes the line two pixels
    // thick.
    if (n == 1)
      for (int d = 0; d < 2; ++d) {
        for (int k = 0; k <= 3; ++k) image[(8 + k + d) * 16 + 5 + k] = 0x00008000;
        for (int k = 0; k <= 5; ++k) image[(11 - k + d) * 16 + 8 + k] = 0x00008000;
      }
    if (n == 2)
      for (int x = 6; x <= 9; ++x) image[8 * 16 + x] = 0x00A0A0A0;
    list->images.push_back(std::move(image));
  }
  return list;
}

}  // namespace

CTObjArticleDlg::CTObjArticleDlg(TObjState* state, std::string article, int flag, int edit_mode)
    : state_(state), article_(std::move(article)), flag_(flag), edit_mode_(edit_mode) {}

CTObjArticleDlg::~CTObjArticleDlg() { FreeRecordsets(); }

// Runs when the window is destroyed and again from the destructor. Setting each pointer to null
// makes the second run do nothing.
void CTObjArticleDlg::FreeRecordsets() {
  for (CADORecordset** rs : {&products_, &set_rows_})
    if (*rs) {
      (*rs)->Close();
      (*rs)->Destroy(1);
      *rs = nullptr;
    }
}

// d_ is valid only while the template runs. Clearing it afterwards makes SetStatus and Layout
// leave the window alone, while Article() and Flag() can still be read.
int CTObjArticleDlg::DoModal() {
  const int code = dlg_run_template(kArtTemplate, plat::ui().main_window(), &CTObjArticleDlg::Proc, this, 1);
  d_ = nullptr;
  return code;
}

// A text equal to the one shown, letter case ignored, is not set again. status_ must therefore
// agree with the control, which is why Open clears both together.
void CTObjArticleDlg::SetStatus(const std::string& text) {
  if (plat::cp1251_equal_nocase(text, status_)) return;
  status_ = text;
  if (d_) d_->set_text(ART_ID_STATUS, text.c_str());
}

// The order matters: the saved filters must be in the controls before FillProducts and Refresh
// read them, and the list must be filled before the name field is matched against it.
void CTObjArticleDlg::Open() {
  plat::TmplDialog& d = *d_;
  cur_set_wait();
  // Taken before the placement is restored, because the restore and Layout both use the width and
  // height held here.
  anchors_.take(d, {{ART_ID_SEARCH, 0, 0, 100, 0},
                    {ART_ID_LIST, 0, 0, 100, 100},
                    {ART_ID_SETS, 100, 0, 100, 100},
                    {ART_ID_STATUS, 0, 100, 100, 100},
                    {478, 0, 100, 0, 100},
                    {ART_ID_COUNT, 0, 100, 0, 100},
                    {plat::IDOK, 100, 100, 100, 100},
                    {plat::IDCANCEL, 100, 100, 100, 100},
                    {ART_ID_FLAG, 100, 100, 100, 100},
                    {ART_ID_FIND_NEXT, 100, 0, 100, 0},
                    {ART_ID_FIND_PREV, 100, 0, 100, 0},
                    {ART_ID_PICTURE, 100, 0, 100, 0},
                    {ART_ID_EDIT_FRAME, 100, 0, 100, 0},
                    {474, 100, 0, 100, 0},
                    {475, 100, 0, 100, 0},
                    {ART_ID_BY_PRODUCT, 100, 0, 100, 0},
                    {ART_ID_BY_SET, 100, 0, 100, 0},
                    {ART_ID_PRODUCTS, 100, 0, 100, 0},
                    {434, 100, 0, 100, 0},
                    {435, 100, 0, 100, 0},
                    {436, 100, 0, 100, 0},
                    {103, 100, 0, 100, 0},
                    {104, 100, 0, 100, 0},
                    {105, 100, 0, 100, 0},
                    {106, 100, 0, 100, 0},
                    {107, 100, 0, 100, 0},
                    {108, 100, 0, 100, 0},
                    {ART_ID_NEW, 100, 0, 100, 0},
                    {ART_ID_EDIT, 100, 0, 100, 0},
                    {ART_ID_DELETE, 100, 0, 100, 0},
                    {ART_ID_APPLY, 100, 0, 100, 0}});
  dlg_placement_restore(d, art_key("Form").c_str(), anchors_.width(), anchors_.height());
  Layout();
  d.set_tooltip(ART_ID_FIND_NEXT, txt_res_field(11547, 5));
  d.set_tooltip(ART_ID_FIND_PREV, txt_res_field(11547, 6));
  status_.clear();
  d.set_text(ART_ID_STATUS, "");
  d.enable(plat::IDOK, false);
  name_matches_ = 0;
  // Holds the full text of a list row, not just the article's name; Refresh compares whole rows
  // with it to select the same one again.
  current_row_ = art_setting_text("LastArticle");

  if (state_ && state_->set_code != 0) {
    d.set_check(ART_ID_BY_SET, opt_get_int(art_key("FilterBySet").c_str(), 1) ? 1 : 0);
    d.set_text(ART_ID_BY_SET, (d.text(ART_ID_BY_SET) + " " + state_->set_name).c_str());
  } else {
    d.set_check(ART_ID_BY_SET, 0);
    d.enable(ART_ID_BY_SET, false);
  }
  if (dbb.NewADO_Recordset) products_ = dbb.NewADO_Recordset();
  d.set_check(ART_ID_BY_PRODUCT, opt_get_int(art_key("UseFilter").c_str(), 0) ? 1 : 0);
  saved_product_ = opt_get_int(art_key("CurrFilterCode").c_str(), 0);
  // The names follow the order of the control ids, which must stay consecutive. For i = 1 and k =
  // 1 the field is ART_ID_WIDTH_MIN + 3 and the setting kEdits[3], HeightMax.
  static const char* const kBoxes[] = {"FilterByWidth", "FilterByHeight", "FilterByDepth"};
  static const char* const kEdits[] = {"WidthMin", "WidthMax", "HeightMin", "HeightMax", "DepthMin", "DepthMax"};
  for (int i = 0; i < 3; ++i) {
    d.set_check(ART_ID_BY_WIDTH + i, opt_get_int(art_key(kBoxes[i]).c_str(), 0) ? 1 : 0);
    for (int k = 0; k < 2; ++k) {
      const int edit = ART_ID_WIDTH_MIN + 2 * i + k;
      d.set_text(edit, art_setting_text(kEdits[2 * i + k]).c_str());
      d.enable(edit, d.check(ART_ID_BY_WIDTH + i) == 1);
    }
  }
  d.enable(ART_ID_APPLY, false);
  FillProducts();
  // When the articles could not be read in full the dialog opens pending, so the user has to press
  // Apply before an article can be chosen.
  SetPending(!Refresh());

  d.show(ART_ID_FLAG, false);
  d.set_check(ART_ID_FLAG, 0);
  flag_ = 0;

  const std::size_t blank = current_row_.find(' ');
  // The name field gets the row's text up to the first blank; without a blank the whole text is
  // taken.
  d.set_text(ART_ID_NAME, current_row_.substr(0, blank).c_str());
  if (!pending_) NameTyped();  // as the edit's change tells it
  d.edit_select(ART_ID_NAME, 0, -1);
  d.set_focus(ART_ID_NAME);
  d.enable(ART_ID_PRODUCTS, d.check(ART_ID_BY_PRODUCT) == 1);
  for (const int id : {int(ART_ID_EDIT_FRAME), int(ART_ID_NEW), int(ART_ID_EDIT), int(ART_ID_DELETE)}) {
    d.show(id, edit_mode_ != 0);
    d.enable(id, edit_mode_ != 0 && !pending_);
  }

  // The hook gets the grid as its context, so sets_ has to live as long as the window does.
  d.set_hook(ART_ID_SETS, &CTObjArticleDlg::GridHook, &sets_);
  gk::tmpl_grid_show(d, ART_ID_SETS, sets_);
  FillSetGrid();
  const int selected = d.list_selection(ART_ID_LIST);
  // The marks for the selected row are set here because ShowMembership does nothing until
  // FillSetGrid has found sets; the call made through NameTyped above came too early for that.
  if (sets_exist_ && listed_ > 0 && selected >= 0) ShowMembershipOf(selected);
  cur_restore();
}

// Lists each product that has articles of the wanted types, with its code as the row's data, and
// selects the saved one. Ends with no product filter when there is no database, the query fails or
// nothing is found.
void CTObjArticleDlg::FillProducts() {
  plat::TmplDialog& d = *d_;
  product_code_ = 0;
  d.list_reset(ART_ID_PRODUCTS);
  if (!products_ || !state_ || !state_->db) return;
  const int third = art_third_type();
  static const char kSql[] =
      "SELECT distinct a.ProductCode, p.ProductName FROM TArticles a, TProduct p WHERE a.ProductCode = "
      "p.ProductCode  and a.ArticleTypeID in (1, 2, ?)  and a.ArticleName Not Like 'X%' ORDER BY p.ProductName";
  if (!db_open_rows(products_, state_->db, kSql, {static_cast<std::int32_t>(third)})) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(5861), kSql).c_str(), 0);
    return;
  }
  if (products_->GetRecordCount() <= 0 || !products_->MoveFirst()) return;
  int position = -1, row = 0;
  for (; !products_->IsEOF(); products_->MoveNext(), ++row) {
    d.list_add(ART_ID_PRODUCTS, art_field(products_, "ProductName").c_str());
    const int code = static_cast<int>(tobj_int_field(products_, "ProductCode"));
    d.list_set_data(ART_ID_PRODUCTS, row, code);
    if (code == saved_product_ && position < 0) position = row;
  }
  // The saved product is no longer listed. With 12 saved and only 5 and 7 in the list, the filter
  // is switched off, the first product is selected and the code becomes 0, so no filter applies by
  // accident.
  if (position < 0) {
    d.set_check(ART_ID_BY_PRODUCT, 0);
    saved_product_ = 0;
    position = 0;
  }
  // Set even when the product box is not ticked; Refresh puts it back to 0 in that case.
  product_code_ = saved_product_;
  d.list_select(ART_ID_PRODUCTS, position);
}

// Collects the bounds of the ticked sizes, both ends inclusive. With width ticked, 300 as minimum
// and an empty maximum, the one bound is a.Width >= 300.
void CTObjArticleDlg::ReadSizeFilter() {
  plat::TmplDialog& d = *d_;
  bounds_.clear();
  static const char* const kColumns[] = {"a.Width", "a.Height", "a.Depth"};
  for (int i = 0; i < 3; ++i) {
    if (d.check(ART_ID_BY_WIDTH + i) != 1) continue;
    for (int k = 0; k < 2; ++k) {
      const int edit = ART_ID_WIDTH_MIN + 2 * i + k;
      const std::string typed = d.text(edit);
      double value = 0;
      const char* end = typed.empty() ? nullptr : text_parse_number(typed.c_str(), &value, 0);
      // The parser must stop at the end of the text, so 60a is refused as a whole and not taken as
      // 60.
      if (!end || *end) {
        // Anything but one whole number empties the bound and drops it.
        if (!typed.empty()) d.set_text(edit, "");
        continue;
      }
      // The number goes into the statement as a bound value; the typed text is kept for the
      // readable form of the query.
      bounds_.push_back({kColumns[i], k == 0 ? ">=" : "<=", value, typed});
    }
  }
}

// Rebuilds the list and rows_ from the filters as they stand. False means there was no recordset,
// the query failed or reading broke off part way; rows read before a break stay listed.
bool CTObjArticleDlg::Refresh() {
  plat::TmplDialog& d = *d_;
  ReadSizeFilter();
  if (d.check(ART_ID_BY_PRODUCT) != 1) product_code_ = 0;
  d.list_reset(ART_ID_LIST);
  rows_.clear();
  listed_ = 0;
  d.set_int(ART_ID_COUNT, 0);
  if (!state_ || !state_->rs) return false;
  const bool by_set = d.check(ART_ID_BY_SET) == 1 && state_->set_code != 0;
  std::string sql = "SELECT a.ArticleCode, a.ArticleName, a.ProductCode, a.ArticlePrompt, a.ArticleDraw, "
                    " a.Height, a.Width, a.Depth, a.Article, a.ArticleTypeID FROM TArticles a";
  // Repeats the conditions with their values written in, since sql itself shows only question
  // marks. Both are extended side by side and have to be kept alike.
  std::string shown;
  // The values must stand in the order of the question marks: three types, then the set, the
  // product and the size bounds. A condition added to sql needs its value added at the same point.
  std::vector<DB_VALUE> values{1, 2, static_cast<std::int32_t>(art_third_type())};
  if (by_set) sql += " inner join TCatalogItems c on a.Article = c.Article";
  sql += " WHERE a.ArticleName Not Like 'X%'  and a.ArticleTypeID in (?, ?, ?)";
  shown = plat::c_format(" and a.ArticleTypeID in (1, 2, %d)", art_third_type());
  if (by_set) {
    sql += "  and c.visibl <> 0 and c.CatalogID = ?";
    values.emplace_back(static_cast<std::int32_t>(state_->set_code));
    shown += plat::c_format(" and c.CatalogID = %d", state_->set_code);
  }
  if (product_code_ != 0) {
    sql += " and a.ProductCode = ?";
    values.emplace_back(static_cast<std::int32_t>(product_code_));
    shown += plat::c_format(" and a.ProductCode = %d", product_code_);
  }
  for (const Bound& b : bounds_) {
    sql += std::string(" and ") + b.column + " " + b.op + " ?";
    values.emplace_back(b.value);
    shown += std::string(" and ") + b.column + " " + b.op + " " + b.typed;
  }
  sql += " ORDER BY a.ArticleName";
  CADORecordset* rs = tobj_bound_query(sql.c_str(), values, "SELECT ... FROM TArticles a WHERE" + shown);
  if (!rs) return false;
  // ADO gives -1 when it cannot tell the number of records; that becomes 0 and the list stays
  // empty.
  listed_ = std::max(0, rs->GetRecordCount());
  d.set_int(ART_ID_COUNT, listed_);
  bool whole = true;
  if (listed_ > 0 && rs->MoveFirst()) {
    for (int row = 0; row < listed_ && !rs->IsEOF(); ++row) {
      const std::string name = art_field(rs, "ArticleName");
      double h = 0, w = 0, dep = 0;
      rs_get_double_or_zero(rs, "Height", &h);
      rs_get_double_or_zero(rs, "Width", &w);
      rs_get_double_or_zero(rs, "Depth", &dep);
      const std::string prompt = art_field(rs, "ArticlePrompt");
      // Added together with the list row below, so that list position n and rows_[n] are the same
      // article.
      rows_.push_back({tobj_int_field(rs, "ArticleCode"), name, art_field(rs, "Article"), art_field(rs, "ArticleDraw"),
                       static_cast<int>(tobj_int_field(rs, "ArticleTypeID"))});
      // With no remembered row the first article's name stands in, which gives Open something to
      // put into the name field.
      if (current_row_.empty()) current_row_ = name;
      // Height, width and depth take slots 0, 1 and 2, because all three texts are in use at once
      // within this call.
      const std::string text =
          plat::c_format(txt_res_field(TXT_ART_ROW, TXT_ART_ROW_FIELD), name.c_str(), text_number_slot(h, 0, 3),
                         text_number_slot(w, 1, 3), text_number_slot(dep, 2, 3), prompt.c_str());
      d.list_add(ART_ID_LIST, text.c_str());
      // The step after the last expected row is left out, so a MoveNext that fails here is a real
      // reading error and is reported.
      if (row + 1 < listed_ && !rs->MoveNext()) {
        msg_show(TXT_ID_BARE, plat::c_format(txt_load(5861), sql.c_str()).c_str(), 0);
        whole = false;
        break;
      }
    }
  }
  rs->Close();
  // Selects the row that was current before, letter case ignored. If the filters have removed it,
  // nothing is selected and the callers deal with that.
  for (int i = 0; i < d.list_count(ART_ID_LIST); ++i)
    if (plat::cp1251_equal_nocase(d.list_text(ART_ID_LIST, i), current_row_)) {
      d.list_select(ART_ID_LIST, i);
      break;
    }
  return whole;
}

// Fills one grid row per visible set below a heading row: code in column 1, name in column 2, mark
// in column 3. The order by SetCode has to stay, since ShowMembership walks the rows and the
// article's sets in parallel.
void CTObjArticleDlg::FillSetGrid() {
  plat::TmplDialog& d = *d_;
  if (!state_ || !state_->db || !dbb.NewADO_Recordset) return;
  if (!set_rows_) set_rows_ = dbb.NewADO_Recordset();
  if (!set_rows_ ||
      !db_open_rows(set_rows_, state_->db, "SELECT s.SetCode, s.SetName FROM TSet s  Where Visible  ORDER BY s.SetCode",
                    {}))
    return;
  std::vector<std::pair<std::string, std::string>> rows;
  if (set_rows_->GetRecordCount() > 0 && set_rows_->MoveFirst())
    for (; !set_rows_->IsEOF(); set_rows_->MoveNext())
      rows.emplace_back(std::to_string(tobj_int_field(set_rows_, "SetCode")), art_field(set_rows_, "SetName"));
  set_rows_->Close();
  // Without sets the grid is hidden and sets_exist_ is left unset, which also keeps ShowMembership
  // from showing it again.
  if (rows.empty()) {
    d.show(ART_ID_SETS, false);
    return;
  }
  sets_exist_ = 1;
  d.show(ART_ID_SETS, true);
  sets_.SetRowCount(static_cast<int>(rows.size()) + 1);
  sets_.SetColumnCount(4);
  sets_.SetFixedRowCount(1);
  sets_.SetFixedColumnCount(1);
  sets_.SetEditable(false);
  sets_.SetImageList(art_check_images());
  for (int c = 1; c <= 3; ++c) sets_.SetItemText(0, c, txt_res_field(TXT_ART_SETS, c - 1));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    sets_.SetItemText(r, 0, std::to_string(r));
    sets_.SetItemText(r, 1, rows[i].first);
    sets_.SetItemText(r, 2, rows[i].second);
    // Image 2, not known yet, stands until ShowMembership has read the sets of an article.
    sets_.SetItemImage(r, 3, 2);
  }
  sets_.SetColumnWidth(0, 0);
  // The set code has a default width of 0, but its text must be filled in all the same:
  // ShowMembership reads the code back from this column.
  sets_.SetColumnWidth(1, opt_get_int(art_key("WidthCol1").c_str(), 0));
  sets_.SetColumnWidth(2, opt_get_int(art_key("WidthCol2").c_str(), 35));
  sets_.SetColumnWidth(3, opt_get_int(art_key("WidthCol3").c_str(), 20));
  sets_.Invalidate();
}

// Marks the sets that list the article as visible and, outside edit mode, tells in the status line
// when the article does not exist or is hidden in the current set.
void CTObjArticleDlg::ShowMembership(const std::string& article, const std::string& name, int kind) {
  plat::TmplDialog& d = *d_;
  // Past this test state_ and its database are known to have been there, because FillSetGrid sets
  // the flag only after reading the sets through them.
  if (!sets_exist_) return;
  if (kind != 0 && kind != 3) {
    // No marks of the article shown before stay behind the hidden grid.
    for (int r = 1; r < sets_.GetRowCount(); ++r) sets_.SetItemImage(r, 3, 2);
    d.show(ART_ID_SETS, false);
    return;
  }
  d.show(ART_ID_SETS, true);
  if (!set_rows_ ||
      !db_open_rows(set_rows_, state_->db,
                    "SELECT CatalogID from TCatalogItems where Article = ? and visibl <> 0 ORDER BY CatalogID",
                    {article.c_str()}))
    return;
  // Both sides ascend by code, so one pass is enough. For sets 1, 2, 5, 7 and an article in 2, 5,
  // 6 the marks are 0, 1, 1, 0: at 7 the code 6 is passed over and the rows run out. Repeated
  // codes are passed over in the same way.
  bool more = set_rows_->GetRecordCount() > 0 && set_rows_->MoveFirst();
  for (int r = 1; r < sets_.GetRowCount(); ++r) {
    const long code = std::atol(sets_.GetItemText(r, 1).c_str());
    while (more && tobj_int_field(set_rows_, "CatalogID") < code) more = set_rows_->MoveNext() && !set_rows_->IsEOF();
    sets_.SetItemImage(r, 3, more && tobj_int_field(set_rows_, "CatalogID") == code ? 1 : 0);
  }
  set_rows_->Close();
  sets_.Invalidate();
  // The status check makes sense only against a current set, and in edit mode an article may well
  // be outside it.
  if (edit_mode_ || !state_ || state_->set_code == 0) return;
  int found = 0, visible = 1;
  TObjLookupArticle(name.c_str(), &found, &visible, nullptr, nullptr);
  if (!found)
    SetStatus(plat::c_format(txt_load(TXT_ART_NOT_FOUND), name.c_str()));
  else if (!visible)
    SetStatus(plat::c_format(txt_res_field(TXT_ART_SETS, 3), name.c_str(), state_->set_name, art_kind_label().c_str()));
}

// A position past the end gives the last row, so with three rows RowAt(5) is the third. The
// pointer is good until Refresh clears rows_.
const CTObjArticleDlg::Row* CTObjArticleDlg::RowAt(int row) const {
  if (rows_.empty() || row < 0) return nullptr;
  return &rows_[static_cast<std::size_t>(std::min(row, static_cast<int>(rows_.size()) - 1))];
}

void CTObjArticleDlg::ShowMembershipOf(int row) {
  if (const Row* r = RowAt(row)) ShowMembership(r->article, r->name, r->kind);
}

// Explains why the typed name is not in the list: field 5 when articles beginning so exist in the
// table, else the not-found text. The filters of the list play no part here.
void CTObjArticleDlg::PrefixStatus(const std::string& typed) {
  if (typed.empty()) return;
  // The count of every article whose name begins so, letter case folded as the
  // platform's code page folds it (the database folds Latin letters only).
  int count = 0;
  // A recordset of its own, closed and destroyed here, so the reading does not disturb those the
  // dialog holds.
  CADORecordset* rs = nullptr;
  if (state_ && state_->db && dbb.NewADO_Recordset && (rs = dbb.NewADO_Recordset()) != nullptr) {
    if (db_open_rows(rs, state_->db, "select ArticleName from TArticles", {}) && rs->GetRecordCount() > 0 &&
        rs->MoveFirst())
      for (; !rs->IsEOF(); rs->MoveNext())
        if (art_starts_nocase(art_field(rs, "ArticleName"), typed)) ++count;
    rs->Close();
    rs->Destroy(1);
  }
  if (count > 0)
    SetStatus(plat::c_format(txt_res_field(TXT_ART_SETS, 5), typed.c_str()));
  else
    SetStatus(plat::c_format(txt_load(TXT_ART_NOT_FOUND), typed.c_str()));
}

// Selects the first row that begins with the typed text, letter case ignored. When none does, the
// list keeps its old selection, and name_matches_ at 0 is what keeps Ok from taking that row.
void CTObjArticleDlg::NameTyped() {
  plat::TmplDialog& d = *d_;
  const std::string typed = d.text(ART_ID_NAME);
  int found = -1;
  for (int i = 0; i < d.list_count(ART_ID_LIST) && found < 0; ++i)
    if (art_starts_nocase(d.list_text(ART_ID_LIST, i), typed)) found = i;
  name_matches_ = found >= 0 ? 1 : 0;
  d.enable(plat::IDOK, name_matches_ != 0 && !pending_);
  if (found < 0) {
    PrefixStatus(typed);
    return;
  }
  SetStatus("");
  d.list_select(ART_ID_LIST, found);
  current_row_ = d.list_text(ART_ID_LIST, found);
  d.invalidate();
  ShowMembershipOf(found);
}

// Carries a selection made in the list over to the marks, the remembered row and the name field.
// With nothing selected it blocks OK and lets PrefixStatus explain the name.
void CTObjArticleDlg::SelectionChanged() {
  plat::TmplDialog& d = *d_;
  const int selected = d.list_selection(ART_ID_LIST);
  if (selected < 0) {
    name_matches_ = 0;
    d.enable(plat::IDOK, false);
    PrefixStatus(d.text(ART_ID_NAME));
    return;
  }
  SetStatus("");
  if (listed_ > 0) ShowMembershipOf(selected);
  current_row_ = d.list_text(ART_ID_LIST, selected);
  // The name shown selects the same row again as it is typed in.
  d.set_text(ART_ID_NAME, current_row_.substr(0, current_row_.find(' ')).c_str());
  d.edit_select(ART_ID_NAME, 0, -1);
  d.invalidate();
}

// Looks for the text anywhere in a row, so sizes and descriptions match as well as names. It
// starts next to the selection and does not wrap round; with nothing selected it begins at the
// first row going forward and at the last going back.
void CTObjArticleDlg::Search(bool forward) {
  plat::TmplDialog& d = *d_;
  const std::string wanted = art_lower(d.text(ART_ID_SEARCH));
  if (wanted.empty()) return;
  const int n = d.list_count(ART_ID_LIST), at = d.list_selection(ART_ID_LIST);
  for (int i = forward ? at + 1 : (at < 0 ? n - 1 : at - 1); i >= 0 && i < n; i += forward ? 1 : -1)
    if (art_lower(d.list_text(ART_ID_LIST, i)).find(wanted) != std::string::npos) {
      d.list_select(ART_ID_LIST, i);
      SelectionChanged();
      // The row was found by its content and not by the typed name, so the match is set here to
      // allow OK.
      name_matches_ = 1;
      d.enable(plat::IDOK, !pending_);
      return;
    }
  SetStatus(txt_res_field(TXT_ART_SEARCH, 12));
}

// While pending, the list no longer fits the filters, so name, list, editing and OK are locked and
// Apply is open. Going pending also drops the match, and OK stays off afterwards until NameTyped
// or Search finds a row again.
void CTObjArticleDlg::SetPending(bool pending) {
  plat::TmplDialog& d = *d_;
  pending_ = pending;
  if (pending) name_matches_ = 0;
  d.enable(plat::IDOK, !pending && name_matches_ != 0);
  d.enable(ART_ID_APPLY, pending);
  d.enable(ART_ID_NAME, !pending);
  d.enable(ART_ID_LIST, !pending);
  for (const int id : {int(ART_ID_NEW), int(ART_ID_EDIT), int(ART_ID_DELETE)})
    d.enable(id, edit_mode_ != 0 && !pending);
}

void CTObjArticleDlg::FilterClicked(int id) {
  plat::TmplDialog& d = *d_;
  if (id == ART_ID_BY_PRODUCT) {
    const bool on = d.check(ART_ID_BY_PRODUCT) == 1;
    d.enable(ART_ID_PRODUCTS, on);
    if (!on) {
      product_code_ = 0;
    } else {
      const int at = d.list_selection(ART_ID_PRODUCTS);
      // The product list is empty, so the code stays 0 and the result would not change; no new
      // query is asked for.
      if (at < 0) return;
      product_code_ = static_cast<int>(d.list_data(ART_ID_PRODUCTS, at));
    }
  } else if (id >= ART_ID_BY_WIDTH && id <= ART_ID_BY_DEPTH) {
    const bool on = d.check(id) == 1;
    // Each size box owns two fields in a row: the height box, one past the width box, gives
    // ART_ID_WIDTH_MIN + 2 and + 3.
    const int first = ART_ID_WIDTH_MIN + 2 * (id - ART_ID_BY_WIDTH);
    d.enable(first, on);
    d.enable(first + 1, on);
  }
  // The set box arrives here without further work, because Refresh reads its state itself.
  SetPending(true);
}

// SetPending(false) comes after Refresh and unlocks the fields; NameTyped comes last because it
// alone restores the match that OK depends on.
void CTObjArticleDlg::Apply() {
  plat::TmplDialog& d = *d_;
  Refresh();
  SelectionChanged();
  SetPending(false);
  NameTyped();
  d.set_focus(ART_ID_NAME);
}

// Also reached by Enter and by a double click in the list, so it tests for itself what the
// disabled button would otherwise prevent, and puts the focus where the user has to act.
void CTObjArticleDlg::Ok() {
  plat::TmplDialog& d = *d_;
  if (pending_) {
    d.set_focus(ART_ID_APPLY);
    return;
  }
  if (!name_matches_) {
    d.set_focus(ART_ID_NAME);
    return;
  }
  // With no database to ask, the dialog ends with OK and the article it was given, and saves no
  // settings.
  if (!dbb.NewADO_Recordset || !state_ || !state_->db) {
    d.end(plat::IDOK);
    return;
  }
  const int selected = d.list_selection(ART_ID_LIST);
  if (selected < 0) {
    name_matches_ = 0;
    d.enable(plat::IDOK, false);
    d.set_focus(ART_ID_NAME);
    return;
  }
  const Row* chosen = listed_ > 0 ? RowAt(selected) : nullptr;
  if (!chosen) {
    d.end(plat::IDCANCEL);
    return;
  }
  const std::string name = chosen->name;
  if (!edit_mode_ && state_->set_code != 0) {
    int found = 0, visible = 1;
    TObjLookupArticle(name.c_str(), &found, &visible, nullptr, nullptr);
    if (!found) {
      SetStatus(plat::c_format(txt_load(TXT_ART_NOT_FOUND), name.c_str()));
    } else if (!visible) {
      const std::string said =
          plat::c_format(txt_res_field(TXT_ART_SETS, 3), name.c_str(), state_->set_name, art_kind_label().c_str());
      SetStatus(said);
      // At user level 1 and above an article hidden in the set is refused. Below that the user is
      // asked: Yes goes on, No cancels the whole dialog, Cancel returns to the list.
      if (tobj_user_level() >= 1) return;
      const std::string question = said + "\n" + txt_res_field(TXT_ART_SETS, 4);
      const int answer = plat::ui().message_box(d.handle(), question.c_str(), "",
                                                plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
      if (answer == plat::IDNO) {
        d.end(plat::IDCANCEL);
        return;
      }
      if (answer != plat::IDYES) return;
    }
  }
  // Settings are stored from here on, so a cancelled dialog leaves the old filters and widths in
  // force.
  for (int c = 1; c <= 3; ++c) opt_set_int(art_key(("WidthCol" + std::to_string(c)).c_str()).c_str(), sets_.GetColumnWidth(c));
  opt_set_text(art_key("LastArticle").c_str(), current_row_.c_str());
  article_ = name;
  flag_ = d.check(ART_ID_FLAG) == 1 ? 1 : 0;
  opt_set_int(art_key("FilterBySet").c_str(), d.check(ART_ID_BY_SET) == 1 ? 1 : 0);
  opt_set_int(art_key("UseFilter").c_str(), d.check(ART_ID_BY_PRODUCT) == 1 ? 1 : 0);
  const int product = d.list_selection(ART_ID_PRODUCTS);
  // Stored even with the product filter off, so that FillProducts can select the same product next
  // time.
  opt_set_int(art_key("CurrFilterCode").c_str(),
              product >= 0 ? static_cast<std::int32_t>(d.list_data(ART_ID_PRODUCTS, product)) : 0);
  static const char* const kBoxes[] = {"FilterByWidth", "FilterByHeight", "FilterByDepth"};
  static const char* const kEdits[] = {"WidthMin", "WidthMax", "HeightMin", "HeightMax", "DepthMin", "DepthMax"};
  for (int i = 0; i < 3; ++i) opt_set_int(art_key(kBoxes[i]).c_str(), d.check(ART_ID_BY_WIDTH + i) == 1 ? 1 : 0);
  for (int i = 0; i < 6; ++i) opt_set_text(art_key(kEdits[i]).c_str(), d.text(ART_ID_WIDTH_MIN + i).c_str());
  d.end(plat::IDOK);
}

// With nothing selected, editing takes the first row. EditArticleHeader gets the name by pointer,
// and whatever it holds afterwards is searched for in the refreshed list; if the filters hide that
// article, NameTyped says so in the status line.
void CTObjArticleDlg::NewOrEdit(bool edit) {
  plat::TmplDialog& d = *d_;
  std::string name;
  if (edit) {
    const Row* r = RowAt(std::max(0, d.list_selection(ART_ID_LIST)));
    if (!r) return;
    name = r->name;
  }
  if (!EditArticleHeader(&name)) return;
  Refresh();
  SelectionChanged();
  d.set_text(ART_ID_NAME, name.c_str());
  NameTyped();
  d.edit_select(ART_ID_NAME, 0, -1);
  d.set_focus(ART_ID_NAME);
}

void CTObjArticleDlg::Delete() {
  plat::TmplDialog& d = *d_;
  const int selected = d.list_selection(ART_ID_LIST);
  if (selected < 0) return;
  if (plat::ui().message_box(d.handle(), txt_res_field(TXT_ART_DELETE, 1), "",
                             plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return;
  if (const Row* r = RowAt(selected)) {
    const std::int32_t code = static_cast<std::int32_t>(r->code);
    const std::string name = r->name;
    CADODataBase* db = state_->db;
    int level = 0;
    const bool begun = db_trans_begin(db, &level, nullptr) > 0;
    // Code and name must both match, so a row renamed since the list was read is not deleted.
    const bool deleted =
        begun && db_execute(db, "DELETE FROM TArticles WHERE ArticleCode = ? AND ArticleName = ?", {code, name.c_str()});
    if (!begun || !deleted || !db_trans_commit(db, &level, nullptr)) {
      // level stays 0 when no transaction was begun, and then there is nothing to roll back.
      if (level > 0) db_trans_rollback(db, &level, nullptr);
      plat::ui().message_box(d.handle(), "Удалить не удалось", "", plat::MB_OK | plat::MB_ICONERROR);
    }
  }
  Refresh();
  SelectionChanged();
}

// The area is cleared before anything else is decided, so the previous picture disappears even
// when the row has no drawing or its file is not found.
void CTObjArticleDlg::DrawPreview(plat::Surface2D* surface) {
  plat::TmplDialog& d = *d_;
  if (!surface || !state_) return;
  plat::UiRect r = d.rect(ART_ID_PICTURE);
  // One pixel is left on each side, so the border of the picture field is not painted over.
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  const int selected = d.list_selection(ART_ID_LIST);
  const Row* shown = listed_ > 0 && selected >= 0 ? RowAt(selected) : nullptr;
  if (!shown) return;
  const std::string& drawing = shown->draw;
  if (drawing.empty() || !app_seams.picture_file_draw) return;
  // The first folder that has the file wins, so a picture in tobj_pictures_folder hides one of the
  // same name in the default folder.
  for (const std::string& folder : {tobj_pictures_folder(), tobj_default_pictures_folder()}) {
    const std::string path = folder + drawing;
    if (file_exists(path.c_str(), 0)) {
      app_seams.picture_file_draw(surface, path.c_str(), &r);
      return;
    }
  }
}

// A size message can come before Open has taken the anchors, when there is nothing to lay out yet.
// The size used never falls below the one taken there: at 600 wide originally, a window of 500 is
// still laid out for 600.
void CTObjArticleDlg::Layout() {
  if (!d_ || anchors_.width() <= 0) return;
  const plat::UiRect client = d_->rect(0);
  anchors_.apply(*d_, std::max(client.right - client.left, anchors_.width()),
                 std::max(client.bottom - client.top, anchors_.height()));
}

// True means the command was dealt with. Changes of a filter only make the dialog pending; the
// query itself waits for Apply.
bool CTObjArticleDlg::Command(int id, unsigned code) {
  plat::TmplDialog& d = *d_;
  switch (id) {
    case ART_ID_NAME:
      if (code == plat::EN_CHANGE) NameTyped();
      return true;
    case ART_ID_LIST:
      if (code == plat::LBN_SELCHANGE) SelectionChanged();
      if (code == plat::LBN_DBLCLK) Ok();
      return true;
    case ART_ID_PRODUCTS:
      if (code == plat::CBN_SELCHANGE) {
        const int at = d.list_selection(ART_ID_PRODUCTS);
        if (at >= 0) product_code_ = static_cast<int>(d.list_data(ART_ID_PRODUCTS, at));
        SetPending(true);
      }
      return true;
    case ART_ID_BY_PRODUCT:
    case ART_ID_BY_SET:
    case ART_ID_BY_WIDTH:
    case ART_ID_BY_WIDTH + 1:
    case ART_ID_BY_DEPTH: FilterClicked(id); return true;
    case ART_ID_FLAG: d.set_focus(ART_ID_APPLY); return true;
    case ART_ID_APPLY: Apply(); return true;
    case ART_ID_FIND_NEXT: Search(true); return true;
    case ART_ID_FIND_PREV: Search(false); return true;
    case ART_ID_NEW: NewOrEdit(false); return true;
    case ART_ID_EDIT: NewOrEdit(true); return true;
    case ART_ID_DELETE: Delete(); return true;
    case plat::IDOK: {
      // Enter in the search field or on a find button searches.
      const int focus = d.focus();
      if (focus == ART_ID_SEARCH || focus == ART_ID_FIND_NEXT) Search(true);
      else if (focus == ART_ID_FIND_PREV) Search(false);
      else Ok();
      return true;
    }
    case plat::IDCANCEL: d.end(plat::IDCANCEL); return true;
    default:
      // Catches typing in any of the six size fields, whose ids run without a gap from the width
      // minimum to the depth maximum.
      if (id >= ART_ID_WIDTH_MIN && id <= ART_ID_DEPTH_MAX && code == plat::EN_CHANGE) {
        SetPending(true);
        return true;
      }
      return false;
  }
}

// Hands grid messages to the control given as context and leaves the rest, by answering 0, to the
// dialog.
std::intptr_t CTObjArticleDlg::GridHook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam, void* context) {
  if (message < plat::TMPL_GRID_CLICK || message > plat::TMPL_GRID_ROWS) return 0;
  return gk::tmpl_grid_play(*static_cast<gk::CGridCtrl*>(context), message, wparam, lparam) ? 1 : 0;
}

std::intptr_t CTObjArticleDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                    std::intptr_t lparam, void* context) {
  auto* self = static_cast<CTObjArticleDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // Set before Open, because Open and the methods it calls reach the window through d_.
      self->d_ = &d;
      self->Open();
      // By the Win32 dialog convention 0 keeps the focus as Open has set it, on the name field.
      return 0;
    case plat::WM_SIZE: self->Layout(); return 0;
    case plat::WM_PAINT: self->DrawPreview(reinterpret_cast<plat::Surface2D*>(lparam)); return 0;
    case plat::WM_COMMAND: return self->Command(int(plat::lo_word(wparam)), plat::hi_word(wparam)) ? 1 : 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_DESTROY: {
      // The last moment at which the controls can be read; what was shown is copied so that it can
      // still be asked for once the window is gone.
      Shown& shown = self->shown_;
      shown.rows.clear();
      for (int i = 0; i < d.list_count(ART_ID_LIST); ++i) shown.rows.push_back(d.list_text(ART_ID_LIST, i));
      shown.status = self->status_;
      shown.ok_enabled = d.enabled(plat::IDOK);
      shown.sets_visible = d.visible(ART_ID_SETS);
      shown.focus = d.focus();
      dlg_placement_save(d, art_key("Form").c_str());
      if (self->state_ && self->state_->rs) self->state_->rs->Close();
      self->FreeRecordsets();
      return 0;
    }
    default: return 0;
  }
}

// Either pointer may be null. Both targets are written only after OK, so a cancelled dialog leaves
// the caller's values as they were.
int PickCatalogArticle(std::string* article, int* flag, int edit_mode) {
  CTObjArticleDlg dialog(tobj_state, article ? *article : std::string(), flag ? *flag : 0, edit_mode);
  if (dialog.DoModal() != plat::IDOK) return 0;
  if (article) *article = dialog.Article();
  if (flag) *flag = dialog.Flag();
  catalogue_echo_pick(dialog.Article());
  return 1;
}

namespace {

// Placing an article uses the dialog without its editing buttons, and prompting takes the place of
// the flag.
int art_place_browser(std::string* article, int* prompting) { return PickCatalogArticle(article, prompting, 0); }

}  // namespace

// Until this has run, the placing code and the set prompt do not reach these dialogs through their
// seams.
void catalogue_dialogs_install() {
  tobj_place_seams.article_browser = &art_place_browser;
  set_params_seams.choose_set = &PickCatalogueSet;  // an empty answer at the set prompt
}
