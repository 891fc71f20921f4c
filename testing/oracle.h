// Tests that check the program against an outside oracle (a program, a Python
// module, a locale, a GL context, a library of the project loaded at run time).
// On a developer's machine a missing oracle skips the test with its reason; in
// CI (CI=true) the set-up must have installed it, so its absence fails the test
// instead of letting the check silently disappear.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace ordel_test {

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

// The skip message's opening; in CI it also records the failure (the reason
// follows in the skip message, which the report prints beside it).
inline const char* oracle_missing() {
  if (!in_ci()) return "skipped, an oracle is missing here: ";
  ADD_FAILURE() << "an oracle of this test is missing in CI; the reason follows";
  return "missing in CI: ";
}

}  // namespace ordel_test

// Ends the test when `have` is false (only where GTEST_SKIP may stand); the
// streamed text names what is missing.
#define ORDEL_REQUIRE_ORACLE(have) \
  switch (0)                       \
  case 0:                          \
  default:                         \
    if (have) {                    \
    } else                         \
      GTEST_SKIP() << ordel_test::oracle_missing()
