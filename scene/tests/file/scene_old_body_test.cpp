// Old scene bodies, codes 13614 to 13621, built byte by byte in their own
// layouts: what each code holds is read into objects, attributes, pool shapes
// and block definitions, and a body that fails leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_attr.h"
#include "geom/solid/brep_stream.h"
#include "scene/attr/attr_values.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/tests/file/body_fixture.h"

namespace scene_old_body_tests {

using body_test::BodyTest;
using body_test::Builder;
using body_test::Bytes;
using model_test::identity;

// Builds old scene bodies in memory, passes them to scene_read_old_body and checks what ended up
// in the scene. object() wraps type data in a record header that depends on the code, body()
// strings such records together with the sections the code has, and read() opens the bytes as a
// memory stream and runs the reader on them. Objects, block definitions, attributes and pool
// shapes land in shared global state, so the tests compare with counts taken beforehand and the
// loop over the codes cleans up after each pass. The progress hooks that two tests set are global
// too and are reset right after the read.
class OldBodyTest : public BodyTest {
 protected:
  static std::uint32_t code_of(int type) { return static_cast<std::uint32_t>(omod_table.codes[type]); }
  // An old object record: the header of the code (layer 2, colour 36), no blob.
  static Bytes object(int code, int type, std::uint32_t set, const Bytes& data, const Bytes& blob = {}) {
    Builder r;
    r.u8(2).u8(36).u16(0).u16(0);
    // The set number is in the header from 13619; for older codes the argument is dropped, so
    // body() can pass 3 whatever the code.
    if (code >= 13619) r.u32(set);
    // 0xFFFF in the length field stands for no blob; otherwise the field holds the blob's size and
    // the blob comes before the type's own data.
    if (blob.empty()) r.u16(0xFFFF); else r.u16(static_cast<std::uint32_t>(blob.size())).raw(blob);
    r.raw(data);
    Builder f;
    f.u16(code_of(type));
    // From 13620 a record length follows the type code. It counts what comes after itself, which
    // is why the record is built in r before f wraps it.
    if (code >= 13620) f.u32(static_cast<std::uint32_t>(r.size()));
    f.raw(r.b);
    return f.b;
  }
  // A line from the origin to (x, 1, 0); x tells the definition's line (1) from the scene's (2).
  static Bytes line_data(double x) {
    Builder d;
    d.f64(0).f64(0).f64(0).f64(x).f64(1).f64(0);
    return d.b;
  }
  // An old contour record: an edges-only triangle.
  static Bytes contour() {
    Builder c;
    // Counts of 3 points and 2 edges, no faces or loops. Edge ends below are point numbers counted
    // from 1, so the edges run 1 to 2 and 2 to 3.
    c.u16(1).u16(3).u16(2).u16(0).u16(0).u16(1);
    c.f64(0).f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(1).f64(0);
    c.u16(1).u16(2).u16(0).u16(2).u16(3).u16(0);
    return c.b;
  }
  // Everything an old body of the code can hold: a text definition with a
  // default value and a set (13619 on), one pool shape (13616 on), one block
  // definition with a Line, and a Line, an Insert, a BRep, a two-point
  // Spline, a Group with a Point and a Text.
  static Bytes body(int code) {
    Builder b;
    // From 13620 the body opens with two version numbers; the first comes back as
    // info.program_version[0].
    if (code >= 13620) b.u16(7).u16(3);
    if (code >= 13619) {
      // Definitions, values and sets share one running numbering here: the definition is 1, its
      // value 2, the set 3. The set pairs 1 with 2, and objects and the block definition refer to
      // it by 3.
      b.counted("Wood").counted("Wood kind").u8(0).u8(0).u8(20);
      if (code >= 13620) b.u16(0); else b.u8(0);
      b.u8(2).u16(4).text("oak").u8(0).u8(0);  // definition 1, its value 2
      b.u8(0);
      b.u16(16).u16(1).u32(1).u32(2).u16(0);  // set 3
      if (code == 13621) b.u16(0);
    }
    if (code >= 13616) {
      b.u32(1);
      // From 13617 the kind is stored with the pool shape; before that the BRep record carries it,
      // as the matching condition further down shows.
      if (code >= 13617) b.u16(0);
      b.u16(1).raw(contour());
    }
    if (code == 13614) {
      // In 13614 the name fills 256 bytes and the definition count is 16 bits wide; later codes
      // have a 13-byte name and a 32-bit count. The zero fill ends the copied four letters.
      Bytes name(256, 0);
      std::memcpy(name.data(), "part", 4);
      b.u16(1).raw(name).f64(0).f64(0).f64(0).f64(1).f64(1).f64(0).u32(1);
    } else {
      Bytes name(13, 0);
      std::memcpy(name.data(), "part", 4);
      b.u32(1).raw(name).u16(5).f64(0).f64(0).f64(0).f64(1).f64(1).f64(0).u8(0).u32(1);
      if (code >= 13619) b.u32(3); else b.u16(0);
      b.u32(0);
    }
    b.raw(object(code, OT_LINE, 0, line_data(1)));
    // Six top-level objects. The point inside the group is counted by the group's own member
    // count, not here.
    b.u32(6);
    b.raw(object(code, OT_LINE, 3, line_data(2)));
    Builder ins;
    // The last value is the block number within the file. 0 means the body's first definition,
    // which the reader has to shift to its place in the program's table.
    ins.matrix(identity()).zeros(48).u32(0);
    b.raw(object(code, OT_INSERT, 0, ins.b));
    Builder brep;
    brep.matrix(identity()).u16(0);
    if (code < 13617) brep.u16(0);
    brep.u16(4).zeros(48);
    if (code >= 13616) {
      // From 13616 the shape is a pool number, here the first one; before that its contours stand
      // in the record itself.
      brep.u32(0);
      if (code < 13619) brep.u16(0);
    } else {
      brep.u16(1).raw(contour());
    }
    b.raw(object(code, OT_BREP, 0, brep.b));
    Builder spline;
    spline.u16(4);
    // Both layouts store two points, but the count sits in a different place, and a degree, 5, is
    // stored only in 13621.
    if (code >= 13621) spline.u16(2).u16(0).u16(5); else spline.zeros(4).u16(2).u16(0);
    spline.f64(0).f64(0).f64(0).f64(4).f64(2).f64(0);
    b.raw(object(code, OT_SPLINE, 0, spline.b));
    Builder group;
    group.matrix(identity()).zeros(48).u16(1);
    group.raw(object(code, OT_POINT, 0, Builder().f64(1).f64(2).f64(3).b));
    b.raw(object(code, OT_GROUP, 0, group.b));
    Builder text;
    // The height is a double at byte 177, ending at 185; zeros fill the record up to 225 bytes.
    text.zeros(177).f64(10).zeros(225 - 185);
    b.raw(object(code, OT_TEXT, 0, text.b));
    return b.b;
  }
  // Runs the reader on a copy of the bytes. A successful read must have used up the whole body, so
  // a field read at the wrong width shows up here even if the values happen to look right. The
  // extra byte keeps the allocation above zero for an empty body.
  static int read(const Bytes& bytes, std::int32_t code, ENT_LIST* list, std::int32_t* count, SCENE_INFO* info = nullptr) {
    BFS s{};
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    EXPECT_EQ(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())), 1);
    s.quiet_eof = 1;
    const int r = scene_read_old_body(&s, list, 0, count, code, info);
    EXPECT_TRUE(!r || bfs_bytes_left(&s) == 0);
    bfs_close(&s);
    return r;
  }
  // Counts the slots that hold a shape. The table's own count may include empty slots, so it can't
  // show whether a failed load released its shapes.
  static std::int32_t live_shapes() {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < solid_state.brep_streams.count; ++i) n += brep_stream_at(i) ? 1 : 0;
    return n;
  }
  void SetUp() override {
    BodyTest::SetUp();
    // The text test value depends on this: the stored height 10 is expected to come back as 4,
    // that is 10 / 2.5.
    scene_file_seams.draft_text_height = [] { return 2.5; };
  }
};

TEST_F(OldBodyTest, EveryOldCodeReadsWhatItHolds) {
  for (int code = 13614; code <= 13621; ++code) {
    SCOPED_TRACE(code);
    // Taken afresh for each code, since the definition read in this pass is expected at exactly
    // this index.
    const std::int32_t blocks = scene_state.block_table.count;
    SCENE_INFO info{};
    std::int32_t count = 0;
    ASSERT_EQ(read(body(code), code, &scene_state.scene_objects, &count, &info), 1) << testing::PrintToString(lines());
    ASSERT_EQ(count, 6);
    std::vector<ENT_HEADER*> e;
    for (ENT_HEADER* o = scene_state.scene_objects.first; o; o = o->links[0].next) e.push_back(o);
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0]->type, OT_LINE);
    EXPECT_EQ(e[0]->colour, 4);  // 36 - 32
    EXPECT_EQ(e[0]->layer, 2);
    EXPECT_EQ(ent_data_as<LINE_DATA>(e[0])->end.x, 2.0);
    // Attributes from 13619: the set's pair maps to the definition and its value.
    if (code >= 13619) {
      ASSERT_NE(e[0]->attr_set, 0);
      const std::int32_t def = blk_find_by_name("Wood");
      ASSERT_GT(def, 0);
      EXPECT_NE(obj_attr_find(def, e[0]), 0);
      // The set's value and the definition's default are one and the same entry, because both
      // refer to number 2 in the file.
      EXPECT_EQ(blk_at(def)->default_value, obj_attr_find(def, e[0]));
      EXPECT_EQ(block_at(blocks)->attr_set, e[0]->attr_set);
    } else {
      EXPECT_EQ(e[0]->attr_set, 0);
    }
    // The definition, appended, with its Line; the Insert counts its use.
    ASSERT_EQ(scene_state.block_table.count, blocks + 1);
    EXPECT_STREQ(block_at(blocks)->name, "part");
    EXPECT_EQ(block_at(blocks)->members.count, 1);
    EXPECT_EQ(ent_data_as<INSERT_DATA>(e[1])->block, blocks);
    EXPECT_EQ(block_at(blocks)->uses, 1);
    // The BRep's shape: from the pool by number, or its own contours before 13616.
    const BREP_STREAM* shape = brep_stream_at(ent_data_as<BREP_DATA>(e[2])->stream);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->pieces, 1);
    // One reference, held by the BRep; the pool must not keep another from loading.
    EXPECT_EQ(shape->refs, 1);
    EXPECT_EQ(ent_data_as<BREP_DATA>(e[2])->next_id, 4);
    // Two stored spline points become three with their midpoint.
    const auto* sd = ent_data_as<SPLINE_DATA>(e[3]);
    ASSERT_EQ(sd->point_count, 3);
    EXPECT_EQ(sd->points[1].x, 2.0);
    EXPECT_EQ(sd->points[2].x, 4.0);
    // With the midpoint added n is 3, so the highest degree kept is 1. Older codes store none and
    // give 0.
    EXPECT_EQ(sd->degree, code >= 13621 ? 1 : 0);  // 5 lowered to n - 2
    EXPECT_EQ(ent_data_as<GROUP_DATA>(e[4])->members.count, 1);
    EXPECT_EQ(ent_data_as<GROUP_DATA>(e[4])->members.first->owner, e[4]);
    double height;
    std::memcpy(&height, static_cast<std::uint8_t*>(ent_data(e[5])) + 177, 8);
    EXPECT_EQ(height, 4.0);
    // The format code counts from 13614, so 13620 gives 6 and 13621 gives 7; older codes leave the
    // zeroed info alone.
    EXPECT_EQ(info.format_code, code >= 13620 ? code - 13614 : 0);
    EXPECT_EQ(info.program_version[0], code >= 13620 ? 7 : 0);
    obj_destroy_list(&scene_state.scene_objects);
    // Without this the next code would find "Wood" already defined. For codes before 13619 the
    // lookup gives 0 and nothing is deleted.
    if (const std::int32_t def = blk_find_by_name("Wood")) blk_delete(def);
  }
  EXPECT_TRUE(lines().empty()) << testing::PrintToString(lines());
}

// Cuts a 13621 body at every length short of the full one, so the read breaks off in each section
// in turn. The snapshots are taken after the line is added, and that line must stay the scene's
// one object.
TEST_F(OldBodyTest, AFailedBodyLeavesTheListThePoolAndTheBlockTableAsTheyWere) {
  ENT_HEADER* before = to_scene(line({0, 0, 0}, {1, 1, 1}));
  const Bytes bytes = body(13621);
  const std::int32_t blocks = scene_state.block_table.count;
  const std::int32_t shapes = live_shapes();
  const std::int32_t live = scene_state.obj_live_count;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // Starts at -1 so that the 0 checked below has to come from the reader.
    std::int32_t count = -1;
    ASSERT_EQ(
        read(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), 13621, &scene_state.scene_objects, &count), 0)
        << n;
    ASSERT_EQ(count, 0);
    ASSERT_EQ(scene_state.scene_objects.count, 1);
    ASSERT_EQ(scene_state.scene_objects.first, before);
    ASSERT_EQ(scene_state.block_table.count, blocks) << n;
    ASSERT_EQ(live_shapes(), shapes) << n;
    ASSERT_EQ(scene_state.obj_live_count, live) << n;
  }
}

// The program already has a number definition named "Wood" when the file brings a text one. The
// existing definition wins, its value list stays empty, the object gets no value for it, and no
// message is given.
TEST_F(OldBodyTest, ADefinitionOfAnotherTypeKeepsTheProgramsAndNoneOfTheFilesValues) {
  const std::int32_t own = blk_create("Wood", "", ATTR_NUMBER, 8, 2, 0, nullptr);
  ASSERT_GT(own, 0);
  std::int32_t count = 0;
  ASSERT_EQ(read(body(13619), 13619, &scene_state.scene_objects, &count), 1);
  EXPECT_EQ(blk_find_by_name("Wood"), own);
  EXPECT_EQ(blk_at(own)->type, ATTR_NUMBER);
  EXPECT_EQ(blk_at(own)->values.first, 0);
  EXPECT_EQ(obj_attr_find(own, scene_state.scene_objects.first), 0);
  EXPECT_TRUE(lines().empty());
}

TEST_F(OldBodyTest, TypesWithoutAnOldReaderAndCodesBefore13614AreRefused) {
  for (int type : {OT_DIM, OT_POLYLINE, OT_LIGHT, OT_PANEL, OT_NOTE}) {
    SCOPED_TRACE(omod_table.names[type]);
    lines().clear();
    Builder b;
    // A 13620 body with its version numbers, no attributes, an empty pool, no block definitions
    // and one object of the refused type. Its 500 zero bytes give the record data behind the
    // header.
    b.u16(0).u16(0).u8(0).u16(0).u32(0).u32(0).u32(1).raw(object(13620, type, 0, Bytes(500, 0)));
    std::int32_t count = 0;
    EXPECT_EQ(read(b.b, 13620, &scene_state.scene_objects, &count), 0);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find(txt_load2(5233)), std::string::npos);
  }
  lines().clear();
  std::int32_t count = 0;
  // The body is well-formed for 13614; the code passed alone causes the refusal.
  EXPECT_EQ(read(body(13614), 13613, &scene_state.scene_objects, &count), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(5237));
}

TEST_F(OldBodyTest, TheUsersBreakStopsTheLoadWithNothingLeft) {
  geo_progress.user_break = [] { return 1; };
  std::int32_t count = 0;
  const std::int32_t blocks = scene_state.block_table.count;
  EXPECT_EQ(read(body(13621), 13621, &scene_state.scene_objects, &count), 0);
  geo_progress.user_break = nullptr;
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.block_table.count, blocks);
  EXPECT_EQ(live_shapes(), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(13003));
}

// The definitions and the objects each report through a level of their own.
TEST_F(OldBodyTest, TheDefinitionsAndTheObjectsEachHaveAProgressLevel) {
  // Static because the hooks are plain function pointers, so their lambdas can't capture a local.
  // It outlives the test, hence the clear.
  static std::vector<std::string> events;
  events.clear();
  geo_progress.begin = [](const char* title, std::int32_t total, const char*) {
    events.push_back(std::string("begin ") + title + " " + std::to_string(total));
    return 1;
  };
  geo_progress.step = [](int, std::int32_t value) { events.push_back("step " + std::to_string(value)); };
  geo_progress.end = [](int, std::int32_t) { events.push_back("end"); };
  std::int32_t count = 0;
  EXPECT_EQ(read(body(13621), 13621, &scene_state.scene_objects, &count), 1);
  geo_progress = GEO_PROGRESS{};
  // Totals are the one definition and the six top-level objects; the members of the definition and
  // the group add no steps.
  EXPECT_EQ(events, (std::vector<std::string>{"begin Load (1/2) 1", "step 1", "end", "begin Load (2/2) 6", "step 1",
                                              "step 2", "step 3", "step 4", "step 5", "step 6", "end"}));
  obj_destroy_list(&scene_state.scene_objects);
  if (const std::int32_t def = blk_find_by_name("Wood")) blk_delete(def);
}

TEST_F(OldBodyTest, ABRepBeforeKindsInThePoolBuildsItsShapeFromItsOwnBlob) {
  // Code 13616: the kind is the BRep's; a box's blob lacks its six face bytes.
  Builder b;
  b.u32(0);                                                   // empty pool
  b.u32(0);                                                   // no definitions
  b.u32(1);
  Builder brep;
  brep.matrix(identity()).u16(0).u16(BREP_KIND_BOX).u16(1).zeros(48);
  Builder size;
  size.f64(2).f64(3).f64(4);
  b.raw(object(13616, OT_BREP, 0, brep.b, size.b));
  std::int32_t count = 0;
  ASSERT_EQ(read(b.b, 13616, &scene_state.scene_objects, &count), 1);
  ENT_HEADER* e = scene_state.scene_objects.first;
  // The blob was turned into the shape, so the object no longer holds it.
  EXPECT_EQ(e->blob, nullptr);
  const BREP_STREAM* shape = brep_stream_at(ent_data_as<BREP_DATA>(e)->stream);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->kind, BREP_KIND_BOX);
  EXPECT_EQ(shape->refs, 1);
  D_POINT got;
  // Filled with 9 so that the six zeros counted below must have been written by brep_box_params.
  std::uint8_t faces[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(brep_box_params(shape, &got, faces));
  EXPECT_TRUE(geo_test::near(got, {2, 3, 4}, 0));
  EXPECT_EQ(std::count(faces, faces + 6, 0), 6);
}

}  // namespace scene_old_body_tests
