// View images: a private copy of a view record into which objects are drawn
// once, to be shown, zoomed and panned in a small preview, printed, or
// written to a 2D file without touching the scene's four views. A list of
// them (CViewImageList) starts every image from one template view part.
// Main thread; a capture swaps view 0 and the render list for its time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/model/o_list.h"
#include "render/views/view_rec.h"

// One image: the view record (its display list and drawn extents), then what
// it was captured as and the owner's values. Made with new, by
// view_image_create; destroyed with view_image_destroy, then delete.
struct CViewImage {
  VIEW_REC view{};
  std::int32_t display_only = 0;  // captured with kind 2
  std::int32_t preview_kind = 0;  // captured with kind 1
  std::int32_t value_a = 1;
  std::string title;
  std::int32_t value_b = 1;
  std::string text;
};

struct CViewImageList {
  std::vector<CViewImage*> images;
  VIEW_PROJ template_view{};  // every new image starts from it
};

// Capture kinds: 0 the objects drawn as the views draw them, 1 hidden lines
// removed, 2 into the render list (the image is then display-only).
enum : int { VIEW_IMAGE_PLAIN = 0, VIEW_IMAGE_HIDDEN = 1, VIEW_IMAGE_DISPLAY = 2 };

void view_image_create(CViewImage* image);
// Empty list and extents, flags 9, both capture flags 0, values 1, no texts,
// a top view on a device rectangle of 0..100.
void view_image_reset(CViewImage* image);
// Reset, then seen from (x, y, z) towards the origin, turned by twist
// (radians, normalised into 0..2 pi); a direction of (0, 0, 0) keeps the top view.
void view_image_set_camera(CViewImage* image, double x, double y, double z, double twist);
// Reset, then the view part of another view record.
void view_image_copy_view(CViewImage* image, const VIEW_REC* view);
// Draws the list from `object` (its first when null) into the image; the
// drawing's answer (0 failure). flag: the list drawing's render flag.
int view_image_capture(CViewImage* image, ENT_LIST* objects, int flag, ENT_HEADER* object, int kind);
// The same with a drawing of the caller's (between the swaps): 0 failure.
int view_image_capture_with(CViewImage* image, int kind, int (*draw)(void* context), void* context);
void view_get_float_extents(const CViewImage* image, float min_out[2], float max_out[2]);
inline VIEW_REC* view_image_view(CViewImage* image) { return &image->view; }
inline BSTREAM* view_image_display(CViewImage* image) { return &image->view.display_list; }
int view_image_is_empty(const CViewImage* image);
inline int view_image_display_only(const CViewImage* image) { return image->display_only; }
void view_image_set_title(CViewImage* image, const char* text);
void view_image_set_text(CViewImage* image, const char* text);
// Frees the display list and zeroes the view record.
void view_image_clear(CViewImage* image);
// Clear, and the texts released.
void view_image_destroy(CViewImage* image);

// Writes the image to a file of a 2D export kind: the metafile (6) and the
// raster kinds (7, 305, 306, 307) here, the other kinds through
// view_image_seams.export_2d. The world window min..max (the drawn extents
// when null), the picture's origin and size (metafile units or pixels), and
// the two flags (metafile: monochrome and merge). 0 for a display-only image
// or when nothing was written.
int view_image_output(CViewImage* image, int kind, const char* file_name, const float* min, const float* max,
                      const int origin[2], const int size[2], int flag_b, int flag_c);

void view_image_list_init(CViewImageList* list);
CViewImageList* view_image_list_create(CViewImageList* list, double x, double y, double z, double twist);
// A new image of the template drawn with the objects; null when the capture
// failed or (keep_empty 0) drew nothing.
CViewImage* view_image_list_add(CViewImageList* list, ENT_LIST* objects, int flag, ENT_HEADER* object,
                                int keep_empty, std::int32_t value_a, const char* title, std::int32_t value_b,
                                const char* text, int kind);
// By title, byte by byte (unsigned).
void view_image_list_sort(CViewImageList* list);
void view_image_list_free(CViewImageList* list);

// The table of 2D export kinds, in the order of the export command's list:
// the output code, the file kind and its extension.
struct VIEW_IMAGE_KIND {
  int code;
  int file_kind;
  const char* extension;
};
int view_image_kind_count();
const VIEW_IMAGE_KIND* view_image_kind_at(int index);

struct VIEW_IMAGE_SEAMS {
  // The 2D output driver for the kinds written here as drawings (plotter,
  // picture, fragment, DXF, scene objects): 1 written. Not built yet; empty: 0.
  int (*export_2d)(int kind, const char* file_name, VIEW_REC* view, const float min[2], const float max[2],
                   const int origin[2], const int size[2], int flag_b, int flag_c) = nullptr;
  // The image saved in its own file format, titled by its file name. Not
  // built yet; empty: nothing written.
  int (*save_own)(CViewImage* image, const char* file_name) = nullptr;
  // The page size the kinds other than the screen's take (the print
  // settings, not built). Empty: 2970 x 2100.
  void (*page_size)(int kind, int* width, int* height) = nullptr;
};
extern VIEW_IMAGE_SEAMS view_image_seams;

// What ExportVI does (array_builtin_seams.view_image_export): the objects
// seen along the direction captured into one image and written as its own
// file (kind -1) or as a picture of export kind index `kind`.
int view_image_export_objects(void* const* objects, int count, const double direction[3], double angle, int flag,
                              const char* path, int kind, int flag_x, int flag_y);
// Fills ExportVI's exporter and the table of picture kinds.
void view_image_install();
