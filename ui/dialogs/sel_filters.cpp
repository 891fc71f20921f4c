/*
 * Lets the user edit the filters of the selection request in list boxes, and an attribute
 * expression in an edit field. Each filter function turns its part of sel_req into a FilterRun of
 * row values and starting choices; one shared procedure, filter_dlg_proc, shows the rows, and
 * apply_filter writes them back to sel_req on OK or closing. The expression dialog has its own
 * procedure and works on the caller's buffer, which changes only after the text has passed the
 * checker. dlg_sel_filter_run picks the dialog from an option number.
 */
#include "ui/dialogs/sel_filters.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/containers/macstate.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/help.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/eval.h"
#include "macro/value.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

// Empty at start; until the slot is filled, option 17465 shows a message in place of the dialog.
SEL_FILTER_SEAMS sel_filter_seams;

namespace {

// Selects how filter_dlg_proc names a row and which fields of sel_req apply_filter writes.
enum class FilterKind { Types, Classes, Layers };

// One filter dialog's rows: what each row stands for (a type index, a class
// position or a layer number) and whether it starts chosen.
struct FilterRun {
  FilterKind kind;
  // values and chosen run in parallel: list row i stands for values[i] and starts as chosen[i], so
  // both must grow together.
  std::vector<int> values;
  std::vector<bool> chosen;
  bool lock = false;
};

constexpr int kSelfLabel = 301, kSelfCountLabel = 302;

void use_command_font(plat::TmplDialog& d, std::initializer_list<int> ids) {
  plat::FontHandle font = ui_record && ui_record->cmd_font_handle ? ui_record->cmd_font_handle
                                                                  : plat::ui().dialog_font();
  for (int id : ids) d.set_font(id, font);
}

void show_count(plat::TmplDialog& d) { d.set_int(SELF_COUNT, sel_count_list_selection(d, SELF_LIST)); }

// The object types present in the scene's selection.
OMOD_TYPESET selection_types() {
  OMOD_TYPESET types{};
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    typeset_add(&types, e->type);
    // Set to null before each step, so the walk ends when no further entity is handed back.
    ENT_HEADER* next = nullptr;
    lst_next_in_slot(1, e, &next);
    e = next;
  }
  return types;
}

// Reads the controls, so it must run before the dialog ends. Row i is taken as values[i] with no
// data stored in the list, which means the list box must keep the rows in the order they were
// added.
void apply_filter(plat::TmplDialog& d, const FilterRun& run) {
  const bool lock = d.check(SELF_LOCK) == 1;
  std::vector<int> chosen;
  for (std::size_t i = 0; i < run.values.size(); ++i)
    if (d.list_chosen(SELF_LIST, int(i))) chosen.push_back(run.values[i]);
  switch (run.kind) {
    case FilterKind::Types:
      bitset_add(&sel_req.filter_types, omod_table.none);
      for (int t : chosen) bitset_add(&sel_req.filter_types, t);
      sel_req.lock_filter_types = lock;
      break;
    case FilterKind::Classes:
      // The marker is read only when there are object kinds; without them the set is simply
      // emptied.
      if (sys_attrs_state.obj_kinds.count > 0) classset_add(&sel_req.class_set, sys_attrs_state.obj_kinds.markers[1]);
      else sel_req.class_set = {};
      for (int c : chosen) classset_add(&sel_req.class_set, c);
      sel_req.lock_classes = lock;
      break;
    case FilterKind::Layers:
      // Every layer chosen filters nothing: no layer filter is kept at all.
      std::memset(sel_req.layer_list, 0, sizeof sel_req.layer_list);
      // Of five layers with 1 and 4 chosen, the list becomes {1, 4} and the count 2. With all five
      // chosen the count is 0, which uses_LayersFilter reads back as every layer chosen. The list
      // was zeroed above, so no old numbers remain behind the new ones.
      if (chosen.size() == run.values.size()) {
        sel_req.layer_count = 0;
      } else {
        for (std::size_t i = 0; i < chosen.size() && i < std::size_t(SEL_LAYER_MAX); ++i)
          sel_req.layer_list[i] = std::uint8_t(chosen[i]);
        sel_req.layer_count = std::int16_t(chosen.size());
      }
      sel_req.lock_layers = lock;
      break;
  }
}

std::intptr_t filter_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                              void* context) {
  auto* run = static_cast<FilterRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      use_command_font(d, {kSelfLabel, SELF_LIST, kSelfCountLabel, SELF_COUNT, SELF_LOCK, SELF_ALL, SELF_NONE,
                           SELF_FROM_SELECTION, int(plat::IDOK), int(plat::IDCANCEL)});
      wnd_center_on_desktop(d.handle());
      d.list_reset(SELF_LIST);
      for (std::size_t i = 0; i < run->values.size(); ++i) {
        const int v = run->values[i];
        char text[TXT_BUFFER_SIZE] = "";
        if (run->kind == FilterKind::Types) {
          const char* name = txt_load(int(omod_method(v, omod_ops.omod_op_name_text)));
          // A type without a loaded text falls back to its name in omod_table, so its row is not
          // blank.
          std::snprintf(text, sizeof text, "%s", name && *name ? name : omod_table.names[v]);
        } else if (run->kind == FilterKind::Classes) {
          obj_kind_title(v, text, sizeof text);
        } else if (const LAYER_RECORD* layer = layer_at(&layer_table, v)) {
          std::snprintf(text, sizeof text, "%s", layer->name);
        }
        d.list_add(SELF_LIST, text);
        d.list_choose(SELF_LIST, int(i), run->chosen[i]);
      }
      d.set_check(SELF_LOCK, run->lock ? 1 : 0);
      // The entities of a selection give object types, so the button has no use for classes or
      // layers and is hidden there.
      if (run->kind != FilterKind::Types) d.show(SELF_FROM_SELECTION, false);
      show_count(d);
      return 1;
    }
    case plat::WM_CLOSE:
      // Closing keeps what the user chose, as OK does.
      d.send(plat::WM_COMMAND, plat::make_wparam(plat::IDOK, plat::BN_CLICKED), 0);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK) {
        apply_filter(d, *run);
        d.end(plat::IDOK);
      } else if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
      } else if (id == SELF_LIST && code == plat::LBN_SELCHANGE) {
        show_count(d);
      } else if ((id == SELF_ALL || id == SELF_NONE) && code == plat::BN_CLICKED) {
        // Row -1 addresses all rows at once, as in the Win32 list box message.
        d.list_choose(SELF_LIST, -1, id == SELF_ALL);
        // Choosing rows from code raises no LBN_SELCHANGE in a Win32 list box, so the count is
        // refreshed by hand.
        show_count(d);
      } else if (id == SELF_FROM_SELECTION && code == plat::BN_CLICKED && run->kind == FilterKind::Types) {
        // Replaces the present choice: rows whose type is not in the selection are cleared, and
        // selected types without a row are ignored.
        const OMOD_TYPESET present = selection_types();
        for (std::size_t i = 0; i < run->values.size(); ++i)
          d.list_choose(SELF_LIST, int(i), typeset_test(&present, run->values[i]) != 0);
        show_count(d);
      }
      return 1;
    }
    default: return 0;
  }
}

// run is lent to the procedure through the context pointer and must live until the modal dialog
// returns.
int run_filter(const char* name, FilterRun& run) {
  return dlg_run_template(name, plat::ui().main_window(), &filter_dlg_proc, &run, 1);
}

// text is the caller's buffer of SEL_EXPR_MAX + 1 characters; it is read at the start and written
// only on an accepted OK.
struct ExprRun {
  char* text;
};

// Cuts at 256 characters, so 300 typed ones lose the last 44. It is applied on the way in and
// again on OK, so the text checked is exactly the text stored.
std::string cut_expression(std::string text) {
  if (text.size() > std::size_t(SEL_EXPR_MAX)) text.resize(SEL_EXPR_MAX);
  return text;
}

// The expression's shape through the checker; nothing is computed and the
// names it makes are dropped again.
bool expression_passes(const char* text) {
  // Without a macro state there is nothing to check with, and the text counts as failed.
  if (!mac_state) return false;
  MacOwnEvaluation scope;
  int count = 0;
  const int ok = mac_collect_refs(text, 0, nullptr, &count);
  if (!ok) mac_error_report(nullptr);
  // Runs after success and failure alike, so a rejected text leaves no names behind for the next
  // check.
  mac_reset_expression();
  return ok != 0;
}

std::intptr_t expr_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
  auto* run = static_cast<ExprRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      use_command_font(d, {kSelfLabel, SELF_EXPR_EDIT, int(plat::IDOK), int(plat::IDCANCEL), SELF_EXPR_HELP});
      wnd_center_on_desktop(d.handle());
      d.set_text(SELF_EXPR_EDIT, cut_expression(run->text).c_str());
      d.set_focus(SELF_EXPR_EDIT);
      return 0;
    // Closing cancels here, unlike in the filter dialogs, where it applies the choice.
    case plat::WM_CLOSE:
      d.send(plat::WM_COMMAND, plat::make_wparam(plat::IDCANCEL, plat::BN_CLICKED), 0);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        const std::string text = cut_expression(d.text(SELF_EXPR_EDIT));
        // A failed check leaves the dialog open with the typed text in place and the caller's
        // buffer unchanged.
        if (!expression_passes(text.c_str())) {
          d.set_focus(SELF_EXPR_EDIT);
          return 1;
        }
        // The size counts the terminator: 256 characters and the zero.
        std::snprintf(run->text, std::size_t(SEL_EXPR_MAX) + 1, "%s", text.c_str());
        d.end(plat::IDOK);
      } else if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
      } else if (id == SELF_EXPR_HELP && plat::hi_word(wparam) == plat::BN_CLICKED) {
        help_show_topic(SEL_EXPR_HELP_TOPIC);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// Only types the request allows get a row, so row and type numbers differ: with 2, 5 and 7
// allowed, row 1 stands for type 5. This is why apply_filter goes through values.
int uses_ObjectFilter() {
  FilterRun run{FilterKind::Types, {}, {}, sel_req.lock_filter_types != 0};
  for (int t = 0; t < omod_table.type_count; ++t)
    if (bitset_test(&sel_req.allowed_types, t)) {
      run.values.push_back(t);
      run.chosen.push_back(bitset_test(&sel_req.filter_types, t) != 0);
    }
  return run_filter("ObjectFilter", run);
}

int uses_ParamsObjectFilter() {
  FilterRun run{FilterKind::Classes, {}, {}, sel_req.lock_classes != 0};
  // Every class gets a row, up to OMOD_MAX_TYPES, so here the row and the class position are the
  // same number.
  for (int i = 0; i < sys_attrs_state.obj_kinds.count && i < OMOD_MAX_TYPES; ++i) {
    run.values.push_back(i);
    run.chosen.push_back(bitset_test(&sel_req.class_set, i) != 0);
  }
  return run_filter("ParamsObjectFilter", run);
}

int uses_LayersFilter() {
  FilterRun run{FilterKind::Layers, {}, {}, sel_req.lock_layers != 0};
  for (int i = 0; i < layer_table.count && i < LAYER_MAX; ++i) {
    // A layer for which layer_at gives null has no row, so later rows no longer match their layer
    // numbers.
    if (!layer_at(&layer_table, i)) continue;
    // A count of 0 means no layer filter, so every row starts chosen. Otherwise the stored list is
    // searched up to the first match: {1, 4} with count 2 marks layers 1 and 4.
    bool chosen = sel_req.layer_count == 0;
    for (int k = 0; k < sel_req.layer_count && k < SEL_LAYER_MAX && !chosen; ++k)
      chosen = sel_req.layer_list[k] == i;
    run.values.push_back(i);
    run.chosen.push_back(chosen);
  }
  return run_filter("LayersFilter", run);
}

int uses_AttrExpressionString(char* text) {
  if (!text) return 2;
  ExprRun run{text};
  // Cancel and a missing template both fall to 2, since neither gives IDOK.
  return dlg_run_template("AttrExpressionString", plat::ui().main_window(), &expr_dlg_proc, &run, 1) == plat::IDOK
             ? 3
             : 2;
}

// Asks row by row; an empty list gives 0.
int sel_count_list_selection(plat::TmplDialog& dialog, int list_id) {
  int n = 0;
  for (int i = 0, count = dialog.list_count(list_id); i < count; ++i)
    if (dialog.list_chosen(list_id, i)) ++n;
  return n;
}

int dlg_sel_filter_run(std::int32_t option) {
  switch (option) {
    case 17608: return uses_ObjectFilter();
    case 17353: return uses_ParamsObjectFilter();
    case 17349: return uses_LayersFilter();
    case 17465:
      // The slot's own result is passed on unchanged.
      if (sel_filter_seams.RunSelectByColorFilterDialog) return sel_filter_seams.RunSelectByColorFilterDialog();
      msg_show(5367, nullptr, 1);
      return plat::IDCANCEL;
    default: return 0;
  }
}
