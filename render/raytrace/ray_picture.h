// The ray-traced picture of a view for the picture export (kind 2): the scene
// rendered through a copy of the view at the picture's size, on the
// export's background.
#pragma once

#include <cstdint>

#include "render/views/view_rec.h"

namespace plat {
class Picture;
}

// Renders the scene's bodies as the view sees them into the 24-bit picture
// (its size kept); background is the colour (red in the low byte) where no
// body is hit. The two switches of the export ask nothing of this renderer.
// 1 drawn, 0 when the scene walk failed or was stopped.
int ray_scene_render(const VIEW_REC* view, plat::Picture* picture, std::uint32_t background, int switch0,
                     int switch1, int* width, int* height);
// Fills the picture export's scene renderer.
void ray_picture_install();
