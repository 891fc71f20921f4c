// The look file handed to the material editor and read back: the header's
// lights, the look numbers in walk order, the meshes of bodies, the settings
// copied back by look number, damaged files and the user break.
#include "commands/modelling/look_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "commands/modelling/look_bytes.h"
#include "commands/program/program_commands.h"
#include "commands/tests/modelling/sys_attr_env.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_attr.h"
#include "geom/tests/model/curve_bodies.h"
#include "platform/files/paths.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/file/scene_file_state.h"
#include "scene/undo/undo.h"
#include "scene/file/scene_info.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/sys_attrs.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace look_file_test {

using look_bytes::Bytes;
using look_bytes::get;
using modelling_test::SysAttrTest;

// A file that is missing or cannot be opened gives an empty string, just as an empty file does, so
// a test that needs to tell the two apart checks for the file itself.
std::string content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a look file holds, read by the test's own walk of the layout.
struct Entry {
  // blocks is the count the record announces, while meshes holds the blocks that parse really
  // walked, so a test can compare the two.
  std::int32_t number, kind, blocks;
  std::vector<std::pair<std::int32_t, std::int32_t>> meshes;  // vertices, triangles
  std::int32_t material;
  double text_height = 0;
  std::string text_block;
};
struct Parsed {
  // Stays -1 when the bytes are too few for the header, which keeps that case apart from a file
  // with 0 lights.
  std::int32_t light_count = -1;
  std::vector<std::int32_t> light_numbers;
  std::vector<Entry> entries;
  // True only if the end byte 13 was met and nothing follows it.
  bool ended = false;
};

// Walks the bytes with fixed offsets and without calling the reader, so an error shared by the
// writer and the reader still shows. On an unexpected marker it returns what it has so far, with
// ended still false. The offsets must follow the layout the writer uses.
Parsed parse(const std::string& bytes) {
  Parsed p;
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // 516 is 36 + 192 + 288, the first three header parts that header_then also adds up. The 60
  // bytes after them end with the light count, at 516 + 56 = 572, so the first light starts at
  // 576.
  std::size_t at = 516;
  if (bytes.size() < at + 60) return p;
  p.light_count = get<std::int32_t>(b, at + 56);
  at += 60;
  // Each light takes 112 bytes. With six lights the walk goes from 576 to 1248, and the 256 bytes
  // passed over next bring it to the byte 3 at 1504.
  for (int i = 0; i < p.light_count; ++i, at += 112) p.light_numbers.push_back(get<std::int32_t>(b, at + 80));
  at += 256;
  if (b[at++] != 3) return p;
  while (at < bytes.size()) {
    const std::uint8_t c = b[at++];
    // The byte 12 closes an entry and carries no data, so the walk just goes on to the next
    // marker.
    if (c == 12) continue;
    if (c == 13) {
      p.ended = at == bytes.size();
      return p;
    }
    if (c != 2) return p;
    Entry e{get<std::int32_t>(b, at), get<std::int32_t>(b, at + 4), get<std::int32_t>(b, at + 12), {},
            get<std::int32_t>(b, at + 164), 0, {}};
    // The record is 204 bytes after its marker byte. What follows depends on the kind: 50 more
    // bytes for a line, 58 for a circle, a block of variable length for a text, meshes for a body.
    at += 204;
    if (e.kind == LOOK_KIND_LINE) at += 50;
    if (e.kind == LOOK_KIND_CIRCLE) at += 58;
    if (e.kind == LOOK_KIND_TEXT && get<std::int32_t>(b, at) == 1) {
      e.text_height = get<double>(b, at + 64);
      const std::int32_t n = get<std::int32_t>(b, at + 72);
      // The length counts every byte of the block, a closing zero byte included, so the string is
      // cut by length and not at the first zero.
      e.text_block = bytes.substr(at + 76, std::size_t(n));
      at += 76 + std::size_t(n);
    }
    if (e.kind == LOOK_KIND_BODY)
      for (int k = 0; k < e.blocks; ++k) {
        const std::uint8_t normals = b[at + 1];
        const std::int32_t v = get<std::int32_t>(b, at + 3), t = get<std::int32_t>(b, at + 7);
        e.meshes.emplace_back(v, t);
        // The block is an 11 byte head, three doubles per vertex and three 16-bit indices per
        // triangle. Normals come per vertex for 0, per triangle corner for 1 (3 * 24 = 72 bytes),
        // and not at all for other values. A box face of 4 vertices and 2 triangles takes 11 + 96
        // + 12 = 119 bytes before its normals.
        at += 11 + 24 * std::size_t(v) + 6 * std::size_t(t) + (normals == 0 ? 24 * std::size_t(v) : 0) +
              (normals == 1 ? 72 * std::size_t(t) : 0);
        // The byte 11 must close each block. If the computed length were wrong the walk would land
        // elsewhere and stop here, and the entry would not be added.
        if (b[at++] != 11) return p;
      }
    p.entries.push_back(e);
  }
  return p;
}

// A header with no lights followed by the given entry bytes.
std::string header_then(const std::string& entries) {
  // These sizes add up to 832 zero bytes, so the light count reads as 0 and the byte 3 falls right
  // where parse expects it for a file without lights.
  Bytes h(36 + 192 + 288 + 60 + 256);
  std::memcpy(h.b.data(), "TINTOR", 6);
  h.u8(3);
  return h.b + entries;
}

// The byte 2 and a record of the kind, look number and material.
std::string record(std::int32_t kind, std::int32_t number, std::int32_t material, std::int32_t blocks = 0,
                   std::uint32_t flags = 0x2 | 0x10 | 0x20, std::uint32_t mixing = 0x4) {
  // The offsets are those parse reads from, counted after the marker byte. The closing byte 12 is
  // not added: callers append it, after the mesh blocks if there are any.
  Bytes r(204);
  r.set_i32(0, number);
  r.set_i32(4, kind);
  r.set_i32(12, blocks);
  r.set_i32(164, material);
  r.set_u32(168, flags);
  r.set_u32(176, mixing);
  r.set_f32(184, 2.5f);
  r.set_f32(188, 1.0f);
  return std::string(1, '\2') + r.b;
}

// One mesh block of a triangle, no normals.
std::string triangle_block() {
  Bytes m;
  // The head is 3 single bytes and two counts, 11 bytes in all. The second byte, 2, means no
  // normals follow, so the whole block is 11 + 72 + 6 + 1 = 90 bytes.
  m.u8(1), m.u8(2), m.u8(0), m.i32(3), m.i32(1);
  for (int i = 0; i < 3; ++i) m.point(D_POINT{double(i), 0, 0});
  m.u16(0), m.u16(1), m.u16(2);
  m.u8(11);
  return m.b;
}

class LookFileTest : public SysAttrTest {
 protected:
  void SetUp() override {
    SysAttrTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // asked for here before going on.
    if (HasFatalFailure()) return;
    attrs_ = look_attrs();
    // The progress hooks are global. The user break test replaces one of them, and TearDown puts
    // them back so that later tests do not run into the break.
    saved_progress_ = geo_progress;
  }
  void TearDown() override {
    geo_progress = saved_progress_;
    SysAttrTest::TearDown();
  }
  static ENT_HEADER* lamp(const char* name, D_POINT centre, double lamps) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{10, {0, 0, 1}, centre};
    named(e, name);
    EXPECT_TRUE(look_attr_set_number(look_attrs().lamps, e, lamps));
    return e;
  }
  // The default -99 stands for an object without the attribute, which keeps it apart from a stored
  // 0.
  double number(std::int32_t definition, ENT_HEADER* e, double none = -99) const {
    double v = none;
    look_attr_number(definition, e, &v);
    return v;
  }
  // Returns the bytes of the written file after checking the writer's result. Writing also gives
  // the scene's objects their look numbers, which a later read needs to find them again.
  std::string write(int expected = 3, int* broken = nullptr) {
    const std::string path = folder_.str() + "scene.j7l";
    EXPECT_EQ(look_write_file(path.c_str(), broken), expected);
    return content(path);
  }
  int read(const std::string& bytes, int* not_found) {
    const std::string path = folder_.str() + "back.j7l";
    // The stream is a temporary, closed at the end of this statement, so all bytes are on disk
    // before the file is opened again for reading.
    std::ofstream(path, std::ios::binary) << bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const int r = look_read_file(f, not_found);
    std::fclose(f);
    return r;
  }

  LOOK_ATTRS attrs_{};
  GEO_PROGRESS saved_progress_{};
  ordel_test::TempFolder folder_{"look_file"};
};

TEST_F(LookFileTest, ASceneWithoutLampsGetsSixLightsAndLookNumbersInWalkOrder) {
  ENT_HEADER* a = box("a", {0, 0, 0}, {100, 50, 20});
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<GROUP_DATA>(g)->placement);
  named(g, "g");
  ENT_HEADER* l = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(l) = LINE_DATA{{0, 0, 0}, {5, 5, 5}};
  // The line is reached through its group: it gets number 2, right after the group's 1 and before
  // box b, which shows that the walk goes down into members.
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(g)->members, l);
  l->owner = g;
  ENT_HEADER* b = box("b", {200, 0, 0}, {210, 10, 10});
  ASSERT_TRUE(look_attr_set_number(attrs_.material, b, 7));

  const std::string bytes = write();
  ASSERT_EQ(bytes.substr(0, 7), std::string("TINTOR\0", 7));
  EXPECT_EQ(get<std::int32_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), 16), 1);
  const Parsed p = parse(bytes);
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(p.light_count, 6);
  ASSERT_EQ(p.entries.size(), 4u);
  const std::int32_t kinds[] = {LOOK_KIND_BODY, LOOK_KIND_NONE, LOOK_KIND_LINE, LOOK_KIND_BODY};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.entries[i].number, std::int32_t(i));
    EXPECT_EQ(p.entries[i].kind, kinds[i]) << i;
  }
  // A box: six faces of four vertices and two triangles.
  for (const std::size_t i : {0u, 3u}) {
    ASSERT_EQ(p.entries[i].blocks, 6);
    ASSERT_EQ(p.entries[i].meshes.size(), 6u);
    for (const auto& [v, t] : p.entries[i].meshes) {
      EXPECT_EQ(v, 4);
      EXPECT_EQ(t, 2);
    }
  }
  EXPECT_EQ(p.entries[3].material, 7);
  std::int32_t n = 0;
  // The numbers in the file must also be stored on the objects, in the same order, since reading
  // back matches entries to objects by them.
  for (ENT_HEADER* e : {a, g, l, b}) EXPECT_EQ(number(attrs_.look_number, e), n++);

  // The six default lights lie around the view block's target point.
  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The view block starts at byte 36 and its target point lies 120 bytes into it.
  const D_POINT target = {get<double>(raw, 36 + 120), get<double>(raw, 36 + 128), get<double>(raw, 36 + 136)};
  EXPECT_NEAR(target.x, 105, 1e-9);  // the extents' centre
  D_POINT at[6];
  // The distance is 1.5 times the diagonal of the extents. The boxes span 210 by 50 by 20, so the
  // diagonal is about 216.8 and the distance about 325.2.
  look_default_light_positions(&target, 1.5 * std::sqrt(210.0 * 210 + 50 * 50 + 20 * 20), at);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(get<std::int32_t>(raw, 576 + 112 * i), i == 0 ? 0 : 1);
    // A light's position starts 32 bytes into its 112, and z is the third double, 16 bytes
    // further: for the second light that is 576 + 112 + 48 = 736.
    EXPECT_NEAR(get<double>(raw, 576 + 112 * i + 32 + 16), at[i].z, 1e-6) << i;
  }
}

TEST_F(LookFileTest, ATextEntryCarriesItsHeightAndItsDrawingBlock) {
  // The drafting record is shared state, so the test creates it only if there is none and frees
  // only what it created.
  const bool own_record = !drafting_state.draft_info;
  if (own_record) {
    ASSERT_NE(draft_info_create(), nullptr);
  }
  ENT_HEADER* t = obj_alloc(OT_TEXT);
  auto* rec = ent_data_as<TEXT_REC>(t);
  mat4_identity(reinterpret_cast<MAT4*>(&rec->placement));
  rec->style.height = 2.5;
  // The length 10 is the nine characters and the closing zero byte, and the file must carry all
  // ten.
  const std::int32_t block = draft_set_block(DRAFT_LIST_TEXTS, "Table top", 10);
  ASSERT_GT(block, 0);
  rec->text = block;
  named(t, "t");
  const std::string bytes = write();
  const Parsed p = parse(bytes);
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].kind, LOOK_KIND_TEXT);
  EXPECT_EQ(p.entries[0].text_height, 2.5);
  EXPECT_EQ(p.entries[0].text_block, std::string("Table top", 10));
  EXPECT_TRUE(p.ended);
  int not_found = 0;
  EXPECT_EQ(read(bytes, &not_found), 3);  // the reader passes the block over
  // The text leaves the scene's list before it is destroyed, so the list does not keep a pointer
  // to a freed object.
  lst_remove_in_slot(0, &scene_state.scene_objects, t);
  obj_destroy(t, nullptr);
  if (own_record) draft_info_free();
}

TEST_F(LookFileTest, TwoLampCirclesGiveTwoLightsAndTheObjectsCountFromZeroAgain) {
  // The lamps value 3.7 still gives one light for this circle, and no default lights are added
  // once the scene has lamps of its own.
  lamp("l1", {0, 0, 100}, 3.7);
  box("a", {0, 0, 0}, {10, 10, 10});
  lamp("l2", {50, 0, 100}, 1);
  const Parsed p = parse(write());
  EXPECT_EQ(p.light_count, 2);
  EXPECT_EQ(p.light_numbers, (std::vector<std::int32_t>{0, 1}));
  ASSERT_EQ(p.entries.size(), 3u);
  // The lamp circles are also written as ordinary entries. Object numbers start at 0 although the
  // lights have already used 0 and 1.
  EXPECT_EQ(p.entries[0].number, 0);
  EXPECT_EQ(p.entries[0].kind, LOOK_KIND_CIRCLE);
  EXPECT_EQ(p.entries[2].number, 2);
}

TEST_F(LookFileTest, ReadingAnUnchangedFileKeepsEveryValueAndMaterialZeroClears) {
  ENT_HEADER* a = box("a", {0, 0, 0}, {10, 10, 10});
  ENT_HEADER* b = box("b", {20, 0, 0}, {30, 10, 10});
  const struct {
    std::int32_t LOOK_ATTRS::*def;
    double value;
  } set[] = {{&LOOK_ATTRS::material, 12}, {&LOOK_ATTRS::scale_u, 2.5}, {&LOOK_ATTRS::scale_v, 0},
             {&LOOK_ATTRS::shift_u, 4},   {&LOOK_ATTRS::angle, 30},    {&LOOK_ATTRS::uv_type, 2},
             {&LOOK_ATTRS::mix, 3},       {&LOOK_ATTRS::smooth, 0}};
  for (const auto& s : set) ASSERT_TRUE(look_attr_set_number(attrs_.*s.def, a, s.value));
  ASSERT_TRUE(look_attr_set_number(attrs_.uv_type, b, 1));
  ASSERT_TRUE(look_attr_set_number(attrs_.scale_u, b, 3));
  const std::string bytes = write();

  // Starts at 1 so that the 0 checked below must have come from the reader.
  int not_found = 1;
  ASSERT_EQ(read(bytes, &not_found), 3);
  EXPECT_EQ(not_found, 0);
  // A scale of 0 comes back as 1, while smooth, also set to 0, must stay 0: the replacement
  // belongs to the scale and not to every zero.
  for (const auto& s : set)
    EXPECT_DOUBLE_EQ(number(attrs_.*s.def, a), s.def == &LOOK_ATTRS::scale_v ? 1.0 : s.value);
  EXPECT_EQ(number(attrs_.mult, a), 1);
  // b has no material: its settings go to 0, its mapping kind stays.
  EXPECT_EQ(number(attrs_.material, b), 0);
  EXPECT_EQ(number(attrs_.scale_u, b), 0);
  EXPECT_EQ(number(attrs_.mix, b), 0);
  EXPECT_EQ(number(attrs_.uv_type, b), 1);
}

TEST_F(LookFileTest, LookbackIsOneStepThatUndoTakesBack) {
  // The core's undo kinds, for this test alone.
  struct CoreKinds {
    CoreKinds() {
      int n = 0;
      const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
      for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    }
    // Runs however the test ends, a failed ASSERT included, so the kinds do not stay registered
    // for the next test.
    ~CoreKinds() { undo_kinds_clear(); }
  } kinds;
  ENT_HEADER* a = box("a", {0, 0, 0}, {10, 10, 10});
  ENT_HEADER* b = box("b", {20, 0, 0}, {30, 10, 10});
  ASSERT_TRUE(look_attr_set_number(attrs_.material, a, 12));
  ASSERT_TRUE(look_attr_set_number(attrs_.material, b, 4));
  write();
  // Both materials are changed after the file was written, so lookback has 12 and 4 to bring back
  // and a single undo must return both objects to 3 and 5.
  ASSERT_TRUE(look_attr_set_number(attrs_.material, a, 3));
  ASSERT_TRUE(look_attr_set_number(attrs_.material, b, 5));
  type({"lookback \"" + folder_.str() + "scene.j7l\""});
  EXPECT_EQ(number(attrs_.material, a), 12);
  EXPECT_EQ(number(attrs_.material, b), 4);
  type({"undo 1"});
  EXPECT_EQ(number(attrs_.material, a), 3);
  EXPECT_EQ(number(attrs_.material, b), 5);
}

TEST_F(LookFileTest, DamagedFilesStopTheReadingAndKeepWhatWasApplied) {
  ENT_HEADER* a = box("a", {0, 0, 0}, {10, 10, 10});
  // The look number is set by hand because no file is written here: entries numbered 4 belong to
  // a, and those numbered 5 to no object.
  ASSERT_TRUE(look_attr_set_number(attrs_.look_number, a, 4));
  const std::string good_body = record(LOOK_KIND_BODY, 4, 9, 1) + triangle_block() + "\x0c";
  // A result of 0 means the reading stopped on damage. An entry is applied once it is read whole:
  // the good body before an unknown kind leaves material 9, while a body that announces 5 blocks
  // and brings one leaves nothing.
  const struct {
    const char* what;
    std::string file;
    int result, not_found;
    double material;  // a's material afterwards (-99 none)
  } cases[] = {
      {"ends after the byte 3 with 13", header_then("\x0d"), 3, 0, -99},
      {"no end byte", header_then(""), 0, 0, -99},
      {"a body applied, then the end", header_then(good_body + "\x0d"), 3, 0, 9},
      {"a body of no object", header_then(record(LOOK_KIND_BODY, 5, 9) + "\x0c\x0d"), 3, 1, -99},
      {"more blocks announced than follow", header_then(record(LOOK_KIND_BODY, 4, 9, 5) + triangle_block() + "\x0d"),
       0, 0, -99},
      {"a count beyond the file", header_then(record(LOOK_KIND_BODY, 4, 9, 0x7FFFFFFF) + "\x0d"), 0, 0, -99},
      {"a vertex count beyond the file",
       header_then(record(LOOK_KIND_BODY, 4, 9, 1) + std::string("\x01\x02\x00\xff\xff\xff\x7f\x00\x00\x00\x00", 11)),
       0, 0, -99},
      {"an unknown kind after a good body", header_then(good_body + record(77, 1, 0) + "\x0c\x0d"), 0, 0, 9},
      {"a text whose block runs past the end",
       header_then(record(LOOK_KIND_TEXT, 1, 0) + std::string("\x01\0\0\0", 4) + std::string(68, '\0') +
                   std::string("\xff\xff\xff\x00", 4)),
       0, 0, -99},
      {"a bad entry marker", header_then("\x07"), 0, 0, -99},
      {"a short header", std::string("TINTOR", 6), 0, 0, -99},
  };
  for (const auto& c : cases) {
    // Clears what the case before may have applied, so -99 afterwards proves that this file set
    // nothing.
    obj_set_attr(attrs_.material, a, nullptr);
    int not_found = -1;
    EXPECT_EQ(read(c.file, &not_found), c.result) << c.what;
    // not_found is compared only after a successful read. For a failed one the value is compared
    // with itself, which leaves it open.
    EXPECT_EQ(not_found, c.result ? c.not_found : not_found) << c.what;
    EXPECT_EQ(number(attrs_.material, a), c.material) << c.what;
  }
}

TEST_F(LookFileTest, AUserBreakLeavesTheRestOutButInsideABodyDropsTheFile) {
  box("a", {0, 0, 0}, {10, 10, 10});
  box("b", {20, 0, 0}, {30, 10, 10});
  // Static, so that the lambda below can use them without capturing anything.
  static int calls, break_at;
  geo_progress.user_break = [] { return ++calls >= break_at ? 1 : 0; };
  // The break asked at the second object's entry: the first is written whole.
  calls = 0, break_at = 4;  // a: entry, piece, end; b: entry
  int broken = 0;
  // A break between objects is still a success: the result is 3, the end byte is written, and
  // broken tells the caller that objects were left out.
  const Parsed p = parse(write(3, &broken));
  EXPECT_EQ(broken, 1);
  EXPECT_TRUE(p.ended);
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].meshes.size(), 6u);
  // Between a body's entry and its last piece: no file at all.
  std::remove((folder_.str() + "scene.j7l").c_str());
  // The second question comes at the first piece of a, inside its entry. The file from the first
  // half was removed above, so one found afterwards could only come from this write.
  calls = 0, break_at = 2;
  EXPECT_EQ(write(0), "");
  EXPECT_FALSE(std::ifstream(folder_.str() + "scene.j7l").good());
}

// The command: the name from the scene file, the question before replacing
// a file, and the editor started from the program folder with the path as
// its one argument, whatever the path holds.
class LookCommandTest : public LookFileTest {
 protected:
  void SetUp() override {
    LookFileTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(scene_file_state.scene_info_current, nullptr);
    // The whole 260 byte buffer is kept and put back in TearDown, because the scene information
    // outlives the test.
    std::memcpy(saved_path_, scene_file_state.scene_info_current->path, sizeof saved_path_);
    dir_ = folder_.str();
    // A quote and a blank: a shell would split or break this name.
    std::snprintf(scene_file_state.scene_info_current->path, 260, "%sa \"b.j7", dir_.c_str());
    std::filesystem::create_directories(dir_ + "bin");
    plat::set_program_folder(dir_ + "bin/");
    box("a", {0, 0, 0}, {10, 10, 10});
  }
  void TearDown() override {
    plat::set_program_folder("");
    std::memcpy(scene_file_state.scene_info_current->path, saved_path_, sizeof saved_path_);
    LookFileTest::TearDown();
  }
  void stand_in_editor() {
    const std::string editor = dir_ + "bin/Tintor";
    // The script writes the number of its arguments and then each one on its own line. It writes
    // to args.tmp and renames it at the end, so args.txt never appears half written.
    std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << dir_ << "args.tmp\"\nmv \"" << dir_
                          << "args.tmp\" \"" << dir_ << "args.txt\"\n";
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  }
  // What the editor was given, once it has run: the command does not wait
  // for it, the test waits for its children until the editor's file is there.
  std::string editor_arguments() {
    const std::string path = dir_ + "args.txt";
    // Each pass waits for one child to end and then looks for the file again. When no children are
    // left waitpid returns -1 and the loop ends, so an editor that never ran gives an empty string
    // instead of a hang.
    while (!std::filesystem::exists(path) && waitpid(-1, nullptr, 0) > 0) {
    }
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The look file's name is the scene's path with an l added: a "b.j7 becomes a "b.j7l, with the
  // quote and the blank kept.
  std::string look_file() const { return dir_ + "a \"b.j7l"; }

  char saved_path_[260] = {};
  std::string dir_;
};

TEST_F(LookCommandTest, TheEditorGetsThePathAsItsOneArgument) {
  stand_in_editor();
  type({"look auto yes"});
  // The leading 1 is the argument count. A path split at its blank would give a larger count and
  // more lines.
  EXPECT_EQ(editor_arguments(), "1\n" + look_file() + "\n");
  EXPECT_EQ(parse(content(look_file())).entries.size(), 1u);
}

TEST_F(LookCommandTest, AnExistingFileIsReplacedOnlyWhenTheUserAgreesAndAMissingEditorIsSaid) {
  std::ofstream(look_file()) << "old";
  // The warning box answered "cancel" (its second answer), then "overwrite".
  ordel_test::HeadlessBoxes::ui().push_button_choices({1});
  type({"look auto yes"});
  // After the refusal the old content must be untouched, so the question has to come before the
  // file is opened for writing.
  EXPECT_EQ(content(look_file()), "old");
  ordel_test::HeadlessBoxes::ui().push_button_choices({0});
  type({"look auto yes"});
  EXPECT_EQ(content(look_file()).substr(0, 6), "TINTOR");
  // No editor beside the program: the file stays for a later start.
  const auto lines = shown();
  EXPECT_NE(std::find(lines.begin(), lines.end(), said(38100, look_file())), lines.end());
}

}  // namespace look_file_test
