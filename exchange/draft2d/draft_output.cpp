/*
 * Runs one 2D output from start to finish over the process-wide draft_run. Both entry points
 * convert their arguments and call draft_output_run, which resets the state, collects and merges
 * first in exact mode, opens the stream for the formats that need one, and sets the area. It then
 * swaps its own functions into the replay hooks and lets either the display list or
 * draft_emit_exact drive them. Finishing, closing and removing a failed file follow in that order.
 * Because state and hooks are shared, a run must not start inside another.
 */
#include "exchange/draft2d/draft_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/app/seam_override.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/model/o_slots.h"
#include "render/displist/displist.h"
#include "render/displist/dl_replay.h"
#include "render/displist/dl_view_replay.h"
#include "render/pictures/mfout.h"
#include "render/views/view_image.h"
#include "render/views/view_rec.h"

DRAFT_OPTIONS draft_options;
// Replaced as a whole when a run starts and again when it ends, with only the count carried over;
// draft_options keeps its values between runs.
DRAFT_RUN draft_run;

namespace {

// These write through the run's file stream, opened before the area is set. The metafile and
// bitmap are written at the end, and the scene output makes objects instead.
bool dr_stream_output(int code) { return code == DRAFT_PLOT || code == DRAFT_PICTURE || code == DRAFT_FRAGMENT || code == DRAFT_DXF; }
bool dr_known_output(int code) { return dr_stream_output(code) || code == DRAFT_METAFILE || code == DRAFT_BITMAP || code == DRAFT_SCENE; }

// Swallows colour changes during a monochrome replay. Colour 0 has to be set beforehand, since
// this hook sets nothing.
int dr_mono_colour(int) { return 0; }

void dr_plain_replay(const VIEW_REC* view) {
  view_displist_replay(&draft_run.map, &view->display_list, nullptr, 240, nullptr);
}

// The projection direction: the view's matrix on (0, 0, 0) and (0, 0, 1).
D_POINT dr_projection_direction(const VIEW_REC* view) {
  // Subtracting the two images cancels the matrix's translation: images (5, 5, 5) and (5, 5, 6)
  // give (0, 0, 1).
  const D_POINT o{0, 0, 0}, z{0, 0, 1};
  D_POINT a, b;
  mat4_xform_point(&view->proj.to_view, &o, &a);
  mat4_xform_point(&view->proj.to_view, &z, &b);
  return {b.x - a.x, b.y - a.y, b.z - a.z};
}

void dr_collecting_pass(const VIEW_REC* view, const double c1[2], const double c2[2], bool monochrome) {
  DRAFT_RUN& r = draft_run;
  // Tolerance and window come first, because draft_collect_line reads both for the first segment
  // it receives.
  draft_out_tolerance(view);
  metafile_rect_init(&r.map, c1, c2);
  DL_REPLAY_HOOKS sink{};
  sink.line = &draft_collect_line;
  sink.colour = &draft_collect_colour;
  sink.width = &draft_collect_width;
  sink.curve = &draft_collect_object_begin;
  sink.curve_end = &draft_collect_object_end;
  if (monochrome) {
    draft_collect_colour(0);
    sink.colour = &dr_mono_colour;
  }
  const SeamOverride<DL_REPLAY_HOOKS> scope(dl_replay_hooks, sink);
  r.open_flag = false;
  r.write_ok = 1;
  // These two can store real curves, so their replay also reports where objects begin and end. The
  // others get loose segments only.
  if (r.code == DRAFT_DXF || r.code == DRAFT_SCENE) {
    const D_POINT normal = dr_projection_direction(view);
    view_displist_replay_curves(&r.map, &view->display_list, nullptr, 240, &normal, &view->proj.to_view);
  } else {
    dr_plain_replay(view);
  }
  // The last object may still be open when the replay ends, and closing it is what turns its
  // segments into a primitive.
  if (r.open_flag) draft_collect_object_end();
}

}  // namespace

void draft_out_tolerance(const VIEW_REC* view) {
  const VP2_MAP& w = view->proj.window;
  // Taken from the view's own window, not from the corners asked for. A window from (-50, -20) to
  // (400, 280) gives 0.004.
  draft_run.tolerance = 0.00001 * std::max({std::fabs(static_cast<float>(w.wx0)), std::fabs(static_cast<float>(w.wy0)),
                                            std::fabs(static_cast<float>(w.wx1)), std::fabs(static_cast<float>(w.wy1))});
}

int metafile_rect_init(VP2_MAP* map, const double corner1[2], const double corner2[2]) {
  *map = VP2_MAP{};
  vp2_set_device_rect(map, 0, 0, 100, 100);
  vp2_set_world_window(map, 0, 0, 100, 100);
  // Written straight into the map after the 100 by 100 setup, so the scale set there stays at 1
  // and only the clipping window changes.
  map->wx0 = corner1[0], map->wy0 = corner1[1], map->wx1 = corner2[0], map->wy1 = corner2[1];
  return 1;
}

void draft_out_line(const VP2_MAP* map, double x0, double y0, double x1, double y1) {
  DRAFT_RUN& r = draft_run;
  if (!r.write_ok) return;
  // Counted before clipping, so the total includes segments that fall wholly outside the window.
  ++r.count;
  double c[4];
  if (!dl_clip_line(x0, y0, x1, y1, r.map.wx0, r.map.wy0, r.map.wx1, r.map.wy1, c)) return;
  draft_out_segment(map, c[0], c[1], c[2], c[3]);
}

int draft_output_run(int code, const char* path, const VIEW_REC* view, const double corner1[2],
                     const double corner2[2], const double origin[2], const double size[2], int monochrome, int exact) {
  if (!dr_known_output(code) || !view || !path) return 0;
  DRAFT_RUN& r = draft_run;
  r = DRAFT_RUN{};
  r.code = code;
  r.path = path;
  r.view = view;
  r.monochrome = monochrome != 0;
  if (exact) {
    dr_collecting_pass(view, corner1, corner2, r.monochrome);
    if (!r.write_ok || !draft_sort_and_merge()) {
      // No file has been opened yet, so clearing the state is the whole clean-up.
      r = DRAFT_RUN{};
      return 0;
    }
  }
  int result = 0;
  bool opened = true, stream_opened = false;
  if (dr_stream_output(code)) {
    opened = stream_opened = bfs_open(&r.stream, path, 0) == 1;
    r.stream_open = opened;
  }
  if (opened) {
    if (code == DRAFT_DXF) {
      dxf_context_begin(&r.dxf, &r.stream);
      r.dxf.normal = dr_projection_direction(view);
    }
    if (!draft_out_set_area(corner1, corner2, origin, size)) {
      msg_show(13001, txt_load(5175), 0);
    } else {
      r.last[0] = r.last[1] = -1;
      r.write_ok = 1;
      if (draft_out_begin()) {
        DL_REPLAY_HOOKS sink{};
        sink.line = &draft_out_line;
        sink.colour = &draft_out_set_colour;
        sink.width = &draft_out_set_width;
        if (r.monochrome) {
          draft_out_set_colour(0);
          sink.colour = &dr_mono_colour;
        }
        {
          const SeamOverride<DL_REPLAY_HOOKS> scope(dl_replay_hooks, sink);
          if (exact) draft_emit_exact();
          else dr_plain_replay(view);
        }
        if (r.write_ok && draft_out_finish()) result = draft_out_write_file();
      }
    }
  }
  // From here on the steps run after success and failure alike, and they need the run's state, so
  // they come before it is reset.
  draft_out_restore_attrs();
  if (code == DRAFT_DXF) dxf_context = nullptr;
  if (code == DRAFT_METAFILE) mfout_state = MFOUT_STATE{};
  if (r.stream_open) {
    // A failed close turns a finished output into a failure, and the file is then removed below.
    if (!bfs_close(&r.stream)) result = 0;
    r.stream_open = false;
  }
  // A partly written file goes, whichever output wrote it; a file the run never touched stays.
  if (!result && (stream_opened || r.file_started)) {
    std::error_code ec;
    // The status is taken without following links, so a link or a device at this path is left in
    // place.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) std::filesystem::remove(path, ec);
  }
  // The count outlives the reset because draft_export_slot reads it after the run returns.
  const std::int32_t count = r.count;
  r = DRAFT_RUN{};
  r.count = count;
  return result;
}

int draft_export_slot(int kind, const char* path, int view, const double* window_min, const double* window_max,
                      const double* origin, const double* size, int flag_b, int collect, std::int32_t* count) {
  if (count) *count = 0;
  if (view < 0 || view >= VIEW_COUNT) return 0;
  const VIEW_REC& v = views_state.view_array[view];
  const VP2_MAP& w = v.proj.window;
  const double lo[2] = {window_min ? window_min[0] : w.wx0, window_min ? window_min[1] : w.wy0};
  const double hi[2] = {window_max ? window_max[0] : w.wx1, window_max ? window_max[1] : w.wy1};
  const double o[2] = {origin ? origin[0] : 0, origin ? origin[1] : 0};
  // The device edges are both counted in: 0 and 799 give a size of 800.
  const double s[2] = {size ? size[0] : std::abs(w.dx1 - w.dx0) + 1.0, size ? size[1] : std::abs(w.dy1 - w.dy0) + 1.0};
  const int ok = draft_output_run(kind, path, &v, lo, hi, o, s, flag_b, collect);
  if (count) *count = draft_run.count;
  return ok;
}

int draft_view_image_export(int kind, const char* file_name, VIEW_REC* view, const float min[2], const float max[2],
                            const int origin[2], const int size[2], int flag_b, int flag_c) {
  // Corners, origin and size are read without a check and must be given, while a null view or file
  // name is turned down by the run.
  const double lo[2] = {min[0], min[1]}, hi[2] = {max[0], max[1]};
  const double o[2] = {static_cast<double>(origin[0]), static_cast<double>(origin[1])};
  const double s[2] = {static_cast<double>(size[0]), static_cast<double>(size[1])};
  return draft_output_run(kind, file_name, view, lo, hi, o, s, flag_b, flag_c);
}

void draft_output_install() {
  slot_set_export_metafile(&draft_export_slot);
  view_image_seams.export_2d = &draft_view_image_export;
}
