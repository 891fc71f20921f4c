// Drafting objects in the object model: texts, dimensions made by the
// drafting's own placement, paths and boxes, and the method table's extents
// and transform of Text and Dim objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "geom/model/o_extents.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/drafting/draft_seams.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

class DraftObjectsTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    drafting_install();
    ModelTest::SetUp();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    draft_seams = DRAFT_SEAMS{};
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    draft_info_free();
    draft_drawing_scale = 1.0;
    draft_seams = DRAFT_SEAMS{};
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) made_.push_back(e);
    return e;
  }
  std::vector<std::uint8_t> font_;
  std::vector<ENT_HEADER*> made_;
};

TEST_F(DraftObjectsTest, TextIsPlacedLiftedAndMirroredAndKnowsItsBox) {
  const D_POINT at{100, 50, 0};
  ENT_HEADER* e = keep(obj_new_text(&at, GEO_HALF_PI, 10, 0, "A", 1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, OT_TEXT);
  const auto* t = ent_data_as<TEXT_REC>(e);
  EXPECT_EQ(+t->style.height, 10);
  EXPECT_EQ(+t->font, draft_info->text_font);
  std::int32_t n = 0;
  char* text = reinterpret_cast<char*>(draft_block_copy(t->text, &n));
  EXPECT_STREQ(text, "A");
  EXPECT_EQ(n, 2);
  std::free(text);
  // Height 10 in a font of capital height 5: the box doubles the glyph.
  const D_POINT lo = t->box[0], hi = t->box[1];
  EXPECT_TRUE(geo_test::near(lo, {0, 0, 0}));
  EXPECT_TRUE(geo_test::near(hi, {20, 10, 0}));
  // Lifted by a quarter of the height, turned a quarter, moved to the position.
  const MAT4 m = t->placement;
  D_POINT p;
  const D_POINT origin{0, 0, 0};
  mat4_xform_point(&m, &origin, &p);
  EXPECT_TRUE(geo_test::near(p, {100 - 2.5, 50, 0}));
  // The extents go through the placement.
  D_POINT emin, emax;
  ASSERT_EQ(obj_extents(e, &emin, &emax), 1);
  EXPECT_TRUE(geo_test::near(emin, {100 - 2.5 - 10, 50, 0}));
  EXPECT_TRUE(geo_test::near(emax, {100 - 2.5, 70, 0}));

  ENT_HEADER* mirrored = keep(obj_new_text(&at, 0, 10, 1, "A", 0));
  const MAT4 mm = ent_data_as<TEXT_REC>(mirrored)->placement;
  const D_POINT up{0, 1, 0};
  mat4_xform_point(&mm, &up, &p);
  EXPECT_TRUE(geo_test::near(p, {100, 49, 0}));
  // The size factor the creation scaled is back.
  draft_drawing_scale = 3;
  keep(obj_new_text(&at, 0, 10, 0, "A", 0));
  EXPECT_EQ(+draft_settings->size_factor, 1.0);
}

TEST_F(DraftObjectsTest, TextLinesAreReadFromTheStoredBlock) {
  using Lines = std::vector<std::string>;
  const std::string m(1, DRAFT_TEXT_LIST_MARK);
  const std::string two = m + "first" + '\0' + "second" + '\0' + m;
  const std::string empty_line = m + "" + '\0' + "x" + '\0' + m;
  // A value cut before its closing mark ends at its stored length.
  const std::string unclosed = m + "only" + '\0';
  const struct {
    std::string stored;
    Lines lines;
  } cases[] = {
      {std::string("plain") + '\0', {"plain"}},
      {two, {"first", "second"}},
      {empty_line, {"", "x"}},
      {m + m, {}},
      {unclosed, {"only"}},
  };
  for (const auto& c : cases) {
    const std::int32_t block =
        draft_set_block(DRAFT_LIST_TEXTS, c.stored.data(), static_cast<std::int32_t>(c.stored.size()));
    ASSERT_NE(block, 0);
    EXPECT_EQ(draft_text_lines(block), c.lines) << c.stored;
  }
  EXPECT_TRUE(draft_text_lines(0).empty());
  // A Text made by the drafting reads back its lines.
  const D_POINT at{0, 0, 0};
  ENT_HEADER* e = keep(obj_new_text(&at, 0, 5, 0, two.c_str(), 0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(draft_text_lines(ent_data_as<TEXT_REC>(e)->text), (Lines{"first", "second"}));
}

TEST_F(DraftObjectsTest, DimensionsComeFromTwoPointsAndTheTextPoint) {
  const D_POINT a{0, 0, 0}, b{30, 0, 0}, t{15, 8, 0};
  ENT_HEADER* e = keep(dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, OT_DIM);
  const auto* d = ent_data_as<DIM_REC>(e);
  const D_POINT e0 = d->ends[0], e1 = d->ends[1], o1 = d->objects[1];
  EXPECT_TRUE(geo_test::near(e0, {0, 8, 0}));
  EXPECT_TRUE(geo_test::near(e1, {30, 8, 0}));
  EXPECT_TRUE(geo_test::near(o1, b));
  EXPECT_EQ(+d->style.font, draft_info->dim_font);
  EXPECT_EQ(d->d.placement, DIM_TEXT_CENTRED);  // fitted by the layout
  EXPECT_EQ(dim_measured_value(d), 30);
  EXPECT_EQ(dim_build_running, 0);

  // A given text becomes the template, kept without its empty last lines.
  const char two_lines[] = {DRAFT_TEXT_LIST_MARK, 'x', '<', '>', 0, 0, DRAFT_TEXT_LIST_MARK};
  ENT_HEADER* f = keep(dim_create(&a, &b, &t, 0, two_lines, nullptr, 0, 1.0));
  std::int32_t n = 0;
  char* tmpl = reinterpret_cast<char*>(draft_block_copy(ent_data_as<DIM_REC>(f)->style.text_template, &n));
  EXPECT_STREQ(tmpl, "x<>");
  std::free(tmpl);

  // A text point the builder cannot find: message 13338 and no object.
  draft_seams.dim_resolve_point = [](const D_POINT*, D_POINT*) { return 0; };
  EXPECT_EQ(dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0), nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("\xF0\xE0\xE7\xEC\xE5\xF0"), std::string::npos) << "13338";
}

TEST_F(DraftObjectsTest, DimensionExtentsCoverItsDrawingAndTheTableMovesIt) {
  const D_POINT a{0, 0, 0}, b{30, 0, 0}, t{15, 8, 0};
  ENT_HEADER* e = keep(dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0));
  ASSERT_NE(e, nullptr);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(e, &lo, &hi), 1);
  EXPECT_NEAR(lo.y, 0, 1e-9);  // the extension lines from the object points
  EXPECT_NEAR(hi.y, 13, 1e-9); // 8 + the overshoot of 5
  MAT4 m = model_test::shifted(0, 0, 4);
  omod_call_transform(OT_DIM, ent_data(e), &m);
  ASSERT_EQ(obj_extents(e, &lo, &hi), 1);
  EXPECT_NEAR(lo.z, 4, 1e-9);
  EXPECT_NEAR(hi.z, 4, 1e-9);
}

TEST_F(DraftObjectsTest, DimensionWalkHandsOverItsSegmentsPlaced) {
  const D_POINT a{0, 0, 0}, b{30, 0, 0}, t{15, 8, 0};
  ENT_HEADER* e = keep(dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0));
  ASSERT_NE(e, nullptr);
  MAT4 m = model_test::shifted(100, 0, 4);
  omod_call_transform(OT_DIM, ent_data(e), &m);
  // What the rebuild draws in the dimension's plane, placed by its frame.
  DIM_REC d;
  std::memcpy(&d, ent_data(e), sizeof d);
  const MAT4 frame = d.frame;
  draft_test::Recorder plane, walked;
  ASSERT_EQ(dim_rebuild_from_block(&d, &draft_test::Recorder::add, &plane), 1);
  ASSERT_GT(plane.segments.size(), 3u);
  EXPECT_EQ(dim_walk_segments(e, &draft_test::Recorder::add, &walked), 1);
  ASSERT_EQ(walked.segments.size(), plane.segments.size());
  for (std::size_t k = 0; k < plane.segments.size(); ++k) {
    D_POINT pa, pb;
    mat4_xform_point(&frame, &plane.segments[k].a, &pa);
    mat4_xform_point(&frame, &plane.segments[k].b, &pb);
    EXPECT_TRUE(geo_test::near(walked.segments[k].a, pa)) << k;
    EXPECT_TRUE(geo_test::near(walked.segments[k].b, pb)) << k;
    EXPECT_NEAR(walked.segments[k].a.z, 4, 1e-9) << k;
  }
  // A routine that stops answers 0, so does a missing block or another object.
  draft_test::Recorder stopped;
  stopped.refuse_after = 2;
  EXPECT_EQ(dim_walk_segments(e, &draft_test::Recorder::add, &stopped), 0);
  EXPECT_EQ(stopped.segments.size(), 2u);
  const D_POINT at{0, 0, 0};
  ENT_HEADER* text = keep(obj_new_text(&at, 0, 5, 0, "A", 0));
  EXPECT_EQ(dim_walk_segments(text, &draft_test::Recorder::add, &walked), 0);
  ent_data_as<DIM_REC>(e)->style.text_template = 0;
  draft_test::Recorder none;
  EXPECT_EQ(dim_walk_segments(e, &draft_test::Recorder::add, &none), 0);
  EXPECT_TRUE(none.segments.empty());
}

// A text block belongs to the objects (and settings) that refer to it: a copy
// shares it, and it goes with its last user, its stream bytes taken again by
// later texts; the settings' templates outlive the dimensions that use them.
TEST_F(DraftObjectsTest, TextBlocksGoWithTheirLastUser) {
  const BLIST_HEAD& texts = draft_info->lists[DRAFT_LIST_TEXTS];
  const std::int32_t settings = texts.count;
  const std::int32_t style = draft_settings->dim_styles[0].text_template;
  ASSERT_EQ(draft_text_uses(style), 1);
  const D_POINT at{0, 0, 0}, a{0, 0, 0}, b{30, 0, 0}, t{15, 10, 0}, right{1, 0, 0};
  ENT_HEADER* text = obj_new_text(&at, 0, 5, 0, "ABCABCABCABC", 0);
  const std::int32_t values[6] = {};
  ENT_HEADER* note = obj_new_note(values, "note of a text", 15, &at, &right);
  ENT_HEADER* plain = dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0);
  ENT_HEADER* own = dim_create(&a, &b, &t, 0, "<> mm", nullptr, 0, 1.0);
  ASSERT_TRUE(text && note && plain && own);
  EXPECT_EQ(texts.count, settings + 3);
  EXPECT_EQ(draft_text_uses(style), 2);
  const std::int32_t block = ent_data_as<TEXT_REC>(text)->text;

  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(text, &copy, 0, nullptr));
  EXPECT_EQ(ent_data_as<TEXT_REC>(copy)->text, block);
  EXPECT_EQ(draft_text_uses(block), 2);
  obj_destroy(text, nullptr);
  EXPECT_EQ(draft_text_lines(block), std::vector<std::string>{"ABCABCABCABC"});
  obj_destroy(copy, nullptr);
  EXPECT_EQ(draft_block_list(block), -1);
  for (ENT_HEADER* e : {note, plain, own}) obj_destroy(e, nullptr);
  EXPECT_EQ(texts.count, settings);
  EXPECT_EQ(draft_text_uses(style), 1);

  // Made and given back over and over, texts reuse their bytes.
  const std::int32_t stream = draft_info->stream.total;
  for (int i = 0; i < 1000; ++i) obj_destroy(obj_new_text(&at, 0, 5, 0, i % 2 ? "a longer text, once" : "short again", 0), nullptr);
  EXPECT_LE(draft_info->stream.total, stream + 20);
  EXPECT_EQ(texts.count, settings);

  // The lists of fonts and texts are not for draft_list_remove.
  draft_list_remove(DRAFT_LIST_TEXTS, style);
  draft_list_remove(DRAFT_LIST_FONTS, draft_info->text_font);
  EXPECT_EQ(draft_block_list(style), DRAFT_LIST_TEXTS);
  EXPECT_EQ(draft_block_list(draft_info->text_font), DRAFT_LIST_FONTS);

  // New defaults give the old templates back, but not one a dimension keeps.
  ENT_HEADER* kept = keep(dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0));
  ASSERT_NE(kept, nullptr);
  draft_settings_defaults();
  EXPECT_EQ(texts.count, settings + 1);
  EXPECT_EQ(draft_text_lines(style), std::vector<std::string>{"<>"});
}

TEST_F(DraftObjectsTest, ClosedPathAreaIsSignedByTheNormal) {
  PATH_DATA* pd = nullptr;
  ENT_HEADER* path = keep(path_new(nullptr, &pd));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(pd->box[0].x, 1.0000000409184788e35);
  const D_POINT sq[5] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k) add(path, line(sq[k], sq[k + 1]));
  const D_POINT up{0, 0, 1}, down{0, 0, -1};
  EXPECT_EQ(path_area(path, &up), 0) << "not marked closed and planar";
  path->flags |= 0x8 | 0x10 | 0x1000;
  EXPECT_DOUBLE_EQ(path_area(path, &up), 12);
  EXPECT_DOUBLE_EQ(path_area(path, &down), -12);

  // A group of the same outline takes its box and the closed mark.
  GROUP_DATA* gd = nullptr;
  ENT_HEADER* group = keep(group_new(nullptr, &gd));
  for (int k = 0; k < 4; ++k) add(group, line(sq[k], sq[k + 1]));
  ASSERT_EQ(group_update_extents(group), 1);
  EXPECT_TRUE(geo_test::near(gd->box[1], {4, 3, 0}));
  EXPECT_TRUE(group->flags & 0x1000);

  D_POINT lo, hi;
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, 90);
  const D_POINT bmin{0, 0, 0}, bmax{4, 3, 1};
  box_extents_transformed(&lo, &hi, &m, &bmin, &bmax);
  EXPECT_TRUE(geo_test::near(lo, {-3, 0, 0}));
  EXPECT_TRUE(geo_test::near(hi, {0, 4, 1}));
}

}  // namespace
