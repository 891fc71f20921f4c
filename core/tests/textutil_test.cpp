// Narrow literals here are Windows-1251 bytes, as in the library.
#include "core/text/textutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class TextUtil : public testing::Test {
 protected:
  // The tests index txt_char_classes directly, so the tables must be filled before the first of
  // them runs.
  static void SetUpTestSuite() { text_init_tables(); }
};

// Reduces a comparison to -1, 0 or 1, as only the sign of the result is tested: 7 gives 1 - 0, -3
// gives 0 - 1.
int sign(int v) { return (v > 0) - (v < 0); }
// Where char is signed, a Cyrillic byte is negative: 'А' is C0, or -64. As a table index or an
// expected result it has to be 192.
int ub(char c) { return static_cast<unsigned char>(c); }

TEST_F(TextUtil, CyrillicCaseAndClasses) {
  const char upper[] = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  const char lower[] = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
  // The two strings pair up by index. There are 32 letters because Ё and ё lie outside the
  // alphabet's run in this code page.
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text_to_lower(upper[i]), ub(lower[i]));
    EXPECT_EQ(text_to_upper(lower[i]), ub(upper[i]));
    EXPECT_TRUE(text_is_upper(upper[i]) && !text_is_lower(upper[i]));
    EXPECT_TRUE(text_is_lower(lower[i]) && !text_is_upper(lower[i]));
    EXPECT_EQ(txt_char_classes[ub(lower[i])], 1);
  }
  EXPECT_EQ(text_to_upper('q'), 'Q');
  EXPECT_EQ(text_to_lower('Q'), 'q');
  // Ё and ё are no letters and keep their case.
  for (char c : {'Ё', 'ё'}) {
    EXPECT_EQ(text_to_lower(c), ub(c));
    EXPECT_EQ(text_to_upper(c), ub(c));
    EXPECT_FALSE(text_is_letter(c));
    EXPECT_EQ(txt_char_classes[ub(c)], 0);
  }

  for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(txt_char_classes[c], 2);
  // Class 1 is wider than text_is_letter: '_' and '$' belong to it, yet '_' is no letter below.
  // Class 2 is digits, 0 the rest.
  EXPECT_EQ(txt_char_classes[ub('_')], 1);
  EXPECT_EQ(txt_char_classes[ub('$')], 1);
  EXPECT_EQ(txt_char_classes[ub('-')], 0);
  EXPECT_EQ(txt_char_classes[ub('№')], 0);
  EXPECT_FALSE(text_is_letter('_'));
  EXPECT_FALSE(text_is_letter('5'));
  EXPECT_FALSE(text_is_upper('5'));

  EXPECT_TRUE(text_is_letter_or('-', "-."));
  EXPECT_FALSE(text_is_letter_or('-', nullptr));
  // The terminator never counts as part of the extra set, although a plain strchr would find it
  // there.
  EXPECT_FALSE(text_is_letter_or('\0', "-"));
  EXPECT_TRUE(text_is_word_char('7', nullptr));
  EXPECT_TRUE(text_is_word_char('ж', nullptr));
  // Digits and letters are word characters by themselves; '_' becomes one only through the extra
  // set.
  EXPECT_FALSE(text_is_word_char('_', nullptr));
  EXPECT_TRUE(text_is_word_char('_', "_"));
}

TEST_F(TextUtil, CompareIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Letters are folded first, then bytes compare as signed values. Ё and ё are not folded, so they
  // differ: A8 is -88 and B8 is -72, which puts Ё first. A null text sorts before any other.
  const Case cases[] = {
      {"МЕБЕЛЬ", "мебель", 0},
      {"A", "a", 0},
      {"Б", "B", -1},  // Cyrillic sorts before ASCII
      {"abc", "ABD", -1},
      {"abc", "ab", 1},
      {"ab", "abя", 1},  // the terminator is above a signed Cyrillic byte
      {"Ё", "ё", -1},
      {"", "", 0},
      {nullptr, "a", -1},
      {"a", nullptr, 1},
  };
  for (const Case& c : cases) {
    // A std::string cannot be built from a null pointer, so the trace names it instead.
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(sign(text_cmp_nocase(c.a, c.b)), c.sign);
  }
}

TEST_F(TextUtil, CopyAndTrim) {
  char out[16] = "untouched";
  // The size counts the terminator, and so does the result: size 3 leaves room for "he", and "hi"
  // returns 3. Size 0 writes nothing at all, not even a terminator.
  EXPECT_EQ(text_copy_term(out, "hello", 0), 0);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(text_copy_term(out, "hello", 3), 3);
  EXPECT_STREQ(out, "he");
  EXPECT_EQ(text_copy_term(out, "hi", 10), 3);
  EXPECT_STREQ(out, "hi");

  char text[] = "\t a b \t";
  text_trim(text);
  EXPECT_STREQ(text, "a b");
  char blank[] = " \t ";
  text_trim(blank);
  EXPECT_STREQ(blank, "");
}

TEST_F(TextUtil, TrimCopyAppendsEndCharacter) {
  struct Case {
    const char* text;
    int n;
    const char* ends;
    const char* want;
  };
  // The first of the end characters is added unless the text already ends in one of them, so
  // "Имя?" stays as it is with ":?". The limit n covers the added character too. The cut comes
  // before the trimming: "ab  cd" at 3 is cut to "ab ", trimmed to "ab", and then has room for the
  // colon.
  const Case cases[] = {
      {"  Имя\t ", 10, ":", "Имя:"},
      {"Имя:", 10, ":", "Имя:"},
      {"Имя?", 10, ":?", "Имя?"},
      {"   ", 10, ":", ":"},
      {"abc", 3, ":", "abc"},  // no room left
      {"abcdef", 3, ":", "abc"},
      {"ab  cd", 3, ":", "ab:"},
      {"abc", 10, nullptr, "abc"},
      {"abc", 10, "", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[32];
    std::strcpy(text, c.text);
    char out[32];
    EXPECT_STREQ(text_trim_copy(text, out, c.n, c.ends), c.want);
    EXPECT_STREQ(text_trim_copy(text, nullptr, c.n, c.ends), c.want);
  }
}

TEST_F(TextUtil, QuoteRoundTrip) {
  const char text[] = "say \"hi\" c:\\x";
  char quoted[TEXT_QUOTE_SIZE];
  text_quote(text, quoted);
  EXPECT_STREQ(quoted, "\"say \\\"hi\\\" c:\\\\x\"");
  char back[TEXT_QUOTE_SIZE];
  text_unquote_buf(quoted, back);
  EXPECT_STREQ(back, text);
  // Unquoting in place works because the result is never longer than the source, so writing cannot
  // overtake reading.
  text_unquote_buf(quoted, quoted);
  EXPECT_STREQ(quoted, text);

  struct Case {
    const char* in;
    const char* want;
  };
  // The outer quotes are optional when reading back, and a bare quote inside the text is kept.
  const Case cases[] = {
      {"abc", "abc"},
      {"\"\"", ""},
      {"\"a\\\"\"", "a\""},
      {"a\\b", "a\\b"},  // a backslash before anything else stays
      {"a\"b", "a\"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    text_unquote_buf(c.in, back);
    EXPECT_STREQ(back, c.want);
  }
}

TEST_F(TextUtil, QuoteStopsAtBudget) {
  const std::string plain(300, 'x');
  char quoted[TEXT_QUOTE_SIZE + 8];
  // The filler shows how far the function wrote: the closing quote is at TEXT_QUOTE_SIZE - 2, the
  // terminator right after it, and the next byte must still be '#'.
  std::memset(quoted, '#', sizeof quoted);
  text_quote(plain.c_str(), quoted);
  EXPECT_EQ(std::strlen(quoted), static_cast<std::size_t>(TEXT_QUOTE_SIZE - 1));
  EXPECT_EQ(quoted[0], '"');
  EXPECT_EQ(quoted[TEXT_QUOTE_SIZE - 2], '"');
  EXPECT_EQ(quoted[TEXT_QUOTE_SIZE], '#');

  // Escapes are never split, so the cut text still reads back as a prefix.
  const std::string slashes(300, '\\');
  text_quote(slashes.c_str(), quoted);
  // Less than, not equal: when a pair no longer fits, one place may stay unused. The 126
  // backslashes take 252 characters, 254 with the outer quotes.
  EXPECT_LT(std::strlen(quoted), static_cast<std::size_t>(TEXT_QUOTE_SIZE));
  char back[TEXT_QUOTE_SIZE];
  text_unquote_buf(quoted, back);
  EXPECT_EQ(std::string(back), std::string(126, '\\'));
}

TEST_F(TextUtil, CodePage866) {
  char buf[16] = "Мебель 5";
  // Count 0 converts up to the terminator, and source and target may be the same buffer. The shift
  // differs by letter: М goes from CC to 8C, but ь from FC to EC, so one fixed offset would not
  // do.
  text_1251_to_866(buf, buf, 0);
  EXPECT_STREQ(buf, "\x8C\xA5\xA1\xA5\xAB\xEC 5");
  text_866_to_1251(buf, buf, 0);
  EXPECT_STREQ(buf, "Мебель 5");

  // This array has no terminator, so only the count limits the work: 2 leaves 'x' and 'y' alone,
  // and a negative count changes nothing.
  char part[4] = {'\x80', '\x81', 'x', 'y'};
  text_866_to_1251(part, part, 2);
  EXPECT_EQ(std::string(part, 4), "АБxy");
  text_866_to_1251(part, part, -1);
  EXPECT_EQ(std::string(part, 4), "АБxy");
}

TEST_F(TextUtil, Justify) {
  struct Case {
    const char* text;
    int width;
    int drop_indent;
    const char* want;
  };
  // Spare blanks are shared among the gaps between words. "a b c" in 9 has 6 blanks for two gaps,
  // 3 each; in 10 it has 7, so 3 and 4. Indentation is no gap: "  a b" in 9 keeps its 2 blanks and
  // puts 5 in the gap, or 7 when the indentation is dropped. A single word has no gap and is
  // padded on the right.
  const Case cases[] = {
      {"a b c", 9, 0, "a   b   c"},
      {"a b c", 10, 0, "a   b    c"},  // the last gap takes the remainder
      {"a  b", 6, 0, "a    b"},
      {"  a b", 9, 0, "  a     b"},
      {"  a b", 9, 1, "a       b"},
      {"ab  ", 5, 0, "ab   "},
      {"abcdef", 4, 0, "abcd"},
      {"a b c", 3, 0, "a b"},
      {"   ", 4, 0, "    "},
      {"      ab", 4, 0, "    "},  // indentation wider than the field
      {"x", 0, 0, ""},
      {"x", -5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
    char out[32];
    std::memset(out, '#', sizeof out);
    text_justify(c.text, out, c.width, c.drop_indent);
    EXPECT_STREQ(out, c.want);
    // The byte after the terminator still holds the filler, so nothing was written beyond the
    // result.
    EXPECT_EQ(out[std::strlen(c.want) + 1], '#');
  }
}

TEST_F(TextUtil, ParseNumber) {
  struct Case {
    const char* text;
    int allow_d;
    bool ok;
    double value;
    int used;
  };
  // The used count is the distance to the returned end. Reading stops at the first character that
  // cannot belong to the number, so "0x1A" gives 0 and stops at the x, unlike strtod. A second
  // point or an unfinished exponent fails as a whole instead of yielding the part before it.
  // "0e-400" is a true zero, not an underflow.
  const Case cases[] = {
      {"12.5", 0, true, 12.5, 4},
      {"-.5x", 0, true, -0.5, 3},
      {"+5.", 0, true, 5, 3},
      {"2.5E-3,", 0, true, 0.0025, 6},
      {"1d5", 1, true, 100000, 3},
      {"1D+5", 1, true, 100000, 4},
      {"1d5", 0, true, 1, 1},
      {"0x1A", 0, true, 0, 1},
      {"0e-400", 0, true, 0, 6},
      {"1.2.3", 0, false, 0, 0},
      {".", 0, false, 0, 0},
      {"-", 0, false, 0, 0},
      {"", 0, false, 0, 0},
      {" 1", 0, false, 0, 0},
      {"inf", 0, false, 0, 0},
      {"1e", 0, false, 0, 0},
      {"1e+x", 0, false, 0, 0},
      {"1e-400", 0, false, 0, 0},  // underflow
      {"1e400", 0, false, 0, 0},   // overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A failure must leave the caller's value alone, which the -7 shows.
    double value = -7;
    const char* end = text_parse_number(c.text, &value, c.allow_d);
    if (!c.ok) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(value, -7);
      continue;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end - c.text, c.used);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST_F(TextUtil, ParseNumberOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    int error;
  };
  // Blanks may surround the number but not split it, and "1d5" fails because the d exponent is not
  // allowed here. Error 1 means malformed; 0 means there was nothing to read.
  const Case cases[] = {
      {"  12.5 \t", true, 12.5, 0},
      {"1e5", true, 100000, 0},
      {"12a", false, 0, 1},
      {"1d5", false, 0, 1},
      {"1 2", false, 0, 1},
      {"- 1", false, 0, 1},
      {" \t ", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -7;
    std::int16_t error = -1;
    EXPECT_EQ(text_parse_number_only(c.text, &value, &error), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value);
      // Success does not write the error, so callers must look at the return value first.
      EXPECT_EQ(error, -1);
    } else {
      EXPECT_EQ(value, -7);
      EXPECT_EQ(error, c.error);
    }
  }
  // Null is accepted for each of the three arguments and counts as no number.
  EXPECT_EQ(text_parse_number_only(nullptr, nullptr, nullptr), 0);
}

TEST_F(TextUtil, ParseWholeNumbers) {
  struct Case {
    const char* text;
    bool is_short;
    bool ok;
    int value;
    int error;
  };
  // The text is read as a number first, so "1e3" is a valid whole number. Error 2 is a fraction, 3
  // is out of range. The range is symmetric: -32768 fails like 32768.
  const Case cases[] = {
      {" -2147483647 ", false, true, -2147483647, 0},
      {"1e3", false, true, 1000, 0},
      {"3.5", false, false, 0, 2},
      {"3000000000", false, false, 0, 3},
      {"2147483648", false, false, 0, 3},
      {"-2147483648", false, false, 0, 3},  // the magnitude counts
      {"x", false, false, 0, 1},
      {"", false, false, 0, 0},
      {"32767", true, true, 32767, 0},
      {"-32767", true, true, -32767, 0},
      {"32768", true, false, 0, 3},
      {"-32768", true, false, 0, 3},
      {"2.5", true, false, 0, 2},
      {"7 7", true, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int16_t error = -1;
    int ok;
    int value;
    if (c.is_short) {
      // The starting 99 turns into 0 on failure, so these two parsers do write their target then.
      std::int16_t v = 99;
      ok = text_parse_short(c.text, &v, &error);
      value = v;
    } else {
      std::int32_t v = 99;
      ok = text_parse_int(c.text, &v, &error);
      value = v;
      // text_parse_int_to differs from text_parse_int only here: on failure the old value is kept.
      std::int32_t kept = 99;
      EXPECT_EQ(text_parse_int_to(c.text, &kept, nullptr), ok);
      EXPECT_EQ(kept, c.ok ? c.value : 99);
    }
    EXPECT_EQ(ok, c.ok ? 1 : 0);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(error, c.ok ? -1 : c.error);
  }
}

TEST_F(TextUtil, RgbFromAndToText) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t colour;
    int error;
  };
  // Red is the lowest byte: 255 0 128 gives 80 for blue, 00 for green and FF for red. Missing
  // parts are 0, so "12 34" is 0C plus 22 in the second byte. A part outside 0 to 255 is error 3,
  // and a fourth part is error 1.
  const Case cases[] = {
      {"255 0 128", true, 0x8000FF, 0},
      {" 12\t34 ", true, 0x220C, 0},
      {"7", true, 7, 0},
      {"256 0 0", false, 0, 3},
      {"0 -1", false, 0, 3},
      {"1.5 0 0", false, 0, 2},
      {"1 2 3 4", false, 0, 1},
      {"1,2,3", false, 0, 1},
      {"1 x", false, 0, 1},
      {"  ", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t colour = -1;
    std::int16_t error = -1;
    EXPECT_EQ(rgb_from_text(c.text, &colour, &error), c.ok ? 1 : 0);
    EXPECT_EQ(colour, c.ok ? c.colour : -1);
    EXPECT_EQ(error, c.ok ? -1 : c.error);
  }

  // Twelve bytes just hold the longest result, "255 255 255" and its terminator.
  char out[12];
  EXPECT_STREQ(rgb_to_text(0x8000FF, out), "255 0 128");
  // The top byte is ignored.
  EXPECT_STREQ(rgb_to_text(0xFFFFFFFF, out), "255 255 255");
}

TEST_F(TextUtil, FormatNumber) {
  struct Case {
    double x;
    int width;
    int decimals;
    int no_pad;
    int trim;
    int upper_e;
    const char* want;
  };
  // Negative decimals ask for the exponent form, and a number too wide for the fixed form falls
  // back to it. Fixed numbers are padded on the left, exponent ones on the right. Trimming turns
  // trailing zeros into blanks, 12.500 into "12.5" and two blanks, so points stay aligned in a
  // column; with no_pad they disappear. A number that cannot fit, and infinity or NaN, fills the
  // width with stars, even with no_pad.
  const Case cases[] = {
      {12.5, 8, 3, 0, 0, 0, "  12.500"},
      {12.5, 8, 3, 0, 1, 0, "  12.5  "},
      {12.5, 8, 3, 1, 1, 0, "12.5"},
      {12.5, 0, 3, 0, 0, 0, "12.500"},  // width 0: widest, unpadded
      {-12.5, 8, 2, 0, 0, 0, "  -12.50"},
      {42, 5, 2, 0, 1, 0, "42   "},
      {12345, 5, 0, 0, 1, 0, "12345"},
      {12345, 5, 0, 0, 0, 0, "*****"},  // room for the point is kept unless trimming a whole number
      {-0.3, 4, 0, 0, 0, 0, "   0"},
      {-0.0001, 6, 3, 0, 1, 0, " 0    "},
      {-0.0001, 6, 3, 1, 1, 0, "0"},
      // A zero from below loses its sign with its decimals kept too.
      {-0.0001, 8, 3, 0, 0, 0, "   0.000"},
      {-0.0004, 0, 3, 1, 0, 0, "0.000"},
      {-0.0005, 0, 3, 1, 0, 0, "-0.001"},
      {-0.4, 0, 0, 1, 0, 0, "0"},
      {-100.0001, 0, 3, 1, 0, 0, "-100.000"},
      {99.96, 4, 1, 0, 0, 0, " 100"},  // the carry may not widen the field
      {0.1, 0, 20, 0, 0, 0, "0.1000000000000000"},
      {1.5e20, 8, 3, 0, 0, 0, "1.5e20  "},
      {1.5e20, 8, 3, 0, 0, 1, "1.5E20  "},
      {1.5e20, 3, 3, 0, 0, 0, "***"},
      {1.5e20, 6, 3, 0, 0, 0, "******"},  // room kept for a three-character exponent
      {1500, 8, -3, 0, 0, 1, "1.5E3   "},
      {1500, 8, -3, 1, 0, 0, "1.5e3"},
      {0, 6, -2, 1, 0, 0, "0"},
      {-0.0, 6, -2, 1, 0, 0, "0"},
      {1.5e-5, 9, -2, 0, 0, 0, "1.5e-5   "},
      {-1.234e-100, 9, -5, 0, 0, 0, "-1.2e-100"},  // one decimal fewer to fit
      {1.23456e-10, 6, -16, 0, 0, 0, "******"},
      {INFINITY, 4, 2, 0, 0, 0, "****"},
      {NAN, 4, 2, 1, 0, 0, "****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " @" << c.width << "." << c.decimals);
    char out[TEXT_NUMBER_SIZE + 8];
    std::memset(out, '#', sizeof out);
    EXPECT_STREQ(text_format_number(c.x, c.width, c.decimals, c.no_pad, c.trim, c.upper_e, out), c.want);
    // Holds for width 0 too, where no width limits the result.
    EXPECT_LE(std::strlen(out), static_cast<std::size_t>(TEXT_NUMBER_WIDTH));
  }
  char out[TEXT_NUMBER_SIZE];
  // The short form is the same call with trimming on; its result equals the second case above.
  EXPECT_STREQ(text_format_number_trim(12.5, 8, 3, 0, 0, out), "  12.5  ");
}

TEST_F(TextUtil, ExpandTabs) {
  struct Case {
    const char* src;
    int width;
    int size;
    std::string want;
  };
  // A tab runs to the next multiple of the width: after "abcd" at width 4 the column is already a
  // stop, so it takes 4 blanks more. Width 0 keeps tabs, a negative width acts as 1, and 100 is
  // held to 64. The size includes the terminator and may cut inside a tab, as "\t\tx" in 6 shows.
  const Case cases[] = {
      {"a\tb", 0, 16, "a\tb"},
      {"a\tb", 4, 16, "a   b"},
      {"abcd\tb", 4, 16, "abcd    b"},
      {"\t", 100, 100, std::string(64, ' ')},
      {"a\tb", -3, 16, "a b"},
      {"\t\tx", 8, 6, "     "},
      {"abc", 0, 3, "ab"},
      {"abc", 4, 1, ""},
      {"ab\n\tx\nabcde\ty", 4, 32, "ab\n    x\nabcde   y"},  // stops start again on each line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.src << " @" << c.width << " in " << c.size);
    char dst[128];
    std::memset(dst, '#', sizeof dst);
    EXPECT_EQ(txt_expand_tabs(dst, c.src, c.width, c.size), static_cast<int>(c.want.size()));
    EXPECT_EQ(std::string(dst), c.want);
    EXPECT_EQ(dst[c.size], '#');
  }
  char dst[4] = "abc";
  // With size 0 there is no room even for a terminator, so the target stays as it was.
  EXPECT_EQ(txt_expand_tabs(dst, "x", 8, 0), 0);
  EXPECT_STREQ(dst, "abc");
}

}  // namespace
