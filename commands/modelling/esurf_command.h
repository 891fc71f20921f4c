// esurf (1070) edits the control net of a surface body through the surface
// editing pipeline (surf_edit); a primitive body (cylinder, sphere, cone,
// torus, ellipsoid, spherical band) is first turned into the free-form
// surface of the same numbers, others (prism, pyramid, box) are refused with
// field 0 of text 5982. The edited body takes the picked one's place,
// attributes and attribute set in one undo step 1070; a failure or cancel
// leaves the scene and the journal as they were.
//
// ptint (1067) marks with Points where a picked curve meets a picked body,
// in one undo step 1067; 12658 (a warning) when they do not meet.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vec.h"

struct BARR;
struct ENT_HEADER;
struct OMOD_WALK;

// The top object when it is a body with a kept surface or a primitive body.
ENT_HEADER* esurf_pick_filter(ENT_HEADER* object);
// The free-form surface of a primitive body of kind k and numbers a, b, c
// (not in the scene, in the primitive's own frame); null for a kind that has none.
ENT_HEADER* esurf_primitive_surface(int k, double a, double b, double c);
// The crossing points of a curve with a body, in world coordinates, each
// once, in the curve's order. 1, or 0 when the body cannot be walked.
int ptint_points(ENT_HEADER* curve, ENT_HEADER* body, std::vector<D_POINT>* out);

// Walk visitor: a Line or Arc piece's start and end points (in the walk's
// direction: a reversed piece turned round) appended to the D_POINT array in
// walk->user[0]; a Spline piece stops the walk (2). 1, or 0 when the array
// cannot grow.
int segment_collect_cb(ENT_HEADER* object, OMOD_WALK* walk);
// The piece as segment_collect_cb sees it: the Line or Arc data turned round
// when reversed (an arc's ends exchanged, its sweep negated, its start angle
// recomputed).
void segment_piece_oriented(int type, void* data, int reversed);

int cmd_esurf();
int cmd_ptint();
void esurf_commands_set_handlers();
