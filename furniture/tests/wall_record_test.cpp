// The wall record, its openings and data blocks, and the standard-room
// parameters, over small wall objects built in the test.
#include "furniture/room/wall_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "furniture/tests/furn_fixture.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/sys_attrs.h"

namespace {

// Checks three things: wall and opening records packed into an object's blob and read back,
// opening offsets and depths recomputed when the wall's side or thickness changes, and room
// parameters set, reported and copied. Where objects are involved, one blob lies on the wall and
// one on each opening below it, and ParamSetFromWall gathers both into a ParamSet. Those tests use
// this fixture because prototype texts need an attribute definition held in global state; the
// others work on plain records. The little-endian readers check the byte layout independently of
// the unpacking routines.
class WallRecordTest : public furn_test::FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    // Registration is open just for this one definition, and its id must come back positive before
    // a test may use it.
    ui_registration_open = 1;
    sys_attrs_state.sys_attr_defs[SYS_ATTR_PROTO_INFO] =
        attr_def_create("$ProtoInfo", "", ATTR_LINES, 30, 255, 0x02, nullptr);
    ui_registration_open = 0;
    ASSERT_GT(sys_attrs_state.sys_attr_defs[SYS_ATTR_PROTO_INFO], 0);
  }
  void TearDown() override {
    // The table is global, so the id must not outlive the test that registered it.
    sys_attrs_state.sys_attr_defs[SYS_ATTR_PROTO_INFO] = 0;
    FurnTest::TearDown();
  }

  static ENT_HEADER* opening_object(const WALL_OPENING& item) {
    ENT_HEADER* e = composite(OT_GROUP);
    OpeningDataWrite(e, &item);
    return e;
  }
  // A failed assertion here returns from the helper alone; the calling test goes on.
  static void set_proto_info(ENT_HEADER* e, const char* text) {
    ASSERT_TRUE(obj_set_attr(sys_attrs_state.sys_attr_defs[SYS_ATTR_PROTO_INFO], e, text));
  }
};

// The cast to 16 bits restores the sign: bytes FD FF make 65533, which becomes -3.
int wall_le16(const std::uint8_t* b, int at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); }
// Assembles the bits byte by byte because the doubles sit at unaligned offsets such as 30 and 38,
// and so that the result does not depend on the host's byte order.
double wall_le64(const std::uint8_t* b, int at) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
// The top byte is made unsigned before the shift, so a set high bit never lands in the sign bit of
// an int; the final cast turns FD FF FF FF into -3.
std::int32_t wall_le32(const std::uint8_t* b, int at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(WallOpening, InitGivesTheKindsSizesOrADoor) {
  struct Case {
    int kind, want_kind;
    double width, height, depth;
  };
  // Kinds 113 and 0 have no sizes of their own here: both come back as kind 106 with the door's
  // 900 x 1900 x 200.
  const Case cases[] = {
      {103, 103, 1000, 900, 100}, {109, 109, 1000, 900, 100}, {111, 111, 1000, 900, 100},
      {106, 106, 900, 1900, 200}, {113, 106, 900, 1900, 200}, {0, 106, 900, 1900, 200},
  };
  for (const Case& c : cases) {
    WALL_OPENING item;
    WallOpeningInit(&item, c.kind);
    EXPECT_EQ(item.kind, c.want_kind) << c.kind;
    EXPECT_EQ(item.width, c.width) << c.kind;
    EXPECT_EQ(item.height, c.height) << c.kind;
    EXPECT_EQ(item.depth, c.depth) << c.kind;
    EXPECT_EQ(item.position, 100);
    EXPECT_EQ(item.elevation + item.offset + item.number + item.proto_id + item.reserved, 0);
    EXPECT_EQ(item.proto_info, nullptr);
    EXPECT_EQ(item.name[0], '\0');
  }
}

TEST(RoomKinds, ListIndexesAndTexts) {
  // Kind 113 has its own defaults index, 4, although WallOpeningInit turns it into a 106.
  const std::pair<int, int> defaults[] = {{103, 0}, {104, 0}, {105, 0}, {106, 1}, {101, 1}, {109, 2},
                                          {110, 2}, {111, 3}, {112, 3}, {113, 4}, {114, 1}};
  for (auto [kind, index] : defaults) EXPECT_EQ(OpeningDefaultsIndex(kind), index) << kind;
  EXPECT_EQ(RoomKindNameItem(101), 0);
  EXPECT_EQ(RoomKindNameItem(113), 5);
  EXPECT_EQ(RoomKindNameItem(114), 6);
  EXPECT_EQ(RoomKindMissingText(106), 29042);
  EXPECT_EQ(RoomKindMissingText(114), 0);
}

TEST_F(WallRecordTest, WallDataRoundTripKeepsEveryValueButTheTransientOnes) {
  ParamSet out;
  out.Thickness = 250.5;
  out.HWall = 2800;
  out.BorderPlace = 900;
  out.BorderHeight = 150;
  out.SidePlace = 1;
  out.NumLayer = 3;
  out.Hidden = 1;
  out.WallNo = 7;
  out.length = 4321.25;
  ENT_HEADER* wall = composite(OT_GROUP);
  WallDataWrite(wall, &out);
  WallDataWrite(wall, &out);  // the old block is replaced, not leaked

  const std::uint8_t* b = wall->blob;
  // The leading word counts the bytes after itself: the last double starts at 46 and ends at 54,
  // and 54 - 2 = 52.
  EXPECT_EQ(wall_le16(b, 0), 52);
  EXPECT_EQ(wall_le16(b, 2), 101);
  EXPECT_EQ(wall_le64(b, 4), 250.5);
  EXPECT_EQ(wall_le64(b, 12), 2800);
  EXPECT_EQ(wall_le16(b, 20), 1);
  EXPECT_EQ(wall_le16(b, 22), 3);
  EXPECT_EQ(wall_le16(b, 24), 1);
  EXPECT_EQ(wall_le32(b, 26), 7);
  EXPECT_EQ(wall_le64(b, 30), 4321.25);
  EXPECT_EQ(wall_le64(b, 38), 900);
  EXPECT_EQ(wall_le64(b, 46), 150);

  ParamSet in;
  // Preset to a value the block does not carry, so the 0 found below proves that reading resets
  // it.
  in.organiser = 1;
  EXPECT_EQ(ParamSetFromWall(wall, &in, 1), 1);
  EXPECT_EQ(in.Thickness, 250.5);
  EXPECT_EQ(in.HWall, 2800);
  EXPECT_EQ(in.BorderPlace, 900);
  EXPECT_EQ(in.BorderHeight, 150);
  EXPECT_EQ(in.SidePlace, 1);
  EXPECT_EQ(in.NumLayer, 3);
  EXPECT_EQ(in.Hidden, 1);
  EXPECT_EQ(in.WallNo, 7);
  EXPECT_EQ(in.length, 4321.25);
  EXPECT_EQ(in.source, wall);
  EXPECT_EQ(in.opening_count(), 0);  // a wall without members
  EXPECT_EQ(in.organiser, 0);
  obj_destroy(wall, nullptr);
}

TEST_F(WallRecordTest, BadBlocksReadAsNothing) {
  ENT_HEADER* wall = with_kind(101);  // 2 bytes after the length: too short
  ParamSet in;
  // A stale number, to show that a failed read clears the record instead of leaving it alone.
  // Thickness also ends at 0, not at the 300 that ParamSetInit gives.
  in.WallNo = 5;
  EXPECT_EQ(ParamSetFromWall(wall, &in, 1), 0);
  EXPECT_EQ(in.WallNo, 0);
  EXPECT_EQ(in.Thickness, 0);

  ParamSet other;
  WallDataWrite(wall, &other);
  // Low byte of the kind word at offset 2. The length stays valid, so the kind alone makes the
  // read fail.
  wall->blob[2] = 102;  // a wall piece's kind
  EXPECT_EQ(ParamSetFromWall(wall, &in, 0), 0);

  WALL_OPENING item{};
  EXPECT_EQ(OpeningDataRead(wall, &item), 0);
  // The item started zeroed, so the -1 was written by the failed read: callers can tell it from
  // any real kind.
  EXPECT_EQ(item.kind, -1);
  obj_destroy(wall, nullptr);
}

TEST_F(WallRecordTest, WallUnpacksItsOpeningsInOrderWithTheLastPrototypeText) {
  ParamSet rec;
  rec.WallNo = 2;
  ENT_HEADER* wall = composite(OT_GROUP);
  WallDataWrite(wall, &rec);

  WALL_OPENING window;
  WallOpeningInit(&window, 103);
  window.number = 4;
  window.elevation = 850;
  window.offset = -300;
  window.reserved = 9;
  window.proto_id = 12;
  ENT_HEADER* w = add(wall, opening_object(window));
  // Two members carry prototype texts: the later one wins; a plain member is skipped.
  set_proto_info(add(w, composite(OT_GROUP)), "first");
  add(w, composite(OT_GROUP));
  // Holds zero bytes inside, so its length has to come from sizeof: 11 with the literal's own
  // terminator, 10 without. Measured as a C string it would end after "one".
  const char lines[] = "\x01one\0two\0\x01";
  set_proto_info(add(w, composite(OT_GROUP)), lines);

  add(wall, with_kind(102));  // a wall piece is no opening
  WALL_OPENING door;
  WallOpeningInit(&door, 106);
  door.number = 1;
  ENT_HEADER* d = add(wall, opening_object(door));
  // The door's proto_id is still 0 from WallOpeningInit, so this text is not picked up and
  // proto_info stays null.
  set_proto_info(add(d, composite(OT_GROUP)), "ignored without a prototype id");
  WALL_OPENING lug;
  WallOpeningInit(&lug, 111);
  lug.number = 9;
  add(wall, opening_object(lug));

  ParamSet in;
  ASSERT_EQ(ParamSetFromWall(wall, &in, 1), 1);
  // Four members lie below the wall, but the 102 piece takes no index: window, door and lug become
  // 0, 1 and 2.
  ASSERT_EQ(in.opening_count(), 3);
  const WALL_OPENING* a = in.opening(0);
  EXPECT_EQ(a->kind, 103);
  EXPECT_EQ(a->width, 1000);
  EXPECT_EQ(a->elevation, 850);
  EXPECT_EQ(a->offset, -300);
  EXPECT_EQ(a->reserved, 9);
  EXPECT_EQ(a->proto_id, 12);
  ASSERT_NE(a->proto_info, nullptr);
  EXPECT_EQ(std::string(a->proto_info, sizeof lines - 1), std::string(lines, sizeof lines - 1));
  EXPECT_EQ(in.opening(1)->kind, 106);
  EXPECT_EQ(in.opening(1)->proto_info, nullptr);
  EXPECT_EQ(in.opening(2)->kind, 111);
  // Looks up by the opening's number and answers its index: number 9 belongs to the lug at index
  // 2.
  EXPECT_EQ(ParamSetFindOpening(&in, 9), 2);
  EXPECT_EQ(ParamSetFindOpening(&in, 5), OPENING_NOT_FOUND);

  // Copies own their texts: freeing one leaves the other whole.
  WALL_OPENING copy{};
  WallOpeningCopy(&copy, a);
  // The pointer a refers to an opening of this record, so only the copy may be read from here on.
  ParamSetFreeOpenings(&in);
  // Skips the leading 0x01 byte; the string then ends at the zero after "one".
  EXPECT_EQ(std::string(copy.proto_info + 1), "one");
  WallOpeningFree(&copy);
  EXPECT_EQ(in.opening_count(), 0);
  obj_destroy(wall, nullptr);
}

TEST(OpeningData, PacksFieldsAtTheirOffsets) {
  WALL_OPENING item;
  WallOpeningInit(&item, 109);
  item.position = 1234.5;
  item.number = -3;
  item.proto_id = 77;
  std::uint8_t b[OPENING_DATA_SIZE];
  OpeningDataPack(&item, b);
  // Same rule as for walls: proto_id at 60 ends at 64, less the 2 bytes of the length word.
  EXPECT_EQ(wall_le16(b, 0), 62);
  EXPECT_EQ(wall_le16(b, 2), 109);
  EXPECT_EQ(wall_le64(b, 4), 1000);
  EXPECT_EQ(wall_le64(b, 20), 100);
  EXPECT_EQ(wall_le64(b, 32), 1234.5);
  EXPECT_EQ(wall_le32(b, 56), -3);
  EXPECT_EQ(wall_le32(b, 60), 77);
  WALL_OPENING back{};
  ASSERT_EQ(OpeningDataUnpack(b, &back), 1);
  EXPECT_EQ(back.kind, 109);
  EXPECT_EQ(back.position, 1234.5);
  EXPECT_EQ(back.number, -3);
  EXPECT_EQ(back.proto_id, 77);
}

TEST(Refit, BayDeeperThanTheWall) {
  ParamSet wall;
  WALL_OPENING bay;
  WallOpeningInit(&bay, 109);
  bay.depth = 400;
  RefitOpening(&wall, &bay);
  // The wall has the default thickness of 300, and a bay of 400 is cut to 20 less than that.
  EXPECT_EQ(bay.depth, 280);

  WallOpeningInit(&bay, 109);
  bay.depth = 400;
  wall.add_opening(bay);
  // Side and thickness are unchanged, yet the same bay ends at 180 here, not 280: this call and
  // RefitOpening are not interchangeable for bays that are too deep.
  ParamSetRefitOpenings(&wall, 0, 300);
  EXPECT_EQ(wall.opening(0)->depth, 180);
}

// Offsets after a refit, t = 300: windows fill the body, bays keep to their
// face, lugs stand out of theirs.
TEST(Refit, OffsetsBySidePlace) {
  struct Case {
    int side, kind;
    double depth, offset, want;
  };
  // The body spans 0 to 300 for side 0, -150 to 150 for side 1 and -300 to 0 for side 2. A bay
  // whose offset is off the near face goes to the far one, less its depth: 300 - 100 = 200. For a
  // lug the sign chooses: negative gives near face minus depth (-150 - 100 = -250), otherwise the
  // far face itself. The side 0 window keeps its 50.
  const Case cases[] = {
      {0, 103, 100, 50, 50},     {0, 109, 100, 5, 200},     {0, 109, 100, 0, 0},
      {0, 111, 100, 5, 300},     {0, 111, 100, -5, -100},   {1, 106, 100, 0, -150},
      {1, 109, 100, -150, -150}, {1, 109, 100, 0, 50},      {1, 111, 100, 5, 150},
      {1, 111, 100, -5, -250},   {2, 103, 100, 0, -300},    {2, 109, 100, -300, -300},
      {2, 109, 100, 10, -100},   {2, 111, 100, -5, -400},   {2, 111, 100, 0, 0},
  };
  for (const Case& c : cases) {
    ParamSet wall;
    wall.SidePlace = static_cast<std::int16_t>(c.side);
    WALL_OPENING item;
    WallOpeningInit(&item, c.kind);
    item.depth = c.depth;
    item.offset = c.offset;
    RefitOpening(&wall, &item);
    EXPECT_EQ(item.offset, c.want) << c.side << " " << c.kind << " " << c.offset;
  }
}

TEST(Refit, WallChangesCarryOpeningsIntoTheNewFrame) {
  struct Case {
    int old_side, new_side;
    double old_t, new_t;
    int kind;
    double offset, want_offset, want_depth;
  };
  // Worked row: side 1 at 300 has its far face at 150, which a bay at 50 with depth 100 touches;
  // side 0 at 400 has it at 400, so the bay moves to 300. Windows and doors take the new thickness
  // as depth, while bays and lugs keep 100. The lug at -400 stands before the near face and stays
  // there, at 0 - 100.
  const Case cases[] = {
      // A window across the whole wall moves with the body.
      {0, 2, 300, 300, 103, 0, -300, 300},
      {2, 0, 300, 200, 106, -300, 0, 200},
      {1, 2, 300, 400, 103, -150, -400, 400},
      // A bay on the near face stays there; one on the far face follows it.
      {1, 0, 300, 400, 109, -150, 0, 100},
      {1, 0, 300, 400, 109, 50, 300, 100},
      {2, 1, 300, 300, 109, -300, -150, 100},
      {0, 1, 300, 300, 109, 200, 50, 100},
      // A lug beyond the far face stays beyond it.
      {0, 2, 300, 200, 111, 300, 0, 100},
      {2, 0, 300, 300, 111, -400, -100, 100},
      {2, 1, 300, 300, 111, 0, 150, 100},
  };
  for (const Case& c : cases) {
    ParamSet wall;
    wall.SidePlace = static_cast<std::int16_t>(c.new_side);
    wall.Thickness = c.new_t;
    WALL_OPENING item;
    WallOpeningInit(&item, c.kind);
    item.offset = c.offset;
    wall.add_opening(item);
    // The record must already hold the new side and thickness; the old ones come as arguments,
    // since they tell which face each opening was on.
    ParamSetRefitOpenings(&wall, c.old_side, c.old_t);
    EXPECT_EQ(wall.opening(0)->offset, c.want_offset) << c.old_side << "->" << c.new_side << " " << c.kind;
    EXPECT_EQ(wall.opening(0)->depth, c.want_depth) << c.old_side << "->" << c.new_side << " " << c.kind;
  }
}

TEST(RoomParams, DefaultsAndBareRecord) {
  ROOM_PARAMS room;
  EXPECT_EQ(room.diagonal, 5000);
  EXPECT_EQ(room.SidePlace, 2);
  EXPECT_EQ(room.HideType, 22);
  ASSERT_EQ(room.hang_count, 2);
  EXPECT_EQ(room.hang_levels[0], 1500);
  EXPECT_EQ(room.hang_levels[1], 1700);
  EXPECT_EQ(room.wall_looks.mapper_code, ROOM_LOOKS_WALL);
  EXPECT_EQ(room.floor_looks.mapper_code, ROOM_LOOKS_FLOOR);
  EXPECT_EQ(room.ceiling_looks.mapper_code, ROOM_LOOKS_CEILING);
  // With 1 as second argument the record is left bare: no hanging levels and no looks, in contrast
  // to the constructor's defaults.
  RoomParamsInit(&room, 1);
  EXPECT_EQ(room.hang_count, 0);
  EXPECT_EQ(room.hang_levels, nullptr);
  EXPECT_EQ(room.wall_looks.mapper_code, 0);
  EXPECT_EQ(room.wall_looks.variant_count, 0);
}

TEST(RoomParams, SetByCode) {
  struct Case {
    int code;
    double value;
    int answer;
    // Pointers to members, so one loop can check different fields; a null one means that only the
    // answer is checked.
    double ROOM_PARAMS::*field;
    std::int32_t ROOM_PARAMS::*flag;
    double want;
  };
  // Codes 0 and 18 lie outside the accepted range and answer 0. Flags are reduced to 0 or 1: 0.4
  // counts as 0, -2 as 1.
  const Case doubles[] = {
      {1, 4100, 1, nullptr, nullptr, 0}, {5, 5100, 1, &ROOM_PARAMS::diagonal, nullptr, 5100},
      {6, 2500, 1, &ROOM_PARAMS::HWall, nullptr, 2500}, {7, 120, 1, &ROOM_PARAMS::Thickness, nullptr, 120},
      {12, 99, 1, &ROOM_PARAMS::length150, nullptr, 99}, {14, 1000, 1, &ROOM_PARAMS::BorderPlace, nullptr, 1000},
      {15, 250, 1, &ROOM_PARAMS::BorderHeight, nullptr, 250}, {16, 0.4, 1, nullptr, &ROOM_PARAMS::organiser, 0},
      {17, -2, 1, nullptr, &ROOM_PARAMS::wall_contact, 1}, {18, 1, 0, nullptr, nullptr, 0},
      {0, 1, 0, nullptr, nullptr, 0},
  };
  for (const Case& c : doubles) {
    ROOM_PARAMS room;
    EXPECT_EQ(RoomParamsSetByCode(&room, c.code, c.value), c.answer) << c.code;
    if (c.field) {
      EXPECT_EQ(room.*c.field, c.want) << c.code;
    }
    if (c.flag) {
      EXPECT_EQ(room.*c.flag, c.want) << c.code;
    }
    // A pointer to a double member cannot name an array element, so side[0] is checked apart.
    if (c.code == 1) {
      EXPECT_EQ(room.side[0], 4100);
    }
  }
  ROOM_PARAMS room;
  RoomParamsSetByCode(&room, 13, 3);
  EXPECT_EQ(room.NumLayer, 1);
  // The side is held within 0 to 2: 7 ends at 2 and -1 at 0.
  RoomParamsSetByCode(&room, 8, 7);
  EXPECT_EQ(room.SidePlace, 2);
  RoomParamsSetByCode(&room, 8, -1);
  EXPECT_EQ(room.SidePlace, 0);
  RoomParamsSetByCode(&room, 10, 1);
  RoomParamsSetByCode(&room, 10, 2);
  EXPECT_EQ(room.shape, 1);
  // The fraction is dropped, not rounded.
  RoomParamsSetByCode(&room, 9, 63.9);
  EXPECT_EQ(room.HideType, 63);
  // Code 11 appends instead of overwriting: 900 lands at index 2 after 1500 and 1700, so levels
  // are not sorted.
  RoomParamsSetByCode(&room, 11, 900);
  ASSERT_EQ(room.hang_count, 3);
  EXPECT_EQ(room.hang_levels[2], 900);
}

TEST(RoomParams, HangLevelsAreAddedOnce) {
  ROOM_PARAMS room;
  EXPECT_EQ(RoomParamsAddHangLevel(&room, 1500), 0);
  EXPECT_EQ(room.hang_count, 2);
  // The answer is the level's index, whether found or newly added. 1700.5 is distinct from 1700
  // and gets index 2; asking again finds it there.
  EXPECT_EQ(RoomParamsAddHangLevel(&room, 1700.5), 2);
  EXPECT_EQ(RoomParamsAddHangLevel(&room, 1700.5), 2);
  EXPECT_EQ(room.hang_count, 3);
  RoomParamsInit(&room, 1);
  EXPECT_EQ(RoomParamsAddHangLevel(&room, 100), 0);
}

TEST(RoomParams, ReportGivesChangedFieldsAndEveryHangingLevel) {
  using Calls = std::vector<std::pair<int, double>>;
  // Captures nothing, so it can serve as a plain callback; the list arrives through the user
  // pointer.
  const auto collect = [](int code, double value, void* user) {
    static_cast<Calls*>(user)->emplace_back(code, value);
  };
  ROOM_PARAMS room;
  Calls calls;
  RoomParamsReport(&room, collect, 0, &calls);
  // Levels are reported even when they equal the defaults; unchanged plain fields are not.
  EXPECT_EQ(calls, (Calls{{11, 1500}, {11, 1700}}));

  calls.clear();
  room.side[1] = 3500;
  room.wall_contact = 1;
  RoomParamsReport(&room, collect, 0, &calls);
  EXPECT_EQ(calls, (Calls{{2, 3500}, {11, 1500}, {11, 1700}, {17, 1}}));

  calls.clear();
  RoomParamsReport(&room, collect, 1, &calls);
  // With 1 as third argument unchanged fields come too: codes 1 to 17, with 11 given twice for the
  // two levels, make 18 calls. Code 8 is therefore at index 7, but code 12 at index 12.
  ASSERT_EQ(calls.size(), 18u);
  EXPECT_EQ(calls[7], (std::pair<int, double>{8, 2}));
  EXPECT_EQ(calls[12], (std::pair<int, double>{12, 150}));
}

TEST(RoomParams, CopiesOwnTheirLevelsAndLooks) {
  ROOM_PARAMS a;
  RoomParamsAddHangLevel(&a, 2000);
  a.Thickness = 100;
  a.floor_looks.entries[0].material = 42;
  ROOM_PARAMS b;
  RoomParamsInit(&b, 1);
  // Copies the values and gives b its own array of levels, but leaves the looks alone;
  // RoomParamsCopy below brings those as well, again in a separate array.
  RoomParamsCopyValues(&b, &a);
  EXPECT_EQ(b.Thickness, 100);
  ASSERT_EQ(b.hang_count, 3);
  EXPECT_NE(b.hang_levels, a.hang_levels);
  EXPECT_EQ(b.floor_looks.variant_count, 0);
  RoomParamsCopy(&b, &a);
  ASSERT_GT(b.floor_looks.variant_count, 0);
  EXPECT_EQ(b.floor_looks.entries[0].material, 42);
  EXPECT_NE(b.floor_looks.entries, a.floor_looks.entries);

  ParamSet wall;
  WALL_OPENING door;
  WallOpeningInit(&door, 106);
  wall.add_opening(door);
  wall.Hidden = 1;
  wall.WallNo = 4;
  // Starts the wall afresh: besides taking the room's values and wall looks, it drops the opening
  // and clears Hidden and WallNo set above.
  ParamSetFromRoomParams(&wall, &a);
  EXPECT_EQ(wall.Thickness, 100);
  EXPECT_EQ(wall.SidePlace, 2);
  EXPECT_EQ(wall.Hidden + wall.WallNo, 0);
  EXPECT_EQ(wall.opening_count(), 0);
  EXPECT_EQ(wall.looks.mapper_code, ROOM_LOOKS_WALL);

  ParamSet copy;
  copy.add_opening(door);
  ParamSetCopy(&copy, &wall);
  EXPECT_EQ(copy.Thickness, 100);
  EXPECT_EQ(copy.opening_count(), 1);  // its own openings stay
  // Unlike ParamSetCopy, this does drop the openings.
  ParamSetInit(&copy);
  EXPECT_EQ(copy.Thickness, 300);
  EXPECT_EQ(copy.opening_count(), 0);
  EXPECT_EQ(copy.looks.mapper_code, 0);
}

}  // namespace
