// The scene body reader: bodies of every version built field by field from
// the format's tables, the sections' edge cases, external block definitions
// and the undoing of a failed load.
#include "scene/file/scene_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "core/tests/capture.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/body_fixture.h"
#include "scene/tests/file/file_bytes.h"

namespace scene_read_test {

using body_test::Builder;
using body_test::Bytes;

constexpr std::int32_t kNewest = 13638;

// What a test body holds besides its fixed sections.
struct Parts {
  std::uint8_t subsections = 3;
  std::vector<std::pair<std::string, MAT4>> frames;
  double unit = 1.0;
  std::uint16_t versions[2] = {7, 4};
  // One attribute definition with one value, one set of that pair; the
  // block definition takes the set.
  std::uint8_t attr_type = 0;  // 0 text, 1 number, 2 yes/no, 3 text list
  Bytes attr_value = {'o', 'a', 'k', 0};
  bool external = false;
  std::string block_name = "cupboard";
  std::uint32_t objects = 0;  // claimed; none follows
  bool line = false;          // one Line object follows, on file layer 1 ("walls"), colour 40, set 3
  // In place of the empty forms: the head blocks before their end, the
  // draft data from its size on, the shape tables, the 13632 line styles.
  Bytes head_blocks, draft, shape_tables, line_styles;
};

// The layer section: "0" and "walls".
void layers(Builder& f) {
  f.u32(2).u16(LAYER_RECORD_SIZE);
  for (const char* name : {"0", "walls"}) {
    LAYER_RECORD r{};
    layer_record_make(&r, name, 7, 0, 1.0, 0);
    std::uint8_t bytes[LAYER_RECORD_SIZE];
    layer_record_encode(&r, bytes);
    f.raw(bytes, sizeof bytes);
  }
}

// A body of the code, its fields as the format's tables give them version
// by version. The block definition's end offset counts from `at`.
Bytes body_of(std::int32_t code, bool windows, const Parts& p = {}, std::size_t at = 0) {
  Builder f;
  if (windows)
    f.text("WINDOWS V1").u8('0' + (code - 13621) / 10).u8('0' + (code - 13621) % 10);
  else
    f.text("O_MODEL V1").u16(static_cast<std::uint32_t>(code));
  if (code >= 13629) {
    f.u32(static_cast<std::uint32_t>(omod_table.type_count));
    for (int i = 0; i < omod_table.type_count; ++i) f.counted(omod_table.names[i]);
  }
  if (code >= 13631) layers(f);
  if (code == 13632) p.line_styles.empty() ? f.u32(1).u8(0).f64(1.0) : f.raw(p.line_styles);
  f.u8(p.subsections);
  f.u16(static_cast<std::uint32_t>(2 + 163 * p.frames.size())).u16(static_cast<std::uint32_t>(p.frames.size()));
  for (const auto& [name, m] : p.frames) {
    char field[31] = {};
    std::strncpy(field, name.c_str(), 30);
    f.u32(0).raw(field, 31).matrix(m);
  }
  f.u16(16).f32(0.2f).f32(0.2f).f32(0.2f).f32(1.0f);
  f.u16(2).u16(0);
  for (int i = 3; i < p.subsections; ++i) f.u16(5).text("extra");
  f.f64(p.unit).u16(p.versions[0]).u16(p.versions[1]);
  if (code >= 13635) f.raw(p.head_blocks).zeros(6);
  const bool long_lengths = code >= 13628;
  // Attribute data: the definition, its value (the default), the end bytes.
  f.counted("finish").counted("Finish").u8(p.attr_type).u8(0).u8(10).u16(3);
  f.u8(2);
  long_lengths ? f.u32(static_cast<std::uint32_t>(p.attr_value.size())) : f.u16(static_cast<std::uint32_t>(p.attr_value.size()));
  f.raw(p.attr_value).u8(0).u8(0);
  f.u16(8).u16(1).u32(1).u32(2).u16(0);  // the set: definition 1, value 2; it is number 3
  if (!p.draft.empty())
    f.raw(p.draft);
  else
    long_lengths ? f.u32(0) : f.u16(0);  // no draft data
  // The pool: one shape of pieces, none in it.
  f.u32(1).u16(0).u16(0);
  if (code >= 13627) f.u16(0);
  // One block definition.
  f.u32(1);
  if (code >= 13623) {
    f.u8(static_cast<std::uint32_t>(p.block_name.size())).text(p.block_name).u8(p.external ? 1 : 0);
  } else {
    char name[13] = {};
    std::strncpy(name, p.block_name.c_str(), 12);
    f.raw(name, 13);
  }
  const D_POINT box[2] = {{1, 2, 3}, {4, 5, 6}};
  f.u16(0).box(box).u8(0);
  code >= 13635 ? f.u32(0) : f.u16(0);
  f.u32(3).u32(static_cast<std::uint32_t>(at + f.size() + 4));
  if (code >= 13638) p.shape_tables.empty() ? f.u32(0).u32(0) : f.raw(p.shape_tables);
  f.u32(p.line ? 1 : p.objects);
  if (p.line) {
    // The object record's header as each version has it.
    Builder r;
    r.u8(1).u8(40);
    if (code == 13632) {
      r.u16(0).u8(0);  // line style 0 of the table, then the header byte
    } else if (code >= 13624) {
      r.u8(3);
      if (code >= 13633) r.f32(2.0f);
      r.u8(0);
    }
    r.u16(0);
    code >= 13638 ? r.u32(0) : r.u16(0);
    r.u32(3).u32(0);
    if (code >= 13636) r.u8(0);  // no appearance data
    r.u16(0xFFFF);
    r.point({1, 2, 3}).point({4, 5, 6});
    f.u16(OT_LINE).u32(static_cast<std::uint32_t>(r.size())).raw(r.b);
  }
  if (code >= 13635 && p.objects == 0) f.zeros(6);
  if (p.objects) f.zeros(32);  // room for what a record claims, and no record in it
  return f.b;
}

// A whole file: header 176, scene frame, extents and the body.
Bytes file_of(const Parts& p = {}, const D_POINT* box = nullptr) {
  static const D_POINT cube[2] = {{-1, -2, -3}, {1, 2, 3}};
  Builder f;
  f.text("J7Scene").u8(176).u8(0).u16(0).box(box ? box : cube);
  f.raw(body_of(kNewest, true, p, f.size()));
  return f.b;
}

std::string t(int id) { return txt_load(id); }

class ReadTest : public body_test::BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    scene_file_seams_install();
    folder_ = std::make_unique<ordel_test::TempFolder>("scene_read");
  }
  void TearDown() override {
    while (ENT_HEADER* e = read_.first) {
      lst_remove_in_slot(1, &read_, e);
      obj_destroy(e, nullptr);
    }
    blockdef_table_free();
    brep_stream_free_all();
    geo_progress = GEO_PROGRESS{};
    folder_.reset();
    scene_file_seams_remove();
    BodyTest::TearDown();
  }
  // Reads a body from memory into `read`; the stream's position after.
  int read(const Bytes& b, std::uint8_t header_version = 176, std::uint32_t* at = nullptr) {
    BFS s{};
    void* block = VMalloc(static_cast<std::int32_t>(b.size() + 1));
    if (!b.empty()) std::memcpy(block, b.data(), b.size());
    EXPECT_EQ(bfs_open_mem(&s, block, static_cast<std::int32_t>(b.size())), 1);
    std::int32_t count = -1;
    const int ok = scene_read_body(&s, &read_, 1, &count, header_version, nullptr);
    if (at) *at = bfs_tell(&s);
    bfs_close(&s);
    return ok;
  }
  std::string path(const std::string& name) { return folder_->str() + name; }
  std::string put(const std::string& name, const Bytes& b) {
    const std::string p = path(name);
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return p;
  }
  // The text of the last attribute value of a definition.
  static Bytes value_of(const char* definition) {
    const std::int32_t d = blk_find_by_name(definition);
    if (!d) return {};
    std::int32_t last = 0;
    for (std::int32_t v = blk_at(d)->values.first; v; v = attr_value_link(v)) last = v;
    return bytes_of(last);
  }
  static Bytes bytes_of(std::int32_t value) {
    if (!value) return {};
    std::uint8_t type = 0;
    std::int32_t size = 0;
    void* bytes = attr_value_copy(value, &type, &size);
    Bytes out(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    VFree(bytes);
    return out;
  }
  // The value the last block definition's set gives its one pair.
  static Bytes set_value() {
    const BLOCK_DEF* def = block_at(scene_state.block_table.count - 1);
    if (!def || !def->attr_set) return {};
    ATTR_SET_REC rec{};
    ATTR_PAIR* pairs = attr_load_pairs(def->attr_set, &rec);
    const std::int32_t value = rec.count == 1 ? pairs[0].value : 0;
    VFree(pairs);
    return bytes_of(value);
  }

  ENT_LIST read_{};
  std::unique_ptr<ordel_test::TempFolder> folder_;
};

// Every code from 13622 on, under both section headers: each body is read to
// its end into the attribute definition and value, the set, the pool shape
// and the block definition it holds; the layers only where the body has them.
TEST_F(ReadTest, EveryVersionInBothSectionHeadersIsReadToItsEnd) {
  test_capture::Capture capture;
  for (std::int32_t code = 13622; code <= kNewest; ++code) {
    for (bool windows : {true, false}) {
      SCOPED_TRACE(std::to_string(code) + (windows ? " WINDOWS" : " O_MODEL"));
      ASSERT_TRUE(layer_table_reset());
      ASSERT_EQ(layer_add("other", 1, 0, 1.0, 0), 1);
      const std::int32_t blocks = scene_state.block_table.count, shapes = solid_state.brep_streams.count;
      Parts p;
      p.line = true;
      const Bytes b = body_of(code, windows, p);
      std::uint32_t at = 0;
      ASSERT_EQ(read(b, 176, &at), 1);
      EXPECT_EQ(at, b.size());
      EXPECT_EQ(layer_find("walls") >= 0, code >= 13631);
      // The object: its layer through the file's layers, its colour and line kind by version.
      ASSERT_NE(read_.last, nullptr);
      const ENT_HEADER* e = read_.last;
      EXPECT_EQ(e->type, OT_LINE);
      EXPECT_EQ(e->layer, code >= 13631 ? 2 : 1);
      EXPECT_EQ(e->colour, code <= 13626 ? 8 : 40);
      EXPECT_EQ(e->line_type, code < 13624 ? 0 : code == 13632 ? 0 : 3);
      EXPECT_EQ(e->line_scale, code >= 13633 ? 2.0f : 1.0f);
      EXPECT_EQ(static_cast<const double*>(ent_data(e))[5], 6.0);
      EXPECT_EQ(e->attr_set, block_at(blocks)->attr_set);
      EXPECT_EQ(value_of("finish"), (Bytes{'o', 'a', 'k', 0}));
      const ATTR_DEF* d = blk_at(blk_find_by_name("finish"));
      EXPECT_TRUE(d->flags & ATTR_FLAG_DEFAULT);
      ASSERT_EQ(scene_state.block_table.count, blocks + 1);
      const BLOCK_DEF* def = block_at(blocks);
      EXPECT_STREQ(def->name, "cupboard");
      EXPECT_EQ(def->extents[1].z, 6.0);
      ASSERT_NE(def->attr_set, 0);
      ATTR_SET_REC rec{};
      ATTR_PAIR* pairs = attr_load_pairs(def->attr_set, &rec);
      EXPECT_EQ(rec.count, 1);
      EXPECT_EQ(pairs[0].definition, blk_find_by_name("finish"));
      VFree(pairs);
      // Used by no object, the shape goes when the load ends.
      EXPECT_EQ(solid_state.brep_streams.count, shapes + 1);
      EXPECT_EQ(brep_stream_at(shapes), nullptr);
    }
  }
  EXPECT_EQ(test_capture::lines(), std::vector<std::string>{});
}

// From code 13626 a header of version 172 or lower raises the code by one
// before anything else is decided: a body saying 13626 is laid out as 13627.
TEST_F(ReadTest, OldHeadersCountOneShortFrom13626) {
  test_capture::Capture capture;
  struct Case {
    std::int32_t said, layout;
    std::uint8_t header;
    int ok;
  } cases[] = {
      {13626, 13627, 172, 1}, {13626, 13627, 171, 1}, {13626, 13627, 173, 0},
      {13626, 13626, 173, 1}, {13625, 13625, 172, 1}, {13637, 13638, 172, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.said) + " under " + std::to_string(c.header));
    Bytes b = body_of(c.layout, false);
    b[10] = static_cast<std::uint8_t>(c.said);
    b[11] = static_cast<std::uint8_t>(c.said >> 8);
    std::uint32_t at = 0;
    EXPECT_EQ(read(b, c.header, &at), c.ok);
    if (c.ok) {
      EXPECT_EQ(at, b.size());
    }
  }
}

// A section header that names no version, and a body from a newer build of
// this program, are refused with file message 4; another program's numbers
// are read.
TEST_F(ReadTest, BadSectionHeadersAndNewerBuildsAreRefusedWithCode4) {
  test_capture::Capture capture;
  const std::string code4 = t(5237);
  const struct {
    std::string head;
    int ok;
  } heads[] = {
      {"WINDOWS V118", 0},
      {"WINDOWS V1 7", 0},
      {"WINDOWS V2", 0},
      {std::string("O_MODEL V1") + char(0x2D) + char(0x35), 0},  // 13613
      {std::string("O_MODEL V1") + char(0x47) + char(0x35), 0},  // 13639
  };
  for (const auto& h : heads) {
    test_capture::lines().clear();
    Bytes b(h.head.begin(), h.head.end());
    b.resize(64, 0);
    EXPECT_EQ(read(b), h.ok) << h.head;
    EXPECT_EQ(test_capture::lines(), std::vector<std::string>{code4}) << h.head;
  }
  const struct {
    std::uint16_t first, second;
    int ok;
  } versions[] = {{7, 5, 0}, {7, 4, 1}, {7, 3, 1}, {8, 9, 1}, {6, 99, 1}};
  for (const auto& v : versions) {
    test_capture::lines().clear();
    Parts p;
    p.versions[0] = v.first;
    p.versions[1] = v.second;
    const std::int32_t blocks = scene_state.block_table.count;
    EXPECT_EQ(read(body_of(kNewest, true, p)), v.ok) << v.first << "." << v.second;
    EXPECT_EQ(scene_state.block_table.count, blocks + v.ok);
    EXPECT_EQ(test_capture::lines(), v.ok ? std::vector<std::string>{} : std::vector<std::string>{code4});
  }
}

// A value whose definition the program holds with another type is converted
// as the table says; a conversion without a result adds no value.
TEST_F(ReadTest, AttributeValuesAreConvertedToTheProgramsType) {
  test_capture::Capture capture;
  auto number = [](double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
  };
  auto yesno = [](std::uint8_t truth, const std::string& text) {
    Bytes b(10, 0);
    b[0] = truth;
    std::copy(text.begin(), text.end(), b.begin() + 1);
    return b;
  };
  auto text = [](const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
  };
  auto list = [](const std::vector<std::string>& items) {
    Bytes b{1};
    for (const std::string& s : items) {
      b.insert(b.end(), s.begin(), s.end());
      b.push_back(0);
    }
    b.push_back(1);
    return b;
  };
  const struct {
    std::uint8_t file, own;
    Bytes in, out;  // out empty: no value
  } rows[] = {
      {ATTR_TEXT, ATTR_NUMBER, text(" 12.5 mm"), number(12.5)},
      {ATTR_TEXT, ATTR_NUMBER, text("oak"), number(0)},
      {ATTR_TEXT, ATTR_YESNO, text("yes"), {}},
      {ATTR_TEXT, ATTR_LINES, text("oak"), list({"oak"})},
      {ATTR_NUMBER, ATTR_TEXT, number(2.5), text("2.5")},
      {ATTR_NUMBER, ATTR_TEXT, number(1.0 / 3), text("0.333")},
      {ATTR_NUMBER, ATTR_TEXT, number(-4), text("-4")},
      {ATTR_NUMBER, ATTR_YESNO, number(1e-6), yesno(1, "")},
      {ATTR_NUMBER, ATTR_YESNO, number(-1e-7), yesno(0, "")},
      {ATTR_NUMBER, ATTR_LINES, number(2.5), list({"2.5"})},
      {ATTR_YESNO, ATTR_TEXT, yesno(1, "Да"), text("Да")},
      {ATTR_YESNO, ATTR_NUMBER, yesno(1, "Да"), number(1)},
      {ATTR_YESNO, ATTR_LINES, yesno(0, "Нет"), list({"Нет"})},
      {ATTR_LINES, ATTR_TEXT, list({"a", "b"}), text("a")},
      {ATTR_LINES, ATTR_TEXT, text("single"), text("single")},
      {ATTR_LINES, ATTR_NUMBER, list({"7.25", "b"}), number(7.25)},
      {ATTR_LINES, ATTR_YESNO, list({"a"}), {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.file) + " -> " + std::to_string(r.own));
    blk_clear();
    if (r.own == ATTR_YESNO) {
      const double no = 0;
      ASSERT_GT(blk_create("finish", "Finish", r.own, 10, 0, 0, &no), 0);
    } else {
      ASSERT_GT(blk_create("finish", "Finish", r.own, 10, 0, 0, nullptr), 0);
    }
    test_capture::lines().clear();
    Parts p;
    p.attr_type = r.file;
    p.attr_value = r.in;
    ASSERT_EQ(read(body_of(kNewest, true, p)), 1);
    const Bytes got = set_value();
    // Yes/no values are one per truth: an equal one held keeps its display text.
    if (r.own == ATTR_YESNO && !r.out.empty()) {
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0], r.out[0]);
    } else {
      EXPECT_EQ(got, r.out);
    }
    EXPECT_EQ(test_capture::lines().size(), 1u);  // the type conflict is named
    blockdef_table_free();
  }
}

// Sub-sections: frames whose names exist (in any case) are kept, new ones
// added; a fourth sub-section is passed over by its length.
TEST_F(ReadTest, SubsectionsKeepExistingFramesAndSkipTheFourth) {
  static std::vector<std::string> frames;
  frames = {"Top"};
  scene_file_seams.frame_exists = [](const char* name) {
    return int(std::any_of(frames.begin(), frames.end(), [name](const std::string& f) {
      return strcasecmp(f.c_str(), name) == 0;
    }));
  };
  scene_file_seams.frame_add = [](const char* name, const MAT4*) {
    frames.insert(frames.begin(), name);
    return 1;
  };
  Parts p;
  p.subsections = 4;
  p.frames = {{"TOP", model_test::identity()}, {"side", model_test::identity()}};
  const Bytes b = body_of(kNewest, true, p);
  std::uint32_t at = 0;
  ASSERT_EQ(read(b, 176, &at), 1);
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(frames, (std::vector<std::string>{"side", "Top"}));
}

// A body before 13631 carries no layers: the program's are kept, and a
// program without any gets the default table.
TEST_F(ReadTest, LayersAreKeptOrResetBeforeTheyComeWithTheBody) {
  ASSERT_GE(layer_add("walls", 3, 0, 1.0, 0), 0);
  const std::int32_t held = layer_table.count;
  ASSERT_EQ(read(body_of(13630, true)), 1);
  EXPECT_EQ(layer_table.count, held);
  EXPECT_GE(layer_find("walls"), 0);
  layer_table_free();
  ASSERT_EQ(read(body_of(13630, true)), 1);
  EXPECT_EQ(layer_table.count, 1);
  EXPECT_EQ(layer_find("0"), 0);
  EXPECT_LT(layer_find("walls"), 0);
}

// The file's model unit against the program's: the extents come scaled.
TEST_F(ReadTest, AnotherModelUnitScalesTheExtents) {
  static double own = 1.0;
  scene_file_seams.model_unit = [] { return own; };
  for (double unit : {10.0, 1.0}) {
    Parts p;
    p.unit = unit;
    p.line = true;
    const Bytes f = file_of(p);
    ENT_LIST into{};
    D_POINT lo{}, hi{};
    void* block = VMalloc(static_cast<std::int32_t>(f.size()));
    std::memcpy(block, f.data(), f.size());
    ASSERT_EQ(scene_load_file(nullptr, &lo, &hi, nullptr, nullptr, &into, block, static_cast<std::int32_t>(f.size())), 1);
    VFree(block);
    EXPECT_EQ(lo.y, -2.0 * unit);
    EXPECT_EQ(hi.z, 3.0 * unit);
    // The objects too, moved into the destination.
    ASSERT_EQ(into.count, 1);
    EXPECT_EQ(static_cast<const double*>(ent_data(into.first))[4], 5.0 * unit);
    obj_destroy_list(&into);
  }
}

// A failure after the pool and the block definitions were read leaves the
// pool and the block table as they were; a break asked for before an object
// stops the load with 13003.
TEST_F(ReadTest, AFailedLoadTakesBackItsShapesBlockDefinitionsAndLayers) {
  test_capture::Capture capture;
  ASSERT_TRUE(layer_table_reset());
  const std::int32_t blocks = scene_state.block_table.count, shapes = solid_state.brep_streams.count,
                     layers = layer_table.count;
  Parts p;
  p.objects = 1;
  EXPECT_EQ(read(body_of(kNewest, true, p)), 0);
  EXPECT_EQ(scene_state.block_table.count, blocks);
  EXPECT_EQ(solid_state.brep_streams.count, shapes);
  EXPECT_EQ(layer_table.count, layers);
  EXPECT_LT(layer_find("walls"), 0);
  geo_progress.user_break = [] { return 1; };
  test_capture::lines().clear();
  msg_state.msg_13003_shown = 0;
  EXPECT_EQ(read(body_of(kNewest, true, p)), 0);
  EXPECT_EQ(test_capture::lines(), std::vector<std::string>{t(13003)});
  EXPECT_EQ(scene_state.block_table.count, blocks);
  EXPECT_EQ(solid_state.brep_streams.count, shapes);
}

// An external definition's file that cannot be found is asked for again:
// a new path loads it, the third answer leaves the definition empty, no
// answer (or Cancel) fails the load and takes back what it added.
TEST_F(ReadTest, AMissingExternalFileIsAskedForAgain) {
  test_capture::Capture capture;
  const std::string other = put("other.j7", file_of());
  Parts p;
  p.external = true;
  p.block_name = path("missing.j7");
  const std::string outer = put("outer.j7", file_of(p));
  using Step = plat::HeadlessUi::DialogStep;
  auto step = [](Step::Kind k, int id, const std::string& text = {}) {
    Step s;
    s.kind = k;
    s.id = id;
    s.text = text;
    return s;
  };
  const struct {
    std::vector<Step> steps;
    int ok;
    std::string name;  // of the definition
  } cases[] = {
      {{step(Step::SetText, 101, other), step(Step::Press, plat::IDOK)}, 1, other},
      {{step(Step::Press, 202)}, 1, path("missing.j7")},
      {{step(Step::Press, plat::IDCANCEL)}, 0, ""},
      {{}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t blocks = scene_state.block_table.count;
    capture.boxes().ui().push_dialog_steps(c.steps);
    ENT_LIST into{};
    D_POINT lo{}, hi{};
    ASSERT_EQ(scene_load_file(outer.c_str(), &lo, &hi, nullptr, nullptr, &into, nullptr, 0), c.ok);
    if (!c.ok) {
      EXPECT_EQ(scene_state.block_table.count, blocks);
      continue;
    }
    ASSERT_GT(scene_state.block_table.count, blocks);
    EXPECT_EQ(block_at(blocks)->name, c.name);
  }
}

// A file whose external definition names the file itself, or two files that
// name each other, stop at the cycle check: the definition stays empty.
TEST_F(ReadTest, ExternalDefinitionsThatNameTheirOwnFileStop) {
  test_capture::Capture capture;
  Parts self;
  self.external = true;
  self.block_name = path("self.j7");
  put("self.j7", file_of(self));
  Parts a, b;
  a.external = b.external = true;
  a.block_name = path("b.j7");
  b.block_name = path("a.j7");
  put("a.j7", file_of(a));
  put("b.j7", file_of(b));
  for (const char* name : {"self.j7", "a.j7"}) {
    test_capture::lines().clear();
    ENT_LIST into{};
    D_POINT lo{}, hi{};
    const std::int32_t blocks = scene_state.block_table.count;
    ASSERT_EQ(scene_load_file(path(name).c_str(), &lo, &hi, nullptr, nullptr, &into, nullptr, 0), 1) << name;
    EXPECT_EQ(block_at(blocks)->members.first, nullptr);
    ASSERT_EQ(test_capture::lines().size(), 1u) << name;
    EXPECT_NE(test_capture::lines()[0].find(t(30114)), std::string::npos);
  }
}

// Sections whose owners are not there yet are refused by name when they hold
// anything, so nothing is loaded in part; so is a 13632 line style table
// with an entry no line style can be.
TEST_F(ReadTest, SectionsWithoutTheirOwnersAreRefusedWhenNotEmpty) {
  test_capture::Capture capture;
  auto refused = [](int section) {
    return t(SCENE_TXT_SECTION_REFUSED) + ": " + txt_res_field(SCENE_TXT_SECTION_NAMES, section);
  };
  Builder font, blocks, empty_draft, material, tables, styles_bad, styles_good;
  font.u32(100).u32(8).text("a.shx").zeros(3);
  blocks.u32(100).u32(0).u32(4).zeros(4).u32(0);
  empty_draft.u32(100).u32(0).u32(0).u32(0).u32(0).u8(0);  // lists, handle tables, materials: all empty
  material.u32(100).u32(0).u32(0).u32(0).u32(0).u8(1).counted("oak");
  tables.u32(1).zeros(268).u32(0);
  styles_bad.u32(1).u8(0).f64(0.0);
  styles_good.u32(2).u8(1).f64(0.5).u8(0).f64(2.0);
  const struct {
    std::int32_t code;
    Bytes Parts::*field;
    Bytes bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {kNewest, &Parts::draft, font.b, {refused(SCENE_SECTION_FONTS)}},
      {kNewest, &Parts::draft, blocks.b, {refused(SCENE_SECTION_TEXT_BLOCKS)}},
      {kNewest, &Parts::draft, material.b, {refused(SCENE_SECTION_MATERIALS)}},
      {kNewest, &Parts::shape_tables, tables.b, {refused(SCENE_SECTION_SHAPE_TABLES)}},
      {13632, &Parts::line_styles, styles_bad.b, {t(5237)}},
      {kNewest, &Parts::draft, empty_draft.b, {}},
      {13632, &Parts::line_styles, styles_good.b, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "read" : c.lines[0]);
    test_capture::lines().clear();
    const std::int32_t blocks_before = scene_state.block_table.count;
    Parts p;
    p.*c.field = c.bytes;
    const Bytes b = body_of(c.code, true, p);
    std::uint32_t at = 0;
    EXPECT_EQ(read(b, 176, &at), c.lines.empty() ? 1 : 0);
    EXPECT_EQ(test_capture::lines(), c.lines);
    EXPECT_EQ(scene_state.block_table.count, blocks_before + (c.lines.empty() ? 1 : 0));
    if (c.lines.empty()) {
      EXPECT_EQ(at, b.size());
    }
  }
}

// Tagged blocks are taken only when the scene is merged (or the block-insert
// option says so): tag -1 as the parameter blocks, other tags by the hook
// when the file comes from this program; otherwise each is passed over.
TEST_F(ReadTest, TaggedBlocksGoToTheirReadersOnlyWhenTheFileIsMerged) {
  static std::vector<int> tags;
  tags.clear();
  hook_set(HOOK_READ_SCENE_VALUES, static_cast<HookSceneReadBlockFn>([](BFS* s, std::uint32_t length,
                                                                            std::int16_t tag) {
    tags.push_back(tag);
    return int(bfs_read(s, nullptr, length) == length);
  }));
  APP_RECORD record{};
  APP_RECORD* before = app_record;
  app_record = &record;
  Builder head;
  body_test::BodyTest::tagged_params(head, 2);
  head.u32(3).u16(5).text("abc");
  const struct {
    int merge;
    std::uint16_t first;
    std::vector<int> tags;
  } cases[] = {{0, 7, {}}, {1, 7, {5}}, {1, 8, {}}};
  for (const auto& c : cases) {
    tags.clear();
    record.merge_load = c.merge;
    Parts p;
    p.head_blocks = head.b;
    p.versions[0] = c.first;
    const Bytes b = body_of(kNewest, true, p);
    std::uint32_t at = 0;
    EXPECT_EQ(read(b, 176, &at), 1);
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(tags, c.tags);
  }
  app_record = before;
  app_hooks[HOOK_READ_SCENE_VALUES] = nullptr;
}

// The named views of another scene: the stream is brought to their
// sub-section only in bodies of 13637 and later.
TEST_F(ReadTest, NamedViewsAreSoughtInNewBodiesOnly) {
  for (std::int32_t code : {13630, 13636, 13637, kNewest}) {
    const Bytes b = body_of(code, true);
    BFS s{};
    file_bytes::open_bytes(&s, std::string(b.begin(), b.end()));
    const int found = scene_seek_named_views(&s, 176);
    EXPECT_EQ(found, code >= 13637 ? 1 : 0) << code;
    // Behind the length: the count of the views.
    std::uint16_t count = 0xFFFF;
    if (found) {
      EXPECT_TRUE(bfs_read_exact(&s, 2, &count) && count == 0) << code;
    }
    bfs_close(&s);
  }
}

// Bodies behind a header in code page 866: names, titles, block names and
// values come in Windows-1251, text lists with their old marks (0xFF).
TEST_F(ReadTest, CodePage866TextsAreConverted) {
  Parts p;
  p.attr_type = ATTR_LINES;
  p.attr_value = {0xFF, 0xA4, 0xE3, 0xA1, 0, 0xFF};         // the list "дуб" with old marks
  p.block_name = "\xE8\xAA\xA0\xE4";                       // "шкаф"
  const Bytes b = body_of(kNewest, true, p);
  scene_file_state.scene_reader.dos = 1;
  const int ok = read(b);
  scene_file_state.scene_reader.dos = 0;
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(set_value(), (Bytes{0x01, 0xE4, 0xF3, 0xE1, 0, 0x01}));
  EXPECT_STREQ(block_at(scene_state.block_table.count - 1)->name, "\xF8\xEA\xE0\xF4");
}

}  // namespace scene_read_test
