// The attribute definition editor's field and name rules over its working
// records, case by case.
#include "ui/dialogs/attrdef.h"

#include <gtest/gtest.h>

#include "core/text/textutil.h"
#include "scene/attr/attr_table.h"

namespace attrdef_test {

class AttrDefRules : public ::testing::Test {
 protected:
  void SetUp() override { text_init_tables(); }
  static ATTRDEF_FIELDS fields(std::uint8_t type, const char* first, const char* second, const char* def = "") {
    ATTRDEF_FIELDS f;
    f.type = type;
    f.name = "Width";
    f.first = first;
    f.second = second;
    f.default_text = def;
    return f;
  }
};

TEST_F(AttrDefRules, FieldsAreCheckedByType) {
  const struct {
    std::uint8_t type;
    const char *first, *second, *def;
    std::uint8_t flags;
    int control, message;
  } cases[] = {
      {ATTR_NUMBER, "5", "0", "", 0, 0, 0},           {ATTR_NUMBER, "5", "3", "", 0, 0, 0},
      {ATTR_NUMBER, "5", "4", "", 0, 1004, 13328},    {ATTR_NUMBER, "1", "0", "", 0, 0, 0},
      {ATTR_NUMBER, "1", "1", "", 0, 1004, 13328},    {ATTR_NUMBER, "5", "-1", "", 0, 1004, 13328},
      {ATTR_NUMBER, "17", "0", "", 0, 1003, 13327},   {ATTR_NUMBER, "x", "0", "", 0, 1003, 13324},
      {ATTR_NUMBER, "5", "y", "", 0, 1004, 13325},    {ATTR_TEXT, "15", "z", "", 0, 1004, 13326},
      {ATTR_TEXT, "41", "80", "", 0, 1003, 13327},    {ATTR_LINES, "30", "257", "", 0, 1004, 13329},
      {ATTR_NUMBER, "10", "3", "1.5", 0, 0, 0},       {ATTR_NUMBER, "10", "3", "abc", 0, 1005, 13330},
      {ATTR_NUMBER, "10", "0", "1.5", ATTR_FLAG_COLOUR, 1005, 13330},
      {ATTR_YESNO, "да", "нет", "1", 0, 0, 0},        {ATTR_YESNO, "да", "нет", "2", 0, 1005, 13331},
      {ATTR_TEXT, "15", "80", "anything", 0, 0, 0},
  };
  for (const auto& c : cases) {
    ATTR_DEF_EDIT r;
    r.flags = c.flags;
    int message = -1;
    EXPECT_EQ(attrdef_read_fields(fields(c.type, c.first, c.second, c.def), &r, &message), c.control)
        << int(c.type) << " " << c.first << " " << c.second << " " << c.def;
    EXPECT_EQ(message, c.message) << int(c.type) << " " << c.first << " " << c.second << " " << c.def;
  }
}

TEST_F(AttrDefRules, ReadingKeepsWhatTheRecordOwnsAndShapesItsType) {
  ATTR_DEF_EDIT r;
  r.number = 7;
  r.default_value = 42;
  r.flags = ATTR_FLAG_SYSTEM | ATTR_FLAG_DEFAULT | ATTR_FLAG_LIST;
  int message = 0;
  // A yes/no definition is as wide as its longer text (cut to six) and always a value list.
  ATTRDEF_FIELDS yes = fields(ATTR_YESNO, "включено", "нет", "0");
  ASSERT_EQ(attrdef_read_fields(yes, &r, &message), 0);
  EXPECT_EQ(r.number, 7);
  EXPECT_EQ(r.default_value, 42);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.length, 6);
  EXPECT_EQ(r.true_text, "включе");
  EXPECT_EQ(r.flags, ATTR_FLAG_SYSTEM | ATTR_FLAG_LIST);
  // A text list has neither a default nor a value list.
  ATTRDEF_FIELDS lines = fields(ATTR_LINES, "30", "80", "ignored");
  lines.value_list = true;
  ASSERT_EQ(attrdef_read_fields(lines, &r, &message), 0);
  EXPECT_EQ(r.flags & (ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT), 0);
  EXPECT_EQ(r.default_text, "");
  EXPECT_EQ(r.width, 30);
}

TEST_F(AttrDefRules, NamesAreIdentifiersOnceInAnyCase) {
  std::vector<ATTR_DEF_EDIT> list(3);
  list[0].name = "Height";
  list[1].name = "Colour";
  // list[2] is the unnamed entry that makes a new definition.
  const struct {
    std::size_t self;
    const char* name;
    int message;
  } cases[] = {
      {2, "", 0},          {1, "", 13333},       {2, "HEIGHT", 13236}, {0, "height", 0},
      {2, "2nd", 13332},   {2, "a b", 13332},    {2, "_x$1", 0},       {2, "Ширина", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(attrdef_name_message(list, c.self, c.name), c.message) << c.name;
  // A deleted entry's name is free again.
  list[0].deleted = true;
  EXPECT_EQ(attrdef_name_message(list, 2, "HEIGHT"), 0);
}

}  // namespace attrdef_test
