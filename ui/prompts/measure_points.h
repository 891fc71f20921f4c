// Values shown by points: a signed distance between two points and the angle
// between two rays from a vertex, and the two validators such values are
// checked with. The value under check is cons_value.
#pragma once

// The value of the construction tools that the validators check.
extern double cons_value;

// 1 when cons_value is 0 or more; else message 13202 and 0.
int value_not_negative();
// 1 when 0 <= cons_value < 360; else message 13202 (negative) or 13201 and 0.
int value_angle_range();

// The first point (16061), then the second (16062) with a rubber line; the
// keyword 17510/17798, unless positive_only, reverses the sign. check (may be
// null) accepts cons_value. The request's result (3 with *value); the input
// state is restored on every way out.
int meas_distance_by_points(int (*check)(), int positive_only, double* value);
// The vertex (16063), a point on the first ray (16064; not at the vertex:
// 13192) and one on the second (16065) with the angle preview; degrees; the
// keyword reverses the direction.
int meas_angle_by_points(int (*check)(), int positive_only, double* value);
