// The library as the programs bind it: by name from the program folder.
#pragma once

#include <gtest/gtest.h>

#include "platform/libraries/dynlib.h"
#include "squeza/squeza.h"

namespace squeza_test {

inline const plat::DynLib& library() {
  static const plat::DynLib lib = plat::DynLib::load("Squeza.dll");
  return lib;
}

// An export by name; a missing one fails the test that asks for it.
template <typename F>
F export_of(const char* name) {
  EXPECT_TRUE(library().loaded()) << library().error();
  const F f = library().function<F>(name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

}  // namespace squeza_test
