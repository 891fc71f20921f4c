// The panel sheet's pages of the outline's edges: angle cuts (kind 1,
// template 6054), incuts (kind 2, 6055) and edge bands (kind 3, 6056). What
// the pages decide without a window is here too, so that it can be checked
// on its own: the cut types and the numbers a new type starts with, the cut
// items inside the outline's parameter block, the pieces of the panel's
// working record and its bands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "furniture/dialogs/panel_sheet.h"
#include "furniture/elements/incut_shapes.h"
#include "furniture/panels/panel_desc.h"
#include "ui/controls/com_controls.h"

std::unique_ptr<COrdelPanelPage> MakePanelAnglesPage();
std::unique_ptr<COrdelPanelPage> MakePanelEdgingPage();

// --- Angle cuts

// The cut of one side: a type code (0 none) and four numbers, 36 bytes at
// 80 + 36·side of the outline parameter block.
struct PanelAngleCut {
  std::int32_t CutType = 0;
  double CutValues[4] = {0, 0, 0, 0};
};
constexpr int ANGLE_CUT_OFFSET = 80, ANGLE_CUT_BYTES = 36, ANGLE_CUT_TYPES = 7;
PanelAngleCut PanelAngleCutGet(const std::uint8_t* block, int side);
void PanelAngleCutPut(std::uint8_t* block, int side, const PanelAngleCut& cut);

// The cut types in the order of the type combo (texts 5400…5407): the code
// (field 0), the caption, how many numbers it takes (0..4) and their captions.
std::int32_t AngleCutTypeCode(int index);
std::string AngleCutTypeCaption(int index);
int AngleCutValueCount(int index);
std::string AngleCutValueCaption(int index, int value);
// The numbers a side shows when it gets a new type of this code, and whether
// the third is to be negative (box 431); the count of numbers set.
int AngleCutNewValues(std::int32_t code, double values[4], bool* third_negative);

// The outline element made again from the block (its kind kept) and the block
// taken into the description. An outline the working record holds as a drawn
// contour (no generator makes its kind from parameters) keeps its element and
// takes only the block. 0 when the element cannot be made from the block;
// the description is then as it was.
int PanelOutlineReplace(PanelDesc* d, const std::uint8_t* block);

// --- Incut shapes

// The shape list, its codes and positions: furniture/elements/incut_shapes.h.
// The shape's caption, how many numbers it takes (0..4) and their captions, from its text.
std::string IncutShapeCaption(int index);
int IncutShapeParamCount(int index);
std::string IncutShapeParamCaption(int index, int param);

// --- Contour pieces and their names

// A piece of the contour is coded edge · 1000 + element.
inline std::int32_t PanelPieceElement(std::int32_t code) { return code % 1000; }
inline std::int32_t PanelPieceEdge(std::int32_t code) { return code / 1000; }

// The text of an edge of the outline of a parametric panel: text 29388 field
// m, m = 3, 6, 2, 7, 4, 8, 1, 5 for edges 1..8 (held to that range).
int PanelOutlineEdgeField(std::int32_t edge);
// A piece of the expanded contour: its element and edge.
struct PanelPiece {
  std::int32_t Element = 0, Edge = 0;
};
// The pieces of the description's working record: the outline's elements
// with their side numbers, every other operation's outline with its own.
std::vector<PanelPiece> PanelContourPieces(PanelDesc* d);
// The distinct elements of the pieces in their order, and the distinct
// edges of one element.
std::vector<std::int32_t> PanelPieceElements(const std::vector<PanelPiece>& pieces);
std::vector<std::int32_t> PanelPieceEdges(const std::vector<PanelPiece>& pieces, std::int32_t element);
// Whether a piece lies on the element's edge (-1: on any of its edges).
bool PanelPiecesHave(const std::vector<PanelPiece>& pieces, std::int32_t element, std::int32_t edge);
// The element combos' entry of a contour element: the outline (text 29495
// field 8) or an operation's (field 16 for an added one, else 9, with its
// id); empty for an element the working record does not hold.
std::string PanelElementEntry(PanelDesc* d, std::int32_t element);
// The edge combos' entry of an element's edge: for the outline of a
// parametric panel text 29388 by PanelOutlineEdgeField, else text 29495
// field 7 with the number.
std::string PanelEdgeEntry(const PanelDesc* d, std::int32_t element, std::int32_t edge);
// The lines of a contour element's pieces on `edge` (-1: all of them),
// raised by `lift` along z and placed by the panel's matrix, written into
// the stream (PanelPreviewPutLine); how many.
int PanelElementPreviewLines(PanelDesc* d, std::int32_t element, std::int32_t edge, double lift, BSTREAM* stream);
// The angle page's side s (0..3) for the preview: the upright at the start of
// the outline's piece coded 1, 3, 5 or 7, then the piece coded 8, 2, 4 or 6
// on the top face, placed with the panel; the lines written.
int PanelSidePreviewLines(PanelDesc* d, int side, BSTREAM* stream);
// A page's preview of an element's edge(s) in preview slot 1 (the old one
// cleared first); nothing while the sheet validates (CurPage -1).
void PanelPagePreview(COrdelPanelPage& page, std::int32_t element, std::int32_t edge, double lift);
// The same for the lines a page writes into the stream (their count answered).
void PanelPageLinesPreview(COrdelPanelPage& page, const std::function<int(BSTREAM*)>& lines);
// Combo `id` filled with the pieces' elements (item data the element), nothing selected.
void PanelFillElementCombo(plat::TmplDialog& d, int id, PanelDesc* desc, const std::vector<PanelPiece>& pieces);
// Combo `id` filled with the element's edges, after an all-edges entry (text
// 29495 field 19, item data -1) when asked; the first selected.
void PanelFillEdgeCombo(plat::TmplDialog& d, int id, const PanelDesc* desc, const std::vector<PanelPiece>& pieces,
                        std::int32_t element, bool all_edges);

// --- Edge bands

// The band flags in the order of boxes 431..435.
constexpr std::int32_t BAND_FLAG_BITS[5] = {1, 2, 0x40000000, static_cast<std::int32_t>(0x80000000u), 8};
// The assignment kind of edge bands in the working record.
constexpr std::int32_t BAND_KIND = 2;

// A band of the working record: its assignment number, element, edge (-1
// all), treatment (the section body) and the body's type, colour and flags.
struct PanelBand {
  std::int32_t Handle = 0, Element = 0, Edge = -1, Code = 0;
  std::int32_t Type = 0, Color = 0, Options = 0;
};
// The bands whose element (and edge) still has pieces; the others are taken
// out of the record.
std::vector<PanelBand> PanelBandsList(PanelDesc* d, const std::vector<PanelPiece>& pieces);
// The band's section body for the panel's thickness: its id, 0 when it
// cannot be made.
std::int32_t PanelBandBody(const PanelDesc* d, std::int32_t type, std::int32_t color, std::int32_t options);

// --- The angle cuts page (kind 1): the four sides in list 601 ("*" after a
// side with a cut), the selected side's type in combo 231 and its numbers in
// edits 101..104 (captions 471..474), box 431 for a negative third number of
// type code 3, button 201 for a cut from the cutting collection, picture 498.
// A reading that finds a change makes the outline element again from the
// changed block; a block that gives no outline is refused (text 29685 field 4).
class COrdelPanelSetAnglesDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetAnglesDlg() : COrdelPanelPage(6054, PANEL_PAGE_ANGLES) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnCancel() override;

  int Active = 0;
  int CurSide = 0;
  std::string ErrorText;
  std::vector<std::string> PictureNames;

  // The controls read into the side's cut; 1 on success (also without a change).
  int ReadCut(bool quiet);

 private:
  void FillSides();
  std::string SideText(int side, bool cut) const;
  void Layout();
  void SideSelected();
  void TypeSelected();
  void FromCollection();
  void DrawPreview();
  void DrawPicture(plat::Surface2D* surface);
};

// --- The edge bands page (kind 3): the panel's bands in list 601 (item data
// the assignment number, 0 for a band not made, shown with "?"), the
// selected band's element (232) and edge (233, first entry all edges), its
// type (231) and colour (241) from the catalogue bridge, its five flags
// (431..435) and the colour's swatch (821, view 1014). Every change of a
// control is stored into the working record at once.
class COrdelPanelSetEdgingDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetEdgingDlg() : COrdelPanelPage(6056, PANEL_PAGE_EDGING) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnCancel() override;

  int Active = 0;
  std::vector<PanelPiece> Pieces;
  std::int32_t BandType = 0, BandColor = 0, BandOptions = 0, BandCode = 0;
  std::int32_t Element = 0, Edge = -1;
  int BandIndex = 0, TypeIndex = 0, ColorIndex = 0;
  CNvxViewCtrl MaterialView;  // view control 1014, bound when the preview class is there

 private:
  std::string EntryText(std::int32_t element, std::int32_t edge, bool missing);
  void FillBands();
  void FillElements();
  void FillEdges();
  void FillTypes();
  void ReadType();
  void FillColours();
  void ReadColour();
  void ReadControls();
  void LoadBand();
  void StoreBand();
  void MakeEntry(bool add);
  void AddBand();
  void DeleteBand();
  void Changed();
  void DrawPreview();
};
