// Object extents: the axis-aligned box of an object (or of every visible
// object of the scene) in world coordinates, optionally after a transform.
// The object walk visits the object's elementary geometry and the dispatcher
// hands each element to the extents routine of its type from the extents row
// of the method table; every routine grows the walk's box by points of the
// element.
//
// An empty box has its minimum corner at +1e35 and its maximum at -1e35 in all
// three coordinates; callers test for it. A walk that does not finish (an
// element type without a routine is read-failure kind 2; a Frame item that
// cannot be read) answers 0 and leaves the corners empty.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"

struct OMOD_WALK;

// What the routines grow: the box, the walk's current transform (null none)
// and the caller's flag (the walk mode: 1 leaves out hidden objects).
struct OBJ_EXTENTS_WALK {
  D_POINT box[2];  // minimum, maximum
  const MAT4* transform;
  std::int32_t flag;
  const OmodCell* row;  // the extents routines, looked up once a walk
};

// Grows the box to take in the point, each coordinate on its own.
void box_extend(const D_POINT* p, D_POINT box[2]);

// Empties the box, walks the object (null: the scene's objects) and stores
// the box in the corners; 1 when the walk finished, else 0 with empty corners.
int obj_extents_ex(ENT_HEADER* object, D_POINT* min, D_POINT* max, const MAT4* m, int flag);
// obj_extents_ex with flag 1.
int obj_extents_tr(ENT_HEADER* object, D_POINT* min, D_POINT* max, const MAT4* m);
// obj_extents_tr without a transform.
int obj_extents(ENT_HEADER* object, D_POINT* min, D_POINT* max);
// The box of every object of the list (link slot 1) through the matrix (null:
// none), objects without extents skipped; 1 when any had some, else 0 with
// empty corners.
int list_extents_tr(const ENT_LIST* list, const MAT4* m, D_POINT* min, D_POINT* max);
// The box of the selected objects (link slot 1 of the scene's selection)
// through the matrix (null: none); an empty selection leaves every minimum
// at +1.0000000409184788e35 (1e35 as a float, widened) and every maximum at
// its negation.
void scene_bbox(D_POINT* min, D_POINT* max, const MAT4* m);
void scene_bbox_identity(D_POINT* min, D_POINT* max);

// The walk's element routine: the extents routine of the element's type.
int ext_dispatch(ENT_HEADER* object, OMOD_WALK* walk);

// The extents routines (cells of the extents row): each takes the element's
// type data and answers 1, but for a composite element whose item fails.
int ext_point(const void* data, OBJ_EXTENTS_WALK* e);
int ext_point_inline(D_POINT p, OBJ_EXTENTS_WALK* e);
int ext_segment(const void* data, OBJ_EXTENTS_WALK* e);
int ext_two_points(const D_POINT* a, const D_POINT* b, OBJ_EXTENTS_WALK* e);
// The exact box of the arc (or of a circle's full turn) under the walk's
// transform (geom/curves/curve_box.h); nothing for data that is not finite.
int ext_arc(const void* data, OBJ_EXTENTS_WALK* e);
int ext_circle(const void* data, OBJ_EXTENTS_WALK* e);
// An arc piece of a contour (start, a point on it, end in its plane); 0 when
// the three points give no arc.
int ext_arc_oriented(const D_POINT arc[3], OBJ_EXTENTS_WALK* e);
// The vertices of the body piece the walk has loaded (the data is not read).
int ext_point_set(const void* data, OBJ_EXTENTS_WALK* e);
// The exact box of a Spline's curve from its control net (taken from the data
// itself in the control-point form with knots, else from the curve record);
// sample points at the curve step where the net has no exact box.
int ext_curve(const void* data, OBJ_EXTENTS_WALK* e);
// Every piece of every contour of a PolyLine, exactly: lines, arcs and spline
// runs; a point that starts no readable piece counts as a point of the outline.
int ext_contour(const void* data, OBJ_EXTENTS_WALK* e);
// The items of a Frame (the item records of bstream_put_record), each through
// the routine of its type; 0 at the first item that cannot be read or whose
// routine fails.
int ext_dispatch_list(const void* data, OBJ_EXTENTS_WALK* e);
// The position of a Light.
int ext_light(const void* data, OBJ_EXTENTS_WALK* e);

// The registry's type-data size of an object type code (Frame items carry
// codes); 0 for an unknown code.
std::int32_t omod_type_data_size_of_code(std::int32_t code);
