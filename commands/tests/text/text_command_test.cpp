// The text command over a small scene with the test font: typed lines, the
// anchor number and the placement, in one undo step.
#include "commands/text/text_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/construct/dim_settings.h"
#include "commands/text/text_sources.h"
#include "commands/views/views_setup.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "testing/temp_folder.h"
#include "ui/prompts/rubber_draw.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using macro_test::Feed;
using Step = plat::HeadlessUi::DialogStep;

Step txt_step(Step::Kind kind, int id = 0, std::string text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text);
  return s;
}

class TextCommandTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    drafting_install();
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
  }
  void TearDown() override {
    text_seams = {};
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    undo_kinds_clear();
    MacroSceneTest::TearDown();
    draft_info_free();
    omod_clear_cell_providers();
  }
  static int run(std::initializer_list<std::string> typed) {
    Feed feed(typed);
    return cmd_text();
  }
  static std::string value_of(const ENT_HEADER* e) {
    std::int32_t n = 0;
    std::uint8_t* b = draft_block_copy(ent_data_as<TEXT_REC>(e)->text, &n);
    std::string s(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
    std::free(b);
    return s;
  }
  // A text object of the value, placed at the origin, named for the macro.
  static ENT_HEADER* text_object(const char* name, const char* value) {
    TEXT_REC t;
    std::memset(&t, 0, sizeof t);
    t.style = drafting_state.draft_info->text_style;
    t.font = drafting_state.draft_info->text_font;
    t.text = draft_set_block(DRAFT_LIST_TEXTS, value, static_cast<std::int32_t>(std::strlen(value)) + 1);
    MAT4 m;
    mat4_identity(&m);
    std::memcpy(&t.placement, &m, sizeof m);
    EXPECT_EQ(text_layout_check(&t), 3);
    ENT_HEADER* e = ent_create_in_scene(OT_TEXT, &t);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  std::vector<std::uint8_t> font_;
};

// The drawn size follows the size factor, and so does the box a text keeps.
TEST_F(TextCommandTest, AStoredBoxFollowsTheSizeFactor) {
  ENT_HEADER* e = text_object("t", "AB");
  // The record lies packed in the object: read it by copy.
  TEXT_REC t;
  std::memcpy(&t, ent_data_as<TEXT_REC>(e), sizeof t);
  const D_POINT lo = t.box[0], hi = t.box[1];
  ASSERT_GT(hi.x - lo.x, 0);
  DRAFT_SETTINGS& s = *drafting_state.draft_settings;
  const double before = s.size_factor;
  {
    Feed feed({"2"});
    EXPECT_EQ(dimset_cmd(182), 3);
  }
  const double after = s.size_factor;  // a packed field: read by value
  EXPECT_EQ(after, 2 * before);
  std::memcpy(&t, ent_data_as<TEXT_REC>(e), sizeof t);
  EXPECT_NEAR(t.box[0].x, 2 * lo.x, 1e-9);
  EXPECT_NEAR(t.box[0].y, 2 * lo.y, 1e-9);
  EXPECT_NEAR(t.box[1].x, 2 * hi.x, 1e-9);
  EXPECT_NEAR(t.box[1].y, 2 * hi.y, 1e-9);
  s.size_factor = before;
}

TEST_F(TextCommandTest, TwoTypedLinesPlacedByTheirAnchorInOneStep) {
  const int before = undo_count();
  ASSERT_EQ(run({"\"A\"", "\"B\"", "", "snap", "10", "5", "100,50", ""}), 3);
  const std::vector<std::string> messages = shown();
  EXPECT_NE(std::find(messages.begin(), messages.end(), macro_test::said(13276)), messages.end());
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* e = scene_state.scene_objects.first;
  ASSERT_EQ(e->type, OT_TEXT);
  EXPECT_EQ(value_of(e), std::string("\x01" "A\0B\0\x01", 6));
  // Anchor 5 is the top right corner of the box: it lands on the point.
  const TEXT_REC& t = *ent_data_as<TEXT_REC>(e);
  const D_POINT top_right = t.box[1];
  const MAT4 m = t.placement;
  D_POINT corner;
  mat4_xform_point(&m, &top_right, &corner);
  EXPECT_NEAR(corner.x, 100, 1e-9);
  EXPECT_NEAR(corner.y, 50, 1e-9);
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  // The anchor stays for the run: anchor 1 again for the tests after this one.
  ASSERT_EQ(run({"\"X\"", "", "snap", "1", "0,0", ""}), 3);
  EXPECT_EQ(text_anchor_index(), 0);
  ASSERT_EQ(undo_steps_back(1), 1);
}

TEST_F(TextCommandTest, OneLineStoredPlainAndEnterAtTheNumberAsksTheDialog) {
  static int seen = -1;
  text_seams.snap_dialog = [](int* anchor) {
    seen = *anchor;
    *anchor = 0;
    return 3;
  };
  ASSERT_EQ(run({"\"Hi\"", "", "snap", "7", "0,0", ""}), 3);
  ASSERT_EQ(run({"\"Hi\"", "", "snap", "", "0,0", ""}), 3);
  EXPECT_EQ(seen, 6);  // the current anchor, 7, as index 6
  ASSERT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(value_of(scene_state.scene_objects.first), std::string("Hi\0", 3));
}

TEST_F(TextCommandTest, NothingTypedCreatesNothing) {
  EXPECT_EQ(run({""}), 2);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
}

TEST_F(TextCommandTest, EachSourceGivesTheValuePlaced) {
  text_sources_install();
  tmpl_language_finder_install();
  blk_create_stores();
  attr_seams_install();
  ENT_HEADER* line = macro_test::scene_line(0);
  EXPECT_TRUE(mac_set_output_target(mac_lookup_var("obj", 0, 0)));
  EXPECT_EQ(obj_store_output(line), 1);
  const std::int32_t lines = attr_def_create("notes", "", ATTR_LINES, 30, 255, 0, nullptr);
  ASSERT_GT(lines, 0);
  ASSERT_TRUE(obj_set_attr(lines, line, "\x01one\0two\0\x01"));
  ordel_test::TempFolder folder{"text_sources"};
  const std::string file = folder.str() + "t.txt";
  ASSERT_TRUE(plat::write_file_atomic(file, "first\r\nsecond\r\n"));
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    std::vector<std::vector<Step>> dialogs;  // each dialog's steps
    std::string value;
  };
  const std::string two("\x01" "first\0second\0\x01", 15);
  const Case cases[] = {
      {"the one-line dialog", {"string", "0,0", ""}, {{txt_step(Step::SetText, 1001, "Hi"), txt_step(Step::Press, 1)}},
       std::string("Hi\0", 3)},
      {"the one-line dialog handing over to the editor",
       {"string", "0,0", ""},
       {{txt_step(Step::SetText, 1001, "Hi"), txt_step(Step::Press, 1201)},
        {txt_step(Step::SetText, 1000, "Hi\r\nthere"), txt_step(Step::Command, 1411)}},
       std::string("\x01Hi\0there\0\x01", 11)},
      {"the editor",
       {"teditor", "0,0", ""},
       {{txt_step(Step::SetText, 1000, "first\r\nsecond"), txt_step(Step::Command, 1411)}},
       two},
      {"a file", {"file \"" + file + "\"", "0,0", ""}, {}, two},
      {"an attribute", {"attribute", "obj", "\"nothing\"", "\"notes\"", "0,0", ""}, {},
       std::string("\x01one\0two\0\x01", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = scene_state.scene_objects.count;
    for (const std::vector<Step>& d : c.dialogs) plat::headless_ui().push_dialog_steps(d);
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.typed;
    ASSERT_EQ(cmd_text(), 3);
    ASSERT_EQ(scene_state.scene_objects.count, before + 1);
    ENT_HEADER* made = scene_state.scene_objects.last;
    ASSERT_EQ(made->type, OT_TEXT);
    EXPECT_EQ(value_of(made), c.value);
  }
  // The attribute the object lacks was named and asked again.
  const std::vector<std::string> messages = shown();
  EXPECT_NE(std::find(messages.begin(), messages.end(), macro_test::said(13242, "nothing")), messages.end());
  blk_free_stores();
}

TEST_F(TextCommandTest, EditingReplacesTextsInOneStep) {
  text_sources_install();
  tmpl_language_finder_install();
  const std::int32_t blocks[2] = {ent_data_as<TEXT_REC>(text_object("t", "Hi"))->text,
                                   ent_data_as<TEXT_REC>(text_object("u", "Yo"))->text};
  const int steps = undo_count();
  // The unchanged string confirmed in the one-line dialog still replaces the text.
  plat::headless_ui().push_dialog_steps({txt_step(Step::Press, 1)});
  ASSERT_EQ(run({"edit", "t", "", "u", "\"Bye\"", "", ""}), 3);
  EXPECT_EQ(undo_count(), steps + 1);
  ASSERT_EQ(scene_state.scene_objects.count, 2);
  std::vector<std::string> values;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    // Each a new text with a string of its own.
    const std::int32_t block = ent_data_as<TEXT_REC>(e)->text;
    EXPECT_TRUE(block != blocks[0] && block != blocks[1]);
    values.push_back(value_of(e));
  }
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{std::string("Bye\0", 4), std::string("Hi\0", 3)}));
  ASSERT_EQ(undo_steps_back(1), 1);
  values.clear();
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) values.push_back(value_of(e));
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{std::string("Hi\0", 3), std::string("Yo\0", 3)}));

  // Style mode: the dialog once, its style on each text picked.
  static int asked;
  asked = 0;  // a static keeps the count of an earlier run
  text_seams.style_dialog = [](const char*, TEXT_STYLE* style, std::int32_t*, std::uint8_t*) {
    ++asked;
    style->height *= 2;
    return 3;
  };
  const double height = drafting_state.draft_info->text_style.height;
  ASSERT_EQ(run({"edit", "style", "t", "u", ""}), 3);
  EXPECT_EQ(asked, 1);
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    EXPECT_EQ(+ent_data_as<TEXT_REC>(e)->style.height, 2 * height);
  EXPECT_EQ(+drafting_state.draft_info->text_style.height, height);
  // Nothing picked: no step.
  const int now = undo_count();
  EXPECT_EQ(run({"edit", ""}), 2);
  EXPECT_EQ(undo_count(), now);
}

TEST_F(TextCommandTest, StyleModeTakesTheStyleTypedInTheTextStyleDialog) {
  text_sources_install();
  tmpl_language_finder_install();
  text_object("t", "Hi");
  const double height = drafting_state.draft_info->text_style.height;
  plat::headless_ui().push_dialog_steps({txt_step(Step::SetText, 1001, "9"), txt_step(Step::Press, 1202)});
  ASSERT_EQ(run({"edit", "style", "t", ""}), 3);
  EXPECT_EQ(+ent_data_as<TEXT_REC>(scene_state.scene_objects.first)->style.height, 9);
  EXPECT_EQ(+drafting_state.draft_info->text_style.height, height);
}

TEST_F(TextCommandTest, TheAnchorDialogStartsOnTheCurrentPoint) {
  text_sources_install();
  tmpl_language_finder_install();
  // Anchor 7 kept, then Enter at the number: the dialog shows 7 checked, OK keeps it.
  ASSERT_EQ(run({"\"A\"", "", "snap", "7", "0,0", ""}), 3);
  plat::headless_ui().push_dialog_steps({txt_step(Step::Press, 1)});
  ASSERT_EQ(run({"\"A\"", "", "snap", "", "0,0", ""}), 3);
  EXPECT_EQ(text_anchor_index(), 6);
  // A click on point 3 and OK.
  plat::headless_ui().push_dialog_steps({txt_step(Step::Press, 1203), txt_step(Step::Press, 1)});
  ASSERT_EQ(run({"\"A\"", "", "snap", "", "0,0", ""}), 3);
  EXPECT_EQ(text_anchor_index(), 2);
  // An empty text is refused by the layout check and leaves the record's other fields.
  TEXT_REC t;
  std::memset(&t, 0, sizeof t);
  t.font = drafting_state.draft_info->text_font;
  t.text = draft_set_block(DRAFT_LIST_TEXTS, "", 1);
  t.style = drafting_state.draft_info->text_style;
  EXPECT_EQ(text_layout_check(&t), 0);
  EXPECT_EQ(shown().back(), macro_test::said(13275));
  EXPECT_EQ(+t.font, +drafting_state.draft_info->text_font);
}

}  // namespace

namespace {

// The rubber band of the placement, looked at while each of its prompts waits:
// the cursor's model point comes from the test, the preview pixels are
// counted in the screen map (colour 240 drawn as the pass's background, here
// a colour of its own).
struct PlacePreviewSeen {
  D_POINT cursor{};
  std::vector<std::string> prompts;           // the prompts that had a rubber band of their own
  std::vector<std::vector<std::uint8_t>> maps;  // the map at each cursor position
  bool stopped = false;                       // a callback answered 0
};
PlacePreviewSeen g_place_seen;

int place_cursor_point(int, int, double* p) {
  p[0] = g_place_seen.cursor.x, p[1] = g_place_seen.cursor.y, p[2] = g_place_seen.cursor.z;
  return 1;
}

int place_read_line(const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* c, ReqLineFn d,
                    int e) {
  const ReqPointFn draw = inp_req.draw_callback;
  if (draw && draw != &rubber_cb_default && draw != &rubber_cb_nothing) {
    g_place_seen.prompts.emplace_back(prompt);
    const ReqPreviewFn first = inp_req.preview_callback_1, second = inp_req.preview_callback_2;
    req_set_preview_callbacks(&place_cursor_point, &place_cursor_point);
    for (const D_POINT at : {D_POINT{0, 0, 0}, D_POINT{60, 40, 0}}) {
      g_place_seen.cursor = at;
      pic_clear(0);
      if (!draw(10, 10)) g_place_seen.stopped = true;
      const std::size_t n = static_cast<std::size_t>(screen_maps.height) * static_cast<std::size_t>(screen_maps.stride);
      g_place_seen.maps.emplace_back(screen_maps.screen_map, screen_maps.screen_map + n);
    }
    req_set_preview_callbacks(first, second);
  }
  return macro_test::fed_line(prompt, a, b, c, d, e);
}

TEST_F(TextCommandTest, PlacingShowsTheTextsBoxAtTheCursorThenTurningAboutThePoint) {
  views_start_layout(400, 300);
  const bool own_maps = screen_maps.maps_missing != 0;
  if (own_maps) {
    ASSERT_EQ(pic_alloc(400, 300), 1);
  }
  const std::uint8_t saved_background = redraw_state.pass_background;
  redraw_state.pass_background = 9;
  g_place_seen = PlacePreviewSeen{};
  {
    Feed feed({"\"ABC\"", "", "100,50", "200,50"});
    macro_seams.read_line = &place_read_line;
    ASSERT_EQ(cmd_text(), 3);
  }
  redraw_state.pass_background = saved_background;
  if (own_maps) pic_free();
  views_free();

  // The point and the direction prompts each drew, and the drawing followed the cursor.
  ASSERT_EQ(g_place_seen.prompts.size(), 2u);
  EXPECT_FALSE(g_place_seen.stopped);
  ASSERT_EQ(g_place_seen.maps.size(), 4u);
  const auto preview_pixels = [](const std::vector<std::uint8_t>& map) {
    return std::count(map.begin(), map.end(), std::uint8_t{9});
  };
  for (const auto& map : g_place_seen.maps) EXPECT_GT(preview_pixels(map), 0);
  EXPECT_NE(g_place_seen.maps[0], g_place_seen.maps[1]);
  EXPECT_NE(g_place_seen.maps[2], g_place_seen.maps[3]);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
}

// A line of text shows its strokes, not its box: in "AB" (the test font's A
// leaves the pen where it started) the top edge of A, 10 long, lies over the
// stroke of B, 19 long, where the text's box would give a top as long as its
// base.
TEST_F(TextCommandTest, PlacingShowsTheTextsStrokes) {
  views_start_layout(400, 300);
  const bool own_maps = screen_maps.maps_missing != 0;
  if (own_maps) {
    ASSERT_EQ(pic_alloc(400, 300), 1);
  }
  const std::uint8_t saved_background = redraw_state.pass_background;
  redraw_state.pass_background = 9;
  g_place_seen = PlacePreviewSeen{};
  {
    Feed feed({"\"AB\"", "", "100,50", ""});
    macro_seams.read_line = &place_read_line;
    ASSERT_EQ(cmd_text(), 3);
  }
  const int stride = screen_maps.stride;
  redraw_state.pass_background = saved_background;
  if (own_maps) pic_free();
  views_free();
  ASSERT_FALSE(g_place_seen.maps.empty());
  // The cursor at (60, 40), inside the view.
  ASSERT_GE(g_place_seen.maps.size(), 2u);
  const std::vector<std::uint8_t>& map = g_place_seen.maps[1];
  int top = -1, bottom = -1;
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i] == 9) {
      const int row = static_cast<int>(i) / stride;
      if (top < 0) top = row;
      bottom = row;
    }
  ASSERT_LT(top, bottom) << top;
  const auto inked = [&](int row) {
    return std::count(map.begin() + row * stride, map.begin() + (row + 1) * stride, std::uint8_t{9});
  };
  EXPECT_LT(4 * inked(top), 3 * inked(bottom)) << inked(top) << " " << inked(bottom);
}

}  // namespace
