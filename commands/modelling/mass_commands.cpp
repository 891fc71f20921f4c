/*
 * Two interactive commands work out mass properties of the objects the user selects. cmd_amass
 * adds up mass and centre, taking them from an object's stored attributes when it has all four and
 * from its geometry otherwise, then offers to keep a point at the common centre. cmd_mix gathers
 * the closed bodies inside the selection, has one call compute the whole set of values, and shows
 * them in a dialog that can also write a report or make a point. Both empty the shared scene
 * selection as they go, fall back on the default density and store their results as output values.
 * Their handlers must be registered first.
 */
#include "commands/modelling/mass_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/numtext.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/attr/sys_attrs.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/yesno.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kAmassCommand = 1069, kMixCommand = 1021;
constexpr std::int32_t kKwMassDone = 17002, kKwDensity = 17318, kKwQuiet = 17352;
constexpr int kPromptObjects = 15686, kPromptDensity = 15687, kAskKeepPoint = 15788;
constexpr int kMsgTotalMass = 12660, kMsgCentre = 12661, kMsgNoBody = 12685, kMsgReportWritten = 12560;
constexpr int kReportTitle = 5103, kPromptReport = 15577;
constexpr double kDefaultDensity = 1000.0, kUnitScale = 0.001;
constexpr int kValueDecimals = -10, kCentreDecimals = 3;
// A report line: the name of an option and three labelled numbers of the
// widest field, with room to spare.
constexpr int kReportLine = 3 * (8 + TEXT_NUMBER_WIDTH) + 64;

// The number an object's attribute holds; false when it has none.
bool object_number(ENT_HEADER* object, int which, double* out) {
  const std::int32_t definition = sys_attrs_state.sys_attr_defs[which];
  if (!definition) return false;
  const ATTR_DEF* d = blk_lookup(definition);
  // The type test comes before the copy in object_number, because the bytes are read as a double
  // and another kind of value must not reach that memcpy.
  if (!d || d->type != ATTR_NUMBER) return false;
  void* bytes = obj_attr_value_copy(definition, object);
  if (!bytes) return false;
  std::memcpy(out, bytes, sizeof *out);
  // The value is a copy that belongs to this function, so it is released once the number is out.
  VFree(bytes);
  return true;
}

// An object counts only when it holds the mass and all three centre coordinates. That is why
// cmd_amass can read the four afterwards without testing each result.
bool has_mass_attributes(ENT_HEADER* object) {
  double x = 0;
  for (int which : {SYS_ATTR_MASS, SYS_ATTR_X_CENTRE, SYS_ATTR_Y_CENTRE, SYS_ATTR_Z_CENTRE})
    if (!object_number(object, which, &x)) return false;
  return true;
}

// The density default becomes the value (the definition's default).
void set_default_density(double value) {
  const std::int32_t definition = sys_attrs_state.sys_attr_defs[SYS_ATTR_DENSITY];
  ATTR_DEF* d = definition ? blk_lookup(definition) : nullptr;
  std::int32_t v = 0;
  // If no value entry can be found for the number, the definition is left as it was and the old
  // default stays in force.
  if (!d || !attr_find_value(definition, &value, &v)) return;
  d->flags |= ATTR_FLAG_DEFAULT;
  d->default_value = v;
}

// The matrix a placed object's data begins with; the identity for the
// types whose data holds none.
void object_placement(ENT_HEADER* object, MAT4* out) {
  // The memcpy relies on the MAT4 being the first member of the data of each type listed. A type
  // belongs in this list only if that holds for it.
  switch (object->type) {
    case OT_BREP:
    case OT_GROUP:
    case OT_PATH:
    case OT_PANEL:
    case OT_INSERT:
    case OT_FRAME:
    case OT_TEXT: std::memcpy(out, ent_data(object), sizeof *out); return;
    default: mat4_identity(out); return;
  }
}

// The object's own density wins whenever the attribute exists, even when it is zero; the fallback
// serves only objects without one.
double object_density(ENT_HEADER* object, double fallback) {
  double density = 0;
  return object_number(object, SYS_ATTR_DENSITY, &density) ? density : fallback;
}

}  // namespace

// Drops every ampersand from the loaded text, so one string serves for dialog labels and for
// report lines: "&Mass" comes out as "Mass".
std::string mass_option_name(std::int32_t id) {
  std::string out;
  for (const char* p = txt_load(id); *p; ++p)
    if (*p != '&') out += *p;
  return out;
}

namespace {

std::string mass_number_text(double value, int decimals) {
  char text[TEXT_NUMBER_SIZE];
  text_format_number(value, TEXT_NUMBER_WIDTH, decimals, 0, 0, 0, text);
  return text;
}

// ---- mix ----

struct MixWalk {
  // Borrowed from cmd_mix, which owns the list and unlinks its members after the sum.
  ENT_LIST* bodies;
  double density;
};

int mix_collect_cb(ENT_HEADER* object, OMOD_WALK* walk) {
  if (object->type != OT_BREP) return 1;
  if (ent_data_as<BREP_DATA>(object)->open != 0) return 3;
  auto* w = reinterpret_cast<MixWalk*>(walk->user[0]);
  // A body of practically zero density adds nothing and is left out. The other two tests keep a
  // body from being listed twice: a listed body either has a next link in slot 1 or is the last of
  // the list. This works only if slot 1 links are clear before the walk.
  if (std::fabs(object_density(object, w->density)) > geo_angle_tolerance && !object->links[1].next &&
      w->bodies->last != object)
    lst_append_in_slot(1, w->bodies, object);
  return 3;
}

// Shared by mix_info_dialog and the dialog procedure: the values are only borrowed, and
// create_point carries the check box state back once the controls are gone.
struct MixDialog {
  const double* values;
  int create_point = 0;
};

// Control ids of the dialog's template: names, then values.
struct MixRow {
  int name, value;
  std::int32_t option;
  // Index of the number in the MP_ value array.
  int index;
};
constexpr MixRow kMixSingles[] = {
    {1079, 1081, 17233, MP_AREA},
    {1082, 1084, 17234, MP_VOLUME},
    {1085, 1087, 17235, MP_MASS},
    {1088, 1090, 17236, MP_WEIGHT},
};
struct MixTriple {
  int name;
  std::int32_t option;
  int values[3];
  // Index of the first of three values that must be consecutive in the MP_ order, since the code
  // reads first, first + 1 and first + 2. The labels and control ids follow that same order.
  int first;
  const char* labels[3];
};
constexpr MixTriple kMixTriples[] = {
    {1069, 17237, {1073, 1074, 1075}, MP_CENTRE_X, {"X=", "Y=", "Z="}},
    {1091, 17238, {1095, 1096, 1097}, MP_STATIC_Z, {"Sxy=", "Syz=", "Szx="}},
    {1098, 17240, {1102, 1103, 1104}, MP_ZZ, {"Jxy=", "Jyz=", "Jzx="}},
    {1105, 17239, {1109, 1110, 1111}, MP_INERTIA_X, {"Jox=", "Joy=", "Joz="}},
    {1112, 17241, {1116, 1117, 1118}, MP_XY, {"Mxy=", "Myz=", "Mzx="}},
};
constexpr int kMixOk = 1039, kMixReport = 1076, kMixPointBox = 1078;

// The value into its field; asterisks when it is wider than the field.
void mix_set_number(double value, int decimals, plat::WindowHandle dialog, int control) {
  plat::UiBackend& ui = plat::ui();
  plat::WindowHandle item = ui.dialog_item(dialog, control);
  if (!item) return;
  // The font is set to the dialog font because the width below is measured with that same font.
  ui.window_set_font(item, ui.dialog_font());
  std::string text = mass_number_text(value, decimals);
  const plat::UiRect r = ui.window_rect(item);
  int cx = 0, cy = 0;
  ui.text_size(ui.dialog_font(), text.c_str(), &cx, &cy);
  // A clipped number could be read as a smaller one, so the whole text is replaced. A field of
  // zero width skips the test and keeps the number.
  if (r.right > r.left && cx > r.right - r.left) text.assign(24, '*');
  ui.window_set_text(item, text.c_str());
}

void mix_report_button(const double* values) {
  char path[260] = "";
  // Anything but a confirmed, non-empty path leaves without writing.
  if (inp_resolve_file_path_va(path, txt_load(kPromptReport), nullptr, 0, ".lst", nullptr) != 3 || !*path) return;
  msg_show(13001, path, 255);
  if (mix_report_write(path, kValueDecimals, values) == 3) msg_show_boxed(kMsgReportWritten, path, 0);
}

void mix_dialog_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& m, void* context) {
  auto* d = static_cast<MixDialog*>(context);
  plat::UiBackend& ui = plat::ui();
  switch (m.event) {
    case plat::UiDialogEvent::Create:
      for (const MixRow& row : kMixSingles) mix_set_number(d->values[row.index], kValueDecimals, dialog, row.value);
      for (const MixTriple& t : kMixTriples)
        for (int i = 0; i < 3; ++i)
          mix_set_number(d->values[t.first + i], t.first == MP_CENTRE_X ? kCentreDecimals : kValueDecimals, dialog,
                         t.values[i]);
      break;
    case plat::UiDialogEvent::Enter:
    case plat::UiDialogEvent::Command:
      if (m.event == plat::UiDialogEvent::Command && m.id == kMixReport) {
        // The dialog is not ended here, so it stays open and further reports can be written.
        mix_report_button(d->values);
        break;
      }
      if (m.event == plat::UiDialogEvent::Enter || m.id == kMixOk || m.id == 1) {
        // The check box has to be read before dialog_end, while the control still exists. Result 1
        // means accepted and 2 dismissed; mix_info_dialog makes a point only for 1.
        d->create_point = ui.check_state(ui.dialog_item(dialog, kMixPointBox)) == 1;
        ui.dialog_end(dialog, 1);
      } else if (m.id == 2) {
        ui.dialog_end(dialog, 2);
      }
      break;
    case plat::UiDialogEvent::Esc:
    case plat::UiDialogEvent::Close: ui.dialog_end(dialog, 2); break;
    default: break;
  }
}

plat::UiDialog mix_dialog_form() {
  plat::UiDialog d;
  d.caption = "Info_MIX";
  d.width = 560;
  d.height = 330;
  int y = 10;
  // Both helpers capture y by reference, so each control lands on the row that is current when
  // they are called.
  auto label = [&](int id, const std::string& text, int x, int w) {
    d.controls.push_back({plat::UiControlClass::Static, id, {x, y, x + w, y + 20}, text, 0});
  };
  auto value = [&](int id, int x) {
    d.controls.push_back({plat::UiControlClass::Edit, id, {x, y, x + 150, y + 20}, "", plat::UI_READ_ONLY});
  };
  for (const MixRow& row : kMixSingles) {
    label(row.name, mass_option_name(row.option), 10, 180);
    value(row.value, 200);
    y += 24;
  }
  int extra_label = 1070, spare_label = 1200;
  for (const MixTriple& t : kMixTriples) {
    label(t.name, mass_option_name(t.option), 10, 540);
    y += 22;
    // Columns are 180 apart: labels start at 10, 190 and 370, fields at 48, 228 and 408. The last
    // field ends at 558, just inside the width of 560.
    for (int i = 0; i < 3; ++i) {
      // The centre's labels keep their template ids 1070-1072.
      const int id = t.first == MP_CENTRE_X ? extra_label++ : spare_label++;
      label(id, t.labels[i], 10 + i * 180, 36);
      value(t.values[i], 48 + i * 180);
    }
    y += 26;
  }
  d.controls.push_back({plat::UiControlClass::CheckBox, kMixPointBox, {10, y, 300, y + 22}, mass_option_name(17237), plat::UI_TAB_STOP});
  y += 28;
  d.controls.push_back({plat::UiControlClass::Button, kMixOk, {220, y, 320, y + 26}, "OK", plat::UI_DEFAULT_BUTTON | plat::UI_TAB_STOP});
  d.controls.push_back({plat::UiControlClass::Button, kMixReport, {330, y, 450, y + 26}, txt_load(kPromptReport), plat::UI_TAB_STOP});
  d.controls.push_back({plat::UiControlClass::Button, 2, {460, y, 550, y + 26}, txt_load(17001), plat::UI_TAB_STOP});
  // Replaces the provisional height with the real one. Four single rows bring y from 10 to 106,
  // five triples of 48 each to 346, the check box row to 374, which gives a height of 410.
  d.height = y + 36;
  return d;
}

// 3 when the dialog ran (and a Point made when asked for), else 0.
int mix_info_dialog(const double* values) {
  MixDialog state{values};
  const plat::WindowHandle owner = plat::ui().main_window();
  const int r = plat::ui().run_dialog(owner, mix_dialog_form(), &mix_dialog_proc, &state);
  if (r == plat::DIALOG_NOT_SHOWN) return 0;
  // Dismissing the dialog still counts as success, because the values were shown; only the point
  // is left out.
  if (r != 1 || !state.create_point) return 3;
  // The centre is used as it stands, without dividing by the mass as cmd_amass does for a single
  // body.
  const D_POINT centre{values[MP_CENTRE_X], values[MP_CENTRE_Y], values[MP_CENTRE_Z]};
  undo_begin_step(kMixCommand);
  ENT_HEADER* point = ent_create_in_scene(OT_POINT, &centre);
  if (!point) {
    // The step opened above must not stay open when no point was made.
    undo_cancel_step();
    return 0;
  }
  undo_note_added(point);
  undo_commit_step();
  return 3;
}

// The density question: 3 with a new density (also the new default), 2 when
// the answer was empty, else the request's result.
int ask_density(double* density) {
  char text[TEXT_NUMBER_SIZE];
  for (;;) {
    req_reset();
    req_set_flags(0x10066);
    req_set_prompt(txt_load(kPromptDensity));
    // The current density is offered as the default text, so an empty answer means keep it.
    req_set_default_text(num_text_auto(*density, text));
    const int r = req_run();
    if (r == REQ_EMPTY) return 2;
    if (r != REQ_REAL && r != REQ_INTEGER) return r;
    const double v = r == REQ_REAL ? req_answer_number() : req_answer_short();
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // numbers. The question is then repeated unless the user breaks off.
    if (!(v > 0)) {
      msg_show(12528, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    *density = v;
    set_default_density(v);
    return 3;
  }
}

}  // namespace

double mass_default_density() {
  const std::int32_t definition = sys_attrs_state.sys_attr_defs[SYS_ATTR_DENSITY];
  const ATTR_DEF* d = definition ? blk_lookup(definition) : nullptr;
  double value = 0;
  // The attribute definition's default is used only if it is numeric and can be read; otherwise
  // the built-in 1000 applies.
  if (d && d->type == ATTR_NUMBER && attr_def_default_value(d, &value, sizeof value)) return value;
  return kDefaultDensity;
}

// Passes closed bodies through and turns everything else, null included, into null.
ENT_HEADER* amass_body_filter(ENT_HEADER* object) {
  return object && object->type == OT_BREP && ent_data_as<BREP_DATA>(object)->open == 0 ? object : nullptr;
}

// A pick on a part is raised to its root object. A root of any type is accepted if it carries the
// mass attributes, otherwise only if it is a closed body, so cmd_amass meets just the two cases
// its loop handles.
ENT_HEADER* amass_pick_filter(ENT_HEADER* object) {
  ENT_HEADER* top = obj_root(object);
  if (top && has_mass_attributes(top)) return top;
  return amass_body_filter(top);
}

int cmd_amass() {
  sel_reset_request();
  sel_req.root_finder = &amass_pick_filter;
  const int r = sel_select_objects_simple(0, nullptr, txt_load(kPromptObjects));
  if (r != REQ_LABEL) return r;
  sel_unhighlight_all();
  const double density = mass_default_density();
  double total = 0;
  D_POINT weighted{0, 0, 0};
  // Each pass takes the first object off the selection, which is what ends the loop. Its links and
  // selected flag are reset so that it is left in no list.
  while (ENT_HEADER* e = scene_state.scene_selection.first) {
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    e->links[1] = ENT_LINKS{};
    e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
    double mass = 0;
    D_POINT centre{0, 0, 0};
    if (has_mass_attributes(e)) {
      D_POINT local{0, 0, 0};
      object_number(e, SYS_ATTR_MASS, &mass);
      object_number(e, SYS_ATTR_X_CENTRE, &local.x);
      object_number(e, SYS_ATTR_Y_CENTRE, &local.y);
      object_number(e, SYS_ATTR_Z_CENTRE, &local.z);
      MAT4 placement;
      object_placement(e, &placement);
      // The stored centre is relative to the object, so its placement must be applied before it
      // can be averaged with the others.
      mat4_xform_point(&placement, &local, &centre);
    } else {
      int request[MP_COUNT] = {};
      request[MP_MASS] = request[MP_CENTRE_X] = request[MP_CENTRE_Y] = request[MP_CENTRE_Z] = 1;
      double out[MP_COUNT] = {};
      // A body that cannot be walked has said why; no total without it.
      if (!mass_props_object(e, object_density(e, density), kUnitScale, request, out)) {
        // Objects not yet handled are still selected at this point, so the selection is emptied
        // before giving up.
        sel_empty();
        return 0;
      }
      mass = out[MP_MASS];
      centre = {out[MP_CENTRE_X], out[MP_CENTRE_Y], out[MP_CENTRE_Z]};
      // The centre entries come back multiplied by the mass, so they are divided here. A mass near
      // zero skips the division.
      if (std::fabs(mass) > geo_angle_tolerance) centre = {centre.x / mass, centre.y / mass, centre.z / mass};
    }
    total += mass;
    // Sums mass times centre, to be divided by the total after the loop. Masses 2 at x = 0 and 6
    // at x = 4 give 24 / 8, so x = 3.
    weighted = {weighted.x + mass * centre.x, weighted.y + mass * centre.y, weighted.z + mass * centre.z};
  }
  D_POINT c = weighted;
  if (std::fabs(total) > geo_tolerance) c = {c.x / total, c.y / total, c.z / total};
  // Stored as total, x, y, z. Anything that reads the output values depends on this order, and
  // they are stored whatever the answer about the point.
  for (double x : {total, c.x, c.y, c.z}) mac_store_output_value(MAC_NUMBER, &x);
  char a[TEXT_NUMBER_SIZE], b[TEXT_NUMBER_SIZE], d[TEXT_NUMBER_SIZE];
  msg_show(kMsgTotalMass, num_text_default(total, 1, a), 1);
  std::string centre_text = num_text_default(c.x, 1, a);
  centre_text += ", ";
  centre_text += num_text_default(c.y, 1, b);
  centre_text += ", ";
  centre_text += num_text_default(c.z, 1, d);
  msg_show(kMsgCentre, centre_text.c_str(), 1);

  // The point is drawn before the question so the user can see where it lies. Until the answer is
  // yes it is outside the scene and has no undo step.
  ENT_HEADER* point = obj_alloc(OT_POINT);
  if (!point) return 0;
  *ent_data_as<D_POINT>(point) = c;
  omod_set_default_attrs(point);
  obj_place_and_draw(point);
  int keep = 0;
  const std::string question = txt_load(kAskKeepPoint);
  const int answer = req_ask_yes_no(&keep, question.c_str(), 0, 0, 0, nullptr, 0);
  if (answer == 3 && keep) {
    undo_begin_step(kAmassCommand);
    obj_set_modified(point);
    obj_add_to_scene(point);
    undo_note_added(point);
    undo_commit_step();
    return 3;
  }
  // A refused or interrupted question takes the point off the display first and then destroys it,
  // as nothing else owns it.
  if (model_seams.obj_erase) model_seams.obj_erase(point);
  obj_destroy(point, nullptr);
  return answer == 3 ? 3 : answer;
}

int cmd_mix() {
  const std::int32_t keys[] = {kKwMassDone, kKwDensity, kKwQuiet, IDLIST_END};
  double density = mass_default_density();
  int quiet = 0;
  for (;;) {
    sel_reset_request();
    keyword_set_checked(kKwQuiet, quiet);
    int r = sel_select_objects(0, keys, keys, txt_load(kPromptObjects), 0);
    // The check mark is cleared after every request so that it does not outlast the command; the
    // local variable remembers the choice and sets it again on the next round.
    keyword_set_checked(kKwQuiet, 0);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwDensity) {
      r = ask_density(&density);
      // Both a new density and an empty answer lead back to the selection; any other result ends
      // the command.
      if (r != 3 && r != 2) return r;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwQuiet) {
      quiet = 1;
      continue;
    }
    if (r != REQ_LABEL) return r;
    break;
  }
  sel_unhighlight_all();
  ENT_LIST bodies;
  lst_init(&bodies);
  // Built after the request loop so that the walk uses the density last entered.
  MixWalk collect{&bodies, density};
  while (ENT_HEADER* e = scene_state.scene_selection.first) {
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    // A leftover next link would make mix_collect_cb take this body for one already listed and
    // skip it.
    e->links[1] = ENT_LINKS{};
    e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
    OMOD_WALK w;
    omod_walk_init(&w);
    w.pre = &mix_collect_cb;
    w.user[0] = reinterpret_cast<std::intptr_t>(&collect);
    omod_walk_object(e, &w);
  }
  if (bodies.count == 0) {
    msg_show(kMsgNoBody, nullptr, 0);
    return 0;
  }
  std::vector<double> densities;
  // Densities are gathered in list order, because mass_props_sum receives them as an array
  // parallel to the chain of bodies.
  for (ENT_HEADER* e = bodies.first; e; e = e->links[1].next) densities.push_back(object_density(e, density));
  int request[MP_COUNT];
  for (int& x : request) x = 1;
  double values[MP_COUNT] = {};
  const int summed = mass_props_sum(bodies.first, densities.data(), kUnitScale, request, values);
  // The bodies are unlinked before the result is tested, so slot 1 is clean on failure as well and
  // the local list leaves no links behind.
  while (ENT_HEADER* e = bodies.first) {
    lst_remove_in_slot(1, &bodies, e);
    e->links[1] = ENT_LINKS{};
  }
  // A body that cannot be walked has said why; no values rather than wrong ones.
  if (!summed) return 0;
  for (double x : values) mac_store_output_value(MAC_NUMBER, &x);
  // Quiet mode skips only the dialog; the output values have already been stored.
  if (quiet) return 3;
  return mix_info_dialog(values);
}

std::string mix_report_text(int decimals, const double values[MP_COUNT]) {
  std::string out;
  char line[kReportLine];
  auto put = [&](const std::string& text) {
    // The fixed buffer caps a line at kReportLine - 1 characters; longer text is cut, not overrun.
    std::snprintf(line, sizeof line, "%s", text.c_str());
    out += line;
    out += "\r\n";
  };
  auto value = [&](int index) {
    // Every index from MP_CENTRE_X upwards gets the centre's decimals, so the order of the MP_
    // indices affects the report's format.
    return mass_number_text(values[index], index >= MP_CENTRE_X ? kCentreDecimals : decimals);
  };
  put(txt_load(kReportTitle));
  put("");
  put(mass_option_name(17237) + "\tX=" + value(MP_CENTRE_X) + "\tY=" + value(MP_CENTRE_Y) + "\tZ=" + value(MP_CENTRE_Z));
  put(mass_option_name(17233) + "\tS=" + value(MP_AREA));
  put(mass_option_name(17234) + "\tV=" + value(MP_VOLUME));
  put(mass_option_name(17235) + "\tM=" + value(MP_MASS));
  put(mass_option_name(17236) + "\tP=" + value(MP_WEIGHT));
  for (const MixTriple& t : kMixTriples) {
    // The centre was already written as the first line of values.
    if (t.first == MP_CENTRE_X) continue;
    put(mass_option_name(t.option));
    put(std::string("\t") + t.labels[0] + value(t.first) + "\t" + t.labels[1] + value(t.first + 1) + "\t" +
        t.labels[2] + value(t.first + 2));
  }
  return out;
}

// Returns 3 when the file was written and 0 when it was not; the report button shows its
// confirmation only on 3.
int mix_report_write(const char* path, int decimals, const double values[MP_COUNT]) {
  const std::string text = mix_report_text(decimals, values);
  return plat::write_file_atomic(file_native_name(path), text) ? 3 : 0;
}

// Until this has run, the two command numbers are not bound to these functions. The same numbers
// also label the undo steps the commands open.
void mass_commands_set_handlers() {
  cmd_set_handler(kAmassCommand, &cmd_amass);
  cmd_set_handler(kMixCommand, &cmd_mix);
}
