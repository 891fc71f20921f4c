/*
 * Checks how single values are written into and read from fixed-width dBASE record fields, and how
 * a table header is built and parsed. The value tests lay a field description over a raw byte
 * buffer and compare the stored bytes. The layout test builds a header block and reads it back
 * into a second layout.
 */
#include "core/records/dbf/dbf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Offset 1 is the default because byte 0 of a record holds the deletion flag.
DBF_FIELD field(char type, int width, int decimals, int offset = 1) {
  DBF_FIELD f{};
  std::strcpy(f.name, "F");
  f.type = type;
  f.width = static_cast<std::uint8_t>(width);
  f.decimals = static_cast<std::uint8_t>(decimals);
  f.offset = static_cast<std::uint16_t>(offset);
  return f;
}

std::string cell(const std::uint8_t* record, const DBF_FIELD& f) {
  return std::string(reinterpret_cast<const char*>(record + f.offset), f.width);
}

TEST(DbaseValues, StrictWritesRefuseWhatDoesNotFit) {
  std::uint8_t record[32];
  std::memset(record, '#', sizeof record);
  const DBF_FIELD n = field('N', 6, 2);
  // With width 6 and two decimals 999.99 fills the field, while 1000.00 and -100.50 need seven
  // characters. A refused write must leave the '#' fill untouched.
  const struct {
    double value;
    bool fits;
    const char* stored;
  } cases[] = {{12.5, true, " 12.50"}, {-1.25, true, " -1.25"}, {999.99, true, "999.99"},
               {1000.0, false, nullptr}, {-100.5, false, nullptr}};
  for (const auto& c : cases) {
    std::memset(record, '#', sizeof record);
    EXPECT_EQ(dbf_put_number(&n, record, c.value, true), c.fits ? 1 : 0) << c.value;
    EXPECT_EQ(cell(record, n), c.fits ? std::string(c.stored) : std::string(6, '#')) << c.value;
  }
  const DBF_FIELD c = field('C', 3, 0);
  EXPECT_EQ(dbf_put_text(&c, record, "abcd", false, true), 0);
  // Without the strict flag the same text is cut to the three characters that fit.
  EXPECT_EQ(dbf_put_text(&c, record, "abcd", false, false), 1);
  EXPECT_EQ(cell(record, c), "abc");
  EXPECT_EQ(dbf_put_text(&c, record, "Да", true, true), 1);
  EXPECT_EQ(cell(record, c), "Да ");
  EXPECT_EQ(dbf_put_text(&c, record, "", false, true), 1);  // no terminator written into the field
  EXPECT_EQ(cell(record, c), "   ");
}

TEST(DbaseValues, DatesFloatsAndBlanks) {
  std::uint8_t record[32];
  std::memset(record, ' ', sizeof record);
  const DBF_FIELD d = field('D', 8, 0);
  int y = 0, m = 0, day = 0;
  EXPECT_EQ(dbf_get_date(&d, record, &y, &m, &day), DBF_BLANK);
  ASSERT_EQ(dbf_put_date(&d, record, 2024, 2, 29), 1);
  EXPECT_EQ(cell(record, d), "20240229");
  EXPECT_EQ(dbf_get_date(&d, record, &y, &m, &day), DBF_VALUE);
  EXPECT_EQ(y * 10000 + m * 100 + day, 20240229);
  std::memcpy(record + 1, "2024AB01", 8);
  EXPECT_EQ(dbf_get_date(&d, record, &y, &m, &day), DBF_NOT_A_NUMBER);
  // A day the month does not have is no date, nor the first of the next month.
  for (const char* text : {"20240230", "20230229", "19000229", "20240431", "20241131", "20241301", "20240100"}) {
    std::memcpy(record + 1, text, 8);
    EXPECT_EQ(dbf_get_date(&d, record, &y, &m, &day), DBF_NOT_A_NUMBER) << text;
  }
  // 2000 is a leap year because 400 divides it; 1900 above is not.
  for (const char* text : {"20000229", "20241231", "20240430"}) {
    std::memcpy(record + 1, text, 8);
    EXPECT_EQ(dbf_get_date(&d, record, &y, &m, &day), DBF_VALUE) << text;
  }

  const DBF_FIELD f = field('F', 10, 3);
  // Spaces on both sides are skipped, and -12.125 is exact in binary, so the value can be compared
  // for equality.
  std::memcpy(record + 1, "  -12.125 ", 10);
  double v = 0;
  EXPECT_EQ(dbf_get_number(&f, record, &v), DBF_VALUE);
  EXPECT_EQ(v, -12.125);
  dbf_put_blank(&f, record);
  EXPECT_TRUE(dbf_field_blank(&f, record));
  EXPECT_EQ(dbf_get_number(&f, record, &v), DBF_BLANK);
}

TEST(DbaseLayout, BuildThenReadIsTheSame) {
  // The build corrects the lower-case type to 'C' and counts the logical field as one byte,
  // whatever width is given.
  DBF_FIELD given[3] = {field('c', 20, 0), field('N', 11, 0), field('L', 9, 0)};
  std::strcpy(given[0].name, "NAME");
  std::strcpy(given[1].name, "QTY");
  std::strcpy(given[2].name, "OK");
  const std::uint8_t date[3] = {124, 6, 1};
  static DBF_LAYOUT built, read;
  std::uint8_t block[32 * 3 + 33];
  ASSERT_EQ(dbf_layout_build(given, 3, DBF_LANG_1251, date, &built, block), DBF_OK);
  EXPECT_EQ(built.record_length, 1 + 20 + 11 + 1);
  ASSERT_EQ(dbf_layout_read(block, sizeof block, sizeof block, &read), DBF_OK);
  EXPECT_TRUE(dbf_is_1251(&read));
  // 1 + 20 + 11: the flag and the two fields before this one.
  EXPECT_EQ(read.fields[2].offset, 32);
  EXPECT_EQ(read.fields[0].type, 'C');
  EXPECT_EQ(std::memcmp(read.date, date, 3), 0);
}

}  // namespace
