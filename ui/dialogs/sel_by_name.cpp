/*
 * Shows named records in a list box and writes the user's choice back into them, and passes the
 * remembered folder on to a folder chooser. sel_by_name_run wraps the caller's array and caption
 * in a SelByName and lends it to the dialog procedure, which fills the list at start and touches
 * the records again only on OK.
 */
#include "ui/dialogs/sel_by_name.h"

#include <cstdio>

#include "core/app/app_record.h"
#include "macro/objnames.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/sel_filters.h"
#include "ui/dialogs/wndplace.h"

BROWSE_SEAMS browse_seams;
char browse_folder[260];

namespace {

struct SelByName {
  BARR* array;
  const char* caption;
};

plat::FontHandle name_list_font() {
  // The dialog font stands in until the application's command font exists.
  return ui_record && ui_record->cmd_font_handle ? ui_record->cmd_font_handle : plat::ui().dialog_font();
}

void show_name_count(plat::TmplDialog& d) { d.set_int(SELNAME_COUNT, sel_count_list_selection(d, SELNAME_LIST)); }

std::intptr_t sel_by_name_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                               void* context) {
  auto* run = static_cast<SelByName*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      wnd_center_on_desktop(d.handle());
      d.set_caption(run->caption ? run->caption : "");
      d.set_font(SELNAME_LIST, name_list_font());
      d.set_font(SELNAME_COUNT, name_list_font());
      d.list_reset(SELNAME_LIST);
      for (std::int32_t i = 0; i < run->array->count; ++i) {
        const auto* item = static_cast<const OBJNAME_ITEM*>(barr_at(run->array, i));
        const int row = d.list_add(SELNAME_LIST, item ? item->name : "");
        // The array position travels with the row, so OK finds the record by this number and not
        // by the row's place in the list.
        if (row >= 0) d.list_set_data(SELNAME_LIST, row, i);
      }
      show_name_count(d);
      d.enable(SELNAME_COUNT, false);
      d.enable(SELNAME_LABEL, false);
      d.set_focus(SELNAME_LIST);
      // 0 keeps the focus just set, as the Win32 rule for WM_INITDIALOG has it.
      return 0;
    }
    case plat::WM_CLOSE:
      d.send(plat::WM_COMMAND, plat::make_wparam(plat::IDCANCEL, plat::BN_CLICKED), 0);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        for (int row = 0, rows = d.list_count(SELNAME_LIST); row < rows; ++row) {
          auto* item = static_cast<OBJNAME_ITEM*>(barr_at(run->array, std::int32_t(d.list_data(SELNAME_LIST, row))));
          // Written for unchosen rows too, so an old mark does not survive OK. A null item has an
          // empty row and is passed over.
          if (item) item->selected = d.list_chosen(SELNAME_LIST, row) ? 1 : 0;
        }
        d.end(1);
      } else if (id == plat::IDCANCEL) {
        d.end(0);
      } else if (id == SELNAME_LIST && plat::hi_word(wparam) == plat::LBN_SELCHANGE) {
        show_name_count(d);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

int sel_by_name_run(BARR* array, const char* caption) {
  if (!array) return 0;
  SelByName run{array, caption};
  const int result = dlg_run_template("SEL_BY_NAME", plat::ui().main_window(), &sel_by_name_proc, &run, 1);
  // OK ends with 1; 0 and negative results both count as not confirmed.
  return result > 0 ? 3 : 0;
}

int browse_run(char* text) {
  // Filled from the start folder only while empty, so a folder remembered earlier is kept.
  if (!browse_folder[0] && app_record) std::snprintf(browse_folder, sizeof browse_folder, "%s", app_record->start_folder);
  return browse_seams.browse_dialog ? browse_seams.browse_dialog(browse_folder, text) : 0;
}
