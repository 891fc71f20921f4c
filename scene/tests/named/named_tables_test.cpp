// Named shapes and bodies: the entry data buffer's growth, the section's
// bytes when nothing is used, a round trip, merging by name with renumbered
// references, padded body records, missing shapes, a deleted item failing a
// save, and counts larger than the section refused with the tables kept.
#include "scene/named/named_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/text/textutil.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/tests/geo_test.h"
#include "scene/file/scene_file_seams.h"

namespace {

class NamedTables : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    geo_test::GeoTest::SetUp();
    named_tables_init(1);
  }
  // save_all is put back to 0, since several tests set it and the next one may count on unused
  // entries being left out.
  void TearDown() override {
    named_tables_free(1);
    named_tables.save_all = 0;
    geo_test::GeoTest::TearDown();
  }
  // Closing hands the stream's block to the caller, so it is copied into the string and then freed
  // here. A refused write gives the word "failed" in place of bytes.
  static std::string written() {
    BFS s{};
    EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
    const int ok = named_tables_write(&s);
    void* block = nullptr;
    std::int32_t size = 0;
    bfs_close_mem(&s, &block, &size);
    std::string out(static_cast<const char*>(block), static_cast<std::size_t>(size));
    VFree(block);
    return ok ? out : std::string("failed");
  }
  // The stream works on a block of its own, filled from the string. The one byte more keeps the
  // request above zero for empty input, and the stream is still told the true size.
  static int read(const std::string& bytes) {
    BFS s{};
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    EXPECT_EQ(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())), 1);
    const int r = named_tables_read(&s);
    bfs_close(&s);
    return r;
  }
  // Gives 0 when the lookup leaves n untouched.
  static std::int32_t data_length(std::int32_t item) {
    std::int32_t n = 0;
    vstore_length(&named_tables.items, item, &n);
    return n;
  }
};

TEST_F(NamedTables, BufferGrowsInSteps) {
  EXPECT_EQ(edbuf_capacity(), 0);
  const std::vector<std::uint8_t> bytes(8193, 7);
  // One byte already takes a full step of 8192; 8193 bytes, one too many for it, take 16384.
  ASSERT_EQ(edbuf_append(1, bytes.data()), 1);
  EXPECT_EQ(edbuf_capacity(), 8192);
  edbuf_clear();
  ASSERT_EQ(edbuf_append(8193, bytes.data()), 1);
  EXPECT_EQ(edbuf_capacity(), 16384);
  EXPECT_EQ(edbuf_length(), 8193);
  // The store returns the number of the new item, which brings the same bytes back when loaded;
  // number 9 was never given out, so loading it fails.
  EXPECT_EQ(edbuf_store(), 1);
  EXPECT_EQ(edbuf_load_item(1), 1);
  EXPECT_EQ(edbuf_length(), 8193);
  EXPECT_EQ(edbuf_load_item(9), 0);
}

TEST_F(NamedTables, NothingUsedWritesTwoZeroCounts) {
  const double wh[2] = {2, 1};
  // The shape has no user and save_all is 0, so the writer leaves it out and only the two
  // four-byte counts remain.
  ASSERT_EQ(named_shape_add("S", 1000, wh, sizeof wh), 1);
  EXPECT_EQ(written(), std::string(8, '\0'));
  id_pair_add(0, 1, 0);  // an object uses shape 1
  // Two counts, one record of 268 bytes, then the shape's data: 4 bytes ahead of the two doubles
  // of 16, in all 296.
  EXPECT_EQ(written().size(), 8u + 268 + 4 + 16);
}

TEST_F(NamedTables, SavedTablesReadBackAsTheyWere) {
  // Without this neither the shape nor the bodies would be sure of a place in the section, as
  // nothing in a scene uses them.
  named_tables.save_all = 1;
  const double wh[2] = {2, 1};
  ASSERT_EQ(named_shape_add("Shape", 1000, wh, sizeof wh), 1);
  const std::uint8_t joint[28] = {1, 2, 3};
  ASSERT_EQ(named_body_add("Joint", 1, NAMED_SHAPE_REF | 1, joint, sizeof joint), 1);
  const std::uint8_t allowance[8] = {9};
  ASSERT_EQ(named_body_add("", 3, 0, allowance, sizeof allowance), 2);
  const std::string first = written();
  // The tables must be empty before the read, or the names would merge with those still there.
  named_tables_reset();
  ASSERT_EQ(read(first), 1);
  ASSERT_EQ(named_tables.shapes.count, 1);
  ASSERT_EQ(named_tables.bodies.count, 2);
  EXPECT_EQ(named_body_by_name("Joint")->shape, NAMED_SHAPE_REF | 1);
  EXPECT_EQ(named_shape_by_id(1)->use_count, 1);  // the body's reference counted
  // Writing again and getting the same bytes covers numbers, order and data in one check.
  EXPECT_EQ(written(), first);
}

TEST_F(NamedTables, LoadingMergesByNameAndRenumbers) {
  const double wh[2] = {2, 1};
  named_shape_add("S", 1000, wh, sizeof wh);
  named_shape_add("T", 1000, wh, sizeof wh);
  // A file of its own: T as id 1, U as id 2, a body using U, an unnamed one.
  named_tables.save_all = 1;
  named_tables_reset();
  const double other[2] = {5, 5};
  named_shape_add("T", 1000, other, sizeof other);
  named_shape_add("U", 1000, other, sizeof other);
  named_body_add("B", 2, NAMED_SHAPE_REF | 2, nullptr, 0);
  named_body_add("", 2, 0, nullptr, 0);
  const std::string file = written();
  named_tables_reset();
  // The scene now has S as 1, T as 2 and an unnamed body as 1, so the file's numbers clash with
  // its own.
  named_shape_add("S", 1000, wh, sizeof wh);
  named_shape_add("T", 1000, wh, sizeof wh);
  named_body_add("", 2, 0, nullptr, 0);
  ASSERT_EQ(read(file), 1);
  ASSERT_EQ(named_tables.shapes.count, 3);  // T merged, U added
  // The file's T, 1, merges with the scene's 2; its U, 2, is new and becomes 3. The reference of
  // body B moves with it from 2 to 3.
  EXPECT_EQ(id_remap(0, 1), 2);
  EXPECT_EQ(id_remap(0, 2), 3);
  EXPECT_EQ(named_shape_by_name("U")->id, 3);
  EXPECT_EQ(named_body_by_name("B")->shape, NAMED_SHAPE_REF | 3);
  EXPECT_EQ(shape_ref_remap(NAMED_SHAPE_REF | 1, 1, 1), NAMED_SHAPE_REF | 2);
  EXPECT_EQ(named_shape_by_name("T")->use_count, 1);
  EXPECT_EQ(edbuf_load_item(named_shape_by_name("T")->data), 1);
  double kept[2];
  std::memcpy(kept, edbuf_bytes() + 4, sizeof kept);
  EXPECT_EQ(kept[0], 2);  // the scene's own data stay
  EXPECT_EQ(named_tables.bodies.count, 3);  // an empty name is always added
  // The file's first body, B, comes after the scene's unnamed one, so 1 becomes 2.
  EXPECT_EQ(body_ref_remap(1, 1, 1), 2);
}

TEST_F(NamedTables, BodyRecordsArePaddedAndMissingShapesDropped) {
  named_tables.save_all = 1;
  const std::uint8_t four[4] = {1, 2, 3, 4};
  // Four bytes in each of three classes: class 3 is padded to 8 and class 1 to 28, while class 7
  // keeps its 4.
  named_body_add("allowance", 3, 0, four, 4);
  // No shape 9 exists; the body itself must survive the read, with its reference set to 0.
  named_body_add("joint", 1, NAMED_SHAPE_REF | 9, four, 4);
  named_body_add("other", 7, 0, four, 4);
  const std::string file = written();
  named_tables_reset();
  ASSERT_EQ(read(file), 1);
  EXPECT_EQ(data_length(named_body_by_name("allowance")->data), 8);
  EXPECT_EQ(data_length(named_body_by_name("joint")->data), 28);
  EXPECT_EQ(data_length(named_body_by_name("other")->data), 4);
  EXPECT_EQ(named_body_by_name("joint")->shape, 0);
  ASSERT_EQ(edbuf_load_item(named_body_by_name("allowance")->data), 1);
  // The padding is zeros behind the given bytes. The length is passed because the text holds zero
  // bytes itself.
  EXPECT_EQ(std::memcmp(edbuf_bytes(), "\x01\x02\x03\x04\0\0\0\0", 8), 0);
}

TEST_F(NamedTables, ADeletedItemFailsTheSave) {
  named_tables.save_all = 1;
  const double wh[2] = {2, 1};
  named_shape_add("S", 1000, wh, sizeof wh);
  // The shape still names the item, but its data are gone, so the write has to fail as a whole
  // rather than give a shape without data.
  ASSERT_EQ(vstore_delete(&named_tables.items, named_shape_by_id(1)->data), 1);
  EXPECT_EQ(written(), "failed");
}

TEST_F(NamedTables, CountsBeyondTheSectionAreRefused) {
  const double wh[2] = {2, 1};
  // Stands in the tables beforehand, so that a count of 1 after each refusal shows they were kept.
  named_shape_add("S", 1000, wh, sizeof wh);
  // The first case claims 2147483647 shapes with 8 bytes behind the count; the second has only two
  // of the count's four bytes.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"huge shape count", std::string("\xff\xff\xff\x7f", 4) + std::string(8, '\0')},
      {"short count", std::string("\0\0", 2)},
  };
  // A shape whose data length runs past the end.
  std::string record(268, '\0');
  record[0] = 'X';
  record[256] = 1;
  // Says that 2147483632 bytes of data follow, though only four zero bytes come after the record.
  // The field sits at byte 260, lowest byte first.
  const std::uint32_t field = NAMED_BYTES_FOLLOW | 0x7ffffff0u;
  for (int k = 0; k < 4; ++k) record[260 + k] = static_cast<char>(field >> (8 * k));
  const std::string long_data = std::string("\x01\0\0\0", 4) + record + std::string(4, '\0');
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.bytes), 0) << c.what;
    EXPECT_EQ(named_tables.shapes.count, 1) << c.what;
  }
  // The count and the record itself are in order, so the refusal must come from the data length,
  // and X must not stay behind.
  EXPECT_EQ(read(long_data), 0);
  EXPECT_EQ(named_tables.shapes.count, 1);
  EXPECT_EQ(named_shape_by_name("X"), nullptr);
}

// The band strips of a panel (members of kind 404) name body records in
// their blob: the save keeps those records, which the reader looks for.
TEST_F(NamedTables, APanelsBandStripsKeepTheirBodies) {
  text_init_tables();
  // The pools and model tables have to exist before objects are allocated, and they go last, after
  // the panel is destroyed.
  ASSERT_TRUE(ext_pools_init());
  ASSERT_TRUE(omod_build_tables());
  const std::uint8_t allowance[8] = {9};
  ASSERT_EQ(named_body_add("", 3, 0, allowance, sizeof allowance), 1);
  ENT_HEADER* panel = obj_alloc(OT_PANEL);
  ENT_HEADER* strip = obj_alloc(OT_POINT);
  // Kind 404 is 0x194, stored as 0x94, 0x01; the 1 after it is the number of the body record.
  const std::uint8_t blob[16] = {14, 0, 404 & 0xFF, 404 >> 8, 1};  // body record 1 (the length leaves out its own two bytes)
  strip->blob = blob16_copy(blob);
  lst_append_in_slot(0, &ent_data_as<PANEL_DATA>(panel)->members, strip);
  // The marks are made through the scene file's own hooks: cleared first, then set from the panel.
  // save_all is 0, so the body can reach the section only through its mark.
  named_tables_seams_install();
  scene_file_seams.shape_tables_clear_marks();
  scene_file_seams.shape_tables_mark(panel);
  EXPECT_NE(written(), std::string(8, '\0'));
  named_tables_seams_remove();
  obj_destroy(panel, nullptr);
  omod_free_tables();
  ext_pools_free();
}

TEST_F(NamedTables, RegistrationsAndTheSceneSlots) {
  // Stops the test on a null, because the next lines read through the result.
  ASSERT_NE(shape_kind_find(1003), nullptr);
  EXPECT_NE(shape_kind_find(1003)->build, nullptr);
  EXPECT_EQ(shape_kind_find(1)->build, &shape_copy_stored);
  EXPECT_EQ(shape_kind_find(2)->params, &shape_outline_rect_params);
  EXPECT_EQ(shape_kind_find(3)->corners, &shape_outline_quad_corners);
  // These totals change whenever a kind or class is registered or taken out.
  EXPECT_EQ(named_tables.shape_kinds.count, 14);
  EXPECT_EQ(named_tables.body_classes.count, 5);
  EXPECT_EQ(body_class_min_size(2), 28);
  EXPECT_EQ(body_class_min_size(3), 8);
  // 0 means no smallest size, so data of that class need no padding.
  EXPECT_EQ(body_class_min_size(4), 0);
  named_tables_seams_install();
  EXPECT_EQ(scene_file_seams.shape_tables_write, &named_tables_write);
  named_tables_seams_remove();
  // Removing must empty the slot again, or a later scene save would still call into these tables.
  EXPECT_EQ(scene_file_seams.shape_tables_write, nullptr);
}

}  // namespace
