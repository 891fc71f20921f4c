#include "commands/views/views_setup.h"

#include <algorithm>

#include "commands/views/view_nav.h"
#include "commands/views/view_zoom.h"
#include "commands/views/view_command.h"
#include "commands/views/visbox_command.h"
#include "commands/views/vport_command.h"
#include "render/views/camera_store.h"
#include "render/views/clip_box.h"
#include "render/views/loupe.h"
#include "commands/views/stdisplay_command.h"
#include "commands/views/stored_view_dlg.h"
#include "commands/views/view_picture.h"
#include "commands/views/reper_command.h"
#include "core/app/modal.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "commands/views/camera_command.h"
#include "core/msg/txt.h"
#include "core/settings/setblocks.h"
#include "frame/bars/progress.h"
#include "geom/kernel/ref_context.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menucmd.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "input/drawq.h"
#include "macro/scanner.h"
#include "render/ops/render_hooks.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_open.h"
#include "scene/params/config_file.h"
#include "render/draw/draw.h"
#include "render/displist/dl_soft.h"
#include "render/marks/marks.h"
#include "render/draw/draw_setup.h"
#include "render/redraw/redraw.h"
#include "render/views/stored_view_ops.h"
#include "render/views/view_zoom_ops.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/ucs_named.h"
#include "render/views/view_hist.h"
#include "render/views/view_layout.h"
#include "render/views/view_layout_switch.h"
#include "ui/drafting/dim_place.h"
#include "ui/editors/spl_edit.h"
#include "ui/prompts/cam_preview.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/view_prompts.h"
#include "ui/scene/scene_view.h"
#include "ui/values/pval.h"
#include "ui/select/pick_prompt.h"
#include "ui/snap/snap_modes.h"
#include "input/osnap_seams.h"
#include "input/rubber.h"

namespace {

constexpr int kMenuNotBuilt = 5367;
constexpr int kMenuStatusSize = 256;

void* panel_create(int x, int y, int w, int h, int id) {
  return frame_host().create_render_panel({x, y, x + w, y + h}, id);
}
void panel_move(void* panel, int x, int y, int w, int h) {
  frame_host().move_render_panel(panel, {x, y, x + w, y + h});
}
void panel_show(void* panel, int show) { frame_host().show_render_panel(panel, show != 0); }
void panel_destroy(void* panel) { frame_host().destroy_render_panel(panel); }
void panel_user(void* panel, std::intptr_t value) { frame_host().set_render_panel_user(panel, value); }
// A render panel's client size; any other window's from the toolkit.
bool panel_size(void* window, int* width, int* height) {
  if (frame_host().render_panel_size(window, width, height)) return true;
  const plat::UiRect r = plat::ui().window_rect(window);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return true;
}

void views_start() {
  int w = 0, h = 0;
  frame_host().scene_client_size(&w, &h);
  if (w <= 0 || h <= 0) w = 800, h = 600;
  views_start_layout(w, h);
  view_hist_init(1);
  camera_store_clear();
}

void views_stop() {
  view_gl_destroy_all();
  view_hist_free();
  views_free();
}

// The progress of a list drawing in the status bar's gauge.
struct DrawProgress {
  int level = -1;
  std::int32_t done = 0;
} g_draw_progress;

// The scene model's drawing state starts after the views and goes before them.
void scene_drawing_start() {
  views_start();
  draw_start();
}
void scene_drawing_stop() {
  draw_stop();
  views_stop();
  ucs_release_all();
}

// The views' own history starts afresh (after a configuration or a scene's
// settings were loaded).
void views_history_clear() { view_hist_init(1); }

// A scene's head settings were taken: the views start a new history, are laid
// out again in the Scene window and take the rendering modes loaded with them.
void views_take_loaded_settings() {
  views_history_clear();
  view_layout_by_client();
  view_gl_modes_take(set_blocks.set_gl_modes);
}

// A scene read into an empty scene is shown whole in every view in use.
void views_fit_loaded_scene() {
  views_extents_recompute();
  const D_POINT& lo = viewdef_state.view_scene_extents[0];
  const D_POINT& hi = viewdef_state.view_scene_extents[1];
  if (!(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z)) return;
  for (VIEW_REC& v : views_state.view_array) {
    if (!v.flags) continue;
    int moved = 0;
    view_fit_box(&v.proj, &lo, &hi, &moved);
  }
  view_mark_all_views();
}

// The Scene window's views: by its own frame until a layout was switched
// to, then the current layout's panes, the splitters moving its ratios.
void scene_layout(int /*forced*/, int /*redraw*/) {
  if (!view_layouts_active()) {
    scene_frame_layout();
    return;
  }
  views_place(hover_state.client_rect);
  HOVER_STATE& s = hover_state;
  s.splitter_count = std::min(view_layout_state.splitter_count, SCENE_MAX_SPLITTERS);
  for (int i = 0; i < s.splitter_count; ++i) {
    const VIEW_SPLITTER& from = view_layout_state.splitters[i];
    SCENE_SPLITTER& to = s.splitters[i];
    std::copy(from.rect, from.rect + 4, to.rect);
    to.ratio_x = from.ratio_x >= 0 ? &view_layout_state.ratios[from.ratio_x] : nullptr;
    to.ratio_y = from.ratio_y >= 0 ? &view_layout_state.ratios[from.ratio_y] : nullptr;
  }
}

// The frame's menu routines of the views: 1318 opens the drawing settings;
// the others are not built yet.
void navigation_menu(std::uint32_t id) {
  if (id == MENU_VIEW_GL_SETTINGS) {
    view_gl_settings_cmd(0);
    return;
  }
  if (id >= MENU_LOUPE_TOGGLE && id <= MENU_LOUPE_ZOOM_OUT) {
    // The lens drawn again at the cursor after a change.
    if (loupe_menu_change(static_cast<int>(id))) {
      view_redraw_if_pending();
      cursor_track_position();
    }
    return;
  }
  char status[kMenuStatusSize];
  menucmd_status_text_by_id(0xFFFFFFFFu, 1, static_cast<std::int32_t>(id), status, sizeof status);
  msg_show(kMenuNotBuilt, status, 1);
}

}  // namespace

// The scene's extents for the fits and orbits: recomputed from its objects
// (an empty scene takes the defaults). The fits add their own margin, so the
// views take the extents themselves, ordered per axis: the defaults are
// stored with their "minimum" above their "maximum", and the views would take
// such a box for an empty one.
int views_extents_recompute() {
  const int r = scene_extents_recompute(nullptr);
  const double* a = &scene_state.scene_extents[0].x;
  const double* b = &scene_state.scene_extents[1].x;
  double* lo = &viewdef_state.view_scene_extents[0].x;
  double* hi = &viewdef_state.view_scene_extents[1].x;
  for (int k = 0; k < 3; ++k) {
    lo[k] = std::min(a[k], b[k]);
    hi[k] = std::max(a[k], b[k]);
  }
  // While the clip box is on, a fit fits the box.
  clip_box_extents_override();
  return r;
}

void views_start_layout(int width, int height) {
  views_init();
  // The element frames convert through the views.
  ref_view_seams.world_to_view = &view_world_to_view;
  ref_view_seams.view_to_world = &view_view_to_world;
  VIEW_REC& v = views_state.view_array[0];
  const auto right = static_cast<std::int16_t>(width - 1), bottom = static_cast<std::int16_t>(height - 1);
  views_state.view_screen_rects[0][0] = 0;
  views_state.view_screen_rects[0][1] = 0;
  views_state.view_screen_rects[0][2] = right;
  views_state.view_screen_rects[0][3] = bottom;
  view_init_plan(&v.proj, 0, 0, right, bottom);
  v.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  view_set_current(0);
  if (!screen_maps.maps_missing) pic_resize(width, height);
}

void views_layer_init() {
  view_panel_host = {&panel_create, &panel_move, &panel_show, &panel_destroy, &panel_user};
  render_hooks.window_client_size = &panel_size;
  view_gl_hooks_install();
  subsystems[SUB_SCENE_MODEL] = {&scene_drawing_start, &scene_drawing_stop};
  app_seams.views_release_streams = &views_free;
  frame_seams.views.release = &view_gl_destroy_all;
  // Software drawing: the Scene window's maps, shown through the frame host.
  frame_seams.views.screen_buffers_init = &screen_buffers_init;
  screen_seams.client_size = [](int* width, int* height) { frame_host().scene_client_size(width, height); };
  screen_seams.show = [](const std::uint8_t* map, int stride, int rows, int x, int y, int w, int h,
                         const std::uint8_t* colour_table) {
    frame_host().show_scene_picture(map, stride, rows, {x, y, x + w, y + h}, colour_table);
  };
  // The preview slots live as long as the drawing state.
  subsystems[SUB_INTERACTIVE_INPUT] = {[] {
                                         redraw_state_init();
                                         drawq_init();
                                         rubber_light_install();
                                       },
                                       [] {
                                         rubber_light_remove();
                                         drawq_shutdown();
                                         redraw_state_free();
                                       }};
  point_prompts_install();
  pick_prompts_install();
  // The magnifier divides the pick aperture while it is active.
  loupe_reset();
  // The clip box's edges go into the captured overlays.
  redraw_seams.clip_box_edges = [](int view) { view_clip_box_draw(view); };
  // dim_create places angles by the dimension commands' rules.
  dim_place_install();
  // EditObject on a Spline runs the spline editor.
  spl_editor_install();
  // Point markers of the auxiliary graphics, the light marking and list replays.
  ras_marks_install();
  snap_modes_install();
  scene_view_seams.snap_marker = [] { osnap_draw_marker(); };
  // The magnifier's lens at the cursor, the hover's routines and the snap
  // marker drawn again inside it through its mapping.
  scene_view_seams.loupe = [](int x, int y, int static_due) { loupe_draw(x, y, static_due); };
  loupe_hooks.overlays = [](int x, int y) {
    const HOVER_STATE& s = hover_state;
    int first = 1, second = 1;
    if (s.hover_draw_1) first = s.hover_draw_1(x, y);
    if (first && s.hover_draw_2) second = s.hover_draw_2(x, y);
    if (first && second) osnap_draw_marker();
    return first && second ? 1 : 0;
  };
  // The camera rubber band's preview view shows the scene through the camera.
  cam_preview_seams.scene_through = &camera_preview_in;
  // Its steps along the line and the clipping distances keep to the line.
  cam_preview_seams.constrain = &camera_constrain;
  scene_view_seams.layout = &scene_layout;
  // The set-ups that report their changes mark the views' records.
  viewdef_seams.view_mark_changed_box = &view_mark_changed_box;
  scene_view_seams.middle_pan = [](int x, int y) {
    if (!nav_state.middle_pan) return 0;
    view_mid_button_pan(x, y);
    return 1;
  };
  // The value lists of the viewports number the current layout's views.
  pval_seams.view_layout = [] { return static_cast<int>(views_state.view_layout_current); };
  pval_seams.view_current = [] { return static_cast<int>(views_state.view_current_index); };
  view_nav_hooks.point_prompt = &view_point_prompt;
  view_nav_hooks.option_prompt = &view_option_prompt;
  view_nav_hooks.window_prompt = &view_window_prompt;
  view_nav_hooks.second_point_prompt = &view_second_point_prompt;
  view_picture_seams.view_picture_soft = &view_picture_soft_draw;
  view_nav_hooks.scene_extents_recompute = &views_extents_recompute;
  view_nav_hooks.zoom_previous = [] { view_zoom_previous(4, 0); };
  view_nav_hooks.store_view = [] { stored_view_add_current(nullptr); };
  view_nav_hooks.restore_view_dialog = &stored_view_dialog_restore;
  draw_seams.progress_begin = [](const char* text, std::int32_t total) {
    g_draw_progress = {progress_begin(text, total, nullptr), 0};
  };
  draw_seams.progress_step = [] { progress_step(g_draw_progress.level, ++g_draw_progress.done); };
  draw_seams.progress_end = [] { progress_end(g_draw_progress.level, g_draw_progress.done); };
  // Code 241 draws in the scene's current drawing colour.
  redraw_seams.current_colour = [] { return scene_state.ent_defaults.colour; };
  // A modal section starts with the overlays captured afresh.
  modal_seams.dirty_map_clear = &redraw_clear_dirty_map;
  modal_seams.redraw_begin_capture = &redraw_begin_capture;
  frame_seams.menuid.view_navigation = &navigation_menu;
  frame_seams.menuid.dynamic_view_mode = [] { return nav_state.menu_state; };
  frame_seams.menuid.drawing_mode = [] {
    return views_state.view_current ? view_gl_mode(views_state.view_current_index) : -1;
  };
  frame_seams.menuid.space_maximised = [] { return nav_state.maxspace ? 1 : 0; };
  settings_neighbours.layout_view_count = [](std::int32_t layout) {
    return layout >= 0 && layout < VIEW_LAYOUTS ? static_cast<int>(view_layout_count[layout]) : 1;
  };
  settings_neighbours.view_states_make = [] {
    if (views_state.view_hist) view_layout_save_all();
    // The rendering modes go with the layout: what each view shows now.
    for (int v = 0; v < VIEW_COUNT; ++v) set_blocks.set_gl_modes[v] = view_gl_mode(v);
  };
  ucs_named_install();
  scene_file_seams.views_settings_loaded = &views_take_loaded_settings;
  // The cameras go in the scene file's frame.
  scene_file_seams.construction_table = [](std::uint8_t table[324]) { return camera_store_table(table); };
  scene_file_seams.construction_table_read = [](const std::uint8_t table[324], int) {
    camera_store_take_table(table);
  };
  scene_open_seams.views_fit_scene = &views_fit_loaded_scene;
  config_seams.views_history_clear = &views_history_clear;
  config_seams.views_layout = [] { view_layout_by_client(); };
  settings_neighbours.view_in_layout = [](int view) {
    return view >= 0 && view < VIEW_COUNT && (views_state.view_array[view].flags & VIEW_MEMBER) ? 1 : 0;
  };
}

namespace {

constexpr std::int32_t kAllViews = 17003;

int ask_view_or_all(int prompt, std::int16_t* view) {
  static const std::int32_t kAll[] = {kAllViews, IDLIST_END};
  return ask_layer_number(kAll, kAll, txt_load(prompt), view, 0);
}

}  // namespace

int cmd_redraw() {
  std::int16_t view = 0;
  const int r = ask_view_or_all(16345, &view);
  if (r == REQ_KEYWORD) {
    for (int v = 0; v < VIEW_COUNT; ++v) view_prepare_draw(v, 1);
    return 3;
  }
  if (r != 3) return r;
  view_prepare_draw(view, 1);
  return 3;
}

int cmd_regen() {
  std::int16_t view = 0;
  const int r = ask_view_or_all(16346, &view);
  if (r == REQ_KEYWORD) return view_redraw_all(nullptr) ? 3 : 0;
  if (r != 3) return r;
  return view_regen(view) ? 3 : 0;
}

void views_set_handlers() {
  view_nav_set_handlers();
  view_zoom_set_handlers();
  view_commands_set_handlers();
  visbox_set_handler();
  stdisplay_set_handler();
  vport_set_handler();
  cmd_set_handler(CMD_REDRAW, &cmd_redraw);
  cmd_set_handler(CMD_REGEN, &cmd_regen);
  cmd_set_handler(CMD_VIEW_PICTURE, &cmd_view_picture);
  cmd_set_handler(CMD_NEW_REPER, &cmd_newreper);
}
