// "cutdraft" (7055): a section drawing of a product. The user picks the
// product, a point of the cut plane and a point on the viewer's side; the
// product's marked objects are collected (section_context.h), the panels are
// cut by the plane and those behind it outlined, dimensions are set outside
// the drawing's box, and the drawing is shown in the object list window or
// handed to the drawing program (furn_elem_seams.section), then saved as a
// scene file beside the current scene and discarded. The scene is not
// changed, and the drawing state (colour, line type and width code, the
// dimension style's values) is the same after the command on every path.
#pragma once

#include <cstdint>
#include <string>

#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/solid/cntr.h"

struct ENT_HEADER;
struct SectionDrawContext;

constexpr int SECTION_DRAW_COMMAND = 7055;

// The module-wide settings, set at every start of the command.
struct SectionDrawSettings {
  std::int16_t header = 0;
  double contour_width = 1.0;    // ten times it is the line width code while drawing
  double dimension_width = 0.3;  // ten times it is the width byte of drafting objects
  double scale = 1.0;            // divides the text height
  double text_height = 18.0;
  double arrow_value = 10.0;
  std::uint8_t colour = 0;
  double style_a = 2.0;          // copied into the dimension style
  double style_b = 0.0;
  std::int16_t style_code = 7;
  std::uint8_t style_flag = 1;
};
extern SectionDrawSettings section_draw_settings;
// The module option for the output: 0 or less the object list window, else
// the drawing program.
extern std::int32_t section_draw_output;

// One dimension of the drawing: its two points, the side its line goes to
// (a direction) and the dimension object (owned by the record until taken).
struct SectionDimRecord {
  D_POINT p1, p2, side;
  ENT_HEADER* dimension;
};

using SectionCompareFn = int (*)(const ENT_HEADER* a, const ENT_HEADER* b);
// The section objects of the collected context at the plane into out (which
// is initialised): the cut of every panel and cross copy the compare
// callbacks accept, and the outline of every panel behind the plane, in
// world coordinates. Nonzero on success (also when nothing was made).
int SectionBuildFromContext(SectionDrawContext* context, int mode, const CNTR_PLANE* plane, ENT_LIST* out,
                            SectionCompareFn first, SectionCompareFn second);
// Where a dimension's line goes, in the drawing's frame: outside the box on
// the record's side, gap beyond it; a side not along an axis (x, y, z
// checked in that order, within the length tolerance) keeps a zero offset.
D_POINT SectionDimensionOffset(const D_POINT& side, const D_POINT& p1, const D_POINT& p2, const D_POINT box[2],
                               double gap);
// The drawing's file: the scene's folder and name with
// "_Последний чертеж разреза" and ".j7"; "БезИмени…" without a folder for a
// scene without a file (no path, or only a folder).
std::string SectionDrawingPath(const char* scene_path);

// The drawing of a product seen from point along direction (towards the
// viewer), with the context prepared: 3 made (also when the section gave
// nothing: message 13508), 0 failed. The context is released.
int SectionDrawProduct(SectionDrawContext* context, ENT_HEADER* product, const D_POINT& point,
                       const D_POINT& direction);
// The command's handler.
int CmdCutDraft();
void section_command_install();
