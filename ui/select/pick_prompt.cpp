/*
 * Asks the user for an object, an element of one, a count or two points, and turns a click or a
 * typed reference into a pointer with the details of the hit. The object and part prompts have two
 * stages: a first request offers keywords and Last, and REQ_SECOND leads on to the pick itself. A
 * retry shows its message and loops, while REQ_BREAK leaves directly. Results also stay in shared
 * state: sel_state holds the hit and its pixel, inp_pick_state the part, and g_hover_part ties the
 * hover preview to the part pick being asked. The request record is shared as well, so each pass
 * fills it afresh.
 */
#include "ui/select/pick_prompt.h"

#include <cstring>

#include "core/app/seam_override.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_errors.h"
#include "geom/kernel/vp2.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/click/click_latch.h"
#include "input/pick.h"
#include "input/point_state.h"
#include "input/select/nearest.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/objops/objops.h"
#include "scene/select/select.h"
#include "ui/dialogs/sel_filters.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/pt2_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/hover_pick.h"

namespace {

// Ends each list of keyword or option ids here; a list without it would be read past its end.
constexpr std::int32_t kPickEnd = 0x7fff;
constexpr int kPickListMax = 64;
constexpr std::uint32_t kPickFirstStageFlags = 0x410;  // keywords, then the second stage
constexpr std::uint32_t kPickCountFlags = 65940;
constexpr int kSecondPointText = 16009;
constexpr int kCountRefused = 12528;

// Whether the last pick at the cursor hit something that did not resolve.
bool g_pick_refused = false;

// a, then b, into out (kPickListMax entries with the end mark); too long lists are cut.
void pick_join(const std::int32_t* a, const std::int32_t* b, std::int32_t* out) {
  int n = 0;
  // n + 1 keeps one entry free for the end mark, so at most 63 ids fit: 60 from the first list
  // leave room for 3 of the second. A null list counts as empty.
  for (const std::int32_t* list : {a, b})
    for (int i = 0; list && list[i] != kPickEnd && n + 1 < kPickListMax; ++i) out[n++] = list[i];
  out[n] = kPickEnd;
}

bool pick_in_list(const std::int32_t* list, std::int32_t id) {
  for (int i = 0; list && list[i] != kPickEnd; ++i)
    if (list[i] == id) return true;
  return false;
}

// The answer's data is raw bytes, so the reference is copied out rather than read through a cast
// pointer.
ENT_HEADER* pick_typed_object() {
  std::int32_t reference = 0;
  std::memcpy(&reference, inp_answer.data, sizeof reference);
  return mac_ref_object(reference);
}

// Counterpart of the mac_block_counter(1) at the start of a prompt. Callers return REQ_BREAK
// without coming through here.
int pick_close(int no_block, int r) {
  if (!no_block) mac_block_counter(0);
  return r;
}

// The count of the option "last": 3 with n >= 1 (Enter gives 1); a count
// below 0 is refused and asked again.
int pick_ask_count(std::int32_t* n) {
  for (;;) {
    const int r = inp_ask_whole_number(n);
    if (r == REQ_RETRY) {
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    if (r != REQ_LABEL) return r;
    if (*n < 0) {
      msg_show(kCountRefused, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    // Enter and a typed 0 both arrive as 0 and both mean the last object.
    if (*n == 0) *n = 1;
    return REQ_LABEL;
  }
}

// Walks back from the end of the list in the slot, never past its start:
// the n-th object that take() accepts, or null.
template <typename Take>
ENT_HEADER* pick_walk_back(const ENT_LIST* list, int slot, std::int32_t n, Take take) {
  // n drops only when take() accepts: with n = 2 the first accepted entry leaves 1 and the second
  // returns. take() also runs for the accepted entries before the n-th, so whatever it records is
  // overwritten until the right one. The result is the list entry, not what it resolves to.
  if (!list) return nullptr;
  for (ENT_HEADER* e = list->last; e;) {
    if (take(e) && --n == 0) return e;
    ENT_HEADER* prev = nullptr;
    lst_prev_in_slot(slot, e, &prev);
    e = prev;
  }
  return nullptr;
}

// The pixel of the answer's point in the current view: a click's own, a
// typed point projected (false when it lies outside the view).
bool pick_answer_pixel(std::int16_t* x, std::int16_t* y) {
  if (inp_click.from_view) {
    *x = inp_answer.screen_x;
    *y = inp_answer.screen_y;
    return true;
  }
  // A typed point has no pixel of its own and needs a current view to be projected into. x and y
  // are written even when the answer is false, so callers must check it first.
  if (!views_state.view_current) return false;
  const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  view_project_point(&p, x, y);
  const std::int16_t* r = views_state.view_screen_rects[views_state.view_current_index & 3];
  // All four edges of the view rectangle count as inside.
  return r[0] <= *x && *x <= r[2] && r[1] <= *y && *y <= r[3];
}

// The message of a pick at the cursor that took nothing.
void pick_nothing_message() {
  // The most specific reason wins: a refusal noted while resolving, then a hit that did not
  // resolve, then an empty spot. The noted reason is cleared so that it does not turn up again at
  // the next miss.
  const int id = sel_state.reject_message ? sel_state.reject_message
                 : g_pick_refused         ? MSG_PICK_REFUSED
                                          : MSG_PICK_NOTHING_THERE;
  sel_state.reject_message = 0;
  msg_show(id, nullptr, 0);
}

// ---- part picks ----

struct PartPick {
  // Kinds accepted for the object; a null set here or in part_types accepts every kind.
  const OMOD_TYPESET* types;
  const OMOD_TYPESET* part_types;
  // Maps the drawn object to the one to return and may refuse it with null. Without a function the
  // drawn object itself is returned.
  PickRootFn root;
  ENT_HEADER* object = nullptr;
  int part_index = -1;
  // The caller's buffer for the element's geometry. When null, the geometry goes to
  // inp_pick_current alone.
  PICK_GEOMETRY* part = nullptr;
  int climb = inp_pick_state.inp_pick_climb_paths;
};

bool part_type_in(const OMOD_TYPESET* set, int type) { return !set || typeset_test(set, type); }

// The outermost Path that holds the object through Paths only, else the object.
ENT_HEADER* part_climb_paths(ENT_HEADER* object) {
  while (object && object->owner && object->owner->type == OT_PATH) object = object->owner;
  return object;
}

// The object a hit of the part pick stands for, or null.
ENT_HEADER* part_candidate(const PartPick& p, ENT_HEADER* drawn) {
  // Climbing comes first, so both root and the type test below see the outermost Path instead of
  // the object hit. Either the drawn or the root object may satisfy the type set.
  if (p.climb) drawn = part_climb_paths(drawn);
  ENT_HEADER* object = p.root ? p.root(drawn) : drawn;
  if (!object) return nullptr;
  return part_type_in(p.types, drawn->type) || part_type_in(p.types, object->type) ? object : nullptr;
}

// Whether the hit is one part_hits would take.
ENT_HEADER* part_hit_taken(const PartPick& p, const PICK_HIT& hit) {
  ENT_HEADER* drawn = hit.drawn ? hit.drawn : hit.top;
  ENT_HEADER* object = drawn ? part_candidate(p, drawn) : nullptr;
  // The part set is tested against the kind of the element hit, not the kind of its object. Hover
  // and click share this test so that the preview matches what a click takes.
  return object && hit.geometry_valid && part_type_in(p.part_types, hit.geometry.kind) ? object : nullptr;
}

// The part pick being asked, for its hover preview.
const PartPick* g_hover_part = nullptr;

// The hover pick of the part pick: the first hit under the box it would take.
ENT_HEADER* part_hover_pick(int x, int y, int aperture, int* sub) {
  *sub = -1;
  if (!g_hover_part || !views_state.view_current) return nullptr;
  PICK_HIT hit{};
  for (int start = 1;; start = 0) {
    // The view pick runs with all types because the wanted kinds can only be judged after climbing
    // and root, in part_hit_taken.
    const int r = view_pick_at_screen(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), aperture,
                                      views_state.view_current, start, &omod_table.all_types, &hit, 1, 0);
    if (r != 0) return nullptr;
    ENT_HEADER* object = part_hit_taken(*g_hover_part, hit);
    // A kind without a known size is passed over, as part_take would refuse it at the click.
    const bool sized = object && pick_part_data_size(hit.geometry.kind) > 0;
    if (sized) *sub = object == (hit.drawn ? hit.drawn : hit.top) ? hit.element : -1;
    // Every hit is released before the next pick or return; the element index had to be read
    // before this.
    pick_hit_release(&hit);
    if (sized) return object;
    if (!wnd_redraw_may_continue()) return nullptr;
  }
}

int part_hover_show(int x, int y) { return hover_show_pick_with(x, y, &part_hover_pick); }

// A spline part moved by Inserts owns its arrays; the part pick keeps the
// last two such parts (a pair's) alive after their hits are released.
SPLINE_DATA g_moved_spline_parts[2] = {};
int g_moved_spline_next = 0;

void part_keep_moved_spline(PICK_HIT& hit) {
  // The two slots take turns, so the third moved spline frees the arrays of the first. A caller
  // that needs a spline for longer than two such parts must copy its arrays.
  SPLINE_DATA& slot = g_moved_spline_parts[g_moved_spline_next];
  g_moved_spline_next = (g_moved_spline_next + 1) % 2;
  spline_data_free(&slot);
  // Copies the struct, not the arrays it points to. Clearing owns_list hands those arrays to the
  // slot; otherwise pick_hit_release would free them under the kept copy.
  std::memcpy(&slot, hit.geometry.data, sizeof slot);
  hit.owns_list = 0;
}

// Copies the hit's element out: 1, or 0 when its kind has no known size.
bool part_take(PartPick& p, ENT_HEADER* object, PICK_HIT& hit) {
  const int size = pick_part_data_size(hit.geometry.kind);
  if (size <= 0) return false;
  if (hit.owns_list && hit.geometry.kind == OT_SPLINE) part_keep_moved_spline(hit);
  p.object = object;
  p.part_index = hit.element;
  if (p.part) {
    p.part->kind = hit.geometry.kind;
    // Copies only the bytes of this kind, so the rest of the buffer keeps its old content. For a
    // spline that means the pointers, with the arrays shared.
    std::memcpy(p.part->data, hit.geometry.data, static_cast<std::size_t>(size));
  }
  inp_pick_state.inp_pick_current = {hit.top, object, hit.geometry.kind, hit};
  // The caller releases the original hit after this, so the kept copy must not claim to own the
  // list too.
  inp_pick_state.inp_pick_current.hit.owns_list = 0;
  return true;
}

// The pixel the last part pick looked at, for the next hit there.
std::int16_t g_part_at[2] = {0, 0};

// Steps through the hits at g_part_at (start: from the first) until one of a
// wanted kind: 3 taken, 4 none further, 1 after 13148, 0 stopped.
int part_hits(PartPick& p, int start) {
  // Works in the shared hit record, which a later step with start 0 goes on using.
  PICK_HIT& hit = sel_state.sel_pick_hit;
  bool unsized = false;
  for (int mode = start;; mode = 0) {
    const int r = view_pick_at_screen(g_part_at[0], g_part_at[1], inp_pick_aperture(), views_state.view_current, mode,
                                      &omod_table.all_types, &hit, 1, 0);
    // 2 means no hit is left; any other nonzero answer means the pick was stopped.
    if (r == 2) break;
    if (r != 0) return REQ_BREAK;
    ENT_HEADER* object = part_hit_taken(p, hit);
    if (object) {
      if (part_take(p, object, hit)) {
        pick_hit_release(&hit);
        return PICK_POINTED;
      }
      // An element of unknown size does not end the walk, since a hit behind it may still do. Its
      // message appears only when nothing else was taken.
      unsized = true;
    }
    pick_hit_release(&hit);
  }
  if (unsized) {
    msg_show(MSG_PICK_NO_PART, nullptr, 0);
    return REQ_RETRY;
  }
  return PICK_NOTHING;
}

// A whole object typed or walked to: 15 taken, else the refusal's text.
int part_whole(PartPick& p, ENT_HEADER* object) {
  if (p.climb) object = part_climb_paths(object);
  // Null comes from a typed reference that names no object and is refused like a hidden or wrong
  // one.
  if (!object || obj_hidden_or_on_hidden_layers(object) || !part_type_in(p.types, object->type)) return MSG_PICK_REFUSED;
  if (!part_type_in(p.part_types, object->type)) return MSG_PICK_NO_PART;
  PICK_HIT& hit = sel_state.sel_pick_hit;
  if (p.climb && object->type == OT_PATH) {
    // A Path stands for its tree: taken whole, with no geometry of its own.
    p.object = object;
    p.part_index = -1;
    PICK_HIT whole{};
    whole.top = whole.drawn = object;
    whole.element = -1;
    inp_pick_state.inp_pick_current = {object, object, OT_PATH, whole};
    return PICK_GIVEN;
  }
  if (pick_hit_from_object(object, &hit) != 0) return MSG_PICK_PART_TAKEN;
  const bool taken = hit.geometry_valid && part_take(p, object, hit);
  // No element was pointed at, so the index that part_take copied from the hit is replaced by -1.
  if (taken) p.part_index = -1;
  pick_hit_release(&hit);
  // Success and the message ids share one return value, so a caller has to compare with PICK_GIVEN
  // before showing it as a text.
  return taken ? static_cast<int>(PICK_GIVEN) : static_cast<int>(MSG_PICK_NO_PART);
}

// The second stage of a part pick: the request is filled but for its flags.
int part_stage(PartPick& p, std::uint32_t flags) {
  req_set_flags(flags);
  const int r = req_run();
  if (r == REQ_POINT) {
    inp_pick_state.inp_pick_point = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // A typed point outside the view counts as a miss without any pick being tried.
    const int taken = pick_answer_pixel(&g_part_at[0], &g_part_at[1]) ? part_hits(p, 1) : PICK_NOTHING;
    if (taken == PICK_NOTHING) {
      msg_show(MSG_PICK_NOTHING_THERE, nullptr, 0);
      return REQ_RETRY;
    }
    return taken;
  }
  if (r == REQ_OBJECT) {
    const int taken = part_whole(p, pick_typed_object());
    // part_whole returns its refusal as a message id, which is shown here; the caller sees nothing
    // but a retry.
    if (taken == PICK_GIVEN) return taken;
    msg_show(taken, nullptr, 0);
    return REQ_RETRY;
  }
  return r;
}

// The seams of input/pick.h.
int seam_pick_element(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts, std::uint32_t flags) {
  PartPick p{accepted, parts, nullptr};
  req_set_keyword_list(nullptr);
  req_set_option_list(nullptr);
  // The element under the cursor is previewed while the pick waits; the
  // prompt's own preview comes back on every way out.
  struct Preview {
    // The member initialisers run before the constructor body, so they catch the old preview
    // before it is replaced.
    const PartPick* kept = g_hover_part;
    ReqPointFn kept_callback = inp_req.point_callback;
    explicit Preview(const PartPick* now) {
      g_hover_part = now;
      req_set_point_callback(part_hover_show);
    }
    // g_hover_part points at the local PartPick, so it must be put back before that goes out of
    // scope.
    ~Preview() {
      g_hover_part = kept;
      req_set_point_callback(kept_callback);
    }
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;
  } preview{&p};
  const int r = part_stage(p, flags);
  // The message is already on screen; PICK_SHOWN tells the caller so in place of the internal
  // retry.
  return r == REQ_RETRY ? PICK_SHOWN : r;
}

int seam_pick_next(const OMOD_TYPESET* accepted, const OMOD_TYPESET* parts) {
  PartPick p{accepted, parts, nullptr};
  // No new request: start 0 goes on from the last hit at the pixel in g_part_at, so an earlier
  // pick must have set both.
  const int r = part_hits(p, 0);
  return r == REQ_RETRY ? PICK_SHOWN : r;
}

void seam_second_prompt(const char* prompt) {
  req_set_int_list(nullptr);
  req_set_prompt(prompt);
  req_set_draw_callback(nullptr);
}

}  // namespace

// ---- prompts for one object, a whole number and two points ----

int inp_pick_one_object(const std::int32_t* keywords, const std::int32_t* options, SEL_REQ* filter,
                        ENT_HEADER** object, int* index) {
  *object = nullptr;
  if (index) *index = -1;
  g_pick_refused = false;
  req_set_keyword_list(keywords);
  req_set_option_list(options);
  req_set_flags(PICK_CURSOR_FLAGS);
  const int r = req_run();
  if (r != REQ_POINT && r != REQ_OBJECT) return r;
  // Refusals met while hovering or walking are not this answer's.
  sel_state.reject_message = 0;
  // Checked after the request, so keywords and other answers still get through in an empty scene.
  if (scene_state.scene_objects.count == 0) {
    msg_show(MSG_PICK_NO_OBJECTS, nullptr, 1);
    return REQ_RETRY;
  }
  // Another request than the process-wide one resolves for this pick only.
  const SeamOverride<SEL_REQ> lent(sel_req, filter ? *filter : sel_req);
  int type = -1, result;
  if (r == REQ_POINT && !pick_answer_pixel(&sel_state.sel_pick_at[0], &sel_state.sel_pick_at[1])) {
    result = PICK_NOTHING;
  } else if (r == REQ_POINT) {
    int start = 1;
    for (;;) {
      result = pick_object_in_view(0, start, &type, object, index);
      start = 0;
      // PICK_POINTED with a null object is a hit that did not resolve. It is noted and the next
      // hit tried, so a final miss can be reported as a refusal instead of an empty spot.
      if (result != PICK_POINTED || *object) break;
      g_pick_refused = true;
    }
  } else {
    ENT_HEADER* named = pick_typed_object();
    ENT_HEADER* resolved = nullptr;
    if (named) {
      // A typed reference may name a hidden object: the check looks past it.
      const std::uint32_t hidden = named->flags & ENT_HIDDEN;
      named->flags &= ~ENT_HIDDEN;
      resolved = obj_resolve_picked(named, &type);
      // Puts back just the bit that was set before, so a visible object stays visible.
      named->flags |= hidden;
    }
    if (resolved) {
      *object = resolved;
      result = PICK_GIVEN;
    } else {
      // A refused reference is reported here and returns a retry, while a missed click returns
      // PICK_NOTHING and leaves the message to the caller.
      msg_show(sel_state.reject_message ? sel_state.reject_message : MSG_PICK_REFUSED, nullptr, 0);
      sel_state.reject_message = 0;
      result = REQ_RETRY;
    }
  }
  return result;
}

int inp_ask_whole_number(std::int32_t* out) {
  // Clears the shared request, so the prompt that asked for the count has to set up its own again
  // afterwards.
  req_reset();
  req_set_flags(kPickCountFlags);
  const int r = req_run();
  if (r == REQ_INTEGER) {
    *out = req_answer_short();
    return REQ_LABEL;
  }
  // Going on without a number gives 0, which pick_ask_count turns into 1.
  if (r == REQ_SECOND || r == REQ_EMPTY) {
    *out = 0;
    return REQ_LABEL;
  }
  return r;
}

int inp_ask_two_points(int no_block, void*, const void*, int, const char* prompt, ReqPointFn draw, D_POINT points[2],
                       std::int16_t* stage) {
  const bool counting = no_block == 0;
  mac_block_counter_if(no_block, 1);
  // Closes the count for an answer that ends the prompt early; other results, REQ_BREAK among
  // them, are passed on without it.
  auto stop = [&](int r) {
    if (counting && (r == REQ_DONE || r == REQ_KEYWORD || r == REQ_EMPTY)) mac_block_counter(0);
    return r;
  };
  D_POINT first_world{};
  // A nonzero stage means points[0] already holds the first point, so a caller can come back and
  // be asked for the second alone.
  if (*stage == 0) {
    const int r = pt2_prompt_echo_stage(1, 0, nullptr, nullptr, prompt, 0, nullptr, nullptr);
    if (r != REQ_LABEL) return stop(r);
    first_world = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    points[0] = first_world;
  } else {
    first_world = points[0];
  }
  *stage = 1;
  view_slot_set(0, &first_world);
  anchors_state.inp_first_draw = 1;
  for (;;) {
    const int r = pt2_prompt_echo_stage(1, 0, nullptr, nullptr, txt_load(kSecondPointText), 0,
                                        draw ? draw : rubber_cb_rect, nullptr);
    if (r != REQ_LABEL) return stop(r);
    const D_POINT second{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // Two points within geo_tolerance of each other span nothing. Only the second is asked again,
    // and a break here leaves *stage at 1 with the first point kept.
    if (!vec3_equal_tol(&second, &first_world, geo_tolerance)) {
      points[1] = second;
      break;
    }
    msg_show(MSG_PICK_SAME_POINT, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
  *stage = 2;
  mac_block_counter_if(no_block, 0);
  return REQ_LABEL;
}

// ---- one-object picks ----

namespace {

constexpr std::int32_t kPickFirstStage[] = {PICK_OPT_LAST,         PICK_OPT_TYPE_FILTER,  PICK_OPT_LAYER_FILTER,
                                            PICK_OPT_COLOUR_FILTER, PICK_OPT_CLASS_FILTER, kPickEnd};

// One object asked for: first the caller's keywords, the filters and the
// last objects; then (or at once with view_check) a pick in a view.
class PickAsk {
 public:
  PickAsk(int no_block, const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
          int view_check, int highlight, ReqPointFn draw, int* type, ENT_HEADER** object, int* picked,
          const ENT_LIST* list)
      : no_block_(no_block), prompt_(prompt), options_(options), keywords_(keywords), view_check_(view_check),
        highlight_(highlight), draw_(draw), type_(type), object_(object), picked_(picked), list_(list),
        has_objects_(list && list->count > 0) {
    // Caller's keywords go first, so if the list has to be cut it loses the filters and Last
    // rather than them.
    pick_join(keywords, kPickFirstStage, joined_);
  }
  int run();

 private:
  // Where a pass leads: ask again, on to the pick, an object taken, or the end.
  enum class Next { again, pick, taken, end };
  struct Pass {
    Next next;
    int r = REQ_BREAK;
  };
  static Pass again() { return {Next::again}; }
  static Pass end(int r) { return {Next::end, r}; }
  // A retry asks again unless the user broke off.
  static Pass retry() { return cmd_check_break() ? end(REQ_BREAK) : again(); }

  void prepare();
  Pass first_stage();
  Pass last_objects();
  Pass pick();
  // The candidate filter holds for one prompt and is dropped on every way out. A break skips the
  // block count's closing call.
  int finish(int r) {
    sel_req.pick_filter = nullptr;
    return r == REQ_BREAK ? r : pick_close(no_block_, r);
  }

  const int no_block_;
  const char* const prompt_;
  const std::int32_t* const options_;
  const std::int32_t* const keywords_;
  const int view_check_, highlight_;
  const ReqPointFn draw_;
  int* const type_;
  ENT_HEADER** const object_;
  int* const picked_;
  const ENT_LIST* const list_;
  const bool has_objects_;
  std::int32_t joined_[kPickListMax];
};

int PickAsk::run() {
  for (;;) {
    // Done on every pass because the count prompt resets the request, the second stage changes its
    // lists, and a filter dialog may have changed the filters.
    prepare();
    // With view_check set the first stage is skipped and the prompt goes straight to the view
    // pick.
    Pass p{Next::pick};
    if (!view_check_) p = first_stage();
    if (p.next == Next::pick) p = pick();
    if (p.next == Next::again) continue;
    if (p.next == Next::end) return finish(p.r);
    if (highlight_ == PICK_HIGHLIGHT && *object_) obj_highlight(*object_);
    return finish(REQ_LABEL);
  }
}

void PickAsk::prepare() {
  sel_update_filter_checks();
  req_reset();
  // Without objects there is nothing to preview, so the plain arrow is shown and no hover callback
  // is set.
  if (has_objects_) {
    req_set_cursor(0);
    req_set_point_callback(hover_show_pick);
    req_set_draw_callback(draw_);
  } else {
    req_set_cursor(plat::CURSOR_ARROW);
  }
  req_set_prompt(prompt_);
  // Back to point picking without a corner, so a window or list mode left set does not carry over.
  hover_pick_state.hover_pick_mode = {};
}

// The caller's keywords with the filters and Last; the second stage picks.
PickAsk::Pass PickAsk::first_stage() {
  req_set_keyword_list(joined_);
  // A caller's own options take the option list, and the filters and Last move to the int list;
  // otherwise they are the options themselves.
  if (options_) {
    req_set_int_list(kPickFirstStage);
    req_set_option_list(options_);
  } else {
    req_set_option_list(kPickFirstStage);
  }
  req_set_flags(kPickFirstStageFlags);
  const int r = req_run();
  if (r == REQ_RETRY) return retry();
  if (r == REQ_DONE) return end(r);
  if (r == REQ_KEYWORD) {
    const std::int32_t id = inp_answer.chosen_id;
    // The caller's keywords have precedence: an id that is in both lists goes back to the caller
    // instead of opening the filter or Last.
    if (pick_in_list(keywords_, id) || !pick_in_list(kPickFirstStage, id)) return end(r);
    if (id == PICK_OPT_LAST) return last_objects();
    dlg_sel_filter_run(id);
    return again();
  }
  if (r != REQ_SECOND) return end(r);
  return {Next::pick};
}

// The n-th last object of the pick list that resolves.
PickAsk::Pass PickAsk::last_objects() {
  std::int32_t n = 0;
  const int c = pick_ask_count(&n);
  if (c != REQ_LABEL) return c == REQ_BREAK ? end(c) : again();
  int found_type = -1;
  ENT_HEADER* found = nullptr;
  // Only entries that resolve count. If the list ends A, B, C and C does not resolve, n = 2 takes
  // A. The lambda keeps the resolved object, as the walk itself returns the list entry.
  const bool walked = pick_walk_back(list_, sel_req.link_slot, n, [&](ENT_HEADER* e) {
    int t = -1;
    ENT_HEADER* resolved = obj_resolve_picked(e, &t);
    if (!resolved) return false;
    found = resolved;
    found_type = t;
    return true;
  }) != nullptr;
  if (walked) {
    *object_ = found;
    *type_ = found_type;
    return {Next::taken};
  }
  msg_show(MSG_PICK_NO_MORE, nullptr, 0);
  return retry();
}

// A pick in a view (not in a perspective one with view_check), or an object given.
PickAsk::Pass PickAsk::pick() {
  int sub = -1;
  // No filter is passed, so the process-wide request with its current filters decides what
  // resolves.
  int r = inp_pick_one_object(keywords_, nullptr, nullptr, object_, &sub);
  if (r == PICK_NOTHING) {
    pick_nothing_message();
    r = REQ_RETRY;
  }
  if (r == REQ_RETRY) return retry();
  if (r == REQ_DONE || r == REQ_KEYWORD || r == REQ_BREAK) return end(r);
  // REQ_LABEL and PICK_POINTED are both 3, so this is the object hit by a click or a typed point.
  if (r == REQ_LABEL) {
    if (view_check_ && views_state.view_current && view_is_perspective(views_state.view_current)) {
      msg_show(MSG_PICK_PERSPECTIVE, nullptr, 0);
      return again();
    }
    *picked_ = 1;
    *type_ = (*object_)->type;
    return {Next::taken};
  }
  if (r == PICK_GIVEN) {
    // A typed object has no place in a view, which view_check asks for, so it is refused.
    if (view_check_) {
      msg_show(MSG_PICK_NO_PART, nullptr, 0);
      return again();
    }
    *type_ = (*object_)->type;
    return {Next::taken};
  }
  return end(r);
}

}  // namespace

int inp_pick_object(int no_block, const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                    int view_check, int highlight, ReqPointFn draw, int* type, ENT_HEADER** object, int* picked) {
  *picked = 0;
  *object = nullptr;
  *type = -1;
  sel_state.reject_message = 0;
  const ENT_LIST* list = sel_req.pick_list;
  const bool has_objects = list && list->count > 0;
  // With options the prompt still runs in an empty list, since one of them may be chosen. Without
  // either there is nothing to answer.
  if (!has_objects && !options) {
    msg_show(MSG_PICK_NO_OBJECTS, nullptr, 1);
    sel_req.pick_filter = nullptr;
    return REQ_BREAK;
  }
  // Comes after the early return above, which therefore has no count to close.
  if (!no_block) mac_block_counter(1);
  PickAsk ask(no_block, prompt, options, keywords, view_check, highlight, draw, type, object, picked, list);
  return ask.run();
}

int inp_pick_object_ex(int no_block, const char* prompt, const std::int32_t* keywords, ENT_HEADER** object) {
  int type = 0, picked = 0;
  return inp_pick_object(no_block, prompt, nullptr, keywords, 0, 0, nullptr, &type, object, &picked);
}

int inp_pick_object_filtered(const OMOD_TYPESET* types, int no_block, const char* prompt,
                             const std::int32_t* keywords, ENT_HEADER** object) {
  // The reset comes first, or it would wipe the types set next. Null keeps the types the reset
  // leaves.
  sel_reset_request();
  if (types) sel_req.allowed_types = *types;
  return inp_pick_object_ex(no_block, prompt, keywords, object);
}

int inp_pick_object_same_list(int no_block, const char* prompt, const std::int32_t* list, int view_check,
                              int highlight, ReqPointFn draw, int* type, ENT_HEADER** object, int* picked) {
  return inp_pick_object(no_block, prompt, list, list, view_check, highlight, draw, type, object, picked);
}

int pick_element_nearest(const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                             ReqPointFn draw, std::initializer_list<int> types, int* kind, void* data, int size,
                             D_POINT* nearest) {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, types);
  int type = 0, picked = 0;
  ENT_HEADER* object = nullptr;
  geo_error = 0;
  // no_block is 1, so this prompt leaves the macro block count alone.
  const int r = inp_pick_object(1, prompt, options, keywords, 0, 0, draw, &type, &object, &picked);
  if (r != 3) return r;
  D_POINT ref;
  // The element is measured from where the user pointed: the pick's pixel turned into coordinates
  // of the view's window, or for a typed object the last point moved into view coordinates.
  if (picked && views_state.view_current) {
    double x = 0, y = 0;
    vp2_device_to_world(&views_state.view_current->proj.window, sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], &x, &y);
    ref = {x, y, 0};
  } else {
    // A typed object: no hit of an earlier click stands for it.
    pick_hit_release(&sel_state.sel_pick_hit);
    view_world_to_view(&inp_point_state.last_point, &ref);
  }
  // Cleared again so that an error left by the pick is not taken for one of the steps below.
  geo_error = 0;
  *kind = 0;
  std::memset(data, 0, static_cast<std::size_t>(size));
  if (!object || !obj_element_at_pick(object, kind, data, size) || !elem_nearest_point(*kind, data, &ref, nearest)) {
    // A failing step that set its own error keeps it; the general one fills in when none was set.
    if (!geo_error) geo_error = GEO_TXT_BAD_KIND;
    return 0;
  }
  return 3;
}

// ---- part picks ----

int pick_part_data_size(int kind) {
  // A size of 0 marks a kind that cannot be taken as a part. part_take copies this many bytes and
  // the hover preview skips kinds without a size, so a new kind needs its entry here for both.
  switch (kind) {
    case OT_POINT: return static_cast<int>(sizeof(D_POINT));
    case OT_LINE: return static_cast<int>(sizeof(LINE_DATA));
    case OT_CIRCLE: return static_cast<int>(sizeof(CIRCLE_DATA));
    case OT_ARC: return static_cast<int>(sizeof(ARC_DATA));
    case OT_SPLINE: return static_cast<int>(sizeof(SPLINE_DATA));
    default: return 0;
  }
}

int inp_pick_part(int no_block, const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                  const OMOD_TYPESET* types, const OMOD_TYPESET* part_types, PickRootFn root, ENT_HEADER** object,
                  int* part_index, PICK_GEOMETRY* part) {
  *object = nullptr;
  *part_index = -1;
  PartPick p{types, part_types, root};
  p.part = part;
  // The preview asks this pick while it waits.
  struct HoverPart {
    const PartPick* kept = g_hover_part;
    explicit HoverPart(const PartPick* now) { g_hover_part = now; }
    ~HoverPart() { g_hover_part = kept; }
  } hover_part{&p};
  // Last is added to both lists: to the keywords so that it is recognised, to the options so that
  // it is offered.
  static constexpr std::int32_t kLastOnly[] = {PICK_OPT_LAST, kPickEnd};
  std::int32_t joined[kPickListMax];
  pick_join(keywords, kLastOnly, joined);
  std::int32_t shown[kPickListMax];
  pick_join(options, kLastOnly, shown);
  if (!no_block) mac_block_counter(1);
  int r = REQ_BREAK;
  for (;;) {
    req_reset();
    req_set_prompt(prompt);
    req_set_cursor(0);
    req_set_point_callback(part_hover_show);
    req_set_keyword_list(joined);
    req_set_option_list(shown);
    req_set_flags(kPickFirstStageFlags);
    r = req_run();
    if (r == REQ_RETRY) {
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    // When the caller has Last among its own keywords, the answer goes back to it unhandled.
    if (r == REQ_KEYWORD && inp_answer.chosen_id == PICK_OPT_LAST && !pick_in_list(keywords, PICK_OPT_LAST)) {
      std::int32_t n = 0;
      const int c = pick_ask_count(&n);
      if (c == REQ_BREAK) return c;
      if (c != REQ_LABEL) continue;
      // Walks all objects of the scene, not the request's pick list. Each accepted object
      // overwrites the part pick, so after the walk it holds the n-th.
      if (pick_walk_back(&scene_state.scene_objects, 0, n,
                         [&](ENT_HEADER* e) { return part_whole(p, e) == PICK_GIVEN; })) {
        r = PICK_GIVEN;
        break;
      }
      msg_show(MSG_PICK_NO_MORE, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    if (r != REQ_SECOND) break;
    // The pick stage offers no options and knows only the caller's keywords; prompt and hover
    // callback stay as set above.
    req_set_option_list(nullptr);
    req_set_keyword_list(keywords);
    r = part_stage(p, PICK_PART_REQ_FLAGS);
    if (r == REQ_RETRY) {
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    break;
  }
  if (r == REQ_BREAK) return r;
  // The outputs are filled only for a taken part and otherwise keep the null and -1 set at the
  // start.
  if (r == PICK_POINTED || r == PICK_GIVEN) {
    *object = p.object;
    *part_index = p.part_index;
  }
  return pick_close(no_block, r);
}

int inp_pick_object_ret3(int no_block, const char* prompt, const std::int32_t* options,
                         const std::int32_t* keywords, const OMOD_TYPESET* types, const OMOD_TYPESET* part_types,
                         PickRootFn root, ENT_HEADER** object, int* part_index, PICK_GEOMETRY* part) {
  const int r =
      inp_pick_part(no_block, prompt, options, keywords, types, part_types, root, object, part_index, part);
  // For callers that do not tell a click from a typed object or Last: 15 becomes 3, the value of a
  // pointed pick.
  return r == PICK_GIVEN ? REQ_LABEL : r;
}

int inp_pick_part_same_list(int no_block, const char* prompt, const std::int32_t* list, const OMOD_TYPESET* types,
                            const OMOD_TYPESET* part_types, PickRootFn root, ENT_HEADER** object, int* part_index,
                            PICK_GEOMETRY* part) {
  return inp_pick_part(no_block, prompt, list, list, types, part_types, root, object, part_index, part);
}

// Connects the element picks of input/pick.h to this code; it has to run before they are used
// through pick_seams.
void pick_prompts_install() {
  pick_seams.pick_element = &seam_pick_element;
  pick_seams.pick_next_at_point = &seam_pick_next;
  pick_seams.second_prompt = &seam_second_prompt;
}
