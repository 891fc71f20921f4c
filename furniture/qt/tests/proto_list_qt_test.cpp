// The prototype chooser "PROTO_LIST" on Qt widgets, offscreen: answered as
// its headless test answers it, with a picture of the form as it shows.
#include <gtest/gtest.h>

#include <string>

#include "furniture/elements/proto_commands.h"
#include "furniture/elements/proto_library.h"
#include "furniture/qt/tests/qt_checks.h"
#include "furniture/tests/proto_fixture.h"
#include "platform/qt/qt_ui.h"
#include "testing/headless_boxes.h"

namespace {

class ProtoListQtTest : public proto_test::ProtoTest {
 protected:
  void SetUp() override {
    ProtoTest::SetUp();
    if (HasFatalFailure()) return;
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    ProtoTest::TearDown();
  }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(ProtoListQtTest, TheChooserListsThePrototypesAndTakesTheSelectedOne) {
  const std::string path = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
  SetProtoLibPath(path.c_str());
  const std::string picture = folder_.str() + "proto_list.png";
  furn_qt_test::script("dialog\nselect 1300 1\ngrab " + picture + "\npress 1\n");
  EXPECT_EQ(LoadProtoList(), 14);
  furn_qt_test::same_picture("proto_list.png", picture);
}

}  // namespace
