/*
 * Exercises the table of attribute definitions: creating, finding, deleting and retyping them, and
 * what each step does to the values chained to a definition. The fixture builds the text tables,
 * the stores and the attribute sets anew for each test, so counts in attr_table can be checked as
 * exact numbers. Values enter through attr_find_value, sets refer to them by number, and a change
 * of type has to carry both the chain and those references along. The death tests cover numbers
 * that name nothing.
 */
#include "scene/attr/attr_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_values.h"

namespace {

class AttrDefsTest : public ::testing::Test {
 protected:
  // The sets are set up after the stores and freed before them in TearDown.
  void SetUp() override {
    text_init_tables();
    blk_create_stores();
    attr_sets_init();
  }
  void TearDown() override {
    attr_sets_free();
    blk_free_stores();
  }

  static std::int32_t number_def(const char* name, int options = 0) {
    return blk_create(name, "", ATTR_NUMBER, 10, 3, options, nullptr);
  }
  // A refused value is reported by the EXPECT, but the test goes on with whatever number is in v,
  // which starts at 0.
  static std::int32_t add(std::int32_t definition, const void* data) {
    std::int32_t v = 0;
    EXPECT_TRUE(attr_find_value(definition, data, &v));
    return v;
  }
  static std::int32_t add_number(std::int32_t definition, double x) { return add(definition, &x); }
  // Value number 0 ends the chain, so it can never be the number of a stored value.
  static std::vector<std::int32_t> values_of(std::int32_t definition) {
    std::vector<std::int32_t> out;
    for (std::int32_t v = blk_at(definition)->values.first; v; v = attr_value_link(v)) out.push_back(v);
    return out;
  }
  // An attribute set holding one pair, as an object would refer to a value.
  static std::int32_t set_of(std::int32_t definition, std::int32_t value) {
    ATTR_SET_REC r{};
    r.count = 1;
    const ATTR_PAIR pair{definition, value};
    return attr_store_write_set(&r, &pair);
  }
  // Reads the first pair only, which is enough for the sets made by set_of. The loaded pairs are a
  // block of the caller's and must be given back with VFree.
  static std::int32_t value_in_set(std::int32_t set) {
    ATTR_SET_REC r{};
    ATTR_PAIR* p = attr_load_pairs(set, &r);
    const std::int32_t v = p->value;
    VFree(p);
    return v;
  }
};

TEST_F(AttrDefsTest, DefiningAnExistingNameGivesItsNumberOrItsNegativeForAnotherType) {
  const std::int32_t n = number_def("Width");
  ASSERT_GT(n, 0);
  EXPECT_EQ(number_def("Width"), n);
  // The negative number tells the caller two things at once: the name is taken by another type,
  // and by which definition.
  EXPECT_EQ(blk_create("Width", "", ATTR_TEXT, 15, 80, 0, nullptr), -n);
  ATTR_DEF r{};
  std::strcpy(r.name, "WIDTH");
  r.type = ATTR_YESNO;
  std::int32_t number = 0;
  // Preset to a value that is no expected type, so the check below proves that blk_define wrote
  // it.
  std::uint8_t existing = 0xFF;
  ASSERT_TRUE(blk_define(&r, &number, &existing));
  EXPECT_EQ(number, -n);
  EXPECT_EQ(existing, ATTR_NUMBER);
  EXPECT_EQ(attr_table.used.count, 1);
}

TEST_F(AttrDefsTest, NamesDifferingOnlyInCaseAreOneDefinition) {
  const std::int32_t latin = number_def("$Density");
  const std::int32_t cyrillic = number_def("$Плотность");
  EXPECT_EQ(blk_find_by_name("$DENSITY"), latin);
  EXPECT_EQ(blk_find_by_name("$пЛОТНОСТЬ"), cyrillic);
  EXPECT_EQ(blk_find_by_name("$Dens"), 0);
}

// Longer names and prompts are cut before they are copied into the record.
TEST_F(AttrDefsTest, NamesAndPromptsAreCutTo12And30Characters) {
  const std::string prompt(40, 'p');
  const std::int32_t n = blk_create("ABCDEFGHIJKLMNOPQRST", prompt.c_str(), ATTR_TEXT, 15, 80, 0, "x");
  ASSERT_GT(n, 0);
  EXPECT_STREQ(blk_at(n)->name, "ABCDEFGHIJKL");
  EXPECT_EQ(std::string(blk_at(n)->prompt), prompt.substr(0, 30));
  EXPECT_EQ(blk_find_by_name("abcdefghijkl"), n);
  // The longest lengths are taken after the cut: 12 and 30, not the 20 and 40 characters passed
  // in.
  EXPECT_EQ(attr_table.longest_name, 12);
  EXPECT_EQ(attr_table.longest_prompt, 30);
}

TEST_F(AttrDefsTest, FlagsAndDefaultsByType) {
  const double thousand = 1000, one = 1;
  // 0x2E includes both bits of the 0x0C given to the text at the end of this test. There they
  // leave the text option; here the number drops that option and keeps its colour flag.
  const std::int32_t density = blk_create("D", "", ATTR_NUMBER, 10, 3, 0x2E, &thousand);
  const ATTR_DEF* d = blk_at(density);
  EXPECT_EQ(d->flags, ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT | ATTR_FLAG_COLOUR | ATTR_FLAG_SYSTEM);
  double x = 0;
  ASSERT_TRUE(attr_def_default_value(d, &x, sizeof x));
  EXPECT_EQ(x, 1000);

  // Yes/no always keeps a list, with its two values; the default picks one.
  const std::int32_t smooth = blk_create("S", "", ATTR_YESNO, 4, 3, 0, &one);
  const ATTR_DEF* s = blk_at(smooth);
  EXPECT_EQ(s->flags, ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT);
  EXPECT_EQ(s->width, 4);
  // The 3 decimals asked for are dropped, as a yes/no has none, while the width of 4 is kept.
  EXPECT_EQ(s->precision, 0);
  ASSERT_EQ(values_of(smooth).size(), 2u);
  EXPECT_EQ(s->default_value, values_of(smooth)[1]);

  // Long texts take no default; a text option goes to texts only.
  const std::int32_t notes = blk_create("N", "", ATTR_LINES, 30, 255, 0x2A, "ignored");
  EXPECT_EQ(blk_at(notes)->flags, ATTR_FLAG_SYSTEM);
  EXPECT_TRUE(values_of(notes).empty());
  EXPECT_EQ(blk_at(blk_create("T", "", ATTR_TEXT, 15, 80, 0x0C, nullptr))->flags, ATTR_FLAG_TEXT_OPTION);
}

// A default that cannot be stored takes the new definition away again.
TEST_F(AttrDefsTest, ADefaultThatCannotBeStoredLeavesNoDefinition) {
  // With its NUL this text is one byte longer than ATTR_TEXT_MAX, so the value store refuses it
  // after the definition already has a slot.
  const std::string too_long(ATTR_TEXT_MAX, 'x');
  EXPECT_EQ(blk_create("Name", "", ATTR_TEXT, 15, 80, 0, too_long.c_str()), 0);
  EXPECT_EQ(blk_find_by_name("Name"), 0);
  EXPECT_EQ(attr_table.used.count, 0);
  // One free slot shows that the record was made and then released, rather than never taken.
  EXPECT_EQ(attr_table.free.count, 1);
}

TEST_F(AttrDefsTest, ADeletedSlotAndItsValuesAreReusedByTheNext) {
  const std::int32_t a = number_def("A");
  const std::int32_t b = blk_create("B", "", ATTR_TEXT, 15, 80, 0, nullptr);
  const std::string long_text(40, 't');
  const std::int32_t v1 = add(b, long_text.c_str());
  const std::int32_t v2 = add(b, "short");
  ASSERT_TRUE(blk_delete(b));
  EXPECT_EQ(blk_lookup(b), nullptr);
  // Only the long text lay in the heap: 40 characters and the NUL make 41 bytes of garbage.
  // "short" sat inside its record and leaves none, yet both records go to the free chain.
  EXPECT_EQ(attr_table.garbage, 41);
  EXPECT_EQ(attr_table.values_free.count, 2);
  EXPECT_EQ(blk_next(a), 0);

  const std::int32_t c = number_def("C");
  EXPECT_EQ(c, b);
  EXPECT_EQ(blk_next(a), c);
  const std::int32_t w1 = add_number(c, 1), w2 = add_number(c, 2);
  // Freed records come back in the order they had in the deleted definition, v1 first, and the
  // value table stays at two entries.
  EXPECT_EQ(std::vector<std::int32_t>({w1, w2}), std::vector<std::int32_t>({v1, v2}));
  EXPECT_EQ(attr_table.values.count, 2);
}

TEST_F(AttrDefsTest, NumbersToYesNoMapZeroToNoAndTheRestToYes) {
  const double seven = 7;
  const std::int32_t n = blk_create("N", "", ATTR_NUMBER, 10, 3, ATTR_FLAG_LIST, &seven);
  const std::int32_t zero = add_number(n, 0), half = add_number(n, 2.5), v7 = blk_at(n)->default_value;
  // The sets are made before the change of type, so they hold the old value numbers and show
  // whether references are rewritten: 0 must lead to no, 2.5 and the default 7 to yes.
  const std::int32_t sets[] = {set_of(n, zero), set_of(n, half), set_of(n, v7)};
  ASSERT_TRUE(blk_change_type(n, ATTR_YESNO));

  const ATTR_DEF* d = blk_at(n);
  EXPECT_EQ(d->type, ATTR_YESNO);
  EXPECT_EQ(d->width, 0);
  EXPECT_EQ(d->flags & (ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT), ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT);
  const std::vector<std::int32_t> left = values_of(n);
  ASSERT_EQ(left.size(), 2u);
  const std::int32_t no = left[0], yes = left[1];
  std::uint8_t truth[ATTR_YESNO_SIZE];
  ASSERT_TRUE(attr_value_get(no, truth, sizeof truth));
  EXPECT_EQ(truth[0], 0);
  EXPECT_EQ(value_in_set(sets[0]), no);
  EXPECT_EQ(value_in_set(sets[1]), yes);
  EXPECT_EQ(value_in_set(sets[2]), yes);
  EXPECT_EQ(d->default_value, yes);
  // All three number records are free and neither new value took one of them: the yes and the no
  // were stored while the old values still held their places.
  EXPECT_EQ(attr_table.values_free.count, 3);
}

TEST_F(AttrDefsTest, TextsToNumbersDropWhatIsNotANumber) {
  // The leading space does not stop the text from being read as 12.5.
  const std::int32_t t = blk_create("T", "", ATTR_TEXT, 15, 80, 0, " 12.5");
  const std::int32_t word = add(t, "twelve");
  const std::int32_t set = set_of(t, word);
  ASSERT_TRUE(blk_change_type(t, ATTR_NUMBER));
  const std::vector<std::int32_t> left = values_of(t);
  ASSERT_EQ(left.size(), 1u);
  double x = 0;
  ASSERT_TRUE(attr_value_get(left[0], &x, sizeof x));
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(blk_at(t)->default_value, left[0]);
  // The set still has its pair, but the value dropped from the list is replaced by 0, so no
  // reference is left to a freed record.
  EXPECT_EQ(value_in_set(set), 0);
  EXPECT_EQ(blk_at(t)->width, 10);
  EXPECT_EQ(blk_at(t)->precision, 3);

  // Back to a long text: the display text, no list and no default.
  ASSERT_TRUE(blk_change_type(t, ATTR_LINES));
  char text[ATTR_TEXT_MAX + 1];
  // The number left[0] from before this second change is still good: the value was converted in
  // place of its old content and kept its number.
  EXPECT_STREQ(attr_value_to_text(t, left[0], 0, text, sizeof text), "12.5");
  EXPECT_EQ(blk_at(t)->flags & (ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT), 0);
  EXPECT_EQ(blk_at(t)->width, 30);
}

TEST_F(AttrDefsTest, AnObjectHoldsTheItemsOfItsSet) {
  const std::int32_t a = number_def("A"), b = number_def("B");
  ENT_HEADER object{};
  obj_attr_assign(&object, set_of(a, add_number(a, 1)));
  EXPECT_TRUE(obj_has_subobject(&object, a));
  EXPECT_FALSE(obj_has_subobject(&object, b));
  obj_attr_assign(&object, 0);
}

// The fatal path runs in a child; its box echoes to stderr.
class AttrDefsDeathTest : public AttrDefsTest {
 protected:
  void arm() {
    // Called inside the EXPECT_EXIT statement, so the box is armed in the child and the parent
    // process stays as it was.
    test_env::arm_fatal_box(dir_);
  }
  test_env::TempFolder dir_{"attr_defs_fatal"};
};

TEST_F(AttrDefsDeathTest, ANumberOfNoDefinitionIsFatal302) {
  const std::int32_t a = number_def("A");
  blk_delete(a);
  // Where blk_lookup answers null for a deleted number, blk_at ends the program, so callers of
  // blk_at need no null check but must hold a live number.
  EXPECT_EXIT((arm(), blk_at(a)), ::testing::ExitedWithCode(1), "Fatal internal error 302");
  EXPECT_EXIT((arm(), attr_value_record(5)), ::testing::ExitedWithCode(1), "Fatal internal error 302");
}

}  // namespace
