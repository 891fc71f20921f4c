// The profile element's own description: the catalogue profile, the path it
// is swept along (by kind and values), trims, the section's turn, offset and
// mirrors, its two end cuts and the texture direction. The record and its
// tag-62 blob come with the profile objects; what the module's start and
// the profile built-ins need of it is here.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_rail.h"

struct ProfileDesc {
  std::int32_t material = 0;
  std::int32_t colour = 0;     // below 1: the material's own colour
  std::int32_t path_kind = 0;  // 0 straight, 1 arc by chord and rise, 2 straight-bend-straight, 3 arc by radius
  double path[6] = {};
  double trim_start = 0, trim_end = 0;
  double section_angle = 0;  // radians
  double section_offset[2] = {};
  std::int32_t mirror_x = 0, mirror_y = 0;
  ElemEnd start{}, finish{};
  std::int32_t texture_along = 0;
  double developed = 0;  // the path's length after trimming, set when built
};

// Every field 0 (the module's current profile at start and before each read).
void ObjBlob62Init(ProfileDesc* d);

struct ENT_HEADER;
// 1 when the object's blob is a profile description (tag 62).
int IsObjBlob62(const ENT_HEADER* object);
// The record from the object's tag-62 blob (cleared first); the texture flag
// and the developed length may be missing. 1 or 0 (record cleared).
int ObjBlob62Read(const ENT_HEADER* object, ProfileDesc* d);
// Writes the record as the object's tag-62 blob (196 bytes). 1 or 0.
int ProfileDescToBlob(ENT_HEADER* object, const ProfileDesc* d);
// The first object along the list (from `first` on) whose blob has tag 62.
ENT_HEADER* FindObjWithBlob62(ENT_HEADER* first);

// The path generators: each takes its value block (size in bytes), makes
// the path and its exact length; 0 (nothing made) for a block smaller than
// its values, a size below the length tolerance or trims that leave nothing.
// Arc by chord c and rise d (c, d, start trim, end trim): from (0, 0) to
// (c, 0) through (c / 2, d).
int ProfilePathArcChord(std::int32_t size, const double* values, RailPath* path, double* length);
// Arc by radius R and angles a1, a2 (R, a1, a2, start trim, end trim): about
// the origin from a1 to a2 through their mean.
int ProfilePathArcRadius(std::int32_t size, const double* values, RailPath* path, double* length);
// Straight, bend, straight (L1, L2, turn angle, bend radius, unused, start
// trim, end trim): L1 along x, then an arc of the radius turning left by
// the angle (none for half a turn or a radius within the tolerance) and L2;
// negative trims lengthen their ends.
int ProfilePathBent(std::int32_t size, const double* values, RailPath* path, double* length);

// The record's path by its kind and its exact length (kind 0: a straight run
// from the start trim, the first value less both trims long), and the end
// records in path order: kind 2 with its fifth value set exchanges them. 1,
// or 0 when no path is made.
int ProfileDescPath(const ProfileDesc* d, RailPath* path, double* length, const ElemEnd** start,
                    const ElemEnd** finish);

// The profile object: the material's section moved by the record's mirrors,
// turn and offset, swept along the record's path with its end cuts (kind 2
// with value 5 set exchanges them), coloured, wrapped twice in a group that
// carries the attributes and the tag-62 blob. The developed length is set
// in the record. Null when the section or the path cannot be made.
ENT_HEADER* ProfileDescMakeObject(ProfileDesc* d);
