/*
 * Turns a chosen object snap into a point for the prompt that is running. snap_mode_select records
 * the choice in osnap_state and osnap_plain_index and sets up the request; snap_mode_run then
 * carries out the pick, restores the request and brings back the earlier snapping. The pick
 * functions share one path: pick an object or a pair, compute a point from the hits, store it in
 * inp_answer and return REQ_LABEL, or REQ_RETRY when no point results. snap_modes_install connects
 * these functions to the handler table and to the seams through which settings, macros and the
 * frame reach the snap state.
 */
#include "ui/snap/snap_modes.h"

#include <cstdio>
#include <cstring>

#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/seams.h"
#include "input/cursor_filter.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "input/select/sel_req.h"
#include "input/snap/snap_points.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/values/pval.h"

namespace {

constexpr int kSecondObjectText = 15514;
constexpr int kNoPointText = 13111;
constexpr int kPromptRoom = 256;

// The prompt buffer must have room for 256 bytes: the space left is worked out from that size, and
// a longer name is cut there. A null or empty name adds nothing.
void append_name(char* prompt, const char* name) {
  if (!name || !*name) return;
  const std::size_t used = std::strlen(prompt);
  if (used < kPromptRoom) std::snprintf(prompt + used, kPromptRoom - used, " (%s)", name);
}

void snap_set_answer(const D_POINT& p) {
  inp_answer.point[0] = p.x;
  inp_answer.point[1] = p.y;
  inp_answer.point[2] = p.z;
}

// The pick point of a pointed pick in the current view's coordinates.
const D_POINT* pick_cursor(int result, D_POINT* view_point) {
  // A pick that was not pointed has no cursor position, so callers pass null on to the point
  // functions.
  if (result != PICK_POINTED) return nullptr;
  view_world_to_view(&inp_pick_state.inp_pick_point, view_point);
  return view_point;
}

// Mutes messages for a block and puts the former value back on leaving it, so nested use keeps an
// outer mute in place.
struct QuietScope {
  std::int32_t kept = msg_state.msg_mute;
  QuietScope() { msg_state.msg_mute = 1; }
  ~QuietScope() { msg_state.msg_mute = kept; }
};

// Without a fallback the running request itself is asked, with the flags set just before.
int plain_run(int (*fallback)()) {
  if (fallback) return fallback();
  req_set_flags(0x40800);
  return req_run();
}

void types_of(OMOD_TYPESET* set, std::initializer_list<int> types) {
  *set = {};
  for (int t : types) typeset_add(set, t);
}

// The pick handlers as the table takes them.
int handler_centre(std::int32_t id) { return snap_pick_centre(id); }
int handler_intersection(std::int32_t id) { return snap_pick_intersection(id); }
int handler_end(std::int32_t id) { return snap_pick_end(id); }
int handler_section(std::int32_t id) { return snap_pick_section(id); }

}  // namespace

int snap_mode_select(std::int32_t id, char* prompt, int length) {
  OSNAP_STATE& s = osnap_state;
  // With no modes loaded, automatic is still recognised and any other id falls back to 0, so
  // osnap_mode is not asked for a missing entry.
  const int index = s.count > 0 ? snap_mode_index(id) : (snap_mode_index(id) == 1 ? 1 : 0);
  // A mode chosen over no snap or automatic snapping gives that back once it
  // has served its point; moving from one mode to another keeps it.
  const int before = snap_mode_current_index();
  if (index < 2)
    s.resume = -1;
  else if (before < 2)
    s.resume = before;
  // Indices 0 and 1 are the plain choices, so mode numbers start at index 2. Going from automatic
  // to index 3 leaves resume at 1 and current at 1.
  s.current = -1;
  s.automatic = 0;
  osnap_plain_index = index == 1 ? 1 : 0;
  // The terminator goes at prompt[length] itself, so the buffer needs at least length + 1 bytes.
  // It must precede append_name, which measures the text.
  prompt[length] = '\0';
  if (index == 0) {
    req_set_preview_callbacks(inp_conv_plain, inp_conv_full);
    req_set_point_callback(cursor_shape_crosshair);
  } else if (index == 1) {
    // Automatic snapping needs loaded modes, yet the prompt and cursor change either way.
    s.automatic = s.count > 0 ? 1 : 0;
    append_name(prompt, txt_load(4134));
    req_set_preview_callbacks(inp_conv_osnap, inp_conv_full);
    req_set_point_callback(cursor_shape_crosshair_box);
  } else {
    s.current = index - 2;
    const OSNAP_MODE* m = osnap_mode(s.current);
    // The short text is preferred; a mode without one shows its full name.
    const int text = m ? (m->short_text ? m->short_text : m->name_text) : 0;
    append_name(prompt, text ? txt_load(text) : "");
    req_set_preview_callbacks(inp_conv_osnap, inp_conv_mode_snap);
    req_set_point_callback(cursor_shape_pick_box);
  }
  req_set_prompt(prompt);
  req_set_cursor(1);
  return index;
}

int snap_mode_run(int index, int (*fallback)()) {
  OSNAP_MODE* m = index >= 2 ? osnap_mode(index - 2) : nullptr;
  if (!m) return plain_run(fallback);
  SEL_REQ_SAVE saved;
  // The pick may set up a request of its own, so the prompt's request is kept here and restored on
  // each path below.
  sel_request_save(&saved);
  int r;
  // The plain second stage takes the base point off itself.
  bool snapped = true;
  if (m->pick) {
    // A mode's own pick handler takes precedence over the general pick with its point function.
    r = m->pick(m->id);
  } else if (!m->point) {
    r = plain_run(fallback);
    snapped = false;
  } else {
    r = osnap_pick_mode(index - 2);
  }
  sel_request_restore(&saved);
  // A mode chosen at a prompt serves that prompt's point alone; the snapping
  // chosen before it comes back.
  if (r != REQ_RETRY) {
    // After a retry this block is skipped and the mode stays current for another attempt.
    OSNAP_STATE& s = osnap_state;
    const int back = s.resume;
    s.resume = -1;
    s.current = -1;
    // Only a resume value of 1 brings automatic back; 0 and -1 both end in no snap.
    s.automatic = back == 1 && s.count > 0 ? 1 : 0;
    osnap_plain_index = back == 1 ? 1 : 0;
  }
  const INP_POINT_STATE& ps = inp_point_state;
  // Turns the point into a displacement: answer (5, 2, 0) with base (1, 1, 0) becomes (4, 1, 0).
  // Other results carry no snapped point and are left alone.
  if (snapped && ps.base_given && ps.base_point && (r == REQ_LABEL || r == REQ_POINT)) {
    inp_answer.point[0] -= ps.base_point->x;
    inp_answer.point[1] -= ps.base_point->y;
    inp_answer.point[2] -= ps.base_point->z;
  }
  return r;
}

int osnap_pick_mode(int mode) {
  OSNAP_MODE* m = osnap_mode(mode);
  if (!m) return REQ_RETRY;
  const int r = snap_pick_part(&m->pick_types, &m->point_types);
  // Other pick results, such as a cancelled pick, go back to the caller unchanged.
  if (r != PICK_POINTED && r != PICK_GIVEN) return r;
  const PICK_HIT& hit = inp_pick_state.inp_pick_current.hit;
  D_POINT view_point, p{};
  const D_POINT* cursor = pick_cursor(r, &view_point);
  int done = 0;
  // A module's hook gets the first chance; the mode's own point function runs if the hook is
  // absent or returns 0.
  if (auto module_point = hook_get<OsnapHookPointFn>(HOOK_OSNAP_POINT))
    done = module_point(m->id, &hit, r == PICK_POINTED ? &inp_pick_state.inp_pick_point : nullptr, &p) != 0;
  if (!done && m->point) {
    // Preset so that a point function failing without an error of its own still leads to a
    // message.
    geo_error = kNoPointText;
    done = m->point(hit.geometry.kind, hit.geometry.data, cursor, &p) != nullptr;
  }
  // Released after the point is computed, since hit was still being read until then.
  osnap_release_hits(-1);
  if (!done) {
    msg_show(geo_error ? geo_error : kNoPointText, nullptr, 0);
    return REQ_RETRY;
  }
  snap_set_answer(p);
  return REQ_LABEL;
}

int snap_pick_intersection(std::int32_t) {
  OMOD_TYPESET types, parts;
  types_of(&types, {OT_LINE, OT_BREP, OT_ARC, OT_CIRCLE});
  // B-reps are in the first set but not in this one: a pick may go through a body, while the part
  // wanted is a line, arc or circle.
  types_of(&parts, {OT_LINE, OT_ARC, OT_CIRCLE});
  D_POINT point{};
  PICK_RECORD first{};
  const int r = snap_pick_two_parts(&types, &parts, txt_load(kSecondObjectText), &point, &first);
  if (r != PICK_POINTED && r != PICK_GIVEN) return r;
  // The pair pick returns its first object through first and leaves the second as the current
  // pick.
  const PICK_HIT pair[2] = {first.hit, inp_pick_state.inp_pick_current.hit};
  D_POINT view_point, p;
  const D_POINT* cursor = nullptr;
  if (r == PICK_POINTED) {
    view_world_to_view(&point, &view_point);
    // The cursor comes from the point the pair pick returned, not from inp_pick_point as in the
    // single picks.
    cursor = &view_point;
  }
  if (!elem_pair_intersection_near(pair, cursor, &p)) {
    msg_show(geo_error, nullptr, 0);
    return REQ_RETRY;
  }
  snap_set_answer(p);
  return REQ_LABEL;
}

int snap_pick_section(std::int32_t) {
  OMOD_TYPESET types, parts;
  types_of(&types, {OT_LINE, OT_BREP, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_PATH});
  types_of(&parts, {OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_PATH});
  D_POINT point{};
  PICK_RECORD first{};
  int r;
  {
    // Lives for the pick alone; the block ends it before the crossing is computed.
    const PickClimbPaths climb;
    r = snap_pick_two_parts(&types, &parts, txt_load(kSecondObjectText), &point, &first);
  }
  if (r != PICK_POINTED && r != PICK_GIVEN) return r;
  const PICK_RECORD second = inp_pick_state.inp_pick_current;
  D_POINT view_point, p;
  const D_POINT* cursor = nullptr;
  if (r == PICK_POINTED) {
    view_world_to_view(&point, &view_point);
    cursor = &view_point;
  }
  const bool found = snap_section_point(&first, &second, cursor, &p) != 0;
  if (!found) {
    msg_show(13154, nullptr, 0);
    return REQ_RETRY;
  }
  snap_set_answer(p);
  return REQ_LABEL;
}

int snap_section_point(const PICK_RECORD* first, const PICK_RECORD* second, const D_POINT* cursor, D_POINT* out) {
  int temp_a = 0, temp_b = 0;
  ENT_HEADER* a = snap_world_part(first->leaf, &first->hit, &temp_a);
  // The second tree is fetched only if the first succeeded. Both releases run on either outcome,
  // with a zero flag for a part that was not taken.
  ENT_HEADER* b = a ? snap_world_part(second->leaf, &second->hit, &temp_b) : nullptr;
  const bool found = a && b && obj_collect_section_points(a, b, cursor, out);
  snap_world_release(b, temp_b);
  snap_world_release(a, temp_a);
  return found ? 1 : 0;
}

int snap_pick_end(std::int32_t id) {
  // Accepts any object type and leaves it to snap_end_point to decide whether there is an end.
  const int r = snap_pick_part(&omod_table.all_types, nullptr);
  if (r != PICK_POINTED && r != PICK_GIVEN) return r;
  D_POINT view_point, p;
  const D_POINT* cursor = pick_cursor(r, &view_point);
  const int done = snap_end_point(id, &inp_pick_state.inp_pick_current.hit, 1, cursor, &p);
  osnap_release_hits(-1);
  if (!done) return REQ_RETRY;
  snap_set_answer(p);
  return REQ_LABEL;
}

int snap_pick_centre(std::int32_t id) {
  OMOD_TYPESET a, b;
  // Set b limits the pick itself; set a filters the other candidates tried when the picked object
  // gives no centre.
  snap_type_sets_from_row(&a, &b, omod_ops.omod_op_snap7);
  const int r = snap_pick_part(&b, nullptr);
  if (r != PICK_POINTED && r != PICK_GIVEN) return r;
  D_POINT view_point, p;
  const D_POINT* cursor = pick_cursor(r, &view_point);
  int done;
  {
    // Failed attempts on candidates must not show messages. The scope closes before the final
    // message, which is therefore seen.
    QuietScope quiet;
    done = snap_centre_point(id, &inp_pick_state.inp_pick_current.hit, 1, cursor, &p);
    if (!done && cursor) {
      // Any other candidate under the cursor of the first set.
      std::int16_t sx = 0, sy = 0;
      // Hits are collected by screen position, so the world pick point is projected back first.
      // This needs a pointed pick, hence the test on cursor.
      view_project_point(&inp_pick_state.inp_pick_point, &sx, &sy);
      if (osnap_collect_hits(sx, sy)) {
        int n = 0;
        PICK_HIT* hits = osnap_hits(&n);
        for (int i = 0; i < n && !done; ++i) {
          // The drawn object's type is tested; a hit without one falls back to its top object.
          const ENT_HEADER* drawn = hits[i].drawn ? hits[i].drawn : hits[i].top;
          if (drawn && typeset_test(&a, drawn->type)) done = snap_centre_point(id, &hits[i], 1, cursor, &p);
        }
      }
      osnap_release_hits(-1);
    }
  }
  if (!done) {
    msg_show(kNoPointText, nullptr, 0);
    return REQ_RETRY;
  }
  snap_set_answer(p);
  return REQ_LABEL;
}

void snap_modes_install() {
  osnap_pick_handlers.centre = handler_centre;
  osnap_pick_handlers.intersection = handler_intersection;
  osnap_pick_handlers.end = handler_end;
  osnap_pick_handlers.section = handler_section;
  pval_seams.snap_mode_count = [] { return osnap_state.count; };
  pval_seams.snap_mode_id = [](int i) {
    // An index without a mode answers 0 here and in the text lookup below.
    const OSNAP_MODE* m = osnap_mode(i);
    return m ? m->id : std::int32_t{0};
  };
  pval_seams.snap_mode_text = [](int i) {
    const OSNAP_MODE* m = osnap_mode(i);
    return m ? m->name_text : std::int32_t{0};
  };
  settings_neighbours.snap_mode_index = [](std::int32_t id) { return snap_mode_index(id); };
  settings_neighbours.snap_mode_id = [](int index) { return snap_mode_id(index); };
  // The macros' drawing-state stack keeps the snap mode as its id.
  drawing_state_access.snap_mode_get = [] { return snap_mode_id(snap_mode_current_index()); };
  drawing_state_access.snap_mode_set = [](std::int32_t id) {
    const int index = snap_mode_index(id);
    osnap_state.current = index >= 2 ? index - 2 : -1;
    // Restoring a drawing state sets the snap outright, so no earlier choice may come back after
    // the next point.
    osnap_state.resume = -1;
    osnap_state.automatic = index == 1 && osnap_state.count > 0 ? 1 : 0;
    osnap_plain_index = index == 1 ? 1 : 0;
  };
  // The frame's "autosnap" menu item (1370) is checked while that mode is the current one.
  frame_seams.menuid.snap_is_auto = [] { return snap_mode_id(snap_mode_current_index()) == OSNAP_ID_AUTO ? 1 : 0; };
  // Runs last, once the handler table and seams are filled.
  osnap_install();
}
