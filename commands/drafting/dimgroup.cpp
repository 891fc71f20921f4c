/*
 * Edits a group of dimensions as one record of measured points, a direction, a point on the
 * dimension line and a baseline step. cmd_dimgroup reads the record from the picked group into
 * dimgroup_state, and edit_step changes it answer by answer until the user applies or leaves.
 * apply then builds a new group from the record and swaps it for the old one within the open undo
 * step, after which the next group is asked for. The action, direction and order modes live in the
 * same state, and dimgroup_compare reads its direction, line and order from there, so a mode has
 * to be stored before the points are sorted by it.
 */
#include "commands/drafting/dimgroup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/cons_preview.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/undo/undo.h"
#include "ui/prompts/dim_preview.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"
#include "ui/styles/dim_style_dialog.h"

DIMGROUP_STATE dimgroup_state;

namespace {

constexpr std::int32_t kCommand = 3003;
constexpr std::int32_t kKwDone = 17002, kKwDelete = 17530, kKwAdd = 17534, kKwMove = 17529, kKwPlace = 17802,
                       kKwStep = 17803, kKwVertical = 17026, kKwHorizontal = 17025, kKwFree = 17676,
                       kKwChain = 17678, kKwFromFirst = 17804, kKwFromLast = 17805, kKwStyle = 17613;
constexpr std::int32_t kSeparator = 32766, kEnd = 32767;
constexpr int kPromptPick = 13513, kPromptPutDown = 13514, kPromptStep = 13515, kPromptPoint = 13516,
              kPromptListPoint = 13521;
constexpr int kMsgNegative = 13202, kMsgNoSuchNumber = 13211, kMsgNoVertical = 13517, kMsgNoHorizontal = 13518,
              kMsgNoFree = 13519, kMsgNoPointThere = 13520, kMsgAsText = 13001, kMsgNotAvailable = 5367;
constexpr int kErrorMode = 1;

DIMGROUP_STATE& st() { return dimgroup_state; }

// The dimension line's direction: across the direction to it, in the xy plane.
D_POINT line_direction(const DIMGROUP_REC& r) {
  // A quarter turn of the direction: (0, 1) gives (-1, 0), a horizontal line. A direction with no
  // length in the xy plane falls back to the x axis.
  D_POINT u{-r.dir.y, r.dir.x, 0};
  if (!vec3_normalize(&u)) u = {1, 0, 0};
  return u;
}

D_POINT foot_on_line(const DIMGROUP_REC& r, const D_POINT& p) {
  const D_POINT u = line_direction(r);
  // The signed length along the line from its base point. With base (0, 10), direction (0, 1) and
  // p (5, 0), u is (-1, 0), t is -5 and the foot is (5, 10). The height comes from the base, not
  // from p.
  const double t = (p.x - r.base.x) * u.x + (p.y - r.base.y) * u.y;
  return {r.base.x + t * u.x, r.base.y + t * u.y, r.base.z};
}

void show_as_text(int id) {
  const std::string text = txt_load(id);
  msg_show(kMsgAsText, text.c_str(), kErrorMode);
}

void transform_point(const MAT4* m, D_POINT* p) {
  D_POINT out;
  mat4_xform_point(m, p, &out);
  *p = out;
}

std::int32_t flags_of(const DIMGROUP_STATE& s, std::int32_t old) {
  // The four mode bits are cleared first and the record's other bits kept. Chain order and free
  // direction have no bit of their own: they are the absence of the others.
  std::int32_t f = old & ~(DIM_CHAIN_BASELINE1 | DIM_CHAIN_BASELINE2 | DIM_CHAIN_HORIZONTAL | DIM_CHAIN_VERTICAL);
  if (s.order == kKwFromFirst) f |= DIM_CHAIN_BASELINE1;
  if (s.order == kKwFromLast) f |= DIM_CHAIN_BASELINE2;
  if (s.direction == kKwHorizontal) f |= DIM_CHAIN_HORIZONTAL;
  if (s.direction == kKwVertical) f |= DIM_CHAIN_VERTICAL;
  return f;
}

// A direction mode: the direction turned to it, the points sorted and the
// line's point placed; 0 (the mode kept) when the direction cannot be had.
int set_direction(DIMGROUP_REC* r, std::int32_t mode) {
  if (r->points.IsEmpty()) return 0;
  // Copied before the sort below, which may put another point first.
  const D_POINT first = r->points[0];
  // The turn is tried on a copy, so a refused mode leaves the record unchanged. For horizontal,
  // (0.6, 0.8) becomes (0, 0.8) and then (0, 1), while (1, 0) becomes zero and is refused.
  D_POINT d = r->dir;
  if (mode == kKwHorizontal) d.x = 0;
  if (mode == kKwVertical) d.y = 0;
  d.z = 0;
  if (!vec3_normalize(&d)) return 0;
  r->dir = d;
  dimgroup_sort(r);
  // The dimension line is horizontal here, so changing x only slides its base point along it; the
  // vertical case does the same with y.
  if (mode == kKwHorizontal) r->base.x = first.x;
  else if (mode == kKwVertical) r->base.y = first.y;
  else r->base = foot_on_line(*r, r->points[0]);
  return 1;
}

// The rebuilt group in place of the old one, in the open step.
// The first dimension of a group dimension (itself when it stands alone).
const DIM_REC* dimgroup_member_dim(ENT_HEADER* group) {
  if (group->type == OT_DIM) return ent_data_as<DIM_REC>(group);
  if (group->type != OT_GROUP) return nullptr;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(group)->members.first; m; m = m->links[0].next)
    if (m->type == OT_DIM) return ent_data_as<DIM_REC>(m);
  return nullptr;
}

// For the rebuild, the current dimension style takes the edited dimension's
// graphic part and linear text height, and the current line width the old
// object's; the old values come back after it.
struct DimgroupStyleScope {
  DRAFT_SETTINGS* settings = drafting_state.draft_settings;
  DIM_DEFAULTS graphic{};
  double height = 0;
  // Member initializers run before the constructor body, so this holds the old width before the
  // body overwrites it.
  std::uint8_t line_width = scene_state.ent_defaults.line_width;
  DimgroupStyleScope(const DIMGROUP_STATE& s, const ENT_HEADER* old) {
    if (old) scene_state.ent_defaults.line_width = old->line_width;
    if (!settings || !s.has_dim) {
      // A null pointer tells the destructor that the style was not changed; the line width is put
      // back in either case.
      settings = nullptr;
      return;
    }
    graphic = settings->dim;
    height = settings->dim_styles[0].text.height;
    settings->dim = s.dim.d;
    settings->dim_styles[0].text.height = s.dim.style.text.height;
  }
  ~DimgroupStyleScope() {
    scene_state.ent_defaults.line_width = line_width;
    if (!settings) return;
    settings->dim = graphic;
    settings->dim_styles[0].text.height = height;
  }
  DimgroupStyleScope(const DimgroupStyleScope&) = delete;
  DimgroupStyleScope& operator=(const DimgroupStyleScope&) = delete;
};

ENT_HEADER* apply(ENT_HEADER* old) {
  DIMGROUP_STATE& s = st();
  // A point picked up by Move and not yet put down goes back into the list at its old place, so
  // that applying now does not lose it.
  if (s.taken) {
    s.rec.points.Add(s.taken_point);
    s.taken = 0;
    dimgroup_sort(&s.rec);
  }
  s.rec.chain_flags = flags_of(s, s.rec.chain_flags);
  ENT_HEADER* made = nullptr;
  {
    // The inner block ends the borrowed style right after the rebuild, on the failing path too.
    const DimgroupStyleScope style(s, old);
    made = dim_chain_rebuild(&s.rec, nullptr, 0);
  }
  // Nothing in the scene has been touched yet, so the old group stays and the caller only has to
  // cancel the step.
  if (!made) return nullptr;
  for (ENT_HEADER* e = made; e;) {
    e->colour = old->colour;
    e->line_type = old->line_type;
    e->line_width = old->line_width;
    e->layer = old->layer;
    if (e->type != OT_GROUP) break;
    // The members take the old group's attributes too.
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(e)->members.first; m; m = m->links[0].next) {
      m->colour = old->colour;
      m->line_type = old->line_type;
      m->line_width = old->line_width;
    }
    break;
  }
  // Both the addition and the removal are noted in the open step, so one undo takes out the new
  // group and brings back the old.
  lst_append_in_slot(0, &scene_state.scene_objects, made);
  undo_note_added(made);
  lst_remove_in_slot(0, &scene_state.scene_objects, old);
  undo_note_removed(old);
  obj_set_modified(made);
  return made;
}

// The group as Enter would make it, drawn whole (lines, arrowheads, texts)
// and dropped: 1 drawn, 0 stopped by a waiting mouse move, -1 when it cannot
// be made.
int preview_whole() {
  const DIMGROUP_STATE& s = st();
  if (s.rec.points.GetSize() < 2) return -1;
  // The preview works on a copy, so neither the flags nor the rebuild can alter the record being
  // edited.
  DIMGROUP_REC rec = s.rec;
  rec.chain_flags = flags_of(s, rec.chain_flags);
  ENT_HEADER* made = nullptr;
  {
    const DimgroupStyleScope style(s, nullptr);
    made = dim_chain_rebuild(&rec, nullptr, 0);
  }
  if (!made) return -1;
  struct Run {
    DIM_REC* d;
    int stopped;
  } run{nullptr, 0};
  const DraftSegmentFn segment = [](const D_POINT* a, const D_POINT* b, void* user) {
    auto* r = static_cast<Run*>(user);
    // A zero from the drawing call means stop. It is remembered in the run, because the remaining
    // dimensions of the group must be skipped as well.
    if (dim_preview_segment_cb(a, b, r->d)) return 1;
    r->stopped = 1;
    return 0;
  };
  const auto draw = [&](ENT_HEADER* e) {
    if (e->type != OT_DIM || run.stopped) return;
    DIM_REC* d = ent_data_as<DIM_REC>(e);
    std::int32_t n = 0;
    const std::uint8_t* font = d->style.font ? draft_font_bytes(d->style.font, &n) : nullptr;
    // This copy belongs to the preview and is released after each dimension; the free accepts null
    // when there was no template.
    char* text_template =
        d->style.text_template ? reinterpret_cast<char*>(draft_block_copy(d->style.text_template, &n)) : nullptr;
    run.d = d;
    if (font && text_template) {
      dim_generate_geometry(d, font, text_template, segment, &run);
    } else {
      // Without a font or a text template only three strokes are drawn: the dimension line and the
      // two extension lines. The chained tests end the drawing at the first stroke that is
      // stopped.
      const auto at = [](const PK_POINT& p) { return D_POINT{p.x, p.y, p.z}; };
      const D_POINT e0 = at(d->ends[0]), e1 = at(d->ends[1]), o0 = at(d->objects[0]), o1 = at(d->objects[1]);
      if (segment(&e0, &e1, &run) && segment(&o0, &e0, &run)) segment(&o1, &e1, &run);
    }
    std::free(text_template);
  };
  if (made->type == OT_GROUP)
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(made)->members.first; m; m = m->links[0].next) draw(m);
  else
    draw(made);
  // The trial group was never added to the scene, so it has to be destroyed here on every redraw,
  // stopped or not.
  obj_destroy(made, nullptr);
  return run.stopped ? 0 : 1;
}

// The preview of the edited record: the group as it would be made; else
// extension lines from each point to the dimension line and the line itself
// (stepped out for baseline sets).
int preview(int, int) {
  // Only -1, a group that cannot be made, falls through to the simple lines; a stopped drawing is
  // passed on as 0.
  if (const int whole = preview_whole(); whole >= 0) return whole;
  const DIMGROUP_REC& r = st().rec;
  const int n = r.points.GetSize();
  if (n < 1) return 1;
  const bool baseline = st().order != kKwChain;
  const D_POINT shift{r.dir.x * r.step, r.dir.y * r.step, 0};
  D_POINT start = foot_on_line(r, r.points[0]);
  for (int k = 1; k < n; ++k) {
    D_POINT foot = foot_on_line(r, r.points[k]);
    if (baseline) {
      // The dimension to point k stands k - 1 steps out from the base line: with a step of 5, the
      // one to the fourth point (k = 3) is moved by 10 along the direction. Its start is moved
      // equally, so the line stays parallel.
      const double m = k - 1;
      foot = {foot.x + shift.x * m, foot.y + shift.y * m, foot.z};
      start = foot_on_line(r, r.points[0]);
      start = {start.x + shift.x * m, start.y + shift.y * m, start.z};
    }
    const D_POINT p = r.points[k];
    if (!draw_line_preview(&p, &foot) || !draw_line_preview(&start, &foot)) return 0;
    // In a chain the next dimension begins where this one ended; in a baseline set each begins
    // again at the first point.
    if (!baseline) start = foot;
  }
  return 1;
}

// A step is a distance: not below 0.
int step_check(double value) {
  // Written so that a NaN is refused together with the negative numbers.
  if (value >= 0) return 1;
  msg_show(kMsgNegative, nullptr, kErrorMode);
  return 0;
}

// The radio groups' check marks as the menu shows them.
void enable_options() {
  static const std::int32_t kRadios[] = {kKwAdd,        kKwDelete, kKwMove,  kKwPlace,     kKwStep,     kKwVertical,
                                         kKwHorizontal, kKwFree,   kKwChain, kKwFromFirst, kKwFromLast, kEnd};
  // All marks are cleared before the current ones are set, which leaves one mark for each of
  // action, direction and order.
  keyword_set_checked_ids(0, kRadios);
  const DIMGROUP_STATE& s = st();
  for (std::int32_t id : {s.action, s.direction, s.order}) keyword_set_checked(id, 1);
}

bool option_allowed(std::int32_t id) {
  const DIMGROUP_STATE& s = st();
  const int n = s.rec.points.GetSize();
  switch (id) {
    case kKwAdd: return !s.taken;
    case kKwDelete:
    case kKwPlace: return n >= 2 && !s.taken;
    // Move stays on offer while a point is in hand even if the list has shrunk: taking one of two
    // points leaves n at 1, and the point must still be put down.
    case kKwMove: return n >= 2 || s.taken;
    // The step only spaces baseline sets, so it is not offered for a chain; in turn, chain is not
    // offered while the step is being asked.
    case kKwStep: return n >= 2 && !s.taken && s.order != kKwChain;
    case kKwChain: return s.action != kKwStep;
    default: return true;
  }
}

// The options offered now, with the separators.
std::vector<std::int32_t> options_now() {
  const std::int32_t all[] = {kKwDone, kSeparator, kKwDelete, kKwAdd, kKwMove, kSeparator, kKwPlace, kKwStep,
                              kSeparator, kKwVertical, kKwHorizontal, kKwFree, kSeparator, kKwChain, kKwFromFirst,
                              kKwFromLast, kSeparator, kKwStyle};
  std::vector<std::int32_t> out;
  for (std::int32_t id : all)
    if (id == kSeparator || option_allowed(id)) out.push_back(id);
  out.push_back(kEnd);
  return out;
}

ENT_HEADER* group_root(ENT_HEADER* e) {
  while (e && e->owner) e = e->owner;
  // Only the topmost owner is tested for the chain data, so picking any member leads to the whole
  // group.
  return e && obj_has_chain_block(e) ? e : nullptr;
}

// A keyword that switches the action or a mode.
void on_keyword(std::int32_t id) {
  DIMGROUP_STATE& s = st();
  switch (id) {
    case kKwAdd:
    case kKwDelete:
    case kKwMove:
    case kKwPlace:
    case kKwStep:
      if (option_allowed(id)) s.action = id;
      break;
    case kKwHorizontal:
    case kKwVertical:
    case kKwFree:
      // The mode is stored only when the record could be turned, so the check mark and the
      // record's direction stay in agreement.
      if (set_direction(&s.rec, id)) s.direction = id;
      else show_as_text(id == kKwHorizontal ? kMsgNoHorizontal : id == kKwVertical ? kMsgNoVertical : kMsgNoFree);
      break;
    case kKwChain:
    case kKwFromFirst:
    case kKwFromLast:
      // Set before the sort, because the comparison reads the order from the state and reverses
      // itself for the order from the last point.
      s.order = id;
      dimgroup_sort(&s.rec);
      break;
    case kKwStyle:
      // The graphic style of the dimensions, taken by the rebuild.
      if (!s.has_dim) msg_show(kMsgNotAvailable, nullptr, 0);
      else dim_graphic_style_dialog(&s.dim);
      break;
    default: break;
  }
}

// One answer of the edit loop: 1 go on, 3 apply, else the result that ends it.
int edit_step() {
  DIMGROUP_STATE& s = st();
  // These actions need two points. After a deletion leaves one, the loop goes back to adding
  // instead of asking for something the options no longer offer.
  if (s.rec.points.GetSize() < 2 && (s.action == kKwDelete || s.action == kKwPlace || s.action == kKwStep))
    s.action = kKwAdd;
  enable_options();
  // The request calls get pointers into this vector, so it has to live until they have returned.
  const std::vector<std::int32_t> options = options_now();
  int r = 0;
  D_POINT point{};
  if (s.action == kKwDelete || (s.action == kKwMove && !s.taken)) {
    D_POINT taken{};
    // The pick already takes the point out of the record. That completes a deletion; for Move the
    // point is kept in the state until the next answer puts it down.
    r = dimgroup_pick_point(&s.rec, options.data(), &taken, nullptr);
    if (r == 3) {
      if (s.action == kKwMove) {
        s.taken = 1;
        s.taken_point = taken;
      }
      return 1;
    }
  } else if (s.action == kKwStep) {
    double step = s.rec.step;
    r = req_ask_double(1, options.data(), options.data(), &step, txt_load(kPromptStep), &step_check);
    if (r == 3) {
      s.rec.step = step;
      return 1;
    }
    if (r == REQ_EMPTY) return 3;
  } else {
    const int prompt = s.action == kKwMove ? kPromptPutDown : kPromptPoint;
    r = inp_get_point(0, 1, options.data(), options.data(), txt_load(prompt), &preview);
    if (r == REQ_LABEL) {
      point = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      if (s.action == kKwPlace) {
        // The foot of the point on the line through the first point along the direction.
        const D_POINT first = s.rec.points[0];
        // Only the distance along the direction counts. With the first point (0, 0), direction (0,
        // 1) and the answer (7, 20), t is 20 and the line passes through (0, 20). This relies on a
        // direction of length 1.
        const double t = (point.x - first.x) * s.rec.dir.x + (point.y - first.y) * s.rec.dir.y;
        s.rec.base = {first.x + t * s.rec.dir.x, first.y + t * s.rec.dir.y, first.z};
      } else {
        s.rec.points.Add(point);
        if (s.action == kKwMove) s.taken = 0;
      }
      // Besides ordering the points, the sort moves the base point to the foot of the new first
      // point, so it is needed after each change of the list or the line.
      dimgroup_sort(&s.rec);
      return 1;
    }
  }
  if (r == REQ_KEYWORD) {
    if (inp_answer.chosen_id == kKwDone) return 3;
    on_keyword(inp_answer.chosen_id);
    return 1;
  }
  if (r == REQ_EMPTY || r == REQ_DONE || r == REQ_END) return 3;
  // Any other answer ends the loop with its own code, and the caller drops the edit.
  return r;
}

}  // namespace

int dimgroup_preview(int x, int y) { return preview(x, y); }

int dimgroup_write_block(ENT_HEADER* object, const DIMGROUP_REC* rec) { return obj_attach_block(object, rec); }

int dimgroup_read_block(ENT_HEADER* object, DIMGROUP_REC* rec) {
  // Emptied first, so that no earlier points of the caller's record remain beside those read.
  rec->points.RemoveAll();
  return dim_chain_of_object(object, rec);
}

void dimgroup_copy(DIMGROUP_REC* target, const DIMGROUP_REC* source, const MAT4* matrix) {
  *target = *source;
  if (!matrix) return;
  // The direction is carried as the difference of two transformed points, which cancels a
  // displacement. Moved by (10, 0, 0), the direction (0, 1, 0) gives (10, 1, 0) - (10, 0, 0) = (0,
  // 1, 0).
  D_POINT origin{0, 0, 0}, tip = target->dir;
  transform_point(matrix, &origin);
  transform_point(matrix, &tip);
  target->dir = {tip.x - origin.x, tip.y - origin.y, tip.z - origin.z};
  transform_point(matrix, &target->base);
  for (int i = 0; i < target->points.GetSize(); ++i) transform_point(matrix, &target->points[i]);
}

int dimgroup_compare(const D_POINT* a, const D_POINT* b) {
  const DIMGROUP_REC& r = st().rec;
  const D_POINT fa = foot_on_line(r, *a), fb = foot_on_line(r, *b);
  // The dimension line runs across the direction, so a direction nearer to x means feet that
  // spread along y, and y is compared. Near 45 degrees the tolerance tips the choice to y, so
  // rounding does not switch the axis.
  const bool by_y = std::fabs(r.dir.y) - geo_tolerance < std::fabs(r.dir.x);
  const double d = by_y ? fa.y - fb.y : fa.x - fb.x;
  // Feet closer than the tolerance are equal, and the stable sort then keeps their points in the
  // order they had.
  if (std::fabs(d) < geo_tolerance) return 0;
  const int ascending = d < 0 ? -1 : 1;
  return st().order == kKwFromLast ? -ascending : ascending;
}

void dimgroup_sort(DIMGROUP_REC* rec) {
  // The comparison reads the running record's direction and line.
  DIMGROUP_REC& running = st().rec;
  const bool own = rec == &running;
  // The running record lends its direction and base to the comparison; for another record they are
  // saved here and put back after the sort. The order mode is not exchanged, so it is the running
  // one for any record.
  const D_POINT dir = running.dir, base = running.base;
  running.dir = rec->dir;
  running.base = rec->base;
  std::vector<D_POINT> points(rec->points.begin(), rec->points.end());
  std::stable_sort(points.begin(), points.end(),
                   [](const D_POINT& a, const D_POINT& b) { return dimgroup_compare(&a, &b) < 0; });
  if (!own) running.dir = dir, running.base = base;
  rec->points.RemoveAll();
  for (const D_POINT& p : points) rec->points.Add(p);
  // This slides the base along the dimension line without moving the line itself. An empty list
  // leaves the base where it is.
  if (!points.empty()) rec->base = foot_on_line(*rec, points.front());
}

int dimgroup_pick_point(DIMGROUP_REC* rec, const std::int32_t* options, D_POINT* taken, const MAT4* matrix) {
  for (;;) {
    const std::string prompt = std::string(txt_load(kPromptListPoint)) + ":";
    req_reset();
    req_set_prompt(prompt.c_str());
    req_set_option_list(options);
    req_set_keyword_list(options);
    req_set_flags(REQ_F_NO_BLOCK | REQ_F_KEYWORD | REQ_F_NUMBER | REQ_F_POINT);
    const int r = req_run();
    // The lists belong to the caller, so the request's hold on them is ended once it has run.
    req_set_option_list(nullptr);
    req_set_keyword_list(nullptr);
    int index = -1;
    if (r == REQ_INTEGER || r == REQ_REAL) {
      const double n = r == REQ_REAL ? req_answer_number() : req_answer_short();
      // The negated form refuses a NaN as well as numbers outside 1 to the count.
      if (!(n >= 1 && n <= rec->points.GetSize())) {
        msg_show(kMsgNoSuchNumber, nullptr, kErrorMode);
        continue;
      }
      // Typed numbers count from 1 and lose their fraction: 2.7 becomes 2 and takes index 1.
      index = static_cast<int>(n) - 1;
    } else if (r == REQ_POINT || r == REQ_LABEL) {
      const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      const double half = inp_pick_aperture() / 2.0;
      std::int16_t ax = 0, ay = 0;
      D_POINT view;
      view_world_to_view(&at, &view);
      view_project_xy(&view, &ax, &ay);
      for (int i = 0; i < rec->points.GetSize() && index < 0; ++i) {
        D_POINT p = rec->points[i];
        // The matrix is applied to a copy for the hit test only; the point handed back is the
        // stored one.
        if (matrix) transform_point(matrix, &p);
        std::int16_t px = 0, py = 0;
        view_world_to_view(&p, &view);
        view_project_xy(&view, &px, &py);
        // A square box around the answer in pixels: an aperture of 11 accepts up to 5.5 on each
        // axis. The first point in list order that fits is taken, not the nearest.
        const bool on_screen = std::abs(px - ax) <= half && std::abs(py - ay) <= half;
        if (on_screen || vec3_distance(&p, &at) < geo_tolerance) index = i;
      }
      if (index < 0) {
        show_as_text(kMsgNoPointThere);
        continue;
      }
    } else {
      return r;
    }
    // Copied out before the removal, after which the index names another point or none.
    if (taken) *taken = rec->points[index];
    rec->points.RemoveAt(index);
    return 3;
  }
}

int cmd_dimgroup() {
  DIMGROUP_STATE& s = st();
  // A step is open during the whole edit, so each way out of the loop has to cancel it.
  undo_begin_step(kCommand);
  for (;;) {
    sel_reset_request();
    sel_req.root_finder = &group_root;
    ENT_HEADER* picked = nullptr;
    const int r = inp_pick_object_ex(0, txt_load(kPromptPick), nullptr, &picked);
    ENT_HEADER* group = r == REQ_LABEL ? group_root(picked) : nullptr;
    if (!group) {
      undo_cancel_step();
      return r;
    }
    DIMGROUP_REC read;
    if (!dimgroup_read_block(group, &read) || read.points.GetSize() < 1) {
      undo_cancel_step();
      return 0;
    }
    s.rec = read;
    s.taken = 0;
    const DIM_REC* member = dimgroup_member_dim(group);
    s.has_dim = member ? 1 : 0;
    // A copy, because the style dialog edits it and the old dimension must stay unchanged until
    // the group is replaced.
    if (member) s.dim = *member;
    s.direction = read.chain_flags & DIM_CHAIN_HORIZONTAL ? kKwHorizontal
                  : read.chain_flags & DIM_CHAIN_VERTICAL ? kKwVertical
                                                            : kKwFree;
    s.order = read.chain_flags & DIM_CHAIN_BASELINE1 ? kKwFromFirst
              : read.chain_flags & DIM_CHAIN_BASELINE2 ? kKwFromLast
                                                      : kKwChain;
    // The first point, the last and the line's point must span a plane.
    const D_POINT first = read.points[0], last = read.points[read.points.GetSize() - 1];
    // Twice the area of the triangle of the three points. For (0, 0), (10, 0) and a base of (0, 5)
    // it is 50; a base of (5, 0) gives 0 and ends the command. A record with a single point also
    // gives 0, since first and last are then the same.
    const double cross = (last.x - first.x) * (read.base.y - first.y) - (last.y - first.y) * (read.base.x - first.x);
    if (std::fabs(cross) < geo_tolerance) {
      undo_cancel_step();
      return 0;
    }
    int e = 1;
    while (e == 1) e = edit_step();
    if (e != 3) {
      undo_cancel_step();
      return e;
    }
    if (!apply(group)) {
      undo_cancel_step();
      return 0;
    }
    undo_commit_step();
    // The finished edit is already committed, so leaving at the next pick cancels only this new,
    // empty step.
    undo_begin_step(kCommand);
  }
}

void dimgroup_set_handlers() { cmd_set_handler(kCommand, &cmd_dimgroup); }
