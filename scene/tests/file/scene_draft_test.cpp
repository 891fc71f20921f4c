// Texts, dimensions and notes through the scene file: the draft section the
// writer puts down (used fonts by name and text blocks in the shared
// numbering, then the handle tables and the materials), a round trip that
// saves the same bytes again, a load merged into a scene with texts and fonts
// of its own, damaged draft lists refused with the scene as it was, and the
// lists of old bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/ui_text.h"
#include "core/scenefile/keyed.h"
#include "core/text/resfield.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/tests/geo_test.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/dim_chain.h"
#include "scene/drafting/dim_settings.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_scene_file.h"
#include "scene/drafting/draft_texts.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_write_io.h"
#include "scene/model/scene_model.h"
#include "scene/tests/file/body_fixture.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"

namespace {
namespace scene_draft_cases {

using body_test::Builder;
using body_test::Bytes;

// Each field is taken before the next: they share one buffer.
std::string damaged(int section, int fault) {
  std::string line = txt_load(DRAFT_TXT_SCENE_DAMAGED);
  line += ": ";
  line += txt_res_field(SCENE_TXT_SECTION_NAMES, section);
  line += ": ";
  line += txt_res_field(DRAFT_TXT_SCENE_FAULTS, fault);
  return line;
}

std::uint32_t get32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::size_t find(const Bytes& b, const std::string& s) {
  for (std::size_t i = 0; i + s.size() <= b.size(); ++i)
    if (std::memcmp(b.data() + i, s.data(), s.size()) == 0) return i;
  return std::string::npos;
}

class DraftFileTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    live_ = scene_state.obj_live_count;
    ASSERT_TRUE(sample_model_setup());
    ASSERT_TRUE(sample_draft_setup());
    const auto font = plat::read_file(plat::program_folder() + "ordel.shx");
    ASSERT_TRUE(font);
    for (const char* name : {"alt.shx", "third.shx"})
      ASSERT_TRUE(plat::write_file_atomic(folder_.str() + name, *font));
    texts_ = texts();
  }
  void TearDown() override {
    sample_model_free();
    keyed_tables_clear();
    // Every text block the objects had went with them.
    EXPECT_EQ(texts(), texts_);
    sample_draft_free();
    EXPECT_EQ(scene_state.obj_live_count, live_) << "objects left alive";
    GeoMessagesTest::TearDown();
  }

  std::string font_path(const char* name) const { return plat::utf8_to_cp1251(folder_.str() + name); }
  std::int32_t load_font(const char* name) const {
    int error = 0;
    return draft_load_file(font_path(name).c_str(), &error);
  }
  Bytes save(const std::string& name) {
    std::int32_t count = 0;
    EXPECT_TRUE(scene_save((folder_.str() + name).c_str(), 0, &count, nullptr, nullptr, nullptr));
    return body_test::file_of(folder_.str() + name);
  }
  int load(const std::string& name) {
    D_POINT box[2];
    return scene_load_file((folder_.str() + name).c_str(), &box[0], &box[1], nullptr, nullptr,
                           &scene_state.scene_objects, nullptr, 0);
  }
  int load_bytes(const Bytes& bytes) {
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    D_POINT box[2];
    const int ok = scene_load_file("d.j7", &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects, block,
                                   static_cast<std::int32_t>(bytes.size()));
    VFree(block);
    return ok;
  }
  static std::int32_t texts() { return drafting_state.draft_info->lists[DRAFT_LIST_TEXTS].count; }
  static std::int32_t fonts() { return drafting_state.draft_info->lists[DRAFT_LIST_FONTS].count; }
  static ENT_HEADER* nth(int n) {
    ENT_HEADER* e = scene_state.scene_objects.first;
    for (int i = 1; i < n && e; ++i) e = e->links[0].next;
    return e;
  }
  static std::int32_t ref(const ENT_HEADER* e, bool text) {
    int font_at = 0, text_at = 0;
    EXPECT_TRUE(draft_ref_offsets(e->type, &font_at, &text_at));
    return draft_ref_get(e, text ? text_at : font_at);
  }
  static std::vector<std::string> lines_of(const ENT_HEADER* e) { return draft_text_lines(ref(e, true)); }
  static void add(ENT_HEADER* e) {
    ASSERT_NE(e, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
  }
  static ENT_HEADER* text_in(std::int32_t font, const char* text) {
    const std::int32_t saved = drafting_state.draft_info->text_font;
    drafting_state.draft_info->text_font = font;
    const D_POINT at{0, 0, 0};
    ENT_HEADER* e = obj_new_text(&at, 0, 5, 0, text, 0);
    drafting_state.draft_info->text_font = saved;
    return e;
  }

  ordel_test::TempFolder folder_{"draft_file"};
  std::int32_t live_ = 0;
  std::int32_t texts_ = 0;
};

// The used fonts by name and the used text blocks, each in its list's order,
// take the shared numbers behind the attribute data (none here); the handle
// tables go on from there. The records carry those numbers, an unused font or
// text block stays out, and T is the largest block the record has held.
TEST_F(DraftFileTest, TheDraftSectionWritesWhatTheObjectsUseInTheSharedNumbering) {
  const std::int32_t alt = load_font("alt.shx");
  ASSERT_GT(load_font("third.shx"), 0);  // loaded, used by nothing
  ENT_HEADER* text = text_in(alt, "AB");
  add(text);
  const D_POINT a{0, 0, 0}, b{40, 0, 0}, t{20, 10, 0};
  ENT_HEADER* dim = dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0);
  add(dim);
  const std::int32_t values[6] = {};
  const D_POINT right{1, 0, 0};
  ENT_HEADER* note = obj_new_note(values, "N", 2, &a, &right);
  add(note);
  const std::int32_t unused = draft_set_block(DRAFT_LIST_TEXTS, "zz", 3);
  const std::int32_t record = keyed_record_create(0);
  keyed_record_get(record)->key = 1;
  keyed_record_get(record)->key2 = 2;
  keyed_record_commit(record);
  const std::int32_t group = keyed_group_create();
  keyed_group_get(group)->members = {{record, 5}};
  text->handle = static_cast<std::uint32_t>(group);

  ASSERT_TRUE(scene_mark_used(&scene_state.scene_objects, 0, 1));
  const Bytes got = body_test::written([](BFS* s) {
    return scene_write_attr_data(s) && scene_file_seams.draft_write(s, &scene_file_state.scene_marks.next_number);
  });
  Builder f;
  f.u8(0).u16(0);  // no attribute definitions, no sets
  f.u32(static_cast<std::uint32_t>(drafting_state.draft_info->largest));
  f.u32(10).text("ordel.shx").u8(0).u32(8).text("alt.shx").u8(0).u32(0);  // 1, 2
  f.u32(3).text("<>").u8(0).u32(3).text("AB").u8(0).u32(2).text("N").u8(0).u32(0);  // 3, 4, 5
  f.u32(KEYED_RECORD_MARKER).u32(1).u32(2).u8(0).zeros(2 * KEYED_NAME_SIZE + 24).u32(0).u32(0).u32(0);  // 6
  f.u32(7).u32(1).u32(6).u32(5).u32(0);  // the group
  f.u8(0);  // no materials
  EXPECT_EQ(got, f.b);
  EXPECT_GT(drafting_state.draft_info->largest, 16000);  // the program's font
  EXPECT_EQ(scene_file_seams.handle_number(static_cast<std::uint32_t>(group)), 7u);

  scene_file_state.scene_writing_body = 1;
  const struct {
    ENT_HEADER* object;
    std::uint32_t font, text, handle;
  } cases[] = {{text, 2, 4, 7}, {dim, 1, 3, 0}, {note, 1, 5, 0}};
  for (const auto& c : cases) {
    const Bytes r = body_test::written([&](BFS* s) { return scene_write_object(s, c.object); });
    const std::size_t data = r.size() - static_cast<std::size_t>(omod_table.sizes[c.object->type]);
    int font_at = 0, text_at = 0;
    ASSERT_TRUE(draft_ref_offsets(c.object->type, &font_at, &text_at));
    EXPECT_EQ(get32(r, data + font_at), c.font) << omod_table.names[c.object->type];
    EXPECT_EQ(get32(r, data + text_at), c.text) << omod_table.names[c.object->type];
    EXPECT_EQ(get32(r, 24), c.handle);
  }
  // A reference to an entry that was not written is no number: the record fails.
  lines().clear();
  const std::int32_t own = ref(note, true);
  draft_ref_put(note, offsetof(NOTE_REC, text), unused);
  BFS s{};
  ASSERT_TRUE(bfs_open_mem(&s, nullptr, 1 << 16));
  EXPECT_EQ(scene_write_object(&s, note), 0);
  void* block = nullptr;
  std::int32_t size = 0;
  bfs_close_mem(&s, &block, &size);
  VFree(block);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], std::string(txt_load(DRAFT_TXT_SCENE_UNWRITTEN)) + ": Note");
  draft_ref_put(note, offsetof(NOTE_REC, text), own);
  scene_file_state.scene_writing_body = 0;
  scene_marks_free();
  draft_text_release(unused);
}

// Saved, cleared and loaded, the drafting scene saves to the same bytes: its
// texts, fonts (found among those loaded, none twice) and dimensions come
// back, and a text two objects shared is one block again.
TEST_F(DraftFileTest, ASavedDraftingSceneLoadsAndSavesToTheSameBytes) {
  ASSERT_TRUE(draft_scene_fill(font_path("alt.shx").c_str()));
  const std::int32_t held_texts = texts(), held_fonts = fonts(), objects = scene_state.scene_objects.count;
  const Bytes first = save("first.j7");
  ASSERT_TRUE(scene_model_new());
  EXPECT_EQ(texts(), texts_);
  ASSERT_EQ(load("first.j7"), 1) << ::testing::PrintToString(lines());
  EXPECT_EQ(scene_state.scene_objects.count, objects);
  // The dimensions' "<>", the settings' before, is a text of the file's now.
  EXPECT_EQ(texts(), held_texts + 1);
  EXPECT_EQ(fonts(), held_fonts);
  EXPECT_EQ(save("again.j7"), first);

  EXPECT_EQ(lines_of(nth(1)), std::vector<std::string>{"\xD1\xF2\xEE\xEB"});
  EXPECT_EQ(lines_of(nth(2)), (std::vector<std::string>{"Top", "Bottom"}));
  int error = 0;
  EXPECT_EQ(ref(nth(2), false), draft_load_file("alt.shx", &error));
  EXPECT_NE(ref(nth(2), false), ref(nth(1), false));
  const struct {
    int n;
    std::int16_t kind;
    double value;
    const char* text;
  } dims[] = {{3, DIM_KIND_LINEAR, 50, "<>"}, {4, DIM_KIND_RADIAL, 10, "<>"}, {5, DIM_KIND_LINEAR, 10, "%%c<>="},
              {6, DIM_KIND_ANGULAR, GEO_HALF_PI, "<>"}};
  for (const auto& d : dims) {
    const auto* r = ent_data_as<DIM_REC>(nth(d.n));
    EXPECT_EQ(r->kind, d.kind);
    EXPECT_NEAR(dim_measured_value(r), d.value, 1e-9);
    EXPECT_EQ(lines_of(nth(d.n)), std::vector<std::string>{d.text});
  }
  EXPECT_EQ(lines_of(nth(7)), std::vector<std::string>{"N1"});
  ENT_HEADER* copy = ent_data_as<GROUP_DATA>(nth(8))->members.first;
  EXPECT_EQ(ref(copy, true), ref(nth(1), true));
  EXPECT_EQ(draft_text_uses(ref(nth(1), true)), 2);
  const BLOCK_DEF* label = block_at(ent_data_as<INSERT_DATA>(nth(9))->block);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(lines_of(label->members.first), std::vector<std::string>{"L"});
}

// A scene of notes alone is boxed by what they draw, not by the box of an
// empty scene.
TEST_F(DraftFileTest, ASceneOfNotesAloneIsBoxedByWhatTheyDraw) {
  const std::int32_t values[6] = {};
  const D_POINT at{500, 600, 7}, direction{0, 1, 0};
  ENT_HEADER* note = obj_new_note(values, "Note", 5, &at, &direction);
  ASSERT_NE(note, nullptr);
  add(note);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(note, &lo, &hi), 1);
  EXPECT_LT(lo.x, 500);  // the text runs up the y axis, its glyphs to the left
  EXPECT_GT(hi.y, 610);
  save("notes.j7");
  ASSERT_TRUE(scene_model_new());
  D_POINT box[2];
  ASSERT_EQ(scene_load_file((folder_.str() + "notes.j7").c_str(), &box[0], &box[1], nullptr, nullptr,
                            &scene_state.scene_objects, nullptr, 0),
            1);
  EXPECT_TRUE(geo_test::near(box[0], lo, 1e-4));
  EXPECT_TRUE(geo_test::near(box[1], hi, 1e-4));
}

// Loaded into a scene with texts and fonts of its own, the file finds its
// fonts among those loaded and stores its texts anew, an equal text too: each
// object keeps its own, and taking the loaded objects out again leaves the
// scene's texts as they were.
TEST_F(DraftFileTest, AFileMergedIntoAScenesTextsBringsItsOwnTextsAndNoFontTwice) {
  ASSERT_TRUE(draft_scene_fill(font_path("alt.shx").c_str()));
  save("d.j7");
  ASSERT_TRUE(scene_model_new());
  const std::int32_t third = load_font("third.shx");
  ASSERT_GT(third, 0);
  add(text_in(third, "Other"));
  add(text_in(drafting_state.draft_info->text_font, "\xD1\xF2\xEE\xEB"));
  ENT_HEADER* const last_own = scene_state.scene_objects.last;
  const std::int32_t own_texts = texts(), own_fonts = fonts();

  ASSERT_EQ(load("d.j7"), 1) << ::testing::PrintToString(lines());
  EXPECT_EQ(fonts(), own_fonts);
  EXPECT_EQ(scene_state.scene_objects.count, 11);
  EXPECT_EQ(lines_of(nth(1)), std::vector<std::string>{"Other"});
  EXPECT_EQ(ref(nth(1), false), third);
  EXPECT_EQ(lines_of(nth(2)), std::vector<std::string>{"\xD1\xF2\xEE\xEB"});
  EXPECT_EQ(lines_of(nth(3)), std::vector<std::string>{"\xD1\xF2\xEE\xEB"});
  EXPECT_NE(ref(nth(3), true), ref(nth(2), true));
  EXPECT_EQ(lines_of(nth(4)), (std::vector<std::string>{"Top", "Bottom"}));

  while (last_own->links[0].next) {
    ENT_HEADER* e = last_own->links[0].next;
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    obj_destroy(e, nullptr);
  }
  blockdef_free_from(0);
  EXPECT_EQ(texts(), own_texts);
  EXPECT_EQ(lines_of(nth(1)), std::vector<std::string>{"Other"});
  EXPECT_EQ(lines_of(nth(2)), std::vector<std::string>{"\xD1\xF2\xEE\xEB"});
}

// The scene of every kind merged into a scene with texts, a font, a block
// named as one of the file's and attribute definitions that hold the file's
// values already: both scenes' texts read as before, no font or attribute
// value is held twice, and the merged scene saves, opens and saves again to
// the same bytes.
TEST_F(DraftFileTest, EveryKindMergedIntoAnotherSceneSavesAndOpensToTheSameBytes) {
  ASSERT_TRUE(every_kind_scene_fill(font_path("alt.shx").c_str()));
  const std::int32_t file_objects = scene_state.scene_objects.count;
  save("all.j7");
  ASSERT_TRUE(scene_model_new());
  const std::int32_t third = load_font("third.shx");
  ASSERT_GT(third, 0);
  add(text_in(third, "Other"));
  ENT_LIST members{};
  lst_append_in_slot(0, &members, text_in(drafting_state.draft_info->text_font, "own"));
  MAT4 base;
  mat4_identity(&base);
  std::int32_t block = -1;
  ASSERT_TRUE(blockdef_create(&members, "inner", &base, 0, &block));
  add(blockdef_make_insert(block, &base));
  const std::int32_t fonts_before = fonts();

  ASSERT_EQ(load("all.j7"), 1) << ::testing::PrintToString(lines());
  EXPECT_EQ(scene_state.scene_objects.count, 2 + file_objects);
  // The fonts stay loaded for the run: the file's come back as the same blocks.
  EXPECT_EQ(fonts(), fonts_before);
  // Each value of the file's definitions is held once.
  for (std::int32_t d = attr_table.used.first; d; d = blk_next(d)) {
    std::vector<std::string> held;
    for (std::int32_t v = blk_at(d)->values.first; v; v = attr_value_link(v)) {
      std::uint8_t type = 0;
      std::int32_t size = 0;
      void* bytes = attr_value_copy(v, &type, &size);
      held.emplace_back(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
      VFree(bytes);
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(std::adjacent_find(held.begin(), held.end()), held.end()) << blk_at(d)->name;
  }
  EXPECT_EQ(lines_of(nth(1)), std::vector<std::string>{"Other"});
  EXPECT_EQ(ref(nth(1), false), third);
  // The file's first Text, "Стол", comes after its 15 sample objects.
  EXPECT_EQ(lines_of(nth(2 + 16)), std::vector<std::string>{"\xD1\xF2\xEE\xEB"});
  EXPECT_EQ(lines_of(nth(2 + 17)), (std::vector<std::string>{"Top", "Bottom"}));

  const Bytes merged = save("merged.j7");
  ASSERT_TRUE(scene_model_new());
  ASSERT_EQ(load("merged.j7"), 1) << ::testing::PrintToString(lines());
  const Bytes reopened = save("reopened.j7");
  ASSERT_EQ(merged.size(), reopened.size());
  EXPECT_TRUE(std::equal(merged.begin() + 284, merged.end(), reopened.begin() + 284));
}

// A damaged draft list, or a reference to no entry of its list, refuses the
// file with the section and the fault named, and the scene, its texts and its
// fonts stay as they were.
TEST_F(DraftFileTest, DamagedDraftListsAreRefusedWithTheSceneAsItWas) {
  const D_POINT a{0, 0, 0}, b{40, 0, 0}, t{20, 10, 0};
  add(dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0));
  add(text_in(drafting_state.draft_info->text_font, "AB"));
  const Bytes file = save("d.j7");
  const std::size_t font = find(file, "ordel.shx") - 4;  // its length
  const std::size_t largest = font - 4;
  const std::size_t block = font + 4 + 10 + 4;           // the first text block's length
  ASSERT_EQ(get32(file, font), 10u);
  ASSERT_EQ(get32(file, largest), static_cast<std::uint32_t>(drafting_state.draft_info->largest));
  ASSERT_EQ(get32(file, block), 3u);  // "<>" of the dimension
  // The Text is the last record: its data ends before the tail blocks.
  const std::size_t tail = body_test::written([](BFS* s) { return scene_write_tagged_blocks(0, s); }).size();
  const std::size_t text = file.size() - tail - 225;
  ASSERT_EQ(get32(file, text + 217), 1u);
  ASSERT_EQ(get32(file, text + 221), 3u);

  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    std::string line;
  } cases[] = {
      {"font beyond the file", font, 0x7FFFFF00u, damaged(SCENE_SECTION_FONTS, DRAFT_FAULT_BEYOND_FILE)},
      {"font name too long", font, 300, damaged(SCENE_SECTION_FONTS, DRAFT_FAULT_NAME_TOO_LONG)},
      {"font name without its zero", font + 4 + 6, 0x78787878u, damaged(SCENE_SECTION_FONTS, DRAFT_FAULT_NO_ZERO)},
      {"font longer than the largest block", largest, 9, damaged(SCENE_SECTION_FONTS, DRAFT_FAULT_BEYOND_LARGEST)},
      {"text block beyond the file", block, 0xFFFFFFF0u, damaged(SCENE_SECTION_TEXT_BLOCKS, DRAFT_FAULT_BEYOND_FILE)},
      {"a font number without its font", text + 217, 9, damaged(SCENE_SECTION_FONTS, DRAFT_FAULT_NO_ITEM)},
      {"a text number without its text", text + 221, 99, damaged(SCENE_SECTION_TEXT_BLOCKS, DRAFT_FAULT_NO_ITEM)},
      {"a font's number as a text", text + 221, 1, damaged(SCENE_SECTION_TEXT_BLOCKS, DRAFT_FAULT_NO_ITEM)},
  };
  const std::int32_t objects = scene_state.scene_objects.count, own_texts = texts(), own_fonts = fonts();
  const std::int32_t live = scene_state.obj_live_count, blocks = scene_state.block_table.count;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = file;
    put32(bad, c.at, c.value);
    lines().clear();
    EXPECT_EQ(load_bytes(bad), 0);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], c.line);
    EXPECT_EQ(scene_state.scene_objects.count, objects);
    EXPECT_EQ(scene_state.obj_live_count, live);
    EXPECT_EQ(scene_state.block_table.count, blocks);
    EXPECT_EQ(texts(), own_texts);
    EXPECT_EQ(fonts(), own_fonts);
  }
  EXPECT_EQ(lines_of(nth(2)), std::vector<std::string>{"AB"});
}

// Every copy of the drafting scene cut short, or with one byte changed, loads
// or is refused without leaving an object, a pool shape, a block definition or
// a text block behind; and what loaded gives its texts back with the scene.
TEST_F(DraftFileTest, ADamagedDraftingFileLoadsOrLeavesNothingBehind) {
  ASSERT_TRUE(draft_scene_fill(font_path("alt.shx").c_str()));
  const Bytes file = save("d.j7");
  ASSERT_TRUE(scene_model_new());
  ASSERT_EQ(sample_load_check(file.data(), file.size()), 1) << ::testing::PrintToString(lines());
  for (std::size_t n = 1; n < file.size(); ++n) {
    ASSERT_EQ(sample_load_check(file.data(), n), 0) << "cut at " << n;
    lines().clear();
  }
  for (std::size_t i = 0; i < file.size(); ++i) {
    for (const unsigned char flip : {0x01, 0x80}) {
      Bytes changed = file;
      changed[i] = static_cast<std::uint8_t>(changed[i] ^ flip);
      ASSERT_GE(sample_load_check(changed.data(), changed.size()), 0) << "byte " << i << " ^ " << int(flip);
      lines().clear();
    }
  }
  EXPECT_EQ(texts(), texts_);
}

// Draft lists of bodies before 13628 have 16-bit lengths; a file whose texts
// are in code page 866 has its text blocks converted; a font that cannot be
// had is drawn in the dimension font. What no object took goes at the end of
// the load.
TEST_F(DraftFileTest, OldListsAndDosTextsAndAMissingFont) {
  Builder lists;
  lists.u16(10).text("ordel.shx").u8(0).u16(12).text("missing.shx").u8(0).u16(0);
  lists.u16(4).text("\xAC\xA8\xE0").u8(0).u16(0);  // "мир" in code page 866
  BFS s{};
  void* block = VMalloc(static_cast<std::int32_t>(lists.size()));
  std::memcpy(block, lists.b.data(), lists.size());
  ASSERT_TRUE(bfs_open_mem(&s, block, static_cast<std::int32_t>(lists.size())));
  scene_file_state.scene_reader = SCENE_READER_STATE{};
  scene_file_state.scene_reader.code = 13627;
  scene_file_state.scene_reader.mapping = 1;
  scene_file_state.scene_reader.dos = 1;
  const int ok = scene_file_seams.draft_read(&s, 20);
  EXPECT_EQ(bfs_bytes_left(&s), 0u);
  bfs_close(&s);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(scene_file_state.scene_reader.shared.size(), 3u);
  EXPECT_EQ(static_cast<std::int32_t>(scene_file_state.scene_reader.shared[0]), drafting_state.draft_info->text_font);
  EXPECT_EQ(static_cast<std::int32_t>(scene_file_state.scene_reader.shared[1]), drafting_state.draft_info->dim_font);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_load(TXT_FONT_NOT_FOUND)), std::string::npos);
  EXPECT_EQ(draft_text_lines(static_cast<std::int32_t>(scene_file_state.scene_reader.shared[2])),
            std::vector<std::string>{"\xEC\xE8\xF0"});
  EXPECT_EQ(texts(), texts_ + 1);
  scene_file_seams.draft_read_end();
  EXPECT_EQ(texts(), texts_);
  scene_file_state.scene_reader = SCENE_READER_STATE{};
}

// A body of code 13621 carries the draft lists with 16-bit lengths; its
// Text's height is in draft text heights. The drafting answers the old
// bodies' questions: the draft text height and the number of line types.
TEST_F(DraftFileTest, AnOldBodysTextFindsItsFontAndTextInItsDraftLists) {
  EXPECT_EQ(scene_file_seams.line_type_count(), drafting_state.draft_info->lists[DRAFT_LIST_LINETYPES].count);
  drafting_state.draft_settings->size_factor = 2;
  EXPECT_EQ(scene_file_seams.draft_text_height(), 2);
  Builder text;
  text.matrix(model_test::identity()).zeros(48 + 1).f64(10).zeros(32).u32(1).u32(2);
  ASSERT_EQ(text.size(), 225u);
  Builder record;
  record.u8(0).u8(7).u16(0).u16(0).u32(0).u16(0xFFFF).raw(text.b);
  Builder b;
  b.u16(7).u16(3);                                  // the writer's versions
  b.u8(0).u16(0);                                   // no definitions, no sets
  b.u16(20).u16(10).text("ordel.shx").u8(0).u16(0);  // T, one font
  b.u16(3).text("AB").u8(0).u16(0);                 // one text block
  b.u32(0).u32(0);                                  // no pool shapes, no block definitions
  b.u32(1).u16(static_cast<std::uint32_t>(omod_table.codes[OT_TEXT])).u32(static_cast<std::uint32_t>(record.size()));
  b.raw(record.b);
  BFS stream{};
  void* block = VMalloc(static_cast<std::int32_t>(b.size()));
  std::memcpy(block, b.b.data(), b.size());
  ASSERT_TRUE(bfs_open_mem(&stream, block, static_cast<std::int32_t>(b.size())));
  ENT_LIST list{};
  std::int32_t count = 0;
  scene_file_state.scene_reader = SCENE_READER_STATE{};
  const int ok = scene_read_old_body(&stream, &list, 0, &count, 13621, nullptr);
  bfs_close(&stream);
  scene_file_state.scene_reader = SCENE_READER_STATE{};
  ASSERT_EQ(ok, 1) << ::testing::PrintToString(lines());
  ASSERT_EQ(count, 1);
  // Copied out of the packed record: its fields are not aligned.
  const TEXT_REC t = *ent_data_as<TEXT_REC>(list.first);
  const std::int32_t font = t.font, text_block = t.text;
  const double height = t.style.height;
  EXPECT_EQ(font, drafting_state.draft_info->text_font);
  EXPECT_EQ(draft_text_lines(text_block), std::vector<std::string>{"AB"});
  EXPECT_EQ(draft_text_uses(text_block), 1);
  EXPECT_EQ(height, 5);
  obj_destroy_list(&list);
}

// A chain's Group comes back from the file with the descriptor it carries.
TEST_F(DraftFileTest, AChainsGroupKeepsItsDescriptorThroughTheFile) {
  BARR points{};
  barr_init(&points, sizeof(D_POINT));
  for (const D_POINT& p : {D_POINT{0, 0, 0}, D_POINT{10, 5, 0}, D_POINT{25, 5, 0}}) barr_append(&points, &p);
  const D_POINT offset{0, -10, 0}, step{0, -7, 0};
  DIM_CHAIN chain;
  ENT_HEADER* group = dim_chain_build(&points, 0, &offset, &step, nullptr, 0, 0, nullptr, 1, 1.0, &chain);
  barr_free(&points);
  ASSERT_NE(group, nullptr);
  add(group);
  const Bytes first = save("chain.j7");
  ASSERT_TRUE(scene_model_new());
  ASSERT_EQ(load("chain.j7"), 1) << ::testing::PrintToString(lines());
  ENT_HEADER* back = nth(1);
  ASSERT_NE(back, nullptr);
  DIM_CHAIN carried;
  ASSERT_EQ(dim_chain_of_object(back, &carried), 1);
  ASSERT_EQ(carried.points.GetCount(), 3);
  EXPECT_EQ(carried.points[2].x, 25);
  EXPECT_EQ(carried.chain_flags, DIM_CHAIN_HORIZONTAL);
  EXPECT_EQ(save("again.j7"), first);
}

// The drafting settings go with the scene: saved in the tail, taken when a
// file's settings are taken, and saved again to the same bytes. A file
// without them (an older writer) leaves the settings as they were.
class DraftSettingsFileTest : public DraftFileTest {
 protected:
  void SetUp() override {
    DraftFileTest::SetUp();
    saved_commands_ = dim_command_settings;
    saved_coeff_ = scene_state.ent_defaults.value_coeff;
    before_ = app_record;
    record_.merge_load = 1;
    app_record = &record_;
  }
  void TearDown() override {
    app_record = before_;
    dim_command_settings = saved_commands_;
    scene_state.ent_defaults.value_coeff = saved_coeff_;
    draft_settings_defaults();
    DraftFileTest::TearDown();
  }
  static DRAFT_SETTINGS& settings() { return *drafting_state.draft_settings; }
  // Every setting the file keeps changed from its default.
  void change_settings() {
    DRAFT_SETTINGS& d = settings();
    draft_text_release(d.templates[0]);
    d.templates[0] = d.dim_styles[0].text_template = draft_set_block(DRAFT_LIST_TEXTS, "L=<>", 5);
    d.dim_styles[0].font = load_font("alt.shx");
    d.dim_styles[1].step = 0.5;
    d.dim_styles[2].text.height = 7.25;
    d.dim_styles[3].format = DIM_FORMAT_DEG_MIN_SEC;
    d.dim.arrow_size = 6;
    d.dim.flags = 0x8;
    d.dim.arrow_kind[1] = 2;
    d.default_arrow_kind = 3;
    d.dim_factor = 2;
    d.size_factor = 1.5;
    dim_command_settings = {2, 3.0, DIM_LINEAR_HORIZONTAL, DIM_STATE_BASELINE, 1};
    scene_state.ent_defaults.value_coeff = 0.25;
  }
  // The tail's block of the settings: where its content starts in the file.
  static std::size_t block_at(const Bytes& file) {
    const std::string tag("\xFE\xFF\x02\x00", 4);
    const std::size_t at = find(file, tag);
    return at == std::string::npos ? at : at + 2;
  }
  DIM_COMMAND_SETTINGS saved_commands_;
  double saved_coeff_ = 1.0;
  APP_RECORD record_{};
  APP_RECORD* before_ = nullptr;
};

TEST_F(DraftSettingsFileTest, TheSettingsComeBackWithTheSceneAndSaveToTheSameBytes) {
  change_settings();
  const Bytes first = save("settings.j7");
  ASSERT_NE(block_at(first), std::string::npos);
  // As a fresh run has them.
  draft_settings_defaults();
  dim_command_settings = DIM_COMMAND_SETTINGS{};
  ASSERT_TRUE(scene_model_new());
  scene_state.ent_defaults.value_coeff = 1.0;
  ASSERT_EQ(load("settings.j7"), 1) << ::testing::PrintToString(lines());
  const DRAFT_SETTINGS& d = settings();
  EXPECT_EQ(draft_text_lines(d.dim_styles[0].text_template), std::vector<std::string>{"L=<>"});
  EXPECT_EQ(d.templates[0], d.dim_styles[0].text_template);
  EXPECT_EQ(draft_text_lines(d.dim_styles[2].text_template), std::vector<std::string>{"R<>"});
  int error = 0;
  EXPECT_EQ(+d.dim_styles[0].font, draft_load_file("alt.shx", &error));
  EXPECT_EQ(+d.dim_styles[1].font, drafting_state.draft_info->dim_font);
  EXPECT_EQ(+d.dim_styles[1].step, 0.5);
  EXPECT_EQ(+d.dim_styles[2].text.height, 7.25);
  EXPECT_EQ(+d.dim_styles[3].format, +DIM_FORMAT_DEG_MIN_SEC);
  EXPECT_EQ(+d.dim.arrow_size, 6);
  EXPECT_EQ(+d.dim.flags, 0x8);
  EXPECT_EQ(+d.dim.arrow_kind[1], 2);
  EXPECT_EQ(+d.default_arrow_kind, 3);
  EXPECT_EQ(+d.dim_factor, 2);
  EXPECT_EQ(+d.size_factor, 1.5);
  const DIM_COMMAND_SETTINGS& c = dim_command_settings;
  EXPECT_EQ(c.kind_filter, 2);
  EXPECT_EQ(c.spacing_factor, 3.0);
  EXPECT_EQ(c.linear_kind, DIM_LINEAR_HORIZONTAL);
  EXPECT_EQ(c.entry_mode, DIM_STATE_BASELINE);
  EXPECT_EQ(c.angular_kind, 1);
  EXPECT_EQ(scene_state.ent_defaults.value_coeff, 0.25);
  EXPECT_EQ(save("again.j7"), first);
  // A load that merges without taking the file's settings leaves them alone.
  draft_settings_defaults();
  dim_command_settings = DIM_COMMAND_SETTINGS{};
  record_.merge_load = 0;
  ASSERT_TRUE(scene_model_new());
  scene_state.ent_defaults.value_coeff = 1.0;
  ASSERT_EQ(load("settings.j7"), 1);
  EXPECT_EQ(dim_command_settings.entry_mode, DIM_STATE_NEW);
  EXPECT_EQ(scene_state.ent_defaults.value_coeff, 1.0);
  EXPECT_EQ(draft_text_lines(settings().dim_styles[0].text_template), std::vector<std::string>{"<>"});
}

TEST_F(DraftSettingsFileTest, AFileWithoutTheSettingsOpensAndLeavesThemAsTheyWere) {
  const auto writer = scene_file_seams.draft_settings_write;
  scene_file_seams.draft_settings_write = nullptr;
  const Bytes older = save("older.j7");
  scene_file_seams.draft_settings_write = writer;
  EXPECT_EQ(block_at(older), std::string::npos);
  change_settings();
  ASSERT_TRUE(scene_model_new());
  ASSERT_EQ(load_bytes(older), 1) << ::testing::PrintToString(lines());
  EXPECT_EQ(dim_command_settings.entry_mode, DIM_STATE_BASELINE);
  EXPECT_EQ(+settings().dim.arrow_size, 6);
  EXPECT_EQ(draft_text_lines(settings().dim_styles[0].text_template), std::vector<std::string>{"L=<>"});
}

// A value the settings cannot take, or a block that ends before its fields,
// refuses the file and changes nothing; a newer layout is passed over.
TEST_F(DraftSettingsFileTest, ADamagedSettingsBlockChangesNothing) {
  change_settings();
  const Bytes file = save("d.j7");
  const std::size_t at = block_at(file);
  ASSERT_NE(at, std::string::npos);
  // The last fields: kind filter, spacing, linear kind, entry mode, angular
  // kind and the value coefficient, then the six zero bytes that end the tail.
  const std::size_t coeff = file.size() - 6 - 8, angular = coeff - 2, entry = angular - 2, linear = entry - 2,
                    spacing = linear - 8;
  const std::uint8_t minus_one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0xBF};
  const std::uint8_t nan[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
  const struct {
    const char* what;
    std::function<void(Bytes&)> change;
    int loads;
  } cases[] = {
      {"entry mode 7", [&](Bytes& b) { b[entry] = 7; }, 0},
      {"linear kind 0", [&](Bytes& b) { b[linear] = 0; }, 0},
      {"angular kind 2", [&](Bytes& b) { b[angular] = 2; }, 0},
      {"spacing NaN", [&](Bytes& b) { std::memcpy(&b[spacing], nan, 8); }, 0},
      {"value coefficient NaN", [&](Bytes& b) { std::memcpy(&b[coeff], nan, 8); }, 0},
      {"value coefficient 0", [&](Bytes& b) { std::memset(&b[coeff], 0, 8); }, 0},
      {"value coefficient -1", [&](Bytes& b) { std::memcpy(&b[coeff], minus_one, 8); }, 0},
      {"a font name without its zero",
       [&](Bytes& b) { b[at + 2 + 4 + get32(b, at + 2) - 1] = 'x'; }, 0},
      {"a font name longer than a path", [&](Bytes& b) { put32(b, at + 2, 100000); }, 0},
      {"a layout to come", [&](Bytes& b) { b[at] = 3; }, 1},
  };
  for (const auto& c : cases) {
    Bytes changed = file;
    c.change(changed);
    ASSERT_TRUE(scene_model_new());
    draft_settings_defaults();
    dim_command_settings = DIM_COMMAND_SETTINGS{};
    scene_state.ent_defaults.value_coeff = 1.0;
    lines().clear();
    EXPECT_EQ(load_bytes(changed), c.loads) << c.what;
    EXPECT_EQ(scene_state.ent_defaults.value_coeff, 1.0) << c.what;
    EXPECT_EQ(dim_command_settings.entry_mode, DIM_STATE_NEW) << c.what;
    EXPECT_EQ(+settings().dim.arrow_size, 4) << c.what;
    EXPECT_EQ(draft_text_lines(settings().dim_styles[0].text_template), std::vector<std::string>{"<>"}) << c.what;
  }
  // The block's length one short: its last field is cut.
  Bytes cut = file;
  put32(cut, at - 6, get32(cut, at - 6) - 1);
  ASSERT_TRUE(scene_model_new());
  EXPECT_EQ(load_bytes(cut), 0);
  EXPECT_EQ(dim_command_settings.entry_mode, DIM_STATE_NEW);
}

// A block of the first layout ends before the value coefficient: its
// settings are taken, the coefficient stays, and the next save writes the
// current layout.
TEST_F(DraftSettingsFileTest, AFirstLayoutBlockOpensAndKeepsTheValueCoefficient) {
  change_settings();
  const Bytes file = save("now.j7");
  const std::size_t at = block_at(file);
  ASSERT_NE(at, std::string::npos);
  Bytes older = file;
  older[at] = 1;
  const auto coeff_at = older.end() - 6 - 8;
  older.erase(coeff_at, coeff_at + 8);
  put32(older, at - 6, get32(older, at - 6) - 8);
  draft_settings_defaults();
  dim_command_settings = DIM_COMMAND_SETTINGS{};
  ASSERT_TRUE(scene_model_new());
  scene_state.ent_defaults.value_coeff = 0.25;
  ASSERT_EQ(load_bytes(older), 1) << ::testing::PrintToString(lines());
  EXPECT_EQ(dim_command_settings.entry_mode, DIM_STATE_BASELINE);
  EXPECT_EQ(+settings().dim.arrow_size, 6);
  EXPECT_EQ(scene_state.ent_defaults.value_coeff, 0.25);
  EXPECT_EQ(save("again.j7"), file);
}

}  // namespace scene_draft_cases

}  // namespace
