/*
 * Runs the page on which the panel's incuts are listed, edited, added and deleted. Data moves in a
 * loop: LoadSelection copies the selected operation of the working record into Record and Shown
 * and the Layout methods put those into the controls, while ReadIncut evaluates the controls into
 * copies, compares them with Record and Shown and has BuildElement store a difference.
 * CurrentElement names the operation being edited, and 0 means that the next build adds one.
 * Angles are degrees in Record and radians in the operation, converted in LoadRecord and
 * BuildElement. OnMessage sends each command to its handler, and the handlers finish by redrawing
 * the preview.
 */
#include "furniture/dialogs/panel_incuts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_machining_detail.h"
#include "furniture/model/collection_entry.h"
#include "furniture/panels/panel_desc.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace panel_incuts_detail {

// Numbers of the text resources the page reads field by field through inc_field.
constexpr int kIncNames = 29495, kIncModes = 29387, kIncPlaceCaptions = 29390, kIncFaces = 29391;
constexpr int kIncPictures = 29394, kIncPlaces = 29395, kIncIncutNames = 29369, kIncNotBuilt = 37900;
constexpr int kIncNewName = 7, kIncNoPlace = 4, kIncNewEntry = 10;
// Field of kIncNames for a list entry, indexed by mode 0, 1 or 2. Each text is a format that
// receives the element number.
constexpr int kIncEntryField[3] = {17, 9, 16};
constexpr int kIncContourTip = 8, kIncSheetText = 29685;
// Command the page posts to itself from FromCollection; OnMessage answers it with TakeApplied.
constexpr int kIncWaitingCollection = 2008;
// What the page enables when it loads an incut.
constexpr int kIncEditing[] = {233, 106, 107, 108, 246, 431, 234, 105, 231, 247, 118, 119, 120, 121, 203};
// A depth whose size is below this counts as no depth, both in the controls and in the preview.
constexpr double kIncDepthTolerance = 0.1;

std::string inc_field(int id, int n) {
  // A missing text becomes an empty string, since a std::string cannot be made from a null
  // pointer.
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}
// Up to ten significant digits without trailing zeros: 150.0 gives "150" and 12.5 gives "12.5".
std::string inc_number(double v) { return plat::c_format("%.10g", v); }
double inc_degrees(double radians) { return radians * 180 / std::numbers::pi; }
double inc_radians(double degrees) { return degrees * std::numbers::pi / 180; }
std::string inc_name(const std::string& s) { return s.substr(0, 99); }
// The numbers each collection shape's generator needs at least. The shape
// texts may list fewer (a through incut names length and width only); the
// numbers past those listed are stored as zeros, never a value the page
// does not show.
int inc_stored_count(std::int32_t shape, int listed) {
  // Shape 501 with two listed numbers gives 4, while shape 500 with three listed keeps 3. For a
  // shape code not named here the listed count stands.
  const int needed = shape == 500 ? 2 : shape == 501 ? 4 : shape == 502 ? 1 : shape == 503 ? 3 : 0;
  return std::max(listed, needed);
}

}  // namespace panel_incuts_detail

using namespace panel_incuts_detail;
using namespace panel_machining_detail;

// The test for what counts as an incut throughout the page. INCUT_NOT_LOADED (10) and the 0 that
// PlaceCode returns for a missing entry both fail it.
bool IncutPlaceCode(std::int32_t mode) { return mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 9; }

// Copies the angle as it is, in radians; a caller that shows the record must convert it, as
// LoadRecord does.
IncutElementRecord IncutRecordOf(const PNL_PLACE& place) {
  IncutElementRecord r;
  r.Place = place.mode;
  r.X = place.a[0], r.Y = place.a[1], r.Height = place.a[2], r.IncutDepth = place.a[3], r.IncutAngle = place.a[4];
  r.Normal = place.normal, r.Direction = place.direction;
  r.ElemFlags = place.flags;
  return r;
}

// The reverse of IncutRecordOf. The angle must already be back in radians, and placement fields
// not assigned here stay zero.
PNL_PLACE IncutPlaceOf(const IncutElementRecord& r) {
  PNL_PLACE p{};
  p.mode = r.Place;
  p.a[0] = r.X, p.a[1] = r.Y, p.a[2] = r.Height, p.a[3] = r.IncutDepth, p.a[4] = r.IncutAngle;
  p.normal = r.Normal, p.direction = r.Direction;
  p.flags = r.ElemFlags;
  return p;
}

// The cut bit is tested first, so flags carrying both bits read as mode 1. Other bits are ignored:
// 0x31 is mode 1 with finish map code 3.
int IncutModeOf(std::int32_t flags) { return (flags & PNL_CUT) ? 1 : (flags & PNL_ADD) ? 2 : 0; }
std::int32_t IncutModeFlags(int mode) { return mode == 1 ? PNL_CUT : mode == 2 ? PNL_ADD : 0; }

std::unique_ptr<COrdelPanelPage> MakePanelIncutPage() { return std::make_unique<COrdelPanelSetIncutDlg>(); }

namespace {

// An incut operation of the working record: its operation, or null.
PNL_OP* incut_op(PanelDesc& d, std::int32_t element) {
  PNL_OP* op = nullptr;
  // Entries not stored yet carry element 0, so that is turned away before the lookup. An operation
  // that exists but is not placed as an incut also gives null.
  if (element <= 0 || !pnl_op_find_by_item(&d.section, element, &op, nullptr, nullptr) || !op) return nullptr;
  return IncutPlaceCode(op->place.mode) ? op : nullptr;
}

}  // namespace

// The combo boxes are filled before FillList, because FillList ends in LoadSelection, which
// selects entries in them.
bool COrdelPanelSetIncutDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  SetTip(204, inc_field(kIncSheetText, kIncContourTip));
  CustomNamed = 0;
  std::fill(std::begin(Shown.Params), std::end(Shown.Params), 0.0);
  PlaceIndex = 0;
  ModeIndex = IncutModeOf(Record.ElemFlags);
  TypeIndex = IncutShapeIndex(Shown.Shape, INCUT_CONTOUR_SHAPE);
  IncutName = inc_name(inc_field(kIncIncutNames, kIncNewName));
  ShowName();
  mach_fill_maps(d, 231);
  d.list_reset(234);
  // Entry 0 stands for a negative depth and entry 1 for a positive one; ReadIncut and LayoutMode
  // rely on this order.
  for (int k = 0; k < 2; ++k) d.list_add(234, inc_field(kIncFaces, k).c_str());
  d.list_select(234, 0);
  d.list_reset(246);
  // The position in this list is the mode itself, so selections of 246 are used directly as 0, 1
  // or 2.
  for (int k = 0; k < 3; ++k) d.list_add(246, inc_field(kIncModes, k).c_str());
  d.list_select(246, ModeIndex);
  d.list_reset(247);
  for (int k = 0; k < INCUT_SHAPES; ++k) d.list_add(247, IncutShapeCaption(k).c_str());
  d.list_select(247, TypeIndex);
  FillPlaces();
  FillList();
  return true;
}

std::string COrdelPanelSetIncutDlg::EntryText(std::int32_t element, int mode) const {
  return plat::c_format(inc_field(kIncNames, kIncEntryField[std::clamp(mode, 0, 2)]).c_str(), int(element));
}

// Rebuilds the list from the working record, keeping each operation's item number as the entry's
// data. The entry named by ChosenPtr is selected, otherwise the first, or none when the list is
// empty, and its values are then loaded.
void COrdelPanelSetIncutDlg::FillList() {
  plat::TmplDialog& d = *window();
  d.list_reset(601);
  int chosen = -1;
  for (std::int32_t i = 0; i < Desc().section.ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(&Desc().section, i);
    if (!op || !IncutPlaceCode(op->place.mode)) continue;
    const int at = d.list_add(601, EntryText(op->item, IncutModeOf(op->place.flags)).c_str());
    d.list_set_data(601, at, op->item);
    if (ChosenPtr && *ChosenPtr == op->item) chosen = at;
  }
  d.list_select(601, chosen >= 0 ? chosen : (d.list_count(601) > 0 ? 0 : -1));
  LoadSelection(true);
}

void COrdelPanelSetIncutDlg::FillPlaces() {
  plat::TmplDialog& d = *window();
  d.list_reset(233);
  // A free contour has no sides to place on: the point and the unset pairs alone.
  const int first = Desc().outline_kind == PANEL_FREE ? 4 : 0;
  // Texts and codes alternate in the resource: for k = 4 the caption is field 8 and the place code
  // field 9.
  for (int k = first; k < 6; ++k)
    d.list_set_data(233, d.list_add(233, inc_field(kIncPlaces, 2 * k).c_str()),
                    txt_res_field_int(kIncPlaces, 2 * k + 1));
  const int at = mach_index_of_data(d, 233, Record.Place);
  d.list_select(233, at);
  // When no entry matches the record's place, PlaceIndex falls back to 0 instead of going
  // negative.
  PlaceIndex = std::max(at, 0);
}

// Reads the entry at PlaceIndex, not the live selection, so a handler must update PlaceIndex
// before asking. An index past the end gives 0, which ReadIncut reports as a missing place.
int COrdelPanelSetIncutDlg::PlaceCode() {
  plat::TmplDialog& d = *window();
  return PlaceIndex < d.list_count(233) ? int(d.list_data(233, PlaceIndex)) : 0;
}

// Reads one stored operation into Record and Shown and selects its place, mode and shape. It
// returns 0 before changing anything when the element is no incut or its parameters cannot be had.
int COrdelPanelSetIncutDlg::LoadRecord(std::int32_t element) {
  plat::TmplDialog& d = *window();
  PNL_OP* op = incut_op(Desc(), element);
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  if (!op || !draft_item_params(&Desc().section, element, &kind, &length, &params)) return 0;
  Record = IncutRecordOf(op->place);
  Record.IncutAngle = inc_degrees(Record.IncutAngle);
  Shown.Kind = Record.ElemFlags & (PNL_CUT | PNL_ADD);
  Shown.Shape = kind;
  if (kind != INCUT_CONTOUR_SHAPE) {
    std::fill(std::begin(Shown.Params), std::end(Shown.Params), 0.0);
    // The length is in bytes and each number is an 8-byte double, so 24 bytes give 3 numbers. The
    // clamp limits the copy to 12 numbers whatever length is stored.
    Shown.ParamCount = std::clamp(length / 8, 0, 12);
    if (params) std::memcpy(Shown.Params, params, std::size_t(Shown.ParamCount) * 8);
  }
  ModeIndex = IncutModeOf(Record.ElemFlags);
  TypeIndex = IncutShapeIndex(kind, INCUT_CONTOUR_SHAPE);
  const int place = mach_index_of_data(d, 233, Record.Place);
  d.list_select(233, place);
  PlaceIndex = std::max(place, 0);
  d.list_select(246, ModeIndex);
  d.list_select(247, TypeIndex);
  // From here the count is what the shape lists. Zeros stored only to satisfy the generator remain
  // in Params but are not shown.
  Shown.ParamCount = IncutShapeParamCount(TypeIndex);
  IncutName = inc_name(inc_field(kIncIncutNames, kIncNewName));
  return 1;
}

// Brings the page in line with the selection of list 601. With nothing selected, CurrentElement
// becomes 0 and the controls show what Record and Shown hold, which are the values the next added
// incut starts from.
void COrdelPanelSetIncutDlg::LoadSelection(bool read) {
  plat::TmplDialog& d = *window();
  for (int id : kIncEditing) d.enable(id, true);
  const int sel = d.list_selection(601);
  if (sel < 0) {
    ClearPreview();
    CurrentElement = 0;
    // Only a record that was never loaded gets these starting values: a cut at a point, 300, 150
    // and 25. Later the last values used are kept.
    if (Record.Place == INCUT_NOT_LOADED) {
      Record = IncutElementRecord{};
      Record.Place = 9;
      Record.ElemFlags = PNL_CUT;
      Shown = INCUT_RECORD{};
      Shown.Kind = PNL_CUT;
      Shown.Shape = IncutShapeCode(1);
      Shown.Params[0] = 300, Shown.Params[1] = 150, Shown.Params[2] = 25;
      d.list_select(233, mach_index_of_data(d, 233, 9));
      PlaceIndex = std::max(d.list_selection(233), 0);
      d.list_select(234, 0);
      ModeIndex = 1;
      d.list_select(246, ModeIndex);
      TypeIndex = IncutShapeIndex(Shown.Shape, INCUT_CONTOUR_SHAPE);
      d.list_select(247, TypeIndex);
      Shown.ParamCount = IncutShapeParamCount(TypeIndex);
      IncutName = inc_name(inc_field(kIncIncutNames, kIncNewName));
    }
  } else if (read) {
    CurrentElement = std::int32_t(d.list_data(601, sel));
    // An entry that cannot be loaded is deselected and the method runs again. The second run takes
    // the branch for no selection, so it goes no deeper.
    if (!LoadRecord(CurrentElement)) {
      d.list_select(601, -1);
      LoadSelection(read);
      return;
    }
  }
  d.show(204, sel >= 0 && TypeIndex == 0);
  ShowName();
  LayoutMode();
  LayoutPlace();
  LayoutParams(Shown.Params);
  // Must follow LayoutMode, because RememberDepth looks at box 431, which LayoutMode has just set
  // for this incut.
  RememberDepth();
  const int map = IncutMapOf(Record.ElemFlags);
  // A map code of 0 is shown as the entry for code 1.
  d.list_select(231, mach_index_of_data(d, 231, map ? map : 1));
  DrawPreview();
}

// Shows the controls that the selected mode needs and splits the signed depth into a face and a
// size. In mode 1 a depth of -12.5 selects face entry 0 and shows "12.5"; a depth of 0 ticks box
// 431 and hides face and depth.
void COrdelPanelSetIncutDlg::LayoutMode() {
  plat::TmplDialog& d = *window();
  const auto shown = [&](int id, bool on) {
    d.show(id, on);
    d.enable(id, on);
  };
  double depth = Record.IncutDepth;
  const int mode = std::clamp(d.list_selection(246), 0, 2);
  if (mode == 2) {
    for (int id : {431, 234, 479, 105}) shown(id, false);
  } else if (mode == 1) {
    shown(431, true);
    const bool none = std::fabs(depth) < kIncDepthTolerance;
    if (none) depth = 0;
    d.set_check(431, none ? 1 : 0);
    for (int id : {234, 479, 105}) shown(id, !none);
    if (!none) d.list_select(234, depth > kIncDepthTolerance ? 1 : 0);
    depth = std::fabs(depth);
  } else {
    shown(431, false);
    shown(234, true), shown(479, true);
    // Full thickness has no depth edit, only a face. A depth of 0 falls to entry 1.
    d.list_select(234, depth > -kIncDepthTolerance ? 1 : 0);
    shown(105, false);
  }
  shown(475, d.visible(105));
  shown(480, mode != 0), shown(231, mode != 0);
  ++filling_;
  d.set_text(105, inc_number(depth).c_str());
  --filling_;
}

void COrdelPanelSetIncutDlg::LayoutPlace() {
  plat::TmplDialog& d = *window();
  const bool point = PlaceCode() == 9;
  // Caption fields for 106, 107 and 108: a point uses 3, 4 and 2, a side uses 0, 1 and 2, so the
  // angle caption is shared.
  const int fields[3] = {point ? 3 : 0, point ? 4 : 1, 2};
  for (int i = 0; i < 3; ++i)
    d.set_text(476 + i, plat::c_format("%s:", inc_field(kIncPlaceCaptions, fields[i]).c_str()).c_str());
  ++filling_;
  d.set_text(106, inc_number(Record.X).c_str());
  d.set_text(107, inc_number(Record.Y).c_str());
  d.set_text(108, inc_number(Record.IncutAngle).c_str());
  --filling_;
}

// Takes the values as an argument so that TakeApplied can show numbers from Applied before
// ReadIncut has accepted them into Shown.
void COrdelPanelSetIncutDlg::LayoutParams(const double* values) {
  plat::TmplDialog& d = *window();
  const int n = IncutShapeParamCount(TypeIndex);
  // Setting the text of 118 to 120 can raise EN_CHANGE. While filling_ is above zero OnMessage
  // does not take that for typing, which would otherwise replace the incut's name through
  // MarkCustom.
  ++filling_;
  for (int i = 0; i < 4; ++i) {
    d.show(118 + i, i < n), d.show(488 + i, i < n);
    if (i >= n) continue;
    d.set_text(488 + i, plat::c_format("%s:", IncutShapeParamCaption(TypeIndex, i).c_str()).c_str());
    d.set_text(118 + i, inc_number(values[i]).c_str());
  }
  --filling_;
}

// Keeps the last real depth of a cut so that NoDepthClicked can bring it back: -12.5 is remembered
// as 12.5 on face 0. Other modes, a ticked box 431 and depths under the tolerance leave the
// remembered pair alone.
void COrdelPanelSetIncutDlg::RememberDepth() {
  if (!(Record.ElemFlags & PNL_CUT) || window()->check(431) || std::fabs(Record.IncutDepth) < kIncDepthTolerance)
    return;
  LastDepth = std::fabs(Record.IncutDepth);
  LastFace = Record.IncutDepth > kIncDepthTolerance ? 1 : 0;
}

void COrdelPanelSetIncutDlg::ShowName() { window()->set_text(485, IncutName.c_str()); }

// Drops a collection title for the general name once the incut no longer matches it. Further calls
// do nothing until CustomNamed is cleared again.
void COrdelPanelSetIncutDlg::MarkCustom() {
  if (CustomNamed) return;
  CustomNamed = 1;
  IncutName = inc_name(inc_field(kIncIncutNames, kIncNewName));
  ShowName();
}

// Stores the values as an operation and returns its element number; a result of 0 or less means
// nothing was built. A nonzero CurrentElement is replaced, otherwise an operation is added. Shapes
// with numbers are generated from them, while a contour needs an existing outline.
int COrdelPanelSetIncutDlg::BuildElement(const IncutElementRecord& r, const INCUT_RECORD& s, int n) {
  PNL_WORK* w = &Desc().section;
  IncutElementRecord stored = r;
  stored.IncutAngle = inc_radians(r.IncutAngle);
  const PNL_PLACE place = IncutPlaceOf(stored);
  if (s.Shape != INCUT_CONTOUR_SHAPE) {
    constexpr int kNumbers = int(sizeof s.Params / sizeof s.Params[0]);
    double numbers[kNumbers] = {};
    std::copy_n(s.Params, std::clamp(n, 0, kNumbers), numbers);
    // The count may be larger than n, and the zeroed array supplies the rest: shape 501 with two
    // listed numbers is stored as 32 bytes, the last two numbers being 0.
    const std::int32_t bytes = inc_stored_count(s.Shape, n) * 8;
    return CurrentElement ? pnl_op_replace_from_params(w, CurrentElement, s.Shape, bytes, numbers, &place)
                          : pnl_op_add_from_params(w, s.Shape, bytes, numbers, &place);
  }
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  if (CurrentElement && draft_item_params(w, CurrentElement, &kind, &length, &params) &&
      kind == INCUT_CONTOUR_SHAPE) {
    // The contour stays as it is: only the placement changes.
    PNL_OP* op = incut_op(Desc(), CurrentElement);
    if (!op) return 0;
    op->place = place;
    // The class is derived from the placement, so it has to be computed again whenever the
    // placement is written directly.
    op->cls = pnl_place_class(&place);
    return CurrentElement;
  }
  // A new contour takes its outline from another incut: the current one when its shape is being
  // changed to a contour, or the one selected before AddIncut. With neither, there is nothing to
  // copy and the build fails.
  const std::int32_t source = CurrentElement ? CurrentElement : Previous;
  CONTOUR c{};
  if (source < 1 || !pnl_op_outline_sides(w, &c, source)) return 0;
  const std::int32_t item = CurrentElement
                                ? pnl_op_replace(w, CurrentElement, &place, PNL_FROM_PARAMS, INCUT_CONTOUR_SHAPE, 0,
                                                 &c, 0, nullptr)
                                : pnl_op_add(w, &place, PNL_FROM_PARAMS, INCUT_CONTOUR_SHAPE, 0, &c, 0, nullptr);
  // Released whether or not the operation was made.
  cnt_free_points(&c);
  return item;
}

int COrdelPanelSetIncutDlg::ReadIncut(bool quiet) {
  plat::TmplDialog& d = *window();
  ErrorFlag = 0;
  // All reading goes into these copies, so a control that fails to evaluate leaves Record and
  // Shown at the last accepted values.
  IncutElementRecord r = Record;
  INCUT_RECORD s = Shown;
  // A new entry counts as changed from the start; otherwise one with the same values as the incut
  // before it would never be built.
  bool changed = CurrentElement == 0;
  std::string error;
  int failing = 0;
  // Notes the first control that fails, along with its tip as the message. The checks on failing
  // below then skip the remaining steps.
  const auto eval = [&](int id, double* v) {
    if (EvalDouble(id, v, true)) return true;
    error = Tip(id);
    if (error.empty()) error = "?";
    failing = id;
    return false;
  };
  const int mode = std::clamp(d.list_selection(246), 0, 2);
  // Only the two mode bits are exchanged: 0x31 switched to mode 2 becomes 0x38, with the finish
  // map kept.
  const std::int32_t flags = (r.ElemFlags & ~(PNL_CUT | PNL_ADD)) | IncutModeFlags(mode);
  if (flags != r.ElemFlags) changed = true;
  r.ElemFlags = flags;
  s.Kind = flags & (PNL_CUT | PNL_ADD);
  TypeIndex = std::clamp(d.list_selection(247), 0, INCUT_SHAPES - 1);
  const std::int32_t code = IncutShapeCode(TypeIndex);
  if (code != s.Shape) changed = true;
  s.Shape = code;
  const int n = IncutShapeParamCount(TypeIndex);
  s.ParamCount = n;
  for (int i = 0; i < n && !failing; ++i) {
    double v = 0;
    if (!eval(118 + i, &v)) break;
    if (std::fabs(v - s.Params[i]) > geo_tolerance) changed = true;
    s.Params[i] = v;
  }
  double depth = 0;
  if (!failing) {
    const bool back = d.list_selection(234) == 0;
    // Full thickness takes the depth from the panel. A given depth is read from 105 and its typed
    // sign dropped, since the face decides the sign: 12.5 on face entry 0 is stored as -12.5. Mode
    // 2 and a ticked box 431 leave 0.
    if (mode == 0) {
      depth = Desc().thickness;
    } else if (!d.check(431) && mode == 1) {
      if (eval(105, &depth)) depth = std::fabs(depth);
    }
    if (back) depth = -depth;
    if (std::fabs(depth - r.IncutDepth) > geo_tolerance) changed = true;
    r.IncutDepth = depth;
  }
  if (!failing) {
    const int place = PlaceCode();
    if (!IncutPlaceCode(place)) {
      error = inc_field(kIncNames, kIncNoPlace);
      failing = 233;
    } else {
      double x = 0, y = 0, angle = 0;
      if (eval(106, &x) && eval(107, &y) && eval(108, &angle)) {
        std::int32_t mapped = r.ElemFlags;
        const int map = d.list_selection(231);
        // The finish map code replaces bits 4 to 11: code 3 turns 0x11 into 0x31. Without a
        // selection the old code stays.
        if (map >= 0) mapped = (mapped & ~0xFF0) | ((std::int32_t(d.list_data(231, map)) & 0xFF) << 4);
        if (std::fabs(x - r.X) > geo_tolerance || std::fabs(y - r.Y) > geo_tolerance ||
            std::fabs(angle - r.IncutAngle) > geo_tolerance || mapped != r.ElemFlags || place != r.Place)
          changed = true;
        r.X = x, r.Y = y, r.IncutAngle = angle, r.ElemFlags = mapped, r.Place = place;
      }
    }
  }
  if (failing) {
    // A quiet call suppresses only the message box; the failure is still flagged and returned.
    if (!quiet) mach_error_box(d, failing, error);
    ErrorFlag = 1;
    return 0;
  }
  // Leaving an edit without altering it ends here, so the operation is not rebuilt each time focus
  // moves.
  if (!changed) return 1;
  const int sel = d.list_selection(601);
  // The entry is found by CurrentElement, not by the selection, which ListChanged may already find
  // on another incut. With no entry to store into, the values are just kept for the next AddIncut.
  const int entry = sel < 0 ? -1 : mach_index_of_data(d, 601, CurrentElement);
  if (entry < 0) {
    Record = r, Shown = s;
    return 1;
  }
  const std::int32_t element = BuildElement(r, s, n);
  if (element <= 0) {
    if (!quiet) mach_error_box(d, 0, inc_field(kIncNotBuilt, 0));
    ErrorFlag = 1;
    return 0;
  }
  // The build may return a different element number, so the entry is put back at the same position
  // with new text and data. The selection is then restored, and CurrentElement follows the new
  // number.
  d.list_delete(601, entry);
  d.list_insert(601, entry, EntryText(element, mode).c_str());
  d.list_set_data(601, entry, element);
  d.list_select(601, sel);
  CurrentElement = element;
  Record = r, Shown = s;
  RememberDepth();
  AfterChange();
  if (Sheet->AutoApply) DrawPreview();
  return 1;
}

void COrdelPanelSetIncutDlg::Refresh() {
  plat::TmplDialog& d = *window();
  // Runs from the end so that deletions do not shift entries still to be checked. Entries with
  // data 0 go too, since incut_op rejects element 0.
  for (int i = d.list_count(601) - 1; i >= 0; --i)
    if (!incut_op(Desc(), std::int32_t(d.list_data(601, i)))) d.list_delete(601, i);
  // The places offered depend on the outline kind, so they are refilled before LoadSelection looks
  // for the incut's place among them.
  FillPlaces();
  LoadSelection(true);
}

bool COrdelPanelSetIncutDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  Refresh();
  DrawPreview();
  // Set last, so that focus and combo notifications arriving while the page is being filled do not
  // start a ReadIncut.
  Active = 1;
  return true;
}

bool COrdelPanelSetIncutDlg::OnKillActive() {
  // Pending edits are stored on leaving. The result is not used, so a control that cannot be read
  // does not hold the user on the page.
  if (window()->list_selection(601) >= 0) ReadIncut(true);
  ClearPreview();
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetIncutDlg::OnApply() {
  ClearPreview();
  const bool ok = ApplyChecked([this] {
    Refresh();
    return ReadIncut(false) != 0;
  });
  // The preview was cleared before applying and returns only when the apply did not go through.
  if (!ok) DrawPreview();
  return ok;
}

void COrdelPanelSetIncutDlg::OnCancel() { ClearPreview(); }

// Adds an entry that starts from the values now in the controls. A selected incut must first be
// read successfully, or its edits would be lost when CurrentElement moves on.
void COrdelPanelSetIncutDlg::AddIncut() {
  plat::TmplDialog& d = *window();
  if (d.list_selection(601) < 0 || ReadIncut(false)) {
    const int at = d.list_add(601, plat::c_format(inc_field(kIncNames, kIncNewEntry).c_str(), 0).c_str());
    d.list_set_data(601, at, 0);
    d.list_select(601, at);
    // Previous is saved before CurrentElement is cleared, because BuildElement takes a new
    // contour's outline from it.
    Previous = CurrentElement;
    CurrentElement = 0;
    // Said aloud: an incut that cannot be made would otherwise leave an entry that stores nothing.
    ReadIncut(false);
    d.show(204, TypeIndex == 0);
  }
  DrawPreview();
}

void COrdelPanelSetIncutDlg::DeleteIncut() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(601);
  if (sel < 0) return;
  const auto element = std::int32_t(d.list_data(601, sel));
  // An entry with data 0 has no operation to remove. When a removal is refused, the list is left
  // as it was.
  if (element && !pnl_op_remove_item(&Desc().section, element)) return;
  // The butt and fixing items on the element go with it.
  std::vector<PanelButt>& butts = Desc().butts;
  // Counting down means an erase moves only items already visited, and the unsigned index also
  // copes with an empty vector.
  for (std::size_t i = butts.size(); i-- > 0;)
    if (butts[i].element == element) butts.erase(butts.begin() + std::ptrdiff_t(i));
  std::vector<PanelFixing>& fixings = Desc().fixings;
  for (std::size_t i = fixings.size(); i-- > 0;)
    if (fixings[i].element == element) fixings.erase(fixings.begin() + std::ptrdiff_t(i));
  d.list_delete(601, sel);
  // The next entry moves into the freed position. Deleting the last of three selects index 1, and
  // deleting the only one gives -1, which LoadSelection treats as no selection.
  d.list_select(601, std::min(sel, d.list_count(601) - 1));
  LoadSelection(true);
  if (element) AfterChange();
  DrawPreview();
}

// The list has already moved to the new entry while CurrentElement still names the old one, so
// ReadIncut stores the old incut's edits first. If they cannot be read, the selection goes back to
// it.
void COrdelPanelSetIncutDlg::ListChanged() {
  plat::TmplDialog& d = *window();
  if (ReadIncut(false)) {
    LoadSelection(true);
  } else {
    d.list_select(601, mach_index_of_data(d, 601, CurrentElement));
  }
  d.invalidate();
  DrawPreview();
}

// For an incut on a side, swaps the default angle to suit the mode: 180 becomes 0 for a given
// depth and 0 becomes 180 for no depth. Any other angle is left as typed. It goes by ModeIndex, so
// that must be current before the call.
void COrdelPanelSetIncutDlg::AdjustAngle() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(233);
  if (sel < 0 || d.list_data(233, sel) == 9) return;
  double angle = 0;
  if (!EvalDouble(108, &angle, true)) return;
  if (ModeIndex == 1 && std::fabs(angle - 180) < geo_angle_tolerance) angle = 0;
  else if (ModeIndex == 2 && std::fabs(angle) < geo_angle_tolerance) angle = 180;
  else return;
  ++filling_;
  d.set_text(108, inc_number(angle).c_str());
  --filling_;
}

void COrdelPanelSetIncutDlg::PlaceChanged() {
  plat::TmplDialog& d = *window();
  AdjustAngle();
  PlaceIndex = std::max(d.list_selection(233), 0);
  // The edits keep what was typed; only the captions follow the placement.
  const IncutElementRecord kept = Record;
  double x = Record.X, y = Record.Y, angle = Record.IncutAngle;
  EvalDouble(106, &x, true), EvalDouble(107, &y, true), EvalDouble(108, &angle, true);
  Record.X = x, Record.Y = y, Record.IncutAngle = angle;
  LayoutMode();
  LayoutPlace();
  // Record held the typed values only for the layout calls. It is put back so that ReadIncut
  // compares the controls with the stored values.
  Record = kept;
  ReadIncut(false);
  DrawPreview();
}

void COrdelPanelSetIncutDlg::ModeChanged() {
  plat::TmplDialog& d = *window();
  const int mode = std::clamp(d.list_selection(246), 0, 2);
  // Leaving full thickness starts with no depth, so the depth edit, which was hidden until now, is
  // not read.
  if (ModeIndex == 0 && mode != 0) d.set_check(431, 1);
  if (ReadIncut(false)) {
    // ModeIndex changes only after a successful read, which lets the other branch restore the
    // previous mode. AdjustAngle needs the new mode and may rewrite the angle, hence the second
    // ReadIncut below.
    ModeIndex = mode;
    AdjustAngle();
    MarkCustom();
    LayoutMode();
    ReadIncut(true);
    d.invalidate();
  } else {
    d.list_select(246, ModeIndex);
  }
  DrawPreview();
}

void COrdelPanelSetIncutDlg::ShapeChanged() {
  plat::TmplDialog& d = *window();
  const int type = std::clamp(d.list_selection(247), 0, INCUT_SHAPES - 1);
  // A contour has to be read and built before the page switches to it, as that can fail for want
  // of an outline. Shapes with numbers switch at once.
  if (IncutShapeCode(type) != INCUT_CONTOUR_SHAPE || ReadIncut(false)) {
    TypeIndex = type;
    MarkCustom();
    // Fills the edits the new shape uses before the ReadIncut below evaluates them; some may have
    // been hidden under the old shape.
    LayoutParams(Shown.Params);
    d.show(204, d.list_selection(601) >= 0 && TypeIndex == 0);
    d.invalidate();
    ReadIncut(true);
  } else {
    d.list_select(247, TypeIndex);
  }
  DrawPreview();
}

// Unticking the box brings back the face and depth kept by RememberDepth, or face 1 and depth 4 if
// none was kept. The controls are set first, then read into the incut.
void COrdelPanelSetIncutDlg::NoDepthClicked() {
  plat::TmplDialog& d = *window();
  const bool none = d.check(431) != 0;
  for (int id : {234, 479, 105, 475}) d.show(id, !none), d.enable(id, !none);
  ++filling_;
  if (none) {
    d.set_text(105, "0");
  } else {
    d.list_select(234, LastFace);
    d.set_text(105, inc_number(LastDepth).c_str());
  }
  --filling_;
  ReadIncut(true);
  DrawPreview();
}

void COrdelPanelSetIncutDlg::FromCollection() {
  CustomNamed = 1;
  Applied = Shown;
  // The choice stays in Applied, apart from Shown, until the posted command arrives and
  // TakeApplied puts it into the controls.
  if (RunIncutCollectionApply(&Applied) == 1) window()->post(plat::WM_COMMAND, std::uintptr_t(kIncWaitingCollection), 0);
  else CustomNamed = 0;
}

// Puts the collection choice into the controls and then stores it through ReadIncut like typed
// input.
void COrdelPanelSetIncutDlg::TakeApplied() {
  plat::TmplDialog& d = *window();
  const int mode = IncutModeOf(Applied.Kind);
  double angle = 0;
  // Done while ModeIndex still holds the old mode, because only a switch between modes 1 and 2
  // turns the angle, and a point placement is left alone.
  if (PlaceCode() != 9 && EvalDouble(108, &angle, true)) {
    double adjusted = angle;
    if (mode == 1 && ModeIndex == 2 && std::fabs(angle - 180) < geo_angle_tolerance) adjusted = 0;
    if (mode == 2 && ModeIndex == 1 && std::fabs(angle) < geo_angle_tolerance) adjusted = 180;
    if (std::fabs(adjusted - angle) > geo_angle_tolerance) {
      ++filling_;
      d.set_text(108, inc_number(adjusted).c_str());
      --filling_;
    }
  }
  ModeIndex = mode;
  d.list_select(246, mode);
  TypeIndex = IncutShapeIndex(Applied.Shape, INCUT_CONTOUR_SHAPE);
  d.list_select(247, TypeIndex);
  d.invalidate();
  CustomNamed = 0;
  LayoutParams(Applied.Params);
  IncutName = inc_name(Applied.Title);
  ShowName();
  ReadIncut(true);
  DrawPreview();
}

// Editing happens outside this page: the element is handed over through Sheet and the dialog is
// ended with OK. The incut is read first so that the number handed over is that of the stored
// operation.
void COrdelPanelSetIncutDlg::EditContour() {
  plat::TmplDialog& d = *window();
  if (IncutShapeCode(d.list_selection(247)) != INCUT_CONTOUR_SHAPE) return;
  if (!ReadIncut(false)) {
    DrawPreview();
    return;
  }
  Sheet->EditContour = 1;
  Sheet->ChosenElement = CurrentElement;
  ClearPreview();
  if (COrdelPanelDlg* panel = Panel()) panel->EndWithOK();
}

void COrdelPanelSetIncutDlg::DrawPreview() {
  plat::TmplDialog& d = *window();
  // The outline of the incut at its depth: the bottom of a recess, the far face of a cut-out.
  const double depth = std::fabs(Record.IncutDepth);
  // Height for the preview on an 18 thick panel: full thickness gives 0, a cut of depth -12.5
  // gives 12.5, and a cut without depth gives 18.
  const double lift = IncutModeOf(Record.ElemFlags) == 0 ? 0 : depth < kIncDepthTolerance ? Desc().thickness : depth;
  // An entry that is not stored yet has no operation to outline.
  if (CurrentElement) PanelPagePreview(*this, CurrentElement, -1, lift);
  else ClearPreview();
  d.enable(202, d.list_count(601) > 0);
}

void COrdelPanelSetIncutDlg::DrawPicture(plat::Surface2D* surface) {
  const int r = std::clamp(ModeIndex, 0, 2), c = std::clamp(TypeIndex, 0, 4);
  // Field 0 is joined to one of fifteen picture fields, five shapes for each mode: mode 2 with
  // shape index 3 uses field 14.
  const std::string name = inc_field(kIncPictures, 0) + "|" + inc_field(kIncPictures, 5 * r + c + 1);
  FurnSheetDrawPicture(*window(), surface, 498, Sheet ? Sheet->PictureLib : std::string(), name);
}

// Returns 1 for a command it handled and 0 for everything else, painting included.
std::intptr_t COrdelPanelSetIncutDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!window()) return 0;
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) DrawPicture(surface);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  const bool edit = (id >= 105 && id <= 108) || (id >= 118 && id <= 121);
  if (id == kIncWaitingCollection) TakeApplied();
  else if (id == 601 && code == plat::LBN_SELCHANGE) ListChanged();
  else if (id == 201 && code == plat::BN_CLICKED) AddIncut();
  else if (id == 202 && code == plat::BN_CLICKED) DeleteIncut();
  else if (id == 203 && code == plat::BN_CLICKED) FromCollection();
  else if (id == 204 && code == plat::BN_CLICKED) EditContour();
  else if (id == 233 && code == plat::CBN_SELCHANGE) PlaceChanged();
  else if (id == 246 && code == plat::CBN_SELCHANGE) ModeChanged();
  else if (id == 247 && code == plat::CBN_SELCHANGE) ShapeChanged();
  else if (id == 431 && code == plat::BN_CLICKED) NoDepthClicked();
  else if (((id == 231 || id == 234) && code == plat::CBN_SELCHANGE) || (edit && code == plat::EN_KILLFOCUS)) {
    // Focus losses and combo changes count only between OnSetActive and OnKillActive.
    if (Active) {
      ReadIncut(true);
      DrawPreview();
    }
  } else if (id >= 118 && id <= 120 && code == plat::EN_CHANGE) {
    // Typing a number makes the incut differ from its collection entry, so the name turns general
    // at once; the value itself is read when the edit loses focus.
    if (!filling_) MarkCustom();
  } else {
    return 0;
  }
  return 1;
}
