// The scene preview picture: the 104 by 88 picture of one view that a scene
// file's header carries, made from the view's display list (monochrome, kind
// 1, or in palette colours, kind 2) or from an offscreen rendering (true
// colour, kind 3, falling back to kind 2 when the rendering fails), and drawn
// from a scene information record into a surface.
//
// The plot target and the replaced raster hooks live only during one render;
// the default hooks are back when it returns. Main thread only.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

struct SCENE_INFO;
struct VIEW_REC;

// Kind 1 (or 0) monochrome, 2 palette, 3 and up true colour (else 2). The
// background of kinds 2 and 3 is palette colour 245 with palette_background,
// else the system window colour. fit: the picture shows the display list's
// extents. Nonzero when the replay succeeded.
int scene_preview_render(SCENE_INFO* info, int fit, int palette_background, int view, int kind);
// Kind 2 with colour set, else kind 1.
int scene_preview_make(SCENE_INFO* info, int fit, int colour, int palette_background, int view);
// The offscreen rendering of the view copy into a kind-3 picture: 1, or 0 when
// it failed, gave another size or the second buffer cannot be had.
int scene_preview_render_true_colour(SCENE_INFO* info, VIEW_REC* view, std::uint32_t background);

// Fills the rectangle and draws the picture, centred where the rectangle is
// larger, cut at its right and bottom where smaller. The background is the
// given colour, else the system window colour (for kind 3 the stored one, for
// kind 2 colour value 255); the foreground of kind 1 and of a one-colour kind
// 2 the given one, else the window-text colour. info may be null.
void scene_preview_draw(const SCENE_INFO* info, plat::Surface2D* surface, const plat::UiRect& rect,
                        int given_background, std::uint32_t background, int given_foreground,
                        std::uint32_t foreground);
// The same over a window's whole client area.
void scene_preview_draw_in_window(const SCENE_INFO* info, plat::WindowHandle window, int given_background,
                                  std::uint32_t background, int given_foreground, std::uint32_t foreground);
// A kind-3 picture at its place in the rectangle; with replace_background its
// masked pixels show the colour.
void scene_preview_draw_true_colour(const plat::UiRect& rect, const SCENE_INFO* info, plat::Surface2D* surface,
                                    int replace_background, std::uint32_t background);
// What the dialogs call: the picture on its own background.
inline void preview_draw(const SCENE_INFO* info, plat::Surface2D* surface, const plat::UiRect& rect) {
  scene_preview_draw(info, surface, rect, 0, 0, 0, 0);
}

// Fills the scene writer's seam: a whole-scene save gets a new true-colour
// picture of the current view.
void preview_install();
