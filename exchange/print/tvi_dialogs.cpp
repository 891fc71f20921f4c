/*
 * Writes the images of a view list to files, or offers them for choice before printing. A button's
 * call wraps the list in a TviContextScope, which publishes a context through tvi_context and
 * takes it back at the end of the call; the entry table's objects build a dialog over the context
 * handed to them. In the export dialog the grid holds the file names and check marks: they are
 * copied out into vectors, changed by the free functions and written back, and at OK they go to
 * tvi_export_rows, which works through them row by row. The selection dialog turns the context's
 * entries into yes/no properties and copies the answers back.
 */
#include "exchange/print/tvi_dialogs.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/app/app_record.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "exchange/commands/export_commands.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/print/print_run.h"
#include "fieldpad/fieldpad_host.h"
#include "frame/help.h"
#include "frame/language.h"
#include "platform/files/paths.h"
#include "platform/gridkit/gridctrl.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "render/views/view_image.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlg_place.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

// Points at the context inside a TviContextScope, so it must not be kept beyond that scope.
// tvi_owner takes the dialogs' parent window from it.
TVI_CONTEXT* tvi_context = nullptr;
// Read by the options dialog, which leaves out its second raster page meanwhile.
int tvi_export_busy = 0;

namespace {

constexpr int kMsgWritten = 12560, kMsgExportFailed = 15878;
constexpr int kDefaultType = 4;  // the metafile
// Output codes from VIEW_IMAGE_KIND, while kDefaultType is a position in the list of kinds. The
// two must not be mixed: the metafile is 4 as a position and 6 as a code.
constexpr int kMetafileCode = 6, kOwnFileCode = 308;

// A field that is not there comes as null, from which a std::string must not be built, so it
// becomes an empty text.
std::string tvi_text_field(int id, int n) {
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}

// The folder and the name of a file name; false when either is missing.
bool tvi_split(const std::string& file, std::string* folder, std::string* name) {
  *folder = plat::path_folder(file);
  *name = plat::path_without_extension(plat::path_file_name(file));
  // Both outputs are filled even when the answer is false, so callers hand in spare strings and
  // change the file name only after the test.
  return !folder->empty() && !name->empty();
}

// The clamp keeps the position inside the list before the pointer is dereferenced: -1 becomes 0
// and 12 becomes 9.
const VIEW_IMAGE_KIND& tvi_kind(int type) {
  return *view_image_kind_at(std::clamp(type, 0, TVI_EXPORT_TYPES - 1));
}

}  // namespace

// Entry i stands for image i, an order the selection dialog relies on too. An untitled image is
// named by its number from 1, so the one at index 2 is given 3.
void tvi_entries_from_images(const CViewImageList& list, std::vector<PRINT_IMAGE_ENTRY>* entries) {
  entries->resize(list.images.size());
  for (std::size_t i = 0; i < list.images.size(); ++i) {
    const CViewImage* image = list.images[i];
    PRINT_IMAGE_ENTRY& e = (*entries)[i];
    e.selected = image->value_a ? 1 : 0;
    e.name = !image->title.empty() ? image->title
                                   : plat::c_format(tvi_text_field(TXT_TVI_IMAGES, 0).c_str(), static_cast<int>(i) + 1);
  }
}

// ---- the view export -----------------------------------------------------------------

int tvi_export_type_read() {
  // The default serves only a missing setting; a stored number out of range is moved to the nearer
  // end, so 25 gives 9 and -3 gives 0.
  return std::clamp<int>(opt_get_int("TVIExport.CurType", kDefaultType), 0, TVI_EXPORT_TYPES - 1);
}

// The number counts from 1 and is used only when the image is null or has no title. FillGrid
// passes the grid row, which gives the same number as tvi_entries_from_images.
std::string tvi_default_file(const CViewImage* image, int number, int type) {
  const std::string name = image && !image->title.empty()
                               ? image->title
                               : plat::c_format(tvi_text_field(TXT_TVI_IMAGES, 0).c_str(), number);
  return plat::path_with_trailing_separator(app_user_folder()) + name + tvi_kind(type).extension;
}

// The folder and the bare name are joined without a separator between them, so this relies on
// path_folder leaving the trailing one in place.
bool tvi_file_with_type(std::string* file, int type) {
  std::string folder, name;
  if (!tvi_split(*file, &folder, &name)) return false;
  *file = folder + name + tvi_kind(type).extension;
  return true;
}

// The split only tests that both parts are there. The new name is made from the full file name, so
// the extension stays: plan.dxf is still plan.dxf in the new folder.
bool tvi_file_in_folder(std::string* file, const std::string& folder) {
  std::string old_folder, name;
  if (!tvi_split(*file, &old_folder, &name)) return false;
  *file = plat::path_join(folder, plat::path_file_name(*file));
  return true;
}

// With three names of which the second has no folder, the first is changed, the second and third
// stay as they were, and the result is 1.
int tvi_files_with_type(std::vector<std::string>* files, int type) {
  int changed = 0;
  for (std::string& f : *files) {
    if (!tvi_file_with_type(&f, type)) break;
    ++changed;
  }
  return changed;
}

int tvi_files_in_folder(std::vector<std::string>* files, const std::string& folder) {
  int changed = 0;
  for (std::string& f : *files) {
    if (!tvi_file_in_folder(&f, folder)) break;
    ++changed;
  }
  return changed;
}

// With five rows and focus 2, action 3 checks rows 0 to 2, action 4 rows 2 to 4, action 5 row 2
// alone and action 6 the other four. Each row's box is set anew, so the earlier marks do not
// matter.
void tvi_check_action(std::vector<bool>* checks, int action, int focus) {
  const int n = static_cast<int>(checks->size());
  for (int i = 0; i < n; ++i) {
    bool on = false;
    switch (action) {
      case 1: on = true; break;
      case 2: on = false; break;
      case 3: on = i <= focus; break;
      case 4: on = i >= focus; break;
      case 5: on = i == focus; break;
      case 6: on = i != focus; break;
      // Reached on the first pass, before anything is written, so an unknown action such as 0 or
      // -1 leaves the checks untouched.
      default: return;
    }
    (*checks)[static_cast<std::size_t>(i)] = on;
  }
}

// Chooses the area to draw, then the output size for the format, then the routine that writes, and
// last looks for the file on disk. A null image or an empty file name gives 0 at once.
int tvi_export_view(CViewImage* image, const char* file, int type) {
  if (!image || !file || !*file) return 0;
  const EXPORT_COMMAND_STATE& s = export_command_state;
  const VIEW_IMAGE_KIND& k = tvi_kind(type);
  float lo[2], hi[2];
  // An empty image has no extents to measure, so it falls back to its window even with the switch
  // on.
  if (s.use_extents && !view_image_is_empty(image)) {
    view_get_float_extents(image, lo, hi);
    // The margin is taken from the width and height before either limit moves. Extents of 0 to 200
    // give a margin of 1 and become -1 to 201.
    const float wx = (hi[0] - lo[0]) * 0.005f, wy = (hi[1] - lo[1]) * 0.005f;
    lo[0] -= wx, hi[0] += wx, lo[1] -= wy, hi[1] += wy;
  } else {
    const VP2_MAP& w = image->view.proj.window;
    lo[0] = static_cast<float>(w.wx0), lo[1] = static_cast<float>(w.wy0);
    hi[0] = static_cast<float>(w.wx1), hi[1] = static_cast<float>(w.wy1);
  }
  int size[2];
  if (k.code == kMetafileCode) {
    size[0] = s.metafile_size[0], size[1] = s.metafile_size[1];
  } else if (is_bitmap_export_format(k.code)) {
    size[0] = s.raster_size[0], size[1] = s.raster_size[1];
  } else {
    // Formats that are neither metafile nor bitmap take the plot size; the cast drops any
    // fraction.
    size[0] = static_cast<int>(s.plot_size[0]), size[1] = static_cast<int>(s.plot_size[1]);
  }
  const int origin[2] = {0, 0};
  // This branch passes neither the area nor the size chosen above. The seam may be unset, and then
  // the export fails with 0.
  if (k.code == kOwnFileCode) {
    // The image as a file of its own: the drawing output would leave its objects in the scene.
    if (!view_image_seams.save_own || !view_image_seams.save_own(image, file)) return 0;
  } else if (!view_image_output(image, k.code, file, lo, hi, origin, size, s.flag_b, s.collect)) return 0;
  // An output that answers without making the file has not written it.
  std::error_code ec;
  // The name is held in code page 1251 and is converted for the file system. With the error code
  // given, a missing file or an unreadable path answers false instead of throwing.
  return std::filesystem::is_regular_file(plat::cp1251_to_utf8(file), ec) ? 1 : 0;
}

// A failed row does not end the run and is not counted: with five rows, two checked and one of
// these failing, the result is 1.
int tvi_export_rows(const CViewImageList& list, const std::vector<bool>& checks, const std::vector<std::string>& files,
                    int type, void (*step)(int position, void* context), void* context) {
  int written = 0;
  // The three lists are matched by index, so the shortest sets how far the walk goes.
  const std::size_t n = std::min({list.images.size(), checks.size(), files.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // Called ahead of the check test, so the position moves on over unchecked rows as well: five
    // rows give 0 to 4.
    if (step) step(static_cast<int>(i), context);
    if (!checks[i]) continue;
    const char* file = files[i].c_str();
    if (tvi_export_view(list.images[i], file, type)) {
      msg_show(kMsgWritten, file, 2);
      ++written;
    } else {
      msg_show(kMsgExportFailed, file, 2);
    }
  }
  return written;
}

// ---- the view selection --------------------------------------------------------------

std::string tvi_select_caption(const PRINT_IMAGE_ENTRY& entry, int index, int common_scale, double scale) {
  // The leading number makes captions differ even when two images share a title. CTVISelectDlg
  // depends on that, because it finds its properties by caption.
  std::string caption = plat::c_format("%d) %s", index + 1, entry.name.c_str());
  // One scale serves both the fit test and the percentage, so the two cannot disagree.
  const double at = print_image_scale(entry, common_scale, scale);
  if (!print_image_fits(entry, at))
    caption += plat::c_format(tvi_text_field(TXT_TVI_IMAGES, 3).c_str(), print_image_fit_percent(entry, at).c_str());
  return caption;
}

// ---- the dialogs -----------------------------------------------------------------------

namespace {

// These must match the control numbers in the dialog templates. TVI_ID_PROPERTIES belongs to the
// selection dialog, the others to the export dialog.
enum : int {
  TVI_ID_STATIC = 472,
  TVI_ID_SETTINGS = 201,
  TVI_ID_TYPE = 232,
  TVI_ID_ACTIONS = 231,
  TVI_ID_PROGRESS = 361,
  TVI_ID_GRID = 531,
  TVI_ID_HELP = 80,
  TVI_ID_PROPERTIES = 999,
};
// Position in the actions combo. Action handles it itself, since it changes file names; the other
// positions go to tvi_check_action.
constexpr int kFolderAction = 7;
// Indexed by grid column, together with the defaults below. FillGrid reads the widths and Ok
// stores them.
constexpr const char* kWidthKeys[3] = {"TVIExport.0", "TVIExport.1", "TVIExport.2"};
constexpr int kWidthDefaults[3] = {50, 140, 300};

plat::WindowHandle tvi_owner() {
  if (tvi_context && tvi_context->owner) return static_cast<plat::WindowHandle>(tvi_context->owner);
  return plat::ui().main_window();
}

}  // namespace

// Grid row 0 is the header and row r stands for image r - 1, so vectors taken from the grid are
// shifted by one against its rows. Column 0 shows the number, column 1 the check box with the
// title, column 2 the file name.
class CTVIExportDlg {
 public:
  explicit CTVIExportDlg(TVI_CONTEXT& c) : c_(c), grid_(1, 3, 1, 1) {}
  int Run() {
    const int code = dlg_run_template("#10016", tvi_owner(), &proc, this, 1);
    // Ok and Cancel clear the flag already; clearing it here covers the dialog ending in some
    // other way.
    tvi_export_busy = 0;
    return code == plat::TMPL_MISSING ? DLG_END_FAILED : code;
  }

 private:
  int rows() const { return c_.list ? static_cast<int>(c_.list->images.size()) : 0; }

  // Null when the cell is of another class, which checks() reads as unchecked and Action skips.
  gridkit::CGridCellCheck* check_cell(int row) const {
    return dynamic_cast<gridkit::CGridCellCheck*>(grid_.GetCell(row, 1));
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (int r = 1; r <= rows(); ++r) out.push_back(grid_.GetItemText(r, 2));
    return out;
  }
  // Needs at least rows() names, since each row indexes the vector; files() supplies exactly that
  // many.
  void set_files(const std::vector<std::string>& files) {
    for (int r = 1; r <= rows(); ++r) grid_.SetItemText(r, 2, files[static_cast<std::size_t>(r - 1)]);
  }
  std::vector<bool> checks() const {
    std::vector<bool> out;
    for (int r = 1; r <= rows(); ++r) {
      const gridkit::CGridCellCheck* c = check_cell(r);
      out.push_back(c && c->GetCheck());
    }
    return out;
  }
  // The inner max keeps the upper bound from falling below 1 in an empty list, where clamp would
  // be undefined. A focus on the header row counts as row 1.
  int focus_row() const { return std::clamp(grid_.GetFocusCell().row, 1, std::max(rows(), 1)); }

  void Open(plat::TmplDialog& d) {
    d_ = &d;
    // The anchors are taken before the placement is restored, because the restore is given their
    // width and height.
    anchors_.take(d, {{TVI_ID_STATIC, 0, 0, 0, 0},
                      {TVI_ID_TYPE, 0, 0, 0, 0},
                      {TVI_ID_SETTINGS, 0, 0, 0, 0},
                      {TVI_ID_GRID, 0, 0, 100, 100},
                      {TVI_ID_PROGRESS, 0, 100, 0, 100},
                      {TVI_ID_ACTIONS, 0, 100, 0, 100},
                      {plat::IDOK, 0, 100, 0, 100},
                      {plat::IDCANCEL, 100, 100, 100, 100},
                      {TVI_ID_HELP, 100, 100, 100, 100}});
    dlg_placement_restore(d, "TVIExport.Dlg", anchors_.width(), anchors_.height());
    tvi_export_busy = 1;
    // Must be set before FillGrid, which builds default names with this type's extension.
    type_ = tvi_export_type_read();
    d.show(TVI_ID_PROGRESS, false);
    for (int i = 0, n = txt_res_field_count(TXT_TVI_ACTIONS); i < n; ++i)
      d.list_add(TVI_ID_ACTIONS, tvi_text_field(TXT_TVI_ACTIONS, i).c_str());
    // Position 0 is a resting choice: neither Action nor tvi_check_action does anything for it.
    d.list_select(TVI_ID_ACTIONS, 0);
    // The kinds are added in order, so that a position in the combo can be used directly as the
    // type.
    for (int t = 0; t < TVI_EXPORT_TYPES; ++t) {
      std::vector<std::string> name;
      const VIEW_IMAGE_KIND& k = tvi_kind(t);
      d.list_add(TVI_ID_TYPE, ftype_names(&k.file_kind, 1, name) ? name[0].c_str()
                                                                  : plat::c_format("%s (*%s)", txt_load(6260), k.extension).c_str());
    }
    d.list_select(TVI_ID_TYPE, type_);
    FillGrid();
    const plat::UiRect r = d.rect(TVI_ID_GRID);
    grid_.SetViewport(0, 0, std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1));
    d.set_hook(TVI_ID_GRID, &grid_hook, this);
    // Names taken from an image's text may carry the extension of another type; this brings them
    // in line with the selected one.
    ChangeType(d);
  }

  void FillGrid() {
    const int n = rows();
    grid_.SetRowCount(n + 1);
    grid_.SetColumnCount(3);
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(1);
    grid_.SetEditable(true);
    grid_.SetItemText(0, 0, "");
    grid_.SetItemText(0, 1, tvi_text_field(TXT_TVI_HEADER, 1));
    grid_.SetItemText(0, 2, tvi_text_field(TXT_TVI_HEADER, 2));
    for (int r = 1; r <= n; ++r) {
      const CViewImage* image = c_.list->images[static_cast<std::size_t>(r - 1)];
      grid_.SetRowHeight(r, grid_.GetDefaultRowHeight() + 3);
      grid_.SetItemText(r, 0, std::to_string(r));
      // The cell must become a check cell first, or check_cell would give null on the next line,
      // where the result is used without a test.
      grid_.SetCellType(r, 1, gridkit::CGridCellCheck::Class());
      check_cell(r)->SetCheck(image->value_a != 0);
      grid_.SetItemText(r, 1, image->title);
      grid_.SetItemText(r, 2, image->text.empty() ? tvi_default_file(image, r, type_) : image->text);
    }
    // The context counts images from 0 and the grid from 1 below its header, so current 2 puts the
    // focus on row 3. Without rows the clamp would have no valid range.
    if (n > 0) grid_.SetFocusCell(std::clamp(c_.current + 1, 1, n), 1);
    for (int col = 0; col < 3; ++col) grid_.SetColumnWidth(col, opt_get_int(kWidthKeys[col], kWidthDefaults[col]));
  }

  // A selection out of range keeps the former type. The names are written back whether or not each
  // one changed, and a name without a folder keeps itself and those after it as they were.
  void ChangeType(plat::TmplDialog& d) {
    const int chosen = d.list_selection(TVI_ID_TYPE);
    if (chosen >= 0 && chosen < TVI_EXPORT_TYPES) type_ = chosen;
    std::vector<std::string> f = files();
    tvi_files_with_type(&f, type_);
    set_files(f);
    d.invalidate();
  }

  void Action(plat::TmplDialog& d) {
    const int action = d.list_selection(TVI_ID_ACTIONS);
    const int focus = focus_row();
    if (action == kFolderAction) {
      if (rows() == 0) return;
      // The chooser starts from the focused row's folder and puts its answer in the same string;
      // if it is dismissed, no name changes.
      std::string folder = plat::path_folder(grid_.GetItemText(focus, 2));
      if (!plat::ui().choose_folder(d.handle(), nullptr, nullptr, folder, [](const std::string&) { return true; }))
        return;
      std::vector<std::string> f = files();
      tvi_files_in_folder(&f, folder);
      set_files(f);
    } else {
      std::vector<bool> on = checks();
      // The focus goes from grid rows to vector positions here, so grid row 3 is passed as 2.
      tvi_check_action(&on, action, focus - 1);
      for (int r = 1; r <= rows(); ++r)
        if (gridkit::CGridCellCheck* c = check_cell(r)) c->SetCheck(on[static_cast<std::size_t>(r - 1)]);
    }
    d.invalidate();
  }

  // Passes the kind's output code, not its position in the combo.
  void TypeSettings(plat::TmplDialog&) { export2d_options_button(tvi_kind(type_).code, -1); }

  // The context is the dialog that Ok hands to tvi_export_rows.
  static void progress_step(int position, void* context) {
    auto* d = static_cast<plat::TmplDialog*>(context);
    d->set_pos(TVI_ID_PROGRESS, position);
  }

  // With an empty list the button does nothing and the dialog stays open. Otherwise the dialog
  // ends with OK even when some files failed, since each failure has been told by then.
  void Ok(plat::TmplDialog& d) {
    if (rows() == 0) return;
    for (int col = 0; col < 3; ++col) opt_set_int(kWidthKeys[col], grid_.GetColumnWidth(col));
    opt_set_int("TVIExport.CurType", type_);
    plat::UiBackend& ui = plat::ui();
    const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
    // The actions and OK are hidden while the files are written, so neither can be pressed again
    // in the middle of a run.
    d.show(TVI_ID_ACTIONS, false);
    d.show(plat::IDOK, false);
    d.show(TVI_ID_PROGRESS, true);
    d.set_range(TVI_ID_PROGRESS, 0, rows());
    // Works on copies taken from the grid. The edited names and marks are not copied back into the
    // images here.
    tvi_export_rows(*c_.list, checks(), files(), type_, &progress_step, &d);
    d.show(TVI_ID_ACTIONS, true);
    d.show(plat::IDOK, true);
    d.show(TVI_ID_PROGRESS, false);
    ui.set_cursor(kept);
    // Done before the dialog ends, while it can still be measured. Cancel does not come this way,
    // so it leaves the stored placement alone.
    dlg_placement_save(d, "TVIExport.Dlg");
    tvi_export_busy = 0;
    d.end(DLG_END_OK);
  }

  void Paint(plat::TmplDialog& d) {
    plat::WindowHandle item = plat::ui().dialog_item(d.handle(), TVI_ID_GRID);
    plat::Surface2D* surface = item ? plat::ui().window_surface(item) : nullptr;
    if (!surface) return;
    // The size is taken from the surface at each paint, so the grid follows a resized dialog,
    // while the scroll position is kept.
    grid_.SetViewport(grid_.ScrollX(), grid_.ScrollY(), surface->width(), surface->height());
    grid_.OnDraw(*surface);
  }

  static std::intptr_t grid_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context) {
    auto* self = static_cast<CTVIExportDlg*>(context);
    // The test by range relies on the grid messages being numbered without foreign ones between
    // the first and the last.
    if (message >= plat::TMPL_GRID_CLICK && message <= plat::TMPL_GRID_ROWS) {
      if (!gridkit::tmpl_grid_play(self->grid_, message, wparam, lparam)) return 0;
      d.invalidate();
      return 1;
    }
    // Each half goes through a signed 16-bit type, so a point left of or above the control stays
    // negative: 0xFFFF is read as -1, not 65535.
    const gridkit::GridPoint at{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
    switch (message) {
      case plat::WM_LBUTTONDOWN: self->grid_.OnLButtonDown(at); break;
      case plat::WM_LBUTTONUP: self->grid_.OnLButtonUp(at); break;
      default: return 0;
    }
    d.invalidate();
    return 1;
  }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context) {
    auto* self = static_cast<CTVIExportDlg*>(context);
    switch (message) {
      case plat::WM_INITDIALOG: self->Open(d); return 1;
      case plat::WM_SIZE:
        // The low word is the width and the high word the height: 0x012C0190 is 400 by 300.
        self->anchors_.apply(d, static_cast<int>(lparam & 0xFFFF), static_cast<int>((lparam >> 16) & 0xFFFF));
        return 0;
      case plat::WM_PAINT: self->Paint(d); return 0;
      case plat::WM_COMMAND: {
        const int id = static_cast<int>(plat::lo_word(wparam));
        const unsigned code = plat::hi_word(wparam);
        switch (id) {
          case TVI_ID_TYPE:
            // Other notifications of the combo are taken as handled without any work.
            if (code == plat::CBN_SELCHANGE) self->ChangeType(d);
            return 1;
          case TVI_ID_ACTIONS:
            if (code == plat::CBN_SELCHANGE) self->Action(d);
            return 1;
          case TVI_ID_SETTINGS: self->TypeSettings(d); return 1;
          case TVI_ID_HELP: help_show_topic(0); return 1;
          case plat::IDOK: self->Ok(d); return 1;
          case plat::IDCANCEL:
            tvi_export_busy = 0;
            d.end(DLG_END_CANCEL);
            return 1;
          default: return 0;
        }
      }
      case plat::WM_DESTROY: self->d_ = nullptr; return 0;
      default: return 0;
    }
  }

  // Held by reference, so the caller's context must outlive the dialog.
  TVI_CONTEXT& c_;
  gridkit::CGridCtrl grid_;
  DlgAnchors anchors_;
  plat::TmplDialog* d_ = nullptr;
  int type_ = kDefaultType;
};

// Each entry is one yes/no property, found again by category and caption. The captions are
// therefore built once in Open and kept until Ok.
class CTVISelectDlg {
 public:
  explicit CTVISelectDlg(TVI_CONTEXT& c) : c_(c), category_(tvi_text_field(TXT_TVI_IMAGES, 2)) {}
  int Run() {
    const int code = dlg_run_template("#10012", tvi_owner(), &proc, this, 1);
    return code == plat::TMPL_MISSING ? DLG_END_FAILED : code;
  }

 private:
  void Open(plat::TmplDialog& d) {
    // Without the property control there is nothing to choose in, so the dialog ends as failed and
    // the entries stay as they were.
    if (!pad_.Bind(d, TVI_ID_PROPERTIES)) {
      d.end(DLG_END_FAILED);
      return;
    }
    pad_.SetPropLang(app_is_mode_25() ? 0 : 1);
    captions_.clear();
    for (std::size_t i = 0; i < c_.entries.size(); ++i) {
      const PRINT_IMAGE_ENTRY& e = c_.entries[i];
      captions_.push_back(tvi_select_caption(e, static_cast<int>(i), c_.common_scale, c_.scale));
      pad_.AddProperty(category_.c_str(), captions_.back().c_str(), plat::Variant::from_bool(e.selected != 0), "BBB", 0,
                       true);
    }
    pad_.SetFirstColumnWidth(85, 0);
    wnd_center_on_desktop(d.handle());
  }
  // The second bound keeps the walk to entries that were given a property. Any non-zero answer is
  // stored as 1, and Cancel leaves the flags untouched.
  void Ok(plat::TmplDialog& d) {
    for (std::size_t i = 0; i < c_.entries.size() && i < captions_.size(); ++i)
      c_.entries[i].selected = pad_.GetValue(category_.c_str(), captions_[i].c_str()).integer() != 0 ? 1 : 0;
    d.end(DLG_END_OK);
  }
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
    auto* self = static_cast<CTVISelectDlg*>(context);
    switch (message) {
      case plat::WM_INITDIALOG: self->Open(d); return 1;
      case plat::WM_COMMAND:
        switch (plat::lo_word(wparam)) {
          case plat::IDOK: self->Ok(d); return 1;
          case plat::IDCANCEL: d.end(DLG_END_CANCEL); return 1;
          default: return 0;
        }
      default: return 0;
    }
  }

  TVI_CONTEXT& c_;
  fieldpad::CFieldpad pad_;
  std::string category_;
  std::vector<std::string> captions_;
};

namespace {

// The entry table's objects: the dialog over the context the caller hands in.
template <typename Dialog>
class TviEntry final : public DlgEntryObject {
 public:
  // Must come before Run, which fails without a context. The first value has to be a TVI_CONTEXT
  // pointer, as the cast cannot check it.
  void TakeValues(void* const* values, int count) override {
    context_ = count > 0 ? static_cast<TVI_CONTEXT*>(values[0]) : nullptr;
  }
  int Run() override {
    if (!context_) return DLG_END_FAILED;
    Dialog dialog(*context_);
    return dialog.Run();
  }
  // Nothing to hand back: the dialogs write their results straight into the caller's context.
  void GiveBack(void* const*, int) override {}
  // The destructor is private, so the object has to live on the heap and ends through this call.
  void Destroy() override { delete this; }

 private:
  ~TviEntry() = default;
  TVI_CONTEXT* context_ = nullptr;
};

// The context of one button's work, named process-wide for its time.
class TviContextScope {
 public:
  // The list arrives untyped and must really be a CViewImageList. The former context is kept so
  // that a nested scope gives it back when it ends.
  TviContextScope(void* window, const char* kind, void* list, int index) {
    c_.owner = window;
    c_.text = kind ? kind : "";
    c_.list = static_cast<CViewImageList*>(list);
    c_.current = index;
    if (c_.list) tvi_entries_from_images(*c_.list, &c_.entries);
    kept_ = tvi_context;
    tvi_context = &c_;
  }
  ~TviContextScope() { tvi_context = kept_; }
  // A copy would restore tvi_context a second time, while the pointer named the context inside the
  // first object.
  TviContextScope(const TviContextScope&) = delete;
  TviContextScope& operator=(const TviContextScope&) = delete;
  TVI_CONTEXT& context() { return c_; }

 private:
  TVI_CONTEXT c_;
  TVI_CONTEXT* kept_ = nullptr;
};

}  // namespace

// The scope ends after the dialog's result has been taken, so the context stands for the whole
// run.
int export_view_images(void* window, const char* kind, void* list, int index) {
  if (!list) return 0;
  TviContextScope scope(window, kind, list, index);
  return RunTviExportDialog(&scope.context());
}

int print_view_images(void* window, const char* kind, void* list, int index) {
  if (!list) return 0;
  TviContextScope scope(window, kind, list, index);
  return print_view_images_job(&scope.context());
}

// The table gets plain functions that make a new object at each call; whoever receives it must end
// it with Destroy.
void tvi_dialogs_install() {
  dlg_entry_seams.CTVIExportDlg = [](int) -> DlgEntryObject* { return new TviEntry<CTVIExportDlg>(); };
  dlg_entry_seams.CTVISelectDlg = [](int) -> DlgEntryObject* { return new TviEntry<CTVISelectDlg>(); };
}
