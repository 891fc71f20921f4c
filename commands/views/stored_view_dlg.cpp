/*
 * Shows the stored views in a modal list and reports the chosen one by its number. SvdRun lives on
 * the stack of stored_view_dialog and is handed to each message, carrying the choice and whether a
 * label is being edited. Importing and deleting change the store at once and then rebuild the list
 * through svd_fill, so cancelling the dialog does not undo them. Stored views are numbered from 1
 * and rows from 0, which is why the code keeps adding or subtracting one.
 */
#include "commands/views/stored_view_dlg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "core/app/app_time.h"
#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/txt.h"
#include "core/scenefile/views.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "frame/help.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tmpl_list_view.h"
#include "platform/ui/ui.h"
#include "render/views/stored_view_ops.h"
#include "render/views/view_rec.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "ui/files/filedlg.h"

namespace {

constexpr int kList = 600, kImport = 201, kDelete = 202, kHelp = 80;
constexpr int kColumnTitles = 5013, kImportTitle = 6123, kImportFailed = 13421, kErrorCaption = 6063;
constexpr int kHelpTopic = 12029;
constexpr int kFirstColumn = 250, kNarrowestSecond = 100;
constexpr int kListBorders = 4;  // the list's frame, both sides
constexpr int kSceneKind = 1;
// Byte offset of an entry's time within its state block; svd_entry_time reads four bytes from
// there.
constexpr int kTimeAt = VIEW_DEF_SIZE + 4 * 8;

struct SvdRun {
  int chosen = 0;
  bool editing = false;  // a label is being edited: commands wait
};

// The time is kept as 32 bits inside a byte block, so it is copied out rather than read through a
// cast pointer, and then widened to time_t.
std::time_t svd_entry_time(const STORED_VIEW& v) {
  std::int32_t t = 0;
  std::memcpy(&t, v.state + kTimeAt, 4);
  return t;
}

void svd_buttons(plat::TmplDialog& d) {
  const bool any = d.list_selection(kList) >= 0;
  d.enable(plat::IDOK, any);
  d.enable(kDelete, any);
}

void svd_fill(plat::TmplDialog& d, SvdRun& run) {
  d.list_reset(kList);
  const int n = views_count();
  for (int i = 1; i <= n; ++i) {
    const STORED_VIEW* v = views_find(nullptr, i);
    const int row = d.list_add(kList, v->name);
    char when[260];
    time_format(nullptr, when, svd_entry_time(*v), 1);
    plat::tmpl_list_set_cell(d, kList, row, 1, when);
  }
  // Brings the choice back into 1..n after any change of the list: with 3 views, a choice of 0 or
  // 7 becomes 1. An empty list gives 0, and the selection below is then row -1, meaning no row.
  if (run.chosen < 1 || run.chosen > n) run.chosen = n > 0 ? 1 : 0;
  d.list_select(kList, run.chosen - 1);
  svd_buttons(d);
}

void svd_start(plat::TmplDialog& d, SvdRun& run) {
  const std::string titles = txt_load(kColumnTitles);
  const plat::UiRect r = d.rect(kList);
  // The second column takes what the first leaves: a list 400 wide gives 400 - 4 - 250 = 146,
  // while one 300 wide would give 46 and gets 100 instead.
  const int second = std::max(kNarrowestSecond, (r.right - r.left) - kListBorders - kFirstColumn);
  plat::tmpl_list_set_columns(d, kList,
                              {{text_field_of(titles.c_str(), 0), kFirstColumn},
                               {text_field_of(titles.c_str(), 1), second}});
  for (int id : {kList, kImport, kDelete, int(plat::IDOK), int(plat::IDCANCEL), kHelp})
    d.set_font(id, plat::ui().dialog_font());
  // The columns have to exist by now, because filling writes the time into the second one.
  svd_fill(d, run);
  d.set_focus(kList);
}

void svd_import(plat::TmplDialog& d, SvdRun& run) {
  char path[PATH_BUFFER_SIZE] = "";
  // The file dialog starts from the current scene's path; without a current scene the path stays
  // empty.
  if (const SCENE_INFO* info = scene_file_state.scene_info_current) text_copy_limited(path, info->path, sizeof path - 1, 0);
  if (!file_dialog_filtered(ftype_filter_one(kSceneKind), 1, path, txt_load(kImportTitle), 0)) return;
  if (!stored_views_import_file(path))
    plat::ui().message_box(d.handle(), txt_load(kImportFailed), txt_load2(kErrorCaption),
                           plat::MB_OK | plat::MB_ICONERROR);
  svd_fill(d, run);
}

void svd_delete(plat::TmplDialog& d, SvdRun& run) {
  const int row = d.list_selection(kList);
  if (row < 0) return;
  stored_view_delete(row + 1);
  // Deleting the last of 5 views while it is chosen moves the choice to 4; deleting the sole view
  // gives 0.
  if (run.chosen > views_count()) run.chosen = views_count();
  svd_fill(d, run);
}

std::intptr_t svd_notify(plat::TmplDialog& d, SvdRun& run, const plat::NotifyHeader* h) {
  switch (h->code) {
    case plat::LVN_ITEMCHANGED: {
      const auto* n = reinterpret_cast<const plat::ListViewNotify*>(h);
      // Moving the selection brings one notice for the row losing it and one for the row gaining
      // it. A loss clears the choice only if no row is selected any more, so a late loss notice
      // cannot wipe out the new choice.
      if (n->new_state & plat::LVIS_SELECTED) run.chosen = n->item + 1;
      else if ((n->old_state & plat::LVIS_SELECTED) && d.list_selection(kList) < 0) run.chosen = 0;
      svd_buttons(d);
      return 0;
    }
    case plat::LVN_BEGINLABELEDIT:
      run.editing = true;
      // One more than a name keeps, as the entry's field is sized.
      plat::tmpl_list_set_edit_limit(d, kList, 80);
      return 0;
    case plat::LVN_ENDLABELEDIT: {
      run.editing = false;
      const auto* n = reinterpret_cast<const plat::ListLabelNotify*>(h);
      // The name is cut to what an entry holds, so the row shows what is kept.
      if (n->text && *n->text && stored_view_rename(n->item + 1, n->text))
        plat::tmpl_list_set_cell(d, kList, n->item, 0, views_find(nullptr, n->item + 1)->name);
      return 0;
    }
    case plat::LVN_ITEMACTIVATE:
      // Activating a row confirms the dialog as OK does, but not in the middle of a label edit.
      if (!run.editing && d.list_selection(kList) >= 0) d.end(plat::IDOK);
      return 0;
    default: return 0;
  }
}

std::intptr_t svd_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                       void* context) {
  auto& run = *static_cast<SvdRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      svd_start(d, run);
      return 0;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      return h && h->id == kList ? svd_notify(d, run, h) : 0;
    }
    case plat::WM_COMMAND: {
      // Enter and Esc typed into the label editor can arrive as IDOK and IDCANCEL. Swallowing
      // commands while editing keeps them from closing the dialog.
      if (run.editing) return 1;
      switch (int(plat::lo_word(wparam))) {
        case plat::IDOK:
          if (d.list_selection(kList) >= 0) d.end(plat::IDOK);
          else d.enable(plat::IDOK, false);
          return 1;
        case plat::IDCANCEL: d.end(0); return 1;
        case kHelp: help_show_topic(kHelpTopic); return 1;
        case kImport: svd_import(d, run); return 1;
        case kDelete: svd_delete(d, run); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

}  // namespace

// svd_fill corrects the preselected number once the dialog starts, so callers may pass any value.
// The choice counts only when the dialog ended with IDOK.
int stored_view_dialog(int preselected) {
  SvdRun run;
  run.chosen = preselected;
  const int code = plat::tmpl_host().run_modal(plat::ui().main_window(), "SEL_STORED_VIEW", &svd_proc, &run, 0);
  return code == plat::IDOK ? run.chosen : 0;
}

int stored_views_import_file(const char* path) {
  BFS s{};
  if (!path || !*path || !bfs_open(&s, path, 1)) return 0;
  const int ok = views_import(&s);
  // The file is closed whether or not its views could be read.
  bfs_close(&s);
  return ok;
}

void stored_view_dialog_restore() {
  const int view = views_state.view_current_index;
  if (view < 0 || view >= VIEW_COUNT) return;
  const VIEW_REC& r = views_state.view_array[view];
  // Checked before the dialog opens, so the user is not asked to choose a view that could not be
  // restored here.
  if (!(r.flags & VIEW_DRAWN) || (r.flags & VIEW_HIDDEN)) return;
  if (const int chosen = stored_view_dialog(0)) view_restore_stored(view, nullptr, chosen);
}
