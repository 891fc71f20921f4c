// Panel elements (kind 1: worktops and the like, cut from a sheet material or
// made from a profile): the built panel group, the section record of the
// element's material, and the outline inset by the edge profiles, bowed or
// hollowed along its sides and cut at its corners.
//
// Failures give null (or 0) silently and release what they made; the element
// builder destroys a half-built object.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"

struct CONTOUR;
struct ENT_HEADER;

// The element codes of the outline: sides 1, 3, 5, 7 (side k is 2k + 1),
// corners 8, 2, 4, 6 (corner k is 2k, corner 0 is 8).
constexpr std::int32_t ELEM_SIDE_CODES[4] = {1, 3, 5, 7};
constexpr std::int32_t ELEM_CORNER_CODES[4] = {8, 2, 4, 6};

// The group of a kind-1 description: a kind-2 rectangle from the block's
// sizes, corner cuts and side values as the outline, the material's section
// and thickness, the edge profiles' bodies on their elements; "FurnType"
// "010300" for sub-kind 2, else "010100".
ENT_HEADER* ElemPanelBuild(ElemDesc* d);
// The section record and block width of the material: a sheet gives its
// width and thickness (no body); a profile of section kind 100 its width and
// thickness (no body); any other profile a straight body of the block's
// length moved by the profile's first size along y. 0 for another kind or an
// unknown material.
int ElemSectionFromMaterial(ElemPanelBlock* block, DRAFT* section);
// The straight profile body of the block's length from its material.
ENT_HEADER* ElemProfileBodyForLength(const ElemPanelBlock* block);

// The edge size of side k: the inner size of its edge profile when it has one, else 0.
double ElemPanelEdgeSize(const ElemPanelBlock* block, int side);
// The four inset corners and the sides between them (lines, or arcs for side
// values beyond the tolerance: positive bows the side outward from its ends
// moved inward, negative hollows it at its middle), as one closed outline in
// out (a new allocation). 0 when two bowed sides do not meet in one point.
int ElemPanelOutlineRecord(D_POINT corners[4], CONTOUR* out, const ElemPanelBlock* block);
// Each corner's cut, reduced by the edge sizes of its two sides, applied to
// the outline. 0 when a cut fails.
int ElemPanelCutCorners(const D_POINT corners[4], CONTOUR* outline, const ElemPanelBlock* block, int flag);
// Both steps; 1 with the outline in out.
int ElemPanelOutline(const ElemPanelBlock* block, CONTOUR* out);

// Fills the panel builder of elem_builders.
void panel_element_install();
