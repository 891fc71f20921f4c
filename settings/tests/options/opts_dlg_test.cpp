// The options dialog on the headless template host, played by the answer
// script: the tree it opens with, the exchange pages' values stored when a
// page is left, Cancel writing every exchange value back, OK's refreshes and
// "Opts.Page", and the tips of edits out of range.
#include "settings/options/opts_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/ray_prefs.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/settings/setblocks.h"
#include "core/settings/switches.h"
#include "core/text/textutil.h"
#include "exchange/commands/export_commands.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/export3d/export_walk.h"
#include "frame/language.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "input/point_state.h"
#include "macro/macro_state.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/undo/undo.h"
#include "settings/options/opts_imp_pages.h"
#include "settings/options/opts_journal_page.h"
#include "settings/options/opts_rst_pages.h"

namespace {

// The 2D outputs' matching switches lie unaligned in their settings block.
std::int32_t matching(int i) {
  std::int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(settings_block_variable(EXP2D_MATCHING)) + 4 * i, 4);
  return v;
}
void set_matching(int i, std::int32_t v) {
  std::memcpy(static_cast<char*>(settings_block_variable(EXP2D_MATCHING)) + 4 * i, &v, 4);
}

// What a test looks at while OK runs (the pages close right after).
COptsStackedDlg* g_dialog = nullptr;
std::vector<std::string> g_seen;

class OptsDialog : public ::testing::Test {
 protected:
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
    opts_refresh = {};
    opts_refresh.views_refresh = [] { g_seen.push_back("views"); };
    opts_refresh.frame_layout = [] { g_seen.push_back("layout"); };
    opts_refresh.panels_rebuild = [] { g_seen.push_back("panels"); };
  }
  void TearDown() override {
    values_.restore();
    opts_refresh = refresh_;
    opt_set_int("Opts.Page", page_);
    tvi_export_busy = 0;
    g_dialog = nullptr;
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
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
    for (int row = 0, item; (item = w.tree_visible_item(701, row)) != 0; ++row) {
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
  opts_refresh.panels_rebuild = [] { g_seen.push_back(tree_rows()); };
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
    ASSERT_EQ(g_seen.size(), 2u) << c.start;
    EXPECT_EQ(g_seen[0], "views");  // refreshed although nothing changed
    EXPECT_EQ(g_seen[1], c.rows) << c.start << " " << c.select << " " << c.stored;
    EXPECT_EQ(opt_get_int("Opts.Page", 0), c.written);
  }
  // The seam's one node: an export node keeps its branch (41 selects 42), an option node the whole tree.
  opts_refresh.panels_rebuild = nullptr;
  for (const auto& [node, shown] : {std::pair{41, 42}, std::pair{46, 46}, std::pair{9, 9}}) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\n").empty());
    EXPECT_EQ(opts_dialog_run_node(node), 1);
    EXPECT_EQ(opt_get_int("Opts.Page", 0), shown) << node;
  }
  opts_refresh.panels_rebuild = [] { g_seen.push_back(tree_rows()); };

  // While the view export runs the second raster page has no node.
  tvi_export_busy = 1;
  g_seen.clear();
  COptsStackedDlg busy(0, 42);
  EXPECT_EQ(run(busy, "dialog\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.at(1), "1 11 25 34 35 36 37 38 39 40 41 42* 44 45");
}

TEST_F(OptsDialog, ExchangePagesStoreWhenLeftAndCancelWritesEveryValueBack) {
  // The 2D DXF page: release 11 and 3 decimals, then the 3D DXF page shows them.
  opts_refresh.panels_rebuild = [] {
    plat::TmplDialog& w = *g_dialog->page(10064)->window();
    g_seen.push_back(w.text(101) + " " + std::to_string(w.list_selection(231)));
  };
  opt_set_int("Opts.Page", 37);
  COptsStackedDlg ok(0, 0);
  EXPECT_EQ(run(ok, "dialog\nselect 232 1\nset 101 3\nselect 701 12\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "3 1");
  EXPECT_EQ(exp3d_option(EXP_DXF_RELEASE), 11);
  EXPECT_EQ(exp3d_option(EXP_DECIMALS), 3);
  EXPECT_EQ(opt_get_int("Opts.Page", 0), 45);

  // Changed on two pages, both left, then Cancel: all as before.
  exp3d_options_defaults();
  const float plot = export_command_state.plot_size[0];
  COptsStackedDlg cancel(0, 37);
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
    if (!g_dialog->page(10058)) return;
    plat::TmplDialog& w = *g_dialog->page(10058)->window();
    g_seen.push_back(std::to_string(w.enabled(435)) + std::to_string(w.check(435)) + " [" +
                     g_dialog->page(10058)->TipText(101) + "]");
  };
  // The plotter's monochrome box is every 2D output's; 900 mm is flagged and stored.
  set_matching(0, 1);
  exp3d_option_set(EXP2D_EXACT, 1);
  COptsStackedDlg plot(38, 38);
  EXPECT_EQ(run(plot, "dialog\ncheck 432 1\nset 101 900\nfocus 102\npress 1\n"), plat::IDOK);
  EXPECT_EQ(exp3d_option(EXP2D_MONOCHROME), 1);
  EXPECT_EQ(export_command_state.plot_size[0], 900.0f);

  // Exact off disables the matching boxes and keeps them; a negative count is
  // flagged by its tip and still stored.
  g_seen.clear();
  COptsStackedDlg dxf(37, 37);
  EXPECT_EQ(run(dxf, "dialog\ncheck 433 0\nset 101 -2\nfocus 232\npress 1\n"), plat::IDOK);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].substr(0, 3), "01 ");
  EXPECT_NE(g_seen[1], "01 []");
  EXPECT_EQ(exp3d_option(EXP2D_EXACT), 0);
  EXPECT_EQ(matching(0), 1);
  EXPECT_EQ(exp3d_option(EXP_DECIMALS), -2);
}

TEST_F(OptsDialog, TheSceneFilePageSharesTheDxfSwitchesAndTheExportView) {
  opts_refresh.panels_rebuild = [] {
    g_seen.push_back(std::to_string(g_dialog->page(10058)->window()->check(436)) +
                     std::to_string(g_dialog->page(48)->m_nFlags & OPTS_FLAG_CHANGED));
  };
  const std::int32_t kept = matching(1);
  set_matching(1, 0);
  export_command_state.raster_view = 3;
  // The whole tree: no view chooser, so leaving the page stores the active view.
  COptsStackedDlg dialog(0, 44);
  EXPECT_EQ(run(dialog, "dialog\ncheck 433 1\nselect 701 6\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "14");
  EXPECT_EQ(matching(1), 1);
  EXPECT_EQ(export_command_state.raster_view, 0);

  // Left unchanged at its own node: nothing marked, the chosen view kept.
  g_seen.clear();
  export_command_state.raster_view = 3;
  opts_refresh.panels_rebuild = [] { g_seen.push_back(std::to_string(g_dialog->page(48)->m_nFlags)); };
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
    if (seen.find("[]") == std::string::npos) seen = seen.substr(0, seen.find('[')) + "[x]";  // a tip shown
    EXPECT_EQ(seen, c.seen) << c.node;
  }
  EXPECT_EQ(import_settings.angle, 0.7853981633974483);
  EXPECT_EQ(import_settings.decimals, -1);

  // The IGES page's group is every collecting kind's; Cancel takes back what the pages stored.
  import_settings.collect = 0;
  COptsStackedDlg iges(0, 33);
  EXPECT_EQ(run(iges, "dialog\ncheck 431 1\nset 102 7\npress 1\n"), plat::IDOK);
  EXPECT_EQ(import_settings.collect, 1);
  EXPECT_EQ(import_settings.surface_values[1], 7);
  COptsStackedDlg cancel(0, 27);
  EXPECT_EQ(run(cancel, "dialog\nset 102 2\ncheck 433 1\nselect 701 5\nesc\n"), plat::IDCANCEL);
  EXPECT_EQ(import_settings.scale[0], 1.0);
  EXPECT_EQ(import_settings.into_current_layer, 0);
  import_settings = kept;
}

TEST_F(OptsDialog, CoordinateStepsAreCheckedAndListedAndDoNotMarkThePage) {
  const SNAP_GRID kept_grid = macro_state.snap_grid;
  const INP_POINT_STATE kept_input = inp_point_state;
  macro_state.snap_grid.grid_step = 10;
  macro_state.snap_grid.snap_step[1] = 1 / 180.0 * 3.141592653589793;
  opts_refresh.coordinates_dirty = [] { g_seen.push_back("coordinates"); };
  opts_refresh.panels_rebuild = [] {
    plat::TmplDialog& w = *g_dialog->page(10049)->window();
    g_seen.push_back(std::to_string(w.list_count(234)) + " " + w.list_text(234, w.list_selection(234)));
  };
  COptsStackedDlg bad(0, 13);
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
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0], "coordinates");
  EXPECT_EQ(g_seen[2], "10 7");  // listed last
  EXPECT_EQ(inp_point_state.ortho_default, 1);
  EXPECT_EQ(inp_point_state.ortho, 1);
  macro_state.snap_grid = kept_grid;
  inp_point_state = kept_input;
}

TEST_F(OptsDialog, TheUndoPageKeepsItsLimitInRangeAndSwitchesTheJournalAtOnce) {
  const int capacity = undo_capacity();
  const int was_on = undo_journal_on();
  undo_start_journal();
  opts_refresh.panels_rebuild = [] { g_seen.push_back(g_dialog->page(10044)->window()->text(102)); };
  COptsStackedDlg limit(0, 22);
  EXPECT_EQ(run(limit, "dialog\nset 102 5000\nfocus 101\npress 1\n"), plat::IDOK);
  EXPECT_EQ(g_seen.back(), "1000");
  EXPECT_EQ(undo_capacity(), 1000);

  // Switched off by its button: Cancel does not switch it back.
  COptsStackedDlg off(0, 22);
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
  undo_begin_step(1);
  undo_commit_step();
  ASSERT_FALSE(undo_history_empty());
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
  for (const Case& c : {Case{"abcdefghijklmnopqrst", true, "abcdefghijkl"}, Case{"j7w.jou", true, "j7w.jou"},
                        Case{"../x.jou", false, ""}, Case{"a/b", false, ""}, Case{"a\\b", false, ""},
                        Case{"x..jou", false, ""}, Case{"", false, ""}}) {
    std::string stored;
    EXPECT_EQ(opts_journal_name(c.typed, &stored), c.ok) << c.typed;
    EXPECT_EQ(stored, c.stored) << c.typed;
  }
}

TEST_F(OptsDialog, TheJournalPageRefusesANameOutsideTheUserFolder) {
  const JOU_SETTINGS kept = jou_settings;
  jou_settings.on = 0;  // no journal line from the test
  std::strcpy(jou_settings.file_name, "j7w.jou");
  opts_refresh.panels_rebuild = [] { g_seen.push_back("[" + g_dialog->page(10036)->TipText(101) + "]"); };
  COptsStackedDlg bad(0, 9);
  EXPECT_EQ(run(bad, "dialog\nset 101 ../../etc/x\ncheck 436 0\npress 1\n"), plat::IDOK);
  EXPECT_STREQ(jou_settings.file_name, "j7w.jou");
  EXPECT_NE(g_seen.back(), "[]");
  EXPECT_EQ(jou_settings.mode_to_journal[3], 0);  // the rest of the page is stored
  COptsStackedDlg good(0, 9);
  EXPECT_EQ(run(good, "dialog\nset 101 abcdefghijklmnopqrst\npress 1\n"), plat::IDOK);
  EXPECT_STREQ(jou_settings.file_name, "abcdefghijkl");
  jou_settings = kept;
}

TEST_F(OptsDialog, OptionPagesStoreOnlyWhenShownAndOnlyOnOk) {
  const REG_SETTINGS kept = reg_settings;
  reg_settings.reg_autosave_rate = 10;
  reg_settings.reg_wheel_percent = 10;
  // Typed on the auto-save page, then the mouse page left untouched, then Cancel.
  COptsStackedDlg cancel(0, 8);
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
  lang_state.lang_count = 2;
  lang_state.lang_table[0].name_text_id = 4101;
  lang_state.lang_table[1].name_text_id = 4102;
  lang_state.lang_current = 0;
  static int written;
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
  EXPECT_EQ(run(dialog, "dialog\ncheck 441 1\ncheck 461 1\ncheck 431 0\npress 1\n"), plat::IDOK);
  SWITCH_TABLE want;
  want.flags[5] = 1;   // 17039
  want.keep_unused = 1;  // 17483
  want.flags[0] = 0;   // 17034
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
  for (const Case& c : {Case{"set 102 0\n", 10.0}, Case{"set 102 0\ncheck 432 0\n", 0.0}, Case{"set 102 25\n", 25.0}}) {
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
    g_seen.push_back(std::to_string(w.check(432)) + std::to_string(w.enabled(432)) + std::to_string(w.enabled(371)) +
                     " " + std::to_string(w.pos(371)));
  };
  ray_prefs_take_preset(&ray_prefs, 5);
  ray_prefs.p20 = 5 / 9.0;
  struct Case {
    const char* steps;
    const char* seen;
    double position;
  };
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

}  // namespace
