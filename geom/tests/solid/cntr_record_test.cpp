/*
 * Covers the life of a polygon record: allocation and its size limit, growth, adding and finding
 * parts, the stream and file forms, the shared work record and the neighbour hooks. Round trips
 * write a box, read it into another record and compare the two. Streams are read through one
 * global reader, so a test opens it at the start position, reads, and resets it before freeing the
 * stream. The hooks and the edge search switch are global too and are put back after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

class CntrRecordTest : public ModelTest {
 protected:
  // Mode 1 carries vertices and edges alone, so the comparison ends there for it. The other modes
  // add sides, angles, faces and rings; planes are left to the caller.
  static bool same(const CNTR* a, const CNTR* b, int mode) {
    if (a->nv != b->nv || a->ne != b->ne || a->nf != b->nf || a->nr != b->nr || a->id != b->id) return false;
    for (int i = 1; i <= a->nv; ++i)
      if (std::memcmp(&a->verts[i], &b->verts[i], sizeof(D_POINT))) return false;
    for (int i = 1; i <= a->ne; ++i)
      if (std::memcmp(&a->edges[i], &b->edges[i], sizeof(CNTR_EDGE))) return false;
    if (mode == 1) return true;
    for (int i = 1; i <= a->ne; ++i)
      if (std::memcmp(&a->sides[i], &b->sides[i], sizeof(CNTR_SIDES)) || a->angles[i] != b->angles[i]) return false;
    for (int i = 1; i <= a->nf; ++i)
      if (std::memcmp(&a->faces[i], &b->faces[i], sizeof(CNTR_FACE))) return false;
    for (int i = 1; i <= a->nr; ++i)
      if (std::memcmp(&a->rings[i], &b->rings[i], sizeof(CNTR_RING))) return false;
    return true;
  }
  bool said(int text_id) const { return !lines().empty() && lines().back() == txt_load(text_id); }
};

TEST_F(CntrRecordTest, BothSerialFormsRoundTripInEveryModeAtTheirSizes) {
  CNTR* box = box_piece(-32700);
  // Different angles on different edges make a shifted or swapped entry visible.
  for (int i = 1; i <= box->ne; ++i) box->angles[i] = 0.5f * i;
  box->faces[2].material = 3;
  test_env::TempFolder dir("model19_cntr");
  for (int mode : {1, 0, 2}) {
    SCOPED_TRACE(mode);
    const int nv = 8, ne = 12, nf = 6, nr = 6;
    // For the box this makes 276 bytes in mode 1, 468 in mode 0 and 708 in mode 2, which alone
    // stores the planes.
    std::int32_t stream_size = 12 + 24 * nv + 6 * ne;
    if (mode != 1) stream_size += 8 * ne + 4 * nf + 4 * nr + 4 * ne;
    if (mode == 2) stream_size += 48 + 32 * nf;
    BSTREAM s{};
    ASSERT_TRUE(cntr_stream_put(&s, box, mode));
    EXPECT_EQ(s.total, stream_size);
    CNTR* back = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
    BSTREAM_POS start;
    bstream_start_pos(&s, &start);
    bstream_reader_open(start);
    ASSERT_TRUE(cntr_stream_get(back));
    bstream_reader_reset();
    // The record read back takes the mode it was written in as its type.
    EXPECT_EQ(back->type, mode);
    EXPECT_TRUE(same(box, back, mode));
    if (mode == 2) {
      EXPECT_EQ(std::memcmp(back->planes + 1, box->planes + 1, 6 * sizeof(CNTR_PLANE)), 0);
    }
    bstream_free(&s);

    const std::string path = dir.str() + "piece" + std::to_string(mode);
    BFS f{};
    ASSERT_TRUE(bfs_open(&f, path.c_str(), 0));
    ASSERT_TRUE(cntr_file_put(&f, mode, box));
    bfs_close(&f);
    // 324 bytes in mode 1 and 708 in the two others. cntr_file_size answers 28 more than the file
    // takes on disk.
    std::int32_t file_size = 60 + 24 * nv + 6 * ne;
    if (mode != 1) file_size += 4 * (nr + 3 * ne + 9 * nf);
    EXPECT_EQ(static_cast<std::int32_t>(std::filesystem::file_size(path)), file_size);
    EXPECT_EQ(cntr_file_size(box, mode), file_size + 28);
    // Cleared so that the comparison cannot succeed on what the stream left behind.
    cntr_reset(back);
    ASSERT_TRUE(bfs_open(&f, path.c_str(), 1));
    ASSERT_TRUE(cntr_file_get(back, &f));
    bfs_close(&f);
    EXPECT_TRUE(same(box, back, mode));
    cntr_free(&back);
  }
  // Four vertices and four edges of wire: 132 bytes.
  CNTR* wire = cntr_new(CNTR_TYPE_WIRE, 4, 4, 0, 0, 0);
  wire->nv = wire->ne = 4;
  BSTREAM s{};
  ASSERT_TRUE(cntr_stream_put(&s, wire, 1));
  EXPECT_EQ(s.total, 132);
  bstream_free(&s);
  cntr_free(&wire);
  cntr_free(&box);
}

TEST_F(CntrRecordTest, TheStreamFormRefusesWhatTheFileFormGrowsFor) {
  CNTR* box = box_piece(1);
  CNTR* small = cntr_new(CNTR_TYPE_FULL, 4, 4, 2, 2, 1);
  BSTREAM s{};
  ASSERT_TRUE(cntr_stream_put(&s, box, 2));
  BSTREAM_POS start;
  bstream_start_pos(&s, &start);
  // The box has 8 vertices and the target room for 4. The stream reader refuses with text 5236,
  // whereas the file reader below enlarges the same record to 8 vertices and 12 edges.
  bstream_reader_open(start);
  EXPECT_FALSE(cntr_stream_get(small));
  bstream_reader_reset();
  EXPECT_TRUE(said(5236));
  bstream_free(&s);

  test_env::TempFolder dir("model19_cntr_grow");
  const std::string path = dir.str() + "piece";
  BFS f{};
  ASSERT_TRUE(bfs_open(&f, path.c_str(), 0));
  ASSERT_TRUE(cntr_file_put(&f, 2, box));
  bfs_close(&f);
  ASSERT_TRUE(bfs_open(&f, path.c_str(), 1));
  ASSERT_TRUE(cntr_file_get(small, &f));
  bfs_close(&f);
  EXPECT_EQ(small->cap_v, 8);
  EXPECT_EQ(small->cap_e, 12);
  EXPECT_EQ(small->nf, 6);
  cntr_free(&small);
  cntr_free(&box);
}

TEST_F(CntrRecordTest, NegativeOrExcessCountsInAStreamItemAreKindThree) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  // The six numbers are the 12-byte head of an item: kind first, then counts. The cases are a
  // negative count, 9 vertices where 8 fit, and a kind outside 0 to 2.
  const std::int16_t heads[][6] = {{2, -1, 0, 0, 0, 0}, {1, 9, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0}};
  for (const auto& head : heads) {
    BSTREAM s{};
    bstream_write(&s, sizeof head, head);
    BSTREAM_POS start;
    bstream_start_pos(&s, &start);
    bstream_reader_open(start);
    EXPECT_FALSE(cntr_stream_get(r));
    bstream_reader_reset();
    EXPECT_TRUE(said(5236));
    bstream_free(&s);
  }
  // A refused head must not leave its counts in the record.
  EXPECT_EQ(r->nv, 0);
  cntr_free(&r);
}

TEST_F(CntrRecordTest, TheSizeLimitHoldsAtItsBoundary) {
  // Slot 0 takes space too: 2730 points of 24 bytes make 65520 bytes, which fits, and one more
  // makes 65544, which does not. The refused sides (8192 x 8) and planes (2048 x 32) come to
  // exactly 65536.
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 2729, 10, 10, 10, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(cntr_new(CNTR_TYPE_FULL, 2730, 10, 10, 10, 1), nullptr);
  EXPECT_TRUE(said(5240));
  EXPECT_EQ(cntr_new(CNTR_TYPE_WIRE, 10, 8191, 0, 0, 0), nullptr);  // the side array decides in every type
  EXPECT_EQ(cntr_new(CNTR_TYPE_WIRE, 10, 10, 0, 2047, 0), nullptr);  // and the plane array
  cntr_free(&r);

  r = cntr_new(CNTR_TYPE_FULL, 2700, 10, 10, 10, 1);
  r->nv = 1;
  r->verts[1] = {1, 2, 3};
  // 2700 + 30 would pass the limit of 2729. The refusal must leave capacity and contents as they
  // were, so that growing by 29 can still succeed.
  EXPECT_FALSE(cntr_grow(r, 30, 0, 0, 0));
  EXPECT_TRUE(said(5240));
  EXPECT_EQ(r->cap_v, 2700);
  EXPECT_EQ(r->verts[1].z, 3);
  EXPECT_TRUE(cntr_grow(r, 29, 0, 0, 0));
  EXPECT_EQ(r->cap_v, 2729);
  EXPECT_EQ(r->verts[1].z, 3);
  cntr_free(&r);
  // A second free of the same variable is accepted and returns 0.
  EXPECT_EQ(cntr_free(&r), 0);
}

TEST_F(CntrRecordTest, GrowthMovesTheUpperRegionAndKeepsEveryArray) {
  CNTR* r = cntr_new(CNTR_TYPE_NO_PLANES, 10, 4, 2, 2, 4);
  // Slots above vtop form the upper region, counted from the top. Growing by 5 has to move slot 10
  // to 15 and vtop from 9 to 14, keeping the distance to the end.
  r->verts[10] = {7, 7, 7};
  r->vtop = 9;
  r->ne = 1;
  r->edges[1] = {1, 2, 1};
  r->sides[1] = {1, 0, 0, 0};
  r->angles[1] = 2.5f;
  ASSERT_TRUE(cntr_grow(r, 5, 3, 0, 0));
  EXPECT_TRUE(geo_test::near(r->verts[15], {7, 7, 7}));
  EXPECT_EQ(r->vtop, 14);
  EXPECT_EQ(r->cap_e, 7);
  EXPECT_EQ(r->cap_a, 7);
  EXPECT_EQ(r->sides[1].face_a, 1);  // a type 0 record keeps its sides and angles
  EXPECT_EQ(r->angles[1], 2.5f);
  cntr_free(&r);
}

TEST_F(CntrRecordTest, AddingFindsWhatIsThereAndReusesFreeSlots) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 4, 2, 2, 2, 1);
  for (double x : {0.0, 1.0, 2.0}) {
    const D_POINT p{x, 0, 0};
    cntr_add_vertex(r, &p);
  }
  EXPECT_EQ(r->nv, 3);
  // Half a tolerance away counts as the same point, so the number of the existing vertex comes
  // back and nothing is added.
  const D_POINT near3{2 + geo_tolerance / 2, -geo_tolerance / 2, 0};
  EXPECT_EQ(cntr_add_vertex(r, &near3), 3);
  EXPECT_EQ(r->nv, 3);
  for (int i = 0; i < 5; ++i) {
    const D_POINT p{10.0 + i, 0, 0};
    cntr_add_vertex(r, &p);
  }
  EXPECT_EQ(r->nv, 8);
  EXPECT_EQ(r->cap_v, 4 + CNTR_GROW_VERTS);

  EXPECT_EQ(cntr_add_edge(r, 1, 2), 1);
  EXPECT_EQ(cntr_add_edge(r, 3, 1), 2);
  EXPECT_EQ(cntr_add_edge(r, 3, 2), 3);  // grows by 100 edges
  EXPECT_EQ(r->cap_e, 102);
  // With the switch on, an edge already present is returned, negated when it runs the other way: 1
  // to 3 finds edge 2, stored as 3 to 1, and gives -2. With it off, the same call adds edge 4.
  solid_state.cntr_edge_dedupe = 1;
  EXPECT_EQ(cntr_add_edge(r, 1, 3), -2);
  EXPECT_EQ(cntr_add_edge(r, 1, 2), 1);
  solid_state.cntr_edge_dedupe = 0;
  EXPECT_EQ(cntr_add_edge(r, 1, 3), 4);
  EXPECT_EQ(cntr_find_edge(r, 2, 3), -3);

  EXPECT_EQ(cntr_add_face(r, 1), 1);
  EXPECT_EQ(cntr_add_face(r, 2), 2);
  EXPECT_EQ(cntr_add_face(r, 3), 3);
  // Ring 0 marks a face slot as free. The next face takes slot 2, and nf stays at 3.
  r->faces[2].ring = 0;
  EXPECT_EQ(cntr_add_face(r, 4), 2);
  EXPECT_EQ(r->nf, 3);
  EXPECT_EQ(cntr_add_ring(r, 1), 1);
  cntr_free(&r);
}

TEST_F(CntrRecordTest, TheWorkRecordLivesWhileItHasUsersAndABoxTakesAThinSizeUp) {
  // Two users and one release: the record has to survive until the second release.
  ASSERT_TRUE(cntr_work_acquire());
  ASSERT_TRUE(cntr_work_acquire());
  cntr_work_release();
  ASSERT_NE(solid_state.cntr_work, nullptr);
  // The zero thickness in y is raised to ten tolerances, while the x size stays 10.
  const D_POINT size{10, 0, 5};
  ASSERT_TRUE(cntr_make_box(&size, nullptr));
  EXPECT_EQ(solid_state.cntr_work->verts[3].y, 10 * geo_tolerance);
  EXPECT_EQ(solid_state.cntr_work->verts[7].x, 10);
  EXPECT_EQ(solid_state.cntr_work->id, -32767);
  EXPECT_EQ(solid_state.cntr_work->type, CNTR_TYPE_NO_PLANES);
  cntr_work_release();
  EXPECT_EQ(solid_state.cntr_work, nullptr);
}

TEST_F(CntrRecordTest, NeighbourItemsTravelThroughTheHooks) {
  CNTR* box = box_piece(3);
  ASSERT_TRUE(cntr_nbr_alloc(box));
  // One marked item is followed through writing, reading and growing.
  static_cast<CNTR_NBR*>(box->nbrs)[4] = CNTR_NBR{1.5f, -32760};
  cntr_hooks = CNTR_HOOKS{&cntr_nbr_grow_hook, &cntr_nbr_file_put_hook, &cntr_nbr_file_get_hook,
                          &cntr_nbr_size_hook, &cntr_nbr_stream_put_hook, &cntr_nbr_stream_get_hook};
  BSTREAM s{};
  ASSERT_TRUE(cntr_stream_put(&s, box, 2));
  // The neighbour hook adds 6 bytes for each of the 12 edges and 6 more.
  EXPECT_EQ(s.total, cntr_stream_item_size(box, 2) + 6 * 12 + 6);
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  BSTREAM_POS start;
  bstream_start_pos(&s, &start);
  bstream_reader_open(start);
  ASSERT_TRUE(cntr_stream_get(back));
  bstream_reader_reset();
  ASSERT_NE(back->nbrs, nullptr);
  EXPECT_EQ(static_cast<CNTR_NBR*>(back->nbrs)[4].piece, -32760);
  // Without neighbours this would be 88 + 192 + 72 = 352; the hook adds 6 x 12 + 7.
  EXPECT_EQ(cntr_file_size(box, 1), 88 + 24 * 8 + 6 * 12 + 6 * 12 + 7);
  // The neighbour array has to grow along with the edges and keep item 4.
  ASSERT_TRUE(cntr_grow(back, 0, 10, 0, 0));
  EXPECT_EQ(static_cast<CNTR_NBR*>(back->nbrs)[4].angle, 1.5f);
  // The hooks are global, so they are cleared here lest later records go through them.
  cntr_hooks = CNTR_HOOKS{};
  bstream_free(&s);
  for (CNTR* r : {box, back}) {
    // The neighbour array is released separately, while the record that points to it still exists.
    cntr_nbr_free(r);
    CNTR* p = r;
    cntr_free(&p);
  }
}

}  // namespace
