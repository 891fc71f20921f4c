// The cutting file's name field and header records, the scene's base name and
// the furniture-unit test.
#include "furniture/panels/cut2_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "furniture/tests/furn_fixture.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"

namespace {

using Cut2Test = furn_test::FurnTest;

// A CutName holds its length in byte 0, up to 50 characters from byte 1, and a zero at byte 51.
// Sixty letters are therefore cut to 50, and the length byte says 50, not 60.
TEST(CutName, SetGetAndClear) {
  CutName n;
  const std::string sixty(60, 'q');
  CutNameSet(&n, sixty.c_str());
  EXPECT_EQ(n[0], 50);
  EXPECT_EQ(CutNameGet(n), std::string(50, 'q'));
  EXPECT_EQ(n[51], 0);
  CutNameSet(&n, "abc");
  EXPECT_EQ(n[0], 3);
  // The shorter name goes over the fifty letters set before, so a blank right after "abc" shows
  // that the old text was overwritten with padding.
  EXPECT_EQ(n[4], ' ');
  EXPECT_EQ(CutNameGet(n), "abc");
  CutNameClear(&n);
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(CutNameGet(n), "");
}

// The header record laid out from its table, field by field.
CutRecord expected(const char* title, const char* unit) {
  CutRecord r{};
  // Builds a name by hand, without CutNameSet, so that a mistake there cannot hide in the expected
  // bytes. The blanks go in first because the text then overwrites the front of them.
  const auto name_at = [&r](std::size_t at, const char* text) {
    r[at] = static_cast<std::uint8_t>(std::strlen(text));
    std::memset(r.data() + at + 1, ' ', 50);
    std::memcpy(r.data() + at + 1, text, std::strlen(text));
    r[at + 51] = 0;
  };
  name_at(0, title);
  r[84] = r[85] = r[86] = r[87] = 1;  // colours at 88..103 are black (0)
  name_at(104, unit);
  return r;
}

TEST(Cut2Headers, ByteForByte) {
  EXPECT_EQ(Cut2MaterialHeader(), expected("CuttingMaterial", "mm."));
  EXPECT_EQ(Cut2DetailHeader(), expected("CuttingDetail", ""));
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 1024), 1);
  ASSERT_EQ(WriteCut2MaterialHeader(&s), 1);
  ASSERT_EQ(WriteCut2DetailHeader(&s), 1);
  void* block = nullptr;
  std::int32_t length = 0;
  // Closing the memory stream hands its block to the test, which has to release it with VFree.
  ASSERT_EQ(bfs_close_mem(&s, &block, &length), 1);
  ASSERT_EQ(length, 2 * CUT_RECORD_BYTES);
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  EXPECT_EQ(std::memcmp(bytes, Cut2MaterialHeader().data(), CUT_RECORD_BYTES), 0);
  EXPECT_EQ(std::memcmp(bytes + CUT_RECORD_BYTES, Cut2DetailHeader().data(), CUT_RECORD_BYTES), 0);
  VFree(block);
}

TEST_F(Cut2Test, SceneBaseNameAndUnits) {
  SCENE_INFO* kept = scene_file_state.scene_info_current;
  auto info = std::make_unique<SCENE_INFO>();
  // The folder has a dot of its own: the name starts after the last backslash, and just ".j7"
  // comes off.
  std::strcpy(info->path, "C:\\Work\\Kitchen.v2\\Шкаф.j7");
  scene_file_state.scene_info_current = info.get();
  EXPECT_EQ(ScenePathBaseName(), "Шкаф");
  // The global must stop pointing at info before the test ends and the unique_ptr frees it.
  scene_file_state.scene_info_current = kept;

  struct Case {
    double obj_type;  // < 0: none
    bool unit_code;
    int unit;
  } const cases[] = {{-1, false, 0}, {-1, true, 1}, {9, false, 1}, {10, false, 0}, {10, true, 1}, {0, false, 1}};
  // A unit code makes the object a unit whatever its type, as type 10 with a code shows. Without
  // one, types 0 and 9 count, while type 10 or no type gives 0.
  for (const Case& c : cases) {
    ENT_HEADER* e = composite(OT_GROUP);
    if (c.obj_type >= 0) set_number(e, FA_ObjType, c.obj_type);
    if (c.unit_code) set_text(e, FA_UnitCode, "U1");
    EXPECT_EQ(IsFurnitureUnitObject(e), c.unit) << c.obj_type << " " << c.unit_code;
    obj_destroy(e, nullptr);
  }
}

}  // namespace
