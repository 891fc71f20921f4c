// Auto-save's settings file (its layout read back by the test's own decoder,
// and the files it refuses), the timer's start and its ticks, and the
// recovery offer.
#include "frame/autosave/autosave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/app/hooks.h"
#include "core/objects/scramble.h"
#include "core/settings/opt.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "platform/files/paths.h"

namespace {

// Builds the number byte by byte, lowest first, so the decoder does not depend on the machine's
// byte order. The cast to an unsigned byte keeps values from 0x80 up from spreading their sign
// over the higher bits.
std::int32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// Keeps the three registry settings that the tests change and puts them back afterwards. The timer
// is stopped first in TearDown, while the settings and the store are still there, and the command
// queue and hook slots are emptied.
class AutosaveTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    saved_[0] = reg_settings.reg_autosave_usage;
    saved_[1] = reg_settings.reg_autosave_rate;
    saved_[2] = reg_settings.reg_autosave_recover;
    autosave_state_reset();
  }
  void TearDown() override {
    autosave_stop();
    reg_settings.reg_autosave_usage = saved_[0];
    reg_settings.reg_autosave_rate = saved_[1];
    reg_settings.reg_autosave_recover = saved_[2];
    frame_seams.command_loop.queue_line = nullptr;
    app_hooks[HOOK_AUTOSAVE] = nullptr;
    StoreTest::TearDown();
  }
  // The fields get values that differ from one another where they can, so that two swapped fields
  // in the file would show.
  static AUTOSAVE_BLOCK sample() {
    AUTOSAVE_BLOCK b{};
    std::strcpy(b.scene_path, "/home/u/plan.j7");
    std::strcpy(b.file_path, "/tmp/as3abc.j7");
    b.object_count = 13;
    b.save_count = 2;
    b.start_time = 1000;
    b.end_time = 1003;
    b.success = 1;
    b.state = AUTOSAVE_SAVING;
    return b;
  }
  std::int32_t saved_[3]{};
};

TEST_F(AutosaveTest, TheSettingsFileHoldsTheSignatureTheChecksumAndTheScrambledBlock) {
  AUTOSAVE_BLOCK b = sample();
  ASSERT_EQ(autosave_write_settings(&b), 1);
  EXPECT_STREQ(b.scene_path, "/home/u/plan.j7");  // the caller's block stays plain
  const std::string path = autosave_settings_path();
  EXPECT_EQ(path.rfind(plat::user_state_folder("Ordel"), 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".as3");
  std::string bytes = ordel_test::file_bytes(path);
  // 10 bytes of signature, 4 of checksum and 552 of block make 566.
  ASSERT_EQ(bytes.size(), 566u);
  EXPECT_EQ(bytes.substr(0, 10), "J7AutoSave");
  std::string block = bytes.substr(14);
  // The same routine with the same key turns the scrambled block back into plain bytes, on which
  // the checks below work.
  scramble_block(block.data(), 552, "Ordel~AS3k", 10);
  // The layout, field by field.
  EXPECT_EQ(std::string(block.c_str()), "/home/u/plan.j7");
  EXPECT_EQ(std::string(block.c_str() + 260), "/tmp/as3abc.j7");
  // Two path fields of 260 bytes fill the first 520; eight 32-bit numbers from there end at 552,
  // the block's size.
  const std::int32_t expected[] = {13, 2, 1000, 1003, 1, 0, AUTOSAVE_SAVING, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(le32(block, 520 + 4 * i), expected[i]) << i;
  // Adler-32 whose sums both start at 0: one sum of the bytes, one of the running sums.
  std::uint32_t a = 0, s = 0;
  for (unsigned char c : block) {
    a = (a + c) % 65521;
    s = (s + a) % 65521;
  }
  // The checksum covers the plain block and not the scrambled bytes. The sum of running sums goes
  // in the upper half.
  EXPECT_EQ(static_cast<std::uint32_t>(le32(bytes, 10)), (s << 16) | a);

  AUTOSAVE_BLOCK back{};
  ASSERT_EQ(autosave_read_settings(&back), 1);
  EXPECT_EQ(std::memcmp(&back, &b, sizeof b), 0);
}

TEST_F(AutosaveTest, DamagedSettingsFilesAreIgnored) {
  AUTOSAVE_BLOCK b = sample();
  const std::string path = autosave_settings_path();
  ASSERT_EQ(autosave_write_settings(&b), 1);
  const std::string good = ordel_test::file_bytes(path);
  // Offset 0 lies in the signature, 11 in the checksum at 10 to 13 and 300 in the block from 14
  // on, so each part of the file is damaged once.
  struct Case {
    const char* name;
    std::size_t at;  // the byte changed; npos: the file cut short
  };
  for (const Case& c : {Case{"signature", 0}, Case{"checksum", 11}, Case{"block", 300}, Case{"short", std::string::npos}}) {
    std::string bad = good;
    if (c.at == std::string::npos)
      bad.pop_back();
    else
      bad[c.at] = static_cast<char>(bad[c.at] ^ 0x5A);
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before it is read back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    AUTOSAVE_BLOCK read{};
    EXPECT_EQ(autosave_read_settings(&read), 0) << c.name;
  }
  std::remove(path.c_str());
  AUTOSAVE_BLOCK read{};
  EXPECT_EQ(autosave_read_settings(&read), 0);
}

TEST_F(AutosaveTest, TheTimerRunsOnlyWithAPositiveRateAndTicksQueueOneCommandAtATime) {
  reg_settings.reg_autosave_usage = 1;
  for (const int rate : {0, -5}) {
    reg_settings.reg_autosave_rate = rate;
    autosave_restart();
    EXPECT_EQ(autosave_timer_value(), 0) << rate;
  }
  reg_settings.reg_autosave_rate = 10;
  autosave_restart();
  EXPECT_NE(autosave_timer_value(), 0);
  reg_settings.reg_autosave_usage = 0;
  autosave_restart();
  EXPECT_EQ(autosave_timer_value(), 0);

  // Static, because a lambda that captures nothing is needed for the function slot. It is set to 0
  // apart from its definition since it outlives a single run of the test.
  static int queued = 0;
  queued = 0;
  frame_seams.command_loop.queue_line = [](const char*, const char*) {
    ++queued;
    return 1;
  };
  // A tick while one is queued is dropped; the run clears the way for the next.
  const bool registered = cmd_find(AUTOSAVE_COMMAND) == nullptr;
  if (registered) {
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_command_index());
  }
  autosave_timer_proc(nullptr);
  autosave_timer_proc(nullptr);
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(autosave_queued(), 1);
  // Clearing the state stands in for the queued command having run, so the next tick may queue
  // again and the count reaches 2.
  autosave_state_reset();
  autosave_timer_proc(nullptr);
  EXPECT_EQ(queued, 2);
  if (registered) cmdreg_free();
}

TEST_F(AutosaveTest, ARecoveryIsOfferedOnlyForObjectsAndTheHookCanTakeTheStartOver) {
  reg_settings.reg_autosave_recover = 1;
  AUTOSAVE_BLOCK b = sample();
  // With no objects there is nothing worth recovering: the start succeeds without a box.
  b.object_count = 0;
  ASSERT_EQ(autosave_write_settings(&b), 1);
  EXPECT_EQ(autosave_start(), 1);
  EXPECT_TRUE(boxes_.shown().empty());
  // A new auto-save file in the state folder, the scene's extension after the prefix.
  const std::string made = autosave_current_block()->file_path;
  EXPECT_EQ(made.rfind(plat::user_state_folder("Ordel") + "as3", 0), 0u) << made;
  EXPECT_EQ(made.substr(made.size() - 3), ".j7");
  EXPECT_TRUE(plat::file_exists(made));

  // "No" deletes the old files.
  b.object_count = 5;
  ASSERT_EQ(autosave_write_settings(&b), 1);
  // The answer has to be waiting before the start, since the box is shown inside that call.
  boxes_.ui().push_answers({plat::IDNO});
  EXPECT_EQ(autosave_start(), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last_text().find("/home/u/plan.j7"), std::string::npos);
  EXPECT_FALSE(plat::file_exists(autosave_settings_path()));

  // The hook takes the start over: no question, no new file.
  ASSERT_EQ(autosave_write_settings(&b), 1);
  // The unary plus turns the lambda into a plain function pointer, which can then be cast to the
  // hook's type. Returning 1 takes the start over.
  app_hooks[HOOK_AUTOSAVE] = reinterpret_cast<HookFn>(+[](void* block) {
    return static_cast<AUTOSAVE_BLOCK*>(block)->state == AUTOSAVE_STARTED ? 1 : 0;
  });
  autosave_current_block()->file_path[0] = '\0';
  EXPECT_EQ(autosave_start(), 1);
  // The count is still the one box from the answer "No", so the hook kept the question from being
  // asked again.
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(autosave_current_block()->state, AUTOSAVE_STARTED);
  app_hooks[HOOK_AUTOSAVE] = nullptr;
  autosave_current_block()->file_path[0] = '\0';
  std::remove(made.c_str());
  autosave_end();
}

}  // namespace
