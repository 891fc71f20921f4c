/*
 * Gathers an ordered list of section curves and passes them to skin_surface_build. cmd_skin lets
 * pick_sections fill g_skin, derives default numbers from the sections, asks for them by prompt or
 * dialog, and then calls build. The curves, starts and turned marks in g_skin are parallel vectors
 * that grow and shrink together. A turned section has its direction flag flipped only while its
 * arrow is drawn or the surface is built. Whatever the result, release takes the highlight off the
 * sections still listed.
 */
#include "commands/modelling/skin_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/modelling/blend_command.h"
#include "commands/modelling/ruled_command.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/skin_surface.h"
#include "geom/surface/surf_collect.h"
#include "input/cons_preview.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgbox/dlgbox.h"
#include "ui/dialogs/dlgbox/dlgbox_layout.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kSkinCommand = 1025, kSkinDone = 17002, kSkinBack = 17007, kSkinReorient = 17263,
                       kSkinReverse = 17433;
constexpr int kFirstLimit = 9;

struct SkinState {
  // Index i means the same section in all three vectors, in the order of picking; a push or pop on
  // one must be matched on the other two.
  std::vector<ENT_HEADER*> curves;
  std::vector<D_POINT> starts;
  std::vector<int> reversed;
  std::int16_t first = 2, second = 1;
  int close = 0;
};
SkinState g_skin;
// The limits reach skin_count_check through these two, since the check receives only the typed
// value. ask_count must set them before each request.
int g_count_low = 2, g_count_limit = kFirstLimit;

bool skin_closed(ENT_HEADER* c) {
  std::uint16_t kind = 0;
  return geo_curve_endpoints(c, &kind) && (kind & 0x10);
}

// A section's own resolution: a spline's points, 2 for the others.
int resolution(const ENT_HEADER* c) {
  // Unlike ruled_curve_number this takes the number of points, not the degree, so a spline can
  // give far more than the limit of 9.
  return c->type == OT_SPLINE ? ent_data_as<SPLINE_DATA>(c)->point_count : 2;
}

D_POINT g_skin_anchor{};
bool g_skin_band = false;
int skin_band(int x, int y) {
  // Off until there is a first section, as the band needs a start to hang from; pick_sections
  // moves the anchor to the latest start.
  if (!g_skin_band) return 1;
  D_POINT p;
  cursor_model_point(x, y, &p);
  return draw_line_preview(&g_skin_anchor, &p);
}

void show_directions() {
  SkinState& s = g_skin;
  for (std::size_t i = 0; i < s.curves.size(); ++i) {
    // Links consecutive starts, so four sections give three lines.
    if (i > 0) draw_line_preview(&s.starts[i - 1], &s.starts[i]);
    ruled_show_direction(s.curves[i], &s.starts[i], s.reversed[i]);
  }
}

void release() {
  for (ENT_HEADER* c : g_skin.curves) obj_unhighlight_redraw(c);
}

// Where the last click picked, in model coordinates.
D_POINT skin_pick_point() {
  D_POINT view, out;
  view_unproject_point(sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], &view);
  view_view_to_world(&view, &out);
  return out;
}

// A picked section joins: its start settled and shown. False on a failure.
bool take(ENT_HEADER* object, int picked) {
  SkinState& s = g_skin;
  D_POINT start{};
  int reversed = 0;
  if (skin_closed(object)) {
    // A closed section that was clicked has its start asked for; with picked at 0 it starts at
    // parameter 0.
    if (picked ? !blend_pick_start(object, &start) : !geo_curve_point_at(object, &start, 0)) return false;
  } else {
    RULED_PICK p{};
    const D_POINT at = skin_pick_point();
    if (!ruled_open_start(object, picked ? &at : nullptr, &p)) return false;
    start = p.start, reversed = p.reversed;
  }
  // Joined only once the start is settled, so a failure above leaves the three vectors as they
  // were. A failing arrow further down returns false with the section already listed, and release
  // then covers it.
  s.curves.push_back(object);
  s.starts.push_back(start);
  s.reversed.push_back(reversed);
  object->flags2 |= ENT2_SELECTED;
  obj_highlight(object);
  // The new start is already in the vector, so the previous one is second from the end.
  if (s.curves.size() > 1) draw_line_preview(&s.starts[s.starts.size() - 2], &start);
  return ruled_show_direction(object, &start, reversed) != 0;
}

// Sections picked until the prompt is ended: 3 with two or more, 2 with fewer.
int pick_sections() {
  SkinState& s = g_skin;
  for (;;) {
    const bool any = !s.curves.empty();
    const bool last_closed = any && skin_closed(s.curves.back());
    const std::int32_t keys[] = {kSkinDone, any ? kSkinBack : -kSkinBack, kSkinReorient,
                                 last_closed ? kSkinReverse : -kSkinReverse, IDLIST_END};
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC, OT_CIRCLE, OT_PATH, OT_SPLINE});
    sel_req.root_finder = &sel_root_unselected;
    // Copied because the second txt_load reuses the buffer of the first.
    const std::string before = txt_load(5243), after = txt_load(5244);
    char prompt[256];
    // The prompt names the section to be picked next: with two in the list it shows 3.
    std::snprintf(prompt, sizeof prompt, "%s%d%s", before.c_str(), static_cast<int>(s.curves.size()) + 1,
                  after.c_str());
    g_skin_band = any;
    if (any) g_skin_anchor = s.starts.back();
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const int r = inp_pick_object(0, prompt, keys, keys, 0, 0, &skin_band, &type, &object, &picked);
    if (r == REQ_LABEL && object) {
      if (!take(object, picked)) return 0;
      continue;
    }
    // The test of any keeps back() and pop_back() off empty vectors; an undo with no section falls
    // through to the plain keyword case and the request is repeated.
    if (r == REQ_KEYWORD && any && inp_answer.chosen_id == kSkinBack) {
      obj_unhighlight_redraw(s.curves.back());
      s.curves.pop_back(), s.starts.pop_back(), s.reversed.pop_back();
      show_directions();
      continue;
    }
    if (r == REQ_KEYWORD && any && (inp_answer.chosen_id == kSkinReorient || inp_answer.chosen_id == kSkinReverse)) {
      s.reversed.back() = !s.reversed.back();
      // An open section must start at the end it now runs from: turned, its start goes to
      // parameter 1, turned back, to 0. A closed one keeps its start and only changes direction.
      // If the point cannot be had, the old start stays.
      if (!skin_closed(s.curves.back())) {
        D_POINT other;
        if (geo_curve_point_at(s.curves.back(), &other, s.reversed.back() ? 1 : 0)) s.starts.back() = other;
      }
      show_directions();
      continue;
    }
    if (r == REQ_KEYWORD) continue;
    if (r == REQ_DONE || r == REQ_EMPTY) return s.curves.size() < 2 ? 2 : 3;
    return r;
  }
}

int ask_count(std::int16_t* value, int prompt, int low, int limit) {
  // Must come before the request, which calls the check while it runs.
  g_count_low = low, g_count_limit = limit;
  return req_ask_short(1, nullptr, nullptr, value, txt_load(prompt), &skin_count_check);
}

int build() {
  SkinState& s = g_skin;
  const int count = static_cast<int>(s.curves.size());
  bool all_closed = true;
  for (ENT_HEADER* c : s.curves) all_closed = all_closed && skin_closed(c);
  // Flipped for the build and flipped back by the same loop right after it, before the result is
  // tested, so that a failed build also leaves the curves running as they were.
  for (int i = 0; i < count; ++i)
    if (s.reversed[static_cast<std::size_t>(i)]) s.curves[static_cast<std::size_t>(i)]->flags2 ^= ENT2_REVERSED_PATH;
  ENT_HEADER* made = nullptr;
  // The closing answer goes in only when every section is closed.
  const int ok = skin_surface_build(s.curves.data(), s.starts.data(), count, s.first, s.second, all_closed, 0,
                                    all_closed && s.close, &made);
  for (int i = 0; i < count; ++i)
    if (s.reversed[static_cast<std::size_t>(i)]) s.curves[static_cast<std::size_t>(i)]->flags2 ^= ENT2_REVERSED_PATH;
  if (!ok || !made) return 0;
  obj_set_modified(made);
  obj_add_to_scene(made);
  undo_begin_step(kSkinCommand);
  undo_note_added(made);
  undo_commit_step();
  obj_store_output(made);
  return 3;
}

}  // namespace

int skin_count_check(double value) {
  // Both limits are allowed values. With four sections the second number runs from 1 to 3.
  if (value >= g_count_low && value <= g_count_limit) return 1;
  char text[256];
  std::snprintf(text, sizeof text, txt_load(5147), g_count_low, g_count_limit);
  msg_show(13001, text, 0);
  return 0;
}

int skin_params_dialog(int all_closed) {
  SkinState& s = g_skin;
  static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // With an open section among them the check box is disabled, so an earlier closing choice must
  // not survive.
  if (!all_closed) s.close = 0;
  // Separate copies, because txt_load reuses its buffer and the items point at these strings while
  // the dialog runs.
  const std::string title = txt_load(5252), first = txt_load(5245), second = txt_load(5246), closing = txt_load(5249);
  DLGBOX_ITEM items[5];
  items[0].kind = items[1].kind = DLGBOX_CHOICE;
  items[0].label = first.c_str(), items[1].label = second.c_str();
  items[0].items = items[1].items = kNumbers;
  items[0].count = items[1].count = 10;
  // Choices count from 0: the number 2 is index 1, and values outside 1 to 10 are held to the
  // ends.
  items[0].selected = static_cast<std::int16_t>(std::clamp<int>(s.first, 1, 10) - 1);
  items[1].selected = static_cast<std::int16_t>(std::clamp<int>(s.second, 1, 10) - 1);
  items[2].kind = DLGBOX_BUTTON, items[2].style = DLGBOX_CHECK, items[2].caption = closing.c_str();
  items[2].checked = s.close, items[2].disabled = !all_closed;
  const std::int32_t buttons[] = {17201, 17001};
  dlgbox_init_range(items, 3, 2, buttons, 3);
  DLGBOX_HEADER h;
  h.title = title.c_str(), h.count = 5, h.items = items;
  dlgbox_layout(&h);
  const int y = dlgbox_stack_column(&h, 2, 0, 0, 10, 0, 2);
  dlgbox_place_range(&h, y + 6, 16, 3, 4);
  const int r = dlgbox_run(&h, 0, nullptr);
  // Item 3 is the accepting button; any other way out stores nothing.
  if (r != 1 || h.focus != 3) return 0;
  s.first = static_cast<std::int16_t>(items[0].selected + 1);
  s.second = static_cast<std::int16_t>(items[1].selected + 1);
  s.close = items[2].checked ? 1 : 0;
  // A second number above 1 needs at least one section more than its value: with three sections 2
  // passes and 3 is refused. The value 1 needs no test, as the command comes here with two
  // sections or more.
  if (s.second > 1 && static_cast<int>(s.curves.size()) <= s.second) {
    msg_show(13001, txt_load(5133), 0);
    return 0;
  }
  return 3;
}

int cmd_skin() {
  SkinState& s = g_skin;
  s = SkinState{};
  mac_block_counter(1);
  int r = pick_sections();
  // Released before the number prompts, so the counter covers the picking alone.
  mac_block_counter(0);
  if (r == 3) {
    bool all_closed = true;
    int widest = 2;
    for (ENT_HEADER* c : s.curves) all_closed = all_closed && skin_closed(c), widest = std::max(widest, resolution(c));
    const int count = static_cast<int>(s.curves.size());
    // The largest resolution among the sections, held to 9: a spline of 12 points proposes 9,
    // sections without a spline propose 2.
    s.first = static_cast<std::int16_t>(std::min(widest, kFirstLimit));
    // Taken from the last section and the count. Five sections ending in a Line give min(2, 4) =
    // 2; four ending in a spline of 8 points give min(8, 3) = 3. Two sections leave only 1.
    s.second = static_cast<std::int16_t>(std::clamp(std::min(resolution(s.curves.back()), count - 1), 1, 9));
    r = ask_count(&s.first, 5245, 2, kFirstLimit);
    // The dialog asks for both numbers and the closing at once, so the separate questions are
    // skipped after it.
    if (r == REQ_EMPTY) {
      r = skin_params_dialog(all_closed);
    } else if (r == 3) {
      r = ask_count(&s.second, 5246, 1, std::min(count - 1, 9));
      if (r == 3 && all_closed) r = req_ask_yes_no(&s.close, txt_load(5249), 0, 0, 0, nullptr, 0);
    }
    if (r == 3) r = build();
  }
  // Comes after the build and on every result, refusals and failures included.
  release();
  return r;
}

void skin_command_set_handler() { cmd_set_handler(kSkinCommand, &cmd_skin); }
