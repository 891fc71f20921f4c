// Rubber-band previews recorded into the preview slots: the parameter
// registers the draw routines read, their setters (each also records its
// bytes into the slot, so a replay restores the register before drawing) and
// the operations that record a figure and draw it at once.
//
// Colour 244 in colour 1 means automatic: 245 in the current view, 246 in
// the others. Colour 242 draws nothing.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

constexpr int RUBBER_MAX_POLYLINE = 200;
constexpr int RUBBER_LABEL_SIZE = 512;

#pragma pack(push, 1)
struct RUBBER_SEG_STYLE {
  std::int16_t style;
  std::int32_t p1, p2, p3;
};
#pragma pack(pop)
static_assert(sizeof(RUBBER_SEG_STYLE) == 14);

struct RUBBER_REGS {
  std::uint8_t colour_a, colour_b, colour_c;
  std::int32_t param_d;       // text
  std::int32_t marker_kind;
  RUBBER_SEG_STYLE seg_style;
  D_POINT point1, point2;
  std::uint8_t param_e;       // spare
  std::uint8_t has_point2;
  std::int32_t param_a;       // plain segments
  std::uint8_t pair[2];       // plain segments
  std::int32_t param_b;       // markers, text
  std::int32_t param_c;       // text
  std::int32_t poly_count;    // 0..200
  std::int32_t poly_x[RUBBER_MAX_POLYLINE + 400];  // room for scratch beyond the count
  std::int32_t poly_y[RUBBER_MAX_POLYLINE];
  char label[RUBBER_LABEL_SIZE];
};
RUBBER_REGS& rubber_regs_value();

// Setters: store and record.
void rubber_set_color_a(int slot, int colour);
void rubber_set_color_b(int slot, int colour);
void rubber_set_color_c(int slot, int colour);
void rubber_set_param_a(int slot, std::int32_t value);
void rubber_set_param_b(int slot, std::int32_t value);
void rubber_set_param_c(int slot, std::int32_t value);
void rubber_set_param_d(int slot, std::int32_t value);
void rubber_set_param_e(int slot, int value);
void rubber_set_pair(int slot, int b1, int b2);
void rubber_set_seg_style(int slot, int style, std::int32_t p1, std::int32_t p2, std::int32_t p3);

// Operations (the batch's result when a figure was drawn, else 1).
int inp_rubber_two_points(int slot, const D_POINT* p1, const D_POINT* p2);
int inp_rubber_segment(int slot, const D_POINT* p1, const D_POINT* p2);
int inp_rubber_marker(int slot, const D_POINT* p, int kind);
// The label is cut to 511 characters.
int inp_rubber_text(int slot, const D_POINT* p, const char* text);
int inp_rubber_point_or_line(int slot, const D_POINT* p1, const D_POINT* p2);
// A short text centred in a small framed box at p (style 0 plain, 1 the
// value being asked for, inverted); the text registers it borrows are put
// back afterwards, so markers recorded later keep their size and colours.
int inp_rubber_box_view(int slot, const D_POINT* p, const char* text, int style);
// Records at most 200 offsets and no draw command (0 points: the count only).
void inp_rubber_polyline(int slot, const std::int32_t* xs, const std::int32_t* ys, int n);
// A block arrow along +x, 25 pixels long.
void rubber_record_arrow(int slot);
// Clears the slot and records the arrow again.
void inp_marker_redraw(int slot);
// The arc (or whole circle) as plain segments into slot 1: 48 for a circle,
// else |sweep| / 2π × 48 truncated and at least 3; points through the matrix.
// The number of segments recorded.
int inp_rubber_arc_segments(const MAT4* matrix, const ARC_DATA* arc, int whole);
// The arc's segment end points (count + 1 of them, at most 49) without recording.
int rubber_arc_points(const MAT4* matrix, const ARC_DATA* arc, int whole, D_POINT* out);

// The draw and extents routines the operations record.
int rubber_draw_two_points(int selector);
int rubber_draw_segment(int selector);
int rubber_draw_marker(int selector);
int rubber_draw_text(int selector);
int rubber_draw_point_or_line(int selector);
void rubber_extents_two_points(int view, float low[2], float high[2]);
void rubber_extents_one_point(int view, float low[2], float high[2]);
void rubber_extents_point_or_line(int view, float low[2], float high[2]);

// An edited light's rubber bands (the light marking's seams), in the first
// standard preview slot: its symbol as plain segments in colour 240, its
// position as the light's marker in two colours.
void rubber_light_segment(const D_POINT* a, const D_POINT* b);
void rubber_light_marker(const D_POINT* p, int colour1, int colour2);
// Lets an edited light draw its rubber bands into the preview slots (fills
// the light marking's seams), once the slots exist; remove empties them.
void rubber_light_install();
void rubber_light_remove();
