// Dimensions: their values and texts, the multi-line form, the end swap, the
// layout's choices of text place and arrows, and the segments that draw them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/drafting/dim_layout.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using draft_test::DraftTest;
using draft_test::Recorder;

TEST(DimFormatTest, NumbersAndAnglesByStyle) {
  struct Case {
    double value;
    int format;
    double step;
    const char* want;
  };
  const double deg = GEO_PI / 180;
  const Case cases[] = {
      {12.5, DIM_FORMAT_NUMBER, 0.1, "12,5"},
      {12.44, DIM_FORMAT_NUMBER, 0.1, "12,4"},
      {-2.25, DIM_FORMAT_NUMBER, 0.5, "-2,5"},  // halves away from zero
      {7.6, DIM_FORMAT_NUMBER, 0, "8"},         // step 0: whole units
      {0.04, DIM_FORMAT_NUMBER, 0.1, "0"},
      {29.99999 * deg, DIM_FORMAT_DEG_MIN, 1, "30\xB0"},   // minutes "60" carried
      {30.5 * deg, DIM_FORMAT_DEG_MIN, 1, "30\xB0" "30'"},
      {45.25 * deg, DIM_FORMAT_DEG, 0.1, "45,3\xB0"},
      {10.50833333 * deg, DIM_FORMAT_DEG_MIN_SEC, 1, "10\xB0" "30'30\""},
      {10.99999999 * deg, DIM_FORMAT_DEG_MIN_SEC, 1, "11\xB0"},  // seconds and minutes carried
      {400 * deg, DIM_FORMAT_DEG, 1, "40\xB0"},
  };
  for (const Case& c : cases) {
    DIM_TEXT_STYLE style{};
    style.format = static_cast<std::uint8_t>(c.format);
    style.step = c.step;
    char out[DIM_TEXT_SIZE];
    EXPECT_STREQ(dim_format_value(c.value, &style, out), c.want) << c.value << " format " << c.format;
  }
  char out[DIM_TEXT_SIZE];
  EXPECT_EQ(dim_format_angle(5, 1.0, 1, out), 0);
  EXPECT_STREQ(out, "");
}

TEST(DimTextFormTest, SplittingAndKeepingTheLastLine) {
  struct Case {
    std::string in;
    std::string kept;
    int lines;
  };
  const std::string m(1, DRAFT_TEXT_LIST_MARK);
  const Case cases[] = {
      {"plain", "plain", 1},
      {m + m, std::string(1, '\0'), 0},                                 // empty: no lines
      {m + "a" + '\0' + "b" + '\0' + m, m + "a" + '\0' + "b" + '\0' + m, 2},
      {m + "a" + '\0' + "b" + '\0' + '\0' + '\0' + m, m + "a" + '\0' + "b" + '\0' + m, 4},  // trailing empties
      {m + "a" + '\0' + '\0' + m, std::string("a"), 2},                  // one left: one-line form
      {m + "1" + '\0' + "2" + '\0' + "3" + '\0' + "4" + '\0' + "5" + '\0' + m, m + "1" + '\0' + "2" + '\0' + "3" + '\0' + "4" + '\0' + m, 4},
  };
  for (const Case& c : cases) {
    std::string text = c.in + '\0';
    const char* lines[DRAFT_TEXT_MAX_LINES];
    draft_text_split_lines(text.data(), lines);
    int n = 0;
    while (n < DRAFT_TEXT_MAX_LINES && lines[n]) ++n;
    EXPECT_EQ(n, c.lines);
    const std::int32_t len = draft_text_last_line(text.data());
    const std::string want = c.kept[0] == '\0' ? c.kept : c.kept + '\0';
    EXPECT_EQ(std::string(text.data(), static_cast<std::size_t>(want.size())), want);
    const auto stored = c.kept[0] == DRAFT_TEXT_LIST_MARK ? c.kept.size() : std::strlen(c.kept.c_str()) + 1;
    EXPECT_EQ(len, static_cast<std::int32_t>(stored));
  }
}

TEST(DimEndsTest, SwapOnlyStrictlyInsideTheRaisedHalfTurn) {
  struct Case {
    double angle;
    int flips;
  };
  const double raised = 1.5708277427214323;  // π/2 + π·1e-5
  for (const Case c : {Case{GEO_HALF_PI, 0}, Case{raised - 1e-9, 0}, Case{raised + 1e-9, 1}, Case{GEO_PI, 1},
                       Case{4.7124203963112254 - 1e-9, 1}, Case{4.7124203963112254 + 1e-9, 0}}) {
    DIM_REC d{};
    d.ends[1] = {10 * std::cos(c.angle), 10 * std::sin(c.angle), 0};
    EXPECT_EQ(dim_text_needs_flip(&d), c.flips) << c.angle;
  }
  // The swap exchanges points and end flags; arrows only without automatic fitting.
  DIM_REC d{};
  d.ends[1] = {-5, 0, 0};
  d.objects[0] = {0, -1, 0};
  d.d.flags = DIM_FLAG_NO_EXT1 | DIM_FLAG_OUT2;
  d.d.placement = DIM_TEXT_AT_PARAM;
  d.text_pos = 0.25;
  ASSERT_EQ(dim_build(&d, nullptr, nullptr), 1);
  EXPECT_EQ(+d.ends[0].x, -5);
  EXPECT_EQ(+d.objects[1].y, -1);
  EXPECT_EQ(+d.d.flags, DIM_FLAG_NO_EXT2 | DIM_FLAG_OUT1);
  EXPECT_EQ(+d.text_pos, 0.75);
  d.d.flags = DIM_FLAG_AUTO_ARROWS | DIM_FLAG_OUT2;
  dim_swap_ends(&d);
  EXPECT_EQ(+d.d.flags, DIM_FLAG_AUTO_ARROWS | DIM_FLAG_OUT2);
}

TEST(DimSummaryTest, AngularLengthIsTheArcNotTheChord) {
  DIM_REC d{};
  d.kind = DIM_KIND_ANGULAR;
  d.ends[0] = {2, 0, 0};
  d.ends[1] = {0, 2, 0};
  DIM_SUMMARY s;
  dim_export_record(&d, &s);
  EXPECT_DOUBLE_EQ(+s.radius, 2);
  EXPECT_DOUBLE_EQ(+s.sweep, GEO_HALF_PI);
  EXPECT_DOUBLE_EQ(+s.length, GEO_PI);  // not 2√2
  d.arc_dir = 1;  // the other arc: three quarters, clockwise
  dim_export_record(&d, &s);
  EXPECT_DOUBLE_EQ(+s.sweep, -3 * GEO_HALF_PI);
  EXPECT_DOUBLE_EQ(+s.length, 3 * GEO_PI);
  EXPECT_DOUBLE_EQ(+s.value, 3 * GEO_HALF_PI);
}

TEST(DimArcTest, ChordCountsAndPoints) {
  DRAFT_ARC arc{1, {0, 0, 3}, {1, 0, 3}, {-1, 0, 3}, 0, GEO_PI};
  EXPECT_EQ(arc_chord_count(&arc, 0.2), 3);  // |trunc(π / (2 asin 0.6))| + 1
  arc.radius = 0.3;                           // chord height above r / 2: sixths of a turn
  EXPECT_EQ(arc_chord_count(&arc, 0.2), 4);
  arc.sweep = 0.01;
  EXPECT_EQ(arc_chord_count(&arc, 0.2), 3);  // at least three
  arc = {1, {0, 0, 3}, {1, 0, 3}, {-1, 0, 3}, 0, GEO_PI};
  D_POINT p;
  dim_arc_point_at(&arc, 0.5, &p);
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  EXPECT_EQ(p.z, 3);
  dim_arc_point_at(&arc, 1.5, &p);
  EXPECT_EQ(p.x, -1);
}

TEST_F(DraftTest, SettingsDefaults) {
  const DRAFT_SETTINGS& s = *drafting_state.draft_settings;
  EXPECT_EQ(+s.dim.flags, 0x120);
  EXPECT_EQ(+s.dim.arrow_size, 4.0);
  EXPECT_EQ(s.default_arrow_kind, 1);
  EXPECT_EQ(s.dim_styles[1].format, DIM_FORMAT_DEG_MIN);
  const char* want[4] = {"<>", "<>", "R<>", "%%c<>"};
  for (int k = 0; k < 4; ++k) {
    std::int32_t n = 0;
    char* t = reinterpret_cast<char*>(draft_block_copy(s.dim_styles[k].text_template, &n));
    EXPECT_STREQ(t, want[k]);
    std::free(t);
    EXPECT_EQ(+s.dim_styles[k].font, drafting_state.draft_info->dim_font);
  }
  EXPECT_EQ(draft_text_height(), 1.0);
  drafting_state.draft_settings->size_factor = 1e-7;
  EXPECT_EQ(draft_text_height(), 1.0);
}

TEST_F(DraftTest, AutomaticTextPlacementFitsTheTextByATenthMore) {
  struct Case {
    const char* text;
    double width;  // of the text: 10 or 19
    std::uint8_t placement;
  };
  for (const Case c : {Case{"C", 10, DIM_TEXT_CENTRED}, Case{"B", 19, DIM_TEXT_AT_PARAM}}) {
    DIM_REC d = linear(20);
    d.d.flags = DIM_FLAG_AUTO_TEXT;
    d.d.placement = DIM_TEXT_AT_PARAM;
    ASSERT_EQ(dim_build(&d, font(), c.text), 1);
    EXPECT_EQ(d.d.placement, c.placement) << c.width;  // 20 > 11, 20 < 20.9
  }
}

TEST_F(DraftTest, AutomaticArrowsTurnOutwardWhenThreeArrowsDoNotFit) {
  struct Case {
    double length;
    std::uint16_t outward;
  };
  for (const Case c : {Case{11.9, DIM_FLAG_OUT1 | DIM_FLAG_OUT2}, Case{12, 0}}) {
    DIM_REC d = linear(c.length);
    d.d.flags = DIM_FLAG_AUTO_ARROWS | DIM_FLAG_OUT1;
    ASSERT_EQ(dim_build(&d, font(), ""), 1);  // no text: the whole length is free
    EXPECT_EQ(d.d.flags & (DIM_FLAG_OUT1 | DIM_FLAG_OUT2), c.outward) << c.length;
    EXPECT_EQ(d.d.arrow_kind[0], 1);
    EXPECT_EQ(d.d.arrow_kind[1], 1);
    EXPECT_TRUE(d.d.flags & DIM_FLAG_KINDS_SET);
  }
  // A radius from its centre keeps only the arrow at the far end.
  DIM_REC r = linear(30);
  r.kind = DIM_KIND_RADIAL;
  r.d.flags = DIM_FLAG_AUTO_ARROWS;
  ASSERT_EQ(dim_build(&r, font(), ""), 1);
  EXPECT_EQ(r.d.arrow_kind[0], 0);
  EXPECT_EQ(r.d.arrow_kind[1], 1);
  Recorder rec;
  r.d.flags |= DIM_FLAG_NO_EXT1 | DIM_FLAG_NO_EXT2;
  ASSERT_EQ(dim_generate_geometry(&r, font(), "", &Recorder::add, &rec), 1);
  EXPECT_EQ(rec.touching({30, 0, 0}), 2);  // the arrow's two sides at its tip
  EXPECT_EQ(rec.touching({0, 0, 0}), 1);   // the line only
}

TEST_F(DraftTest, GenerationDrawsLinesArrowsAndTextAndClipsAtTheBox) {
  DIM_REC d = linear(30);
  d.d.arrow_kind[0] = d.d.arrow_kind[1] = 1;
  Recorder rec;
  ASSERT_EQ(dim_generate_geometry(&d, font(), "A", &Recorder::add, &rec), 1);
  // Extension lines from the object points, past the line by the overshoot.
  EXPECT_EQ(rec.touching({0, -10, 0}), 1);
  EXPECT_EQ(rec.touching({0, 5, 0}), 1);
  EXPECT_EQ(rec.touching({30, 5, 0}), 1);
  // Arrow tips at both ends (notched arrows of length 4 pointing outwards to the ends).
  EXPECT_EQ(rec.touching({4, 0.6, 0}, 1e-12), 2);
  EXPECT_EQ(rec.touching({26, 0.6, 0}, 1e-12), 2);
  // The text: a 10 × 5 box centred at 15, lifted by a fifth of its height.
  EXPECT_EQ(rec.touching({10, 1, 0}, 1e-9), 2);
  EXPECT_EQ(rec.touching({20, 6, 0}, 1e-9), 2);

  // Flag 0x2 alone leaves out only the first extension line.
  d.d.flags |= DIM_FLAG_NO_EXT1;
  rec.segments.clear();
  ASSERT_EQ(dim_generate_geometry(&d, font(), "A", &Recorder::add, &rec), 1);
  EXPECT_EQ(rec.touching({0, -10, 0}), 0);
  EXPECT_EQ(rec.touching({30, -10, 0}), 1);

  // A refusing callback ends the generation with 0.
  rec.segments.clear();
  rec.refuse_after = 3;
  EXPECT_EQ(dim_generate_geometry(&d, font(), "A", &Recorder::add, &rec), 0);
  EXPECT_EQ(rec.segments.size(), 3u);
}

TEST_F(DraftTest, ArrowheadInsideTheTextBoxIsNotDrawnAndTheLineIsCut) {
  DIM_REC d = linear(30);
  d.d.arrow_kind[0] = d.d.arrow_kind[1] = 1;
  d.d.placement = DIM_TEXT_AT_POINT;  // centred on text point 1, not lifted
  d.text_pts[0] = {0, -2.5, 0};
  d.text_pts[1] = {1, -2.5, 0};
  Recorder rec;
  ASSERT_EQ(dim_generate_geometry(&d, font(), "A", &Recorder::add, &rec), 1);
  EXPECT_EQ(rec.touching({4, 0.6, 0}, 1e-12), 0);   // end 1 lies in the box [-5, 5] × [-2.5, 2.5]
  EXPECT_EQ(rec.touching({26, 0.6, 0}, 1e-12), 2);
  // The dimension line starts at the box's edge, and no segment crosses the box.
  EXPECT_EQ(rec.touching({5, 0, 0}, 1e-9), 1);
  for (const auto& s : rec.segments) {
    const double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
    const bool text_stroke = std::fabs(std::fabs(mx) - 5) < 1e-9 || std::fabs(std::fabs(my) - 2.5) < 1e-9;
    const bool crosses = std::fabs(mx) < 5 - 1e-9 && std::fabs(my) < 2.5 - 1e-9;
    EXPECT_FALSE(!text_stroke && crosses) << mx << ", " << my;
  }
}

TEST_F(DraftTest, TolerancesStackBesideTheMainTextOrJoinItAsPlusMinus) {
  const std::string m(1, DRAFT_TEXT_LIST_MARK);
  DIM_TEXT_STYLE style = drafting_state.draft_settings->dim_styles[0];
  // Height 5, tolerance scale 0.6: lower baseline 2.5 - 3.3, upper 2.5 + 0.3;
  // line 4 follows the longer tolerance on the main baseline. The font has
  // no '+' or '-': they draw as its last shape, 'C'.
  std::string stacked = m + "C" + '\0' + "+C" + '\0' + "-B" + '\0' + "C" + '\0' + m;
  Recorder rec;
  ASSERT_EQ(dim_text_draw(0, &style, stacked.c_str(), font(), 1.0, &Recorder::add, &rec), 1);
  EXPECT_EQ(rec.touching({0, 0, 0}), 1);
  EXPECT_EQ(rec.touching({10, -0.8, 0}, 1e-9), 1);     // "-B" at 0.6: 6 + 11.4 long
  EXPECT_EQ(rec.touching({27.4, -0.8, 0}, 1e-9), 1);
  EXPECT_EQ(rec.touching({22, 2.8, 0}, 1e-9), 1);      // "+C" at 0.6: 6 + 6 long
  EXPECT_EQ(rec.touching({37.4, 0, 0}, 1e-9), 1);      // line 4 after the longer
  // Equal tolerances become "%%p" and the rest on the main line.
  std::string equal = m + "C" + '\0' + "+C" + '\0' + "-C" + '\0' + m;
  rec.segments.clear();
  ASSERT_EQ(dim_text_draw(0, &style, equal.c_str(), font(), 1.0, &Recorder::add, &rec), 1);
  for (const auto& sg : rec.segments) EXPECT_EQ(sg.a.y, 0) << "no tolerance lines";
  EXPECT_EQ(rec.touching({0, 0, 0}), 1);
  EXPECT_GE(rec.segments.size(), 2u);
}

TEST_F(DraftTest, AngularDimensionIsDrawnInChordsOfItsArc) {
  DIM_REC d = linear(0);
  d.kind = DIM_KIND_ANGULAR;
  d.ends[0] = {1, 0, 0};
  d.ends[1] = {-1, 0, 0};
  d.objects[0] = d.ends[0];
  d.objects[1] = d.ends[1];
  d.d.flags = DIM_FLAG_NO_EXT1 | DIM_FLAG_NO_EXT2;
  Recorder rec;
  ASSERT_EQ(dim_generate_geometry(&d, font(), "", &Recorder::add, &rec), 1);
  ASSERT_EQ(rec.segments.size(), 3u);
  for (const auto& s : rec.segments) {
    EXPECT_NEAR(std::hypot(s.a.x, s.a.y), 1, 1e-12);
    EXPECT_NEAR(std::hypot(s.b.x, s.b.y), 1, 1e-12);
  }
}

TEST_F(DraftTest, TransformMovesTheDimensionWithTheMatrixInItsPlane) {
  // A turn about the plane's normal, and a tilt that turns the plane itself.
  for (const int axis : {3, 1}) {
    DIM_REC d = linear(20);
    d.style.font = 0;  // no rebuild
    MAT4 m;
    mat4_identity(&m);
    mat4_rotate_axis(&m, axis, 30);
    const D_POINT shift{5, 6, 7};
    mat4_translate(&m, &shift);
    ASSERT_EQ(dim_transform(&d, &m), 1);
    const MAT4 f = d.frame;
    for (int k = 0; k < 2; ++k) {
      const D_POINT local = d.ends[k], object = d.objects[k];
      EXPECT_NEAR(local.z, 0, 1e-12);
      D_POINT got, want;
      const D_POINT before{20.0 * k, 0, 0};
      mat4_xform_point(&f, &local, &got);
      mat4_xform_point(&m, &before, &want);
      EXPECT_TRUE(vec3_equal_tol(&got, &want, 1e-9)) << axis << " end " << k;
      const D_POINT object_before{20.0 * k, -10, 0};
      mat4_xform_point(&f, &object, &got);
      mat4_xform_point(&m, &object_before, &want);
      EXPECT_TRUE(vec3_equal_tol(&got, &want, 1e-9)) << axis << " object point " << k;
    }
  }
}

}  // namespace
