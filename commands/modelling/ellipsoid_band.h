// The commands elipsoid (1053) and sphband (1054): an ellipsoid from its
// centre and three perpendicular semi-axes, and a spherical band (the zone of
// a sphere between two planes across its axis) from its centre, the axis end
// and two limits (fractions of the radius along the axis, -1..1). Sizes are
// shown with the mouse (previews in colour 240) or typed; option 17312 opens
// the solid's parameter dialog. Each answers 3 when the body was added (one
// undo step of the command, the centre becomes the last point), 0 after a
// break or a failed build, else the result that ended a prompt.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// What the running command hands its previews.
struct ELLIPSOID_INPUT {
  D_POINT p[4];            // centre and the three axis ends
  double axes[3];
  std::int16_t given;      // axes given so far
  std::int16_t counts[2];
};
struct BAND_INPUT {
  D_POINT centre, end;
  double lower, upper, radius;
  std::int16_t stage;      // 0 the lower limit is asked, 1 the upper
  std::int16_t count;
  double approximation;
};
extern ELLIPSOID_INPUT ellipsoid_input;
extern BAND_INPUT band_input;

// The two counts of the segment setting n: n and n / 2 - 1 (even n) or (n - 1) / 2.
void ellipsoid_counts(int n, std::int16_t* count1, std::int16_t* count2);

// The kind-8 solid in the frame the centre and the first two axis ends make
// (the working plane at the centre when they make none). With flag null the
// body (not in the scene); with flag, it is drawn as a preview and destroyed,
// *flag 1 when the drawing may go on, and null. Null (flag 0) for a semi-axis
// below the length tolerance.
ENT_HEADER* ellipsoid_make(double a, double b, double c, const D_POINT* centre, const D_POINT* first,
                           const D_POINT* second, std::int16_t count1, std::int16_t count2, int* flag);
// The next axis end from the cursor for the axes given so far; draws the
// preview when asked. 1, or 0 when the cursor gives no axis.
int ellipsoid_axis_point(const D_POINT* cursor, int draw);
int ellipsoid_preview_cb(int x, int y);

// The kind-9 solid with its axis from the centre towards the axis end; the
// limits are clamped into -1..1 and ordered. Null for a radius below the
// length tolerance.
ENT_HEADER* sphband_make(double radius, double lower, double upper, const D_POINT* axis_end, double approximation,
                         std::int16_t count, const D_POINT* centre);
// The cursor's place along the axis as the view shows it, as a limit in
// -1..1 (also the request's default number); 0 when the axis is seen end-on.
int sphband_limit_from_point(const D_POINT* cursor, double* limit);
int sphband_preview_cb(int x, int y);
// The typed limit lies in -1..1 (no message).
int sphband_limit_check();

int cmd_elipsoid();
int cmd_sphband();
void ellipsoid_band_set_handlers();
