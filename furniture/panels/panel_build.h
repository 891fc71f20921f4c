// A panel's scene object from its description: its slots turned into cuts of
// the panel record, the Panel object made and put in a group, the group's
// bodies named and typed, material colours applied, the size and band
// attributes set, the tag-61 blob stored and the group placed. Also the
// standard orientations of a new panel, the developed size of bent panels
// and the common colour and layer of an existing panel.
//
// The description's working record is not consumed: the object is built from
// a copy of it. Failures give null (or 0) silently; callers report them.
#pragma once

#include <cstdint>

#include "furniture/panels/panel_desc.h"

struct ENT_HEADER;

// The band ids of sides 0..3 (side k covers the outline's elements 2k and
// 2k + 1) and a second band id found on any side.
struct PanelBandRecord {
  std::int32_t side[4] = {0, 0, 0, 0};
  std::int32_t second = 0;
};

// Where a slot starts on the outline and its direction (turned by its angle):
// by the outline kind and the slot's position code, a the offset across, b
// the offset along. 0 for a four-point outline without its points.
int PanelSlotStart(const PanelDesc* d, const PanelSlot& slot, D_POINT* start, D_POINT* direction);
// The three values of the slot's cut (item type 602): its length (the length
// field when longer than the tolerance, else twice the outline's diagonal),
// its width, and how far it reaches back behind its start (that doubled
// diagonal for a length field of about 0, else 0).
void PanelSlotValues(PanelDesc* d, const PanelSlot& slot, double values[3]);
// The slot's flag word: passes (1..12) x 16 + 3.
std::int32_t PanelSlotFlags(const PanelSlot& slot);

// The outline's box; 0 when the description has no outline.
int PanelOutlineExtent(PanelDesc* d, D_POINT* min, D_POINT* max);
// 1 when the outline has an arc or a slanted edge; the bands of its sides
// (the edge treatments assigned to the outline's elements, named
// "band#second#..." as the section bodies are) into the record.
int PanelBandIds(PanelDesc* d, PanelBandRecord* out);

// The panel group; a material number, when given, stands for the
// description's material in the colour lookup. Before the build the band
// references are made again for the thickness (one that can no longer be
// made is taken off), the butts get their treatments on their elements and
// the slots their cuts; the description keeps these.
ENT_HEADER* PanelDescMakeObject(PanelDesc* d, const std::int32_t* material);
// A Panel object built elsewhere (the parameter-set panel) made the same
// panel group with the description's values. The group, or null with the
// panel destroyed.
ENT_HEADER* PanelDescWrapBody(ENT_HEADER* panel, PanelDesc* d);
// Orientation 11 vertical across (turned about y, moved by the thickness
// along x), 12 horizontal, 13 and 14 frontal (13 moved down by the
// thickness); a point moves it there; all in the current user coordinates.
ENT_HEADER* PanelDescMakeOriented(PanelDesc* d, int orientation, const D_POINT* point);
// 1 for 11..14; otherwise message 13001 with text 29494 field 0 and 0.
int IsPanelOrientation(int value);

// The developed size of a bent panel (shapes 4 and 5) into its width, or its
// height when bent along the height; the outline becomes a rectangle. 0 for
// other shapes or a rise under 0.1 (the size is then 0).
int PanelDescBentSizes(PanelDesc* d);

// The object's colour unless it is "by block"; else the one colour of its
// sheet and band bodies ("FurnType" 01… and 05…), -2 mixed, -1 none.
int PanelCommonColour(ENT_HEADER* object);
// The same for layers (255 none).
int PanelCommonLayer(ENT_HEADER* object);
// Colours of the material (through the colour holder's seam) on the sheet
// bodies, face looks of the description's marks, band colours on the bands;
// nothing for colour mode 2.
void PanelApplyMaterial(ENT_HEADER* object, const std::int32_t* material, const PanelDesc* d);
