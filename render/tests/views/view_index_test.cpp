// The view's tree of its list against the window test object by object.
#include "render/views/view_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geom/model/o_seams.h"
#include "geom/tests/model/model_fixture.h"
#include "render/displist/displist.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"

namespace {

// Draws scene objects into view 0 and asks for the contents of a window in two ways: one_by_one is
// the plain reference and by_tree the indexed query that has to agree with it.
class ViewIndexTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(omod_add_cell_provider(&draw_cells_provide));
    ModelTest::SetUp();
    model_seams.views_release_object = &draw_discard_display;
    views_init();
    view_set_current(0);
    // Only view 0 is marked as drawn, and its plan window of 0 to 100 matches the range the random
    // positions are taken from.
    views_state.view_array[0].flags = VIEW_DRAWN;
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  }
  void TearDown() override {
    views_free();
    // The index keeps state outside the views, so it is reset separately before the next test.
    view_index_reset();
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  // An object that already has an owner is not appended to the scene again; it is drawn either
  // way.
  static ENT_HEADER* drawn(ENT_HEADER* e) {
    if (!e->owner) lst_append_in_slot(0, &scene_state.scene_objects, e);
    EXPECT_EQ(omod_draw_object(0x1F, e), 1);
    return e;
  }
  // The window of two world corners in view coordinates.
  struct Window {
    float c[2][2];
  };
  // The corners are converted one by one and not put in order, so the first may lie right of or
  // above the second.
  static Window window(D_POINT a, D_POINT b) {
    Window w;
    D_POINT p;
    view_world_to_view(&a, &p);
    w.c[0][0] = static_cast<float>(p.x), w.c[0][1] = static_cast<float>(p.y);
    view_world_to_view(&b, &p);
    w.c[1][0] = static_cast<float>(p.x), w.c[1][1] = static_cast<float>(p.y);
    return w;
  }
  // Walks the scene's list through slot 0, so the result comes in scene order and names top-level
  // objects only, a group and not its lines.
  static std::vector<ENT_HEADER*> one_by_one(const Window& w) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      if (rectf_pick_test(w.c[0], w.c[1], e, 0)) out.push_back(e);
    return out;
  }
  static std::vector<ENT_HEADER*> by_tree(const Window& w) {
    std::vector<ENT_HEADER*> out;
    EXPECT_EQ(view_window_objects(0, w.c[0], w.c[1], &out), 1);
    return out;
  }
};

TEST_F(ViewIndexTest, GivesWhatTheObjectByObjectTestGivesAsTheSceneChanges) {
  // The fixed seed repeats the same sequence of numbers on every run.
  std::mt19937 rng(87);
  std::uniform_real_distribution<double> at(0, 100), len(0.1, 12);
  std::vector<ENT_HEADER*> lines;
  for (int i = 0; i < 400; ++i) {
    const D_POINT a{at(rng), at(rng), 0};
    // The x step is always positive, while the y step lies between -5.9 and 6, so the lines slope
    // both up and down.
    lines.push_back(drawn(line(a, {a.x + len(rng), a.y + len(rng) - 6, 0})));
  }
  for (int i = 0; i < 40; ++i) {
    ENT_HEADER* c = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{len(rng) / 2, {0, 0, 1}, {at(rng), at(rng), 0}};
    drawn(c);
  }
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, line({40, 40, 0}, {45, 42, 0}));
  add(group, line({44, 41, 0}, {47, 46, 0}));
  drawn(group);
  // Random windows, an empty one, and the whole view.
  std::vector<Window> windows;
  for (int i = 0; i < 60; ++i) windows.push_back(window({at(rng), at(rng), 0}, {at(rng), at(rng), 0}));
  windows.push_back(window({50, 50, 0}, {50, 50, 0}));
  windows.push_back(window({-10, -10, 0}, {110, 110, 0}));
  windows.push_back(window({39, 39, 0}, {48, 47, 0}));
  // In the list's order, which is the scene's while nothing was drawn again.
  auto compare = [&](const char* when, bool in_scene_order) {
    int taken = 0;
    for (const Window& w : windows) {
      std::vector<ENT_HEADER*> expected = one_by_one(w), got = by_tree(w);
      // Drawing an object again puts its new record later in the list, so the order no longer
      // follows the scene. Sorting both results by pointer compares them as sets.
      if (!in_scene_order) {
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
      }
      EXPECT_EQ(got, expected) << when;
      taken += static_cast<int>(expected.size());
    }
    // Guards against a hollow pass in which both ways find next to nothing.
    EXPECT_GT(taken, 400) << when;
  };
  compare("as drawn", true);
  EXPECT_EQ(by_tree(windows.back()), std::vector<ENT_HEADER*>{group});

  // Moved and drawn again: the new records count, the old ones no longer.
  for (int i = 0; i < 50; ++i) {
    auto* d = ent_data_as<LINE_DATA>(lines[static_cast<std::size_t>(i)]);
    // Mirrors the line about x = 50, so that an end at 20 goes to 80 and the old record no longer
    // fits the object.
    d->start.x = 100 - d->start.x, d->end.x = 100 - d->end.x;
    EXPECT_EQ(omod_draw_object(0x1F, lines[static_cast<std::size_t>(i)]), 1);
  }
  compare("some moved", false);
  // Freed (some of them after their move, their first records still in the
  // list), and one whose record picking passes over.
  for (int i = 40; i < 70; ++i) {
    // The object has to leave the scene's list before it is destroyed, since one_by_one follows
    // the links of that list.
    lst_remove_in_slot(0, &scene_state.scene_objects, lines[static_cast<std::size_t>(i)]);
    obj_destroy(lines[static_cast<std::size_t>(i)], nullptr);
  }
  ENT_HEADER* passed = lines[100];
  const DL_POS pos = passed->view_pos[0];
  // The object's encoding starts at the second of the 17 bytes. The record is changed in place, at
  // the position the object keeps for view 0.
  std::uint8_t record[17];
  ASSERT_TRUE(bstream_read_at({static_cast<BSTREAM_CHUNK*>(pos.chunk), pos.offset}, 17, record));
  DlObject o = dl_decode_object(record + 1);
  o.flags = static_cast<std::uint16_t>(o.flags | view_pick_passed_flags(&views_state.view_array[0]));
  dl_encode_object(o, record + 1);
  bstream_write_at({static_cast<BSTREAM_CHUNK*>(pos.chunk), pos.offset}, 17, record);
  for (const Window& w : windows) {
    std::vector<ENT_HEADER*> expected = one_by_one(w), got = by_tree(w);
    // The reference tests the object and not its record's flags, so the passed-over line is taken
    // out there; the tree must leave it out by itself.
    std::erase(expected, passed);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
  // A list emptied and drawn again from other objects.
  displist_reset(&views_state.view_array[0].display_list);
  // This is the window from -10 to 110 around the whole view. The objects are still in the scene,
  // so an empty result shows that the answer follows the display list.
  EXPECT_TRUE(by_tree(windows[windows.size() - 2]).empty());
}

TEST_F(ViewIndexTest, AViewWithoutAListGivesNothingAndABadViewIsRefused) {
  const Window w = window({0, 0, 0}, {100, 100, 0});
  EXPECT_TRUE(by_tree(w).empty());
  std::vector<ENT_HEADER*> out;
  EXPECT_EQ(view_window_objects(4, w.c[0], w.c[1], &out), 0);
  EXPECT_EQ(view_window_objects(-1, w.c[0], w.c[1], &out), 0);
}

}  // namespace
