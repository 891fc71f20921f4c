// The shared modelling routines: circles taken as arcs, class words and the
// type sets built from them, world geometry, and the modelling error text.
#include "commands/modelling/modcmd.h"

#include "commands/tests/modelling/modelling_env.h"
#include "geom/kernel/elem_data.h"
#include "geom/surface/surf_state.h"
#include "input/select/typeset.h"

namespace {

using macro_test::said;

using modelling_test::ModellingTest;
using ModcmdTest = ModellingTest;

// A circle turns into an arc with flag 0, while an arc or a line keeps its type and gets flag 1.
TEST(ModcmdPendingTest, OnlyACircleBecomesAnOpenArc) {
  const struct {
    std::int32_t type, after, flag;
  } cases[] = {{OT_CIRCLE, OT_ARC, 0}, {OT_ARC, OT_ARC, 1}, {OT_LINE, OT_LINE, 1}};
  for (const auto& c : cases) {
    // The flag starts at -1, a value no case expects, so a call that leaves it unwritten fails.
    std::int32_t type = c.type, flag = -1;
    cmd_state_take_pending(&type, &flag);
    EXPECT_EQ(type, c.after) << c.type;
    EXPECT_EQ(flag, c.flag) << c.type;
  }
}

TEST_F(ModcmdTest, ClassWordsAndTheSetsTheyMake) {
  // One below the first type and one past the last both give 0 instead of reading outside the
  // table. A group is a valid type, yet its word is 0 as well.
  EXPECT_EQ(objtype_class_word(-1), 0u);
  EXPECT_EQ(objtype_class_word(omod_table.type_count), 0u);
  EXPECT_EQ(objtype_class_word(OT_CIRCLE), omod_bits.omod_bit_circle);
  EXPECT_EQ(objtype_class_word(OT_GROUP), 0u);

  OMOD_TYPESET set{};
  bitset_add(&set, omod_table.all);
  // Despite its name the call does not only add: a mask of 0 empties a set that held the entry for
  // all types.
  selset_add_by_mask(&set, 0);
  for (std::uint32_t w : set.w) EXPECT_EQ(w, 0u);

  // The Brep put in beforehand must be gone afterwards, leaving exactly the circle and the arc,
  // the types whose class words share a bit with the mask.
  bitset_add(&set, OT_BREP);
  selset_add_by_mask(&set, omod_bits.omod_bit_circle | omod_bits.omod_bit_arc);
  for (int t = 0; t < OMOD_MAX_TYPES; ++t)
    EXPECT_EQ(bitset_test(&set, t) != 0, t == OT_CIRCLE || t == OT_ARC) << t;
}

// The line has no owner, so its world geometry equals its own data and the end's y stays 5. A
// group fails with 0 and leaves the reason in geo_error.
TEST_F(ModcmdTest, WorldGeometryIsTheElementsDataOrFailsWithItsWord) {
  ENT_HEADER* line = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(line) = LINE_DATA{{1, 2, 3}, {4, 5, 6}};
  // The routine writes whichever structure fits the type into raw bytes, so the buffer has the
  // maximum size and the alignment of doubles. The result is copied out with memcpy rather than
  // read through a cast pointer.
  alignas(8) std::uint8_t out[MODCMD_GEOMETRY_MAX] = {};
  std::int32_t type = -1;
  ASSERT_EQ(obj_world_geometry(line, &type, out), 1);
  EXPECT_EQ(type, OT_LINE);
  LINE_DATA got;
  std::memcpy(&got, out, sizeof got);
  EXPECT_EQ(got.end.y, 5);
  obj_destroy(line, nullptr);

  ENT_HEADER* group = obj_alloc(OT_GROUP);
  // Cleared first, so that the code checked below can only come from this call.
  geo_error = 0;
  EXPECT_EQ(obj_world_geometry(group, &type, out), 0);
  EXPECT_EQ(geo_error, 13216);
  obj_destroy(group, nullptr);
}

TEST_F(ModcmdTest, AnUnknownModellingCodeIsNamedByNumber) {
  shown();
  modcmd_error_message(1007);
  modcmd_error_message(1001);
  // Texts by id share one buffer: each is copied before the next is fetched.
  const std::string head = txt_load(5209), unknown = txt_load(5186), bad_input = txt_load(5181);
  // Code 1001 has a text of its own and is shown without its number; 1007 falls back to the
  // unknown text followed by the number. The whole list is compared, so an extra message would
  // fail too, which is why earlier output is discarded at the start.
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13001, head + unknown + "1007"), said(13001, head + bad_input)}));
}

}  // namespace
