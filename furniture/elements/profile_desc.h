// The profile element's own description: the catalogue profile, the path it
// is swept along (by kind and values), trims, the section's turn, offset and
// mirrors, its two end cuts and the texture direction. The record and its
// tag-62 blob come with the profile objects; what the module's start and
// the profile built-ins need of it is here.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"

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
