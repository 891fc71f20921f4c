/*
 * Checks that number formatting and parsing use a decimal point whatever locale the thread is in,
 * and that a pseudo-random generator repeats a fixed sequence. The two locale tests install a
 * decimal-comma locale and prove with the plain C library that it is in force before they call the
 * functions under test; without that proof they could pass under a locale that writes points
 * anyway. The generator keeps its state between calls, so its tests either seed it first or run in
 * a fresh process.
 */
#include "testing/build_paths.h"
#include "platform/text/numfmt.h"

#include <gtest/gtest.h>

#include "testing/comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "testing/oracle.h"

namespace {

// The machine's decimal-comma locale, or the one the build made.
class CommaLocale : public testing_locale::CommaLocale {
 public:
  CommaLocale() : testing_locale::CommaLocale(ordel_test::build_path(ORDEL_TEST_LOCPATH).c_str()) {}
};

#define REQUIRE_COMMA_LOCALE(loc)                                                              \
  ORDEL_REQUIRE_ORACLE((loc).active()) << "no locale with a decimal comma here (neither installed nor built in " \
               << ordel_test::build_path(ORDEL_TEST_LOCPATH) << ")"

TEST(NumFmt, FormatsWithPointUnderCommaLocale) {
  CommaLocale loc;
  REQUIRE_COMMA_LOCALE(loc);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 1.5);
  // An assertion, not an expectation: the checks below mean nothing unless the comma is really
  // written here.
  ASSERT_STREQ(buf, "1,50") << "the locale under test does not write commas";

  // The count excludes the terminator: 4 + 1 + 4 + 1 + 12 = 22 characters.
  EXPECT_EQ(plat::c_snprintf(buf, sizeof buf, "%.2f|%g|%e", 1.5, 0.25, 1e10), 22);
  EXPECT_STREQ(buf, "1.50|0.25|1.000000e+10");
  EXPECT_EQ(plat::c_format("%.3f", -2.125), "-2.125");

  // The thread's locale is restored after each call.
  std::snprintf(buf, sizeof buf, "%.1f", 0.5);
  EXPECT_STREQ(buf, "0,5");
}

TEST(NumFmt, ParsesWithPointUnderCommaLocale) {
  CommaLocale loc;
  REQUIRE_COMMA_LOCALE(loc);
  ASSERT_EQ(std::strtod("2,75", nullptr), 2.75) << "the locale under test does not read commas";

  const char* text = "2.75 mm";
  char* end = nullptr;
  EXPECT_EQ(plat::c_strtod(text, &end), 2.75);
  // The end pointer stops at the space, just past the four characters of "2.75".
  EXPECT_EQ(end, text + 4);
  EXPECT_EQ(plat::c_atof("-1.5e3"), -1500.0);
  // A comma ends the number in the C locale.
  const char* comma = "2,75";
  EXPECT_EQ(plat::c_strtod(comma, &end), 2.0);
  EXPECT_EQ(end, comma + 1);
}

TEST(NumFmt, SameResultsUnderCLocale) {
  char buf[8];
  // Truncation reports the full length, as snprintf does.
  EXPECT_EQ(plat::c_snprintf(buf, sizeof buf, "%d-%s", 12345, "abcdef"), 12);
  // Eight bytes hold seven characters and the terminator.
  EXPECT_STREQ(buf, "12345-a");
  // With no buffer and size 0 the call just measures, and one decimal of 3.25 takes three
  // characters.
  EXPECT_EQ(plat::c_snprintf(nullptr, 0, "%.1f", 3.25), 3);
  EXPECT_EQ(plat::c_format("%s", ""), "");
  EXPECT_EQ(plat::c_atof("abc"), 0.0);
  EXPECT_EQ(plat::c_atof("  0.125"), 0.125);
}

TEST(NumFmt, FormatsLongTexts) {
  const std::string long_text(1000, 'x');
  // The result has 1 + 1000 + 5 = 1006 characters, so a small fixed buffer inside would cut it.
  const std::string out = plat::c_format("[%s] %.1f", long_text.c_str(), 0.5);
  EXPECT_EQ(out, "[" + long_text + "] 0.5");
  EXPECT_EQ(plat::c_format("%0300d", 7).size(), 300u);
}

TEST(Rand15, InitialSeedIsOne) {
  // A fresh process ("threadsafe" death tests re-run the program), so no other
  // test has moved the generator yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The && draws the two numbers in order, and the child exits with 0 only if both match.
  EXPECT_EXIT(std::exit(plat::rand15() == 41 && plat::rand15() == 18467 ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

TEST(Rand15, ClassicSequenceForSeedOne) {
  plat::rand15_seed(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
    EXPECT_EQ(plat::rand15(), expected);
}

TEST(Rand15, SameSeedSameSequenceAndRange) {
  plat::rand15_seed(12345);
  int first[100];
  for (int& v : first) v = plat::rand15();
  plat::rand15_seed(12345);
  bool saw_high = false;
  for (int v : first) {
    EXPECT_EQ(plat::rand15(), v);
    saw_high = saw_high || v > 16384;
  }
  // A value above 16384 shows that the top bit of the 15 is in use.
  EXPECT_TRUE(saw_high);
  plat::rand15_seed(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const int v = plat::rand15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, plat::kRand15Max);
  }
}

}  // namespace
