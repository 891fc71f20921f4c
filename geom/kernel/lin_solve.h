// Dense linear systems: Gaussian elimination with a threshold pivot.
#pragma once

#include <span>

// Solves the n equations rows · x = rhs (row pointers, each row at least n
// doubles) in place: rhs becomes x and the rows are consumed. The pivot of a
// column is the first entry above geo_angle_tolerance in magnitude from the
// diagonal down; entries at most that large count as zero, below the pivot and
// in the back substitution. 1 solved; 0 singular (no pivot in a column), and
// 0 with nothing touched when n is below 1 or beyond the rows or the right-hand
// side given, or an entry of the system is not finite.
int lin_solve(std::span<double* const> rows, std::span<double> rhs, int n);
