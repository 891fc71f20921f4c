// Plane geometry of straight and bent profiles meeting a cutting line or each
// other: where the axis meets the cut, which end meets it, the mitre angle of
// that end and how much the element grows so that its section still reaches
// the cut on the outer side.
//
// The sizes w1 and w2 are the section's reach to the left (+y of the
// element's frame) and right of the axis (the inner size and the offset the
// catalogue gives for the profile). A cut
// angle within the angle tolerance of a quarter turn has no finite extension:
// it is refused (0) and nothing is changed.
#pragma once

#include <vector>

#include "furniture/elements/elem_desc.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/mat4.h"

// The extension of an end cut at angle (0 = square) for the given sizes; 0
// when the angle is within the angle tolerance of +-pi/2.
int EndExtensionBySizes(double angle, double w1, double w2, int at_start, double* length);
// The same for a joint at half the turn angle; half gets the end's angle.
int MitreExtensionBySizes(double turn, double w1, double w2, int at_start, double* length, double* half);

int EndCutExtension(double angle, const ObjId* profile, int at_start, double* length);
int MitreExtension(double turn, const ObjId* profile, int at_start, double* length, double* half);
// Kind-4 elements: the first value of their data is the only size and only
// the outer side grows.
int BalusterMitreExtension(double angle, const double* rail_dims, int at_start, double* length, double* half);
// The extensions of the element's existing mitres (0 for an end without one).
void ProfileEndExtensions(const ElemProfileBlock* block, double* start_extra, double* finish_extra);

// The plan outline of a profile as 2D segment records carried by the
// placement: its left side (w1 to +y of the axis), right side (w2 to -y) and
// axis, one segment per axis piece (count). A bent profile's axis is its path
// lengthened to the stock length (6000 without a catalogue value) on both
// legs. 0 for other kinds.
int ElemOutline(const ElemDesc* d, const MAT4* placement, std::vector<CNT_PRIM>* left,
                std::vector<CNT_PRIM>* right, std::vector<CNT_PRIM>* axis, int* count);
int ElemAxis(const ElemDesc* d, const MAT4* placement, std::vector<CNT_PRIM>* axis, int* count);
// The axis ends in the element's frame: a straight profile's origin and the
// point at its length along x, a bent profile's path ends. 0 for other kinds
// and a path that cannot be made.
int ElemAxisEnds(const ElemDesc* d, D_POINT* start, D_POINT* end);

// The crossing of line A (a_start-a_end) with line B and which ends meet
// there: flags[0] 1 when A meets it with its start, flags[1] 1 when B does.
// 0 for parallel lines.
int AxisEndsAtCorner(const D_POINT* b_start, D_POINT* crossing, const D_POINT* b_end, const D_POINT* a_start,
                     const D_POINT* a_end, int flags[2]);

// Cuts a profile at its end (at_end 1) or start to the line through p and
// q given in its frame, with a mitre matching the cut. The origin moves by
// minus origin_shift along x and minus second_shift along y; rotation stays
// 0. A straight profile (kind 2): a line that does not cross the axis once
// changes nothing (1); a cut along the axis is refused (0). A bent profile
// (kind 3): the leg at that end is cut where the line meets it, lengthened
// past the free end by up to the stock length; a line meeting no leg there,
// or only the corner, is refused (0) and nothing changes.
int TrimElemToLine(const D_POINT* p, ElemDesc* d, const D_POINT* q, int at_end, double* origin_shift,
                   double* second_shift, double* rotation);

// What the straight joint needs of A's catalogue records.
struct JoinSizes {
  double w1 = 0, w2 = 0;    // A's section reach to either side
  double height = 0;        // A's section height: B must lie within it
  double stock = 6000;      // the greatest length of one piece
};
// The option that butts a kind-5 first element instead of mitring it.
constexpr int JOIN_OPTION_BUTT = 28646;
// Joins two straight profiles: collinear ones merge into A within the stock
// length, others meet at the crossing of their axes with a mitre (or a butt).
// The shifts are how far each origin moves back along its own x. 0 for
// elements at different heights or in opposite directions.
int JoinStraightElemsSized(ElemDesc* a, ElemDesc* b, const MAT4* a_place, const MAT4* b_place,
                           const JoinSizes& sizes, double* a_shift, double* b_shift, int option);
// The same with A's sizes from the catalogue; a bent element on either side
// goes to JoinBentElems, of whose moves only the shifts along x come back.
int JoinStraightElems(ElemDesc* a, ElemDesc* b, const MAT4* a_place, const MAT4* b_place, double* a_shift,
                      double* b_shift, int option);

// How a joined element's origin moves: by minus shift along its x, minus
// second_shift along its y, after turning by rotation about its z.
struct ElemMove {
  double shift = 0, second_shift = 0, rotation = 0;
};
// Profiles of which one at least is bent, B running into A: the mitre runs
// through the crossing of their left sides and that of their right sides
// (each element's free ends lengthened by the stock length, its corner kept),
// A cut at its start and B at its end. Of two crossings each, a straight A
// takes the pair further along it, a bent A the one nearer its start. 0, both
// unchanged, when the sides do not cross in pairs or a cut is refused.
int JoinBentElems(ElemDesc* a, ElemDesc* b, const MAT4* a_place, const MAT4* b_place, ElemMove* a_move,
                  ElemMove* b_move);
