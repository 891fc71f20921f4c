// Picking in a view: the objects under a pick square or inside a rectangle,
// found by the back end's selection mode (OpenGL views) or by walking the
// view's display list; a hit's geometry in world coordinates; the window
// test; rectangle primitives on floats.
//
// Results of the picks: 0 hit, 1 stopped (a user break, or a display-list
// error reported as contour error 200 or 202), 2 no (further) hit. The pick
// position, the insert stack and the selection hit counter persist between
// calls, so start mode 0 steps through overlapping objects. The process-wide
// display-list reader is left reset by every pick.
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"
#include "render/displist/dl_format.h"
#include "render/views/view_rec.h"

// A primitive record: the object type code, then that type's data.
struct PICK_GEOMETRY {
  std::int32_t kind;
  alignas(8) std::uint8_t data[OMOD_MAX_SIMPLE_SIZE];
};

struct PICK_HIT {
  ENT_HEADER* top;      // the scene object hit
  ENT_HEADER* drawn;    // the innermost object drawn at the hit
  void* sub_item;       // of the last sub-item record before the hit
  std::int16_t sub_index;
  std::int16_t element;  // within the drawn object; -1 none
  PICK_GEOMETRY geometry;
  std::int32_t geometry_valid;
  std::int32_t owns_list;   // the geometry owns a primitive point list
  std::int32_t has_matrix;  // matrix holds the product of the enclosing Inserts
  MAT4 matrix;
  std::int32_t selection_element;  // from the back end's selection; -1 none
  void* mesh;
};

struct PICK_INSERTS {
  std::int16_t count;
  ENT_HEADER* items[DL_INSERT_DEPTH];
};
// The Inserts enclosing the last display-list pick's hit.
const PICK_INSERTS* pick_last_inserts();

// What picking asks of later layers. Each empty slot answers as its comment says.
struct VIEW_PICK_HOOKS {
  // 1 when the user asked to stop. Empty: never.
  int (*break_poll)() = nullptr;
  // Shows a contour error (200 bad record, 202 too many nested Inserts).
  // Empty: message 13001 with the code.
  void (*contour_error)(int code) = nullptr;
  // Draws the objects of the types into the scratch view in selection mode
  // (its context current, the projection in pick mode); the number of hits,
  // -1 on failure. Empty: -1.
  int (*gl_select)(VIEW_REC* scratch, const std::int16_t sub_rect[4], const OMOD_TYPESET* types) = nullptr;
  // Hit i of the last selection: its top and drawn object (1), 0 when none.
  int (*gl_hit)(int i, ENT_HEADER** top, ENT_HEADER** drawn) = nullptr;
  // The element under the cursor for hit i; -1 none. Empty: -1.
  int (*gl_element)(int i) = nullptr;
  // An object drawn with the snap-frame flag: its frame point and snap
  // matrix (1), and the two corners of an element of its edge table (1).
  // Empty: the load fails.
  int (*snap_frame)(ENT_HEADER* object, D_POINT* point, MAT4* matrix) = nullptr;
  int (*edge_corners)(ENT_HEADER* object, int element, D_POINT* a, D_POINT* b) = nullptr;
};
extern VIEW_PICK_HOOKS view_pick_hooks;

// The geometry of a hit for one type: copy the drawn object's geometry into
// hit->geometry, moved by m when given, with the Insert mirror parity. 1 done.
using PickGeometryFn = int (*)(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity);
using PickReleaseFn = void (*)(PICK_HIT* hit);
// Point, Line, Circle and Arc are built in; other types register theirs. 0 for a bad type.
int pick_geometry_register(int type, PickGeometryFn load, PickReleaseFn release);

int view_pick_at_screen(std::int16_t sx, std::int16_t sy, int aperture, VIEW_REC* view, int start_mode,
                        const OMOD_TYPESET* types, PICK_HIT* hit, int displist, int element);
int view_pick_in_rect(const float c1[2], const float c2[2], VIEW_REC* view, int start_mode,
                      const OMOD_TYPESET* types, PICK_HIT* hit, int displist);
// Start mode 0 continues after the last hit, 2 continues but examines one
// object only, any other value starts at the list's beginning.
int view_pick_displist(int start_mode, VIEW_REC* view, const float low[2], const float high[2],
                       const OMOD_TYPESET* types, PICK_HIT* hit, int resolve);

// The header flags of a list's object records that picking in the view passes over.
std::uint16_t view_pick_passed_flags(const VIEW_REC* view);

// 0 done, 1 when the geometry cannot be loaded.
int pick_hit_from_object(ENT_HEADER* object, PICK_HIT* hit);
// 1 when loaded (inserts: the enclosing Inserts, or null).
int pick_hit_load_geometry(const PICK_INSERTS* inserts, PICK_HIT* hit);
void pick_hit_release(PICK_HIT* hit);
// The product of the first count Inserts (outermost first) and its mirror parity.
void pick_inserts_product(const PICK_INSERTS* inserts, int count, MAT4* out, int* parity);

// 1 when everything the object tree draws in the view lies inside the
// rectangle and something was examined; 0 otherwise or on a break.
int rectf_pick_test(const float c1[2], const float c2[2], ENT_HEADER* object, int view);
inline int rectf_contains_point(const float low[2], const float high[2], const float p[2]) {
  return low[0] <= p[0] && p[0] <= high[0] && low[1] <= p[1] && p[1] <= high[1];
}
// Outcodes: 1 left of low.x, 2 right of high.x, 4 below low.y, 8 above high.y;
// a NaN coordinate counts as outside on both sides of its axis.
inline int rectf_outcode(const float low[2], const float high[2], const float p[2]) {
  int c = 0;
  if (!(p[0] >= low[0])) c |= 1;
  if (!(p[0] <= high[0])) c |= 2;
  if (!(p[1] >= low[1])) c |= 4;
  if (!(p[1] <= high[1])) c |= 8;
  return c;
}
// 1 when some part of the segment lies in the rectangle; after eight moves 0.
int rectf_clip_segment(const float low[2], const float high[2], const float p1[2], const float p2[2]);
void rectf_from_corners(const float c1[2], const float c2[2], float low[2], float high[2]);
