#include "commands/modelling/blend_command.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/construct/point_commands.h"
#include "commands/modelling/circle_input.h"
#include "core/app/app_record.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/skin.h"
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
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kBlend = 1052, kVersion = 1051;
constexpr std::int32_t kBlendDone = 17002, kBlendBack = 17007, kBlendReorient = 17263, kBlendReverse = 17433;
constexpr int kBlendSamples = 256;

// The section's start in its running direction.
bool section_start(ENT_HEADER* s, D_POINT* out) { return geo_curve_point_at(s, out, 0) != 0; }

bool section_flags(ENT_HEADER* s, std::uint16_t* flags) { return geo_curve_endpoints(s, flags) != 0; }

// The pixel length of the arrows in model units.
double arrow_length() {
  D_POINT a, b, wa, wb;
  view_unproject_point(0, 0, &a);
  view_unproject_point(30, 0, &b);
  view_view_to_world(&a, &wa);
  view_view_to_world(&b, &wb);
  const double d = vec3_distance(&wa, &wb);
  return d > geo_tolerance && std::isfinite(d) ? d : 1.0;
}

struct BlendState {
  std::vector<ENT_HEADER*> sections;
  std::vector<D_POINT> starts;
  // Each section's direction flag when it was picked.
  std::vector<std::uint16_t> entry_dirs;
  std::int16_t first_count = 0;
  D_POINT anchor{};

  bool last_closed() {
    std::uint16_t f = 0;
    return !sections.empty() && section_flags(sections.back(), &f) && (f & 0x10);
  }
  // The arrows and the lines between the start points again.
  int redraw() {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (i > 0 && !draw_line_preview(&starts[i - 1], &starts[i])) return 1;
      if (!blend_section_arrow(&starts[i], sections[i])) return 0;
    }
    return 1;
  }
  void push(ENT_HEADER* s) {
    sections.push_back(s);
    entry_dirs.push_back(s->flags2 & ENT2_REVERSED_PATH);
  }
  // Gives the last section its picked direction back and drops it.
  void pop() {
    ENT_HEADER* s = sections.back();
    s->flags2 = static_cast<std::uint16_t>((s->flags2 & ~ENT2_REVERSED_PATH) | entry_dirs.back());
    sections.pop_back();
    entry_dirs.pop_back();
  }
  // Without a body the user's sections keep the direction they had.
  void release(bool made) {
    for (ENT_HEADER* s : sections) obj_unhighlight_redraw(s);
    if (made) {
      sections.clear();
      entry_dirs.clear();
    }
    while (!sections.empty()) pop();
    starts.clear();
  }
};

// Where the last click picked, in model coordinates.
D_POINT blend_pick_point() {
  D_POINT view, out;
  view_unproject_point(sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], &view);
  view_view_to_world(&view, &out);
  return out;
}

D_POINT g_blend_anchor{};
bool g_blend_band = false;
int blend_band(int x, int y) {
  if (!g_blend_band) return 1;
  D_POINT p;
  cursor_model_point(x, y, &p);
  return draw_line_preview(&g_blend_anchor, &p);
}

}  // namespace

int blend_section_arrow(const D_POINT* p, ENT_HEADER* section) {
  // The parameter of the sampled point at P, then a step along the section.
  double best = 1e35, at = -1;
  for (int i = 0; i <= kBlendSamples; ++i) {
    const double t = static_cast<double>(i) / kBlendSamples;
    D_POINT q;
    if (!geo_curve_point_at(section, &q, t)) break;
    const double d = vec3_distance(&q, p);
    if (d < best) best = d, at = t;
  }
  if (at < 0 || best > geo_tolerance) {
    msg_show(13004, "", 0);
    return 0;
  }
  const double step = 1.0 / (4 * kBlendSamples);
  D_POINT a, b;
  const double t0 = at + step <= 1 ? at : at - step;
  if (!geo_curve_point_at(section, &a, t0) || !geo_curve_point_at(section, &b, t0 + step)) return 0;
  D_POINT dir;
  vec3_sub(&b, &a, &dir);
  if (!vec3_normalize(&dir)) return 0;
  const double len = arrow_length();
  const D_POINT tip{p->x + dir.x * len, p->y + dir.y * len, p->z + dir.z * len};
  draw_line_preview(p, &tip);
  return 1;
}

int blend_pick_start(ENT_HEADER* section, D_POINT* out) {
  if (section->type == OT_CIRCLE) {
    const CIRCLE_DATA c = *ent_data_as<CIRCLE_DATA>(section);
    for (;;) {
      const int r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15759), nullptr);
      if (r != 3) return 0;
      const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      D_POINT d;
      vec3_sub(&p, &c.centre, &d);
      D_POINT n = c.normal;
      vec3_normalize(&n);
      const double off_plane = vec3_dot(&d, &n);
      if (std::fabs(off_plane) <= geo_tolerance &&
          std::fabs(std::sqrt(vec3_dot(&d, &d)) - c.radius) <= geo_tolerance) {
        *out = p;
        return 1;
      }
      msg_show(13001, txt_load(5140), 0);
      if (cmd_check_break()) return 0;
    }
  }
  // The element end nearest the pick: the ends of the section's elements.
  const D_POINT pick = blend_pick_point();
  BARR points;
  if (!obj_collect_curves(&points, section, 0)) return 0;
  double best = 1e35;
  for (std::int32_t i = 0; i < points.count; ++i) {
    const CURVE_PT g = curve_pt_at(&points, i);
    if ((g.flags & 3) == 1) continue;  // inside an element
    const D_POINT p = g.p;
    const double d = vec3_distance(&p, &pick);
    if (d < best) best = d, *out = p;
  }
  barr_free(&points);
  return best < 1e35;
}

namespace {

// The next section picked, its number in the prompt, the keywords as far as
// the blend has come; the request's result.
int blend_ask_section(BlendState& st, ENT_HEADER** object, int* picked) {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC, OT_CIRCLE, OT_PATH, OT_SPLINE});
  // Each text loaded on its own: a load reuses the last one's buffer.
  const std::string before = txt_load(5243), after = txt_load(5244);
  char prompt[256];
  std::snprintf(prompt, sizeof prompt, "%s%d%s", before.c_str(), static_cast<int>(st.sections.size()) + 1,
                after.c_str());
  const bool any = !st.sections.empty();
  const std::int32_t keys[] = {kBlendDone, any ? kBlendBack : -kBlendBack, kBlendReorient,
                               st.last_closed() ? kBlendReverse : -kBlendReverse, IDLIST_END};
  g_blend_anchor = st.anchor;
  g_blend_band = any;
  int type = 0;
  return inp_pick_object(0, prompt, keys, keys, 0, 0, &blend_band, &type, object, picked);
}

// Where a picked section starts: a closed one where the user points on it,
// an open one at the end nearer the pick (turned round when that is its end).
bool blend_start_of(ENT_HEADER* object, std::uint16_t flags, int picked, D_POINT* start) {
  if ((flags & 0x10) && picked) return blend_pick_start(object, start) != 0;
  if (!section_start(object, start)) return false;
  if (picked) {
    D_POINT end, pick = blend_pick_point(), vs, ve, vp;
    if (geo_curve_point_at(object, &end, 1)) {
      view_world_to_view(start, &vs);
      view_world_to_view(&end, &ve);
      view_world_to_view(&pick, &vp);
      if (std::hypot(ve.x - vp.x, ve.y - vp.y) <= std::hypot(vs.x - vp.x, vs.y - vp.y)) {
        object->flags2 ^= ENT2_REVERSED_PATH;
        *start = end;
      }
    }
  }
  return true;
}

// A picked section joins the blend: as many elements as the first, its
// start found and shown. False when the command ends.
bool blend_take_section(BlendState& st, ENT_HEADER* object, int picked) {
  const bool any = !st.sections.empty();
  const int count = sect_count_elements(object);
  if (count < 0 || (any && count != st.first_count)) {
    msg_show(13001, txt_load(5138), 0);
    obj_unhighlight_redraw(object);
    return !cmd_check_break();
  }
  std::uint16_t flags = 0;
  if (!section_flags(object, &flags)) return false;
  if (!any) st.first_count = static_cast<std::int16_t>(count);
  st.push(object);
  object->flags2 |= ENT2_SELECTED;
  obj_highlight(object);
  D_POINT start;
  if (!blend_start_of(object, flags, picked, &start)) return false;
  st.starts.push_back(start);
  if (any) draw_line_preview(&st.anchor, &start);
  st.anchor = start;
  return blend_section_arrow(&start, object) != 0;
}

void blend_step_back(BlendState& st) {
  obj_unhighlight_redraw(st.sections.back());
  st.pop();
  st.starts.pop_back();
  if (!st.sections.empty()) {
    obj_highlight(st.sections.back());
    st.anchor = st.starts.back();
  }
  st.redraw();
}

// The last section turned round; an open one starts at its other end.
void blend_turn_last(BlendState& st) {
  ENT_HEADER* last = st.sections.back();
  last->flags2 ^= ENT2_REVERSED_PATH;
  if (!st.last_closed()) {
    D_POINT start;
    if (section_start(last, &start)) st.starts.back() = st.anchor = start;
  }
  st.redraw();
}

// Sections picked until done: 3 with two or more, 2 with fewer, 0 or the
// request's result when the command ends.
int blend_pick_sections(BlendState& st) {
  for (;;) {
    const bool any = !st.sections.empty();
    int picked = 0;
    ENT_HEADER* object = nullptr;
    const int r = blend_ask_section(st, &object, &picked);
    if (r == REQ_LABEL && object) {
      if (!blend_take_section(st, object, picked)) return 0;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kBlendBack && any) {
      blend_step_back(st);
      continue;
    }
    if (r == REQ_KEYWORD && (inp_answer.chosen_id == kBlendReorient || inp_answer.chosen_id == kBlendReverse)) {
      if (any) blend_turn_last(st);
      continue;
    }
    if (r == REQ_KEYWORD) continue;
    if (r == REQ_DONE || r == REQ_EMPTY) return st.sections.size() < 2 ? 2 : 3;
    return r;
  }
}

// Ends asked when both end sections are closed and flat; the body built
// through the sections and added in one undo step. 3, or what ended it.
int blend_build(BlendState& st) {
  std::uint16_t f0 = 0, f1 = 0;
  int ends = 0;
  if (!section_flags(st.sections.front(), &f0) || !section_flags(st.sections.back(), &f1)) return 0;
  if ((f0 & 0x1018) == 0x1018 && (f1 & 0x1018) == 0x1018) {
    const std::string question = txt_load(15565);
    const int r = req_ask_yes_no(&ends, question.c_str(), 0, 0, 0, nullptr, 0);
    if (r != 3) return r;
  }
  BARR starts;
  barr_init(&starts, sizeof(D_POINT));
  for (const D_POINT& p : st.starts) barr_append(&starts, &p);
  ENT_HEADER* body = nullptr;
  const int ok = skin_make_body(st.sections.data(), static_cast<int>(st.sections.size()), &starts, 0, ends, &body);
  barr_free(&starts);
  if (!ok || !body) {
    if (body) obj_destroy(body, nullptr);
    return 0;
  }
  undo_begin_step(kBlend);
  obj_set_modified(body);
  obj_add_to_scene(body);
  undo_note_added(body);
  undo_commit_step();
  obj_store_output(body);
  return 3;
}

}  // namespace

int cmd_blend() {
  BlendState st;
  mac_block_counter(1);
  int result = blend_pick_sections(st);
  if (result != 0) mac_block_counter(0);
  if (result == 3) result = blend_build(st);
  st.release(result == 3);
  return result;
}

int cmd_version() {
  msg_show(13001, app_record ? app_record->title_line : "", 1);
  return 3;
}

void blend_command_set_handlers() {
  cmd_set_handler(kBlend, &cmd_blend);
  cmd_set_handler(kVersion, &cmd_version);
}
