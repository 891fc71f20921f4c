// FRG drawings and the import's element buffer: the 6-byte reals, the
// records and what they make, the skips, groups, and Frames of collected
// elements.
#include "scene/import/frg/frg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/import/frg/import_buffer.h"

namespace {

using model_test::ModelTest;
// Builds FRG files in memory, reads them with frg_import_file and checks the objects that come
// out. FrgBytes lays down fixed-size records; FrgTest::import opens their bytes as a memory stream
// and has the results put on list_, which objects() walks. The import's element buffer is a
// global, so the fixture empties it before and after a test. With collect set, elements pass
// through that buffer into Frames and the caller flushes the rest. The 6-byte reals and the number
// lists read from text are tested without the fixture.
constexpr double kFrgPi = 3.14159265358979323846;

// An FRG file built record by record.
struct FrgBytes {
  std::vector<std::uint8_t> bytes;
  // The state goes to byte 0, the code to bytes 2 and 3 with the low byte first, and the four
  // reals to offsets 4, 10, 16 and 22, which fills the 28 bytes exactly. Returning the object lets
  // records be chained.
  FrgBytes& record(std::uint8_t state, std::int16_t code, double a = 0, double b = 0, double c = 0, double d = 0) {
    std::uint8_t r[FRG_RECORD] = {};
    r[0] = state;
    r[2] = static_cast<std::uint8_t>(code);
    r[3] = static_cast<std::uint8_t>(code >> 8);
    const double v[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
      double x = v[k];
      real48_convert(REAL48_FROM_DOUBLE, r + 4 + 6 * k, &x);
    }
    bytes.insert(bytes.end(), r, r + FRG_RECORD);
    return *this;
  }
  // A record with a count of `width` bytes at `at` (the code stays at 2..3:
  // code 17's i32 at 0 takes it in as its high half).
  FrgBytes& count_record(std::int16_t code, std::int32_t value, int at, int width) {
    std::uint8_t r[FRG_RECORD] = {};
    // Shifting the unsigned value gives a negative count its two's complement bytes: -20 in two
    // bytes is EC FF.
    for (int i = 0; i < width; ++i) r[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    // Only the low byte of the code is written, so this helper suits codes up to 255.
    r[2] = static_cast<std::uint8_t>(code);
    bytes.insert(bytes.end(), r, r + FRG_RECORD);
    return *this;
  }
  FrgBytes& group_start() { return count_record(9, 9, 0, 2); }
  FrgBytes& group_end() { return record(0, 10); }
};

class FrgTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    import_elements_reset(&import_elements);
    lst_init(&list_);
  }
  void TearDown() override {
    // The objects go before ModelTest::TearDown, while the model they were made in still stands.
    obj_destroy_list(&list_);
    import_elements_reset(&import_elements);
    bstream_free(&import_elements.stream);
    ModelTest::TearDown();
  }
  std::int32_t import(const std::vector<std::uint8_t>& bytes, int collect = 0) {
    BFS s{};
    // The stream gets a copy, so a test can cut or reuse its own vector. An empty vector may have
    // a null data(), hence the one-byte block opened with length 0.
    void* block = bytes.empty() ? VMalloc(1) : mem_dup(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // ASSERT_TRUE would not compile here, as it returns without a value from a function that must
    // give one.
    EXPECT_TRUE(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())));
    const std::int32_t n = frg_import_file(&s, &list_, collect);
    bfs_close_mem(&s, nullptr, nullptr);
    return n;
  }
  std::vector<ENT_HEADER*> objects() const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = list_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  ENT_LIST list_{};
};

TEST(Real48, ValuesRoundTripAndTheLayoutIsTheFormats) {
  struct Case {
    double value;
    std::uint8_t bytes[6];
  };
  // The first byte rises by one for each doubling: 0.5 has 0x80 and 1.0 has 0x81. As 10 is 1.25 x
  // 2^3, it has 0x81 + 3 = 0x84. The top bit of the last byte is the sign, and -0.0 loses it.
  const Case cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {0.0, {0, 0, 0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::uint8_t r[6];
    double v = c.value;
    real48_convert(REAL48_FROM_DOUBLE, r, &v);
    EXPECT_EQ(0, std::memcmp(r, c.bytes, 6)) << c.value;
    // Starts at a value that no case holds, so a conversion that leaves its output alone fails.
    double back = 7;
    real48_convert(REAL48_TO_DOUBLE, r, &back);
    EXPECT_EQ(back, c.value == 0 ? 0.0 : c.value);
  }
  // Finer bits than 39 are cut, never rounded up.
  for (double x : {kFrgPi, -1234.5678, 1e-20, 3.0e30}) {
    std::uint8_t r[6];
    double v = x, back = 0;
    real48_convert(REAL48_FROM_DOUBLE, r, &v);
    real48_convert(REAL48_TO_DOUBLE, r, &back);
    // Cutting after 39 fraction bits loses less than 2^-39 of the value. The next check pins the
    // direction: the result may only move towards zero.
    EXPECT_LE(std::fabs(back - x), std::fabs(x) * std::ldexp(1.0, -39)) << x;
    EXPECT_LE(std::fabs(back), std::fabs(x));
  }
  // An exponent byte of 0 reads as zero whatever the mantissa holds.
  std::uint8_t zero[6] = {0, 1, 2, 3, 4, 0x85};
  double v = 5;
  real48_convert(REAL48_TO_DOUBLE, zero, &v);
  EXPECT_EQ(v, 0.0);
}

TEST_F(FrgTest, LinesCirclesAndArcsBecomeObjectsOfColourNine) {
  FrgBytes f;
  // An arc takes two records, the first with its start and end, the second with centre, radius and
  // direction. Four records thus make three objects.
  f.record(1, 1, 0, 0, 10, 5).record(1, 2, 3, 4, 2.5).record(1, 3, 10, 0, 0, 10).record(0, 3, 0, 0, 10, -1);
  ASSERT_EQ(import(f.bytes), 3);
  const auto objs = objects();
  ASSERT_EQ(objs.size(), 3u);
  for (ENT_HEADER* e : objs) EXPECT_EQ(e->colour, 9);
  ASSERT_EQ(objs[0]->type, OT_LINE);
  EXPECT_DOUBLE_EQ(ent_data_as<LINE_DATA>(objs[0])->end.x, 10);
  EXPECT_DOUBLE_EQ(ent_data_as<LINE_DATA>(objs[0])->end.y, 5);
  ASSERT_EQ(objs[1]->type, OT_CIRCLE);
  const auto* c = ent_data_as<CIRCLE_DATA>(objs[1]);
  EXPECT_DOUBLE_EQ(c->radius, 2.5);
  EXPECT_DOUBLE_EQ(c->centre.y, 4);
  EXPECT_DOUBLE_EQ(c->normal.z, 1);
  ASSERT_EQ(objs[2]->type, OT_ARC);
  // Clockwise from (10, 0) to (0, 10): the long way round.
  const auto* a = ent_data_as<ARC_DATA>(objs[2]);
  EXPECT_NEAR(a->start_angle, 0, 1e-12);
  // The quarter turn of pi/2 less a full turn is -3 pi/2; the negative sign marks the clockwise
  // run.
  EXPECT_NEAR(a->sweep, kFrgPi / 2 - 2 * kFrgPi, 1e-12);
  EXPECT_NEAR(a->end.x, 0, 1e-9);
  EXPECT_NEAR(a->end.y, 10, 1e-9);
}

TEST_F(FrgTest, ArcSweepsFollowTheDirectionRecord) {
  struct Case {
    double sx, sy, ex, ey, dir;
    double start, sweep;
  };
  const Case cases[] = {
      {10, 0, 0, 10, 1, 0, kFrgPi / 2},
      {0, 10, 10, 0, 1, kFrgPi / 2, 3 * kFrgPi / 2},  // counter-clockwise past the x axis
      {0, 10, 10, 0, -1, kFrgPi / 2, -kFrgPi / 2},
      {0, -10, 10, 0, 1, 3 * kFrgPi / 2, kFrgPi / 2},  // across the x axis
  };
  for (const Case& k : cases) {
    // Empties the list between cases, so that list_.first is the arc just read.
    obj_destroy_list(&list_);
    FrgBytes f;
    f.record(1, 3, k.sx, k.sy, k.ex, k.ey).record(0, 3, 0, 0, 10, k.dir);
    ASSERT_EQ(import(f.bytes), 1);
    const auto* a = ent_data_as<ARC_DATA>(list_.first);
    EXPECT_NEAR(a->start_angle, k.start, 1e-12) << k.sx << "," << k.sy;
    EXPECT_NEAR(a->sweep, k.sweep, 1e-12) << k.sx << "," << k.sy;
  }
}

TEST_F(FrgTest, WholeRecordsAreReadAndOthersPassedOver) {
  FrgBytes f;
  // Of these five records two lines count: the first here and the one added below. Code 77 is not
  // known to the reader and is passed over without ending the reading.
  f.record(1, 1, 0, 0, 1, 0).record(0, 1, 0, 0, 2, 0).record(2, 2, 0, 0, 1).record(1, 77, 1, 2, 3, 4);
  f.record(1, 1, 0, 1, 1, 1);
  EXPECT_EQ(f.bytes.size(), 5u * 28);
  EXPECT_EQ(import(f.bytes), 2);  // the line of state 0 and the circle of state 2 are skipped
  obj_destroy_list(&list_);
  auto partial = f.bytes;
  // 139 bytes hold four whole records, so the closing line is lost and one line remains.
  partial.pop_back();
  EXPECT_EQ(import(partial), 1);  // the last record comes short
  obj_destroy_list(&list_);
  // An arc whose second record is missing ends the reading without it.
  FrgBytes arc;
  arc.record(1, 1, 0, 0, 1, 0).record(1, 3, 10, 0, 0, 10);
  EXPECT_EQ(import(arc.bytes), 1);
  obj_destroy_list(&list_);
  EXPECT_EQ(import({}), 0);
}

TEST_F(FrgTest, SkipRecordsPassOverWholeRecordsAndBadCountsEndTheReading) {
  struct Case {
    const char* what;
    FrgBytes file;
    std::int32_t read;
  };
  // Takes its argument by value: the cases pass a reference to a temporary, which is copied before
  // it dies. Three lines follow the skip record, so the number read tells how many records were
  // skipped, or 0 if the reading ended.
  auto with_lines = [](FrgBytes f) {
    f.record(1, 1, 0, 0, 1, 0).record(1, 1, 0, 0, 2, 0).record(1, 1, 0, 0, 3, 0);
    return f;
  };
  std::vector<Case> cases;
  // 15 / 10 is 1 in whole numbers, times 2 gives two records skipped and one line left. In the
  // next case 9 / 10 is 0 and nothing is skipped.
  cases.push_back({"11: 15/10 x 2 records", with_lines(FrgBytes().count_record(11, 15, 0, 2)), 1});
  cases.push_back({"11: 9/10 x 2, none", with_lines(FrgBytes().count_record(11, 9, 0, 2)), 3});
  cases.push_back({"11: negative", with_lines(FrgBytes().count_record(11, -20, 0, 2)), 0});
  // A byte count is rounded up to whole records: 29 bytes take two of 28, while exactly 28 take
  // one.
  cases.push_back({"20: 29 bytes, two records", with_lines(FrgBytes().count_record(20, 29, 10, 4)), 1});
  cases.push_back({"20: 28 bytes", with_lines(FrgBytes().count_record(20, 28, 10, 4)), 2});
  cases.push_back({"20: none", with_lines(FrgBytes().count_record(20, 0, 10, 4)), 3});
  cases.push_back({"20: negative", with_lines(FrgBytes().count_record(20, -28, 10, 4)), 0});
  cases.push_back({"20: past the end", with_lines(FrgBytes().count_record(20, 0x7FFFFFFF, 10, 4)), 0});
  // Code 17's count holds the code in its high half: 17 x 65,536 bytes at least.
  cases.push_back({"17: past the end", with_lines(FrgBytes().count_record(17, 1, 0, 2)), 0});
  for (const Case& c : cases) {
    obj_destroy_list(&list_);
    EXPECT_EQ(import(c.file.bytes), c.read) << c.what;
  }
}

TEST_F(FrgTest, AGroupBecomesAPathAndAnOpenGroupIsDropped) {
  FrgBytes f;
  f.record(1, 1, 5, 5, 6, 6).group_start();
  // The third line ends at (0, 0), where the first began, which is what makes the path closed.
  f.record(1, 1, 0, 0, 1, 0).record(1, 1, 1, 0, 1, 1).record(1, 1, 1, 1, 0, 0).group_end();
  f.group_start().record(1, 2, 0, 0, 1);
  // Taken before the import, so that objects living already do not disturb the difference checked
  // below.
  const std::int64_t live = scene_state.obj_live_count;
  EXPECT_EQ(import(f.bytes), 5);
  const auto objs = objects();
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs[0]->type, OT_LINE);
  ASSERT_EQ(objs[1]->type, OT_PATH);
  const auto* p = ent_data_as<PATH_DATA>(objs[1]);
  EXPECT_EQ(p->members.count, 3);
  EXPECT_EQ(p->members.first->owner, objs[1]);
  EXPECT_NE(objs[1]->flags2 & ENT2_PATH_CLOSED, 0);
  EXPECT_DOUBLE_EQ(p->box[1].x, 1);
  // The open group's circle is gone: the line, the path and its three lines live.
  EXPECT_EQ(scene_state.obj_live_count - live, 5);
}

TEST_F(FrgTest, CollectedElementsFillFramesOf32499) {
  FrgBytes f;
  // Line i stands at x = i, so the x range of a Frame's box tells which lines it holds.
  for (int i = 0; i < 40000; ++i) f.record(1, 1, i, 0, i, 1);
  EXPECT_EQ(import(f.bytes, 1), 40000);
  // The reader leaves the last buffer to its caller.
  ASSERT_EQ(import_elements.count, 40000 - IMPORT_BUFFER_LIMIT);
  ENT_HEADER* last = import_flush_elements(&import_elements, import_elements.count);
  ASSERT_NE(last, nullptr);
  // The flush hands back an object that is on no list yet; appending it lets TearDown destroy it.
  lst_append(&list_, last);
  EXPECT_EQ(import_elements.total, 40000);
  const auto objs = objects();
  ASSERT_EQ(objs.size(), 2u);
  // An item takes 60 bytes, 12 of them its head, so the full Frame holds 32,499 x 60 = 1,949,940
  // bytes.
  const std::int32_t item = 12 + 48;
  EXPECT_EQ(ent_data_as<FRAME_DATA>(objs[0])->items.total, IMPORT_BUFFER_LIMIT * item);
  EXPECT_EQ(ent_data_as<FRAME_DATA>(objs[1])->items.total, 7501 * item);
  const auto* d = ent_data_as<FRAME_DATA>(objs[0]);
  EXPECT_DOUBLE_EQ(d->box[0].x, 0);
  EXPECT_DOUBLE_EQ(d->box[1].x, IMPORT_BUFFER_LIMIT - 1);
  EXPECT_DOUBLE_EQ(ent_data_as<FRAME_DATA>(objs[1])->box[0].x, IMPORT_BUFFER_LIMIT);
  // The first item's head: Line, colour 9, scale 1.
  std::uint8_t head[12];
  ASSERT_TRUE(bstream_read_at(BSTREAM_POS{d->items.chunks.first, BSTREAM_HEAD}, 12, head));
  std::int32_t code;
  std::int16_t colour;
  float scale;
  // The fields are packed, with the scale at the odd offset 7, so they are copied out rather than
  // read through a cast pointer.
  std::memcpy(&code, head, 4);
  std::memcpy(&colour, head + 4, 2);
  std::memcpy(&scale, head + 7, 4);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(colour, 9);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(head[6] | head[11], 0);
}

TEST(TextNumbers, ListsAreReadUpToTheCountAndRoundedWhenAsked) {
  double v[4] = {};
  // n goes in as the room in v and comes back as the count of numbers read, so it is set anew
  // before each call.
  int n = 4;
  EXPECT_EQ(text_parse_number_list(" 1.5,\t-2 ,3e1", v, &n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(v[2], 30);
  n = 2;
  EXPECT_EQ(text_parse_number_list("1 2 3", v, &n), 1);
  EXPECT_EQ(n, 2);
  n = 3;
  EXPECT_EQ(text_parse_number_list("1, x", v, &n), 0);
  // On failure n still tells how many numbers came before the bad one.
  EXPECT_EQ(n, 1);
  const IMPORT_ROUNDING saved = import_rounding;
  // 0.125 is exact in binary, so this is a true tie at two places, and it goes up to 0.13. The
  // setting is global and is put back below.
  import_rounding = {1, 2};
  n = 1;
  EXPECT_EQ(text_parse_number_list("0.125", v, &n), 1);
  EXPECT_DOUBLE_EQ(v[0], 0.13);
  import_rounding = saved;
}

}  // namespace
