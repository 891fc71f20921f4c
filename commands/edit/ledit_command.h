// The commands ledit (a Line's length, an Arc's sweep, or a defining point
// of either changed in place, joined lines and arcs dragged along) and
// MoveAdjacency (lines and arcs moved with the lines and arcs joined to
// their ends stretched), each in one undo step of data changes.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/elem_data.h"

struct ENT_HEADER;

// The command state, kept between runs.
struct LEDIT_STATE {
  int joined = 0;      // drag joined lines and arcs (17015), not (17014)
  int total = 1;       // the value is the new total (17327), added (17326)
  int arc_length = 0;  // an arc's value is its length (17363), degrees (17362)
  int by_point = 0;    // move a defining point (17691)
};
extern LEDIT_STATE ledit_state;

// A Line or Arc whose end lies on an edited point.
struct LEDIT_JOINED {
  std::int32_t kind;  // 2 line, 4 arc
  D_POINT a;          // line start, arc start
  D_POINT b;          // line end, arc end
  D_POINT c;          // an arc's point at parameter 0.5
  std::int16_t which;  // the end on the point: 0 a, 1 b, 3 both
  ENT_HEADER* object;
};

// Every other Line and Arc of the scene (not marked 0x2 in flags2) whose
// start or end equals one of the points, into `list` (LEDIT_JOINED, the
// caller's barr_init'ed array).
int ledit_collect_joined(BARR* list, const D_POINT* points, int count);
// The recorded ends of every item moved to the point (an item with both
// ends on it: its end); each change noted in the open step first. An arc
// that cannot be built through its points stays.
void ledit_move_joined(const BARR* list, const D_POINT* point);
// The arc through the three points with point `moving` replaced by `point`:
// 1, or 0 when they make none.
int ledit_arc_through_points(const D_POINT points[3], int moving, const D_POINT* point, ARC_DATA* out);
// Every item moved by the vector: both ends and its middle when `which` is
// 3, else the matching end; noted in the open step first.
void adj_move_joined(const BARR* list, const D_POINT* v);
// Appends the point unless the set (a block array of D_POINT) holds it
// within the length tolerance; 1, 0 when it could not grow.
int adj_add_point(const D_POINT* point, BARR* points);

// What the previews draw from while a prompt runs: the joined items, the
// move's base point, the edited line's fixed and moving ends.
struct LEDIT_PREVIEW {
  const BARR* joined = nullptr;
  D_POINT base{};
  D_POINT fixed{}, moving{};
  double value = 0;  // the value the cursor last meant
  ARC_DATA arc{};     // the arc whose sweep is edited
  int end_moves = 1;  // its end moves (else its start)
  double sweep = 0;   // the sweep the cursor last meant (radians, signed)
  D_POINT points[3]{};  // a moved point's arc: start, middle, end
  int index = 0;        // which of them moves
};
extern LEDIT_PREVIEW ledit_preview;

// The length a cursor point (world) means for the edited line: its foot on
// the line seen in the view goes to `out`; the answer is its distance from
// the fixed end (total mode) or from the moving end (added mode), signed
// negative when it lies back towards the fixed end, brought to the linear
// snap step when `snap` is set.
double ledit_length_from_cursor(const D_POINT* cursor, D_POINT* out, int snap);

// The sweep a cursor point means for the edited arc: the cursor seen along
// the view onto the arc's plane, its direction from the centre giving the
// new moving end (`end`). `value` is the prompt's: degrees or arc length by
// unit, the absolute sweep in total mode, the change in added mode; both
// brought to the snap steps. 0 when the view runs along the plane or the
// point falls on the centre.
int ledit_sweep_from_cursor(const D_POINT* cursor, D_POINT* end, double* value);

// The previews the point prompts draw with (cursor in view pixels): the
// moved selection's vector and its joined items; the line from the fixed end
// to where the cursor puts the moving one, with the new total and the added
// length boxed (the asked one highlighted) and the joined items.
int adj_preview(int x, int y);
int ledit_preview_length(int x, int y);
// The arc from its kept end to where the cursor puts the moving one, with the
// lines from the centre to both ends and from the cursor's plane point.
int ledit_preview_sweep(int x, int y);
// The arc through the three points with the moving one at the cursor.
int ledit_preview_arc_point(int x, int y);
// The joined items with their ends at the point; at the cursor.
void ledit_preview_joined(const D_POINT* point);
int ledit_preview_joined_cb(int x, int y);

// The edits of a picked object (the last point the pick): a Line's length in
// value mode `mode` (1 the new total, 0 added), a defining point of a Line
// or an Arc moved. Command results; 0 for an object of another type.
int ledit_line_length(int mode, ENT_HEADER* line);
int ledit_line_point(ENT_HEADER* line);
int ledit_arc_point(ENT_HEADER* arc);

int cmd_ledit();
int cmd_moveadjacency();
void ledit_set_handlers();
