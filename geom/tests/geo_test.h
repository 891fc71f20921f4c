// Shared set-up of the geometry tests: the process-wide tolerance and error
// code put back after each test, and point comparisons with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/tests/test_env.h"
#include "geom/kernel/vec.h"
#include "testing/headless_boxes.h"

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

// For routines that report: the language loaded and the message service as
// the frame leaves it (unmuted, not collecting), its lines recorded.
class GeoMessagesTest : public GeoTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    GeoTest::SetUp();
    msg_reset();
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = [](const char* text, int) { lines().emplace_back(text); };
    lines().clear();
  }
  void TearDown() override {
    msg_reset();
    GeoTest::TearDown();
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> shown;
    return shown;
  }
  ordel_test::HeadlessBoxes boxes_;
};

}  // namespace geo_test
