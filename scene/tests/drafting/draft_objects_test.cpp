// Drafting objects in the object model: texts, dimensions made by the
// drafting's own placement, notes, paths and boxes, and the method table's
// extents of Text, Dim and Note objects and transform of Dim objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <functional>

#include "core/msg/msg.h"
#include "geom/model/o_extents.h"
#include "geom/tests/model/model_fixture.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/shape_font.h"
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
    drafting_state.draft_drawing_scale = 1.0;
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
  EXPECT_EQ(+t->font, drafting_state.draft_info->text_font);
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
  // The extents: the box widened by half the height (5) on each side, through
  // the placement.
  D_POINT emin, emax;
  ASSERT_EQ(obj_extents(e, &emin, &emax), 1);
  EXPECT_TRUE(geo_test::near(emin, {100 - 2.5 - 15, 45, 0}));
  EXPECT_TRUE(geo_test::near(emax, {100 - 2.5 + 5, 75, 0}));

  ENT_HEADER* mirrored = keep(obj_new_text(&at, 0, 10, 1, "A", 0));
  const MAT4 mm = ent_data_as<TEXT_REC>(mirrored)->placement;
  const D_POINT up{0, 1, 0};
  mat4_xform_point(&mm, &up, &p);
  EXPECT_TRUE(geo_test::near(p, {100, 49, 0}));
  // The size factor the creation scaled is back.
  drafting_state.draft_drawing_scale = 3;
  keep(obj_new_text(&at, 0, 10, 0, "A", 0));
  EXPECT_EQ(+drafting_state.draft_settings->size_factor, 1.0);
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
  EXPECT_EQ(+d->style.font, drafting_state.draft_info->dim_font);
  EXPECT_EQ(d->d.placement, DIM_TEXT_CENTRED);  // fitted by the layout
  EXPECT_EQ(dim_measured_value(d), 30);
  EXPECT_EQ(dim_build_is_running(), 0);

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
  const BLIST_HEAD& texts = drafting_state.draft_info->lists[DRAFT_LIST_TEXTS];
  const std::int32_t settings = texts.count;
  const std::int32_t style = drafting_state.draft_settings->dim_styles[0].text_template;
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
  const std::int32_t copied = ent_data_as<TEXT_REC>(copy)->text;  // packed: read, not bound
  EXPECT_EQ(copied, block);
  EXPECT_EQ(draft_text_uses(block), 2);
  obj_destroy(text, nullptr);
  EXPECT_EQ(draft_text_lines(block), std::vector<std::string>{"ABCABCABCABC"});
  obj_destroy(copy, nullptr);
  EXPECT_EQ(draft_block_list(block), -1);
  for (ENT_HEADER* e : {note, plain, own}) obj_destroy(e, nullptr);
  EXPECT_EQ(texts.count, settings);
  EXPECT_EQ(draft_text_uses(style), 1);

  // Made and given back over and over, texts reuse their bytes.
  const std::int32_t stream = drafting_state.draft_info->stream.total;
  for (int i = 0; i < 1000; ++i) obj_destroy(obj_new_text(&at, 0, 5, 0, i % 2 ? "a longer text, once" : "short again", 0), nullptr);
  EXPECT_LE(drafting_state.draft_info->stream.total, stream + 20);
  EXPECT_EQ(texts.count, settings);

  // The lists of fonts and texts are not for draft_list_remove.
  draft_list_remove(DRAFT_LIST_TEXTS, style);
  draft_list_remove(DRAFT_LIST_FONTS, drafting_state.draft_info->text_font);
  EXPECT_EQ(draft_block_list(style), DRAFT_LIST_TEXTS);
  EXPECT_EQ(draft_block_list(drafting_state.draft_info->text_font), DRAFT_LIST_FONTS);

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
  ASSERT_EQ(group_update_extents(path), 1);
  EXPECT_EQ(path->flags2 & (0x8 | 0x10 | 0x1000), 0x8 | 0x10 | 0x1000);
  EXPECT_DOUBLE_EQ(path_area(path, &up), 12);
  EXPECT_DOUBLE_EQ(path_area(path, &down), -12);
  // A side stored the other way round and marked reversed measures the same.
  ENT_HEADER* last = pd->members.last;
  auto* side = ent_data_as<LINE_DATA>(last);
  std::swap(side->start, side->end);
  last->flags2 |= 0x20;
  EXPECT_DOUBLE_EQ(path_area(path, &up), 12);

  // A group of the same outline takes its box and the closed mark.
  GROUP_DATA* gd = nullptr;
  ENT_HEADER* group = keep(group_new(nullptr, &gd));
  for (int k = 0; k < 4; ++k) add(group, line(sq[k], sq[k + 1]));
  ASSERT_EQ(group_update_extents(group), 1);
  EXPECT_TRUE(geo_test::near(gd->box[1], {4, 3, 0}));
  EXPECT_EQ(group->flags2 & (0x10 | 0x1000), 0x10 | 0x1000);
  // Members that do not meet are no contour.
  add(group, line({9, 9, 0}, {10, 9, 0}));
  EXPECT_EQ(group_update_extents(group), 0);

  D_POINT lo, hi;
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, 90);
  const D_POINT bmin{0, 0, 0}, bmax{4, 3, 1};
  box_extents_transformed(&lo, &hi, &m, &bmin, &bmax);
  EXPECT_TRUE(geo_test::near(lo, {-3, 0, 0}));
  EXPECT_TRUE(geo_test::near(hi, {0, 4, 1}));
}

// ---- every drafting kind against the strokes it draws ----

// The box of every stroke end point an object hands to the drafting's segment
// callback, through a transform (null: none).
struct Strokes {
  D_POINT box[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                    {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  const MAT4* m = nullptr;
  int count = 0;
  static int add(const D_POINT* a, const D_POINT* b, void* user) {
    auto* s = static_cast<Strokes*>(user);
    for (D_POINT p : {*a, *b}) {
      if (s->m) mat4_xform_point(s->m, &p, &p);
      box_extend(&p, s->box);
    }
    ++s->count;
    return 1;
  }
};

Strokes drawn(ENT_HEADER* e, const MAT4* m) {
  Strokes s;
  s.m = m;
  int ok = 0;
  switch (e->type) {
    case OT_TEXT: ok = draft_draw_text_object(ent_data_as<TEXT_REC>(e), &Strokes::add, &s); break;
    case OT_DIM: ok = dim_walk_segments(e, &Strokes::add, &s); break;
    case OT_NOTE: ok = draft_draw_note_object(ent_data_as<NOTE_REC>(e), &Strokes::add, &s); break;
    default: ADD_FAILURE() << "no drawing for type " << e->type;
  }
  EXPECT_EQ(ok, 1);
  return s;
}

// A Text's extents: the corners of its stored box widened by half its drawn
// height, and its insertion point, through its placement and m.
Strokes text_frame_box(const TEXT_REC& t, const MAT4* m) {
  Strokes s;
  s.m = m;
  const MAT4 placement = t.placement;
  const TEXT_STYLE style = t.style;
  const double half = style.height * draft_text_height() / 2;
  const D_POINT lo = t.box[0], hi = t.box[1];
  const D_POINT points[5] = {{lo.x - half, lo.y - half, 0}, {hi.x + half, lo.y - half, 0},
                             {lo.x - half, hi.y + half, 0}, {hi.x + half, hi.y + half, 0}, {0, 0, 0}};
  for (const D_POINT& c : points) {
    D_POINT p;
    mat4_xform_point(&placement, &c, &p);
    Strokes::add(&p, &p, &s);
  }
  return s;
}

// The angular dimension the construction commands' builder makes: about the
// first point, from the second to the text point.
ENT_HEADER* angular_builder(DIM_REC* d, const std::int32_t*, const D_POINT points[3]) {
  d->frame = model_test::identity();
  d->kind = DIM_KIND_ANGULAR;
  d->centre = points[0];
  d->ends[0] = d->objects[0] = points[1];
  d->ends[1] = d->objects[1] = points[2];
  ENT_HEADER* e = obj_alloc(OT_DIM);
  if (e) std::memcpy(ent_data(e), d, sizeof *d);
  return e;
}

// Texts in three fonts (the small one, the shipped one, the small one with
// vertical forms) and several styles; dimensions of each kind the drafting
// makes; notes. Plain and under a turned, unevenly scaled and moved transform
// the extents are the box of what the object draws (a Text's: the four
// corners of its strokes' box in its own frame, widened by half its height,
// and its insertion point), and a Text's stored box is that of its strokes in
// its own frame.
TEST_F(DraftObjectsTest, EveryDraftingKindsBoxIsTheBoxOfTheStrokesItDraws) {
  int error = 0;
  const std::int32_t shipped =
      draft_load_file(plat::utf8_to_cp1251(plat::program_folder() + "ordel.shx").c_str(), &error);
  ASSERT_GT(shipped, 0) << error;
  std::vector<std::uint8_t> upright = font_;
  upright[23] = 1;  // modes: the font has vertical forms
  const std::int32_t vertical =
      draft_set_block(DRAFT_LIST_FONTS, upright.data(), static_cast<std::int32_t>(upright.size()));
  const std::int32_t small = drafting_state.draft_info->text_font;

  // A Text in a font and a style changed from the current one.
  auto text = [](std::int32_t font, std::function<void(TEXT_STYLE&)> style, const char* chars, double angle,
                 int mirrored = 0, int lift = 0) {
    const TEXT_STYLE saved = drafting_state.draft_info->text_style;
    const std::int32_t saved_font = drafting_state.draft_info->text_font;
    drafting_state.draft_info->text_font = font;
    style(drafting_state.draft_info->text_style);
    const D_POINT at{12, -7, 3};
    ENT_HEADER* e = obj_new_text(&at, angle, 6, mirrored, chars, lift);
    drafting_state.draft_info->text_style = saved;
    drafting_state.draft_info->text_font = saved_font;
    return e;
  };
  auto plain = [](TEXT_STYLE&) {};
  const D_POINT p[] = {{0, -10, 0}, {50, -10, 0}, {25, -20, 0}, {80, 0, 0}, {90, 0, 0}, {120, 0, 0}, {130, 0, 0}};
  auto note = [](std::int32_t font, const char* chars, std::int32_t length) {
    const std::int32_t saved = drafting_state.draft_info->text_font;
    drafting_state.draft_info->text_font = font;
    const std::int32_t values[6] = {1, 2, 3, 4, 5, 6};
    const D_POINT at{40, 40, 0}, direction{3, 4, 0};
    ENT_HEADER* e = obj_new_note(values, chars, length, &at, &direction);
    drafting_state.draft_info->text_font = saved;
    return e;
  };
  MAT4 skewed = model_test::identity();
  const D_POINT axis{1, 2, 3}, shift{10, -20, 30};
  mat4_rotate_about_line(&skewed, &shift, &axis, 0.9);
  MAT4 stretch = model_test::identity();
  stretch.m[0] = 2;
  stretch.m[10] = 0.5;
  mat4_premultiply(&skewed, &stretch);
  mat4_translate(&skewed, &shift);

  struct Case {
    const char* what;
    std::function<ENT_HEADER*()> make;
  };
  const Case cases[] = {
      {"one line", [&] { return text(small, plain, "ABCAB", 0.4); }},
      {"three lines", [&] { return text(small, plain, "\x01" "AB\0" "CCA\0" "B\0" "\x01", -1.0); }},
      {"second font, two lines, oblique, narrowed and spaced, mirrored",
       [&] {
         return text(shipped,
                     [](TEXT_STYLE& s) {
                       s.oblique = 15;
                       s.width_factor = 70;
                       s.spacing = 10;
                       s.line_spacing = 80;
                     },
                     "\x01" "Wg%%d 12,5\0" "%%uAb%%u %%c8 \xD0\xE0\xE7\0" "\x01", 2.5, 1);
       }},
      {"second font, fixed pitch, slanted back",
       [&] {
         return text(shipped,
                     [](TEXT_STYLE& s) {
                       s.flags = TEXT_STYLE_FIXED_PITCH;
                       s.oblique = -20;
                     },
                     "iWi%%o|%%o", 0);
       }},
      {"vertical lines",
       [&] {
         return text(vertical,
                     [](TEXT_STYLE& s) {
                       s.flags = TEXT_STYLE_VERTICAL;
                       s.spacing = 30;
                     },
                     "\x01" "ABA\0" "CB\0" "\x01", 0.3);
       }},
      {"lifted at a drawing scale of 3",
       [&] {
         drafting_state.draft_drawing_scale = 3;
         ENT_HEADER* e = text(small, plain, "BAC", 0, 0, 1);
         drafting_state.draft_drawing_scale = 1;
         return e;
       }},
      {"linear dimension", [&] { return dim_create(&p[0], &p[1], &p[2], 0, nullptr, nullptr, 0, 1.0); }},
      {"angular dimension",
       [&] {
         const D_POINT centre{0, 50, 0}, from{10, 50, 0}, to{0, 60, 0};
         draft_seams.dim_builder = &angular_builder;
         ENT_HEADER* e = dim_create(&centre, &from, &to, 1, nullptr, nullptr, 0, 1.0);
         draft_seams.dim_builder = nullptr;
         return e;
       }},
      {"radius dimension", [&] { return dim_create(&p[3], &p[4], &p[4], 2, nullptr, nullptr, 0, 1.0); }},
      {"diameter dimension in the second font",
       [&] {
         const std::int32_t saved = drafting_state.draft_settings->dim_styles[0].font;
         drafting_state.draft_settings->dim_styles[0].font = shipped;
         ENT_HEADER* e = dim_create(&p[5], &p[6], &p[6], 3, "%%c<>=", nullptr, 0, 1.0);
         drafting_state.draft_settings->dim_styles[0].font = saved;
         return e;
       }},
      {"linear dimension turned out of its plane",
       [&] {
         ENT_HEADER* e = dim_create(&p[0], &p[1], &p[2], 0, nullptr, nullptr, 0, 1.0);
         MAT4 turn = model_test::identity();
         const D_POINT at{5, 5, 0}, tilt{1, -1, 2};
         mat4_rotate_about_line(&turn, &at, &tilt, 0.7);
         if (e) omod_call_transform(OT_DIM, ent_data(e), &turn);
         return e;
       }},
      {"note", [&] { return note(small, "ABC", 4); }},
      {"note in the second font with a leader from afar",
       [&] {
         ENT_HEADER* e = note(shipped, "\x01" "Wg\0" "12,5\0" "\x01", 11);
         if (e) ent_data_as<NOTE_REC>(e)->points[0] = D_POINT{0, -30, 5};
         return e;
       }},
      {"note moved by an uneven transform",
       [&] {
         ENT_HEADER* e = note(small, "AB", 3);
         if (e) omod_call_transform(OT_NOTE, ent_data(e), &skewed);
         return e;
       }},
      {"note without a font: its leader", [&] { return note(0, "AB", 3); }},
  };
  for (const Case& c : cases) {
    ENT_HEADER* e = keep(c.make());
    ASSERT_NE(e, nullptr) << c.what;
    if (e->type == OT_TEXT) {
      // The stored box: the strokes in the text's own frame.
      const auto* t = ent_data_as<TEXT_REC>(e);
      Strokes own;
      const TEXT_STYLE style = t->style;
      ASSERT_EQ(draft_draw_text_blocks(t->font, t->text, &style, nullptr, &Strokes::add, &own), 1) << c.what;
      ASSERT_GT(own.count, 2) << c.what;
      const D_POINT lo = t->box[0], hi = t->box[1];
      EXPECT_TRUE(geo_test::near(lo, own.box[0], 1e-9)) << c.what;
      EXPECT_TRUE(geo_test::near(hi, own.box[1], 1e-9)) << c.what;
    }
    for (const MAT4* m : std::vector<const MAT4*>{nullptr, &skewed}) {
      SCOPED_TRACE(std::string(c.what) + (m ? " under a transform" : ""));
      Strokes s = drawn(e, m);
      ASSERT_GT(s.count, 0);
      if (e->type == OT_TEXT) s = text_frame_box(*ent_data_as<TEXT_REC>(e), m);
      D_POINT lo, hi;
      ASSERT_EQ(obj_extents_tr(e, &lo, &hi, m), 1);
      const double size = std::max({s.box[1].x - s.box[0].x, s.box[1].y - s.box[0].y, s.box[1].z - s.box[0].z, 1.0});
      EXPECT_TRUE(geo_test::near(lo, s.box[0], 1e-9 * size));
      EXPECT_TRUE(geo_test::near(hi, s.box[1], 1e-9 * size));
    }
  }
}

// A text block stored without its closing zero (a damaged file) is read to
// its end and no further; a font number that names no font draws nothing and
// leaves the box at the text's origin, the extents at its insertion point.
TEST_F(DraftObjectsTest, TextBoxReadsItsBlocksWithinTheirBounds) {
  const D_POINT at{3, 4, 0};
  ENT_HEADER* e = keep(obj_new_text(&at, 0, 5, 0, "A", 0));
  ASSERT_NE(e, nullptr);
  TEXT_REC t;
  std::memcpy(&t, ent_data(e), sizeof t);
  draft_text_release(t.text);
  t.text = draft_set_block(DRAFT_LIST_TEXTS, "CCCCCCCCCCCCCCCC", 16);
  text_update_extents(&t);
  const D_POINT hi = t.box[1];
  EXPECT_TRUE(geo_test::near(hi, {160, 0, 0})) << "sixteen strokes 10 long";
  t.font = t.text;
  text_update_extents(&t);
  const D_POINT lo = t.box[0], none = t.box[1];
  EXPECT_TRUE(geo_test::near(lo, {0, 0, 0}));
  EXPECT_TRUE(geo_test::near(none, {0, 0, 0}));
  std::memcpy(ent_data(e), &t, sizeof t);
  D_POINT emin, emax;
  ASSERT_EQ(obj_extents(e, &emin, &emax), 1);
  EXPECT_TRUE(geo_test::near(emin, at));
  EXPECT_TRUE(geo_test::near(emax, at));
}

}  // namespace

namespace {

// The laid-out texts of a Text and a Note in their own frames, widened by half
// their height; a missing text block or another type gives nothing.
TEST_F(DraftObjectsTest, TheTextPairBoxIsTheLayoutWidenedByHalfTheHeight) {
  auto empty_walk = [] {
    OBJ_EXTENTS_WALK w{};
    w.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
    w.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
    return w;
  };
  const D_POINT at{100, 50, 0};
  ENT_HEADER* text = keep(obj_new_text(&at, 1.0, 10, 0, "A", 0));
  ASSERT_NE(text, nullptr);
  OBJ_EXTENTS_WALK w = empty_walk();
  ASSERT_EQ(draft_text_pair_out(OT_TEXT, ent_data(text), &w), 1);
  EXPECT_TRUE(geo_test::near(w.box[0], {-5, -5, 0}));
  EXPECT_TRUE(geo_test::near(w.box[1], {25, 15, 0}));

  // The note's text "AB" in the small font at its style's height.
  const std::int32_t values[6] = {1, 2, 3, 4, 5, 6};
  const D_POINT origin{40, 40, 0}, direction{1, 0, 0};
  ENT_HEADER* note = keep(obj_new_note(values, "AB", 3, &origin, &direction));
  ASSERT_NE(note, nullptr);
  const NOTE_REC n = *ent_data_as<NOTE_REC>(note);
  Strokes laid;
  const TEXT_STYLE style = n.style;
  ASSERT_EQ(draft_draw_text_blocks(n.font, n.text, &style, nullptr, &Strokes::add, &laid), 1);
  const double half = style.height * draft_text_height() / 2;
  w = empty_walk();
  ASSERT_EQ(draft_text_pair_out(OT_NOTE, &n, &w), 1);
  EXPECT_TRUE(geo_test::near(w.box[0], {laid.box[0].x - half, laid.box[0].y - half, laid.box[0].z}));
  EXPECT_TRUE(geo_test::near(w.box[1], {laid.box[1].x + half, laid.box[1].y + half, laid.box[1].z}));

  TEXT_REC missing = *ent_data_as<TEXT_REC>(text);
  missing.text = missing.font;  // a font block is no text
  w = empty_walk();
  EXPECT_EQ(draft_text_pair_out(OT_TEXT, &missing, &w), 0);
  EXPECT_EQ(draft_text_pair_out(OT_LINE, ent_data(text), &w), 0);
  EXPECT_EQ(w.box[0].x, GEO_BOX_EMPTY_MIN);
}

}  // namespace
