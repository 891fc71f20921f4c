// Recording objects into the views' lists and the render list, keeping the
// lists (reset, compaction, closing a pass), reading records back and the
// silhouettes of meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/tests/displist/dl_fixture.h"

namespace {

using dl_test::DisplistTest;

class DisplistRecord : public DisplistTest {
 protected:
  static DlObject header_at(DL_POS pos) {
    std::uint8_t b[1 + 16];
    EXPECT_TRUE(bstream_read_at({static_cast<BSTREAM_CHUNK*>(pos.chunk), pos.offset}, sizeof b, b));
    EXPECT_TRUE(b[0] == DL_OBJECT || b[0] == DL_NESTED_OBJECT);
    return dl_decode_object(b + 1);
  }
};

// Each view slot by its flags: empty slots forget the object, shown views
// record it where their list was, present views that are not shown keep the
// old position; after a reset the first record is at the list's offset 10.
TEST_F(DisplistRecord, PositionsFollowTheViewFlags) {
  views_state.view_array[0].flags = 0;
  views_state.view_array[1].flags = VIEW_DRAWN | VIEW_OPEN;
  views_state.view_array[2].flags = VIEW_OPEN;  // present, not shown
  views_state.view_array[3].flags = VIEW_DRAWN;
  ENT_HEADER* first = object();
  ASSERT_TRUE(displist_begin_object(first, 242, 0, 0, 0));
  ASSERT_TRUE(displist_end_object(first));
  ENT_HEADER* o = object(5);
  BSTREAM_CHUNK old_chunk{};
  for (int v = 0; v < 4; ++v) o->view_pos[v] = {&old_chunk, 99, 0};
  const BSTREAM_POS at1 = bstream_tell(&list(1));
  ASSERT_TRUE(displist_begin_object(o, 242, 0, 0, 0));
  ASSERT_TRUE(displist_end_object(o));
  EXPECT_EQ(o->view_pos[0].chunk, nullptr);
  EXPECT_EQ(o->view_pos[1].chunk, at1.chunk);
  EXPECT_EQ(o->view_pos[1].offset, at1.offset);
  EXPECT_EQ(o->view_pos[2].chunk, &old_chunk);
  EXPECT_EQ(o->view_pos[2].offset, 99);
  EXPECT_EQ(first->view_pos[3].chunk, list(3).chunks.first);
  EXPECT_EQ(first->view_pos[3].offset, BSTREAM_HEAD);
  EXPECT_EQ(list(0).chunks.first, nullptr);
  EXPECT_EQ(list(2).chunks.first, nullptr);

  displist_reset(&list(1));
  EXPECT_EQ(views_state.view_array[1].box_2d[0], 1e35f);
  EXPECT_EQ(views_state.view_array[1].box_2d[2], -1e35f);
  ASSERT_TRUE(displist_begin_object(o, 242, 0, 0, 0));
  ASSERT_TRUE(displist_end_object(o));
  EXPECT_EQ(o->view_pos[1].chunk, list(1).chunks.first);
  EXPECT_EQ(o->view_pos[1].offset, BSTREAM_HEAD);
  EXPECT_EQ(list(1).total, 17);
}

// Colour, weight and draw flags of the headers: highlight 252, 242 the
// object's own colour, weight 0 the object's own; nested headers always take
// the object's weight.
TEST_F(DisplistRecord, HeadersCarryColourWeightAndDrawFlags) {
  views_state.view_array[1].flags = VIEW_DRAWN;
  ENT_HEADER* o = object(5);
  o->line_width = 4;
  struct Case {
    std::uint8_t colour;
    int highlight;
    std::uint8_t weight;
    std::uint32_t walk;
    int selection;
    std::uint8_t want_colour, want_weight;
    std::uint16_t want_flags;
  } cases[] = {
      {242, 0, 0, 0, 0, 5, 4, 0},
      {9, 0, 2, 0x8000 | 0x2000, 0, 9, 2, 0x1 | 0x4},
      {9, 1, 0, 0x4000 | 0x1000 | 0x200, 0, 252, 4, 0x2 | 0x8 | 0x10},
      {242, 0, 1, 0x80 | 0x10000 | 0x40, 1, 5, 1, 0x20 | 0x100 | 0x40},
  };
  for (const Case& c : cases) {
    displist_state.selection_redraw = c.selection;
    const BSTREAM_POS at = bstream_tell(&list(1));
    ASSERT_TRUE(displist_begin_object(o, c.colour, c.highlight, c.weight, c.walk));
    const DlObject h = header_at({at.chunk ? at.chunk : list(1).chunks.first, at.offset, 0});
    EXPECT_EQ(h.object, o);
    EXPECT_EQ(h.colour, c.want_colour);
    EXPECT_EQ(h.extra, c.want_weight);
    EXPECT_EQ(h.flags, c.want_flags);
  }
  const BSTREAM_POS at = bstream_tell(&list(1));
  ASSERT_TRUE(displist_begin_nested(o, 242, 0));
  EXPECT_EQ(header_at({at.chunk, at.offset, 0}).extra, 4);
  EXPECT_EQ(header_at({at.chunk, at.offset, 0}).colour, 5);
}

// A segment list without items leaves nothing, also when its placeholder
// crossed into the next chunk; one with items gets its header and widens the
// view's extents.
TEST_F(DisplistRecord, SegmentListsWithAndWithoutItems) {
  views_state.view_array[1].flags = VIEW_DRAWN;
  BSTREAM& s = list(1);
  for (int fill : {0, BSTREAM_PAYLOAD - 5}) {
    SCOPED_TRACE(fill);
    displist_reset(&s);
    std::vector<std::uint8_t> pad(fill, DL_INSERT_END);
    if (fill) bstream_write(&s, fill, pad.data());
    const BSTREAM_POS before = bstream_tell(&s);
    const std::int32_t total = s.total;
    ASSERT_TRUE(displist_segments_begin(&s));
    ASSERT_TRUE(displist_segments_end(&s));
    EXPECT_EQ(bstream_tell(&s).chunk, before.chunk ? before.chunk : s.chunks.first);
    EXPECT_EQ(bstream_tell(&s).offset, before.offset);
    EXPECT_EQ(s.total, total);
    segment(s, 1, 2, 3, 4);
    end(s);
    const std::vector<int> c = codes(s);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back(), DL_LINE);
    EXPECT_EQ(c.size(), static_cast<std::size_t>(fill) + 1);
  }
  displist_reset(&s);
  ASSERT_TRUE(displist_segments_begin(&s));
  const float a[2] = {5, 6}, b[2] = {-1, 9}, c2[2] = {2, 2};
  ASSERT_TRUE(displist_segments_add(&s, 7, a, b));
  ASSERT_TRUE(displist_segments_add(&s, 8, c2, a));
  ASSERT_TRUE(displist_segments_end(&s));
  end(s);
  EXPECT_EQ(std::vector<float>(views_state.view_array[1].box_2d, views_state.view_array[1].box_2d + 4),
            (std::vector<float>{-1, 2, 5, 9}));
  bstream_reader_open({s.chunks.first, BSTREAM_HEAD});
  std::uint8_t code = 0, p[DL_PAYLOAD_MAX];
  bstream_read(1, &code);
  bstream_read(dl_payload_size[code], p);
  ASSERT_EQ(code, DL_SEGMENTS);
  ASSERT_TRUE(displist_read_segments(p));
  bstream_reader_reset();
  ASSERT_EQ(dl_segs.items.size(), 2u);
  EXPECT_EQ(dl_segs.items[1].tag, 8);
  EXPECT_EQ(std::vector<float>(dl_segs.box, dl_segs.box + 4), (std::vector<float>{-1, 2, 5, 9}));
}

// The end record stands at the list's end and the next record overwrites it.
TEST_F(DisplistRecord, EndRecordIsOverwrittenByTheNextRecord) {
  BSTREAM s{};
  end(s);
  EXPECT_EQ(bstream_tell(&s).offset, BSTREAM_HEAD);
  EXPECT_EQ(s.total, 0);
  segment(s, 0, 0, 1, 1);
  end(s);
  const BSTREAM_POS at = bstream_tell(&s);
  std::uint8_t b = 99;
  ASSERT_TRUE(bstream_read_at(at, 1, &b));
  EXPECT_EQ(b, DL_END);
  segment(s, 0, 0, 2, 2);
  end(s);
  EXPECT_EQ(codes(s), (std::vector<int>{DL_LINE, DL_LINE}));
  bstream_free(&s);
}

// A boxed group of the render list gets the boxes gathered while it was open.
TEST_F(DisplistRecord, BoxedGroupsGatherBothBoxes) {
  ENT_HEADER* o = object(3);
  OMOD_WALK walk;
  omod_walk_init(&walk);
  ASSERT_TRUE(displist5_begin_object(o, &walk));
  ASSERT_TRUE(displist5_box_begin());
  const float t1[3] = {10, 20, 30}, o1[3] = {0, 0, 0}, t2[3] = {-1, 25, 31}, o2[3] = {1, 2, 3};
  displist5_box_widen(t1, o1);
  displist5_box_widen(t2, o2);
  ASSERT_TRUE(displist5_line3(t1, t2));
  ASSERT_TRUE(displist5_box_end());
  EXPECT_TRUE(displist5_box_end());  // none open
  ASSERT_TRUE(displist_end_object(o));
  end(displist_state.displist5);
  EXPECT_EQ(o->render_pos.chunk, displist_state.displist5.chunks.first);
  EXPECT_EQ(codes(displist_state.displist5), (std::vector<int>{DL_OBJECT, DL_BOX_BEGIN, DL_LINE3, DL_BOX_END}));
  std::uint8_t b[1 + 16 + 1 + 96];
  ASSERT_TRUE(bstream_read_at({displist_state.displist5.chunks.first, BSTREAM_HEAD}, sizeof b, b));
  const DlBox box = dl_decode_box(b + 18);
  EXPECT_EQ(std::vector<double>(box.a, box.a + 6), (std::vector<double>{-1, 20, 30, 10, 25, 31}));
  EXPECT_EQ(std::vector<double>(box.b, box.b + 6), (std::vector<double>{0, 0, 0, 1, 2, 3}));
  displist_state.displist5_mode = 0;
  const std::int32_t total = displist_state.displist5.total;
  EXPECT_TRUE(displist5_begin_object(o, &walk));
  EXPECT_TRUE(displist5_box_begin());
  EXPECT_EQ(displist_state.displist5.total, total);
}

// Compaction keeps the first jump and its gap and closes the gaps of later
// jumps, moving the objects' positions with their records; closing a pass
// compacts only lists of more than 20 chunks that are less than half used.
TEST_F(DisplistRecord, CompactionAndClosingAPass) {
  views_state.view_array[1].flags = VIEW_DRAWN;
  for (int chunks : {20, 21}) {
    SCOPED_TRACE(chunks);
    BSTREAM& s = list(1);
    bstream_free(&s);
    ENT_HEADER *a = object(1), *b = object(2), *c = object(3);
    ASSERT_TRUE(displist_begin_object(a, 242, 0, 0, 0));
    segment(s, 0, 0, 1, 1);
    displist_end_object(a);
    jump(s, {chunk(s, 1), 100});
    ASSERT_TRUE(displist_begin_object(b, 242, 0, 0, 0));
    displist_end_object(b);
    const DL_POS b_at = b->view_pos[1];
    jump(s, {chunk(s, chunks - 1), 500});
    ASSERT_TRUE(displist_begin_object(c, 242, 0, 0, 0));
    segment(s, 2, 2, 3, 3);
    displist_end_object(c);
    ASSERT_TRUE(displist_close_pass());
    EXPECT_EQ(codes(s), (std::vector<int>{DL_OBJECT, DL_LINE, DL_OBJECT, DL_OBJECT, DL_LINE}));
    EXPECT_EQ(b->view_pos[1].chunk, b_at.chunk);
    EXPECT_EQ(b->view_pos[1].offset, b_at.offset);
    if (chunks == 20) {
      EXPECT_EQ(s.chunks.count, 20);
      EXPECT_EQ(c->view_pos[1].chunk, chunk(s, 19));
    } else {
      // c now follows b in chunk 1; the chunks behind it are freed.
      EXPECT_EQ(s.chunks.count, 2);
      EXPECT_EQ(c->view_pos[1].chunk, chunk(s, 1));
      EXPECT_EQ(c->view_pos[1].offset, b_at.offset + 17);
    }
  }
}

// Closing a pass frees the lists of empty slots and the chunks behind the
// write position; a position left in a freed chunk then counts as none.
TEST_F(DisplistRecord, ClosingFreesChunksAndStalePositionsAreNone) {
  views_state.view_array[1].flags = VIEW_DRAWN;
  views_state.view_array[2].flags = 0;
  chunk(list(2), 0);
  BSTREAM& s = list(1);
  ENT_HEADER* o = object();
  chunk(s, 3);
  displist_reset(&s);
  ASSERT_TRUE(displist_begin_object(o, 242, 0, 0, 0));
  displist_end_object(o);
  const DL_POS stale = {chunk(s, 2), 10, 0};
  ASSERT_TRUE(displist_close_pass());
  EXPECT_EQ(s.chunks.count, 1);
  EXPECT_EQ(list(2).chunks.first, nullptr);
  EXPECT_EQ(displist_live_pos(&s, stale).chunk, nullptr);
  EXPECT_EQ(displist_live_pos(&s, o->view_pos[1]).chunk, s.chunks.first);
}

// A broken record stops compaction with error 200.
TEST_F(DisplistRecord, BrokenRecordsAreReported) {
  BSTREAM& s = list(1);
  segment(s, 0, 0, 1, 1);
  const std::uint8_t bad = DL_CODE_COUNT;
  bstream_write(&s, 1, &bad);
  EXPECT_EQ(displist_compact(&s, 1), 0);
  ASSERT_EQ(lines().size(), 1u);
  for (int code : {201, 202, 77}) cntr_error_message(code);
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_NE(lines()[3].find("77"), std::string::npos);
  EXPECT_NE(lines()[1], lines()[2]);
}

// Mesh records: written and read back whole; the edges-only read takes the
// normals only when there are candidates, and leaves the reader after the record.
TEST_F(DisplistRecord, MeshRecordsReadWholeOrEdgesOnly) {
  for (int candidates : {0, 1}) {
    SCOPED_TRACE(candidates);
    BSTREAM s{};
    dl_mesh = {};
    dl_mesh.flags = DL_MESH_TEXTURED;
    dl_mesh.n_pos = 3;
    dl_mesh.n_norm = 2;
    dl_mesh.n_corner = 3;
    dl_mesh.n_tri = 1;
    dl_mesh.n_edge = 1;
    dl_mesh.n_cand = candidates;
    dl_mesh.n_part = 1;
    for (int i = 0; i < 3; ++i) {
      dl_mesh.pos[i][0] = static_cast<float>(i);
      dl_mesh.corner_pos[i] = static_cast<std::uint16_t>(i);
      dl_mesh.uv[i][1] = 0.5f * i;
    }
    dl_mesh.norm[1][2] = 1;
    dl_mesh.edge[0][1] = 2;
    dl_mesh.cand[0][0] = 1;
    dl_mesh.cand_faces[0][1] = 1;
    dl_mesh.tri = {0, 1, 2};
    dl_mesh.tri_norm = {1};
    dl_mesh.part_tag[0] = 6;
    dl_mesh.part_count[0] = 1;
    ASSERT_TRUE(displist_write_mesh(&s));
    segment(s, 0, 0, 1, 1);
    end(s);
    EXPECT_EQ(codes(s), (std::vector<int>{DL_MESH, DL_LINE}));
    for (int edges_only : {0, 1}) {
      dl_mesh = {};
      bstream_reader_open({s.chunks.first, BSTREAM_HEAD});
      std::uint8_t code = 0, p[DL_PAYLOAD_MAX];
      bstream_read(1, &code);
      bstream_read(dl_payload_size[code], p);
      ASSERT_TRUE(edges_only ? displist_read_mesh_edges(p) : displist_read_mesh(p));
      bstream_read(1, &code);
      EXPECT_EQ(code, DL_LINE);
      bstream_reader_reset();
      EXPECT_EQ(dl_mesh.pos[2][0], 2);
      EXPECT_EQ(dl_mesh.edge[0][1], 2);
      EXPECT_EQ(dl_mesh.cand[0][0], candidates ? 1 : 0);
      const bool normals = !edges_only || candidates;
      EXPECT_EQ(dl_mesh.n_norm, normals ? 2 : 0);
      EXPECT_EQ(dl_mesh.norm[1][2], normals ? 1 : 0);
      EXPECT_EQ(dl_mesh.n_tri, edges_only ? 0 : 1);
      if (!edges_only) {
        EXPECT_EQ(dl_mesh.uv[2][1], 1.0f);
        EXPECT_EQ(dl_mesh.tri_norm, std::vector<std::uint16_t>{1});
        EXPECT_EQ(dl_mesh.part_tag[0], 6);
      }
    }
    bstream_free(&s);
  }
}

// A faceted cylinder along x under a top view: in parallel the candidates at
// the sides (y = ±r) become drawn edges; seen from close above in
// perspective the outline moves up to the edges at ±45°.
TEST_F(DisplistRecord, SilhouettesOfACylinderFollowTheView) {
  constexpr int kFacets = 8;
  auto build = [] {
    dl_mesh = {};
    for (int i = 0; i < kFacets; ++i) {
      const double t = 2 * M_PI * i / kFacets, f = t + M_PI / kFacets;
      for (int end = 0; end < 2; ++end) {
        float* p = dl_mesh.pos[2 * i + end];
        p[0] = static_cast<float>(end * 10);
        p[1] = static_cast<float>(std::cos(t));
        p[2] = static_cast<float>(std::sin(t));
      }
      dl_mesh.norm[i][1] = static_cast<float>(std::cos(f));
      dl_mesh.norm[i][2] = static_cast<float>(std::sin(f));
      // The edge at angle t lies between facets i - 1 and i.
      dl_mesh.cand[i][0] = static_cast<std::uint16_t>(2 * i);
      dl_mesh.cand[i][1] = static_cast<std::uint16_t>(2 * i + 1);
      dl_mesh.cand_faces[i][0] = static_cast<std::uint16_t>((i + kFacets - 1) % kFacets);
      dl_mesh.cand_faces[i][1] = static_cast<std::uint16_t>(i);
    }
    dl_mesh.n_pos = 2 * kFacets;
    dl_mesh.n_norm = kFacets;
    dl_mesh.n_cand = kFacets;
  };
  auto drawn_angles = [] {
    std::vector<int> out;
    for (int e = 0; e < dl_mesh.n_edge; ++e) out.push_back(dl_mesh.edge[e][0] / 2 * 360 / kFacets);
    return out;
  };
  // The plan view looks down z.
  build();
  dl_projection_from_view(&views_state.view_array[0]);
  ASSERT_EQ(displist_state.projection.perspective, 0);
  mesh_silhouette_edges();
  EXPECT_EQ(drawn_angles(), (std::vector<int>{0, 180}));

  build();
  VIEW_CAMERA camera;
  const D_POINT eye{5, 0, 2}, target{5, 0, 0}, lo{0, -1, -1}, hi{10, 1, 1};
  ASSERT_TRUE(seg_init(&camera, &eye, &target, 0));
  ASSERT_TRUE(out2d_segment(&views_state.view_array[2], &camera, &lo, &hi));
  dl_projection_from_view(&views_state.view_array[2]);
  ASSERT_EQ(displist_state.projection.perspective, 1);
  mesh_silhouette_edges();
  EXPECT_EQ(drawn_angles(), (std::vector<int>{45, 135}));
}

}  // namespace
