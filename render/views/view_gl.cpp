/*
 * Gives views an OpenGL panel and context, draws the scene in them and keeps their pictures
 * between redraws. A drawing makes the context current, clears it or restores its saved buffers,
 * sets the camera through view_setup_projection, lets the hooks draw, then saves the buffers and
 * swaps. In render_flags, VIEW_RENDER_PENDING marks a back buffer that can be drawn on or shown,
 * VIEW_RENDER_SAVED a copy that can be restored. The scene is reached through view_gl_hooks, whose
 * members may be null, and the back end through draw_ops. Buffer mode and saving are shared by all
 * views.
 */
#include "render/views/view_gl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "platform/ui/ui.h"
#include "render/gl/gl_backend.h"
#include "render/ops/draw_ops.h"
#include "render/ops/render_hooks.h"
#include "render/redraw/redraw.h"
#include "render/views/clip_box.h"
#include "render/views/view_cull.h"
#include "render/views/view_hist.h"
#include "render/views/view_pick.h"

VIEW_PANEL_HOST view_panel_host;
VIEW_GL_HOOKS view_gl_hooks;

// Cleared for good when a context cannot be made.
static int view_gl_allowed = 1;
static double view_pick_pixel_factor = 20;
static double view_pick_tolerance = 0;  // factor × world units per pixel, set by each projection set-up
static int view_excluded = -1;          // -1, or a view present and restore pass over
// Zero from a projection set-up until the first view_lock_draw_once after it, so one drawing saves
// its buffers once. One lock serves all views.
static int view_draw_lock = 0;
static int view_drawing_suspended = 0;
static int view_background_index = 245;  // of the last projection set-up

int view_gl_is_allowed() { return view_gl_allowed; }
// A value of 1 lets view_set_gl_mode try again after a failed context had switched OpenGL off.
void view_gl_allow(int allowed) { view_gl_allowed = allowed; }

namespace {

constexpr int kBackgroundCurrent = 245, kBackgroundOther = 246;

bool valid(int view) { return view >= 0 && view < VIEW_COUNT; }
// The flags alone do not promise a context: view_gl_modes_take can note VIEW_GL for a closed view,
// and view_gl_layout makes its panel later. Drawing code therefore tests make_current as well.
bool open_gl(const VIEW_REC& v) { return (v.flags & VIEW_OPEN) && (v.flags & VIEW_GL); }
bool broken() { return view_gl_hooks.redraw_broken && view_gl_hooks.redraw_broken(); }
int background_of(int view) { return view == views_state.view_current_index ? kBackgroundCurrent : kBackgroundOther; }
std::uint8_t mode1_flag(const VIEW_REC& v) { return (v.flags & VIEW_GL_MODE1) ? 1 : 0; }
std::uint8_t& buffer_saving() { return render_hooks.buffer_saving; }
std::uint8_t buffer_mode() { return render_hooks.buffer_mode; }

// The view's rectangle as x, y, width, height (right and bottom belong to it).
void panel_rect(int view, int r[4]) {
  // A rectangle of 10, 20, 109, 69 becomes x 10, y 20, width 100, height 50.
  const std::int16_t* s = views_state.view_screen_rects[view];
  r[0] = s[0];
  r[1] = s[1];
  r[2] = s[2] - s[0] + 1;
  r[3] = s[3] - s[1] + 1;
}

int make_current(const VIEW_REC& v) { return v.render_ctx && draw_ops.make_current(v.render_ctx); }

// The context's failure code: 1 no OpenGL at all, 2..4 the back end's stage.
int create_error() { return draw_ops_gl_installed() ? gl_state.gl_create_stage : 1; }

void store_history(int view) {
  if (view_gl_hooks.history_store)
    view_gl_hooks.history_store(view);
  else if (views_state.view_hist)
    view_hist_save(view);
}

// The scene extents in view coordinates after m: their bounding box.
void box_in(const MAT4& m, D_POINT* lo, D_POINT* hi) {
  const D_POINT& a = viewdef_state.view_scene_extents[0];
  const D_POINT& b = viewdef_state.view_scene_extents[1];
  // The bits of i choose the corner: 5 takes b.x, a.y and b.z. All eight are needed, since after a
  // rotation any of them may be the outermost; the first one starts both ends of the box.
  for (int i = 0; i < 8; ++i) {
    const D_POINT c{(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z};
    D_POINT p;
    mat4_xform_point(&m, &c, &p);
    if (i == 0) {
      *lo = *hi = p;
    } else {
      vec3_bbox_extend(&p, lo, hi);
    }
  }
}

// The picture's projection: a scratch copy of the view mapped onto the
// picture's rectangle, the same world window fitted to its aspect.
void picture_projection(void* view, const int rect[4], int by_index, int index) {
  // Only the projection and the flags are filled in, so nothing on this path may read the other
  // fields. Working on a copy keeps the view's own window and depth range as they were.
  VIEW_REC scratch;
  std::memcpy(&scratch.proj, &static_cast<VIEW_REC*>(view)->proj, sizeof scratch.proj);
  scratch.flags = static_cast<VIEW_REC*>(view)->flags;
  scratch.proj.render_state = 0;
  VP2_MAP& w = scratch.proj.window;
  // The world window is read out before the new device rectangle is fitted, because
  // vp2_set_world_window works on the same map.
  const double x0 = w.wx0, y0 = w.wy0, x1 = w.wx1, y1 = w.wy1;
  w.dx0 = static_cast<std::int16_t>(rect[0]);
  w.dy0 = static_cast<std::int16_t>(rect[1]);
  w.dx1 = static_cast<std::int16_t>(rect[2]);
  w.dy1 = static_cast<std::int16_t>(rect[3]);
  vp2_set_world_window(&w, x0, y0, x1, y1);
  view_setup_projection(&scratch, nullptr, 0, view_depth_margin, scratch.flags & VIEW_GL_MODE1 ? 1 : 0,
                        by_index ? index : kBackgroundCurrent);
}

int picture_draw_scene(void* view) {
  const auto* v = static_cast<VIEW_REC*>(view);
  // The view must be an element of view_array, as its number is its distance from the array's
  // start; a scratch copy will not do here.
  const int n = static_cast<int>(v - views_state.view_array);
  if (!valid(n) || !view_gl_hooks.draw_scene) return 0;
  return view_gl_hooks.draw_scene(n);
}

GL_CTX* tested_view_context() {
  VIEW_REC& v = *views_state.view_current;
  return open_gl(v) ? v.render_ctx : nullptr;
}

// The objects the last selection-mode pick hit, in drawing order.
std::vector<ENT_HEADER*> g_selected;

// A pick in selection mode: the scratch view's picture restricted to the
// pick rectangle (sub, of the panel), each object drawn in its own selection
// pass; the objects that left a hit, in order.
int select_objects(VIEW_REC* scratch, const std::int16_t sub[4], const OMOD_TYPESET*) {
  // Emptied before the tests, so a pick that cannot run leaves no hits of an earlier one for
  // selected_hit. Such a pick answers -1, while 0 means that nothing was hit.
  g_selected.clear();
  if (!view_gl_hooks.draw_selectable || !make_current(*scratch)) return -1;
  // The scratch view is not in view_array, so its number is found by the render context it shares
  // with the real one.
  int n = 0;
  while (n < VIEW_COUNT - 1 && views_state.view_array[n].render_ctx != scratch->render_ctx) ++n;
  const int rect[4] = {sub[0], sub[1], sub[2], sub[3]};
  view_setup_projection(scratch, rect, 0, view_depth_margin, mode1_flag(*scratch), background_of(n));
  for (int i = 0;; ++i) {
    void* object = nullptr;
    // The pass opens before the hook is asked for object i and is closed before the loop ends, so
    // the last call, which draws nothing, still has its pick_end.
    draw_ops.pick_begin();
    const int drawn = view_gl_hooks.draw_selectable(n, i, &object);
    std::uint32_t depth = 0;
    const int hit = draw_ops.pick_end(&depth);
    if (!drawn) break;
    if (hit) g_selected.push_back(static_cast<ENT_HEADER*>(object));
  }
  return static_cast<int>(g_selected.size());
}

// Needs the list of the last select_objects; an index past its end answers 0, which ends a
// caller's loop. Both outputs get the same object.
int selected_hit(int i, ENT_HEADER** top, ENT_HEADER** drawn) {
  if (i < 0 || i >= static_cast<int>(g_selected.size())) return 0;
  *top = *drawn = g_selected[static_cast<std::size_t>(i)];
  return 1;
}

// Holds one set of modes, so leave_gl and back_to_gl must alternate: a second leave_gl would find
// the views plain already and store zeros over the modes to bring back.
int g_saved_modes[VIEW_COUNT];
void leave_gl() { view_gl_modes_save(g_saved_modes); }
void back_to_gl() { view_gl_modes_restore(g_saved_modes); }

}  // namespace

int view_gl_install_backend() { return draw_ops_install(); }

// Must run before pictures or picks of OpenGL views are asked for, since those callers reach this
// code through the pointers set here.
void view_gl_hooks_install() {
  render_hooks.picture_projection = &picture_projection;
  render_hooks.picture_draw_scene = &picture_draw_scene;
  render_hooks.tested_view_context = &tested_view_context;
  render_hooks.views_leave_gl = &leave_gl;
  render_hooks.views_back_to_gl = &back_to_gl;
  view_pick_hooks.gl_select = &select_objects;
  view_pick_hooks.gl_hit = &selected_hit;
  // The hover drawing goes from the OpenGL views as they are refreshed.
  redraw_seams.view_redraw_reset = &view_gl_refresh_all;
}

// The numbers are those view_set_gl_flag takes, so a mode read here can be handed back to it
// later.
int view_gl_mode(int view) {
  if (!valid(view)) return 0;
  const VIEW_REC& v = views_state.view_array[view];
  if (!(v.flags & VIEW_GL)) return 0;
  return (v.flags & VIEW_GL_MODE1) ? 1 : 2;
}

int view_is_rendered(int view) {
  if (!valid(view)) return 0;
  const VIEW_REC& v = views_state.view_array[view];
  if (!(v.flags & VIEW_GL)) return 0;
  if (buffer_mode() == 2) return 1;
  // Both low bits must be set: an answer of 3 counts as rendered, 1 or 2 does not.
  return v.render_ctx && (draw_ops.saved_buffers(v.render_ctx) & 3) == 3;
}

// The record is written only once both panel and context exist, so a failure leaves the view as it
// was. The view must not have a panel yet, because its pointers would be overwritten without being
// released.
int view_gl_create(int view, int with_buffers) {
  if (!valid(view) || !view_panel_host.create) return 0;
  VIEW_REC& v = views_state.view_array[view];
  int r[4];
  panel_rect(view, r);
  void* panel = view_panel_host.create(r[0], r[1], r[2], r[3], view + 4);
  if (!panel) return 0;
  view_gl_install_backend();
  GL_CTX* ctx = draw_ops.context_create(panel, with_buffers);
  if (!ctx) {
    // The panel was made for this context alone and is not in the record yet, so it has to go
    // here.
    if (view_panel_host.destroy) view_panel_host.destroy(panel);
    return 0;
  }
  v.panel = panel;
  v.render_ctx = ctx;
  v.render_flags &= static_cast<std::uint8_t>(~(VIEW_RENDER_SAVED | VIEW_RENDER_PENDING));
  // With no depth range marked as computed, the first projection set-up works one out whatever its
  // type.
  v.proj.render_state = 0;
  v.render_aux[0] = v.render_aux[1] = 0;
  // Stored counting from 1, so whoever reads it back takes 1 off to get the view.
  if (view_panel_host.set_user_data) view_panel_host.set_user_data(panel, view + 1);
  if (view_panel_host.show) view_panel_host.show(panel, 1);
  v.flags |= VIEW_GL;
  return 1;
}

// Releases the context before the panel it was made on. Views with neither are fine, which lets
// view_gl_destroy_all run over all of them. The mode flags go too, so a caller that wants the mode
// back must read it first.
void view_gl_destroy(int view) {
  if (!valid(view)) return;
  VIEW_REC& v = views_state.view_array[view];
  if (v.render_ctx) draw_ops.context_release(v.panel, v.render_ctx);
  if (v.panel && view_panel_host.destroy) view_panel_host.destroy(v.panel);
  v.panel = nullptr;
  v.render_ctx = nullptr;
  v.render_flags &= static_cast<std::uint8_t>(~(VIEW_RENDER_SAVED | VIEW_RENDER_PENDING));
  v.proj.render_state = 0;
  v.flags &= static_cast<std::uint8_t>(~(VIEW_GL | VIEW_GL_MODE1));
}

void view_gl_destroy_all() {
  for (int i = 0; i < VIEW_COUNT; ++i) view_gl_destroy(i);
}

void view_gl_panel_place(int view) {
  if (!valid(view)) return;
  VIEW_REC& v = views_state.view_array[view];
  if (!v.panel) return;
  int r[4];
  panel_rect(view, r);
  if (view_panel_host.move) view_panel_host.move(v.panel, r[0], r[1], r[2], r[3]);
  if (view_panel_host.show) view_panel_host.show(v.panel, 1);
}

void view_gl_layout() {
  // Panels are hidden first and only those of open views shown again, so a view the new layout
  // closes keeps its panel and context out of sight.
  for (VIEW_REC& v : views_state.view_array)
    if (v.panel && view_panel_host.show) view_panel_host.show(v.panel, 0);
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC& v = views_state.view_array[i];
    if (!open_gl(v)) continue;
    if (v.panel) {
      view_gl_panel_place(i);
    } else if (!view_gl_create(i)) {
      // Without a panel the view falls back to plain drawing, as later code goes by this flag.
      v.flags &= static_cast<std::uint8_t>(~VIEW_GL);
    }
  }
}

// Request 0 turns OpenGL on, 1 turns it off, 2 switches between them. The answer is 0 for a bad
// view, an unknown request or OpenGL not being allowed. It is 1 even when the context could not be
// made and a message was shown, so callers must look at VIEW_GL to learn the outcome.
int view_set_gl_mode(int view, int request) {
  if (view > 3 || view < 0) {
    msg_show(MSG_VIEW_OUT_OF_RANGE, nullptr, 0);
    return 0;
  }
  VIEW_REC& v = views_state.view_array[view];
  if (v.flags == 0) {
    msg_show(MSG_VIEW_MISSING, nullptr, 0);
    return 0;
  }
  const bool gl = v.flags & VIEW_GL;
  if (request == 1 || (request == 2 && gl)) {
    if (gl) {
      // The view is made plain before it is stored and drawn, so both the history and the drawing
      // see its new state.
      view_gl_destroy(view);
      store_history(view);
      view_prepare_draw(view, 1);
    }
    return 1;
  }
  if (request == 0 && gl) return 1;
  if (request != 0 && request != 2) return 0;

  if (!view_gl_allowed) {
    msg_show(MSG_GL_NOT_ALLOWED, nullptr, 0);
    return 0;
  }
  // Worked out anew at each switch-on: modes 0 and 2 do without saved buffers, mode 1 uses them. A
  // Yes to the question below therefore lasts only until the next switch-on.
  buffer_saving() = buffer_mode() != 0 && buffer_mode() != 2;
  int with_buffers = 1;
  for (;;) {
    if (view_gl_create(view, with_buffers)) {
      store_history(view);
      view_prepare_draw(view, 1);
      return 1;
    }
    // Codes 1 and 4, and below them whatever is not 3, also switch OpenGL off for later requests.
    // Code 3 leaves it allowed, since only the saving of buffers failed.
    const int code = create_error();
    if (code == 1 || code == 4) {
      msg_show(code == 1 ? MSG_GL_NO_CONTEXT : MSG_GL_CONTEXT_LOST, nullptr, 0);
      view_gl_allowed = 0;
      return 1;
    }
    if (code != 3) {
      msg_show(MSG_GL_BUFFERS, nullptr, 0);
      view_gl_allowed = 0;
      return 1;
    }
    // The buffers could not be saved: offer to draw without saving them. The
    // retry makes no buffer-save resources, so the question comes once.
    const bool ask = with_buffers && !(view_gl_hooks.macro_stepping && view_gl_hooks.macro_stepping());
    // While a macro is being stepped nobody is asked, and the view stays plain as it does after
    // No, which is the default button.
    if (ask) {
      std::string text = txt_load(TXT_GL_BUFFER_QUESTION);
      text += "\n";
      text += txt_load(TXT_GL_BUFFER_QUESTION_2);
      const int answer = plat::ui().message_box(nullptr, text.c_str(), txt_load(TXT_WARNING_CAPTION),
                                                plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2);
      if (answer == plat::IDYES) {
        buffer_saving() = 0;
        with_buffers = 0;
        continue;
      }
    }
    msg_show(MSG_GL_BUFFERS, nullptr, 0);
    return 1;
  }
}

// Mode 0 makes the view plain, 1 and 2 choose the OpenGL mode and create the context if there is
// none. A number outside the views is passed on so that view_set_gl_mode shows its message.
int view_set_gl_flag(int view, int mode) {
  if (!valid(view)) return view_set_gl_mode(view, 0);
  VIEW_REC& v = views_state.view_array[view];
  if (mode == 1 || mode == 2) {
    // The flag is set before the context is made, because the first drawing already reads it.
    if (mode == 1)
      v.flags |= VIEW_GL_MODE1;
    else
      v.flags &= static_cast<std::uint8_t>(~VIEW_GL_MODE1);
    if (v.flags & VIEW_GL) {
      view_prepare_draw(view, 1);
      return 1;
    }
    return view_set_gl_mode(view, 0);
  }
  if (mode == 0) {
    if (v.flags & VIEW_GL) return view_set_gl_mode(view, 1);
    view_prepare_draw(view, 1);
    return 1;
  }
  // Other modes change nothing and are answered with their number less 2, so 3 gives 1.
  return mode - 2;
}

void view_gl_modes_save(int modes[VIEW_COUNT]) {
  for (int i = 0; i < VIEW_COUNT; ++i) {
    // Read before the view is turned off, since view_gl_destroy clears the flags the mode comes
    // from.
    modes[i] = view_gl_mode(i);
    if (modes[i]) view_set_gl_mode(i, 1);
  }
}

void view_gl_modes_restore(const int modes[VIEW_COUNT]) {
  // Views that were plain are passed over, so they are not drawn again.
  for (int i = 0; i < VIEW_COUNT; ++i)
    if (modes[i]) view_set_gl_flag(i, modes[i]);
}

void view_gl_modes_take(const std::int32_t modes[VIEW_COUNT]) {
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC& v = views_state.view_array[i];
    if (v.flags & VIEW_OPEN) {
      view_set_gl_flag(i, modes[i]);
      continue;
    }
    // A view not on the screen only notes its mode; a panel it had goes.
    if (v.panel || v.render_ctx) view_gl_destroy(i);
    // Cleared here too, because a closed view without a panel did not go through view_gl_destroy.
    // A mode other than 1 or 2 leaves it plain.
    v.flags &= static_cast<std::uint8_t>(~(VIEW_GL | VIEW_GL_MODE1));
    if (modes[i] == 1)
      v.flags |= VIEW_GL | VIEW_GL_MODE1;
    else if (modes[i] == 2)
      v.flags |= VIEW_GL;
  }
}

// The planes in the layout set_camera takes, or null while the clip box is off or undefined. The
// array is static, so the next call overwrites what an earlier answer points to.
const double (*view_gl_clip_planes())[4] {
  static double planes[6][4];
  const CLIP_BOX_STATE& c = clip_box_state;
  if (!c.clip_on || !c.defined) return nullptr;
  for (int i = 0; i < 6; ++i) {
    planes[i][0] = c.plane_normals[i].x, planes[i][1] = c.plane_normals[i].y;
    planes[i][2] = c.plane_normals[i].z, planes[i][3] = c.plane_d[i];
  }
  return planes;
}

// Sets culling planes, camera, clip planes and lights for the current context. Type 0 computes the
// depth range anew, type 1 keeps the last one while the scene still fits it, type 2 keeps any
// range computed before. Answers 1 when the range was computed, 0 when it was kept. The range is
// stored in the view's projection, so a scratch copy has its own.
int view_setup_projection(VIEW_REC* view, const int* sub, int type, double margin, int mode1, int background) {
  VIEW_PROJ& p = view->proj;
  view_background_index = background;
  view_draw_lock = 0;
  render_hooks.stencil_background = mode1 ? 1 : 0;
  view_build_planes(view);
  // Must follow view_build_planes, which leaves to_world in the same saved matrix.
  view_matrix_save(&p.to_view);
  const VP2_MAP& w = p.window;
  view_pick_tolerance = view_pick_pixel_factor * w.scale;
  bool recomputed = false;
  D_POINT lo, hi;
  if (p.kind == 1) {
    MAT4 m = p.to_view;
    // In view coordinates the eye stands at z = distance. The shift brings it to the origin, so
    // points ahead of it have negative z and their depth is -z.
    const D_POINT back{0, 0, -p.distance};
    mat4_translate(&m, &back);
    box_in(m, &lo, &hi);
    const double zmin = lo.z;
    // For type 1 only the far end is tested: with a far depth of 150, a scene reaching to 120
    // keeps the range and one reaching to 160 does not.
    const bool keep = p.render_state == 1 && (type == 2 || (type == 1 && -zmin <= p.depth_far));
    if (!keep) {
      // A margin below 1 counts as 1 here. With distance 100, zmin -120 and margin 0.5 the far
      // depth is 120; a back clip plane at far_z 20 makes it 80 instead.
      const double m_far = (p.clip_flags & VIEW_CLIP_BACK) ? p.far_z - p.distance : zmin * std::max(margin, 1.0);
      double f = -m_far;
      // A scene wholly behind the eye gives no positive far depth, and a perspective camera needs
      // one, so 1 is used.
      if (f < 1e-7) f = 1;
      double n = (p.clip_flags & VIEW_CLIP_FRONT) ? -(p.near_z - p.distance) : f / 10;
      // Without a front clip plane, or with one beyond the far depth, the near depth is a tenth of
      // the far one: 12 for 120. A front plane at near_z 40 with distance 100 gives 60.
      if (!(p.clip_flags & VIEW_CLIP_FRONT) || n > f) n = f / 10;
      p.depth_near = n;
      p.depth_far = f;
      p.render_state = 1;
      recomputed = true;
    }
    // The window is measured at the view's distance but the camera wants it on the near plane, so
    // it shrinks in proportion: near 12 at distance 100 turns -50..50 into -6..6.
    const double k = p.depth_near / p.distance;
    draw_ops.set_camera(sub, 0, &m, w.wx0 * k, w.wx1 * k, w.wy0 * k, w.wy1 * k, p.depth_near, p.depth_far,
                        view_gl_clip_planes());
    D_POINT dir;
    vec3_sub(&p.target, &p.eye, &dir);
    draw_ops.set_lights(&p.eye, &dir, 0);
  } else {
    box_in(p.to_view, &lo, &hi);
    // Here type 1 tests both ends, as a parallel view's near depth follows the scene too.
    const bool keep = p.render_state == 1 &&
                      (type == 2 || (type == 1 && -hi.z >= p.depth_near && -lo.z <= p.depth_far));
    if (!keep) {
      const double ww = w.wx1 - w.wx0, wh = w.wy1 - w.wy0;
      // The ratio of scene size to window size, at least 1; a window of no width or height counts
      // as 1 instead of being divided by.
      const double u = std::max(ww > 0 ? (hi.x - lo.x) / ww : 1.0, 1.0);
      const double v = std::max(wh > 0 ? (hi.y - lo.y) / wh : 1.0, 1.0);
      const double k = margin * std::max(u, v);
      // The range grows on both sides by k times the scene's depth. With margin 0.5, a scene twice
      // as wide as the window and z from -10 to 30, k is 1 and the depths run from -70 to 50. A
      // negative near depth is allowed in a parallel view.
      double n = -(hi.z + k * (hi.z - lo.z));
      double f = -(lo.z + k * (lo.z - hi.z));
      // A flat scene seen face on has no depth at all, and an empty range cannot make a
      // projection, so it is opened a little on either side.
      if (f - n < 1e-7) {
        n -= 1e-7;
        f += 1e-7;
      }
      p.depth_near = n;
      p.depth_far = f;
      p.render_state = 1;
      recomputed = true;
    }
    draw_ops.set_camera(sub, 1, &p.to_view, w.wx0, w.wx1, w.wy0, w.wy1, p.depth_near, p.depth_far,
                        view_gl_clip_planes());
    // The light's place is built in view coordinates, over the middle of the window, and then
    // carried to the world: a near depth of -70 puts it at z 700.
    const D_POINT centre{(w.wx0 + w.wx1) / 2, (w.wy0 + w.wy1) / 2, p.depth_near * -10};
    D_POINT light, dir;
    mat4_xform_point(&p.to_world, &centre, &light);
    vec3_sub(&p.target, &p.eye, &dir);
    draw_ops.set_lights(&light, &dir, 1);
  }
  return recomputed ? 1 : 0;
}

// Draws on top of what the back buffer holds, bringing the saved picture back first if none is
// pending. A context with neither is refused, so a new one must be cleared first. An answer of 0
// means failure or merely that the depth range was kept.
int view_render_object(int view, const int* sub, int type, double margin) {
  if (!valid(view)) return 0;
  VIEW_REC& v = views_state.view_array[view];
  if (!make_current(v)) return 0;
  if (!(v.render_flags & VIEW_RENDER_PENDING)) {
    if (!(v.render_flags & VIEW_RENDER_SAVED)) return 0;
    draw_ops.restore_buffers(1);
    v.render_flags |= VIEW_RENDER_PENDING;
  }
  return view_setup_projection(&v, sub, type, margin, mode1_flag(v), background_of(view));
}

// A non-zero flag computes the depth range anew; zero keeps it while the scene fits.
int view_render_scene(int view, int flag) { return view_render_object(view, nullptr, flag ? 0 : 1, 0.5); }

// Answers 1 to the first caller after a projection set-up and 0 to later ones, which then do not
// save a second time.
int view_lock_draw_once(int view, int no_save) {
  if (view_draw_lock) return 0;
  view_draw_lock = 1;
  if (!no_save && buffer_saving()) view_gl_save(1, view);
  return 1;
}

// Saves from whichever context is current, so the caller must have made this view's context
// current before.
void view_gl_save(int with_depth, int view) {
  if (!valid(view)) return;
  VIEW_REC& v = views_state.view_array[view];
  draw_ops.save_buffers(static_cast<std::uint8_t>(with_depth));
  v.render_flags |= VIEW_RENDER_SAVED;
  ++v.render_aux[0];
}

// Puts the saved picture into the back buffer only; it shows once view_gl_present or
// view_gl_finish runs. Does nothing while saving is off or before a first save.
void view_gl_restore(int view) {
  if (!valid(view) || view == view_excluded) return;
  VIEW_REC& v = views_state.view_array[view];
  if (!open_gl(v) || !buffer_saving() || !(v.render_flags & VIEW_RENDER_SAVED)) return;
  if (!make_current(v)) return;
  draw_ops.restore_buffers(1);
  v.render_flags |= VIEW_RENDER_PENDING;
}

int view_gl_begin_clear(int view) {
  if (!valid(view)) return 0;
  VIEW_REC& v = views_state.view_array[view];
  if (!make_current(v)) return 0;
  draw_ops.clear(background_of(view), mode1_flag(v), nullptr);
  // Assigned, not added: the old saved copy no longer matches the cleared buffer. If saving is on,
  // the empty picture is saved next and sets the flag again.
  v.render_flags = VIEW_RENDER_PENDING;
  if (buffer_saving()) view_gl_save(1, view);
  return 1;
}

int view_gl_begin_background(int view) {
  if (!valid(view)) return 0;
  VIEW_REC& v = views_state.view_array[view];
  if (!make_current(v)) return 0;
  // Set before the fill, because fill_background is not told the mode itself.
  render_hooks.stencil_background = mode1_flag(v);
  if (!buffer_saving()) {
    draw_ops.fill_background(background_of(view), nullptr);
    v.render_flags = VIEW_RENDER_PENDING;
    return 1;
  }
  if (v.render_flags & VIEW_RENDER_SAVED) {
    draw_ops.restore_buffers(1);
    draw_ops.fill_background(background_of(view), nullptr);
    // Saved without depth: only the background changed, so the depth saved earlier still holds.
    draw_ops.save_buffers(0);
  } else {
    draw_ops.clear(background_of(view), mode1_flag(v), nullptr);
    draw_ops.save_buffers(1);
  }
  v.render_flags = VIEW_RENDER_SAVED | VIEW_RENDER_PENDING;
  return 1;
}

// Shows a view at the end of a drawing. With saving on, the back buffer is refilled from the copy
// if nothing is pending, or saved if there is no copy yet, and PENDING is dropped after the swap.
void view_gl_finish(int view) {
  if (!valid(view)) return;
  VIEW_REC& v = views_state.view_array[view];
  if (!open_gl(v) || v.render_flags == 0 || !make_current(v)) return;
  if (!buffer_saving()) {
    // PENDING stays set here: with no saved copy to restore, view_render_object would otherwise
    // refuse to draw on this view.
    if (v.render_flags & VIEW_RENDER_PENDING) draw_ops.swap();
    return;
  }
  // This has to happen before the swap, since OpenGL leaves the back buffer undefined after it.
  if (!(v.render_flags & VIEW_RENDER_PENDING))
    draw_ops.restore_buffers(0);
  else if (!(v.render_flags & VIEW_RENDER_SAVED))
    draw_ops.save_buffers(0);
  draw_ops.swap();
  v.render_flags &= static_cast<std::uint8_t>(~VIEW_RENDER_PENDING);
}

void view_gl_finish_all() {
  for (int i = 0; i < VIEW_COUNT; ++i) view_gl_finish(i);
}

void view_gl_present(int view) {
  if (!valid(view) || view == view_excluded) return;
  VIEW_REC& v = views_state.view_array[view];
  if (!open_gl(v) || !make_current(v)) return;
  if (buffer_mode() != 0)
    view_gl_show_raster(view);
  else if (v.render_flags & VIEW_RENDER_PENDING)
    draw_ops.swap();
}

void view_update_all() {
  for (int i = 0; i < VIEW_COUNT; ++i) view_gl_present(i);
}

void view_gl_show_raster(int view) {
  if (!valid(view)) return;
  VIEW_REC& v = views_state.view_array[view];
  const auto n = static_cast<std::uint8_t>(view);
  if (buffer_mode() == 0) return;
  if (buffer_mode() == 2) {
    draw_ops.show_raster(n, 0);
    return;
  }
  draw_ops.show_raster(n, buffer_saving() ? 0 : 1);
  // PENDING may go only while buffers are saved, as the next drawing then starts from the copy.
  if (buffer_saving()) v.render_flags &= static_cast<std::uint8_t>(~VIEW_RENDER_PENDING);
}

// Draws the open OpenGL views from scratch, with mode2_only passing over those in mode 1. With
// no_present the pictures stay in the back buffers, marked pending, for the caller to draw on or
// show.
void view_gl_render_all(int mode2_only, int no_present) {
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC& v = views_state.view_array[i];
    if (!open_gl(v) || (mode2_only && (v.flags & VIEW_GL_MODE1))) continue;
    if (!make_current(v)) continue;
    draw_ops.clear(background_of(i), mode1_flag(v), nullptr);
    v.render_flags |= VIEW_RENDER_PENDING;
    view_setup_projection(&v, nullptr, 0, 0.5, mode1_flag(v), background_of(i));
    if (view_gl_hooks.draw_scene) view_gl_hooks.draw_scene(i);
    if (!no_present) {
      // Saved before the swap, after which the back buffer can no longer be relied on.
      if (buffer_saving()) view_gl_save(1, i);
      draw_ops.swap();
      view_gl_show_raster(i);
    }
  }
  // The buffers are dealt with by now, so a view_lock_draw_once that follows saves nothing until
  // the next projection set-up.
  view_draw_lock = 1;
}

void view_gl_refresh_all() {
  // Mode 2 has no saved buffers to go back to, so the scene is drawn again instead of restored.
  if (buffer_mode() == 2) {
    view_gl_render_all(0, 1);
    return;
  }
  for (int i = 0; i < VIEW_COUNT; ++i) view_gl_restore(i);
}

// Draws one open view completely: frame if asked for, scene and lists, then decorations and
// previews, which come last so that they lie on top. A broken redraw skips the rest of the scene
// but still gets these last steps. The wait cursor is undone at the end, so a return added in
// between must restore it.
void view_prepare_draw(int view, int draw_frame) {
  if (view_drawing_suspended || view > 3 || view < 0) return;
  VIEW_REC& v = views_state.view_array[view];
  if (!(v.flags & VIEW_OPEN)) return;
  cur_set_wait();
  if (draw_frame && view_gl_hooks.draw_frame) view_gl_hooks.draw_frame(view);
  if (!broken()) {
    if (v.flags & VIEW_GL) {
      view_render_scene(view, 1);
      if (view_gl_hooks.draw_scene) view_gl_hooks.draw_scene(view);
      // Saves the scene before the lists are replayed, so the saved copy does not hold what is
      // drawn from here on.
      view_lock_draw_once(view, 0);
      if (!broken() && view_gl_hooks.replay_lists) view_gl_hooks.replay_lists(view, view_gl_mode(view) == 2 ? 2 : 1);
    } else if (v.flags & VIEW_NAV_STEP) {
      if (view_gl_hooks.replay_drag_list) view_gl_hooks.replay_drag_list(view);
    } else if (view_gl_hooks.replay_lists) {
      view_gl_hooks.replay_lists(view, 0);
    }
  }
  if (view_gl_hooks.draw_decorations) view_gl_hooks.draw_decorations(view);
  if (view_gl_hooks.replay_previews) view_gl_hooks.replay_previews(view);
  if (view_gl_hooks.captured_redraw) view_gl_hooks.captured_redraw(view);
  cur_restore();
}

void view_prepare_all_gl() {
  for (int i = 0; i < VIEW_COUNT; ++i) {
    if (!open_gl(views_state.view_array[i])) continue;
    view_prepare_draw(i, 0);
    // A broken redraw ends the loop, and the views after this one keep their old picture.
    if (broken()) return;
  }
}

// Rebuilds the display lists in one walk and draws the views again. When the walk answers 0 the
// OpenGL scenes are left out, but decorations and previews are still drawn, and the caller gets
// the 0.
int view_redraw_all(void* objects) {
  if (view_drawing_suspended) return 1;
  cur_set_wait();
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC& v = views_state.view_array[i];
    if (!(v.flags & VIEW_DRAWN)) continue;
    // Rewound before the walk, which fills the lists anew, and before the open test, so closed
    // views with a list start over as well.
    bstream_rewind(&v.display_list);
    if (!(v.flags & VIEW_OPEN)) continue;
    if (view_gl_hooks.draw_frame) view_gl_hooks.draw_frame(i);
    if (view_gl_hooks.draw_decorations) view_gl_hooks.draw_decorations(i);
  }
  const int walked = view_gl_hooks.rebuild_lists ? view_gl_hooks.rebuild_lists(objects) : 1;
  if (walked) {
    for (int i = 0; i < VIEW_COUNT; ++i) {
      if (!open_gl(views_state.view_array[i])) continue;
      view_render_scene(i, 1);
      if (view_gl_hooks.draw_scene) view_gl_hooks.draw_scene(i);
      view_lock_draw_once(i, 0);
    }
  }
  for (int i = 0; i < VIEW_COUNT; ++i) {
    if (!(views_state.view_array[i].flags & VIEW_OPEN)) continue;
    // Drawn a second time because the walk and the scenes have painted over the first.
    if (view_gl_hooks.draw_decorations) view_gl_hooks.draw_decorations(i);
    if (view_gl_hooks.replay_previews) view_gl_hooks.replay_previews(i);
  }
  cur_restore();
  return walked;
}

void view_redraw_one(int view) { view_prepare_draw(view, 0); }

int view_regen(int view) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  if (view_drawing_suspended) return 1;
  // The lists are built in one walk of the scene; the other views keep what
  // they show, which their rebuilt lists hold as well.
  const int walked = view_gl_hooks.rebuild_lists ? view_gl_hooks.rebuild_lists(nullptr) : 1;
  // Drawn even when the walk answered 0; the answer only reports it.
  view_prepare_draw(view, 1);
  return walked;
}

int view_refresh_current() {
  const int view = views_state.view_current_index;
  // An OpenGL view becomes plain here and loses its mode, so it does not return to OpenGL by
  // itself.
  if (views_state.view_array[view].flags & VIEW_GL) view_set_gl_mode(view, 1);
  view_prepare_draw(view, 1);
  return 3;
}

void view_gl_redraw_step(int view) {
  if (!valid(view)) return;
  VIEW_REC& v = views_state.view_array[view];
  if (!make_current(v)) return;
  draw_ops.clear(kBackgroundCurrent, mode1_flag(v), nullptr);
  // Set before the scene is rendered, because view_render_object draws only on a pending or saved
  // buffer.
  v.render_flags |= VIEW_RENDER_PENDING;
  view_render_scene(view, 1);
  if (view_gl_hooks.draw_scene) view_gl_hooks.draw_scene(view);
  draw_ops.swap();
  v.render_flags &= static_cast<std::uint8_t>(~VIEW_RENDER_PENDING);
}

int view_gl_buffer_mode() { return buffer_mode(); }

int view_gl_draw_lens(int view, const int rect[4], const VP2_MAP& lens) {
  if (!valid(view)) return 0;
  VIEW_REC& v = views_state.view_array[view];
  if (!open_gl(v) || !make_current(v)) return 0;
  const std::uint8_t mode1 = mode1_flag(v);
  const int background = background_of(view);
  draw_ops.clear(background, mode1, rect);
  // The view's own window is put back after the drawing, and the second set-up returns camera and
  // culling planes to it; otherwise later drawing in this view would still use the lens.
  const VP2_MAP kept = v.proj.window;
  v.proj.window = lens;
  // The depth range of the whole view serves the lens too (type 2); the
  // set-up answers only whether it computed that range anew.
  view_setup_projection(&v, rect, 2, view_depth_margin, mode1, background);
  const int ok = view_gl_hooks.draw_scene ? view_gl_hooks.draw_scene(view) : 1;
  v.proj.window = kept;
  view_setup_projection(&v, nullptr, 2, view_depth_margin, mode1, background);
  v.render_flags |= VIEW_RENDER_PENDING;
  view_gl_present(view);
  return ok ? 1 : 0;
}

int view_picture_gl(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                    int* out_height) {
  if (!valid(view) || width <= 0 || height <= 0 || !view_gl_install_backend()) return 0;
  // Room for the request as slot 24 may fit it: at most 2048 a side.
  int w = width, h = height;
  image_fit_size(width, height, 2048, 2048, &w, &h);
  // Rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, stored as 304.
  const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(h));
  PIC_REQUEST r{};
  r.view = &views_state.view_array[view];
  r.width = width;
  r.height = height;
  r.by_index = 1;
  r.index = static_cast<std::uint8_t>(background_of(view));
  r.pixels = pixels.data();
  int ow = 0, oh = 0;
  r.out_width = &ow;
  r.out_height = &oh;
  // The picture may come out smaller than the room made for it but not larger, or the rows read
  // below would run past the buffer. On failure the caller's outputs stay untouched.
  if (!draw_ops.render_picture(&r) || ow <= 0 || oh <= 0 || ow > w || oh > h) return 0;
  // Blue, green, red rows from the bottom, each padded to 4 bytes: as
  // 0x00BBGGRR rows from the top.
  const std::size_t out_row = (static_cast<std::size_t>(ow) * 3 + 3) & ~std::size_t{3};
  rgb.assign(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh), 0);
  for (int y = 0; y < oh; ++y) {
    // The first row out is the last one stored, and the row length follows from the size
    // delivered, not the size asked for.
    const std::uint8_t* src = pixels.data() + out_row * static_cast<std::size_t>(oh - 1 - y);
    // Bytes 10, 20, 30 are blue, green and red and become 0x0A141E.
    for (int x = 0; x < ow; ++x, src += 3)
      rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(ow) + static_cast<std::size_t>(x)] =
          std::uint32_t(src[2]) | std::uint32_t(src[1]) << 8 | std::uint32_t(src[0]) << 16;
  }
  *out_width = ow;
  *out_height = oh;
  return 1;
}

void view_gl_settings_cmd(int) {
  // Installed here because the command can come before any view has used OpenGL; without OpenGL it
  // does nothing.
  view_gl_install_backend();
  if (draw_ops_gl_installed()) draw_ops.settings_dialog();
}

int view_gl_settings_state(int query, int, int* state) {
  if (query) return 0;
  // Whether OpenGL is there is known only after the back end was installed, so this comes before
  // the state is read.
  view_gl_install_backend();
  *state = draw_ops_gl_installed() ? 0 : 512;
  return 1;
}
