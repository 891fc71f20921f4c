/*
 * Checks that the listed geometry error ids all load a non-empty text; the language is asserted
 * first because the lookups depend on it.
 */
#include "geom/kernel/geo_errors.h"

#include <gtest/gtest.h>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"

namespace {

TEST(GeoTextsTest, EveryReasonHasAText) {
  ASSERT_TRUE(test_env::load_language());
  for (int id : {GEO_TXT_SINGULAR_MATRIX, GEO_TXT_BAD_KIND, GEO_TXT_NO_INTERSECTION, GEO_TXT_NULL_LINE,
                 GEO_TXT_ARC_RADIUS, GEO_TXT_ARC_SHAPE, GEO_TXT_COLLINEAR, GEO_TXT_NOT_COPLANAR, GEO_TXT_SAME_CIRCLES,
                 GEO_TXT_OFF_ELEMENT, GEO_TXT_POINTS_COINCIDE})
    EXPECT_STRNE(txt_load(id), "") << id;
}

}  // namespace
