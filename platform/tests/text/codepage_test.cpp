#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every byte, the unassigned 0x98 too (it travels as U+0098).
TEST(Codepage, Cp1251RoundTripsThroughUtf8AndUtf16) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(plat::utf8_to_cp1251(plat::cp1251_to_utf8(all)), all);
  EXPECT_EQ(plat::utf16_to_cp1251(plat::cp1251_to_utf16(all)), all);
  EXPECT_EQ(plat::cp1251_to_utf8("\x98"), "\xC2\x98");
}

// Texts mostly ASCII with other bytes between, and any bytes as UTF-8: each
// conversion agrees with the same text taken byte by byte or by another route.
TEST(Codepage, MixedAndMalformedTextsAgreeAcrossRoutes) {
  std::mt19937 random(11);
  for (int k = 0; k < 3000; ++k) {
    std::string cp1251, bytes;
    const int n = static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) {
      const unsigned r = random();
      cp1251 += static_cast<char>(r % 3 ? 1 + (r >> 8) % 127 : 128 + (r >> 8) % 128);
      bytes += static_cast<char>(r >> 16);
    }
    std::string by_byte;
    for (char c : cp1251) by_byte += plat::cp1251_to_utf8(std::string(1, c));
    const std::string utf8 = plat::cp1251_to_utf8(cp1251);
    ASSERT_EQ(utf8, by_byte);
    ASSERT_EQ(plat::utf8_to_cp1251(utf8), cp1251);
    ASSERT_EQ(plat::utf16_to_cp1251(plat::cp1251_to_utf16(cp1251)), cp1251);
    ASSERT_EQ(plat::utf16_to_utf8(plat::utf8_to_utf16(utf8)), utf8);
    ASSERT_EQ(plat::utf16_to_cp1251(plat::utf8_to_utf16(bytes)), plat::utf8_to_cp1251(bytes));
  }
}

TEST(Codepage, KnownLetters) {
  EXPECT_EQ(plat::utf8_to_cp1251("Ёж Яя"), "\xA8\xE6 \xDF\xFF");
  EXPECT_EQ(plat::cp866_to_utf8("\x80\xAF\xE0\xF1"), "Апрё");
  EXPECT_EQ(plat::utf8_to_cp866("Щука"), "\x99\xE3\xAA\xA0");
  EXPECT_EQ(plat::cp1251_code_point(0xB9), U'№');
  EXPECT_EQ(plat::cp1251_code_point(0x98), 0x98u);
}

TEST(Codepage, BetweenCyrillicCodePages) {
  char buf[16] = "\xC0\xFF\xA8\xB8z";  // А я Ё ё z
  plat::cp1251_to_866_buf(buf, buf, 0);
  EXPECT_STREQ(buf, "\x80\xEF\xF0\xF1z");
  plat::cp866_to_1251_buf(buf, buf, 0);
  EXPECT_STREQ(buf, "\xC0\xFF\xA8\xB8z");
  // A box-drawing character has no Windows-1251 counterpart; "…" none in 866.
  EXPECT_EQ(plat::cp866_to_1251(0xB3), '?');
  EXPECT_EQ(plat::cp1251_to_866(0x85), '?');
  // n bytes only, no terminator written.
  char part[4] = {'\xC0', '\xC1', 'x', 'y'};
  plat::cp1251_to_866_buf(part, part, 2);
  EXPECT_EQ(part[2], 'x');
  EXPECT_EQ(static_cast<unsigned char>(part[1]), 0x81);
}

TEST(Codepage, UnmappableAndMalformedInput) {
  EXPECT_EQ(plat::utf8_to_cp1251("a中b"), "a?b");
  EXPECT_EQ(plat::utf8_to_cp1251("a中b", '_'), "a_b");
  // One bad character per malformed sequence: a lead byte with the continuation
  // bytes it allows, up to the first it does not; a byte that leads nothing alone.
  const struct {
    const char* utf8;
    const char* cp1251;
  } malformed[] = {
      {"x\xD0", "x?"},                  // cut short by the end
      {"\xE2\x82", "?"},                 // two bytes of a three-byte sequence
      {"\xE2\x82z\xE2\x82\xAC", "?z\x88"},  // cut short by a letter; then a whole euro sign
      {"\xF0\x9F\x98", "?"},             // three of four
      {"\xF0\x9F\x98\xF0\x9F\x98", "??"},  // two such, side by side
      {"\xC0\x80", "??"},                // C0 leads nothing (overlong); a stray continuation
      {"\xE0\x80\x80", "???"},           // overlong: E0 needs A0..BF next
      {"\xED\xA0\x80", "???"},           // a surrogate: ED needs 80..9F next
      {"\xF4\x90\x80\x80", "????"},      // past U+10FFFF
      {"\xF5\x80\xFF" "a", "???a"},          // bytes that lead nothing
  };
  for (const auto& m : malformed) {
    SCOPED_TRACE(m.utf8);
    EXPECT_EQ(plat::utf8_to_cp1251(m.utf8), m.cp1251);
  }
  EXPECT_EQ(plat::utf8_to_utf16("\xF0\x9F\x98!"), u"\xFFFD!");
  EXPECT_EQ(plat::utf8_to_cp866("\xD0\xB0\xD0"), "\xA0?");
  EXPECT_EQ(plat::utf8_to_utf16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
  EXPECT_EQ(plat::utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(plat::utf16_to_utf8(u"\U0001F600ё"), "\xF0\x9F\x98\x80ё");
}

TEST(Codepage, LetterCaseOfBytesAndCodePoints) {
  EXPECT_EQ(plat::cp1251_to_upper(0xB8), 0xA8);  // ё -> Ё
  EXPECT_EQ(plat::cp1251_to_upper(0xFF), 0xDF);  // я -> Я
  EXPECT_EQ(plat::cp1251_to_upper('q'), 'Q');
  EXPECT_EQ(plat::cp1251_to_upper(0xB9), 0xB9);  // № has no case
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(plat::cp1251_to_lower(plat::cp1251_to_upper(plat::cp1251_to_lower(b))), plat::cp1251_to_lower(b));
  }
  EXPECT_EQ(plat::cp1251_lower_code_point(U'Ё'), U'ё');
  EXPECT_EQ(plat::cp1251_upper_code_point(U'ґ'), U'Ґ');
  EXPECT_EQ(plat::cp1251_lower_code_point(U'Z'), U'z');
  EXPECT_EQ(plat::cp1251_lower_code_point(U'Ä'), U'Ä');  // not in the code page
  EXPECT_EQ(plat::cp1251_upper_code_point(U'ӑ'), U'ӑ');  // Cyrillic block, not in the code page

  std::string s = "\xD0\xAF\xFF\xE2\x82";  // Я, a stray byte, a sequence cut short
  std::size_t i = 0;
  EXPECT_EQ(plat::utf8_next(s, i), U'Я');
  EXPECT_EQ(plat::utf8_next(s, i), 0xFFFDu);
  EXPECT_EQ(i, 3u);
  EXPECT_EQ(plat::utf8_next(s, i), 0xFFFDu);  // one for the whole malformed sequence
  EXPECT_EQ(i, 5u);
  std::string out;
  plat::utf8_append(out, U'ё');
  EXPECT_EQ(out, "ё");
}

}  // namespace
