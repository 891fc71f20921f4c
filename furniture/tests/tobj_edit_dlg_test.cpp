// The parametric object editor on a cabinet of the demo catalogue: the tree
// of its parametric objects, the parameter grid's rules (by hand, standard
// values, dependences, conditions, missing values, the journal), and the
// runs through the command input played by answer scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/msg/jou.h"
#include "core/app/app_record.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/window/frame_state.h"
#include "furniture/dialogs/tobj_edit_dlg.h"
#include "furniture/tests/tobj_place_fixture.h"
#include "macro/cmd_state.h"
#include "macro/line_reader.h"
#include "macro/macro_state.h"
#include "platform/gridkit/gridcell.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/temp_folder.h"

namespace tobj_edit_dlg_test {

namespace gk = gridkit;

// Drives the parametric editor on a placed cabinet, first as a dialog object whose grid, tree and
// buttons are operated directly, then through TObjRunEditor with answer scripts. Grid edits pass
// into the parameter table of the selected node, OK or Apply stores them, and the run rebuilds the
// object from them. The editor depends on the command input state, the line reader, the interface
// record and its remembered options, so SetUp prepares them and TearDown puts them back. Catalogue
// rows have to be changed before cabinet() is called, because that restarts the engine.
class TObjEditDlgTest : public furn_test::TObjPlaceTest {
 protected:
  void SetUp() override {
    TObjPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    saved_read_ = macro_seams.read_line;
    // Lets the command input be played by scripts; the previous reader is kept and restored in
    // TearDown.
    macro_seams.read_line = &read_line_headless;
    cmd_state.nesting = 1;
    // The command input the editor waits in: the loop runs, windows post answers.
    frame_state.command_loop_flag = 1;
    saved_record_ = ui_record;
    // The fixture's own record is lent only when there is none. It dies with the fixture, which is
    // why TearDown restores the old pointer.
    if (!ui_record) ui_record = &record_;
    // Clears the remembered node, row and filter, so that an earlier editor does not decide what
    // this one selects.
    opt_set_text("TObjEditDlg.CurrPath", "");
    opt_set_int("TObjEditDlg.CurrRow", -1);
    opt_set_int("TObjEditDlg.OnlyLock", 0);
  }
  void TearDown() override {
    tobj_dependence_clear();
    jou_param_changes = 0;
    cmd_state.nesting = 0;
    frame_state.command_loop_flag = 0;
    ui_record = saved_record_;
    macro_seams.read_line = saved_read_;
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    TObjPlaceTest::TearDown();
  }
  // The cabinet with W from the article's rows (ByArticle).
  ENT_HEADER* cabinet() {
    // The row is inserted before the restart because the engine reads its cached tables at the
    // start only.
    exec("INSERT INTO TArticleParams VALUES (1, 1, Null, '700', 0, '', 1)");
    restart();
    // EXPECT is used since ASSERT returns without a value and cannot stand in a function that
    // returns a pointer.
    EXPECT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
    return last();
  }
  static std::string cell(CTObjEditDlg& d, int row, int col) { return d.Grid().GetItemText(row, col); }
  static bool box(CTObjEditDlg& d, int row, int col) {
    // A cell of another kind gives null here and so counts as not checked.
    const auto* c = dynamic_cast<const gk::CGridCellCheck*>(d.Grid().GetCell(row, col));
    return c && c->GetCheck();
  }
  // The grid row of a parameter.
  static int row_of(const char* name) { return TObjFindName(name, tobj_state->own.names, tobj_state->own.count, 0) + 1; }
  // Types a value into the Value cell as the user does and ends it with Enter.
  static void type_value(CTObjEditDlg& d, int row, const char* text) {
    // The grid gets only the address of this record, which has to live until the call returns.
    const plat::TmplGridType typed{row, TOBJ_COL_VALUE, text, false};
    ASSERT_TRUE(gk::tmpl_grid_play(d.Grid(), plat::TMPL_GRID_TYPE, 0, reinterpret_cast<std::intptr_t>(&typed))) << text;
  }
  static void click_box(CTObjEditDlg& d, int row) {
    ASSERT_TRUE(gk::tmpl_grid_play(d.Grid(), plat::TMPL_GRID_CLICK, static_cast<std::uintptr_t>(row), TOBJ_COL_BY_MANUAL));
  }
  static void press(CTObjEditDlg& d, int id) {
    d.Dialog()->send(plat::WM_COMMAND, plat::make_wparam(static_cast<unsigned>(id), plat::BN_CLICKED), 0);
  }
  static std::string text_of(int id, int field, const std::string& arg) {
    return plat::c_format(txt_res_field(id, field), arg.c_str());
  }
  // The standard value stored for a parameter ("" without one).
  static std::string param_std(ENT_HEADER* object, const char* name) {
    TObjOwnParams t{};
    if (!TObjReadObjectParams(object, &t)) return "<unread>";
    const int i = TObjFindName(name, t.names, t.count, 0);
    // A standard type of 0 means that the standard value has the parameter's own type.
    const int type = i < 0 ? 0 : t.std_types[i] ? t.std_types[i] : t.types[i];
    const std::string out = i < 0 || !t.std_values[i] ? "" : tobj_cell_text(type, t.std_values[i]);
    // The text is copied out above, before the table and its cells are released.
    tobj_own_free(&t);
    return out;
  }
  decltype(macro_seams.read_line) saved_read_ = nullptr;
  UI_RECORD record_{};
  UI_RECORD* saved_record_ = nullptr;
};

TEST_F(TObjEditDlgTest, TheTreeShowsTheNestedObjectsAndTheGridTheSelectedOnesRows) {
  // The condition on N is false for the cabinet's width of 700 and true for the 1200 typed at the
  // end.
  exec("UPDATE TParameters SET Condition = 'W>1000' WHERE ParamID = 5");
  ENT_HEADER* object = cabinet();
  ASSERT_NE(object, nullptr);
  CTObjEditDlg d(object);
  ASSERT_NE(d.Create(), nullptr);
  const auto& nodes = d.Nodes();
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].object, object);
  EXPECT_EQ(nodes[0].parent, -1);
  // Every other node hangs directly under the cabinet.
  for (std::size_t i = 1; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].parent, 0) << i;
  EXPECT_EQ(d.SelectedObject(), object);
  EXPECT_EQ(d.Title(), txt_res_field(5990, 11) + std::string("ШК600"));
  // Six rows: prompts end in the name at user level 0, a conditional one is marked and hidden.
  ASSERT_EQ(d.Grid().GetRowCount(), 7);
  // Grid row 0 is the heading, so a parameter's row is its table index plus one, and six
  // parameters make seven rows.
  const int w = row_of("W"), n = row_of("N");
  EXPECT_EQ(cell(d, w, TOBJ_COL_PROMPT), std::string("Ширина [W]"));
  EXPECT_EQ(cell(d, n, TOBJ_COL_PROMPT), std::string("* Число полок [N]"));
  // A row whose condition fails keeps its place with height 0, so row numbers go on matching the
  // table.
  EXPECT_EQ(d.Grid().GetRowHeight(n), 0);
  EXPECT_EQ(d.Grid().GetRowHeight(w), d.DefaultHeight());
  EXPECT_EQ(cell(d, w, TOBJ_COL_VALUE), "700");
  EXPECT_TRUE(box(d, w, TOBJ_COL_BY_ARTICLE));
  EXPECT_EQ(cell(d, row_of("Otkr"), TOBJ_COL_VALUE), std::string("Левое"));
  // Typing a wide cabinet shows the conditional row.
  type_value(d, w, "1200");
  EXPECT_EQ(d.Grid().GetRowHeight(n), d.DefaultHeight());
  // The asterisk in the title marks changes not yet stored.
  EXPECT_EQ(d.Title().substr(d.Title().size() - 2), " *");
}

TEST_F(TObjEditDlgTest, TypingFixesTheValueByHandAndClearingTheBoxBringsTheStandardBack) {
  CTObjEditDlg d(cabinet());
  ASSERT_NE(d.Create(), nullptr);
  const int w = row_of("W");
  ASSERT_TRUE(box(d, w, TOBJ_COL_BY_ARTICLE));
  ASSERT_FALSE(box(d, w, TOBJ_COL_BY_MANUAL));
  ASSERT_EQ(cell(d, w, TOBJ_COL_STD_VALUE), "");
  // Fixing by hand moves the old state aside: 700 and its article source become the standard value
  // and its source, and the value's own source boxes are cleared.
  type_value(d, w, "650");
  EXPECT_EQ(cell(d, w, TOBJ_COL_VALUE), "650");
  EXPECT_EQ(cell(d, w, TOBJ_COL_STD_VALUE), "700");  // the old value kept as standard
  EXPECT_TRUE(box(d, w, TOBJ_COL_BY_MANUAL));
  EXPECT_FALSE(box(d, w, TOBJ_COL_BY_ARTICLE));
  EXPECT_FALSE(box(d, w, TOBJ_COL_BY_SET));
  EXPECT_TRUE(box(d, w, TOBJ_COL_STD_BY_ARTICLE));
  // A second value keeps the first standard value.
  type_value(d, w, "640");
  EXPECT_EQ(cell(d, w, TOBJ_COL_STD_VALUE), "700");
  // Clearing the box: the standard value and its sources come back.
  click_box(d, w);
  EXPECT_FALSE(box(d, w, TOBJ_COL_BY_MANUAL));
  EXPECT_EQ(cell(d, w, TOBJ_COL_VALUE), "700");
  EXPECT_TRUE(box(d, w, TOBJ_COL_BY_ARTICLE));
  EXPECT_EQ(d.Status(), "");
}

TEST_F(TObjEditDlgTest, AMasterChangeRelistsItsDependentRows) {
  // Makes Otkr depend on N; the Hand row added next depends on it too, so one master change has to
  // reach two rows.
  exec("UPDATE TParameters SET DependenceID = 7, DependenceName = 'N' WHERE ParamID = 6");
  exec("INSERT INTO TParameters VALUES (7, 100, 'Hand', '2', 'Ручка', 21, 0, 1, 7, 'N', '', 1, 7)");
  exec("INSERT INTO TUserTypes VALUES (22, 0)");
  exec("INSERT INTO TUserTypeValues VALUES (22, 3, 'Верх', 1)");
  exec("INSERT INTO TUserTypes VALUES (23, 0)");
  exec("INSERT INTO TUserTypeValues VALUES (23, 1, 'Один', 1)");
  exec("INSERT INTO TUserTypeValues VALUES (23, 2, 'Два', 2)");
  // For dependence 7 the master value 2 selects list type 22, and 4 selects type 23.
  tobj_dependence_add(7, 2, 22);
  tobj_dependence_add(7, 4, 23);
  CTObjEditDlg d(cabinet());
  ASSERT_NE(d.Create(), nullptr);
  const int n = row_of("N"), otkr = row_of("Otkr"), hand = row_of("Hand");
  ASSERT_GT(hand, 0);
  struct Case {
    const char* master;
    int type;                 // of both dependents
    const char *otkr, *hand;  // their values
    bool fixed;               // both fixed by hand
    const char* std_otkr;
  } cases[] = {
      {"4", 23, "Один", "Два", false, ""},      // both values listed
      {"2", 22, "Верх", "Верх", true, "Левое"},  // one item: chosen; the old value standard and fixed
  };
  for (const Case& c : cases) {
    type_value(d, n, c.master);
    EXPECT_EQ(d.Status(), "") << c.master;
    // CurrentType counts parameters from 0, the grid counts rows from 1.
    EXPECT_EQ(d.CurrentType(otkr - 1), c.type) << c.master;
    EXPECT_EQ(d.CurrentType(hand - 1), c.type) << c.master;
    EXPECT_EQ(cell(d, otkr, TOBJ_COL_VALUE), std::string(c.otkr)) << c.master;
    EXPECT_EQ(cell(d, hand, TOBJ_COL_VALUE), std::string(c.hand)) << c.master;
    EXPECT_EQ(box(d, otkr, TOBJ_COL_BY_MANUAL), c.fixed) << c.master;
    EXPECT_EQ(box(d, hand, TOBJ_COL_BY_MANUAL), c.fixed) << c.master;
    EXPECT_EQ(cell(d, otkr, TOBJ_COL_STD_VALUE), std::string(c.std_otkr)) << c.master;
  }
  // A master value without an entry says so and leaves the rows.
  type_value(d, n, "3");
  EXPECT_EQ(d.Status(), plat::c_format(txt_res_field(5955, 1), "Otkr", 7, 3));
  // The failed lookup leaves type 22 from the case before.
  EXPECT_EQ(d.CurrentType(otkr - 1), 22);
  // Back to the standard value of a type the row's list cannot take: fixed again.
  click_box(d, otkr);
  // The standard value of Otkr comes from the old list and does not exist in type 22, so the box
  // is set again and the message names the master's prompt.
  EXPECT_TRUE(box(d, otkr, TOBJ_COL_BY_MANUAL));
  EXPECT_EQ(d.Status(), text_of(5990, 19, std::string("Число полок")));
}

TEST_F(TObjEditDlgTest, AnEmptyValueOfAFixedRowRefusesOkApplyAndLeavingTheNode) {
  ENT_HEADER* object = cabinet();
  CTObjEditDlg d(object);
  ASSERT_NE(d.Create(), nullptr);
  const int w = row_of("W"), h = row_of("H");
  // Not fixed: an empty cell is accepted and leaves the value alone.
  d.Grid().SetItemText(h, TOBJ_COL_VALUE, "");
  // Starting from true proves that the call itself writes false.
  bool changed = true;
  EXPECT_EQ(d.ApplyGridToTable(&changed), 1);
  EXPECT_FALSE(changed);
  // Setting the box fixes W by hand, and from then on its cell may not be empty.
  click_box(d, w);
  d.Grid().SetItemText(w, TOBJ_COL_VALUE, "");
  const std::string refused =
      plat::c_format(txt_res_field(5990, 10), std::string("Ширина").c_str(), "W");
  press(d, 201);
  // Answer 0 means that the dialog is still open.
  EXPECT_EQ(d.Answer(), 0);
  EXPECT_EQ(d.Status(), refused);
  press(d, 202);
  EXPECT_EQ(d.Answer(), 0);
  EXPECT_EQ(d.Status(), refused);
  const std::string child = d.Nodes()[1].label;
  // Choosing the path succeeds in the tree itself; the refusal shows in the selected object, which
  // remains the cabinet.
  EXPECT_TRUE(d.Dialog()->tree_choose_path(701, {d.Nodes()[0].label, child}));
  EXPECT_EQ(d.SelectedObject(), object);
  EXPECT_EQ(d.Status(), refused);
  // The focus goes to the offending row, so the user lands where the value is missing.
  EXPECT_EQ(d.Grid().GetFocusCell().row, w);
}

TEST_F(TObjEditDlgTest, OnlyValueChangesWriteJournalLines) {
  jou_param_changes = 1;
  ENT_HEADER* object = cabinet();
  CTObjEditDlg d(object);
  ASSERT_NE(d.Create(), nullptr);
  const std::string journal = jou_native_path();
  // Removes what building the cabinet may have logged, so the first check can ask for an empty
  // journal.
  std::remove(journal.c_str());
  auto lines = [&journal] {
    std::ifstream in(journal, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::string prefix;
  // A journal line begins with the calculation stack, taken here while the cabinet is the selected
  // node.
  TObjFormatCalcStack(&prefix, false);
  // Fixing H by hand without a new value counts as a change of the table but writes no journal
  // line.
  click_box(d, row_of("H"));
  bool changed = false;
  ASSERT_EQ(d.ApplyGridToTable(&changed), 1);
  EXPECT_TRUE(changed);
  EXPECT_EQ(lines(), "");
  type_value(d, row_of("W"), "650");
  ASSERT_EQ(d.ApplyGridToTable(&changed), 1);
  EXPECT_TRUE(changed);
  // The journal prints numbers with six decimals, unlike the grid, which shows 700 and 650.
  EXPECT_NE(lines().find(prefix + " Name=W Old=700.000000 New=650.000000"), std::string::npos) << lines();
  std::remove(journal.c_str());
  press(d, 201);
  EXPECT_EQ(d.Status(), "");
  EXPECT_EQ(d.Answer(), 1);
  // The changes were already taken into the table by the calls above, yet OK still asks for a
  // rebuild.
  EXPECT_TRUE(d.RebuildFlag());

}

TEST_F(TObjEditDlgTest, OkStoresTheTableIntoTheNodesObject) {
  ENT_HEADER* object = cabinet();
  CTObjEditDlg d(object);
  ASSERT_NE(d.Create(), nullptr);
  type_value(d, row_of("W"), "650");
  press(d, 201);
  EXPECT_EQ(d.Answer(), 1);
  EXPECT_TRUE(d.RebuildFlag());
  // The stored value carries L, the flag for a value entered by hand, and 700 remains beside it as
  // the standard.
  EXPECT_EQ(param(object, "W"), "650;L");
  EXPECT_EQ(param_std(object, "W"), "700");  // the standard value read back
  EXPECT_TRUE(shown().empty());
}

TEST_F(TObjEditDlgTest, WithoutParametricObjectsTheEditorSaysSoAndCancels) {
  ENT_HEADER* line = macro_test::scene_line(0);
  shown();
  CTObjEditDlg d(line);
  ASSERT_NE(d.Create(), nullptr);
  EXPECT_TRUE(d.Nodes().empty());
  // Create still returns a window, but the answer is already 2, the cancelled state.
  EXPECT_EQ(d.Answer(), 2);
  EXPECT_EQ(shown(), std::vector<std::string>{txt_res_field(5966, 5)});
}

TEST_F(TObjEditDlgTest, AnotherNodeWaitsForTheEditToEnd) {
  ENT_HEADER* object = cabinet();
  CTObjEditDlg d(object);
  ASSERT_NE(d.Create(), nullptr);
  d.Grid().SetFocusCell(row_of("W"), TOBJ_COL_VALUE);
  // A typed character opens the cell's edit without ending it, unlike type_value, which finishes
  // with Enter.
  d.Grid().OnChar('5');  // the edit opens and stays open
  ASSERT_TRUE(d.Editing());
  EXPECT_TRUE(d.Dialog()->tree_choose_path(701, {d.Nodes()[0].label, d.Nodes()[1].label}));
  // While the edit is open the node stays selected, and the status line says why.
  EXPECT_EQ(d.SelectedObject(), object);
  EXPECT_EQ(d.Status(), txt_load(35500));
}

// The runs through the command input, each played by an answer script.
TEST_F(TObjEditDlgTest, ApplyOkAndCancelThroughTheCommandInput) {
  ENT_HEADER* object = cabinet();
  // The field w is the stored W of the rebuilt object; null means that the run must not make one.
  struct Case {
    const char* script;
    int result;
    const char* w;  // of the new object; null: none
    bool same_object;
  } cases[] = {
      {"dialog\npress 202\n", 0, nullptr, true},                                   // nothing to apply: stays, Esc
      {"dialog\ngridtype 531 1 1 enter 650\npress 201\n", 3, "650;L", true},       // OK rebuilds
      {"dialog\ngridtype 531 1 1 enter 660\npress 202\ndialog\nesc\n", 3, "660;L", true},  // Cancel after Apply
      {"dialog\ngridtype 531 1 1 enter 670\nkey 701 Ctrl+Enter\n", 3, "670;L", true},
      {"dialog\nkey 701 Enter\nesc\n", 0, nullptr, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(c.script).empty()) << c.script;
    ENT_HEADER* edited = object;
    ENT_HEADER* made = nullptr;
    EXPECT_EQ(TObjRunEditor(&edited, &made), c.result) << c.script;
    if (c.same_object) {
      EXPECT_EQ(edited, object) << c.script;
    }
    if (!c.w) {
      EXPECT_EQ(made, nullptr) << c.script;
      continue;
    }
    ASSERT_NE(made, nullptr) << c.script;
    EXPECT_EQ(param(made, "W"), c.w) << c.script;
    // The rebuilt object leaves the scene before the next case, which starts again from the
    // unchanged cabinet.
    obj_destroy(made, &scene_state.scene_objects);
  }
}

TEST_F(TObjEditDlgTest, AnApplyReopensOnTheRebuiltObjectFromAnAnswerFile) {
  ENT_HEADER* object = cabinet();
  ordel_test::TempFolder folder{"tobj_edit"};
  const std::string file = folder.str() + "answers.txt";
  {
    // The inner block closes the stream, so the file is complete on disk before it is loaded.
    std::ofstream out(file);
    out << "dialog\ngridtype 531 1 1 enter 650\npress 202\ndialog\ngridtype 531 3 1 enter 500\npress 201\n";
  }
  ASSERT_TRUE(plat::headless_ui().load_answer_file(file));
  ENT_HEADER* edited = object;
  ENT_HEADER* made = nullptr;
  ASSERT_EQ(TObjRunEditor(&edited, &made), 3);
  ASSERT_NE(made, nullptr);
  // The second dialog worked on the object made by Apply, so edited now points to that one and
  // made to the result of the final OK.
  EXPECT_NE(edited, object);  // the first rebuild, which the caller drops
  EXPECT_EQ(param(made, "W"), "650;L");
  // Both edits are in the last object: the second rebuild started from the first one's values and
  // kept W.
  EXPECT_EQ(param(made, "D"), "500;L");
}

TEST_F(TObjEditDlgTest, TheRememberedNodeAndRowAreSelectedAgain) {
  ENT_HEADER* object = cabinet();
  std::string chosen_path;
  {
    CTObjEditDlg d(object);
    ASSERT_NE(d.Create(), nullptr);
    const auto& nodes = d.Nodes();
    ASSERT_GE(nodes.size(), 3u);
    // The first node of the second kind of child (the tree chooses by texts).
    std::size_t other = 2;
    while (other < nodes.size() && nodes[other].label == nodes[1].label) ++other;
    ASSERT_LT(other, nodes.size());
    ASSERT_TRUE(d.Dialog()->tree_choose_path(701, {nodes[0].label, nodes[other].label}));
    ASSERT_EQ(d.SelectedObject(), nodes[other].object);
    chosen_path = nodes[other].path;
    d.Grid().SetFocusCell(2, TOBJ_COL_VALUE);
    // OK ends the first editor and leaves its node and row remembered; the block then destroys it
    // before the second one is created.
    press(d, 201);
    EXPECT_EQ(d.Answer(), 1);
  }
  CTObjEditDlg again(object);
  ASSERT_NE(again.Create(), nullptr);
  ENT_HEADER* selected = again.SelectedObject();
  ASSERT_NE(selected, nullptr);
  EXPECT_NE(selected, object);
  // Finds the node of the selected object in order to compare paths, which name the place in the
  // tree and not merely the label.
  EXPECT_EQ(again.Nodes()[static_cast<std::size_t>(std::distance(
                                    again.Nodes().begin(),
                                    std::find_if(again.Nodes().begin(), again.Nodes().end(),
                                                 [&](const CTObjEditDlg::Node& n) { return n.object == selected; })))]
                .path,
            chosen_path);
  EXPECT_EQ(again.Grid().GetFocusCell().row, 2);
}

}  // namespace tobj_edit_dlg_test
