// A copy of the main database the build made (with the demo catalogue),
// opened as the module's options connection, for a test's scope.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/binding/dbbind.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "furniture/options/options_db.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace furn_test {

// Base may be a fixture of its own (the interpreter's, say); its set-up runs first.
template <class Base = ::testing::Test>
class MainDbCopyOver : public Base {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    text_init_tables();
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    path_ = folder_.str() + "main.mdb";
    std::filesystem::copy_file(plat::program_folder() + "CoreMain.mdb", path_);
    ASSERT_EQ(OptionsDbOpen(path_.c_str()), 1);
  }
  // The binding this case made goes with it: a later case that looks for
  // the library where it is missing must not find this one still loaded.
  void TearDown() override {
    OptionsDbClose();
    if (bound_here_) dbb_unload_ado_library();
    Base::TearDown();
  }

  ordel_test::TempFolder folder_{"furn_catalogue"};
  std::string path_;
  bool bound_here_ = false;
};
class MainDbCopy : public MainDbCopyOver<> {};

}  // namespace furn_test
