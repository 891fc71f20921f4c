// The visibility and transparency tables applied to furniture and plain
// objects, their defaults, and the switch dialogs played by answer scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "furniture/tests/placement_fixture.h"
#include "furniture/views/view_commands.h"
#include "furniture/views/view_direction.h"
#include "furniture/views/view_filters.h"
#include "furniture/views/view_seams.h"
#include "geom/model/o_record.h"
#include "geom/tests/geo_test.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_rec.h"

namespace {

// The filter tables, the module data and the seams are globals, so each test starts and ends with
// them at their initial values; a switch left over from one test would otherwise decide what
// another sees.
class ViewFiltersTest : public place_test::PlacementTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    PlacementTest::SetUp();
    view_filters = ViewFilterState{};
    view_module = ViewModuleData{};
    amounts_.clear();
    // Stands in for the renderer and records each amount it is told. The lambda captures nothing,
    // so the amounts go to a static vector, which SetUp has to empty for every test.
    view_filter_seams.object_transparency = [](ENT_HEADER*, double amount) { amounts_.push_back(amount); };
  }
  void TearDown() override {
    view_filters = ViewFilterState{};
    view_module = ViewModuleData{};
    view_filter_seams = VIEW_FILTER_SEAMS{};
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    PlacementTest::TearDown();
  }
  ENT_HEADER* plain(int type) { return keep(obj_alloc(type)); }
  // A long element of the kind (ObjType 1).
  ENT_HEADER* long_element(int kind, int obj_type = 1) {
    // The kind is stored as an attribute on an ordinary cabinet; together with the object type it
    // decides which table row applies.
    ENT_HEADER* e = keep(cabinet({0, 0, 0}, {100, 100, 100}, obj_type));
    number(e, FA_LongsType, kind);
    return e;
  }
  static bool hidden(const ENT_HEADER* e) { return (e->flags & VIEW_FILTER_HIDDEN) != 0; }
  static bool transparent(const ENT_HEADER* e) { return (e->flags & VIEW_FILTER_TRANSPARENT) != 0; }
  static inline std::vector<double> amounts_;
};

// Every object whose flag should change starts with the opposite flag, so the result must come
// from ApplyVisibility. The dimension with NoHide starts visible and must stay so, although its
// row is off.
TEST_F(ViewFiltersTest, DefaultsHideDimensionsAndTextsWhileNoHideAndContactHaveTheirWay) {
  ENT_HEADER* dim = plain(OT_DIM);
  ENT_HEADER* text = plain(OT_TEXT);
  ENT_HEADER* kept_dim = plain(OT_DIM);
  yes(kept_dim, FA_NoHide);
  ENT_HEADER* other = plain(OT_LINE);
  ENT_HEADER* standing = keep(cabinet({0, 0, 0}, {600, 500, 700}, 0, 0));
  ENT_HEADER* touching = keep(cabinet({0, 0, 0}, {600, 500, 700}, 0, 0));
  number(touching, FA_Contact, 2);
  ENT_HEADER* odd_long = long_element(12);
  const struct {
    ENT_HEADER* object;
    bool hidden_before, hidden_after;
  } cases[] = {
      {dim, false, true},       {text, false, true},          {kept_dim, false, false},
      {other, true, false},     {standing, true, false},      {touching, false, true},
      {odd_long, true, true},   // a kind of no row keeps its flag either way
  };
  ResetViewFilters(1, 1);
  for (const auto& c : cases) {
    c.object->flags = c.hidden_before ? VIEW_FILTER_HIDDEN : 0;
    ApplyVisibility(c.object);
    EXPECT_EQ(hidden(c.object), c.hidden_after) << ViewFilterRow(c.object, 0);
  }
  // The other half of the check for an object without a row: in the table its set flag stayed set,
  // and here its clear flag stays clear.
  odd_long->flags = 0;
  ApplyVisibility(odd_long);
  EXPECT_FALSE(hidden(odd_long));
  // Contact hides even where the row shows.
  view_filters.visibility[5] = 1;
  ApplyVisibility(touching);
  EXPECT_TRUE(hidden(touching));
}

TEST_F(ViewFiltersTest, RowsByKindWithRowSixteenSharedAndTheMembersOfAGroup) {
  ENT_HEADER* hanging = keep(cabinet({0, 0, 0}, {600, 300, 700}, 0, 1));
  // A row of -1 means that no switch applies and the object's flag is left alone. Row 16 serves
  // both long elements of kind 9 and objects of type 3. Dimensions and texts have visibility rows
  // 19 and 20 but no transparency row.
  const struct {
    ENT_HEADER* object;
    int visibility_row, transparency_row;
  } cases[] = {
      {long_element(0), 7, 7},    {long_element(9, 2), 16, 16}, {long_element(12), -1, -1},
      {keep(cabinet({0, 0, 0}, {1, 1, 1}, 3)), 16, 16},  {keep(cabinet({0, 0, 0}, {1, 1, 1}, 4)), 17, 17},
      {keep(cabinet({0, 0, 0}, {1, 1, 1}, 7)), -1, -1},  {hanging, 6, 6},
      {plain(OT_DIM), 19, -1},    {plain(OT_TEXT), 20, -1}, {plain(OT_LINE), 18, 18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewFilterRow(c.object, 0), c.visibility_row);
    EXPECT_EQ(ViewFilterRow(c.object, 1), c.transparency_row);
  }
  // Other objects are not filtered once the module's count is above 1.
  view_module.other_row_limit = 2;
  EXPECT_EQ(ViewFilterRow(plain(OT_LINE), 0), -1);
  // Back to 1, or plain objects would have no row and switching row 18 off below couldn't hide the
  // group's member.
  view_module.other_row_limit = 1;

  // Row 16 off hides kind 9 long elements and ObjType 3 alike, and reaches
  // into a group's members.
  ResetViewFilters(1, 0);
  view_filters.visibility[16] = 0;
  ENT_HEADER* nine = long_element(9);
  ENT_HEADER* three = keep(cabinet({0, 0, 0}, {1, 1, 1}, 3));
  // Kind 8 is the neighbour of kind 9 and must stay visible, which shows that row 16 doesn't reach
  // further down.
  ENT_HEADER* eight = long_element(8);
  ApplyVisibility(nine);
  ApplyVisibility(three);
  ApplyVisibility(eight);
  EXPECT_TRUE(hidden(nine));
  EXPECT_TRUE(hidden(three));
  EXPECT_FALSE(hidden(eight));
  // The group itself is hidden by row 16, yet its member is judged by its own row. Hiding a group
  // therefore doesn't set the flag on its members.
  ENT_HEADER* member = omod_member_list(three)->first;
  EXPECT_FALSE(hidden(member));  // a plain box: row 18 shows it
  view_filters.visibility[18] = 0;
  // Applied to the group, not to the member: the call walks down to the member even though the
  // group is already hidden.
  ApplyVisibility(three);
  EXPECT_TRUE(hidden(member));
}

TEST_F(ViewFiltersTest, TransparencyFollowsItsTableAndTellsTheRenderOnlyOfChanges) {
  ENT_HEADER* standing = keep(cabinet({0, 0, 0}, {600, 500, 700}, 0, 2));
  ENT_HEADER* hanging = keep(cabinet({0, 0, 0}, {600, 300, 700}, 0, 1));
  ENT_HEADER* touching = keep(cabinet({0, 0, 0}, {600, 500, 700}, 0, 0));
  // The value is 0, yet the object is still exempt below: for transparency the presence of the
  // attribute counts, not its value.
  number(touching, FA_Contact, 0);
  ENT_HEADER* odd_long = long_element(12);
  std::vector<ENT_HEADER*> all{standing, hanging, touching, odd_long};
  ResetViewFilters(0, 1);
  for (ENT_HEADER* e : all) ApplyTransparency(e);
  for (ENT_HEADER* e : all) EXPECT_FALSE(transparent(e));
  // The rows of these objects are off after the reset and their flags were clear already, so no
  // flag changes and the renderer is told nothing.
  EXPECT_TRUE(amounts_.empty());

  // Row 5 covers the standing cabinets. Of the four objects only one may react: the hanging
  // cabinet has row 6, the touching one has a Contact attribute, and kind 12 has no row.
  view_filters.transparency[5] = 1;
  for (ENT_HEADER* e : all) ApplyTransparency(e);
  EXPECT_TRUE(transparent(standing));
  EXPECT_FALSE(transparent(hanging));
  EXPECT_FALSE(transparent(touching));  // a Contact attribute keeps the flag
  EXPECT_FALSE(transparent(odd_long));
  // A single entry for four calls: 0.8 is sent when the flag goes on, and 0.0 when it goes off
  // again below.
  EXPECT_EQ(amounts_, std::vector<double>{0.8});
  ApplyTransparency(standing);  // no change, nothing told
  EXPECT_EQ(amounts_.size(), 1u);

  view_filters.transparency[5] = 0;
  ApplyTransparency(standing);
  EXPECT_FALSE(transparent(standing));
  EXPECT_EQ(amounts_, (std::vector<double>{0.8, 0.0}));

  // While a standard view is built only the flag changes.
  view_filters.transparency[5] = 1;
  view_filters.suppress_transparency = true;
  ApplyTransparency(standing);
  EXPECT_TRUE(transparent(standing));
  // The count stays at two although the flag has just changed, so suppression holds back the
  // message to the renderer and not the flag.
  EXPECT_EQ(amounts_.size(), 2u);
}

TEST_F(ViewFiltersTest, TheExportShowsEverythingAndThenSetsOnlyWhatIsNotReady) {
  ENT_HEADER* dim = in_scene(obj_alloc(OT_DIM));
  ENT_HEADER* cabinet_in_scene = in_scene(cabinet({0, 0, 0}, {600, 500, 700}, 0, 0));
  // Nothing is filtered yet: nothing to clear.
  dim->flags = VIEW_FILTER_HIDDEN;
  // Does nothing while visibility_ready is false, so a hidden flag set by other means survives.
  ClearDisplayFilter();
  EXPECT_TRUE(hidden(dim));
  ResetViewFilters(1, 0);
  ApplyViewFiltersToScene(1, 0);
  // Set by hand, since the default tables would show this cabinet. The clearing must remove the
  // flag from every object in the scene, not only from those whose row is off.
  cabinet_in_scene->flags |= VIEW_FILTER_HIDDEN;
  ClearDisplayFilter();
  EXPECT_FALSE(hidden(dim));
  EXPECT_FALSE(hidden(cabinet_in_scene));
  // Clearing also marks the visibility table as not ready, so the next InitDisplayFilterDefaults
  // fills it again.
  EXPECT_FALSE(view_filters.visibility_ready);
  // A value set by hand in a table marked ready. InitDisplayFilterDefaults fills just the
  // visibility table here, and overwriting this one would lose switches already chosen.
  view_filters.transparency[3] = 1;
  view_filters.transparency_ready = true;
  InitDisplayFilterDefaults();
  EXPECT_TRUE(view_filters.visibility_ready);
  EXPECT_EQ(view_filters.visibility[19], 0);
  EXPECT_EQ(view_filters.transparency[3], 1);  // ready: left as it was
  // Saved default switches of the module stand in for the built-in ones.
  view_module.has_saved_defaults = true;
  // Nearly the reverse of the built-in defaults, which hide texts through row 20 and show cabinets
  // through row 5, so equality can't come about by chance.
  view_module.saved_defaults.fill(0);
  view_module.saved_defaults[20] = 1;
  ResetViewFilters(1, 0);
  EXPECT_EQ(view_filters.visibility, view_module.saved_defaults);
}

TEST_F(ViewFiltersTest, TheSwitchDialogsTakeTheirCheckRows) {
  // The dialogs need their templates found by name; TearDown takes the finder away again.
  tmpl_language_finder_install();
  ResetViewFilters(1, 1);
  // Visibility rows 4..21: row 4 is the first check, row 16 the thirteenth.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 500 0\ncheck 548 0\ncheck 568 1\npress 1201\n").empty());
  // Check ids go up in steps of 4 from 500, which is row 4. So 548 is row 4 + 48 / 4 = 16, and 568
  // is row 4 + 68 / 4 = 21. Button 1201 accepts and the dialog returns 3.
  ASSERT_EQ(VisibilityDialog(&view_filters.visibility, "v"), 3);
  EXPECT_EQ(view_filters.visibility[4], 0);
  EXPECT_EQ(view_filters.visibility[16], 0);
  EXPECT_EQ(view_filters.visibility[21], 1);
  EXPECT_EQ(view_filters.visibility[5], 1);
  // Cancelled: nothing taken.
  const ViewSwitches before = view_filters.visibility;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 504 0\npress 1202\n").empty());
  // Check 504 is row 5, which is on at this point, so taking the cancelled answer would make the
  // table differ from the copy. Button 1202 cancels and the result is 0.
  EXPECT_EQ(VisibilityDialog(&view_filters.visibility, "v"), 0);
  EXPECT_EQ(view_filters.visibility, before);
  // Transparency rows 5..18.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 500 1\ncheck 552 1\npress 1201\n").empty());
  // The same ids start one row later here: 500 is row 5, and 552 is row 5 + 52 / 4 = 18.
  ASSERT_EQ(TransparencyDialog(&view_filters.transparency, "t"), 3);
  EXPECT_EQ(view_filters.transparency[5], 1);
  EXPECT_EQ(view_filters.transparency[18], 1);
  EXPECT_EQ(view_filters.transparency[0], 1);
  EXPECT_EQ(view_filters.transparency[4], 0);
}

}  // namespace

namespace {

// The views are built after the placement fixture is ready and freed before it is torn down, so
// pointers into view_array hold only within a test.
class ViewDirectionTest : public place_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    views_init();
  }
  void TearDown() override {
    views_free();
    view_module = ViewModuleData{};
    PlacementTest::TearDown();
  }
  // The unit vector from the target to the eye, that is, towards the viewer. ViewFromDirection
  // takes its direction in the same sense, so the two can be compared directly.
  static D_POINT along(const VIEW_PROJ& p) {
    D_POINT d{p.eye.x - p.target.x, p.eye.y - p.target.y, p.eye.z - p.target.z};
    vec3_normalize(&d);
    return d;
  }
  static void expect_point(const D_POINT& a, const D_POINT& b) {
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
  }
};

TEST_F(ViewDirectionTest, AFittedViewLooksAtTheSceneAlongTheDirection) {
  VIEW_REC* view = &views_state.view_array[1];
  const VIEW_PROJ before = view->proj;
  // An empty scene: nothing to fit, the view stays.
  EXPECT_EQ(ViewFromDirection(D_POINT{1, 0, 0}, 1, view), 1);
  expect_point(view->proj.eye, before.eye);

  in_scene(cabinet({0, 0, 0}, {600, 400, 800}, 0));
  // Two of the directions aren't of unit length: only where they point may matter, not how long
  // they are. For the view from above, the larger size is 600 and the distance is half of it, 300.
  const struct {
    D_POINT direction;
    double distance;  // the larger of the box's sizes across the direction
  } cases[] = {
      {{1, 0, 0}, 800},        // across x: 400 wide, 800 high
      {{0, -2, 0}, 800},
      {{0, 0, 5}, 300},        // from above: 600 by 400, halved
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ViewFromDirection(c.direction, 1, view), 1);
    // The target is the middle of the scene's box, half of 600, 400 and 800, whatever the
    // direction.
    expect_point(view->proj.target, D_POINT{300, 200, 400});
    D_POINT unit = c.direction;
    vec3_normalize(&unit);
    expect_point(along(view->proj), unit);
    const D_POINT& e = view->proj.eye;
    const D_POINT& t = view->proj.target;
    EXPECT_NEAR(std::sqrt((e.x - t.x) * (e.x - t.x) + (e.y - t.y) * (e.y - t.y) + (e.z - t.z) * (e.z - t.z)),
                c.distance, 1e-6);
  }
  // No direction: the active view's own.
  ASSERT_EQ(ViewFromDirection(D_POINT{1, 1, 1}, 1, views_state.view_current), 1);
  ASSERT_EQ(ViewFromDirection(D_POINT{0, 0, 0}, 1, view), 1);
  const double k = 1 / std::sqrt(3.0);
  expect_point(along(view->proj), D_POINT{k, k, k});
}

TEST_F(ViewDirectionTest, TheSavedViewComesBackOnceWithItsKindAndDrawingFlag) {
  view_filters = ViewFilterState{};
  VIEW_REC& v = views_state.view_array[2];
  // Restoring needs two things, tables that have been set and a saved view; each refusal here
  // lacks one of them.
  EXPECT_EQ(RestoreSavedView(), 0);  // the tables not yet set
  ResetViewFilters(1, 1);
  EXPECT_EQ(RestoreSavedView(), 0);  // nothing saved
  view_filters.saved_views[2] = v.proj;
  // Only the eye differs from the view's present projection, which is enough to show that the
  // saved one was copied back. The kind and the drawing flag are kept in arrays of their own, by
  // the same view index.
  view_filters.saved_views[2].eye = D_POINT{1, 2, 3};
  view_filters.saved_kind[2] = 1;
  view_filters.saved_drawn[2] = VIEW_DRAWN;
  view_filters.view_saved[2] = true;
  // Cleared so that the drawn flag seen later can only come from the saved state; the switch of
  // row 5 is turned off for the same reason.
  v.flags = 0;
  view_filters.visibility[5] = 0;
  EXPECT_EQ(RestoreSavedView(), 1);
  expect_point(v.proj.eye, D_POINT{1, 2, 3});
  EXPECT_EQ(v.proj.kind, 1);
  EXPECT_EQ(v.flags & VIEW_DRAWN, VIEW_DRAWN);
  EXPECT_EQ(view_filters.visibility[5], 1);  // the tables back at their defaults
  // A saved view is used up by restoring it, so a second call finds nothing.
  EXPECT_EQ(RestoreSavedView(), 0);
  // This fixture's TearDown resets view_module but not view_filters, so the test has to put the
  // tables back itself.
  view_filters = ViewFilterState{};
}

}  // namespace
