/*
 * Offsets and sews small faceted bodies and checks the outcome by walking it. Shapes start as face
 * lists, from box, cylinder or facet_body, become bodies through linked or facet_body::body, and
 * go to body_offset or body_sew; content then gathers ids, links, vertices and volume from a body.
 * The fixture destroys every body handed to keep at teardown, after which no set file may remain.
 * The sewing tests hang their bodies on a local list through slot 1 and must take them off again
 * before that list goes out of scope.
 */
#include "geom/import/body_offset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_list.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using facet_body::Faces;

Faces box(D_POINT lo, D_POINT hi) {
  Faces f;
  // Bits 0, 1 and 2 of the index choose the high x, y and z, so point 5 is (hi.x, lo.y, hi.z).
  for (int i = 0; i < 8; ++i)
    f.points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // Each loop runs counterclockwise seen from outside, so the face normals point outward;
  // reversing one would turn its face inside out.
  f.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return f;
}

// What the walk finds in a result: every piece's id, vertices, faces, the
// sides that link to other pieces (the ids they name) and the volume.
struct Content {
  std::vector<int> ids;
  std::vector<D_POINT> verts;
  std::vector<int> links;
  int faces = 0;
  double volume6 = 0;
};

int collect(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type != OT_BREP) return 1;
  auto* c = reinterpret_cast<Content*>(walk->user[0]);
  CNTR* r = omod_walk_piece_record();
  c->ids.push_back(r->id);
  for (int i = 1; i <= r->nv; ++i) {
    D_POINT p = r->verts[i];
    // The move works on a copy, so the record, and with it the volume taken below, keeps its own
    // coordinates.
    if (walk->transform) mat4_xform_point(walk->transform, &p, &p);
    c->verts.push_back(p);
  }
  for (int k = 1; k <= r->ne; ++k) {
    // A negative face number marks a side that continues in another piece; the next field beside
    // it then holds that piece's id.
    if (r->sides[k].face_a < 0) c->links.push_back(r->sides[k].next_a);
    if (r->sides[k].face_b < 0) c->links.push_back(r->sides[k].next_b);
  }
  for (int f = 1; f <= r->nf; ++f) c->faces += r->faces[f].ring != 0;
  // Adds to the running sum, so after the walk volume6 is six times the volume of all pieces
  // together.
  cntr_volume6(r, &c->volume6);
  return 1;
}

Content content(ENT_HEADER* e) {
  Content c;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &collect;
  w.user[0] = reinterpret_cast<std::intptr_t>(&c);
  EXPECT_EQ(omod_walk_object(e, &w), 1);
  return c;
}

class BodyOffsetTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    // Bodies go first, so a set file counted afterwards is one that a test left behind.
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    EXPECT_EQ(folder_.set_files(), 0);
    ModelTest::TearDown();
  }
  bool shown(int text) {
    const std::string t = txt_load(text);
    for (const auto& l : lines())
      if (l.find(t) != std::string::npos) return true;
    return false;
  }
  // Null passes through unrecorded, so a result can be kept before it is checked and is still
  // destroyed when a later assertion ends the test early.
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) made_.push_back(e);
    return e;
  }
  // The faces as a body whose pieces are linked across their borders.
  ENT_HEADER* linked(const Faces& f, std::size_t per_piece) {
    ENT_HEADER* e = facet_body::linked_body(f, per_piece);
    EXPECT_NE(e, nullptr);
    return keep(e);
  }
  cntr_test::SetFolder folder_{"body_offset"};
  std::vector<ENT_HEADER*> made_;
};

TEST_F(BodyOffsetTest, AClosedBoxGrowsAlongItsCornerNormals) {
  ENT_HEADER* b = linked(box({0, 0, 0}, {2, 2, 2}), 2);
  ASSERT_NE(b, nullptr);
  const Content in = content(b);
  // Six faces at two per piece make three pieces.
  ASSERT_EQ(in.ids.size(), 3u);
  ASSERT_FALSE(in.links.empty());
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(body_offset(b, 0.5, 0, &out), 1);
  keep(out);
  ASSERT_NE(out, nullptr);
  const Content c = content(out);
  ASSERT_EQ(out->type, OT_BREP);
  EXPECT_EQ(ent_data_as<BREP_DATA>(out)->open, 0);
  EXPECT_EQ(c.ids.size(), in.ids.size());
  // A corner's normal is the sum of three faces': every coordinate moves by d / √3.
  const double m = 0.5 / std::sqrt(3.0);
  for (const D_POINT& p : c.verts)
    for (double x : {p.x, p.y, p.z}) EXPECT_TRUE(std::fabs(x + m) < 1e-9 || std::fabs(x - 2 - m) < 1e-9) << p;
  // The edge grows from 2 to 2 + 2m, about 2.577, which takes the volume from 8 to about 17.12.
  EXPECT_NEAR(c.volume6 / 6, std::pow(2 + 2 * m, 3), 1e-9);
}

TEST_F(BodyOffsetTest, ASingleFaceAsAClosedLayerGetsTwoTrianglesAFreeEdge) {
  Faces f;
  f.points = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}};
  f.loops = {{0, 1, 2, 3}};
  ENT_HEADER* b = keep(facet_body::body(f, model_test::identity(), 90, -32767));
  ASSERT_NE(b, nullptr);
  // A lone face has four free edges, so the body is marked open by hand.
  ent_data_as<BREP_DATA>(b)->open = 1;
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(body_offset(b, 1, 1, &out), 1);
  keep(out);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->type, OT_BREP);
  EXPECT_EQ(ent_data_as<BREP_DATA>(out)->open, 0);
  const Content c = content(out);
  // The face and its moved copy, plus two triangles for each of the four free edges, make 10 faces
  // around a volume of 3 × 2 × 1 = 6.
  EXPECT_EQ(c.faces, 2 + 4 * 2);
  EXPECT_NEAR(std::fabs(c.volume6) / 6, 6, 1e-9);
  // Without the layer: the moved face alone, one unit up.
  ENT_HEADER* up = nullptr;
  ASSERT_EQ(body_offset(b, 1, 0, &up), 1);
  keep(up);
  const Content u = content(up);
  EXPECT_EQ(u.faces, 1);
  for (const D_POINT& p : u.verts) EXPECT_NEAR(p.z, 1, 1e-12);
}

// A closed n-gon prism (cylinder) of radius r from z 0 to h.
Faces cylinder(double r, int n, double h) {
  Faces f;
  for (double z : {0.0, h})
    for (int i = 0; i < n; ++i)
      f.points.push_back({r * std::cos(GEO_TWO_PI * i / n), r * std::sin(GEO_TWO_PI * i / n), z});
  facet_body::Loop bottom, top;
  // The bottom runs backwards so that its normal points down: for n = 24 it is 23 to 0, while the
  // top is 24 to 47.
  for (int i = 0; i < n; ++i) bottom.push_back(n - 1 - i), top.push_back(n + i);
  f.loops = {bottom, top};
  // The modulo joins the last side to the first: with n = 24, side 23 is {23, 0, 24, 47}.
  for (int i = 0; i < n; ++i) f.loops.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
  return f;
}

TEST_F(BodyOffsetTest, SphereAndCylinderVerticesMoveByTheDistance) {
  for (const Faces& s : {facet_body::sphere(10, 12, 8), cylinder(10, 24, 30)}) {
    ENT_HEADER* b = linked(s, 8);
    ASSERT_NE(b, nullptr);
    // The cylinder's 24 sides and two caps make 26 loops, and that count tells the two shapes
    // apart.
    const bool sphere = s.loops.size() != 26;
    for (double d : {0.75, -0.75}) {
      ENT_HEADER* out = nullptr;
      ASSERT_EQ(body_offset(b, d, 0, &out), 1) << d;
      keep(out);
      for (const D_POINT& p : content(out).verts) {
        // The nearest input point stands in for the vertex's own source. That works while points
        // lie well over 2|d| apart: neighbours on the cylinder's rim are 2 · 10 · sin 7.5°, about
        // 2.61, apart, against 1.5.
        double best = 1e300;
        for (const D_POINT& q : s.points) best = std::min(best, vec3_distance(&p, &q));
        EXPECT_NEAR(best, std::fabs(d), 1e-9) << p;
        if (sphere) {
          // Vertex normals of a faceted sphere are only roughly radial, hence the wide tolerance
          // around 10.75 or 9.25.
          EXPECT_NEAR(std::sqrt(vec3_dot(&p, &p)), 10 + d, 0.15) << p;
        }
      }
    }
  }
}

TEST_F(BodyOffsetTest, BreakStopsTheOffsetWithNothingMade) {
  ENT_HEADER* b = linked(box({0, 0, 0}, {1, 1, 1}), 6);
  geo_progress.user_break = [] { return 1; };
  ENT_HEADER* out = nullptr;
  EXPECT_EQ(body_offset(b, 1, 1, &out), 0);
  // The hook is global, so it is cleared before the remaining checks. The call above uses EXPECT,
  // not ASSERT, so that a failure still reaches this line.
  geo_progress.user_break = nullptr;
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(shown(13003));
}

TEST_F(BodyOffsetTest, SewingRenumbersTheSecondBodyAndShiftsItsLinks) {
  // Three pieces -32767..-32765 and two pieces -32767, -32766.
  ENT_HEADER* a = linked(box({0, 0, 0}, {1, 1, 1}), 2);
  ENT_HEADER* b = linked(box({5, 0, 0}, {6, 1, 1}), 3);
  ASSERT_EQ(ent_data_as<BREP_DATA>(a)->next_id, -32764);
  ASSERT_EQ(ent_data_as<BREP_DATA>(b)->next_id, -32765);
  CNTR_SET set{};
  ASSERT_TRUE(cntr_set_init(&set));
  body_sew_state = BODY_SEW_STATE{};
  // The two walk callbacks receive no set of their own; they work through this global state, which
  // must be ready before the walk starts.
  body_sew_state.set = &set;
  ENT_LIST list;
  lst_init(&list);
  lst_append_in_slot(1, &list, a);
  lst_append_in_slot(1, &list, b);
  ASSERT_EQ(omod_walk_chain(1, 1, list.first, 0, &sew_body_ids, &sew_collect_piece, nullptr), 1);
  lst_remove_in_slot(1, &list, a);
  lst_remove_in_slot(1, &list, b);
  // Five pieces were numbered from -32767 on, so the next free id is -32767 + 5 = -32762.
  EXPECT_EQ(body_sew_state.next_free, -32762);
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
  std::vector<int> ids;
  for (int n = 1; n <= set.sums.count; ++n) {
    ASSERT_TRUE(cntr_set_load(&set, cntr_set_summary(&set, n)->slot, r));
    ids.push_back(r->id);
    // Links stay within their own body's new ids.
    const bool first = r->id <= -32765;
    const int lo = first ? -32767 : -32764, hi = first ? -32765 : -32763;
    for (int k = 1; k <= r->ne; ++k)
      for (auto [face, next] : {std::pair{r->sides[k].face_a, r->sides[k].next_a},
                                std::pair{r->sides[k].face_b, r->sides[k].next_b}})
        if (face < 0) {
          EXPECT_TRUE(next >= lo && next <= hi && next != r->id) << next;
        }
  }
  cntr_free(&r);
  cntr_set_free(&set);
  // The state still points at the local set, so it is reset before the test returns.
  body_sew_state = BODY_SEW_STATE{};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{-32767, -32766, -32765, -32764, -32763}));
}

TEST_F(BodyOffsetTest, SewingPastTheIdRangeIsRefused) {
  ENT_HEADER* a = linked(box({0, 0, 0}, {1, 1, 1}), 6);
  ENT_HEADER* b = linked(box({5, 0, 0}, {6, 1, 1}), 6);
  // Raising next_id by hand puts the first body at the end of the range without building thousands
  // of pieces; the second body's single piece then has no id left.
  ent_data_as<BREP_DATA>(a)->next_id = 32767;
  ENT_LIST list;
  lst_init(&list);
  lst_append_in_slot(1, &list, a);
  lst_append_in_slot(1, &list, b);
  ENT_HEADER* out = nullptr;
  EXPECT_EQ(body_sew(list.first, &out, 0.01), 0);
  lst_remove_in_slot(1, &list, a);
  lst_remove_in_slot(1, &list, b);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(shown(13502));
}

TEST_F(BodyOffsetTest, SewingWeldsOpenHalvesIntoOneClosedBody) {
  // The box's faces as two bodies with a gap of 1e-4 between them; one body
  // sewn alone comes back as a body, not a Group.
  Faces lower = box({0, 0, 0}, {2, 2, 2}), upper = lower;
  lower.loops.assign({{0, 2, 3, 1}, {0, 1, 5, 4}, {0, 4, 6, 2}});
  upper.loops.assign({{4, 5, 7, 6}, {2, 6, 7, 3}, {1, 3, 7, 5}});
  // Only the upper half's corners at z = 2 move, to 2.0001. The gap is a tenth of the sewing
  // tolerance of 1e-3, and adds at most 4 × 1e-4 to the volume.
  for (D_POINT& p : upper.points) p.z += p.z > 1 ? 1e-4 : 0;
  ENT_HEADER* a = keep(facet_body::body(lower, model_test::identity(), 90, -32767));
  ENT_HEADER* b = keep(facet_body::body(upper, model_test::identity(), 90, -32767));
  ent_data_as<BREP_DATA>(a)->open = ent_data_as<BREP_DATA>(b)->open = 1;
  ENT_LIST list;
  lst_init(&list);
  lst_append_in_slot(1, &list, a);
  lst_append_in_slot(1, &list, b);
  ENT_HEADER* out = nullptr;
  // The answer is held back until both bodies are off the list, so a failed assertion cannot leave
  // them linked to it.
  const int sewn = body_sew(list.first, &out, 1e-3);
  lst_remove_in_slot(1, &list, a);
  lst_remove_in_slot(1, &list, b);
  ASSERT_EQ(sewn, 1);
  keep(out);
  ASSERT_EQ(out->type, OT_BREP);
  EXPECT_EQ(ent_data_as<BREP_DATA>(out)->open, 0);
  EXPECT_NEAR(content(out).volume6 / 6, 8, 1e-3);
  ENT_HEADER* single = nullptr;
  ASSERT_EQ(body_sew(a, &single, 1e-3), 1);
  keep(single);
  EXPECT_EQ(single->type, OT_BREP);
}

}  // namespace
