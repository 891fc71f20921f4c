// Reading object records: every core type back from what the writer wrote,
// the header fields of each body version built byte by byte, the type data
// rules of old versions, and records that are damaged or too long.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "core/tests/capture.h"
#include "scene/attr/attr_values.h"
#include "platform/text/numfmt.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_read_records.h"
#include "scene/tests/file/body_fixture.h"

namespace scene_records_read_tests {

using body_test::BodyTest;

// Uses of the tables' records taken while panels are read, by table.
std::map<int, int>& panel_uses() {
  // Kept in a function's static so that fake_table_map, a plain function, can count into it. The
  // counts outlive a test, so a test clears the map before it reads a panel; a table that was not
  // used then answers 0 through operator[].
  static std::map<int, int> uses;
  return uses;
}
using body_test::Builder;
using body_test::Bytes;
using model_test::identity;

// Reads and writes single records with no body around them. What a body's sections would supply,
// the code, the type numbers, layers, line styles and shared numbers, is put into
// scene_file_state.scene_reader by hand before the record is read.
class RecordReadTest : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    at_version(13638);
  }
  // Sets the body version and a type table that maps each file number to itself, so records built
  // here can carry the OT_ numbers directly. Tests that need another version afterwards change
  // just the code and keep this table.
  static void at_version(int code) {
    scene_file_state.scene_reader.code = code;
    scene_file_state.scene_reader.types.clear();
    for (int t = 0; t < omod_table.type_count; ++t) scene_file_state.scene_reader.types.push_back(t);
  }
  static Bytes write(ENT_HEADER* e) {
    return body_test::written([e](BFS* s) { return scene_write_object(s, e); });
  }
  // Returns the object, which the caller has to destroy, or null when the record was refused. `at`
  // receives the stream's position after the read; comparing it with the record's size shows that
  // no field was read too wide or too narrow.
  static ENT_HEADER* read(const Bytes& bytes, std::uint32_t* at = nullptr) {
    ENT_HEADER* e = nullptr;
    const int r = on(bytes, [&e](BFS* s) { return scene_read_object(s, &e); }, at);
    // Checked on every read of the fixture: the reader reports success exactly when it hands out
    // an object, so a refused record may not leave a pointer behind.
    EXPECT_EQ(r != 0, e != nullptr);
    return e;
  }
  // A record of a type: the header fields as the version lays them out
  // (layer 1, colour 40, line kind bytes, header byte 6, flags2 0x26), the
  // flags, no attribute set or handle, no blob, then the data.
  static Bytes record(int type, int version, const Bytes& line_kind, std::uint32_t flags, const Bytes& extra,
                      const Bytes& data) {
    // The record is built on its own first because its length stands before it. The length counts
    // what follows the type (2 bytes) and the length itself (4 bytes), which is why tests that
    // patch a record work with size minus 6.
    Builder r;
    r.u8(1).u8(40).raw(line_kind);
    if (version >= 13624) r.u8(6);
    r.u16(0x26);
    // The flags grew from 16 to 32 bits with 13638. A flag such as 0x10000 can therefore be given
    // only to that version.
    if (version >= 13638) r.u32(flags); else r.u16(flags);
    r.raw(extra).u32(0).u32(0);
    if (version >= 13636) r.u8(0);
    // 0xFFFF in place of a blob's length stands for no blob.
    // OldKindCodesAreConvertedAndTheBlobHookSeesEveryBlob cuts out these two bytes to put a real
    // blob there.
    r.u16(0xFFFF).raw(data);
    Builder f;
    f.u16(static_cast<std::uint32_t>(type)).u32(static_cast<std::uint32_t>(r.size())).raw(r.b);
    return f.b;
  }
  // Start (0, 1, 2) and end (3, 4, 5). The last double, end.z = 5, comes out right only if
  // everything before it was read with its proper width.
  static Bytes line_data() {
    Builder d;
    for (int i = 0; i < 6; ++i) d.f64(i);
    return d.b;
  }
  // Hands the object to the scene's list; tests that use this do not destroy the object
  // themselves.
  static ENT_HEADER* own(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
};

// Compares bytes, not fields: an object is written, read back and written again, and both writings
// must agree. That covers whatever the writer puts out for a type without a comparison for each
// structure.
TEST_F(RecordReadTest, EveryCoreTypeReadsBackToTheRecordItWasWrittenFrom) {
  std::vector<ENT_HEADER*> objects;
  // The lambda returns the pointer by value, so a caller's copy stays good when the vector grows
  // and moves its elements.
  auto keep = [&objects](ENT_HEADER* e) { return objects.emplace_back(plain(e)); };
  keep(obj_alloc(OT_POINT));
  *ent_data_as<D_POINT>(objects.back()) = D_POINT{1, 2, 3};
  // A flag above the low 16 bits, which gets through only with the 32-bit flags of 13638.
  keep(line({0, 0, 0}, {4, 5, 6}))->flags = 0x10000;
  ENT_HEADER* circle = keep(obj_alloc(OT_CIRCLE));
  *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{2, {0, 0, 1}, {1, 1, 0}};
  ENT_HEADER* arc = keep(obj_alloc(OT_ARC));
  *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{1, {0, 0, 1}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}, 0, 1.5};
  // These types are filled as raw bytes. The pattern may not form a NaN or an infinity where the
  // reader checks a number, or the record would be refused, as
  // ANumberThatIsNoNumberRefusesTheRecord shows.
  for (int t : {OT_TEXT, OT_DIM, OT_NOTE, OT_LIGHT}) {
    ENT_HEADER* e = keep(obj_alloc(t));
    auto* d = static_cast<std::uint8_t*>(ent_data(e));
    for (int i = 0; i < omod_table.sizes[t]; ++i) d[i] = static_cast<std::uint8_t>(i * 7 + t);
  }
  ENT_HEADER* path = keep(composite(OT_PATH));
  ent_data_as<PATH_DATA>(path)->path_flags = 1;
  add(path, plain(line({0, 0, 0}, {0, 2, 0})));
  add(path, plain(line({0, 2, 0}, {1, 2, 0})));
  // A group within a group, so that members are read at two levels and each level's length has to
  // fit inside the one around it.
  ENT_HEADER* group = keep(composite(OT_GROUP));
  ENT_HEADER* inner = add(group, plain(composite(OT_GROUP)));
  add(inner, plain(line({3, 3, 3}, {4, 4, 4})));
  ENT_HEADER* panel = keep(composite(OT_PANEL));
  for (int i = 0; i < 12; ++i) ent_data_as<PANEL_DATA>(panel)->panel[i] = static_cast<std::uint8_t>(i + 1);
  add(panel, plain(line({0, 0, 0}, {0, 0, 1})));
  ENT_HEADER* spline = keep(obj_alloc(OT_SPLINE));
  auto* sd = ent_data_as<SPLINE_DATA>(spline);
  sd->kind = SPL_DATA_KIND | SPL_DATA_CTRL;
  sd->degree = 1;
  sd->point_count = 2;
  sd->points = static_cast<D_POINT*>(VMalloc(2 * sizeof(D_POINT)));
  sd->points[1] = D_POINT{2, 1, 0};
  sd->extra_count = 1;
  sd->extra = static_cast<SPLINE_EXTRA*>(VMalloc(sizeof(SPLINE_EXTRA)));
  sd->extra[0] = SPLINE_EXTRA{{0, 1, 0}, 1};
  sd->knot_count = 4;
  sd->knots = static_cast<double*>(VMalloc(4 * sizeof(double)));
  // The knots 0, 0, 1, 1: two points of degree 1 need 2 + 1 + 1 = 4 knots.
  for (int i = 0; i < 4; ++i) sd->knots[i] = i < 2 ? 0 : 1;
  ENT_HEADER* frame = keep(obj_alloc(OT_FRAME));
  ent_data_as<FRAME_DATA>(frame)->placement = identity();
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  const D_POINT item{7, 8, 9};
  std::memcpy(payload, &item, sizeof item);
  std::int32_t items = 0;
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(bstream_put_record(&ent_data_as<FRAME_DATA>(frame)->items, &items, omod_table.codes[OT_POINT],
                                   payload, 3, 5, 2.5f, 9));
  ENT_HEADER* poly = keep(obj_alloc(OT_POLYLINE));
  CNT_PT pts[2] = {{0, 0, 0.5, 3, 11, 1}, {3, 0, 0, 4, 12, 2}};
  std::int32_t starts[1] = {0};
  // The points and starts are local arrays, so the contour is copied into the object, which is
  // later destroyed with obj_destroy and must have arrays of its own.
  CONTOUR source{};
  source.placement = identity();
  source.flags = 0x10;
  source.point_count = 2;
  source.contour_count = 1;
  source.points = pts;
  source.starts = starts;
  ASSERT_TRUE(cnt_copy(&source, ent_data_as<CONTOUR>(poly)));
  CNTR* piece = box_piece(3);
  ENT_HEADER* brep = keep(body({piece}));
  cntr_free(&piece);
  const std::int32_t b = block();
  keep(insert(b, identity()));
  // Header fields every record carries: an extra record, a blob.
  std::uint8_t extra[EXT_REC120_SIZE];
  for (int i = 0; i < EXT_REC120_SIZE; ++i) extra[i] = static_cast<std::uint8_t>(200 - i);
  ext_set_rec120(circle, extra);
  // A blob begins with its length as 16 bits, low byte first: 3, 0 and then three bytes.
  const std::uint8_t blob[] = {3, 0, 'a', 'b', 'c'};
  arc->blob = blob16_copy(blob);

  for (ENT_HEADER* e : objects) {
    SCOPED_TRACE(omod_table.names[e->type]);
    const Bytes bytes = write(e);
    std::uint32_t at = 0;
    ENT_HEADER* back = read(bytes, &at);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(at, bytes.size());
    // A field that was read into the wrong place, or not at all, shows up here as a difference
    // between the two writings.
    EXPECT_EQ(write(back), bytes);
    obj_destroy(back, nullptr);
  }
  // The copies held their shape and block while they lived.
  EXPECT_EQ(brep_stream_at(ent_data_as<BREP_DATA>(brep)->stream)->refs, 1);
  // One use is left, that of the insert built above. Reading the copy had to add a use and
  // destroying it had to take that use away again, or the count would be off.
  EXPECT_EQ(block_at(b)->uses, 1);
  for (ENT_HEADER* e : objects) obj_destroy(e, nullptr);
}

// One Line is laid out by hand for a series of versions, with the fields present, their widths and
// the converted values changing between them. The expected values stand beside each layout.
TEST_F(RecordReadTest, TheHeaderFieldsOfEveryVersionAreReadAsItLaysThemOut) {
  // Indexed by the file's layer number: the records say layer 1, so the object must land on layer
  // 5.
  scene_file_state.scene_reader.layers = {0, 5};
  // The line style table that 13632 records point into. Style 1 gives line type 4 and width 2.5;
  // style 9 lies behind the two entries and gives type 0 and width 1.
  scene_file_state.scene_reader.line_styles = {{2, 3.0}, {4, 2.5}};
  const Bytes extra(EXT_REC120_SIZE, 0x5A);
  Builder b13632, b13632_out, b13633, b13626;
  b13632.u16(1);
  b13632_out.u16(9);
  b13633.u8(5).f32(0.5f);
  b13626.u8(5);
  struct Case {
    int version;
    Bytes line_kind;
    std::uint32_t flags;
    Bytes extra;
    int colour, line_type;
    float width;
    int header;
    std::uint32_t flags_after;
    bool has_extra;
  };
  // Colour 40 becomes 8 up to 13626 and stays 40 from 13627. The header byte 6 exists from 13624,
  // so 13622 yields 0. Flag 0x0800 announces the extra record from 13637 on: at 13636 the same
  // flags 0x0900 are followed by none, and reading one would swallow the line's data.
  const Case cases[] = {
      {13622, {}, 0x0100, {}, 8, 0, 1.0f, 0, 0x0100, false},
      {13626, b13626.b, 0x0800, {}, 8, 5, 1.0f, 6, 0, false},
      {13627, b13626.b, 0, {}, 40, 5, 1.0f, 6, 0, false},
      {13632, b13632.b, 0, {}, 40, 4, 2.5f, 6, 0, false},
      {13632, b13632_out.b, 0, {}, 40, 0, 1.0f, 6, 0, false},
      {13633, b13633.b, 0, {}, 40, 5, 0.5f, 6, 0, false},
      {13636, b13633.b, 0x0900, {}, 40, 5, 0.5f, 6, 0x0100 | ENT_NO_EXT_BLOCK, false},
      {13637, b13633.b, 0x0900, extra, 40, 5, 0.5f, 6, 0x0100, true},
      {13638, b13633.b, 0x10800, extra, 40, 5, 0.5f, 6, 0x10000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    scene_file_state.scene_reader.code = c.version;
    std::uint32_t at = 0;
    const Bytes bytes = record(OT_LINE, c.version, c.line_kind, c.flags, c.extra, line_data());
    ENT_HEADER* e = read(bytes, &at);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(e->layer, 5);
    EXPECT_EQ(e->colour, c.colour);
    EXPECT_EQ(e->line_type, c.line_type);
    EXPECT_EQ(e->line_scale, c.width);
    EXPECT_EQ(e->line_width, c.header);
    // The records store 0x26; the bits 0x06 do not survive the load.
    EXPECT_EQ(e->flags2, 0x20);
    // ENT_NO_EXT_BLOCK is masked out on both sides, so this line does not check that bit; whether
    // an extra record is there is checked on the next one.
    EXPECT_EQ(e->flags & ~ENT_NO_EXT_BLOCK, c.flags_after & ~ENT_NO_EXT_BLOCK);
    EXPECT_EQ(ext_get_rec120(e) != nullptr, c.has_extra);
    if (c.has_extra) {
      EXPECT_EQ(std::memcmp(ext_get_rec120(e), extra.data(), extra.size()), 0);
    }
    EXPECT_EQ(ent_data_as<LINE_DATA>(e)->end.z, 5.0);
    obj_destroy(e, nullptr);
  }
}

TEST_F(RecordReadTest, UnsetFieldsTakeTheCurrentOnesAndOldBodiesResetExemptTypes) {
  scene_state.ent_defaults.by_layer_colour = 1;
  scene_state.ent_defaults.line_type = 3;
  // Line type 255 and width 0 are the file's marks for unset fields.
  Builder kind;
  kind.u8(255).f32(0.0f);
  // `report` is what scene_default_report must hold after the read: 4 | 8 when the line type and
  // the width were replaced by current values, 0 when nothing was substituted.
  struct Case {
    int type, version;
    int layer, line_type;
    float width;
    std::uint32_t report;
  };
  // Line: substituted (layer 1 stays, line type and width from the defaults).
  // Group, exempt: kept at 13633, reset to by-layer up to 13632.
  const Case cases[] = {
      {OT_LINE, 13633, 1, 3, 1.0f, 4 | 8},
      {OT_GROUP, 13633, 1, 255, 0.0f, 0},
      {OT_GROUP, 13632, 255, 255, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    scene_file_state.scene_reader.code = c.version;
    // Cleared before each read so that the bits compared below come from this record alone.
    scene_file_state.scene_default_report = 0;
    Builder data;
    if (c.type == OT_GROUP) data.matrix(identity()).zeros(48).u16(0);
    else data.raw(line_data());
    Bytes line_kind = kind.b;
    // In 13632 the line kind is a 16-bit style number, so the unset mark is 0xFFFF in place of the
    // type byte and float.
    if (c.version == 13632) line_kind = Bytes{0xFF, 0xFF};
    ENT_HEADER* e = read(record(c.type, c.version, line_kind, 0, {}, data.b));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, c.layer);
    EXPECT_EQ(e->line_type, c.line_type);
    EXPECT_EQ(e->line_scale, c.width);
    EXPECT_EQ(scene_file_state.scene_default_report, c.report);
    obj_destroy(e, nullptr);
  }
}

TEST_F(RecordReadTest, SplineArraysByVersionAndFlags) {
  // Builds a spline of n points (24 bytes each), m extra entries (26 bytes) and k knots (8 bytes),
  // with a stored degree of 3. Point i is (i, 2i, 0), which makes points[2].y = 4 the check below.
  // The knot count is written from 13625 on, so an earlier version must be given k = 0.
  auto spline = [](int version, int flags, int n, int m, int k) {
    Builder d;
    d.u16(flags).u16(n).u16(m);
    if (version >= 13625) d.u16(k);
    d.u16(3);
    for (int i = 0; i < n; ++i) d.f64(i).f64(2 * i).f64(0);
    for (int i = 0; i < m; ++i) d.f64(1).f64(0).f64(0).u16(i);
    for (int i = 0; i < k; ++i) d.f64(i);
    return record(OT_SPLINE, version, version >= 13633 ? Bytes{0, 0, 0, 0x80, 0x3F} : Bytes{0}, 0, {}, d.b);
  };
  struct Case {
    int version, flags, n, m, k;
    bool ok;
    int kind_after, extras_after, degree_after;
  };
  // For the size limit: 2731 points take 2731 * 24 = 65,544 bytes, while 2730 would take 65,520
  // and still fit. In the case with bit 0 set, the stored degree 3 and the two extras are dropped:
  // degree 2 and no extras come back, and the bit is gone from the kind.
  const Case cases[] = {
      {13638, 4, 3, 2, 5, true, 4, 2, 3},
      {13638, 5, 3, 2, 5, true, 4, 0, 2},  // bit 0: items skipped, rebuilt
      {13624, 4, 3, 2, 0, true, 4, 2, 3},  // no knot count before 13625
      {13638, 0, 3, 0, 0, false, 0, 0, 0},  // bit 2 missing
      {13638, 4, 2731, 0, 0, false, 0, 0, 0},  // points beyond 65,535 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " flags " << c.flags << " n " << c.n);
    scene_file_state.scene_reader.code = c.version;
    const std::int32_t live = scene_state.obj_live_count;
    ENT_HEADER* e = read(spline(c.version, c.flags, c.n, c.m, c.k));
    ASSERT_EQ(e != nullptr, c.ok);
    if (!e) {
      // A refused spline must give back the object that was begun for it, not just return null.
      EXPECT_EQ(scene_state.obj_live_count, live);
      continue;
    }
    const auto* d = ent_data_as<SPLINE_DATA>(e);
    EXPECT_EQ(d->kind, c.kind_after);
    EXPECT_EQ(d->point_count, c.n);
    EXPECT_EQ(d->points[2].y, 4.0);
    EXPECT_EQ(d->extra_count, c.extras_after);
    EXPECT_EQ(d->knot_count, c.k);
    EXPECT_EQ(d->degree, c.degree_after);
    obj_destroy(e, nullptr);
  }
}

// The scale, a double at offset 411, is in the file from 13632 on; 13631 stores 411 bytes and gets
// scale 1. The width has three sources: 1.0 at 13631, a double behind the data at 13632, the
// record header's float at 13633.
TEST_F(RecordReadTest, ADimGetsItsScaleAndWidthByVersion) {
  struct Case {
    int version;
    int stored;
    bool width_double;
    double scale;
    float width;
  };
  const Case cases[] = {{13631, 411, false, 1.0, 1.0f}, {13632, 419, true, 0.25, 3.0f}, {13633, 419, false, 0.25, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    scene_file_state.scene_reader.code = c.version;
    // Width 9 here is a decoy: at 13632 the Dim's own double, 3.0, has to win over the width of
    // its line style.
    scene_file_state.scene_reader.line_styles = {{0, 9.0}};
    Builder d;
    // Masking with 0x7F keeps the doubles finite. The largest top byte, 0x7F, follows 0x7E, which
    // gives the exponent 0x7F7 and not the 0x7FF of a NaN or an infinity.
    for (int i = 0; i < 411; ++i) d.u8(i & 0x7F);
    if (c.stored == 419) d.f64(0.25);
    if (c.width_double) d.f64(3.0);
    Builder kind;
    if (c.version == 13632) kind.u16(0);
    else if (c.version >= 13633) kind.u8(0).f32(0.5f);
    else kind.u8(0);
    ENT_HEADER* e = read(record(OT_DIM, c.version, kind.b, 0, {}, d.b));
    ASSERT_NE(e, nullptr);
    double scale;
    // Offset 411 is not aligned for a double, so the value is copied out and not read through a
    // pointer.
    std::memcpy(&scale, static_cast<std::uint8_t*>(ent_data(e)) + 411, 8);
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(e->line_scale, c.width);
    EXPECT_EQ(static_cast<std::uint8_t*>(ent_data(e))[100], 100);
    obj_destroy(e, nullptr);
  }
}

// A frame's items keep one layout in memory whatever version they came from; their line kind is
// converted as a record header's is. Style 0 of the table must turn into type 3 and width 4.
TEST_F(RecordReadTest, FrameItemsCarryTheLineKindOfTheirVersion) {
  scene_file_state.scene_reader.line_styles = {{3, 4.0}};
  struct Case {
    int version;
    Bytes kind;
    int line_type;
    float width;
    int header;
  };
  const Case cases[] = {{13623, {}, 0, 1.0f, 0},
                        {13631, {5, 7}, 5, 1.0f, 7},
                        {13632, {0, 0, 7}, 3, 4.0f, 7},
                        {13638, {5, 0, 0, 0, 0x3F, 7}, 5, 0.5f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    scene_file_state.scene_reader.code = c.version;
    Builder d;
    d.matrix(identity()).zeros(48).zeros(22).u16(1);
    // One point item: type code, a 16-bit 9, the line kind with its header byte in the version's
    // form, and three doubles.
    d.u16(omod_table.codes[OT_POINT]).u16(9).raw(c.kind).f64(1).f64(2).f64(3);
    // The frame's own header needs a line kind of the same version too, apart from the one in the
    // item. It has no header byte here because record() adds that itself, and before 13624 it is
    // empty.
    Bytes header_kind = c.version >= 13633 ? Bytes{0, 0, 0, 0x80, 0x3F} : (c.version == 13632 ? Bytes{0, 0} : Bytes{0});
    if (c.version < 13624) header_kind.clear();
    ENT_HEADER* e = read(record(OT_FRAME, c.version, header_kind, 0, {}, d.b));
    ASSERT_NE(e, nullptr);
    const BSTREAM& items = ent_data_as<FRAME_DATA>(e)->items;
    // 12 bytes of item header and 24 of the point. The total is the same for 13623, whose item has
    // no line kind in the file, since the reader fills in the missing fields.
    ASSERT_EQ(items.total, 12 + 24);
    std::uint8_t item[36];
    ASSERT_TRUE(bstream_read_at(BSTREAM_POS{items.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)}, 36, item));
    float width;
    std::memcpy(&width, item + 7, 4);
    double z;
    // The point starts behind the 12 header bytes, and its z lies 16 bytes further on, at offset
    // 28.
    std::memcpy(&z, item + 12 + 16, 8);
    EXPECT_EQ(item[4], 9);
    EXPECT_EQ(item[6], c.line_type);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(item[11], c.header);
    EXPECT_EQ(z, 3.0);
    obj_destroy(e, nullptr);
  }
}

TEST_F(RecordReadTest, FramesOfMoreItemsThanAStreamRecordLimitReadBack) {
  // An import's collected elements fill Frames of 32,499 items.
  scene_file_state.scene_reader.code = 13638;
  constexpr int kItems = 32499;
  Builder d;
  d.matrix(identity()).zeros(48).zeros(22).u16(kItems);
  for (int i = 0; i < kItems; ++i)
    d.u16(omod_table.codes[OT_POINT]).u16(9).raw({5, 0, 0, 0x80, 0x3F, 0}).f64(i).f64(0).f64(0);
  ENT_HEADER* e = read(record(OT_FRAME, 13638, {0, 0, 0, 0x80, 0x3F}, 0, {}, d.b));
  ASSERT_NE(e, nullptr);
  // 32,499 * 36 = 1,169,964 bytes, far beyond what 16 bits can count.
  EXPECT_EQ(ent_data_as<FRAME_DATA>(e)->items.total, kItems * 36);
  obj_destroy(e, nullptr);
}

// The construction tools' tables as a test stands them in: records 1 to 9 of
// either table are the program's 100 + number; every use taken is counted.
std::uint32_t fake_table_map(int table, std::uint32_t number, int use) {
  if (number == 0 || number > 9) return 0;
  // `use` tells a mere lookup from a reference that is kept. Only the latter is counted, which
  // lets the tests see that members' numbers are mapped without taking a use.
  if (use) ++panel_uses()[table];
  return 100 + number;
}

// Runs in four steps: the writer's bytes against a layout built by hand, a read with mapping on, a
// read with mapping off that must write the same bytes again, and a write that fails on a
// reference to nothing.
TEST_F(RecordReadTest, APanelWithItsBodyFacesEdgesAndDataRunsComesBackByteForByte) {
  ENT_HEADER* panel = plain(panel_with_parts(true));
  auto* d = ent_data_as<PANEL_DATA>(panel);
  plain(d->body);
  plain(d->members.first);
  // As the writer lays it out: the body member, each item's bytes as a data
  // run behind the structure that holds its reference.
  auto line_data = [](double x1, double z1) { return Builder().f64(0).f64(0).f64(0).f64(x1).f64(0).f64(z1).b; };
  Builder data;
  // The panel's first 8 bytes, then a 1 because a body follows; a panel without one has 0 there
  // and no record.
  data.raw(d->panel, 8).u32(1);
  BodyTest::record(data, d->body, 0, line_data(5, 0));
  // The remaining 4 bytes and the shape's reference. Bit 31 says that a data run follows and the
  // low bits give its length: 0x80000007 for the 7 letters of \"outline\". Then come the counts of
  // 3 faces and 2 edges.
  data.raw(d->panel + 8, 4).u32(0x80000007).text("outline").u32(3).u32(2);
  Bytes face = Bytes(d->faces[0].bytes, d->faces[0].bytes + 112);
  // In memory the face refers to an item by number; in the file its four bytes at 8 become
  // 0x80000008, low byte first, for the 8 characters of \"face one\".
  face[8] = 8, face[9] = face[10] = 0, face[11] = 0x80;
  data.raw(face).text("face one").raw(d->faces[1].bytes, 112).raw(d->faces[2].bytes, 112);
  data.raw(d->edges[0].bytes, 20).raw(d->edges[1].bytes, 20);
  data.matrix(identity()).zeros(48).u32(1);
  BodyTest::record(data, d->members.first, 0, line_data(0, 1));
  Builder expected;
  BodyTest::record(expected, panel, 0, data.b);
  const Bytes bytes = write(panel);
  // An assertion, since the steps below read these same bytes.
  ASSERT_EQ(bytes, expected.b);

  // Read back in a body, with the tables there: records are mapped and used.
  scene_file_state.scene_reader.mapping = 1;
  scene_file_seams.shape_table_map = &fake_table_map;
  panel_uses().clear();
  ENT_HEADER* back = read(bytes);
  ASSERT_NE(back, nullptr);
  const auto* r = ent_data_as<PANEL_DATA>(back);
  EXPECT_EQ(std::memcmp(r->panel, d->panel, 12), 0);
  // The run from the file has become an item again, and the reference now holds that item's
  // number, not the 0x80000007 that was read.
  EXPECT_EQ(panel_item_text(panel_ref_get(r->panel + PANEL_REF_AT)), "outline");
  ASSERT_NE(r->body, nullptr);
  EXPECT_EQ(r->body->owner, back);
  EXPECT_EQ(ent_data_as<LINE_DATA>(r->body)->end.x, 5.0);
  EXPECT_EQ(r->members.count, 1);
  ASSERT_EQ(r->face_count, 3);
  ASSERT_EQ(r->edge_count, 2);
  EXPECT_EQ(panel_item_text(panel_ref_get(r->faces[0].bytes + PANEL_FACE_REF_AT)), "face one");
  // The face named record 7 of the tables: the fake map turns it into 107, and the PANEL_REF_TABLE
  // mark must stay on the reference.
  EXPECT_EQ(panel_ref_get(r->faces[1].bytes + PANEL_FACE_REF_AT), PANEL_REF_TABLE | 107);
  // An edge's body is a bare number without the mark: 5 becomes 105. In the next edge 0 means no
  // body and must not be mapped.
  EXPECT_EQ(panel_ref_get(r->edges[0].bytes + PANEL_EDGE_BODY_AT), 105u);
  EXPECT_EQ(panel_ref_get(r->edges[1].bytes + PANEL_EDGE_BODY_AT), 0u);
  EXPECT_EQ(r->edges[0].position, 1);
  EXPECT_EQ(r->edges[1].position, 2);
  // One use from the second face in table 0 and one from the first edge in table 1. Data runs and
  // zero references take none.
  EXPECT_EQ(panel_uses()[0], 1);
  EXPECT_EQ(panel_uses()[1], 1);
  obj_destroy(back, nullptr);

  // Outside a body the numbers stay as they are: the same bytes again.
  scene_file_state.scene_reader.mapping = 0;
  back = read(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(write(back), bytes);
  obj_destroy(back, nullptr);

  // An item that is not there ends the writing, naming the face.
  panel_ref_set(d->faces[1].bytes + PANEL_FACE_REF_AT, 999);
  lines().clear();
  BFS s{};
  bfs_open_mem(&s, nullptr, 1 << 16);
  EXPECT_EQ(scene_write_object(&s, panel), 0);
  void* block = nullptr;
  std::int32_t n = 0;
  // Closing hands over the memory block even though the writing failed, and the test has to free
  // it.
  bfs_close_mem(&s, &block, &n);
  VFree(block);
  ASSERT_EQ(lines().size(), 1u);
  // The message counts faces from 1, so faces[1] is named as number 2.
  EXPECT_NE(lines()[0].find(plat::c_format(txt_res_field(SCENE_TXT_PANEL_REFS, SCENE_PANEL_PART_NAMES + 1), 2)),
            std::string::npos)
      << lines()[0];
  // Back to no reference before the panel is destroyed, so that its destruction does not meet a
  // number without an item.
  panel_ref_set(d->faces[1].bytes + PANEL_FACE_REF_AT, 0);
  obj_destroy(panel, nullptr);
}

TEST_F(RecordReadTest, PanelReferencesWithoutTheirRecordAreRefusedNamingThem) {
  const Bytes kind{0, 0, 0, 0x80, 0x3F};
  // A panel whose shape, one face, one edge and one member of kind 404 refer
  // to the values given; a run follows a reference with bit 31.
  auto panel = [&kind](std::uint32_t shape, std::uint32_t face, std::uint32_t edge, std::uint32_t member) {
    Builder d;
    d.u32(0x11111111).u32(0x22222222).u32(0).u32(0x33333333).u32(shape);
    // The run has as many zero bytes as the low 16 bits say: 0x80000004 gives four, which is why
    // the item is later compared with a string of four NULs.
    if (shape & 0x80000000u) d.zeros(shape & 0xFFFF);
    d.u32(1).u32(1);
    // 8 + 4 + 100 = 112 bytes for a face. The run after it is the fixed text \"run\", so a face
    // that is to be read well must say 0x80000003.
    d.zeros(8).u32(face).zeros(100);
    if (face & 0x80000000u) d.text("run");
    // 12 + 4 + 4 = 20 bytes for an edge, its body's number at offset 12.
    d.zeros(12).u32(edge).zeros(4);
    d.matrix(identity()).zeros(48).u32(1);
    Builder m;
    m.u8(1).u8(40).raw(kind).u8(6).u16(0).u32(0).u32(0).u32(0).u8(0);
    // 2 + 4 + 4 + 4 = 14 bytes. In memory the 16-bit length stands in front, so the member's value
    // is found at blob + 4.
    m.u16(14).u16(404).u32(member).u32(8).u32(9);  // the blob
    m.f64(4).f64(5).f64(6);
    d.u16(OT_POINT).u32(static_cast<std::uint32_t>(m.size())).raw(m.b);
    return record(OT_PANEL, 13638, kind, 0, {}, d.b);
  };
  struct Case {
    bool tables;
    std::uint32_t shape, face, edge, member;
    int field, part, index;  // the message, or -1 for none
  };
  constexpr std::uint32_t T = PANEL_REF_TABLE;
  // The fake tables hold records 1 to 9, so 12 is the number without a record. Each refused case
  // sets a single reference, which leaves no doubt about what the message must name.
  const Case cases[] = {
      {true, T | 2, T | 3, 4, 5, -1, 0, 0},
      {true, 0x80000004u, 0x80000003u, 0, 0, -1, 0, 0},
      {false, T | 2, 0, 0, 0, SCENE_PANEL_NO_TABLES, SCENE_PANEL_PART_SHAPE, 0},
      {false, 0, T | 3, 0, 0, SCENE_PANEL_NO_TABLES, SCENE_PANEL_PART_FACE, 1},
      {false, 0, 0, 4, 0, SCENE_PANEL_NO_TABLES, SCENE_PANEL_PART_EDGE, 1},
      {true, 0, T | 12, 0, 0, SCENE_PANEL_NO_RECORD, SCENE_PANEL_PART_FACE, 1},
      {true, 0, 0, 12, 0, SCENE_PANEL_NO_RECORD, SCENE_PANEL_PART_EDGE, 1},
  };
  scene_file_state.scene_reader.mapping = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.shape << " " << c.face << " " << c.edge << " " << c.member);
    scene_file_seams.shape_table_map = c.tables ? &fake_table_map : nullptr;
    panel_uses().clear();
    lines().clear();
    const std::int32_t live = scene_state.obj_live_count;
    ENT_HEADER* e = read(panel(c.shape, c.face, c.edge, c.member));
    if (c.field < 0) {
      ASSERT_NE(e, nullptr);
      const auto* d = ent_data_as<PANEL_DATA>(e);
      if (c.shape & 0x80000000u) {
        EXPECT_EQ(panel_item_text(panel_ref_get(d->panel + PANEL_REF_AT)), std::string(4, '\0'));
        EXPECT_EQ(panel_item_text(panel_ref_get(d->faces[0].bytes + PANEL_FACE_REF_AT)), "run");
      } else {
        EXPECT_EQ(panel_ref_get(d->panel + PANEL_REF_AT), T | 102);
        EXPECT_EQ(panel_ref_get(d->faces[0].bytes + PANEL_FACE_REF_AT), T | 103);
        EXPECT_EQ(panel_ref_get(d->edges[0].bytes + PANEL_EDGE_BODY_AT), 104u);
        EXPECT_EQ(panel_ref_get(d->members.first->blob + 4), 105u);
        EXPECT_EQ(panel_uses()[0], 2);  // members' numbers take no use
        EXPECT_EQ(panel_uses()[1], 1);
      }
      EXPECT_TRUE(lines().empty());
      obj_destroy(e, nullptr);
      continue;
    }
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(scene_state.obj_live_count, live);
    // Data runs already stored as items must go with the refused panel, as its objects do.
    EXPECT_EQ(panel_values_live(), 0);
    ASSERT_EQ(lines().size(), 1u);
    const std::string part = plat::c_format(txt_res_field(SCENE_TXT_PANEL_REFS, SCENE_PANEL_PART_NAMES + c.part), c.index);
    EXPECT_NE(lines()[0].find(part), std::string::npos) << lines()[0];
    // With the tables there the missing number is 12. Without them it is the one reference that is
    // set, cut to 16 bits to drop the table mark; the OR works because the others are 0.
    const std::string number = std::to_string(c.tables ? 12 : (c.shape | c.face | c.edge | c.member) & 0xFFFF);
    // The blanks on both sides keep a 2 from being found inside a 12.
    EXPECT_NE(lines()[0].find(" " + number + " "), std::string::npos) << lines()[0];
    const std::string what = txt_res_field(SCENE_TXT_PANEL_REFS, c.field);
    EXPECT_EQ(lines()[0].substr(0, 8), what.substr(0, 8));
  }
  // A member's value that names no record (a band body keeps its length
  // there) is kept as it is: the panel is read, with nothing said.
  const struct {
    bool tables;
    std::uint32_t member, kept;
  } members[] = {{false, 5, 5}, {true, 12, 12}, {true, 54, 54}, {true, 4, 104}};
  for (const auto& c : members) {
    SCOPED_TRACE(c.member);
    scene_file_seams.shape_table_map = c.tables ? &fake_table_map : nullptr;
    lines().clear();
    ENT_HEADER* e = read(panel(0, 0, 0, c.member));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(panel_ref_get(ent_data_as<PANEL_DATA>(e)->members.first->blob + 4), c.kept);
    EXPECT_TRUE(lines().empty());
    obj_destroy(e, nullptr);
  }
  // A data run of no bytes is damage.
  scene_file_seams.shape_table_map = nullptr;
  lines().clear();
  // Bit 31 announces a run, and the length in the low bits is 0.
  EXPECT_EQ(read(panel(0, 0x80000000u, 0, 0)), nullptr);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(5232));
}

TEST_F(RecordReadTest, PolyLineArraysBeyond65535BytesAreRefused) {
  auto poly = [](std::uint32_t a, std::uint32_t b) {
    Builder d;
    // A point takes 31 bytes in the file and a contour's start 4. 2000 points make 62,000 bytes,
    // 883 starts add 3,532 and one more start passes the limit.
    d.matrix(identity()).u16(0x20).u32(a).u32(b).zeros(31ull * a + 4ull * b);
    return record(OT_POLYLINE, 13638, {0, 0, 0, 0x80, 0x3F}, 0, {}, d.b);
  };
  ENT_HEADER* e = read(poly(2000, 883));  // 65,532 bytes
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ent_data_as<CONTOUR>(e)->point_count, 2000);
  EXPECT_EQ(ent_data_as<CONTOUR>(e)->contour_count, 883);
  obj_destroy(e, nullptr);
  EXPECT_EQ(read(poly(2000, 884)), nullptr);  // 65,536
}

TEST_F(RecordReadTest, DraftReferencesMapAndOldTextHeightsNeedTheDraftHeight) {
  scene_file_state.scene_reader.mapping = 1;
  // File numbers count from 1, so 5 and 6 in the records are the entries at index 4 and 5: 41 and
  // 42.
  scene_file_state.scene_reader.shared = {0, 0, 0, 0, 41, 42};
  struct Case {
    int type, a, b;
  };
  // a and b are the offsets of two neighbouring 4-byte references in the type's data. Setting the
  // low byte is enough for such small numbers.
  for (const Case& c : {Case{OT_TEXT, 217, 221}, Case{OT_NOTE, 275, 279}, Case{OT_DIM, 2, 6}}) {
    SCOPED_TRACE(omod_table.names[c.type]);
    Bytes data(omod_table.sizes[c.type], 0);
    data[c.a] = 5;
    data[c.b] = 6;
    ENT_HEADER* e = read(record(c.type, 13638, {0, 0, 0, 0x80, 0x3F}, 0, {}, data));
    ASSERT_NE(e, nullptr);
    const auto* d = static_cast<const std::uint8_t*>(ent_data(e));
    EXPECT_EQ(d[c.a], 41);
    EXPECT_EQ(d[c.b], 42);
    obj_destroy(e, nullptr);
  }
  // Before 13624 a Text's height is in draft text heights; without them the Text is refused.
  scene_file_state.scene_reader.code = 13623;
  Builder text;
  text.zeros(177).f64(6).zeros(40);
  const Bytes old = record(OT_TEXT, 13623, {}, 0, {}, text.b);
  EXPECT_EQ(read(old), nullptr);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_res_field(30113, 5)), std::string::npos);
  scene_file_seams.draft_text_height = [] { return 1.5; };
  ENT_HEADER* e = read(old);
  ASSERT_NE(e, nullptr);
  double height;
  std::memcpy(&height, static_cast<std::uint8_t*>(ent_data(e)) + 177, 8);
  // The stored 6 with a draft height of 1.5 comes out as 6 / 1.5 = 4.
  EXPECT_EQ(height, 4.0);
  obj_destroy(e, nullptr);
}

TEST_F(RecordReadTest, AGroupsLengthCoversItsMembersAndBoundsWhatTheyMayRead) {
  ENT_HEADER* group = own(plain(composite(OT_GROUP)));
  add(group, plain(line({0, 0, 0}, {1, 1, 1})));
  add(group, plain(line({1, 1, 1}, {2, 2, 2})));
  const Bytes bytes = write(group);
  // The group's length reaches to the end of its last member.
  std::uint32_t length;
  std::memcpy(&length, bytes.data() + 2, 4);
  EXPECT_EQ(length + 6, bytes.size());

  std::uint32_t at = 0;
  ENT_HEADER* e = read(bytes, &at);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(ent_data_as<GROUP_DATA>(e)->members.count, 2);
  EXPECT_EQ(ent_data_as<GROUP_DATA>(e)->members.first->owner, e);
  obj_destroy(e, nullptr);

  // Longer than what it holds, or shorter than its members (the last member
  // may not pass the group's end): the record is damaged, and said to be.
  Bytes padded = bytes;
  padded.insert(padded.end(), {1, 2, 3});
  // The three bytes added lie inside the group's stated length, behind its last member. `length`
  // is changed in place here and set anew for the next case.
  std::memcpy(padded.data() + 2, &(length += 3), 4);
  Bytes cut = bytes;
  // The original length was size - 6; size - 7 ends the group one byte before its last member
  // does. The bytes themselves stay complete, so it is the group's bound that must stop the read
  // and not the end of the stream.
  std::memcpy(cut.data() + 2, &(length = static_cast<std::uint32_t>(bytes.size() - 7)), 4);
  for (const Bytes& b : {padded, cut}) {
    test_capture::Capture capture;
    const std::int32_t live = scene_state.obj_live_count;
    EXPECT_EQ(read(b), nullptr);
    EXPECT_EQ(scene_state.obj_live_count, live);
    EXPECT_EQ(test_capture::lines(), (std::vector<std::string>{std::string(txt_load(SCENE_TXT_DAMAGED)) + ": " +
                                                               txt_res_field(SCENE_TXT_PART_NAMES, SCENE_PART_OBJECT)}));
  }
}

// A NaN or an infinity where an object keeps a coordinate, a matrix entry, a
// size or a knot is damage: the record is refused with its message and
// nothing of it stays.
TEST_F(RecordReadTest, ANumberThatIsNoNumberRefusesTheRecord) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Puts one bad number at a byte offset into the data of an otherwise ordinary object. A MAT4
  // takes the first 128 bytes in some types, so 8 * 12 is a matrix entry and 128 the first number
  // behind it.
  const auto poisoned = [](int type, std::size_t at, double v) {
    ENT_HEADER* e = plain(type == OT_PATH || type == OT_GROUP ? composite(type) : obj_alloc(type));
    if (type == OT_INSERT) ent_data_as<INSERT_DATA>(e)->placement = identity();
    std::memcpy(static_cast<std::uint8_t*>(ent_data(e)) + at, &v, sizeof v);
    return e;
  };
  std::vector<ENT_HEADER*> cases = {
      poisoned(OT_POINT, 8, nan),
      poisoned(OT_LINE, 0, nan),
      poisoned(OT_LINE, 40, -inf),
      poisoned(OT_CIRCLE, 0, nan),
      poisoned(OT_ARC, 112, inf),
      poisoned(OT_LIGHT, LIGHT_POSITION_AT, nan),
      poisoned(OT_TEXT, 8 * 12, nan),
      poisoned(OT_TEXT, 128 + 8, inf),
      poisoned(OT_DIM, offsetof(DIM_DATA, plane) + 8 * 13, nan),
      poisoned(OT_NOTE, 128 + 24, nan),
      poisoned(OT_PATH, 8 * 3, nan),
      poisoned(OT_GROUP, 128, inf),
  };
  ENT_HEADER* poly = plain(obj_alloc(OT_POLYLINE));
  CNT_PT pts[2] = {{0, 0, 0, 3, 1, 0}, {nan, 0, 0, 4, 2, 0}};
  std::int32_t starts[1] = {0};
  CONTOUR source{};
  source.placement = identity();
  source.point_count = 2;
  source.contour_count = 1;
  source.points = pts;
  source.starts = starts;
  ASSERT_TRUE(cnt_copy(&source, ent_data_as<CONTOUR>(poly)));
  cases.push_back(poly);
  ENT_HEADER* spline = plain(obj_alloc(OT_SPLINE));
  auto* sd = ent_data_as<SPLINE_DATA>(spline);
  sd->kind = SPL_DATA_KIND;
  sd->point_count = 2;
  sd->points = static_cast<D_POINT*>(VMalloc(2 * sizeof(D_POINT)));
  sd->points[0] = D_POINT{0, 0, 0};
  sd->points[1] = D_POINT{1, inf, 0};
  cases.push_back(spline);
  ENT_HEADER* wide = plain(line({0, 0, 0}, {1, 0, 0}));
  // This number sits in the record's header and not in the type's data; it has to be checked as
  // well.
  wide->line_scale = std::numeric_limits<float>::quiet_NaN();
  cases.push_back(wide);
  for (ENT_HEADER* e : cases) {
    SCOPED_TRACE(omod_table.names[e->type]);
    test_capture::Capture capture;
    // The bad number goes into the bytes as it is; the refusal expected below comes from the
    // reader.
    const Bytes bytes = write(e);
    const std::int32_t live = scene_state.obj_live_count;
    EXPECT_EQ(read(bytes), nullptr);
    EXPECT_EQ(scene_state.obj_live_count, live);
    EXPECT_EQ(test_capture::lines(), std::vector<std::string>{txt_load(SCENE_TXT_BAD_NUMBER)});
    obj_destroy(e, nullptr);
  }
}

// Tries each shorter length from 0 up to one byte less than the record. The path has a blob, a
// line and a spline with an array, so the cuts fall into headers, the blob, nested members and
// array data, and what was built up to there must be gone each time.
TEST_F(RecordReadTest, ARecordCutAnywhereFailsLeavingNothing) {
  ENT_HEADER* path = own(plain(composite(OT_PATH)));
  add(path, plain(line({0, 0, 0}, {1, 1, 1})));
  ENT_HEADER* spline = add(path, plain(obj_alloc(OT_SPLINE)));
  auto* sd = ent_data_as<SPLINE_DATA>(spline);
  sd->kind = SPL_DATA_KIND;
  sd->point_count = 3;
  sd->points = static_cast<D_POINT*>(VMalloc(3 * sizeof(D_POINT)));
  const std::uint8_t blob[] = {2, 0, 1, 2};
  path->blob = blob16_copy(blob);
  const Bytes bytes = write(path);
  const std::int32_t live = scene_state.obj_live_count;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    ASSERT_EQ(read(cut), nullptr) << n;
    ASSERT_EQ(scene_state.obj_live_count, live) << n;
  }
}

TEST_F(RecordReadTest, AnUnknownTypeNumberIsFileMessageTwo) {
  // The table has entries 0 and 1. Type 1 is listed but has no counterpart in the program (-1),
  // type 2 lies behind the table; both must end in the same message.
  scene_file_state.scene_reader.types = {OT_LINE, -1};
  for (int type : {1, 2}) {
    lines().clear();
    const std::int32_t live = scene_state.obj_live_count;
    EXPECT_EQ(read(record(type, 13638, {0, 0, 0, 0, 0}, 0, {}, line_data())), nullptr);
    EXPECT_EQ(scene_state.obj_live_count, live);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find(txt_load2(5233)), std::string::npos);
  }
}

// Numbers in the file count from 1 and are shifted by the base: shape 2 with pool_base 1 is index
// 1 + 2 - 1 = 2, and definition 2 is block 2 in the same way. Index 1 or 3 would mean that the
// shift is off by one.
TEST_F(RecordReadTest, NumbersMapThroughTheBodysTablesAndRaiseUseCounts) {
  // Shapes and definitions that were there before the load.
  CNTR* piece = box_piece(1);
  for (int i = 0; i < 3; ++i) own(body({piece}));
  cntr_free(&piece);
  for (int i = 0; i < 3; ++i) block();
  const std::int32_t index = 2;
  scene_file_state.scene_reader.mapping = 1;
  scene_file_state.scene_reader.pool_base = 1;
  scene_file_state.scene_reader.block_base = 1;
  const std::int32_t def = blk_create("Len", "Length", ATTR_NUMBER, 8, 2, 0, nullptr);
  const double two = 2;
  ATTR_PAIR pair{def, 0};
  ASSERT_TRUE(attr_find_value(def, &two, &pair.value));
  ATTR_SET_REC rec{};
  rec.count = 1;
  const std::int32_t set = attr_store_write_set(&rec, &pair);
  ASSERT_GT(set, 0);
  scene_file_state.scene_reader.shared = {0, static_cast<std::uint32_t>(set), 77};
  // The test's own hold on the set, given back at the end, so that the set does not depend on the
  // object that is read and destroyed in between.
  attr_add_ref(set, 1);

  Builder brep, ins;
  brep.matrix(identity()).u16(1).u16(2).zeros(48).u32(1);  // shape 2
  ins.matrix(identity()).zeros(48).u32(1);  // definition 2
  const Bytes kind{0, 0, 0, 0x80, 0x3F};
  Bytes with_set = record(OT_BREP, 13638, kind, 0, {}, brep.b);
  // Type and length 6, layer 1, colour 1, line kind 5, header byte 1, flags2 2 and flags 4 make
  // 20, the offset of the attribute set's low byte. The handle follows 4 bytes later.
  with_set[6 + 1 + 1 + 5 + 1 + 2 + 4] = 2;      // attribute set: shared number 2
  with_set[6 + 1 + 1 + 5 + 1 + 2 + 4 + 4] = 3;  // handle link: shared number 3
  ENT_HEADER* b = read(with_set);
  ENT_HEADER* i = read(record(OT_INSERT, 13638, kind, 0, {}, ins.b));
  ASSERT_TRUE(b && i);
  EXPECT_EQ(ent_data_as<BREP_DATA>(b)->stream, index);
  // One hold by the body made above and one by the object just read; destroying the latter brings
  // it back to 1.
  EXPECT_EQ(brep_stream_at(index)->refs, 2);
  EXPECT_EQ(b->attr_set, set);
  EXPECT_EQ(b->handle, 77u);
  EXPECT_EQ(ent_data_as<INSERT_DATA>(i)->block, 2);
  EXPECT_EQ(block_at(2)->uses, 1);
  obj_destroy(b, nullptr);
  obj_destroy(i, nullptr);
  EXPECT_EQ(brep_stream_at(index)->refs, 1);
  EXPECT_EQ(block_at(2)->uses, 0);
  // A number beyond what the pool holds fails the record.
  Builder bad;
  // Shape 5 would be index 1 + 5 - 1 = 5, and the pool ends at index 2.
  bad.matrix(identity()).u16(1).u16(2).zeros(48).u32(5);
  lines().clear();
  EXPECT_EQ(read(record(OT_BREP, 13638, kind, 0, {}, bad.b)), nullptr);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(5232));
  attr_add_ref(set, -1);
}

TEST_F(RecordReadTest, OldKindCodesAreConvertedAndTheBlobHookSeesEveryBlob) {
  // Static because the hook is a plain function pointer and its lambda can capture nothing.
  static std::vector<int> seen;
  seen.clear();
  hook_set(HOOK_OBJECT_BLOCK_READ, +[](ENT_HEADER* e, std::uint8_t** blob) {
    seen.push_back(e->type);
    (*blob)[4] = 'X';
  });
  // Builds a record without a blob and then puts the blob in place of the 0xFFFF mark. The
  // record's length was worked out before that and has to be written again.
  auto with_blob = [](int type, int version, const Bytes& blob) {
    Builder data;
    data.matrix(identity()).zeros(48);
    if (type == OT_PATH) data.u8(0).u16(0);
    else data.zeros(22).u16(0);
    Bytes r = record(type, version, {0, 0, 0, 0x80, 0x3F}, 0, {}, data.b);
    // The blob's place: behind the appearance byte, before the type data.
    const std::size_t at = r.size() - data.size() - 2;
    Builder b;
    b.u16(static_cast<std::uint32_t>(blob.size())).raw(blob);
    r.erase(r.begin() + static_cast<long>(at), r.begin() + static_cast<long>(at) + 2);
    r.insert(r.begin() + static_cast<long>(at), b.b.begin(), b.b.end());
    const std::uint32_t length = static_cast<std::uint32_t>(r.size() - 6);
    std::memcpy(r.data() + 2, &length, 4);
    return r;
  };
  struct Case {
    int type, version;
    Bytes blob;
    int kind;
  };
  // Up to 13633 the path codes 10 and 11 become 400 and 401, and a frame's blob with the word DASH
  // becomes 402; the lower-case word gives 0. From 13634 the first two bytes stay as they are:
  // 'D', 'A' read low byte first are 0x4144.
  const Case cases[] = {
      {OT_PATH, 13633, {10, 0, 'a', 'b'}, 400},  {OT_PATH, 13633, {11, 0, 'a', 'b'}, 401},
      {OT_PATH, 13634, {10, 0, 'a', 'b'}, 10},   {OT_FRAME, 13633, {'D', 'A', 'S', 'H'}, 402},
      {OT_FRAME, 13633, {'d', 'a', 's', 'h'}, 0}, {OT_FRAME, 13634, {'D', 'A', 'S', 'H'}, 0x4144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << omod_table.names[c.type] << " " << c.version);
    scene_file_state.scene_reader.code = c.version;
    ENT_HEADER* e = read(with_blob(c.type, c.version, c.blob));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->blob, nullptr);
    EXPECT_EQ(static_cast<std::int16_t>(e->blob[2] | e->blob[3] << 8), c.kind);
    // The hook's change must reach the object's blob. In the DASH case it overwrites the 'S', so
    // the 402 expected above also shows that the word was recognised before the hook ran.
    EXPECT_EQ(e->blob[4], 'X');
    obj_destroy(e, nullptr);
  }
  EXPECT_EQ(seen.size(), std::size(cases));
}

}  // namespace scene_records_read_tests
