/*
 * Builds a plane from picks and typed points, looping until an answer completes it or ends the
 * dialogue. plane_input loads the prompts, puts the ends of a given curve into PlanePoints and
 * hands over to ask_plane. There each pass takes one answer: a Circle or Arc settles the plane by
 * itself, while the other answers add one or two points until plane_of has enough to try. An
 * answer that leaves no plane is taken back and asked for again. The caller's plane and point are
 * written just before REQ_LABEL is returned.
 */
#include "ui/prompts/plane_input.h"

#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/surface/surf_collect.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_pick.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

namespace {

// The pick accepts the types whose class word meets the mask.
void allow_types_by_mask(std::uint32_t mask) {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  for (int t = 0; t < omod_table.type_count; ++t)
    if (type_mask_of(t) & mask) bitset_add(&sel_req.allowed_types, t);
}

struct PlanePoints {
  // Four places are enough: a pass starts with at most two points, since three or more either end
  // the dialogue or lose the last answer, and a Line adds two.
  D_POINT at[4];
  int count = 0;
  int last_count = 0;  // points the last answer gave: 1, or 2 for a Line
};

// Asked for single points; the ends of a Line go in unchecked and are left to plane_of to judge.
bool repeats_earlier(const PlanePoints& s, const D_POINT& p) {
  for (int i = 0; i < s.count; ++i)
    if (vec3_equal_tol(&s.at[i], &p, geo_tolerance)) return true;
  return false;
}

// The plane through the points, trying the last Line's far end when the first
// three lie on one line.
bool plane_of(const PlanePoints& s, PLANE_RECORD* plane) {
  if (plane_from_3_points(&s.at[0], &s.at[1], &s.at[2], &plane->normal, &plane->d)) return true;
  // With points A and B and then a Line C-D, A, B, C are tried first and A, B, D next. One point
  // and a Line make three in all, so there is no fourth to try.
  return s.count == 4 && s.last_count == 2 &&
         plane_from_3_points(&s.at[0], &s.at[1], &s.at[3], &plane->normal, &plane->d);
}

int ask_plane(PLANE_RECORD* plane, D_POINT* point, PlanePoints& s, const std::string& first,
              const std::string& next, const std::string& typed) {
  static const std::int32_t keys[] = {PLANE_INPUT_KEY_POINT, 0x7fff};
  const std::uint32_t first_mask =
      omod_bits.omod_bit_point | omod_bits.omod_bit_line | omod_bits.omod_bit_circle | omod_bits.omod_bit_arc;
  const std::uint32_t next_mask = omod_bits.omod_bit_point | omod_bits.omod_bit_line;
  for (;;) {
    // Set anew on each pass, because Circles and Arcs count only while no point is held.
    allow_types_by_mask(s.count == 0 ? first_mask : next_mask);
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const int r = inp_pick_object_same_list(1, s.count == 0 ? first.c_str() : next.c_str(), keys, 0, 0, nullptr,
                                            &type, &object, &picked);
    D_POINT single{};
    bool from_line = false;
    if (r == REQ_KEYWORD && inp_answer.chosen_id == PLANE_INPUT_KEY_POINT) {
      // The first argument keeps the point prompt from raising the block counter, which
      // plane_input already holds up.
      const int t = inp_get_point(1, 1, nullptr, nullptr, typed.c_str(), nullptr);
      if (t != REQ_LABEL) return t;
      single = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    } else if (r != REQ_LABEL) {
      return r;
    } else {
      PICK_HIT hit{};
      if (!object || pick_hit_from_object(object, &hit) != 0) continue;
      const PICK_GEOMETRY g = hit.geometry;
      pick_hit_release(&hit);
      if (g.kind == GEO_KIND_LINE) {
        LINE_DATA l;
        std::memcpy(&l, g.data, sizeof l);
        // Both ends are stored before any test, so last_count must be 2 for the pair to be taken
        // back together.
        s.at[s.count++] = l.start;
        s.at[s.count++] = l.end;
        s.last_count = 2;
        from_line = true;
      } else if ((g.kind == GEO_KIND_CIRCLE || g.kind == GEO_KIND_ARC) && s.count == 0) {
        CIRCLE_DATA c;
        std::memcpy(&c, g.data, sizeof c);
        D_POINT n = c.normal;
        // A normal that can't be normalised gives no plane, so the object is passed over and the
        // pick asked again.
        if (!vec3_normalize(&n)) continue;
        plane->normal = n;
        plane->d = plane_offset(&n, &c.centre);
        *point = c.centre;
        return REQ_LABEL;
      } else if (g.kind == GEO_KIND_POINT) {
        std::memcpy(&single, g.data, sizeof single);
      } else {
        continue;
      }
    }
    if (!from_line) {
      if (repeats_earlier(s, single)) {
        msg_show(PLANE_INPUT_SAME_POINT, nullptr, 0);
        if (cmd_check_break()) return REQ_BREAK;
        continue;
      }
      s.at[s.count++] = single;
      s.last_count = 1;
    }
    if (s.count < 3) continue;
    PLANE_RECORD found{};
    if (plane_of(s, &found)) {
      *plane = found;
      *point = s.at[0];
      return REQ_LABEL;
    }
    msg_show(PLANE_INPUT_NO_PLANE, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
    // Drops just the last answer. Three points on one line, the last a single one, go from 3 to 2;
    // a point followed by a Line goes from 3 to 1.
    s.count -= s.last_count;
  }
}

}  // namespace

int plane_input(PLANE_RECORD* plane, D_POINT* point, ENT_HEADER* curve) {
  const char* t1 = txt_load(PLANE_INPUT_FIRST_PROMPT);
  // Each text is copied before the next load, so the prompts don't depend on how long txt_load
  // keeps its text; a null becomes an empty prompt.
  const std::string first = t1 ? t1 : "";
  const char* t2 = txt_load(PLANE_INPUT_NEXT_PROMPT);
  const std::string next = t2 ? t2 : "";
  const char* t3 = txt_load(PLANE_INPUT_TYPED_PROMPT);
  const std::string typed = t3 ? t3 : "";
  PlanePoints s;
  // The count is set only when both ends were found, so a first end stored alone is ignored and
  // overwritten by the first answer.
  if (curve && geo_curve_point_at(curve, &s.at[0], 0.0) && geo_curve_point_at(curve, &s.at[1], 1.0)) {
    s.count = 2;
    s.last_count = 2;
  }
  // Raised and lowered here, around the call, because ask_plane returns from many places.
  mac_block_counter(1);
  const int r = ask_plane(plane, point, s, first, next, typed);
  mac_block_counter(0);
  return r;
}
