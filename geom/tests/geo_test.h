// Shared set-up of the geometry tests: the process-wide tolerance and error
// code put back after each test, and point comparisons with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "geom/kernel/vec.h"

inline std::ostream& operator<<(std::ostream& os, const D_POINT& p) {
  return os << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}

namespace geo_test {

inline ::testing::AssertionResult near(const D_POINT& a, const D_POINT& b, double tol = 1e-9) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not within " << tol << " of " << b;
}

// x and y only, for the plane routines.
inline ::testing::AssertionResult near_xy(const D_POINT& a, const D_POINT& b, double tol = 1e-9) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not within " << tol << " of " << b << " in x, y";
}

class GeoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_tolerance_ = geo_tolerance;
    saved_error_ = geo_error;
    geo_tolerance = GEO_LENGTH_TOLERANCE_START;
    geo_error = 0;
  }
  void TearDown() override {
    geo_tolerance = saved_tolerance_;
    geo_error = saved_error_;
  }

 private:
  double saved_tolerance_ = 0;
  std::int32_t saved_error_ = 0;
};

}  // namespace geo_test
