// Cut places (incuts) of panel elements and of panels being edited: cut-outs
// of a standard shape placed against a side of the panel's outline or at a
// free point of its plan, and free cut-outs taken from a drawn contour. They
// are operations of the panel part's draft; the element options and the
// panel command's menu add, delete, move, edge and edit them.
//
// Handlers answer 3 done (also when nothing was changed), 0 cancelled or
// failed, other input results as the request gave them. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/elements/incut_shapes.h"
#include "furniture/panels/draft.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct CONTOUR;
struct PanelDesc;
struct ElemDesc;

constexpr int INCUT_MAX_EDGES = 10;
constexpr double INCUT_SNAP = 50, INCUT_SNAP_TURNED = 300;
// Side codes of a placement: the four sides of the outline, then free points.
constexpr std::int32_t INCUT_FREE = 9, INCUT_FREE_OLD = -1;
// The shape code of a contour cut-out (its parameters are the contour).
constexpr std::int32_t INCUT_CONTOUR_CODE = 1;
// The shape of the panels' slots, free items that are no cut places.
constexpr std::int32_t INCUT_SLOT_SHAPE = 602;

// The module's record of the last cut place added.
extern INCUT_PARAMS incut_last;

// One allowed side of the outline in the plan: from a to b, with its code;
// an arc piece also through mid.
struct CUT_EDGE {
  D_POINT a{}, b{};
  std::int32_t side = 0;
  int arc = 0;
  D_POINT mid{};
};
// 1 when the record allows the side code.
int IncutSideAllowed(const INCUT_PARAMS& p, std::int32_t side);
double IncutSnap(const INCUT_PARAMS& p);
// The pieces of the draft's base outline on the sides the record allows (side
// code 2k + 1 runs from corner k to corner k + 1; an outline without side
// codes gives its corner quadrilateral): their number, at most
// INCUT_MAX_EDGES; the corners are given out for the placement.
int CutPlaceEdges(DRAFT* draft, const INCUT_PARAMS& p, CUT_EDGE out[INCUT_MAX_EDGES], double corners[8]);
// The side a plan point goes to: the edge whose line (an arc's circle) is
// nearest (the first on ties) with the projection in *at, or INCUT_FREE with the point itself when
// that projection lies farther than snap.
std::int32_t CutPlaceEdgePoint(const CUT_EDGE* edges, int count, const D_POINT& point, double snap, D_POINT* at);
// The placement of a cut place at a plan point on a side (x from the side's
// reference corner, y 0) or free (x, y the point); 0 for another side code.
int CutPlacePlacement(const double corners[8], std::int32_t side, const D_POINT& at, const INCUT_PARAMS& p,
                      PNL_PLACE* out);
// Adds a cut place of the record at the plan point as the edge pick places
// it; the new item, 0 when refused (also for the contour code, whose items
// only a contour makes).
std::int32_t CutPlaceAddAt(DRAFT* draft, const INCUT_PARAMS& p, const D_POINT& point);

// Whether a draft item is a cut place: placed on a side, at a point, or free
// (-1) when it is no slot.
int CutPlaceIs(const PNL_OP& op);
int CutPlaceCount(const DRAFT* draft);
// Removes every cut place; the other items stay. The number removed.
int CutPlacesClear(DRAFT* draft);
// Shifts the item by (dx, dy) of the panel's plan, turned into its side's
// frame; an item on another side code is left and reported. 1 when moved.
int OB_CorrectOneCutPlace(DRAFT* draft, std::int32_t key, double dx, double dy);

// A parameter set by number (2 kind, 3 shape code, 4..15 shape parameters,
// 16..19 side flags B..E). 0 with the message to show when the number or
// the value is refused, the record unchanged.
int IncutNumberCheck(int number, std::string* message);
int IncutParamSet(INCUT_PARAMS* p, int number, double value, std::string* message);

// The placement of a contour whose plane frame is given, in the plan of a
// panel at panel_matrix: 1 same normal, 3 opposite (flags), 0 when the planes
// are not parallel. A mirroring panel toggles the PNL_MIRROR_Y bit.
int ContourCutoutPlace(const MAT4& contour_frame, const MAT4& panel_matrix, PNL_PLACE* out);
// Adds the contour (its placement then reset) as a cut-out of the panel
// part; the new item, 0 when it does not lie parallel (message shown).
std::int32_t ContourCutoutAddContour(PanelDesc* part, CONTOUR* contour);
std::int32_t ContourCutoutAdd(PanelDesc* part, ENT_HEADER* contour);

// The record of a cut place as the parameter dialog edits it: its kind from
// the flags, its shape's code and numbers (the count left 0 for the dialog
// to set); 0 for a contour cut-out or no such item. Put writes the record
// back (kind, turn, shape and numbers) in its place; 1 when done.
int CutPlaceRecordGet(DRAFT* draft, std::int32_t key, INCUT_PARAMS* out);
int CutPlaceRecordPut(DRAFT* draft, std::int32_t key, const INCUT_PARAMS& p);

// The edging section of a cut place: the band material and colour of its
// band treatment (0 and 0 without one).
void CutPlaceSectionGet(DRAFT* draft, std::int32_t key, std::int32_t* id, std::int32_t* par);
// Gives the cut place the band of the material and colour for a panel of
// the thickness, on all its sides, in place of the one it had; id 0 takes
// the band away. 1 when done.
int CutPlaceSectionSet(DRAFT* draft, std::int32_t key, std::int32_t id, std::int32_t par, double thickness);
// Asks the edging of a cut place into the record: kept (17002 or an empty
// answer), none (28569), a typed section id with parameter 0 (28560; a
// cancelled number means none) or the edging dialog on the element (17319).
// 3 with the record set, 0 when cancelled or refused.
int CutPlaceSectionAsk(ElemDesc* desc, INCUT_PARAMS* params);

// The display objects of the cut places (flags 0x1000 and 4, a 2-byte key
// blob each) placed by the panel matrix: a Group, the one object, or null.
ENT_HEADER* CutPlacesDisplay(DRAFT* draft, const MAT4& panel_matrix, int colour);
// The key a display object carries; -1 without.
std::int32_t CutPlaceKeyOf(const ENT_HEADER* object);
int CutPlacePick(ENT_HEADER* group, ENT_HEADER** picked, int offer_all);

// The element command's options.
int CutPlaceAdd();
int CutPlaceDelete(int contour);
int CutPlaceMove();
int CutPlaceSection();
int CutPlaceEdit();
// The panel command's side of it; the panel part's placement is the
// panel's frame. The menu reads the picked panel into the part.
int CutPlaceAddToPanel(PanelDesc* part);
int CutPlaceDeleteFromPanel(PanelDesc* part, ENT_HEADER* panel);
int CutPlaceMoveInPanel(PanelDesc* part, ENT_HEADER* panel);
// The picked cut place goes to the panel command's item editor (the figure
// editor), whose figure takes its place as a contour cut-out: 3 when it was
// accepted (also when there was nothing to show), else the editor's status.
int CutPlaceEditInPanel(PanelDesc* part, ENT_HEADER* panel);
int PanelCutPlaceMenu(PanelDesc* part, ENT_HEADER** panel);

// Fills the element command's cut-place options.
void cut_places_install();
