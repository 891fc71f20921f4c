// Profile sections: the closed outline a profile is swept with, by section
// kind from the profile's sizes, and the profile's three characteristic sizes.
// x runs across the section height H, y across its width W.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/guid.h"
#include "geom/kernel/vec.h"

struct CONTOUR;

enum : std::int32_t {
  SECTION_DRAWN = 1,  // drawn in the profile's own scene file
};

// The profile record's fields a section is made from.
struct ProfileSection {
  std::int32_t kind = 0;
  std::string file;  // kind 1: the section file, as the catalogue names it
  double a = 0, b = 0, c = 0, d = 0;
  double W = 0, H = 0;
};

// The outline (a new allocation into out; cnt_free_points releases it); 0 for
// an unknown kind, a violated size condition or a failing segment. Kinds 100
// to 104 and 1000 to 1004 from the sizes; kind 1 drawn in its section file
// (below the module's profile folder), whose extents become W and H.
int ProfileSectionContour(ProfileSection* p, CONTOUR* out);
// Width, inner size and offset by kind (each output optional, 0 for other kinds).
void ProfileSectionSizes(const ProfileSection& p, double* width, double* inner, double* offset);

// The section of a catalogue profile record: section kind, its file, width W
// and height H (the record's first two sizes) and the four values a..d.
struct DB_PROFILE_DETAILS;
// Every byte of the id zero: no catalogue object.
bool oid_is_zero(const OID& id);
void ProfileSectionFromRecord(const DB_PROFILE_DETAILS& record, ProfileSection* out);
// The section of a profile material (looked up as kind 2; its profile record
// under the material's type-parameter id, or else its own id) and its colour
// id; 0 when the material is not a profile or has no profile record.
int ProfileSectionOfMaterial(const OID* material, ProfileSection* out, OID* colour);
// ProfileSectionSizes of the profile material's section; the outputs stay 0
// for anything else (a sheet material, an unknown id).
void DbBridgeGetProfileSizes(const OID* material, double* width, double* inner, double* offset);

// The curves of a drawn section (an object list linked in slot 0) made to
// start on the drawing's axis: a curve starting at the origin's height is
// turned a quarter about x and then about z (refused, 0, when that height is
// not 0); every curve must then start on x = 0 and x = the origin's x; one
// that runs towards -x has its reversed bit toggled. The last curve's start
// direction goes out (unit length). 1, or 0 for a curve without ends.
struct ENT_LIST;
int SectionDrawingCheck(ENT_LIST* list, const D_POINT* origin, D_POINT* direction);
