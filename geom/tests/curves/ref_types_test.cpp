/*
 * Exercises the table of reference types: records that hold a type code, references to other
 * records and a few bytes of data, and are evaluated on demand to a point, line, plane or segment.
 * The helpers create records in a store with ref_new, and evaluation follows the references
 * through htab_current_object, which therefore has to be set around each call. A failure shows as
 * a 0 result plus an error code. Since the type table and the current store are global, the
 * fixture saves, sets and restores them.
 */
#include "geom/curves/ref_types.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/app/app_state.h"
#include "geom/kernel/ref_context.h"
#include "geom/tests/geo_test.h"

namespace {

class RefTypesTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // ref_types_init replaces these three, so they are saved before it runs.
    saved_types_ = app_state.kernel_types;
    saved_count_ = app_state.kernel_type_count;
    saved_size_ = app_state.kernel_max_record_size;
    ref_types_init();
    htab_init_object_ = htab_new_object(&store_handle_);
    htab_reset_error();
  }
  void TearDown() override {
    // The current store must not point into tables that are about to be freed.
    htab_current_object = nullptr;
    htab_tables_free();
    app_state.kernel_types = saved_types_;
    app_state.kernel_type_count = saved_count_;
    app_state.kernel_max_record_size = saved_size_;
    GeoTest::TearDown();
  }
  HTAB_OBJECT* store() { return htab_init_object_; }

  std::int32_t point(double x, double y, double z) {
    const D_POINT p{x, y, z};
    return ref_new(store(), 1000, nullptr, &p);
  }
  std::int32_t segment(D_POINT a, D_POINT b) {
    const LINE_DATA s{a, b};
    return ref_new(store(), 4002, nullptr, &s);
  }
  // Evaluates as the store's own caller would and copies the value.
  std::int32_t value(std::int32_t handle, std::int32_t mask, void* out) {
    // Evaluation needs a current store; it is set for this call only, so a test cannot rely on it
    // by accident.
    htab_current_object = store();
    const std::int32_t kind = ref_get_value(handle, mask, out);
    htab_current_object = nullptr;
    return kind;
  }
  D_POINT point_value(std::int32_t handle) {
    // If the evaluation writes nothing, these values make the comparison that follows fail.
    D_POINT p{-99, -99, -99};
    EXPECT_EQ(value(handle, REF_KIND_POINT, &p), REF_KIND_POINT);
    return p;
  }

 private:
  const HTAB_TYPE* saved_types_ = nullptr;
  std::int32_t saved_count_ = 0;
  std::int32_t saved_size_ = 0;
  std::int32_t store_handle_ = 0;

 protected:
  HTAB_OBJECT* htab_init_object_ = nullptr;
  // htab_new_object is given its address; as a member it is still alive when TearDown frees the
  // tables.
  std::int32_t reset_handle_ = 0;
};

void expect_point(const D_POINT& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

// The store of start-up sizes the rows like the plain set-up; its work record
// holds the largest stored data with 4 bytes a reference (a segment given
// directly: 48 bytes, no references); a reset releases every table.
TEST_F(RefTypesTest, TheStoreSizesTheRowsAndAResetReleasesTheTables) {
  htab_store_init();
  EXPECT_EQ(app_state.kernel_type_count, 37);
  EXPECT_EQ(htab_store_work_size(), 48);
  EXPECT_NE(point(1, 2, 3), 0);
  ASSERT_GT(htab_global_table()->entries.count, 0);
  htab_store_reset();
  EXPECT_EQ(htab_global_table()->entries.count, 0);
  EXPECT_EQ(app_state.kernel_type_count, 37);
  // The reset took the earlier object with it, so point() needs a new one to work on.
  htab_init_object_ = htab_new_object(&reset_handle_);
  EXPECT_NE(point(1, 2, 3), 0);
}

TEST_F(RefTypesTest, RowsReportTheirReferencesAndStoredData) {
  EXPECT_EQ(app_state.kernel_type_count, 37);
  struct Case {
    // refs is the number of referenced records and size the bytes of stored data: 4002 holds two
    // points of three doubles, 48 bytes, while 4001 holds only its three references.
    std::int32_t code, kind, refs, size;
  } cases[] = {{500, 1, 0, 8},   {1, 2, 0, 0},     {1000, 2, 0, 24}, {1003, 2, 2, 24}, {1007, 2, 1, 10},
               {1010, 2, 1, 8},  {1019, 2, 1, 8},  {2000, 8, 0, 32}, {4001, 4, 3, 0},  {4002, 4, 0, 48}};
  for (const Case& c : cases) {
    const HTAB_TYPE* t = ref_type_find(c.code);
    ASSERT_NE(t, nullptr) << c.code;
    EXPECT_EQ(t->kind, c.kind) << c.code;
    EXPECT_EQ(t->refs, c.refs) << c.code;
    EXPECT_EQ(t->data_size, c.size) << c.code;
  }
}

TEST_F(RefTypesTest, SegmentPointsClampOrRunOn) {
  const std::int32_t seg = segment({0, 0, 0}, {10, 0, 0});
  struct Case {
    std::int32_t code;
    // A distance along the segment of length 10, except for 1017 and 1018, where it is a fraction.
    // For 1012 the midpoint 5 moves by -8 to -3; for 1017, 1.5 lengths back from the end is 10 -
    // 15 = -5.
    double x;
    double expect_x;
  } cases[] = {
      {1013, 15, 10},   // clamped at the end
      {1010, 15, 15},   // beyond the end
      {1014, 3, 7},     // from the end
      {1015, 0, 5},     // the midpoint
      {1015, 8, 10},    // clamped beyond half the length
      {1012, -8, -3},   // unclamped towards the start
      {1018, 0.25, 2.5},
      {1017, 1.5, -5},
  };
  for (const Case& c : cases) {
    const std::int32_t h = ref_new(store(), c.code, &seg, &c.x);
    expect_point(point_value(h), c.expect_x, 0, 0);
  }
  const std::int32_t null_seg = segment({1, 1, 1}, {1, 1, 1});
  const double x = 1;
  D_POINT p;
  // The record itself can be made; only its evaluation fails, as a segment without length gives no
  // direction to measure along.
  EXPECT_EQ(value(ref_new(store(), 1013, &null_seg, &x), REF_KIND_POINT, &p), 0);
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_FAILED);
}

TEST_F(RefTypesTest, CrossingsOfLinesAndSegments) {
  const std::int32_t s1 = segment({0, 0, 0}, {1, 0, 0});
  const std::int32_t s2 = segment({5, 1, 0}, {5, 2, 0});
  const std::int32_t refs[2] = {s1, s2};
  // 1008 extends both segments to full lines, which meet at (5, 0, 0). 1009 wants the crossing
  // within the segments, and the first one ends at x = 1.
  expect_point(point_value(ref_new(store(), 1008, refs, nullptr)), 5, 0, 0);
  D_POINT p;
  EXPECT_EQ(value(ref_new(store(), 1009, refs, nullptr), REF_KIND_POINT, &p), 0);
}

TEST_F(RefTypesTest, DerivedPlanesLinesAndSegments) {
  // The normal (0, 0, 2) is scaled to length 1 and the constant with it, from 4 to 2. The plane is
  // thus z = -2.
  const double c[4] = {0, 0, 2, 4};
  REF_PLANE plane{};
  EXPECT_EQ(value(ref_new(store(), 2000, nullptr, c), REF_KIND_PLANE, &plane), REF_KIND_PLANE);
  expect_point(plane.n, 0, 0, 1);
  EXPECT_DOUBLE_EQ(plane.d, 2);

  const std::int32_t a = point(1, 2, 3);
  // The second point is a separate record with equal coordinates, so the segment fails on its
  // values, not on a repeated number.
  const std::int32_t same[2] = {a, point(1, 2, 3)};
  LINE_DATA seg;
  EXPECT_EQ(value(ref_new(store(), 4000, same, nullptr), REF_KIND_SEGMENT, &seg), 0);

  // The foot of (1, 2, 3) on the plane z = -2, and the line through it along z.
  const std::int32_t pl = ref_new(store(), 2000, nullptr, c);
  const std::int32_t foot_refs[2] = {a, pl};
  expect_point(point_value(ref_new(store(), 1002, foot_refs, nullptr)), 1, 2, -2);
  const std::int32_t z_axis = ref_new(store(), 7, nullptr, nullptr);
  const std::int32_t par_refs[2] = {a, z_axis};
  RAY3 line;
  EXPECT_EQ(value(ref_new(store(), 3000, par_refs, nullptr), REF_KIND_LINE, &line), REF_KIND_LINE);
  expect_point(line.p, 1, 2, 0);
  const std::int32_t on_refs[2] = {a, z_axis};
  // The foot of (1, 2, 3) on the z axis keeps only the z coordinate.
  expect_point(point_value(ref_new(store(), 1001, on_refs, nullptr)), 0, 0, 3);
}

TEST_F(RefTypesTest, KindsCyclesAndRefusedCodes) {
  const std::int32_t p = point(1, 2, 3);
  RAY3 line;
  EXPECT_EQ(value(p, REF_KIND_LINE, &line), 0);
  EXPECT_EQ(htab_last_error_code(), REF_ERR_KIND);

  // Two points on segments that each need the other.
  const double x = 1;
  // Refers ahead to record 3, which does not exist yet. The point is record 1 and this one record
  // 2, so the segment made next becomes 3 and closes the cycle; the assertion below guards that
  // numbering.
  std::int32_t first_ref = 3;
  const std::int32_t first = ref_new(store(), 1013, &first_ref, &x);
  const std::int32_t second_refs[2] = {first, first};
  const std::int32_t second = ref_new(store(), 4000, second_refs, nullptr);
  ASSERT_EQ(second, 3);
  // Clears what creating the records may have left, so the code read below comes from the
  // evaluation.
  htab_reset_error();
  htab_current_object = store();
  EXPECT_EQ(ref_get_value(second, REF_KIND_SEGMENT, nullptr), 0);
  htab_current_object = nullptr;
  // The inner failure (the cycle) is kept by the outer evaluation.
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_SELF);

  const std::int32_t refs[3] = {ref_new(store(), 5, nullptr, nullptr), p, 0};
  EXPECT_EQ(ref_new(store(), 4001, refs, nullptr), 0);
  EXPECT_EQ(htab_last_error_code(), HTAB_ERR_NO_TYPE);
  EXPECT_EQ(ref_new(store(), 999, nullptr, nullptr), 0);
  EXPECT_EQ(ref_get_value(p, REF_KIND_POINT, nullptr), 0) << "no current store";
}

TEST_F(RefTypesTest, DragDimensionsAndMeasure) {
  const std::int32_t seg = segment({0, 0, 0}, {10, 0, 0});
  const HTAB_TYPE* t = ref_type_find(1007);
  // The 8-byte distance is followed directly by the 2-byte mode, without padding; memcpy avoids
  // any demand on alignment.
  unsigned char data[10];
  const double start = 0;
  const std::int16_t mode = 2;  // distance from the end, clamped
  std::memcpy(data, &start, 8);
  std::memcpy(data + 8, &mode, 2);
  const double cursor[3] = {3, 4, 0};
  htab_current_object = store();
  ASSERT_EQ(t->drag(1, cursor, 1007, &seg, data), 1);
  // The cursor (3, 4) falls on the segment at x = 3, which is 7 from the end.
  double v;
  std::memcpy(&v, data, 8);
  EXPECT_NEAR(v, 7, 1e-9);
  const double beyond[3] = {-4, 0, 0};
  // x = -4 is 14 from the end and is limited to 10. With 0 as the last argument the same point is
  // refused instead.
  ASSERT_EQ(t->measure(1007, beyond, &seg, data, 1), 1);
  std::memcpy(&v, data, 8);
  EXPECT_NEAR(v, 10, 1e-9) << "limited to the length";
  EXPECT_EQ(t->measure(1007, beyond, &seg, data, 0), 0);

  REF_DIM_ITEM items[3];
  std::int32_t count = 0;
  ASSERT_EQ(t->dims(1007, &seg, data, items, &count), 1);
  EXPECT_EQ(count, 1);
  // The data still holds 10 after the refused measurement, so the dimension runs from the
  // segment's end back over its whole length.
  expect_point(items[0].start, 10, 0, 0);
  expect_point(items[0].end, 0, 0, 0);
  expect_point(items[0].mid, 5, 0, 0);

  const HTAB_TYPE* along = ref_type_find(1005);
  const double before[3] = {-3, 1, 0};
  // This type measures from the start without limits, so a point before the start gives a negative
  // distance.
  ASSERT_EQ(along->measure(1005, before, &seg, &v, 0), 1);
  EXPECT_NEAR(v, -3, 1e-9);

  D_POINT p{};
  const double cursor2[3] = {1.26, 2.74, 3.5};
  // Dragged x and y snap to multiples of the step: 1.26 is 2.52 steps and becomes 1.5, 2.74 is
  // 5.48 steps and becomes 2.5.
  htab_init_object_->frame.step1 = 0.5;
  ASSERT_EQ(ref_type_find(1000)->drag(1, cursor2, 1000, nullptr, &p), 1);
  expect_point(p, 1.5, 2.5, 3.5);
  htab_init_object_->frame.step1 = 0;
  ASSERT_EQ(ref_type_find(1000)->dims(1000, nullptr, &p, items, &count), 1);
  // A free point has one dimension for each coordinate; item 1 is y.
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(items[1].value, 2.5);
  htab_current_object = nullptr;
}

}  // namespace
