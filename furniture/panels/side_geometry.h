// The sides of a panel as scene geometry: each element of its outline (a
// line, an arc or a spline run) carried into the scene by the panel's
// placement and bent with the panel when it is bent; the rubber-band preview
// of them, the side faces (a Frame of line items, the element under the
// bottom and under the top face) and the pick test against the cursor.
//
// A side code is kind x 1000 + number (code_high, code_low3). Main thread
// only: the side faces are collected in module state between the calls.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/curves/contour_prim.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct CONTOUR;
struct PanelBent;

// The primitive of an outline element (GEO_ELEM type 2 line, 4 arc, 10
// spline) into out; mirrored set turns an arc's bulge (its middle point
// reflected across its chord). The side objects below never ask for it: a
// mirroring placement carries an arc over as it carries the panel's body.
// 1, or 0 for a point, a circle or an arc without a circle.
int SidePrimElem(const CNT_PRIM* element, int mirrored, GEO_ELEM* out);

// The element as a new scene object (not in the scene): bent round the
// panel's bend axis when the record bends, then carried by the placement
// (null: none). A bend that fails gives the flat element without placement.
// Null when the type data makes no object. The points stay the caller's.
ENT_HEADER* SideElementObject(const PanelBent* bent, double thickness, const MAT4* placement, std::int32_t kind,
                              const void* points);

// The world points of an object's curves, one chain per line, arc (split at
// the module's arc tolerance) or path member; splines by their sample walk.
using SideChain = std::vector<D_POINT>;
int SideObjectChains(ENT_HEADER* object, std::vector<SideChain>* chains);

// The chord tolerance arcs of the sides are drawn and faced with.
extern double side_arc_tolerance;

// Side faces: flag 1 starts (the collection emptied, bottom the placement,
// top the placement moved by the thickness along its z), flags 1 or 2 with
// an element add its faces (each segment of the element, under the bottom
// and the top matrix, its four edges as line items), flag 4 finishes: the
// new Frame object holding the items, or null when none were added.
enum : int { SIDE_FACES_START = 1, SIDE_FACES_ADD = 2, SIDE_FACES_FINISH = 4 };
ENT_HEADER* SideFaceObject(const PanelBent* bent, const CNT_PRIM* element, double thickness, const MAT4* placement,
                           int flags);

// Rubber-band preview of every element of the panel's outline (panel: a
// group with a tag-61 blob): 1, with the bend record, thickness, placement
// and the outline (the caller frees it with cnt_free_points) handed back;
// 0 when the panel does not read.
int PanelSidesPreview(PanelBent* bent, double* thickness, MAT4* placement, ENT_HEADER* panel, CONTOUR* outline);

// The faces of every element of contour `list` that carries the side code,
// previewed through a side-face object.
void PreviewSidesWithCode(const CONTOUR* outline, double thickness, std::int32_t code, const MAT4* placement,
                          std::int32_t list, const PanelBent* bent);

// The first element (contours in order) whose placed curve crosses the pick
// aperture round the view point (view coordinates, as the views' pick takes
// them): non-zero with its side code and contour number, else 0.
int SideHitTest(const D_POINT* view_point, const CONTOUR* outline, double thickness, const PanelBent* bent,
                std::int32_t* code, const MAT4* placement, std::int32_t* list);

// The preview and pick steps on one element object: its chains as rubber
// segments (2 when the redraw must stop, else 1), a side-face object's line
// items as marker segments in all views, and whether a chain, projected into
// the view, crosses the aperture (1) or not (0).
int RubberPrimitive(ENT_HEADER* object);
int RubberFaceStream(ENT_HEADER* object);
int ClipPrimitive(ENT_HEADER* object, const float low[2], const float high[2]);
