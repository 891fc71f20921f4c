// Drawing one printed page of the running job (print_ctx): a view mapped onto
// the page, fitted or one tile of a sheet set at a scale, sent as lines with
// the job's pens or, for shaded views, as one picture; and the outlines.
// Pages draw on the job's device page in pixels from the printable corner;
// the mappings work in paper pixels, so the physical offsets are taken off
// every point drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/print/print_job.h"

// Pen width in printer pixels of a width byte (tenths of a millimetre; 0:
// the settings' pen width); never below 1; 1 outside a job.
int print_pen_width_px(int width);
// The colour a line of colour index `colour` prints in (0x00BBGGRR).
std::uint32_t print_line_rgb(int colour);

// A rectangle's outline (paper pixels) with the black pen one pixel wide.
void print_outline(const PRINT_IRECT& r);

// The replay's callbacks of the vector path.
void print_line_callback(const VP2_MAP* map, double x0, double y0, double x1, double y1);
int print_colour_callback(int colour);
void print_width_callback(int width);

// The world window printing takes of a view: its visible window, or the
// extents of its drawing (a point or a line of a view of kind other than 1
// widened by 10 units each way); false for no such view.
bool print_view_window(int view, int visible_only, double window[4]);
// Maps the view being printed onto a device rectangle (paper pixels); the
// part the mapping fills comes back in used. 0 when a coordinate is beyond
// ±32,767 or the window has no size.
int print_fit_view(VP2_MAP* out, const PRINT_IRECT& device, PRINT_IRECT* used, int visible_only);
// Draws the view being printed through the page's mapping: as a picture when
// the printer takes pictures and the view is shaded (or wire views go as
// pictures), else, or when the picture fails, as lines. 1.
int print_draw_view();
// The picture mode a view goes in where the printer takes pictures: 2 shaded,
// 4 shaded with edges, 5 the same in black and white; -1 lines (a wire view,
// or a printer without pictures).
int print_shaded_mode(int view);
// Whether a view of the layout is on the screen and so printed with all
// views: an open one; when none of the layout's views is open (nothing laid
// out yet), each of them.
bool print_layout_view_shown(int view);
// Where view `view` of the layout lies inside a frame (paper pixels), as the
// views on the screen lie.
PRINT_IRECT print_layout_view_rect(int view, const PRINT_IRECT& frame);
// A view as a picture onto the used rectangle: modes 0 two colours, 1 palette
// colours (lines of the display list), 2 shaded on `colour`, 4 shaded with
// edges, 5 the same in black and white. With a surface the picture goes to it
// (paper pixels less the offsets when printing); without, it is left in
// `image` at the rectangle's size. 1 done, 0 failed.
int print_raster_view(plat::Surface2D* surface, std::vector<std::uint32_t>* image, const VP2_MAP& map,
                      const PRINT_IRECT& used, int view, int mode, int colour, int white_as_grey, int printer_widths,
                      int line_colour);

// How much of a needed paper length each sheet takes: the first from the
// frame's start to the printable end, further ones the printable length, the
// last the frame's end from the printable start when that covers the rest.
// Needs at most frame length: one sheet taking it all. Empty when more than
// 32,767 frame lengths are needed.
std::vector<double> print_sheet_takes(double need, double first, double last, double full, double frame_length);
// The sheets of the job's drawing at a scale (drawing units per paper
// millimetre): pages across and down and the paper they take; 0 when too
// many (pages left as they were).
int print_count_sheets(double scale, int* across, int* down, double* width_sum, double* height_sum);

// The page routines of the three commands: 1 drawn, 0 when the view cannot
// be mapped (the "print" and "preprint" pages report it); prdirect always 1.
int print_page_print();
int print_page_direct();
int print_page_preprint(int column, int row);

// Counts one drawn element; the "Printing" window shows the count every 5,000.
void print_progress_step();
