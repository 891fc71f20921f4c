// Real views and Line objects of the object model for the display-list
// tests, with writers of raw records for lists the recorders do not make.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "render/displist/displist.h"
#include "render/displist/dl_replay.h"
#include "render/displist/draw_xform.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"

namespace dl_test {

class DisplistTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    views_init();
    view_set_current(0);
    for (int v = 0; v < VIEW_COUNT; ++v) {
      VP2_MAP& m = views_state.view_array[v].proj.window;
      vp2_set_device_rect(&m, 0, 0, 99, 99);
      vp2_set_world_window(&m, 0, 0, 100, 100);
    }
    displist_state_reset();
    displist_seams = {};
    dl_replay_seams = {};
    displist_state.replay_settings = {};
    displist_state.projection = {};
    redraw_state = REDRAW_STATE{};
    draw_xform_set(nullptr, nullptr);
  }
  void TearDown() override {
    dl_replay_seams = {};
    displist_seams = {};
    redraw_state = REDRAW_STATE{};
    displist_state_reset();
    views_free();
    ModelTest::TearDown();
  }
  // A Line in the scene list (freed with it).
  static ENT_HEADER* object(std::uint8_t colour = 7) {
    ENT_HEADER* e = line({0, 0, 0}, {1, 1, 0}, colour);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static BSTREAM& list(int view) { return views_state.view_array[view].display_list; }

  // Raw records.
  static void header(BSTREAM& s, ENT_HEADER* o, std::uint8_t colour, std::uint16_t flags = 0, DlCode code = DL_OBJECT,
                     std::uint8_t weight = 0) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_object({o, o ? o->type : 0, colour, weight, flags}, p);
    ASSERT_TRUE(dl_put_record(&s, code, p));
  }
  static void segment(BSTREAM& s, float x0, float y0, float x1, float y1) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    const float v[4] = {x0, y0, x1, y1};
    dl_encode_segment(v, p);
    ASSERT_TRUE(dl_put_record(&s, DL_LINE, p));
  }
  static void end(BSTREAM& s) { ASSERT_TRUE(displist_put_end(&s)); }
  // A jump to a place the writer then continues from.
  static void jump(BSTREAM& s, BSTREAM_POS to) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_pos({to.chunk, to.offset, 0}, p);
    ASSERT_TRUE(dl_put_record(&s, DL_JUMP, p));
    s.write_chunk = to.chunk;
    s.write_offset = to.offset;
    to.chunk->free = static_cast<std::uint16_t>(BSTREAM_CHUNK_SIZE - to.offset);
  }
  // The list's chunk number n (0 first), added when missing.
  static BSTREAM_CHUNK* chunk(BSTREAM& s, int n) {
    while (s.chunks.count <= n) bstream_add_chunk(&s);
    BSTREAM_CHUNK* c = s.chunks.first;
    for (int i = 0; i < n; ++i) c = c->next;
    return c;
  }
  // The codes of the list's records from its start, jumps followed.
  static std::vector<int> codes(BSTREAM& s) {
    std::vector<int> out;
    if (!s.chunks.first) return out;
    bstream_reader_open({s.chunks.first, BSTREAM_HEAD});
    for (int guard = 0; guard < 10000; ++guard) {
      std::uint8_t code = 0, p[DL_PAYLOAD_MAX];
      bstream_read(1, &code);
      if (code >= DL_CODE_COUNT) {
        out.push_back(code);
        break;
      }
      bstream_read(dl_payload_size[code], p);
      if (code == DL_END) break;
      if (code == DL_JUMP) {
        const DL_POS to = dl_decode_pos(p);
        bstream_reader_reset();
        bstream_reader_open({static_cast<BSTREAM_CHUNK*>(to.chunk), to.offset});
        continue;
      }
      out.push_back(code);
      if (code == DL_SEGMENTS) item18_stream_reserve(p);
      if (code == DL_MESH) cntr_stream_reserve(p);
      if (code == DL_LINE_SET) seg_stream_reserve(p);
    }
    bstream_reader_reset();
    return out;
  }
};

}  // namespace dl_test
