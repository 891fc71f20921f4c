// The display texts of element values: numbered and plain, the names of 0 to
// 14, numbers above, and a keyed list's entries when the caller names one.
#include "input/elem_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "geom/tests/geo_test.h"

namespace {

class ElemValueTest : public geo_test::GeoMessagesTest {
 protected:
  // The list_text seam is global, so it returns to its default here and a stub cannot reach the
  // next test.
  void TearDown() override {
    elem_value_seams = ELEM_VALUE_SEAMS{};
    GeoMessagesTest::TearDown();
  }
  static std::string text(const ELEM_VALUE_DESC& d, int numbered, int zero_plain, int value) {
    char out[128];
    EXPECT_EQ(elem_value_text(&d, numbered, zero_plain, static_cast<std::uint8_t>(value), out, sizeof out), 1);
    return out;
  }
  static std::string name(int id) { return txt_load(id); }
};

TEST_F(ElemValueTest, NamesNumbersAndTheNumberedForm) {
  const ELEM_VALUE_DESC plain{0, 0};
  for (const int id : elem_value_text_ids) EXPECT_NE(name(id), "") << id;
  // With numbering, the value and a dot come before the name: 3 gives "3." and its name. From 15
  // on there is no name, so the plain form is the number, "15", and the numbered form ends at the
  // dot, "200.".
  const struct {
    int numbered, zero_plain, value;
    std::string expected;
  } cases[] = {
      {0, 0, 14, name(6315)}, {0, 0, 15, "15"},           {1, 0, 3, "3." + name(6264)},
      {1, 0, 200, "200."},    {0, 1, 0, name(6261)},      {1, 1, 0, "0." + name(6261)},
      {0, 0, 7, name(6290)},
  };
  for (const auto& k : cases) EXPECT_EQ(text(plain, k.numbered, k.zero_plain, k.value), k.expected) << k.value;
}

TEST_F(ElemValueTest, AKeyedListNamesTheValuesButNotAPlainZero) {
  // The stub appends at the end of what out already holds, because the number is written there
  // first: "20." becomes "20.L12#20". It answers 0 for value 99 to play a failing lookup.
  elem_value_seams.list_text = [](std::uint16_t list, int value, char* out, int cap) {
    const std::string add = "L" + std::to_string(list) + "#" + std::to_string(value);
    std::snprintf(out + std::strlen(out), static_cast<std::size_t>(cap) - std::strlen(out), "%s", add.c_str());
    return value == 99 ? 0 : 1;
  };
  const ELEM_VALUE_DESC keyed{ELEM_VALUE_KEYED_LIST, 12}, no_list{ELEM_VALUE_KEYED_LIST, 0};
  EXPECT_EQ(text(keyed, 1, 0, 20), "20.L12#20");
  // With zero_plain set, value 0 takes the built-in name and does not ask the list.
  EXPECT_EQ(text(keyed, 0, 1, 0), name(6261));
  // List number 0 means that no list is named, so the built-in names apply even with the keyed
  // flag.
  EXPECT_EQ(text(no_list, 0, 0, 5), name(6266));
  char out[32];
  // The failure of the list lookup is passed on to the caller as 0.
  EXPECT_EQ(elem_value_text(&keyed, 0, 0, 99, out, sizeof out), 0);
  // A buffer too small is cut, never overrun.
  char tiny[3];
  // "L12#15" is cut to two characters and the terminator, and the call still counts as a success.
  EXPECT_EQ(elem_value_text(&keyed, 0, 0, 15, tiny, sizeof tiny), 1);
  EXPECT_EQ(std::string(tiny), "L1");
}

}  // namespace
