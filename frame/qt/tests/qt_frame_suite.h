// Qt started offscreen with the frame host installed, once for a test suite
// built on any fixture.
#pragma once

#include <gtest/gtest.h>

#include "frame/qt/qt_frame_host.h"
#include "platform/qt/qt_ui.h"

namespace qt_frame_test {

template <typename Base>
class QtFrameSuite : public Base {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    qt_frame_install();
  }
  static void TearDownTestSuite() {
    qt_frame_remove();
    plat::qtui::ui_stop_qt();
  }
};

}  // namespace qt_frame_test
