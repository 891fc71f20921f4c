// Panel records: numbering, packing and copies with counted uses, the
// assignment rules, removing operations with their assignments, side codes
// in lookups, and the object tags.
#include "scene/panel/pnl_work.h"

#include <map>
#include <vector>

#include "scene/panel/pnl_codes.h"
#include "scene/tests/panel/pnl_test_env.h"

namespace {

void put_le32(std::uint8_t* at, std::int32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

class PnlWorkTest : public pnl_test::PnlTest {
 protected:
  void SetUp() override {
    PnlTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_work_init(&w_);
  }
  void TearDown() override {
    // Whatever the test left in the record is given back.
    for (std::int32_t i = 0; i < w_.ops.count; ++i) pnl_ref_release(pnl_op_at(&w_, i)->reference);
    pnl_ref_release(w_.base_ref);
    for (std::int32_t i = 0; i < w_.assigns.count; ++i) pnl_treatment_drop(pnl_assign_at(&w_, i)->treatment);
    if (w_.body) obj_destroy(w_.body, nullptr);
    obj_destroy_list(&w_.attached);
    pnl_work_free(&w_);
    PnlTest::TearDown();
  }
  // Every use count of the tables and the live panel items.
  static std::vector<std::int32_t> counts() {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < named_tables.shapes.count; ++i)
      out.push_back(static_cast<NAMED_SHAPE*>(barr_at(&named_tables.shapes, i))->use_count);
    for (std::int32_t i = 0; i < named_tables.bodies.count; ++i)
      out.push_back(static_cast<NAMED_BODY*>(barr_at(&named_tables.bodies, i))->use_count);
    out.push_back(panel_values_live());
    return out;
  }
  static PNL_PLACE cut(std::int32_t mode, double a0, double a1, double depth = 0) {
    PNL_PLACE p{};
    p.mode = mode;
    p.a[0] = a0;
    p.a[1] = a1;
    p.a[3] = depth;
    p.normal = {0, 0, 1};
    p.direction = {1, 0, 0};
    p.flags = PNL_CUT;
    return p;
  }
  // A record with a base, two operations (one named) and assignments of a
  // named and an unnamed treatment.
  void fill() {
    const double base[2] = {600, 400}, hole[2] = {50, 20};
    ASSERT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof base, base), 1);
    const PNL_PLACE p = cut(9, 100, 100);
    ASSERT_EQ(pnl_op_add_from_params(&w_, 1000, sizeof hole, hole, &p), 2);
    const std::int32_t shape = rect("Slot", 30, 8);
    ASSERT_EQ(pnl_op_add(&w_, &p, PNL_FROM_SHAPE_ID, 0, 0, nullptr, shape, nullptr), 3);
    named_ = pnl_treatment_define_params("Edging", 2, 1000, sizeof hole, hole, 0, nullptr);
    ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, 1, named_), 0);
    ASSERT_GT(pnl_assign_add_new_params(&w_, 2, 2, 2, 1000, sizeof hole, hole, 0, nullptr), 0);
  }
  PNL_WORK w_{};
  std::int32_t named_ = 0;
};

TEST_F(PnlWorkTest, ANewRecordNumbersItsFirstItemAndAssignmentOne) {
  const double base[2] = {100, 50};
  EXPECT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof base, base), 1);
  const std::int32_t t = pnl_treatment_define_shape("", 2, 0, 0, nullptr);
  EXPECT_EQ(pnl_assign_add_by_treatment(&w_, 1, 1, t), 1);
  // A base set again takes a new item and drops the old item's assignments.
  EXPECT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof base, base), 2);
  EXPECT_EQ(w_.assigns.count, 0);
  EXPECT_EQ(pnl_treatment_find_by_id(t, nullptr), nullptr);  // unnamed, unused: gone
  const double bad[2] = {0, 0};
  EXPECT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof bad, bad), 0);
}

// An outline set again can take its old number back when no operation holds
// it: its new assignments go with it and the next item follows the largest.
TEST_F(PnlWorkTest, TheBaseTakesBackAnEarlierNumberOnlyWhenItIsFree) {
  const double base[2] = {100, 50};
  ASSERT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof base, base), 1);
  ASSERT_EQ(pnl_op_add_from_params(&w_, 1000, sizeof base, base, nullptr), 2);
  ASSERT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof base, base), 3);
  const std::int32_t t = pnl_treatment_define_shape("Kept", 2, 0, 0, nullptr);
  ASSERT_EQ(pnl_assign_add_by_treatment(&w_, 3, 1, t), 1);
  EXPECT_EQ(pnl_base_renumber(&w_, 2), 0);  // the operation's
  EXPECT_EQ(pnl_base_renumber(&w_, 0), 0);
  EXPECT_EQ(pnl_base_renumber(&w_, 1), 1);
  EXPECT_EQ(w_.base_item, 1);
  EXPECT_EQ(pnl_assign_at(&w_, 0)->item, 1);
  EXPECT_EQ(w_.next_item, 3);
}

TEST_F(PnlWorkTest, CopiesTakeAndReleasesGiveBackEveryUse) {
  fill();
  const std::vector<std::int32_t> before = counts();
  PNL_PACKED packed{};
  pnl_work_pack(&w_, &packed);
  pnl_work_free(&w_);
  pnl_work_init(&w_);
  EXPECT_EQ(counts(), before);  // packing moves, it takes nothing

  PNL_WORK copy{};
  ASSERT_TRUE(pnl_work_unpack(&copy, &packed, 1));
  EXPECT_EQ(copy.next_item, 4);
  EXPECT_EQ(copy.next_assign, 3);
  EXPECT_EQ(copy.view_only, 0);
  EXPECT_NE(counts(), before);
  PNL_PACKED copied{};
  pnl_work_pack(&copy, &copied);
  pnl_work_free(&copy);
  ASSERT_TRUE(pnl_packed_release(nullptr, &copied));
  EXPECT_EQ(counts(), before);

  PNL_PACKED deep{};
  ASSERT_TRUE(pnl_packed_copy(&packed, &deep));
  EXPECT_EQ(deep.face_count, 2);
  EXPECT_EQ(deep.edge_count, 2);
  ASSERT_TRUE(pnl_packed_release(nullptr, &deep));
  EXPECT_EQ(counts(), before);

  // A view takes nothing; the stored panel is released through its object.
  PNL_WORK view{};
  ASSERT_TRUE(pnl_work_unpack(&view, &packed, 0));
  EXPECT_EQ(view.view_only, 1);
  pnl_work_free(&view);
  ENT_HEADER* panel = pnl_object_create(&packed);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(pnl_packed_release(panel, nullptr));
  obj_destroy(panel, nullptr);  // gives nothing back twice
  EXPECT_EQ(pnl_treatment_find_by_id(named_, nullptr)->use_count, 0);
  EXPECT_EQ(named_tables.bodies.count, 1);  // the unnamed treatment went with its last use
  EXPECT_EQ(panel_values_live(), 0);
}

TEST_F(PnlWorkTest, AFailedUnpackGivesBackWhatItTook) {
  fill();
  PNL_PACKED packed{};
  pnl_work_pack(&w_, &packed);
  pnl_work_free(&w_);
  pnl_work_init(&w_);
  const std::vector<std::int32_t> before = counts();
  // The second assignment names a treatment that is gone.
  put_le32(packed.edges[1].bytes + 12, 77);
  PNL_WORK copy{};
  EXPECT_EQ(pnl_work_unpack(&copy, &packed, 1), 0);
  EXPECT_EQ(counts(), before);
  put_le32(packed.edges[1].bytes + 12, named_);
  pnl_treatment_addref(named_);  // the use the edited edge now stands for
  ASSERT_TRUE(pnl_packed_release(nullptr, &packed));
}

TEST_F(PnlWorkTest, AssignmentRulesByKind) {
  const double base[2] = {100, 50};
  pnl_base_set_from_params(&w_, 1000, sizeof base, base);
  const std::int32_t band = pnl_treatment_define_shape("Band", 2, 0, 0, nullptr);     // rule 2
  const std::int32_t allowance = pnl_treatment_define_shape("Cut", 3, 0, 0, nullptr);  // rule 1
  const std::int32_t plain = pnl_treatment_define_shape("Butt", 1, 0, 0, nullptr);     // rule 0
  struct Case {
    std::int32_t treatment, side;
    bool added;
  };
  const Case cases[] = {
      {band, 1, true},       {band, 1, false},  // rule 2: one per side
      {band, 2, true},       {band, -1, true},  // a whole item is another side under rule 2
      {allowance, -1, true}, {allowance, 3, false},  // rule 1: the whole item excludes the rest
      {plain, 1, true},      {plain, 1, true},       // rule 0: anything goes
      {band, 0, false},      {band, -2, false},      // sides are -1 or positive
  };
  for (const Case& c : cases)
    EXPECT_EQ(pnl_assign_add_by_treatment(&w_, 1, c.side, c.treatment) > 0, c.added)
        << c.treatment << " side " << c.side;
  EXPECT_EQ(pnl_assign_add_by_treatment(&w_, 9, 1, plain), 0);  // no such item
  // Side 2 of item 1 finds the whole-item allowance, and by its side code.
  EXPECT_EQ(pnl_assign_find(&w_, 1, 3, 2, 0, 0), allowance);
  EXPECT_EQ(pnl_assign_find(&w_, 1, 3, 2, 1, 0), 0);
  EXPECT_EQ(pnl_assign_find_by_code(&w_, pnl_code_make(1, 2), 3, 0), allowance);
  EXPECT_EQ(pnl_assign_find_by_code(&w_, pnl_code_make(1, 2), 2, 0), band);
  std::int32_t position = 0, item = 0, side = 0, number = 0;
  int bands = 0;
  while (pnl_assign_next_of_kind(&w_, 2, &position, &item, &side, &number)) ++bands;
  EXPECT_EQ(bands, 3);
  EXPECT_EQ(position, 0);
  // Moving a band onto a side another band holds is refused.
  EXPECT_EQ(pnl_assign_change(&w_, 1, band, 1, 2), 0);
  EXPECT_EQ(pnl_assign_change(&w_, 1, band, 1, 4), 1);
}

TEST_F(PnlWorkTest, RemovingAnOperationTakesItsAssignmentsAndUnusedUnnamedTreatments) {
  fill();
  const std::int32_t unnamed = pnl_assign_find(&w_, 2, 2, 2, 1, 0);
  ASSERT_GT(unnamed, 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 2, 3, named_), 0);
  ASSERT_TRUE(pnl_op_remove_item(&w_, 2));
  EXPECT_EQ(w_.ops.count, 1);
  EXPECT_EQ(w_.assigns.count, 1);
  EXPECT_EQ(pnl_treatment_find_by_id(unnamed, nullptr), nullptr);
  EXPECT_EQ(pnl_treatment_find_by_id(named_, nullptr)->use_count, 1);
  EXPECT_EQ(pnl_op_remove_item(&w_, 2), 0);
  // Replacing keeps the item and gives the old reference back.
  const std::int32_t live = panel_values_live();
  const double other[2] = {10, 10};
  const PNL_PLACE flat = cut(9, 1, 1);
  EXPECT_EQ(pnl_op_replace_from_params(&w_, 3, 1000, sizeof other, other, &flat), 3);
  EXPECT_EQ(uses(pnl_shape_id_by_name("Slot")), 0);
  EXPECT_EQ(panel_values_live(), live + 1);
  ASSERT_TRUE(pnl_ops_clear(&w_));
  EXPECT_EQ(w_.ops.count, 0);
  EXPECT_EQ(panel_values_live(), live);
}

TEST_F(PnlWorkTest, AssignmentsReadSortAndGoByTreatment) {
  fill();
  std::int32_t treatment = -1, kind = -1, item = -1, side = -1, reference = -1, length = -1;
  const std::uint8_t* extra = nullptr;
  char name[NAMED_NAME_SIZE];
  ASSERT_TRUE(pnl_assign_get(&w_, 1, &treatment, &kind, &item, &side, &length, &extra, name, &reference));
  EXPECT_EQ(treatment, named_);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(item, 1);
  EXPECT_EQ(side, 1);
  EXPECT_STREQ(name, "Edging");
  EXPECT_GT(reference, 0);
  EXPECT_EQ(pnl_assign_get(&w_, 9, &treatment, &kind, &item, &side, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(kind, 5);  // the default kind of none
  EXPECT_EQ(treatment, 0);
  // Sorted by kind, then (a kind with a rule) by item and by side descending.
  const std::int32_t cut = pnl_treatment_define_shape("Cut", 3, 0, 0, nullptr);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, 3, cut), 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, 4, named_), 0);
  barr_sort(&w_.assigns, &pnl_assign_order);
  std::vector<std::pair<std::int32_t, std::int32_t>> order;
  for (std::int32_t i = 0; i < w_.assigns.count; ++i)
    order.emplace_back(pnl_assign_at(&w_, i)->kind * 100 + pnl_assign_at(&w_, i)->item, pnl_assign_at(&w_, i)->side);
  EXPECT_EQ(order, (std::vector<std::pair<std::int32_t, std::int32_t>>{{201, 4}, {201, 1}, {202, 2}, {301, 3}}));
  EXPECT_TRUE(pnl_assign_remove_by_treatment(&w_, 1, -1, named_));
  EXPECT_EQ(w_.assigns.count, 2);
  EXPECT_TRUE(pnl_assign_remove_by_number(&w_, 99));  // none: nothing to do
  // The base item's outline with side numbers in place of codes.
  CONTOUR sides{};
  ASSERT_TRUE(pnl_op_outline_sides(&w_, &sides, 1));
  EXPECT_EQ(std::uint32_t{sides.points[0].tag}, 1u);
  EXPECT_EQ(std::uint32_t{sides.points[1].tag}, 2u);
  cnt_free_points(&sides);
  EXPECT_EQ(pnl_op_outline_sides(&w_, &sides, 42), 0);
}

TEST_F(PnlWorkTest, PlacementsGiveTheOperationClass) {
  struct Case {
    std::int32_t flags;
    double depth, normal_x;
    std::int32_t cls;
  };
  for (const Case c : {Case{PNL_CUT, 0, 0, PNL_OP_OUTLINE}, Case{PNL_ADD, 0, 0, PNL_OP_OUTLINE},
                       Case{PNL_CUT, 5, 0, PNL_OP_BODY}, Case{PNL_CUT, 0, 1, PNL_OP_BODY}, Case{0, 5, 0, PNL_OP_IDLE},
                       Case{PNL_MIRROR_X, 0, 0, PNL_OP_IDLE}}) {
    PNL_PLACE p = cut(9, 0, 0, c.depth);
    p.flags = c.flags;
    p.normal.x = c.normal_x;
    EXPECT_EQ(pnl_place_class(&p), c.cls) << c.flags << " " << c.depth << " " << c.normal_x;
  }
}

TEST_F(PnlWorkTest, TagsMarkObjectsAndSpreadOverAList) {
  ENT_LIST list{};
  lst_init(&list);
  for (int i = 0; i < 3; ++i) lst_append(&list, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* source = line({0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(pnl_tag_of(source), 0);
  const std::int32_t values[3] = {7, 8, 9};
  pnl_tag_values_set(source, values);
  EXPECT_EQ(pnl_tag_of(source), PNL_TAG_VALUES);
  // The length field counts the bytes behind it: a copy takes exactly these.
  EXPECT_EQ(source->blob[0] | source->blob[1] << 8, 2 + 12);
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(source, &copy, 0, nullptr));
  std::int32_t copied[3] = {};
  ASSERT_TRUE(pnl_tag_values_get(copy, copied));
  EXPECT_EQ(copied[2], 9);
  obj_destroy(copy, nullptr);
  pnl_tag_spread(source, &list);
  std::int32_t got[3] = {};
  ASSERT_TRUE(pnl_tag_values_get(list.first, got));
  EXPECT_EQ(std::vector<std::int32_t>(got, got + 3), (std::vector<std::int32_t>{7, 8, 9}));
  ASSERT_TRUE(pnl_tag_values_get(list.last, got));
  EXPECT_EQ(std::vector<std::int32_t>(got, got + 3), (std::vector<std::int32_t>{7, 0, 0}));
  pnl_tag_part(source);
  pnl_tag_spread(source, &list);
  EXPECT_EQ(pnl_tag_of(list.last), PNL_TAG_PART);
  EXPECT_EQ(list.last->blob[0] | list.last->blob[1] << 8, 2);
  EXPECT_EQ(pnl_tag_values_get(list.last, got), 0);
  obj_destroy(source, nullptr);
  obj_destroy_list(&list);
}

}  // namespace
