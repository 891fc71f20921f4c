// The library as the programs bind it: by name from the program folder.
#pragma once

#include <gtest/gtest.h>

#include "platform/libraries/dynlib.h"
#include "squeza/squeza.h"
#include "testing/suite_library.h"

namespace squeza_test {

inline const plat::DynLib& library() { return ordel_test::suite_library("Squeza.dll"); }

template <typename F>
F export_of(const char* name) {
  return ordel_test::suite_export<F>("Squeza.dll", name);
}

}  // namespace squeza_test
