// Objects as line work in the current contour record: chains, flushing of a
// full record, dashes, the types without an outline, Frames and Notes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/files/bfs_le.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curves_state.h"
#include "geom/model/o_light.h"
#include "geom/model/o_record.h"
#include "geom/solid/cntr.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/frameobj/frame_items.h"
#include "scene/outline/obj_outline.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using model_test::identity;

// What the consumer was handed: one entry a hand-over.
struct Part {
  int type;
  // Flags of the hand-over: whether this part begins the object's outline and whether it ends it.
  // An outline that fits into one part has both set.
  int first, last;
  // Copied from the record, which counts from 1, into a vector that counts from 0. The edges keep
  // the record's numbers, so an edge's start is at verts[vstart - 1].
  std::vector<D_POINT> verts;
  std::vector<CNTR_EDGE> edges;
  int faces;
};
std::vector<Part> g_parts;
// The hand-over, counted from 1, that the consumer answers with 0. The count is at least 1 by the
// time it is compared, so -1 refuses nothing.
int g_refuse_at = -1;

// Copies the current record before resetting it, because the next part is built in that same
// record. The part is stored even when it is refused, so a refusal at 1 still leaves one entry in
// g_parts.
int record_part(OMOD_WALK*, std::int16_t*) {
  const CNTR* r = cntr_current();
  Part p{r->type, obj_outline_state.first_part, obj_outline_state.last_part, {}, {}, r->nf};
  for (int i = 1; i <= r->nv; ++i) p.verts.push_back(r->verts[i]);
  for (int i = 1; i <= r->ne; ++i) p.edges.push_back(r->edges[i]);
  g_parts.push_back(p);
  cntr_reset_current();
  return static_cast<int>(g_parts.size()) == g_refuse_at ? 0 : 1;
}

// Starts each test with no recorded parts and no refusal. The curve sampling step is a global that
// some tests make finer, so it is saved here and put back in TearDown.
class ObjOutlineTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    outline_install();
    ModelTest::SetUp();
    g_parts.clear();
    g_refuse_at = -1;
    saved_step_ = curves_state.curve_sample_step;
  }
  void TearDown() override {
    curves_state.curve_sample_step = saved_step_;
    omod_clear_cell_providers();
    ModelTest::TearDown();
  }
  // Every call gets a fresh walk, so nothing carries over from an earlier outline of the same
  // object. The default line type 255 gives solid line work in these tests.
  static int outline(ENT_HEADER* e, std::uint8_t line_type = 255) {
    OMOD_WALK w;
    omod_walk_init(&w);
    w.type = e->type;
    w.line_type = line_type;
    return objtype_contour_op(e, &w, &record_part);
  }
  static ENT_HEADER* circle(double radius) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{radius, {0, 0, 1}, {1, 2, 3}};
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }

 private:
  double saved_step_ = 0;
};

TEST_F(ObjOutlineTest, ASolidCircleIsOneClosedChain) {
  circle(5);
  ASSERT_EQ(outline(scene_state.scene_objects.first), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  const Part& p = g_parts[0];
  EXPECT_EQ(p.type, CNTR_TYPE_WIRE);
  EXPECT_TRUE(p.first && p.last);
  const std::size_t n = p.edges.size();
  ASSERT_GE(n, 3u);
  // A closed chain repeats its first vertex at the end instead of pointing back to it, so n chords
  // have n + 1 vertices and chord k, counted from 0, joins vertices k + 1 and k + 2.
  EXPECT_EQ(p.verts.size(), n + 1);
  EXPECT_TRUE(vec3_equal_tol(&p.verts.front(), &p.verts.back(), 1e-9));
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_EQ(p.edges[k].vstart, static_cast<int>(k) + 1);
    EXPECT_EQ(p.edges[k].vend, static_cast<int>(k) + 2);
    const D_POINT c{1, 2, 3};
    EXPECT_NEAR(vec3_distance(&p.verts[k], &c), 5, 1e-9);
  }
}

// One record takes at most 250 vertices, which is 249 chords of a chain, so some 1,500 chords need
// about seven hand-overs. Only the first part has `first` set and only the final one has `last`.
TEST_F(ObjOutlineTest, ALongChainReachesTheConsumerInPartsThatJoin) {
  curves_state.curve_sample_step = 1e-5;  // some 1,500 chords
  circle(5);
  ASSERT_EQ(outline(scene_state.scene_objects.first), 1);
  ASSERT_GE(g_parts.size(), 3u);
  std::size_t edges = 0;
  for (std::size_t k = 0; k < g_parts.size(); ++k) {
    const Part& p = g_parts[k];
    EXPECT_LE(p.verts.size(), 250u);
    EXPECT_EQ(p.first, k == 0 ? 1 : 0);
    EXPECT_EQ(p.last, k + 1 == g_parts.size() ? 1 : 0);
    EXPECT_EQ(p.edges.size() + 1, p.verts.size());
    if (k > 0) {
      // Compared with tolerance 0: the next part begins with the very vertex the previous one
      // ended on, so no gap opens between the parts.
      EXPECT_TRUE(vec3_equal_tol(&p.verts.front(), &g_parts[k - 1].verts.back(), 0));
    }
    edges += p.edges.size();
  }
  EXPECT_TRUE(vec3_equal_tol(&g_parts.front().verts.front(), &g_parts.back().verts.back(), 1e-9));
  // The chords joined across the parts: every chord of the circle once.
  std::size_t vertices = 0;
  for (const Part& p : g_parts) vertices += p.verts.size();
  // Each joint is stored twice, once in either part, and is taken off here. Parts of 250, 250 and
  // 100 vertices would hold 249 + 249 + 99 = 597 edges, and 600 - 2 = 597 + 1.
  EXPECT_EQ(vertices - (g_parts.size() - 1), edges + 1);
}

TEST_F(ObjOutlineTest, ARefusalEndsTheOutlineWithZero) {
  curves_state.curve_sample_step = 1e-4;
  circle(5);
  g_refuse_at = 1;
  EXPECT_EQ(outline(scene_state.scene_objects.first), 0);
  // The refused part is the only one: the outline stops at the consumer's 0 and hands over nothing
  // more.
  EXPECT_EQ(g_parts.size(), 1u);
}

TEST_F(ObjOutlineTest, TypesWithoutAnOutlineGiveFacesAndNoHandOver) {
  const std::int32_t b = block();
  for (int type : {OT_PATH, OT_GROUP, OT_INSERT, OT_PANEL}) {
    // An insert needs a block to refer to, so one is made before the loop; the other types are
    // built as composites.
    ENT_HEADER* e = type == OT_INSERT ? insert(b, identity()) : composite(type);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    ASSERT_EQ(cntr_work_acquire(), 1);  // keeps the record to look at afterwards
    // Set to a wire with three faces on purpose, so that the full type and the zero faces checked
    // below can only come from the outline call itself.
    solid_state.cntr_work->type = CNTR_TYPE_WIRE;
    solid_state.cntr_work->nf = 3;
    EXPECT_EQ(outline(e), 1) << type;
    EXPECT_EQ(solid_state.cntr_work->type, CNTR_TYPE_FULL) << type;
    EXPECT_EQ(solid_state.cntr_work->nf, 0) << type;
    // Pairs with the acquire at the top of the loop, once for each type.
    cntr_work_release();
  }
  // The calls returned 1 although the consumer was never reached, so success does not mean that a
  // part was handed over.
  EXPECT_TRUE(g_parts.empty());
}

// A point differs from the types without an outline: the consumer is called once, with no
// vertices, and that single part is both first and last.
TEST_F(ObjOutlineTest, APointHandsOverAnEmptyRecord) {
  ENT_HEADER* e = obj_alloc(OT_POINT);
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  ASSERT_EQ(outline(e), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  EXPECT_TRUE(g_parts[0].verts.empty());
  EXPECT_TRUE(g_parts[0].first && g_parts[0].last);
}

TEST_F(ObjOutlineTest, AFramesItemsAreOutlinedOneAfterTheOther) {
  ENT_HEADER* source = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, source);
  // Collects the frame's items until the flush, while `count` keeps their number. Both lines name
  // the same source object.
  BSTREAM s{};
  std::int16_t count = 0;
  const D_POINT a{0, 0, 0}, b{4, 0, 0}, c{4, 3, 0};
  ASSERT_EQ(frame_append_line(&s, &a, &b, source, &count), 1);
  ASSERT_EQ(frame_append_line(&s, &b, &c, source, &count), 1);
  ASSERT_EQ(frame_flush(&s, &count, 5, 0), 1);
  // The flush leaves the new frame at the end of the selection. It is taken out there before it
  // joins the scene's objects, and the two lists use different link slots, 1 and 0.
  ENT_HEADER* frame = scene_state.scene_selection.last;
  lst_remove_in_slot(1, &scene_state.scene_selection, frame);
  lst_append_in_slot(0, &scene_state.scene_objects, frame);
  ASSERT_EQ(outline(frame), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  EXPECT_EQ(g_parts[0].edges.size(), 2u);
  // The lines meet at b but do not share a vertex: each brings two of its own, so b is held twice
  // and c is the fourth vertex, at index 3.
  ASSERT_EQ(g_parts[0].verts.size(), 4u);
  EXPECT_TRUE(vec3_equal_tol(&g_parts[0].verts[3], &c, 0));
}

// A PolyLine of one closed rectangle 4 x 3 in the plane z = 7.
const std::vector<D_POINT> kRectangle = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
// Returns null as soon as a step of the builder is refused, which the tests check before using the
// result. The object joins the scene only once its contour is complete.
ENT_HEADER* rectangle_polyline() {
  CNT_BUILDER b;
  const MAT4 m = model_test::shifted(0, 0, 7);
  cntb_init(&b, 0, &m, 0);
  const std::vector<D_POINT>& c = kRectangle;
  for (std::size_t i = 0; i < c.size(); ++i) {
    CNT_PRIM l{};
    l.kind = CNTP_LINE;
    // The modulo makes the fourth line run from the last corner back to the first, so the ends
    // already meet when the contour is closed.
    l.g.line = {c[i], c[(i + 1) % c.size()]};
    if (cntb_add_primitive(&b, &l, 1e-7, 0) != 1) return nullptr;
  }
  if (cntb_close(&b, 0, 1e-7, 0) != 1) return nullptr;
  ENT_HEADER* e = obj_alloc(OT_POLYLINE);
  if (!cntb_take(&b, ent_data_as<CONTOUR>(e), 1)) return nullptr;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  return e;
}

TEST_F(ObjOutlineTest, APolyLineGivesEachContourAsAChainInItsPlane) {
  ENT_HEADER* e = rectangle_polyline();
  ASSERT_NE(e, nullptr);
  const std::vector<D_POINT>& c = kRectangle;
  ASSERT_EQ(outline(e), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  const Part& p = g_parts[0];
  ASSERT_EQ(p.edges.size(), 4u);
  // Four sides and five vertices, because the wire repeats the starting corner at its end.
  ASSERT_EQ(p.verts.size(), 5u);
  // In the PolyLine's own plane: the walk's transform places it.
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(p.verts[k].x, c[k].x, 1e-9);
    EXPECT_NEAR(p.verts[k].y, c[k].y, 1e-9);
    EXPECT_NEAR(p.verts[k].z, 0, 1e-9);
  }
  EXPECT_TRUE(vec3_equal_tol(&p.verts[0], &p.verts[4], 1e-9));
}

TEST_F(ObjOutlineTest, ARegionPolyLineGivesItsFaceFirstThenItsEdges) {
  ENT_HEADER* e = rectangle_polyline();
  ASSERT_NE(e, nullptr);
  // This flag is the only difference from the plain PolyLine of the test above, and it adds the
  // face as a hand-over of its own in front of the edges.
  ent_data_as<CONTOUR>(e)->flags |= CNT_REGION;
  ASSERT_EQ(outline(e), 1);
  ASSERT_EQ(g_parts.size(), 2u);
  const Part& face = g_parts[0];
  EXPECT_EQ(face.type, CNTR_TYPE_FULL);
  EXPECT_EQ(face.faces, 1);
  EXPECT_TRUE(face.first);
  // A face's ring shares its corners, so the rectangle has four vertices here against the five of
  // its wire. The first and last flags span both parts: the face begins the outline and the wire
  // ends it.
  EXPECT_EQ(face.verts.size(), 4u);
  for (const D_POINT& v : face.verts) EXPECT_NEAR(v.z, 0, 1e-9);
  EXPECT_EQ(g_parts[1].edges.size(), 4u);
  EXPECT_TRUE(g_parts[1].last);
  // The temporary body is gone, the consumer's refusal of the face ends it.
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  g_parts.clear();
  g_refuse_at = 1;
  // A refused face ends the whole outline, so the edges are not handed over.
  EXPECT_EQ(outline(e), 0);
  EXPECT_EQ(g_parts.size(), 1u);
}

// Adds the drafting tables and a test font to the outline fixture. The drafting functions are
// installed before the base setup and the tables are filled after it; TearDown frees the tables
// first.
class DashedOutlineTest : public ObjOutlineTest {
 protected:
  void SetUp() override {
    drafting_install();
    ObjOutlineTest::SetUp();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
  }
  void TearDown() override {
    draft_info_free();
    ObjOutlineTest::TearDown();
  }
  // Builds a line type item by hand: a name field of DRAFT_NAME_SIZE bytes, one byte with the
  // number of values, then 8 bytes for each value. For {10, -5} the count is 2 and 16 bytes follow
  // it. Positive values are dashes, negative ones gaps.
  static std::int32_t add_line_type(const std::vector<double>& values) {
    std::vector<std::uint8_t> item(DRAFT_NAME_SIZE + 1 + 8 * values.size(), 0);
    std::memcpy(item.data(), "Dash", 4);
    item[DRAFT_NAME_SIZE] = static_cast<std::uint8_t>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) sf::image_put(item.data(), DRAFT_NAME_SIZE + 1 + 8 * k, values[k]);
    EXPECT_GT(draft_set_block(DRAFT_LIST_LINETYPES, item.data(), static_cast<std::int32_t>(item.size())), 0);
    // The indexes are rebuilt after the block has changed and before the list's count is read. The
    // new type is the last in the list, so its index is count - 1.
    EXPECT_EQ(draft_build_indexes(), 1);
    return drafting_state.draft_info->lists[DRAFT_LIST_LINETYPES].count - 1;
  }

 private:
  std::vector<std::uint8_t> font_;
};

TEST_F(DashedOutlineTest, ADashedLineGivesOneSegmentPerVisibleDash) {
  const std::int32_t dash = add_line_type({10, -5});
  // With a factor of 1 the pattern's lengths apply as they stand, 10 drawn and 5 left out.
  drafting_state.draft_settings->size_factor = 1;
  ENT_HEADER* e = line({0, 0, 0}, {100, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  ASSERT_EQ(outline(e, static_cast<std::uint8_t>(dash)), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  // A leading dash and six periods of 15 fill the 100 exactly: seven dashes.
  const Part& p = g_parts[0];
  ASSERT_EQ(p.edges.size(), 7u);
  // Dashes do not touch, so each has two vertices of its own. Dash k runs from 15 k to 15 k + 10,
  // and the last one, k = 6, from 90 to 100.
  ASSERT_EQ(p.verts.size(), 14u);
  for (std::size_t k = 0; k < 7; ++k) {
    EXPECT_NEAR(p.verts[2 * k].x, 15.0 * k, 1e-9);
    EXPECT_NEAR(p.verts[2 * k + 1].x, 15.0 * k + 10, 1e-9);
  }
  // A line type the table does not hold draws solid.
  g_parts.clear();
  // `dash` is the last index in the table, so dash + 3 lies beyond its end.
  ASSERT_EQ(outline(e, static_cast<std::uint8_t>(dash + 3)), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  EXPECT_EQ(g_parts[0].edges.size(), 1u);
}

TEST_F(DashedOutlineTest, ANoteGivesItsTextItsLeaderAndItsTextBoxAsAFace) {
  const std::int32_t values[6] = {};
  const D_POINT origin{20, 10, 0}, direction{1, 0, 0};
  ENT_HEADER* note = obj_new_note(values, "AB", 3, &origin, &direction);
  ASSERT_NE(note, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, note);
  NOTE_REC n;
  // The record is copied out of the object, and its members are copied once more below, so the
  // addresses passed on are those of plain local variables.
  std::memcpy(&n, ent_data(note), sizeof n);
  const MAT4 placement = n.placement;
  ASSERT_EQ(outline(note), 1);
  ASSERT_GE(g_parts.size(), 2u);
  // The leader, in the note's frame: its ends go back to the note's points.
  const Part& leader = g_parts[g_parts.size() - 2];
  ASSERT_FALSE(leader.edges.empty());
  // The leader is drawn after the text, which makes it the last edge of its part. The edge's
  // vertex numbers count from 1, hence the - 1 when they index the vector.
  const CNTR_EDGE last = leader.edges.back();
  D_POINT a, b;
  mat4_xform_point(&placement, &leader.verts[last.vstart - 1], &a);
  mat4_xform_point(&placement, &leader.verts[last.vend - 1], &b);
  const D_POINT p0 = n.points[0], p1 = n.points[1];
  EXPECT_TRUE(vec3_equal_tol(&a, &p0, 1e-9));
  EXPECT_TRUE(vec3_equal_tol(&b, &p1, 1e-9));
  EXPECT_GT(leader.edges.size(), 1u);  // the text's strokes came first
  // The text box: one face of four edges, a little below the text.
  const Part& face = g_parts.back();
  EXPECT_TRUE(face.last);
  EXPECT_EQ(face.type, CNTR_TYPE_FULL);
  EXPECT_EQ(face.faces, 1);
  ASSERT_EQ(face.verts.size(), 4u);
  EXPECT_EQ(face.edges.size(), 4u);
  for (const D_POINT& v : face.verts) EXPECT_NEAR(v.z, -0.1, 1e-12);
}

TEST_F(DashedOutlineTest, ANoteWhoseLeaderStyleGivesAnArrowHandsItOverAtTheAnchor) {
  const std::int32_t values[6] = {};
  const D_POINT origin{20, 10, 0}, direction{1, 0, 0};
  ENT_HEADER* note = obj_new_note(values, "AB", 3, &origin, &direction);
  ASSERT_NE(note, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, note);
  ASSERT_EQ(outline(note), 1);
  // The same note is outlined without an arrow first, so the check below needs only the difference
  // of one part and not a fixed total.
  const std::size_t without = g_parts.size();
  g_parts.clear();
  // A kind of 0 is an arrow too and does not mean "none": it is what brings the additional part.
  outline_seams.note_arrow_kind = [](const ENT_HEADER*) { return 0; };
  const int r = outline(note);
  // Emptied before the assertions, since a failing ASSERT leaves the test at once and the global
  // seam would stay set.
  outline_seams.note_arrow_kind = nullptr;
  ASSERT_EQ(r, 1);
  // One more part between the leader and the text box: the arrow's strokes,
  // all within its size of the leader's anchor.
  ASSERT_EQ(g_parts.size(), without + 1);
  const Part& leader = g_parts[g_parts.size() - 3];
  const Part& arrow = g_parts[g_parts.size() - 2];
  ASSERT_FALSE(arrow.edges.empty());
  // The start of the leader's last edge, which the test above matches with the note's first point.
  const D_POINT anchor = leader.verts[leader.edges.back().vstart - 1];
  NOTE_REC n;
  std::memcpy(&n, ent_data(note), sizeof n);
  for (const D_POINT& v : arrow.verts) EXPECT_LE(vec3_distance(&v, &anchor), n.size * 1.5 + 1e-9);
  EXPECT_EQ(g_parts.back().faces, 1);
}

TEST_F(ObjOutlineTest, ALightSymbolIsLineWorkThroughItsSeam) {
  LIGHT_DATA light{};
  OMOD_WALK w;
  omod_walk_init(&w);
  // Without the drawing layer the symbol has no lines.
  ASSERT_EQ(outline_light_symbol(&light, &w, &record_part), 1);
  ASSERT_EQ(g_parts.size(), 1u);
  EXPECT_TRUE(g_parts[0].edges.empty());
  g_parts.clear();
  outline_seams.light_symbol = [](const LIGHT_DATA*, OutlineSegmentFn segment, void* user) {
    const D_POINT a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 1};
    // The callback answers 0 once the consumer refuses, and && then keeps the second segment from
    // being sent.
    return segment(&a, &b, user) && segment(&b, &c, user) ? 1 : 0;
  };
  const int r = outline_light_symbol(&light, &w, &record_part);
  // The results are kept aside because g_parts has to be empty for the second call: the refusal
  // counts hand-overs from its size.
  const std::vector<Part> parts = g_parts;
  g_parts.clear();
  g_refuse_at = 1;
  const int refused = outline_light_symbol(&light, &w, &record_part);
  outline_seams.light_symbol = nullptr;
  ASSERT_EQ(r, 1);
  EXPECT_EQ(refused, 0);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].edges.size(), 2u);
  // Segments are stored singly, so the point b, shared by both, appears twice and two segments
  // make four vertices.
  EXPECT_EQ(parts[0].verts.size(), 4u);
  EXPECT_TRUE(parts[0].first && parts[0].last);
}

}  // namespace
