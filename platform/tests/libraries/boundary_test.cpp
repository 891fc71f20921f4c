/*
 * Checks how exceptions are turned into error codes where a call leaves a library. boundary runs a
 * body and returns its result; if the body throws, the exception reaches a handler as a ComError,
 * and the handler's return value becomes the result. Fault points use the same path to provoke
 * failures: one is armed by name, lets a number of passes through, throws once and is then spent.
 * The armed fault outlives a single call, so a test that leaves one unfired has to clear it.
 */
#include "platform/libraries/boundary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/files/winerr.h"

namespace {

// What the boundary hands to the library's convention for each kind of throw.
TEST(Boundary, EveryExceptionBecomesAComError) {
  struct Case {
    void (*thrower)();
    HRESULT code;
    const char* description;  // null: none
  };
  const Case cases[] = {
      {[] { throw plat::ComError(E_INVALIDARG, "src", "bad"); }, E_INVALIDARG, "bad"},
      {[] { throw std::bad_alloc(); }, E_OUTOFMEMORY, nullptr},
      {[] { throw std::system_error(ENOSPC, std::generic_category(), "write"); },
       HRESULT_FROM_WIN32(plat::kErrorDiskFull), "write: No space left on device"},
      {[] { throw std::runtime_error("broken"); }, E_FAIL, "broken"},
      {[] { throw 42; }, E_UNEXPECTED, nullptr},
  };
  for (const Case& c : cases) {
    // S_OK is none of the expected codes, so a handler that never ran would be noticed.
    HRESULT seen = S_OK;
    const int result = plat::boundary(
        [&]() -> int {
          c.thrower();
          return 1;
        },
        [&](const plat::ComError& e) {
          seen = e.code();
          if (c.description) {
            EXPECT_EQ(e.description().value_or("<none>"), c.description);
          } else {
            // An exception without a text of its own must give no description at all, not an empty
            // one.
            EXPECT_FALSE(e.description().has_value());
          }
          // Two different results show that the handler's own return value comes out of boundary.
          return e.code() == E_OUTOFMEMORY ? -2 : -1;
        });
    EXPECT_EQ(seen, c.code);
    EXPECT_EQ(result, c.code == E_OUTOFMEMORY ? -2 : -1);
  }
  EXPECT_EQ(plat::boundary([] { return 7; }, [](const plat::ComError&) { return 0; }), 7);
}

TEST(Boundary, AFaultPointFiresOnceAfterItsSkips) {
  int passes = 0;
  auto op = [&] {
    return plat::boundary(
        [&] {
          for (int i = 0; i < 3; ++i) {
            plat::fault_point("test.write");
            // Counted only once the fault point has returned, so the pass that throws is left out.
            ++passes;
          }
          return S_OK;
        },
        [](const plat::ComError& e) { return e.code(); });
  };
  // Four passes are let through: three in the first call and one in the second, whose next pass
  // throws. That leaves the count at 4.
  plat::fault_arm("test.write", E_ACCESSDENIED, 4);
  EXPECT_EQ(op(), S_OK);  // passes 1..3 skip
  EXPECT_TRUE(plat::fault_pending());
  EXPECT_EQ(op(), E_ACCESSDENIED);  // the fifth pass fails mid-way
  EXPECT_EQ(passes, 4);
  EXPECT_FALSE(plat::fault_pending());
  EXPECT_EQ(op(), S_OK);

  plat::fault_arm("test.alloc", E_OUTOFMEMORY);
  // With no skip count the first pass throws, and E_OUTOFMEMORY comes as std::bad_alloc.
  EXPECT_THROW(plat::fault_point("test.alloc"), std::bad_alloc);
  plat::fault_arm("test.other", E_FAIL);
  plat::fault_point("test.write");  // another point is not armed
  EXPECT_TRUE(plat::fault_pending());
  plat::fault_clear();
  EXPECT_FALSE(plat::fault_pending());
}

}  // namespace
