/*
 * Checks the long date text made by time_format_long_at, both its wording and its limit of 260
 * bytes. The expected strings need the language texts loaded and the clock in UTC, so the fixture
 * arranges both and gives the time zone back afterwards.
 */
#include "core/app/app_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"

namespace {

class TimeFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_env::load_language());
    const char* tz = std::getenv("TZ");
    // Copied, because the setenv below may invalidate the pointer from getenv; had_tz_ tells an
    // unset TZ from an empty one.
    saved_tz_ = tz ? tz : "";
    had_tz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  static constexpr std::time_t kTuesday = 1266321900;  // 16 February 2010, 12:05 UTC
  std::string saved_tz_;
  bool had_tz_ = false;
};

TEST_F(TimeFormatTest, PrefixThenTheDateInTheLanguagesWords) {
  char out[260];
  EXPECT_STREQ(time_format_long_at("Начало: ", out, kTuesday), "Начало: 16 февраля 2010 г. (вторник) 12:05");
  EXPECT_STREQ(time_format_long_at(nullptr, out, kTuesday), "16 февраля 2010 г. (вторник) 12:05");
  // A time of -1 gives "?" alone, without the prefix.
  EXPECT_STREQ(time_format_long_at("x", out, static_cast<std::time_t>(-1)), "?");
}

// The prefix fills the 260 bytes at most; nothing is written past them.
TEST_F(TimeFormatTest, ALongPrefixIsCutAtTheBuffersEnd) {
  for (const std::size_t length : {258u, 259u, 260u, 300u, 1000u}) {
    SCOPED_TRACE(length);
    const std::string prefix(length, 'p');
    // The 1100 marker bytes outreach the longest prefix, so an uncut copy of 1000 characters would
    // still land inside the array and be seen.
    char guarded[260 + 1100];
    std::memset(guarded, '#', sizeof guarded);
    const std::string text = time_format_long_at(prefix.c_str(), guarded, kTuesday);
    EXPECT_EQ(text.substr(0, std::min<std::size_t>(length, 259)), prefix.substr(0, 259));
    EXPECT_LE(text.size(), 259u);
    EXPECT_EQ(std::string(guarded + 260, 1100), std::string(1100, '#'));
  }
}

}  // namespace
