// Offset and sewing of faceted bodies. The offset moves every vertex of a
// body's surface along its vertex normal (summed over all pieces of the body)
// by a distance, optionally joining the input and the moved surface along
// their free edges into one closed layer. Sewing gathers the pieces of
// several bodies into one set, renumbers them clear of each other and welds
// them along free edges within a gap.
//
// Failures answer 0 with nothing made: a user break (13003), pieces past the
// 16-bit id range (13502), and any load, check, store or allocation that
// fails (reported where it happened). Main thread only: the work record and
// the sewing state are process-wide.
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"
#include "geom/solid/cntr_set.h"

struct OMOD_WALK;
struct TRIMESH_ACC;

// The sewing state: the next free piece id, the id shift of the body being
// read and the set the pieces go into.
struct BODY_SEW_STATE {
  std::int16_t next_free = -32767;
  std::int16_t shift = 0;
  CNTR_SET* set = nullptr;
};
extern BODY_SEW_STATE body_sew_state;

// Walk callback: the visited piece (work record), moved by the walk's
// transform, checked and added to the contour set in walk->user[0]. 1 to go
// on, 0 to stop.
int offset_collect_piece(ENT_HEADER* object, OMOD_WALK* walk);
// The side walls of the work record's free edges between the input surface
// (the record) and the moved one (moved, by vertex number): two triangles a
// free edge. 1, or 0 when a triangle could not be added.
int offset_side_walls(TRIMESH_ACC* acc, const CNTR* r, const D_POINT* moved);
// Clears the sides of the record that continue in other pieces.
void cntr_free_cross_links(CNTR* r);
// The body offset by the distance (signed, along the outward normals) into
// *out: with closed, the input and the moved surface joined by side walls.
// 1, or 0 and *out null.
int body_offset(ENT_HEADER* body, double distance, int closed, ENT_HEADER** out);

// Walk callbacks of the sewing: once per body before its pieces (13502 when
// its ids do not fit), and per piece.
int sew_body_ids(ENT_HEADER* object, OMOD_WALK* walk);
int sew_collect_piece(ENT_HEADER* object, OMOD_WALK* walk);
// The bodies of the list from first on (slot 1) sewn along free edges within
// the gap into *out (a single body as it is, several in a Group). 1 when at
// least one body was made, else 0.
int body_sew(ENT_HEADER* first, ENT_HEADER** out, double gap);
