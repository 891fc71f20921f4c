// The section drawing's context: its start, the marker check and the
// collector in a walk over a small product, the line styles and the hatch export.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tests/section_fixture.h"
#include "platform/text/numfmt.h"
#include "scene/drafting/draft_info.h"

namespace {

using furn_test::doc_calls;
using furn_test::SectionTest;

class SectionContextTest : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SectionDrawContextInit(&c_), 1);
    const D_POINT z{0, 0, 1};
    SectionContextSetPlane(&c_, &z, 0.0);
  }
  void TearDown() override {
    SectionDrawContextFree(&c_);
    SectionTest::TearDown();
  }
  std::string text(int id, int n) { return txt_res_field(id, n); }
  SectionDrawContext c_{};
};

TEST_F(SectionContextTest, StartNeedsTheCatalogueAndBothDefinitions) {
  SectionDrawContext other{};
  ModuleState* open = furn_module_state.furn_state;
  furn_module_state.furn_state = nullptr;
  EXPECT_EQ(SectionDrawContextInit(&other), 0);
  furn_module_state.furn_state = open;
  ASSERT_TRUE(blk_change_type(note_, ATTR_NUMBER));
  EXPECT_EQ(SectionDrawContextInit(&other), 0);
  EXPECT_EQ(other.marker_attribute, 0);
  const std::string name = text(5933, 1);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0], text(5831, 0));
  EXPECT_EQ(lines()[1], plat::c_format(text(5933, 3).c_str(), name.c_str(), text(5851, 0).c_str()) +
                            text(5933, 4));
}

// Section coordinates: z is the signed distance n · p + offset, whatever the normal.
TEST_F(SectionContextTest, TheSectionFramesZIsTheSignedDistance) {
  const D_POINT normals[] = {{1, 0, 0}, {0, -1, 0}, {0.6, 0, 0.8}, {0, 0, -1}};
  const D_POINT points[] = {{5, 1, 2}, {-3, 7, 11}, {0, 0, 0}};
  for (const D_POINT& n : normals) {
    SectionContextSetPlane(&c_, &n, -4.0);
    for (const D_POINT& p : points) {
      D_POINT q;
      mat4_xform_point(&c_.to_plane, &p, &q);
      EXPECT_NEAR(q.z, vec3_dot(&n, &p) - 4.0, 1e-9) << n << " " << p;
    }
  }
}

// A vertical cut keeps the world's up as the drawing's +y, seen from the viewer's side.
TEST_F(SectionContextTest, VerticalCutsStandUpright) {
  const D_POINT up{0, 0, 1};
  struct Case {
    D_POINT normal, right;  // the world direction that becomes the drawing's +x
  } cases[] = {{{0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {-1, 0, 0}}, {{-1, 0, 0}, {0, -1, 0}}};
  for (const Case& k : cases) {
    SectionContextSetPlane(&c_, &k.normal, 0);
    D_POINT a, b;
    mat4_xform_vector(&c_.to_plane, &up, &a);
    mat4_xform_vector(&c_.to_plane, &k.right, &b);
    EXPECT_TRUE(geo_test::near(a, D_POINT{0, 1, 0}, 1e-12)) << k.normal;
    EXPECT_TRUE(geo_test::near(b, D_POINT{1, 0, 0}, 1e-12)) << k.normal;
  }
}

// Leaving a marked object with its flag set clears it; with the flag clear
// the walk stops with the marker's text.
TEST_F(SectionContextTest, TheMarkerCheckClearsASetFlagAndStopsOnAClearOne) {
  struct Case {
    double value;
    bool flag_set;
    int result;
    const char* said;  // field of 29458, or none
  } cases[] = {
      {1, false, 0, "0"}, {1, true, 1, nullptr}, {2, false, 0, "1"}, {2, true, 1, nullptr}, {3, false, 1, nullptr},
  };
  for (const Case& k : cases) {
    ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
    mark(e, k.value);
    c_.plane_seen = c_.cross_seen = k.flag_set ? 1 : 0;
    lines().clear();
    OMOD_WALK w;
    omod_walk_init(&w);
    w.user[0] = reinterpret_cast<std::intptr_t>(&c_);
    EXPECT_EQ(SectionMarkerCheck(e, &w), k.result) << k.value;
    if (k.value == 1) {
      EXPECT_EQ(c_.plane_seen, 0);
    }
    if (k.said) {
      ASSERT_EQ(lines().size(), 1u);
      EXPECT_EQ(lines()[0], text(29458, k.said[0] - '0'));
    } else {
      EXPECT_TRUE(lines().empty());
    }
    obj_destroy(e, nullptr);
  }
}

// A product with its cut plane (a group round the panels) and one object
// across it: the plane's box is kept, the cross object is copied with its cut direction, the panel in front
// of the plane joins the panel objects without a section item.
TEST_F(SectionContextTest, TheCollectorSortsAProductByItsMarkers) {
  ENT_HEADER* product = composite(OT_GROUP);
  ENT_HEADER* plane = add(product, composite(OT_GROUP));
  mark(plane, 1);
  add(plane, line({0, 0, 0}, {100, 50, 0}));
  ENT_HEADER* panel = add(plane, box_at({0, 0, 10}, {100, 50, 16}));
  mark(panel, 3);
  ENT_HEADER* cross = add(product, box_at({20, 10, -5}, {30, 4, 10}));
  mark(cross, 2);
  EXPECT_EQ(SectionCollectProduct(&c_, product), 1);
  EXPECT_TRUE(geo_test::near(c_.plane_points[1], D_POINT{100, 50, 26}));
  EXPECT_EQ(lst_count(&c_.panel_objects), 1);
  EXPECT_EQ(c_.panel_sections.count, 0);
  ASSERT_EQ(c_.cut_objects.count, 1);
  const auto* item = static_cast<SECTION_CUT_ITEM*>(barr_at(&c_.cut_objects, 0));
  // Smallest extent y (4); the lower corner 10 lies below the plane box's middle 25.
  EXPECT_EQ(item->direction[0], 0.0);
  EXPECT_EQ(item->direction[1], -1.0);
  EXPECT_NE(item->copy, cross);
  EXPECT_EQ(c_.plane_seen, 0);
  EXPECT_EQ(c_.cross_seen, 0);
  obj_destroy(product, nullptr);
}

// Panels wholly behind the plane: only the one whose "TypePan" axis lies
// along the view gets a section item, with its thickness along that axis.
TEST_F(SectionContextTest, PanelsBehindThePlaneAreTakenByTheirTypePanAxis) {
  ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
  const auto typed = [](ENT_HEADER* panel, double type_pan) {
    char name[] = "TypePan";
    char* names[] = {name};
    void* values[] = {&type_pan};
    const std::int32_t types[] = {1};
    EXPECT_EQ(TObjWriteDescription(panel, 100, "P", 1, names, values, types, nullptr, nullptr, nullptr, 0, nullptr,
                                   nullptr, nullptr, nullptr),
              1);
    return panel;
  };
  ENT_HEADER* product = composite(OT_GROUP);
  ENT_HEADER* plane = add(product, composite(OT_GROUP));
  mark(plane, 1);
  mark(add(plane, typed(box_at({0, 0, -40}, {600, 400, 16}), 12)), 3);
  mark(add(plane, typed(box_at({0, 0, -90}, {600, 400, 16}), 11)), 3);
  mark(add(plane, box_at({0, 0, -140}, {600, 400, 16})), 3);
  EXPECT_EQ(SectionCollectProduct(&c_, product), 1);
  EXPECT_EQ(lst_count(&c_.panel_objects), 3);
  ASSERT_EQ(c_.panel_sections.count, 1);
  const auto* item = static_cast<SECTION_PANEL_ITEM*>(barr_at(&c_.panel_sections, 0));
  EXPECT_EQ(item->type_pan, 12);
  EXPECT_DOUBLE_EQ(item->thickness, 16.0);
  EXPECT_TRUE(geo_test::near(item->box[0], D_POINT{0, 0, -40}));
  obj_destroy(product, nullptr);
}

TEST_F(SectionContextTest, ASecondCrossObjectInsideTheFirstIsRefused) {
  ENT_HEADER* product = composite(OT_GROUP);
  ENT_HEADER* outer = add(product, composite(OT_GROUP));
  mark(outer, 2);
  mark(add(outer, box_at({0, 0, -5}, {10, 10, 10})), 2);
  EXPECT_EQ(SectionCollectProduct(&c_, product), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], text(29458, 1));
  obj_destroy(product, nullptr);
}

// Note lines behind the plane (z < 0): five numbers give one item when the
// two half-widths agree, else one forward and one backward; a bad text stops
// the walk, a line of no length is only reported.
TEST_F(SectionContextTest, NoteLinesAreReadFromFiveNumbers) {
  struct Case {
    const char* note;
    D_POINT b;
    int result;
    int items;
    int said;  // text id, 0 none
  } cases[] = {
      {"10,4,5,4,7", {1, 0, -1}, 1, 1, 0},
      {"10,4,5,6,7", {1, 0, -1}, 1, 2, 0},
      {"10,4,5,6", {1, 0, -1}, 0, 0, 5936},
      {"10,4,5,6,7,8", {1, 0, -1}, 0, 0, 5936},
      {"10,4,5,4,7", {0, 0, -1}, 1, 0, 5937},
      {"junk", {1, 0, 1}, 1, 0, 0},  // not behind the plane: not read
  };
  for (const Case& k : cases) {
    ENT_HEADER* product = composite(OT_GROUP);
    note(add(product, line({0, 0, -1}, k.b)), k.note);
    barr_truncate(&c_.note_lines, 0);
    lines().clear();
    EXPECT_EQ(SectionCollectProduct(&c_, product), k.result) << k.note;
    EXPECT_EQ(c_.note_lines.count, k.items) << k.note;
    if (k.said) {
      ASSERT_EQ(lines().size(), 1u) << k.note;
      EXPECT_EQ(lines()[0], plat::c_format(text(k.said, 0).c_str(), text(5933, 1).c_str()));
    } else {
      EXPECT_TRUE(lines().empty()) << k.note;
    }
    obj_destroy(product, nullptr);
  }
}

TEST_F(SectionContextTest, NoteItemsRunFromTheLinesStart) {
  ENT_HEADER* product = composite(OT_GROUP);
  note(add(product, line({0, 0, -1}, {2, 0, -1})), "10,4,5,6,7");
  ASSERT_EQ(SectionCollectProduct(&c_, product), 1);
  ASSERT_EQ(c_.note_lines.count, 2);
  const auto* forward = static_cast<SECTION_NOTE_ITEM*>(barr_at(&c_.note_lines, 0));
  const auto* backward = static_cast<SECTION_NOTE_ITEM*>(barr_at(&c_.note_lines, 1));
  EXPECT_EQ(forward->code, 7);
  EXPECT_TRUE(geo_test::near(forward->end, D_POINT{10, 0, -1}));
  EXPECT_DOUBLE_EQ(forward->half_width, 2.0);
  EXPECT_TRUE(geo_test::near(backward->end, D_POINT{-5, 0, -1}));
  EXPECT_DOUBLE_EQ(backward->half_width, 3.0);
  obj_destroy(product, nullptr);
}

TEST(SectionLineStyle, MapsWidthAndTypeAtTheDrawingScale) {
  const double kept = drafting_state.draft_drawing_scale;
  struct Case {
    double scale;
    int width, type, style;
  } cases[] = {{0.7, 7, 3, 9}, {0.7, 6, 5, 3}, {0.7, 6, 0, 2}, {0.7, 7, 0, 1}, {0.7, 8, 3, 1},
               {0.7, 6, 3, 1}, {0.5, 5, 3, 9}, {0.5, 4, 0, 2}, {1.0, 10, 3, 9}};
  for (const Case& k : cases) {
    drafting_state.draft_drawing_scale = k.scale;
    EXPECT_EQ(SectionLineStyle(k.width, k.type), k.style) << k.scale << " " << k.width << " " << k.type;
  }
  drafting_state.draft_drawing_scale = kept;
}

// A hatch blob of the current scale: the hatch, its segments moved by the
// blob's matrix at its level, the end; a count larger than the bytes, or
// another tag, leaves the document untouched.
TEST_F(SectionContextTest, HatchBlobsOfTheCurrentScaleAreExportedWhole) {
  furn_elem_seams.section.print_scale = [] { return 402u; };
  const auto blob = [](std::uint32_t tag, std::int32_t count, int records) {
    std::vector<std::uint8_t> b(SECTION_HATCH_HEAD + 32 * records, 0);
    const auto put = [&](std::size_t at, const void* v, std::size_t n) { std::memcpy(b.data() + at, v, n); };
    const std::uint16_t size = static_cast<std::uint16_t>(b.size() - 2);
    const double stored = 2.0, level = 0;
    MAT4 m = model_test::identity();
    const D_POINT shift{100, 0, 0};
    mat4_translate(&m, &shift);
    put(0, &size, 2);
    put(2, &tag, 4);
    put(14, &stored, 8);
    put(25, &level, 8);
    put(33, m.m, 128);
    put(161, &count, 4);
    for (int i = 0; i < records; ++i) {
      const double seg[4] = {0, double(i), 10, double(i)};
      put(165 + 32 * i, seg, 32);
    }
    auto* owned = static_cast<std::uint8_t*>(VMalloc(static_cast<std::int32_t>(b.size())));
    std::memcpy(owned, b.data(), b.size());
    return owned;
  };
  struct Case {
    std::uint32_t tag;
    std::int32_t count;
    int records;
    int result;
    std::vector<std::string> calls;
  } cases[] = {
      {402, 2, 2, 3, {"H 45 10", "L 100 0 110 0 9", "L 100 1 110 1 9", "E"}},
      {402, 3, 2, 1, {}},
      {401, 2, 2, 1, {}},
  };
  for (const Case& k : cases) {
    ENT_HEADER* frame = composite(OT_FRAME);
    frame->blob = blob(k.tag, k.count, k.records);
    frame->colour = 10;  // the width code at scale 1
    frame->line_type = 3;
    doc_calls().clear();
    OMOD_WALK w;
    omod_walk_init(&w);
    w.type = OT_FRAME;
    EXPECT_EQ(SectionExportHatch(frame, &w), k.result) << k.count;
    EXPECT_EQ(doc_calls(), k.calls) << k.count;
    obj_destroy(frame, nullptr);
  }
}

}  // namespace
