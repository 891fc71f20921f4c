/*
 * Ray-traces the scene for the current view and shows the result in the render window. The
 * installer hooks the render function into mat_seams and the window's size, settings and JPEG
 * callbacks into virey_seams. Settings flow one way: ray_prefs is converted into
 * ray_render_settings, which the settings dialog also copies into the live renderer.
 */
#include "commands/materials/photo_render.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "commands/materials/mat_commands.h"
#include "commands/ray_prefs.h"
#include "core/msg/lang_text.h"
#include "geom/model/scene_state.h"
#include "render/raytrace/ray_render.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/virey_dlg.h"

namespace {

constexpr int kPhBuildProgressText = 6289;

// The last render's report for the settings dialog's status page.
std::string photo_report(const RAY_RENDERER& r) {
  char line[160];
  std::string text;
  const auto add = [&](int id, long long value) {
    // The loaded text is itself the format string, so each id passed here needs a text with one
    // conversion that takes a long long.
    std::snprintf(line, sizeof line, txt_load(id), value);
    text += line;
    text += '\n';
  };
  add(31150, r.elapsed_ms);
  add(31151, r.primitives);
  add(31152, static_cast<long long>(r.counts.primary));
  add(31153, static_cast<long long>(r.background_rays));
  add(31154, static_cast<long long>(r.counts.reflected + r.counts.refracted));
  add(31155, static_cast<long long>(r.counts.shadow));
  return text;
}

// The settings button of the render window: the ray tracer's settings dialog
// on the record the renderer's settings come from.
int photo_settings_dialog(RAY_RENDERER* r, int view_w, int view_h, int window_w, int window_h) {
  RAY_PREFS& p = ray_prefs;
  p.mode_size[0][0] = view_w, p.mode_size[0][1] = view_h;
  p.mode_size[1][0] = window_w, p.mode_size[1][1] = window_h;
  p.p28 = r->settings.progressive;
  // A renderer with neither elapsed time nor primary rays has no figures yet, so the previous
  // report stays.
  if (r->elapsed_ms || r->counts.primary) ray_last_report = photo_report(*r);
  const int ok = RunRaySettingsDialog(nullptr, &p, &p.store, 1, [](void* s) {
    RaySettingsStore(*static_cast<RaySettings*>(s));
    return 1;
  });
  // A refused dialog leaves the renderer's settings alone, though the sizes and p28 written above
  // stay in ray_prefs.
  if (!ok) return 0;
  ray_prefs_to_render(p, &ray_render_settings);
  r->settings = ray_render_settings;
  return 1;
}

int photo_jpeg_quality() { return *ray_prefs_p61; }



}  // namespace

int photo_render_picture() {
  ray_prefs_to_render(ray_prefs, &ray_render_settings);
  RAY_RENDERER r;
  view_render_image_init(&r);
  const int built = ray_scene_build(&r, scene_state.scene_objects.first, 0, txt_load(kPhBuildProgressText));
  // Result 2, nothing to show, is passed on; other failures become 1.
  if (built != 0) {
    view_render_image_free(&r);
    return built == 2 ? 2 : 1;
  }
  const VIEW_PROJ& view = views_state.view_current->proj;
  D_POINT dir{view.target.x - view.eye.x, view.target.y - view.eye.y, view.target.z - view.eye.z};
  const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  // Eye (0,0,10) and target (0,0,0) give length 10 and direction (0,0,-1). When eye and target
  // coincide the zero vector stays, which avoids dividing by zero.
  if (len > 0) dir = {dir.x / len, dir.y / len, dir.z / len};
  ray_scene_lights(&r, &view.eye, &dir);
  view_render_state_copy(&r, &view);
  view_render_dialog(&r);
  // The report describes the renderer freed next, so it is emptied with it.
  ray_last_report = "";
  view_render_image_free(&r);
  return 0;
}

namespace {

// The current view's pixels; a view without an area leaves the size as given.
void current_view_size(int* w, int* h) {
  int vw = 0, vh = 0;
  view_slot_rect(4, &vw, &vh);
  if (vw > 0 && vh > 0) *w = vw, *h = vh;
}

}  // namespace

void photo_render_install() {
  mat_seams.render_picture = &photo_render_picture;
  virey_seams.view_size = &current_view_size;
  virey_seams.settings_dialog = &photo_settings_dialog;
  virey_seams.jpeg_quality = &photo_jpeg_quality;
}
