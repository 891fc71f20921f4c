// A dimension's drawing: where its text goes and how its arrows sit
// (dim_build), and the stream of segments that draws it (extension lines,
// dimension line pieces, leader, arrowheads, text), every piece clipped
// against the text box. Geometry is in the dimension's plane.
//
// The generation keeps its text frame and working segments process-wide: it
// is not reentrant.
#pragma once

#include <cstdint>

#include "scene/drafting/draft_types.h"

// 1/0; may swap the ends, set the placement, the arrow kinds and flags.
int dim_build(DIM_REC* d, const std::uint8_t* font, const char* text_template);
// 0 also when the callback refuses a segment (what was passed stays passed).
// With text_box_only, a text that lies along the plane's axes is handed over
// as the four sides of its box (the box of its strokes) instead of its
// strokes: what the extents need, without drawing the glyphs.
int dim_generate_geometry(DIM_REC* d, const std::uint8_t* font, const char* text_template, DraftSegmentFn segment,
                          void* user, int text_box_only = 0);
int dim_text_draw(double value, const DIM_TEXT_STYLE* style, const char* text_template, const std::uint8_t* font,
                  double size_factor, DraftSegmentFn segment, void* user);

// The arrow layout of both ends.
struct DIM_ARROWS {
  D_POINT box[4];          // two box points an end
  double out_clear[2];     // clearance of an end whose arrow is turned outward
  double in_clear[2];
  double stops[4];         // inner and outer stop of end 1, then of end 2
  std::uint8_t outward[2];
};
int dim_arrow_layout(std::uint8_t* work, const DIM_REC* d, DIM_ARROWS* out);
int dim_text_box_layout(DIM_SUMMARY* layout, const DIM_REC* d, const char* text_template, const std::uint8_t* font,
                        const DIM_ARROWS* arrows);
int draft_draw_arrowhead(double size, double before, double after, double angle, const D_POINT* origin, int turned,
                         const std::uint8_t* definition, DraftSegmentFn segment, void* user);
// The same, walking the definition only inside its length.
int draft_draw_arrowhead_sized(double size, double before, double after, double angle, const D_POINT* origin,
                               int turned, const std::uint8_t* definition, std::int32_t length,
                               DraftSegmentFn segment, void* user);
int dim_clip_segment(double width, double height, DraftSegmentFn segment, void* user, const D_POINT* a,
                     const D_POINT* b);
int dim_angle_layout(const D_POINT* centre, const D_POINT* first, const D_POINT* second, int arc_dir, double p,
                     D_POINT* point, double* angle, int* turned);
int arc_chord_count(const DRAFT_ARC* arc, double chord_height);
void dim_arc_point_at(const DRAFT_ARC* arc, double t, D_POINT* out);

// A segment callback that grows a box (from the empty box) by what is drawn.
struct DRAFT_BOX {
  D_POINT lo{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  D_POINT hi{GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  int drawn = 0;
};
int draft_box_segment(const D_POINT* a, const D_POINT* b, void* box);

// The current text frame (rotation about z, then origin) that dim_clip_segment
// and the text drawing map through.
void dim_text_frame_set(double angle, const D_POINT* origin);
void dim_text_frame_clear();
