// The standard mark and the opening side of parametric objects, on plain
// scene objects carrying descriptions and attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"

namespace {

// Checks what TObjMarkNewObject writes to an object's "Stand" and "Article" attributes, and how
// TObjObjectIsStandard compares described values with their standard ones. SetUp creates the
// attribute definitions first, because the helpers find them by name. Objects for the standard
// mark carry a full description, while those for the opening side are bare lines with two
// attributes. The global tobj_params_changed steers the marking, so TearDown clears it.
class TObjMarkTest : public furn_test::TObjComputeTest {
 protected:
  void SetUp() override {
    TObjComputeTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // set-up would go on with an unprepared fixture.
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create("Article", "Article", ATTR_TEXT, 25, 255, 2, nullptr), 0);
    ASSERT_GT(blk_create("Stand", "Stand", ATTR_TEXT, 10, 20, 2, nullptr), 0);
    ASSERT_GT(blk_create("Otkr", "Otkr", ATTR_TEXT, 10, 20, 2, nullptr), 0);
  }
  void TearDown() override {
    tobj_params_changed = 0;
    TObjComputeTest::TearDown();
  }
  static std::string attr(const char* name, ENT_HEADER* e) {
    std::vector<char> value(ATTR_VALUE_MAX + 1);
    return obj_get_attr(blk_find_by_name(name), e, value.data()) ? value.data() : "<none>";
  }
  static void set(const char* name, ENT_HEADER* e, const char* value) {
    ASSERT_TRUE(obj_set_attr(blk_find_by_name(name), e, value));
  }
  // A described object whose W was entered as the value, its standard value 600.
  static ENT_HEADER* described(const char* value) {
    ENT_HEADER* e = macro_test::scene_line(0);
    furn_test::Rows rows;
    rows.add("W", 1, value, TOBJ_FLAG_LOCAL);
    rows.add("Decor", 5, "Дуб", TOBJ_FLAG_LOCAL);
    furn_test::Rows standard;
    standard.add("W", 1, "600");
    standard.add("Decor", 5, "Дуб");
    // Same order as the rows: W of type 1, Decor of type 5. Decor equals its standard value, so W
    // alone decides the outcome.
    const std::int32_t std_types[] = {1, 5}, std_flags[] = {0, 0};
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(TObjWriteDescription(e, 100, "ШК600", rows.count(), rows.names.data(), rows.values.data(),
                                   rows.types.data(), rows.flags.data(), nullptr, nullptr, 0, nullptr, std_types,
                                   standard.values.data(), std_flags),
              1);
    return e;
  }
};

TEST_F(TObjMarkTest, TheStandardMarkAndTheArticleOfX) {
  ENT_HEADER* near = described("600.0000001");
  EXPECT_EQ(TObjObjectIsStandard(near), 1);  // within the length tolerance
  ENT_HEADER* off = described("601");
  EXPECT_EQ(TObjObjectIsStandard(off), 0);

  tobj_params_changed = 1;
  TObjMarkNewObject("ШК600", off);
  EXPECT_EQ(attr("Stand", off), "0");
  tobj_params_changed = 0;
  // The same object with W 601 against 600 is now marked standard: with the flag at 0 the
  // difference does not count.
  TObjMarkNewObject("ШК600", off);
  EXPECT_EQ(attr("Stand", off), "1");  // nothing changed by the user
  // An article of x never touches the mark.
  set("Stand", off, "5");
  // With the flag at 1 this object would get "0", as above, so a surviving "5" shows the mark was
  // left alone.
  tobj_params_changed = 1;
  for (const char* x : {"x100", "X100"}) {
    TObjMarkNewObject(x, off);
    EXPECT_EQ(attr("Stand", off), "5") << x;
  }
  // No article name: standard only with an "Article" attribute.
  TObjMarkNewObject("", near);
  EXPECT_EQ(attr("Stand", near), "0");
  set("Article", near, "ORD-600");
  TObjMarkNewObject("", near);
  EXPECT_EQ(attr("Stand", near), "1");
}

TEST_F(TObjMarkTest, TheOpeningSideMarker) {
  struct Case {
    const char* article;
    const char* otkr;
    const char* after;
  };
  // Otkr "0" asks for (R) and "1" for (L). For "A(L)(R)" with "0" the (L) is found and turned,
  // giving "A(R)(R)".
  const std::vector<Case> cases = {
      {"ШК600(L)", "0", "ШК600(R)"}, {"ШК600(L)", "1", "ШК600(L)"}, {"ШК600(R)", "1", "ШК600(L)"},
      {"ШК600(R)", "0", "ШК600(R)"}, {"A(L)(R)", "1", "A(L)(R)"},    // "(L)" present: "(R)" not looked at
      {"A(L)(R)", "0", "A(R)(R)"},   {"ШК600", "0", "ШК600"},
  };
  for (const Case& c : cases) {
    ENT_HEADER* e = macro_test::scene_line(0);
    set("Article", e, c.article);
    set("Otkr", e, c.otkr);
    // The side marker is handled even for an article of x, whose standard mark stays untouched.
    TObjMarkNewObject("x", e);
    EXPECT_EQ(attr("Article", e), c.after) << c.article << " " << c.otkr;
  }
}

}  // namespace
