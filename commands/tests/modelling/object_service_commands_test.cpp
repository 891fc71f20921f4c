// frame, place, objident and renew at the command prompt.
#include "commands/modelling/object_service_commands.h"

#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_extents.h"
#include "scene/frameobj/frame_items.h"
#include "scene/undo/undo.h"
#include "input/txtlist.h"

namespace {

using modelling_test::ModellingTest;

class ObjectServiceTest : public ModellingTest {
 protected:
  // Objects and undo records are released first, while the environment that the base class takes
  // down still stands.
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    ModellingTest::TearDown();
  }
};

// 70000 lines fill two frames of 32000 and leave 6000 for a third. As more than one frame results,
// they are gathered in a group, which becomes the only object in the scene.
TEST_F(ObjectServiceTest, FrameFillsFramesOf32000InOneGroup) {
  for (int i = 0; i < 70000; ++i) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{{0, double(i), 0}, {1, double(i), 0}};
    lst_append_in_slot(0, &scene_state.scene_objects, e);
  }
  type({"frame all done"});
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* g = scene_state.scene_objects.first;
  ASSERT_EQ(g->type, OT_GROUP);
  std::vector<std::int32_t> counts;
  for (ENT_HEADER* f = ent_data_as<GROUP_DATA>(g)->members.first; f; f = f->links[0].next) {
    ASSERT_EQ(f->type, OT_FRAME);
    EXPECT_EQ(f->owner, g);
    counts.push_back(frame_item_count(ent_data_as<FRAME_DATA>(f)));
  }
  EXPECT_EQ(counts, (std::vector<std::int32_t>{32000, 32000, 6000}));
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(g, &lo, &hi));
  // The last line lies at y = 69999, so the extents reach it only if the final, partly filled
  // frame kept its items.
  EXPECT_NEAR(hi.y, 69999, 1e-9);
  // One step: undone, the lines are back.
  type({"undo 1"});
  EXPECT_EQ(scene_state.scene_objects.count, 70000);
}

// Two curves fit into one frame, so it stands in the scene directly, with no group around it and
// one item for each curve.
TEST_F(ObjectServiceTest, FrameOfAFewCurvesIsOneFrame) {
  line("a", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{2, {0, 0, 1}, {5, 5, 0}};
  named(c, "c");
  type({"frame a c done"});
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* f = scene_state.scene_objects.first;
  ASSERT_EQ(f->type, OT_FRAME);
  EXPECT_EQ(frame_item_count(ent_data_as<FRAME_DATA>(f)), 2);
}

TEST_F(ObjectServiceTest, PlaceCarriesTheOwnFrameOntoTheUcs) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  auto* d = ent_data_as<GROUP_DATA>(g);
  mat4_identity(&d->placement);
  ENT_HEADER* member = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(member) = LINE_DATA{{0, 0, 0}, {1, 0, 0}};
  lst_append_in_slot(0, &d->members, member);
  member->owner = g;
  named(g, "g");
  // Already on the UCS (both identity): it stays.
  type({"place g"});
  EXPECT_NEAR(ent_data_as<GROUP_DATA>(g)->placement.m[3], 0, 1e-12);
  // Moved away, it comes back.
  MAT4 away;
  mat4_identity(&away);
  const D_POINT v{5, 6, 7};
  mat4_translate(&away, &v);
  // The shift is written straight into the placement, past any command, so the second place has a
  // real offset of 5, 6, 7 to remove. Elements 3, 7 and 11 of the matrix hold that shift.
  ent_data_as<GROUP_DATA>(g)->placement = away;
  type({"place g"});
  for (int k : {3, 7, 11}) EXPECT_NEAR(ent_data_as<GROUP_DATA>(g)->placement.m[k], 0, 1e-9) << k;
}

TEST_F(ObjectServiceTest, ObjidentStoresTheReferenceIntoTheVariableNamed) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  type({"objident a x"});
  std::int32_t reference = 0;
  // The lookup is asked with 1 here, where the helpers that set up a variable pass 0: it must find
  // what objident made, not make the variable itself.
  const MAC_REF x = mac_lookup_var("x", 1, 0);
  ASSERT_TRUE(x);
  ASSERT_TRUE(mac_get_typed_value(x, MAC_OBJECT, nullptr, &reference));
  // The variable holds an integer reference, not a pointer, so it is resolved to the object before
  // comparing.
  EXPECT_EQ(mac_ref_object(reference), a);
  EXPECT_EQ(cmd_renew(), 3);
}

// Only the part before the bracket counts towards the twelve characters; the index is kept whole.
// So a_rather_long_name[2] becomes 15 characters long, and abc with its long index stays as it is,
// since its name has only three.
TEST(ObjidentShorten, TwelveCharactersAndTheIndex) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"short", "short"},
      {"twelve_chars", "twelve_chars"},
      {"a_rather_long_name", "a_rather_lon"},
      {"a_rather_long_name[2]", "a_rather_lon[2]"},
      {"abc[12345678901234]", "abc[12345678901234]"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The name is shortened in place, so each case is copied into a writable buffer first.
    char text[81];
    std::snprintf(text, sizeof text, "%s", c.in);
    objident_shorten(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

std::string g_offered;
int g_listed = 0;
const char* g_chosen = "";

// Enter at the variable question offers the action editor over the object's
// names; the entry chosen, shortened, is the variable stored into; a refused
// editor stores nothing.
TEST_F(ObjectServiceTest, ObjidentOffersTheActionEditorOnEnter) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  g_offered.clear(), g_listed = 0, g_chosen = "";  // as an earlier run may have left them
  // The text buffer works both ways: it arrives with the name offered and leaves with the one
  // chosen. An empty choice returns 0, which stands for a refusal.
  objident_seams.action_edit = [](const char*, TXT_LIST* list, char* text, int size) {
    g_offered = text;
    g_listed = txtlist_count(list);
    std::snprintf(text, static_cast<std::size_t>(size), "%s", g_chosen);
    return *g_chosen ? 1 : 0;
  };
  // A variable answered directly never opens the editor.
  type({"objident a y"});
  EXPECT_TRUE(g_offered.empty());
  g_chosen = "chosen_variable_name";
  type({"objident a", ""});
  EXPECT_EQ(g_offered, "a");
  EXPECT_EQ(g_listed, 2);  // a and y name it
  std::int32_t reference = 0;
  // The first twelve characters of chosen_variable_name are chosen_varia, and that is the variable
  // that must hold the reference.
  const MAC_REF v = mac_lookup_var("chosen_varia", 1, 0);
  ASSERT_TRUE(v);
  ASSERT_TRUE(mac_get_typed_value(v, MAC_OBJECT, nullptr, &reference));
  EXPECT_EQ(mac_ref_object(reference), a);
  g_chosen = "";
  // Cleared so that the name checked next must come from this run of the editor, not from the one
  // before.
  g_offered.clear();
  type({"objident a", ""});
  EXPECT_EQ(g_offered, "a");
  // The full name must never have become a variable, neither by the earlier choice, which was
  // shortened, nor by the refusal.
  EXPECT_FALSE(mac_lookup_var("chosen_variable_name", 1, 0));
  // The hook is global and would otherwise answer for tests that run later.
  objident_seams.action_edit = nullptr;
}

}  // namespace
