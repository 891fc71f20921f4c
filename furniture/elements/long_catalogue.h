// Catalogue sizes of long elements through the furniture-database bridge:
// the two section sizes every long-element command and export needs, and the
// greatest length of one piece. Both answer 0 silently; callers fall back
// to their own defaults.
#pragma once

#include "furniture/elements/elem_desc.h"

// The material id that opens the description's kind block.
const ObjId* LongDescMaterial(const ElemDesc* d);
// Sheet material: the long element's width and the sheet's thickness;
// profile: its section width and height; baluster material: its first two
// values. 1, or 0 (material kind 3, a failed request) with the outputs
// unchanged.
int LongDescResolveCatalogue(const ElemDesc* d, double* first, double* second);
// 1 when the long element and its material are found; length then gets the
// sheet's greatest piece length when the sheet request succeeds.
int LongDescMaxLength(const ElemDesc* d, double* length);
// The lengths a straight profile's two angled end cuts (type 1) take off its
// cut length: the section width times the tangent of the cut's angle, 0 for an
// end cut square or of another type. 1, or 0 with both 0 when the catalogue
// does not resolve the profile.
int LongEndCutReductions(const ElemDesc* d, double* start, double* finish);
