/*
 * Runs the frame's start-up work piece by piece and compares what it leaves behind: return values,
 * queued messages, registry values and fields of the shared records. The control tests point the
 * program folder at a folder with or without the library, run the check, then read the queue back
 * as text and mode pairs. The registry file, program folder and message queue are process-wide, so
 * the fixture changes them only between the base fixture's set-up and tear-down.
 */
#include "testing/build_paths.h"
#include "frame/interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/app_buffers.h"
#include "frame/errstore.h"
#include "frame/startup.h"
#include "frame/startup_steps.h"
#include "frame/tests/frame_test_env.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"

namespace {

class InterfaceTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    plat::registry().set_file(state_.str() + "registry.reg");
    msg_reset();
  }
  void TearDown() override {
    plat::registry().set_file("");
    plat::set_program_folder("");
    msg_reset();
    StoreTest::TearDown();
  }
  // Copies the queued messages into values, so one comparison covers their texts, modes, number
  // and order.
  static std::vector<std::pair<std::string, int>> collected() {
    int count = 0;
    const _PENDING_MSG* items = msg_collected_items(&count);
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(items[i].text, items[i].mode);
    return out;
  }
  static std::string field(int n) { return txt_res_field(13993, n); }
};

// The third field is the library's file name and the last its class id; kClassKey repeats that id,
// so a test can read back what registering wrote.
constexpr const char* kControl = "1~1~libFrameTestControl.so~{11111111-2222-3333-4444-555555555555}";
constexpr const char* kClassKey = "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32";

TEST_F(InterfaceTest, NoControlsListedIsAGoodCheck) {
  for (const char* list : {"", "0~-3~a.so~{x}", "0~0", "0", "garbage"}) EXPECT_EQ(app_check_control_list(list, 1), 1);
  EXPECT_EQ(app_check_controls(1), 1);  // the language library's list: no control yet
  EXPECT_TRUE(collected().empty());
}

TEST_F(InterfaceTest, AControlWhoseRegisteredFileIsGoneIsRegisteredAgain) {
  plat::set_program_folder(ordel_test::build_path(ORDEL_CONTROLS_DIR));
  plat::registry().write_string(plat::RegRoot::classes_root, kClassKey, "", "Missing.dll");
  // The stale file name is reported first, then the library being registered, both with mode 4,
  // and the check still returns 1.
  EXPECT_EQ(app_check_control_list(kControl, 1), 1);
  const std::string path = ordel_test::build_path(ORDEL_CONTROLS_DIR) + "libFrameTestControl.so";
  const std::vector<std::pair<std::string, int>> expected = {{field(4) + ": Missing.dll", 4},
                                                             {field(2) + ": " + path, 4}};
  EXPECT_EQ(collected(), expected);
  EXPECT_EQ(plat::registry().read_string(plat::RegRoot::classes_root, kClassKey, "").value_or(""),
            "FrameTestControl.dll");
  // Registered and present now: nothing to say.
  msg_reset();
  EXPECT_EQ(app_check_control_list(kControl, 1), 1);
  EXPECT_TRUE(collected().empty());
}

TEST_F(InterfaceTest, AControlThatCannotBeRegisteredFailsTheCheck) {
  // No library was put in the state folder, so registering fails: the attempt is queued with mode
  // 4, the failure with mode 0.
  plat::set_program_folder(state_.str());
  EXPECT_EQ(app_check_control_list(kControl, 1), 0);
  const std::string path = state_.str() + "libFrameTestControl.so";
  const std::vector<std::pair<std::string, int>> expected = {{field(2) + ": " + path, 4}, {field(3) + ": " + path, 0}};
  EXPECT_EQ(collected(), expected);
  msg_reset();
  EXPECT_EQ(app_check_control_list(kControl, 0), 0);  // without reporting nothing is queued
  EXPECT_TRUE(collected().empty());
}

TEST_F(InterfaceTest, TheScreensCapabilities) {
  app_records_alloc();
  // Writes into ui_record, so the records must be allocated before it.
  app_read_display_caps();
  const std::int32_t* caps = ui_record->display_caps;
  EXPECT_EQ(caps[4], 1920);  // horizontal resolution
  EXPECT_EQ(caps[5], 1080);
  EXPECT_EQ(caps[6], 96);
  EXPECT_EQ(caps[8], 24);
  EXPECT_EQ(caps[27], 0);   // no palette at 24 bits
  EXPECT_EQ(caps[28], 16);  // the letter H: height, then width
  EXPECT_EQ(caps[29], 8);
  app_records_free();
}

int g_ran[3];
// The counters show that a step ran exactly once; its first run returns 1.
int step_a() { return ++g_ran[0]; }
int step_b() { return ++g_ran[1]; }

TEST_F(InterfaceTest, TheStepsRunInTurnWithTheirTexts) {
  g_ran[0] = g_ran[1] = 0;
  ui_register_startup_step(0, nullptr);
  ui_register_startup_step(4128, &step_a);
  ui_register_startup_step(4129, &step_b);
  EXPECT_EQ(logo_show(), 1);
  EXPECT_EQ(g_ran[0], 1);
  EXPECT_EQ(g_ran[1], 1);
  EXPECT_EQ(logo_state_value().cursor, 0);
  EXPECT_EQ(logo_state_value().progress, 3);
  EXPECT_EQ(logo_state_value().progress_range, 4);
  EXPECT_EQ(std::string(app_status_text()), txt_load(4132));
}

TEST_F(InterfaceTest, TheErrorTextStore) {
  // errstore_init throws when the store is already made, so it is called only if needed.
  if (!errstore_made()) errstore_init();
  ui_registration_open = 0;
  EXPECT_EQ(errstore_register_texts(), 0);
  ui_registration_open = 1;
  // Registration answers 0 while it is closed and -1 once it has entered the texts.
  EXPECT_EQ(errstore_register_texts(), -1);
  EXPECT_EQ(err_definition_count(), 48);
  const char bytes[5] = {1, 2, 3, 4, 5};
  auto* a = static_cast<const char*>(errstore_copy(bytes, 5));
  // The second copy starts where the first one's space ends, so the pointer difference is that
  // space: 5 bytes rounded up to 8.
  auto* b = static_cast<const char*>(errstore_copy(bytes, 2));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b - a, 8);  // five bytes take eight
  EXPECT_EQ(a[4], 5);
  EXPECT_EQ(a[5], 0);
  const std::vector<char> large(5000, 7);
  EXPECT_EQ(static_cast<const char*>(errstore_copy(large.data(), 5000))[4999], 7);
  EXPECT_THROW(errstore_init(), VERROR);  // made once only
  // Freeing drops the error definitions together with the store.
  errstore_free();
  EXPECT_EQ(errstore_made(), 0);
  EXPECT_EQ(err_definition_count(), 0);
}

}  // namespace
