/*
 * Runs the dialogs and commands that choose which kinds of objects are visible or transparent, and
 * that build or restore standard views. The switch tables live in view_filters and are filled with
 * defaults on first use. A command changes them through prompts or check-box dialogs, applies them
 * to the scene and then redraws, since editing a table alone changes nothing on screen. The
 * dialogs here return 3 when accepted and 0 when left, and the commands pass the same values on.
 */
#include "furniture/views/view_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/frame/neighbours.h"
#include "furniture/model/seams.h"
#include "furniture/views/view_seams.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/fielddlg.h"
#include "ui/prompts/number_ask.h"

namespace view_cmd_detail {

enum : int {
  kNoModuleData = 29096,
  kRowPrompt = 29176,
  kTitles = 29177,  // 0 visibility, 1 transparency, 2..5 the standard view's rows, 6 and 7 its tables
  kViewTitle = 29178,
  kViewPrompt = 29179,  // 0 the prompt, 1 no standard views
  kRowNames = 37800,    // rows 4..21
  kEdit = 28515, kDefaults = 28516, kChoose = 28517, kRestore = 28518,
};

std::string row_name(int row) {
  // The names are stored from item 0 on, so the first filter row maps to item 0. Names are cut to
  // 20 characters.
  std::string name = txt_res_field(kRowNames, row - VIEW_FILTER_FIRST_ROW);
  return name.substr(0, 20);
}

// Shows the rows first to last, both included, as check boxes. The dialog works on a copy, and the
// table is written only after it is accepted, so leaving it changes nothing.
int switch_dialog(ViewSwitches* table, int first, int last, const char* title) {
  const int count = last - first + 1;
  std::vector<FIELDDLG_ITEM> items(static_cast<std::size_t>(count));
  // Sized once and never grown, because the items keep pointers into this vector while the dialog
  // runs.
  std::vector<double> values(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    FIELDDLG_ITEM& f = items[static_cast<std::size_t>(i)];
    std::snprintf(f.label, sizeof f.label, "%s", row_name(first + i).c_str());
    f.kind = FIELDDLG_CHECK;
    values[static_cast<std::size_t>(i)] = (*table)[static_cast<std::size_t>(first + i)];
    f.default_value = &values[static_cast<std::size_t>(i)];
    f.result = &values[static_cast<std::size_t>(i)];
  }
  const char* lines[] = {nullptr};
  if (recdlg_run(nullptr, title, "", 0, lines, items.data(), count, nullptr, nullptr) != 1) return 0;
  for (int i = 0; i < count; ++i) (*table)[static_cast<std::size_t>(first + i)] = values[static_cast<std::size_t>(i)] != 0;
  return 3;
}

// The prompt of one row: its name put into the text.
std::string row_prompt(int row) {
  char prompt[512];
  std::snprintf(prompt, sizeof prompt, txt_load(kRowPrompt), row_name(row).c_str());
  return prompt;
}

// Puts every saved view record but the active view's back.
void restore_other_views() {
  for (int i = 0; i < VIEW_COUNT; ++i)
    if (i != views_state.view_current_index) RestoreViewRecord(i);
}

void save_active_view() {
  const std::size_t i = views_state.view_current_index;
  // Only the first save counts: a view that is already saved keeps its older record, so building
  // several standard views in a row does not overwrite the state from before the first. Just the
  // views 0 to 3 have a slot.
  if (i >= 4 || view_filters.view_saved[i]) return;
  const VIEW_REC& v = views_state.view_array[i];
  view_filters.saved_views[i] = v.proj;
  view_filters.saved_kind[i] = v.proj.kind;
  view_filters.saved_drawn[i] = v.flags & VIEW_DRAWN;
  view_filters.view_saved[i] = true;
}

// The standard-view builder on the current view with the duplicate key lists held.
void build_standard_view() {
  // Needs standard_view_build to be set; StandardViewsCommand checks that before it gets here. The
  // suppress flag stays on for the length of the build and is cleared at the end.
  const FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  view_filters.suppress_transparency = true;
  // Remembers whether the lists were really collected, so that they are released only in that
  // case.
  const bool keys = x.collect_keys && x.collect_keys(0);
  std::string folder = catalogue_seams.module_path ? catalogue_seams.module_path() : plat::program_folder();
  // The slash is added only when missing: both "a/b" and "a/b/" lead to "a/b/CUSTOM.J7".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = folder + "CUSTOM.J7";
  view_filter_seams.standard_view_build(view_module.current_view, path.c_str(), view_module.view_number != 0);
  if (keys && x.release_keys) x.release_keys();
  view_filters.suppress_transparency = false;
}

}  // namespace view_cmd_detail

int VisibilityDialog(ViewSwitches* table, const char* title) {
  return view_cmd_detail::switch_dialog(table, VIEW_FILTER_FIRST_ROW, VIEW_FILTER_ROWS - 1, title);
}

int TransparencyDialog(ViewSwitches* table, const char* title) {
  // Transparency offers 14 rows, 5 to 18; switches outside them keep their values.
  return view_cmd_detail::switch_dialog(table, 5, 18, title);
}

int StandardViewDialog(ViewModuleData* state) {
  using namespace view_cmd_detail;
  if (state->views.empty()) return 0;
  // The main dialog comes back after a switch table has been edited, and the loop ends with 3 only
  // when it is accepted with both boxes off. Leaving it in a later round returns 0, but the view,
  // number and switches accepted in earlier rounds stay in the state.
  for (;;) {
    // Points into the names held by the state, so the list of views must not change while the
    // dialog is open. The closing null marks the end.
    std::vector<const char*> names;
    for (const StandardView& v : state->views) names.push_back(v.name.c_str());
    names.push_back(nullptr);
    char chosen[260] = "";
    // The two check values start at 0 in each round; otherwise the boxes would stay on and the
    // tables would open again.
    double number = state->view_number, visibility = 0, transparency = 0;
    FIELDDLG_ITEM items[4] = {};
    std::snprintf(items[0].label, sizeof items[0].label, "%s", txt_res_field(kTitles, 2));
    items[0].kind = FIELDDLG_TEXT;
    items[0].values = reinterpret_cast<const void* const*>(names.data());
    // The position counts from 1 while current_view counts from 0, so view 0 is shown as position
    // 1. current_view must be a valid index here.
    items[0].default_position = state->current_view + 1;
    items[0].default_value = names[static_cast<std::size_t>(state->current_view)];
    items[0].result = chosen;
    std::snprintf(items[1].label, sizeof items[1].label, "%s", txt_res_field(kTitles, 3));
    items[1].kind = FIELDDLG_NUMBER;
    items[1].default_value = &number;
    items[1].result = &number;
    double* checks[2] = {&visibility, &transparency};
    for (int i = 0; i < 2; ++i) {
      FIELDDLG_ITEM& f = items[2 + i];
      std::snprintf(f.label, sizeof f.label, "%s", txt_res_field(kTitles, 4 + i));
      f.kind = FIELDDLG_CHECK;
      f.default_value = checks[i];
      f.result = checks[i];
    }
    const char* lines[] = {nullptr};
    if (recdlg_run(nullptr, txt_load(kViewTitle), "", 0, lines, items, 4, nullptr, nullptr) != 1) return 0;
    // The dialog returns the chosen name, not its position. A name that matches no view leaves the
    // former choice, and among equal names the last one is taken.
    for (std::size_t i = 0; i < state->views.size(); ++i)
      if (state->views[i].name == chosen) state->current_view = static_cast<int>(i);
    state->view_number = number;
    StandardView& view = state->views[static_cast<std::size_t>(state->current_view)];
    if (visibility == 0 && transparency == 0) return 3;
    // The answer of the table dialog is not needed: if it is left, the table is unchanged and the
    // main dialog simply opens again.
    if (visibility != 0) VisibilityDialog(&view.visibility, txt_res_field(kTitles, 6));
    if (transparency != 0) TransparencyDialog(&view.transparency, txt_res_field(kTitles, 7));
  }
}

int ViewFilterCommand() {
  using namespace view_cmd_detail;
  if (!view_module.present) {
    msg_show(kNoModuleData, nullptr, 0);
    return 0;
  }
  if (!view_filters.visibility_ready) ResetViewFilters(1, 0);
  static const std::int32_t options[] = {kEdit, kDefaults, IDLIST_END};
  // Asks row by row, with the edit and defaults keywords offered only at the first row.
  for (int row = VIEW_FILTER_FIRST_ROW; row < VIEW_FILTER_ROWS; ++row) {
    const bool first = row == VIEW_FILTER_FIRST_ROW;
    int value = view_filters.visibility[static_cast<std::size_t>(row)];
    const int r = req_ask_int(0, first ? options : nullptr, first ? options : nullptr, &value,
                              row_prompt(row).c_str(), nullptr, 0, nullptr);
    // A 3 means a number was entered: it is stored as on or off, and the next row follows.
    if (r == 3) {
      view_filters.visibility[static_cast<std::size_t>(row)] = value != 0;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kEdit) {
      const int d = VisibilityDialog(&view_filters.visibility, txt_res_field(kTitles, 0));
      // Leaving the dialog ends the command before anything is applied or redrawn.
      if (d != 3) return d;
    } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kDefaults) {
      ResetViewFilters(1, 0);
    }
    // Any answer other than a number stops the questions. The rows answered so far keep their new
    // values and are applied below.
    break;
  }
  view_module.current_view = 0;
  // The hook is optional; when set, it runs before the filters go over the scene.
  if (furn_neighbours.ensure_unique_ids) furn_neighbours.ensure_unique_ids(nullptr);
  ApplyViewFiltersToScene(1, 0);
  return view_redraw_all(nullptr) ? 3 : 0;
}

int TransparencyFilterCommand() {
  using namespace view_cmd_detail;
  if (!view_filters.transparency_ready) ResetViewFilters(0, 1);
  static const std::int32_t options[] = {kEdit, kDefaults, IDLIST_END};
  const std::string prompt = txt_res_field(kTitles, 1);
  const int r = req_ask(options, options, prompt.c_str(), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return 0;
  if (inp_answer.chosen_id == kEdit) {
    // A dialog that is left ends the command without touching the scene.
    if (TransparencyDialog(&view_filters.transparency, prompt.c_str()) != 3) return 0;
  } else if (inp_answer.chosen_id == kDefaults) {
    ResetViewFilters(0, 1);
  } else {
    return 0;
  }
  ApplyViewFiltersToScene(0, 1);
  return view_redraw_all(nullptr) ? 3 : 0;
}

int StandardViewsCommand() {
  using namespace view_cmd_detail;
  if (!view_module.present) {
    msg_show(kNoModuleData, nullptr, 0);
    return 0;
  }
  // Both tables must hold their defaults before they are copied below, or the copies would later
  // put back unfilled switches.
  if (!view_filters.visibility_ready) ResetViewFilters(1, 0);
  if (!view_filters.transparency_ready) ResetViewFilters(0, 1);
  const ViewSwitches visibility = view_filters.visibility, transparency = view_filters.transparency;
  // The dialog starts with number 1 on every run of the command, whatever was entered before.
  view_module.view_number = 1;
  static const std::int32_t options[] = {kChoose, kRestore, IDLIST_END};
  const int r = req_ask(options, options, txt_res_field(kViewPrompt, 0), REQ_F_KEYWORD);
  // Answers other than a keyword go back to the caller unchanged.
  if (r != REQ_KEYWORD) return r;
  if (inp_answer.chosen_id == kRestore) {
    RestoreSavedView();
    return 3;
  }
  if (inp_answer.chosen_id != kChoose) return 0;
  if (view_module.views.empty() || !view_filter_seams.standard_view_build) {
    msg_show(TXT_ID_BARE, txt_res_field(kViewPrompt, 1), 0);
    return 0;
  }
  if (StandardViewDialog(&view_module) != 3) return 0;
  // Number 0 builds in the active view itself. The other views are put back first, and the active
  // one is saved before the build changes it.
  if (view_module.view_number == 0) {
    restore_other_views();
    save_active_view();
  }
  build_standard_view();
  // With a nonzero number the switches from before the command return after the build and are
  // applied to the scene again. With 0 the tables stay as the build left them.
  if (view_module.view_number != 0) {
    view_filters.visibility = visibility;
    view_filters.transparency = transparency;
    ApplyViewFiltersToScene(1, 1);
  }
  view_redraw_all(nullptr);
  return 3;
}
