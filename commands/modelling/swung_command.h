// The command word SwungSurf (1086): a profile curve swung along a
// trajectory curve in a perpendicular plane, about the line where the two
// planes meet, from a centre on that line outside the trajectory's extent
// along it (typed as its distance from the extent's start, negative before
// it, or picked). The profile's farthest meeting with the line scales the
// swing (1 when it never meets it). The surface keeps its definition; it is
// added in one undo step 1086. Refusals are fields of text 12736: 0 no
// profile, 1 no trajectory, 2 planes not perpendicular, 4 centre inside the
// extent, 5 centre off the planes, 6 trajectory on both sides of the centre.
// 3 when the surface was added, 0 after a failure, else the result that
// ended a prompt; the scene is unchanged unless 3.
#pragma once

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// The swing's frame: origin the centre, x along the axis towards the
// trajectory, z the trajectory plane's normal (the trajectory in the xy
// plane, the profile in the xz plane). 0 when the trajectory lies on both
// sides of the centre (field 6).
int swung_frame(const D_POINT* centre, const D_POINT* axis, const D_POINT* trajectory_normal, ENT_HEADER* trajectory,
                MAT4* to_world);
// The scale's m: the largest x where the profile (in the swing's frame)
// meets or crosses the x axis; 1 when it never does.
double swung_profile_reach(ENT_HEADER* profile, const MAT4* to_local);

int cmd_swungsurf();
void swung_command_set_handler();
