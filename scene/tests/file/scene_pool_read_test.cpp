// Reading the geometry pool's records: contours back from the writer, their
// checks (limits, edge ends, bad doubles) and the layouts of older versions,
// and surfaces with their filler.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "scene/file/scene_read.h"
#include "scene/tests/file/body_fixture.h"

namespace scene_pool_read_tests {

using body_test::BodyTest;
using body_test::Builder;
using body_test::Bytes;

// Feeds contour, pool and surface records from memory to the pool readers and checks the results,
// the position reached and the messages given. write() produces records with the real writer,
// while wire() lays out an edges-only record by hand so that bad edges or coordinates can be put
// in. The readers take the layout from the global scene_reader.code: SetUp sets 13638, and the
// version tests change it before they read. A SCENE_POOL_REPORT passed along carries what has
// already been reported from one record to the next.
class PoolReadTest : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    scene_file_state.scene_reader.code = 13638;
  }
  // Checks that a contour is handed out exactly when the reader reports success. The caller frees
  // it; at, if given, receives the position where reading stopped.
  static CNTR* read(const Bytes& bytes, SCENE_POOL_REPORT* report, std::uint32_t* at = nullptr) {
    CNTR* r = nullptr;
    const int ok = on(bytes, [&](BFS* s) { return scene_read_contour(s, &r, report); }, at);
    EXPECT_EQ(ok != 0, r != nullptr);
    return r;
  }
  static Bytes write(const CNTR* r) {
    return body_test::written([r](BFS* s) { return scene_write_contour(s, r); });
  }
  // A triangle's wire record: three points, edges as given.
  static Bytes wire(const std::vector<std::array<int, 2>>& edges, const std::vector<double>& coords) {
    Builder b;
    // Eight 16-bit values: the type, the counts of points, edges, faces and loops, the id (5), and
    // two more that older versions lack. The point count is fixed at 3, so coords must hold nine
    // numbers.
    b.u16(1).u16(3).u16(static_cast<std::uint32_t>(edges.size())).u16(0).u16(0).u16(5).u16(0).u16(0);
    for (double v : coords) b.f64(v);
    for (const auto& e : edges) b.u16(static_cast<std::uint32_t>(e[0])).u16(static_cast<std::uint32_t>(e[1])).u16(0);
    return b.b;
  }
  static std::vector<double> triangle() { return {0, 0, 0, 1, 0, 0, 0, 1, 0}; }
};

TEST_F(PoolReadTest, ContoursReadBackToWhatTheWriterWrote) {
  CNTR* box = box_piece(4);
  box->faces[2].material = 7;
  const Bytes bytes = write(box);
  SCENE_POOL_REPORT report;
  std::uint32_t at = 0;
  CNTR* back = read(bytes, &report, &at);
  ASSERT_NE(back, nullptr);
  // The reader must stop exactly at the record's end, as the next record in a pool starts there.
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(write(back), bytes);
  EXPECT_EQ(back->faces[2].material, 7);
  cntr_free(&back);
  cntr_free(&box);
  // The edges-only form stops after its edges.
  const Bytes w = wire({{1, 2}, {2, 3}}, triangle());
  CNTR* r = read(w, &report, &at);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, CNTR_TYPE_WIRE);
  EXPECT_EQ(at, w.size());
  EXPECT_EQ(r->id, 5);
  EXPECT_EQ(write(r), w);
  cntr_free(&r);
  EXPECT_TRUE(lines().empty());
}

TEST_F(PoolReadTest, APoolShapeKeepsItsEdgesOnlyPieces) {
  Builder pool;
  pool.u32(1).u16(0).u16(1).raw(wire({{1, 2}, {2, 3}}, triangle())).u16(0);
  // The shape is appended to the shared table, so the base is the count before reading and the new
  // shape is the last entry.
  scene_file_state.scene_reader.pool_base = solid_state.brep_streams.count;
  ASSERT_EQ(on(pool.b, [](BFS* s) { return scene_read_pool(s); }), 1);
  const BREP_STREAM* shape = brep_stream_at(solid_state.brep_streams.count - 1);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->pieces, 1);
  // Made as a full contour on purpose: cntr_stream_get has to change the type to the one stored in
  // the stream.
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 3, 2, 0, 0, 0);
  // The stream reader is shared state: it is placed just past the chunk's head before the contour
  // is taken and reset afterwards.
  bstream_reader_open(BSTREAM_POS{shape->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  EXPECT_TRUE(cntr_stream_get(back));
  bstream_reader_reset();
  EXPECT_EQ(back->type, CNTR_TYPE_WIRE);
  EXPECT_EQ(back->ne, 2);
  cntr_free(&back);
}

TEST_F(PoolReadTest, EdgeEndsOutsideThePointsBecomePointOneReportedOncePerShape) {
  SCENE_POOL_REPORT shape;
  // With three points, ends 0 and 9 are both out of range and become 1, while the valid 2 stays.
  CNTR* r = read(wire({{0, 2}, {2, 9}}, triangle()), &shape);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->edges[1].vstart, 1);
  EXPECT_EQ(r->edges[2].vend, 1);
  EXPECT_EQ(r->edges[2].vstart, 2);
  cntr_free(&r);
  // A second record of the same shape says nothing more.
  r = read(wire({{0, 2}}, triangle()), &shape);
  cntr_free(&r);
  ASSERT_EQ(lines().size(), 1u);
  // The one message names the first fault: edge 1, its end 0, and the 3 points there are.
  const int numbers[3] = {1, 0, 3};
  EXPECT_EQ(lines()[0], scene_text_numbers(SCENE_TXT_CONTOUR, 1, numbers, 3));
  // The next shape reports again.
  SCENE_POOL_REPORT next;
  r = read(wire({{3, 4}}, triangle()), &next);
  cntr_free(&r);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(PoolReadTest, BadDoublesBecomeZeroReportedOnceForThePool) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SCENE_POOL_REPORT pool;
  // NaN, magnitudes of 1e36 and magnitudes of 1e-40 become zero; 1e35 and -1e-35 are still kept,
  // so the limits lie between these values.
  CNTR* r = read(wire({{1, 2}}, {nan, 1e36, -1e36, 1e-40, -1e-40, 5, 1e35, -1e-35, 0}), &pool);
  ASSERT_NE(r, nullptr);
  const double expected[9] = {0, 0, 0, 0, 0, 5, 1e35, -1e-35, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ((&r->verts[1 + i / 3].x)[i % 3], expected[i]) << i;
  cntr_free(&r);
  // Clears the edge flag as for a new shape. The record of bad doubles stays set, so the NaN in
  // the next contour gives no second message.
  pool.edge_reported = 0;
  r = read(wire({{1, 2}}, {nan, 0, 0, 0, 0, 0, 0, 0, 0}), &pool);
  cntr_free(&r);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_load(5129)), std::string::npos);
}

TEST_F(PoolReadTest, CountsBeyondTheLimitsMakeTheRecordUnreadable) {
  struct Case {
    int points, edges, faces, loops;
  };
  // Each case goes one over a single limit: 250 points, 400 edges, 202 faces and 222 loops.
  const Case cases[] = {{251, 0, 0, 0}, {0, 401, 0, 0}, {0, 0, 203, 0}, {0, 0, 0, 223}};
  for (const Case& c : cases) {
    lines().clear();
    Builder b;
    b.u16(0).u16(c.points).u16(c.edges).u16(c.faces).u16(c.loops).u16(0).u16(0).u16(0);
    // Plenty of data follows, so the refusal comes from the counts and not from the end of the
    // stream.
    b.zeros(100000);
    SCENE_POOL_REPORT report;
    EXPECT_EQ(read(b.b, &report), nullptr);
    ASSERT_EQ(lines().size(), 1u);
    // The message lists loops before faces, the other way round from the record.
    const int numbers[8] = {c.points, 250, c.edges, 400, c.loops, 222, c.faces, 202};
    EXPECT_EQ(lines()[0], scene_text_numbers(SCENE_TXT_CONTOUR, 0, numbers, 8));
  }
}

TEST_F(PoolReadTest, OlderContoursLackTwoValuesAndLoseTheFourthByteOfFaceValues) {
  CNTR* box = box_piece(2);
  for (int i = 1; i <= box->nf; ++i) box->faces[i].material = 9;
  const Bytes now = write(box);
  cntr_free(&box);
  Bytes before_13627 = now;
  // Bytes 12 to 15 are the seventh and eighth header values, which records before 13627 don't
  // have.
  before_13627.erase(before_13627.begin() + 12, before_13627.begin() + 16);
  struct Case {
    int version;
    const Bytes* bytes;
    int material;
  };
  // The same bytes give material 0 when read as 13635 and 9 as 13636: the older version passes
  // over the byte but drops its value, so the position still ends at the record's end.
  const Case cases[] = {{13626, &before_13627, 0}, {13635, &now, 0}, {13636, &now, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    scene_file_state.scene_reader.code = c.version;
    SCENE_POOL_REPORT report;
    std::uint32_t at = 0;
    CNTR* r = read(*c.bytes, &report, &at);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(at, c.bytes->size());
    EXPECT_EQ(r->faces[1].material, c.material);
    EXPECT_EQ(r->nf, 6);
    cntr_free(&r);
  }
}

TEST_F(PoolReadTest, ARecordCutAnywhereFails) {
  CNTR* box = box_piece(1);
  const Bytes bytes = write(box);
  cntr_free(&box);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCENE_POOL_REPORT report;
    ASSERT_EQ(read(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), &report), nullptr) << n;
  }
}

TEST_F(PoolReadTest, SurfacesByVersionWithTheirFillerPassedOver) {
  // b = 2, c = 1, d = 3, f = 1, g = 0: 48 bytes of points, 32 + 16 of values, 78 of items.
  const std::uint32_t v[10] = {70000, 2, 1, 3, 4, 1, 0, 6, 8, 9};
  Bytes rest;
  for (int i = 0; i < 48 + 48 + 78; ++i) rest.push_back(static_cast<std::uint8_t>(i));
  struct Case {
    int version;
    bool a_wide, has_ij;
  };
  const Case cases[] = {{13630, true, false}, {13631, false, false}, {13638, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    scene_file_state.scene_reader.code = c.version;
    Builder b;
    // Up to 13630 the first value takes 32 bits. The record keeps its low 16 bits in any case:
    // 70000 becomes 4464.
    if (c.a_wide) b.u32(v[0]); else b.u16(v[0]);
    for (int k = 1; k < (c.has_ij ? 10 : 8); ++k) b.u16(v[k]);
    // Three filler bytes belong to the surface. The 0x77 after them is a marker that must stay
    // unread, which is why the position is one short of the size.
    b.raw(rest).raw(Bytes(3, 0xCC)).u8(0x77);
    std::vector<std::uint8_t> record;
    std::uint32_t at = 0;
    ASSERT_EQ(on(b.b, [&](BFS* s) { return scene_read_surface(s, &record); }, &at), 1);
    EXPECT_EQ(at, b.size() - 1);
    // Whatever the version, the result has a 20-byte header of ten 16-bit values; the last two are
    // zero where the file lacks them.
    ASSERT_EQ(record.size(), 20 + rest.size());
    EXPECT_EQ(record[0] | record[1] << 8, static_cast<int>(v[0] & 0xFFFF));
    EXPECT_EQ(record[16], c.has_ij ? 8 : 0);
    EXPECT_EQ(Bytes(record.begin() + 20, record.end()), rest);
    // One byte short of its filler: unreadable.
    b.b.erase(b.b.end() - 2, b.b.end());
    EXPECT_EQ(on(b.b, [&](BFS* s) { return scene_read_surface(s, &record); }), 0);
  }
}

}  // namespace scene_pool_read_tests
