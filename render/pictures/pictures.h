// Picture files: the registry of the file kinds that can be previewed and
// drawn, the raster kinds decoded by the image kit (platform/image), bitmaps
// (dib.h), the line pictures of ".pic" files, pictures held in memory and
// items of picture libraries (compound files). Drawing goes onto a 2D
// surface inside a rectangle. A missing file, an unregistered kind or a
// failed decode draws nothing and answers 0; nothing is reported.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

struct SCENE_INFO;

// The preview pane's callback: (preview window, information window, text
// window, file kind, path, fit, 0) -> 0 failed.
using FiletypePreviewFn = int (*)(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text,
                                  int kind, const char* path, int fit, int reserved);
// Draws the file into the rectangle; the double is an angle for the raster kinds.
using FiletypeDrawFn = int (*)(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect,
                               double arg);

enum : std::uint8_t { FILETYPE_VIEW_BUTTON = 1, FILETYPE_SHOW_PANE = 2, FILETYPE_SCENE = 4 };

struct FILETYPE_REC {
  FiletypePreviewFn preview;
  FiletypeDrawFn draw;  // may be null
  std::int32_t kind;    // a file kind (core/text/ftype.h)
  std::uint8_t flags;   // FILETYPE_*
  std::uint8_t flags2;
};

// Records are kept by pointer in registration order; the first whose
// extension ends a path (letter case ignored) is that path's type.
void filetype_register(const FILETYPE_REC* records, int count);
void filetype_registry_clear();
const FILETYPE_REC* filetype_of_path(const char* path);
// The registration index of that type, or -1.
int filetype_index_of_path(const char* path);
// Registers the kinds drawn here (bitmaps, raster kinds, ".pic") and fills
// the core's picture_file_draw.
void pictures_install();

// The image kit's type of a file kind (plat::IMAGE_*), -1 for no picture.
int image_type_of_kind(int kind);

// When the file exists and its kind has a draw callback: that callback with 0.
void filetype_dispatch_open(const char* path, plat::Surface2D* surface, const plat::UiRect* rect);
// The rectangle filled with the button face, then the bytes (of that file
// kind) drawn through a unique temporary file, removed afterwards. 1 drawn.
int picture_draw_mem(const void* bytes, std::int32_t size, int kind, plat::Surface2D* surface,
                     const plat::UiRect* rect);
int picture_draw_mem_ex(const void* bytes, std::int32_t size, int kind, plat::Surface2D* surface,
                        const plat::UiRect* rect, double arg);
// An item of a picture library: 1 drawn, or when the library does not exist
// (nothing drawn); 0 when the item cannot be read.
int piclib_draw_item(const char* library, const char* item, plat::Surface2D* surface, const plat::UiRect* rect);

// The raster kinds' draw callback: bitmaps through dib_file_draw, the rest
// through image_mem_draw.
int image_draw_kind(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double angle);
// Decodes and draws: rotated by the angle (clamped to 0..360) when above
// 0.01, scaled down to fit keeping the aspect when larger than the
// rectangle, centred; the top-left pixel's colour left out when the setting
// "Screen.TransparentLT" is on. *size_out (when given) the size before
// turning, width in the low and height in the high 16 bits. 1 drawn.
int image_mem_draw(int type, const void* bytes, std::int32_t size, plat::Surface2D* surface,
                   const plat::UiRect* rect, double angle, int* size_out);
// A bitmap stretched to fit the rectangle keeping its aspect, at its top-left.
int dib_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);
// A ".pic" line picture: its world window mapped onto the rectangle, filled
// with its background colour, then its lines.
int pic_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);

// Previews into the preview window (its client area shrunk by 3, or 2 for
// ".pic"); the raster preview writes "width x height" into info.
int image_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                       const char* path, int fit, int reserved);
int pic_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                     const char* path, int fit, int reserved);

// What the previews of other subsystems' files ask of them; an empty slot
// answers 0 (nothing shown).
struct PICTURES_SEAMS {
  // The preview of a font file (".shx") and of a prototype library (".ptl")
  // and its draw. Filled by the font and prototype-library code, not built yet.
  FiletypePreviewFn font_preview = nullptr;
  FiletypePreviewFn proto_library_preview = nullptr;
  FiletypeDrawFn proto_library_draw = nullptr;
  // The picture of a model database's prototype picture table, previewed
  // into a window or drawn into a rectangle: 1 shown. Filled by the
  // prototype libraries, not built yet; empty: the white "no picture" pane.
  int (*database_preview)(plat::WindowHandle preview, const char* path) = nullptr;
  int (*database_draw)(const char* path, plat::Surface2D* surface, const plat::UiRect* rect) = nullptr;
};
extern PICTURES_SEAMS pictures_seams;

// Scene files: the header's title in the text window, its information in
// the information window (text 4230 when the file cannot be read) and the
// preview picture; the draw callback draws the preview picture alone.
int scene_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                       const char* path, int fit, int reserved);
int scene_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);
// The information a scene file's header gives, as the preview shows it.
std::string scene_file_info_text(const SCENE_INFO* info);
// Report files (".rep", ".exd"): their title in the text window, 12576 when
// the header is not one.
int title_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                       const char* path, int fit, int reserved);
// Text and macro files: as many lines as fit on white; the preview writes
// the line count and size (13972) into the information window.
int text_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                      const char* path, int fit, int reserved);
int text_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);
// Model databases: their prototype picture through the seam, else white
// (the preview with 13997).
int mdb_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                     const char* path, int fit, int reserved);
int mdb_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);
// The font and prototype-library kinds through their seams.
int font_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                      const char* path, int fit, int reserved);
int ptl_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                     const char* path, int fit, int reserved);
int ptl_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);
