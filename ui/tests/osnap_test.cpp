// Object snap over lines in view 1's display list: the mode table and its
// switches, the automatic and the one-mode search, the markers, the modes
// chosen at a point prompt from typed text, the element services and the
// point snaps of the middle, perpendicular, tangent and quadrant modes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "input/osnap_seams.h"
#include "input/pick.h"
#include "input/point_state.h"
#include "input/cursor_filter.h"
#include "input/select/typeset.h"
#include "input/snap/snap_points.h"
#include "macro/line_reader.h"
#include "macro/obj_refs.h"
#include "platform/ui/ui_headless.h"
#include "render/screen/screen_maps.h"
#include "render/tests/pic_rows.h"
#include "render/views/pick_types.h"
#include "render/views/view_hist.h"
#include "ui/cmdline/cmdline.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/point_prompt.h"
#include "ui/scene/scene_wnd.h"
#include "ui/snap/snap_modes.h"
#include "ui/values/pval.h"
#include "ui/tests/pick_fixture.h"
#include "ui/tests/scene_fixture.h"

namespace {

using macro_test::Feed;
// Builds a headless 800x600 scene with two crossing lines and checks which point object snap gives
// for a cursor, a click or typed text. The tests reach the snaps at three levels: the search by
// pixel, the point prompt fed with lines or scripted clicks, and direct calls on hit records
// filled by hand. Results come back through shared state: osnap_state for the mode table,
// inp_answer for the prompt's point, geo_error for a refusal and the message lines that shown()
// drains. The fixture therefore clears settings before it loads the modes and takes its hooks away
// afterwards.
int g_osnap_window_tag;

// Goes from a pixel to view coordinates and from there to world coordinates, both through the
// current view. The result depends on the view's matrices at the time of the call.
D_POINT world_at(int x, int y) {
  D_POINT v{}, w{};
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &v);
  view_view_to_world(&v, &w);
  return w;
}

// The snaps called directly take their cursor in view coordinates, while the tests think in world
// points. A world point handed over unconverted would agree with this only while the view's matrix
// is the identity.
D_POINT view_of(const D_POINT& w) {
  D_POINT v;
  view_world_to_view(&w, &v);
  return v;
}

// The default tolerance suits closed formulas. Results found by iteration or through pixel
// coordinates pass 1e-6 instead.
void expect_near(const D_POINT& a, const D_POINT& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Leaves the lines a_ and b_ both in the scene and in the view's display list, so a test can reach
// them by pixel as well as by object.
class OsnapTest : public macro_test::MacroSceneTest {
 protected:
  // The order counts: the scene size is set before the scene window is installed, the views exist
  // before lines are drawn into them, and settings are cleared before the modes load.
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this one must stop
    // by itself.
    if (HasFatalFailure()) return;
    setenv("ORDEL_SCENE_SIZE", "800x600", 1);
    headless_frame_host().reset();
    app_records_alloc();
    cmdwnd_wnd_proc(&g_osnap_window_tag, CMDWND_WM_CREATE, 0, 0);
    // The size message packs the width into the low 16 bits and the height into the high ones: 400
    // wide and 100 high.
    cmdwnd_wnd_proc(&g_osnap_window_tag, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_install();
    ASSERT_EQ(pipe(input_), 0);
    // With the write end closed, a read from the pipe meets end of file at once. A prompt that
    // runs out of typed lines ends instead of blocking the test.
    close(input_[1]);
    read_line_headless_input(input_[0]);
    cmdline_wait = &cmdline_wait_default;
    scene_wnd_install();
    scene_test::two_views();
    // Off for the scripted clicks; the section test turns it on while it watches the hover
    // preview.
    frame_state.app_active = 0;
    pick_test::reset_picking();
    pick_prompts_install();
    point_prompts_install();
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    inp_point_state_reset();
    // Cleared before osnap_load below, which reads the stored switches. A leftover "Osnaps.Flags"
    // would change which modes start switched off.
    opt_clear();
    // Set before the load because loading clamps both marker settings in place.
    reg_settings.reg_osnap_marker_size = 9;
    reg_settings.reg_osnap_marker_colour = 15;
    snap_modes_install();
    osnap_load();
    // A horizontal and a vertical line crossing at (200, 100) of view 1.
    a_ = pick_test::drawn_line(50, 100, 300, 100);
    // The vertical line runs from y = 20 to y = 200, so its end points lie well away from the
    // crossing and the tests can aim at one or the other.
    b_ = pick_test::drawn_line(200, 20, 200, 200);
    // Drains the messages of the setup, so that a test sees its own alone.
    shown();
  }
  // Takes the setup down roughly in reverse. The function pointers and hooks are global and would
  // otherwise reach into a freed mode table in the next test.
  void TearDown() override {
    osnap_free();
    drawing_state_access.snap_mode_get = nullptr;
    drawing_state_access.snap_mode_set = nullptr;
    frame_seams.menuid.snap_is_auto = nullptr;
    settings_neighbours.snap_mode_index = nullptr;
    settings_neighbours.snap_mode_id = nullptr;
    pval_seams.snap_mode_count = nullptr;
    pval_seams.snap_mode_id = nullptr;
    pval_seams.snap_mode_text = nullptr;
    // Several tests set these hooks and leave them to be cleared here, which also covers a test
    // that stops at a failed assertion.
    for (HookSlot slot : {HOOK_OSNAP_POINT, HOOK_OSNAP_CENTRE, HOOK_OSNAP_COPY}) app_hooks[slot] = nullptr;
    osnap_surface_of = nullptr;
    hook_set(HOOK_AFTER_SNAP_SETTINGS, static_cast<HookVoidFn>(nullptr));
    opt_clear();
    plat::headless_ui().clear_scripts();
    // The reader lets go of the pipe before its read end is closed; otherwise it would keep a
    // descriptor number that the system may hand out again.
    read_line_headless_input(0);
    close(input_[0]);
    pick_seams = PICK_SEAMS{};
    pick_test::reset_picking();
    scene_wnd_remove();
    cmdwnd_wnd_proc(&g_osnap_window_tag, CMDWND_WM_NCDESTROY, 0, 0);
    view_hist_free();
    views_free();
    headless_frame_host().reset();
    unsetenv("ORDEL_SCENE_SIZE");
    app_records_free();
    // The base goes last, after the views, windows and records built on top of it are gone.
    MacroSceneTest::TearDown();
  }
  static void script(const std::string& text) { plat::headless_ui().load_answer_script(text); }
  // Stores the object in a macro variable, so that typed text such as "intersect a b" can refer to
  // it. The output target must be set first, since obj_store_output writes to whatever target is
  // current.
  static void name(const char* var, ENT_HEADER* e) {
    ASSERT_TRUE(mac_set_output_target(mac_lookup_var(var, 0, 0)));
    ASSERT_EQ(obj_store_output(e), 1);
  }
  // Compares the start of each line, so a message with text added after it still counts. The call
  // drains the messages: a second question about the same ones would find nothing.
  bool said(int id) {
    const std::vector<std::string> lines = shown();
    const std::string text = txt_load(id);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
  }
  // Without a base the answer is the point itself; with one it is the displacement from the base.
  int point_prompt(const D_POINT* base = nullptr) {
    return inp_point_prompt_loop(0, nullptr, nullptr, "Point:", base, nullptr);
  }
  D_POINT answer() const { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }
  // Turns an id into its place in osnap_state.modes. The list has two plain entries in front, so
  // intersection at list index 5 is mode 3. An unknown id has index 0 and would give -2, which is
  // no valid place.
  static int number_of(std::int32_t id) { return snap_mode_index(id) - 2; }
  static void switch_all(int off) {
    for (int i = 0; i < osnap_state.count; ++i) osnap_state.modes[i].off = off;
  }
  // Takes x from the vertical line and y from the horizontal one. Reading the stored coordinates
  // keeps the expected value free of another round trip through pixels.
  D_POINT crossing() const { return {ent_data_as<LINE_DATA>(b_)->start.x, ent_data_as<LINE_DATA>(a_)->start.y, 0}; }

  int input_[2] = {-1, -1};
  ENT_HEADER* a_ = nullptr;
  ENT_HEADER* b_ = nullptr;
};

// The line is in no scene list and in no view. The test must destroy it or hand it to a path.
ENT_HEADER* plain_line(D_POINT a, D_POINT b) {
  ENT_HEADER* e = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
  return e;
}

// A quadratic spline over three control points, x = 10 t.
ENT_HEADER* arch(D_POINT a, D_POINT b, D_POINT c) {
  // With knots 0, 0, 0, 1, 1, 1 the curve passes through the first and last control points, and
  // the middle one merely pulls it. For (0,0), (5,10), (10,0) that gives y = 20 t (1 - t), with
  // its top at (5, 5).
  SPLINE s;
  spline_test::make_ctrl(&s, 2, {a, b, c}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* e = obj_alloc(OT_SPLINE);
  EXPECT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  // The working spline is freed while the object lives on, so the object data must hold points of
  // its own.
  spline_free(&s);
  return e;
}

// Links both ways: the members' list lets a search go down, and the owner pointer lets a snap
// climb from a picked side to its path. Destroying the path takes the members with it, so they
// must not be destroyed separately.
ENT_HEADER* path_of(std::initializer_list<ENT_HEADER*> members) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  // An identity placement keeps the members' coordinates equal to world coordinates.
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(path)->placement);
  for (ENT_HEADER* m : members) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(path)->members, m);
    m->owner = path;
  }
  return path;
}

// ---- table ----

TEST_F(OsnapTest, TheTableListsItsModesAfterTheTwoPlainOnesAndRefusesA31stRegistration) {
  // The list is the two plain entries, then these 11 modes, then the end mark: 2 + 11 = 13
  // entries, with the mark at index 13 and left out of the count.
  ASSERT_EQ(osnap_state.count, 11);
  const std::int32_t* list = snap_mode_list();
  EXPECT_EQ(list[0], OSNAP_ID_NONE);
  EXPECT_EQ(list[1], OSNAP_ID_AUTO);
  EXPECT_EQ(list[2], OSNAP_END);
  EXPECT_EQ(list[12], OSNAP_SECTION);
  EXPECT_EQ(list[13], 0x7fff);
  EXPECT_EQ(snap_mode_count(), 13);
  EXPECT_EQ(snap_mode_index(OSNAP_INTERSECTION), 5);
  EXPECT_EQ(snap_mode_id(5), OSNAP_INTERSECTION);
  // An index outside the list falls back to "no snap", and an unknown id falls back to index 0,
  // which is the same entry.
  EXPECT_EQ(snap_mode_id(99), OSNAP_ID_NONE);
  EXPECT_EQ(snap_mode_index(12345), 0);
  char text[64];
  snap_mode_name(0, text, sizeof text);
  EXPECT_STREQ(text, txt_load(16084));
  snap_mode_name(1, text, sizeof text);
  EXPECT_STREQ(text, txt_load(4134));
  snap_mode_name(5, text, sizeof text);
  EXPECT_STREQ(text, txt_load(16088));
  // Off as registered: centre, nearest and the path end; the section mode is not usable.
  EXPECT_EQ(osnap_mode(number_of(OSNAP_CENTRE))->off, 1);
  EXPECT_EQ(osnap_mode(number_of(OSNAP_END))->off, 0);
  EXPECT_EQ(osnap_mode(number_of(OSNAP_SECTION))->usable, 0);
  EXPECT_EQ(osnap_mode(number_of(OSNAP_END))->usable, 1);
  // The type set decides which objects a mode is tried on. A line has ends but no quadrant points.
  EXPECT_TRUE(typeset_test(&osnap_mode(number_of(OSNAP_END))->point_types, OT_LINE));
  EXPECT_FALSE(typeset_test(&osnap_mode(number_of(OSNAP_QUADRANT))->point_types, OT_LINE));

  // A registration answers the new number of modes, so the first one here, with i = 11, gives 12.
  for (int i = 11; i < OSNAP_MAX_MODES; ++i)
    EXPECT_EQ(osnap_register(20000 + i, 16085, 0, nullptr, nullptr, snap_middle, nullptr, -1, 1, 0, 0), i + 1);
  // Since a successful registration answers at least 1, 0 is free to mean a full table, and the
  // count stays where it was.
  EXPECT_EQ(osnap_register(20100, 16085, 0, nullptr, nullptr, snap_middle, nullptr, -1, 1, 0, 0), 0);
  EXPECT_EQ(osnap_state.count, OSNAP_MAX_MODES);
}

TEST_F(OsnapTest, TheDrawingStateKeepsTheModeAsItsId) {
  // The setter takes the id and turns it into the current list index; the getter turns the index
  // back into an id.
  drawing_state_access.snap_mode_set(OSNAP_MIDDLE);
  EXPECT_EQ(snap_mode_current_index(), snap_mode_index(OSNAP_MIDDLE));
  EXPECT_EQ(drawing_state_access.snap_mode_get(), OSNAP_MIDDLE);
  // The frame's "autosnap" item is checked while automatic snapping is the mode.
  auto autosnap_checked = [] {
    // Starts at 0, so a hook that answered without writing the state would read as unchecked.
    std::uint16_t state = 0;
    EXPECT_EQ(menuid_view_hook(0, 1370, &state, 0, 0), 1);
    return state == MENU_STATE_CHECKED;
  };
  EXPECT_FALSE(autosnap_checked());
  drawing_state_access.snap_mode_set(OSNAP_ID_AUTO);
  // Automatic snapping is the second plain entry, hence index 1.
  EXPECT_EQ(snap_mode_current_index(), 1);
  EXPECT_TRUE(autosnap_checked());
  drawing_state_access.snap_mode_set(OSNAP_ID_NONE);
  EXPECT_EQ(drawing_state_access.snap_mode_get(), OSNAP_ID_NONE);
  EXPECT_FALSE(autosnap_checked());
  EXPECT_EQ(settings_neighbours.snap_mode_index(OSNAP_INTERSECTION), 5);
}

TEST_F(OsnapTest, TheModeCommandsShowTheirKeyCharacters) {
  // Loading the modes puts the key character in front of the command's prompt and points hot_pos
  // at it.
  const KEYWORD_RECORD* k = keyword_find(OSNAP_INTERSECTION);
  ASSERT_TRUE(k && k->prompt);
  EXPECT_EQ(std::string(k->prompt).substr(0, 3), "5  ");
  EXPECT_EQ(k->hot_pos, 1);
  // Freeing the modes takes the key character off again. The keyword is looked up anew instead of
  // trusting the earlier pointer.
  osnap_free();
  k = keyword_find(OSNAP_INTERSECTION);
  EXPECT_NE(std::string(k->prompt).substr(0, 3), "5  ");
  // Loads the modes again so that TearDown frees a loaded table as in the other tests.
  osnap_load();
}

TEST_F(OsnapTest, TheModuleHookAddsModesAtLoad) {
  // SetUp has already loaded the modes without this hook, so a second load is needed before it has
  // an effect.
  hook_set(HOOK_AFTER_SNAP_SETTINGS, static_cast<HookVoidFn>([] {
             osnap_register(30001, 16085, 0, nullptr, nullptr, snap_middle, osnap_marker, -1, 1, 0, 0);
           }));
  osnap_load();
  EXPECT_EQ(osnap_state.count, 12);
  // The hook's mode comes after the 11 built-in ones: 2 + 11 = 13, the place where the end mark
  // stood before.
  EXPECT_EQ(snap_mode_list()[13], 30001);
}

// One byte stands for one mode: 1 switches it on, 2 switches it off, and another value leaves it
// as registered. A stored block shorter than the table leaves the remaining modes as registered
// too.
TEST_F(OsnapTest, StoredSwitchesOfAnyLengthAreReadByteByByteAndStoringWritesThirtyBytes) {
  // Short, with a byte out of range: end point off, centre on, the middle as registered.
  const std::uint8_t stored[3] = {2, 1, 7};
  ASSERT_EQ(opt_set_raw("Osnaps.Flags", stored, 3, OPT_ANY), 1);
  osnap_load();
  // Byte 2 turned off a mode that is registered on, and byte 1 below turned on one that is
  // registered off. The 7 changes nothing.
  EXPECT_EQ(osnap_mode(0)->off, 1);
  EXPECT_EQ(osnap_mode(1)->off, 0);
  EXPECT_EQ(osnap_mode(2)->off, 0);
  EXPECT_EQ(osnap_mode(5)->off, 1);  // nearest: as registered
  // Longer than thirty: the first thirty count.
  std::uint8_t longer[40] = {};
  // The zeros around it mean "as registered", so nearest is the one mode this block changes.
  longer[5] = 1;
  ASSERT_EQ(opt_set_raw("Osnaps.Flags", longer, 40, OPT_ANY), 1);
  osnap_load();
  EXPECT_EQ(osnap_mode(5)->off, 0);

  osnap_mode(3)->off = 1;
  // Storing writes the switches as they stand now, not the bytes that were read, so modes left at
  // 0 come out as 1 or 2.
  osnap_store();
  std::uint8_t back[40] = {};
  // The answer is the stored length, 30, although the buffer has room for 40 and the table holds
  // 11 modes.
  EXPECT_EQ(opt_get_raw("Osnaps.Flags", back, 40, OPT_ANY), 30);
  EXPECT_EQ(back[3], 2);
  // The end point mode went back to its registered state at the second load, which is on, and is
  // stored as 1.
  EXPECT_EQ(back[0], 1);
  osnap_load();
  EXPECT_EQ(osnap_mode(3)->off, 1);
}

// The size is held to 3 through 20 and the colour to at most 239; values on a limit stay as they
// are. Loading writes the result back into the settings themselves.
TEST_F(OsnapTest, MarkerSettingsAreClampedAtLoad) {
  const struct {
    std::int16_t size, expect_size;
    std::uint8_t colour, expect_colour;
  } cases[] = {{2, 3, 0, 0}, {25, 20, 250, 239}, {9, 9, 239, 239}, {3, 3, 15, 15}};
  for (const auto& c : cases) {
    reg_settings.reg_osnap_marker_size = c.size;
    reg_settings.reg_osnap_marker_colour = c.colour;
    osnap_load();
    EXPECT_EQ(reg_settings.reg_osnap_marker_size, c.expect_size);
    EXPECT_EQ(reg_settings.reg_osnap_marker_colour, c.expect_colour);
  }
  reg_settings.reg_osnap_marker_size = 9;
  reg_settings.reg_osnap_marker_colour = 15;
}

// ---- markers and outlines ----

std::vector<std::array<int, 4>> g_marker_lines;
// How many lines record_line accepts before it refuses; negative means no limit.
int g_marker_stop_after = -1;
// Stands in for the screen's line drawing. It refuses before it stores, so with a limit of 5 the
// sixth call answers 0 and the list keeps five lines.
int record_line(int x0, int y0, int x1, int y1) {
  if (g_marker_stop_after >= 0 && static_cast<int>(g_marker_lines.size()) >= g_marker_stop_after) return 0;
  g_marker_lines.push_back({x0, y0, x1, y1});
  return 1;
}

TEST_F(OsnapTest, MarkerShapesDrawTheirLinesAndALineFunctionAnswering0Stops) {
  const struct {
    std::int32_t id;
    int lines;
  } cases[] = {{OSNAP_END, 4},      {OSNAP_MIDDLE, 3},   {OSNAP_INTERSECTION, 2}, {OSNAP_PERPENDICULAR, 4},
               {OSNAP_NEAREST, 4},  {OSNAP_CENTRE, 12},  {OSNAP_TANGENT, 13},     {OSNAP_QUADRANT, 4},
               {OSNAP_MESH_END, 14}};
  // The lines are counted from an empty list for each shape; only the number is checked here, the
  // coordinates of two shapes below.
  for (const auto& c : cases) {
    g_marker_lines.clear();
    g_marker_stop_after = -1;
    EXPECT_EQ(osnap_marker(c.id, 50, 60, 9, record_line), 1) << c.id;
    EXPECT_EQ(static_cast<int>(g_marker_lines.size()), c.lines) << c.id;
  }
  g_marker_lines.clear();
  osnap_marker(OSNAP_INTERSECTION, 50, 60, 9, record_line);
  // Size 9 gives a half size of 4, so the first stroke of the X runs from (50 - 4, 60 - 4) to (50
  // + 4, 60 + 4).
  EXPECT_EQ(g_marker_lines[0], (std::array<int, 4>{46, 56, 54, 64}));
  // A size of 1 still draws around a half size of 1.
  g_marker_lines.clear();
  // Halving 1 in whole numbers would give 0 and draw a single dot; the half size is kept at 1 or
  // more.
  osnap_marker(OSNAP_END, 0, 0, 1, record_line);
  EXPECT_EQ(g_marker_lines[0], (std::array<int, 4>{-1, -1, 1, -1}));
  g_marker_lines.clear();
  g_marker_stop_after = 5;
  // The refused line ends the shape at once, and the marker passes the 0 on to its caller.
  EXPECT_EQ(osnap_marker(OSNAP_CENTRE, 50, 60, 9, record_line), 0);
  EXPECT_EQ(g_marker_lines.size(), 5u);
  g_marker_stop_after = -1;
}

// What a hover shows: the found point's marker drawn over the view in the
// marker colour, centred on the point's pixel; without markers nothing.
TEST_F(OsnapTest, TheFoundPointsMarkerIsDrawnOverTheViewAtItsPixel) {
  ASSERT_EQ(pic_alloc(800, 600), 1);
  struct FreeMaps {
    // Runs on leaving the test, a failed ASSERT included, so the screen maps do not stay behind.
    ~FreeMaps() { pic_free(); }
  } free_maps;
  // The caption would put further pixels near the marker and spoil the comparison of the 9 x 9
  // window.
  reg_settings.reg_osnap_show_caption = 0;
  // Size 7 reaches 3 pixels each way from the centre. In a window of 9 this leaves an empty border
  // one pixel wide, which shows that the marker does not spread further.
  reg_settings.reg_osnap_marker_size = 7;
  reg_settings.reg_osnap_marker_colour = 12;
  char prompt[300] = "Point";
  snap_mode_select(OSNAP_ID_AUTO, prompt, 5);
  const std::vector<pic_rows::Key> keys{{'.', 0}, {'#', 12}, {'-', 15}};
  // Sets the map to 0, the value that '.' stands for in the expected rows.
  const auto clear = [] {
    std::memset(screen_maps.screen_map, 0, static_cast<std::size_t>(screen_maps.map_size));
  };
  const struct {
    int x, y;  // the cursor
    int px, py;  // the found point's pixel
    std::vector<std::string> rows;  // around it, 9 x 9
  } cases[] = {
      // The crossing of the two lines: an X.
      {203, 102, 200, 100, {".........",
                            ".#.....#.",
                            "..#...#..",
                            "...#.#...",
                            "....#....",
                            "...#.#...",
                            "..#...#..",
                            ".#.....#.",
                            "........."}},
      // The start of the horizontal line: a square.
      {52, 101, 50, 100, {".........",
                          ".#######.",
                          ".#.....#.",
                          ".#.....#.",
                          ".#.....#.",
                          ".#.....#.",
                          ".#.....#.",
                          ".#######.",
                          "........."}},
  };
  for (const auto& c : cases) {
    clear();
    D_POINT p{};
    // The search remembers the found point for osnap_draw_found_marker, so it must come before the
    // drawing and be repeated for each marker.
    ASSERT_EQ(inp_cursor_osnap(c.x, c.y, &p), 1);
    int px = 0, py = 0;
    {
      std::int16_t sx = 0, sy = 0;
      // The marker must sit on the found point's pixel, not on the cursor: the cursor at (203,
      // 102) gives a marker centred on (200, 100).
      view_project_point(&p, &sx, &sy);
      px = sx, py = sy;
    }
    ASSERT_EQ(px, c.px);
    ASSERT_EQ(py, c.py);
    EXPECT_EQ(osnap_draw_found_marker(), 1);
    // The window starts four pixels left of and above the found pixel, which puts that pixel in
    // the middle of the nine rows.
    EXPECT_TRUE(pic_rows::map_is(screen_maps.screen_map, screen_maps.stride, c.px - 4, c.py - 4, c.rows, keys))
        << c.x << "," << c.y;
    // The marker is drawn once: the next call finds nothing to draw.
    clear();
    // The answer is 1 with nothing to draw as well, so the picture alone tells whether a marker
    // was drawn.
    EXPECT_EQ(osnap_draw_found_marker(), 1);
    EXPECT_TRUE(pic_rows::map_is(screen_maps.screen_map, screen_maps.stride, c.px - 4, c.py - 4,
                                 std::vector<std::string>(9, "........."), keys));
  }
  reg_settings.reg_osnap_show_marker = 0;
  clear();
  D_POINT p{};
  // Switching the marker off leaves the search as it was: the point is still found.
  ASSERT_EQ(inp_cursor_osnap(203, 102, &p), 1);
  EXPECT_EQ(osnap_draw_found_marker(), 1);
  EXPECT_TRUE(pic_rows::map_is(screen_maps.screen_map, screen_maps.stride, 196, 96,
                               std::vector<std::string>(9, "........."), keys));
  // SetUp sets the marker's size and colour but not these two switches, so they are put back here
  // for the tests that follow.
  reg_settings.reg_osnap_show_marker = 1;
  reg_settings.reg_osnap_show_caption = 1;
}

TEST_F(OsnapTest, OutlinesNeedRoomAndGiveTheirVertices) {
  // n starts at a value no outline gives, which shows that a refused call leaves the count
  // untouched.
  int xs[16], ys[16], n = -1;
  // A plus has 12 vertices. With room for 11 nothing is cut short: the call answers 0.
  EXPECT_EQ(outline_plus(5, 2, xs, ys, 11, &n), 0);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(outline_plus(5, 2, xs, ys, 12, &n), 1);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(xs[1], -3);
  EXPECT_EQ(ys[1], 5);
  // The first argument is the half height and the second the half width: the left corner is at x =
  // -3 and the next one at y = 4.
  EXPECT_EQ(outline_diamond(4, 3, xs, ys, 4, &n), 1);
  EXPECT_EQ(xs[0], -3);
  EXPECT_EQ(ys[1], 4);
  EXPECT_EQ(outline_octagon(5, 2, xs, ys, 8, &n), 1);
  EXPECT_EQ(xs[0], -3);
  EXPECT_EQ(outline_x(5, 1, xs, ys, 12, &n), 1);
  EXPECT_EQ(xs[0], -4);
  EXPECT_EQ(outline_flower(1, 2, 3, 4, xs, ys, 16, &n), 1);
  EXPECT_EQ(n, 16);
  EXPECT_EQ(xs[12], -4);
  EXPECT_EQ(ys[8], -4);
  // The last measure is cut off the corners of a 10 by 20 rectangle: the first vertex lies 2 along
  // the side, and the sixth has x = 10 - 2 = 8.
  EXPECT_EQ(outline_rect_octagon(0, 0, 10, 20, 2, xs, ys, 8, &n), 1);
  EXPECT_EQ(ys[0], 2);
  EXPECT_EQ(xs[5], 8);
  // The radius comes before the centre. Four vertices of radius 10 around (100, 50) start at the
  // right, (110, 50), and go on through (100, 60), with y growing first.
  EXPECT_EQ(outline_circle(10, 100, 50, 4, xs, ys, 4, &n), 1);
  const int ex[4] = {110, 100, 90, 100}, ey[4] = {50, 60, 50, 40};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(xs[i], ex[i]);
    EXPECT_EQ(ys[i], ey[i]);
  }
  EXPECT_EQ(outline_circle(10, 0, 0, 12, xs, ys, 11, &n), 0);
}

// ---- searches ----

TEST_F(OsnapTest, AutomaticSnappingFindsTheCrossingAndAnswers0WithEveryModeOff) {
  char prompt[300] = "Point";
  EXPECT_EQ(snap_mode_select(OSNAP_ID_AUTO, prompt, 5), 1);
  D_POINT p{};
  // The search answers the mode's place plus one, so that 0 can mean nothing found: intersection
  // is mode 3 and gives 4. The cursor is 3 pixels right of the crossing and 2 below it.
  EXPECT_EQ(osnap_find_point(203, 102, &p), number_of(OSNAP_INTERSECTION) + 1);
  expect_near(p, crossing());
  // Near an end the end point wins.
  EXPECT_EQ(osnap_find_point(52, 101, &p), number_of(OSNAP_END) + 1);
  expect_near(p, ent_data_as<LINE_DATA>(a_)->start);
  switch_all(1);
  EXPECT_EQ(osnap_find_point(203, 102, &p), 0);
  // last_result follows a search that found nothing too, so no earlier result stays behind.
  EXPECT_EQ(osnap_state.last_result, 0);
  // Nothing under the cursor.
  switch_all(0);
  // The pixel is far from both lines, so the modes are on but have no object to work with.
  EXPECT_EQ(osnap_find_point(400, 400, &p), 0);
  // No snap chosen: 0 at once.
  snap_mode_select(OSNAP_ID_NONE, prompt, 5);
  EXPECT_EQ(osnap_find_point(203, 102, &p), 0);
}

// With an identity view, converting the cursor twice or not at all can go unnoticed. A turned or
// shifted view moves a wrong result away from the expected end.
TEST_F(OsnapTest, AutomaticSnappingInATurnedAndShiftedViewTakesTheEndNearTheCursor) {
  // View 1 turned a quarter about z and shifted: the cursor is unprojected
  // into view coordinates once.
  const struct {
    double degrees;
    D_POINT shift;
    int y;
  } cases[] = {{90, {0, 0, 0}, 260}, {0, {500, -300, 0}, 300}, {90, {40, 70, 0}, 340}};
  for (const auto& c : cases) {
    // Changes the view's matrices in place, under lines already drawn. The cases use rows 260, 300
    // and 340, clear of the two lines from SetUp and of each other.
    VIEW_PROJ& proj = views_state.view_current->proj;
    mat4_identity(&proj.to_view);
    if (c.degrees != 0) mat4_rotate_axis(&proj.to_view, 3, c.degrees);
    mat4_translate(&proj.to_view, &c.shift);
    // Both directions must be kept in step, since drawing and measuring use one matrix and finding
    // the world point uses the other.
    ASSERT_TRUE(mat4_invert(&proj.to_view, &proj.to_world));
    // Drawn after the matrices change, so that its world coordinates and its pixels agree in the
    // new view.
    ENT_HEADER* line = pick_test::drawn_line(60, c.y, 160, c.y);
    char prompt[300] = "Point";
    snap_mode_select(OSNAP_ID_AUTO, prompt, 5);
    // The ends and the middle alone: a perpendicular foot may lie nearer.
    switch_all(1);
    osnap_mode(number_of(OSNAP_END))->off = 0;
    osnap_mode(number_of(OSNAP_MIDDLE))->off = 0;
    for (const bool at_start : {true, false}) {
      D_POINT p{};
      // The cursor lies 2 pixels inside one end and 1 below the line, far from the middle at x =
      // 110, so the end point must win at both ends.
      EXPECT_EQ(osnap_find_point(at_start ? 62 : 158, c.y + 1, &p), number_of(OSNAP_END) + 1) << c.y;
      const LINE_DATA* l = ent_data_as<LINE_DATA>(line);
      expect_near(p, at_start ? l->start : l->end, 1e-6);
    }
  }
}

D_POINT g_fixed_point{1, 2, 3};
// Ignores the element and the cursor. Two modes that use it give exactly the same point and so
// exactly the same distance.
D_POINT* fixed_point(int, const void*, const D_POINT*, D_POINT* out) {
  *out = g_fixed_point;
  return out;
}

TEST_F(OsnapTest, TwoCandidatesAtOneDistanceKeepTheFirstModeAndTheReplayAnswersTheLastResult) {
  // Empties the table, so that the two modes registered next take places 0 and 1.
  osnap_init();
  g_fixed_point = world_at(200, 100);
  for (int i = 0; i < 2; ++i) {
    osnap_register(21000 + i, 16085, 0, nullptr, nullptr, fixed_point, osnap_marker, omod_ops.omod_op_snap1, 1, 0, 0);
    OSNAP_MODE& m = osnap_state.modes[i];
    // Registration by itself is not enough for the search: the mode must also be usable and accept
    // the type of the object under the cursor.
    m.usable = 1;
    typeset_add(&m.point_types, OT_LINE);
  }
  // Set directly, because the table here does not hold the modes snap_mode_select was set up with.
  osnap_state.automatic = 1;
  D_POINT p{};
  // A later mode replaces the best candidate only when it is strictly nearer, so at equal distance
  // the order of registration decides.
  EXPECT_EQ(osnap_find_point(201, 101, &p), 1);
  // The magnifier's replay answers the last result once.
  osnap_state.replay = 1;
  D_POINT q{};
  EXPECT_EQ(osnap_find_point(0, 0, &q), 1);
  expect_near(q, g_fixed_point);
  EXPECT_EQ(osnap_state.last_result, -1);
  // The current mode alone: the second.
  osnap_state.current = 1;
  EXPECT_EQ(osnap_find_point(201, 101, &p), 2);
}

// ---- modes at a point prompt ----

TEST_F(OsnapTest, ThePromptOfAModeEndsWithItsShortTextInParenthesesAndAColon) {
  char prompt[300] = "Point:";
  // The answer is the mode's list index. The colon at the end of the given prompt is taken off
  // before the parentheses go on, so it does not appear twice.
  EXPECT_EQ(snap_mode_select(OSNAP_INTERSECTION, prompt, 5), 5);
  EXPECT_EQ(std::string(inp_req.prompt), std::string("Point (") + txt_load(16014) + "):");
  EXPECT_EQ(snap_mode_current_index(), 5);
  std::strcpy(prompt, "Point");
  // Choosing no snap also resets the mode of the prompt before it and builds the prompt afresh,
  // with a colon added where none was given.
  EXPECT_EQ(snap_mode_select(OSNAP_ID_NONE, prompt, 5), 0);
  EXPECT_STREQ(inp_req.prompt, "Point:");
  EXPECT_EQ(snap_mode_current_index(), 0);
}

TEST_F(OsnapTest, TypedModesWithObjectReferencesGiveTheirPointsAndABaseGivesTheDisplacement) {
  // The names let the typed lines below point at objects without a click, so these answers are
  // found without a cursor.
  name("a", a_);
  name("b", b_);
  {
    Feed feed{"intersect a b"};
    EXPECT_EQ(point_prompt(), REQ_LABEL);
  }
  expect_near(answer(), crossing());
  // The next perpendicular or tangent snap starts from this point, so it must be the world point
  // just found.
  expect_near(inp_point_state.last_point, crossing());
  // The mode served one point: the next prompt starts without it.
  EXPECT_EQ(snap_mode_current_index(), 0);
  const LINE_DATA* la = ent_data_as<LINE_DATA>(a_);
  D_POINT middle;
  // The expected middle is worked out from the line's own ends, apart from the snap code.
  vec3_lerp(&la->start, &la->end, 0.5, &middle);
  {
    Feed feed{"midpoint a"};
    EXPECT_EQ(point_prompt(), REQ_LABEL);
  }
  expect_near(answer(), middle);
  const D_POINT base{10, 20, 0};
  {
    Feed feed{"midpoint a"};
    // The same snap with a base of (10, 20, 0) answers the middle less the base, not the middle
    // itself.
    EXPECT_EQ(point_prompt(&base), REQ_LABEL);
  }
  expect_near(answer(), {middle.x - 10, middle.y - 20, 0});
  {
    Feed feed{"endpoint b"};
    // With no cursor there is no nearer end, and the start point is taken.
    EXPECT_EQ(point_prompt(), REQ_LABEL);
  }
  expect_near(answer(), ent_data_as<LINE_DATA>(b_)->start);
}

// A typed mode holds for one point. The second case types two modes in a row: the later one serves
// the point, and what returns is the snapping from before both, not the first typed mode.
TEST_F(OsnapTest, AfterATypedModeServedItsPointTheSnappingChosenBeforeComesBack) {
  name("a", a_);
  name("b", b_);
  const struct {
    std::int32_t before;
    const char* typed;
    int after;
  } cases[] = {{OSNAP_ID_AUTO, "intersect a b", 1},
               {OSNAP_ID_AUTO, "midpoint intersect a b", 1},
               {OSNAP_ID_NONE, "intersect a b", 0}};
  for (const auto& c : cases) {
    // Set again for each case, so that one case's result is not the next one's starting state.
    drawing_state_access.snap_mode_set(c.before);
    {
      Feed feed{c.typed};
      EXPECT_EQ(point_prompt(), REQ_LABEL) << c.typed;
    }
    expect_near(answer(), crossing());
    EXPECT_EQ(snap_mode_current_index(), c.after) << c.typed;
  }
  // Automatic snapping is on again for the next prompt.
  drawing_state_access.snap_mode_set(OSNAP_ID_AUTO);
  {
    Feed feed{"midpoint a"};
    EXPECT_EQ(point_prompt(), REQ_LABEL);
  }
  D_POINT p{};
  // The index alone would not prove it: this search shows that automatic snapping really looks for
  // points again.
  EXPECT_EQ(osnap_find_point(203, 102, &p), number_of(OSNAP_INTERSECTION) + 1);
  expect_near(p, crossing());
}

// Refuses each candidate, so the prompt has to fall back on the plain point that was given.
int never_snaps(std::int32_t, const PICK_HIT*, int, const D_POINT*, D_POINT*) { return 0; }

TEST_F(OsnapTest, AModeWithOnlyACandidateTestTakesTheBaseOffItsPointOnce) {
  // A constexpr value can be used in the lambda without being captured, and a lambda that captures
  // could not become a plain function pointer.
  constexpr std::int32_t kCandidateOnly = 30002;
  hook_set(HOOK_AFTER_SNAP_SETTINGS, static_cast<HookVoidFn>([] {
             osnap_register(kCandidateOnly, 16085, 0, nullptr, never_snaps, nullptr, osnap_marker, -1, 1, 0, 0);
           }));
  osnap_load();
  const D_POINT base{10, 20, 0};
  // Typed coordinates are the displacement as they stand.
  drawing_state_access.snap_mode_set(kCandidateOnly);
  {
    // The typed values are already a displacement. Taking the base off them would give (20, 20,
    // 5).
    Feed feed{"30,40,5"};
    EXPECT_EQ(point_prompt(&base), REQ_LABEL);
  }
  expect_near(answer(), {30, 40, 5});
  // A click where no candidate lies: the clicked point less the base.
  drawing_state_access.snap_mode_set(kCandidateOnly);
  // Row 450 is below both lines, so the click hits no object and stands for its own place in the
  // world.
  script("click 60 450\n");
  EXPECT_EQ(point_prompt(&base), REQ_LABEL);
  const D_POINT clicked = world_at(60, 450);
  // The base comes off once; a second time would give 20 and 40 less. Its z is 0, so z stays as
  // clicked.
  expect_near(answer(), {clicked.x - 10, clicked.y - 20, clicked.z});
}

TEST_F(OsnapTest, TheSameObjectTwiceShows13147AndLinesThatDoNotMeetShow13154) {
  name("a", a_);
  // Parallel to the first line and 50 pixels from it, so no crossing exists even where the two are
  // extended.
  ENT_HEADER* c = pick_test::drawn_line(50, 150, 100, 150);
  name("c", c);
  {
    Feed feed{"intersect a a"};
    // The answer is left aside: the message tells what was refused, and the prompt ends when the
    // typed lines run out.
    point_prompt();
  }
  EXPECT_TRUE(said(13147));
  {
    Feed feed{"intersect a c"};
    point_prompt();
  }
  EXPECT_TRUE(said(13154));
  // Every object tree crossing: none between parallel lines, and no temporaries left.
  {
    // This mode crosses whole object trees by another route, yet reports parallel lines with the
    // same message.
    Feed feed{"pathinter a c"};
    point_prompt();
  }
  EXPECT_TRUE(said(13154));
}

TEST_F(OsnapTest, ClickedModesTakeThePointNearestTheClick) {
  // Selects and runs one mode without the prompt loop around it, so a refusal comes back as
  // REQ_RETRY instead of being asked again.
  const auto run = [](std::int32_t id) {
    char prompt[300] = "Point";
    // Clears what the earlier request left, since one test runs several.
    req_reset();
    const int index = snap_mode_select(id, prompt, 5);
    return snap_mode_run(index, nullptr);
  };
  script("click 203 101\n");
  EXPECT_EQ(run(OSNAP_INTERSECTION), REQ_LABEL);
  expect_near(answer(), crossing());
  script("click 290 101\n");
  // The click is 10 pixels short of the right end but 240 from the left one: the nearer end
  // counts, even when the click is not close to it.
  EXPECT_EQ(run(OSNAP_END), REQ_LABEL);
  expect_near(answer(), ent_data_as<LINE_DATA>(a_)->end);
  // The path-end mode's own pick.
  script("click 60 101\n");
  EXPECT_EQ(run(OSNAP_PART_END), REQ_LABEL);
  expect_near(answer(), ent_data_as<LINE_DATA>(a_)->start);
  // The centre of a line: none.
  script("click 60 101\n");
  // A line was picked but has no centre, so the mode reports it and asks for another try.
  EXPECT_EQ(run(OSNAP_CENTRE), REQ_RETRY);
  EXPECT_TRUE(said(13111));
}

// The section mode climbs from a line to the Path that holds it and crosses
// the whole Path, picked by a click on one side or typed by reference; the
// other modes keep the line itself.
TEST_F(OsnapTest, TheSectionModeTakesTheWholePathOfAPickedSide) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(path)->placement);
  // The Path must be in the scene for the pick to accept its sides as parts of a scene object.
  lst_append_in_slot(0, &scene_state.scene_objects, path);
  // Sides at y = 50 (over x 50..300) and x = 300 (over y 50..250) of the screen.
  for (ENT_HEADER* side : {pick_test::drawn_line(50, 50, 300, 50), pick_test::drawn_line(300, 50, 300, 250)}) {
    // The helper has put the line into the scene's list. It must leave that list before it joins
    // the Path's, since one object cannot be linked into both. Its drawing in the view stays and
    // can still be clicked.
    lst_remove_in_slot(0, &scene_state.scene_objects, side);
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(path)->members, side);
    // The climb from the clicked side to the Path follows this pointer.
    side->owner = path;
  }
  name("w1", path);
  name("b", b_);
  {
    Feed feed{"pathinter w1 b"};
    EXPECT_EQ(point_prompt(), REQ_LABEL);
  }
  // The line at x = 200 meets the upper side at y = 50 and runs parallel to the side at x = 300,
  // which leaves one crossing.
  expect_near(answer(), world_at(200, 50), 1e-6);
  {
    Feed feed{"pathinter w1 w1"};
    point_prompt();
  }
  EXPECT_TRUE(said(13147));
  // A click on the upper side and one on the line at y = 100: the crossing
  // on the Path's other side, nearest the second click.
  const auto run = [](std::int32_t id) {
    char prompt[300] = "Point";
    req_reset();
    const int index = snap_mode_select(id, prompt, 5);
    return snap_mode_run(index, nullptr);
  };
  // The cursor over the side previews the Path the click takes.
  frame_state.app_active = 1;
  // Static, so that the hook below can reach it without a capture, and cleared because it outlives
  // the test body.
  static std::vector<ENT_HEADER*> previewed;
  previewed.clear();
  hover_pick_seams.hover_picked_objects_hook = [](int, int, ENT_HEADER** list, int count) {
    previewed.insert(previewed.end(), list, list + count);
    return 1;
  };
  // The upper side is parallel to the line at y = 100 and cannot meet it. The side at x = 300
  // does, at that line's right end, which is the proof that the whole Path was crossed.
  script("move 120 51\nclick 120 51\nclick 290 101\n");
  EXPECT_EQ(run(OSNAP_SECTION), REQ_LABEL);
  expect_near(answer(), world_at(300, 100), 1e-6);
  ASSERT_FALSE(previewed.empty());
  EXPECT_EQ(previewed.front(), path);
  hover_pick_seams.hover_picked_objects_hook = nullptr;
  frame_state.app_active = 0;
  // The intersection mode takes the side alone, which misses that line.
  script("click 120 51\nclick 250 101\n");
  // The side clicked here and the line clicked next are parallel, so without the climb to the Path
  // there is no point to give.
  EXPECT_EQ(run(OSNAP_INTERSECTION), REQ_RETRY);
  EXPECT_EQ(pick_part_data_size(OT_SPLINE), static_cast<int>(sizeof(SPLINE_DATA)));
}

// A spline part taken through an Insert is a moved copy that outlives the
// hit it came from (the part pick keeps the last two).
TEST_F(OsnapTest, ASplinePartMovedByAnInsertStaysWithThePick) {
  BLOCK_DEF block{};
  // The block has no members: the view's records alone tell the pick what lies under the Insert.
  block.uses = 1;
  barr_append(&scene_state.block_table, &block);
  ENT_HEADER* insert = obj_alloc(OT_INSERT);
  auto* placed = ent_data_as<INSERT_DATA>(insert);
  mat4_identity(&placed->placement);
  const D_POINT up{0, 0, 7};
  mat4_translate(&placed->placement, &up);
  // The block was appended just before, so its index is the table's last.
  placed->block = scene_state.block_table.count - 1;
  lst_append_in_slot(0, &scene_state.scene_objects, insert);
  // The spline is in no scene list, so the test destroys it itself at the end.
  ENT_HEADER* spline = arch({0, 0, 0}, {5, 10, 0}, {10, 0, 0});
  // The spline drawn under the Insert as a segment across pixels 250..300 of row 300.
  D_POINT a{}, b{};
  view_unproject_point(250, 300, &a);
  view_unproject_point(300, 300, &b);
  BSTREAM* list = &views_state.view_current->display_list;
  std::uint8_t p[16];
  // The record order is what the pick reads: the top object, the step into the Insert, the part,
  // its drawn segment, the step out. The part must lie between the two Insert records to get the
  // Insert's matrix. p is reused because each record is stored before the next is encoded.
  dl_encode_object({insert, insert->type, 7, 0, 0}, p);
  dl_put_record(list, DL_OBJECT, p);
  dl_encode_pointer(insert, p);
  dl_put_record(list, DL_INSERT_ENTER, p);
  dl_encode_object({spline, spline->type, 7, 0, 0}, p);
  dl_put_record(list, DL_COMPONENT, p);
  // Segments are stored in view coordinates as floats, hence the two unprojected pixels above.
  const float s[4] = {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                      static_cast<float>(b.y)};
  dl_encode_segment(s, p);
  dl_put_record(list, DL_SEGMENT, p);
  dl_put_record(list, DL_INSERT_LEAVE, nullptr);
  displist_put_end(list);

  // Spline hits load as the drawing's start-up registers them.
  pick_types_install();
  // The node mode takes the part through the Insert: the moved copy's nodes.
  const auto run = [](std::int32_t id) {
    char prompt[300] = "Point";
    req_reset();
    const int index = snap_mode_select(id, prompt, 5);
    return snap_mode_run(index, nullptr);
  };
  script("click 270 300\n");
  EXPECT_EQ(run(OSNAP_MESH_END), REQ_LABEL);
  // The spline lies at z = 0 and the Insert lifts it by 7. An answer at 0 would mean the part's
  // own nodes were used.
  EXPECT_NEAR(answer().z, 7, 1e-9);
  ASSERT_EQ(inp_pick_state.inp_pick_current.hit.geometry.kind, OT_SPLINE);
  const auto* own = ent_data_as<SPLINE_DATA>(spline);
  const auto* moved = reinterpret_cast<const SPLINE_DATA*>(inp_pick_state.inp_pick_current.hit.geometry.data);
  // The moved copy must have its own point array. Moving the points in a shared one would shift
  // the spline in the drawing.
  EXPECT_NE(moved->points, own->points);
  EXPECT_EQ(moved->point_count, own->point_count);
  for (int i = 0; i < own->point_count && i < moved->point_count; ++i)
    EXPECT_NEAR(moved->points[i].z, own->points[i].z + 7, 1e-9) << i;
  // The hit borrows the copied points; the part pick keeps and frees them. If both owned them,
  // they would be freed twice.
  EXPECT_EQ(inp_pick_state.inp_pick_current.hit.owns_list, 0);
  // Takes the registrations back out, since they are global and the other tests run without them.
  for (int t : {OT_BREP, OT_SPLINE, OT_FRAME, OT_POLYLINE}) pick_geometry_register(t, nullptr, nullptr);
  obj_destroy(spline, nullptr);
}

TEST_F(OsnapTest, TheModuleIsAskedFirstForAModesPointAndForACentre) {
  name("a", a_);
  // The hook puts what it was given into its answer: x is the mode's id and y tells whether there
  // was a cursor. A return of 1 means the point is settled.
  hook_set(HOOK_OSNAP_POINT, static_cast<OsnapHookPointFn>([](std::int32_t id, const PICK_HIT*, const D_POINT* cursor,
                                                                D_POINT* out) {
             *out = {static_cast<double>(id), cursor ? 1.0 : 0.0, 0};
             return 1;
           }));
  {
    Feed feed{"midpoint a"};
    EXPECT_EQ(point_prompt(), REQ_LABEL);
  }
  // y is 0 because the object was typed by name, so no cursor reached the hook.
  expect_near(answer(), {OSNAP_MIDDLE, 0, 0});
  hook_set(HOOK_OSNAP_CENTRE, static_cast<OsnapHookCentreFn>([](std::int32_t, const PICK_HIT*, int, const D_POINT*,
                                                                  D_POINT* out) {
             *out = {7, 8, 9};
             return 1;
           }));
  // An empty hit is enough, because the hook answers before the hit is looked at.
  PICK_HIT hit{};
  D_POINT p{};
  EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, nullptr, &p), 1);
  expect_near(p, {7, 8, 9});
}

// ---- centre of a face ----

OSNAP_SURFACE g_surface{};
// Describes one face, with its body shifted by (1, 2, 3). Expected points in these tests carry
// that shift, so a snap that forgot the body's matrix would miss.
int surface_of(const PICK_HIT*, OSNAP_SURFACE* out, MAT4* body) {
  *out = g_surface;
  mat4_identity(body);
  const D_POINT shift{1, 2, 3};
  mat4_translate(body, &shift);
  return 1;
}

TEST_F(OsnapTest, TheCentreOfABodyFaceFollowsItsSurfaceKind) {
  ENT_HEADER* body = obj_alloc(OT_BREP);
  PICK_HIT hit{};
  hit.top = body;
  hit.drawn = body;
  hit.geometry_valid = 1;
  hit.geometry.kind = OT_LINE;
  // The edge rises from the shifted origin by 5 along z, which makes 5 the height of its far end.
  const LINE_DATA edge{{1, 2, 3}, {1, 2, 8}};
  std::memcpy(hit.geometry.data, &edge, sizeof edge);
  D_POINT p{};
  // Empty surface table: 13111.
  EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, nullptr, &p), 0);
  EXPECT_TRUE(said(13111));
  osnap_surface_of = surface_of;
  mat4_identity(&g_surface.matrix);
  // For these kinds the centre is the surface's own origin. Its matrix is the identity, so the
  // body's shift is the whole answer.
  for (int kind : {3, 5, 8}) {
    g_surface.kind = kind;
    EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, nullptr, &p), 1) << kind;
    expect_near(p, {1, 2, 3});
  }
  for (int kind : {0, 10}) {
    g_surface.kind = kind;
    // Drains the messages first; otherwise the one from the kind before would satisfy the check.
    shown();
    EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, nullptr, &p), 0) << kind;
    EXPECT_TRUE(said(13111));
  }
  g_surface.kind = 1;
  g_surface.vector1 = {4, 0, 0};
  EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, nullptr, &p), 1);
  // Half of the vector (4, 0, 0) is added to the origin: 1 + 4 / 2 = 3.
  expect_near(p, {3, 2, 3});
  // An axis kind needs the pick point; the far end of the edge lies at the height.
  g_surface.kind = 2;
  g_surface.params[1] = 5;
  shown();
  // Which end of the edge counts depends on the cursor, so without one the snap refuses instead of
  // choosing.
  EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, nullptr, &p), 0);
  EXPECT_TRUE(said(13148));
  const D_POINT near_top = view_of({1, 2, 8});
  EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, &near_top, &p), 1);
  obj_destroy(body, nullptr);
}

// The axis kinds: the height at the picked edge's nearer end, when that end
// is off the frame's base, by the kind's parameters.
TEST_F(OsnapTest, TheAxisKindsTakeTheirHeightFromTheirParameters) {
  osnap_surface_of = surface_of;
  // The surface's z axis lies along the world x axis, so that the view sees the edge's length.
  mat4_identity(&g_surface.matrix);
  // A quarter turn about y brings z onto x. With the edge along the view direction both of its
  // ends would fall on one pixel, and no cursor could tell them apart.
  mat4_rotate_axis(&g_surface.matrix, 2, 90);
  MAT4 frame = g_surface.matrix, body;
  mat4_identity(&body);
  const D_POINT shift{1, 2, 3};
  mat4_translate(&body, &shift);
  // Combines the surface's matrix with the body's in the order the snap must use: turn first, then
  // shift. Expected points would be wrong the other way round.
  mat4_premultiply(&frame, &body);
  // The world point on the surface's axis at height h, worked out apart from the snap code.
  const auto at = [&](double h) {
    const D_POINT local{0, 0, h};
    D_POINT w;
    mat4_xform_point(&frame, &local, &w);
    return w;
  };
  ENT_HEADER* solid = obj_alloc(OT_BREP);
  PICK_HIT hit{};
  hit.top = hit.drawn = solid;
  hit.geometry_valid = 1;
  hit.geometry.kind = OT_LINE;
  const LINE_DATA edge{at(0), at(5)};
  std::memcpy(hit.geometry.data, &edge, sizeof edge);
  const D_POINT near_top = view_of(at(5)), near_base = view_of(at(0));
  // Kinds 2 and 6 take the second parameter as height, 4 and 7 the third; the 9 beside it would
  // show up if the wrong one were read. Kind 9 accepts {1, 5, 9} by its 5 and {2, 9, 2.5} by 2 *
  // 2.5 = 5, while {1, 2, 3} stays at the base, height 0.
  const struct {
    int kind;
    double p[3];
    double height;
  } cases[] = {{2, {1, 5, 9}, 5}, {6, {1, 5, 9}, 5}, {4, {1, 9, 5}, 5}, {7, {1, 9, 5}, 5},
               {9, {1, 5, 9}, 5}, {9, {2, 9, 2.5}, 5}, {9, {1, 2, 3}, 0}};
  D_POINT p{};
  for (const auto& c : cases) {
    g_surface.kind = c.kind;
    std::memcpy(g_surface.params, c.p, sizeof c.p);
    ASSERT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, &near_top, &p), 1) << c.kind;
    expect_near(p, at(c.height), 1e-9);
    // With the cursor at the lower end the base is the answer whatever the parameters say.
    ASSERT_EQ(snap_centre_point(OSNAP_CENTRE, &hit, 1, &near_base, &p), 1) << c.kind;
    expect_near(p, at(0), 1e-9);
  }
  obj_destroy(solid, nullptr);
}

TEST_F(OsnapTest, ABodyPartBecomesATemporaryObjectThatIsDestroyed) {
  ENT_HEADER* body = obj_alloc(OT_BREP);
  PICK_HIT hit{};
  hit.top = body;
  hit.geometry_valid = 1;
  hit.geometry.kind = OT_LINE;
  const LINE_DATA edge{{0, 0, 0}, {10, 0, 0}};
  std::memcpy(hit.geometry.data, &edge, sizeof edge);
  // Tells the caller who owns the result: 1 means a temporary that snap_world_release must
  // destroy, 0 means the object belongs to the scene.
  int temporary = 0;
  // The body cannot be crossed as a whole, so the picked edge becomes a line object built from the
  // hit's geometry.
  ENT_HEADER* part = snap_world_part(body, &hit, &temporary);
  ASSERT_TRUE(part);
  EXPECT_EQ(temporary, 1);
  EXPECT_EQ(part->type, OT_LINE);
  snap_world_release(part, temporary);
  // Through an Insert: a moved copy.
  hit.geometry.kind = OT_LINE;
  hit.has_matrix = 1;
  mat4_identity(&hit.matrix);
  const D_POINT shift{0, 0, 5};
  mat4_translate(&hit.matrix, &shift);
  // The line is placed by the hit's matrix. Moving it in place would change the drawing, so a copy
  // is moved.
  ENT_HEADER* copy = snap_world_part(a_, &hit, &temporary);
  ASSERT_TRUE(copy);
  EXPECT_EQ(temporary, 1);
  EXPECT_NE(copy, a_);
  EXPECT_NEAR(ent_data_as<LINE_DATA>(copy)->start.z, ent_data_as<LINE_DATA>(a_)->start.z + 5, 1e-9);
  snap_world_release(copy, temporary);
  // Neither: the object itself.
  hit.has_matrix = 0;
  // No matrix and no body: nothing has to be made, and the flag must go back to 0, or the release
  // would destroy the scene's line.
  EXPECT_EQ(snap_world_part(a_, &hit, &temporary), a_);
  EXPECT_EQ(temporary, 0);
  obj_destroy(body, nullptr);
}

// The temporaries of the object-tree crossing go whatever the answer; the
// fixture's live-object count would see one left behind.
TEST_F(OsnapTest, TheTreeCrossingDestroysItsTemporariesOnEveryWayOut) {
  ENT_HEADER* body = obj_alloc(OT_BREP);
  // Filled by hand instead of by clicks, so that each way out of the function can be reached on
  // its own.
  PICK_RECORD first{}, second{};
  first.leaf = body;
  first.hit.geometry_valid = 1;
  first.hit.geometry.kind = OT_LINE;
  const LINE_DATA edge{{0, -5, 0}, {0, 5, 0}};
  std::memcpy(first.hit.geometry.data, &edge, sizeof edge);
  // Through an Insert: a moved copy of the other line.
  second.leaf = a_;
  second.hit.has_matrix = 1;
  mat4_identity(&second.hit.matrix);
  const LINE_DATA* la = ent_data_as<LINE_DATA>(a_);
  // Moves the line's start to (-1, 0, 0). It runs along x and so passes through the origin, where
  // it crosses the first edge.
  const D_POINT shift{-la->start.x - 1, -la->start.y, -la->start.z};
  mat4_translate(&second.hit.matrix, &shift);
  D_POINT p{};
  ASSERT_EQ(snap_section_point(&first, &second, nullptr, &p), 1);
  expect_near(p, {0, 0, 0}, 1e-9);
  // No crossing: both temporaries go all the same.
  const D_POINT far{0, 0, 50};
  // Adds 50 to the shift already in the matrix: the lines still cross seen from above but no
  // longer meet in space.
  mat4_translate(&second.hit.matrix, &far);
  EXPECT_EQ(snap_section_point(&first, &second, nullptr, &p), 0);
  // The second cannot be had: the first's temporary goes.
  second.leaf = nullptr;
  // By now the first part has been built, so this way out has one temporary to destroy and not
  // two.
  EXPECT_EQ(snap_section_point(&first, &second, nullptr, &p), 0);
  obj_destroy(body, nullptr);
}

// ---- element services and point snaps ----

TEST_F(OsnapTest, ElementServicesAnswerByKind) {
  const LINE_DATA line{{0, 0, 0}, {10, 0, 0}};
  D_POINT out{};
  // Close to the far end and a little off the line: the snap must answer the end itself, not the
  // cursor or its foot on the line.
  const D_POINT near_end = view_of({9, 1, 0});
  ASSERT_TRUE(elem_nearest_end(OT_LINE, &line, &near_end, &out));
  expect_near(out, {10, 0, 0});
  // Without a cursor the start is taken.
  ASSERT_TRUE(elem_nearest_end(OT_LINE, &line, nullptr, &out));
  expect_near(out, {0, 0, 0});
  // Reset first, so that the code read below can come from this call alone.
  geo_error = 0;
  EXPECT_EQ(elem_nearest_end(OT_CIRCLE, &line, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13111);
  const CIRCLE_DATA circle{5, {0, 0, 1}, {1, 2, 0}};
  ASSERT_TRUE(elem_circle_centre(OT_CIRCLE, &circle, &out));
  expect_near(out, {1, 2, 0});
  EXPECT_EQ(elem_circle_centre(OT_LINE, &line, &out), nullptr);
  // A line crossing the circle twice: the crossing nearest the point.
  PICK_HIT pair[2]{};
  pair[0].geometry.kind = OT_LINE;
  const LINE_DATA across{{-10, 2, 0}, {10, 2, 0}};
  std::memcpy(pair[0].geometry.data, &across, sizeof across);
  pair[1].geometry.kind = OT_CIRCLE;
  std::memcpy(pair[1].geometry.data, &circle, sizeof circle);
  const D_POINT right = view_of({7, 2, 0});
  // The line at y = 2 passes through the centre (1, 2) of a circle of radius 5 and meets it at x =
  // -4 and x = 6; the cursor at x = 7 picks 6.
  ASSERT_TRUE(elem_pair_intersection_near(pair, &right, &out));
  expect_near(out, {6, 2, 0});
  ASSERT_TRUE(elem_pair_intersection_near(pair, nullptr, &out));
  // Lines whose carriers meet beyond an end: 13158.
  const LINE_DATA short_line{{-10, 2, 0}, {-8, 2, 0}};
  std::memcpy(pair[0].geometry.data, &short_line, sizeof short_line);
  const LINE_DATA up{{0, -5, 0}, {0, 5, 0}};
  pair[1].geometry.kind = OT_LINE;
  std::memcpy(pair[1].geometry.data, &up, sizeof up);
  // The carriers meet at (0, 2), but the first line stops at x = -8. This has its own code, apart
  // from parallel lines, which have no meeting point at all.
  EXPECT_EQ(elem_pair_intersection_near(pair, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13158);
  // Parallel lines: 13154.
  const LINE_DATA parallel{{-10, 3, 0}, {10, 3, 0}};
  std::memcpy(pair[1].geometry.data, &parallel, sizeof parallel);
  EXPECT_EQ(elem_pair_intersection_near(pair, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13154);
  // Object trees: the two crossing lines.
  ASSERT_TRUE(obj_collect_section_points(a_, b_, nullptr, &out));
  expect_near(out, crossing());
}

TEST_F(OsnapTest, APolylineAnswersItsTwoMarkedEndsPlacedByItsMatrix) {
  // The ends are known by their first and last marks, not by their places in the array.
  CNT_PT points[3] = {{0, 0, 0, CNT_PT_VERTEX | CNT_PT_LINE | CNT_PT_FIRST, 0, 0},
                      {10, 0, 0, CNT_PT_VERTEX | CNT_PT_LINE, 0, 0},
                      {10, 5, 0, CNT_PT_VERTEX | CNT_PT_LAST, 0, 0}};
  std::int32_t starts[1] = {0};
  CONTOUR contour{};
  mat4_identity(&contour.placement);
  const D_POINT shift{100, 0, 0};
  mat4_translate(&contour.placement, &shift);
  contour.point_count = 3;
  contour.contour_count = 1;
  contour.points = points;
  contour.starts = starts;
  D_POINT out{};
  // The placement shifts the contour by 100, so the last point (10, 5) lies at (110, 5). A cursor
  // measured against unplaced points would not tell the ends apart properly.
  const D_POINT near_last = view_of({111, 4, 0});
  ASSERT_TRUE(elem_nearest_end(OT_POLYLINE, &contour, &near_last, &out));
  expect_near(out, {110, 5, 0});
  ASSERT_TRUE(elem_nearest_end(OT_POLYLINE, &contour, nullptr, &out));
  expect_near(out, {100, 0, 0});
  // The path-end mode on a picked PolyLine object.
  ENT_HEADER* polyline = obj_alloc(OT_POLYLINE);
  // The object needs a copy of its own: the points above are local arrays, which destroying the
  // object must not free.
  ASSERT_EQ(cnt_copy(&contour, ent_data_as<CONTOUR>(polyline)), 1);
  PICK_HIT hit{};
  hit.top = hit.drawn = polyline;
  EXPECT_EQ(snap_end_point(OSNAP_PART_END, &hit, 1, &near_last, &out), 1);
  expect_near(out, {110, 5, 0});
  obj_destroy(polyline, nullptr);
  // A third marked point: no ends.
  points[1].flags |= CNT_PT_LAST;
  geo_error = 0;
  EXPECT_EQ(elem_nearest_end(OT_POLYLINE, &contour, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13111);
}

// y = 20 t (1 - t) meets y = 3.2 at x = 2 and 8; the mirrored arch
// y = 6 - 20 t + 20 t^2 meets it where t (1 - t) = 0.15, at y = 3.
TEST_F(OsnapTest, TreeCrossingsTakeSplinesAgainstLinesAndSplinesAndOnlyWhereTheyMeet) {
  // At x = 2, t = 0.2 and 20 * 0.2 * 0.8 = 3.2, the height of the level line; x = 8 is the mirror
  // image.
  ENT_HEADER* up = arch({0, 0, 0}, {5, 10, 0}, {10, 0, 0});
  ENT_HEADER* down = arch({0, 6, 0}, {5, -4, 0}, {10, 6, 0});
  ENT_HEADER* level = plain_line({-1, 3.2, 0}, {11, 3.2, 0});
  // The first member touches the level line's end but misses the arch, so the crossing has to come
  // from the second member.
  ENT_HEADER* path = path_of({plain_line({-5, -5, 0}, {-1, 3.2, 0}), level});
  D_POINT out{};
  const D_POINT right = view_of({9, 3, 0});
  ASSERT_TRUE(obj_collect_section_points(up, path, &right, &out));
  expect_near(out, {8, 3.2, 0}, 1e-6);
  // The objects change places to show that the order does not matter. Without a cursor either
  // crossing is right, so both are accepted.
  ASSERT_TRUE(obj_collect_section_points(path, up, nullptr, &out));
  EXPECT_NEAR(out.y, 3.2, 1e-6);
  EXPECT_TRUE(std::fabs(out.x - 2) < 1e-6 || std::fabs(out.x - 8) < 1e-6);
  const D_POINT left = view_of({1, 3, 0});
  ASSERT_TRUE(obj_collect_section_points(up, down, &left, &out));
  // From t (1 - t) = 0.15 follows t = 0.5 - sqrt(0.1), and with x = 10 t the left crossing is at 5
  // - sqrt(10), about 1.84.
  expect_near(out, {5 - std::sqrt(10.0), 3, 0}, 1e-6);
  // A spline that stays below the line, and lines whose carriers meet
  // only beyond their ends: no crossing.
  ENT_HEADER* low = arch({0, 0, 0}, {5, 2, 0}, {10, 0, 0});
  geo_error = 0;
  EXPECT_EQ(obj_collect_section_points(low, level, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13154);
  // Stands at x = 20, while the level line ends at 11, and stops at y = 3, below it: the crossing
  // of the carriers is outside both lines.
  ENT_HEADER* short_up = plain_line({20, 0, 0}, {20, 3, 0});
  EXPECT_EQ(obj_collect_section_points(short_up, level, nullptr, &out), nullptr);
  // The level line is missing here because it belongs to the path and goes with it.
  for (ENT_HEADER* e : {up, down, path, low, short_up}) obj_destroy(e, nullptr);
}

TEST_F(OsnapTest, NodesAndTheNearestPointOfASplineAndTheCentreOfAPathsParallelogram) {
  ENT_HEADER* up = arch({0, 0, 0}, {5, 10, 0}, {10, 0, 0});
  PICK_HIT hit{};
  hit.top = hit.drawn = up;
  hit.geometry_valid = 1;
  hit.geometry.kind = OT_SPLINE;
  // Copies the record but not the points it refers to, so the hit must not be used once the spline
  // is destroyed below.
  std::memcpy(hit.geometry.data, ent_data(up), sizeof(SPLINE_DATA));
  const auto* data = ent_data_as<SPLINE_DATA>(up);
  ASSERT_GT(data->point_count, 1);
  D_POINT out{};
  const D_POINT last = data->points[data->point_count - 1];
  const D_POINT near_last = view_of({last.x + 0.1, last.y, 0});
  // The cursor is 0.1 beyond the last node; the answer is the stored node itself.
  ASSERT_EQ(snap_end_point(OSNAP_MESH_END, &hit, 1, &near_last, &out), 1);
  expect_near(out, last);
  // The nearest point of the arch to a cursor above its top: the top.
  const D_POINT above = view_of({5, 6, 0});
  // The cursor is straight above the top, so the nearest point is found along the curve and not at
  // a node or an end.
  ASSERT_TRUE(snap_nearest(OT_SPLINE, data, &above, &out));
  expect_near(out, {5, 5, 0}, 1e-6);
  obj_destroy(up, nullptr);

  // A slanted parallelogram A(0,0) B(10,0) D(14,6) C(4,6): centre (7, 3).
  ENT_HEADER* ab = plain_line({0, 0, 0}, {10, 0, 0});
  // The sides follow one another end to start and close the figure. The centre is the middle of
  // the diagonal from (0, 0) to (14, 6), which is (7, 3).
  ENT_HEADER* path = path_of({ab, plain_line({10, 0, 0}, {14, 6, 0}), plain_line({14, 6, 0}, {4, 6, 0}),
                              plain_line({4, 6, 0}, {0, 0, 0})});
  PICK_HIT side{};
  ASSERT_EQ(pick_hit_from_object(ab, &side), 0);
  const D_POINT on_side = view_of({5, 0, 0});
  // The hit names one side; the other three are found by way of its owner, the path.
  ASSERT_EQ(snap_centre_point(OSNAP_CENTRE, &side, 1, &on_side, &out), 1);
  expect_near(out, {7, 3, 0});
  // Through an Insert the centre moves with it.
  side.has_matrix = 1;
  mat4_identity(&side.matrix);
  const D_POINT shift{0, 0, 5};
  mat4_translate(&side.matrix, &shift);
  // The centre is worked out in the path's own coordinates and then moved by the hit's matrix,
  // which adds 5 to z.
  ASSERT_EQ(snap_centre_point(OSNAP_CENTRE, &side, 1, &on_side, &out), 1);
  expect_near(out, {7, 3, 5});
  // An open path has no centre.
  ENT_HEADER* open = path_of({plain_line({0, 0, 0}, {10, 0, 0}), plain_line({10, 0, 0}, {10, 5, 0})});
  PICK_HIT first{};
  ASSERT_EQ(pick_hit_from_object(ent_data_as<COMPOSITE_DATA>(open)->members.first, &first), 0);
  EXPECT_EQ(snap_centre_point(OSNAP_CENTRE, &first, 1, &on_side, &out), 0);
  EXPECT_TRUE(said(13111));
  obj_destroy(path, nullptr);
  obj_destroy(open, nullptr);
}

TEST_F(OsnapTest, PointSnapsOfMiddlePerpendicularTangentAndQuadrant) {
  D_POINT out{};
  // Middle: a line, an empty line, a quarter arc, a circle (its opposite point).
  const LINE_DATA line{{0, 0, 0}, {10, 0, 0}};
  ASSERT_TRUE(snap_middle(OT_LINE, &line, nullptr, &out));
  expect_near(out, {5, 0, 0});
  // Both ends coincide, so the line has no length to halve; it has a code of its own.
  const LINE_DATA empty{{1, 1, 1}, {1, 1, 1}};
  EXPECT_EQ(snap_middle(OT_LINE, &empty, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13150);
  // Start, end, start angle and sweep all describe the same quarter circle and must agree, since a
  // snap may read one or the other. Its middle is at 45 degrees, where x and y are 2 / sqrt(2).
  ARC_DATA arc{};
  arc.radius = 2;
  arc.normal = {0, 0, 1};
  arc.centre = {0, 0, 0};
  arc.start = {2, 0, 0};
  arc.end = {0, 2, 0};
  arc.start_angle = 0;
  arc.sweep = M_PI / 2;
  ASSERT_TRUE(snap_middle(OT_ARC, &arc, nullptr, &out));
  expect_near(out, {std::sqrt(2.0), std::sqrt(2.0), 0}, 1e-9);
  const CIRCLE_DATA circle{2, {0, 0, 1}, {0, 0, 0}};
  ASSERT_TRUE(snap_middle(OT_CIRCLE, &circle, nullptr, &out));
  // Half a turn from the circle's starting point at (2, 0, 0).
  expect_near(out, {-2, 0, 0}, 1e-9);
  EXPECT_EQ(snap_middle(12, &line, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13111);

  // Perpendicular from the last point.
  inp_point_state.last_point = {3, 4, 0};
  ASSERT_TRUE(snap_normal(OT_LINE, &line, nullptr, &out));
  expect_near(out, {3, 0, 0});
  ASSERT_TRUE(snap_normal(OT_CIRCLE, &circle, nullptr, &out));
  // The last point is 5 from the centre in the direction (0.6, 0.8). Times the radius 2 that gives
  // (1.2, 1.6); the other foot is on the far side.
  expect_near(out, {1.2, 1.6, 0}, 1e-9);  // the nearer of the two
  // From the centre each radius is perpendicular to the circle, so no single foot can be chosen.
  inp_point_state.last_point = {0, 0, 0};
  D_POINT pts[2];
  int n = 0, second = 0;
  ARC_DATA full{};
  // Copies the circle part of the arc record alone; the calls below pass 0 for "not an arc", so
  // the sweep is not needed.
  static_cast<CIRCLE_DATA&>(full) = circle;
  EXPECT_EQ(circle_normal_points(&full, 0, &inp_point_state.last_point, nullptr, pts, &n, &second), 0);
  EXPECT_EQ(geo_error, 13148);
  EXPECT_EQ(snap_normal_points(OT_POINT, &line, &inp_point_state.last_point, nullptr, pts, &n, &second), 0);
  EXPECT_EQ(geo_error, 13111);

  // Tangents: from outside two, from inside and off the plane none.
  const D_POINT outside{4, 0, 0};
  ASSERT_EQ(circle_tangent_points(&full, 0, &outside, &n, pts), 1);
  EXPECT_EQ(n, 2);
  for (int i = 0; i < n; ++i) {
    D_POINT r, t;
    vec3_sub(&pts[i], &circle.centre, &r);
    vec3_sub(&outside, &pts[i], &t);
    // At a tangent point the radius and the line to the outside point are at right angles, so
    // their product is 0. For radius 2 and distance 4 the points are (1, sqrt(3)) and (1,
    // -sqrt(3)).
    EXPECT_NEAR(vec3_dot(&r, &t), 0, 1e-9);
  }
  // One point is within the radius, the other above the circle's plane. The two refusals have
  // different codes.
  const D_POINT inside{1, 0, 0}, above{4, 0, 1};
  EXPECT_EQ(circle_tangent_points(&full, 0, &inside, &n, pts), 0);
  EXPECT_EQ(geo_error, 13157);
  EXPECT_EQ(circle_tangent_points(&full, 0, &above, &n, pts), 0);
  EXPECT_EQ(geo_error, 13156);
  EXPECT_EQ(snap_tangent(OT_LINE, &line, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13111);

  // Quadrants: four on a circle, those on the sweep of an arc, none on a line.
  D_POINT q[4];
  ASSERT_EQ(circle_quadrant_points(&circle, q), 1);
  // The points are a quarter turn apart, which puts the second at the top.
  expect_near(q[1], {0, 2, 0}, 1e-9);
  // With radius 0 the four points would fall together, so the circle is refused.
  const CIRCLE_DATA dot{0, {0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(circle_quadrant_points(&dot, q), 0);
  EXPECT_EQ(geo_error, 13151);
  EXPECT_EQ(snap_quadrant(OT_LINE, &line, nullptr, &out), nullptr);
  EXPECT_EQ(geo_error, 13111);
  const D_POINT near_top = view_of({0, 2, 0});
  // The quarter arc holds the quadrants at 0 and 90 degrees, both at its ends; the cursor picks
  // the upper one.
  ASSERT_TRUE(snap_quadrant(OT_ARC, &arc, &near_top, &out));
  expect_near(out, {0, 2, 0}, 1e-9);
  // The radial point: -1 at the centre, 0 beyond an arc's sweep.
  EXPECT_EQ(circle_radial_point(1, &arc, 1, &arc.centre, &out), -1);
  const D_POINT below{1, -1, 0};
  // The point lies at -45 degrees, outside the sweep from 0 to 90. The same point passes below,
  // where the first argument says to treat the arc as a full circle.
  EXPECT_EQ(circle_radial_point(1, &arc, 1, &below, &out), 0);
  EXPECT_EQ(circle_radial_point(0, &arc, 1, &below, &out), 1);
}

}  // namespace
