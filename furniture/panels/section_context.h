// The working context of a section drawing and the object walk's callbacks
// that fill it: the marker attribute (text 5933 field 0) marks the cut plane
// object (1), the object across the plane (2) and the panels to draw (3);
// Line objects with the note attribute (text 5933 field 1) give annotation
// lines. Beside them the two small routines of the export to the drawing
// program (attributes and line styles) and the export of a hatch object.
//
// Failures are messages (13001 with the texts named at each function); a
// callback that answers 0 ends the walk. Main thread.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;
struct OMOD_WALK;

// A panel entirely behind the plane: its box in section coordinates, its
// thickness along its "TypePan" axis and that code.
struct SECTION_PANEL_ITEM {
  D_POINT box[2];
  std::uint8_t reserved[48];
  double thickness;
  std::int32_t type_pan;
};

// The object across the plane: a copy (owned by the context, in world
// coordinates), its box in section coordinates and its cut direction (one
// axis +1 or -1, the others 0).
struct SECTION_CUT_ITEM {
  ENT_HEADER* copy;
  D_POINT box[2];
  double direction[3];
};

// An annotation line behind the plane: the note's code, its two ends (world),
// its half-width; box is the 2D box of the ends in the drawing's frame, set
// by the command once that frame is known.
struct SECTION_NOTE_ITEM {
  std::int16_t code;
  D_POINT start, end;
  double half_width;
  double box[4];  // min x, min y, max x, max y
};

struct SectionDrawContext {
  std::int32_t marker_attribute;   // definition numbers; 0 none
  std::int32_t note_attribute;
  // Copies of the panels taken for drawing, in world coordinates.
  ENT_LIST panel_objects;
  BARR panel_sections;             // SECTION_PANEL_ITEM
  BARR cut_objects;                // SECTION_CUT_ITEM
  BARR note_lines;                 // SECTION_NOTE_ITEM
  std::int32_t plane_seen;         // value-1 marker met
  std::int32_t cross_seen;         // value-2 marker met
  D_POINT plane_points[2];         // the cut plane object's box, section coordinates
  D_POINT view_direction;          // world; the panels' thickness axis must lie along it
  D_POINT plane_normal;            // the plane: n · p + offset = 0 (world)
  double plane_offset;
  MAT4 to_plane;                   // world to section coordinates (z: signed distance)
  MAT4 view_matrix;                // turns a panel's axis (world) into the view's frame
  ENT_LIST created_objects;        // made for the drawing, destroyed with the context
};

// Zero-fills; then 1 ready, or 0 after the message (no catalogue: 5831
// field 0; a definition missing or of the wrong type: 5933 fields 2 or 3),
// the context left zeroed.
int SectionDrawContextInit(SectionDrawContext* context);
// Destroys the copies and the created objects and frees the arrays.
void SectionDrawContextFree(SectionDrawContext* context);
// Sets the plane (unit normal, offset), the view direction and the matrices
// from them; the section frame has z along the normal and its origin on the
// plane nearest the world origin.
void SectionContextSetPlane(SectionDrawContext* context, const D_POINT* normal, double offset);

// Post-visit of the walk (user[0] the context): leaving the object marked 1
// (2) clears the plane (cross) flag; met with the flag clear, 29458 field 0
// (1) and the walk stops (0).
int SectionMarkerCheck(ENT_HEADER* object, OMOD_WALK* walk);
// Pre-visit of the walk (user[0] the context): sorts the object into the
// context by its marker value and takes note lines from Lines with the note
// attribute. 0 ends the walk (a second plane or cross object, a note that is
// not five numbers), else 1.
int SectionCollect(ENT_HEADER* object, OMOD_WALK* walk);
// Walks the product (world coordinates) with SectionCollect before and
// SectionMarkerCheck after each object; the walk's result (1 or 3 when it
// went through).
int SectionCollectProduct(SectionDrawContext* context, ENT_HEADER* product);
// Colour and line setting for an outline of the drawing: the core's current
// ones. 1 when there is an object.
int SectionDrawAttributes(const ENT_HEADER* object, const ENT_HEADER* other, std::int16_t* colour,
                          std::uint8_t* line_setting);
// The drawing program's style of a width code and line type at the current
// drawing scale s (ten times it, whole part): width s with type 3 → 9, a
// narrower one with type 0 → 2 or type 5 → 3, anything else 1.
int SectionLineStyle(int width, int line_type);
// Walk pre-visit of the export (user[0] the drawing document): a Frame (11)
// with a hatch blob of the current print scale goes to the document as a
// hatch of its boundary segments; 3 then (its members are not walked), else 1.
// A blob shorter than its count of segments says is refused whole.
int SectionExportHatch(ENT_HEADER* object, OMOD_WALK* walk);

// The hatch blob as the export reads it: u16 size, u32 tag, f64 angle, f64
// stored height, u16 pattern, u8 mode, f64 level, MAT4, i32 count, count
// records of two 2D points (f64 x4).
constexpr int SECTION_HATCH_HEAD = 165;
constexpr int SECTION_HATCH_MATRIX_AT = 33;
