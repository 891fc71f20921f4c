// What placement, counting and numbering read of a furniture object: the
// attribute getters with the value each gives when the attribute is missing,
// the test that tells furniture from plain geometry, the long-element kind
// and the placement flags of a group. None of them changes the object.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// 1 for a furniture object: a FurnType that is not the base type "010000…",
// else a UnitCode, else an ObjType of at most 9.
int IsFurnitureObject(const ENT_HEADER* object);
int GetObjType(const ENT_HEADER* object);         // -1 when absent
int GetPlaceTypeAttr(const ENT_HEADER* object);   // 0 when absent
int GetAngleTypeAttr(const ENT_HEADER* object);   // -1 when absent or undefined
int GetPositionAttr(const ENT_HEADER* object);    // -1 when absent
// When absent, the module's current UnicID counter.
int GetUnicIDAttr(const ENT_HEADER* object);
// LongsType, else the kind told by the first four characters of FurnType
// ("0301".."0310"), else -1.
int GetLongsType(const ENT_HEADER* object);
// 1 and the reference point of the object's Inbuilt list; 0 when it has none.
int GetInbuiltPoint(const ENT_HEADER* object, D_POINT* point);
// The placement flags of a group: highest byte a class 0..4, the lower bytes
// refine it; 255 for a parametric group of an unknown type.
std::uint32_t TObjTypePlacementFlags(const ENT_HEADER* group);

// The number and text of a furniture attribute by its module handle; the
// getters' common reads. Texts are cut at `size` - 1 characters.
int furn_attr_number(const ENT_HEADER* object, int attr, double* value);
int furn_attr_text(const ENT_HEADER* object, int attr, char* text, int size);
// The same by an attribute definition's number.
int attr_number_by_def(std::int32_t definition, const ENT_HEADER* object, double* value);
// A yes/no attribute of the module: 1 when present and yes.
int furn_attr_truth(const ENT_HEADER* object, int attr);
// Sets a number attribute of the module; 1 when stored.
int furn_attr_set_number(ENT_HEADER* object, int attr, double value);
// Sets a text attribute of the module; 1 when stored.
int furn_attr_set_text(ENT_HEADER* object, int attr, const char* text);
