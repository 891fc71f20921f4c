/*
 * Turns typed distances and edited gaps into moves along the object's own axes; typed distances
 * are taken against place_side_distances, which must be measured before ShiftFromDistances is
 * called.
 */
#include "furniture/room/smart/place_distances.h"

#include "core/text/numbers/numtext.h"

SIDE_DISTANCES place_side_distances{};

namespace {

bool distance_typed(double v) { return v >= -0.1; }

}  // namespace

D_POINT ShiftFromDistances(double right, double left, double back, double front) {
  const double* d = place_side_distances.d;
  // With d0 = 300 a typed left of 100 gives -200; with d2 = 500 a typed right of 100 gives 400.
  // Left and front win when both sides are typed.
  double first = 0, second = 0;
  if (distance_typed(left))
    first = left - d[0];
  else if (distance_typed(right))
    first = d[2] - right;
  if (distance_typed(front))
    second = front - d[1];
  else if (distance_typed(back))
    second = d[3] - back;
  if (place_side_distances.second_is_z) return {first, 0, second};
  return {first, second, 0};
}

int SideDistancesKnown() {
  for (double v : place_side_distances.d)
    if (v >= -0.1) return 1;
  return 0;
}

D_POINT GapShift(const double old_gaps[6], const double new_gaps[6]) {
  return {new_gaps[0] - old_gaps[0], new_gaps[2] - old_gaps[2], new_gaps[4] - old_gaps[4]};
}

std::string GapValueText(const double gaps[6]) {
  std::string out;
  for (int i = 0; i < 6; ++i) {
    char text[TEXT_NUMBER_SIZE];
    text_format_number_trim(gaps[i], 20, 3, 1, 0, text);
    if (i) out += ',';
    out += text;
  }
  return out;
}
