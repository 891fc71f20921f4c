// The room's scene-file record: a room with walls and openings written, read
// back and written again byte for byte; copies; damaged records refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "furniture/tests/room_fixture.h"
#include "scene/file/scene_read.h"

namespace {

using body_test::Bytes;

// The tests rely on `write` and `read` being exact opposites: one turns an object into record
// bytes, the other builds a new object from them, so a second `write` can be compared with the
// first.
class RoomFileTest : public room_test::RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    // The reader looks types up in its own table. Here entry t holds t, so type numbers come back
    // unchanged. This has to follow the base set-up, which registers the Room type and so settles
    // `type_count`.
    scene_file_state.scene_reader.code = 13638;
    scene_file_state.scene_reader.types.clear();
    for (int t = 0; t < omod_table.type_count; ++t) scene_file_state.scene_reader.types.push_back(t);
  }
  static Bytes write(ENT_HEADER* e) {
    return body_test::written([e](BFS* s) { return scene_write_object(s, e); });
  }
  // Gives null when the record is refused, and checks that result and pointer agree. The caller
  // owns the object and hands it to `keep` so that it is destroyed with the test.
  static ENT_HEADER* read(const Bytes& bytes) {
    ENT_HEADER* e = nullptr;
    const int r = on(bytes, [&e](BFS* s) { return scene_read_object(s, &e); });
    EXPECT_EQ(r != 0, e != nullptr);
    return e;
  }
  // A room of four walls; wall 1 holds a window, a door, a bay and a lug.
  ENT_HEADER* furnished_room() {
    ParamSet r;
    wall_record(&r, 200, 1);
    ENT_HEADER* room = room_of({{0, 0, 0}, {5000, 0, 0}, {5000, 3000, 0}, {0, 3000, 0}}, &r);
    ENT_HEADER* wall = wall_of_edge(room, 1);
    ParamSet w;
    ParamSetFromWallWithLooks(wall, &w);
    const struct {
      int kind;
      double position, width, height, elevation, offset, depth;
    } items[] = {{RK_WINDOW, 400, 1000, 900, 800, -100, 200},
                 {RK_DOOR, 1800, 900, 2000, 0, -100, 200},
                 {RK_BAY, 3000, 600, 500, 1200, -100, 100},
                 {RK_LUG, 4000, 400, 2700, 0, 100, 300}};
    int number = 1;
    for (const auto& i : items) {
      WALL_OPENING o = item(i.kind, i.position, i.width, i.height, i.elevation, i.offset, i.depth);
      o.number = number++;
      w.add_opening(o);
    }
    // The openings are stored twice: in the wall's own data here, and below as one group per
    // opening in the wall's member list. Both must be in place before `RebuildRoom`.
    WallDataWrite(wall, &w);
    ENT_LIST* parts = omod_member_list(wall);
    for (int i = 0; i < w.opening_count(); ++i) {
      ENT_HEADER* holder = obj_alloc(OT_GROUP);
      mat4_identity(&ent_data_as<GROUP_DATA>(holder)->placement);
      OpeningDataWrite(holder, w.opening(i));
      // The owner is set by hand along with the list entry, so the two links agree.
      holder->owner = wall;
      lst_append_in_slot(0, parts, holder);
    }
    RebuildRoom(room);
    return room;
  }
};

TEST_F(RoomFileTest, ARoomWithEveryOpeningComesBackByteForByte) {
  ENT_HEADER* room = furnished_room();
  int walls, doors, windows, bays, lugs;
  CountRoomElements(room, &walls, &doors, &windows, &bays, &lugs);
  // Four walls and four openings, one of each kind.
  ASSERT_EQ(walls + doors + windows + bays + lugs, 8);
  const Bytes first = write(room);
  ASSERT_FALSE(first.empty());
  // Kept before the null check, so a failure further down still destroys it; `keep` passes null
  // through.
  ENT_HEADER* back = keep(read(first));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(write(back), first);
  // The contour, the data blocks of walls and openings.
  const ROOM_CONTOUR* a = RoomContourOf(static_cast<const ENT_HEADER*>(room));
  const ROOM_CONTOUR* b = RoomContourOf(static_cast<const ENT_HEADER*>(back));
  Bytes ca, cb;
  RoomContourPack(*a, &ca);
  RoomContourPack(*b, &cb);
  EXPECT_EQ(ca, cb);
  int back_counts[5];
  CountRoomElements(back, &back_counts[0], &back_counts[1], &back_counts[2], &back_counts[3], &back_counts[4]);
  // The counts keep the argument order of `CountRoomElements`: index 1 is doors, index 4 is lugs.
  EXPECT_EQ(back_counts[1], 1);
  EXPECT_EQ(back_counts[4], 1);
  for (ENT_HEADER* e = RoomMembers(back)->first; e; e = e->links[0].next) EXPECT_EQ(e->owner, back);
  // A copy owns a contour of its own and writes the same record.
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(room, &copy, 1, nullptr));
  keep(copy);
  EXPECT_EQ(write(copy), first);
  // Points count from 1, so this moves the copy's first corner; a shared contour would show 77 in
  // the original too.
  RoomPoint(copy, 1)->x = 77;
  EXPECT_EQ(RoomPoint(room, 1)->x, 0);
}

TEST_F(RoomFileTest, DamagedContoursAreRefused) {
  ParamSet r;
  // Left open, three corners give two walls, hence three points and two edges.
  ENT_HEADER* room = room_of({{0, 0, 0}, {3000, 0, 0}, {3000, 2000, 0}}, wall_record(&r), false);
  const Bytes good = write(room);
  Bytes contour;
  RoomContourPack(*RoomContourOf(static_cast<const ENT_HEADER*>(room)), &contour);
  // The contour's place in the record is found by searching for its packed bytes, so the test
  // needs no knowledge of what precedes it.
  const auto found = std::search(good.begin(), good.end(), contour.begin(), contour.end());
  ASSERT_NE(found, good.end());
  const std::size_t at = static_cast<std::size_t>(found - good.begin());
  // Copies the good record and overwrites one 32-bit field, low byte first, at an offset counted
  // from the contour's start.
  const auto with = [&](std::size_t offset, std::uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  // Edges follow the 16-byte header and the three points. Each takes 24 bytes, so `edges + 24 + 8`
  // is the third field of the second edge, where 4 is one past the last point.
  const std::size_t edges = 16 + 3 * ROOM_POINT_BYTES;
  const std::string damaged =
      std::string(txt_load(SCENE_TXT_DAMAGED)) + ": " + txt_res_field(SCENE_TXT_PART_NAMES, SCENE_PART_OBJECT);
  struct Case {
    const char* name;
    Bytes bytes;
    bool damage_message;
  };
  const Case cases[] = {
      {"points past the record", with(0, 0x01000000), false},
      {"edges past the record", with(4, 1000), false},
      {"an edge naming point 0", with(edges, 0), true},
      {"an edge naming point n + 1", with(edges + 24 + 8, 4), true},
  };
  for (const Case& c : cases) {
    lines().clear();
    // Taken before each read: a refused record must leave no half-built object alive.
    const std::int32_t live = scene_state.obj_live_count;
    EXPECT_EQ(read(c.bytes), nullptr) << c.name;
    EXPECT_EQ(scene_state.obj_live_count, live) << c.name;
    EXPECT_FALSE(lines().empty()) << c.name;
    if (c.damage_message && !lines().empty()) {
      EXPECT_EQ(lines().back(), damaged) << c.name;
    }
  }
  ENT_HEADER* back = keep(read(good));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(RoomEdgeCount(back), 2);
}

}  // namespace
