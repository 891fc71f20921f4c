// References to scene objects in macro variables: storing a new object into
// the output variable and re-tagging while the object is out of the scene.
#include "macro/obj_refs.h"

#include <gtest/gtest.h>

#include "geom/model/o_entity.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/tests/macro_test_env.h"

namespace {

using ObjRefsTest = macro_test::MacroTest;

std::uint8_t tag_of(MAC_REF ref) {
  std::uint8_t tag = 0;
  mac_get_type_tag(ref, &tag);
  return tag;
}

TEST_F(ObjRefsTest, StoredObjectsAreMarkedAndFollowTheirRemoval) {
  ENT_HEADER a{}, b{};
  const MAC_REF out = mac_lookup_var("o", 0, 0);
  ASSERT_TRUE(mac_set_output_target(out));
  ASSERT_EQ(obj_store_output(&a), 1);
  EXPECT_TRUE(a.flags2 & ENT2_REFERENCED);
  std::int32_t stored = 0;
  ASSERT_TRUE(mac_get_typed_value(out, MAC_OBJECT, nullptr, &stored));
  EXPECT_EQ(mac_ref_object(stored), &a);
  EXPECT_EQ(mac_ref_number(&a), stored);
  EXPECT_NE(mac_ref_number(&b), stored);
  EXPECT_EQ(obj_store_output(nullptr), 0);
  EXPECT_EQ(mac_ref_object(0), nullptr);
  EXPECT_EQ(mac_ref_object(1 << 20), nullptr);

  // Removed: the slot is re-tagged; back in the scene: 16 again.
  obj_retag_refs(&a, 2);
  EXPECT_EQ(tag_of(out), 2);
  obj_retag_refs(&a, MAC_OBJECT);
  EXPECT_EQ(tag_of(out), MAC_OBJECT);
  // An unmarked object is not looked for.
  b.flags2 = 0;
  obj_retag_refs(&b, 2);
  EXPECT_EQ(tag_of(out), MAC_OBJECT);
  // A marked object no slot refers to loses its mark.
  b.flags2 = ENT2_REFERENCED;
  obj_retag_refs(&b, 2);
  EXPECT_FALSE(b.flags2 & ENT2_REFERENCED);
  EXPECT_TRUE(a.flags2 & ENT2_REFERENCED);

  EXPECT_EQ(obj_forget_all_refs(), 1);
  EXPECT_EQ(tag_of(out), 0);
  EXPECT_EQ(obj_forget_all_refs(), 0);
}

// A destroyed object's reference finds nothing, and an object made later at
// its address gets a number of its own.
using ObjRefsSceneTest = macro_test::MacroSceneTest;
TEST_F(ObjRefsSceneTest, ADestroyedObjectsReferenceIsDropped) {
  ENT_HEADER* a = macro_test::line(0);
  const MAC_REF out = mac_lookup_var("o", 0, 0);
  ASSERT_TRUE(mac_set_output_target(out));
  ASSERT_EQ(obj_store_output(a), 1);
  const std::int32_t number = mac_ref_number(a);
  obj_tree_retag_refs(a, 0);  // the change event of a destroyed object
  obj_destroy(a, nullptr);
  EXPECT_EQ(tag_of(out), 0);
  EXPECT_EQ(mac_ref_object(number), nullptr);
  ENT_HEADER* b = macro_test::line(1);
  EXPECT_NE(mac_ref_number(b), number);
  obj_tree_retag_refs(b, 0);
  obj_destroy(b, nullptr);
}

}  // namespace
