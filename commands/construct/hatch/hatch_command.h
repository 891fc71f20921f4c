// The command hatch (1062): closed planar curves filled with the lines of
// the current hatch style's pattern. The lines are packed as Line items of a
// Frame, or of several Frames under a Group when there are more than 32,000.
// The hatch object keeps its style, plane and boundary in an attached record
// tagged "DASH", so that `edit` can rebuild it with another style; a rebuild
// that gives no lines deletes the hatch. Curves in one plane (the same or
// opposite normal and the same offset) make one hatch; each plane its own.
//
// Results: 3 with the hatches added in one undo step, 0 after a failure
// (the step cancelled, the scene as it was), else the result that ended a
// prompt.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/curves/hatch/hatch_fill.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct ENT_LIST;

// The current style (kept for the run): angle (radians), scale, the number
// of the pattern among the drafting record's hatches, and the scale mode (0:
// the scale is multiplied by the current text height).
struct HATCH_STYLE {
  double angle = 0;
  double scale = 1;
  std::uint16_t pattern = 0;
  std::uint8_t scale_mode = 1;
};
extern HATCH_STYLE hatch_style;

struct HATCH_SEAMS {
  // The hatch style dialog on the style: 3 accepted, 0 failed, else
  // cancelled. Filled by the drafting styles' dialogs. Empty: the style is
  // used as it is (3).
  int (*style_dialog)(HATCH_STYLE* style) = nullptr;
};
extern HATCH_SEAMS hatch_seams;

// The attached record: size (u16, 165 + 32 n), "DASH", the style (angle,
// scale, pattern, mode), the plane height, the plane matrix (plane to
// world), n and n boundary segments in plane coordinates; little-endian,
// followed by two zero bytes so that the block holds the size it names
// after its size field.
struct HATCH_RECORD {
  HATCH_STYLE style;
  double z = 0;
  MAT4 plane;
  std::vector<HATCH_EDGE> edges;
};
constexpr int HATCH_RECORD_HEAD = 165;
// The block, or empty when it would reach 65,535 bytes.
std::vector<std::uint8_t> hatch_record_block(const HATCH_RECORD& r);
// 1 with the record of the object's block; 0 when it has none or it is damaged.
int hatch_record_read(const ENT_HEADER* object, HATCH_RECORD* out);

// Builds hatches of the curves in the selection list (or rebuilds the one
// hatch there when edit is set) and appends them to out. 1, or 0 after a
// failure (what was made for the failing plane is destroyed).
int hatch_build(ENT_LIST* out, int edit);
// The pattern generator's line in plane coordinates at the running build's
// height: written as a Line item unless its ends meet within the length
// tolerance. 1 to go on, 0 when it cannot be stored.
int hatch_emit_line(double x1, double y1, double x2, double y2);
int hatch_style_edit();
// The top object of a pick when its layer lets it be picked and it carries a hatch record.
ENT_HEADER* hatch_pick_filter(ENT_HEADER* object);

int cmd_hatch();
void hatch_set_handler();
