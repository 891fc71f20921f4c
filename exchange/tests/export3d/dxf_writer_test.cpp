// The DXF writer: groups in both forms by the shared code table, entity
// heads, block names, and whole files of bodies read back group by group.
#include "exchange/export3d/dxf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/files/bfs.h"
#include "exchange/tests/export3d/export_fixture.h"
#include "platform/libraries/boundary.h"
#include "scene/blocks/selection.h"
#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/layers/layers.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using export_test::ExportTest;
using Pairs = std::vector<std::pair<int, std::string>>;

class DxfTest : public ExportTest {
 protected:
  void TearDown() override {
    dxf_context = nullptr;
    layer_table_free();
    ExportTest::TearDown();
  }
  // What the writer puts on a memory stream, with the context's form.
  template <typename F>
  std::string written(int binary, F write) {
    BFS s{};
    EXPECT_TRUE(bfs_open_mem(&s, nullptr, 4096));
    DXF_EXPORT_CONTEXT c;
    dxf_context_begin(&c, &s);
    c.binary = binary;
    EXPECT_EQ(write(&s), 1);
    dxf_context = nullptr;
    void* block = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(bfs_close_mem(&s, &block, &length), 1);
    std::string out(static_cast<const char*>(block), static_cast<std::size_t>(length));
    std::free(block);
    return out;
  }
  // A text file as its (code, value) pairs, values trimmed of blanks.
  static Pairs pairs(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    Pairs out;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      std::string v = lines[i + 1];
      v.erase(0, v.find_first_not_of(' '));
      out.emplace_back(std::atoi(lines[i].c_str()), v);
    }
    return out;
  }
  static int count(const Pairs& p, int code, const std::string& value) {
    int n = 0;
    for (const auto& [c, v] : p) n += c == code && v == value;
    return n;
  }
  Pairs export_text(int release) {
    exp3d_option_set(EXP_DXF_RELEASE, release);
    EXPECT_EQ(slot_export_3d(EXP3D_DXF, path("a.dxf").c_str(), nullptr), 1);
    return pairs(read(path("a.dxf")));
  }
};

TEST_F(DxfTest, TextGroupsFollowTheCodeTable) {
  exp3d_option_set(EXP_DECIMALS, 3);
  const std::string text = written(0, [](BFS* s) {
    return dxf_write_group(s, 0, "SECTION") && dxf_write_group_real(s, 10, -0.0001) &&
           dxf_write_group_int(s, 70, 64) && dxf_write_group_int(s, 1071, -5) && dxf_write_group(s, 1000, "x") &&
           dxf_write_group_real(s, 40, 2) && dxf_write_group(s, 999, "note");
  });
  EXPECT_EQ(text,
            "  0\r\nSECTION\r\n 10\r\n0.000\r\n 70\r\n    64\r\n1071\r\n          -5\r\n1000\r\nx\r\n"
            " 40\r\n2.000\r\n999\r\nnote\r\n");
}

TEST_F(DxfTest, BinaryGroups) {
  const std::string bin = written(1, [](BFS* s) {
    return dxf_write_group(s, 0, "EOF") && dxf_write_group(s, 999, "dropped") && dxf_write_group_int(s, 70, -2) &&
           dxf_write_group_real(s, 10, 1.5) && dxf_write_group_int(s, 1071, 0x01020304) &&
           dxf_write_group_int(s, 1070, 7);
  });
  std::string want("\x00" "EOF\x00" "\x46\xfe\xff" "\x0a", 9);
  const double v = 1.5;
  want.append(reinterpret_cast<const char*>(&v), 8);  // the build machine is little-endian
  want.append("\xff\x2f\x04\x04\x03\x02\x01" "\xff\x2e\x04\x07\x00", 12);
  EXPECT_EQ(bin, want);
}

TEST_F(DxfTest, UnknownCodeIsRefused) {
  BFS s{};
  ASSERT_TRUE(bfs_open_mem(&s, nullptr, 64));
  EXPECT_EQ(dxf_write_group_int(&s, 80, 1), 0);
  const std::string shown = boxes_.last_text() + (lines().empty() ? "" : lines().back());
  EXPECT_NE(shown.find("80"), std::string::npos) << shown;
  EXPECT_EQ(bfs_tell(&s), 0u);
  bfs_close_mem(&s, nullptr, nullptr);
}

TEST_F(DxfTest, BlockNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Шкаф 1", "SKAF_1"},          {"шкаф-2$_", "SKAF-2$_"},  {"Ёлка", "$LKA"},
      {"a.b c", "A_B_C"},            {"Объём", "OB_$M"},        {"ЩЫЪЯ", "SI_A"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"}};
  for (const auto& [from, to] : cases) {
    char name[32];
    dxf_latin_name(from, name);
    EXPECT_STREQ(name, to) << to;
  }
}

TEST_F(DxfTest, EntityHeads) {
  ASSERT_TRUE(layer_table_reset());
  ASSERT_EQ(layer_add("Слой 1", 3, 255, 0, 0), 1);
  struct Case {
    int colour, layer, line_type;
    const char* want;
  } cases[] = {
      {0, -2, -1, "  0\r\nLINE\r\n  8\r\nDEFPOINTS\r\n  6\r\nCONTINUOUS\r\n 62\r\n   249\r\n"},
      {-1, 255, -2, "  0\r\nLINE\r\n  8\r\n0\r\n  6\r\nBYLAYER\r\n"},
      {-2, 1, 4, "  0\r\nLINE\r\n  8\r\nСлой_1\r\n  6\r\nCONTINUOUS\r\n 62\r\n     0\r\n"},
      {7, 9, 255, "  0\r\nLINE\r\n  8\r\n0\r\n  6\r\nCONTINUOUS\r\n 62\r\n     7\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(written(0, [&](BFS*) { return dxf_write_entity_head(DXF_LINE, c.colour, c.layer, c.line_type); }),
              c.want);
}

TEST_F(DxfTest, ABoxAsAPolyfaceMesh) {
  scene_box({10, 20, 30});
  for (int release : {11, 12}) {
    const Pairs p = export_text(release);
    EXPECT_EQ(p.front(), std::make_pair(999, p.front().second));
    EXPECT_EQ(count(p, 1, "AC1009"), 1);
    EXPECT_EQ(count(p, 0, "POLYLINE"), 1);
    EXPECT_EQ(count(p, 70, "64"), 1);
    EXPECT_EQ(count(p, 70, "192"), 8);
    EXPECT_EQ(count(p, 70, "128"), 12);
    EXPECT_EQ(count(p, 0, "SEQEND"), 1);
    EXPECT_EQ(count(p, 0, "BLOCKS"), 0);
    EXPECT_EQ(p.back(), std::make_pair(0, std::string("EOF")));
    // Each face names three vertices 1..8; a side inside a face is negative.
    int hidden = 0;
    for (const auto& [c, v] : p)
      if (c >= 71 && c <= 73) {
        const int n = std::atoi(v.c_str());
        EXPECT_TRUE(std::abs(n) >= 1 && std::abs(n) <= 8) << v;
        hidden += n < 0;
      }
    EXPECT_EQ(hidden, 12);
  }
}

TEST_F(DxfTest, ReleaseTenWritesFacesWithoutSequenceEnds) {
  scene_box({1, 2, 3});
  const Pairs p = export_text(10);
  EXPECT_EQ(count(p, 1, "AC1006"), 1);
  EXPECT_EQ(count(p, 0, "3DFACE"), 12);
  EXPECT_EQ(count(p, 0, "POLYLINE"), 0);
  EXPECT_EQ(count(p, 0, "SEQEND"), 0);
}

// Readers take texts without a code page for Latin-1: the header names it.
TEST_F(DxfTest, TheHeaderNamesTheCodePageOfItsTexts) {
  for (int release : {10, 12}) {
    const Pairs p = export_text(release);
    const auto at = std::find(p.begin(), p.end(), std::make_pair(9, std::string("$DWGCODEPAGE")));
    ASSERT_NE(at, p.end()) << release;
    ASSERT_NE(at + 1, p.end());
    EXPECT_EQ(at[1], std::make_pair(3, std::string("ANSI_1251"))) << release;
  }
}

TEST_F(DxfTest, EmptySelectionGivesAnEmptyEntitiesSection) {
  exp3d_option_set(EXP_DXF_ALL, 0);
  scene_box({1, 1, 1});
  const Pairs p = export_text(12);
  Pairs sections;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i] == std::make_pair(0, std::string("SECTION"))) sections.push_back(p[i + 1]);
  EXPECT_EQ(sections, (Pairs{{2, "HEADER"}, {2, "ENTITIES"}}));
  const std::size_t n = p.size();
  EXPECT_EQ(p[n - 3], std::make_pair(2, std::string("ENTITIES")));
  EXPECT_EQ(p[n - 2], std::make_pair(0, std::string("ENDSEC")));
}

TEST_F(DxfTest, BinaryFileAndAFailedWrite) {
  exp3d_option_set(EXP_DXF_BINARY, 1);
  scene_box({1, 1, 1});
  ASSERT_EQ(slot_export_3d(EXP3D_DXF, path("b.dxf").c_str(), nullptr), 1);
  const std::string bin = read(path("b.dxf"));
  EXPECT_EQ(bin.substr(0, 22), std::string("AutoCAD Binary DXF\r\n\x1a\x00", 22));
  EXPECT_EQ(bin.substr(22, 9), std::string("\x00SECTION\x00", 9));  // no comment in binary
  EXPECT_EQ(bin.substr(bin.size() - 5), std::string("\x00" "EOF\x00", 5));

  plat::fault_arm("scene.write", E_FAIL, 0);
  EXPECT_EQ(slot_export_3d(EXP3D_DXF, path("c.dxf").c_str(), nullptr), 0);
  plat::fault_clear();
  EXPECT_FALSE(std::filesystem::exists(path("c.dxf")));
}

TEST_F(DxfTest, CollidingBlockNames) {
  const std::int32_t a = block(), b = block();
  std::strcpy(block_at(a)->name, "Шкаф 1");
  std::strcpy(block_at(b)->name, "шкаф 1");
  lst_append_in_slot(0, &block_at(a)->members, line({0, 0, 0}, {1, 0, 0}));
  lst_append_in_slot(0, &block_at(b)->members, line({0, 0, 0}, {0, 1, 0}));
  lst_append_in_slot(0, &scene_state.scene_objects, insert(a, model_test::identity()));
  lst_append_in_slot(0, &scene_state.scene_objects, insert(b, model_test::shifted(5, 0, 0)));
  const Pairs p = export_text(12);
  EXPECT_EQ(count(p, 0, "BLOCK"), 2);
  EXPECT_EQ(count(p, 2, "SKAF_1"), 2);     // the block and its insert
  EXPECT_EQ(count(p, 2, "J7_BLOCK0"), 2);
  int comments = 0;
  for (const auto& [c, v] : p) comments += c == 999 && v.find("Шкаф 1\"") != std::string::npos;
  EXPECT_EQ(comments, 1);
  EXPECT_EQ(count(p, 0, "LINE"), 2);
  EXPECT_EQ(count(p, 0, "INSERT"), 2);
}

ENT_HEADER* arc_of(D_POINT c, double r, double a0, double sweep, D_POINT normal) {
  ENT_HEADER* e = obj_alloc(OT_ARC);
  auto* a = ent_data_as<ARC_DATA>(e);
  *a = ARC_DATA{};
  a->radius = r, a->normal = normal, a->centre = c, a->start_angle = a0, a->sweep = sweep;
  a->start = {c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z};
  a->end = {c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep), c.z};
  e->colour = 7;
  return e;
}

ENT_HEADER* circle_of(D_POINT c, double r, D_POINT normal) {
  ENT_HEADER* e = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, c};
  e->colour = 7;
  return e;
}

// An open path of a line, a half circle and a line in the plane z = 0 turned
// over (normal (0, 0, -1)), then a circle of its own normal.
TEST_F(DxfTest, APathIsATwoDimensionalPolylineAndALaterCircleKeepsItsNormal) {
  ENT_HEADER* path = composite(OT_PATH);
  add(path, line({0, 0, 0}, {10, 0, 0}));
  add(path, arc_of({10, -5, 0}, 5, M_PI / 2, -M_PI, {0, 0, 1}));
  add(path, line({10, -10, 0}, {0, -10, 0}));
  lst_append_in_slot(0, &scene_state.scene_objects, path);
  lst_append_in_slot(0, &scene_state.scene_objects, circle_of({0, 0, 5}, 3, {0, 0, -1}));
  for (int up = 0; up < 2; ++up) {
    exp3d_option_set(EXP_DXF_NORMALS_UP, up);
    const Pairs p = export_text(12);
    std::size_t at = 0;
    while (at < p.size() && p[at] != std::make_pair(0, std::string("POLYLINE"))) ++at;
    ASSERT_LT(at, p.size());
    Pairs polyline;
    for (std::size_t i = at; i < p.size() && p[i] != std::make_pair(0, std::string("SEQEND")); ++i)
      polyline.push_back(p[i]);
    EXPECT_EQ(count(polyline, 66, "1"), 1);
    EXPECT_EQ(count(polyline, 0, "VERTEX"), 4);  // three starts and the open end
    // tan of a quarter of a half turn, counter-clockwise seen along the normal written.
    EXPECT_EQ(count(polyline, 42, up ? "-1.0000" : "1.0000"), 1);
    EXPECT_EQ(count(polyline, 70, "8"), 0);  // flat
    const int turned = count(polyline, 230, "-1.0000");
    // The circle after it: its own normal, whatever the polyline's was.
    std::size_t c = at;
    while (c < p.size() && p[c] != std::make_pair(0, std::string("CIRCLE"))) ++c;
    ASSERT_LT(c, p.size());
    int circle_down = 0;
    for (std::size_t i = c + 1; i < p.size() && p[i].first != 0; ++i) circle_down += p[i] == std::make_pair(230, std::string("-1.0000"));
    EXPECT_EQ(circle_down, 1);
    EXPECT_EQ(turned, up ? 0 : 1);
    // Seen from below, the OCS x axis runs along world -x.
    EXPECT_EQ(count(polyline, 10, up ? "10.0000" : "-10.0000"), 2);
  }
}

// A PolyLine object (a line, an arc through three points and a line, open,
// 5 up) and a flat spline through four points, each as a POLYLINE of its own.
TEST_F(DxfTest, PolyLinesAndSplines) {
  std::vector<CNT_PT> pts = {{0, 0, 0, CNT_PT_VERTEX | CNT_PT_LINE | CNT_PT_FIRST, 0, 0},
                             {10, 0, 0, CNT_PT_VERTEX | CNT_PT_ARC, 0, 0},
                             {15, 5, 0, CNT_PT_INNER, 0, 0},
                             {10, 10, 0, CNT_PT_VERTEX | CNT_PT_LINE, 0, 0},
                             {0, 10, 0, CNT_PT_VERTEX | CNT_PT_LAST, 0, 0}};
  std::int32_t starts[1] = {0};
  ENT_HEADER* pl = obj_alloc(OT_POLYLINE);
  auto* c = ent_data_as<CONTOUR>(pl);
  c->placement = model_test::shifted(0, 0, 5);
  c->point_count = 5;
  c->contour_count = 1;
  c->points = pts.data();
  c->starts = starts;
  pl->colour = 7;
  lst_append_in_slot(0, &scene_state.scene_objects, pl);
  std::vector<D_POINT> fit = {{0, 0, 0}, {10, 5, 0}, {20, -5, 0}, {30, 0, 0}};
  ENT_HEADER* sp = obj_alloc(OT_SPLINE);
  auto* d = ent_data_as<SPLINE_DATA>(sp);
  d->points = fit.data();
  d->point_count = 4;
  d->degree = 3;
  d->kind = SPL_DATA_KIND;  // fit points, the knots made on loading
  sp->colour = 7;
  lst_append_in_slot(0, &scene_state.scene_objects, sp);

  const Pairs p = export_text(12);
  // The borrowed arrays are not the objects' own.
  c->points = nullptr, c->starts = nullptr;
  *d = SPLINE_DATA{};
  std::vector<Pairs> lines;
  for (const auto& q : p) {
    if (q == std::make_pair(0, std::string("POLYLINE"))) lines.emplace_back();
    if (!lines.empty() && !(q.first == 0 && q.second == "SEQEND" && lines.back().empty())) lines.back().push_back(q);
  }
  ASSERT_EQ(lines.size(), 2u);
  const Pairs& a = lines[0];
  EXPECT_EQ(count(a, 0, "VERTEX"), 4);
  EXPECT_EQ(count(a, 42, "1.0000"), 1);  // a half circle counter-clockwise
  EXPECT_EQ(count(a, 30, "5.0000"), 5);  // the elevation, then every vertex at it
  EXPECT_EQ(count(a, 70, "1"), 0);       // open
  EXPECT_EQ(count(a, 210, "0.0000"), 0);
  const Pairs& b = lines[1];
  EXPECT_GT(count(b, 0, "VERTEX"), 4);   // sampled
  EXPECT_EQ(count(b, 70, "8"), 0);       // flat
  EXPECT_EQ(count(b, 0, "SEQEND"), 1);
  EXPECT_EQ(count(p, 0, "SEQEND"), 2);
}

// A text of two lines in the test font (5 above, 2 below the base line):
// one TEXT a line, the second lower by the font's pitch and the spacing.
class DxfTextTest : public DxfTest {
 protected:
  void SetUp() override {
    DxfTest::SetUp();
    draft_test::draft_setup(font_);
  }
  void TearDown() override {
    draft_info_free();
    DxfTest::TearDown();
  }
  std::vector<std::uint8_t> font_ = draft_test::test_font();
};

TEST_F(DxfTextTest, OneTextALine) {
  static const char kTwoLines[] = "\x01" "AB\0" "C\0" "\x01";
  ENT_HEADER* e = obj_alloc(OT_TEXT);
  auto* t = ent_data_as<TEXT_REC>(e);
  std::memset(t, 0, sizeof *t);
  t->placement = model_test::shifted(10, 20, 0);
  t->style.height = 5;
  t->style.width_factor = 80;
  t->style.line_spacing = 40;
  t->font = drafting_state.draft_info->text_font;
  t->text = draft_set_block(DRAFT_LIST_TEXTS, kTwoLines, sizeof kTwoLines - 1);
  e->colour = 7;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  const Pairs all = export_text(12);
  Pairs p;  // the TEXT entities' groups
  bool in_text = false;
  for (const auto& q : all) {
    if (q.first == 0) in_text = q.second == "TEXT";
    if (in_text) p.push_back(q);
  }
  EXPECT_EQ(count(p, 0, "TEXT"), 2);
  EXPECT_EQ(count(p, 1, "AB"), 1);
  EXPECT_EQ(count(p, 1, "C"), 1);
  EXPECT_EQ(count(p, 40, "5.0000"), 2);
  EXPECT_EQ(count(p, 41, "0.8000"), 2);
  EXPECT_EQ(count(p, 10, "10.0000"), 2);
  EXPECT_EQ(count(p, 20, "20.0000"), 1);
  EXPECT_EQ(count(p, 20, "11.0000"), 1);  // 20 - (5 + 2) - 5 × 40 %
  EXPECT_EQ(count(p, 230, "1.0000"), 2);  // the extrusion, always written
}

// A linear dimension 40 long: the entity names its "*D0" block and the
// style, carries the extended data, and the block holds its lines and three
// definition points on "DEFPOINTS".
TEST_F(DxfTextTest, ALinearDimensionAndItsBlock) {
  DIM_REC d;
  std::memset(&d, 0, sizeof d);
  d.style = drafting_state.draft_settings->dim_styles[0];
  d.d = drafting_state.draft_settings->dim;
  d.frame = model_test::identity();
  d.ends[1] = {40, 0, 0};
  d.objects[0] = {0, -10, 0};
  d.objects[1] = {40, -10, 0};
  d.length_factor = 1.0;
  ENT_HEADER* e = obj_alloc(OT_DIM);
  std::memcpy(ent_data(e), &d, sizeof d);
  e->colour = 7;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  const Pairs p = export_text(12);
  EXPECT_EQ(count(p, 0, "DIMENSION"), 1);
  EXPECT_EQ(count(p, 2, "*D0"), 2);  // the block and the entity
  EXPECT_EQ(count(p, 3, "STANDARD"), 1);
  EXPECT_EQ(count(p, 1001, "ACAD"), 1);
  EXPECT_EQ(count(p, 1000, "DSTYLE"), 1);
  EXPECT_EQ(count(p, 1002, "{"), 1);
  EXPECT_EQ(count(p, 8, "DEFPOINTS"), 3);
  // The block: after BLOCK "*D0" its lines, the points, then ENDBLK.
  std::size_t at = 0;
  while (at < p.size() && p[at] != std::make_pair(2, std::string("*D0"))) ++at;
  int lines = 0;
  for (std::size_t i = at; i < p.size() && p[i] != std::make_pair(0, std::string("ENDBLK")); ++i)
    lines += p[i] == std::make_pair(0, std::string("LINE"));
  EXPECT_GT(lines, 2);
}

// A dimension text with tolerance lines: the pairs of the extended data are
// switched on, and a suffix that ends with both tolerances becomes the post text.
TEST_F(DxfTextTest, DimensionTextWithTolerances) {
  static const char kText[] = "\x01" "L=<> +0,1" "\0" "+0,1" "\0" "0,1" "\0" "\x01";
  DIM_REC d;
  std::memset(&d, 0, sizeof d);
  d.style = drafting_state.draft_settings->dim_styles[0];
  d.style.text_template = draft_set_block(DRAFT_LIST_TEXTS, kText, sizeof kText - 1);
  d.d = drafting_state.draft_settings->dim;
  d.frame = model_test::identity();
  d.ends[1] = {40, 0, 0};
  d.objects[0] = {0, -10, 0};
  d.objects[1] = {40, -10, 0};
  d.length_factor = 1.0;
  ENT_HEADER* e = obj_alloc(OT_DIM);
  std::memcpy(ent_data(e), &d, sizeof d);
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  const Pairs p = export_text(12);
  EXPECT_EQ(count(p, 1, "L=<>"), 1);
  EXPECT_EQ(count(p, 1000, "+0,1"), 1);  // the post text (its leading blank trimmed here)
  // The variables of the (number, value) pairs between the braces.
  std::vector<int> vars;
  std::size_t i = 0;
  while (i < p.size() && p[i] != std::make_pair(1002, std::string("{"))) ++i;
  for (++i; i + 1 < p.size() && p[i].first == 1070; i += 2) vars.push_back(std::atoi(p[i].second.c_str()));
  EXPECT_EQ(vars, (std::vector<int>{140, 47, 71, 74, 48, 73, 146, 272, 77, 45, 3, 147, 42, 44, 271, 41}));
}

// A body kept as edges only: LINEs of its shown edges in release 10, a mesh
// of its vertices and two-vertex records in 12; a hidden edge is left out.
TEST_F(DxfTest, WireBodies) {
  CNTR* r = cntr_new(CNTR_TYPE_WIRE, 8, 8, 0, 0, 0);
  const D_POINT pts[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}};
  for (const D_POINT& p : pts) r->verts[++r->nv] = p;
  for (int i = 1; i <= 4; ++i) cntr_add_edge(r, i, i % 4 + 1);
  r->edges[4].flags |= 0x0008;  // hidden
  BSTREAM s{};
  ASSERT_TRUE(cntr_stream_put(&s, r, CNTR_TYPE_WIRE));  // kept in the edges-only form
  cntr_free(&r);
  BREP_STREAM entry{};
  entry.pieces = 1;
  entry.chunks = s.chunks;
  std::int32_t index = -1;
  ASSERT_TRUE(brep_stream_add(&entry, &index));
  ENT_HEADER* e = obj_alloc(OT_BREP);
  ent_data_as<BREP_DATA>(e)->xform = model_test::identity();
  ent_data_as<BREP_DATA>(e)->stream = index;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  const Pairs r10 = export_text(10);
  EXPECT_EQ(count(r10, 0, "LINE"), 3);
  EXPECT_EQ(count(r10, 0, "POLYLINE"), 0);
  const Pairs r12 = export_text(12);
  EXPECT_EQ(count(r12, 0, "LINE"), 0);
  EXPECT_EQ(count(r12, 70, "192"), 4);
  EXPECT_EQ(count(r12, 70, "128"), 3);
  EXPECT_EQ(count(r12, 72, "4"), 1);  // the third edge ends at vertex 4
  EXPECT_EQ(count(r12, 0, "SEQEND"), 1);
}

}  // namespace
