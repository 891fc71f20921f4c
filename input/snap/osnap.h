// Object snap: the table of snap modes, which of them are on, the search for
// the snap point nearest the cursor among the objects under it (for the
// current mode or for every mode that is on), the marker and label drawn at
// the point found, and the element services the modes compute with.
// Cursor points handed to candidate tests and point functions are in the
// current view's coordinates (x, y in the view plane, z along the line of
// sight); the points they answer are world points.
//
// The table is process-wide and main-thread only. osnap_load fills
// input/osnap_seams.h, so the point prompts and the cursor filters reach the
// table; with no mode registered the seams answer as their empty forms.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"
#include "input/snap/osnap_surface.h"
#include "render/views/view_pick.h"

struct CONTOUR;

constexpr int OSNAP_MAX_MODES = 30;

// The modes registered at start-up.
enum : std::int32_t {
  OSNAP_END = 17059,
  OSNAP_CENTRE = 17060,
  OSNAP_MIDDLE = 17061,
  OSNAP_INTERSECTION = 17062,
  OSNAP_PERPENDICULAR = 17063,
  OSNAP_NEAREST = 17064,
  OSNAP_TANGENT = 17065,
  OSNAP_QUADRANT = 17066,
  OSNAP_PART_END = 17067,
  OSNAP_MESH_END = 17068,
  OSNAP_SECTION = 17069,
};

// Marker shapes of the built-in modes.
enum : int {
  OSNAP_MARK_NONE = 0,
  OSNAP_MARK_SQUARE,
  OSNAP_MARK_CIRCLE,
  OSNAP_MARK_TRIANGLE,
  OSNAP_MARK_X,
  OSNAP_MARK_CORNER,
  OSNAP_MARK_HOURGLASS,
  OSNAP_MARK_CIRCLE_TOP,
  OSNAP_MARK_DIAMOND,
  OSNAP_MARK_X_CIRCLE,
};

// Flag bits of a mode.
enum : std::uint16_t { OSNAP_NEEDS_MESH = 0x01 };

// A marker's line in screen pixels; 0 stops the drawing.
using OsnapLineFn = int (*)(int x0, int y0, int x1, int y1);
// Run when the user chooses the mode at a prompt; the prompt's result.
using OsnapPickFn = int (*)(std::int32_t id);
// Tests picked objects (one hit, or a pair) for a snap point near the cursor
// point (null when the object was given without one); hits is an array of
// count; 1 with *out.
using OsnapCandidateFn = int (*)(std::int32_t id, const PICK_HIT* hits, int count, const D_POINT* cursor,
                                 D_POINT* out);
// The snap point on one element (kind and geometry as a hit holds them) near
// the cursor point: out, or null with geo_error.
using OsnapPointFn = D_POINT* (*)(int kind, const void* geometry, const D_POINT* cursor, D_POINT* out);
// Draws the mode's marker around x, y; 0 when the line function stopped.
using OsnapMarkerFn = int (*)(std::int32_t id, int x, int y, int size, OsnapLineFn line);

struct OSNAP_MODE {
  std::int32_t id;
  std::int32_t name_text;
  std::int32_t short_text;
  OsnapPickFn pick;
  OsnapCandidateFn candidate;
  OsnapPointFn point;
  OsnapMarkerFn marker;
  std::int32_t type_row;  // an operation row of the object model, -1 none
  std::int32_t objects;   // 1 one object, 2 a pair, 0 none
  std::uint16_t flags;
  std::int32_t off;
  std::int32_t usable;
  OMOD_TYPESET pick_types, second_pick_types, point_types;
};

// The process-wide snap state.
struct OSNAP_STATE {
  OSNAP_MODE* modes;  // OSNAP_MAX_MODES rows once osnap_init ran
  int count;
  std::int32_t command_list[OSNAP_MAX_MODES + 3];
  std::uint8_t saved[OSNAP_MAX_MODES];  // 0 as registered, 1 on, 2 off
  int current;    // mode number of the running prompt, -1 none
  int automatic;  // automatic snapping chosen
  int last_result;  // mode number + 1, 0 none, -1 interrupted
  D_POINT last_point;
  int replay;       // the magnifier redraws: answer the last result
  int resume;       // index to return to once a mode chosen at a prompt served its point, -1 none
};
// The marker settings are the user settings' registered values
// reg_osnap_marker_size, reg_osnap_marker_colour, reg_osnap_show_marker and
// reg_osnap_show_caption (core/settings/opt.h).
extern OSNAP_STATE osnap_state;

// The pick handlers of the table, which the prompts' layer fills before
// osnap_load (empty ones leave the modes without their handler).
struct OSNAP_PICK_HANDLERS {
  OsnapPickFn centre = nullptr;
  OsnapPickFn intersection = nullptr;
  OsnapPickFn end = nullptr;
  OsnapPickFn section = nullptr;
};
extern OSNAP_PICK_HANDLERS osnap_pick_handlers;

// The furniture module's part of snapping, slots of the hook table
// (core/app/hooks.h); empty slots skip their steps.
// HOOK_OSNAP_POINT: asked first when a mode's point is computed for a pick;
// nonzero answers with *out (cursor null when the object was given without a point).
using OsnapHookPointFn = int (*)(std::int32_t id, const PICK_HIT* pick, const D_POINT* cursor, D_POINT* out);
// HOOK_OSNAP_CENTRE: asked first by the centre snap; nonzero is the result.
using OsnapHookCentreFn = int (*)(std::int32_t id, const PICK_HIT* pick, int flag, const D_POINT* cursor,
                                  D_POINT* out);
// HOOK_OSNAP_COPY: copies a module object for a world-coordinate temporary: the copy or null.
using OsnapHookCopyFn = ENT_HEADER* (*)(ENT_HEADER* object);

// OSNAP_SURFACE and osnap_surface_of are input/snap/osnap_surface.h's.

// ---- table ----

void osnap_init();
void osnap_free();
// Reads "Osnaps.Flags", registers the start-up modes, lets the module add its
// own (hook 14), builds the lists and type sets, renames the mode commands,
// clamps the marker settings and fills the snap seams.
void osnap_load();
// Fills the snap seams so that the first use of the mode list loads the
// table (osnap_load), once the object model's tables are built.
void osnap_install();
// Appends a mode; 0 when 30 exist, else the new count.
int osnap_register(std::int32_t id, std::int32_t name_text, std::int32_t short_text, OsnapPickFn pick,
                   OsnapCandidateFn candidate, OsnapPointFn point, OsnapMarkerFn marker, std::int32_t type_row,
                   std::int32_t objects, std::uint16_t flags, std::int32_t off);
// Writes the switches to "Osnaps.Flags".
void osnap_store();

// snap_mode_index and snap_mode_id are input/osnap_seams.h's.
// Mode count + 2.
int snap_mode_count();
// The name of an index: 0 text 16084, 1 text 4134, else the mode's name text.
void snap_mode_name(int index, char* out, int size);
// The mode of a number, or null.
OSNAP_MODE* osnap_mode(int number);

// ---- search ----

// The snap search at a screen position of the current view: mode number + 1,
// 0 none, -1 interrupted.
int osnap_find(int x, int y, D_POINT* out);
// The same for the current mode alone.
int osnap_search_current(int x, int y, D_POINT* out);
// Collects the hits under the cursor square (as the automatic search does):
// 1, or 0 when the pick stopped.
int osnap_collect_hits(int x, int y);
// Releases the cached display data of the first count hits (-1 all).
void osnap_release_hits(int count);
// The hits the last search collected (valid until the next search).
PICK_HIT* osnap_hits(int* count);

// ---- markers ----

// Draws the found marker (the point state's) and its label; whether drawing may go on.
int osnap_draw_found_marker();
// The marker of a shape around x, y (half size = size / 2, at least 1).
int osnap_marker_shape(int shape, int x, int y, int size, OsnapLineFn line);
// The table's marker function: the shape of the mode with this id.
int osnap_marker(std::int32_t id, int x, int y, int size, OsnapLineFn line);

// ---- element services ----

// Kind 12's geometry is a CONTOUR: its two points marked as ends, the nearer.
D_POINT* elem_nearest_end(int kind, const void* geometry, const D_POINT* point, D_POINT* out);
// The two points of a polyline's contour marked as ends (0x300), placed in
// space by its matrix; 0 unless exactly two are marked.
int elem_polyline_ends(const CONTOUR* contour, D_POINT ends[2]);
D_POINT* elem_circle_centre(int kind, const void* geometry, D_POINT* out);
// The pair's intersection nearest the point (the first without one), checked
// to lie on both elements.
D_POINT* elem_pair_intersection_near(const PICK_HIT pair[2], const D_POINT* point, D_POINT* out);
// Every crossing of the two object trees; the one nearest the point on the
// screen (view x, y), else the first. Null with 13154 when none.
D_POINT* obj_collect_section_points(ENT_HEADER* a, ENT_HEADER* b, const D_POINT* point, D_POINT* out);

// ---- outline generators (y downwards); 1 with *count, 0 when capacity is short ----

int outline_plus(int a, int b, int* xs, int* ys, int capacity, int* count);
int outline_diamond(int a, int b, int* xs, int* ys, int capacity, int* count);
int outline_octagon(int a, int b, int* xs, int* ys, int capacity, int* count);
int outline_x(int a, int b, int* xs, int* ys, int capacity, int* count);
int outline_flower(int a, int b, int c, int d, int* xs, int* ys, int capacity, int* count);
int outline_rect_octagon(int x0, int y0, int x1, int y1, int a, int* xs, int* ys, int capacity, int* count);
int outline_circle(int r, int x, int y, int n, int* xs, int* ys, int capacity, int* count);
