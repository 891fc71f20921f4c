// The scene file writer's tests: a built method table with the scene file's
// write operations, attribute stores, a layer table, the stored views and the
// parameter blocks; and a little-endian byte builder for expected files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/files/bfs.h"
#include "core/scenefile/views.h"
#include "core/settings/switches.h"
#include "geom/tests/model/model_fixture.h"
#include "platform/libraries/boundary.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_read.h"
#include "scene/info/scene_stamp.h"
#include "scene/layers/layers.h"
#include "scene/params/param_blocks.h"
#include "testing/temp_folder.h"

namespace body_test {

using Bytes = std::vector<std::uint8_t>;

// Fields appended little-endian, one after the other.
class Builder {
 public:
  Bytes b;
  Builder& u8(std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Builder& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
  Builder& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Builder& f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
  Builder& f64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return u32(static_cast<std::uint32_t>(u)).u32(static_cast<std::uint32_t>(u >> 32));
  }
  Builder& point(const D_POINT& p) { return f64(p.x).f64(p.y).f64(p.z); }
  Builder& matrix(const MAT4& m) {
    for (double v : m.m) f64(v);
    return *this;
  }
  Builder& box(const D_POINT* p) { return point(p[0]).point(p[1]); }
  Builder& text(const std::string& s) {  // without terminator
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Builder& counted(const std::string& s) { return u8(static_cast<std::uint32_t>(s.size() + 1)).text(s).u8(0); }
  Builder& raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
    return *this;
  }
  Builder& raw(const Bytes& more) { return raw(more.data(), more.size()); }
  Builder& zeros(std::size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  std::size_t size() const { return b.size(); }
};

// What a writer puts on a memory stream.
template <typename F>
Bytes written(F write) {
  BFS s{};
  bfs_open_mem(&s, nullptr, 1 << 16);
  EXPECT_TRUE(write(&s));
  void* block = nullptr;
  std::int32_t n = 0;
  bfs_close_mem(&s, &block, &n);
  Bytes out(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + n);
  VFree(block);
  return out;
}

inline Bytes file_of(const std::string& path) {
  const std::string s = ordel_test::file_bytes(path);
  return Bytes(s.begin(), s.end());
}

class BodyTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    omod_clear_cell_providers();
    ASSERT_TRUE(scene_file_install());
    ASSERT_TRUE(scene_file_read_install());
    ModelTest::SetUp();
    blk_create_stores();
    attr_seams_install();
    ASSERT_TRUE(layer_table_reset());
    ASSERT_TRUE(views_table_init());
    param_blocks_free();
    param_blocks_install();
    ASSERT_TRUE(param_blocks_build());
    scene_file_seams = SCENE_FILE_SEAMS{};
    prog_version_numbers[0] = 7;
    prog_version_numbers[1] = 4;
    scene_state.ent_defaults.colour = 7;
    scene_state.ent_defaults.layer = 0;
    scene_state.ent_defaults.line_type = 0;
    scene_state.ent_defaults.line_scale = 1.0;
  }
  void TearDown() override {
    plat::fault_clear();
    app_hooks[HOOK_WRITE_SCENE_VALUES] = nullptr;
    app_hooks[HOOK_WRITE_CONFIG_VALUES] = nullptr;
    app_hooks[HOOK_OBJECT_BLOCK_READ] = nullptr;
    scene_file_state.scene_reader = SCENE_READER_STATE{};
    scene_file_seams = SCENE_FILE_SEAMS{};
    switch_table_reset();
    param_blocks_free();
    views_table_free();
    layer_table_free();
    ModelTest::TearDown();
    attr_seams_remove();
    blk_free_stores();
    omod_clear_cell_providers();
  }

  // Runs the reader on a memory stream over the bytes; the position it stopped at.
  template <typename F>
  static int on(const Bytes& bytes, F f, std::uint32_t* at = nullptr) {
    BFS s{};
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    EXPECT_EQ(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())), 1);
    s.quiet_eof = 1;
    const int r = f(&s);
    if (at) *at = bfs_tell(&s);
    bfs_close(&s);
    return r;
  }

  // The header without an information record, the scene frame without a
  // construction table, and the body up to its head blocks.
  static void prefix(Builder& f, const D_POINT* box) {
    f.text("J7Scene").u8(176).u8(0);
    f.u16(0).box(box);
    f.text("WINDOWS V1").text("17");
    f.u32(static_cast<std::uint32_t>(omod_table.type_count));
    for (int i = 0; i < omod_table.type_count; ++i) f.counted(omod_table.names[i]);
    f.raw(written([](BFS* s) { return layer_table_save(s); }));
    f.u8(3).u16(2).u16(0);                                    // no named frames
    f.u16(16).f32(0.2f).f32(0.2f).f32(0.2f).f32(1.0f);        // ambient
    f.u16(2).u16(0);                                          // no named views
    f.f64(1.0).u16(7).u16(4);
    tagged_params(f, 2);
    f.zeros(6);
  }
  // The tag -1 block of the parameter blocks of a mask.
  static void tagged_params(Builder& f, int mask) {
    const Bytes list = written([mask](BFS* s) { return param_blocks_write(s, mask); });
    f.u32(static_cast<std::uint32_t>(8 + list.size())).u16(0xFFFF).u32(4).u32(PARAM_CONFIG_VERSION).raw(list);
  }
  static void tail(Builder& f) {
    tagged_params(f, 4);
    f.zeros(6);
  }
  // The common header of an object record: the fields of the object as the
  // tests set them, no extra record, no appearance data, no blob.
  static void record(Builder& f, const ENT_HEADER* e, std::uint32_t set, const Bytes& data) {
    Builder r;
    r.u8(e->layer).u8(e->colour).u8(e->line_type).f32(e->line_scale).u8(e->line_width);
    r.u16(e->flags2).u32(e->flags).u32(set).u32(0).u8(0).u16(0xFFFF).raw(data);
    f.u16(static_cast<std::uint32_t>(e->type)).u32(static_cast<std::uint32_t>(r.size())).raw(r.b);
  }
  static ENT_HEADER* plain(ENT_HEADER* e) {
    e->layer = 0;
    e->colour = 7;
    e->line_type = 0;
    e->line_scale = 1.0f;
    e->line_width = 0;
    return e;
  }
  static ENT_HEADER* to_scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, plain(e));
    return e;
  }
};

}  // namespace body_test
