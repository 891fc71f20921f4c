// Names of the objects macro variables refer to: variables and array elements,
// the filters by object and by flags, the byte order of the sort and the
// failure on an array whose elements are missing.
#include "macro/objnames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/txtlist.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"

namespace {

class ObjNamesTest : public macro_test::MacroSceneTest {
 protected:
  void TearDown() override {
    barr_free(&items_);
    txtlist_free(&list_);
    MacroSceneTest::TearDown();
  }
  static void refer(MAC_REF slot, ENT_HEADER* object) {
    const std::int32_t reference = mac_ref_number(object);
    ASSERT_TRUE(mac_store_value(slot, MAC_OBJECT, &reference));
  }
  static void variable(const char* name, ENT_HEADER* object) { refer(mac_lookup_var(name, 0, 1), object); }
  std::vector<std::string> collected() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < items_.count; ++i) {
      const auto* item = static_cast<const OBJNAME_ITEM*>(barr_at(&items_, i));
      out.push_back(item->name);
      EXPECT_EQ(item->selected, 0);
    }
    // The next collect starts the array afresh.
    barr_free(&items_);
    return out;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    char line[TXTLIST_LINE_MAX + 1];
    for (std::int32_t n = 1; n <= txtlist_count(&list_); ++n) {
      txtlist_get(&list_, n, line);
      out.push_back(line);
    }
    return out;
  }
  BARR items_{};
  TXT_LIST list_{};
};

TEST_F(ObjNamesTest, ArrayElementsAreNamedByTheirPlace) {
  ENT_HEADER* a = macro_test::scene_line(0);
  ENT_HEADER* b = macro_test::scene_line(5);
  // Two rows of three: elements 0 and 4 are [1,1] and [2,2].
  const MAC_REF p = mac_define_array("p", 2, 3);
  ASSERT_TRUE(p);
  MAC_ARRAY pa{};
  ASSERT_TRUE(mac_get_array_arg(p, &pa));
  refer(mac_array_elem_ptr(pa, 1, 0), a);
  refer(mac_array_elem_ptr(pa, 5, 0), b);
  // One dimension: elements 0 and 4 are [1] and [5]; a number between is skipped.
  const MAC_REF q = mac_define_array("q", 6, 0);
  MAC_ARRAY qa{};
  ASSERT_TRUE(mac_get_array_arg(q, &qa));
  refer(mac_array_elem_ptr(qa, 1, 0), a);
  refer(mac_array_elem_ptr(qa, 5, 0), b);
  variable("zed", a);  // a second name of the same object

  ASSERT_EQ(objnames_collect(&items_, nullptr, 0, 0), 1);
  EXPECT_EQ(collected(), (std::vector<std::string>{"p[1,1]", "p[2,2]", "q[1]", "q[5]", "zed"}));
  // A given object: only its names.
  ASSERT_EQ(objnames_collect(&items_, a, 0, 0), 1);
  EXPECT_EQ(collected(), (std::vector<std::string>{"p[1,1]", "q[1]", "zed"}));
  ASSERT_EQ(objnames_to_list(&list_, b, 0), 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"p[2,2]", "q[5]"}));
}

TEST_F(ObjNamesTest, FlagsAndSenseChooseTheObjects) {
  ENT_HEADER* hidden = macro_test::scene_line(0);
  ENT_HEADER* shown = macro_test::scene_line(5);
  hidden->flags |= 0x40;
  variable("h", hidden);
  variable("s", shown);
  const struct {
    std::uint32_t mask;
    int sense;
    std::vector<std::string> names;
  } cases[] = {
      {0, 0, {"h", "s"}}, {0x40, 1, {"h"}}, {0x40, 0, {"s"}}, {0x80, 1, {}}, {0x80, 0, {"h", "s"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(objnames_collect(&items_, nullptr, c.mask, c.sense), 1);
    EXPECT_EQ(collected(), c.names) << c.mask << " " << c.sense;
  }
  // The list takes the objects that share a bit with the mask.
  ASSERT_EQ(objnames_to_list(&list_, nullptr, 0x40), 1);
  EXPECT_EQ(listed(), std::vector<std::string>{"h"});
  ASSERT_EQ(objnames_to_list(&list_, nullptr, 0), 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"h", "s"}));
}

TEST_F(ObjNamesTest, NamesCompareByByteValue) {
  EXPECT_EQ(objname_compare("B", "a"), -1);
  EXPECT_EQ(objname_compare("a", "B"), 1);
  EXPECT_EQ(objname_compare("ab", "ab"), 0);
  EXPECT_EQ(objname_compare("ab", "abc"), -1);
  EXPECT_EQ(objname_compare("\xC0", "z"), 1);  // a Cyrillic letter is above every Latin one
}

TEST_F(ObjNamesTest, AnArrayPastTheElementStoreFailsWithError11) {
  variable("a", macro_test::scene_line(0));
  const MAC_REF p = mac_define_array("p", 3, 0);
  ASSERT_TRUE(p);
  // The store loses the array's last element behind its back.
  barr_truncate(&mac_state->block_a, mac_state->block_a.count - 1);
  // The error hook reports error 11 (and clears it).
  const std::vector<std::string> reported{macro_test::said(mac_error_text_id(11))};
  shown();
  EXPECT_EQ(objnames_collect(&items_, nullptr, 0, 0), 0);
  EXPECT_EQ(shown(), reported);
  EXPECT_EQ(items_.count, 0);
  ASSERT_TRUE(txtlist_init(&list_, 0));
  ASSERT_TRUE(txtlist_add(&list_, "old"));
  EXPECT_EQ(objnames_to_list(&list_, nullptr, 0), 0);
  EXPECT_EQ(shown(), reported);
  EXPECT_EQ(txtlist_count(&list_), 0);
}

}  // namespace
