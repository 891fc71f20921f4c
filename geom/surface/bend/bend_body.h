// The bend of a body: its faces are first cut at the planes between the
// bend's segments and those lying within the bend zone are cut into
// triangles, so that no flat face spans a turn; then every vertex is mapped
// by the bend and a new body is built from the faces. With the band limits
// only points between the band's y values move (and only faces reaching the
// band are cut); with the no-refinement flag nothing is cut and the body is
// bent by its vertices alone.
//
// Failures answer null with the source unchanged and nothing left behind.
#pragma once

#include <vector>

#include "geom/solid/cntr.h"
#include "geom/surface/bend/bend_map.h"

struct ENT_HEADER;
struct OMOD_WALK;

// The faces of the bent pieces, as point rings in world coordinates (the
// border first, then its holes).
struct BEND_FACES {
  const BEND_RECORD* record = nullptr;
  MAT4 frame;  // world to the bend frame
  BEND_STEPS steps{};
  std::vector<std::vector<std::vector<D_POINT>>> faces;
  int failed = 0;
};

// A new body (not in the scene, identity placement) of the body bent by the
// record, the frame taking the body's world coordinates into the bend's; null
// on failure.
ENT_HEADER* bend_body_object(ENT_HEADER* body, const BEND_RECORD* r, const MAT4* frame);
// Walk callback of a body's pieces: the piece taken into the bend frame (the
// walk's transform), checked, refined and mapped; its faces appended to the
// BEND_FACES in walk->user[0]. 1, or 0 to stop the walk.
int bend_collect_face(ENT_HEADER* object, OMOD_WALK* walk);
// Cuts the record's faces at the boundary planes x = i h, i = 0 .. c - 1
// (within the band when it is set). 1, or 0 when a cut failed.
int bend_refine_body(CNTR* r, const BEND_RECORD* record, const BEND_STEPS* s);
// 1 when every point of the loop (its first edge use) lies within [x0 - e, x1 + e].
int loop_in_x_range(double x0, double x1, const CNTR* r, int ring);
// Maps a bend-frame point (inside the band when it is set) and brings it to world coordinates.
D_POINT bend_body_vertex(const BEND_RECORD* record, const BEND_STEPS* s, const D_POINT& p);
// The body of the faces; null when none could be made.
ENT_HEADER* bend_rebuild_body(const BEND_FACES* faces);
