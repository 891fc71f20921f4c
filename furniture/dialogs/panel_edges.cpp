/*
 * Reads and writes a panel's angle cuts and edge bands and runs the two sheet pages that edit
 * them. Cuts are bytes in the outline's parameter block: the page alters a copy and passes it to
 * PanelOutlineReplace, which rebuilds a parametric outline before the block is kept. Bands are
 * numbered assignments in the panel's section, and the band list carries those numbers as row
 * data. The bands page, like the butt and fixings pages, finds elements and edges in the pieces
 * from PanelContourPieces, which must be collected again when contours change.
 */
#include "furniture/dialogs/panel_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/containers/bstream.h"
#include "core/files/bfs_le.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/catalogue/requests.h"
#include "furniture/dialogs/swatch.h"
#include "furniture/elements/choice_tables.h"
#include "furniture/model/collection_entry.h"
#include "furniture/model/collection_records.h"
#include "furniture/options/option_records.h"
#include "furniture/panels/section_bodies.h"
#include "geom/curves/contour_points.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace panel_edges_detail {

// What a side gets when its type changes: A to E.
constexpr double kEdgeNewCut[5] = {100, 100, 50, 100, 50};

// Turns a row of the type list into the number of its text. In that text field 0 is the cut's
// code, 1 its caption, 2 the count of values, and the captions of the values start at 3.
int edge_cut_text(int index) { return AngleCutTypeBitmapId(index, 0); }

std::string edge_text_field(int id, int n) {
  const char* t = txt_res_field(id, n);
  // A missing field comes back as null, from which a std::string must not be built; callers get an
  // empty text instead.
  return t ? t : "";
}

}  // namespace panel_edges_detail

using namespace panel_edges_detail;

// --- Angle cuts

PanelAngleCut PanelAngleCutGet(const std::uint8_t* block, int side) {
  PanelAngleCut cut;
  // A side outside 0 to 3 gives a default cut, without reading the block.
  if (side < 0 || side > 3) return cut;
  // Each side takes ANGLE_CUT_BYTES: a 32-bit type, then four doubles at 4, 12, 20 and 28 from its
  // start. The doubles follow the type without padding, so they are read through image_get and not
  // through a struct.
  const std::size_t at = std::size_t(ANGLE_CUT_OFFSET + ANGLE_CUT_BYTES * side);
  cut.CutType = sf::image_get<std::int32_t>(block, at);
  for (int i = 0; i < 4; ++i) cut.CutValues[i] = sf::image_get<double>(block, at + 4 + 8 * std::size_t(i));
  return cut;
}

// Writes the layout PanelAngleCutGet reads; the two must change together. The block is the
// caller's copy, and a side outside 0 to 3 leaves it as it is.
void PanelAngleCutPut(std::uint8_t* block, int side, const PanelAngleCut& cut) {
  if (side < 0 || side > 3) return;
  const std::size_t at = std::size_t(ANGLE_CUT_OFFSET + ANGLE_CUT_BYTES * side);
  sf::image_put(block, at, cut.CutType);
  for (int i = 0; i < 4; ++i) sf::image_put(block, at + 4 + 8 * std::size_t(i), cut.CutValues[i]);
}

std::int32_t AngleCutTypeCode(int index) { return txt_res_field_int(edge_cut_text(index), 0); }
std::string AngleCutTypeCaption(int index) { return edge_text_field(edge_cut_text(index), 1); }
// Held to four because a cut has four values and the page four edits, 101 to 104, whatever the
// text says.
int AngleCutValueCount(int index) { return std::clamp(txt_res_field_int(edge_cut_text(index), 2), 0, 4); }
std::string AngleCutValueCaption(int index, int value) { return edge_text_field(edge_cut_text(index), 3 + value); }

// Fills the starting values for a cut code and returns how many it set; the rest of the array is
// not touched, so callers clear it first. With the numbers above, code 1 gives 100 and 100, code 3
// gives 100, 100 and 50 without the negative mark.
int AngleCutNewValues(std::int32_t code, double values[4], bool* third_negative) {
  const double a = kEdgeNewCut[0], b = kEdgeNewCut[1], c = kEdgeNewCut[2], d = kEdgeNewCut[3], e = kEdgeNewCut[4];
  *third_negative = false;
  switch (code) {
    case 1: values[0] = a, values[1] = b; return 2;
    case 2: values[0] = a, values[1] = b, values[2] = std::fabs(c); return 3;
    case 3:
      values[0] = a, values[1] = b, values[2] = std::fabs(c);
      *third_negative = c < -0.1;
      return 3;
    case 4:
    case 5: values[0] = std::fabs(c); return 1;
    // The arc cut: code 6 in the language's list, 7 in the collections.
    case 6:
    // The arc cut takes the fourth and fifth numbers and passes over the third: 100, 100, 100, 50.
    case 7: values[0] = a, values[1] = b, values[2] = d, values[3] = e; return 4;
    default: return 0;
  }
}

// Returns 1 when the block was taken and 0 when it was refused; the stored parameter block changes
// only in the first case. The block must be PANEL_OUTLINE_PARAMS bytes long.
int PanelOutlineReplace(PanelDesc* d, const std::uint8_t* block) {
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  // The outline is rebuilt only when the section's base really is a shape of the kind the panel
  // names and a generator for it is registered. Otherwise the parameters are just stored.
  const bool parametric = draft_outline_params(&d->section, &kind, &length, &params) && kind == d->outline_kind &&
                          pnl_generator_find(kind) != nullptr;
  if (parametric) {
    // Checked before the old element is given up.
    if (!pnl_shape_params_check(kind, PANEL_OUTLINE_PARAMS, block)) return 0;
    const std::int32_t item = pnl_base_set_from_params(&d->section, kind, PANEL_OUTLINE_PARAMS, block);
    if (item <= 0) return 0;
    // The rebuilt base may have another item number, so the panel's own reference must follow it.
    d->outline_item = item;
  }
  std::memcpy(d->outline.data(), block, PANEL_OUTLINE_PARAMS);
  return 1;
}

// --- Incut shapes

namespace panel_edges_detail {

// One text for each shape, in the order of the shape index: field 1 is the caption, 2 the
// parameter count, and the parameter captions start at 3.
constexpr int kIncutShapeTexts[INCUT_SHAPES] = {5419, 5413, 29366, 29373, 29321};

// The index is clamped, so a list without a selection, at -1, uses the first shape.
int incut_shape_text(int index) { return kIncutShapeTexts[std::clamp(index, 0, INCUT_SHAPES - 1)]; }

}  // namespace panel_edges_detail

std::string IncutShapeCaption(int index) { return edge_text_field(incut_shape_text(index), 1); }
int IncutShapeParamCount(int index) { return std::clamp(txt_res_field_int(incut_shape_text(index), 2), 0, 4); }
std::string IncutShapeParamCaption(int index, int param) {
  return edge_text_field(incut_shape_text(index), 3 + param);
}

// --- Contour pieces

int PanelOutlineEdgeField(std::int32_t edge) {
  // Maps an outline edge, 1 to 8, to the field of its name in text 29388. Edge 1 uses field 3 and
  // edge 5 field 4; numbers outside the range take the nearest end.
  static constexpr int fields[8] = {3, 6, 2, 7, 4, 8, 1, 5};
  return fields[std::clamp(edge, 1, 8) - 1];
}

// Lists each stretch of every contour as an element and an edge number. The base item comes first,
// then the items of the operations in their order, and the combos built from the list keep that
// order.
std::vector<PanelPiece> PanelContourPieces(PanelDesc* d) {
  std::vector<PanelPiece> pieces;
  std::vector<std::int32_t> items;
  if (d->section.base_item > 0) items.push_back(d->section.base_item);
  for (std::int32_t i = 0; i < d->section.ops.count; ++i)
    if (const PNL_OP* op = pnl_op_at(&d->section, i); op && op->item > 0) items.push_back(op->item);
  for (std::int32_t item : items) {
    CONTOUR c{};
    if (!pnl_op_outline_sides(&d->section, &c, item)) continue;
    for (std::int32_t i = 0; i < c.point_count; ++i) {
      const CNT_PT& p = c.points[i];
      // A piece starts at every point but a contour's last and an arc's middle.
      if (p.flags & CNT_PT_LAST) continue;
      // The point after an arc's start is its middle and begins nothing. With an arc starting at
      // point 1, pieces begin at points 0, 1 and 3, and point 2 is passed over.
      if (i > 0 && (c.points[i - 1].flags & CNT_PT_ARC)) continue;
      pieces.push_back({item, static_cast<std::int32_t>(p.tag)});
    }
    // The outline call allocates the points anew for each item, so they are released before the
    // next one.
    cnt_free_points(&c);
  }
  return pieces;
}

// Gives each element once, in the order of its first piece, so the base item stays at the head
// when it has pieces.
std::vector<std::int32_t> PanelPieceElements(const std::vector<PanelPiece>& pieces) {
  std::vector<std::int32_t> out;
  for (const PanelPiece& p : pieces)
    if (std::find(out.begin(), out.end(), p.Element) == out.end()) out.push_back(p.Element);
  return out;
}

std::vector<std::int32_t> PanelPieceEdges(const std::vector<PanelPiece>& pieces, std::int32_t element) {
  std::vector<std::int32_t> out;
  for (const PanelPiece& p : pieces)
    if (p.Element == element && std::find(out.begin(), out.end(), p.Edge) == out.end()) out.push_back(p.Edge);
  return out;
}

// Edge -1 asks for the element as a whole and matches any of its pieces.
bool PanelPiecesHave(const std::vector<PanelPiece>& pieces, std::int32_t element, std::int32_t edge) {
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](const PanelPiece& p) { return p.Element == element && (edge == -1 || p.Edge == edge); });
}

// Returns an empty text for an element that has no operation in the section; PanelFillElementCombo
// uses that to leave it out. The text of an operation serves as a format and takes the item
// number.
std::string PanelElementEntry(PanelDesc* d, std::int32_t element) {
  constexpr int kNames = 29495;
  if (element == d->section.base_item) return edge_text_field(kNames, 8);
  PNL_OP* op = nullptr;
  if (!pnl_op_find_by_item(&d->section, element, &op, nullptr, nullptr)) return {};
  return plat::c_format(edge_text_field(kNames, op && (op->place.flags & PNL_ADD) ? 16 : 9).c_str(), int(element));
}

std::string PanelEdgeEntry(const PanelDesc* d, std::int32_t element, std::int32_t edge) {
  // Only the base of an outline that is not free has named edges. All other edges are shown by
  // number.
  if (element == d->section.base_item && d->outline_kind != PANEL_FREE)
    return edge_text_field(29388, PanelOutlineEdgeField(edge));
  return plat::c_format(edge_text_field(29495, 7).c_str(), int(edge));
}

// Writes the lines of one edge, or of all edges for -1, and returns how many were written. The
// lift is the height in the panel's own coordinates and is applied before the placement turns the
// point into the scene.
int PanelElementPreviewLines(PanelDesc* d, std::int32_t element, std::int32_t edge, double lift, BSTREAM* stream) {
  CONTOUR c{};
  if (element == 0 || !pnl_op_outline_sides(&d->section, &c, element)) return 0;
  int count = 0;
  const auto placed = [&](const CNT_PT& p) {
    const D_POINT local{p.x, p.y, lift};
    D_POINT world{};
    mat4_xform_point(&d->placement, &local, &world);
    return world;
  };
  for (std::int32_t i = 0; i + 1 < c.point_count; ++i) {
    // The last point of a contour has no line to the next one; without this test two contours of
    // one element would be joined.
    if (c.points[i].flags & CNT_PT_LAST) continue;
    // An arc's middle point belongs to the piece that starts before it.
    const std::int32_t start = i > 0 && (c.points[i - 1].flags & CNT_PT_ARC) ? i - 1 : i;
    // Both halves of an arc are tested by the tag of its start, so an arc gives two straight lines
    // through its middle point.
    if (edge != -1 && std::int32_t(c.points[start].tag) != edge) continue;
    // A line that is refused ends the loop, not the function: the points are still freed and the
    // lines so far are counted.
    if (!PanelPreviewPutLine(stream, &count, placed(c.points[i]), placed(c.points[i + 1]))) break;
  }
  cnt_free_points(&c);
  return count;
}

int PanelSidePreviewLines(PanelDesc* d, int side, BSTREAM* stream) {
  // For each side, the tag of the point where the upright stands and the edge drawn along the top.
  // Side 2 has its upright at the point tagged 5 and shows edge 4.
  static constexpr std::int32_t kCorner[4] = {1, 3, 5, 7}, kRun[4] = {8, 2, 4, 6};
  if (side < 0 || side > 3) return 0;
  const std::int32_t outline = d->section.base_item;
  CONTOUR c{};
  if (outline == 0 || !pnl_op_outline_sides(&d->section, &c, outline)) return 0;
  int count = 0;
  for (std::int32_t i = 0; i < c.point_count; ++i) {
    if (c.points[i].flags & CNT_PT_LAST || std::int32_t(c.points[i].tag) != kCorner[side]) continue;
    // The side's corner: upright from the base to the top face.
    const D_POINT base{c.points[i].x, c.points[i].y, 0}, top{c.points[i].x, c.points[i].y, d->thickness};
    D_POINT a{}, b{};
    mat4_xform_point(&d->placement, &base, &a);
    mat4_xform_point(&d->placement, &top, &b);
    PanelPreviewPutLine(stream, &count, a, b);
    break;
  }
  cnt_free_points(&c);
  // Both parts write to the same stream but count from zero separately, so the counts are added.
  return count + PanelElementPreviewLines(d, outline, kRun[side], d->thickness, stream);
}

void PanelPagePreview(COrdelPanelPage& page, std::int32_t element, std::int32_t edge, double lift) {
  PanelPageLinesPreview(page, [&](BSTREAM* stream) {
    return PanelElementPreviewLines(&page.Desc(), element, edge, lift, stream);
  });
}

// Collects lines through the callback and hands them to the sheet as one preview. The old preview
// is cleared first and stays cleared when the page has no sheet or the current page number is -1.
void PanelPageLinesPreview(COrdelPanelPage& page, const std::function<int(BSTREAM*)>& lines) {
  page.ClearPreview();
  COrdelPanelDlg* sheet = page.Panel();
  if (!sheet || !page.CurPagePtr || *page.CurPagePtr == -1) return;
  BSTREAM stream;
  bstream_init(&stream);
  const int count = lines(&stream);
  const D_POINT points[3] = {};
  sheet->DrawElementPreview(&stream, count, 0, points, 0, 0, PanelPreviewSection{});
  // The stream belongs to this function and is freed once the sheet has drawn from it.
  bstream_free(&stream);
}

// Each row carries the element's item number as data. No row is selected afterwards, so the caller
// must choose one before it reads the selection.
void PanelFillElementCombo(plat::TmplDialog& d, int id, PanelDesc* desc, const std::vector<PanelPiece>& pieces) {
  d.list_reset(id);
  for (std::int32_t element : PanelPieceElements(pieces)) {
    const std::string text = PanelElementEntry(desc, element);
    if (!text.empty()) d.list_set_data(id, d.list_add(id, text.c_str()), element);
  }
  d.list_select(id, -1);
}

// With all_edges the first row has data -1 and stands for the whole element. Row 0 is selected at
// the end, which is that row or else the element's first edge.
void PanelFillEdgeCombo(plat::TmplDialog& d, int id, const PanelDesc* desc, const std::vector<PanelPiece>& pieces,
                        std::int32_t element, bool all_edges) {
  d.list_reset(id);
  if (all_edges) d.list_set_data(id, d.list_add(id, edge_text_field(29495, 19).c_str()), -1);
  for (std::int32_t edge : PanelPieceEdges(pieces, element))
    d.list_set_data(id, d.list_add(id, PanelEdgeEntry(desc, element, edge).c_str()), edge);
  d.list_select(id, 0);
}

// --- Edge bands

std::vector<PanelBand> PanelBandsList(PanelDesc* d, const std::vector<PanelPiece>& pieces) {
  // Besides listing the bands this tidies the section: band assignments whose element or edge is
  // no longer among the pieces are removed. The pieces must therefore be current, or bands that
  // are still valid would be lost.
  std::vector<PanelBand> bands;
  std::vector<std::int32_t> gone;
  for (std::int32_t i = 0; i < d->section.assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(&d->section, i);
    // Assignments of other kinds, and those without an item or a side, are passed over but stay in
    // the section.
    if (!a || a->kind != BAND_KIND || a->item == 0 || a->side == 0) continue;
    if (!PanelPiecesHave(pieces, a->item, a->side)) {
      // Only noted here and removed after the loop, because removing during the walk would shift
      // the positions still to be visited.
      gone.push_back(a->number);
      continue;
    }
    PanelBand b;
    b.Handle = a->number, b.Element = a->item, b.Edge = a->side, b.Code = a->treatment;
    char name[256] = {};
    int type = 0, colour = 0;
    // The treatment's name holds type and colour: "12#34" gives type 12 and colour 34. A name of
    // any other form leaves both at the defaults of PanelBand.
    if (pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr) &&
        std::sscanf(name, "%d#%d", &type, &colour) == 2)
      b.Type = type, b.Color = colour;
    bands.push_back(b);
  }
  for (std::int32_t number : gone) pnl_assign_remove_by_number(&d->section, number);
  return bands;
}

std::int32_t PanelBandBody(const PanelDesc* d, std::int32_t type, std::int32_t color, std::int32_t options) {
  (void)options;
  // How far a band stands out of its edge when its material gives no width of its own.
  constexpr double kBandWidth = 2;
  // No type means no band. The callers take a body of 0 as nothing to assign.
  if (!type) return 0;
  return GetSectionBody(type, color, kBandWidth, d->thickness);
}

// --- The angle cuts page

namespace panel_edges_detail {

constexpr int kEdgeSheetText = 29685, kEdgePictureNamesText = 29389;
constexpr int kEdgeOutlineRefused = 4, kEdgeFreeOutline = 5;

// Up to ten significant digits without trailing zeros: 100 is written as 100 and 12.5 as 12.5.
std::string edge_number_text(double v) { return plat::c_format("%.10g", v); }

void edge_error_box(plat::TmplDialog& d, const std::string& text) {
  plat::ui().message_box(d.handle(), text.c_str(), d.caption().c_str(), plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace panel_edges_detail

using namespace panel_edges_detail;

std::unique_ptr<COrdelPanelPage> MakePanelAnglesPage() { return std::make_unique<COrdelPanelSetAnglesDlg>(); }

bool COrdelPanelSetAnglesDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  PictureNames.clear();
  for (int i = 0, n = txt_res_field_count(kEdgePictureNamesText); i < n; ++i)
    PictureNames.push_back(edge_text_field(kEdgePictureNamesText, i));
  // Source 1 closes the collection button. Source 2 closes the type list and the value edits,
  // which leaves the collection as the way to choose a cut.
  const int source = AngleCutSource();
  if (source == 1) d.enable(201, false);
  if (source == 2) {
    d.enable(231, false);
    for (int i = 0; i < 4; ++i) d.enable(471 + i, false), d.enable(101 + i, false);
  }
  d.list_reset(231);
  for (int i = 0; i < ANGLE_CUT_TYPES; ++i) d.list_add(231, AngleCutTypeCaption(i).c_str());
  d.list_select(231, 0);
  // The empty list is the sign by which OnSetActive knows the first visit and fills in the sides.
  d.list_reset(601);
  return true;
}

std::string COrdelPanelSetAnglesDlg::SideText(int side, bool cut) const {
  // The star marks a side that has a cut. Layout replaces the row to keep the mark in step with
  // the chosen type.
  return LongKindSideName(0, 4 + side) + (cut ? "*" : "");
}

// Adds the rows in side order, so the row number in list 601 is the side number used for the
// parameter block.
void COrdelPanelSetAnglesDlg::FillSides() {
  plat::TmplDialog& d = *window();
  d.list_reset(601);
  for (int side = 0; side < 4; ++side)
    d.list_add(601, SideText(side, PanelAngleCutGet(Desc().outline.data(), side).CutType != 0).c_str());
}

bool COrdelPanelSetAnglesDlg::OnSetActive() {
  plat::TmplDialog& d = *window();
  // Cuts are parameters of a shaped outline, and a free outline has none to edit. The page refuses
  // to open and empties the list, so that a later visit with a shaped outline fills it anew.
  if (Desc().outline_kind == PANEL_FREE) {
    d.list_reset(601);
    edge_error_box(d, edge_text_field(kEdgeSheetText, kEdgeFreeOutline));
    return false;
  }
  Active = 1;
  if (d.list_count(601) == 0) {
    FillSides();
    CurSide = 0;
    d.list_select(601, 0);
    // Must precede Layout, which takes the type from this list. A row that did not match the
    // stored type would bring up new values in place of the stored ones.
    d.list_select(231, AngleCutTypeIndex(PanelAngleCutGet(Desc().outline.data(), 0).CutType, 0));
    Layout();
  }
  COrdelPanelPage::OnSetActive();
  DrawPreview();
  return true;
}

bool COrdelPanelSetAnglesDlg::OnKillActive() {
  ReadCut(true);
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetAnglesDlg::OnApply() {
  return ApplyChecked([this] { return ReadCut(false) != 0; });
}

void COrdelPanelSetAnglesDlg::OnCancel() { ClearPreview(); }

// Arranges the page for the type chosen in 231. If it is the stored type, the stored values are
// shown; if it is another, the starting values of that type appear. Only controls are written
// here, and ReadCut does the storing.
void COrdelPanelSetAnglesDlg::Layout() {
  if (CurSide < 0 || CurSide > 3) return;
  plat::TmplDialog& d = *window();
  for (int i = 0; i < 4; ++i) d.show(471 + i, false), d.show(101 + i, false);
  const int a = std::clamp(d.list_selection(231), 0, ANGLE_CUT_TYPES - 1);
  const std::int32_t code = AngleCutTypeCode(a);
  const PanelAngleCut stored = PanelAngleCutGet(Desc().outline.data(), CurSide);
  const int b = AngleCutTypeIndex(stored.CutType, 0);
  // The side's row is replaced to renew its star. Deleting it loses the selection, which is set
  // again below.
  d.list_delete(601, CurSide);
  d.list_insert(601, CurSide, SideText(CurSide, code != 0).c_str());
  d.list_select(601, CurSide);
  d.show(431, code == 3);
  if (code == 3) d.set_check(431, stored.CutValues[2] < -0.1 ? 1 : 0);
  const int n = AngleCutValueCount(a);
  for (int i = 0; i < n; ++i) {
    d.show(471 + i, true), d.show(101 + i, true);
    d.set_text(471 + i, AngleCutValueCaption(a, i).c_str());
    // Edits show magnitudes, and box 431 holds the sign of the third value: a stored -50 appears
    // as 50 with the box checked.
    if (a == b) d.set_text(101 + i, edge_number_text(std::fabs(stored.CutValues[i])).c_str());
  }
  if (a != b) {
    double values[4] = {0, 0, 0, 0};
    bool negative = false;
    const int set = AngleCutNewValues(code, values, &negative);
    for (int i = 0; i < set; ++i) d.set_text(101 + i, edge_number_text(values[i]).c_str());
    if (code == 3) d.set_check(431, negative ? 1 : 0);
  }
  DrawPreview();
}

// Stores the side's cut from the controls. Returns 1 when it was stored or nothing had changed,
// and 0 when an edit does not evaluate or the outline refuses the values.
int COrdelPanelSetAnglesDlg::ReadCut(bool quiet) {
  plat::TmplDialog& d = *window();
  const int a = std::clamp(d.list_selection(231), 0, ANGLE_CUT_TYPES - 1);
  const int n = AngleCutValueCount(a);
  std::uint8_t block[PANEL_OUTLINE_PARAMS];
  // The cut is changed in a copy of the block, so a refusal by PanelOutlineReplace does not leave
  // wrong parameters in the panel.
  std::memcpy(block, Desc().outline.data(), sizeof block);
  ErrorText.clear();
  if (CurSide < 0 || CurSide > 3) return 1;
  const PanelAngleCut stored = PanelAngleCutGet(block, CurSide);
  PanelAngleCut cut = stored;
  bool changed = false;
  // Rows are compared, not codes. A stored code that leads to the chosen row is no change and is
  // kept as it is.
  if (a != AngleCutTypeIndex(stored.CutType, 0)) {
    changed = true;
    cut.CutType = AngleCutTypeCode(a);
  }
  int failing = 0;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (!EvalDouble(101 + i, &v, true)) {
      ErrorText = Tip(101 + i);
      // The text doubles as the error sign tested below, so a control without a tip still needs
      // something in it.
      if (ErrorText.empty()) ErrorText = "?";
      failing = 101 + i;
      break;
    }
    // Gives back the sign that Layout took away: 50 with the box checked is stored as -50.
    if (cut.CutType == 3 && i == 2 && d.check(431)) v = -std::fabs(v);
    if (std::fabs(v - stored.CutValues[i]) >= geo_tolerance) changed = true;
    cut.CutValues[i] = v;
  }
  if (!ErrorText.empty()) {
    if (!quiet) {
      edge_error_box(d, ErrorText);
      d.set_focus(failing);
    }
    return 0;
  }
  // Without a real change the outline is not rebuilt; differences below geo_tolerance do not
  // count.
  if (!changed) return 1;
  PanelAngleCutPut(block, CurSide, cut);
  if (!PanelOutlineReplace(&Desc(), block)) {
    if (!quiet) edge_error_box(d, edge_text_field(kEdgeSheetText, kEdgeOutlineRefused));
    return 0;
  }
  AfterChange();
  if (Sheet->AutoApply) DrawPreview();
  return 1;
}

void COrdelPanelSetAnglesDlg::SideSelected() {
  plat::TmplDialog& d = *window();
  // The new row is taken first. ReadCut still works on CurSide, the side being left, and on
  // failure the selection returns to it.
  const int chosen = d.list_selection(601);
  if (!ReadCut(false)) {
    d.list_select(601, CurSide);
    return;
  }
  CurSide = chosen;
  if (CurSide < 0 || CurSide > 3) return;
  d.list_select(231, AngleCutTypeIndex(PanelAngleCutGet(Desc().outline.data(), CurSide).CutType, 0));
  Layout();
  d.invalidate();
}

void COrdelPanelSetAnglesDlg::TypeSelected() {
  // Layout comes first: it puts the new type's starting values in the edits, and ReadCut then
  // stores them. The other way round, the old type's numbers would be read for the new type.
  Layout();
  ReadCut(false);
  window()->invalidate();
}

void COrdelPanelSetAnglesDlg::FromCollection() {
  CUT_RECORD r;
  if (RunCuttingCollectionApply(&r, 0) != 1) return;
  plat::TmplDialog& d = *window();
  const int index = std::clamp(AngleCutTypeIndex(r.Kind, 0), 0, ANGLE_CUT_TYPES - 1);
  d.list_select(231, index);
  for (int i = 0; i < AngleCutValueCount(index); ++i) d.set_text(101 + i, edge_number_text(r.Values[i]).c_str());
  // Here storing comes before Layout. While the stored type still differs from the list, Layout
  // would replace the values just taken from the collection by starting values.
  ReadCut(false);
  Layout();
  d.invalidate();
}

void COrdelPanelSetAnglesDlg::DrawPreview() {
  PanelPageLinesPreview(*this, [this](BSTREAM* stream) { return PanelSidePreviewLines(&Desc(), CurSide, stream); });
}

void COrdelPanelSetAnglesDlg::DrawPicture(plat::Surface2D* surface) {
  plat::UiRect r = window()->rect(498);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  // Name 0 is the picture library and the types follow from 1, so row 0 of the list uses name 1.
  const std::size_t item = std::size_t(std::clamp(window()->list_selection(231), 0, ANGLE_CUT_TYPES - 1) + 1);
  if (PictureNames.empty() || item >= PictureNames.size()) return;
  CCollectionRecords::DrawPicture(PictureNames[0] + "|" + PictureNames[item], surface, r);
}

std::intptr_t COrdelPanelSetAnglesDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!window()) return 0;
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) DrawPicture(surface);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == 601 && code == plat::LBN_SELCHANGE) SideSelected();
  else if (id == 231 && code == plat::CBN_SELCHANGE) TypeSelected();
  else if (id == 201 && code == plat::BN_CLICKED) FromCollection();
  else if ((id == 431 && code == plat::BN_CLICKED) || (id >= 101 && id <= 104 && code == plat::EN_KILLFOCUS)) {
    // The check box reports a bad value with a message. The edits stay quiet when they lose the
    // focus.
    if (Active && ReadCut(id != 431)) DrawPreview();
  } else {
    return 0;
  }
  return 1;
}

// --- The edge bands page

namespace panel_edges_detail {

constexpr int kEdgeNames = 29495, kEdgeBandEntries = 29681;
constexpr double kEdgeBandTypes = 201, kEdgeBandColours = 205;

// A list answer's names (each cut to 511 characters) and its current index; the answer given back.
std::vector<std::string> edge_answer_names(DB_REQUEST& r, int* current) {
  // Takes over the answer's list: the names are copied out, then the list is freed, so the caller
  // must not use it again. Without a list the result is empty and the current index 0.
  std::vector<std::string> names;
  *current = 0;
  if (!r.list) return names;
  const DB_LIST_ANSWER& a = *r.list;
  for (std::int32_t i = 0; i < a.count; ++i)
    names.emplace_back(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
  *current = a.marks[0];
  DbBridgeFreeAnswer(&r.list, DB_MATERIAL);
  return names;
}

std::string edge_formatted(int id, int field, std::int32_t value) {
  return plat::c_format(edge_text_field(id, field).c_str(), int(value));
}

// Returns the first row with this data, or -1. Callers pass -1 on to clear the selection or raise
// it to row 0.
int edge_index_of_data(plat::TmplDialog& d, int id, std::intptr_t data) {
  for (int i = 0, n = d.list_count(id); i < n; ++i)
    if (d.list_data(id, i) == data) return i;
  return -1;
}

}  // namespace panel_edges_detail

using namespace panel_edges_detail;

std::unique_ptr<COrdelPanelPage> MakePanelEdgingPage() { return std::make_unique<COrdelPanelSetEdgingDlg>(); }

bool COrdelPanelSetEdgingDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  furn_material_view_make(d, 821, MaterialView);
  for (int i = 0; i < 5; ++i) d.set_check(431 + i, i == 0 ? 1 : 0);
  BandColor = BandType = BandOptions = 0;
  Edge = 0;
  TypeIndex = ColorIndex = 0;
  // The order matters: ReadType turns the selected row into BandType, and FillColours asks for the
  // colours of that type.
  FillTypes();
  ReadType();
  FillColours();
  BandIndex = 0;
  return true;
}

std::string COrdelPanelSetEdgingDlg::EntryText(std::int32_t element, std::int32_t edge, bool missing) {
  std::string text = Panel() ? Panel()->GetElementName(element, edge) : std::string();
  if (edge == -1 && element != Desc().section.base_item) text += edge_text_field(kEdgeNames, 14);
  // The question mark stands before a row whose band could not be assigned to the section.
  return missing ? "?" + text : text;
}

// Each row carries the assignment's number. The list is made from the section alone, so rows
// marked as missing, whose data is 0, are gone after it.
void COrdelPanelSetEdgingDlg::FillBands() {
  plat::TmplDialog& d = *window();
  d.list_reset(601);
  for (const PanelBand& b : PanelBandsList(&Desc(), Pieces)) {
    const int at = d.list_add(601, EntryText(b.Element, b.Edge, false).c_str());
    d.list_set_data(601, at, b.Handle);
  }
}

void COrdelPanelSetEdgingDlg::FillElements() { PanelFillElementCombo(*window(), 232, &Desc(), Pieces); }

void COrdelPanelSetEdgingDlg::FillEdges() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(232);
  // Without a chosen element 0 is passed. No piece has that item number, so only the all-edges row
  // appears.
  PanelFillEdgeCombo(d, 233, &Desc(), Pieces, sel >= 0 ? std::int32_t(d.list_data(232, sel)) : 0, true);
}

void COrdelPanelSetEdgingDlg::FillTypes() {
  plat::TmplDialog& d = *window();
  d.list_reset(231);
  DB_REQUEST r{};
  r.command = 3;
  r.number_a = kEdgeBandTypes;
  r.number_b = 1;
  r.ids[1] = db_oid_of(BandType);
  DB_MATERIAL_INFO ignored;
  DbBridgeCommand(&ignored, &r);
  int current = 0;
  for (const std::string& n : edge_answer_names(r, &current)) d.list_add(231, n.c_str());
  // The answer counts its current entry from 1: 3 selects row 2. The request carries BandType so
  // that the answer can mark it.
  d.list_select(231, BandType == 0 ? 0 : current - 1);
}

void COrdelPanelSetEdgingDlg::ReadType() {
  const int i = window()->list_selection(231);
  if (i < 0) return;
  TypeIndex = i;
  DB_REQUEST r{};
  r.command = 4;
  r.number_a = kEdgeBandTypes;
  // Entries are asked for by position from 1, the list counts from 0. If the command fails,
  // BandType keeps its value.
  r.number_b = i + 1;
  DB_MATERIAL_INFO m;
  if (DbBridgeCommand(&m, &r)) BandType = db_oid_number(m.id);
}

void COrdelPanelSetEdgingDlg::FillColours() {
  plat::TmplDialog& d = *window();
  d.list_reset(241);
  // This extra row stands for no particular colour. It shifts the colours to rows 1 and up, so the
  // answer's index, counted from 1, is used below without a correction.
  d.list_add(241, edge_text_field(kEdgeBandEntries, 3).c_str());
  int selection = 0;
  if (BandType) {
    DB_REQUEST r{};
    r.command = 3;
    r.number_a = kEdgeBandColours;
    r.number_b = 1;
    r.ids[1] = db_oid_of(BandType);
    r.ids[2] = db_oid_of(BandColor);
    DB_MATERIAL_INFO ignored;
    DbBridgeCommand(&ignored, &r);
    int current = 0;
    const std::vector<std::string> names = edge_answer_names(r, &current);
    for (const std::string& n : names) d.list_add(241, n.c_str());
    selection = current;
    // A type of one colour: that colour alone.
    if (names.size() == 1) d.list_delete(241, 0), selection = 0;
  }
  d.list_select(241, selection);
}

void COrdelPanelSetEdgingDlg::ReadColour() {
  plat::TmplDialog& d = *window();
  const int i = d.list_selection(241);
  if (i < 0) return;
  ColorIndex = i;
  if (i == 0) {
    // A single row means the type itself serves as the colour. In a longer list row 0 means no
    // colour, which is 0.
    BandColor = d.list_count(241) == 1 ? BandType : 0;
    return;
  }
  DB_REQUEST r{};
  r.command = 4;
  r.number_a = kEdgeBandColours;
  r.number_b = i;
  r.ids[0] = db_oid_of(BandType);
  DB_MATERIAL_INFO m;
  if (DbBridgeCommand(&m, &r)) BandColor = db_oid_number(m.id);
}

// Moves every control of the page into the members. The type is read before the colour, because
// the colour request names the type. Element 0 means none chosen, and Edge -1 the whole element.
void COrdelPanelSetEdgingDlg::ReadControls() {
  plat::TmplDialog& d = *window();
  ReadType();
  ReadColour();
  BandOptions = 0;
  for (int i = 0; i < 5; ++i)
    if (d.check(431 + i)) BandOptions |= BAND_FLAG_BITS[i];
  Element = 0, Edge = 0;
  const int sel = d.list_selection(232);
  if (sel >= 0) {
    Element = std::int32_t(d.list_data(232, sel));
    const int edge = d.list_selection(233);
    Edge = edge >= 0 ? std::int32_t(d.list_data(233, edge)) : -1;
  }
}

bool COrdelPanelSetEdgingDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  plat::TmplDialog& d = *window();
  // Collected before the fills below, as FillBands removes the bands that no longer fit these
  // pieces. A panel without pieces has no edge to band, and the page does not open.
  Pieces = PanelContourPieces(&Desc());
  if (Pieces.empty()) return false;
  FillBands();
  BandIndex = std::min(BandIndex, d.list_count(601) - 1);
  if (BandIndex >= 0) d.list_select(601, BandIndex);
  FillElements();
  LoadBand();
  Active = 1;
  return true;
}

bool COrdelPanelSetEdgingDlg::OnKillActive() {
  StoreBand();
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetEdgingDlg::OnApply() {
  // While the page number is -1, PanelPageLinesPreview draws nothing, so storing and reloading
  // leave no preview behind. The number is put back before returning.
  const int kept = *CurPagePtr;
  *CurPagePtr = -1;
  StoreBand();
  // Filling leaves no element selected; LoadBand, which follows, chooses it and its edge again.
  FillElements();
  LoadBand();
  *CurPagePtr = kept;
  return true;
}

void COrdelPanelSetEdgingDlg::OnCancel() { ClearPreview(); }

// Shows the selected band. With no row selected it prepares the controls for a new band: the last
// element if the combo still has it, otherwise the base outline with all its edges.
void COrdelPanelSetEdgingDlg::LoadBand() {
  plat::TmplDialog& d = *window();
  ClearPreview();
  const int sel = d.list_selection(601);
  if (sel < 0) {
    const int at = Element ? edge_index_of_data(d, 232, Element) : -1;
    if (at >= 0) {
      d.list_select(232, at);
      FillEdges();
      d.list_select(233, std::max(edge_index_of_data(d, 233, Edge), 0));
    } else {
      Element = 0;
      d.list_select(232, std::max(edge_index_of_data(d, 232, Desc().section.base_item), 0));
      FillEdges();
      d.list_select(233, 0);
      const int e = d.list_selection(232);
      Element = e >= 0 ? std::int32_t(d.list_data(232, e)) : 0;
      Edge = -1;
    }
    DrawPreview();
    d.invalidate();
    return;
  }
  const auto handle = std::int32_t(d.list_data(601, sel));
  // A row with data 0 has no assignment to read, so the page's present values stay as they are.
  if (handle) {
    const PNL_ASSIGN* a = pnl_assign_find_by_number(&Desc().section, handle, nullptr);
    if (!a) return;
    BandCode = a->treatment, Element = a->item, Edge = a->side;
    char name[256] = {};
    int type = 0, colour = 0;
    if (pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr) &&
        std::sscanf(name, "%d#%d", &type, &colour) == 2)
      BandType = type, BandColor = colour;
  }
  DrawPreview();
  // The option boxes follow BandOptions as last read from the page; the assignment supplies only
  // treatment, element and edge.
  for (int i = 0; i < 5; ++i) d.set_check(431 + i, (BandOptions & BAND_FLAG_BITS[i]) ? 1 : 0);
  const int at = edge_index_of_data(d, 232, Element);
  if (at != d.list_selection(232)) {
    d.list_select(232, at);
    FillEdges();
  }
  d.list_select(233, edge_index_of_data(d, 233, Edge));
  // Each step needs the one before: the list marks BandType, ReadType settles it, and the colours
  // depend on it. ReadControls then makes the members agree with what the lists could show.
  FillTypes();
  ReadType();
  FillColours();
  ReadControls();
  d.invalidate();
}

// Writes the controls into the band of the selected row: an unchanged band is left alone, a
// changed one keeps its number if the section accepts it. Without a selected row nothing is read
// or stored.
void COrdelPanelSetEdgingDlg::StoreBand() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(601);
  if (sel < 0) return;
  BandIndex = sel;
  ReadControls();
  BandCode = PanelBandBody(&Desc(), BandType, BandColor, BandOptions);
  const auto handle = std::int32_t(d.list_data(601, sel));
  // No body for the type, or a row without an assignment: the old assignment is dropped and
  // MakeEntry tries a new one. A row with a question mark thus gets another try at each store.
  if (!BandCode || !handle) {
    if (handle) pnl_assign_remove_by_number(&Desc().section, handle);
    MakeEntry(false);
    return;
  }
  const PNL_ASSIGN* a = pnl_assign_find_by_number(&Desc().section, handle, nullptr);
  if (a && a->treatment == BandCode && a->item == Element && a->side == Edge) return;
  std::int32_t kept = handle;
  if (!a || !pnl_assign_change(&Desc().section, handle, BandCode, Element, Edge)) {
    // When the section does not take the change, the assignment is removed and its row stays with
    // data 0 and a question mark.
    pnl_assign_remove_by_number(&Desc().section, handle);
    kept = 0;
  }
  d.list_delete(601, sel);
  d.list_insert(601, sel, EntryText(Element, Edge, kept == 0).c_str());
  d.list_set_data(601, sel, kept);
  d.list_select(601, sel);
  Changed();
}

// Assigns BandCode to Element and Edge and gives the result a row: a new one at the end, or the
// one at BandIndex replaced. Without a body, or when the section refuses, the row is still made,
// with data 0.
void COrdelPanelSetEdgingDlg::MakeEntry(bool add) {
  plat::TmplDialog& d = *window();
  const std::int32_t handle = BandCode ? pnl_assign_add_by_treatment(&Desc().section, Element, Edge, BandCode) : 0;
  const std::string text = EntryText(Element, Edge, handle <= 0);
  int at = 0;
  if (add) {
    at = d.list_add(601, text.c_str());
  } else {
    at = std::clamp(BandIndex, 0, std::max(d.list_count(601) - 1, 0));
    d.list_delete(601, at);
    d.list_insert(601, at, text.c_str());
  }
  d.list_set_data(601, at, std::max(handle, 0));
  BandIndex = at;
  d.list_select(601, at);
  LoadBand();
  if (handle > 0) Changed();
}

void COrdelPanelSetEdgingDlg::AddBand() {
  // With a row selected its controls are stored first, so that changes are not lost; both ways
  // leave the members equal to the controls, and the new band starts from them.
  if (window()->list_selection(601) < 0) ReadControls();
  else StoreBand();
  if (!BandType) return;
  BandCode = PanelBandBody(&Desc(), BandType, BandColor, BandOptions);
  MakeEntry(true);
}

void COrdelPanelSetEdgingDlg::DeleteBand() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(601);
  if (sel < 0) return;
  const auto handle = std::int32_t(d.list_data(601, sel));
  // If the section will not give up the assignment, the row stays too, so the list does not hide a
  // band that still exists.
  if (handle && !pnl_assign_remove_by_number(&Desc().section, handle)) return;
  d.list_delete(601, sel);
  // Deleting row 2 of three selects row 1, deleting row 0 of three the new row 0. After the only
  // row the index is -1 and LoadBand prepares for a new band.
  BandIndex = std::min(sel, d.list_count(601) - 1);
  d.list_select(601, BandIndex);
  LoadBand();
  if (handle) Changed();
}

void COrdelPanelSetEdgingDlg::Changed() {
  AfterChange();
  DrawPreview();
}

void COrdelPanelSetEdgingDlg::DrawPreview() {
  // The band's edge (all the element's edges for an all-edges band) on the top face.
  if (Element) PanelPagePreview(*this, Element, Edge, Desc().thickness);
  else ClearPreview();
}

std::intptr_t COrdelPanelSetEdgingDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!window()) return 0;
  plat::TmplDialog& d = *window();
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam))
      furn_draw_swatch(d, 821, surface, db_oid_of(BandColor), d.check(433) ? 90 : 0, furn_material_view(MaterialView));
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  // With rows in the list, a change of element or edge goes to StoreBand. With an empty list the
  // controls are only read and previewed, ready for AddBand.
  const bool bands = d.list_count(601) > 0;
  if (id == 601 && code == plat::LBN_SELCHANGE) {
    StoreBand();
    BandIndex = d.list_selection(601);
    LoadBand();
  } else if (id == 231 && code == plat::CBN_SELCHANGE) {
    ReadType();
    FillColours();
    StoreBand();
  } else if (id == 241 && code == plat::CBN_SELCHANGE) {
    StoreBand();
  } else if (id == 232 && code == plat::CBN_SELCHANGE) {
    // Edges belong to an element, so the combo is refilled before anything reads it. The selection
    // then falls on the all-edges row.
    FillEdges();
    if (bands) {
      StoreBand();
    } else {
      ReadControls();
      DrawPreview();
    }
  } else if (id == 233 && code == plat::CBN_SELCHANGE) {
    if (bands) {
      StoreBand();
    } else {
      ReadControls();
      DrawPreview();
    }
  } else if (id >= 431 && id <= 435 && code == plat::BN_CLICKED) {
    StoreBand();
    d.invalidate();
  } else if (id == 202 && code == plat::BN_CLICKED) {
    AddBand();
  } else if (id == 203 && code == plat::BN_CLICKED) {
    DeleteBand();
  } else {
    return 0;
  }
  return 1;
}
