/*
 * Checks BSTR allocation against the Windows memory layout, plus a few HRESULT and structure-size
 * facts. Strings are allocated, looked at through the length functions and the raw prefix in
 * memory, then freed in the same test. Null, empty, zero-filled and oversized requests are tried
 * separately because their answers differ.
 */
#include "platform/types/wintypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The prefix sits in the four bytes just before the first character, so s must be a non-null BSTR;
// memcpy reads it without breaking aliasing rules.
std::uint32_t stored_prefix(BSTR s) {
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(s) - 4, 4);
  return bytes;
}

TEST(Bstr, LayoutIsWindows) {
  BSTR s = SysAllocString(u"Шкаф");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(stored_prefix(s), 8u);  // bytes, not characters, terminator excluded
  EXPECT_EQ(SysStringLen(s), 4u);
  EXPECT_EQ(SysStringByteLen(s), 8u);
  EXPECT_EQ(s[4], u'\0');
  EXPECT_EQ(std::u16string(s), u"Шкаф");
  SysFreeString(s);
}

TEST(Bstr, NullIsAnEmptyText) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);  // a real zero-length BSTR, unlike null
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
}

TEST(Bstr, ByLengthKeepsEmbeddedNulsAndZeroFills) {
  const char16_t text[] = {u'a', u'\0', u'b', u'c'};
  BSTR s = SysAllocStringLen(text, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(std::u16string(s, 3), std::u16string(u"a\0b", 3));
  EXPECT_EQ(s[3], u'\0');  // the terminator, not the source's 'c'
  SysFreeString(s);

  BSTR z = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(SysStringLen(z), 5u);
  for (std::uint32_t i = 0; i <= 5; ++i) EXPECT_EQ(z[i], u'\0');
  SysFreeString(z);

  BSTR none = SysAllocStringLen(nullptr, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(SysStringByteLen(none), 0u);
  SysFreeString(none);
}

TEST(Bstr, LengthBeyondThePrefixIsRefused) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  // Doubled to bytes this is 0x100000000, which a 32-bit count would wrap to 0 and pass off as an
  // empty string.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
}

TEST(WinTypes, HresultHelpers) {
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
  // Zero has to stay S_OK and not gain the failure bits that turn 5 into 0x80070005.
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(sizeof(DLLVERSIONINFO), 20u);
}

}  // namespace
