// The holes of a panel section drawing: the hole list built from the section
// data (each hole tagged with the face box it lies in), and the holes drawn
// and dimensioned in the drawing plane: a circle with two centre lines per
// hole square to the plane (solid when open to the front face, dashed from
// the back), chain dimensions of the centres along x and y per hole kind, and
// a label "%%c<diameter> <count>отв." per group of equal holes.
//
// Failures: nothing here reports. A hole that lies in no face box, or whose
// axis is not square to the drawing plane, is left out; a dimension or label
// that cannot be made is left out and makes DrawPanelHoles answer 0. The
// objects made go to the section data's object list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"

struct DIM_TEXT_STYLE;

// A hole entry of the section data, in model coordinates.
struct SECTION_HOLE {
  std::int16_t kind;  // holes of one kind have one diameter
  D_POINT start, end;  // the axis
  double radius;
};

// A face entry: two corners in model coordinates and their box in the
// drawing's coordinates (minimum x, y, z, then maximum x, y, z).
struct SECTION_FACE {
  D_POINT corners[2];
  double box[6];
};

// The section data record of a panel section drawing; read here, never
// changed but for the extents and the object list the drawing grows.
struct SECTION_DATA {
  BARR faces;  // SECTION_FACE
  BARR holes;  // SECTION_HOLE
  D_POINT ext_min, ext_max;  // the drawing's extents
  MAT4 matrix;               // model to drawing; the section plane becomes z = 0
  ENT_LIST objects;          // what the drawing made
};

// A hole as the drawing takes it: axis points in the drawing's coordinates.
struct HOLE_ITEM {
  std::int16_t kind;
  double radius;
  D_POINT start, end;
  std::uint8_t flag;  // 0 here
  std::int32_t face;  // 0-based index of the face entry
};

// The drawing settings of the hole drawing.
struct HOLE_DRAW_SETTINGS {
  std::int16_t mode;   // 1 or 2: the sort directions of the chains
  double main_width;   // the weight byte is ten times it
  double thin_width;
  double overhang;     // of the centre lines beyond the circle
  std::uint8_t colour;
  double ratio[2];     // label height = ratio[0] / ratio[1] x 1.5
};

// One drawn hole for the labels.
struct HOLE_DIM_ENTRY {
  D_POINT centre;
  std::int16_t count;
  std::int16_t kind;
  double diameter;
};

// Chain axes.
enum HoleChainAxis : int { HOLE_AXIS_X = 0, HOLE_AXIS_Y = 1 };

// Builds the hole items of the record (FindHoleFace for each), draws them
// with DrawPanelHoles and frees them; 1 in every case.
int CollectSectionHoles(SECTION_DATA* record, const HOLE_DRAW_SETTINGS* settings);
// Moves the item's axis into the drawing's coordinates, finds the first face
// box the hole meets, stores its index and appends a copy of the item to
// items (HOLE_ITEM); nothing appended when no face is met. 1, or 0 when the
// append fails.
int FindHoleFace(HOLE_ITEM* item, BARR* items, const SECTION_DATA* record);
// Widens the box by the extents of each object of the list; objects without
// extents are passed over; the box is not reset first.
void ExtendBoxByObjects(const ENT_LIST* list, D_POINT* box_min, D_POINT* box_max);

// Draws and dimensions the holes (HOLE_ITEM) of the panel's section drawing;
// the answer of the last placement (1 when nothing was placed).
int DrawPanelHoles(SECTION_DATA* panel, const BARR* items, const HOLE_DRAW_SETTINGS* settings);
// The circle and centre lines of a hole at the centre (kind 1 front, 2 back);
// 1, or 0 when an object cannot be made.
int DrawHoleSymbol(const HOLE_DRAW_SETTINGS* settings, const HOLE_ITEM* hole, int kind, const D_POINT* centre,
                   ENT_LIST* out);
// Linear dimensions between consecutive points further apart than 1.0 along
// the axis, their line at `position` across it; `last` marks the chain of the
// last group (its end texts go outside when they do not fit). 1, or 0 when a
// dimension cannot be made.
int DrawHoleChain(const std::vector<D_POINT>& points, const DIM_TEXT_STYLE* style, int kind, double position,
                  int axis, double angle, const HOLE_DRAW_SETTINGS* settings, bool last, ENT_LIST* out);
// The label text of a group of holes: "%%c", the diameter, a blank, the
// count and "отв." (code page 1251).
std::string HoleLabelText(int count, double diameter);
// The label of a group beside its last hole: a Group of the text and a
// two-line leader; null when it cannot be made.
ENT_HEADER* HoleLabel(int count, const HOLE_DRAW_SETTINGS* settings, double height, const HOLE_DIM_ENTRY* last);
// Weight, line type and colour of an object at once; nothing for no object.
void SetObjectPen(ENT_HEADER* object, std::uint8_t weight, std::uint8_t line_type, std::uint8_t colour);

// Comparators (qsort style: negative, 0, positive).
int HoleCmpXAsc(const D_POINT* a, const D_POINT* b);
int HoleCmpXDesc(const D_POINT* a, const D_POINT* b);
int HoleCmpYAsc(const D_POINT* a, const D_POINT* b);
int HoleCmpYDesc(const D_POINT* a, const D_POINT* b);
int HoleCmpKind(const HOLE_ITEM* a, const HOLE_ITEM* b);
// By kind, then count, then y ascending, then x ascending where the y values
// agree within the tolerance.
int HoleCmpDimEntry(const HOLE_DIM_ENTRY* a, const HOLE_DIM_ENTRY* b);
