// The section drawing's export walk over a small working list, through a
// recording document: lines, circles, Frame items, texts and dimensions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "furniture/panels/section_export.h"
#include "furniture/tests/section_fixture.h"
#include "geom/model/o_model.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/frameobj/frame_items.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using furn_test::doc_calls;

// The letters d, c and p after "%%" become &01, &02 and &03; an unknown letter, or a "%%" with
// nothing after it, passes through unchanged.
TEST(SectionExportText, CodesAndDimensionTexts) {
  struct Code {
    const char* in;
    const char* out;
  } codes[] = {{"45%%d", "45&01"}, {"60%%c", "60&02"}, {"%%p1", "&031"}, {"%%x %%", "%%x %%"}, {"", ""}};
  for (const Code& k : codes) EXPECT_EQ(SectionExportCodes(k.in), k.out) << k.in;

  // The flags are a sum: 1 for a "<>" in the template, 4 for text before it, 0x80 for text after
  // it, and 12 when there is no "<>", even for an empty line. "~" keeps the value's place only
  // when text stands before it, so "a<>b" gives 1 + 4 + 0x80 = 0x85 with "a~b", while "<>mm"
  // leaves just "mm".
  struct Dim {
    const char* line;
    int flags;
    const char* text;
  } dims[] = {{"<>", 1, ""},          {"x<>", 5, "x~"},     {"<>mm", 0x81, "mm"},
              {"a<>b", 0x85, "a~b"},  {"abc", 12, "abc"},   {"%%c<>", 5, "&02~"},
              {"", 12, ""}};
  for (const Dim& k : dims) {
    std::string text;
    EXPECT_EQ(SectionDimensionText(k.line, &text), k.flags) << k.line;
    EXPECT_EQ(text, k.text) << k.line;
  }
}

class SectionExportTest : public furn_test::SectionTest {
 protected:
  void SetUp() override {
    drafting_install();
    SectionTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // rest would run on a half-made fixture.
    if (HasFatalFailure()) return;
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    lst_init(&section_working_list);
  }
  void TearDown() override {
    obj_destroy_list(&section_working_list);
    draft_info_free();
    SectionTest::TearDown();
    omod_clear_cell_providers();
  }

  // The list owns e from here on and TearDown destroys it; the order of these calls is the order
  // of the exported lines.
  void keep(ENT_HEADER* e) { lst_append(&section_working_list, e); }

  std::int32_t text_block(const std::string& bytes) {
    // The size is passed because the stored bytes hold zeros of their own.
    return draft_set_block(DRAFT_LIST_TEXTS, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }

  // A text at (x, y) of height 5 (the font's capital height is 5, its depth
  // 2), 50 % line spacing and 80 % width.
  ENT_HEADER* text(double x, double y, const std::string& stored) {
    ENT_HEADER* e = obj_alloc(OT_TEXT);
    auto* t = ent_data_as<TEXT_REC>(e);
    MAT4 m = model_test::identity();
    const D_POINT at{x, y, 0};
    mat4_translate(&m, &at);
    t->placement = m;
    t->style = TEXT_STYLE{};
    t->style.height = 5;
    t->style.width_factor = 80;
    t->style.line_spacing = 50;
    t->font = drafting_state.draft_info->text_font;
    t->text = text_block(stored);
    return e;
  }

  // A linear dimension measured between a and b, its line through a' and b'.
  ENT_HEADER* dimension(D_POINT a, D_POINT b, D_POINT line_a, D_POINT line_b, const char* text_template) {
    ENT_HEADER* e = obj_alloc(OT_DIM);
    auto* d = ent_data_as<DIM_REC>(e);
    DIM_REC r{};
    r.kind = DIM_KIND_LINEAR;
    r.frame = model_test::identity();
    r.objects[0] = a, r.objects[1] = b;
    r.ends[0] = line_a, r.ends[1] = line_b;
    r.length_factor = 1;
    // size() does not count a string's terminator, so the zero is added by hand to be stored with
    // the text.
    r.style.text_template = text_block(std::string(text_template) + '\0');
    std::memcpy(static_cast<void*>(d), &r, sizeof r);
    return e;
  }

  std::vector<std::uint8_t> font_;
};

TEST_F(SectionExportTest, EveryPrimitiveReachesTheDocument) {
  ENT_HEADER* l = line({0, 0, 0}, {100, 0, 0});
  l->line_width = 10;
  l->line_type = 3;
  keep(l);
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{8, {0, 0, 1}, {50, 20, 0}};
  keep(c);
  // A Frame of a Line item, moved by the frame's placement.
  BSTREAM items{};
  std::int16_t count = 0;
  ENT_HEADER* source = line({0, 0, 0}, {0, 10, 0});
  // The stream keeps its own record of the line, so source can be destroyed before the frame is
  // built.
  ASSERT_TRUE(frame_append_object(&items, source, &count));
  obj_destroy(source, nullptr);
  ENT_HEADER* frame = frame_from_stream(&items, &count, 7, 0);
  ASSERT_NE(frame, nullptr);
  const D_POINT shift{5, 5, 0};
  mat4_translate(&ent_data_as<FRAME_DATA>(frame)->placement, &shift);
  keep(frame);
  // Two lines, each closed by a zero, between 01 bytes. The first "\x01" is a literal of its own
  // because a hex escape takes in every hex digit after it and would swallow the "60". The second
  // line lands one pitch lower, at 100 - 9.5 = 90.5.
  keep(text(10, 100, std::string("\x01") + "60%%c" + '\0' + "B" + '\0' + "\x01"));
  // The measured direction picks the orientation number: 1 for this vertical pair, 0 for the
  // horizontal one, 2 for the slanted one.
  keep(dimension({0, 0, 0}, {0, 40, 0}, {-20, 0, 0}, {-20, 40, 0}, "x<>"));
  keep(dimension({0, 0, 0}, {40, 0, 0}, {0, -20, 0}, {40, -20, 0}, "<>mm"));
  keep(dimension({0, 0, 0}, {40, 40, 0}, {-10, 10, 0}, {30, 50, 0}, "d=%%c"));

  EXPECT_EQ(SectionExportWalk(nullptr), 1);
  // The pitch: 5 / 5 × (5 + 2) + 5 × 50 / 100 = 9.5.
  const std::vector<std::string> expected = {
      "L 0 0 100 0 9",
      "C 50 20 8 2",
      "L 5 5 5 15 2",
      "T 10 100 0.8 5 60&02",
      "T 10 90.5 0.8 5 B",
      "D 0,0 0,40 -20,0 1 5 x~",
      "D 0,0 40,0 0,-20 0 129 mm",
      "D 0,0 40,40 -10,10 2 12 d=&02",
  };
  EXPECT_EQ(doc_calls(), expected);
}

// With no document the adds answer 0; the walk still offers every object.
TEST_F(SectionExportTest, WithoutADocumentEveryObjectIsStillVisited) {
  // Static, so that the lambdas can count without a capture; the next line resets it for a
  // repeated run.
  static int offered = 0;
  offered = 0;
  drawing_doc_seams.add_line = [](void*, double, double, double, double, int) { return ++offered, 0; };
  drawing_doc_seams.add_circle = [](void*, double, double, double, int) { return ++offered, 0; };
  for (int i = 0; i < 3; ++i) keep(line({0, 0, 0}, {1.0 + i, 0, 0}));
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{1, {0, 0, 1}, {0, 0, 0}};
  keep(c);
  EXPECT_EQ(SectionExportWalk(nullptr), 1);
  // Three lines and a circle: a walk that stopped at the first 0 would have counted one.
  EXPECT_EQ(offered, 4);
  drawing_doc_seams = DRAWING_DOC_SEAMS{};
  EXPECT_EQ(SectionExportWalk(nullptr), 1);
}

}  // namespace
