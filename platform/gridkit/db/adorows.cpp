/*
 * Turns field descriptions and database values into grid cells. SetFieldCell and
 * SetLookupFieldCell show a stored value; InitFieldCell prepares a cell for a record not yet
 * written, and ApplyFieldDefault then fills it. That last step goes mainly by the kind of cell it
 * finds, so the cell must have its final kind beforehand. Apart from the marker strip, which is
 * built once and shared, nothing is kept here between calls: the results live in the cells.
 */
#include "platform/gridkit/db/adorows.h"

#include <cstdio>
#include <ctime>

#include "platform/types/calendar.h"
#include "platform/types/comerror.h"

namespace gridkit {

namespace {

// Any result but S_OK becomes an exception, so callers can use the converted value directly. A
// caller that has already changed its cell leaves it changed when this raises.
plat::Variant row_value_as(const plat::Variant& v, plat::VarType vt) {
  plat::Variant out;
  if (const HRESULT hr = v.change_type(vt, out); hr != S_OK) throw plat::ComError(hr);
  return out;
}

// Each of these three gives null for a cell of another kind, which ApplyFieldDefault uses to
// choose its branch.
CGridCellAdoCombo* combo_cell(CGridCellBase* c) { return dynamic_cast<CGridCellAdoCombo*>(c); }
CGridCellAdoCheck* check_cell(CGridCellBase* c) { return dynamic_cast<CGridCellAdoCheck*>(c); }
CGridCellNumeric* numeric_cell(CGridCellBase* c) { return dynamic_cast<CGridCellNumeric*>(c); }

// Two VARIANTs of one type with equal contents.
bool same_variant(const plat::Variant& a, const plat::Variant& b) {
  // Nothing is converted before comparing: a VT_I2 of 5 and a VT_I4 of 5 count as different.
  if (a.vt() != b.vt()) return false;
  switch (a.vt()) {
    case plat::VT_EMPTY:
    case plat::VT_NULL:
      // Two nulls are equal here, unlike in SQL, so a null value can choose an option whose key is
      // null.
      return true;
    case plat::VT_I1: case plat::VT_I2: case plat::VT_I4: case plat::VT_I8: case plat::VT_INT: case plat::VT_BOOL:
      return a.integer() == b.integer();
    case plat::VT_UI1: case plat::VT_UI2: case plat::VT_UI4: case plat::VT_UI8: case plat::VT_UINT:
      return a.unsigned_integer() == b.unsigned_integer();
    case plat::VT_R4: case plat::VT_R8: case plat::VT_DATE:
      return a.real() == b.real();
    case plat::VT_CY:
      return a.cy() == b.cy();
    case plat::VT_BSTR:
      return a.to_text().value == b.to_text().value;
    default:
      // Reached when both sides share a type that has no case above; differing types have already
      // returned false.
      throw plat::ComError(E_INVALIDARG);
  }
}

// The local date and time now, as an OLE date.
double now_ole() {
  // The date goes in as civil year, month and day, hence the offsets 1900 and 1 that struct tm
  // needs, and the time as seconds since midnight: 13:30:05 gives 48605.
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  double d = 0;
  plat::ole_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, d);
  return d;
}


// One marker picture of 16 x 15 from a drawing of '#' on '.'.
std::vector<std::uint32_t> marker_picture(const char* const rows[15]) {
  // Starts all white, the strip's transparent colour, and blackens the '#' pixels. A row may be
  // shorter than 16 characters, since the inner loop stops at its end, and an empty string leaves
  // the row blank; dots and blanks both stay white.
  std::vector<std::uint32_t> px(16 * 15, 0x00FFFFFF);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16 && rows[y][x]; ++x)
      if (rows[y][x] == '#') px[static_cast<std::size_t>(y * 16 + x)] = 0x00000000;
  return px;
}

}  // namespace

std::shared_ptr<const GridImageList> RowMarkerImages() {
  // Built on the first call; later calls share the same constant list.
  static const std::shared_ptr<const GridImageList> strip = [] {
    static const char* const current[15] = {"", "", "", "     #", "     ##", "     ###", "     ####", "     #####",
                                            "     ####", "     ###", "     ##", "     #", "", "", ""};
    static const char* const pencil[15] = {"", "          ##", "         #..#", "        #..#", "       #..#",
                                           "      #..#", "     #..#", "    #..#", "   #..#", "   ###", "   ##",
                                           "   #", "", "", ""};
    static const char* const star[15] = {"", "", "", "      # #", "       #", "    #######", "       #",
                                         "      # #", "     #   #", "", "", "", "", "", ""};
    static const char* const lost[15] = {"", "", "", "", "       #", "      ###", "     #####", "    #######",
                                         "   #########", "", "", "", "", "", ""};
    auto list = std::make_shared<GridImageList>();
    list->width = 16;
    list->height = 15;
    list->transparent = 0x00FFFFFF;
    // The order must follow the kMark constants, which serve as indexes into this list. The star
    // is there twice because kMarkNewRow (2) and kMarkAdding (3) look the same.
    list->images = {marker_picture(current), marker_picture(pencil), marker_picture(star), marker_picture(star), marker_picture(lost)};
    return list;
  }();
  return strip;
}

// The cell is fetched only after its type is set, so that the cast finds the numeric kind.
// Currency is tested first, then the real types; whatever is left gets the whole-number style.
CGridCellNumeric* SetNumericCell(CGridCtrl& grid, int row, int col, int type) {
  grid.SetCellType(row, col, CGridCellNumeric::Class());
  CGridCellNumeric* n = numeric_cell(grid.GetCell(row, col));
  n->SetStyle(type == 6 ? CGridCellNumeric::Currency
                        : ado_is_real_type(type) ? CGridCellNumeric::Real : CGridCellNumeric::Integer);
  return n;
}

// The field's type picks the branch, and the cell gets its kind before the value is converted. If
// the conversion raises, the cell therefore already has the new kind but not the new value.
void SetFieldCell(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, const plat::Variant& value,
                  GridRecordOwner* owner) {
  const int t = f.type;
  if (ado_is_int_type(t) || ado_is_real_type(t) || t == 6) {
    CGridCellNumeric* n = SetNumericCell(grid, row, col, t);
    if (ado_is_real_type(t)) n->SetDecimals(f.decimals);
    // Handled before the conversions below, so a missing value shows as no number instead of
    // reaching them. The style and decimals are already set by then.
    if (value.is_empty() || value.is_null()) return n->SetNoValue(value);
    if (t == 2 || t == 17 || t == 18 || t == 19) n->SetNumber(static_cast<std::int16_t>(row_value_as(value, plat::VT_I4).integer()));
    else if (t == 3) n->SetNumber(static_cast<double>(row_value_as(value, plat::VT_I4).integer()));
    else if (t == 4) n->SetNumber(static_cast<float>(row_value_as(value, plat::VT_R8).real()));
    else if (t == 6) n->SetNumber(value.vt() == plat::VT_CY ? row_value_as(value, plat::VT_R8).real() : 0.0);
    else n->SetNumber(row_value_as(value, plat::VT_R8).real());
    return;
  }
  if (ado_is_date_type(t)) {
    grid.SetCellType(row, col, CGridCellDateTime::Class());
    auto* d = static_cast<CGridCellDateTime*>(grid.GetCell(row, col));
    // Only a genuine VT_DATE is shown; null or a value of another type leaves the cell blank, with
    // no attempt to convert it.
    if (value.vt() == plat::VT_DATE) d->SetTime(value.real());
    else d->SetText("");
    return;
  }
  if (t == 11) {
    grid.SetCellType(row, col, CGridCellAdoCheck::Class());
    CGridCellAdoCheck* c = check_cell(grid.GetCell(row, col));
    c->SetOwner(owner);
    c->SetText("");
    // Empty and null are ruled out before converting and give an unchecked box. Any nonzero number
    // checks it, so a true stored as -1 does too.
    c->SetCheck(!value.is_empty() && !value.is_null() && row_value_as(value, plat::VT_I4).integer() != 0);
    c->SetDisabled(f.read_only != 0);
    return;
  }
  if (ado_is_text_type(t)) return (void)grid.SetItemText(row, col, ValueText(value));
  grid.SetItemText(row, col, t == 205 ? "(..bin..)" : "???");
}

// The position in f.pairs doubles as the list's selection index, so f.texts must hold the shown
// texts in the same order and must exist whenever f.pairs has items.
void SetLookupFieldCell(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, const plat::Variant& value,
                        bool no_selection, GridRecordOwner* owner) {
  if (!grid.SetCellType(row, col, CGridCellAdoCombo::Class())) return;
  CGridCellAdoCombo* c = combo_cell(grid.GetCell(row, col));
  c->SetOwner(owner);
  if (!f.pairs || f.pairs->empty()) {
    // Nothing to choose from: only this column is read-only.
    grid.SetItemState(row, col, grid.GetItemState(row, col) | GVIS_READONLY);
    return;
  }
  c->SetStyle(CGridCellCombo::DropDownList);
  c->SetOptions(*f.texts);
  if (no_selection) return;
  // The first option with an equal key wins and ends the search. When none matches, the list stays
  // filled but no option is chosen here.
  for (std::size_t i = 0; i < f.pairs->size(); ++i) {
    const tagADO_UPFLD& p = (*f.pairs)[i];
    // The key must have the value's exact variant type as well as its contents, and a type
    // same_variant cannot compare raises from here.
    if (!same_variant(p.key, value)) continue;
    char buffer[64];
    const plat::Variant& v = p.value;
    if (v.vt() == plat::VT_R8 || v.vt() == plat::VT_R4) {
      // Padded to twelve characters with three decimals: 2.5 becomes seven blanks and "2.500".
      std::snprintf(buffer, sizeof buffer, "%12.3f", v.real());
      c->SetText(buffer);
    } else if (v.vt() == plat::VT_I4 || v.vt() == plat::VT_I2) {
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v.integer()));
      c->SetText(buffer);
    } else {
      c->SetText(ValueText(v));
    }
    c->SetCurSel(static_cast<int>(i));
    return;
  }
}

// Goes by the field's type alone and does not look at its options; a type with no branch here
// keeps the cell kind it had.
void InitFieldCell(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, GridRecordOwner* owner) {
  // Computed fields are locked as well as read-only ones.
  if (f.read_only || f.computed) grid.SetItemState(row, col, grid.GetItemState(row, col) | GVIS_READONLY);
  const int t = f.type;
  if (ado_is_int_type(t) || ado_is_real_type(t) || t == 6) {
    CGridCellNumeric* n = SetNumericCell(grid, row, col, t);
    if (ado_is_real_type(t)) n->SetDecimals(f.decimals);
    if (t == 6) n->SetNumber(0);
    else n->SetNoValue(plat::Variant());
  } else if (ado_is_date_type(t)) {
    grid.SetCellType(row, col, CGridCellDateTime::Class());
    static_cast<CGridCellDateTime*>(grid.GetCell(row, col))->SetTime(now_ole());
  } else if (ado_is_text_type(t)) {
    grid.SetItemText(row, col, "");
  } else if (t == 11) {
    grid.SetCellType(row, col, CGridCellAdoCheck::Class());
    CGridCellAdoCheck* c = check_cell(grid.GetCell(row, col));
    c->SetOwner(owner);
    c->SetCheck(false);
    c->SetDisabled(f.read_only != 0);
  }
}

// The cell's kind is tried before the field's type, so a lookup on a numeric field is treated as a
// list. A default that fits no branch leaves the cell as it was.
void ApplyFieldDefault(CGridCtrl& grid, int row, int col, const tagADO_COLFORMAT& f, const std::string& text) {
  if (text.empty()) {
    grid.SetItemText(row, col, "");
    // A list needs its selection dropped too; -1 means no option is chosen.
    if (CGridCellAdoCombo* c = combo_cell(grid.GetCell(row, col))) c->SetCurSel(-1);
    return;
  }
  if (CGridCellAdoCombo* c = combo_cell(grid.GetCell(row, col))) {
    int match = -1;
    if (f.pairs)
      for (std::size_t i = 0; i < f.pairs->size(); ++i) {
        const plat::Variant& key = (*f.pairs)[i].key;
        // An empty or null key ends the search, so options after it are not compared.
        if (key.is_empty() || key.is_null()) break;
        // The default arrives as text, so keys are compared as text here, not as variants as in
        // SetLookupFieldCell: a key of 3 matches "3" whatever its integer type.
        if (ValueText(key) == text) {
          match = static_cast<int>(i);
          break;
        }
      }
    if (match >= 0) {
      c->SetText(ValueText((*f.pairs)[static_cast<std::size_t>(match)].value));
      c->SetCurSel(match);
    } else {
      // With no matching option only the selection is cleared.
      c->SetCurSel(-1);
    }
  } else if (CGridCellNumeric* n = numeric_cell(grid.GetCell(row, col))) {
    double v = 0;
    // A default that does not parse as a number leaves the cell with what InitFieldCell put there,
    // such as 0 for currency.
    if (CGridCellNumeric::ParseNumber(text, v)) n->SetNumber(v);
  } else if (CGridCellAdoCheck* c = check_cell(grid.GetCell(row, col))) {
    // The comparison is exact, letter case included; other texts uncheck the box.
    c->SetCheck(text == "True" || text == "-1");  // the library keeps a Yes/No default as -1
  } else if (ado_is_text_type(f.type)) {
    grid.SetItemText(row, col, text);
  }
}

}  // namespace gridkit
