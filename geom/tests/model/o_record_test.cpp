/*
 * Runs model records through their whole life: allocation with default attributes, deep copy,
 * release, and removal from the scene. Most tests build a small tree with the fixture's helpers,
 * copy it with obj_copy_tree, then compare scene_state.obj_live_count or the use counts before and
 * after to show what is owned and what is shared. Some tests rebuild the operation table with a
 * cell emptied by a provider, to see how copy and release behave when a handler is absent. The
 * scene lists, the seams and that table are global, so the order of setup and cleanup inside a
 * test matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "geom/curves/contour_piece.h"
#include "geom/tests/model/model_fixture.h"
#include "platform/text/numfmt.h"

namespace {

using model_test::ModelTest;

// Records each source and its copy as the copier reports them. The put slot is a plain function
// pointer, so the lambda gets the base pointer and casts it back to Map; that is valid only
// because the put of a Map is never called with another kind of OBJ_MAP.
struct Map : OBJ_MAP {
  Map() { put = [](OBJ_MAP* m, const ENT_HEADER* o, ENT_HEADER* c) { static_cast<Map*>(m)->pairs[o] = c; }; }
  std::map<const ENT_HEADER*, ENT_HEADER*> pairs;
};

// With colour 5 as the current value, the path still gets COLOUR_BY_LAYER and the line gets 5.
TEST_F(ModelTest, NewCompositesTakeByLayerValuesOthersTheCurrentOnes) {
  scene_state.ent_defaults.colour = 5;
  scene_state.ent_defaults.by_layer_colour = 1;
  ENT_HEADER* p = obj_alloc(OT_PATH);
  ENT_HEADER* l = obj_alloc(OT_LINE);
  EXPECT_EQ(p->colour, COLOUR_BY_LAYER);
  EXPECT_EQ(l->colour, 5);
  obj_destroy(p, nullptr);
  obj_destroy(l, nullptr);

  // Type indices run from 0 to type_count - 1, so type_count is the first invalid one. The
  // allocation gives null and reports text 13004.
  EXPECT_EQ(obj_alloc(omod_table.type_count), nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(13004)), std::string::npos);
}

TEST_F(ModelTest, AGroupCopyKeepsMemberOrderWithTheCopyAsOwner) {
  ENT_HEADER* g = composite(OT_GROUP);
  ENT_HEADER* m[3];
  // Each line starts at x = i, so the x of a copied member tells which source member it came from.
  for (int i = 0; i < 3; ++i) m[i] = add(g, line({double(i), 0, 0}, {double(i), 1, 0}));
  g->handle = 42;
  Map map;
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(g, &copy, 0, &map));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->handle, 0u);
  const ENT_LIST& members = ent_data_as<GROUP_DATA>(copy)->members;
  ASSERT_EQ(members.count, 3);
  int i = 0;
  for (ENT_HEADER* e = members.first; e; e = e->links[0].next, ++i) {
    EXPECT_EQ(e->owner, copy);
    EXPECT_EQ(ent_data_as<LINE_DATA>(e)->start.x, i);
    EXPECT_EQ(map.pairs[m[i]], e);
  }
  // Three members and the group itself make four pairs.
  EXPECT_EQ(map.pairs.size(), 4u);
  EXPECT_EQ(map.pairs[g], copy);
  ENT_HEADER* kept = nullptr;
  // The third argument decides about the handle: with 0 the copy above got handle 0, with 1 it
  // keeps the source's 42.
  ASSERT_TRUE(obj_copy_tree(g, &kept, 1, nullptr));
  EXPECT_EQ(kept->handle, 42u);
  for (ENT_HEADER* e : {g, copy, kept}) obj_destroy(e, nullptr);
}

// An insert refers to a block and a body refers to a stream. Copying either adds one to a count on
// the shared thing instead of duplicating it, and destroying either takes one off.
TEST_F(ModelTest, InsertAndBodyCopiesShareWhatTheyReferTo) {
  const std::int32_t b = block();
  lst_append_in_slot(0, &block_at(b)->members, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* ins = insert(b, model_test::identity());
  const std::int32_t live = scene_state.obj_live_count;
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(ins, &copy, 0, nullptr));
  EXPECT_EQ(block_at(b)->uses, 2);
  EXPECT_EQ(scene_state.obj_live_count, live + 1);  // the block's line was not copied
  obj_destroy(copy, nullptr);
  EXPECT_EQ(block_at(b)->uses, 1);
  obj_destroy(ins, nullptr);
  EXPECT_EQ(block_at(b)->uses, 0);
  EXPECT_EQ(block_at(b)->members.count, 1);
  // A count that is already 0 (a definition remade without its users) stays 0.
  ENT_HEADER* again = insert(b, model_test::identity());
  // The count is forced to 0 while an insert still refers to the block, so the release has to stop
  // at 0 and not go to -1.
  block_at(b)->uses = 0;
  obj_destroy(again, nullptr);
  EXPECT_EQ(block_at(b)->uses, 0);

  CNTR* piece = box_piece(-32767);
  ENT_HEADER* body_object = body({piece});
  cntr_free(&piece);
  const std::int32_t stream = ent_data_as<BREP_DATA>(body_object)->stream;
  ASSERT_TRUE(obj_copy_tree(body_object, &copy, 0, nullptr));
  // The count goes from 2 to 1 as the source is destroyed. When the last user goes the stream goes
  // too, and its index then looks up null.
  EXPECT_EQ(brep_stream_at(stream)->refs, 2);
  obj_destroy(body_object, nullptr);
  EXPECT_EQ(brep_stream_at(stream)->refs, 1);
  obj_destroy(copy, nullptr);
  EXPECT_EQ(brep_stream_at(stream), nullptr);
}

TEST_F(ModelTest, DestroyingLeavesTheMarkedArrayAndStopsAtATypeWithoutRelease) {
  // The seam is a function pointer, so its lambda can reach only static storage. The vector is
  // cleared because a static keeps what an earlier run left.
  static std::vector<ENT_HEADER*> unmarked;
  unmarked.clear();
  model_seams.marked_remove = [](ENT_HEADER* e) { unmarked.push_back(e); };
  ENT_HEADER* g = composite(OT_GROUP);
  // This member goes with its group but is not reported to the seam, which hears of the two list
  // roots only.
  add(g, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  ENT_LIST list;
  lst_init(&list);
  lst_append(&list, g);
  lst_append(&list, l);
  obj_destroy_list(&list);
  EXPECT_EQ(unmarked, (std::vector<ENT_HEADER*>{g, l}));  // the roots, first to last
  EXPECT_EQ(list.count, 0);
  // Taking back what follows a record, then the whole list.
  ENT_HEADER* kept = line({0, 0, 0}, {1, 0, 0});
  for (ENT_HEADER* e : {kept, line({0, 0, 0}, {2, 0, 0}), line({0, 0, 0}, {3, 0, 0})}) lst_append(&list, e);
  // The record given is kept and the two behind it are destroyed, which also moves list.last back
  // to it. With null there is no record to keep, so the list is emptied.
  omod_destroy_after(&list, kept);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.last, kept);
  omod_destroy_after(&list, nullptr);
  EXPECT_EQ(list.count, 0);

  // A table whose Point has no release cell.
  omod_free_tables();
  // Providers run during a build, so the tables are freed first and built again with the Point's
  // release cell set to 0.
  ASSERT_TRUE(omod_add_cell_provider([] { return omod_set_cell(omod_ops.omod_op_release, OT_POINT, 0); }));
  const int built = omod_build_tables();
  // The provider is dropped before the result is asserted, so a failed build cannot leave it
  // registered for later builds.
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  ENT_HEADER* p = obj_alloc(OT_POINT);
  const std::int32_t live = scene_state.obj_live_count;
  lines().clear();
  // Without a release handler the record is refused, reported and left alive. The same pointer is
  // therefore still valid below, where the full table destroys it.
  EXPECT_EQ(obj_destroy(p, nullptr), 0);
  EXPECT_EQ(scene_state.obj_live_count, live);  // not freed
  EXPECT_FALSE(lines().empty());
  omod_free_tables();
  ASSERT_TRUE(omod_build_tables());
  EXPECT_EQ(obj_destroy(p, nullptr), 1);
}

// The line stands before the light, which has no copy handler in this table. Whatever was copied
// by the time the light fails has to be released again, so the live count must return to its value
// before the call.
TEST_F(ModelTest, ATypeWithoutACopyHandlerFailsTheCopyAndLeavesNothing) {
  omod_free_tables();
  ASSERT_TRUE(omod_add_cell_provider([] { return omod_set_cell(omod_ops.omod_op_copy, OT_LIGHT, 0); }));
  const int built = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, line({0, 0, 0}, {1, 0, 0}));
  add(g, obj_alloc(OT_LIGHT));
  const std::int32_t live = scene_state.obj_live_count;
  ENT_HEADER* copy = nullptr;
  EXPECT_FALSE(obj_copy_tree(g, &copy, 0, nullptr));
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(scene_state.obj_live_count, live);
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back(), plat::c_format(txt_load(5989), static_cast<int>(OT_LIGHT)));
  obj_destroy(g, nullptr);
}

TEST_F(ModelTest, SelectedMembersLeaveTheSelectionAndTheCopies) {
  ENT_HEADER* g = composite(OT_GROUP);
  ENT_HEADER* a = add(g, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* b = add(g, line({0, 0, 0}, {2, 0, 0}));
  // Slot 1 carries the selection links and slot 0 the membership links, so b can be in the
  // selection and in its group at once.
  lst_append_in_slot(1, &scene_state.scene_selection, b);
  ENT_HEADER* copy = nullptr;
  // The selected b is left out of the copy, which gives one member, and it also leaves the
  // selection.
  ASSERT_TRUE(obj_copy_tree_unselected(g, &copy, 0, nullptr));
  EXPECT_EQ(ent_data_as<GROUP_DATA>(copy)->members.count, 1);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  obj_destroy(copy, nullptr);

  lst_append_in_slot(1, &scene_state.scene_selection, a);
  Map map;
  // This form copies both members but maps only the selected one, so the map holds a and not the
  // group or b.
  ASSERT_TRUE(obj_copy_tree_select_map(g, &copy, 0, &map));
  EXPECT_EQ(ent_data_as<GROUP_DATA>(copy)->members.count, 2);
  ASSERT_EQ(map.pairs.size(), 1u);
  EXPECT_EQ(map.pairs[a], ent_data_as<GROUP_DATA>(copy)->members.first);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  obj_destroy(copy, nullptr);
  obj_destroy(g, nullptr);
}

TEST_F(ModelTest, DeletionRespectsLockedLayersAndHandsTheObjectOn) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &scene_state.scene_objects, l);
  lst_append_in_slot(1, &scene_state.scene_selection, l);
  // While the seam answers 1 for the layer, the deletion is refused with text 12678 and the scene
  // list keeps the object.
  model_seams.ent_on_flagged_layer = [](ENT_HEADER*, int) { return 1; };
  EXPECT_FALSE(obj_delete_from_scene(l));
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(lines().back(), txt_load(12678));
  static int modified;
  modified = 0;  // a static keeps the count of an earlier run
  model_seams.ent_on_flagged_layer = nullptr;
  model_seams.mark_modified = [] { ++modified; };
  // A successful deletion has taken the line out of both lists and destroyed it, so l must not be
  // used after this call.
  EXPECT_TRUE(obj_delete_from_scene(l));  // no undo yet: dropped and destroyed
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(modified, 1);
}

TEST_F(ModelTest, DestroyingFreesOwnedDataAndBlobsAndBlobCopiesKeepTheirLength) {
  // The first two bytes hold the length 3, low byte first, and three bytes of content follow. The
  // copy must therefore match over all five bytes.
  const std::uint8_t blob[] = {3, 0, 'a', 'b', 'c'};
  EXPECT_EQ(blob16_copy(nullptr), nullptr);
  std::uint8_t* copy = blob16_copy(blob);
  EXPECT_EQ(std::memcmp(copy, blob, sizeof blob), 0);
  ENT_HEADER* f = obj_alloc(OT_FRAME);
  f->blob = copy;
  const std::uint8_t item[40] = {1, 2, 3};
  bstream_write(&ent_data_as<FRAME_DATA>(f)->items, sizeof item, item);
  ENT_HEADER* fc = nullptr;
  ASSERT_TRUE(obj_copy_tree(f, &fc, 0, nullptr));
  EXPECT_NE(fc->blob, f->blob);
  std::uint8_t back[3] = {};
  BSTREAM& s = ent_data_as<FRAME_DATA>(fc)->items;
  // Reading starts at BSTREAM_HEAD in the first chunk, where the written item begins. Three bytes
  // are enough to see 1, 2, 3 come back.
  ASSERT_TRUE(bstream_read_at(BSTREAM_POS{s.chunks.first, BSTREAM_HEAD}, 3, back));
  EXPECT_EQ(back[2], 3);
  ENT_LIST l;
  lst_init(&l);
  lst_append(&l, f);
  lst_append(&l, fc);
  obj_destroy_list(&l);
  EXPECT_EQ(l.count, 0);
}

}  // namespace

namespace {

TEST_F(ModelTest, APolylineCopyHasItsOwnPointsAndAnEmptyOneStaysEmpty) {
  ENT_HEADER* p = obj_alloc(OT_POLYLINE);
  auto* c = ent_data_as<CONTOUR>(p);
  c->placement = model_test::identity();
  c->point_count = 2;
  c->contour_count = 1;
  CNT_PT* points = nullptr;
  std::int32_t* starts = nullptr;
  // The polyline owns both arrays once they are assigned below, and destroying it frees them. One
  // contour of two points starts at index 0.
  ASSERT_TRUE(contour_detail::alloc_arrays(2, 1, &points, &starts));
  points[0] = CNT_PT{0, 0, 0, CNT_PT_VERTEX, 0, 0};
  points[1] = CNT_PT{1, 0, 0, CNT_PT_VERTEX, 0, 0};
  starts[0] = 0;
  c->points = points;
  c->starts = starts;
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(p, &copy, 0, nullptr));
  const auto* cc = ent_data_as<CONTOUR>(copy);
  ASSERT_NE(cc->points, c->points);
  const double x = cc->points[1].x;  // packed: read by value
  EXPECT_EQ(x, 1);
  // A polyline straight from obj_alloc has no points, so the copy must succeed with a null array
  // instead of treating it as a failed allocation.
  ENT_HEADER* empty = obj_alloc(OT_POLYLINE);
  ENT_HEADER* empty_copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(empty, &empty_copy, 0, nullptr));
  EXPECT_EQ(ent_data_as<CONTOUR>(empty_copy)->points, nullptr);
  for (ENT_HEADER* e : {p, copy, empty, empty_copy}) obj_destroy(e, nullptr);
}

}  // namespace
