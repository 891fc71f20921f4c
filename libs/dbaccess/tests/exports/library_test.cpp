/*
 * Checks the exports of libDabrix.so that report its version, set the error handler, hand back an
 * output address and quote names and values. The functions are looked up by name through the
 * shared dabrix() loader and called through the types in dabrix_flat.h, so a lookup is checked
 * before its result is called.
 */
#include "libs/dbaccess/tests/support/loaded_library.h"

#include "dabrix/dabrix_flat.h"

namespace {

using dabrix_test::dabrix;

TEST(DabrixFrame, LoadsByNameAndReportsItsVersion) {
  ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
  auto get_version = dabrix().function<DllGetVersionFn>("DllGetVersion");
  ASSERT_NE(get_version, nullptr);
  DLLVERSIONINFO info{};  // a size field of 0 is filled all the same
  EXPECT_EQ(get_version(&info), &info);
  // The structure is five 32-bit fields, 5 * 4 = 20 bytes.
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 3u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 0u);
  EXPECT_EQ(info.dwPlatformID, 2u);
  DLLVERSIONINFO through_loader;
  ASSERT_TRUE(dabrix().version(through_loader));
  EXPECT_EQ(through_loader.dwMajorVersion, 3u);
}

TEST(DabrixFrame, ErrorHandlerAndOutputSlot) {
  auto set_handle = dabrix().function<VSetErrHandleFn>("VSetErrHandle");
  auto err_out = dabrix().function<VDBerr_outFn>("VDBerr_out");
  ASSERT_TRUE(set_handle && err_out);
  VErrHandleFn handler = [](const char*) {};
  // The call returns the handler now in force and not the one before it: setting null below gives
  // null, not this handler. That call also leaves no handler of this test behind.
  EXPECT_EQ(set_handle(handler), handler);
  EXPECT_EQ(set_handle(nullptr), nullptr);
  int target = 0;
  EXPECT_EQ(err_out(&target, 7), &target);
}

// The quoting exports: the text and its size, the zero included; a short
// buffer gets an empty text; a name no statement can hold gives 0.
TEST(DabrixFrame, QuotingExports) {
  auto name = dabrix().function<VDB_QuoteFn>("VDB_QuoteName");
  auto value = dabrix().function<VDB_QuoteFn>("VDB_QuoteValue");
  ASSERT_TRUE(name && value);
  const struct {
    VDB_QuoteFn quote;
    const char* text;
    const char* quoted;  // null: refused
  } cases[] = {
      {name, "Order details", "[Order details]"},
      {name, "x'; DROP TABLE t; --", "[x'; DROP TABLE t; --]"},
      {name, "Заказы", "[Заказы]"},
      {name, "a]b", nullptr},
      {name, "", nullptr},
      {name, "@p", nullptr},
      {value, "/tmp/a.mdb", "/tmp/a.mdb"},
      {value, "/tmp/a;b\"c", "\"/tmp/a;b\"\"c\""},
  };
  for (const auto& c : cases) {
    // A refusal comes back as no value; the word "<refused>" stands for it on both sides so that
    // they compare as texts.
    const std::optional<std::string> got = dabrix_quoted(c.quote, c.text);
    EXPECT_EQ(got.value_or("<refused>"), c.quoted ? c.quoted : "<refused>") << c.text;
  }
  char small[4] = "abc";
  // "[Items]" is 7 characters and its zero makes 8. The size needed is returned even though the
  // buffer holds 4.
  EXPECT_EQ(name("Items", small, sizeof small), 8);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(name(nullptr, small, sizeof small), 0);
  EXPECT_FALSE(dabrix_quoted(name, std::string("a\0b", 3)));
  EXPECT_FALSE(dabrix_quoted(nullptr, "a"));
}

}  // namespace
