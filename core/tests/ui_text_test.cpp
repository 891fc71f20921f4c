#include "core/msg/ui_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "platform/files/paths.h"

namespace {

constexpr int NO_SUCH_ID = 1;

class UiTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  }

  // Copies into a buffer of its own, so the expected value comes from a source apart from the pair
  // under test.
  static std::string library_text(int id) {
    char buf[TXT_PAIR_BUFFER_SIZE];
    txt_lang_string(id, buf, sizeof buf);
    return buf;
  }
};

TEST_F(UiTextTest, LoadOrUnknownGivesTheTextOrTheStandIn) {
  ASSERT_FALSE(library_text(TXT_ID_MISSING).empty());
  ASSERT_TRUE(library_text(NO_SUCH_ID).empty());

  const TEXT_ID_PAIR* p = txt_load_or_unknown(6063);
  EXPECT_EQ(p->id, 6063);
  EXPECT_EQ(std::string(p->text), library_text(6063));
  EXPECT_FALSE(std::string(p->text).empty());

  p = txt_load_or_unknown(NO_SUCH_ID);
  EXPECT_EQ(p->id, TXT_ID_MISSING);
  EXPECT_EQ(std::string(p->text), library_text(TXT_ID_MISSING));

  // The bare text has no stand-in: it stays empty under its own id.
  p = txt_load_or_unknown(TXT_ID_BARE);
  EXPECT_EQ(p->id, TXT_ID_BARE);
  EXPECT_STREQ(p->text, "");
}

TEST_F(UiTextTest, LoadOrUnknownSharesOnePair) {
  const TEXT_ID_PAIR* first = txt_load_or_unknown(6049);
  const TEXT_ID_PAIR* second = txt_load_or_unknown(6063);
  // Both calls hand out the same address, so the second load replaces what the first pointer
  // shows: a caller must copy a text it wants to keep.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->id, 6063);
  EXPECT_EQ(std::string(first->text), library_text(6063));
}

TEST(ResStrList, SplitsAtTheSeparator) {
  struct Case {
    const char* text;
    char separator;
    std::vector<std::string> items;
  } cases[] = {
      {"", '~', {}},
      {"abc", '~', {"abc"}},
      {"a~bb~c", '~', {"a", "bb", "c"}},
      {"~a~b", '~', {"~a", "b"}},  // a leading separator starts no item
      {"~", '~', {"~"}},
      {"a~", '~', {"a", ""}},      // a trailing one starts an empty item
      {"a~b~", '~', {"a", "b", ""}},
      {"~a", '~', {"~a"}},
      {"a~~b", '~', {"a", "", "b"}},
      {"a;b~c", ';', {"a", "b~c"}},
  };
  for (const Case& c : cases) {
    ResStrList list;
    EXPECT_EQ(list.SetText(c.text, c.separator), static_cast<int>(c.items.size())) << c.text;
    EXPECT_EQ(list.Count(), static_cast<int>(c.items.size())) << c.text;
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItem(i), c.items[i]) << c.text << " item " << i;
    EXPECT_EQ(list.GetItem(-1), "") << c.text;
    EXPECT_EQ(list.GetItem(list.Count()), "") << c.text;
  }
}

TEST(ResStrList, ReadsItemsAsNumbers) {
  ResStrList list;
  // The number in " -7x" ends at the x, "abc" and the empty item read as 0, and the two 11-digit
  // items stop at the int limits instead of wrapping.
  list.SetText("12~ -7x~abc~~+3~99999999999~-99999999999");
  const int want[] = {12, -7, 0, 0, 3, INT_MAX, INT_MIN};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list.GetItemNumber(i), want[i]) << "item " << i;
  EXPECT_EQ(list.GetItemNumber(7), 0);  // missing
  EXPECT_EQ(list.GetItemNumber(-1), 0);
}

TEST_F(UiTextTest, ResStrListLoadsFromTheLanguageLibrary) {
  ResStrList list;
  EXPECT_EQ(list.Load(6063, '~'), 1);
  EXPECT_EQ(list.Id(), 6063);
  EXPECT_EQ(list.GetItem(0), library_text(6063));

  // A missing id leaves nothing from the previous load.
  EXPECT_EQ(list.Load(NO_SUCH_ID, '~'), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Id(), NO_SUCH_ID);
  EXPECT_EQ(list.GetItem(0), "");
}

}  // namespace
