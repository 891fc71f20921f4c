// Unit numbering before the cutting and production exports: every furniture
// unit gets a running number ("NUnit"), the number of its enclosing unit
// ("ULayers") and, when nested, its place within its top-level unit
// ("PorNumber" 1, 2, 3 ... in walk order). Also the small readers the
// exports share: the unit test, text attributes with a length limit, and the
// lengths of a panel outline's sides.
//
// Attributes are found by name; an object without them is passed over. The
// numbers stay on the objects after the export (they are not undone).
#pragma once

#include <cstdint>

#include <string>

#include "core/text/guid.h"

struct CONTOUR;
struct ENT_HEADER;
struct ElemDesc;

// 1 when the object carries the presence attribute, or carries the value
// attribute with a value not above 9 or one that cannot be read as a number.
int HasAttrOrSmallValue(const char* value_name, const char* presence_name, const ENT_HEADER* object);
// The object's text of the attribute, at most limit - 1 characters (limit at
// most 512) and a zero into out; 0 without a readable text (out untouched).
int ReadTextAttr(const char* name, const ENT_HEADER* object, char* out, int limit);

// Numbers the units of every top-level object of the scene, the running
// number going on from one object to the next. 1.
int RenumberUnitsForExport();
// The same for one top-level object, the running number from 1 again.
int RenumberUnitsInObject(ENT_HEADER* object);

// The lengths of the outline's elements summed by side (the high part of
// each element's code, 1 to 8, into lengths[side - 1]): lines their chord,
// arcs their length. 0 without an outline (lengths zero).
int PanelSideLengths(const CONTOUR* outline, double lengths[8]);
// The same for a panel: a group stands for its first member (repeatedly);
// a Panel object gives its outline with its operations. 0 for other objects.
int ObjectPanelSideLengths(ENT_HEADER* object, double lengths[8]);

// The catalogue names of a long element: its name and one blank into
// long_name, its material's name, and both ids, through the catalogue
// bridge. 0 when the long element is not found (nothing written) or its
// material is not (long_name already written).
int DbBridgeGetLongMaterialNames(const ElemDesc& d, std::string* long_name, OID* long_id, std::string* material_name,
                                 OID* material_id);
// The catalogue material of a description's kind (panel, profile or rail).
OID ElemDescMaterial(const ElemDesc& d);
