/*
 * Mirrors or scales the selected objects, moving them or leaving copies. Both commands open an
 * undo step, take the selection, ask for points with a live preview, let the user settle move or
 * copy once more, build a matrix and apply it to the selection. Any early end goes through one
 * routine that removes the highlight and cancels the step, so a command leaves either its full
 * result or no change. The scale command also remembers its copy settings for the next run.
 */
#include "commands/modelling/mirror_scale.h"

#include <cmath>

#include "commands/construct/move_command.h"
#include "commands/xform_apply.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_extents.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/xform_preview.h"
#include "ui/select/sel_prompt.h"

SCALE_REMEMBERED scale_remembered;

namespace {

constexpr std::int32_t kMsMirror = 1014, kMsScale = 1013, kMsDcacs = 1020;
constexpr std::int32_t kMsMove = 17118, kMsCopy = 17103, kMsCopies = 17484, kMsInPoint = 17206,
                       kMsThreePoints = 17108;
constexpr int kMsPromptSelect = 16002, kMsPromptCopy = 15730, kMsPromptCount = 15731, kMsPromptBase = 15524,
              kMsPromptFactor = 15525;
constexpr int kMsMsgSamePoint = 12558, kMsMsgGeneral = 13001, kMsTextUpright = 5088, kMsTextCollinear = 5089,
              kMsTextNoPlane = 5091, kMsTextNoFactor = 5125, kMsTextZeroFactor = 5126;

// Puts the last point back when the command returns by any path, because the prompts and cmd_scale
// itself change it along the way.
struct MsLastPointKept {
  D_POINT kept = inp_point_state.last_point;
  ~MsLastPointKept() { inp_set_last_point(&kept); }
};

// Hands the result back unchanged, so an exit after undo_begin_step can be written as a single
// return.
int ms_cancel(int r) {
  sel_unhighlight_all();
  undo_cancel_step();
  return r;
}

// The selection with the move/copy keywords; *copy and *count follow them.
// 3, or the result that ended it (6 for another keyword).
int ms_select(const std::int32_t* options, int* copy, int* count, std::int16_t* asked) {
  for (bool first = true;; first = false) {
    // At most one of the three keywords is marked: move without copying, copy for a count of 1,
    // copies for a larger one. The marks are set anew on each round because a keyword answer
    // changes the choice.
    keyword_set_checked(kMsMove, !*copy);
    keyword_set_checked(kMsCopy, *copy && *count == 1);
    keyword_set_checked(kMsCopies, *copy && *count > 1);
    mac_block_counter(1);
    int r = sel_select_objects(0, options, first ? options : nullptr, txt_load(kMsPromptSelect), 0);
    mac_block_counter(0);
    if (r != REQ_KEYWORD) return r;
    const std::int32_t id = inp_answer.chosen_id;
    if (id == kMsMove || id == kMsCopy) {
      *copy = id == kMsCopy;
      *count = 1;
    } else if (id == kMsCopies && asked) {
      *copy = 1;
      r = move_ask_copies(kMsPromptCount, asked, count);
      if (r != REQ_LABEL) return r;
    } else {
      return REQ_KEYWORD;
    }
  }
}

void ms_clear_marks() {
  for (std::int32_t id : {kMsMove, kMsCopy, kMsCopies}) keyword_set_checked(id, 0);
}

// The move-or-copy question after the points. 3 with *copy and *count; else
// the result that ended it.
int ms_copy_question(int* copy, int* count, std::int16_t* asked) {
  static const std::int32_t list[] = {kMsMove, kMsCopy, IDLIST_END};
  const int r = req_ask(list, list, txt_load(kMsPromptCopy), 0x500);
  // An empty answer keeps the choice made during the selection.
  if (r == REQ_EMPTY) return REQ_LABEL;
  if (r != REQ_KEYWORD) return r;
  if (inp_answer.chosen_id == kMsCopy) {
    *copy = 1;
    if (asked) return move_ask_copies(kMsPromptCount, asked, count);
  } else if (inp_answer.chosen_id == kMsMove) {
    // Asked to move: the objects move, whatever was chosen before.
    *copy = 0;
    *count = 1;
  }
  return REQ_LABEL;
}

D_POINT ms_answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The mirror's points by kind (1 a point, 2 a line in the work plane, 3 three
// points); 3 with them and *kind.
int ms_mirror_points(int* kind, D_POINT p[3]) {
  static const int prompts[4][3] = {{0, 0, 0}, {15535, 0, 0}, {15536, 15537, 0}, {15538, 15539, 15540}};
  static const std::int32_t kinds[] = {kMsInPoint, kMsThreePoints, IDLIST_END};
  *kind = 2;
  int i = 0;
  while (i < *kind) {
    // The preview reflects once the last point is the cursor.
    const bool last = i + 1 == *kind;
    xform_state.xform_mirror_count = last ? *kind : 0;
    for (int k = 0; k < i && k < 2; ++k) xform_state.xform_mirror_points[k] = p[k];
    // Kinds are offered only before the first point is taken, so no point already given has to be
    // thrown away.
    const bool offer = *kind == 2 && i == 0;
    xform_state.xform_first_call = 1;
    const int r = inp_get_point(0, 0, offer ? kinds : nullptr, offer ? kinds : nullptr, txt_load(prompts[*kind][i]),
                                &dyn_mirror_preview);
    if (r == REQ_KEYWORD && offer) {
      *kind = inp_answer.chosen_id == kMsInPoint ? 1 : 3;
      i = 0;
      continue;
    }
    if (r != REQ_LABEL) return r;
    p[i] = ms_answer();
    bool repeated = false;
    // A point equal to an earlier one is refused at once; i stays as it is, so the same prompt
    // comes again.
    for (int k = 0; k < i; ++k) repeated = repeated || vec3_equal_tol(&p[i], &p[k], geo_tolerance);
    int text = 0;
    if (!repeated && i + 1 == *kind && *kind == 2) {
      D_POINT n, d, c;
      inp_work_plane_normal(&n);
      vec3_sub(&p[1], &p[0], &d);
      vec3_cross(&d, &n, &c);
      // The cross product vanishes when the line runs along the work plane's normal, and then no
      // single plane stands on it. With normal (0, 0, 1), a direction (0, 0, 5) gives length 0 and
      // is refused, while (3, 0, 5) gives 3 and passes.
      if (std::sqrt(vec3_dot(&c, &c)) <= geo_tolerance) text = kMsTextUpright;
    } else if (!repeated && i + 1 == *kind && *kind == 3) {
      D_POINT n;
      if (!vec3_plane_normal(&p[0], &p[1], &p[2], &n)) text = kMsTextCollinear;
    }
    if (repeated || text) {
      if (repeated)
        msg_show(kMsMsgSamePoint, nullptr, 0);
      else
        msg_show(kMsMsgGeneral, txt_load(text), 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    ++i;
  }
  return REQ_LABEL;
}

}  // namespace

// Moves p0 to the origin, turns the normal onto Z, flips Z and undoes both steps. For the plane x
// = 2 with p0 (2, 0, 0), the point (5, 1, 0) becomes (3, 1, 0), then (-3, 1, 0), and ends at (-1,
// 1, 0). The out matrix is written only after every check has passed.
int mirror_plane_matrix(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, MAT4* out) {
  D_POINT n;
  if (!vec3_plane_normal(p0, p1, p2, &n)) return 0;
  MAT4 r;
  mat4_identity(&r);
  if (!mat4_align_z_to_dir(&r, &n, 0)) return 0;
  MAT4 back;
  if (!mat4_invert(&r, &back)) return 0;
  const D_POINT to_origin = {-p0->x, -p0->y, -p0->z};
  mat4_identity(out);
  mat4_translate(out, &to_origin);
  mat4_premultiply(out, &r);
  mat4_scale_axis(out, 3, -1);
  mat4_premultiply(out, &back);
  mat4_translate(out, p0);
  return 1;
}

// The point p stays fixed while distances from it grow by f: about (1, 0, 0) with f 3, the point
// (2, 0, 0) goes to (4, 0, 0). A factor of -1 gives the reflection in a point that cmd_mirror
// uses.
MAT4 scale_about(const D_POINT* p, double f) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT back = {-p->x, -p->y, -p->z};
  mat4_translate(&m, &back);
  mat4_scale_uniform(&m, f);
  mat4_translate(&m, p);
  return m;
}

int cmd_mirror() {
  MsLastPointKept kept;
  cons_state.cons_ctx = {};
  undo_begin_step(kMsMirror);
  sel_reset_request();
  static const std::int32_t options[] = {kMsMove, kMsCopy, IDLIST_END};
  int copy = 0, count = 1;
  int r = ms_select(options, &copy, &count, nullptr);
  ms_clear_marks();
  if (r == REQ_KEYWORD) return ms_cancel(REQ_KEYWORD);
  if (r != REQ_LABEL) return ms_cancel(r);
  D_POINT lo, hi;
  sel_extents_center(1, &lo, &hi);
  int kind = 2;
  D_POINT p[3];
  r = ms_mirror_points(&kind, p);
  // Cleared before the result is tested, so the preview stops reflecting after a cancelled prompt
  // as well.
  xform_state.xform_mirror_count = 0;
  if (r != REQ_LABEL) return ms_cancel(r);
  r = ms_copy_question(&copy, &count, nullptr);
  if (r != REQ_LABEL) return ms_cancel(r);
  MAT4 m;
  if (kind == 1) {
    m = scale_about(&p[0], -1);
  } else {
    D_POINT third = p[2];
    if (kind == 2) {
      D_POINT n;
      inp_work_plane_normal(&n);
      // Stepping from the line's end along the work plane's normal gives a plane upright on the
      // line. For a line from (0, 0, 0) to (4, 0, 0) and normal (0, 0, 1), the third point is (4,
      // 0, 1) and the mirror plane is y = 0.
      third = {p[1].x + n.x, p[1].y + n.y, p[1].z + n.z};
    }
    if (!mirror_plane_matrix(&p[0], &p[1], &third, &m)) {
      msg_show(kMsMsgGeneral, txt_load(kMsTextNoPlane), 0);
      return ms_cancel(0);
    }
  }
  if (!sel_transform_all(&m, copy, 1)) return ms_cancel(0);
  undo_commit_step();
  return REQ_LABEL;
}

int cmd_scale() {
  MsLastPointKept kept;
  cons_state.cons_ctx = {};
  undo_begin_step(kMsScale);
  sel_reset_request();
  static const std::int32_t options[] = {kMsMove, kMsCopy, kMsCopies, IDLIST_END};
  int copy = scale_remembered.copy, count = scale_remembered.copies;
  int r = ms_select(options, &copy, &count, &scale_remembered.asked);
  ms_clear_marks();
  // Stored before the result is looked at, so a choice made by keyword is remembered even if the
  // selection is then cancelled.
  scale_remembered.copy = copy;
  scale_remembered.copies = static_cast<std::int16_t>(count);
  if (r == REQ_KEYWORD) return ms_cancel(REQ_KEYWORD);
  if (r != REQ_LABEL) return ms_cancel(r);
  // The selection's box is the preview's and the point measure's reference.
  D_POINT lo, hi;
  sel_extents_center(0, &lo, &hi);
  r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kMsPromptBase), nullptr);
  if (r != REQ_LABEL && r != REQ_DONE && r != REQ_EMPTY) return ms_cancel(r);
  // Ending the prompt without a point takes the last point as the base.
  const D_POINT base = r == REQ_LABEL ? ms_answer() : inp_point_state.last_point;
  inp_set_last_point(&base);
  xform_state.xform_base_point = base;
  double f = xform_state.xform_scale_factor;
  for (;;) {
    xform_state.xform_first_call = 1;
    D_POINT picked;
    r = req_get_point_ex(0, nullptr, nullptr, txt_load(kMsPromptFactor), RPX_NO_BLOCK, nullptr, &dyn_scale_preview,
                         &picked, &f);
    int text = 0;
    // A typed number arrives in f as REQ_LABEL; a picked point has to be turned into a factor
    // first.
    if (r == REQ_POINT) {
      // The same measure the preview shows: along the box's farthest corner.
      if (view_dyn_update() && view_dyn_step(&picked, &f, nullptr))
        r = REQ_LABEL;
      else
        text = kMsTextNoFactor;
    }
    if (r != REQ_LABEL && !text) return ms_cancel(r);
    // The test is written as a negated comparison so that a NaN fails it too, along with
    // infinities and factors too close to zero.
    if (!text && !(std::fabs(f) >= geo_angle_tolerance && std::isfinite(f))) text = kMsTextZeroFactor;
    if (!text) break;
    msg_show(kMsMsgGeneral, txt_load(text), 0);
    if (cmd_check_break()) return ms_cancel(0);
  }
  r = ms_copy_question(&copy, &count, &scale_remembered.asked);
  if (r != REQ_LABEL) return ms_cancel(r);
  scale_remembered.copy = copy;
  scale_remembered.copies = static_cast<std::int16_t>(count);
  if (count == 0) return ms_cancel(REQ_LABEL);
  double fk = 1;
  for (int k = 1; k <= count; ++k) {
    // Factors multiply from copy to copy, always about the same base: f 2 with three copies gives
    // 2, 4 and 8. With f -2 they are -2, 4 and -8, and the last argument is 1 only for the
    // negative ones, which reflect as a mirror does.
    fk *= f;
    const MAT4 m = scale_about(&base, fk);
    if (!sel_transform_all(&m, copy, fk <= 0 ? 1 : 0)) return ms_cancel(0);
  }
  undo_commit_step();
  return REQ_LABEL;
}

int cmd_dcacs() {
  RunOptionsDialog(0, 14);
  return REQ_DONE;
}

void mirror_scale_set_handlers() {
  cmd_set_handler(kMsMirror, &cmd_mirror);
  cmd_set_handler(kMsScale, &cmd_scale);
  cmd_set_handler(kMsDcacs, &cmd_dcacs);
}
