// View images printed one a sheet: each image's entry (its scale that fits
// the frame, its chosen scale, whether it prints), the selection operations
// of the layout, the common scale, where an image lies on its sheet, and the
// order of the sheets. Works on the running job (print_ctx) for the frame.
#pragma once

#include <string>
#include <vector>

#include "exchange/print/print_job.h"

struct CViewImage;

struct PRINT_IMAGE_ENTRY {
  double fit_scale = 0;     // the smallest scale at which the image fits the frame
  double chosen_scale = 0;  // the image's own scale
  double kept_scale = 0;    // the chosen scale kept while the common scale is on
  int selected = 0;
  std::string name;
};

// An image's window as printing takes it: its visible window, or its drawing's extents.
bool print_image_window(CViewImage* image, int visible_only, double window[4]);
// Every image's fit scale on the job's frame (all three scales take it; an
// image that cannot be mapped gets 1); the largest of them.
double print_images_fit_scales(const std::vector<CViewImage*>& images, std::vector<PRINT_IMAGE_ENTRY>* entries);
// The scale an image prints at: the common one while it is on, else its own.
double print_image_scale(const PRINT_IMAGE_ENTRY& entry, int common_scale_on, double common_scale);
// Whether the image fits at that scale; the per cent of its area that does, as the layout shows it ("25.00").
bool print_image_fits(const PRINT_IMAGE_ENTRY& entry, double scale);
std::string print_image_fit_percent(const PRINT_IMAGE_ENTRY& entry, double scale);
// The layout's selection operations 1..7 around the current image (7: all
// that fit at their scale), 8 the view selection dialog (tvi_dialogs.h);
// others do nothing.
void print_view_images_select(int operation, int current, std::vector<PRINT_IMAGE_ENTRY>* entries,
                              int common_scale_on, double common_scale);
// The common scale switched on (each chosen scale kept) or off (restored).
void print_images_common_scale(std::vector<PRINT_IMAGE_ENTRY>* entries, bool on);
// Where an image of the window's size lies on the frame at a scale
// (millimetres): at the frame's top-left corner, moved by align_x (2 centred,
// 3 right) and align_y (2 centred, 3 bottom).
PRINT_MRECT print_image_place(const PRINT_MRECT& frame, double width, double height, double scale, int align_x,
                              int align_y);
// The sheets in printing order: each selected image (its index) once per copy.
std::vector<int> print_image_sheets(const std::vector<PRINT_IMAGE_ENTRY>& entries, int copies);
// What an image that does not fit its frame at its scale prints (the
// warning's sheet option): the part that fills the frame from the window's
// left and top, the whole image reduced into the frame, or the image at its
// scale on as many sheets as it needs, across then down.
enum : int { PRINT_SHEET_PART = 0, PRINT_SHEET_REDUCE = 1, PRINT_SHEET_TILE = 2 };
// Whether the image is cut by its frame at that scale (the job's settings tell).
bool print_image_cut(const PRINT_IMAGE_ENTRY& entry, double scale);
// The sheets an image takes across and down: one each unless it is cut and
// tiled. At most 32,767 each way.
void print_image_tiles(CViewImage* image, const PRINT_IMAGE_ENTRY& entry, double scale, int* across, int* down);
struct PRINT_IMAGE_SHEET {
  int image = 0;
  int tile = 0;  // across then down, from 0
  bool operator==(const PRINT_IMAGE_SHEET&) const = default;
};
// The sheets of the job in printing order: each selected image's tiles once
// per copy, at the scales the job's settings give.
std::vector<PRINT_IMAGE_SHEET> print_image_sheet_list(const std::vector<CViewImage*>& images,
                                                      const std::vector<PRINT_IMAGE_ENTRY>& entries, int copies);
// The mapping of an image's sheet on the job's printer (fitted, placed at
// its scale, or only the part that fills the frame), the frame clipped to the
// printable area and the window it maps; false when it cannot be mapped.
bool print_image_sheet_map(CViewImage* image, const PRINT_IMAGE_ENTRY& entry, double scale, VP2_MAP* map,
                           PRINT_IRECT* frame, double window[4], int tile = 0);
// Draws one image's sheet on the job's page: fitted into the frame, or at
// its scale where the placement puts it (when it does not fit, as the sheet
// option says: the part that fills the frame from the window's left and top,
// reduced into the frame, or the tile's part of the window at the frame's
// top-left corner), the outlines as switched, then its lines. 0 when the
// image cannot be mapped (the sheet stays empty).
int print_image_sheet(CViewImage* image, const PRINT_IMAGE_ENTRY& entry, double scale, int tile = 0);
// Prints the selected images, one a sheet, each once per copy, on the
// default printer with the "Print.TVI" settings (the layout dialog's work
// while it is not built): the job frame of the print commands. An entry
// without a fit scale (none computed yet) takes the one of the job's frame,
// and as its chosen scale when it has none either.
void print_view_images_run(const std::vector<CViewImage*>& images, const std::vector<PRINT_IMAGE_ENTRY>& entries,
                           int copies);
