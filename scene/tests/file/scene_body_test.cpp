// The scene file writer: whole files compared byte for byte with what the
// tests build field by field, what a selection save leaves out, and the
// failures that must leave the old file as it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/settings/switches.h"
#include "geom/curves/contour.h"
#include "geom/model/o_extents.h"
#include "scene/attr/attr_values.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_write_io.h"
#include "scene/tests/file/body_fixture.h"

namespace scene_save_tests {

using body_test::BodyTest;
using body_test::Builder;
using body_test::Bytes;
using model_test::identity;
using model_test::shifted;

constexpr D_POINT kEmptyBox[2] = {{-100, -100, -100}, {100, 100, 100}};

class SceneSaveTest : public BodyTest {
 protected:
  std::string path(const char* name) const { return dir_.str() + name; }
  int entries() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  static Bytes save(const std::string& p, int selection = 0, std::int32_t* count = nullptr) {
    std::int32_t n = -1;
    EXPECT_EQ(scene_save(p.c_str(), selection, count ? count : &n, nullptr, nullptr, nullptr), 1);
    return body_test::file_of(p);
  }
  // The box the extents routines give the scene's objects.
  static void scene_box(D_POINT box[2]) {
    box[0] = D_POINT{1e35, 1e35, 1e35};
    box[1] = D_POINT{-1e35, -1e35, -1e35};
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
      D_POINT lo, hi;
      EXPECT_TRUE(obj_extents(e, &lo, &hi));
      box_extend(&lo, box);
      box_extend(&hi, box);
    }
  }
  static std::int32_t value_of(std::int32_t def, const void* data) {
    std::int32_t v = 0;
    EXPECT_TRUE(attr_find_value(def, data, &v));
    return v;
  }
  static std::int32_t set_of(std::initializer_list<ATTR_PAIR> pairs) {
    ATTR_SET_REC r{};
    r.count = static_cast<std::int16_t>(pairs.size());
    const std::vector<ATTR_PAIR> p(pairs);
    return attr_store_write_set(&r, p.data());
  }
  static Bytes value_bytes(std::int32_t v) {
    std::uint8_t type = 0;
    std::int32_t size = 0;
    void* data = attr_value_copy(v, &type, &size);
    Bytes out(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    VFree(data);
    return out;
  }
  static Bytes doubles(const void* data, int count) {
    Builder b;
    for (int i = 0; i < count; ++i) b.f64(static_cast<const double*>(data)[i]);
    return b.b;
  }

  ordel_test::TempFolder dir_{"scene_body"};
};

TEST_F(SceneSaveTest, AnEmptySceneIsTheHeaderTheFrameAndAnEmptyBody) {
  std::int32_t count = -1;
  const Bytes file = save(path("empty.j7"), 0, &count);
  Builder f;
  prefix(f, kEmptyBox);
  f.u8(0).u16(0);           // no attribute definitions, no sets
  f.u32(0);                 // no draft data
  f.u32(0);                 // geometry pool
  f.u32(0);                 // block definitions
  f.u32(0).u32(0);          // the two shape tables
  f.u32(0);                 // objects
  tail(f);
  EXPECT_EQ(file, f.b);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(entries(), 1);
}

// One object of every core type but the drafting ones, attributes of the four
// types, members, a pool shape and block definitions used, unused and external.
TEST_F(SceneSaveTest, EveryCoreTypeWithItsAttributesShapesAndBlocksIsWrittenFieldByField) {
  switch_table.flags[SWITCH_SAVE_BLOCKS - SWITCH_FIRST_KEYWORD] = 1;
  // Attributes: a definition nobody uses comes first, so numbering shows it skipped.
  const std::int32_t unused_def = blk_create("Spare", "", ATTR_TEXT, 10, 0, 0, "x");
  const std::int32_t t = blk_create("Wood", "Wood kind", ATTR_TEXT, 20, 0, 0, nullptr);
  const std::int32_t n = blk_create("Len", "Length", ATTR_NUMBER, 8, 2, ATTR_FLAG_LIST, nullptr);
  const double yes = 1.0;
  const std::int32_t y = blk_create("Ok", "Checked", ATTR_YESNO, 3, 0, 0, &yes);
  const std::int32_t l = blk_create("Tags", "Tags", ATTR_LINES, 30, 0, 0, nullptr);
  const double two = 2, five = 5, nine = 9;
  const std::int32_t v2 = value_of(n, &two), v9 = value_of(n, &nine), v5 = value_of(n, &five);
  const std::int32_t oak = value_of(t, "oak");
  const std::int32_t no = blk_at(y)->values.first == blk_at(y)->default_value
                              ? attr_value_link(blk_at(y)->values.first)
                              : blk_at(y)->values.first;
  const char tags[] = "\x01" "a\0b\0" "\x01";
  const std::int32_t list = value_of(l, tags);
  const std::int32_t s_spare = set_of({{unused_def, blk_at(unused_def)->default_value}});
  const std::int32_t s_line = set_of({{t, oak}, {n, v5}});
  const std::int32_t s_group = set_of({{y, no}});
  const std::int32_t s_block = set_of({{l, list}});
  const std::int32_t s_member = set_of({{n, v9}});
  ASSERT_TRUE(s_spare && s_line && s_group && s_block && s_member && v2);

  // Block definitions: used, unused, external, hidden.
  const MAT4 id = identity();
  std::int32_t blocks[4];
  for (int i = 0; i < 4; ++i) {
    blocks[i] = block();
    BLOCK_DEF* d = block_at(blocks[i]);
    std::snprintf(d->name, sizeof d->name, "%s", i == 2 ? "/lib/ext.j7" : (i == 1 ? "spare" : "part"));
    d->extents[0] = D_POINT{0, 0, 0};
    d->extents[1] = D_POINT{1.0 + i, 1, 0};
    lst_append_in_slot(0, &d->members, plain(line({0, 0, 0}, {1.0 + i, 1, 0})));
  }
  block_at(blocks[0])->attr_set = s_block;
  attr_add_ref(s_block, 1);
  block_at(blocks[2])->flags = BLOCK_FROM_FILE;
  block_at(blocks[3])->state = BLOCK_HIDDEN;

  // A shape nobody uses, then the body's own.
  CNTR* piece = box_piece(3);
  {
    CNTR* spare_piece = box_piece(1);
    obj_destroy(body({spare_piece}), nullptr);  // its entry is released: index 0 becomes free
    cntr_free(&spare_piece);
  }
  BREP_STREAM unused_entry{};
  unused_entry.kind = BREP_KIND_BOX;
  std::int32_t unused_index = -1;
  ASSERT_TRUE(brep_stream_add(&unused_entry, &unused_index));
  ENT_HEADER* brep = to_scene(body({piece}, shifted(5, 0, 0)));
  ent_data_as<BREP_DATA>(brep)->box[1] = D_POINT{6, 1, 1};
  ent_data_as<BREP_DATA>(brep)->next_id = 4;

  ENT_HEADER* point = to_scene(obj_alloc(OT_POINT));
  *ent_data_as<D_POINT>(point) = D_POINT{1, 2, 3};
  ENT_HEADER* ln = to_scene(line({0, 0, 0}, {4, 5, 6}));
  obj_attr_assign(ln, s_line);
  ENT_HEADER* circle = to_scene(obj_alloc(OT_CIRCLE));
  *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{2, {0, 0, 1}, {1, 1, 0}};
  ENT_HEADER* arc = to_scene(obj_alloc(OT_ARC));
  *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{1, {0, 0, 1}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}, 0, 1.5};
  ENT_HEADER* pth = to_scene(composite(OT_PATH));
  ent_data_as<PATH_DATA>(pth)->path_flags = 1;
  ENT_HEADER* member = add(pth, plain(line({0, 0, 0}, {0, 2, 0})));
  obj_attr_assign(member, s_member);
  add(pth, plain(line({0, 2, 0}, {1, 2, 0})));
  ENT_HEADER* group = to_scene(composite(OT_GROUP));
  obj_attr_assign(group, s_group);
  add(group, plain(line({3, 3, 3}, {4, 4, 4})));
  ENT_HEADER* used_insert = to_scene(insert(blocks[0], shifted(0, 7, 0)));
  ENT_HEADER* ext_insert = to_scene(insert(blocks[2], id));
  ENT_HEADER* spline = to_scene(obj_alloc(OT_SPLINE));
  auto* sd = ent_data_as<SPLINE_DATA>(spline);
  sd->kind = SPL_DATA_KIND | SPL_DATA_CTRL;
  sd->degree = 1;
  sd->point_count = 2;
  sd->points = static_cast<D_POINT*>(VMalloc(2 * sizeof(D_POINT)));
  sd->points[0] = D_POINT{0, 0, 0};
  sd->points[1] = D_POINT{2, 1, 0};
  sd->extra_count = 1;
  sd->extra = static_cast<SPLINE_EXTRA*>(VMalloc(sizeof(SPLINE_EXTRA)));
  sd->extra[0] = SPLINE_EXTRA{{0, 1, 0}, 1};  // a weight
  sd->knot_count = 4;
  sd->knots = static_cast<double*>(VMalloc(4 * sizeof(double)));
  for (int i = 0; i < 4; ++i) sd->knots[i] = i < 2 ? 0 : 1;
  ENT_HEADER* frame = to_scene(obj_alloc(OT_FRAME));
  auto* fd = ent_data_as<FRAME_DATA>(frame);
  fd->placement = id;
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  const D_POINT item{7, 8, 9};
  std::memcpy(payload, &item, sizeof item);
  std::int32_t items = 0;
  ASSERT_TRUE(bstream_put_record(&fd->items, &items, omod_table.codes[OT_POINT], payload, 3, 5, 2.5f, 9));
  ENT_HEADER* poly = to_scene(obj_alloc(OT_POLYLINE));
  CNT_PT pts[3] = {{0, 0, 0, CNT_PT_LINE | CNT_PT_FIRST, 11, 1}, {3, 0, 0, CNT_PT_LINE, 12, 2},
                   {3, 3, 0, CNT_PT_LAST, 13, 3}};
  std::int32_t starts[1] = {0};
  CONTOUR source{};
  source.placement = id;
  source.flags = CNT_LINES_ONLY;
  source.point_count = 3;
  source.contour_count = 1;
  source.points = pts;
  source.starts = starts;
  ASSERT_TRUE(cnt_copy(&source, ent_data_as<CONTOUR>(poly)));
  ENT_HEADER* light = to_scene(obj_alloc(OT_LIGHT));
  for (int i = 0; i < 120; ++i) ent_data_as<LIGHT_DATA>(light)->record[i] = static_cast<std::uint8_t>(i);
  ent_data_as<LIGHT_DATA>(light)->record[0] = 1;
  ent_data_as<LIGHT_DATA>(light)->record[1] = 0;
  for (int i = 4; i < 28; ++i) ent_data_as<LIGHT_DATA>(light)->record[i] = 0;
  ENT_HEADER* panel = to_scene(composite(OT_PANEL));
  for (int i = 0; i < 12; ++i) ent_data_as<PANEL_DATA>(panel)->panel[i] = static_cast<std::uint8_t>(i + 1);
  add(panel, plain(line({0, 0, 0}, {0, 0, 1})));

  D_POINT box[2];
  scene_box(box);
  std::int32_t count = -1;
  const Bytes file = save(path("all.j7"), 0, &count);

  // The shared numbers: definitions with their used values (the default of
  // Ok goes along, byte 2), then the sets, from 1 without gaps.
  Builder f;
  prefix(f, box);
  f.counted("Wood").counted("Wood kind").u8(ATTR_TEXT).u8(blk_at(t)->flags).u8(20).u16(blk_at(t)->precision);
  f.u8(1).u32(4).raw(value_bytes(oak)).u8(0);  // 1, 2
  f.counted("Len").counted("Length").u8(ATTR_NUMBER).u8(blk_at(n)->flags).u8(8).u16(2);
  f.u8(1).u32(8).f64(5).u8(1).u32(8).f64(9).u8(0);  // 3, 4, 5
  f.counted("Ok").counted("Checked").u8(ATTR_YESNO).u8(blk_at(y)->flags).u8(3).u16(0);
  // A definition's values go in the order of their bytes, not the order made.
  std::vector<std::pair<Bytes, std::int32_t>> checks;
  for (std::int32_t v = blk_at(y)->values.first; v; v = attr_value_link(v)) checks.emplace_back(value_bytes(v), v);
  std::sort(checks.begin(), checks.end());
  for (const auto& [bytes, v] : checks)  // 6, 7, 8
    f.u8(v == blk_at(y)->default_value ? 2 : 1).u32(10).raw(bytes);
  const std::uint32_t no_number = checks[0].second == no ? 7 : 8;
  f.u8(0);
  f.counted("Tags").counted("Tags").u8(ATTR_LINES).u8(blk_at(l)->flags).u8(30).u16(blk_at(l)->precision);
  f.u8(1).u32(sizeof tags - 1).raw(tags, sizeof tags - 1).u8(0);  // 9, 10
  f.u8(0);
  f.u16(16);                                 // the largest used set: two pairs
  // The sets in the order of their bytes (the count first).
  f.u16(1).u32(3).u32(5);                    // s_member: 11
  f.u16(1).u32(6).u32(no_number);            // s_group: 12
  f.u16(1).u32(9).u32(10);                   // s_block: 13
  f.u16(2).u32(1).u32(2).u32(3).u32(4);      // s_line: 14
  f.u16(0);
  f.u32(0);  // draft data
  // The pool: only the body's shape, in the contour layout.
  f.u32(1).u16(0).u16(1);
  f.u16(0).u16(piece->nv).u16(piece->ne).u16(piece->nf).u16(piece->nr).u16(3).u16(0).u16(0);
  for (int i = 1; i <= piece->nv; ++i) f.point(piece->verts[i]);
  for (int i = 1; i <= piece->ne; ++i) f.u16(piece->edges[i].vstart).u16(piece->edges[i].vend).u16(piece->edges[i].flags);
  for (int i = 1; i <= piece->ne; ++i)
    f.u16(piece->sides[i].face_a).u16(piece->sides[i].next_a).u16(piece->sides[i].face_b).u16(piece->sides[i].next_b);
  for (int i = 1; i <= piece->nf; ++i) f.u16(piece->faces[i].ring).u8(piece->faces[i].flags).u8(piece->faces[i].material);
  for (int i = 1; i <= piece->nr; ++i) f.u16(piece->rings[i].edge).u16(piece->rings[i].next);
  for (int i = 1; i <= piece->ne; ++i) f.f32(piece->angles[i]);
  f.u16(0);  // no surfaces
  cntr_free(&piece);
  // Block definitions: the used one (number 0), the unused one (1), the
  // external one (2) without its members; the hidden one stays out.
  f.u32(3);
  auto def = [&](int i, std::uint8_t flags, int uses, std::uint32_t set, bool members) {
    const BLOCK_DEF* d = block_at(blocks[i]);
    f.u8(static_cast<std::uint32_t>(std::strlen(d->name))).text(d->name).u8(flags).u16(uses).box(d->extents);
    f.u8(0).u32(1).u32(set);
    Builder m;
    if (members) record(m, d->members.first, 0, doubles(ent_data(d->members.first), 6));
    f.u32(static_cast<std::uint32_t>(f.size() + 4 + m.size())).raw(m.b);
  };
  def(0, 0, 1, 13, true);
  def(1, 0, 0, 0, true);
  def(2, BLOCK_FROM_FILE, 1, 0, false);
  f.u32(0).u32(0);  // shape tables
  f.u32(static_cast<std::uint32_t>(scene_state.scene_objects.count));
  {
    const auto* d = ent_data_as<BREP_DATA>(brep);
    Builder b;
    b.matrix(d->xform).u16(0).u16(4).box(d->box).u32(0);
    record(f, brep, 0, b.b);
  }
  record(f, point, 0, doubles(ent_data(point), 3));
  record(f, ln, 14, doubles(ent_data(ln), 6));
  record(f, circle, 0, doubles(ent_data(circle), 7));
  record(f, arc, 0, doubles(ent_data(arc), 15));
  {
    const auto* d = ent_data_as<PATH_DATA>(pth);
    Builder b;
    b.matrix(d->placement).box(d->box).u8(1).u32(2);
    record(b, d->members.first, 11, doubles(ent_data(d->members.first), 6));
    record(b, d->members.last, 0, doubles(ent_data(d->members.last), 6));
    record(f, pth, 0, b.b);
  }
  {
    const auto* d = ent_data_as<GROUP_DATA>(group);
    Builder b;
    b.matrix(d->placement).box(d->box).u32(1);
    record(b, d->members.first, 0, doubles(ent_data(d->members.first), 6));
    record(f, group, 12, b.b);
  }
  for (auto [e, number] : {std::pair{used_insert, 0u}, std::pair{ext_insert, 2u}}) {
    const auto* d = ent_data_as<INSERT_DATA>(e);
    Builder b;
    b.matrix(d->placement).box(d->box).u32(number);
    record(f, e, 0, b.b);
  }
  {
    Builder b;
    b.u16(SPL_DATA_KIND | SPL_DATA_CTRL).u16(2).u16(1).u16(4).u16(1);
    b.point({0, 0, 0}).point({2, 1, 0}).point({0, 1, 0}).u16(1).f64(0).f64(0).f64(1).f64(1);
    record(f, spline, 0, b.b);
  }
  {
    Builder b;
    b.matrix(fd->placement).box(fd->box).zeros(22).u16(1);
    b.u16(static_cast<std::uint32_t>(omod_table.codes[OT_POINT])).u16(3).u8(5).f32(2.5f).u8(9).point(item);
    record(f, frame, 0, b.b);
  }
  {
    Builder b;
    b.matrix(id).u16(CNT_LINES_ONLY).u32(3).u32(1);
    for (const CNT_PT& p : pts) b.f64(p.x).f64(p.y).f64(p.value).u16(p.flags).u32(p.tag).u8(p.attribute);
    b.u32(0);
    record(f, poly, 0, b.b);
  }
  record(f, light, 0, Bytes(ent_data_as<LIGHT_DATA>(light)->record, ent_data_as<LIGHT_DATA>(light)->record + 120));
  {
    const auto* d = ent_data_as<PANEL_DATA>(panel);
    Builder b;
    b.raw(d->panel, 8).u32(0).raw(d->panel + 8, 8).u32(0).u32(0);
    b.matrix(d->placement).box(d->box).u32(1);
    record(b, d->members.first, 0, doubles(ent_data(d->members.first), 6));
    record(f, panel, 0, b.b);
  }
  tail(f);

  ASSERT_EQ(file.size(), f.size());
  for (std::size_t i = 0; i < file.size(); ++i) ASSERT_EQ(file[i], f.b[i]) << "first difference at " << i;
  EXPECT_EQ(count, scene_state.scene_objects.count);
  // The unused definition written is the warning of file message code 8.
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(5229));
}


// The furniture module's blocks follow the parameter blocks, at the head and
// at the tail; the tag -1 block is there with or without them.
TEST_F(SceneSaveTest, TheHooksAppendTheirBlocksBehindTheParameterBlocks) {
  hook_set(HOOK_WRITE_SCENE_VALUES, +[](BFS* s) { return bfs_write(s, 9, "\x03\0\0\0\x05\0abc"); });
  hook_set(HOOK_WRITE_CONFIG_VALUES, +[](BFS* s) { return bfs_write(s, 7, "\x01\0\0\0\x06\0z"); });
  const Bytes file = save(path("hooks.j7"));
  Builder f;
  prefix(f, kEmptyBox);
  f.b.erase(f.b.end() - 6, f.b.end());  // the head list ends behind the hook's block
  f.u32(3).u16(5).text("abc").zeros(6);
  f.u8(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  tagged_params(f, 4);
  f.u32(1).u16(6).text("z").zeros(6);
  EXPECT_EQ(file, f.b);
}

// A selection save: no construction table, and only the attribute items and
// block definitions the selected objects use, renumbered from 1.
TEST_F(SceneSaveTest, ASelectionSaveWritesNoConstructionTableAndOnlyWhatItUses) {
  switch_table.flags[SWITCH_SAVE_BLOCKS - SWITCH_FIRST_KEYWORD] = 1;
  scene_file_seams.construction_table = [](std::uint8_t table[324]) {
    for (int i = 0; i < 324; ++i) table[i] = static_cast<std::uint8_t>(i);
    return 4;
  };
  const std::int32_t other = blk_create("Other", "", ATTR_TEXT, 10, 0, 0, nullptr);
  const std::int32_t mine = blk_create("Mine", "", ATTR_TEXT, 10, 0, 0, nullptr);
  const std::int32_t s_other = set_of({{other, value_of(other, "o")}});
  const std::int32_t s_mine = set_of({{mine, value_of(mine, "m")}});
  const std::int32_t b = block();
  lst_append_in_slot(0, &block_at(b)->members, plain(line({0, 0, 0}, {1, 0, 0})));
  obj_attr_assign(to_scene(line({0, 0, 0}, {9, 9, 9})), s_other);
  to_scene(insert(b, identity()));
  ENT_HEADER* picked = to_scene(line({1, 2, 3}, {2, 3, 4}));
  obj_attr_assign(picked, s_mine);
  lst_append_in_slot(1, &scene_state.scene_selection, picked);

  const Bytes whole = save(path("whole.j7"));
  ASSERT_GT(whole.size(), 9u + 2 + 324);
  EXPECT_EQ(whole[9] | whole[10] << 8, 4);
  EXPECT_EQ(whole[11 + 323], 323 % 256);

  std::int32_t count = -1;
  const Bytes file = save(path("picked.j7"), 1, &count);
  const D_POINT box[2] = {{1, 2, 3}, {2, 3, 4}};
  Builder f;
  prefix(f, box);
  f.counted("Mine").counted("").u8(ATTR_TEXT).u8(blk_at(mine)->flags).u8(10).u16(blk_at(mine)->precision);
  f.u8(1).u32(2).text("m").u8(0).u8(0).u8(0);
  f.u16(8).u16(1).u32(1).u32(2).u16(0);
  f.u32(0).u32(0).u32(0).u32(0).u32(0);  // draft data, pool, blocks, shape tables
  f.u32(1);
  record(f, picked, 3, doubles(ent_data(picked), 6));
  tail(f);
  EXPECT_EQ(file, f.b);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(lines().empty());  // no unused definition was written
}

// Every failure leaves the old file byte for byte and no new file beside it.
TEST_F(SceneSaveTest, AFailedSaveLeavesTheOldFileAndNothingBesideIt) {
  for (int i = 0; i < 30; ++i) to_scene(line({0, 0, 0}, {1.0 * i, 2, 3}));
  const std::string p = path("kept.j7");
  const Bytes old = save(p);
  ASSERT_FALSE(old.empty());

  struct Case {
    const char* what;
    void (*arrange)();
  } cases[] = {
      {"the head hook fails", [] { hook_set(HOOK_WRITE_SCENE_VALUES, +[](BFS*) { return 0; }); }},
      {"the tail hook fails", [] { hook_set(HOOK_WRITE_CONFIG_VALUES, +[](BFS*) { return 0; }); }},
      {"the first write fails", [] { plat::fault_arm("scene.write", E_FAIL, 0); }},
      {"a write in the body fails", [] { plat::fault_arm("scene.write", E_FAIL, 60); }},
      {"a write among the objects fails", [] { plat::fault_arm("scene.write", E_FAIL, 400); }},
      {"a PolyLine is too long", [] {
         ENT_HEADER* e = obj_alloc(OT_POLYLINE);
         auto* c = ent_data_as<CONTOUR>(e);
         c->placement = identity();
         c->point_count = 2200;  // 68,200 bytes of points
         c->contour_count = 1;
         c->points = static_cast<CNT_PT*>(VMalloc(2200 * sizeof(CNT_PT) + 8));
         c->starts = reinterpret_cast<std::int32_t*>(c->points + 2200);
         for (int i = 0; i < 2200; ++i) c->points[i] = CNT_PT{1.0 * i, 0, 0, CNT_PT_LINE, 0, 0};
         c->starts[0] = 0;
         to_scene(e);
       }},
  };
  SCENE_INFO* info = scene_info_new();
  ASSERT_TRUE(info);
  for (const Case& c : cases) {
    c.arrange();
    std::int32_t count = -1;
    EXPECT_EQ(scene_save(p.c_str(), 0, &count, info, nullptr, nullptr), 0) << c.what;
    EXPECT_EQ(body_test::file_of(p), old) << c.what;
    EXPECT_EQ(entries(), 1) << c.what;
    EXPECT_EQ(+info->save_count, 0) << c.what << ": a save that left no file was counted";
    plat::fault_clear();
    app_hooks[HOOK_WRITE_SCENE_VALUES] = nullptr;
    app_hooks[HOOK_WRITE_CONFIG_VALUES] = nullptr;
  }
  vfree_if_set(info);
}

// An object whose extents cannot be had stops the save before any file is made.
TEST_F(SceneSaveTest, AnObjectWithoutExtentsStopsTheSaveBeforeAFileExists) {
  const MAT4 shift = shifted(1, 0, 0), back = shifted(-1, 0, 0);
  ENT_HEADER* ln = to_scene(line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* frame = to_scene(obj_alloc(OT_FRAME));
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  std::int32_t items = 0;
  ASSERT_TRUE(bstream_put_record(&ent_data_as<FRAME_DATA>(frame)->items, &items, 9999, payload, 0, 0, 0, 0));
  const std::string p = path("none.j7");
  EXPECT_EQ(scene_save(p.c_str(), 0, nullptr, nullptr, &shift, &back), 0);
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_EQ(entries(), 0);
  // The transforms were undone on every object measured.
  EXPECT_EQ(ent_data_as<LINE_DATA>(ln)->start.x, 0);
}

// Counts over the contour limits are reported and written all the same. (A
// body's pieces pass through the work record, whose capacities are these
// limits, so only a record handed over directly can exceed them.)
TEST_F(SceneSaveTest, AContourOverItsLimitsIsReportedAndWrittenAnyway) {
  CNTR* big = cntr_new(CNTR_TYPE_FULL, 251, 1, 1, 1, 1);
  big->nv = 251;
  for (int i = 1; i <= big->nv; ++i) big->verts[i] = D_POINT{1.0 * i, 0, 0};
  Builder f;
  f.u16(0).u16(251).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0);
  for (int i = 1; i <= 251; ++i) f.point(big->verts[i]);
  const Bytes direct = body_test::written([&](BFS* s) { return scene_write_contour(s, big); });
  cntr_free(&big);
  EXPECT_EQ(direct, f.b);
  const std::string shown =
      "Контур превышает пределы и не будет прочитан: вершин 251 (не больше 250), рёбер 0 (не больше 400), "
      "контуров 0 (не больше 222), граней 0 (не больше 202)";
  EXPECT_EQ(lines(), std::vector<std::string>{shown});
}

// Sub-sections: frames past 402 and views past 32,000 bytes are left out,
// each with its warning; the lengths and counts say what was written.
TEST_F(SceneSaveTest, FramesAndViewsBeyondTheirRoomAreLeftOutWithAWarning) {
  scene_file_seams.frame_count = [] { return 403; };
  scene_file_seams.frame_at = [](std::int32_t i, char name[SCENE_FRAME_NAME_SIZE], MAT4* m) {
    std::snprintf(name, SCENE_FRAME_NAME_SIZE, "F%d", i);
    *m = shifted(i, 0, 0);
    return 1;
  };
  scene_file_seams.ambient = [](float rgba[4]) { rgba[0] = 0.5f; };
  STORED_VIEW v{};
  for (int i = 0; i < 300; ++i) {
    for (int k = 0; k < VIEW_STATE_SIZE; ++k) v.state[k] = static_cast<std::uint8_t>(i + k);
    std::snprintf(v.name, sizeof v.name, "v%04d", i);
    ASSERT_TRUE(views_append(&v));
  }
  const Bytes got = body_test::written([](BFS* s) { return scene_write_subsections(s); });
  Builder f;
  f.u8(3).u16(2 + 163 * 402).u16(402);
  for (int i = 0; i < 402; ++i) {
    char name[31] = {};
    std::snprintf(name, sizeof name, "F%d", i);
    f.u32(0).raw(name, 31).matrix(shifted(i, 0, 0));
  }
  f.u16(16).f32(0.5f).f32(0.2f).f32(0.2f).f32(1.0f);
  const int fit = (32000 - 3) / (118 + 2 + 5);
  f.u16(3 + fit * 125).u16(fit).u8(0);
  for (int i = 0; i < fit; ++i) {
    const STORED_VIEW* w = views_find(nullptr, i + 1);
    char name[16];
    std::snprintf(name, sizeof name, "v%04d", i);
    f.raw(w->state, VIEW_STATE_SIZE).counted(name);
  }
  EXPECT_EQ(got, f.b);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0], std::string(txt_load(SCENE_TXT_FRAMES_DROPPED)) + ": 1");
}

// Default substitution: a by-layer header field becomes the current value,
// in the file and in memory, and says so in the report word; composites keep theirs.
TEST_F(SceneSaveTest, UnsetHeaderFieldsAreWrittenAsTheCurrentOnesExceptForComposites) {
  scene_state.ent_defaults.colour = 5;
  scene_state.ent_defaults.layer = 2;
  scene_state.ent_defaults.line_type = 3;
  scene_state.ent_defaults.line_scale = 0.5;
  ENT_HEADER* ln = line({0, 0, 0}, {1, 0, 0}, COLOUR_BY_LAYER);
  ln->layer = LAYER_NONE;
  ln->line_type = LAYER_NONE;
  ln->line_scale = 0;
  ENT_HEADER* group = composite(OT_GROUP, COLOUR_BY_LAYER);
  group->layer = LAYER_NONE;
  scene_file_state.scene_default_report = 0;
  const Bytes line_bytes = body_test::written([&](BFS* s) { return scene_write_object(s, ln); });
  EXPECT_EQ(scene_file_state.scene_default_report, 15u);
  EXPECT_EQ(Bytes(line_bytes.begin() + 6, line_bytes.begin() + 13), (Bytes{2, 5, 3, 0, 0, 0, 0x3F}));
  EXPECT_EQ(ln->colour, 5);
  scene_file_state.scene_default_report = 0;
  const Bytes group_bytes = body_test::written([&](BFS* s) { return scene_write_object(s, group); });
  EXPECT_EQ(scene_file_state.scene_default_report, 0u);
  EXPECT_EQ(group_bytes[6], LAYER_NONE);
  EXPECT_EQ(group_bytes[7], COLOUR_BY_LAYER);
  obj_destroy(ln, nullptr);
  obj_destroy(group, nullptr);
}

// The writer's entry for other callers refuses a tree with a type it cannot
// write before writing anything, and otherwise writes what the scene writer does.
TEST_F(SceneSaveTest, ATreeHoldingATypeWithoutAWriteOperationIsRefusedWhole) {
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, line({0, 0, 0}, {1, 0, 0}));
  add(group, obj_alloc(OT_LIGHT));
  const Bytes plain = body_test::written([&](BFS* s) { return scene_write_object(s, group); });
  EXPECT_EQ(body_test::written([&](BFS* s) { return obj_write_attr_data(s, group); }), plain);
  OmodCell& cell = omod_table.cells[static_cast<std::size_t>(omod_ops.omod_op_write) * omod_table.type_count + OT_LIGHT];
  const OmodCell saved = cell;
  cell = 0;
  BFS s{};
  bfs_open_mem(&s, nullptr, 1 << 16);
  const std::size_t shown = lines().size() + boxes_.count();
  EXPECT_EQ(obj_write_attr_data(&s, group), 0);
  EXPECT_EQ(lines().size() + boxes_.count(), shown + 1);  // read failure kind 2
  cell = saved;
  void* block = nullptr;
  std::int32_t n = 0;
  bfs_close_mem(&s, &block, &n);
  EXPECT_EQ(n, 0);
  VFree(block);
  obj_destroy(group, nullptr);
}

// With an information record the header carries it, the save is counted
// and the record takes the new file's time.
TEST_F(SceneSaveTest, AnInformationRecordIsCountedAndTakesTheFileTime) {
  SCENE_INFO* info = scene_info_new();
  ASSERT_NE(info, nullptr);
  info->file_time = 0;
  const std::int32_t saves = info->save_count;
  const std::string p = path("info.j7");
  std::int32_t count = -1;
  ASSERT_EQ(scene_save(p.c_str(), 0, &count, info, nullptr, nullptr), 1);
  const Bytes file = body_test::file_of(p);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 9), (Bytes{'J', '7', 'S', 'c', 'e', 'n', 'e', 176, 1}));
  const std::int32_t saves_after = info->save_count;  // copies: the record is packed
  const std::uint64_t file_time = info->file_time;
  EXPECT_EQ(saves_after, saves + 1);
  EXPECT_NE(file_time, 0u);
  vfree_if_set(info);
}

// What a scene holds, not the order it made it in, decides the bytes: the
// same words given to three lines (two alike) as values and sets made in one
// order, then made anew in the other order, save to one body; each distinct
// value and set is written once. (A scene rebuilt on open makes them anew.)
TEST_F(SceneSaveTest, ValuesAndSetsMadeInAnotherOrderSaveAlike) {
  const std::int32_t kind = blk_create("Kind", "", ATTR_TEXT, 10, 0, 0, nullptr);
  ENT_HEADER* lines[3];
  for (int i = 0; i < 3; ++i) lines[i] = to_scene(plain(line({0, 0, 0}, {1.0 + i, 1, 0})));
  const char* words[3] = {"030200", "010000", "010000"};
  const auto give = [&](bool reversed) {
    for (int k = 0; k < 3; ++k) {
      const int i = reversed ? 2 - k : k;
      obj_attr_assign(lines[i], set_of({{kind, value_of(kind, words[i])}}));
    }
  };
  give(false);
  const Bytes first = save(path("first.j7"));
  give(true);
  const Bytes again = save(path("again.j7"));
  ASSERT_GT(first.size(), 284u);
  EXPECT_EQ(Bytes(first.begin() + 284, first.end()), Bytes(again.begin() + 284, again.end()));
  // "010000" once, "030200" once, and two sets.
  const std::string text(first.begin(), first.end());
  EXPECT_EQ(text.find("010000"), text.rfind("010000"));
  EXPECT_NE(text.find("030200"), std::string::npos);
}

// Shapes of other kinds go as the blob kept with them, surfaces with their
// filler bytes; only used shapes, numbered in the order objects use them.
TEST_F(SceneSaveTest, ABoxShapeIsItsBlobAndSurfacesKeepTheirFiller) {
  BREP_STREAM box{};
  box.kind = BREP_KIND_BOX;
  const std::uint8_t faces[6] = {1, 2, 3, 4, 5, 6};
  box.extra = box_blob({1, 2, 3}, faces);
  std::int32_t box_index = -1;
  ASSERT_TRUE(brep_stream_add(&box, &box_index));
  // A surface: a..j = 0, b 1, c 1, d 1, 0 ...; one point, 32 bytes of values, one item.
  Builder surface;
  surface.u16(0).u16(1).u16(1).u16(1);
  surface.zeros(12).point({4, 5, 6}).f64(1).f64(2).f64(3).f64(4).zeros(26);
  BSTREAM surfaces{};
  ASSERT_TRUE(bstream_write(&surfaces, static_cast<std::int32_t>(surface.size()), surface.b.data()));
  BREP_STREAM with_surface{};
  with_surface.count2 = 1;
  with_surface.chunks2 = surfaces.chunks;
  std::int32_t surface_index = -1;
  ASSERT_TRUE(brep_stream_add(&with_surface, &surface_index));
  for (std::int32_t i : {surface_index, box_index}) {
    ENT_HEADER* e = to_scene(obj_alloc(OT_BREP));
    ent_data_as<BREP_DATA>(e)->stream = i;
    brep_stream_add_ref(i);
  }
  brep_stream_release(box_index);
  brep_stream_release(surface_index);
  ASSERT_TRUE(scene_mark_used(&scene_state.scene_objects, 0, 1));
  // Numbered in the order the objects use them, not in pool order.
  EXPECT_EQ(scene_shape_number(surface_index), 0);
  EXPECT_EQ(scene_shape_number(box_index), 1);
  const Bytes pool = body_test::written([](BFS* s) { return scene_write_pool(s); });
  Builder f;
  f.u32(2);
  f.u16(0).u16(0).u16(1).raw(surface.b).u8(0xCC);
  f.u16(BREP_KIND_BOX).u16(30).point({1, 2, 3}).raw(faces, 6);
  EXPECT_EQ(pool, f.b);
}

// Texts, dimensions and notes wait for drafting: their data goes without its
// draft references. An extra record travels behind the flags with bit 11 set.
TEST_F(SceneSaveTest, DraftingObjectsGoWithoutDraftReferencesAndTheExtraRecordFollowsTheFlags) {
  const struct {
    int type;
    int size;
    int a, b;
  } cases[] = {{OT_TEXT, 225, 217, 221}, {OT_DIM, 419, 2, 6}, {OT_NOTE, 287, 275, 279}};
  for (const auto& c : cases) {
    ENT_HEADER* e = plain(obj_alloc(c.type));
    auto* data = static_cast<std::uint8_t*>(ent_data(e));
    for (int i = 0; i < c.size; ++i) data[i] = static_cast<std::uint8_t>(i | 1);
    std::uint8_t extra[EXT_REC120_SIZE];
    for (int i = 0; i < EXT_REC120_SIZE; ++i) extra[i] = static_cast<std::uint8_t>(200 - i);
    ext_set_rec120(e, extra);
    const Bytes got = body_test::written([&](BFS* s) { return scene_write_object(s, e); });
    Bytes expected(data, data + c.size);
    std::fill_n(expected.begin() + c.a, 4, 0);
    std::fill_n(expected.begin() + c.b, 4, 0);
    ASSERT_EQ(got.size(), 31u + EXT_REC120_SIZE + c.size) << c.type;
    EXPECT_EQ(got[16] | got[17] << 8 | got[18] << 16 | got[19] << 24, static_cast<int>(e->flags | 0x800)) << c.type;
    EXPECT_EQ(Bytes(got.begin() + 20, got.begin() + 20 + EXT_REC120_SIZE), Bytes(extra, extra + EXT_REC120_SIZE));
    EXPECT_EQ(Bytes(got.end() - c.size, got.end()), expected) << c.type;
    obj_destroy(e, nullptr);
  }
}

// A record longer than the stream's buffer still gets its length: a Group of
// 2,000 Lines spans several buffer windows.
TEST_F(SceneSaveTest, AGroupLongerThanTheStreamBufferCarriesItsLength) {
  ENT_HEADER* group = to_scene(composite(OT_GROUP));
  Builder members;
  for (int i = 0; i < 2000; ++i) {
    ENT_HEADER* m = add(group, plain(line({0, 0, 0}, {1.0 * i, 1, 1})));
    record(members, m, 0, doubles(ent_data(m), 6));
  }
  ASSERT_GT(members.size(), 2 * BFS_BUFFER_SIZE);
  D_POINT box[2];
  scene_box(box);
  const Bytes file = save(path("long.j7"));
  Builder f;
  prefix(f, box);
  f.u8(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(1);
  Builder g;
  const auto* d = ent_data_as<GROUP_DATA>(group);
  g.matrix(d->placement).box(d->box).u32(2000).raw(members.b);
  record(f, group, 0, g.b);
  tail(f);
  EXPECT_EQ(file, f.b);
}

// Which block definitions go: used ones always; unused ones only in a
// whole-scene save with the option on. A selected instance brings its
// definition and what the definition's members use, whatever is saved.
TEST_F(SceneSaveTest, BlockDefinitionsGoWhenUsedOrKeptAndBringWhatTheirMembersUse) {
  const std::int32_t def = blk_create("Inner", "", ATTR_TEXT, 10, 0, 0, nullptr);
  const std::int32_t inner = set_of({{def, value_of(def, "i")}});
  const std::int32_t used = block(), unused = block();
  for (std::int32_t b : {used, unused}) lst_append_in_slot(0, &block_at(b)->members, plain(line({0, 0, 0}, {1, 0, 0})));
  obj_attr_assign(block_at(used)->members.first, inner);
  ENT_HEADER* instance = to_scene(insert(used, identity()));
  lst_append_in_slot(1, &scene_state.scene_selection, instance);
  const struct {
    int selection;
    int keep;
    std::int32_t unused_number;
    std::int32_t unused_written;
  } cases[] = {{0, 0, -1, 0}, {0, 1, 1, 1}, {1, 0, -1, 0}, {1, 1, -1, 0}};
  for (const auto& c : cases) {
    switch_table.flags[SWITCH_SAVE_BLOCKS - SWITCH_FIRST_KEYWORD] = c.keep;
    ASSERT_TRUE(scene_mark_used(c.selection ? &scene_state.scene_selection : &scene_state.scene_objects, c.selection,
                                !c.selection));
    std::int32_t written_unused = -1;
    ASSERT_TRUE(scene_number_block_defs(!c.selection, &written_unused));
    EXPECT_EQ(scene_block_number(used), 0) << c.selection << c.keep;
    EXPECT_EQ(scene_block_number(unused), c.unused_number) << c.selection << c.keep;
    EXPECT_EQ(written_unused, c.unused_written) << c.selection << c.keep;
    EXPECT_EQ(scene_file_state.scene_marks.sets[inner - 1], -1) << c.selection << c.keep;  // the member's set is used
    EXPECT_EQ(scene_file_state.scene_marks.defs[def - 1], -1) << c.selection << c.keep;
  }
  scene_marks_free();
}

}  // namespace scene_save_tests
