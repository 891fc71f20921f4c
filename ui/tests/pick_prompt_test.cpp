// The one-object and part picks over lines in view 1's display list: clicks
// by the answer script, typed object references, the option "last", the
// count and two-point prompts, and the hover picking's drawing and hook.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "input/pick.h"
#include "macro/line_reader.h"
#include "macro/obj_refs.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_hist.h"
#include "ui/cmdline/cmdline.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/point_prompt.h"
#include "ui/scene/scene_view.h"
#include "ui/scene/scene_wnd.h"
#include "ui/tests/pick_fixture.h"
#include "ui/tests/scene_fixture.h"

namespace {

using macro_test::Feed;
int g_pick_window_tag;

class PickPromptTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("ORDEL_SCENE_SIZE", "800x600", 1);
    headless_frame_host().reset();
    app_records_alloc();
    cmdwnd_wnd_proc(&g_pick_window_tag, CMDWND_WM_CREATE, 0, 0);
    cmdwnd_wnd_proc(&g_pick_window_tag, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_install();
    // Nothing typed but what the script types.
    ASSERT_EQ(pipe(input_), 0);
    close(input_[1]);
    read_line_headless_input(input_[0]);
    cmdline_wait = &cmdline_wait_default;
    scene_wnd_install();
    scene_test::two_views();
    frame_state.app_active = 0;
    pick_test::reset_picking();
    pick_prompts_install();
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    // Two lines across view 1, 40 pixels apart.
    a_ = pick_test::drawn_line(50, 100, 300, 100);
    b_ = pick_test::drawn_line(50, 140, 300, 140);
    shown();
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    read_line_headless_input(0);
    close(input_[0]);
    pick_seams = PICK_SEAMS{};
    pick_test::reset_picking();
    scene_wnd_remove();
    cmdwnd_wnd_proc(&g_pick_window_tag, CMDWND_WM_NCDESTROY, 0, 0);
    view_hist_free();
    views_free();
    headless_frame_host().reset();
    unsetenv("ORDEL_SCENE_SIZE");
    app_records_free();
    MacroSceneTest::TearDown();
  }
  static void script(const std::string& text) { plat::headless_ui().load_answer_script(text); }
  // The object in variable "o", so that typing "o" names it.
  static void name_o(ENT_HEADER* e) {
    ASSERT_TRUE(mac_set_output_target(mac_lookup_var("o", 0, 0)));
    ASSERT_EQ(obj_store_output(e), 1);
  }
  int pick(int view_check = 0) {
    type_ = -1;
    object_ = nullptr;
    picked_ = -1;
    return inp_pick_object(0, "Pick", nullptr, nullptr, view_check, 0, nullptr, &type_, &object_, &picked_);
  }
  bool said(int id) {
    const std::vector<std::string> lines = shown();
    const std::string text = txt_load(id);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
  }

  int input_[2] = {-1, -1};
  ENT_HEADER* a_ = nullptr;
  ENT_HEADER* b_ = nullptr;
  int type_ = -1, picked_ = -1;
  ENT_HEADER* object_ = nullptr;
};

TEST_F(PickPromptTest, AClickOnALinePicksItAndAClickBesideIsRefusedWith13115) {
  script("click 120 101\n");
  EXPECT_EQ(pick(), REQ_LABEL);
  EXPECT_EQ(object_, a_);
  EXPECT_EQ(type_, OT_LINE);
  EXPECT_EQ(picked_, 1);
  EXPECT_EQ(sel_req.pick_filter, nullptr);

  // Beside: the refusal, then the prompt asks again and the next click takes the second line.
  script("click 120 120\nclick 200 139\n");
  EXPECT_EQ(pick(), REQ_LABEL);
  EXPECT_EQ(object_, b_);
  EXPECT_TRUE(said(MSG_PICK_NOTHING_THERE));

  // A hit the request refuses says why (13111), not that nothing was there.
  sel_req.root_finder = [](ENT_HEADER*) -> ENT_HEADER* { return nullptr; };
  script("click 120 100\n");
  EXPECT_EQ(pick(), REQ_BREAK);
  EXPECT_TRUE(said(MSG_PICK_REFUSED));
}

// A refusal met while hovering is not the reason a later click takes nothing.
TEST_F(PickPromptTest, AHoverRefusalIsNotShownForALaterClickBesideEverything) {
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  a_->owner = group;
  sel_req.root_finder = &obj_top_level_only;
  frame_state.app_active = 1;  // the hover runs in an active frame only
  script("move 120 101\nclick 120 120\nclick 200 139\n");
  EXPECT_EQ(pick(), REQ_LABEL);
  EXPECT_EQ(object_, b_);
  const std::vector<std::string> lines = shown();
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(!lines.empty() && lines[0].rfind(txt_load(MSG_PICK_NOTHING_THERE), 0) == 0);
  // A click on the grouped line still says why it is refused.
  script("click 120 101\nclick 200 139\n");
  EXPECT_EQ(pick(), REQ_LABEL);
  EXPECT_TRUE(said(13161));
  frame_state.app_active = 0;
  a_->owner = nullptr;
}

// A point typed with '^' picks where it lies in the view, not at the last click.
TEST_F(PickPromptTest, ATypedPointPicksWhereItLiesInTheView) {
  point_prompts_install();
  const auto typed = [](int x, int y) {
    D_POINT v{}, w{};
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &v);
    view_view_to_world(&v, &w);
    return "^" + std::to_string(w.x) + "," + std::to_string(w.y);
  };
  // The last click was on the second line.
  inp_answer.screen_x = 200;
  inp_answer.screen_y = 140;
  {
    Feed feed{typed(120, 100)};
    EXPECT_EQ(pick(), REQ_LABEL);
    EXPECT_EQ(object_, a_);
  }
  OMOD_TYPESET lines{};
  typeset_add(&lines, OT_LINE);
  ENT_HEADER* object = nullptr;
  int index = -1;
  inp_answer.screen_x = 200;
  inp_answer.screen_y = 140;
  {
    Feed feed{typed(120, 100)};
    EXPECT_EQ(inp_pick_part(0, "Part", nullptr, nullptr, &lines, &lines, nullptr, &object, &index, nullptr),
              PICK_POINTED);
    EXPECT_EQ(object, a_);
  }
  // Outside the view nothing is there, whatever lies at the clamped edge.
  ENT_HEADER* edge = pick_test::drawn_line(0, 0, 0, 300);
  inp_answer.screen_x = 200;
  inp_answer.screen_y = 140;
  shown();
  {
    Feed feed{typed(-5000, 100), typed(120, 100)};
    EXPECT_EQ(pick(), REQ_LABEL);
    EXPECT_EQ(object_, a_);
    EXPECT_TRUE(said(MSG_PICK_NOTHING_THERE));
  }
  (void)edge;
  macro_seams.req_coordinate_entry = nullptr;
}

TEST_F(PickPromptTest, ATypedReferenceIsTheAnswerButNotUnderTheViewCheck) {
  name_o(b_);
  {
    Feed feed{"o"};
    EXPECT_EQ(pick(), REQ_LABEL);
    EXPECT_EQ(object_, b_);
    EXPECT_EQ(picked_, 0);
  }
  {
    // With the view check a typed object cannot stand for a pick in a view.
    Feed feed{"o"};
    EXPECT_NE(pick(1), REQ_LABEL);
    EXPECT_TRUE(said(MSG_PICK_NO_PART));
  }
  // A hidden object named by reference is still taken (the check looks past it).
  b_->flags |= ENT_HIDDEN;
  Feed feed{"o"};
  EXPECT_EQ(pick(), REQ_LABEL);
  EXPECT_EQ(object_, b_);
  EXPECT_NE(b_->flags & ENT_HIDDEN, 0u);
}

TEST_F(PickPromptTest, LastWalksBackTheListAndRefusesNegativeCounts) {
  // The count follows the option's word on its line; the line's end is an empty count.
  struct Case {
    std::string line;
    bool taken;
    int want;  // 0 none, 1 the first line, 2 the second
    int message;
  };
  const Case cases[] = {
      {"last", true, 2, 0},
      {"last 2", true, 1, 0},
      // Past the start of the list: 13116, and the prompt asks again.
      {"last 3", false, 0, MSG_PICK_NO_MORE},
      // A count below 0 is refused and asked again (the line's end: the last one).
      {"last -2", true, 2, 12528},
  };
  for (const Case& c : cases) {
    Feed feed{c.line};
    const int r = pick();
    EXPECT_EQ(r == REQ_LABEL, c.taken) << c.line << " " << r;
    EXPECT_EQ(object_, c.want == 0 ? nullptr : c.want == 1 ? a_ : b_) << c.line;
    EXPECT_EQ(picked_, 0) << c.line;
    if (c.message) {
      EXPECT_TRUE(said(c.message)) << c.line;
    }
  }
}

TEST_F(PickPromptTest, AnEmptyListWithoutOptionsSays13112) {
  ENT_LIST empty{};
  sel_req.pick_list = &empty;
  EXPECT_EQ(pick(), REQ_BREAK);
  EXPECT_TRUE(said(MSG_PICK_NO_OBJECTS));
}

TEST_F(PickPromptTest, ThePartPickCopiesTheElementAndRefusesUnsizedKinds) {
  OMOD_TYPESET lines{};
  typeset_add(&lines, OT_LINE);
  ENT_HEADER* object = nullptr;
  int index = 7;
  PICK_GEOMETRY part{};
  script("click 200 101\n");
  ASSERT_EQ(inp_pick_part(0, "Part", nullptr, nullptr, &lines, &lines, nullptr, &object, &index, &part), REQ_LABEL);
  EXPECT_EQ(object, a_);
  EXPECT_EQ(part.kind, OT_LINE);
  LINE_DATA got{};
  std::memcpy(&got, part.data, sizeof got);
  EXPECT_DOUBLE_EQ(got.start.x, ent_data_as<LINE_DATA>(a_)->start.x);
  EXPECT_DOUBLE_EQ(got.end.y, ent_data_as<LINE_DATA>(a_)->end.y);

  // Typed: the whole object (15; the wrapper answers 3), a refused type 13111.
  name_o(b_);
  {
    Feed feed{"o", "o"};
    EXPECT_EQ(inp_pick_part(0, "Part", nullptr, nullptr, &lines, &lines, nullptr, &object, &index, &part),
              PICK_GIVEN);
    EXPECT_EQ(object, b_);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(inp_pick_object_ret3(0, "Part", nullptr, nullptr, &lines, &lines, nullptr, &object, &index, &part),
              REQ_LABEL);
  }
  {
    OMOD_TYPESET circles{};
    typeset_add(&circles, OT_CIRCLE);
    Feed feed{"o"};
    EXPECT_NE(inp_pick_part(0, "Part", nullptr, nullptr, &circles, &lines, nullptr, &object, &index, &part),
              PICK_GIVEN);
    EXPECT_TRUE(said(MSG_PICK_REFUSED));
  }

  // A hit whose element kind has no size is refused with 13148, nothing copied:
  // a note across the view whose pick geometry is of its own kind.
  ASSERT_EQ(pick_part_data_size(OT_NOTE), 0);
  ASSERT_EQ(pick_geometry_register(
                OT_NOTE,
                [](PICK_HIT* hit, ENT_HEADER*, const MAT4*, int) {
                  hit->geometry.kind = OT_NOTE;
                  return 1;
                },
                nullptr),
            1);
  ENT_HEADER* note = pick_test::drawn_line(50, 300, 300, 300);
  note->type = OT_NOTE;
  std::uint8_t record[16];
  dl_encode_object({note, OT_NOTE, 7, 0, 0}, record);
  const DL_POS at = note->view_pos[0];
  bstream_write_at({static_cast<BSTREAM_CHUNK*>(at.chunk), static_cast<std::uint16_t>(at.offset + 1)},
                   dl_payload_size[DL_OBJECT], record);
  OMOD_TYPESET notes{};
  typeset_add(&notes, OT_NOTE);
  part = PICK_GEOMETRY{};
  script("click 200 301\n");
  EXPECT_EQ(inp_pick_part(0, "Part", nullptr, nullptr, &notes, &notes, nullptr, &object, &index, &part), REQ_BREAK);
  EXPECT_TRUE(said(MSG_PICK_NO_PART));
  EXPECT_EQ(part.kind, 0);
  note->type = OT_LINE;
}

TEST_F(PickPromptTest, TheElementPickSeamsTakeTheLineUnderTheClick) {
  OMOD_TYPESET lines{};
  typeset_add(&lines, OT_LINE);
  // Both lines under one pick box: the first element, then the next at the same point.
  pick_test::drawn_line(50, 102, 300, 102);
  script("click 100 101\n");
  req_reset();
  ASSERT_EQ(inp_pick_part(&lines, &lines), PICK_POINTED);
  EXPECT_EQ(inp_pick_state.inp_pick_current.leaf, a_);
  EXPECT_EQ(inp_pick_state.inp_pick_current.type, OT_LINE);
  ASSERT_EQ(pick_seams.pick_next_at_point(&lines, &lines), PICK_POINTED);
  EXPECT_NE(inp_pick_state.inp_pick_current.leaf, a_);
  EXPECT_EQ(pick_seams.pick_next_at_point(&lines, &lines), PICK_NOTHING);
  script("click 100 400\n");
  req_reset();
  EXPECT_EQ(inp_pick_part(&lines, &lines), PICK_SHOWN);
  EXPECT_TRUE(said(MSG_PICK_NOTHING_THERE));
}

TEST_F(PickPromptTest, TheCountAndTwoPointPrompts) {
  std::int32_t n = -1;
  {
    // A number on the line, then the line's end: an empty answer, 0.
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "12");
    cmd_line.pc = 0;
    EXPECT_EQ(inp_ask_whole_number(&n), REQ_LABEL);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(inp_ask_whole_number(&n), REQ_LABEL);
    EXPECT_EQ(n, 0);
  }
  D_POINT points[2]{};
  std::int16_t stage = 0;
  {
    // Each point entered is echoed and becomes the last point.
    static std::vector<std::string> echoed;
    echoed.clear();
    point_prompt_seams.echo_line = [](const char* text) { echoed.push_back(text); };
    Feed feed{"1,2,0", "1,2,0", "5,6,0"};
    EXPECT_EQ(inp_ask_two_points(0, nullptr, nullptr, 0, "First", nullptr, points, &stage), REQ_LABEL);
    point_prompt_seams.echo_line = nullptr;
    EXPECT_TRUE(said(MSG_PICK_SAME_POINT));
    EXPECT_EQ(stage, 2);
    EXPECT_DOUBLE_EQ(points[0].x, 1);
    EXPECT_DOUBLE_EQ(points[1].y, 6);
    EXPECT_EQ(echoed, (std::vector<std::string>{"   1.000,    2.000", "   1.000,    2.000", "   5.000,    6.000"}));
    EXPECT_DOUBLE_EQ(inp_point_state.last_point.x, 5);
  }
  // Stopped at the second point: the stage says where.
  stage = 0;
  Feed feed{"1,2,0", "<esc>"};
  EXPECT_NE(inp_ask_two_points(1, nullptr, nullptr, 0, "First", nullptr, points, &stage), REQ_LABEL);
  EXPECT_EQ(stage, 1);
}

// The hover picking draws what a click would take; the drawing itself is the
// element drawer's, recorded here.
struct Drawn {
  ENT_HEADER* object;
  int view;
  int colour;
};
std::vector<Drawn> g_drawn;
std::vector<int> g_hooked;
int g_filter_answer = 1;

class HoverPickTest : public PickPromptTest {
 protected:
  void SetUp() override {
    PickPromptTest::SetUp();
    if (HasFatalFailure()) return;
    redraw_seams.draw_element = [](ENT_HEADER* object, OMOD_WALK*, int view, std::uint8_t colour, int) {
      g_drawn.push_back({object, view, colour});
      return 1;
    };
    // Without display entries the views draw through the element drawer.
    a_->view_pos[0] = b_->view_pos[0] = DL_POS{};
    g_drawn.clear();
    g_hooked.clear();
    g_filter_answer = 1;
  }
  void TearDown() override {
    redraw_seams = {};
    hover_state = {};
    PickPromptTest::TearDown();
  }
};

TEST_F(HoverPickTest, OneObjectIsHighlightedInTheViewsOfTheSettingAndTheHookHearsIt) {
  hover_pick_seams.hover_picked_objects_hook = [](int, int, ENT_HEADER** list, int count) {
    g_hooked.push_back(count);
    return list[0] ? 1 : 0;
  };
  EXPECT_EQ(hover_show_pick(120, 101), 1);
  ASSERT_FALSE(g_drawn.empty());
  for (const Drawn& d : g_drawn) EXPECT_TRUE(d.object == a_ && d.colour == HOVER_PICK_COLOUR);
  EXPECT_EQ(g_hooked, std::vector<int>{1});
  EXPECT_EQ(hover_pick_state.hover_picks.pick_list, std::vector<ENT_HEADER*>{a_});

  // Setting 1: the current view alone; setting 2 every usable one.
  for (int setting : {1, 2}) {
    hover_pick_state.hover_highlight = setting;
    g_drawn.clear();
    hover_show_pick(120, 101);
    std::vector<int> views;
    for (const Drawn& d : g_drawn) views.push_back(d.view);
    const std::vector<int> want = setting == 1 ? std::vector<int>{0} : std::vector<int>{0, 1};
    EXPECT_EQ(views, want) << setting;
  }

  // Setting 0: the aperture only, no pick and no hook.
  hover_pick_state.hover_highlight = 0;
  g_drawn.clear();
  g_hooked.clear();
  hover_show_pick(120, 101);
  hover_show_picks(120, 101);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_TRUE(g_hooked.empty());

  // A refusing point filter leaves the aperture too.
  hover_pick_state.hover_highlight = 2;
  hover_state.point_filter = [](int, int) { return g_filter_answer; };
  g_filter_answer = 0;
  hover_show_pick(120, 101);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(hover_point_filter(120, 101), 0);
  g_filter_answer = 1;
  EXPECT_EQ(hover_point_filter(120, 101), 1);
}

TEST_F(HoverPickTest, PicksUnderTheBoxAreOneOrAllAndAResolvedOwnerHasNoSubItem) {
  pick_test::drawn_line(50, 102, 300, 102);
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 1);
  hover_pick_state.hover_pick_mode.many = 1;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 2);
  // The remove stage wants selected objects: none is.
  hover_pick_state.hover_pick_mode.want_selected = 1;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 0);
  a_->flags2 |= ENT2_SELECTED;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 1);
  a_->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  hover_pick_state.hover_pick_mode = {};

  // A mouse move waiting while the hover draws ends the pass with nothing.
  redraw_state.hover_mode = 1;
  redraw_state.mouse_move_seen = 1;
  hover_pick_state.hover_pick_mode.many = 1;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 0);
  int sub = 7;
  EXPECT_EQ(hover_pick_one(120, 101, 10, &sub), nullptr);
  redraw_state.hover_mode = 0;
  redraw_state.mouse_move_seen = 0;
  hover_pick_state.hover_pick_mode = {};

  EXPECT_EQ(hover_pick_one(120, 101, 10, &sub), a_);
  EXPECT_EQ(sub, -1);
  // Resolved to another object than the hit: no sub-item.
  sel_req.root_finder = [](ENT_HEADER* e) {
    return e == nullptr ? e : static_cast<ENT_HEADER*>(scene_state.scene_objects.last);
  };
  sub = 7;
  EXPECT_NE(hover_pick_one(120, 101, 10, &sub), a_);
  EXPECT_EQ(sub, -1);
  // The magnifier's second pass is shown what the first found.
  hover_pick_state.hover_picks.repeat_pass = 1;
  EXPECT_EQ(hover_pick_one(400, 400, 10, &sub), scene_state.scene_objects.last);
  EXPECT_EQ(hover_pick_one(400, 400, 10, &sub), nullptr);
  EXPECT_EQ(hover_pick_one(120, 400, 10, &sub), nullptr);
  EXPECT_EQ(pick_list_add(a_, 1, &sub), 0);
}

// The part pick's preview shows what its own click would take: its types
// and part kinds, not the process-wide request's.
TEST_F(HoverPickTest, ThePartPickPreviewsWhatItsClickTakes) {
  OMOD_TYPESET lines{}, circles{};
  typeset_add(&lines, OT_LINE);
  typeset_add(&circles, OT_CIRCLE);
  std::memset(&sel_req.allowed_types, 0, sizeof sel_req.allowed_types);
  typeset_add(&sel_req.allowed_types, OT_CIRCLE);
  frame_state.app_active = 1;
  ENT_HEADER* object = nullptr;
  int index = -1;
  struct Case {
    const OMOD_TYPESET* types;
    bool drawn;
  };
  for (const Case& c : {Case{&lines, true}, Case{&circles, false}}) {
    g_drawn.clear();
    script("move 120 101\n");
    inp_pick_part(0, "Part", nullptr, nullptr, c.types, &lines, nullptr, &object, &index, nullptr);
    const bool a_drawn = std::any_of(g_drawn.begin(), g_drawn.end(), [&](const Drawn& d) {
      return d.object == a_ && d.colour == HOVER_PICK_COLOUR;
    });
    EXPECT_EQ(a_drawn, c.drawn) << (c.types == &lines ? "lines" : "circles");
  }
  frame_state.app_active = 0;
}

// A plain window takes what lies wholly inside it, a crossing one what meets it too.
TEST_F(PickPromptTest, AHoverWindowTakesWholeObjectsAndACrossingOneWhatItMeets) {
  const auto corner = [](int x, int y, float out[2]) {
    D_POINT p{};
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &p);
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
  };
  struct Case {
    int box[4];
    int crossing;
    int found;
  };
  const Case cases[] = {
      {{40, 90, 310, 110}, 0, 1},   // around the first line
      {{100, 90, 200, 150}, 0, 0},  // across both
      {{100, 90, 200, 150}, 1, 2},
      {{40, 90, 310, 150}, 0, 2},
  };
  for (const Case& c : cases) {
    float c1[2], c2[2];
    corner(c.box[0], c.box[1], c1);
    corner(c.box[2], c.box[3], c2);
    hover_pick_state.hover_pick_mode = {};
    hover_pick_state.hover_pick_mode.by = HOVER_BY_WINDOW;
    hover_pick_state.hover_pick_mode.crossing = c.crossing;
    EXPECT_EQ(hover_pick_all(c1, c.box[2], c.box[3], c2), c.found) << c.box[0] << " " << c.box[2] << " " << c.crossing;
  }
  hover_pick_state.hover_pick_mode = {};
}

// The magnifier's second pass never counts more than the first pass left listed.
TEST_F(HoverPickTest, TheRepeatedPassCountsWhatTheListHolds) {
  pick_test::drawn_line(50, 102, 300, 102);
  hover_pick_state.hover_pick_mode.many = 1;
  ASSERT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 2);
  // A one-object pass over nothing empties the list.
  hover_show_pick(100, 400);
  hover_pick_state.hover_picks.repeat_pass = 1;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 0);
  hover_pick_state.hover_picks.repeat_pass = 0;

  // A pass stopped by a waiting mouse move found nothing.
  ASSERT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 2);
  redraw_state.hover_mode = 1;
  redraw_state.mouse_move_seen = 1;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 0);
  redraw_state.hover_mode = 0;
  redraw_state.mouse_move_seen = 0;
  hover_pick_state.hover_picks.repeat_pass = 1;
  EXPECT_EQ(hover_pick_all(nullptr, 100, 101, nullptr), 0);
  hover_pick_state.hover_picks.repeat_pass = 0;
  hover_pick_state.hover_pick_mode = {};
}

}  // namespace
