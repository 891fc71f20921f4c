// Shared set-up of the frame's tests: a private state folder, the language
// library, the text tables and a fresh panel item store; and the plain fatal
// report that death tests match.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace frame_test {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", state_.str().c_str(), 1);
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    ASSERT_TRUE(panel_store_init());
    ui_registration_open = 1;
  }
  void TearDown() override {
    ui_registration_open = 0;
    ui_classes_free();
    ui_free_document_types();
    panel_store_free();
  }

  ordel_test::TempFolder state_{"frame_state"};
  ordel_test::HeadlessBoxes boxes_;
};

// In a death test's child: the fatal box in plain words on standard error.
inline void plain_fatal_report() {
  txt_lang_free();
  plat::headless_ui().set_echo_to_stderr(true);
}

}  // namespace frame_test
