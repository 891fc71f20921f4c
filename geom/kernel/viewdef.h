// View definitions and the projection built from them.
//
// A VIEW_DEF (alias VIEW_CAMERA) is the compact 81-byte description of a view:
// eye, target, lens half-angle, twist, front and back clip. It leaves the
// process only through viewdef_write / viewdef_read (field by field, little
// endian). VIEW_PROJ is the projection part at the start of every view
// record: the matrices, the model box in view coordinates, the clip planes and
// the viewport mapping.
//
// View coordinates: the target is the origin, the eye on +z at z = distance,
// x and y the screen directions after the twist. A perspective view projects
// (x, y, z) to (x, y, z) / (1 - z / distance), onto the plane z = 0.
//
// Failures: no messages. Each function answers 0 for degenerate input
// (coinciding eye and target, a lens beyond π/3, clips in the wrong order, a
// degenerate window); refused setters leave the definition unchanged; a failed
// set-up may leave the projection partly rewritten, so callers keep a copy.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"

enum : std::uint8_t {
  VIEWDEF_FRONT = 0x01,
  VIEWDEF_BACK = 0x02,
  VIEWDEF_TWIST = 0x04,
  VIEWDEF_HIST_MARK = 0x40,  // the view history's window-only mark
  VIEWDEF_PARALLEL = 0x80,
};

struct VIEW_DEF {
  std::uint8_t flags;
  D_POINT eye;
  D_POINT target;
  double lens;   // perspective half-angle, 0 < lens <= π/3
  double twist;  // [0, 2π); 0 while VIEWDEF_TWIST is clear
  double front;  // perspective: distance from the eye; parallel: view z
  double back;
};
using VIEW_CAMERA = VIEW_DEF;

constexpr int VIEW_DEF_SIZE = 81;
constexpr double VIEW_LENS_DEFAULT = 0.3141592653589793;  // π/10
constexpr double VIEW_LENS_MAX = 1.0471975511965976;      // π/3, also the perspective window limit
constexpr double VIEW_DEPTH_UNSET = 1.0000000409184788e35;

void viewdef_write(const VIEW_DEF* def, std::uint8_t out[VIEW_DEF_SIZE]);
void viewdef_read(const std::uint8_t in[VIEW_DEF_SIZE], VIEW_DEF* def);

// One clip plane in view coordinates: a point p is kept when n·p + d >= 0.
struct VIEW_PLANE {
  D_POINT n;
  double d;
};
constexpr int VIEW_PLANES_MAX = 12;

enum : std::uint8_t {
  VIEW_CLIP_ACTIVE = 0x01,
  VIEW_CLIP_BACK = 0x02,   // far plane from the camera
  VIEW_CLIP_FRONT = 0x04,  // near plane from the camera
  VIEW_CLIP_BOX = 0x08,    // clip-box planes appended
};

// The projection part of a view record, in the record's order.
struct VIEW_PROJ {
  std::int16_t kind;  // 0 parallel, 1 perspective
  D_POINT eye;
  D_POINT target;
  double distance;
  double twist;       // the definition's twist plus the reference correction
  double half_angle;  // lens
  MAT4 to_view;       // world to view
  MAT4 to_world;      // view to world
  D_POINT box_min, box_max;  // model box in view coordinates
  std::int16_t plane_count;
  std::int16_t plane_count_all;
  VIEW_PLANE planes[VIEW_PLANES_MAX];
  std::uint8_t clip_flags;
  std::uint8_t render_state;  // the renderer's depth range valid; 0 after every set-up
  double far_z;               // view z of the back limit
  double near_z;              // view z of the front limit
  double depth_near, depth_far;  // the renderer's cache; VIEW_DEPTH_UNSET after every set-up
  VP2_MAP window;
};

// Process-wide inputs of the set-up: the scene extents (minimum, maximum) that
// stand in for missing box corners; a reference matrix whose axis a set-up
// keeps upright on screen (null: none).
struct VIEWDEF_STATE {
  D_POINT view_scene_extents[2] = {{0, 0, 0}, {100, 100, 100}};
  const MAT4* view_reference_matrix = nullptr;
};
extern VIEWDEF_STATE viewdef_state;

// A hook told of every set-up while the set-up's change reports are on; null:
// nobody is told.
struct VIEWDEF_SEAMS {
  void (*view_mark_changed_box)(VIEW_PROJ* view) = nullptr;
  // After every camera set-up: planes appended after the view's own (the
  // clip box while it is on). Null: none.
  void (*view_extra_planes)(VIEW_PROJ* view) = nullptr;
};
extern VIEWDEF_SEAMS viewdef_seams;
// Turns the change reports of the set-ups (view_mark_changed_box) on or off;
// the state before.
int viewdef_change_reports(int on);

// Definition.
int viewdef_init(VIEW_DEF* def, const D_POINT* eye, const D_POINT* target, int parallel);
int viewdef_set_eye(VIEW_DEF* def, const D_POINT* eye);
int viewdef_set_target(VIEW_DEF* def, const D_POINT* target);
int viewdef_set_lens(VIEW_DEF* def, double angle);
// Stores the twist in [0, 2π); below the angle tolerance it stores 0 and
// clears the flag. Answers 1.
int viewdef_set_twist(VIEW_DEF* def, double angle);
int viewdef_set_front_clip(VIEW_DEF* def, double value);
int viewdef_set_back_clip(VIEW_DEF* def, double value);
void viewdef_clear_front_clip(VIEW_DEF* def);
void viewdef_clear_back_clip(VIEW_DEF* def);
int viewdef_from_view(const VIEW_PROJ* view, VIEW_DEF* def);
int viewdef_from_placement(const MAT4* reference, const MAT4* placement, double distance, VIEW_DEF* def);

// Set-up.
// Missing corners: the scene extents.
int view_setup(VIEW_PROJ* view, const VIEW_DEF* def, const D_POINT* box_min, const D_POINT* box_max);
// Mode 0: the box is in view coordinates; 1: in world coordinates; other
// modes keep the view box and window. Missing corners: the scene extents.
int view_setup_parallel(VIEW_PROJ* view, const VIEW_DEF* def, const D_POINT* box_min, const D_POINT* box_max,
                        int mode);
int view_setup_parallel_by_points(VIEW_PROJ* view, const D_POINT* eye, const D_POINT* target,
                                  const D_POINT* box_min, const D_POINT* box_max, int mode);
int view_init_plan(VIEW_PROJ* view, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1);
int view_twist_correction(const MAT4* reference, const MAT4* to_view, double* angle);

// Window operations: 0 when the mapping refuses, else 1; *bits gets 1 when the
// perspective limit changed the window, 2 when the window moved by more than
// the length tolerance.
enum : int { VIEW_WIN_LIMITED = 1, VIEW_WIN_CHANGED = 2 };
int view_set_window(VIEW_PROJ* view, int* bits, double x0, double y0, double x1, double y1);
int view_pan(VIEW_PROJ* view, int* bits, double dx, double dy);
int view_zoom_about(VIEW_PROJ* view, int* bits, double factor, const D_POINT* fixed);
int view_set_device_rect(VIEW_PROJ* view, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1);
int view_set_device_rect_keep_scale(VIEW_PROJ* view, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                                    std::int16_t y1);
int view_set_device_rect_plain(VIEW_PROJ* view, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                               std::int16_t y1);
int view_perspective_limit_window(VIEW_PROJ* view);
int view_fit_box(VIEW_PROJ* view, const D_POINT* box_min, const D_POINT* box_max, int* eye_moved);

// Projection.
int view_clip_plane_count(const VIEW_PROJ* view);
int view_point_in_clip(const VIEW_PROJ* view, const D_POINT* p, int count);
void view_perspective_divide(const VIEW_PROJ* view, const D_POINT* p, D_POINT* out);
int viewdef_project_point(const VIEW_PROJ* view, const D_POINT* world, D_POINT* out);
int viewdef_project_point_f(const VIEW_PROJ* view, const D_POINT* world, float out[2]);
// Flags: 1 A moved, 2 B moved. 0 when wholly outside one plane.
int view_clip_segment(const VIEW_PROJ* view, const D_POINT* a, const D_POINT* b, D_POINT* a_out, D_POINT* b_out,
                      int* flags);
int view_project_segment(const VIEW_PROJ* view, const D_POINT* a, const D_POINT* b, D_POINT* a_out,
                         D_POINT* b_out, int* flags);
int view_project_segment_f(const VIEW_PROJ* view, const D_POINT* a, const D_POINT* b, float a_out[2],
                           float b_out[2]);
int view_axis_aligned(const VIEW_PROJ* a, const VIEW_PROJ* b, int axis, double* offset);
