// The selection request: type sets, reset and save, the root finders, the
// resolution of picked objects, the pick in a view, the selection list steps
// and the orientation reversal of object trees.
#include <gtest/gtest.h>

#include <vector>

#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/tests/model/model_fixture.h"
#include "input/select/nearest.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "render/displist/dl_format.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"

namespace {

using model_test::identity;

// Counts the members over the full capacity of a set, not just the registered types, so a stray
// bit above type_count would show up.
int count_bits(const OMOD_TYPESET& s) {
  int n = 0;
  for (int t = 0; t < OMOD_MAX_TYPES; ++t) n += typeset_test(&s, t);
  return n;
}

// Row order matters: a class set stores row positions, not codes. Row 0, code -1, stands for
// objects without a kind, and code 401 is in row 2.
OBJ_KIND g_kinds[] = {{-1, 5388}, {400, 12667}, {401, 12668}, {402, 12701}};

// Gives each test three layers, the four-row kind table above and a fresh selection request over
// an empty scene. The request, the selection state and the kind table are shared, so what a test
// changes there is put back in TearDown.
class SelRequestTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(layer_table_reset(), 1);
    for (const char* name : {"1", "2", "3"}) ASSERT_GE(layer_add(name, 1, 0, 0, 0), 1);
    layers_install_seams();
    saved_kinds_ = sys_attrs_state.obj_kinds.entries;
    saved_count_ = sys_attrs_state.obj_kinds.count;
    sys_attrs_state.obj_kinds.entries = g_kinds;
    sys_attrs_state.obj_kinds.count = 4;
    // The request is zeroed before the reset because the reset keeps locked filters; a lock left
    // by an earlier test would otherwise carry its filter along.
    sel_req = SEL_REQ{};
    sel_reset_request();
    sel_state.reject_message = 0;
    sel_state.remove_mode = 0;
    sel_state.sel_flags = 0;
    sel_state.sel_empty_on_append = 0;
  }
  void TearDown() override {
    sys_attrs_state.obj_kinds.entries = saved_kinds_;
    sys_attrs_state.obj_kinds.count = saved_count_;
    sel_req = SEL_REQ{};
    // These pointers and hooks may refer to objects of the finished test, so they are dropped
    // before the model is torn down.
    sel_state.sel_open_container = nullptr;
    sel_state.sel_exclusion = nullptr;
    app_hooks[HOOK_RESOLVE_PICK] = nullptr;
    app_hooks[HOOK_FILTER_OBJECT] = nullptr;
    layers_remove_seams();
    ModelTest::TearDown();
  }
  static ENT_HEADER* scene_add(ENT_HEADER* e) {
    // Link slot 0 threads an object into the scene or its owner, while slot 1 is used for the
    // selection, so an object can be in both lists at once.
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static ENT_HEADER* on(std::uint8_t layer, ENT_HEADER* e) {
    e->layer = layer;
    return e;
  }
  static ENT_HEADER* seg(double y = 0) { return line({0, y, 0}, {10, y, 0}); }
  // Builds an arc on the unit circle. The ends and the angles are stored as given, so the caller
  // has to keep them consistent.
  static ENT_HEADER* arc(D_POINT start, D_POINT end, double start_angle, double sweep) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    auto* a = ent_data_as<ARC_DATA>(e);
    a->radius = 1;
    a->normal = {0, 0, 1};
    a->centre = {0, 0, 0};
    a->start = start;
    a->end = end;
    a->start_angle = start_angle;
    a->sweep = sweep;
    return e;
  }
  static ENT_HEADER* circle() {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{1, {0, 0, 1}, {0, 0, 0}};
    return e;
  }
  static LAYER_RECORD* layer(int i) { return layer_at(&layer_table, i); }

  OBJ_KIND* saved_kinds_ = nullptr;
  std::int32_t saved_count_ = 0;
};

TEST_F(SelRequestTest, EveryTypeGivesExactlyTheRegisteredTypesAndNoTypeClears) {
  OMOD_TYPESET s{};
  bitset_add(&s, 200);
  // The entries act in order: "none" drops the stray 200, then "all" adds the registered types. In
  // the opposite order the set would end up empty.
  bitset_add_list(&s, {omod_table.none, omod_table.all});
  EXPECT_EQ(count_bits(s), omod_table.type_count);
  EXPECT_TRUE(bitset_test(&s, 0));
  EXPECT_TRUE(bitset_test(&s, omod_table.type_count - 1));
  EXPECT_FALSE(bitset_test(&s, omod_table.type_count));
  EXPECT_FALSE(bitset_test(&s, 200));
  // Indices outside 0..255 answer false and do not reach beyond the set.
  EXPECT_FALSE(bitset_test(&s, -1));
  EXPECT_FALSE(bitset_test(&s, 256));
  const int list[] = {omod_table.none, OT_LINE, OT_ARC};
  bitset_add_list(&s, 3, list);
  EXPECT_EQ(count_bits(s), 2);
  EXPECT_TRUE(bitset_test(&s, OT_LINE) && bitset_test(&s, OT_ARC));
  EXPECT_EQ(sel_type_index_check(OT_LINE), OT_LINE);
  // The check returns a valid type index unchanged and -1 for one outside the registered range.
  EXPECT_EQ(sel_type_index_check(omod_table.type_count), -1);
  EXPECT_EQ(sel_type_index_check(-1), -1);
}

TEST_F(SelRequestTest, ResetKeepsLockedFiltersButRestoresAllowedAndPickTypes) {
  SEL_REQ& r = sel_req;
  // Each lock guards its own filter: the types, layers and classes set here survive the reset, and
  // the unlocked colour count returns to 0. The allowed and pick types are emptied to show that
  // the reset fills them again regardless of the locks.
  std::memset(&r.filter_types, 0, sizeof r.filter_types);
  typeset_add(&r.filter_types, OT_LINE);
  r.lock_filter_types = 1;
  r.layer_list[0] = 2;
  r.layer_count = 1;
  r.lock_layers = 1;
  r.colour_count = 3;  // not locked
  std::memset(&r.class_set, 0, sizeof r.class_set);
  r.lock_classes = 1;
  std::memset(&r.allowed_types, 0, sizeof r.allowed_types);
  std::memset(&r.pick_types, 0, sizeof r.pick_types);
  r.root_finder = &obj_top_level_only;
  r.mode = SEL_MODE_IMMEDIATE;
  r.check_owners = 1;
  sel_state.owner_options = 1;
  scene_add(seg());
  scene_add(seg(1));

  sel_reset_request();
  EXPECT_EQ(count_bits(r.filter_types), 1);
  EXPECT_EQ(r.layer_count, 1);
  EXPECT_EQ(count_bits(r.class_set), 0);
  EXPECT_EQ(r.colour_count, 0);
  EXPECT_EQ(count_bits(r.allowed_types), omod_table.type_count);
  EXPECT_EQ(count_bits(r.pick_types), omod_table.type_count);
  EXPECT_EQ(r.root_finder, &obj_root);
  EXPECT_EQ(r.mode, SEL_MODE_NORMAL);
  EXPECT_EQ(r.check_owners, 0);
  EXPECT_EQ(sel_state.owner_options, 0);
  // The reset also counts the scene's objects, here the two lines added above, and points the pick
  // list at the scene.
  EXPECT_EQ(r.object_count, 2);
  EXPECT_EQ(r.pick_list, &scene_state.scene_objects);

  // Unlocked, the class set admits every position of the class list, even
  // past the number of registered types.
  r.lock_filter_types = r.lock_layers = r.lock_classes = 0;
  // Five more classes than there are registered types: the class set must be filled by the length
  // of the class list, not by type_count.
  std::vector<OBJ_KIND> many(static_cast<std::size_t>(omod_table.type_count + 5), OBJ_KIND{7, 1});
  sys_attrs_state.obj_kinds.entries = many.data();
  sys_attrs_state.obj_kinds.count = static_cast<std::int32_t>(many.size());
  sel_reset_request();
  EXPECT_EQ(count_bits(r.class_set), omod_table.type_count + 5);
  EXPECT_EQ(count_bits(r.filter_types), omod_table.type_count);
  EXPECT_EQ(r.layer_count, 0);
  // The table must point away from the local vector before that is destroyed.
  sys_attrs_state.obj_kinds.entries = g_kinds;
  sys_attrs_state.obj_kinds.count = 4;
}

TEST_F(SelRequestTest, SaveAndRestoreCopyTheListedFieldsOnly) {
  SEL_REQ_SAVE saved;
  sel_req.root_finder = &sel_pick_root;
  sel_request_save(&saved);
  // Fields on both sides of the rule are changed after saving. Pick types, root finder and link
  // slot return to their saved values; filter types and check_owners keep the change.
  std::memset(&sel_req.pick_types, 0, sizeof sel_req.pick_types);
  std::memset(&sel_req.filter_types, 0, sizeof sel_req.filter_types);
  sel_req.root_finder = nullptr;
  sel_req.link_slot = 2;
  sel_req.check_owners = 1;
  sel_request_restore(&saved);
  EXPECT_EQ(count_bits(sel_req.pick_types), omod_table.type_count);
  EXPECT_EQ(sel_req.root_finder, &sel_pick_root);
  EXPECT_EQ(sel_req.link_slot, 0);
  EXPECT_EQ(count_bits(sel_req.filter_types), 0);  // not among them
  EXPECT_EQ(sel_req.check_owners, 1);
}

TEST_F(SelRequestTest, ALineInAGroupResolvesToTheGroupOrIsRefusedAsNotTopLevel) {
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  ENT_HEADER* l = add(g, seg());
  int type = -1;
  // The default root finder climbs from the line to the group. type reports the object that was
  // finally meant, so it is the group's type.
  EXPECT_EQ(obj_resolve_picked(l, &type), g);
  EXPECT_EQ(type, OT_GROUP);

  sel_req.root_finder = &obj_top_level_only;
  // This finder takes only objects without an owner. On refusal the result is null, type stays
  // that of the line that was hit, and the reason is left in reject_message.
  EXPECT_EQ(obj_resolve_picked(l, &type), nullptr);
  EXPECT_EQ(type, OT_LINE);
  EXPECT_EQ(sel_state.reject_message, 13161);
  EXPECT_EQ(obj_resolve_picked(g, &type), g);
  // The refusals a prompt shows have texts of their own.
  for (int id : {13161, 12704}) EXPECT_STRNE(txt_load(id), "") << id;

  // The type sets: pick types test the hit, allowed and filter types the object meant.
  sel_req.root_finder = &obj_root;
  // Only lines are allowed, but the line resolves to its group, so the group's type is tested and
  // refused. Without a root finder the line stands for itself and passes.
  std::memset(&sel_req.allowed_types, 0, sizeof sel_req.allowed_types);
  typeset_add(&sel_req.allowed_types, OT_LINE);
  EXPECT_EQ(obj_resolve_picked(l, &type), nullptr);
  sel_req.root_finder = nullptr;
  EXPECT_EQ(obj_resolve_picked(l, &type), l);
  typeset_add(&sel_req.allowed_types, OT_GROUP);
  // Now both types are allowed, yet the empty pick set refuses the line before its owner matters.
  std::memset(&sel_req.pick_types, 0, sizeof sel_req.pick_types);
  EXPECT_EQ(obj_resolve_picked(l, &type), nullptr);
}

TEST_F(SelRequestTest, AHiddenOwnerRefusesItsPartOnlyUnderTheOwnerChainCheck) {
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  ENT_HEADER* l = add(g, on(1, seg()));
  g->flags |= ENT_HIDDEN;
  // Without a root finder the line itself is the result, so the group's hidden flag can matter
  // only through check_owners.
  sel_req.root_finder = nullptr;
  EXPECT_EQ(obj_resolve_picked(l, nullptr), l);
  sel_req.check_owners = 1;
  EXPECT_EQ(obj_resolve_picked(l, nullptr), nullptr);
  g->flags &= ~ENT_HIDDEN;
  EXPECT_EQ(obj_resolve_picked(l, nullptr), l);
  // State 1 switches the layer off. That refuses the line although its owner is visible again,
  // just as its own hidden flag does below.
  layer(1)->state = 1;  // its own layer switched off
  EXPECT_EQ(obj_resolve_picked(l, nullptr), nullptr);
  layer(1)->state = 0;
  l->flags |= ENT_HIDDEN;
  EXPECT_EQ(obj_resolve_picked(l, nullptr), nullptr);
}

TEST_F(SelRequestTest, LayerAndColourListsNeedOneUniformListedValue) {
  // The group has no layer of its own, so its members decide. They lie on layers 1 and 2, and
  // although both are listed, the group has no single value to match and is refused.
  ENT_HEADER* mixed = scene_add(on(LAYER_NONE, composite(OT_GROUP)));
  add(mixed, on(1, seg()));
  add(mixed, on(2, seg(1)));
  ENT_HEADER* single = scene_add(on(1, seg(5)));
  sel_req.layer_list[0] = 1;
  sel_req.layer_list[1] = 2;
  sel_req.layer_count = 2;
  EXPECT_EQ(obj_resolve_picked(mixed, nullptr), nullptr);  // two layers, both listed
  EXPECT_EQ(obj_resolve_picked(single, nullptr), single);
  // A count of 0 turns the layer filter off, so the colour list alone decides from here on.
  sel_req.layer_count = 0;
  single->colour = 5;
  sel_req.colour_list[0] = 4;
  sel_req.colour_count = 1;
  EXPECT_EQ(obj_resolve_picked(single, nullptr), nullptr);
  sel_req.colour_list[0] = 5;
  EXPECT_EQ(obj_resolve_picked(single, nullptr), single);
}

TEST_F(SelRequestTest, ProtectedLayersHooksAndTheExclusionListRefuse) {
  ENT_HEADER* a = scene_add(on(2, seg()));
  ENT_HEADER* b = scene_add(on(1, seg(1)));
  layer(2)->lock = 1;
  // A locked layer does not refuse by itself; the protected-layer filter must be on as well. Its
  // refusal leaves message 12704.
  EXPECT_EQ(obj_resolve_picked(a, nullptr), a);  // the filter is off
  sel_set_protected_layer_filter(1);
  EXPECT_EQ(obj_resolve_picked(a, nullptr), nullptr);
  EXPECT_EQ(sel_state.reject_message, 12704);
  EXPECT_EQ(obj_resolve_picked(b, nullptr), b);
  sel_set_protected_layer_filter(0);
  // Switching the filter off removes its bit again and leaves no other flag behind.
  EXPECT_EQ(sel_state.sel_flags, 0u);

  // The pick-replacement hook gets the running command's code.
  static std::int32_t seen_code;
  static ENT_HEADER* stand_in;
  stand_in = b;
  sel_seams.sel_running_command = [] { return std::int32_t{43}; };
  hook_set(HOOK_FILTER_OBJECT, +[](int code, ENT_HEADER* e) -> ENT_HEADER* {
    seen_code = code;
    return e == stand_in ? nullptr : stand_in;
  });
  // The hook's answer replaces the picked object: a becomes b. For b it answers null, which
  // refuses the pick.
  EXPECT_EQ(obj_resolve_picked(a, nullptr), b);
  EXPECT_EQ(seen_code, 43);
  EXPECT_EQ(obj_resolve_picked(b, nullptr), nullptr);
  app_hooks[HOOK_FILTER_OBJECT] = nullptr;
  sel_seams.sel_running_command = nullptr;

  BARR excluded{};
  barr_init(&excluded, sizeof(ENT_HEADER*));
  // The array stores object pointers, so it is given the address of the pointer. Excluding b
  // leaves a unaffected.
  barr_append(&excluded, &b);
  sel_state.sel_exclusion = &excluded;
  EXPECT_EQ(obj_resolve_picked(b, nullptr), nullptr);
  EXPECT_EQ(obj_resolve_picked(a, nullptr), a);
  // The selection state must let go of the array before its storage is freed.
  sel_state.sel_exclusion = nullptr;
  barr_free(&excluded);
}

TEST_F(SelRequestTest, KindFilterByRowOfTheKindTable) {
  ENT_HEADER* plain = scene_add(seg());
  ENT_HEADER* kinded = scene_add(seg(1));
  // The kind code is in bytes 2 and 3, low byte first: 401 is 0x191, stored as 0x91 and 0x01.
  std::uint8_t blob[6] = {4, 0, 401 & 0xFF, 401 >> 8, 0, 0};
  kinded->blob = blob;
  std::memset(&sel_req.class_set, 0, sizeof sel_req.class_set);
  typeset_add(&sel_req.class_set, 2);  // the row of 401
  EXPECT_EQ(sel_kind_filter_accepts(kinded), 1);
  EXPECT_EQ(sel_kind_filter_accepts(plain), 0);  // no block: kind -1, row 0 not chosen
  typeset_add(&sel_req.class_set, 0);
  EXPECT_EQ(sel_kind_filter_accepts(plain), 1);
  // The code becomes 99 + 256 = 355, which is not in the table. It is treated as -1 and passes
  // because row 0 was chosen just before.
  blob[2] = 99;  // a code the table lacks counts as -1
  EXPECT_EQ(sel_kind_filter_accepts(kinded), 1);
  // This marker empties the class set. No row is chosen then, so even an object without a kind is
  // refused.
  classset_add(&sel_req.class_set, sys_attrs_state.obj_kinds.markers[1]);
  EXPECT_EQ(count_bits(sel_req.class_set), 0);
  EXPECT_EQ(obj_resolve_picked(plain, nullptr), nullptr);
  // The block is a local array, so the object must not keep pointing to it once the test ends.
  kinded->blob = nullptr;
}

TEST_F(SelRequestTest, PickRootTakesOnlyOpenCurvesAndMarksTheClosedOnes) {
  struct Case {
    const char* what;
    ENT_HEADER* e;
    bool open;
  } cases[] = {
      {"circle", scene_add(circle()), false},
      {"closed arc", scene_add(arc({1, 0, 0}, {1, 1e-9, 0}, 0, 2 * GEO_PI)), false},
      {"open arc", scene_add(arc({1, 0, 0}, {0, 1, 0}, 0, GEO_HALF_PI)), true},
      {"line", scene_add(seg()), true},
  };
  for (const Case& c : cases) {
    // Bit 0x10 starts opposite to what is expected: set on open curves, clear on closed ones. The
    // check then shows that sel_pick_root both sets and clears it. Lines are left out of that
    // comparison.
    c.e->flags2 = c.open ? 0x10 : 0;
    EXPECT_EQ(sel_pick_root(c.e), c.open ? c.e : nullptr) << c.what;
    if (c.e->type != OT_LINE) {
      EXPECT_EQ((c.e->flags2 & 0x10) != 0, !c.open) << c.what;
    }
    // The counterpart accepts exactly the curves the first finder refuses here, and marks them
    // with 0x08 besides 0x10. The closed arc's ends are 1e-9 apart and count as meeting.
    EXPECT_EQ(sel_pick_closed_root(c.e), c.open ? nullptr : c.e) << c.what;
    if (!c.open) {
      EXPECT_EQ(c.e->flags2 & 0x18, 0x18) << c.what;
    }
  }
  // An open arc that is already selected is refused as well.
  cases[2].e->flags2 |= ENT2_SELECTED;
  EXPECT_EQ(sel_pick_root(cases[2].e), nullptr);
}

TEST_F(SelRequestTest, RootFindersByFlagsContainerAndSelection) {
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  ENT_HEADER* inner = add(g, composite(OT_GROUP));
  ENT_HEADER* l = add(inner, seg());
  // The line is two levels deep. obj_root goes up to the outermost owner, while sel_owner_group
  // stops at the nearest group and gives null for an object without an owner.
  EXPECT_EQ(obj_root(l), g);
  EXPECT_EQ(sel_owner_group(l), inner);
  EXPECT_EQ(sel_owner_group(g), nullptr);

  // With g open, the root is the container itself, so nothing lies outside it, and the member is
  // the direct child of g on the way up from the line. With inner open, that child is the line,
  // and the root g lies outside.
  sel_state.sel_open_container = g;
  EXPECT_EQ(obj_root_outside_container(l), nullptr);
  EXPECT_EQ(obj_member_in_container(l), inner);
  sel_state.sel_open_container = inner;
  EXPECT_EQ(obj_member_in_container(l), l);
  EXPECT_EQ(obj_root_outside_container(l), g);
  // g owns the open container and is not inside it, so it has no member there.
  EXPECT_EQ(obj_member_in_container(g), nullptr);
  sel_state.sel_open_container = nullptr;

  // The flag is set on the group, but the finders are asked about the line: they test the root
  // they reach. 0xC280 includes 0x4000, so that finder accepts g and refuses it once the flags are
  // cleared.
  g->flags |= 0x4000;
  EXPECT_EQ(sel_root_no_flag200(l), g);
  EXPECT_EQ(sel_root_no_flag4000(l), nullptr);
  EXPECT_EQ(sel_root_flag_c280(l), g);
  g->flags = 0;
  EXPECT_EQ(sel_root_flag_c280(l), nullptr);

  // The two finders are opposites on the root's selected bit, so exactly one of them answers with
  // g in each state. The marked and unmarked pair below works likewise on bit 1.
  EXPECT_EQ(sel_root_unselected(l), g);
  EXPECT_EQ(sel_root_selected(l), nullptr);
  g->flags2 |= ENT2_SELECTED;
  EXPECT_EQ(sel_root_unselected(l), nullptr);
  EXPECT_EQ(sel_root_selected(l), g);
  g->flags2 = 0;

  g->flags2 |= 1;
  EXPECT_EQ(sel_root_marked(l), g);
  EXPECT_EQ(sel_root_unmarked(l), nullptr);
  g->flags2 = 0;
  ENT_HEADER* top_line = scene_add(seg(3));
  EXPECT_EQ(sel_root_with_snaps(top_line), top_line);
  top_line->flags |= ENT_BOX_DISPLAY;
  EXPECT_EQ(sel_root_with_snaps(top_line), nullptr);
  EXPECT_EQ(sel_root_with_attr_class(top_line), nullptr);
}

TEST_F(SelRequestTest, AcceptPickedHonoursSelectedOwnersPartsRemoveModeAndOwnerOptions) {
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  ENT_HEADER* path = add(g, composite(OT_PATH));
  ENT_HEADER* l = add(path, seg());
  add(path, seg(1));
  EXPECT_EQ(sel_accept_picked(l), l);
  // The climb passes the path although it has two members, but it passes a group only if that
  // group has a single member. g holds just the path and is reached; g2 holds two objects, so the
  // climb stops at p2.
  sel_state.owner_options = 1;
  EXPECT_EQ(sel_accept_picked(l), g);  // up through the path and the group of one member
  ENT_HEADER* g2 = scene_add(composite(OT_GROUP));
  ENT_HEADER* p2 = add(g2, composite(OT_PATH));
  add(g2, seg(9));
  ENT_HEADER* l2 = add(p2, seg(2));
  EXPECT_EQ(sel_accept_picked(l2), p2);  // two members: the group is not climbed
  sel_state.owner_options = 0;

  // The object filter climbs to the first owner of a filtered-in type.
  std::memset(&sel_req.filter_types, 0, sizeof sel_req.filter_types);
  typeset_add(&sel_req.filter_types, OT_PATH);
  EXPECT_EQ(sel_accept_picked(l), path);
  bitset_add(&sel_req.filter_types, omod_table.all);

  // Selecting the path blocks both directions: the line below it has a selected owner and the
  // group above it has a selected part.
  path->flags2 |= ENT2_SELECTED;
  EXPECT_EQ(sel_accept_picked(l), nullptr);    // an owner is selected
  EXPECT_EQ(sel_accept_picked(g), nullptr);    // a part is selected
  // Remove mode turns the question round: it wants something already selected, so the line now
  // leads to the path, while l2 has no selected owner and is refused.
  sel_state.remove_mode = 1;
  EXPECT_EQ(sel_accept_picked(l), path);       // its nearest selected owner
  EXPECT_EQ(sel_accept_picked(l2), nullptr);   // nothing selected there
  sel_state.remove_mode = 0;
  path->flags2 = 0;

  // The pick hook stands in first; with check_owners the candidate finders use it.
  static ENT_HEADER* stand_in;
  stand_in = g2;
  hook_set(HOOK_RESOLVE_PICK, +[](ENT_HEADER*) { return stand_in; });
  sel_req.check_owners = 1;
  // The line belongs to g, yet the answer is g2, because the hook's object is taken before the
  // climb begins.
  EXPECT_EQ(sel_root_unmarked(l), g2);
}

TEST_F(SelRequestTest, SelectionListStepsKeepListAndBitInStep) {
  ENT_HEADER* a = scene_add(seg());
  ENT_HEADER* b = scene_add(seg(1));
  EXPECT_EQ(sel_add(a, 1), 1);
  // A second add of a selected object answers 0 and does not list it twice.
  EXPECT_EQ(sel_add(a, 1), 0);
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(a->flags2 & (ENT2_SELECTED | ENT2_MARKER), ENT2_SELECTED | ENT2_MARKER);

  // on_unselect answering 0: -1, and the object is out of the list already.
  static int unselects;
  unselects = 0;
  // The callback refuses, but it runs after the object has left the list and lost its bit. -1
  // therefore reports the refusal and does not mean that the object is still selected.
  sel_req.on_unselect = [](ENT_HEADER*) {
    ++unselects;
    return 0;
  };
  EXPECT_EQ(sel_remove(a, nullptr, 0), -1);
  EXPECT_EQ(unselects, 1);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(a->flags2 & ENT2_SELECTED, 0);
  EXPECT_EQ(sel_remove(a, nullptr, 0), 0);  // not selected, not forced
  // Forced removal reaches the callback even though a is no longer selected, hence -1 again and
  // not 0.
  EXPECT_EQ(sel_remove(a, nullptr, 1), -1);
  sel_req.on_unselect = nullptr;

  // Removed into another list; on_select replaces the highlight.
  static std::vector<ENT_HEADER*> selected;
  selected.clear();
  // With a callback in place, selecting b still lists it but leaves the marker bit off, since
  // showing the selection is now the callback's task.
  sel_req.on_select = [](ENT_HEADER* e) { selected.push_back(e); };
  ASSERT_EQ(sel_add(b, 1), 1);
  EXPECT_EQ(selected, std::vector<ENT_HEADER*>{b});
  EXPECT_EQ(b->flags2 & ENT2_MARKER, 0);
  ENT_LIST removed{};
  EXPECT_EQ(sel_remove(b, &removed, 0), 1);
  EXPECT_EQ(removed.first, b);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  // The local list threads b through link slot 1, the slot the selection uses too. b has to be
  // unlinked before it is selected again below.
  lst_remove_in_slot(1, &removed, b);
  sel_req.on_select = nullptr;

  // The previous selection stays listed, unhighlighted, until the first
  // append of the next prompt empties it.
  sel_add(a, 1);
  sel_add(b, 1);
  sel_unhighlight_all();
  // Only the bits are gone; both objects are still listed. That lets b be added again below as if
  // it were new.
  EXPECT_EQ(scene_state.scene_selection.count, 2);
  EXPECT_EQ(a->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
  // The flag makes the next append empty the list first and then clears itself. So b alone remains
  // after the first add, and a joins it with the second.
  sel_state.sel_empty_on_append = 1;
  EXPECT_EQ(sel_add(b, 1), 1);
  EXPECT_EQ(sel_state.sel_empty_on_append, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(scene_state.scene_selection.first, b);
  EXPECT_EQ(sel_add(a, 1), 1);
  EXPECT_EQ(scene_state.scene_selection.last, a);
  // Without append only the bit is set.
  ENT_HEADER* c = scene_add(seg(2));
  EXPECT_EQ(sel_add(c, 0), 1);
  EXPECT_EQ(scene_state.scene_selection.count, 2);
  EXPECT_NE(c->flags2 & ENT2_SELECTED, 0);

  // A previous selection still drawn highlighted loses the highlight as the
  // first append drops it.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) e->flags2 |= ENT2_MARKER;
  ENT_HEADER* kept = scene_state.scene_selection.first;
  ENT_HEADER* d = scene_add(seg(3));
  sel_state.sel_empty_on_append = 1;
  EXPECT_EQ(sel_add(d, 1), 1);
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(kept->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
}

TEST_F(SelRequestTest, HistoryKeepsTheLastFiveSteps) {
  std::int32_t h[SEL_HISTORY_MAX] = {};
  int n = 0;
  // The push returns the new count, which stops at 5. The sixth value moves the others down by one
  // and drops the oldest, 10; pushing 70 drops 20 in the same way.
  for (std::int32_t step = 1; step <= 6; ++step) n = sel_history_push(h, n, step * 10);
  EXPECT_EQ(n, 5);
  EXPECT_EQ((std::vector<std::int32_t>(h, h + 5)), (std::vector<std::int32_t>{20, 30, 40, 50, 60}));
  n = sel_history_push(h, n, 70);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(h[0], 30);
  EXPECT_EQ(h[4], 70);
}

TEST_F(SelRequestTest, TreeReversalTurnsArcsTogglesBitsAndStopsAtInserts) {
  const std::int32_t blk = block();
  // This arc belongs to the block, not to the tree under g. The insert refers to it, so it shows
  // whether the reversal stops there.
  ENT_HEADER* in_block = arc({1, 0, 0}, {0, 1, 0}, 0, GEO_HALF_PI);
  lst_append_in_slot(0, &block_at(blk)->members, in_block);
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  ENT_HEADER* a = add(g, arc({1, 0, 0}, {0, 1, 0}, 0, GEO_HALF_PI));
  ENT_HEADER* ins = add(g, insert(blk, identity()));
  ENT_HEADER* l = add(g, seg());
  EXPECT_EQ(obj_tree_reverse(g), 1);
  // Reversing an arc negates its sweep. The insert only toggles its own bit, the block's arc stays
  // as it was, and the line keeps its start point.
  EXPECT_EQ(ent_data_as<ARC_DATA>(a)->sweep, -GEO_HALF_PI);
  EXPECT_EQ(ins->flags2 & ENT2_REVERSED, ENT2_REVERSED);
  EXPECT_EQ(ent_data_as<ARC_DATA>(in_block)->sweep, GEO_HALF_PI);
  EXPECT_EQ(ent_data_as<LINE_DATA>(l)->start.x, 0);
  // The insert's bit is a toggle, so a second reversal clears it again.
  EXPECT_EQ(obj_tree_reverse(ins), 1);
  EXPECT_EQ(ins->flags2 & ENT2_REVERSED, 0);
}

// The pick in a plan view of 100 × 100 pixels over world 0..100.
class SelViewPickTest : public SelRequestTest {
 protected:
  void SetUp() override {
    SelRequestTest::SetUp();
    views_init();
    view_coords_reset();
    // The current view is chosen first, because the plan set-up below works through view_current.
    view_set_current(0);
    ASSERT_EQ(view_init_plan(&views_state.view_current->proj, 0, 0, 100, 100), 1);
  }
  void TearDown() override {
    // The hit is released and emptied while the views and the model still exist.
    pick_hit_release(&sel_state.sel_pick_hit);
    sel_state.sel_pick_hit = PICK_HIT{};
    views_free();
    SelRequestTest::TearDown();
  }
  void put(DlCode code, const std::uint8_t* payload) {
    ASSERT_TRUE(dl_put_record(&views_state.view_current->display_list, code, payload));
  }
  // Starts an object in the display list; the segments put after it count as its drawing until the
  // next object record.
  void object(ENT_HEADER* e, DlCode code = DL_OBJECT) {
    std::uint8_t p[16];
    dl_encode_object({e, e->type, 7, 0, 0}, p);
    put(code, p);
  }
  void segment(float x1, float y1, float x2, float y2) {
    const float s[4] = {x1, y1, x2, y2};
    std::uint8_t p[16];
    dl_encode_segment(s, p);
    put(DL_SEGMENT, p);
  }
  void end() { put(DL_END, nullptr); }
  // Screen pixels of a world point.
  void aim(double x, double y) {
    D_POINT v;
    const D_POINT w{x, y, 0};
    view_world_to_view(&w, &v);
    // Stores the pixels where a point pick, the call with first argument 0, looks for its
    // position.
    view_project_xy(&v, &sel_state.sel_pick_at[0], &sel_state.sel_pick_at[1]);
  }
};

TEST_F(SelViewPickTest, APickResolvesTheHitAndAResolvedOwnerGivesNoElement) {
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  ENT_HEADER* member = add(g, line({10, 50, 0}, {90, 50, 0}));
  ENT_HEADER* alone = scene_add(line({50, 10, 0}, {50, 30, 0}));
  // The display list is written by hand: the group, its member as a component with one segment,
  // then the single line, and an end record. The pick works on these records, so their coordinates
  // must match the objects.
  object(g);
  object(member, DL_COMPONENT);
  segment(10, 50, 90, 50);
  object(alone);
  segment(50, 10, 50, 30);
  end();

  int type = -1, element = 7;
  ENT_HEADER* out = nullptr;
  aim(30, 50);
  ASSERT_EQ(pick_object_in_view(0, 1, &type, &out, &element), 3);
  EXPECT_EQ(out, g);
  EXPECT_EQ(type, OT_GROUP);
  // element starts as 7 so that the -1 is seen to be written. The drawn member was hit, but the
  // result is its owner, to which an element index of the member would not apply.
  EXPECT_EQ(element, -1);
  EXPECT_EQ(sel_state.sel_pick_hit.drawn, member);

  // The hit left its element for the nearest point: the line's point under the cursor.
  D_POINT ref, near;
  const D_POINT cursor{30, 52, 0};
  view_world_to_view(&cursor, &ref);
  // The group itself has no nearest point. It works here because the pick just made remembers the
  // drawn member; the cursor at y = 52 then falls on that line at (30, 50).
  ASSERT_EQ(obj_nearest_point(g, &ref, &near), 1);
  EXPECT_NEAR(near.x, 30, 1e-9);
  EXPECT_NEAR(near.y, 50, 1e-9);

  aim(50, 20);
  ASSERT_EQ(pick_object_in_view(0, 1, &type, &out, &element), 3);
  EXPECT_EQ(out, alone);
  EXPECT_EQ(element, -1);  // a plain segment has no element index

  sel_req.root_finder = &obj_top_level_only;
  aim(70, 50);
  // 3 says that something was hit, not that it was accepted: the finder refuses the line in the
  // group, so out is null and reject_message has the reason. 4 below means nothing was hit.
  ASSERT_EQ(pick_object_in_view(0, 1, &type, &out, &element), 3);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(sel_state.reject_message, 13161);

  aim(80, 80);
  EXPECT_EQ(pick_object_in_view(0, 1, &type, &out, nullptr), 4);
  EXPECT_EQ(out, nullptr);

  // A window pick between the stored corners.
  sel_req.root_finder = &obj_root;
  // The box from (45, 5) to (55, 35) encloses the short line from (50, 10) to (50, 30) and misses
  // the one at y = 50.
  sel_state.sel_pick_corners[0][0] = 45;
  sel_state.sel_pick_corners[0][1] = 5;
  sel_state.sel_pick_corners[1][0] = 55;
  sel_state.sel_pick_corners[1][1] = 35;
  ASSERT_EQ(pick_object_in_view(1, 1, &type, &out, nullptr), 3);
  EXPECT_EQ(out, alone);
}

TEST_F(SelViewPickTest, NearestIndexTiesGoToTheFirstElseTheHighest) {
  const D_POINT ref{0, 0, 0};
  // Depth does not count: both points fall on the same spot, and the first index is kept although
  // the second differs in z.
  const D_POINT same_xy[] = {{3, 4, 0}, {3, 4, 9}};
  EXPECT_EQ(pts_nearest_index(&ref, same_xy, 2), 0);
  // Indices 1, 2 and 3 are all 5 away but at different places, and the highest wins. Its z of 1
  // lets the next check see that the vertex really is number 3.
  const D_POINT ties[] = {{9, 0, 0}, {0, 5, 0}, {5, 0, 0}, {0, -5, 1}, {7, 0, 0}};
  EXPECT_EQ(pts_nearest_index(&ref, ties, 5), 3);
  D_POINT out{};
  ASSERT_EQ(curve_nearest_vertex(&ref, ties, 5, &out), &out);
  EXPECT_EQ(out.z, 1);
  // An empty array also gives index 0, so the count must be checked before the index is used.
  // curve_nearest_vertex answers null in that case.
  EXPECT_EQ(pts_nearest_index(&ref, ties, 0), 0);
  // Past the 16-bit range the index does not wrap.
  std::vector<D_POINT> many(40000, D_POINT{50, 50, 0});
  many[35000] = {1, 1, 0};
  EXPECT_EQ(pts_nearest_index(&ref, many.data(), static_cast<int>(many.size())), 35000);
  EXPECT_EQ(curve_nearest_vertex(&ref, ties, 0, &out), nullptr);
}

TEST_F(SelViewPickTest, NearestPointsOfPointsLinesCirclesAndArcs) {
  // References are passed in view coordinates while the results are compared in world ones, so the
  // tests convert each reference first.
  auto view_of = [](double x, double y) {
    D_POINT v;
    const D_POINT w{x, y, 0};
    view_world_to_view(&w, &v);
    return v;
  };
  D_POINT out{};
  const D_POINT p{1, 2, 3};
  D_POINT ref = view_of(50, 50);
  ASSERT_EQ(elem_nearest_point(GEO_KIND_POINT, &p, &ref, &out), 1);
  EXPECT_EQ(out.z, 3);

  const LINE_DATA l{{0, 0, 0}, {10, 0, 0}};
  ref = view_of(-5, 3);  // beyond the start: clamped
  ASSERT_EQ(elem_nearest_point(GEO_KIND_LINE, &l, &ref, &out), 1);
  EXPECT_NEAR(out.x, 0, 1e-12);
  ref = view_of(4, -2);
  ASSERT_EQ(elem_nearest_point(GEO_KIND_LINE, &l, &ref, &out), 1);
  EXPECT_NEAR(out.x, 4, 1e-9);

  const CIRCLE_DATA c{2, {0, 0, 1}, {10, 10, 0}};
  // The reference is straight above the centre (10, 10), so the nearest point is one radius up, at
  // (10, 12).
  ref = view_of(10, 20);
  ASSERT_EQ(elem_nearest_point(GEO_KIND_CIRCLE, &c, &ref, &out), 1);
  EXPECT_NEAR(out.x, 10, 1e-9);
  EXPECT_NEAR(out.y, 12, 1e-9);

  // A quarter arc from angle 0 to π/2: a reference below it gives the nearer end.
  ARC_DATA a{};
  static_cast<CIRCLE_DATA&>(a) = c;
  a.start = {12, 10, 0};
  a.end = {10, 12, 0};
  a.start_angle = 0;
  a.sweep = GEO_HALF_PI;
  // (15, 15) is seen from the centre at 45 degrees, inside the sweep, so the point lies √2 from
  // the centre in both x and y.
  ref = view_of(15, 15);
  ASSERT_EQ(elem_nearest_point(GEO_KIND_ARC, &a, &ref, &out), 1);
  EXPECT_NEAR(out.x, 10 + std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(out.y, 10 + std::sqrt(2.0), 1e-9);
  // This direction is outside the sweep. The start (12, 10) is about 5.1 away and the end (10, 12)
  // about 7.6, so the start is returned.
  ref = view_of(13, 5);
  ASSERT_EQ(elem_nearest_point(GEO_KIND_ARC, &a, &ref, &out), 1);
  EXPECT_NEAR(out.x, 12, 1e-12);
  EXPECT_NEAR(out.y, 10, 1e-12);

  geo_error = 0;
  // A polyline is not among the kinds this function handles; it answers 0 with error 13111.
  EXPECT_EQ(elem_nearest_point(GEO_KIND_POLYLINE, &a, &ref, &out), 0);
  EXPECT_EQ(geo_error, 13111);

  // An object given without a pick is its own element; a Group has none.
  ENT_HEADER* e = scene_add(line({0, 5, 0}, {10, 5, 0}));
  ref = view_of(7, 0);
  ASSERT_EQ(obj_nearest_point(e, &ref, &out), 1);
  EXPECT_NEAR(out.x, 7, 1e-9);
  EXPECT_NEAR(out.y, 5, 1e-9);
  // A group that was not picked has no remembered element to measure against, so the call fails
  // with 13216, unlike the group picked through its member in the first test of this view.
  ENT_HEADER* g = scene_add(composite(OT_GROUP));
  geo_error = 0;
  EXPECT_EQ(obj_nearest_point(g, &ref, &out), 0);
  EXPECT_EQ(geo_error, 13216);
}

}  // namespace
