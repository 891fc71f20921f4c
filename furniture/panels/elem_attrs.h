// The furniture attributes every built element carries (its type, kinds,
// codes, catalogue article and price, length, cut names and side facings),
// and the identity attributes carried over to an object that replaces another.
// Attribute definitions that are missing are passed over.
#pragma once

#include "furniture/elements/elem_desc.h"

struct ENT_HEADER;

// Writes all element attributes onto the freshly built object.
void SetElementAttributes(ENT_HEADER* object, const ElemDesc* d);
// The facing of side 0..3: with bit 0 of the side's attachment its profile id
// and its size (sides 0 and 2 the element's length, 1 and 3 the first
// catalogue section size), else a zero id and 0. skip: touches nothing. 1.
int ElemSideFacing(const ElemDesc* d, int side, ObjId* id, double* size, int skip);
// A kind-1 panel's "Facer_B".."Facer_E" set again as edge-band lengths: the
// contour length of each side with an edge profile, plus the lengths of cut
// corners with edge profiles. 1 when the object is such a panel.
int SetPanelEdgeLengthAttrs(ENT_HEADER* object);
// "Position" and "UnicID" of the source set on the target, each only when the
// source has it.
void CopyPositionAndUnicID(const ENT_HEADER* from, ENT_HEADER* to);
// The element number of a catalogue id: its kind word as a signed number.
std::int32_t ElemIdNumber(const ObjId& id);

// A panel of a loaded scene (its "ObjType" 1 and a kind-1 description) built
// again from its description in its place; for a furniture item ("ObjType"
// 2) its member panels. The new object, or null when nothing was rebuilt.
ENT_HEADER* RebuildLoadedPanel(ENT_HEADER* object);

// Fills the module neighbours' panel rebuild and profile test.
void elem_attrs_install();
void elem_attrs_uninstall();
