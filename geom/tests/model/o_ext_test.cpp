/*
 * Exercises the optional extension record of an object: its per-part lists, style, default look
 * and light record, in memory and through a file. Edits pass through work records lent from a
 * small pool: ext_unpack spreads the object's data into one, and ext_pack or ext_apply_work puts
 * it back, after which the record must be released. Parts without their own data follow part 0,
 * and an object left with nothing stored has no extension record at all. Later tests drive the
 * same data through mapping sets, copy it between objects and grow the shared work memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/params/mapset.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

class ExtTest : public ModelTest {
 protected:
  ENT_HEADER* object_ = nullptr;
  void SetUp() override {
    ModelTest::SetUp();
    object_ = obj_alloc(OT_BREP);
  }
  // The object goes first, because the base tear-down counts objects still alive and then frees
  // the pools.
  void TearDown() override {
    obj_destroy(object_, nullptr);
    ModelTest::TearDown();
  }
};

TEST_F(ExtTest, PartCountsAndPackingAsDifferencesFromPartZero) {
  EXPECT_EQ(ext_part_count(object_, nullptr), 15);
  EXT_WORK* w = ext_work_alloc();
  ASSERT_NE(w, nullptr);
  ext_unpack(object_, w);
  w->part_count = 3;
  const std::int32_t materials[3] = {7, 7, 9};
  // Each part claims its own material, but part 1 has the same 7 as part 0, so packing stores only
  // keys 0 and 2.
  for (int i = 0; i < 3; ++i) {
    w->own[i] = 1;
    w->material[i] = materials[i];
  }
  ext_pack(object_, w);
  ext_work_release(w);
  std::uint8_t keys[8];
  std::int32_t values[8];
  ASSERT_EQ(ext_list_read(object_, EXT_LIST2, keys, values), 2);
  EXPECT_EQ(keys[0], 0);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(keys[1], 2);
  EXPECT_EQ(values[1], 9);
  EXPECT_EQ(ext_get(object_, EXT_LIST4), nullptr);  // all mappings standard

  // Removing the last items drops the section, then the record.
  ext_list_put(0, EXT_LIST2, object_, nullptr);
  ext_list_put(2, EXT_LIST2, object_, nullptr);
  EXPECT_EQ(object_->ext, nullptr);
}

// An edited record put on the object: only the fields whose bits are set
// change; a part without 0x8000 follows the object again; a part absent from
// the record keeps what it had.
TEST_F(ExtTest, AnEditedRecordChangesOnlyWhatItsBitsSay) {
  EXT_WORK* w = ext_work_alloc();
  ASSERT_NE(w, nullptr);
  ext_unpack(object_, w);
  w->part_count = 4;
  for (int i : {0, 1, 2, 3}) w->own[i] = 1;
  w->material[0] = 5, w->material[1] = 6, w->material[2] = 7, w->material[3] = 8;
  w->mapping[2].angle = 45;
  w->defaults.transparency = 0.25f;
  ext_pack(object_, w);

  EXT_WORK* edit = ext_work_alloc();
  ASSERT_NE(edit, nullptr);
  // A clear bit means "keep", so the record starts all zero; leftover bits would count as changes.
  std::memset(edit, 0, sizeof *edit);
  edit->state = static_cast<std::int32_t>(REND_MASK_COLOUR);  // the colour alone
  edit->defaults.colour = 9;
  edit->defaults.transparency = 0.9f;  // its bit clear: kept
  edit->part_count = 4;
  // These marks say which later parts are present. Part 0 has no mark here, yet its material 11 is
  // still applied.
  edit->list1[1] = edit->list1[2] = 1;  // part 3 absent
  edit->third[0] = EXT_PART_STORED | EXT_PART_LOOK, edit->own[0] = 1, edit->material[0] = 11;
  edit->third[1] = 0;  // nothing stored: follows the object
  edit->third[2] = static_cast<std::int32_t>(EXT_PART_STORED | TEX_MASK_SCALE_U), edit->own[2] = 1;
  edit->material[2] = 99;  // no look bit: kept
  edit->mapping[2].scale_u = 3;
  // Part 3 is not marked present, so this 42 must be ignored and the old 8 survive.
  edit->material[3] = 42;
  ext_apply_work(object_, edit);

  ext_unpack(object_, w);
  EXPECT_EQ(w->defaults.colour, 9);
  EXPECT_FLOAT_EQ(w->defaults.transparency, 0.25f);
  EXPECT_EQ(w->material[0], 11);
  EXPECT_EQ(w->own[1], 0);
  // Part 1 gave up its own data, so unpacking fills in part 0's new material, 11, in place of its
  // former 6.
  EXPECT_EQ(w->material[1], 11);
  EXPECT_EQ(w->own[2], 1);
  EXPECT_EQ(w->material[2], 7);
  // Only the scale bit was set for part 2, so the scale becomes 3 while the angle of 45 and
  // material 7 stay.
  EXPECT_FLOAT_EQ(w->mapping[2].scale_u, 3);
  EXPECT_FLOAT_EQ(w->mapping[2].angle, 45);
  EXPECT_EQ(w->material[3], 8);
  ext_work_release(edit);
  ext_work_release(w);
}

TEST_F(ExtTest, AStyleNumberTheTableDoesNotKnowRoundTrips) {
  ext_set_style(object_, 12);
  // An unknown number is stored negated, which keeps it distinct from a table index; reading turns
  // -12 back into 12.
  EXPECT_EQ(object_->ext->style, -12);
  EXPECT_EQ(ext_get_style(object_), 12);
  model_seams.style_find_by_number = [](int n) { return n == 12 ? 3 : -1; };
  model_seams.style_number_at = [](int i) { return i == 3 ? 12 : 0; };
  ext_set_style(object_, 12);
  // Once the table knows 12, the index 3 is stored instead, and reading goes back through
  // style_number_at.
  EXPECT_EQ(object_->ext->style, 3);
  EXPECT_EQ(ext_get_style(object_), 12);
  // Style 0 is no style; as it was the last thing stored, the whole record goes.
  ext_set_style(object_, 0);
  EXPECT_EQ(object_->ext, nullptr);
}

TEST_F(ExtTest, TheBlockRoundTripsThroughAFile) {
  ext_list2_put(object_, 7, 0);
  ext_list2_put(object_, 9, 4);
  TEX_MAP turned = tex_map_default();
  turned.angle = 30;
  turned.mix = 1;
  ext_list_put(4, EXT_LIST4, object_, &turned);
  REND_INFO defaults = rend_info_default();
  defaults.transparency = 0.5f;
  ext_set_rec15(object_, &defaults);
  ext_set_style(object_, 5);
  ENT_HEADER* plain = obj_alloc(OT_LINE);
  ext_set_link(plain, object_);  // not a part section: present = 0

  test_env::TempFolder dir("model19_ext");
  const std::string path = dir.str() + "ext.bin";
  BFS s{};
  ASSERT_TRUE(bfs_open(&s, path.c_str(), 0));
  ASSERT_TRUE(ext_write(&s, plain, 0));
  ASSERT_TRUE(ext_write(&s, object_, 0));
  bfs_close(&s);
  // Writing borrows work records and must have returned them all.
  EXPECT_EQ(ext_work_in_use(), 0);

  ENT_HEADER* a = obj_alloc(OT_LINE);
  ENT_HEADER* b = obj_alloc(OT_BREP);
  BFS in{};
  ASSERT_TRUE(bfs_open(&in, path.c_str(), 1));
  // Blocks carry no object identity here, so they are read in the order written: plain first, then
  // object_. Version 13636 has the block, 13635 does not.
  EXPECT_TRUE(ext_read(&in, a, 13636, 0));
  EXPECT_EQ(a->ext, nullptr);
  EXPECT_TRUE(ext_read(&in, b, 13636, 0));
  bfs_close(&in);
  ASSERT_NE(ext_list_value(b, 4), nullptr);
  EXPECT_EQ(*ext_list_value(b, 4), 9);
  EXPECT_EQ(*ext_list_value(b, 0), 7);
  const auto* t = static_cast<const TEX_MAP*>(ext_list_data(b, EXT_LIST4, 4));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->angle, 30);
  EXPECT_EQ(t->mix, 1);
  ASSERT_NE(ext_get_rec15(b), nullptr);
  EXPECT_EQ(ext_get_rec15(b)->transparency, 0.5f);
  EXPECT_EQ(ext_get_style(b), 5);

  // An old file has no block: the flag says so and nothing is read.
  ENT_HEADER* old = obj_alloc(OT_LINE);
  // This stream is never opened, so the read can succeed only by leaving it alone.
  BFS none{};
  EXPECT_TRUE(ext_read(&none, old, 13635, 0));
  EXPECT_TRUE(old->flags & ENT_NO_EXT_BLOCK);
  // Objects made inside a test are destroyed by the test, since the fixture frees only object_ and
  // the scene's lists.
  for (ENT_HEADER* e : {plain, a, b, old}) obj_destroy(e, nullptr);
}

TEST_F(ExtTest, TheSixthWorkRecordIsNullAndItsUsersSay13004) {
  EXT_WORK* taken[5];
  // Five loans empty the pool, so the next request gets null rather than a new allocation.
  for (EXT_WORK*& w : taken) ASSERT_NE(w = ext_work_alloc(), nullptr);
  EXPECT_EQ(ext_work_alloc(), nullptr);
  ext_list2_put(object_, 7, 0);
  BFS s{};
  test_env::TempFolder dir("model19_ext_full");
  ASSERT_TRUE(bfs_open(&s, (dir.str() + "x.bin").c_str(), 0));
  // Writing part data needs a work record; with none left it must fail and leave a message naming
  // ext_write.
  EXPECT_FALSE(ext_write(&s, object_, 0));
  bfs_close(&s);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("ext_write"), std::string::npos);
  for (EXT_WORK* w : taken) ext_work_release(w);
  EXPECT_NE(ext_work_alloc(), nullptr);
}

// The mapping sets through the kernel's work records, as the tables install
// them: a set written lands in the part sections (a variant not set follows
// part 0) and reads back; a mapping part written with its masks clear
// changes nothing; with every pool record lent nothing is read or written.
TEST_F(ExtTest, MappingSetsGoThroughThePoolsWorkRecords) {
  ASSERT_NE(object_services.attr_write_work, nullptr);
  MAPSET set;
  mapset_init(&set, 1003);
  ASSERT_GT(set.variant_count, 3);
  // Variant 2 is set and must be stored. Variant 3 carries a material but is not set, so its 5
  // must not reach the object.
  set.entries[2].set = 1;
  set.entries[2].material = 9;
  set.entries[3].set = 0;
  set.entries[3].material = 5;
  ASSERT_EQ(mapset_write_object(&set, object_), 1);
  EXPECT_EQ(ext_get_style(object_), 1003);
  std::uint8_t keys[8];
  std::int32_t values[8];
  ASSERT_EQ(ext_list_read(object_, EXT_LIST2, keys, values), 1);
  EXPECT_EQ(keys[0], 2);
  EXPECT_EQ(values[0], 9);
  MAPSET back;
  // Starting from the empty code shows that 1003 comes from the object, where it was kept as the
  // style number.
  mapset_init(&back, MAPSET_EMPTY_CODE);
  ASSERT_EQ(mapset_read_object(&back, object_), 1);
  EXPECT_EQ(back.mapper_code, 1003);
  EXPECT_EQ(back.entries[2].material, 9);
  EXPECT_EQ(back.entries[2].set, 1);
  EXPECT_EQ(back.entries[3].set, 0);
  EXPECT_EQ(ext_work_in_use(), 0);

  void* work = object_services.work_alloc();
  ASSERT_NE(work, nullptr);
  ASSERT_EQ(object_services.attr_read_work(object_, work), 1);
  MAPSET_WORK* mapping = object_services.work_mapping(work);
  // The write still reports success, but without a mask bit the stored 9 stays.
  mapping->variants[2].material = 11;  // no mask: not a change
  ASSERT_EQ(object_services.attr_write_work(object_, work), 1);
  object_services.work_release(work);
  ASSERT_EQ(ext_list_read(object_, EXT_LIST2, keys, values), 1);
  EXPECT_EQ(values[0], 9);

  EXT_WORK* taken[5];
  for (EXT_WORK*& w : taken) ASSERT_NE(w = ext_work_alloc(), nullptr);
  // With the pool empty both directions return 0, and the 12 must not be stored even in part.
  set.entries[2].material = 12;
  EXPECT_EQ(mapset_write_object(&set, object_), 0);
  EXPECT_EQ(mapset_read_object(&back, object_), 0);
  for (EXT_WORK* w : taken) ext_work_release(w);
  ASSERT_EQ(ext_list_read(object_, EXT_LIST2, keys, values), 1);
  EXPECT_EQ(values[0], 9);
  mapset_free(&set);
  mapset_free(&back);
}

TEST_F(ExtTest, CopiedAttributesBringThePartSectionsAndTheLightRecord) {
  ext_list2_put(object_, 3, 1);
  std::uint8_t light[EXT_REC120_SIZE] = {1, 2, 3};
  ext_set_rec120(object_, light);
  ENT_HEADER* copy = obj_alloc(OT_BREP);
  // The copy starts without an extension record, so what it has afterwards came from object_:
  // material 3 on part 1 and the light bytes.
  omod_inherit_attrs(object_, copy);
  EXPECT_EQ(*ext_list_value(copy, 1), 3);
  ASSERT_NE(ext_get_rec120(copy), nullptr);
  EXPECT_EQ(ext_get_rec120(copy)[2], 3);
  obj_destroy(copy, nullptr);
}

TEST_F(ExtTest, WorkMemoryGrowsKeepingWhatIsUsed) {
  // The used counts are set by hand before growing because they decide what counts as in use; the
  // marked elements, 23 here and 5 below, must come through the move to larger arrays.
  geo_work.used_a = 2;
  geo_work.a1[23] = 9;
  geo_work_grow_a();
  EXPECT_EQ(geo_work.cap_a, 270);
  EXPECT_EQ(geo_work.a1[23], 9);
  geo_work.used_i = 3;
  geo_work.i2a[5] = 4;
  geo_work.i2b[5] = 4;
  geo_work_grow_i();
  EXPECT_EQ(geo_work.cap_i, 2319);
  EXPECT_EQ(geo_work.i2a[5], 4);
  EXPECT_EQ(geo_work.i2b[5], 0);  // kept empty
  geo_work_grow_c();
  geo_work_grow_d();
  EXPECT_EQ(geo_work.cap_d, 520);
}

}  // namespace
