// The panel registries: lookups by prefix and id, redefinition, ids after a
// reset, treatments and their uses, stored contours, the kinds' rules.
#include "scene/panel/pnl_registry.h"

#include <cstring>
#include <string>

#include "scene/panel/pnl_codes.h"
#include "scene/tests/panel/pnl_test_env.h"

namespace {

// Each test begins with freshly set-up registries, which is why the expected ids can be written as
// plain numbers counting from 1.
class PnlRegistryTest : public pnl_test::PnlTest {};

TEST_F(PnlRegistryTest, NamesAreFoundByTheirBeginning) {
  ASSERT_EQ(rect("Panel", 100, 50), 1);
  ASSERT_EQ(rect("Pantry", 10, 5), 2);
  std::int32_t index = -1;
  // Both names begin with "Pan"; the first in table order wins. "Pant" below no longer fits
  // "Panel" and so reaches the second.
  const NAMED_SHAPE* s = pnl_shape_find_by_name("Pan", &index);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "Panel");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pnl_shape_id_by_name("Pant"), 2);
  // An empty string begins every name, but the lookup treats it as no name and finds nothing.
  EXPECT_EQ(pnl_shape_id_by_name(""), -1);
  EXPECT_EQ(pnl_shape_id_by_name("Door"), -1);
  EXPECT_EQ(pnl_shape_find_by_id(7, nullptr), nullptr);
  std::int32_t cursor = 0;
  int walked = 0;
  while (pnl_shape_next(&cursor)) ++walked;
  EXPECT_EQ(walked, 2);
}

TEST_F(PnlRegistryTest, RedefiningKeepsTheIdAndReplacesOnlyWhenAsked) {
  const std::int32_t id = rect("Side", 100, 50);
  const double other[2] = {300, 20};
  struct Case {
    int replace;
    double width;
  };
  // The order matters: the case without replacement must run first, while the stored width is
  // still 100. The second case overwrites it with 300. Both return the same id.
  for (const Case c : {Case{0, 100}, Case{1, 300}}) {
    pnl_replace_definitions = c.replace;
    EXPECT_EQ(pnl_shape_define("Side", 1000, sizeof other, other), id);
    CONTOUR outline{};
    ASSERT_TRUE(pnl_shape_build_outline(id, &outline));
    const pnl_test::Box b = pnl_test::box_of(outline);
    EXPECT_DOUBLE_EQ(b.x1 - b.x0, c.width) << c.replace;
    cnt_free_points(&outline);
  }
  EXPECT_EQ(named_tables.shapes.count, 1);
  // Parameters the generator refuses define nothing.
  const double flat[2] = {100, 0};
  // A height of 0 is refused by the generator. The two calls after it have good parameters and
  // fail for other reasons: an empty name, and a kind that has no registered generator.
  EXPECT_EQ(pnl_shape_define("Flat", 1000, sizeof flat, flat), 0);
  EXPECT_EQ(pnl_shape_define("", 1000, sizeof other, other), 0);
  EXPECT_EQ(pnl_shape_define("Odd", 77, sizeof other, other), 0);
}

TEST_F(PnlRegistryTest, IdsStartAtOneAfterAResetAndKeepGrowing) {
  rect("A", 1, 1);
  rect("B", 1, 1);
  // The reset also restarts the numbering: without it "C" would get 3.
  pnl_registry_reset();
  EXPECT_EQ(rect("C", 1, 1), 1);
  EXPECT_EQ(pnl_treatment_define_shape("T", 2, 1, 0, nullptr), 1);
  std::int32_t index = -1;
  NAMED_BODY* t = pnl_treatment_find_by_id(1, &index);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(pnl_treatment_delete(t, index));
  // 0 and not -1: the shape itself is still in the table, only the treatment's use of it is gone.
  EXPECT_EQ(uses(1), 0);  // its use of the shape went with it
  // Deleting is not a reset. The table is empty again, but id 1 is not handed out a second time,
  // so an old id cannot come to mean a new treatment.
  EXPECT_EQ(pnl_treatment_define_shape("U", 2, 1, 0, nullptr), 2);
}

TEST_F(PnlRegistryTest, TreatmentsCountTheirUsesAndTheirShapes) {
  const std::int32_t shape = rect("Edge", 20, 2);
  const char extra[] = "abc";
  const std::int32_t named = pnl_treatment_define_shape("Band", 2, shape, sizeof extra, extra);
  ASSERT_GT(named, 0);
  // Defining the treatment takes one use of its shape; uses of the treatment itself are counted
  // separately.
  EXPECT_EQ(uses(shape), 1);
  EXPECT_EQ(pnl_treatment_addref(named), named);
  std::int32_t index = -1;
  NAMED_BODY* t = pnl_treatment_find_by_id(named, &index);
  EXPECT_EQ(pnl_treatment_delete(t, index), 0);  // in use
  // Set by hand instead of dropping the use. A named treatment stays in the table with no uses, as
  // the reads below show.
  t->use_count = 0;

  CONTOUR outline{};
  std::int32_t length = 0, reference = 0;
  const std::uint8_t* bytes = nullptr;
  char name[NAMED_NAME_SIZE];
  ASSERT_TRUE(pnl_treatment_get(named, &outline, &length, &bytes, name, &reference));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)),
            std::string(extra, sizeof extra));
  EXPECT_STREQ(name, "Band");
  EXPECT_EQ(reference, PNL_NAMED_REF | shape);
  EXPECT_GT(outline.point_count, 0);
  cnt_free_points(&outline);
  double height = 0, top = 0, depth = 0;
  // The 20 x 2 rectangle stands on y = 0, so it reaches 2 above that line and 0 below it, 2 in
  // all.
  pnl_treatment_extents(named, &height, &top, &depth);
  EXPECT_DOUBLE_EQ(height, 2);
  EXPECT_DOUBLE_EQ(top, 2);
  EXPECT_DOUBLE_EQ(depth, 0);

  // From shape id 0: no shape, no outline; from a missing shape: nothing.
  const std::int32_t bare = pnl_treatment_define_shape("", 3, 0, 0, nullptr);
  ASSERT_GT(bare, 0);
  CONTOUR none{};
  ASSERT_TRUE(pnl_treatment_get(bare, &none, nullptr, nullptr, nullptr, &reference));
  EXPECT_EQ(reference, 0);
  EXPECT_EQ(none.points, nullptr);
  pnl_treatment_extents(bare, &height, &top, &depth);
  EXPECT_EQ(height, 0);
  // Id 99 is a missing shape and fails, while id 0 above means no shape and is accepted. Unlike
  // shapes, treatments may have an empty name.
  EXPECT_EQ(pnl_treatment_define_shape("", 3, 99, 0, nullptr), 0);
  EXPECT_EQ(pnl_treatment_define("", nullptr, 3, PNL_FROM_SHAPE_NAME, 0, 0, 0, "Nothing", 0, nullptr), 0);
  // Shapes named here are also found by prefix: "Ed" fits "Edge".
  EXPECT_GT(pnl_treatment_define("", nullptr, 3, PNL_FROM_SHAPE_NAME, 0, 0, 0, "Ed", 0, nullptr), 0);
  // One use from "Band" and one from the treatment made through "Ed"; the refused definitions took
  // none.
  EXPECT_EQ(uses(shape), 2);
}

// A reference is either a shape id with the PNL_NAMED_REF flag, where taking a use raises the
// shape's count, or a stored item, where taking a use makes a separate copy. Either way each use
// taken needs its own release.
TEST_F(PnlRegistryTest, ReferencesTakeAndGiveBackUses) {
  const std::int32_t shape = rect("Back", 40, 30);
  const std::int32_t named = PNL_NAMED_REF | shape;
  EXPECT_EQ(pnl_ref_addref(named), named);
  EXPECT_EQ(uses(shape), 1);
  EXPECT_TRUE(pnl_ref_release(named));
  EXPECT_EQ(uses(shape), 0);
  // A named reference to a missing shape gives 0, while a negative reference comes back unchanged.
  EXPECT_EQ(pnl_ref_addref(PNL_NAMED_REF | 42), 0);
  EXPECT_EQ(pnl_ref_addref(-3), -3);

  const double wh[2] = {40, 30};
  std::int32_t item = 0;
  ASSERT_TRUE(pnl_shape_params_store(&item, wh, 1000, sizeof wh));
  // Counted with the first item already stored, so releasing both it and its copy ends one below
  // this number.
  const std::int32_t before = live_items();
  const std::int32_t copy = pnl_ref_addref(item);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, item);
  EXPECT_EQ(live_items(), before + 1);
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  ASSERT_TRUE(pnl_ref_load_params(copy, &kind, &length, &params));
  EXPECT_EQ(kind, 1000);
  EXPECT_EQ(length, 16);
  EXPECT_TRUE(pnl_ref_release(copy));
  EXPECT_TRUE(pnl_ref_release(item));
  EXPECT_EQ(live_items(), before - 1);
  EXPECT_FALSE(pnl_ref_release(item));  // already gone
  EXPECT_TRUE(pnl_ref_release(0));
}

TEST_F(PnlRegistryTest, StoredContoursComeBackWithTheirSidesNumbered) {
  const double wh[2] = {100, 50};
  CONTOUR source{};
  ASSERT_NE(shape_rectangle(sizeof wh, wh, &source, nullptr), nullptr);
  // Kind 1 takes a finished contour instead of generator parameters: the pointer is to the CONTOUR
  // and the length is 0.
  const std::int32_t id = pnl_shape_define("Stored", 1, 0, &source);
  ASSERT_GT(id, 0);
  CONTOUR back{};
  // Filled with ones so that the zeros checked below must have been written by the call.
  double corners[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const PNL_PAIR pair{12, PNL_NAMED_REF | id};
  ASSERT_TRUE(pnl_ref_build_outline(&pair, &back, corners));
  ASSERT_EQ(back.point_count, source.point_count);
  EXPECT_EQ(back.flags, source.flags);
  for (std::int32_t i = 0; i < back.point_count; ++i) {
    EXPECT_DOUBLE_EQ(double{back.points[i].x}, double{source.points[i].x});
    EXPECT_DOUBLE_EQ(double{back.points[i].y}, double{source.points[i].y});
  }
  // Sides 1..4 of item 12, in order; no corners without a corners routine.
  for (std::int32_t side = 1; side <= 4; ++side) {
    // The tag holds the side above the three low decimal digits of the item: side 3 of item 12 is
    // 3012.
    const std::uint32_t tag = back.points[side - 1].tag;
    EXPECT_EQ(code_low3(static_cast<std::int32_t>(tag)), 12);
    EXPECT_EQ(code_high(static_cast<std::int32_t>(tag)), side);
  }
  for (double c : corners) EXPECT_EQ(c, 0);
  // The built outline and the source each have their own points, and both are freed here.
  cnt_free_points(&back);
  cnt_free_points(&source);
  // Bytes that do not agree with their counts give nothing.
  const std::uint8_t short_bytes[10] = {};
  CONTOUR none{};
  EXPECT_EQ(pnl_contour_from_bytes(short_bytes, sizeof short_bytes, &none), 0);
}

TEST_F(PnlRegistryTest, TheStagingBufferAppendsLoadedItems) {
  pnl_stage_reset();
  ASSERT_TRUE(pnl_stage_append(3, "abc"));
  const std::int32_t item = pnl_stage_store();
  ASSERT_GT(item, 0);
  // Storing does not empty the buffer for the next use; the reset makes "x" the first byte staged.
  pnl_stage_reset();
  ASSERT_TRUE(pnl_stage_append(1, "x"));
  ASSERT_TRUE(pnl_stage_load(item));  // appended to what is staged
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(edbuf_bytes()), static_cast<std::size_t>(edbuf_length())),
            "xabc");
  EXPECT_EQ(pnl_stage_load(item + 5), 0);
}

TEST_F(PnlRegistryTest, SideCodesSplitIntoItemAndSide) {
  EXPECT_EQ(code_low3(3012), 12);
  EXPECT_EQ(code_high(3012), 3);
  // The item has three decimal digits, so it must stay below 1000 to be read back whole: 3 * 1000
  // + 12 = 3012.
  EXPECT_EQ(pnl_code_make(12, 3), 3012);
}

TEST_F(PnlRegistryTest, KindRulesAndRunTimeFlags) {
  struct Case {
    std::int32_t kind;
    int rule;
  };
  // Rule 0 allows any assignments, 1 lets a whole-item assignment exclude the rest, and 2 allows
  // one per side. Kind 9 is unknown and gives -1.
  for (const Case c : {Case{1, 0}, Case{2, 2}, Case{3, 1}, Case{9, -1}})
    EXPECT_EQ(pnl_kind_rule(c.kind), c.rule) << c.kind;
  // Joins the flags of all rows of a kind, so a bit left set in any one of them shows.
  const auto flags_of = [](std::int32_t kind) {
    std::int32_t all = 0;
    for (std::int32_t i = 0; i < named_tables.body_classes.count; ++i) {
      const auto* r = static_cast<const BODY_CLASS_ROW*>(barr_at(&named_tables.body_classes, i));
      if (r->kind == kind) all |= r->flags;
    }
    return all;
  };
  pnl_kind_flags_mark(2);
  // Of the two bits under the mask, marking sets 0x04 and leaves 0x08 clear.
  EXPECT_EQ(flags_of(2) & 0x0c, 0x04);
  pnl_kind_flags_clear(2);
  EXPECT_EQ(flags_of(2) & 0x0c, 0);
  // The bits outside the mask are the same after marking and clearing.
  EXPECT_EQ(flags_of(2), 0x21);
}

}  // namespace
