// What the drawing back end asks of layers that come later (the views, the
// lights, the materials, the object machinery). Each hook stays empty until its
// layer fills it, and the back end then does what the comment says.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct GL_CTX;

// One light as the scene's light list gives it.
struct GL_LIGHT {
  int type;  // 1 point, 3 directional, other spot
  float diffuse[4], specular[4], ambient[4];
  float position[3], direction[3];
  float spot_exponent, constant, linear, quadratic, spot_angle;
};

// A view's part of the software screen colour map.
struct SCREEN_VIEW {
  const std::uint8_t* bytes = nullptr;  // one colour index a pixel, row by row
  int width = 0, height = 0;            // of the whole map
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // the view's rectangle, inclusive
};

using MarkerPixelFn = int (*)(int x, int y, int colour);

struct RENDER_HOOKS {
  // The view's part of the screen map; 0 when there is none. Empty: none.
  int (*screen_view)(int view, SCREEN_VIEW* out) = nullptr;
  // Up to `capacity` lights with the flag; the default headlight alone when
  // none. Empty: the white headlight at the given place.
  int (*light_list_collect)(GL_LIGHT* out, int capacity, int flag, const D_POINT* position,
                            const D_POINT* direction, float ambient[4]) = nullptr;
  // The material library forgets its texture names. Empty: nothing.
  void (*matlib_forget_textures)() = nullptr;
  // The projection set-up of a picture's view and the scene drawing into it.
  // Empty: a picture shows its background.
  void (*picture_projection)(void* view, const int rect[4], int mode1, int background) = nullptr;
  int (*picture_draw_scene)(void* view) = nullptr;
  // A window's client size. Empty: the toolkit's window rectangle.
  bool (*window_client_size)(void* window, int* width, int* height) = nullptr;
  // The marker figures in pixels. Empty: a small cross (codes up to 6) or square.
  void (*marker_draw)(int x, int y, int code, int colour, MarkerPixelFn pixel) = nullptr;
  // The views' side of the settings dialog: the OpenGL view to test (its
  // context), switching views to and from OpenGL. Empty: no OpenGL view; the
  // dialog uses its test window.
  GL_CTX* (*tested_view_context)() = nullptr;
  void (*views_leave_gl)() = nullptr;
  void (*views_back_to_gl)() = nullptr;
  // Shows a help topic (the frame's help). Empty: nothing.
  void (*help_topic)(int topic) = nullptr;
  // The byte the background fill reads: paint only where the stencil is 1.
  std::uint8_t stencil_background = 0;
  // Set by the buffer-method selection: buffer saving on, and the buffer mode.
  std::uint8_t buffer_saving = 0;
  std::uint8_t buffer_mode = 1;
};
extern RENDER_HOOKS render_hooks;
