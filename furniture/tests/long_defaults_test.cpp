// The long-element default descriptions made from LLDefs rows and written
// back: every column a kind uses comes back, the others are left alone.
#include "furniture/room/long_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "furniture/elements/elem_desc.h"
#include "furniture/plugins/include/ordel/event_plugin.h"

namespace {

using DefaultRowBytes = std::vector<std::uint8_t>;

// The byte runs of a row a kind uses beside its type and group.
struct DefaultRowSpan {
  // Byte offset from the start of the row, and length in bytes.
  int at, size;
};
// Gives the runs that must survive the round trip for a kind; a kind that is neither panel nor
// profile gets the rail's. The tables are static, so the returned reference stays valid. Type and
// group are left out of all three, which makes the test demand that the write-back leaves them
// alone.
const std::vector<DefaultRowSpan>& long_spans_of(int kind) {
  static const std::vector<DefaultRowSpan> panel = {{ORDEL_LONG_LLID, 20}, {ORDEL_LONG_ACOVER, 4}, {ORDEL_LONG_HFROMFLOOR, 8},
                                          {ORDEL_LONG_MTID, 20}, {ORDEL_LONG_DIMS, 32},  {ORDEL_LONG_CUTS, 16},
                                          {ORDEL_LONG_CUT_PARS, 128}, {ORDEL_LONG_EDGE_IDS, 240},
                                          {ORDEL_LONG_SIDE_VALUES, 32}, {ORDEL_LONG_SIDE_IDS, 240}};
  // A profile uses only the front part of the shared columns: one size of four, two cut types of
  // four and eight cut parameters of sixteen.
  static const std::vector<DefaultRowSpan> profile = {{ORDEL_LONG_LLID, 20}, {ORDEL_LONG_ACOVER, 4}, {ORDEL_LONG_HFROMFLOOR, 8},
                                            {ORDEL_LONG_MTID, 20}, {ORDEL_LONG_DIMS, 8},   {ORDEL_LONG_CUTS, 8},
                                            {ORDEL_LONG_CUT_PARS, 64}};
  // A rail skips the cut types and the first cut parameter. The seven values from byte 8 on are
  // further dimensions, and the one at byte 64 is the run form.
  static const std::vector<DefaultRowSpan> rail = {{ORDEL_LONG_LLID, 20}, {ORDEL_LONG_ACOVER, 4}, {ORDEL_LONG_HFROMFLOOR, 8},
                                         {ORDEL_LONG_MTID, 20}, {ORDEL_LONG_DIMS, 16},  {ORDEL_LONG_CUT_PARS + 8, 56},
                                         {ORDEL_LONG_CUT_PARS + 64, 8}};
  return kind == ELEM_PANEL ? panel : kind == ELEM_PROFILE ? profile : rail;
}

// Copies bytes instead of casting the address, because a column's offset in the row need not be
// aligned for a double.
void long_put_f64(DefaultRowBytes& r, int at, double v) { std::memcpy(r.data() + at, &v, 8); }  // little-endian host
void long_put_i32(DefaultRowBytes& r, int at, std::int32_t v) { std::memcpy(r.data() + at, &v, 4); }

// A row of type n with a distinct value in every column; some ids left null.
DefaultRowBytes long_full_row(int n) {
  // Starts from zeros, so an id that is skipped below stays null.
  DefaultRowBytes r(ORDEL_CONFIG_LONG_ROW_SIZE, 0);
  long_put_i32(r, ORDEL_LONG_TYPE, n);
  // Types up to 2 get group 1, type 7 gets group 4 and the others group 2; type 5, for instance,
  // gets 2.
  long_put_i32(r, ORDEL_LONG_GROUP, n <= 2 ? 1 : n == 7 ? 4 : 2);
  for (int i = 0; i < 20; ++i) {
    r[ORDEL_LONG_LLID + i] = static_cast<std::uint8_t>(0x10 + i);
    r[ORDEL_LONG_MTID + i] = static_cast<std::uint8_t>(0x30 + i);
  }
  long_put_i32(r, ORDEL_LONG_ACOVER, 4);
  long_put_f64(r, ORDEL_LONG_HFROMFLOOR, 850);
  // The four sizes are 4000, 3900, 3800 and 3700, so a swapped column shows up in the tests.
  for (int i = 0; i < 4; ++i) long_put_f64(r, ORDEL_LONG_DIMS + 8 * i, 4000 - 100 * i);
  for (int i = 0; i < 4; ++i) long_put_i32(r, ORDEL_LONG_CUTS + 4 * i, i + 1);
  for (int i = 0; i < 16; ++i) long_put_f64(r, ORDEL_LONG_CUT_PARS + 8 * i, 10.5 + i);
  // Must follow the loop above, which has already put 18.5 in this place (index 8).
  long_put_f64(r, ORDEL_LONG_CUT_PARS + 64, 1);  // p31: the balustrade's run form
  for (int i = 0; i < 4; ++i) long_put_f64(r, ORDEL_LONG_SIDE_VALUES + 8 * i, 0.25 * (i + 1));
  // Twenty-four ids of 20 bytes: numbers 0 to 11 fill the edge column and 12 to 23 the side
  // column, 240 bytes each.
  for (int id = 0; id < 24; ++id) {
    // Leaves out ids 3, 8, 13, 18 and 23, so that both columns hold null ids as well as set ones.
    if (id % 5 == 3) continue;  // null
    const int at = id < 12 ? ORDEL_LONG_EDGE_IDS + 20 * id : ORDEL_LONG_SIDE_IDS + 20 * (id - 12);
    // Only the first 16 bytes of each 20 are filled and the last four stay 0. The largest value,
    // 23 * 7 + 15 + 1 = 177, still fits a byte.
    for (int i = 0; i < 16; ++i) r[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(id * 7 + i + 1);
  }
  return r;
}

TEST(LongDefaultsTest, EveryColumnOfTheKindComesBackAndTheOthersStay) {
  // One type for each kind of description: 0 is a panel, 5 a profile and 7 a balustrade.
  for (int n : {0, 5, 7}) {
    SCOPED_TRACE(n);
    const DefaultRowBytes row = long_full_row(n);
    ElemDesc d;
    LongDescFromRow(n, row.data(), &d);
    EXPECT_EQ(d.kind, LongDefaultKind(n));
    EXPECT_EQ(d.sub_kind, n);
    EXPECT_EQ(d.common_int, 4);
    EXPECT_EQ(d.common_real, 850);
    EXPECT_EQ(d.editing, LONG_DEFAULT_MARKER);

    // The target is zeroed, so a byte the write-back touches outside the kind's runs can be told
    // from one it left alone.
    DefaultRowBytes back(ORDEL_CONFIG_LONG_ROW_SIZE, 0);
    LongDescToRow(d, back.data());
    DefaultRowBytes used(ORDEL_CONFIG_LONG_ROW_SIZE, 0);
    for (const DefaultRowSpan& s : long_spans_of(d.kind)) {
      EXPECT_EQ(std::memcmp(back.data() + s.at, row.data() + s.at, static_cast<std::size_t>(s.size)), 0) << s.at;
      std::memset(used.data() + s.at, 1, static_cast<std::size_t>(s.size));
    }
    for (std::size_t i = 0; i < back.size(); ++i) {
      if (used[i]) continue;
      // An ASSERT stops at the first stray byte instead of reporting every one of a wrongly
      // written column.
      ASSERT_EQ(back[i], 0) << "byte " << i << " is not the kind's";
    }
    ElemDescFree(&d);
  }
}

TEST(LongDefaultsTest, ThePartsOfEachKindLandWhereTheBuildersReadThem) {
  const DefaultRowBytes row = long_full_row(0);
  ElemDesc panel;
  LongDescFromRow(0, row.data(), &panel);
  EXPECT_EQ(panel.panel.sizes[3], 3700);
  EXPECT_EQ(panel.panel.sides[1].value, 0.5);
  // Side D: mill (id 12) and material (14) set, third (13) null -> bits 0, 2.
  EXPECT_EQ(panel.panel.sides[0].attach.flags, 0x05);
  EXPECT_EQ(panel.panel.sides[0].attach.profile[0], 12 * 7 + 1);
  EXPECT_EQ(panel.panel.corners[2].cut.type, 3);
  // Each corner takes four parameters, so v[3] of corner 2 is number 2 * 4 + 3 = 11, with the
  // value 21.5.
  EXPECT_EQ(panel.panel.corners[2].cut.v[3], 10.5 + 11);
  // End 2: mt (id 3) null, mill (4) and t (5) set.
  EXPECT_EQ(panel.panel.corners[1].attach.flags, 0x03);
  ElemDescFree(&panel);

  ElemDesc profile;
  LongDescFromRow(5, long_full_row(5).data(), &profile);
  EXPECT_EQ(profile.profile.length, 4000);
  EXPECT_EQ(profile.profile.finish.mitre, 2);
  // The finish end's parameters start at number 4, after the four of the start end: 10.5 + 4 =
  // 14.5.
  EXPECT_EQ(profile.profile.finish.angle, 14.5);

  ElemDesc rail;
  LongDescFromRow(7, long_full_row(7).data(), &rail);
  EXPECT_EQ(rail.rail.dims[1], 3900);
  EXPECT_EQ(rail.rail.dims[2], 11.5);  // p12
  EXPECT_EQ(rail.rail.dims[8], 17.5);  // p24
  EXPECT_EQ(rail.rail.run_form, 1);

  // No row for type 7: a balustrade of type 7, null id, all values 0.
  const DefaultRowBytes none(ORDEL_CONFIG_LONG_ROW_SIZE, 0);
  // The description filled just above is used again on purpose: the zeros checked below show that
  // the earlier values, such as run form 1, are overwritten and do not linger.
  LongDescFromRow(7, none.data(), &rail);
  EXPECT_EQ(rail.kind, ELEM_BALUSTRADE);
  EXPECT_EQ(rail.sub_kind, 7);
  EXPECT_EQ(rail.element, ObjId{});
  EXPECT_EQ(rail.rail.dims[0], 0);
  EXPECT_EQ(rail.rail.run_form, 0);
}

}  // namespace
