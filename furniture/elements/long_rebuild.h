// Placed long elements built again from the description they carry: with the
// current template's element and material, or with the element of the same
// catalogue list that has the old element's width; ready-made models of long
// elements loaded and rebuilt the same way; parametric objects recomputed in
// place. Failures give null and leave the scene as it was.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// The undo step of every rebuild of long elements.
constexpr std::int32_t LONG_REBUILD_UNDO = 7051;

// A long element (ObjType 1) of CurElemDesc's sub-kind built again; the new
// object (outside the scene, placed and attributed as the old one) or null.
ENT_HEADER* LongRebuildOne(ENT_HEADER* object, int by_catalogue);
// Each member of a group of long elements (ObjType 2) rebuilt in its place in
// the group; the group, or null for another object.
ENT_HEADER* LongRebuildGroup(ENT_HEADER* group, int by_catalogue);
// As a group, else as one element, by the catalogue.
ENT_HEADER* LongRebuildByCatalogue(ENT_HEADER* object);
// The model file of the module's data folder inserted with the placement as a
// group of long elements of the sub-kind, rebuilt by the catalogue; only a cut
// place count of 1 loads a model.
ENT_HEADER* LoadLongModel(int count, const char* name, int sub_kind, const MAT4* placement);
// The parametric object the holder holds recomputed and put in its place in
// the scene; with out, the object out refers to lends its placement first and
// out then receives the new object's first member. 1 replaced, 0 not.
int ParamObjRecompute(ENT_HEADER** holder, ENT_HEADER** out);

// The scene's long elements (and groups of them) rebuilt in their places in
// one undo step LONG_REBUILD_UNDO; each replaced entry of the list takes its
// new object. The number rebuilt.
int LongRebuildInScene(ENT_HEADER** objects, int count, int by_catalogue);
