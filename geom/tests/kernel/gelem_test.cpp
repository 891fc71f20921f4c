// The element table: value sizes, values computed from other elements, and
// the kind, cycle and failure errors.
#include "geom/kernel/gelem.h"

#include <gtest/gtest.h>

#include "geom/kernel/vec.h"

namespace {

// Sizes exist for the single bits 1 to 16. Combined kinds such as 3 and 20 give 0, and so does 32,
// a single bit beyond the known ones.
TEST(GelemTest, KindSizesTakeOneBitOnly) {
  const struct {
    std::uint32_t kind;
    int size;
  } cases[] = {{1, 8}, {2, 24}, {4, 48}, {8, 32}, {16, 48}, {3, 0}, {20, 0}, {0, 0}, {32, 0}};
  for (const auto& c : cases) EXPECT_EQ(gelem_kind_size(c.kind), c.size) << c.kind;
}

class GelemTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gelem_table_init(&table_);
    // gelem_get_value takes no table argument, so the table under test must be made the current
    // one.
    gelem_current_table = &table_;
  }
  void TearDown() override { gelem_table_free(&table_); }
  GELEM_TABLE table_{};
};

// The middle of two point elements, whose handles are the parameters.
int middle_of(GELEM_TABLE*, const void* params, void* value) {
  const auto* handles = static_cast<const std::int32_t*>(params);
  D_POINT a, b;
  // Reading the inputs here computes them in turn if needed, so elements nest; a failed input
  // makes this element fail too.
  if (!gelem_get_value(handles[0], GELEM_POINT, &a) || !gelem_get_value(handles[1], GELEM_POINT, &b)) return 0;
  *static_cast<D_POINT*>(value) = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  return 1;
}

int count_calls = 0;
int counted_number(GELEM_TABLE*, const void*, void* value) {
  ++count_calls;
  *static_cast<double*>(value) = 7;
  return 1;
}

// Reports failure without setting an error, leaving it to the table to supply one.
int fails_quietly(GELEM_TABLE*, const void*, void*) { return 0; }

TEST_F(GelemTableTest, ValuesComeFromOtherElementsOnceAndByKind) {
  const GELEM_DESC point{GELEM_POINT, 0, nullptr, nullptr};
  const D_POINT a{0, 0, 0}, b{4, 2, 6};
  std::int32_t ends[2] = {gelem_add(&table_, &point, &a), gelem_add(&table_, &point, &b)};
  const GELEM_DESC mid{GELEM_POINT, 0, middle_of, ends};
  const std::int32_t m = gelem_add(&table_, &mid, nullptr);
  D_POINT out{};
  // The request may allow several kinds, and the answer names the one found. The middle of (0, 0,
  // 0) and (4, 2, 6) is (2, 1, 3).
  EXPECT_EQ(gelem_get_value(m, GELEM_POINT | GELEM_LINE, &out), GELEM_POINT);
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.z, 3);
  // With a null target the value is not delivered, but the kind is still answered.
  EXPECT_EQ(gelem_get_value(m, GELEM_POINT, nullptr), GELEM_POINT);

  EXPECT_EQ(gelem_get_value(m, GELEM_PLANE, &out), 0u);
  EXPECT_EQ(table_.error, GELEM_ERR_KIND);
  EXPECT_EQ(gelem_get_value(99, GELEM_POINT, &out), 0u);

  count_calls = 0;
  const GELEM_DESC number{GELEM_NUMBER, 0, counted_number, nullptr};
  const std::int32_t n = gelem_add(&table_, &number, nullptr);
  double v = 0;
  gelem_get_value(n, GELEM_NUMBER, &v);
  gelem_get_value(n, GELEM_NUMBER, &v);
  // The second read is served from the stored value; only gelem_invalidate makes the function run
  // again.
  EXPECT_EQ(count_calls, 1);
  gelem_invalidate(&table_);
  gelem_get_value(n, GELEM_NUMBER, &v);
  EXPECT_EQ(count_calls, 2);
  EXPECT_EQ(v, 7);
}

TEST_F(GelemTableTest, ACycleAndASilentFailureEachHaveTheirError) {
  // Handles start at 1 in a fresh table, so the first element names itself as its own input.
  std::int32_t self[2] = {1, 2};
  const GELEM_DESC mid{GELEM_POINT, 0, middle_of, self};
  ASSERT_EQ(gelem_add(&table_, &mid, nullptr), 1);
  const D_POINT p{1, 1, 1};
  const GELEM_DESC point{GELEM_POINT, 0, nullptr, nullptr};
  gelem_add(&table_, &point, &p);
  EXPECT_EQ(gelem_get_value(1, GELEM_POINT, nullptr), 0u);
  EXPECT_EQ(table_.error, GELEM_ERR_CYCLE);
  // The failed evaluation must clear the busy mark, or later reads would look like cycles, and
  // must not leave the value marked valid.
  EXPECT_EQ(gelem_find(&table_, 1)->state & (GELEM_BUSY | GELEM_VALID), 0u);

  const GELEM_DESC failing{GELEM_LINE, 0, fails_quietly, nullptr};
  const std::int32_t f = gelem_add(&table_, &failing, nullptr);
  EXPECT_EQ(gelem_get_value(f, GELEM_LINE, nullptr), 0u);
  EXPECT_EQ(table_.error, GELEM_ERR_FAILED);
  // Failed evaluations leave the current table as it was.
  EXPECT_EQ(gelem_current_table, &table_);
  // A kind without a size is refused.
  const GELEM_DESC two_kinds{GELEM_POINT | GELEM_LINE, 0, nullptr, nullptr};
  EXPECT_EQ(gelem_add(&table_, &two_kinds, nullptr), 0);
}

}  // namespace
