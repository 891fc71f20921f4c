// What the element builders and their neighbours share: named parameters of
// a catalogue item (a profile or material, by its number) from the module's
// parameter cache, how an item's section is made, probes of an object tree
// for attribute values, two plan-line services and the profile list that
// collects section objects until they are grouped.
//
// Everything answers its failure through its result only; nothing is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;

// Parameter kinds of the cache.
enum : int { ITEM_PARAM_NUMBER = 5, ITEM_PARAM_TEXT = 8 };

// 1 and the value when the item's parameter is a number; 0 and out 0 otherwise.
int ObjGetNumParam(std::int32_t item, const char* name, double* out);
// 1 and the text (in the narrow code page) when the parameter is a text that
// fits the caller's buffer with its terminator; 0 and an empty out otherwise.
int ObjGetTextParam(std::int32_t item, const char* name, char* out, std::size_t size);
// N1 of the item.
int ItemThickness(std::int32_t item, double* out);
// N1 of the item its N3 names when N3 is at least 1, else of the item itself.
int ItemThicknessVia(std::int32_t item, double* out);
// By S3: 1 a contour object (Path, Spline or PolyLine), 2 another object, 100
// no S3 or an object that does not load. The name goes out either way.
int ItemSectionKind(std::int32_t item, std::string* section);
// 1 with the name when the item has S3, else 1000.
int ItemHasSection(std::int32_t item, std::string* section);
// The standard sheet: length 3000, width 1800; always 0.
int ItemDefaultSheet(std::int32_t item, double* length, double* width);

// Probes of an object and every part below it, by attribute definition: true
// when a part's numeric value, truncated to 16 bits, is one of the list.
bool ObjHasAttrValue(std::int32_t definition, ENT_HEADER* object, const std::uint16_t* values, int count);
// True with the first value met when a part has the attribute; out untouched otherwise.
bool ObjFirstAttrValue(std::int32_t definition, ENT_HEADER* object, std::uint16_t* out);

// The plan lines A1A2 and B1B2: 1 with out their intersection at the height
// of A1, 0 for parallel (or degenerate) lines and out untouched.
int LinesIntersect2D(const D_POINT* a1, const D_POINT* a2, const D_POINT* b1, const D_POINT* b2, D_POINT* out);
// The end of the segment nearer to the last pick point.
void NearerSegmentEnd(const D_POINT segment[2], D_POINT* out);

// The profile list: section objects of a profile run until they are grouped.
// The grouped run goes to the pending objects the element runs take up.
extern ENT_LIST ProfileList;
extern ENT_LIST ElemPendingList;
void ProfileListClear();
// The item's section object: a contour section turned by -pi/2 in its plane
// and extruded by the length, or a body section as it loads; transformed by
// the matrix and appended. 1, or 0 with nothing added.
int AddProfileSection(std::int32_t item, double length, const MAT4* matrix);
// The list grouped into one object appended to the pending objects; 0 for
// an empty list.
int ProfileListToPending();
// Extents of the item's section object in its own frame (a contour extruded
// by 100, not turned): width the y extent, height the z extent, and their
// lowest values. 1, or 0 when it cannot be built.
int ProfileSectionExtents(std::int32_t item, double* width, double* height, double* low_y, double* low_z);
