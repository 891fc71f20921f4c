// Display lists back into pixels: a replay walks a view's list (or one
// object's records in it), projects and clips the geometry to the view's
// window and hands lines and markers to the routines its entry point
// installs: the view raster (screen and base maps), a caller's buffer, the
// view driver's pixel operation or a pick buffer. The same routines draw
// lines while they are recorded. Replays poll for a break and can stop and
// resume where they stopped. Process-wide state, main thread, not re-entrant.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/kernel/vp2.h"
#include "geom/model/o_entity.h"

struct VIEW_REC;

// Where a resumable replay stopped (displist_state.progress).
struct DL_PROGRESS {
  int finished = 1;  // 0: interrupted, resume next time
  DL_POS pos{};
  int inherited = 0;
  std::uint8_t weight = 0;
  std::uint8_t colour = 0;
};

// The pixel writer a marker is drawn through.
using DL_PIXEL_FN = int (*)(int x, int y, int colour);

// What the replay asks of other layers; an empty slot does as its line says.
struct DL_REPLAY_SEAMS {
  // Standard (style up to 6) and symbol markers at a pixel; the raster
  // marks fill it with the standard markers (symbol markers, the projections'
  // drawing, are not built). Empty: nothing.
  void (*marker)(int x, int y, std::int32_t style, int colour, DL_PIXEL_FN pixel) = nullptr;
  // The printer's width in pixels of a line weight (printing of views, not
  // built). Empty: the weight itself.
  double (*scaled_weight)(int weight) = nullptr;
  // One step of the print progress. Empty: nothing.
  void (*print_step)() = nullptr;
  // The progress display at an object header of a whole-list replay: the
  // bytes read so far (the status bar's progress steps its innermost open
  // level). Empty: nothing.
  void (*progress_step)(std::int32_t bytes) = nullptr;
};
extern DL_REPLAY_SEAMS dl_replay_seams;

// A caller's 8-bit picture: one colour index a pixel, rows of `width`.
struct DL_BITMAP {
  std::uint8_t *bytes = nullptr;
  int width = 0, height = 0;
  // The colour the codes from 240 up draw in (a top object's 243 too, which
  // has no colour before it to keep); 0: drawn as they are.
  int code_colour = 0;
};
// A pick buffer and the colour a pick writes.
struct DL_PICK_VIEW {
  VIEW_REC *view = nullptr;
  std::uint8_t *bytes = nullptr;
  int width = 0, height = 0;
  std::uint8_t colour = 1;
};

// Entry points: each installs its routines and target, replays, and puts the
// skip mask back to 260 and the other switches to their defaults. 1 unless
// stopped (a break, a broken list).
int displist_draw_to_buffer(VIEW_REC *view, BSTREAM *list, std::uint8_t *buffer, int width, int monochrome,
                            int markers_on, int brush, int substitute);
int displist_draw_to_bitmap(DL_BITMAP *bitmap, VIEW_REC *view, BSTREAM *list);
int displist_draw_to_bitmap_projected(DL_BITMAP *bitmap, VIEW_REC *view, BSTREAM *list);
int displist_draw_view(VIEW_REC *view, BSTREAM *list, int highlighted_only, int hide_extra);
int displist_draw_view_projected(VIEW_REC *view, BSTREAM *list);
int displist_draw_object_view(VIEW_REC *view, BSTREAM *list, DL_POS position, int colour, int hide_extra);
int displist_draw_driver(VIEW_REC *view, BSTREAM *list, int highlighted_only, int hide_hidden);
int displist_draw_object_driver(VIEW_REC *view, DL_POS position, int colour, int hide_hidden);
int displist_draw_part_driver(VIEW_REC *view, DL_POS position, int colour, int part);
int displist_draw_driver_projected(VIEW_REC *view, BSTREAM *list);
int displist_draw_object_pick(DL_PICK_VIEW *pick, DL_POS position);

// Replays with the routines installed.
int displist_replay(const VP2_MAP *window, BSTREAM *list);
int displist_replay_object(DL_POS position, const VP2_MAP *window, int colour);
int displist_replay_projected(VIEW_REC *view, BSTREAM *list);
int displist_replay_object_projected(VIEW_REC *view, DL_POS position, int colour);
int displist_draw_sections(const VP2_MAP *window, BSTREAM *list);

// Drawing into the view raster while recording. The current object's walk
// flags, colour and weight are those the recorder set.
void replay_use_view_raster(const VP2_MAP *window);
void replay_set_current(std::uint32_t walk_flags, std::uint8_t colour, std::uint8_t weight);
void view_raster_line_now(float x1, float y1, float x2, float y2, int overlay);
void view_raster_point_now(std::int32_t style, const float point[2], int overlay);
void view_raster_segments_now(int overlay);

// Lines through the view driver, in drawing coordinates.
void view_draw_line_driver(const VP2_MAP *window, double x1, double y1, double x2, double y2);
void view_draw_line_slot(int slot, double x1, double y1, double x2, double y2);

// Pixel helpers the routines share.
// Cohen-Sutherland against a window (a point on the border is inside); 0
// rejected.
int dl_clip_line(double x0, double y0, double x1, double y1, double wx0, double wy0, double wx1, double wy1,
                 double out[4]);
// The highlight pattern's colour at a pixel for cell size s.
int dl_pattern_colour(int x, int y, int colour, int cell);
// Tests: the next `count` wide-brush tables cannot be had.
void dl_brush_fail_allocations(int count);
