// A library of the suite as the programs bind it: by its Windows name
// ("Squeza.dll" → libSqueza.so) from the program folder, loaded once per test
// program and kept to the end.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/libraries/dynlib.h"

namespace ordel_test {

inline const plat::DynLib& suite_library(const std::string& dll_name) {
  static std::map<std::string, plat::DynLib> loaded;
  auto it = loaded.find(dll_name);
  if (it == loaded.end()) it = loaded.emplace(dll_name, plat::DynLib::load(dll_name)).first;
  return it->second;
}

// An export by name; a library or an export that is missing fails the test that asks for it.
template <class F>
F suite_export(const std::string& dll_name, const char* name) {
  const plat::DynLib& lib = suite_library(dll_name);
  EXPECT_TRUE(lib.loaded()) << lib.error();
  const F f = lib.function<F>(name);
  EXPECT_NE(f, nullptr) << dll_name << ": " << name << ": " << lib.error();
  return f;
}

}  // namespace ordel_test
