/*
 * Turns a picked spline into a chain of arcs and lines in three stages. The spline is first walked
 * into points and joined up as a temporary Path of Lines, that Path is then fitted with arcs, and
 * the resulting pieces are built into one contour object. The shared accuracy steers both the walk
 * and the fit. Temporary objects stay outside the scene, and only the finished contour is added,
 * as one undo step.
 */
#include "commands/construct/arcs_spl_command.h"

#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/contour_chain.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_arcs.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "input/select/sel_list.h"
#include "macro/macro_state.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/optlist.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kArcsSpl = 3001;
constexpr std::int32_t kAccuracyWord = 17214, kArcWord = 17716;
constexpr int kSplinePrompt = 15750, kAccuracyPrompt = 15549, kSplineTexts = 5396;

double g_accuracy = 0.1;

// Accepts a value by returning 1; zero, negative values and NaN all give 0.
int as_positive(double value) { return value > 0 ? 1 : 0; }

// The spline's walk as a flat Path of Lines outside the scene; null when its
// points cannot be had.
ENT_HEADER* as_lines(ENT_HEADER* spline) {
  BARR pts{};
  if (!obj_collect_curves(&pts, spline, g_accuracy)) return nullptr;
  ENT_HEADER* path = obj_alloc(OT_PATH);
  // One point gives no Line, so fewer than two counts as failure, and both the points and the
  // empty Path are released.
  if (!path || pts.count < 2) {
    barr_free(&pts);
    if (path) obj_destroy(path, nullptr);
    return nullptr;
  }
  omod_set_default_attrs(path);
  auto* d = ent_data_as<PATH_DATA>(path);
  mat4_identity(&d->placement);
  lst_init(&d->members);
  D_POINT from = curve_pt_at(&pts, 0).p;
  for (std::int32_t i = 1; i < pts.count; ++i) {
    const D_POINT to = curve_pt_at(&pts, i).p;
    // Compares with the end of the last Line made, not with the previous point, so short steps add
    // up. With points at 0, 0.6 and 1.2 tolerances along x, the middle one is skipped and one Line
    // runs from 0 to 1.2.
    if (vec3_equal_tol(&from, &to, geo_tolerance)) continue;
    ENT_HEADER* l = ent_create_like(spline, OT_LINE, nullptr);
    if (!l) continue;
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{from, to};
    l->owner = path;
    lst_append_in_slot(0, &d->members, l);
    from = to;
  }
  barr_free(&pts);
  return path;
}

// The pieces of a Path taken out into the list; the Path destroyed.
void as_take_members(ENT_HEADER* path, ENT_LIST* list) {
  ENT_LIST& m = ent_data_as<PATH_DATA>(path)->members;
  // Reads the first member anew each time because the loop empties the list. The owner is cleared
  // since the pieces outlive the Path.
  while (ENT_HEADER* e = m.first) {
    lst_remove_in_slot(0, &m, e);
    e->owner = nullptr;
    lst_append_in_slot(0, list, e);
  }
  obj_destroy(path, nullptr);
}

}  // namespace

double arcs_spl_accuracy() { return g_accuracy; }

int cmd_arcs_spl() {
  static const std::int32_t words[] = {kAccuracyWord, kArcWord, IDLIST_END};
  for (;;) {
    // Set up again on each pass, as the loop returns here after a new accuracy or a spline that
    // gave no lines.
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add(&sel_req.allowed_types, OT_SPLINE);
    int type = 0, picked = 0;
    ENT_HEADER* spline = nullptr;
    const std::string prompt = txt_load(kSplinePrompt);
    const int r = inp_pick_object_same_list(0, prompt.c_str(), words, 0, PICK_HIGHLIGHT, nullptr, &type, &spline,
                                            &picked);
    if (r == REQ_KEYWORD) {
      const std::string ask = txt_load(kAccuracyPrompt);
      double value = g_accuracy;
      const int asked = req_ask_double(0, nullptr, nullptr, &value, ask.c_str(), &as_positive);
      // REQ_LABEL means a number was given; any other result ends the command with the accuracy
      // unchanged.
      if (asked != REQ_LABEL) return asked;
      g_accuracy = value;
      continue;
    }
    if (r != REQ_LABEL || !spline) return r;
    obj_unhighlight_redraw(spline);
    ENT_HEADER* lines = as_lines(spline);
    if (!lines) {
      const std::string texts = txt_load(kSplineTexts);
      msg_show(13001, text_field_of(texts.c_str(), 0), 0);
      continue;
    }
    ENT_HEADER* arcs = nullptr;
    int converted = 0;
    const MACRO_STATE& ms = macro_state;
    // A failed fit is not an error: the straight pieces of the walk are used instead.
    if (!path_to_arcs(lines, &arcs, &converted, g_accuracy, ms.arcs_path_tolerances.angle)) arcs = nullptr;
    ENT_LIST pieces{};
    if (arcs) {
      as_take_members(arcs, &pieces);
      obj_destroy(lines, nullptr);
    } else {
      as_take_members(lines, &pieces);
    }
    ENT_HEADER* made = nullptr;
    // The pieces are just material for the chain and are destroyed whether or not it was built.
    if (!contour_chain_from_list(&pieces, 0, &made) || !made) {
      obj_destroy_list(&pieces);
      return 0;
    }
    obj_destroy_list(&pieces);
    // Opened only once the contour exists, so no earlier return has a step to cancel.
    undo_begin_step(kArcsSpl);
    obj_add_to_scene(made);
    obj_set_modified(made);
    undo_note_added(made);
    obj_store_output(made);
    undo_commit_step();
    return 3;
  }
}

void arcs_spl_set_handlers() { cmd_set_handler(kArcsSpl, &cmd_arcs_spl); }
