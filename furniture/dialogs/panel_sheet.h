// The panel property sheet: pages over the caller's panel description, edited
// in place, each accepted change rebuilding the caller's working object (at
// once with the apply-at-once box 431 ticked, else on Apply). Run by the panel
// entry function (dlg_entry_seams.COrdelPanelDlg): values the object slot
// (ENT_HEADER**), the selector (int*), the description (PanelDesc*) and the
// chosen element (std::int32_t*, may be null). The sheet's end decides the
// entry's result: OK with a contour request 2, with a reopen request 3, else 1.
//
// Page kinds in sheet order: 0 main (template 6053), 1 angle cuts (6054, not
// with a free contour), 2 incuts (6055), 3 edge bands (6056), 4 slots (6058),
// 5 butt machining (6059), 6 fixings (6060), 7 decorations (6073), 8 mills
// (6057). Selector -1 adds kinds 0..7, a kind 0..8 adds that page alone.
//
// The sheet remembers its last page (selector -1 only) and the apply-at-once
// state under the keys of text 29685 fields 1 and 3; the profile sheet the same
// under text 29686. The profile sheet itself is in profile_sheet.h.
//
// A page is a COrdelPanelPage made by the page maker of its kind:
// MakePanelMainPage (panel_main.h), MakePanelAnglesPage, MakePanelIncutPage,
// MakePanelEdgingPage (panel_edges.h), MakePanelSlotPage, MakePanelButtPage,
// MakePanelFixingPage, MakePanelDecoratePage, MakePanelMillPage
// (panel_machining.h). The sheet owns the pages it makes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "geom/kernel/vec.h"
#include "ui/dialogs/tmplsheet.h"

struct BSTREAM;
struct ENT_HEADER;
struct PanelDesc;
struct ProfileDesc;

// Page kinds of the panel sheet.
enum : int {
  PANEL_PAGE_MAIN = 0,
  PANEL_PAGE_ANGLES = 1,
  PANEL_PAGE_INCUTS = 2,
  PANEL_PAGE_EDGING = 3,
  PANEL_PAGE_SLOTS = 4,
  PANEL_PAGE_BUTTS = 5,
  PANEL_PAGE_FIXINGS = 6,
  PANEL_PAGE_DECORATIONS = 7,
  PANEL_PAGE_MILLS = 8,
  PANEL_PAGE_KINDS = 9
};

// Ids and texts the sheets share with their pages.
constexpr int PANEL_SHEET_AUTO_APPLY_ID = 431;   // the apply-at-once check box
constexpr int PANEL_PREVIEW_SLOT = 1;            // the preview slot the pages draw into
constexpr int TXT_PANEL_PICTURE_LIBRARY = 29356;  // field 0: the picture library's file name

// What the panel sheet shares with its pages.
struct PanelSheetData {
  PanelDesc* Desc = nullptr;             // the caller's; pages write accepted values into it
  ENT_HEADER** ObjectSlot = nullptr;     // the working object; a rebuild may replace it
  int EditContour = 0;                   // a contour button ended the sheet: result 2
  int AutoApply = 0;                     // box 431: every accepted change rebuilds the object
  std::string PictureLib;                // the module's data folder + text 29356 field 0
  int Reopen = 0;                        // free <-> parametric outline: result 3
  int CurPage = -1;                      // the sheet index shown; -1 while a page validates in OnApply
  int Selector = -1;                     // -1 all pages, else the one kind
  std::int32_t ChosenElement = 0;        // in: the caller's element; out: the one whose contour is to be edited
};

// What the profile sheet shares with its two pages.
struct ProfileSheetData {
  ProfileDesc* Desc = nullptr;
  ENT_HEADER** ObjectSlot = nullptr;
  int AutoApply = 0;
  std::string PictureLib;
  int CurPage = 0;
};

// The section of a previewed element: its kind (4 an arc bend, 5 runs), the
// side flag (the bend runs along the second size), q and the mirror flag.
struct PanelPreviewSection {
  std::int32_t kind = 0, side = 0;
  double q = 0;
  std::int32_t mirror = 0;
};

class COrdelPanelDlg;

// What the pages of both sheets share: edits read as macro expressions, with
// the evaluator's words as the edit's tip.
class CFurnSheetPage : public uitmpl::TmplSheetPage {
 public:
  explicit CFurnSheetPage(int template_id) : TmplSheetPage(template_id) {}

  // The control's text as a macro expression: true with its value; else the
  // evaluator's words become the control's tip, it gets the focus unless
  // quiet, and false (the caller keeps what it had).
  bool EvalDouble(int id, double* value, bool quiet);
  bool EvalInt(int id, int* value, bool quiet);
  // The tip text of a control (kept, and shown as its hint); empty hides it.
  void SetTip(int id, const std::string& text);
  std::string Tip(int id) const;
  void HideTips();
  // The dialog options of the furniture module.
  static bool ColouredCaptions();
  static bool MarkChanges();
  static int AngleCutSource();

 private:
  std::map<int, std::string> tips_;
};

// The base of the panel pages: the four members the sheet sets when it adds
// the page, and what a page asks of its sheet.
class COrdelPanelPage : public CFurnSheetPage {
 public:
  COrdelPanelPage(int template_id, int kind) : CFurnSheetPage(template_id), kind_(kind) {}

  PanelSheetData* Sheet = nullptr;
  int* CurPagePtr = nullptr;
  std::int32_t* ChosenPtr = nullptr;
  int PageIndex = -1;

  int kind() const { return kind_; }
  PanelDesc& Desc() const;
  // The sheet's services (preview, element names, ending the sheet).
  COrdelPanelDlg* Panel() const;

  // CurPage := PageIndex (unless a page is validating) and a repaint.
  bool OnSetActive() override;
  // Preview slot 1 cleared and the tips hidden.
  bool OnKillActive() override;
  // The sheet has moved by (dx, dy): pages move what floats with them.
  virtual void OnSheetMoved(int dx, int dy) {
    (void)dx;
    (void)dy;
  }

  // After an accepted change: with AutoApply the object is rebuilt and the
  // page marked unmodified, else the page is marked modified.
  void AfterChange();
  // Clears preview slot 1.
  void ClearPreview();
  // The Apply check of a page: run with the preview held back (the sheet's
  // CurPage -1); when it fails the sheet is brought to this page.
  bool ApplyChecked(const std::function<bool()>& check);

 private:
  int kind_;
};

// Page makers: a new page of their kind (panel_main.h, panel_edges.h,
// panel_machining.h); the sheet takes it. The sheet knows them only through
// COrdelPanelDlg::Makers, which panel_sheets_install fills, so the pages may
// build on the sheet without the sheet depending on them.
using PanelPageMaker = std::unique_ptr<COrdelPanelPage> (*)();

class COrdelPanelDlg final : public uitmpl::TmplSheet {
 public:
  // Pages of the selector in kind order; the description's shape decides the angle page.
  COrdelPanelDlg(const char* caption, int selector, PanelDesc* desc, ENT_HEADER** object_slot);
  // Clears preview slot 1.
  ~COrdelPanelDlg() override;

  // The makers by page kind; a kind without one adds no page.
  static std::array<PanelPageMaker, PANEL_PAGE_KINDS> Makers;

  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

  PanelSheetData Data;
  // Sheet index of each kind, -1 when the kind was not added.
  std::array<int, PANEL_PAGE_KINDS> PageOfKind{};
  COrdelPanelPage* PageOf(int kind) const;

  // Ends the sheet with OK at once (the contour and reopen requests).
  void EndWithOK();
  // The Apply command: the shown page applied, then the object rebuilt.
  void ApplyNow();
  // Rebuilds the working object from the description.
  void RebuildBody();

  // Shows the element a page selected in preview slot 1: `count` line
  // records of the stream (PanelPreviewPutLine), with the solid flag turned
  // into the section's solid from the three points and the two sizes (while
  // the core cannot make that solid, the lines alone). Nothing for a count
  // below 1 or a stream that holds fewer records.
  void DrawElementPreview(BSTREAM* stream, int count, int solid, const D_POINT points[3], double size1, double size2,
                          const PanelPreviewSection& section);
  // The display text of a contour element of the description (edge -1) or of one of its edges.
  std::string GetElementName(std::int32_t element, int edge) const;

 private:
  std::array<std::unique_ptr<COrdelPanelPage>, PANEL_PAGE_KINDS> pages_;
};

// Appends one line (two points in world coordinates) to a preview stream
// and counts it; 0 when the stream cannot grow.
int PanelPreviewPutLine(BSTREAM* stream, int* count, const D_POINT& a, const D_POINT& b);

// The arc segment count of a section of kind 4 with sizes size1 and q for the
// preview's solid: 1 - trunc(-2π / acos((size1 - 0.05·|q|) / size1)) held to
// 4..360; `current` when size1 is not positive or the cosine lies outside -1..1.
int PanelPreviewSegments(double size1, double q, int current);

// The apply-at-once box 431 of a sheet made on the OK button's row with
// field 2 of the sheet's text as its caption, ticked by the setting of field
// 3; Apply hidden while it is ticked, and the OK and Cancel tips. The box's
// state.
int FurnSheetAutoApplyBox(uitmpl::TmplSheet& sheet, int text_id);
// The box 431 clicked: its state into *auto_apply and Apply shown while it
// is clear; true when it is ticked (the sheet then applies at once).
bool FurnSheetAutoApplyClicked(uitmpl::TmplSheet& sheet, int* auto_apply);
// Draws item `name` of the picture library file into the control's area,
// inset by a pixel and filled with the button face first (no file: the fill).
void FurnSheetDrawPicture(plat::TmplDialog& d, plat::Surface2D* surface, int control, const std::string& library,
                          const std::string& name);
// The field of a '~'-separated language text; empty when it has none.
std::string furn_sheet_text(int id, int field);

// Fills the panel sheet's slot of the entry table (panel_sheets_install does
// this and the rest).
void panel_sheet_install();
