// Profile bodies: a catalogue profile's section swept along a plane path and
// cut at its ends by mitres; the straight profile element (kind 2) and the
// straight profile laid between two points with mitres towards its
// neighbours. The bent profile and the balustrade build their rails here.
//
// Failures give null (or 0) without a message and leave nothing behind;
// callers report them.
#pragma once

#include <vector>

#include "core/text/guid.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_section.h"

struct ENT_HEADER;

// A path in the plane z = 0: its points in order (at least two), closed when
// it comes back to its start.
struct RailPath {
  std::vector<D_POINT> points;
  bool closed = false;
};
double rail_path_length(const RailPath& path);

// The section (a copy is changed: a centred rectangle lifted above the path
// is at most twice the lift high) placed square to the path's start at
// height lift and swept along it; the start and finish end records, when
// given, cut its ends (EndCutApply). A colour id applies that catalogue
// colour (through the colour holder's seam). "Length" gets the path's
// length. A turn, when given, moves the section's outline in its own plane
// first (mirrors, rotation, offset).
struct G2_MAT3;
ENT_HEADER* ProfileRailBuild(const ProfileSection& section, const OID* colour, const RailPath& path, double lift,
                             const ElemEnd* start, const ElemEnd* finish, const G2_MAT3* turn = nullptr);
// The path one straight piece from (0, 0) to (length, 0).
ENT_HEADER* ProfileRailStraight(const ProfileSection& section, const OID* colour, double length, double lift,
                                const ElemEnd* start, const ElemEnd* finish);
// The profile material of the catalogue: its section and colour; "PriceID"
// gets the material's number. Null when it is not a profile or its profile
// record is missing.
ENT_HEADER* ProfileRailFromMaterial(const OID* material, const RailPath& path, double lift, const ElemEnd* start,
                                    const ElemEnd* finish);
ENT_HEADER* ProfileRailStraightFromMaterial(const OID* material, double length, double lift, const ElemEnd* start,
                                            const ElemEnd* finish);
// The straight profile element of a kind-2 block: its profile, length and
// end records, lift 0.
ENT_HEADER* ElemStraightProfileBuild(const ElemProfileBlock& block);

// A straight profile from a to b at height z (the description's block gets
// the length and end records): with a previous point the start is mitred
// towards it, with a next point the finish, each extended by the profile's
// inner size (outer side) or offset (inner side) over tan(half the turn).
// The description must be of kind 2.
ENT_HEADER* ElemStraightProfileBetween(ElemDesc* d, const D_POINT* prev, const D_POINT* a, const D_POINT* b,
                                       const D_POINT* next, double z);
// At the height of b.
ENT_HEADER* ElemStraightProfileBetweenAt(ElemDesc* d, const D_POINT* prev, const D_POINT* a, const D_POINT* b,
                                         const D_POINT* next);
// The same in a group that carries the packed description.
ENT_HEADER* ElemStraightProfilePlaced(ElemDesc* d, const D_POINT* prev, const D_POINT* a, const D_POINT* b,
                                      const D_POINT* next);

// Cuts the end of the body in the slot at the end point: a mitre record
// (type 1, angle at least the length tolerance) removes everything beyond the
// plane through the end turned by the cut angle, shifted across by the
// reference points A (top, inner side) and B (bottom, offset side). The
// direction at the start is the path's; at the finish (finish 1) it points
// back into the path. 1 with the cut body in the slot (or unchanged for
// other records); 0 for an angle within the tolerance of a right angle or a
// cut that leaves other than one body (the body stays as it was).
int EndCutApply(const ElemEnd* end, const D_POINT* A, ENT_HEADER** slot, const D_POINT* B, const D_POINT* point,
                const D_POINT* direction, int finish);

// Fills the straight profile builder of elem_builders.
void profile_rail_install();
