// Editing a placed long element by its grips: markers at its ends, middle,
// long sides, height handle and corners; each click or option changes the
// description read from the element (a length at one end, a side offset, a
// height or side shift, the element dialog, a corner cut) and the element is
// built again in its place in one undo step. A second mode gives several
// picked elements of one sub-kind the catalogue element and material of the
// edited one. While the user picks, a tooltip describes the element under
// the cursor.
//
// Handlers answer 3 done, 0 failed or cancelled, other input results as the
// request gave them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/elements/elem_desc.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

constexpr int ELEM_GRIP_MAX = 10;
// Lengths and usable depths never go below this.
constexpr double ELEM_GRIP_MIN_SIZE = 10;

// One grip: where it stands, the field of the value prompts' text that
// labels it, and its picture (two texts of comma-separated coordinates,
// 0 none) with its scale.
struct ELEM_GRIP {
  D_POINT at{};
  std::int32_t label_field = 0;
  std::int32_t x_text = 0, y_text = 0;
  double x_scale = 1, y_scale = 1;
};

// The grips of an element of the description's kind over its footprint
// (corners 0..3 around it, 4..7 above them): the ends (0, 1), the middle (2)
// and, for panel elements, the side offsets (3, 4), the height handle (5)
// and the four corners (6..9). The number filled.
int ElemGripPlaces(const D_POINT corners[8], const ElemDesc& d, ELEM_GRIP out[ELEM_GRIP_MAX]);
// The edited length (at the start or the far end) changed by t: not over
// max_length, plain lengths at least ELEM_GRIP_MIN_SIZE, legs of bent
// elements at least the bend radius. A start edit moves the matrix so the
// far end stays; the cut places of the edited side follow. The change made.
double ElemGripLengthApply(ElemDesc* d, MAT4* matrix, int at_start, double t, double max_length);
// The usable depth (the width less the third and fourth sizes) changed by c
// through the fourth size (side 1) or the third (side 0): at most
// max_depth, at least ELEM_GRIP_MIN_SIZE, the edited size never negative.
void ElemGripTrimApply(ElemDesc* d, int side, double c, double max_depth);
// The tooltip of a long element: position mark, kind name, article, length;
// empty for another object. At most 300 characters.
std::string ElemHoverText(const ENT_HEADER* object);

int ElemGripEdit();  // option 28574 of the element command
int ElemGrips(ENT_HEADER* picked);
int ElemGripLength(ENT_HEADER* picked, MAT4* matrix, int at_start);
int ElemGripTrim(int side);
int ElemGripCornerCut(ENT_HEADER* picked);
int ElemMultiApply(ENT_HEADER* first);
// The pick prompt's draw callback: the tooltip of the first object listed
// (mode 1 only; 1 otherwise without drawing).
int ElemHoverInfo(int x, int y, ENT_HEADER** objects, int count, int mode);
// The picked element replaced by one built from CurElemDesc in its place (in
// its group, which is copied) in undo step 7051; 3, or 0 when nothing could
// be built or placed (the scene unchanged).
int ElemReplaceObject(ENT_HEADER* picked);

// Fills the element seams' replacement step.
void grips_install();
