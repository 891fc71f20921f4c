/*
 * Checks the walk over the model tree through what an element callback receives. The tests build
 * small trees of groups, blocks, paths and bodies, run omod_walk_object or omod_walk_chain on them
 * with record as the callback, then compare the rows it left in the list behind seen(). That list
 * outlives a single walk, so a test that walks twice clears it in between. The last test leaves
 * the walk aside and checks how objects are created and how mem_regrow treats old and new bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/alloc/alloc.h"

#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

// What an element callback saw.
struct Seen {
  ENT_HEADER* object;
  std::int32_t type;
  int level;
  std::uint8_t colour;
  float width;
  MAT4 transform;
  bool has_transform;
  int first, last;
  std::int16_t mark;
  // The work record's state for body pieces.
  int nv = 0;
  // Signed: the body test expects the sign to flip when the piece is seen inside out.
  int ring1 = 0;
  std::uint16_t piece_type = 0;
};

// A function-local static, because the callback is a plain function pointer and has no other way
// to hand rows back to the test.
std::vector<Seen>& seen() {
  static std::vector<Seen> s;
  return s;
}

// Copies the values out while the walk is still running. The matrix is reached through a pointer
// and the work record is gone once the walk ends, so keeping the pointers would leave the test
// reading released state. Returning 1 lets the walk go on.
int record(ENT_HEADER* object, OMOD_WALK* w) {
  Seen s{object, w->type, w->level, w->colour, w->width, {}, w->transform != nullptr, scene_state.walk_first_piece,
         scene_state.walk_last_piece, w->mark};
  if (w->transform) s.transform = *w->transform;
  // Only a body piece has a work record to read; for other types nv, ring1 and piece_type keep
  // their zeros.
  if (w->type == OT_BREP && solid_state.cntr_work) {
    s.nv = solid_state.cntr_work->nv;
    s.ring1 = solid_state.cntr_work->rings[1].edge;
    s.piece_type = solid_state.cntr_work->type;
  }
  seen().push_back(s);
  return 1;
}

class WalkTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    seen().clear();
  }
  static int walk(ENT_HEADER* e, int mode = 0, OmodVisitFn pre = nullptr, OmodVisitFn post = nullptr) {
    OMOD_WALK w;
    // Must come before the assignments below, which replace some of the values it sets.
    omod_walk_init(&w);
    w.mode = mode;
    w.element = &record;
    w.pre = pre;
    w.post = post;
    return omod_walk_object(e, &w);
  }
};

TEST_F(WalkTest, ALineInAGroupOfABlockIsSeenWithTheInsertsMatrixAtLevelOne) {
  // In these rows the outermost colour other than 242 and 243 wins. With 242, 5, 9 the insert
  // gives way and the group's 5 is seen; with 3, 5, 9 the insert's 3 is. In the third row insert
  // and group both give way to the line's 9, and in the last row none of the three decides,
  // leaving 242.
  struct Case {
    std::uint8_t insert, group, line, expected;
  } cases[] = {{242, 5, 9, 5}, {3, 5, 9, 3}, {242, 243, 9, 9}, {243, 242, 242, 242}};
  for (const Case& c : cases) {
    seen().clear();
    // A new block for each row, so the group of the row before is not walked again. Destroying the
    // insert at the end of the row is separate from the block, which holds the group.
    const std::int32_t b = block();
    ENT_HEADER* g = composite(OT_GROUP, c.group);
    add(g, line({0, 0, 0}, {1, 0, 0}, c.line));
    lst_append_in_slot(0, &block_at(b)->members, g);
    const MAT4 m = model_test::shifted(5, 6, 7);
    ENT_HEADER* ins = insert(b, m, c.insert);
    ASSERT_EQ(walk(ins), 1);
    ASSERT_EQ(seen().size(), 1u);
    const Seen& s = seen()[0];
    EXPECT_EQ(s.type, OT_LINE);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.colour, c.expected) << int(c.insert) << " " << int(c.group) << " " << int(c.line);
    ASSERT_TRUE(s.has_transform);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.transform[i], m[i]);
    obj_destroy(ins, nullptr);
  }
}

TEST_F(WalkTest, WidthsMultiplyDownTheTree) {
  // The product runs from group to member: 0.5 times 2 is 1. A width of 0 counts as unset rather
  // than as a factor, so 0 with 2 gives 2 and 3 with 0 gives 3.
  struct Case {
    float group, member, expected;
  } cases[] = {{0.5f, 2, 1}, {0, 2, 2}, {3, 0, 3}};
  for (const Case& c : cases) {
    seen().clear();
    ENT_HEADER* g = composite(OT_GROUP);
    g->line_scale = c.group;
    add(g, line({0, 0, 0}, {1, 0, 0}))->line_scale = c.member;
    ASSERT_EQ(walk(g), 1);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].width, c.expected);
    obj_destroy(g, nullptr);
  }
}

TEST_F(WalkTest, AReversedPathIsWalkedBackwardsExceptInModeThree) {
  ENT_HEADER* p = composite(OT_PATH);
  ENT_HEADER* l[3];
  // Three lines end to end along x, 0 to 1, 1 to 2 and 2 to 3, so the order of the callbacks shows
  // the direction of travel.
  for (int i = 0; i < 3; ++i) l[i] = add(p, line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  p->flags2 |= ENT2_REVERSED_PATH;
  ASSERT_EQ(walk(p), 1);
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_EQ(seen()[0].object, l[2]);
  EXPECT_EQ(seen()[2].object, l[0]);
  seen().clear();
  ASSERT_EQ(walk(p, 3), 1);
  EXPECT_EQ(seen()[0].object, l[0]);
  EXPECT_EQ(seen()[2].object, l[2]);
  obj_destroy(p, nullptr);
}

TEST_F(WalkTest, EveryPieceOfABodyArrivesInTheWorkRecordWithTheFirstAndLastFlags) {
  CNTR* a = box_piece(-32767);
  CNTR* b = box_piece(-32766, 3);
  const MAT4 m = model_test::shifted(0, 0, 10);
  ENT_HEADER* e = body({a, b}, m);
  ent_data_as<BREP_DATA>(e)->open = 1;
  ASSERT_EQ(walk(e), 1);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].first, 1);
  EXPECT_EQ(seen()[0].last, 0);
  EXPECT_EQ(seen()[1].first, 0);
  EXPECT_EQ(seen()[1].last, 1);
  EXPECT_EQ(seen()[0].nv, 8);
  EXPECT_EQ(seen()[0].mark, 1);  // the body's open value
  // The matrix is stored by rows, with the shift in elements 3, 7 and 11; 11 is the z shift of 10.
  EXPECT_EQ(seen()[1].transform[11], 10);
  EXPECT_EQ(seen()[0].ring1, a->rings[1].edge);
  // Both flags must be back at 0, or a later element that is no body piece would be recorded with
  // stale ones.
  EXPECT_EQ(scene_state.walk_first_piece + scene_state.walk_last_piece, 0);
  EXPECT_EQ(solid_state.cntr_work, nullptr);  // released with its last user

  // Inside out under the reversed flag: every ring runs the other way.
  seen().clear();
  e->flags2 |= ENT2_REVERSED;
  ASSERT_EQ(walk(e), 1);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].ring1, -a->rings[1].edge);
  EXPECT_EQ(seen()[1].ring1, -b->rings[1].edge);
  // The two pieces stay the test's own after body() and are freed apart from the body.
  cntr_free(&a);
  cntr_free(&b);
  obj_destroy(e, nullptr);
}

TEST_F(WalkTest, ABoxBodyAndBoxDisplayGiveTheBox) {
  BREP_STREAM entry{};
  entry.kind = BREP_KIND_BOX;
  entry.pieces = 1;
  const std::uint8_t faces[6] = {1, 2, 3, 4, 5, 6};
  entry.extra = box_blob({2, 3, 4}, faces);
  std::int32_t index = -1;
  ASSERT_TRUE(brep_stream_add(&entry, &index));
  ENT_HEADER* e = obj_alloc(OT_BREP);
  ent_data_as<BREP_DATA>(e)->xform = model_test::identity();
  ent_data_as<BREP_DATA>(e)->stream = index;
  ASSERT_EQ(walk(e), 1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].nv, 8);
  // Its sizes and face bytes come from its blob.
  OMOD_WALK w;
  omod_walk_init(&w);
  // Checks inside the callback, where the piece record is available, and reports a mismatch by
  // returning 0 instead of 1. The lambda captures nothing, which is what lets it convert to a
  // function pointer.
  w.element = [](ENT_HEADER*, OMOD_WALK*) {
    const CNTR* r = omod_walk_piece_record();
    int materials = 0;
    // Sets one bit per face byte: 1 to 6 give 2 + 4 + 8 + 16 + 32 + 64 = 0x7E, whatever the order
    // of the faces.
    for (int f = 1; f <= r->nf; ++f) materials |= 1 << r->faces[f].material;
    // Starts inside out, so the first vertex replaces both corners.
    D_POINT lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (int v = 1; v <= r->nv; ++v) vec3_bbox_extend(&r->verts[v], &lo, &hi);
    return materials == 0x7E && hi.x == 2 && hi.y == 3 && hi.z == 4 && lo.x == 0 ? 1 : 0;
  };
  EXPECT_EQ(omod_walk_object(e, &w), 1);
  obj_destroy(e, nullptr);

  // A group shown as its box: one piece of the box's size, placed at its low corner.
  seen().clear();
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, line({0, 0, 0}, {1, 0, 0}));
  auto* d = ent_data_as<GROUP_DATA>(g);
  // The low corner (1, 1, 1) is moved by the placement's 100 in x, which gives the 101 and 1
  // expected in elements 3 and 7.
  d->placement = model_test::shifted(100, 0, 0);
  d->box[0] = {1, 1, 1};
  d->box[1] = {3, 4, 5};
  g->flags |= ENT_BOX_DISPLAY;
  ASSERT_EQ(walk(g, 1), 1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].type, OT_BREP);
  EXPECT_EQ(seen()[0].nv, 8);
  EXPECT_EQ(seen()[0].transform[3], 101);
  EXPECT_EQ(seen()[0].transform[7], 1);
  // A lone piece is first and last at once.
  EXPECT_EQ(seen()[0].first + seen()[0].last, 2);
  obj_destroy(g, nullptr);
}

// Globals, since the visit functions are plain function pointers; a test sets them to 0 before
// counting.
int g_pre_calls = 0, g_post_calls = 0;
int pre_count(ENT_HEADER*, OMOD_WALK*) {
  ++g_pre_calls;
  return 1;
}
int post_count(ENT_HEADER*, OMOD_WALK*) {
  ++g_post_calls;
  return 1;
}
int pre_five(ENT_HEADER*, OMOD_WALK*) { return 5; }

TEST_F(WalkTest, DisplayWalkSkipsHiddenObjectsAndHandsLinesStraightToTheirHandler) {
  ENT_HEADER* hidden = line({0, 0, 0}, {1, 0, 0});
  hidden->flags |= ENT_HIDDEN;
  ENT_HEADER* shown = line({0, 0, 0}, {2, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, hidden);
  lst_append_in_slot(0, &scene_state.scene_objects, shown);
  // Walked directly, a hidden object answers 3; in a chain it is passed over and the chain still
  // ends with 1.
  EXPECT_EQ(walk(hidden, 1), 3);
  EXPECT_EQ(omod_walk_chain(1, 0, scene_state.scene_objects.first, 1, nullptr, &record, nullptr), 1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].object, shown);

  // Lines skip the pre-visit in this mode: a group after them ends the chain with 5.
  ENT_HEADER* tail = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, tail);
  EXPECT_EQ(omod_walk_chain(1, 0, scene_state.scene_objects.first, 1, &pre_five, &record, nullptr), 5);

  g_pre_calls = g_post_calls = 0;
  EXPECT_EQ(walk(shown, 1, &pre_count, &post_count), 1);
  EXPECT_EQ(g_pre_calls + g_post_calls, 0);
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(walk(g, 1, &pre_count, &post_count), 1);
  // One call each although the group holds a line: the line inside brings no visits of its own.
  EXPECT_EQ(g_pre_calls, 1);
  EXPECT_EQ(g_post_calls, 1);
  obj_destroy(g, nullptr);
}

TEST_F(WalkTest, ABlockHoldingAnInstanceOfItselfIsRefused) {
  const std::int32_t b = block();
  // Following this insert would lead back into the same block without end, so the walk has to fail
  // with 0 and name the place in its message.
  lst_append_in_slot(0, &block_at(b)->members, insert(b, model_test::identity()));
  ENT_HEADER* outer = insert(b, model_test::identity());
  EXPECT_EQ(walk(outer), 0);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("omod_walk_insert"), std::string::npos);
  obj_destroy(outer, nullptr);
}

TEST_F(WalkTest, CreationTakesTheDefaultsOrThePrototype) {
  scene_state.ent_defaults.colour = 4;
  ENT_HEADER* proto = line({0, 0, 0}, {1, 0, 0}, COLOUR_BY_LAYER);
  ENT_HEADER* g = ent_create_like(proto, OT_GROUP, nullptr);
  EXPECT_EQ(g->colour, 4);  // outside the by-layer set: resolved
  ENT_HEADER* l = ent_create_like(proto, OT_LINE, nullptr);
  EXPECT_EQ(l->colour, COLOUR_BY_LAYER);
  // ent_create_like leaves its result out of the scene, so the test destroys these objects itself.
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  obj_destroy(g, nullptr);
  obj_destroy(l, nullptr);
  obj_destroy(proto, nullptr);

  // Into the scene: linked at the tail, extents widened when the object has some.
  model_seams.obj_extents = [](ENT_HEADER* e, D_POINT* lo, D_POINT* hi) {
    *lo = ent_data_as<LINE_DATA>(e)->start;
    *hi = ent_data_as<LINE_DATA>(e)->end;
    return 1;
  };
  const LINE_DATA data{{1, 2, 3}, {4, 5, 6}};
  ENT_HEADER* first = ent_create_in_scene(OT_LINE, &data);
  EXPECT_EQ(scene_state.scene_objects.last, first);
  EXPECT_EQ(scene_state.scene_extents[1].z, 6);
  EXPECT_EQ(first->colour, 4);

  // Arguments are old count, new count, element size and block: 4 elements of 8 bytes make the 32
  // bytes read below.
  auto* fresh = static_cast<std::uint8_t*>(mem_regrow(0, 4, 8, nullptr));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(fresh[i], 0);
  fresh[0] = 7;
  fresh = static_cast<std::uint8_t*>(mem_regrow(4, 8, 8, fresh));
  EXPECT_EQ(fresh[0], 7);
  // Byte 40 lies in the added half, bytes 32 to 63, which must be zeroed while byte 0 keeps its 7.
  EXPECT_EQ(fresh[40], 0);
  VFree(fresh);
  // 0x40000000 times 16 is 2 to the 34th, more than 32 bits hold.
  EXPECT_EQ(mem_regrow(0, 0x40000000, 16, nullptr), nullptr);  // would overflow
}

}  // namespace
