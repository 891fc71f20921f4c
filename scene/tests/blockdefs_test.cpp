// The block definition table: slots and their reuse, finding by name,
// instances, a refused definition and freeing.
#include "scene/blocks/blockdefs.h"

#include <string>
#include <utility>
#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "scene/objops/objops_seams.h"

namespace {

using model_test::ModelTest;
using model_test::identity;
using model_test::shifted;

// Tests work on the global block table. define() fills a slot, and states() packs the state of the
// slots into one number for a single comparison.
class BlockDefTest : public ModelTest {
 protected:
  // A definition of one line from (x, 0, 0) to (x + 1, 0, 0).
  static std::int32_t define(const char* name, double x = 0, std::int32_t index = -1) {
    ENT_LIST list{};
    lst_append_in_slot(0, &list, line({x, 0, 0}, {x + 1, 0, 0}));
    const MAT4 base = identity();
    // The index goes both ways: -1 asks for a slot to be chosen, an index inside the table names
    // the slot to fill, and on return it is the slot used.
    EXPECT_TRUE(blockdef_create(&list, name, &base, 0, &index));
    // On success the objects have moved into the definition, so the local list is empty and needs
    // no freeing.
    EXPECT_EQ(list.count, 0);
    return index;
  }
  static std::int32_t states() {  // the states of the slots as decimal digits
    std::int32_t s = 0;
    // Leading zeros vanish: 0, 2, 2, 0 gives ((0 * 10 + 2) * 10 + 2) * 10 + 0 = 220. A test
    // therefore checks the table's count as well.
    for (std::int32_t i = 0; i < scene_state.block_table.count; ++i) s = s * 10 + block_at(i)->state;
    return s;
  }
};

TEST_F(BlockDefTest, FreedSlotsAreReusedAndTheTableShrinksOverFreeSlotsAtItsEnd) {
  for (const char* n : {"a", "b", "c", "d"}) define(n);
  const std::int32_t live = scene_state.obj_live_count;
  // Destroying takes the members, one line per definition, and freeing gives up the slot. The two
  // calls go in this order for each slot.
  blockdef_destroy(1);
  blockdef_free(1);
  blockdef_destroy(2);
  blockdef_free(2);
  EXPECT_EQ(scene_state.obj_live_count, live - 2);
  // Slot 3 is still in use, so the free slots 1 and 2 before it cannot be cut off.
  EXPECT_EQ(scene_state.block_table.count, 4);
  EXPECT_EQ(states(), 220);  // 0, 2, 2, 0
  // Of the free slots 1 and 2 the lower one is taken.
  EXPECT_EQ(define("e"), 1);
  blockdef_destroy(1);
  blockdef_free(1);
  blockdef_destroy(3);
  blockdef_free(3);
  EXPECT_EQ(scene_state.block_table.count, 1);  // 3, then the free 2 and 1 before it
  // The table has one slot left, so this definition is appended at index 1.
  EXPECT_EQ(define("f"), 1);

  // An index inside the table is overwritten: the journal makes a definition
  // again in the slot whose members it had taken out.
  obj_destroy_list(&block_at(0)->members);
  EXPECT_EQ(define("g", 5, 0), 0);
  EXPECT_STREQ(block_at(0)->name, "g");
  EXPECT_EQ(ent_data_as<LINE_DATA>(block_at(0)->members.first)->start.x, 5);
  // Filling slot 0 again added nothing: the table still holds "g" and "f".
  EXPECT_EQ(scene_state.block_table.count, 2);
}

TEST_F(BlockDefTest, FindLooksAtDefinitionsInUseFromTheStartIndexLetterCaseCounting) {
  // A name may occur twice, and slots 0 and 2 share one here. The search then depends on the start
  // index.
  for (const char* n : {"Shelf", "shelf", "Shelf"}) define(n);
  const struct {
    const char* name;
    std::int32_t from;
    int found;
    std::int32_t index;
  } cases[] = {{"Shelf", 0, 1, 0}, {"Shelf", 1, 1, 2}, {"shelf", 0, 1, 1}, {"SHELF", 0, 0, 0}, {"Shel", 0, 0, 0}};
  for (const auto& c : cases) {
    std::int32_t i = c.from;
    EXPECT_EQ(blockdef_find(c.name, &i), c.found) << c.name << " from " << c.from;
    // A failed search leaves the index at the value it started from.
    EXPECT_EQ(i, c.found ? c.index : c.from) << c.name << " from " << c.from;
  }
  // With slot 0 hidden the search from 0 passes it, passes "shelf" for its letter case, and stops
  // at 2.
  ASSERT_TRUE(blockdef_set_flag(0, BLOCK_HIDDEN));
  std::int32_t i = 0;
  EXPECT_TRUE(blockdef_find("Shelf", &i));
  EXPECT_EQ(i, 2);
  // Slots run from 0 to 2, so 3 and -1 are the nearest indices outside and are refused.
  EXPECT_FALSE(blockdef_set_flag(3, BLOCK_HIDDEN));
  EXPECT_FALSE(blockdef_set_flag(-1, BLOCK_HIDDEN));

  std::int32_t j = -1;
  const std::string long_name(300, 'n');
  ENT_LIST list{};
  lst_append_in_slot(0, &list, line({0, 0, 0}, {1, 0, 0}));
  const MAT4 base = identity();
  // The name is cut to BLOCK_NAME_MAX characters. BLOCK_UNCOUNTED is accepted by the call but not
  // stored in the definition's flags.
  ASSERT_TRUE(blockdef_create(&list, long_name.c_str(), &base, BLOCK_FROM_FILE | BLOCK_UNCOUNTED, &j));
  EXPECT_EQ(std::string(block_at(j)->name), long_name.substr(0, BLOCK_NAME_MAX));
  EXPECT_EQ(block_at(j)->flags, BLOCK_FROM_FILE);
}

TEST_F(BlockDefTest, AnInstanceHasTheDefinitionsBoxAndAttributeSetAndCountsAsAUser) {
  ENT_LIST list{};
  lst_append_in_slot(0, &list, line({1, 2, 3}, {4, 5, 6}));
  // A line of no length still widens the box. Together with the first line it spans (0, 2, 0) to
  // (4, 7, 6), and the base moves that by 10 along x.
  lst_append_in_slot(0, &list, line({0, 7, 0}, {0, 7, 0}));
  const MAT4 base = shifted(10, 0, 0);
  std::int32_t index = -1;
  ASSERT_TRUE(blockdef_create(&list, "box", &base, 0, &index));
  const BLOCK_DEF* def = block_at(index);
  EXPECT_TRUE(geo_test::near(def->extents[0], {10, 2, 0}));
  EXPECT_TRUE(geo_test::near(def->extents[1], {14, 7, 6}));
  EXPECT_TRUE(geo_test::near(ent_data_as<LINE_DATA>(def->members.first)->start, {11, 2, 3}));
  EXPECT_EQ(def->uses, 0);

  ATTR_SET_REC r{};
  r.count = 1;
  const ATTR_PAIR pair{1, 2};
  const std::int32_t set = attr_store_write_set(&r, &pair);
  block_attr_assign(index, set);
  // Read after the definition has taken the set, so the difference below is due to the two
  // instances alone.
  const std::int16_t refs = attr_rec_get(set)->refs;

  const MAT4 place = shifted(0, 0, 5);
  ENT_HEADER* a = blockdef_make_insert(index, &place);
  ENT_HEADER* b = blockdef_make_insert(index, &place);
  ASSERT_NE(a, nullptr);
  const auto* data = ent_data_as<INSERT_DATA>(a);
  EXPECT_EQ(data->block, index);
  // Element 11 is the shift along z.
  EXPECT_EQ(data->placement.m[11], 5);
  // The instance carries the definition's box as it stands, without its own shift of 5 along z.
  EXPECT_TRUE(geo_test::near(data->box[0], def->extents[0]));
  EXPECT_TRUE(geo_test::near(data->box[1], def->extents[1]));
  EXPECT_EQ(a->attr_set, set);
  EXPECT_EQ(attr_rec_get(set)->refs, refs + 2);
  EXPECT_EQ(def->uses, 2);
  obj_destroy(a, nullptr);
  obj_destroy(b, nullptr);
  // Destroying an instance gives back its use of the definition and its reference to the attribute
  // set.
  EXPECT_EQ(def->uses, 0);
  EXPECT_EQ(attr_rec_get(set)->refs, refs);
  EXPECT_EQ(blockdef_make_insert(index + 1, &place), nullptr);
}

// An empty group has no extents: the objects before it, and the group, go
// back where they were and stay in the list.
TEST_F(BlockDefTest, AnObjectWithoutExtentsRefusesTheDefinitionAndMovesTheObjectsBack) {
  define("kept");
  ENT_LIST list{};
  ENT_HEADER* first = line({1, 0, 0}, {2, 0, 0});
  ENT_HEADER* empty = composite(OT_GROUP);
  ENT_HEADER* last = line({3, 0, 0}, {4, 0, 0});
  for (ENT_HEADER* e : {first, empty, last}) lst_append_in_slot(0, &list, e);
  const MAT4 base = shifted(0, 5, 0);
  // The index goes in naming the slot of "kept". The checks show that a refusal returns -1 and
  // does not overwrite that slot.
  std::int32_t index = 0;
  EXPECT_FALSE(blockdef_create(&list, "refused", &base, 0, &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.count, 3);
  EXPECT_TRUE(geo_test::near(ent_data_as<LINE_DATA>(first)->start, {1, 0, 0}));
  EXPECT_TRUE(geo_test::near(ent_data_as<LINE_DATA>(last)->start, {3, 0, 0}));
  // Element 7 is the shift along y, which would be 5 if the group had stayed moved by the base.
  EXPECT_EQ(ent_data_as<GROUP_DATA>(empty)->placement.m[7], 0);
  EXPECT_EQ(scene_state.block_table.count, 1);
  EXPECT_STREQ(block_at(0)->name, "kept");
  // After a refusal the caller still owns the objects.
  obj_destroy_list(&list);
}

// The callback set below captures nothing, so it records its events here.
std::vector<std::pair<const ENT_HEADER*, int>> g_events;

TEST_F(BlockDefTest, FreeingFromAnIndexAndTheWholeTableDestroysTheMembers) {
  const std::int32_t live = scene_state.obj_live_count;
  for (const char* n : {"a", "b", "c"}) define(n);
  // A free slot's members are not its own any more: they are left alone.
  blockdef_destroy(2);
  ENT_HEADER* elsewhere = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &block_at(2)->members, elsewhere);
  // blockdef_free would also cut this last slot off the table. Setting the state alone keeps a
  // free slot with a member in its list for blockdef_free_from to meet.
  blockdef_set_flag(2, BLOCK_FREE);
  g_events.clear();
  objops_seams.obj_change_event = [](ENT_HEADER* e, int code) { g_events.emplace_back(e, code); };
  // Taken before the member is destroyed; afterwards the pointer is compared but not followed.
  const ENT_HEADER* b_member = block_at(1)->members.first;
  blockdef_free_from(1);
  objops_seams.obj_change_event = nullptr;
  EXPECT_EQ(g_events, (std::vector<std::pair<const ENT_HEADER*, int>>{{b_member, 0}}));
  EXPECT_EQ(scene_state.block_table.count, 1);
  EXPECT_EQ(scene_state.obj_live_count, live + 2);  // a's line and the one elsewhere
  obj_destroy(elsewhere, nullptr);
  blockdef_table_free();
  EXPECT_EQ(scene_state.block_table.count, 0);
  EXPECT_EQ(scene_state.obj_live_count, live);
  // The table can be used again after it was freed, starting at slot 0.
  EXPECT_EQ(define("again"), 0);
}

}  // namespace
