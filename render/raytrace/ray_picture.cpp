/*
 * Draws a view of the scene into a caller's picture with a renderer that lives only for the call.
 * The scene is built first, then lit, given a copy of the view and sized to the picture; after a
 * full run its image is moved into the picture. The installer puts this function on the export's
 * seam.
 */
#include "render/raytrace/ray_picture.h"

#include <cmath>
#include <utility>

#include "core/msg/txt.h"
#include "geom/model/scene_state.h"
#include "platform/image/picture.h"
#include "render/pictures/view_export.h"
#include "render/raytrace/ray_render.h"

namespace {

constexpr int kRpBuildProgressText = 6289;

}  // namespace

int ray_scene_render(const VIEW_REC* view, plat::Picture* picture, std::uint32_t background, int, int, int* width,
                     int* height) {
  if (!view || !picture || picture->empty()) return 0;
  *width = picture->width();
  *height = picture->height();
  RAY_RENDERER r;
  view_render_image_init(&r);
  r.settings.background_rgb = static_cast<std::int32_t>(background & 0xFFFFFF);
  const int built = ray_scene_build(&r, scene_state.scene_objects.first, 0, txt_load(kRpBuildProgressText));
  int drawn = 0;
  if (built == 2) {
    // Nothing to hit: the background alone.
    picture->clear(background);
    drawn = 1;
  } else if (built == 0) {
    const VIEW_PROJ& v = view->proj;
    D_POINT dir{v.target.x - v.eye.x, v.target.y - v.eye.y, v.target.z - v.eye.z};
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len > 0) dir = {dir.x / len, dir.y / len, dir.z / len};
    ray_scene_lights(&r, &v.eye, &dir);
    view_render_state_copy(&r, &v);
    view_render_resize(&r, picture->width(), picture->height());
    // A failed resize keeps the size taken from the view's device window, so the sizes are
    // compared before the image may replace the picture.
    if (r.width == picture->width() && r.height == picture->height() && view_render_run(&r, 0, nullptr, nullptr)) {
      *picture = std::move(r.image);
      drawn = 1;
    }
  }
  view_render_image_free(&r);
  return drawn;
}

void ray_picture_install() { picture_export_seams.scene_render = &ray_scene_render; }
