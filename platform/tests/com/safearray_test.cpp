/*
 * Checks creation, bounds, element access and ownership of safe arrays. Arrays are built from
 * bounds, each a count followed by a lowest index, and a Variant made from one takes it over, so
 * only arrays never given to a Variant are destroyed by hand.
 */
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

namespace {

using plat::Variant;

TEST(SafeArray, BoundsAndElementsOfTwoDimensions) {
  const plat::SAFEARRAYBOUND bounds[] = {{2, 1}, {3, 0}};  // first index 1..2, second 0..2
  plat::SAFEARRAY* a = plat::SafeArrayCreate(plat::VT_VARIANT, 2, bounds);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(plat::SafeArrayGetDim(a), 2u);
  std::int32_t lo = 0, hi = 0;
  EXPECT_EQ(plat::SafeArrayGetLBound(a, 1, &lo), S_OK);
  EXPECT_EQ(plat::SafeArrayGetUBound(a, 2, &hi), S_OK);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 2);
  // Dimensions are numbered from 1, so 3 is one past the last.
  EXPECT_EQ(plat::SafeArrayGetUBound(a, 3, &hi), DISP_E_BADINDEX);

  const std::int32_t at[] = {2, 1};
  const Variant text = Variant::from_utf8("x");
  ASSERT_EQ(plat::SafeArrayPutElement(a, at, &text), S_OK);
  // The first index varies fastest: (2,1) is element 1 + 1*2 = 3.
  EXPECT_EQ(static_cast<Variant*>(a->pvData)[3].to_utf8().value, "x");
  // 0 is below the first dimension's lowest index, 1; the second index is valid.
  const std::int32_t outside[] = {0, 1};
  Variant out;
  EXPECT_EQ(plat::SafeArrayGetElement(a, outside, &out), DISP_E_BADINDEX);
  EXPECT_EQ(plat::SafeArrayPutElement(a, outside, &text), DISP_E_BADINDEX);

  Variant holder = Variant::from_array(a);  // owns it now
  Variant copy = holder;                    // a deep copy
  ASSERT_NE(copy.array(), a);
  ASSERT_EQ(plat::SafeArrayGetElement(copy.array(), at, &out), S_OK);
  EXPECT_EQ(out.to_utf8().value, "x");
  EXPECT_FALSE(holder.to_int32());  // an array is no number
}

TEST(SafeArray, RefusesWhatItCannotHold) {
  const plat::SAFEARRAYBOUND huge[] = {{0x10000, 0}, {0x10000, 0}};
  // 0x10000 * 0x10000 is 2^32 elements, a product that would wrap to 0 in 32 bits.
  EXPECT_EQ(plat::SafeArrayCreate(plat::VT_VARIANT, 2, huge), nullptr);
  // Three elements would be fine; it is the element type that is refused.
  EXPECT_EQ(plat::SafeArrayCreateVector(plat::VT_I4, 0, 3), nullptr);
  EXPECT_EQ(plat::SafeArrayCreate(plat::VT_VARIANT, 0, huge), nullptr);
  // No elements is a valid size and gives a real array, unlike the refusals above.
  plat::SAFEARRAY* empty = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(plat::safearray_element_count(empty), 0u);
  EXPECT_EQ(plat::SafeArrayDestroy(empty), S_OK);
}

}  // namespace
