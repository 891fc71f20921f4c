// ViewPicture: a command word of the program's own that writes what a view
// shows as a PNG file, so that whole-program cases can check it:
//
//   ViewPicture 1 opengl 320 240 "v1.png"
//   ViewPicture 2 Top soft 640 480 "top.png"
//   ViewPicture 1 Izomet soft hidden 320 240 "h.png"
//
// The view (1..4), an optional standard view that the view is set to first,
// the renderer (opengl: the offscreen pictures of the drawing back end with
// the view's projection; soft: the software replay through view_picture_soft),
// optionally `hidden` (the view drawn with hidden lines removed for the
// picture, its own drawing back afterwards), width, height and the file, written as writestr writes its file: through a
// link to the file it names, in place into a device or FIFO, else a new file
// renamed over the old. A failure shows the file error.
#pragma once

#include <cstdint>
#include <vector>

constexpr int CMD_VIEW_PICTURE = 9102;
constexpr int KW_RENDER_OPENGL = 31001;
constexpr int KW_RENDER_SOFT = 31002;
constexpr int KW_PICTURE_HIDDEN = 31003;

struct VIEW_PICTURE_SEAMS {
  // The software picture of a view (0x00BBGGRR rows from the top); 1 done. Empty
  // until the software replay exists: the command then says so and fails.
  int (*view_picture_soft)(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                           int* out_height) = nullptr;
};
extern VIEW_PICTURE_SEAMS view_picture_seams;

int cmd_view_picture();
