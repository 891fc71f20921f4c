// The options dialog on the headless template host, played by the answer
// script: the tree it opens with, the exchange pages' values stored when a
// page is left, Cancel writing every exchange value back, OK's refreshes and
// "Opts.Page", and the tips of edits out of range.
#include "settings/options/opts_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/ray_prefs.h"
#include "core/app/app_record.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/settings/setblocks.h"
#include "core/settings/switches.h"
#include "core/text/textutil.h"
#include "exchange/commands/export_commands.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/export3d/polydump.h"
#include "exchange/export3d/export_walk.h"
#include "frame/language.h"
#include "furniture/elements/proto_options.h"
#include "geom/model/approx_settings.h"
#include "render/views/camera_settings.h"
#include "render/views/display_switches.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "input/point_state.h"
#include "macro/macro_state.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/undo/undo.h"
#include "settings/options/opts_colour_pages.h"
#include "settings/options/opts_crd_pages.h"
#include "settings/options/opts_imp_pages.h"
#include "settings/options/opts_journal_page.h"
#include "settings/options/opts_rst_pages.h"
#include "input/point_state.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "platform/ui/raster.h"
#include "scene/params/colours.h"
#include "core/app/hooks.h"
#include "furniture/state/module_state.h"
#include "geom/model/scene_state.h"
#include "input/osnap_seams.h"
#include "input/snap/osnap.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/model/scene_model.h"
#include "ui/dialogs/color_pair.h"

namespace {

// The 2D outputs' matching switches lie unaligned in their settings block.
std::int32_t matching(int i) {
  std::int32_t v = 0;
  // Reading through an int32 pointer at an unaligned address is undefined behaviour, so the bytes
  // are copied. Switch i starts at byte 4 * i: switch 1 is bytes 4 to 7.
  std::memcpy(&v, static_cast<const char*>(settings_block_variable(EXP2D_MATCHING)) + 4 * i, 4);
  return v;
}
void set_matching(int i, std::int32_t v) {
  std::memcpy(static_cast<char*>(settings_block_variable(EXP2D_MATCHING)) + 4 * i, &v, 4);
}

// What a test looks at while OK runs (the pages close right after).
COptsStackedDlg* g_dialog = nullptr;
// The refresh hooks are lambdas without captures, so they reach the dialog and leave their results
// through these globals. The order of the entries is the order in which OK called the hooks.
std::vector<std::string> g_seen;

// The dialog works on process-wide settings, so the fixture saves the exchange values, the hooks
// and the stored page and puts them back. Tests that change other settings, such as reg_settings
// or macro_state, save and restore those themselves.
class OptsDialog : public ::testing::Test {
 protected:
  // The language library comes first, as the assertion ends the setup when it cannot be loaded.
  // The exchange values are saved before exp3d_options_defaults() overwrites them; the other way
  // round TearDown would restore the defaults instead of what was there.
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    text_init_tables();  // settings keys are compared without regard to case
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    values_.take();
    refresh_ = opts_refresh;
    page_ = opt_get_int("Opts.Page", 0);
    exp3d_options_defaults();
    g_seen.clear();
    // Emptying the whole record first leaves the hooks that a test does not set without a
    // function; only the three below write to g_seen unless the test replaces them.
    opts_refresh = {};
    opts_refresh.views_refresh = [] { g_seen.push_back("views"); };
    opts_refresh.frame_layout = [] { g_seen.push_back("layout"); };
    opts_refresh.panels_rebuild = [] { g_seen.push_back("panels"); };
  }
  void TearDown() override {
    values_.restore();
    opts_refresh = refresh_;
    opt_set_int("Opts.Page", page_);
    // Set back here and not in the tests, so that a test ended early by a failed assertion does
    // not leave the export marked as running.
    tvi_export_busy = 0;
    g_dialog = nullptr;
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  // Loads the script, then plays it in DoModal, whose result is returned. An empty result from the
  // loader means that the script was understood. g_dialog must be set before DoModal because the
  // hooks read it during OK; afterwards it points at the caller's local object, so it is not to be
  // used once that has gone. In the scripts "press 1" is OK and "esc" is Cancel.
  static int run(COptsStackedDlg& dialog, const std::string& steps) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(steps).empty());
    g_dialog = &dialog;
    return dialog.DoModal();
  }
  // The tree as shown: each visible row's node, the selected one marked '*'.
  static std::string tree_rows() {
    plat::TmplDialog& w = *g_dialog->window();
    std::string rows;
    const int selected = w.tree_selection(701);
    // Item 0 marks the end of the visible rows. Rows count from 0, as in the scripts' "select 701
    // n".
    for (int row = 0, item; (item = w.tree_visible_item(701, row)) != 0; ++row) {
      // The item's data is an index into the layout's nodes, not the node number, which is read
      // from the entry found there.
      const auto index = std::size_t(w.tree_data(701, item));
      rows += (row ? " " : "") + std::to_string(g_dialog->layout().nodes[index].node) + (item == selected ? "*" : "");
    }
    return rows;
  }

  OptsExchangeSnapshot values_;
  OPTS_REFRESH refresh_{};
  int page_ = 0;
};

TEST_F(OptsDialog, OpensTheTreeAtItsNodeAndWritesTheLastNodeOnOk) {
  // The tree has to be read inside a hook, while the dialog's window still exists; this one
  // replaces the fixture's "panels" entry.
  opts_refresh.panels_rebuild = [] { g_seen.push_back(tree_rows()); };
  // start and select go to the constructor, stored is "Opts.Page" before the run and written is
  // its value after OK. A start of 0 gives the whole tree, another start only that node's branch
  // with the levels above it: 41 shows 34 35 41 42 43.
  struct Case {
    int start, select, stored;
    std::string steps, rows;
    int written;
  };
  const Case cases[] = {
      // First time: every branch open, node 2 selected.
      {0, 0, 0, "", "1 2* 3 24 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 22 23 25 26 27 28 29 30 31 32 33 34 35 "
                    "36 37 38 39 40 41 42 43 44 45 46 47 50", 2},
      // A stored node: the first branch closed, only the items above it open.
      {0, 0, 37, "", "1 11 25 34 35 36 37* 38 39 40 41 44 45", 37},
      {41, 42, 0, "", "34 35 41 42* 43", 42},
      {44, 44, 0, "", "34 35 44*", 44},
      // Moving through pages: the last one shown is remembered.
      {37, 37, 0, "select 701 1\n", "34 35* 37", 35},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    opt_set_int("Opts.Page", c.stored);
    COptsStackedDlg dialog(c.start, c.select);
    EXPECT_EQ(run(dialog, "dialog\n" + c.steps + "press 1\n"), plat::IDOK);
    // Two entries also mean that the frame was not laid out: OK leaves that out when no page asks
    // for it.
    ASSERT_EQ(g_seen.size(), 2u) << c.start;
    EXPECT_EQ(g_seen[0], "views");  // refreshed although nothing changed
    EXPECT_EQ(g_seen[1], c.rows) << c.start << " " << c.select << " " << c.stored;
    EXPECT_EQ(opt_get_int("Opts.Page", 0), c.written);
  }
  // The seam's one node: an export node keeps its branch (41 selects 42), an option node the whole tree.
  opts_refresh.panels_rebuild = nullptr;
  // opts_dialog_run_node() makes its own dialog, so g_dialog still points at one that is gone. The
  // hook that reads it is therefore cleared before this loop and set again after it.
  for (const auto& [node, shown] : {std::pair{41, 42}, std::pair{46, 46}, std::pair{9, 9}}) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\n").empty());
    EXPECT_EQ(opts_dialog_run_node(node), 1);
    EXPECT_EQ(opt_get_int("Opts.Page", 0), shown) << node;
  }
  opts_refresh.panels_rebuild = [] { g_seen.push_back(tree_rows()); };

  // While the view export runs the second raster page has no node.
  tvi_export_busy = 1;
  g_seen.clear();
  // Node 43 is missing between 42 and 44 in the expected rows, although its branch is open.
  COptsStackedDlg busy(0, 42);
  EXPECT_EQ(run(busy, "dialog\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.at(1), "1 11 25 34 35 36 37 38 39 40 41 42* 44 45");
}

TEST_F(OptsDialog, ExchangePagesStoreWhenLeftAndCancelWritesEveryValueBack) {
  // The 2D DXF page: release 11 and 3 decimals, then the 3D DXF page shows them.
  opts_refresh.panels_rebuild = [] {
    // Page 10064 is the 3D DXF page. Its decimals and release list are filled from the settings
    // that the 2D page stored, so "3 1" means 3 decimals and the list's second entry, release 11.
    plat::TmplDialog& w = *g_dialog->page(10064)->window();
    g_seen.push_back(w.text(101) + " " + std::to_string(w.list_selection(231)));
  };
  opt_set_int("Opts.Page", 37);
  COptsStackedDlg ok(0, 0);
  // Row 12 of the visible tree is node 45: the rows are 1 11 25 34 35 36 37 38 39 40 41 44 45.
  // Selecting it leaves the 2D page, which stores its values at that moment, before OK.
  EXPECT_EQ(run(ok, "dialog\nselect 232 1\nset 101 3\nselect 701 12\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "3 1");
  EXPECT_EQ(exp3d_option(EXP_DXF_RELEASE), 11);
  EXPECT_EQ(exp3d_option(EXP_DECIMALS), 3);
  EXPECT_EQ(opt_get_int("Opts.Page", 0), 45);

  // Changed on two pages, both left, then Cancel: all as before.
  exp3d_options_defaults();
  const float plot = export_command_state.plot_size[0];
  COptsStackedDlg cancel(0, 37);
  // Rows 7 and 12 are nodes 38 and 45. Both moves make a page store its values, so Cancel has real
  // changes to take back. The binary box on the last page was never stored, as that page is not
  // left before Cancel.
  EXPECT_EQ(run(cancel, "dialog\nselect 232 0\ncheck 432 1\nselect 701 7\nset 101 900\nselect 701 12\n"
                        "check 431 1\nesc\n"),
            plat::IDCANCEL);
  EXPECT_EQ(exp3d_option(EXP_DXF_RELEASE), 12);
  EXPECT_EQ(exp3d_option(EXP2D_MONOCHROME), 0);
  EXPECT_EQ(exp3d_option(EXP_DXF_BINARY), 0);
  EXPECT_EQ(export_command_state.plot_size[0], plot);
  EXPECT_EQ(opt_get_int("Opts.Page", 0), 45);  // only OK writes it
}

TEST_F(OptsDialog, SharedSwitchesTipsAndTheExactBox) {
  opts_refresh.panels_rebuild = [] {
    // The plotter's run shows only node 38's branch, so it has no page 10058 and the hook adds
    // nothing.
    if (!g_dialog->page(10058)) return;
    plat::TmplDialog& w = *g_dialog->page(10058)->window();
    g_seen.push_back(std::to_string(w.enabled(435)) + std::to_string(w.check(435)) + " [" +
                     g_dialog->page(10058)->TipText(101) + "]");
  };
  // The plotter's monochrome box is every 2D output's; 900 mm is flagged and stored.
  set_matching(0, 1);
  exp3d_option_set(EXP2D_EXACT, 1);
  COptsStackedDlg plot(38, 38);
  // Moving the focus to 102 leaves the edit 101, which is when its range is checked. The value is
  // only flagged, not limited, so all of 900 reaches the settings.
  EXPECT_EQ(run(plot, "dialog\ncheck 432 1\nset 101 900\nfocus 102\npress 1\n"), plat::IDOK);
  EXPECT_EQ(exp3d_option(EXP2D_MONOCHROME), 1);
  EXPECT_EQ(export_command_state.plot_size[0], 900.0f);

  // Exact off disables the matching boxes and keeps them; a negative count is
  // flagged by its tip and still stored.
  g_seen.clear();
  COptsStackedDlg dxf(37, 37);
  EXPECT_EQ(run(dxf, "dialog\ncheck 433 0\nset 101 -2\nfocus 232\npress 1\n"), plat::IDOK);
  ASSERT_EQ(g_seen.size(), 2u);
  // "0" is the matching box disabled and "1" is the same box still checked. The tip's wording
  // belongs to the language, so the next line checks only that there is one.
  EXPECT_EQ(g_seen[1].substr(0, 3), "01 ");
  EXPECT_NE(g_seen[1], "01 []");
  EXPECT_EQ(exp3d_option(EXP2D_EXACT), 0);
  EXPECT_EQ(matching(0), 1);
  EXPECT_EQ(exp3d_option(EXP_DECIMALS), -2);
}

TEST_F(OptsDialog, TheSceneFilePageSharesTheDxfSwitchesAndTheExportView) {
  // The first digit is the matching box as the DXF page shows it, the rest the scene file page's
  // changed bit printed as a number. "14" is therefore a checked box followed by
  // OPTS_FLAG_CHANGED, whose value is 4.
  opts_refresh.panels_rebuild = [] {
    g_seen.push_back(std::to_string(g_dialog->page(10058)->window()->check(436)) +
                     std::to_string(g_dialog->page(48)->m_nFlags & OPTS_FLAG_CHANGED));
  };
  const std::int32_t kept = matching(1);
  set_matching(1, 0);
  export_command_state.raster_view = 3;
  // The whole tree: no view chooser, so leaving the page stores the active view.
  COptsStackedDlg dialog(0, 44);
  // Row 6 is node 37, the DXF page, so the scene file page is left and stores before OK.
  EXPECT_EQ(run(dialog, "dialog\ncheck 433 1\nselect 701 6\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "14");
  EXPECT_EQ(matching(1), 1);
  EXPECT_EQ(export_command_state.raster_view, 0);

  // Left unchanged at its own node: nothing marked, the chosen view kept.
  g_seen.clear();
  export_command_state.raster_view = 3;
  opts_refresh.panels_rebuild = [] { g_seen.push_back(std::to_string(g_dialog->page(48)->m_nFlags)); };
  // Started at its own node the page offers the view chooser, and raster_view stays 3. The flags
  // are compared as a whole, so a changed bit would show up here.
  COptsStackedDlg own(44, 44);
  EXPECT_EQ(run(own, "dialog\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), std::to_string(OPTS_FLAG_ONE_NODE | OPTS_FLAG_SHOWN));
  EXPECT_EQ(export_command_state.raster_view, 3);
  set_matching(1, kept);
}

TEST_F(OptsDialog, ImportPagesEnableByKindAndStoreTheImportSettings) {
  const IMPORT_SETTINGS kept = import_settings;
  // What each kind enables: 431, 101..105, 432, 433.
  opts_refresh.panels_rebuild = [] {
    // One page object serves several import nodes, and kind() tells which of them it now stands
    // for. The cast relies on id 10055 being this class.
    auto* page = static_cast<COptsImpDXFPage*>(g_dialog->page(10055));
    plat::TmplDialog& w = *page->window();
    std::string on = std::to_string(page->kind()) + ":";
    for (int id : {431, 101, 102, 103, 104, 105, 432, 433}) on += w.enabled(id) ? "1" : "0";
    g_seen.push_back(on + " " + w.text(101) + " [" + page->TipText(105) + "]");
  };
  struct Case {
    int node;
    std::string steps, seen;
  };
  // The digits follow the id list in the hook. "23:01000110" is kind 23 with 101, 105 and 432
  // enabled and the rest disabled. Nothing resets import_settings between the rows, so the row
  // that types 45 has to stay last: those before it expect 30.
  const Case cases[] = {
      {29, "", "40:10000000 30 []"},
      {31, "", "23:01000110 30 []"},
      {28, "", "52:01111111 30 []"},
      // Under node 27 then 28: the page shown again with the new kind.
      {27, "select 701 5\n", "52:01111111 30 []"},
      {27, "set 101 45\nset 105 -1\nfocus 102\n", "42:01111111 45 [x]"},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    COptsStackedDlg dialog(0, c.node);
    EXPECT_EQ(run(dialog, "dialog\n" + c.steps + "press 1\n"), plat::IDOK);
    std::string seen = g_seen.back();
    // A tip's wording depends on the language, so a non-empty one is reduced to "[x]" before
    // comparing.
    if (seen.find("[]") == std::string::npos) seen = seen.substr(0, seen.find('[')) + "[x]";  // a tip shown
    EXPECT_EQ(seen, c.seen) << c.node;
  }
  // The page takes degrees and the setting holds radians: 45 degrees are pi / 4. The -1 for the
  // decimals was flagged by its tip and stored all the same.
  EXPECT_EQ(import_settings.angle, 0.7853981633974483);
  EXPECT_EQ(import_settings.decimals, -1);

  // The IGES page's group is every collecting kind's; Cancel takes back what the pages stored.
  import_settings.collect = 0;
  COptsStackedDlg iges(0, 33);
  EXPECT_EQ(run(iges, "dialog\ncheck 431 1\nset 102 7\npress 1\n"), plat::IDOK);
  EXPECT_EQ(import_settings.collect, 1);
  EXPECT_EQ(import_settings.surface_values[1], 7);
  COptsStackedDlg cancel(0, 27);
  // Selecting row 5 leaves the page, so the scale and the layer switch are already stored when
  // Cancel comes and have to be written back.
  EXPECT_EQ(run(cancel, "dialog\nset 102 2\ncheck 433 1\nselect 701 5\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(import_settings.scale[0], 1.0);
  EXPECT_EQ(import_settings.into_current_layer, 0);
  import_settings = kept;
}

TEST_F(OptsDialog, CoordinateStepsAreCheckedAndListedAndDoNotMarkThePage) {
  const SNAP_GRID kept_grid = macro_state.snap_grid;
  const INP_POINT_STATE kept_input = inp_point_state;
  macro_state.snap_grid.grid_step = 10;
  // This step is an angle kept in radians: one degree, about 0.01745. The page shows and takes it
  // in degrees.
  macro_state.snap_grid.snap_step[1] = 1 / 180.0 * 3.141592653589793;
  opts_refresh.coordinates_dirty = [] { g_seen.push_back("coordinates"); };
  opts_refresh.panels_rebuild = [] {
    plat::TmplDialog& w = *g_dialog->page(10049)->window();
    g_seen.push_back(std::to_string(w.list_count(234)) + " " + w.list_text(234, w.list_selection(234)));
  };
  COptsStackedDlg bad(0, 13);
  // Neither a negative grid step nor an angle step of 360 is accepted. The old values stay, and
  // the dialog still closes with OK.
  EXPECT_EQ(run(bad, "dialog\nset 234 -5\nset 236 360\npress 1\n"), plat::IDOK);
  EXPECT_EQ(macro_state.snap_grid.grid_step, 10);
  EXPECT_NEAR(macro_state.snap_grid.snap_step[1] * 180 / 3.141592653589793, 1, 1e-9);
  COptsStackedDlg seven(0, 13);
  EXPECT_EQ(run(seven, "dialog\nset 234 7\npress 1\n"), plat::IDOK);
  EXPECT_EQ(macro_state.snap_grid.grid_step, 7);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "coordinates"), 0);  // steps alone mark nothing
  g_seen.clear();
  COptsStackedDlg again(0, 13);
  EXPECT_EQ(run(again, "dialog\ncheck 433 1\npress 1\n"), plat::IDOK);
  // The three entries are the coordinates, the views and the panels, in this order. The checked
  // box 433 marks the page, which the step typed in the run before did not.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0], "coordinates");
  EXPECT_EQ(g_seen[2], "10 7");  // listed last
  // Both the default and the value in force change, so the choice works without a new start.
  EXPECT_EQ(inp_point_state.ortho_default, 1);
  EXPECT_EQ(inp_point_state.ortho, 1);
  macro_state.snap_grid = kept_grid;
  inp_point_state = kept_input;
}

TEST_F(OptsDialog, TheUndoPageKeepsItsLimitInRangeAndSwitchesTheJournalAtOnce) {
  const int capacity = undo_capacity();
  const int was_on = undo_journal_on();
  // The page's button flips the journal, so the test starts from a known state with it on; was_on
  // decides at the end whether it is given up again.
  undo_start_journal();
  opts_refresh.panels_rebuild = [] { g_seen.push_back(g_dialog->page(10044)->window()->text(102)); };
  COptsStackedDlg limit(0, 22);
  // The limit is corrected when the edit loses the focus, so the edit itself shows 1000 and OK
  // stores the same number.
  EXPECT_EQ(run(limit, "dialog\nset 102 5000\nfocus 101\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "1000");
  EXPECT_EQ(undo_capacity(), 1000);

  // Switched off by its button: Cancel does not switch it back.
  COptsStackedDlg off(0, 22);
  // The button acts at once, outside what Cancel takes back: both the journal's state and the
  // limit 7 stay changed.
  EXPECT_EQ(run(off, "dialog\nset 102 7\npress 202\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(undo_journal_on(), 0);
  EXPECT_EQ(undo_capacity(), 7);  // the button set the limit it showed
  COptsStackedDlg on(0, 22);
  EXPECT_EQ(run(on, "dialog\npress 202\npress 1\n"), plat::IDOK);
  EXPECT_EQ(undo_journal_on(), 1);

  // With a recorded step the buttons ask first: No keeps it.
  static D_POINT point;
  undo_neighbours.last_point_get = [](D_POINT* p) { *p = point; };
  undo_neighbours.last_point_set = [](const D_POINT* p) { point = *p; };
  // A step with nothing in it still counts as history once committed, which is all the question
  // needs.
  undo_begin_step(1);
  undo_commit_step();
  ASSERT_FALSE(undo_history_empty());
  // "no" has to come first: "yes" empties the history, and nothing would be left to ask about. The
  // answer to the box stands ahead of the "dialog" line in the script.
  for (const char* answer : {"no", "yes"}) {
    COptsStackedDlg ask(0, 22);
    EXPECT_EQ(run(ask, std::string("box ") + answer + "\ndialog\npress 201\nesc\n"), plat::IDCANCEL);
    EXPECT_EQ(undo_history_empty(), answer[0] == 'y') << answer;
  }
  undo_neighbours = UNDO_NEIGHBOURS{};

  undo_set_limit(capacity);
  if (!was_on) undo_free_history();
}

TEST(OptsJournalName, KeepsTwelveCharactersAndStaysInTheUserFolder) {
  struct Case {
    const char* typed;
    bool ok;
    const char* stored;
  };
  // A long name is cut to 12 characters and accepted, while a slash, a backslash or two dots in a
  // row refuse it, even in "x..jou", which names no folder. A refused or empty name leaves the
  // result empty.
  for (const Case& c : {Case{"abcdefghijklmnopqrst", true, "abcdefghijkl"}, Case{"j7w.jou", true, "j7w.jou"},
                        Case{"../x.jou", false, ""}, Case{"a/b", false, ""}, Case{"a\\b", false, ""},
                        Case{"x..jou", false, ""}, Case{"", false, ""}}) {
    std::string stored;
    EXPECT_EQ(opts_journal_name(c.typed, &stored), c.ok) << c.typed;
    EXPECT_EQ(stored, c.stored) << c.typed;
  }
}

TEST(OptsJournalName, AChosenFileCountsOnlyInTheUserFolder) {
  struct Case {
    const char* path;
    bool ok;
    const char* name;
  };
  // The file must lie directly in the folder: one in a folder below it is refused, and so is the
  // folder's path alone, which leaves no name.
  for (const Case& c : {Case{"/home/u/.ordel/run.jou", true, "run.jou"}, Case{"/home/u/.ordel/sub/run.jou", false, ""},
                        Case{"/tmp/run.jou", false, ""}, Case{"/home/u/.ordel/", false, ""}}) {
    std::string name;
    EXPECT_EQ(opts_journal_chosen(c.path, "/home/u/.ordel/", &name), c.ok) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST_F(OptsDialog, TheJournalPageRefusesANameOutsideTheUserFolder) {
  const JOU_SETTINGS kept = jou_settings;
  jou_settings.on = 0;  // no journal line from the test
  std::strcpy(jou_settings.file_name, "j7w.jou");
  opts_refresh.panels_rebuild = [] { g_seen.push_back("[" + g_dialog->page(10036)->TipText(101) + "]"); };
  COptsStackedDlg bad(0, 9);
  // Only the name is refused. It keeps its old value and gets a tip, while the dialog closes
  // normally and box 436 is stored.
  EXPECT_EQ(run(bad, "dialog\nset 101 ../../etc/x\ncheck 436 0\npress 1\n"), plat::IDOK);
  EXPECT_STREQ(jou_settings.file_name, "j7w.jou");
  EXPECT_NE(g_seen.back(), "[]");
  EXPECT_EQ(jou_settings.mode_to_journal[3], 0);  // the rest of the page is stored
  COptsStackedDlg good(0, 9);
  EXPECT_EQ(run(good, "dialog\nset 101 abcdefghijklmnopqrst\npress 1\n"), plat::IDOK);
  EXPECT_STREQ(jou_settings.file_name, "abcdefghijkl");
  // Chosen with the file dialog in the user folder.
  COptsStackedDlg chosen(0, 9);
  // The path is put together without a separator, so app_user_folder() has to end with one. The
  // chosen file's answer comes before the "dialog" line, and button 201 uses it.
  EXPECT_EQ(run(chosen, "file " + std::string(app_user_folder()) + "picked.jou\ndialog\npress 201\npress 1\n"),
            plat::IDOK);
  EXPECT_STREQ(jou_settings.file_name, "picked.jou");
  jou_settings = kept;
}

TEST_F(OptsDialog, OptionPagesStoreOnlyWhenShownAndOnlyOnOk) {
  const REG_SETTINGS kept = reg_settings;
  reg_settings.reg_autosave_rate = 10;
  reg_settings.reg_wheel_percent = 10;
  // Typed on the auto-save page, then the mouse page left untouched, then Cancel.
  COptsStackedDlg cancel(0, 8);
  // Option pages differ from the exchange pages here: the typed 0 stays in the edit until OK, so
  // Cancel has nothing to write back.
  EXPECT_EQ(run(cancel, "dialog\nset 101 0\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(reg_settings.reg_autosave_rate, 10);
  COptsStackedDlg ok(0, 8);
  EXPECT_EQ(run(ok, "dialog\nset 101 0\ncheck 431 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(reg_settings.reg_autosave_rate, 0);
  EXPECT_EQ(reg_settings.reg_autosave_usage, 1);
  EXPECT_EQ(reg_settings.reg_wheel_percent, 10);  // the mouse page was never shown
  reg_settings = kept;
}

TEST_F(OptsDialog, OnlyANewLanguageIsWrittenForTheNextStart) {
  const LANG_STATE kept = lang_state;
  // Two languages with the first one current: the list 231 then has an entry 0 that changes
  // nothing and an entry 1 that does.
  lang_state.lang_count = 2;
  lang_state.lang_table[0].name_text_id = 4101;
  lang_state.lang_table[1].name_text_id = 4102;
  lang_state.lang_current = 0;
  static int written;
  // A static keeps its value between runs, so it is set anew here. -1 is no language's index and
  // means that the hook was not called.
  written = -1;
  opts_refresh.language_written = [](int language) { written = language; };
  COptsStackedDlg same(0, 10);
  EXPECT_EQ(run(same, "dialog\nselect 231 0\npress 1\n"), plat::IDOK);
  EXPECT_EQ(written, -1);
  COptsStackedDlg other(0, 10);
  EXPECT_EQ(run(other, "dialog\nselect 231 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(lang_state.lang_current, 1);
  lang_state = kept;
}

TEST_F(OptsDialog, TheSwitchPageFlipsItsOwnSwitch) {
  const SWITCH_TABLE kept = switch_table;
  switch_table_reset();
  COptsStackedDlg dialog(0, 16);
  // The boxes 431, 441 and 461 belong to flags[0], flags[5] and keep_unused. Starting from the
  // reset table makes the expected result a default table with just these changes.
  EXPECT_EQ(run(dialog, "dialog\ncheck 441 1\ncheck 461 1\ncheck 431 0\npress 1\n"), plat::IDOK);
  SWITCH_TABLE want;
  want.flags[5] = 1;   // 17039
  want.keep_unused = 1;  // 17483
  want.flags[0] = 0;   // 17034
  // The whole table is compared, so a box that also changed a neighbouring switch would be found.
  EXPECT_EQ(std::vector<std::int32_t>(switch_table.flags, switch_table.flags + SWITCH_TABLE_COUNT),
            std::vector<std::int32_t>(want.flags, want.flags + SWITCH_TABLE_COUNT));
  EXPECT_EQ(switch_table.keep_unused, 1);
  switch_table = kept;
}

TEST_F(OptsDialog, TheStlChordIsRefusedOnlyWhileMeshingByTolerance) {
  struct Case {
    const char* steps;
    double stored;
  };
  // The default chord is 10. Zero is refused while box 432 is checked and the 10 stays; with the
  // box cleared in the same run the zero is stored.
  for (const Case& c : {Case{"set 102 0\n", 10.0}, Case{"set 102 0\ncheck 432 0\n", 0.0}, Case{"set 102 25\n", 25.0}}) {
    // Done for each row, because a stored chord or a cleared box would otherwise carry over into
    // the next one.
    exp3d_options_defaults();
    COptsStackedDlg dialog(47, 47);
    EXPECT_EQ(run(dialog, std::string("dialog\n") + c.steps + "press 1\n"), plat::IDOK);
    EXPECT_EQ(exp3d_option_real(EXP_STL_CHORD), c.stored) << c.steps;
  }
}

TEST_F(OptsDialog, TheRasterPagesBoundTheSizeAndFollowThePresets) {
  // The picture size is brought into 2..5000, the edit's tip flagging it; Cancel takes it back.
  opts_refresh.panels_rebuild = [] { g_seen.push_back(g_dialog->page(10062)->TipText(101)); };
  raster1_settings.width = raster1_settings.height = 300;
  COptsStackedDlg cancel(41, 42);
  // The 1 becomes 2 when the focus goes to 102, and selecting row 4, node 43, makes the page store
  // it. Cancel then has to bring back 300.
  EXPECT_EQ(run(cancel, "dialog\nset 101 1\nfocus 102\nselect 701 4\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(raster1_settings.width, 300);
  COptsStackedDlg size(41, 42);
  EXPECT_EQ(run(size, "dialog\nset 101 1\nset 102 6000\nfocus 103\npress 1\n"), plat::IDOK);
  EXPECT_NE(g_seen.back(), "");
  EXPECT_EQ(raster1_settings.width, 2);
  EXPECT_EQ(raster1_settings.height, 5000);

  // The quality values: the preset mode follows whether they match a preset.
  opts_refresh.panels_rebuild = [] {
    plat::TmplDialog& w = *g_dialog->page(10063)->window();
    // The digits are the preset box checked, the same box enabled and the slider 371 enabled,
    // followed by the slider's position. "101 5" is a preset in use, "010 5" custom values with
    // the slider held at 5.
    g_seen.push_back(std::to_string(w.check(432)) + std::to_string(w.enabled(432)) + std::to_string(w.enabled(371)) +
                     " " + std::to_string(w.pos(371)));
  };
  ray_prefs_take_preset(&ray_prefs, 5);
  // p20 holds the slider's position as a share of 9. Custom values store it as -1 - position, so
  // the last preset is not lost: -1 - 5/9 still leads back to 5.
  ray_prefs.p20 = 5 / 9.0;
  struct Case {
    const char* steps;
    const char* seen;
    double position;
  };
  // ray_prefs is not reset between the rows, so their order counts: the second starts from the
  // custom value 3 left by the first and returns to the preset by typing 2.
  const Case cases[] = {
      {"set 104 3\nfocus 101\n", "010 5", -1 - 5 / 9.0},  // Q5 2 -> 3: custom
      {"set 104 2\nfocus 101\n", "101 5", 5 / 9.0},       // back to 2: preset 5 again
      {"set 105 9\nfocus 101\ncheck 432 1\n", "101 5", 5 / 9.0},  // custom, then the last preset back
      {"scroll 371 7\n", "101 7", 7 / 9.0},
  };
  for (const Case& c : cases) {
    COptsStackedDlg dialog(43, 43);
    EXPECT_EQ(run(dialog, std::string("dialog\n") + c.steps + "press 1\n"), plat::IDOK);
    EXPECT_EQ(g_seen.back(), c.seen) << c.steps;
    EXPECT_NEAR(ray_prefs.p20, c.position, 1e-12) << c.steps;
  }
  EXPECT_EQ(ray_prefs_match_preset(&ray_prefs), 7);

  // Kept with the user's settings only with the keep box.
  opt_set_int("Ray.P7", -1);
  COptsStackedDlg unkept(43, 43);
  EXPECT_EQ(run(unkept, "dialog\nset 102 2\npress 1\n"), plat::IDOK);
  EXPECT_EQ(opt_get_int("Ray.P7", 0), -1);
  COptsStackedDlg kept(43, 43);
  EXPECT_EQ(run(kept, "dialog\ncheck 435 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(opt_get_int("Ray.P7", 0), ray_prefs.p7);
  EXPECT_EQ(opt_get_int("Ray.P40", 0), 2);

  // While the view export dialog is open the first page draws coloured lines and offers no view.
  tvi_export_busy = 1;
  // Mode 3 is set before the run and becomes 1. "001" is the view list 231 hidden, the choice 504
  // disabled and the choice 502 checked.
  raster1_settings.mode = 3;
  opts_refresh.panels_rebuild = [] {
    plat::TmplDialog& w = *g_dialog->page(10062)->window();
    g_seen.push_back(std::to_string(w.visible(231)) + std::to_string(w.enabled(504)) + std::to_string(w.check(502)));
  };
  COptsStackedDlg busy(41, 42);
  EXPECT_EQ(run(busy, "dialog\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "001");
  EXPECT_EQ(raster1_settings.mode, 1);
}

TEST_F(OptsDialog, WindowPagesStoreWhatDiffersAndTheLookRemakesTheFont) {
  // The records may already exist from elsewhere. They are freed at the end only if they were made
  // here.
  const bool made = !ui_record;
  if (made) app_records_alloc();
  const CMD_STYLE kept_styles[4] = {ui_record->cmd_styles[0], ui_record->cmd_styles[1], ui_record->cmd_styles[2],
                                    ui_record->cmd_styles[3]};
  const std::uint8_t kept_thick = app_record->thick_line_limit;
  const std::int32_t kept_live = inp_live_interval;
  const REG_SETTINGS kept_reg = reg_settings;
  const COLOR_PAIR_SEAMS kept_seams = color_pair_seams;
  // The comma expression sets the index and then returns 1, which stands for a colour having been
  // chosen.
  color_pair_seams.pick_colour_index = [](int* index) { return *index = 33, 1; };
  opts_refresh.command_font = [] { g_seen.push_back("font"); };

  // Only kind 2's background: the font made anew and the frame laid out.
  COptsStackedDlg colour(0, 2);
  // The radio buttons 501 to 504 pick the kinds 0 to 3, so 503 is kind 2, and button 203 sets its
  // background.
  EXPECT_EQ(run(colour, "dialog\ncheck 503 1\npress 203\npress 1\n"), plat::IDOK);
  // There is no "views" in the list: on this OK the frame is laid out and the separate refresh of
  // the views is left out.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"font", "layout", "panels"}));
  EXPECT_EQ(ui_record->cmd_styles[2].word_b, 33);
  EXPECT_EQ(ui_record->cmd_styles[1].word_b, kept_styles[1].word_b);

  // A kind keeps its boxes while another is edited.
  opts_refresh.panels_rebuild = [] { g_seen.push_back(std::to_string(g_dialog->page(10037)->window()->check(432))); };
  const std::uint8_t beep = ui_record->cmd_styles[0].beep;
  COptsStackedDlg kinds(0, 2);
  // Kind 0 is changed, kind 3 looked at and kind 0 chosen again, so its box must come back from
  // the page's own copy. The new value is the opposite of the present one, which makes it a change
  // whatever the setting was.
  EXPECT_EQ(run(kinds, std::string("dialog\ncheck 432 ") + (beep ? "0" : "1") + "\ncheck 504 1\ncheck 501 1\npress 1\n"),
            plat::IDOK);
  EXPECT_EQ(g_seen.back(), beep ? "0" : "1");
  EXPECT_EQ(ui_record->cmd_styles[0].beep, beep ? 0 : 1);
  EXPECT_EQ(ui_record->cmd_styles[3].beep, kept_styles[3].beep);

  // The work window: 30 mm is flagged and stored as 25.5, -5 ms flagged and stored as typed.
  opts_refresh.panels_rebuild = [] {
    COptsPage* p = g_dialog->page(10038);
    g_seen.push_back((p->TipText(101).empty() ? "-" : "tip") + std::string(p->TipText(102).empty() ? "-" : "tip"));
  };
  COptsStackedDlg work(0, 3);
  EXPECT_EQ(run(work, "dialog\nset 101 30\nfocus 102\nset 102 -5\nfocus 103\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "tiptip");
  // The limit is kept in tenths of a millimetre in one byte, so 25.5 mm, stored as 255, is the
  // largest it can hold.
  EXPECT_EQ(app_record->thick_line_limit, 255);
  EXPECT_EQ(inp_live_interval, -5);

  // Without the Help button OK and Cancel take the places to their right.
  reg_settings.reg_work_no_help_button = 1;
  opts_refresh.panels_rebuild = [] {
    plat::TmplDialog& w = *g_dialog->window();
    // Button 80 is Help. With it hidden, Cancel must still stand to the right of OK, which would
    // fail if the two had been moved in the wrong order.
    g_seen.push_back(std::to_string(w.visible(80)) + (w.rect(2).left > w.rect(1).left ? " ordered" : " crossed"));
  };
  COptsStackedDlg plain(0, 2);
  EXPECT_EQ(run(plain, "dialog\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "0 ordered");
  reg_settings.reg_work_no_help_button = 0;

  // Pages never shown store nothing; the dialog-box page stores its own box.
  inp_live_interval = 500;
  reg_settings.reg_work_no_help_button = 0;
  opts_refresh.panels_rebuild = nullptr;
  COptsStackedDlg boxes(0, 24);
  // Node 24's page was shown, so it stores. The work window page was not, and the interval 500 and
  // the limit 255 have to remain as they were.
  EXPECT_EQ(run(boxes, "dialog\ncheck 432 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(reg_settings.reg_work_no_help_button, 1);
  EXPECT_EQ(inp_live_interval, 500);
  EXPECT_EQ(app_record->thick_line_limit, 255);

  std::copy(kept_styles, kept_styles + 4, ui_record->cmd_styles);
  app_record->thick_line_limit = kept_thick;
  inp_live_interval = kept_live;
  reg_settings = kept_reg;
  color_pair_seams = kept_seams;
  if (made) app_records_free();
}

TEST_F(OptsDialog, ThePolygonDumpColourIsTakenAtOnceAndBackOnCancel) {
  const COLOR_PAIR_SEAMS kept = color_pair_seams;
  color_pair_seams.pick_colour_index = [](int* index) { return *index = 77, 1; };
  const POLYDUMP_OPTIONS before = polydump_options;
  COptsStackedDlg cancel(50, 50);
  // Button 203 belongs to class 2, counted from 201. The colour goes into the settings as soon as
  // it is picked, so Cancel has to restore it together with the box 434.
  EXPECT_EQ(run(cancel, "dialog\npress 203\ncheck 434 0\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(polydump_options.colours[2], before.colours[2]);
  EXPECT_EQ(polydump_options.pick[0], before.pick[0]);
  COptsStackedDlg ok(50, 50);
  EXPECT_EQ(run(ok, "dialog\npress 203\ncheck 434 0\npress 1\n"), plat::IDOK);
  EXPECT_EQ(polydump_options.colours[2], 77);  // class 2's button
  EXPECT_EQ(polydump_options.pick[0], 0);       // the others' box
  color_pair_seams = kept;
}

TEST_F(OptsDialog, ScenePagesCheckTheirRangesAndTheDisplayPageRedraws) {
  const APPROX_SETTINGS kept_approx = approx_settings;
  const CAMERA_SETTINGS kept_camera = camera_settings;
  const STDISPLAY_VALUES kept_display = stdisplay_values_get();
  const std::int32_t kept_params = proto_write_all_params;
  opts_refresh.redraw_all = [] { g_seen.push_back("redraw"); };
  opts_refresh.panels_rebuild = [] {
    // The hook serves two pages, so it asks the dialog which node is shown: 18 has page 10046, the
    // other node in the table has page 10045.
    COptsPage* p = g_dialog->page(g_dialog->current_node() == 18 ? 10046 : 10045);
    g_seen.push_back(p->TipText(101).empty() ? "-" : "tip");
  };
  struct Case {
    int node;
    const char* steps;
    const char* tip;
  };
  const Case cases[] = {
      {18, "set 101 2\nfocus 102\n", "tip"},  // two segments: flagged, not stored
      {18, "set 102 3\nfocus 101\n", "-"},
      {19, "set 101 200\nfocus 201\n", "tip"},  // stored as the widest, 120 degrees
  };
  for (const Case& c : cases) {
    g_seen.clear();
    COptsStackedDlg dialog(0, c.node);
    EXPECT_EQ(run(dialog, std::string("dialog\n") + c.steps + "press 1\n"), plat::IDOK);
    EXPECT_EQ(g_seen.back(), c.tip) << c.steps;
  }
  EXPECT_EQ(approx_settings.approx_body_segments, kept_approx.approx_body_segments);
  EXPECT_EQ(approx_settings.approx_circle_segments, 3);
  // The page takes the full angle and the setting holds half of it in radians: 200 is limited to
  // 120, and its half is 60 degrees.
  EXPECT_NEAR(camera_settings.camera_half_angle * 180 / 3.141592653589793, 60, 1e-9);

  // The display page redraws every view while its last box is checked, changed or not.
  opts_refresh.panels_rebuild = nullptr;
  STDISPLAY_VALUES redrawing = kept_display;
  redrawing.redraw_switch = 1;
  stdisplay_values_set(redrawing);
  // Node 17 is the display page. Node 16 is run with the same switch on, to show that the redraw
  // comes from the page and not from OK itself.
  for (const auto& [node, redraws] : {std::pair{17, 1}, std::pair{16, 0}}) {
    g_seen.clear();
    COptsStackedDlg dialog(0, node);
    EXPECT_EQ(run(dialog, "dialog\npress 1\n"), plat::IDOK);
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "redraw"), redraws) << node;
  }
  // The last page stores on OK wherever the dialog was.
  COptsStackedDlg trick(0, 23);
  // The box is set to the opposite of the present value, so the test sees a change whatever the
  // setting was.
  EXPECT_EQ(run(trick, std::string("dialog\ncheck 443 ") + (kept_params ? "0" : "1") + "\npress 1\n"), plat::IDOK);
  EXPECT_EQ(proto_write_all_params, kept_params ? 0 : 1);

  approx_settings = kept_approx;
  camera_settings = kept_camera;
  stdisplay_values_set(kept_display);
  proto_write_all_params = kept_params;
}

TEST_F(OptsDialog, TheCoordinatePageSetsTheDefaultSnapAndUnboundedIntersections) {
  const std::int32_t kept_mode = macro_state.osnap_default_mode;
  // This points at the live switch, so the value the dialog stores can be read through it after
  // the run and restored through it at the end.
  std::int32_t* unbounded = switch_flag(17048);
  ASSERT_NE(unbounded, nullptr);
  const std::int32_t kept_unbounded = *unbounded;
  macro_state.osnap_default_mode = 17058;
  *unbounded = 0;
  const INP_POINT_STATE kept_input = inp_point_state;
  COptsStackedDlg dialog(0, 13);
  EXPECT_EQ(run(dialog, "dialog\ncheck 436 1\nselect 231 1\nselect 232 1\npress 1\n"), plat::IDOK);
  EXPECT_EQ(*unbounded, 1);
  // The snap list's entry 1 stands for mode 17744. Starting from 17058 makes sure that the choice
  // is a change.
  EXPECT_EQ(macro_state.osnap_default_mode, 17744);
  EXPECT_EQ(inp_point_state.coord_mode_default, 2);  // the UCS, typed and working alike
  EXPECT_EQ(inp_point_state.coord_mode, 2);
  inp_point_state = kept_input;
  macro_state.osnap_default_mode = kept_mode;
  *unbounded = kept_unbounded;
}

TEST_F(OptsDialog, TheSnapMarkerChangesAtOnceAndCancelPutsItBack) {
  const REG_SETTINGS kept = reg_settings;
  reg_settings.reg_osnap_marker_size = 9;
  opts_refresh.panels_rebuild = [] { g_seen.push_back(g_dialog->page(10051)->window()->text(101)); };
  COptsStackedDlg cancel(0, 15);
  // Leaving the edit limits 25 to 20 and applies it at once, so Cancel has to bring back 9 and not
  // merely drop the typed text.
  EXPECT_EQ(run(cancel, "dialog\nset 101 25\nfocus 431\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(reg_settings.reg_osnap_marker_size, 9);
  COptsStackedDlg ok(0, 15);
  EXPECT_EQ(run(ok, "dialog\nset 101 25\nfocus 431\ncheck 432 0\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "20");  // brought into 3..20 when the edit was left
  EXPECT_EQ(reg_settings.reg_osnap_marker_size, 20);
  EXPECT_EQ(reg_settings.reg_osnap_show_caption, 0);
  reg_settings = kept;
}

TEST_F(OptsDialog, TheDrawingUnitChangesOnlyWhileTheSceneIsEmpty) {
  // Without this the fixture's hook would add "views" to the joined text compared below.
  opts_refresh.views_refresh = nullptr;
  ASSERT_EQ(scene_state.scene_objects.first, nullptr);
  opts_refresh.coordinates_dirty = [] { g_seen.push_back("coordinates"); };
  opts_refresh.panels_rebuild = [] {
    g_seen.push_back(g_dialog->page(10049)->window()->enabled(233) ? "enabled" : "disabled");
  };
  // The scene holds an object only as far as its list says so: nothing reads it.
  const ENT_LIST kept = scene_state.scene_objects;
  ENT_HEADER stand_in{};
  struct Case {
    bool drawn;
    double unit;
    std::string seen;
  };
  // Select 7 is the inch.
  for (const Case& c : {Case{true, 1.0, "disabled"}, Case{false, 25.4, "coordinates enabled"}}) {
    scene_unit_mm_set(1.0);
    // First, last and the count 1 make the list look occupied by a blank header. It is put back
    // right after the run, before the checks.
    if (c.drawn) scene_state.scene_objects = {&stand_in, &stand_in, 1};
    g_seen.clear();
    COptsStackedDlg dialog(0, 13);
    // With an object in the scene the list 233 is disabled, so the script's selection has no
    // effect and the unit stays 1.0. With an empty scene the inch gives 25.4 mm.
    EXPECT_EQ(run(dialog, "dialog\nselect 233 7\npress 1\n"), plat::IDOK);
    scene_state.scene_objects = kept;
    std::string seen;
    for (const std::string& s : g_seen) seen += (seen.empty() ? "" : " ") + s;
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(scene_unit_mm_get(), c.unit);
  }
  scene_unit_mm_set(1.0);
}

TEST_F(OptsDialog, EachViewButtonGivesItsOwnViewTheChosenMode) {
  const VIEWS_STATE kept_views = views_state;
  const VIEW_COORDS_STATE kept_coords = view_coords_state;
  // Layout 9 is used with all views marked as members, so that none of the four buttons meets a
  // view outside the layout.
  views_state.view_layout_current = 9;
  for (VIEW_REC& v : views_state.view_array) v.flags |= VIEW_MEMBER;
  struct Case {
    int radio, button;
    std::int32_t mode;
  };
  // The radio buttons 501, 502 and 503 give the modes 3, 2 and 1, and button 201 + v applies the
  // chosen one to view v. The modes are cleared before each run, so a button that reached a second
  // view would show.
  for (const Case& c : {Case{502, 201, 2}, Case{503, 202, 1}, Case{502, 203, 2}, Case{501, 204, 3}}) {
    for (VIEW_COORD_STATE& s : view_coords_state.coord_state) s.mode = 0;
    COptsStackedDlg dialog(0, 14);
    EXPECT_EQ(run(dialog, "dialog\ncheck " + std::to_string(c.radio) + " 1\npress " + std::to_string(c.button) +
                              "\npress 1\n"),
              plat::IDOK);
    for (int v = 0; v < 4; ++v)
      EXPECT_EQ(view_coords_state.coord_state[v].mode, v == c.button - 201 ? c.mode : 0) << c.button << " " << v;
  }
  views_state = kept_views;
  view_coords_state = kept_coords;
}

TEST(OptsSnapRows, TheMarkerIsDrawnInARowOnlyWhileMarkersAreShown) {
  pal_init();
  OSNAP_MODE mode{};
  mode.id = 17744;
  // The marker draws through the line function it is given, so the row can place its pixels on the
  // surface under test.
  mode.marker = [](std::int32_t, int x, int y, int size, OsnapLineFn line) {
    return osnap_marker_shape(OSNAP_MARK_SQUARE, x, y, size, line);
  };
  const REG_SETTINGS kept = reg_settings;
  reg_settings.reg_osnap_marker_colour = 12;
  reg_settings.reg_osnap_marker_size = 15;
  // Draws one row on a new surface and counts the pixels in the marker's colour. This works only
  // while nothing else in the row is drawn in colour 12, as the expected 0 without markers needs.
  const auto marked = [&mode] {
    plat::RasterSurface s(200, 24);
    opts_draw_snap_row(s, {0, 0, 200, 24}, &mode, true, false);
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 200; ++x) n += s.pixel(x, y) == pal_rgb_of_index(12) ? 1 : 0;
    return n;
  };
  reg_settings.reg_osnap_show_marker = 1;
  EXPECT_GT(marked(), 8);
  reg_settings.reg_osnap_show_marker = 0;
  EXPECT_EQ(marked(), 0);
  reg_settings = kept;
}

TEST_F(OptsDialog, TheTreeMenuSelectsTheItemClickedAndOpensOrClosesBranches) {
  opts_refresh.views_refresh = nullptr;
  // Headless the right click lands on the tree's row 10 (its middle).
  opts_refresh.panels_rebuild = [] { g_seen.push_back(tree_rows()); };
  struct Case {
    int stored;
    std::string steps, rows;
  };
  // Row 10 depends on the tree that the stored node opens: it is node 10 in the full tree and node
  // 41 in the one opened at 37 or 42. Opened at 11 the tree has four rows, so the click falls
  // below them.
  const Case cases[] = {
      // Node 10 taken; closing its level closes its sibling node 4.
      {0, "popup 1004\ndialog\nclick 701 right\n", "1 2 3 24 4 7 8 9 10* 11 12 13 14 15 16 17 18 19 22 23 25 26 27 28 29 "
                                                  "30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 50"},
      // Node 41 taken and its branch opened.
      {37, "popup 1001\ndialog\nclick 701 right\n", "1 11 25 34 35 36 37 38 39 40 41* 42 43 44 45"},
      // Node 41 taken and its open branch closed.
      {42, "popup 1003\ndialog\nclick 701 right\n", "1 11 25 34 35 36 37 38 39 40 41* 44 45"},
      // Beside the items: no menu, nothing selected anew.
      {11, "popup 1003\ndialog\nclick 701 right\n", "1 11* 25 34"},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    opt_set_int("Opts.Page", c.stored);
    COptsStackedDlg dialog(0, 0);
    EXPECT_EQ(run(dialog, c.steps + "press 1\n"), plat::IDOK);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], c.rows) << c.steps;
    // When no menu opens, its "popup" answer stays unused; it must not be left for the next run.
    plat::headless_ui().clear_scripts();
  }
  // The shown page follows the right click: node 10 shows the language page.
  opt_set_int("Opts.Page", 0);
  COptsStackedDlg dialog(0, 0);
  // Node 10 has no branch to close. Only the selection made by the right click matters here, and
  // OK stores it.
  EXPECT_EQ(run(dialog, "popup 1003\ndialog\nclick 701 right\npress 1\n"), plat::IDOK);
  EXPECT_EQ(opt_get_int("Opts.Page", 0), 10);
  plat::headless_ui().clear_scripts();
}

TEST_F(OptsDialog, ButtonHintsFollowTheDialogBoxOptions) {
  opts_refresh.views_refresh = nullptr;
  const REG_SETTINGS kept = reg_settings;
  struct Case {
    std::int32_t hints, tall;
    bool shown, one_line;
  };
  for (const Case& c : {Case{0, 1, false, false}, Case{1, 1, true, false}, Case{1, 0, true, true}}) {
    reg_settings.reg_work_button_hint = c.hints;
    reg_settings.reg_work_tall_hint = c.tall;
    g_seen.clear();
    // The hints are read during OK, while the window exists, for OK, Cancel and Help in turn. That
    // gives the three entries expected below.
    opts_refresh.panels_rebuild = [] {
      for (int id : {1, 2, 80}) g_seen.push_back(g_dialog->window()->tooltip(id));
    };
    COptsStackedDlg dialog(0, 0);
    EXPECT_EQ(run(dialog, "dialog\npress 1\n"), plat::IDOK);
    ASSERT_EQ(g_seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(!g_seen[std::size_t(i)].empty(), c.shown) << i;
      // The expected text is made under the same two settings, so reg_settings must not be
      // restored before this comparison.
      EXPECT_EQ(g_seen[std::size_t(i)], c.shown ? opts_button_hint(i == 0 ? 1 : i == 1 ? 2 : 80) : "");
    }
    // A tall hint has a line break and a short one has none. The empty text of switched-off hints
    // has none either, hence the first half of the condition.
    EXPECT_EQ(g_seen[0].find('\n') == std::string::npos, !c.shown || c.one_line);
    if (c.shown) {
      EXPECT_NE(g_seen[0], g_seen[1]);
    }
  }
  reg_settings = kept;
}

TEST_F(OptsDialog, TheColourTablePageIsAppliedAfterTheViewColourPage) {
  const CORE_COLOURS kept = core_colours;
  const COLOR_PAIR_SEAMS seams = color_pair_seams;
  const int row = opt_get_int("OptsX.Color.Row", 0), column = opt_get_int("OptsX.Color.Column", 0);
  core_colours_reset();
  color_pair_seams.pick_colour_index = [](int* index) { return *index = 100, 1; };
  opts_refresh.colours = [] { g_seen.push_back("colours"); };
  // View page (node 5): row 0 and row 2 to 100; table page (node 6, below):
  // row 2 (its list row 3) to 100 as well, the odd rows' background chosen.
  COptsStackedDlg dialog(0, 5);
  // The colour dialog's answer comes first and serves the second double click; the picks by index
  // come from the hook. Row 6 of the tree is node 6, which is where the table page opens.
  EXPECT_EQ(run(dialog, "color 102030\ndialog\npress 201\npress 203\nselect 701 6\ndblclick 1017 3\n"
                        "dblclick 1017 24\npress 1\n"),
            plat::IDOK);
  // The view page had set row 0 to 100, but the table page still holds the 7 it loaded and is
  // applied later. Row 2 was set to 100 on both pages, so it shows no difference.
  EXPECT_EQ(core_colours.clr_curr_vp, 7) << "the table, loaded before, wins for rows 0 to 12";
  EXPECT_EQ(core_colours.clr_screen_bg, 100);
  // The script gives the colour as red, green, blue: 10 20 30. The stored number has red in its
  // lowest byte, hence 0x302010.
  EXPECT_EQ(core_colours.clr_odd_rgb, 0x302010u);
  EXPECT_EQ(opt_get_int("OptsX.Color.Row", -1), 24);
  EXPECT_EQ(opt_get_int("OptsX.Color.Column", -1), 1);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "colours"), 1);
  // Only looking at the table still counts as a change: the colours are refreshed.
  g_seen.clear();
  COptsStackedDlg look(0, 6);
  EXPECT_EQ(run(look, "dialog\npress 1\n"), plat::IDOK);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "colours"), 1);
  core_colours = kept;
  color_pair_seams = seams;
  opt_set_int("OptsX.Color.Row", row);
  opt_set_int("OptsX.Color.Column", column);
}

TEST_F(OptsDialog, TheColourPagesBlinkOnlyWithAPeriodAndClampTheStoredRow) {
  opts_refresh.views_refresh = nullptr;
  const unsigned period = redraw_state.blink_interval;
  const int stored = opt_get_int("OptsX.Color.Row", 0);
  struct Case {
    unsigned period;
    int stored_row;
    std::string seen;
  };
  // A period of 0 means no blinking and therefore no timer. The stored row is brought into 0 to
  // 25: 999 becomes 25 and -3 becomes 0, while 4 is kept.
  const Case cases[] = {{0, 999, "no timer, row 25"}, {500, -3, "timer, row 0"}, {300, 4, "timer, row 4"}};
  for (const Case& c : cases) {
    redraw_state.blink_interval = c.period;
    opt_set_int("OptsX.Color.Row", c.stored_row);
    g_seen.clear();
    opts_refresh.panels_rebuild = [] {
      const auto* view = static_cast<COptsHonouredPage*>(g_dialog->page(10039));
      // The dialog stays on node 5, so the table page is not shown, yet its row has already been
      // read and limited.
      const auto* table = static_cast<COptsColorsPage*>(g_dialog->page(10040));
      g_seen.push_back(std::string(view->blinking() ? "timer" : "no timer") + ", row " +
                       std::to_string(table->current_row()));
    };
    COptsStackedDlg ok(0, 5);
    EXPECT_EQ(run(ok, "dialog\npress 1\n"), plat::IDOK);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], c.seen) << c.period << " " << c.stored_row;
  }
  redraw_state.blink_interval = period;
  opt_set_int("OptsX.Color.Row", stored);
}

TEST(OptsColourTable, TheModulesRowsFollowTheTwentyFiveAndAreWrittenBack) {
  const HookFn kept = app_hooks[HOOK_MORE_COLOUR_SETTINGS];
  const std::int32_t scheme = furn_module_state.furn_distance_scheme;
  hook_set(HOOK_MORE_COLOUR_SETTINGS, &ModuleColourSettings);
  std::vector<OPTS_COLOUR_ENTRY> rows = opts_colour_entries();
  // The hook adds six rows behind the dialog's own 25, so index 24 is the last own row and the
  // module's start at 25.
  ASSERT_EQ(rows.size(), std::size_t(OPTS_COLOUR_ROWS + 6));
  EXPECT_STREQ(rows[24].row.name, "rgbOddEven[1]");
  EXPECT_STREQ(rows[26].row.name, "schemeDistance");
  EXPECT_EQ(rows[26].value, std::uint32_t(scheme));
  EXPECT_EQ(rows[28].row.kind, OPTS_COLOUR_INDEX);
  // Writing goes through the row to the module's own variable, not into the list of entries, which
  // holds copies of the values.
  opts_colour_write(rows[26].row, 57601 + 3);
  EXPECT_EQ(furn_module_state.furn_distance_scheme, 57601 + 3);
  furn_module_state.furn_distance_scheme = scheme;
  // The count after this falls back to the dialog's own rows, which holds only if the hook kept
  // from before adds none.
  app_hooks[HOOK_MORE_COLOUR_SETTINGS] = kept;
  EXPECT_EQ(opts_colour_entries().size(), std::size_t(OPTS_COLOUR_ROWS));
}

TEST(OptsViewPreview, PaintsFourViewsAndBlinksThePolylinesOnlyWithADash) {
  pal_init();
  std::uint8_t colours[OPTS_VIEW_COLOURS];
  // Steps of 7 keep the colour indexes apart, so a pixel can be traced to one row: row 11 is 20 +
  // 77 = 97 and row 12 is 104.
  for (int i = 0; i < OPTS_VIEW_COLOURS; ++i) colours[i] = std::uint8_t(20 + 7 * i);
  const auto count = [](const plat::RasterSurface& s, int row, const std::uint8_t* c) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) n += s.pixel(x, y) == pal_rgb_of_index(c[row]) ? 1 : 0;
    return n;
  };
  plat::RasterSurface s(200, 200);
  opts_paint_view_preview(s, {0, 0, 200, 200}, colours, 0, false);
  // y runs downwards, so (20, 180) lies at the lower left of the 200 by 200 picture.
  EXPECT_EQ(s.pixel(20, 180), pal_rgb_of_index(colours[0]));  // the current view, lower left
  EXPECT_EQ(s.pixel(160, 40), pal_rgb_of_index(colours[1]));  // another view
  EXPECT_EQ(s.pixel(0, 0), pal_rgb_of_index(colours[2]));     // the views' frames
  EXPECT_EQ(s.pixel(3, 120), pal_rgb_of_index(colours[3]));   // the current view's frame
  EXPECT_EQ(s.pixel(45, 45), pal_rgb_of_index(colours[6]));   // a grid dot
  struct Case {
    int dash;
    bool swapped;
    bool first, second;  // rows 11 and 12 drawn
  };
  // Without a dash only one of the two polylines is drawn, and swapping exchanges them, which
  // makes them blink. With the dash 4 both are there at the same time.
  for (const Case& c : {Case{0, false, true, false}, Case{0, true, false, true}, Case{4, false, true, true}}) {
    // A new surface for each case, so pixels of an earlier picture cannot be counted.
    plat::RasterSurface t(200, 200);
    opts_paint_view_preview(t, {0, 0, 200, 200}, colours, c.dash, c.swapped);
    EXPECT_EQ(count(t, 11, colours) > 0, c.first) << c.dash << c.swapped;
    EXPECT_EQ(count(t, 12, colours) > 0, c.second) << c.dash << c.swapped;
  }
}

}  // namespace
