/*
 * Runs the panel dialog's main page: shape and its measures, side values, material and grain
 * direction. The controls are read into DescCopy, a working copy of the few fields this page
 * edits, and compared with the real description; ReadControls copies them over and calls
 * AfterChange once every control has been read and something changed. LayOut goes the other way,
 * showing the edits a shape needs and filling them from DescCopy. Most handlers end in
 * ReadControls, so a value that does not evaluate leaves the description as it was. Changing to or
 * from a free contour, or asking to edit the contour, closes the dialog with flags set in the
 * sheet.
 */
#include "furniture/dialogs/panel_main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/filetest.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/requests.h"
#include "furniture/dialogs/swatch.h"
#include "furniture/frame/furn_positions.h"
#include "furniture/model/collection_records.h"
#include "furniture/options/option_records.h"
#include "furniture/panels/panel_build.h"
#include "ui/dialogs/dlg_entries.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kShapeCombo = 231, kMaterialCombo = 232, kAngleCombo = 233, kModeCombo = 234;
constexpr int kBoxNegative = 431, kBoxSide = 432, kContourButton = 201, kPicture = 479, kSwatch = 821, kTypeLabel = 480;
constexpr int kShapeTexts = 28764, kParamTexts = 28765, kShapePictureTexts = 29675, kModeTexts = 29676,
              kNoneTexts = 29681, kTypeTexts = 29495;
// Measures that moved by no more than 0.1 count as unchanged. The much finer direction tolerance
// decides whether an angle is exactly 0, 90 or a full turn.
constexpr double kChange = 0.1, kDirectionTolerance = 1e-6;

// Offsets in the outline parameters.
constexpr int kSizeA = 0, kSizeB = 8, kCorners = 16, kSideValues = 224, kSideInsets = 256;

std::string main_text(int id, int field) {
  const char* text = txt_res_field(id, field);
  return text ? text : "";
}

std::string main_number(double v) { return plat::c_format("%.10g", v); }

// The fields this page edits (a description owns arrays and a draft that are not this page's to copy).
void copy_main_fields(PanelDesc& to, const PanelDesc& from) {
  // Used in both directions: into the working copy before reading and back into the description on
  // acceptance. A field newly edited on this page has to be added here, or its value would be
  // dropped.
  to.material = from.material;
  to.direction = from.direction;
  to.shape = from.shape;
  to.outline = from.outline;
  to.bent = from.bent;
}

// Offsets count bytes and each value is a double, so neighbours lie 8 apart: corner i has its x at
// 16 + 16i and its y 8 further on.
double outline_value(const PanelDesc& d, int offset) { return panel_outline_get(&d, offset); }

bool main_differs(double a, double b) { return std::fabs(a - b) > kChange; }

}  // namespace

std::unique_ptr<COrdelPanelPage> MakePanelMainPage() { return std::make_unique<COrdelPanelSetDlg>(); }

// Gives the kind stored with the entry, not the entry's index; 0 stands for no selection, which
// ReadControls takes as no change of shape.
int COrdelPanelSetDlg::SelectedKind() const {
  const int i = window()->list_selection(kShapeCombo);
  return i < 0 ? 0 : int(window()->list_data(kShapeCombo, i));
}

bool COrdelPanelSetDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  d.set_tooltip(kContourButton, main_text(TXT_PANEL_SHEET_CAPTION, 7).c_str());
  furn_material_view_make(d, kSwatch, MaterialView);
  // The copy has to be made first, because LayOut and FillSides show DescCopy and not the
  // description.
  copy_main_fields(DescCopy, Desc());
  Sheet->EditContour = 0;
  Material = DB_MATERIAL_INFO{};
  ParamNames.clear();
  for (int i = 0, n = txt_res_field_count(kParamTexts); i < n; ++i) ParamNames.push_back(main_text(kParamTexts, i));
  d.list_reset(kShapeCombo);
  ShapeIndex = -1;
  // Captions and kinds alternate in the text, five shapes at most. A description whose shape is
  // not listed leaves ShapeIndex at -1 and nothing selected.
  for (int i = 0; i < std::min(5, txt_res_field_count(kShapeTexts) / 2); ++i) {
    const std::string caption = main_text(kShapeTexts, 2 * i), kind = main_text(kShapeTexts, 2 * i + 1);
    if (kind.empty()) break;
    const int index = d.list_add(kShapeCombo, caption.c_str());
    d.list_set_data(kShapeCombo, index, std::atoi(kind.c_str()));
    if (std::atoi(kind.c_str()) == Desc().shape) ShapeIndex = index;
  }
  d.list_select(kShapeCombo, ShapeIndex);
  // Works from the selected entry and ParamNames, so both have to be ready by now.
  LayOut();
  for (int i = 0; i < 4; ++i) {
    const std::string caption = " " + LongKindSideName(0, i) + ":";
    d.set_text(471 + i, caption.c_str());
    d.set_text(475 + i, caption.c_str());
  }
  FillSides();
  ReadTypeText();
  // Appends to the caption already in the control, so running this twice would show the type
  // twice.
  d.set_text(kTypeLabel, (d.text(kTypeLabel) + TypeText).c_str());
  FillMaterials();
  CurDirection = Desc().direction;
  FillDirections();
  return true;
}

// --- Laying out

void COrdelPanelSetDlg::ShowGroups(bool first, bool second) {
  plat::TmplDialog& d = *window();
  // The frame belongs to both groups and stays while either is shown. The first group is edits
  // 101..104 for the side values, the second 105..108 for the insets.
  d.show(301, first || second);
  d.show(490, first);
  d.show(491, second);
  for (int i = 0; i < 4; ++i) {
    d.show(101 + i, first), d.show(471 + i, first);
    d.show(105 + i, second), d.show(475 + i, second);
  }
}

void COrdelPanelSetDlg::FillSides() {
  for (int i = 0; i < 4; ++i) {
    window()->set_text(101 + i, main_number(outline_value(DescCopy, kSideValues + 8 * i)).c_str());
    window()->set_text(105 + i, main_number(outline_value(DescCopy, kSideInsets + 8 * i)).c_str());
  }
}

// Called when the dialog opens and again after a change of shape. Hides the whole set of parameter
// controls first, so none of the previous shape's remain, then shows those of the selected entry.
void COrdelPanelSetDlg::LayOut() {
  plat::TmplDialog& d = *window();
  d.show(kBoxNegative, false);
  d.show(kBoxSide, false);
  for (int i = 0; i < 8; ++i) d.show(481 + i, false), d.show(111 + i, false);
  const int kind = SelectedKind();
  const int shape = window()->list_selection(kShapeCombo);
  int n = 0;
  // Each shape takes nine fields, a count and then eight captions: entry 2 has its count in field
  // 18 and its captions in 19..26. The count is held to 0..8, the number of edits there are.
  if (shape >= 0 && std::size_t(9 * shape) < ParamNames.size()) n = std::atoi(ParamNames[std::size_t(9 * shape)].c_str());
  n = std::clamp(n, 0, 8);
  auto name = [&](int i) {
    const std::size_t k = std::size_t(9 * shape + 1 + i);
    return k < ParamNames.size() ? ParamNames[k] : std::string();
  };
  // The last two captions of a bent shape belong to its check boxes: a count of 5 gives three
  // edits and two boxes.
  if ((kind == PANEL_BENT_ARC || kind == PANEL_BENT_RUNS) && n >= 2) {
    n -= 2;
    d.set_text(kBoxNegative, name(n).c_str());
    d.set_text(kBoxSide, name(n + 1).c_str());
    d.show(kBoxNegative, true);
    d.show(kBoxSide, true);
  }
  for (int i = 0; i < n; ++i) {
    d.set_text(481 + i, name(i).c_str());
    d.show(481 + i, true), d.show(111 + i, true);
  }
  const PanelDesc& s = DescCopy;
  // A bent panel keeps one straight size; the axis flag tells which of the two outline sizes that
  // is.
  const double size = s.bent.axis ? outline_value(s, kSizeA) : outline_value(s, kSizeB);
  switch (kind) {
    case PANEL_RECT:
      ShowGroups(true, true);
      d.show(kContourButton, false);
      d.set_text(111, main_number(outline_value(s, kSizeA)).c_str());
      d.set_text(112, main_number(outline_value(s, kSizeB)).c_str());
      break;
    case PANEL_FOUR_POINTS:
      ShowGroups(true, false);
      d.show(kContourButton, false);
      for (int i = 0; i < 8; ++i) d.set_text(111 + i, main_number(outline_value(s, kCorners + 8 * i)).c_str());
      break;
    case PANEL_BENT_ARC:
      ShowGroups(true, true);
      d.show(kContourButton, false);
      d.set_text(111, main_number(s.bent.chord).c_str());
      // The edit shows the amount of the rise and the box its sign: -50 appears as 50 with the box
      // ticked. ReadShapeValues puts the two together again.
      d.set_text(112, main_number(std::fabs(s.bent.rise)).c_str());
      d.set_text(113, main_number(size).c_str());
      d.set_check(kBoxNegative, s.bent.rise <= kChange ? 1 : 0);
      d.set_check(kBoxSide, s.bent.axis ? 1 : 0);
      break;
    case PANEL_BENT_RUNS:
      ShowGroups(true, true);
      d.show(kContourButton, false);
      d.set_text(111, main_number(s.bent.chord).c_str());
      d.set_text(112, main_number(s.bent.rise).c_str());
      d.set_text(113, main_number(s.bent.run1).c_str());
      d.set_text(114, main_number(s.bent.run2).c_str());
      d.set_text(115, main_number(size).c_str());
      // The same box that holds the sign for an arc holds a separate flag for this shape.
      d.set_check(kBoxNegative, s.bent.spare ? 1 : 0);
      d.set_check(kBoxSide, s.bent.axis ? 1 : 0);
      break;
    default:
      ShowGroups(false, false);
      d.show(kContourButton, true);
      // Both side groups are hidden for this shape, so there are no side edits to fill.
      return;
  }
  // Four points show side values but no insets, so just the first group is filled for them.
  if (kind != PANEL_FOUR_POINTS) FillSides();
  else
    for (int i = 0; i < 4; ++i) d.set_text(101 + i, main_number(outline_value(s, kSideValues + 8 * i)).c_str());
}

// --- Material and direction lists

void COrdelPanelSetDlg::FillMaterials() {
  plat::TmplDialog& d = *window();
  d.list_reset(kMaterialCombo);
  // Entry 0 is "no material" with id 0. ApplyMaterial relies on that place, as it looks up a
  // material just for indexes above 0.
  d.list_set_data(kMaterialCombo, d.list_add(kMaterialCombo, main_text(kNoneTexts, 5).c_str()), 0);
  DB_REQUEST r{};
  r.command = 3;
  r.number_a = 210;
  r.number_b = 1;
  r.ids[1] = db_oid_of(Desc().material);
  DB_MATERIAL_INFO ignored{};
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  int current = 0;
  if (r.list) {
    const DB_LIST_ANSWER& a = *r.list;
    for (std::int32_t i = 0; i < a.count; ++i) {
      const std::string text(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
      if (text.size() < 8) continue;
      std::int32_t id = 0;
      hex_to_bytes(&id, 4, text.c_str());
      d.list_set_data(kMaterialCombo, d.list_add(kMaterialCombo, text.c_str() + 8), id);
    }
    // Has to be read before the answer is freed, since the reference points into it. Zero or less
    // is taken as no current material.
    current = a.marks[0];
    DbBridgeFreeAnswer(&r.list, DB_MATERIAL);
  }
  // Set before ApplyMaterial, which uses it to tell "no material chosen" from "no list to choose
  // from".
  materials_listed_ = answered;
  d.list_select(kMaterialCombo, answered && current > 0 && current < d.list_count(kMaterialCombo) ? current : 0);
  ApplyMaterial();
}

// Takes the selected material into DescCopy and tells whether its id differs from the one there,
// so the answer compares with the description just after DescCopy was copied from it. A material
// the bridge cannot supply counts as none.
bool COrdelPanelSetDlg::ApplyMaterial() {
  plat::TmplDialog& d = *window();
  Material = DB_MATERIAL_INFO{};
  const int i = d.list_selection(kMaterialCombo);
  std::int32_t id = 0;
  if (i > 0) {
    const OID wanted = db_oid_of(std::int32_t(d.list_data(kMaterialCombo, i)));
    if (DbBridgeGetMaterial(&Material, &wanted, 1)) id = db_oid_number(Material.id);
    else Material = DB_MATERIAL_INFO{};
  }
  d.show(kAngleCombo, id != 0 && Material.value11 == 1);
  // Without a list to choose from the panel keeps its material.
  if (!materials_listed_ && i <= 0) return false;
  const bool changed = id != DescCopy.material;
  DescCopy.material = id;
  return changed;
}

// Shows CurDirection in both lists. Below 0 is mode 0, 0 is mode 1, 90 is mode 2, and other angles
// are mode 3, the one mode in which the angle can be edited.
void COrdelPanelSetDlg::FillDirections() {
  plat::TmplDialog& d = *window();
  double x = CurDirection;
  d.enable(kAngleCombo, false);
  int mode = 3;
  if (x < 0) mode = 0;
  else if (std::fabs(x) < kDirectionTolerance) mode = 1;
  else if (std::fabs(x - 90) < kDirectionTolerance) mode = 2;
  if (mode == 3) {
    x = std::clamp(x, 0.0, 360.0);
    d.enable(kAngleCombo, true);
  }
  d.list_reset(kModeCombo);
  for (int i = 0; i < 4; ++i) d.list_add(kModeCombo, main_text(kModeTexts, i).c_str());
  d.list_select(kModeCombo, mode);
  // "-1", then the multiples of 15 with x among them in order, each value once.
  std::vector<double> values;
  for (int v = 0; v <= 360; v += 15) values.push_back(v);
  int chosen = 0;
  if (x >= 0) {
    // An angle within 0.1 of a listed one uses that entry; another is inserted in order. 37 goes
    // between 30 and 45 at position 3 and is chosen as entry 4, because "-1" stands before the
    // angles.
    auto near = std::find_if(values.begin(), values.end(), [&](double v) { return std::fabs(v - x) < kChange; });
    if (near == values.end()) near = values.insert(std::lower_bound(values.begin(), values.end(), x), x);
    chosen = int(near - values.begin()) + 1;
  }
  d.list_reset(kAngleCombo);
  DirIndexNone = d.list_add(kAngleCombo, "-1");
  for (double v : values) {
    const int index = d.list_add(kAngleCombo, main_number(v).c_str());
    // DirectionMode selects by these indexes, which shift when an angle is inserted, so they are
    // taken anew on each fill.
    if (v == 0) DirIndexZero = index;
    if (v == 90) DirIndexRight = index;
  }
  d.list_select(kAngleCombo, chosen);
  // Set after the selection so that the exact angle shows: 15.05 selects the entry 15, yet the
  // text reads 15.05, and ReadDirection then goes by the text.
  d.set_text(kAngleCombo, main_number(x < 0 ? -1 : x).c_str());
}

// Changes the controls alone; the caller has to run ReadControls for the direction to be taken
// over. Modes other than 3 fix the angle, so its list is disabled.
void COrdelPanelSetDlg::DirectionMode() {
  plat::TmplDialog& d = *window();
  const int mode = d.list_selection(kModeCombo);
  if (mode == 3) {
    d.enable(kAngleCombo, true);
    return;
  }
  const int index = mode == 0 ? DirIndexNone : mode == 1 ? DirIndexZero : DirIndexRight;
  d.list_select(kAngleCombo, index);
  if (index >= 0) d.set_text(kAngleCombo, d.list_text(kAngleCombo, index).c_str());
  d.enable(kAngleCombo, false);
}

// --- Reading the controls

bool COrdelPanelSetDlg::ReadDirection(bool quiet, bool* changed) {
  plat::TmplDialog& d = *window();
  const std::string text = d.text(kAngleCombo);
  const int i = d.list_selection(kAngleCombo);
  double v = 0;
  // Text that still matches the selected entry is a plain number; typed text is evaluated as an
  // expression.
  if (i >= 0 && d.list_text(kAngleCombo, i) == text) {
    v = std::atof(text.c_str());
  } else if (!EvalDouble(kAngleCombo, &v, quiet)) {
    // The reason is shown on edit 111 as well; ReadControls clears that tip at the start of the
    // next read.
    SetTip(111, Tip(kAngleCombo));
    return false;
  }
  // Below 0 there is only "none"; a full turn is no turn.
  v = v < 0 ? -1 : std::min(v, 360.0);
  if (v > 360 - kDirectionTolerance) v = 0;
  CurDirection = v;
  DescCopy.direction = v;
  if (std::fabs(v - Desc().direction) >= kChange) *changed = true;
  return true;
}

// Values go into DescCopy but are compared with the description. The changed flag is set and not
// cleared here, so it gathers the results of the other readers too. A difference of 0.1 or less
// reaches the description just when something else changed as well.
bool COrdelPanelSetDlg::ReadShapeValues(bool quiet, bool* changed) {
  plat::TmplDialog& d = *window();
  PanelDesc& c = DescCopy;
  auto read = [&](int id, double old, double* out) {
    double v = 0;
    if (!EvalDouble(id, &v, quiet)) return false;
    if (main_differs(v, old)) *changed = true;
    *out = v;
    return true;
  };
  auto read_outline = [&](int id, int offset) {
    double v = outline_value(c, offset);
    if (!read(id, outline_value(Desc(), offset), &v)) return false;
    panel_outline_put(&c, offset, v);
    return true;
  };
  // The bent shapes' size goes to the first size when the bend runs along the second.
  auto read_size = [&](int id) {
    // Uses the axis flag in DescCopy, so the side box has to be read before this is called.
    const int offset = c.bent.axis ? kSizeA : kSizeB;
    return read_outline(id, offset);
  };
  auto read_flag = [&](int id, std::int32_t old, std::int32_t* out) {
    *out = d.check(id) ? 1 : 0;
    if (*out != old) *changed = true;
  };
  switch (c.shape) {
    case PANEL_RECT: return read_outline(111, kSizeA) && read_outline(112, kSizeB);
    case PANEL_FOUR_POINTS:
      for (int i = 0; i < 8; ++i)
        if (!read_outline(111 + i, kCorners + 8 * i)) return false;
      return true;
    case PANEL_BENT_ARC: {
      if (!read(111, Desc().bent.chord, &c.bent.chord)) return false;
      double rise = 0;
      if (!EvalDouble(112, &rise, quiet)) return false;
      // The box alone decides the sign: -50 typed with the box clear is stored as 50. The change
      // test comes after this, so ticking the box counts as a change.
      rise = d.check(kBoxNegative) ? -std::fabs(rise) : std::fabs(rise);
      if (main_differs(rise, Desc().bent.rise)) *changed = true;
      c.bent.rise = rise;
      read_flag(kBoxSide, Desc().bent.axis, &c.bent.axis);
      return read_size(113);
    }
    case PANEL_BENT_RUNS:
      if (!read(111, Desc().bent.chord, &c.bent.chord) || !read(112, Desc().bent.rise, &c.bent.rise) ||
          !read(113, Desc().bent.run1, &c.bent.run1) || !read(114, Desc().bent.run2, &c.bent.run2))
        return false;
      read_flag(kBoxNegative, Desc().bent.spare, &c.bent.spare);
      read_flag(kBoxSide, Desc().bent.axis, &c.bent.axis);
      return read_size(115);
    default: return true;
  }
}

// Reads the edits that LayOut shows for the shape: both groups for the rectangle and the bent
// shapes, side values alone for four points, none for a free contour.
bool COrdelPanelSetDlg::ReadSides(bool quiet, bool* changed) {
  auto read = [&](int id, int offset) {
    double v = 0;
    if (!EvalDouble(id, &v, quiet)) return false;
    if (main_differs(v, outline_value(Desc(), offset))) *changed = true;
    panel_outline_put(&DescCopy, offset, v);
    return true;
  };
  const int kind = DescCopy.shape;
  if (kind == PANEL_RECT || kind == PANEL_BENT_ARC || kind == PANEL_BENT_RUNS)
    for (int i = 0; i < 4; ++i)
      if (!read(105 + i, kSideInsets + 8 * i)) return false;
  if (kind == PANEL_RECT || kind == PANEL_FOUR_POINTS || kind == PANEL_BENT_ARC || kind == PANEL_BENT_RUNS)
    for (int i = 0; i < 4; ++i)
      if (!read(101 + i, kSideValues + 8 * i)) return false;
  return true;
}

// Carries the old shape's overall width and height into the new one, within DescCopy alone. The
// caller then has to run LayOut, because the edits still hold the old shape's numbers.
void COrdelPanelSetDlg::ConvertShape(int kind) {
  PanelDesc& c = DescCopy;
  // The extent by the old shape.
  double w = outline_value(c, kSizeA), h = outline_value(c, kSizeB);
  if (c.shape == PANEL_FREE || c.shape == PANEL_FOUR_POINTS) {
    D_POINT lo{}, hi{};
    if (PanelOutlineExtent(&Desc(), &lo, &hi)) w = hi.x - lo.x, h = hi.y - lo.y;
    if (c.shape == PANEL_FOUR_POINTS) {
      // Starts from an inverted box, so the first corner sets all four limits.
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (int i = 0; i < 4; ++i) {
        const double x = outline_value(c, kCorners + 16 * i), y = outline_value(c, kCorners + 16 * i + 8);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
      w = x1 - x0, h = y1 - y0;
    }
  } else if (c.shape == PANEL_BENT_ARC || c.shape == PANEL_BENT_RUNS) {
    // The chord covers the bent extent and the straight size the other: with the axis flag off,
    // chord 600 and second size 400 give 600 by 400.
    if (c.bent.axis) w = outline_value(c, kSizeA), h = c.bent.chord;
    else w = c.bent.chord, h = outline_value(c, kSizeB);
  }
  // Cleared first, so a flat shape carries no bend; the two bent kinds set their own code below.
  c.bent.shape = 0;
  switch (kind) {
    case PANEL_RECT:
    case PANEL_BENT_ARC:
    case PANEL_BENT_RUNS:
      panel_outline_put(&c, kSizeA, w);
      panel_outline_put(&c, kSizeB, h);
      if (kind == PANEL_BENT_ARC) c.bent.shape = 4, c.bent.chord = c.bent.axis ? h : w, c.bent.rise = 50;
      if (kind == PANEL_BENT_RUNS) {
        c.bent.shape = 5, c.bent.chord = c.bent.axis ? h : w, c.bent.rise = w;
        c.bent.run1 = 90, c.bent.run2 = 200, c.bent.spare = 0;
      }
      break;
    case PANEL_FOUR_POINTS: {
      // Corners as x, y pairs around the rectangle from the origin. The insets are zeroed because
      // this shape has no edits in which they could be seen or changed.
      const double corners[8] = {0, 0, w, 0, w, h, 0, h};
      for (int i = 0; i < 8; ++i) panel_outline_put(&c, kCorners + 8 * i, corners[i]);
      for (int i = 0; i < 4; ++i) panel_outline_put(&c, kSideInsets + 8 * i, 0);
      break;
    }
    default: break;
  }
  // Set last, as the extent above is worked out by the old shape.
  c.shape = kind;
}

// Returns 0 when a value does not evaluate, with the description untouched, and 1 otherwise, even
// if nothing changed. DescCopy is taken afresh each time, so nothing from a failed read lingers.
int COrdelPanelSetDlg::ReadControls(bool quiet) {
  plat::TmplDialog& d = *window();
  copy_main_fields(DescCopy, Desc());
  bool changed = false;
  SetTip(111, "");
  if (ApplyMaterial()) changed = true;
  ShapeIndex = d.list_selection(kShapeCombo);
  const int kind = SelectedKind();
  if (kind != 0 && kind != Desc().shape) {
    changed = true;
    ConvertShape(kind);
    // Puts the converted numbers into the edits before the readers below run; otherwise they would
    // read the old shape's values into the new one.
    LayOut();
  }
  if (!ReadDirection(quiet, &changed) || !ReadShapeValues(quiet, &changed) || !ReadSides(quiet, &changed)) return 0;
  if (!changed) return 1;
  // Noted before the description is overwritten. If the rebuild gives such a rectangle a height,
  // the edit is refreshed, or the next read would put the old small value back.
  const bool rect_without_height = Desc().shape == PANEL_RECT && outline_value(Desc(), kSizeB) < kChange;
  copy_main_fields(Desc(), DescCopy);
  AfterChange();
  if (Sheet->AutoApply && rect_without_height && Desc().shape == PANEL_RECT)
    d.set_text(112, main_number(outline_value(Desc(), kSizeB)).c_str());
  return 1;
}

// --- Page events

bool COrdelPanelSetDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  Active = 1;
  return true;
}

// The result is ignored: the page can be left with a value that does not evaluate, and nothing is
// stored then.
bool COrdelPanelSetDlg::OnKillActive() {
  ReadControls(true);
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetDlg::OnApply() {
  const int kept = Sheet->CurPage;
  // The page number reads -1 while the controls are read and is put back before a possible page
  // switch below.
  Sheet->CurPage = -1;
  const int ok = ReadControls(false);
  Sheet->CurPage = kept;
  if (ok) return true;
  // Brings this page to the front, so that the control that failed can be seen.
  if (sheet() && sheet()->GetActiveIndex() != PageIndex) sheet()->SetActivePage(PageIndex);
  return false;
}

void COrdelPanelSetDlg::OnSheetMoved(int, int) {}

void COrdelPanelSetDlg::ShapeChanged() {
  // Taken before ReadControls, which overwrites the description's shape with the new one.
  const int old_kind = Desc().shape;
  if (!ReadControls(false)) return;
  const int new_kind = SelectedKind();
  // Changing between a free contour and another shape closes the sheet with Reopen set; changes
  // among the other shapes stay within the page.
  if ((old_kind == PANEL_FREE) != (new_kind == PANEL_FREE)) {
    Sheet->Reopen = 1;
    if (COrdelPanelDlg* panel = Panel()) panel->EndWithOK();
  }
}

void COrdelPanelSetDlg::ContourEdit() {
  // Tests the entry's index, so the shape whose contour can be edited has to stay first in the
  // list. Pending changes are stored before the dialog ends.
  if (window()->list_selection(kShapeCombo) != 0 || !ReadControls(false)) return;
  Sheet->EditContour = 1;
  Sheet->ChosenElement = Desc().outline_item;
  if (COrdelPanelDlg* panel = Panel()) panel->EndWithOK();
}

// The box has already changed when this runs. Swapping chord and size keeps the panel's extent:
// chord 600 with size 400 becomes chord 400 with size 600 along the other axis.
void COrdelPanelSetDlg::SideSwap() {
  plat::TmplDialog& d = *window();
  const int kind = SelectedKind();
  if (kind == PANEL_BENT_ARC || kind == PANEL_BENT_RUNS) {
    const int size_edit = kind == PANEL_BENT_ARC ? 113 : 115;
    double first = 0, size = 0;
    // Both values are evaluated before either edit is written; if one fails the box is set back,
    // so box and edits still agree.
    const bool got_first = EvalDouble(111, &first, false);
    if (!got_first || !EvalDouble(size_edit, &size, false)) {
      d.set_check(kBoxSide, d.check(kBoxSide) ? 0 : 1);
      return;
    }
    d.set_text(111, main_number(size).c_str());
    d.set_text(size_edit, main_number(first).c_str());
  }
  d.invalidate();
  ReadControls(false);
}

// Entries 0..2 have one picture each. Entry 3 has pictures 3 and 4 and later entries 5 and 6, the
// second of each pair for a ticked side box. With no selection it is picture 0.
std::string COrdelPanelSetDlg::PictureName() const {
  int p = std::max(ShapeIndex, 0);
  const bool side = window()->check(kBoxSide) != 0;
  if (p == 3 && side) p = 4;
  else if (p >= 4) p = side ? 6 : 5;
  return main_text(kShapePictureTexts, p);
}

void COrdelPanelSetDlg::DrawPicture(plat::Surface2D* surface) {
  FurnSheetDrawPicture(*window(), surface, kPicture, Sheet->PictureLib, "OrdelPanel|" + PictureName());
}

void COrdelPanelSetDlg::DrawSwatch(plat::Surface2D* surface) {
  furn_draw_swatch(*window(), kSwatch, surface, Material.second_id, CurDirection, furn_material_view(MaterialView));
}

void COrdelPanelSetDlg::ReadTypeText() {
  TypeText.clear();
  // Both the slot and the object in it may be null; the type text then stays empty.
  ENT_HEADER* object = Sheet->ObjectSlot ? *Sheet->ObjectSlot : nullptr;
  char code[7] = {};
  if (!object || !ReadFurnTypeAttr(object, code)) return;
  static const struct {
    const char* code;
    int field;
  } kTypes[] = {{"010100", 2}, {"010200", 15}, {"010300", 6}, {"010400", 12}};
  for (const auto& t : kTypes)
    if (strcasecmp(code, t.code) == 0) {
      TypeText = main_text(kTypeTexts, t.field);
      return;
    }
  // A code without a text of its own is shown as it is.
  TypeText = code;
}

// Values picked from a list or a box are read with messages, while edits that lose the focus are
// read quietly, so moving through the page brings up no boxes.
std::intptr_t COrdelPanelSetDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) {
      DrawSwatch(surface);
      DrawPicture(surface);
    }
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == kShapeCombo && code == plat::CBN_SELCHANGE) {
    ShapeChanged();
  } else if ((id == kMaterialCombo || id == kAngleCombo) && code == plat::CBN_SELCHANGE) {
    if (id == kAngleCombo) {
      const int i = window()->list_selection(kAngleCombo);
      // The edit field may still hold the old text when the selection changes; ReadDirection goes
      // by that text, so the new entry is written there first.
      if (i >= 0) window()->set_text(kAngleCombo, window()->list_text(kAngleCombo, i).c_str());
    }
    if (ReadControls(false)) window()->invalidate();
  } else if (id == kAngleCombo && code == plat::CBN_KILLFOCUS) {
    if (ReadControls(true)) window()->invalidate();
  } else if (id == kModeCombo && (code == plat::CBN_SELCHANGE || code == plat::CBN_KILLFOCUS)) {
    DirectionMode();
    ReadControls(code != plat::CBN_SELCHANGE);
    window()->invalidate();
  } else if (code == plat::EN_KILLFOCUS && ((id >= 101 && id <= 108) || (id >= 111 && id <= 118))) {
    // Edits that lose the focus while the page is not active are ignored; OnKillActive has read
    // them already.
    if (Active) ReadControls(true);
  } else if (id == kBoxNegative && code == plat::BN_CLICKED) {
    ReadControls(false);
  } else if (id == kBoxSide && code == plat::BN_CLICKED) {
    SideSwap();
  } else if (id == kContourButton && code == plat::BN_CLICKED) {
    ContourEdit();
  } else {
    return 0;
  }
  return 1;
}
