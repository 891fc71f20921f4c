// The attribute commands typed at the command prompt: definitions made,
// edited and deleted through the keyword dialogues, values given to objects
// and removed again, and the values shown by attrinfo.
#include <algorithm>
#include <string>
#include <vector>

#include "scene/tests/attr/sys_attr_rows.h"
#include "commands/attributes/attr_ask.h"
#include "commands/attributes/attr_commands.h"
#include "commands/attributes/drawing_commands.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/sel_prompt.h"
#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/ui_text.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_values.h"

namespace {

using macro_test::Feed;
using macro_test::said;
using modelling_test::ModellingTest;

// The result of the last attribute command.
int g_result = -1;

class AttributeCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    cmd_set_handler(88, [] { return g_result = cmd_attribute(); });
    cmd_set_handler(89, [] { return g_result = cmd_attrobj(); });
    cmd_set_handler(96, [] { return g_result = cmd_attrinfo(); });
    attr_select_mode = 0;
    int count = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&count);
    for (int i = 0; i < count; ++i)
      if (rows[i].handler) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    undo_kinds_clear();
    attr_seams_remove();
    blk_free_stores();
    ModellingTest::TearDown();
  }
  // The lines typed; the last attribute command's result.
  static int run(std::vector<std::string> lines) {
    g_result = -1;
    Feed feed{};
    macro_test::g_feed = lines;
    mac_cmd_loop();
    return g_result;
  }
  static bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  static std::string value_of(ENT_HEADER* e, const char* name) {
    const std::int32_t d = blk_find_by_name(name);
    const std::int32_t v = obj_attr_find(d, e);
    if (v < 0) return "<none>";
    char text[300] = "";
    return attr_value_to_text(d, v, 0, text, sizeof text);
  }
};

TEST_F(AttributeCommandsTest, DefineChecksSizesByKind) {
  shown();
  // Width 5 allows 0..3 decimals: 4 is refused with the range, 2 taken.
  EXPECT_EQ(run({"attribute create \"len\" \"Length\" real 5 4", "2 done"}), 3);
  std::vector<std::string> lines = shown();
  EXPECT_TRUE(contains(lines, said(13239, "(0 - 3)")));
  const ATTR_DEF* d = blk_at(blk_find_by_name("len"));
  EXPECT_EQ(d->type, ATTR_NUMBER);
  EXPECT_EQ(d->width, 5);
  EXPECT_EQ(d->precision, 2);
  EXPECT_STREQ(d->prompt, "Length");
  // A width out of 1..16 is refused with its own range.
  EXPECT_EQ(run({"attribute create \"w\" \"\" real 17", "8 0 done"}), 3);
  EXPECT_TRUE(contains(shown(), said(13238, "(1 - 16)")));
  EXPECT_STREQ(blk_at(blk_find_by_name("w"))->prompt, "w");  // an empty label is the name
  // A switch's width is its longer value name.
  EXPECT_EQ(run({"attribute create \"flag\" \"F\" logical \"net\" \"da\" done"}), 3);
  d = blk_at(blk_find_by_name("flag"));
  EXPECT_EQ(d->type, ATTR_YESNO);
  EXPECT_EQ(d->width, 3);
  EXPECT_TRUE(d->flags & ATTR_FLAG_LIST);
  // A name in use is refused and asked again.
  EXPECT_EQ(run({"attribute create \"LEN\"", "\"t\" \"T\" string 20 20 done"}), 3);
  EXPECT_TRUE(contains(shown(), said(13236, "LEN")));
  EXPECT_EQ(blk_at(blk_find_by_name("t"))->type, ATTR_TEXT);
}

TEST_F(AttributeCommandsTest, DeleteTogglesChosenNamesAndSparesSystemDefinitions) {
  const std::int32_t a = blk_create("a", "", ATTR_TEXT, 10, 10, 0, nullptr);
  const std::int32_t b = blk_create("b", "", ATTR_TEXT, 10, 10, 0, nullptr);
  const std::int32_t sys = blk_create("$s", "", ATTR_TEXT, 10, 10, 0, nullptr);
  ASSERT_GT(b, 0);
  blk_at(sys)->flags |= ATTR_FLAG_SYSTEM;
  ENT_HEADER* l = line("l1", {0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(obj_set_attr(a, l, "x"));
  ASSERT_TRUE(obj_set_attr(sys, l, "y"));
  shown();
  // "a" chosen twice is taken out again; b and the system one are deleted.
  EXPECT_EQ(run({"attribute delete \"a\" \"b\" \"a\" \"$s\" done"}), 3);
  EXPECT_TRUE(contains(shown(), said(13241, "a")));
  EXPECT_EQ(blk_find_by_name("a"), a);
  EXPECT_EQ(blk_find_by_name("b"), 0);
  EXPECT_EQ(blk_find_by_name("$s"), sys);  // kept, but gone from every set
  EXPECT_EQ(value_of(l, "a"), "x");
  EXPECT_EQ(value_of(l, "$s"), "<none>");
}

TEST_F(AttributeCommandsTest, ASystemDefinitionTakesANewLabelButNoNewName) {
  const std::int32_t sys = blk_create("$s", "old", ATTR_TEXT, 10, 10, 0, nullptr);
  blk_at(sys)->flags |= ATTR_FLAG_SYSTEM;
  run({"attribute edit \"$s\" name \"other\"", "text \"new\" done"});
  EXPECT_EQ(blk_find_by_name("other"), 0);
  EXPECT_STREQ(blk_at(sys)->name, "$s");
  EXPECT_STREQ(blk_at(sys)->prompt, "new");
  // An ordinary one is renamed.
  const std::int32_t n = blk_create("n", "", ATTR_TEXT, 10, 10, 0, nullptr);
  EXPECT_EQ(run({"attribute edit \"n\" name \"m\" done"}), 3);
  EXPECT_EQ(blk_find_by_name("m"), n);
}

TEST_F(AttributeCommandsTest, AttrobjGivesEditsAndRemovesValues) {
  shown();
  EXPECT_EQ(run({"attrobj attach"}), 0);  // no definitions at all
  EXPECT_EQ(shown(), std::vector<std::string>{said(13243)});
  const std::int32_t len = blk_create("len", "Length", ATTR_NUMBER, 10, 1, 0, nullptr);
  blk_create("title", "Title", ATTR_TEXT, 20, 20, 0, nullptr);
  ENT_HEADER* l1 = line("l1", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* l2 = line("l2", {0, 1, 0}, {1, 1, 0});
  EXPECT_EQ(run({"attrobj attach \"len\" \"title\" done l1 12.5 \"door\" done"}), 3);
  EXPECT_EQ(value_of(l1, "len"), "12.5");
  EXPECT_EQ(value_of(l1, "title"), "door");
  EXPECT_EQ(undo_count(), 1);
  // Editing: l2 has no set: 13242 and the pick again.
  shown();
  EXPECT_EQ(run({"attrobj edit l2", "l1 \"len\" done 7 done"}), 3);
  EXPECT_TRUE(contains(shown(), said(13242)));
  EXPECT_EQ(value_of(l1, "len"), "7");
  EXPECT_EQ(value_of(l1, "title"), "door");
  // Removing one, then the only one left: the object has no attribute.
  EXPECT_EQ(run({"attrobj delete l1 \"title\" done"}), 3);
  EXPECT_EQ(value_of(l1, "title"), "<none>");
  EXPECT_EQ(run({"attrobj delete l1 \"len\" done"}), 3);
  EXPECT_EQ(value_of(l1, "len"), "<none>");
  EXPECT_EQ(attr_set_pairs(obj_attr_set_id(l1)).size(), 0u);
  // Undo takes the removal back.
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(value_of(l1, "len"), "7");
  // obj_attr_remove strips one definition.
  obj_attr_remove(l1, len);
  EXPECT_EQ(value_of(l1, "len"), "<none>");
  EXPECT_EQ(value_of(l2, "len"), "<none>");
}

// Tree mode: a picked object opens its tree and the chosen item is the
// target; the whole scene's tree opens from its keyword. Without the tree the
// command says so and asks again, where another mode still works.
ENT_HEADER* g_tree_choice = nullptr;
std::vector<ENT_HEADER*> g_tree_over;
int fake_tree(ENT_HEADER* object, const char*, AttrTreeHandler, ENT_HEADER** chosen) {
  g_tree_over.push_back(object);
  *chosen = g_tree_choice;
  return 3;
}

TEST_F(AttributeCommandsTest, TreeModeChoosesTheTargetInTheObjectsTree) {
  blk_create("len", "Length", ATTR_NUMBER, 10, 1, 0, nullptr);
  ENT_HEADER* l1 = line("l1", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* l2 = line("l2", {0, 1, 0}, {1, 1, 0});
  EXPECT_EQ(run({"attrobj attach \"len\" done l1 1 done"}), 3);
  shown();
  // Without the tree: the message drops the rest of its line, as 13242's does.
  attr_tree_seams.attr_objects_tree = nullptr;
  EXPECT_EQ(run({"attrobj edit tree l2", "wholly l1 \"len\" done 2 done"}), 3);
  EXPECT_TRUE(contains(shown(), said(33100)));
  EXPECT_EQ(value_of(l1, "len"), "2");
  attr_tree_seams.attr_objects_tree = &fake_tree;
  g_tree_choice = l1;
  g_tree_over.clear();
  EXPECT_EQ(run({"attrobj edit tree l2 \"len\" done 3 done"}), 3);
  EXPECT_EQ(value_of(l1, "len"), "3");
  EXPECT_EQ(run({"attrobj edit AllScene \"len\" done 4 done"}), 3);
  EXPECT_EQ(value_of(l1, "len"), "4");
  EXPECT_EQ(g_tree_over, (std::vector<ENT_HEADER*>{l2, nullptr}));
  attr_tree_seams = {};
  attr_select_mode = 0;
}

// An empty answer at a value opens the editor over the set's values.
TEST_F(AttributeCommandsTest, AnEmptyValueAnswerEditsInTheDialog) {
  tmpl_language_finder_install();
  attr_dialogs_install();
  blk_create("len", "Length", ATTR_NUMBER, 10, 1, 0, nullptr);
  blk_create("title", "Title", ATTR_TEXT, 20, 20, 0, nullptr);
  ENT_HEADER* l1 = line("l1", {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(run({"attrobj attach \"len\" \"title\" done l1 12.5 \"door\" done"}), 3);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 500 6*7\nset 504\npress 1201\n").empty());
  EXPECT_EQ(run({"attrobj edit l1 \"len\" \"title\" done ,", "done"}), 3);
  EXPECT_EQ(value_of(l1, "len"), "42");
  EXPECT_EQ(obj_attr_find(blk_find_by_name("title"), l1), 0);  // cleared in the dialog: the pair has no value
  attr_dialog_seams = {};
  plat::tmpl_set_finder(nullptr);
}

// The value-list flag question offers the keyword of the flag's state.
std::vector<std::string> g_defaults;
int default_recording_line(const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* shown,
                           ReqLineFn f, int mode) {
  g_defaults.push_back(shown ? shown : "");
  return macro_test::fed_line(prompt, a, b, shown, f, mode);
}

TEST_F(AttributeCommandsTest, TheListFlagQuestionOffersTheCurrentStatesKeyword) {
  const std::int32_t n = blk_create("n", "", ATTR_TEXT, 10, 10, 0, nullptr);
  for (const bool set : {false, true}) {
    if (set) blk_at(n)->flags |= ATTR_FLAG_LIST;
    else blk_at(n)->flags &= std::uint8_t(~ATTR_FLAG_LIST);
    g_defaults.clear();
    Feed feed{};
    macro_test::g_feed = {"attribute edit \"n\" enum", "", "done", "done"};
    macro_seams.read_line = &default_recording_line;
    mac_cmd_loop();
    ASSERT_GE(g_defaults.size(), 2u);
    EXPECT_EQ(g_defaults[1], set ? "off" : "on");
    EXPECT_EQ((blk_at(n)->flags & ATTR_FLAG_LIST) != 0, set);  // an empty answer keeps it
  }
}

TEST_F(AttributeCommandsTest, AttrobjSceneSetAndAttrinfo) {
  shown();
  EXPECT_EQ(run({"attrinfo info"}), 0);  // no definitions: nothing asked
  EXPECT_EQ(shown(), std::vector<std::string>{said(13243)});
  blk_create("len", "Length", ATTR_NUMBER, 10, 1, 0, nullptr);
  ENT_HEADER* l1 = line("l1", {0, 0, 0}, {1, 0, 0});
  line("l2", {0, 1, 0}, {1, 1, 0});
  EXPECT_EQ(run({"attrobj attach \"len\" done l1 3 done"}), 3);
  EXPECT_EQ(value_of(l1, "len"), "3");
  shown();
  // One set shown, then the question ended: 3.
  EXPECT_EQ(run({"attrinfo info l1 done"}), 3);
  EXPECT_EQ(shown(), std::vector<std::string>{std::string("Length: 3")});
  // Several objects at once: the one without a set is passed over.
  EXPECT_EQ(run({"attrinfo info group l2 l1 done done"}), 3);
  const std::vector<std::string> lines = shown();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(": 3") != l.npos; }),
            1);
  EXPECT_TRUE(contains(lines, "Length: 3"));
}

}  // namespace

namespace {

class DrawingCommandsTest : public AttributeCommandsTest {
 protected:
  void SetUp() override {
    AttributeCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    sys_attr_defs_register(&scene_test::add_sys_attr_row);
    selbyattr_mode = 0;
    ASSERT_TRUE(layer_table_reset());
  }
  void TearDown() override {
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    std::fill(std::begin(sys_attrs_state.sys_attr_defs), std::end(sys_attrs_state.sys_attr_defs), 0);
    layer_table_free();
    AttributeCommandsTest::TearDown();
  }
  static ENT_HEADER* member(ENT_HEADER* group, ENT_HEADER* e) {
    lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, e);
    e->owner = group;
    return e;
  }
  static ENT_HEADER* group(const char* name) {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<GROUP_DATA>(g)->placement);
    return named(g, name);
  }
  static void set_len(ENT_HEADER* e, double v) {
    ASSERT_TRUE(obj_set_attr(blk_find_by_name("len"), e, reinterpret_cast<const char*>(&v)));
  }
  static std::vector<ENT_HEADER*> selection() {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
    return out;
  }
};

TEST_F(DrawingCommandsTest, EditObjectRefusesATypeWithoutEditor) {
  line("l1", {0, 0, 0}, {1, 0, 0});
  shown();
  type({"EditObject l1"});
  EXPECT_TRUE(contains(shown(), said(13111)));
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(DrawingCommandsTest, SelbyattrClimbsToTheOwnerOrSelectsTheParts) {
  blk_create("len", "Length", ATTR_NUMBER, 10, 1, 0, nullptr);
  ENT_HEADER* g = group("g1");
  ENT_HEADER* a = member(g, obj_alloc(OT_LINE));
  ENT_HEADER* b = member(g, obj_alloc(OT_LINE));
  ENT_HEADER* c = member(g, obj_alloc(OT_LINE));
  set_len(g, 5);
  set_len(a, 5);
  set_len(b, 0.5);
  std::snprintf(sel_prompt_state.sel_attr_expr_text, sizeof sel_prompt_state.sel_attr_expr_text, "len>1");
  // Mode 1: the part's owner holds too, so the owner is taken.
  selbyattr_mode = 1;
  EXPECT_EQ(selbyattr_root_finder(a), g);
  EXPECT_EQ(selbyattr_root_finder(b), g);  // a false part does not stop the climb
  selbyattr_mode = 0;
  EXPECT_EQ(selbyattr_root_finder(c), g);
  // Mode 2 over the group: its matching parts, counted with 13120.
  shown();
  type({"selbyattr \"len>1\" Child g1 done"});
  EXPECT_EQ(selection(), std::vector<ENT_HEADER*>{a});
  EXPECT_TRUE(contains(shown(), said(13120, "1")));
}

TEST_F(DrawingCommandsTest, ScaleviewScalesGeometryAndKeepsTheLook) {
  ENT_HEADER* l = line("l1", {1, 0, 0}, {2, 0, 0});
  l->line_scale = 1;
  ENT_HEADER* t = obj_alloc(OT_TEXT);
  mat4_identity(&ent_data_as<TEXT_DATA>(t)->placement);
  t->line_scale = 1;
  named(t, "t1");
  shown();
  // s = 2, w = 1: the geometry doubles about the origin, widths stay, texts halve.
  type({"scaleview l1 t1 done 0,0,0 2 1"});
  const LINE_DATA* d = ent_data_as<LINE_DATA>(l);
  EXPECT_DOUBLE_EQ(d->start.x, 2);
  EXPECT_DOUBLE_EQ(d->end.x, 4);
  EXPECT_FLOAT_EQ(l->line_scale, 1);
  EXPECT_FLOAT_EQ(t->line_scale, 0.5f);
  EXPECT_EQ(undo_count(), 1);
  // s = -1, w = 3 mirrors through the base and multiplies widths (texts too: k = 1).
  type({"scaleview l1 t1 done 0,0,0 -1 3"});
  EXPECT_DOUBLE_EQ(d->start.x, -2);
  EXPECT_FLOAT_EQ(l->line_scale, 3);
  EXPECT_FLOAT_EQ(t->line_scale, 1.5f);
  ASSERT_TRUE(undo_steps_back(2));
  EXPECT_DOUBLE_EQ(d->start.x, 1);
  EXPECT_FLOAT_EQ(t->line_scale, 1);
}

// A picked point gives the factor: its distance from the base along the way
// to the box corner farthest from it, over that corner's distance. A point on
// the base gives 0, which is refused and asked again.
TEST_F(DrawingCommandsTest, ScaleviewTakesTheFactorFromAPickedPoint) {
  point_prompts_install();  // the "^" coordinate entry
  ENT_HEADER* l = line("l1", {1, 0, 0}, {2, 0, 0});
  l->line_scale = 1;
  shown();
  type({"scaleview l1 done 0,0,0 ^0,0,0", "^4,0,0 1"});
  EXPECT_TRUE(contains(shown(), said(TXT_ID_BARE, txt_load(5126))));
  const LINE_DATA* d = ent_data_as<LINE_DATA>(l);
  EXPECT_NEAR(d->start.x, 2, 1e-9);
  EXPECT_NEAR(d->end.x, 4, 1e-9);
  // Beyond the base, away from the box: a negative factor mirrors.
  type({"scaleview l1 done 0,0,0 ^-2,0,0 1"});
  EXPECT_NEAR(d->start.x, -1, 1e-9);
  EXPECT_NEAR(d->end.x, -2, 1e-9);
  EXPECT_EQ(undo_count(), 2);
  macro_seams.req_coordinate_entry = nullptr;
}

TEST_F(DrawingCommandsTest, MlayerMakesTheNamedLayerInOneUndoStep) {
  ENT_HEADER* l = line("l1", {0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(obj_set_attr(sys_attrs_state.sys_attr_defs[SYS_ATTR_LAYER], l, "walls"));
  const int layers = layer_table.count;
  type({"mlayer l1 done"});
  const int index = layer_find("walls");
  ASSERT_GE(index, 0);
  EXPECT_EQ(layer_table.count, layers + 1);
  EXPECT_EQ(l->layer, index);
  EXPECT_EQ(undo_count(), 1);
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(layer_find("walls"), -1);
  EXPECT_EQ(l->layer, 0);
}

}  // namespace
