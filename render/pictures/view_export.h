// A view saved as a picture file: drawn by one of four renderers, framed,
// brought to the depth its format needs and written through the image kit.
#pragma once

#include <cstdint>

#include "render/views/view_rec.h"

namespace plat {
class Picture;
}

// The format codes of the export dialog.
enum : int { PICTURE_FORMAT_BMP = 7, PICTURE_FORMAT_JPEG = 305, PICTURE_FORMAT_GIF = 306, PICTURE_FORMAT_TGA = 307 };
// Renderers: 0 two colours, 1 256 colours (the display list replayed), 2 the
// 24-bit scene rendering (a hook), 3 OpenGL offscreen (else as 1).
enum : int { PICTURE_KIND_MONO = 0, PICTURE_KIND_COLOUR = 1, PICTURE_KIND_SCENE = 2, PICTURE_KIND_GL = 3 };
enum : int { MSG_PICTURE_FAILED = 13403, MSG_PICTURE_SMALLER = 13415, TXT_PICTURE_PROGRESS = 6289 };

struct PICTURE_EXPORT_SEAMS {
  // The 24-bit software rendering of the scene into a picture already made at
  // the asked size, on the background colour, with the two switches. 1
  // drawn, 0 failed, -1 drawn smaller: *width and *height say how big (the
  // picture is then made again at that size and drawn into once more).
  // Filled by the ray-traced pictures (ray_picture_install); empty: kind 2 fails.
  int (*scene_render)(const VIEW_REC* view, plat::Picture* picture, std::uint32_t background, int switch0,
                      int switch1, int* width, int* height) = nullptr;
};
extern PICTURE_EXPORT_SEAMS picture_export_seams;

// view_number is the view the record was copied from (the OpenGL renderer
// draws it with the copy's window). 1 when the file was written.
int view_picture_export(int format, int kind, const VIEW_REC* view, int view_number, int width, int height,
                        int background, int fit, int quality, int flags, int frame_width, int frame_colour,
                        const char* file);

// The OpenGL renderer's progress hook: the level's gauge moves to the step
// (the picture being drawn is not looked at).
void picture_progress_step(int level, const plat::Picture* picture, std::int32_t step);

// The picture's outer |width| rows and columns (at most a quarter of its
// smaller side) in the colour index, a random one below 240 for a negative
// width.
void picture_frame(plat::Picture* picture, int width, int colour);
