#include "ui/prompts/point_prompt.h"

#include <cstdio>
#include <cstring>

#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "frame/commands/cmdreg.h"
#include "input/click/click_latch.h"
#include "input/cursor_filter.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/obj_refs.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/undo/undo.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/snap_modes.h"

POINT_PROMPT_SEAMS point_prompt_seams;

namespace {

constexpr std::int32_t kEnd = 0x7fff;
constexpr std::int32_t kSeparator = 32766;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kCoordPromptText = 16103;
constexpr int kListTooLongText = 5052;
constexpr std::uint32_t kStage2Flags = 0x4002f;
constexpr std::uint32_t kStage2BaseFlags = 0x40027;
constexpr std::uint32_t kYFlags = 0x405e6;
constexpr std::uint32_t kZFlags = 0x401e6;
constexpr std::int32_t kPolarOnly[] = {KW_POLAR, kEnd};

INP_POINT_STATE& st() { return inp_point_state; }

int answer_always() { return 1; }

bool in_list(const std::int32_t* list, std::int32_t id) {
  if (!list) return false;
  for (; *list != kEnd; ++list)
    if (*list == id) return true;
  return false;
}

// Appends a 0x7fff-ended list; false when the joined list would not fit.
bool append(std::int32_t* out, int& n, const std::int32_t* list) {
  if (!list) return true;
  for (; *list != kEnd; ++list) {
    if (n + 1 >= PT_MAX_LIST) return false;
    out[n++] = *list;
  }
  return true;
}

void finish_list(std::int32_t* out, int n, bool fits) {
  if (!fits) {
    msg_show(13004, txt_load(kListTooLongText), 0);
    n = 0;
  }
  out[n] = kEnd;
}

void to_mode(const D_POINT* world, D_POINT* out) { ucs_convert_by_mode(world, out); }

double& coord(D_POINT& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

void set_answer(const D_POINT& p) {
  inp_answer.point[0] = p.x;
  inp_answer.point[1] = p.y;
  inp_answer.point[2] = p.z;
}

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

int clicked() { return inp_click.from_view; }

void echo(const D_POINT& p) {
  // In the C locale, so a replayed journal types the same numbers.
  char text[FMT_POINT_SIZE];
  fmt_point_c(&p, text);
  if (point_prompt_seams.echo_line) {
    point_prompt_seams.echo_line(text);
  } else if (!cmdwnd_is_missing()) {
    cmdwnd_new_line();
    cmdwnd_type_text(text);
    cmdwnd_paint_lines();
  } else {
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
  jou_append(text, 1, 0);
}

// Default numbers in the C locale, so a replayed journal types the same text.
char g_default_numbers[96];
void show_numbers(const double v[3]) {
  char a[32], b[32], c[32];
  fmt_fixed_c(v[0], 0, 3, a, sizeof a);
  fmt_fixed_c(v[1], 0, 3, b, sizeof b);
  fmt_fixed_c(v[2], 0, 3, c, sizeof c);
  std::snprintf(g_default_numbers, sizeof g_default_numbers, "%s,%s,%s", a, b, c);
  req_set_default_text(g_default_numbers);
}
void install_prompt(const char* prompt, const char*) { req_set_prompt(prompt); }

int caret_entry(double point[3]) { return inp_coord_prompt(point); }

}  // namespace

void inp_set_last_point(const D_POINT* p) {
  st().last_point = *p;
  view_world_to_view(p, &st().last_point_view);
  view_coords_state.last_point = st().last_point_view;
  view_coords_state.last_point_mark = {*p, 1};
}

void inp_save_last_point() { st().saved_last_point = st().last_point; }

void prompt_point_keyword_list(const std::int32_t* keywords, int base_given, std::int32_t* list) {
  const std::int32_t r = base_given ? -1 : 1;
  const std::int32_t options[] = {PT_OPT_MODE_UCS,          PT_OPT_MODE_WORLD,  PT_OPT_MODE_VIEW, PT_OPT_MODE_OWN,
                                  r * PT_OPT_RELATIVE_OFF,  r * PT_OPT_RELATIVE_ON, r * KW_RELATIVE, PT_OPT_POLAR_ON,
                                  PT_OPT_POLAR_OFF,         PT_OPT_ORTHO,       PT_OPT_ORTHO2,    kEnd};
  int n = 0;
  const bool fits = append(list, n, keywords) && append(list, n, snap_mode_list()) && append(list, n, options);
  finish_list(list, n, fits);
}

void inp_point_menu_list(std::int32_t* list) {
  const std::int32_t relative = st().relative ? 16 : PT_OPT_RELATIVE_ON;
  const std::int32_t options[] = {kSeparator,
                                  st().base_given ? -relative : relative,
                                  st().polar ? 18 : PT_OPT_POLAR_ON,
                                  st().ortho ? 20 : PT_OPT_ORTHO,
                                  kSeparator,
                                  PT_OPT_MODE_WORLD,
                                  PT_OPT_MODE_UCS,
                                  PT_OPT_MODE_VIEW,
                                  PT_OPT_MODE_OWN,
                                  kEnd};
  int n = 0;
  const bool fits = append(list, n, snap_mode_list()) && append(list, n, options);
  finish_list(list, n, fits);
}

void inp_point_option_apply(std::int32_t id) {
  switch (id) {
    case PT_OPT_RELATIVE_ON: st().relative = 1; break;
    case PT_OPT_RELATIVE_OFF: st().relative = 0; break;
    case KW_RELATIVE: st().relative = !st().relative; break;
    case PT_OPT_POLAR_ON:
    case KW_POLAR: st().polar = 1; break;
    case PT_OPT_POLAR_OFF: st().polar = 0; break;
    case PT_OPT_ORTHO:
    case PT_OPT_ORTHO2: st().ortho = !st().ortho; break;
    default:
      st().coord_mode = id - PT_OPT_MODE_OWN;
      coord_mode_resolve();
      break;
  }
}

namespace {
// inp_point_option_prompt's lists for the loop it runs; taken by the loop
// as it starts, so prompts nested in it join their lists as usual.
struct OwnLists {
  bool active = false;
  const std::int32_t* second = nullptr;
} g_own_lists;
}  // namespace

int inp_point_option_prompt(std::uint32_t flags, const std::int32_t* keywords, const std::int32_t* options,
                            const std::int32_t* second, const char* prompt, ReqPointFn draw) {
  g_own_lists = {true, second};
  return inp_point_prompt_loop(flags, keywords, options, prompt, nullptr, draw);
}

int inp_get_point(int no_block, int empty_ok, const std::int32_t* keywords, const std::int32_t* options,
                  const char* prompt, ReqPointFn draw) {
  const std::uint32_t flags = (no_block ? std::uint32_t{REQ_F_NO_BLOCK} : 0u) | (empty_ok ? std::uint32_t{REQ_F_LINE_EMPTY} : 0u);
  return inp_point_prompt_loop(flags, keywords, options, prompt, nullptr, draw);
}

namespace {

// One point question: the request asked again after a retry or a click that
// only set the last point; keywords of the point modes and snap modes
// applied on the way; the modes and the last point settled at the end.
class PointAsk {
 public:
  PointAsk(INP_POINT_STATE& s, std::uint32_t flags, const std::int32_t* keywords, const std::int32_t* options,
           const D_POINT* base, ReqPointFn draw, OwnLists own)
      : s_(s), flags_(flags), keywords_(keywords), options_(options), base_(base), draw_(draw), own_(own) {}
  int run(const char* prompt);

 private:
  // What one answer leaves: ask on in the same request, ask from the top, or done.
  enum class Pass { again, top, done };

  void begin(const char* prompt);
  void prepare_request();
  Pass ask_once();
  Pass retry();
  Pass keyword(std::int32_t id);
  Pass second_stage();
  void follow_after_command();
  void select_snap(std::int32_t mode_id);
  void finish();

  INP_POINT_STATE& s_;
  const std::uint32_t flags_;
  const std::int32_t* const keywords_;
  const std::int32_t* const options_;
  const D_POINT* const base_;
  const ReqPointFn draw_;
  std::int32_t outer_base_given_ = 0;
  D_POINT* outer_base_ = nullptr;
  D_POINT base_copy_{};
  char text_[256] = "";
  std::size_t length_ = 0;
  std::int32_t seen_defaults_[4] = {};
  std::int32_t keyword_list_[PT_MAX_LIST];
  std::int32_t menu_[PT_MAX_LIST];
  const OwnLists own_;
  char shown_[256 + 64];
  std::uint32_t request_flags_ = 0;
  int snap_index_ = 0;
  int r_ = REQ_BREAK;
};

int PointAsk::run(const char* prompt) {
  begin(prompt);
  for (bool ask = true; ask;) {
    prepare_request();
    Pass pass;
    do pass = ask_once();
    while (pass == Pass::again);
    ask = pass == Pass::top;
  }
  finish();
  return r_;
}

// The base point and the prompt text kept, the keyword list built, the
// modes started from their defaults.
void PointAsk::begin(const char* prompt) {
  ++s_.depth;
  outer_base_given_ = s_.base_given;
  outer_base_ = s_.base_point;
  s_.base_given = base_ != nullptr;
  if (base_) {
    base_copy_ = *base_;
    s_.base_point = &base_copy_;
  }
  std::snprintf(text_, sizeof text_, "%s", prompt ? prompt : "");
  length_ = std::strlen(text_);
  if (length_ > 0 && text_[length_ - 1] == ':') text_[--length_] = '\0';
  snap_index_ = snap_mode_current_index();
  const std::int32_t defaults[4] = {s_.relative_default, s_.ortho_default, s_.polar_default, s_.coord_mode_default};
  std::memcpy(seen_defaults_, defaults, sizeof defaults);
  if (!(flags_ & REQ_F_NO_BLOCK)) mac_block_counter(1);
  if (own_.active) {
    int n = 0;
    for (const std::int32_t* k = keywords_; k && *k != kEnd && n + 1 < PT_MAX_LIST; ++k) keyword_list_[n++] = *k;
    keyword_list_[n] = kEnd;
  } else {
    prompt_point_keyword_list(keywords_, s_.base_given, keyword_list_);
  }

  req_reset();
  s_.relative = s_.relative_default;
  s_.ortho = s_.ortho_default;
  s_.polar = s_.polar_default;
  s_.coord_mode = s_.coord_mode_default;
  coord_mode_resolve();
  request_flags_ = flags_ | REQ_F_SECOND | REQ_F_KEYWORD;
}

void PointAsk::prepare_request() {
  req_set_draw_callback(draw_ ? draw_ : rubber_cb_default);
  select_snap(snap_mode_id(snap_index_));
  req_set_keyword_list(keyword_list_);
  req_set_option_list(options_);
  req_set_flags(request_flags_);
  req_set_after_command(answer_always);
  s_.first_call = 1;
}

// The prompt shown with the snap mode's name.
void PointAsk::select_snap(std::int32_t mode_id) {
  std::memcpy(shown_, text_, length_ + 1);
  snap_index_ = snap_mode_select(mode_id, shown_, static_cast<int>(length_));
}

// The request run once, its menu's current modes checked while it runs.
PointAsk::Pass PointAsk::ask_once() {
  if (own_.active) {
    req_set_int_list(own_.second);
  } else {
    inp_point_menu_list(menu_);
    req_set_int_list(menu_);
  }
  const std::int32_t mode_id = PT_OPT_MODE_OWN + s_.coord_mode;
  if (point_prompt_seams.menu_check) {
    point_prompt_seams.menu_check(snap_mode_id(snap_index_), 1);
    point_prompt_seams.menu_check(mode_id, 1);
  }
  r_ = req_run();
  if (point_prompt_seams.menu_check) {
    point_prompt_seams.menu_check(snap_mode_id(snap_index_), 0);
    point_prompt_seams.menu_check(mode_id, 0);
  }
  if (r_ == REQ_RETRY) return retry();
  if (r_ == REQ_KEYWORD) return keyword(inp_answer.chosen_id);
  if (r_ == REQ_SECOND) return second_stage();
  if (r_ == REQ_AFTER) {
    follow_after_command();
    return Pass::again;
  }
  return Pass::done;
}

// Asked again from the top, unless the user broke off.
PointAsk::Pass PointAsk::retry() {
  if (cmd_check_break()) {
    r_ = REQ_BREAK;
    return Pass::done;
  }
  return Pass::top;
}

// The caller's keywords end the question; snap and point modes apply and ask on.
PointAsk::Pass PointAsk::keyword(std::int32_t id) {
  if (in_list(keywords_, id)) return Pass::done;
  if (in_list(snap_mode_list(), id)) {
    select_snap(id);
    return Pass::again;
  }
  inp_point_option_apply(id);
  return Pass::again;
}

// The second stage: the snap mode run on the point.
PointAsk::Pass PointAsk::second_stage() {
  req_set_option_list(nullptr);
  req_set_int_list(nullptr);
  req_set_keyword_list(nullptr);
  req_set_after_command(nullptr);
  r_ = snap_mode_run(snap_index_, inp_point_stage2);
  if (r_ == REQ_RETRY) return retry();
  if (r_ == REQ_POINT) return Pass::top;  // the click only set the last point: ask again
  return Pass::done;
}

// A command run inside the question may have changed the snap mode or the
// defaults of the point modes: the question follows what changed.
void PointAsk::follow_after_command() {
  const int now = snap_mode_current_index();
  if (now != snap_index_) select_snap(snap_mode_id(now));
  const std::int32_t current[4] = {s_.relative_default, s_.ortho_default, s_.polar_default, s_.coord_mode_default};
  std::int32_t* working[3] = {&s_.relative, &s_.ortho, &s_.polar};
  for (int i = 0; i < 3; ++i)
    if (current[i] != seen_defaults_[i]) *working[i] = current[i];
  if (current[3] != seen_defaults_[3]) {
    s_.coord_mode = current[3];
    coord_mode_resolve();
  }
  std::memcpy(seen_defaults_, current, sizeof current);
  req_set_after_command(answer_always);
}

// The caller's base point and the coordinate mode back; the answer and the
// last point settled.
void PointAsk::finish() {
  s_.base_given = outer_base_given_;
  s_.base_point = outer_base_;
  --s_.depth;
  s_.coord_mode = s_.coord_mode_default;
  coord_mode_resolve();
  if (r_ != REQ_BREAK) {
    if (!(flags_ & REQ_F_NO_BLOCK)) mac_block_counter(0);
    if (!base_) {
      if (r_ == REQ_LABEL) {
        const D_POINT p = answer_point();
        inp_set_last_point(&p);
      } else {
        set_answer(s_.last_point);
      }
    } else if (r_ != REQ_LABEL) {
      set_answer({0, 0, 0});
    }
  }
  if (r_ == REQ_LABEL && clicked()) echo(answer_point());
}

}  // namespace

int inp_point_prompt_loop(std::uint32_t flags, const std::int32_t* keywords, const std::int32_t* options,
                          const char* prompt, const D_POINT* base, ReqPointFn draw) {
  const OwnLists own = g_own_lists;
  g_own_lists = {};
  INP_POINT_STATE& s = st();
  if (s.depth > 3) {
    msg_show(MSG_PT_TOO_DEEP, nullptr, 0);
    return REQ_BREAK;
  }
  PointAsk ask(s, flags, keywords, options, base, draw, own);
  return ask.run(prompt);
}

int inp_point_objects_depth = 0;

int inp_point_stage2() {
  INP_POINT_STATE& s = st();
  req_set_flags(s.base_given ? kStage2BaseFlags : kStage2Flags);
  const int r = req_run();
  D_POINT p{};
  switch (r) {
    case REQ_POINT:
      if (!clicked()) {
        // A '^' point was typed: no snap, ortho or click keys apply.
        p = answer_point();
        if (s.base_given && s.base_point) vec3_sub(&p, s.base_point, &p);
        set_answer(p);
        return REQ_LABEL;
      }
      s.click_keys = inp_click.from_view ? inp_click.keys : 0;
      inp_mouse_point(&p);
      if (s.click_keys & INP_CLICK_CTRL) {
        msg_show(MSG_PT_LAST_ONLY, nullptr, 2);
        if (s.base_given && s.base_point) vec3_add(&p, s.base_point, &p);
        inp_set_last_point(&p);
        return REQ_POINT;
      }
      set_answer(p);
      return REQ_LABEL;
    case REQ_REAL:
    case REQ_EMPTY: {
      const int e = inp_coord_entry(&p, r == REQ_EMPTY);
      if (e == REQ_LABEL) set_answer(p);
      return e;
    }
    case REQ_OBJECT: {
      std::int32_t reference = 0;
      std::memcpy(&reference, inp_answer.data, sizeof reference);
      ENT_HEADER* object = mac_ref_object(reference);
      if (object && object->type == OT_POINT) {
        const double* xyz = static_cast<const double*>(ent_data(object));
        p = {xyz[0], xyz[1], xyz[2]};
        if (s.base_given && s.base_point) vec3_sub(&p, s.base_point, &p);
        set_answer(p);
        return REQ_LABEL;
      }
      if (object && inp_point_objects_depth == s.depth) return REQ_OBJECT;
      msg_show(MSG_PT_NOT_A_POINT, nullptr, 0);
      return REQ_RETRY;
    }
    default: return r;
  }
}

void inp_mouse_point(D_POINT* out) {
  INP_POINT_STATE& s = st();
  D_POINT normal;
  view_work_plane_normal();
  inp_work_plane_normal(&normal);
  D_POINT snapped{};
  if (osnap_find_point(inp_answer.screen_x, inp_answer.screen_y, &snapped) > 0) {
    *out = snapped;
    inp_track_coords(out);
  } else {
    const D_POINT clicked_point = answer_point();
    const std::int32_t saved_ortho = s.ortho;
    if (s.click_keys & INP_CLICK_SHIFT) s.ortho = !s.ortho;
    inp_find_depth_axis();
    inp_ortho_filter(&clicked_point, 0, out);
    s.ortho = saved_ortho;
  }
  if (s.base_given && s.base_point) vec3_sub(out, s.base_point, out);
}

namespace {

// Whether the line holds a further coordinate of the point being typed: the
// item before it ended with ',' or '<', or it starts with '<'. At the end of the line
// the request asks on (an empty answer there is the default).
bool typed_coordinate_follows() {
  const char* line = cmd_line.line;
  int p = cmd_line.pc;
  if (line[p] == '\0' || line[p] == '<') return true;
  while (p > 0 && (line[p - 1] == ' ' || line[p - 1] == '\t')) --p;
  return p > 0 && (line[p - 1] == ',' || line[p - 1] == '<');
}

}  // namespace

int inp_coord_entry(D_POINT* out, int x_defaulted) {
  INP_POINT_STATE& s = st();
  // A '<' typed in the entry holds for this point alone, failed or not.
  struct PolarKept {
    std::int32_t& polar;
    std::int32_t kept;
    ~PolarKept() { polar = kept; }
  } polar_kept{s.polar, s.polar};
  D_POINT values{0, 0, 0}, defaults{0, 0, 0};
  unsigned mask = 0;
  if (x_defaulted)
    mask = 1;
  else
    values.x = req_answer_number();
  for (int i = 1; i <= 2;) {
    // On a line a blank ends the point: "0,0 100,0" are two points, their z
    // taken as defaults; a further coordinate follows a ',' (or '<').
    if (!typed_coordinate_follows()) {
      for (; i <= 2; ++i) mask |= 1u << i;
      break;
    }
    req_set_flags(i == 1 ? kYFlags : kZFlags);
    req_set_keyword_list(i == 1 ? kPolarOnly : nullptr);
    const int r = req_run();
    if (r == REQ_KEYWORD) {
      s.polar = 1;
      continue;
    }
    if (r == REQ_REAL || r == REQ_INTEGER) {
      double v = req_answer_number();
      if (i == 1 && s.polar) v *= kRadiansPerDegree;
      coord(values, i) = v;
    } else if (r == REQ_EMPTY) {
      mask |= 1u << i;
    } else {
      return r;
    }
    ++i;
  }
  if (s.coord_mode_effective == COORD_MODE_VIEW && view_is_perspective(views_state.view_current)) {
    msg_show(MSG_PT_MODE1_PERSPECTIVE, nullptr, 0);
    return REQ_RETRY;
  }
  if (mask) {
    if (!s.relative && !s.base_given) {
      to_mode(&s.last_point, &defaults);
      if (s.polar) polar_from_xy(defaults.x, defaults.y, &defaults.x, &defaults.y);
    }
    for (int i = 0; i < 3; ++i)
      if (mask & (1u << i)) coord(values, i) = coord(defaults, i);
  }
  if (s.polar) xy_from_polar(values.x, values.y, &values.x, &values.y);
  if (s.relative && !s.base_given) {
    D_POINT last;
    to_mode(&s.last_point, &last);
    vec3_add(&values, &last, &values);
  }
  ucs_point_by_mode(&values, out);
  if (s.base_given) {
    const D_POINT zero{0, 0, 0};
    D_POINT origin;
    ucs_point_by_mode(&zero, &origin);
    vec3_sub(out, &origin, out);
  }
  return REQ_LABEL;
}

int inp_coord_prompt(double out[3]) {
  INP_POINT_STATE& s = st();
  const std::int32_t saved_base_given = s.base_given;
  s.base_given = 0;
  int r;
  D_POINT p{};
  for (;;) {
    req_reset();
    req_set_draw_callback(rubber_cb_nothing);
    req_set_prompt(txt_load(kCoordPromptText));
    req_set_preview_callbacks(inp_conv_plain, inp_conv_full);
    req_set_flags(kStage2BaseFlags);
    r = req_run();
    if (r == REQ_RETRY) {
      if (cmd_check_break()) {
        r = REQ_BREAK;
        break;
      }
      continue;
    }
    if (r == REQ_POINT) {
      view_work_plane_normal();
      D_POINT v;
      view_unproject_point(inp_answer.screen_x, inp_answer.screen_y, &v);
      view_point_on_work_plane(&v, &p);
      inp_track_coords(&p);
      r = REQ_LABEL;
      break;
    }
    if (r == REQ_REAL || r == REQ_EMPTY) {
      if (inp_coord_entry(&p, r == REQ_EMPTY) == REQ_LABEL) {
        r = REQ_LABEL;
        break;
      }
      continue;
    }
    break;
  }
  s.base_given = saved_base_given;
  if (r == REQ_LABEL) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
  }
  return r;
}

void point_prompts_install() {
  macro_seams.req_coordinate_entry = caret_entry;
  // The snap mode and the coordinate mode in force show checked in the prompt's menus.
  point_prompt_seams.menu_check = &keyword_set_checked;
  if (!cursor_display.show_numbers) cursor_display.show_numbers = show_numbers;
  if (!cursor_display.install_prompt) cursor_display.install_prompt = install_prompt;
  // The cursor follows the grid and the rounding steps of the snap settings.
  cursor_display.snap_to_grid = [](const D_POINT* p, D_POINT* out) { snap_point_to_grid(p, out); };
  cursor_display.round_value = [](double value, int index) {
    snap_round_value(index, &value);
    return value;
  };
  // A step keeps the input's last point; undoing or redoing it puts that back.
  undo_neighbours.last_point_get = [](D_POINT* p) { *p = inp_point_state.last_point; };
  undo_neighbours.last_point_set = &inp_set_last_point;
}
