/*
 * Runs a dialog that lists the visible modeless windows and acts on the selected rows. Opening it
 * sizes the headers, fills the list from modeless_list() and sets the buttons; after that,
 * commands arrive in proc and go to one method per action. The list box and rows_ run in parallel,
 * row n of one being the window at index n of the other, so the two must change together. Handles
 * are kept rather than entries, and the actions look the entry up again before they touch a
 * window.
 */
#include "ui/dialogs/window_list.h"

#include <cstdint>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "frame/help.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/modeless.h"
#include "ui/dialogs/wndplace.h"

namespace {

constexpr const char* kListTemplate = "#10067";
constexpr int kRows = 601, kActivate = 201, kCloseWindows = 202, kRestore = 203, kMinimise = 204;
constexpr int kCloseAfter = 431, kListHelp = 80, kListTexts = 13723;
constexpr int kHeaders[3] = {471, 472, 473};
constexpr int kHighlight = 13, kHighlightText = 14, kCellPad = 4;
// Used both ways: compared with what window_state returns and passed to window_show_state.
enum : int { kMinimised = 0, kRestored = 1, kMaximised = 3 };

// Made with new by the factory in window_list_install and freed through Destroy, so it must not be
// used after that call. It takes no values in and gives none back.
class AdmListDlg final : public DlgEntryObject {
 public:
  void TakeValues(void* const*, int) override {}
  int Run() override { return dlg_run_template(kListTemplate, plat::ui().main_window(), &proc, this, 1); }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context) {
    // The context is the object that Run passed along with proc.
    auto* self = static_cast<AdmListDlg*>(context);
    switch (message) {
      case plat::WM_INITDIALOG:
        self->place_headers(d);
        // Nothing can be acted on before a row is selected; fill then sets the buttons again from
        // the actual selection.
        for (int id : {kActivate, kCloseWindows, kRestore, kMinimise}) d.enable(id, false);
        self->fill(d);
        wnd_center_on_desktop(d.handle());
        return 0;
      case plat::WM_DRAWITEM:
        if (lparam) draw_row(d, *reinterpret_cast<const plat::DrawItem*>(lparam));
        return 1;
      case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
      case plat::WM_COMMAND: {
        const int id = static_cast<int>(plat::lo_word(wparam));
        switch (id) {
          case kRows:
            // Other notifications of the list are taken as handled but change nothing.
            if (plat::hi_word(wparam) == plat::LBN_SELCHANGE) self->enable_buttons(d);
            return 1;
          case kActivate: self->activate(d); return 1;
          case kCloseWindows: self->close_chosen(d); return 1;
          case kRestore:
          case kMinimise: self->show_chosen(d, id == kRestore ? kRestored : kMinimised); return 1;
          case kListHelp: help_show_topic(0); return 1;
          case plat::IDOK:
          case plat::IDCANCEL: d.end(id); return 1;
          default: return 0;
        }
      }
      default: return 0;
    }
  }

  // The windows still there, each with its row.
  void fill(plat::TmplDialog& d) {
    // List and rows_ are emptied together and filled in the same order, which keeps their indexes
    // equal.
    d.list_reset(kRows);
    rows_.clear();
    for (const MODELESS_DLG& m : modeless_list()) {
      if (m.hidden || !m.window || !plat::ui().window_exists(m.window)) continue;
      rows_.push_back(m.window);
      d.list_add(kRows, row_text(m).c_str());
    }
    enable_buttons(d);
  }
  static std::string row_text(const MODELESS_DLG& m) {
    const int state = plat::ui().window_state(m.window);
    // Fields 3 to 5 of the text are the state names; fields 0 to 2 of the same text are the column
    // titles.
    const int field = state == kMinimised ? 3 : state == kMaximised ? 4 : 5;
    return m.title + "\t" + plat::ui().window_text(m.window) + "\t" + txt_res_field(kListTexts, field);
  }
  // The column titles over the list, each as wide as its column.
  static void place_headers(plat::TmplDialog& d) {
    const plat::UiRect list = d.rect(kRows);
    // The same function gives draw_row its widths, so titles and cells stay in line.
    const std::array<int, 3> widths = window_list_columns(list.right - list.left);
    int x = list.left;
    for (int c = 0; c < 3; ++c) {
      plat::UiRect r = d.rect(kHeaders[c]);
      const int h = r.bottom - r.top;
      // The header keeps its own height and is set so that its bottom edge touches the top of the
      // list.
      r.left = x, r.right = x + widths[static_cast<std::size_t>(c)], r.bottom = list.top, r.top = list.top - h;
      d.move(kHeaders[c], r);
      d.set_text(kHeaders[c], txt_res_field(kListTexts, c));
      x = r.right;
    }
  }
  // A row: its three tab-separated texts, each cut at its column.
  static void draw_row(plat::TmplDialog& d, const plat::DrawItem& item) {
    if (!item.surface || item.item_id < 0) return;
    plat::Surface2D& s = *item.surface;
    const bool selected = (item.state & plat::ODS_SELECTED) != 0;
    s.fill_rect(item.rect, plat::ui().system_color(selected ? kHighlight : plat::COLOR_WINDOW));
    const std::uint32_t ink = selected ? plat::ui().system_color(kHighlightText) : 0;
    const plat::UiRect list = d.rect(kRows);
    const std::array<int, 3> widths = window_list_columns(list.right - list.left);
    std::size_t from = 0;
    int x = item.rect.left;
    for (int c = 0; c < 3; ++c) {
      // The first two cells end at a tab and the third takes the rest: "A\tB\tC" gives A, B and C.
      // A text with too few tabs leaves the remaining columns blank.
      const std::size_t tab = c < 2 ? item.text.find('\t', from) : std::string::npos;
      const std::string cell = item.text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
      // The clip ends 4 pixels before the next column, so a long caption is cut there and does not
      // run into its neighbour.
      const plat::UiRect clip{x, item.rect.top, x + widths[static_cast<std::size_t>(c)] - kCellPad, item.rect.bottom};
      s.set_clip(&clip);
      s.draw_text(x + kCellPad, item.rect.top + 1, cell.c_str(), static_cast<int>(cell.size()), ink);
      x += widths[static_cast<std::size_t>(c)];
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    // The clip is lifted again so that later drawing on this surface is not cut to the last cell.
    s.set_clip(nullptr);
  }
  // Collects the selected rows in ascending order as a copy, which callers can walk while they
  // change the list.
  std::vector<int> chosen(plat::TmplDialog& d) {
    std::vector<int> out;
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
      if (d.list_chosen(kRows, row)) out.push_back(row);
    return out;
  }
  void enable_buttons(plat::TmplDialog& d) {
    const std::size_t n = chosen(d).size();
    // Activating makes sense for one window only; the other three actions work on several.
    d.enable(kActivate, n == 1);
    for (int id : {kCloseWindows, kRestore, kMinimise}) d.enable(id, n >= 1);
  }
  // Finds the current entry of a window, or null when it has left the list or been hidden since
  // the rows were filled. The pointer goes into modeless_list(), so it should not be held across a
  // change of that list.
  const MODELESS_DLG* entry_of(plat::WindowHandle window) {
    for (const MODELESS_DLG& m : modeless_list())
      if (m.window == window && !m.hidden) return &m;
    return nullptr;
  }
  void activate(plat::TmplDialog& d) {
    const std::vector<int> rows = chosen(d);
    if (rows.size() != 1) return;
    plat::WindowHandle w = rows_[static_cast<std::size_t>(rows[0])];
    // If the window has gone in the meantime nothing is activated, but the dialog still closes
    // with OK.
    if (entry_of(w) && plat::ui().window_exists(w)) {
      plat::ui().window_show_state(w, kRestored);
      plat::ui().window_activate(w);
    }
    d.end(plat::IDOK);
  }
  void close_chosen(plat::TmplDialog& d) {
    const std::vector<int> rows = chosen(d);
    for (int row : rows) {
      plat::WindowHandle w = rows_[static_cast<std::size_t>(row)];
      if (!entry_of(w)) continue;
      // The entry goes first, and goes even when the window itself no longer exists; only an
      // existing window is destroyed.
      modeless_remove(w);
      if (plat::ui().window_exists(w)) plat::ui().window_destroy(w);
    }
    modeless_menu_rebuild();
    if (d.check(kCloseAfter)) {
      d.end(plat::IDOK);
      return;
    }
    // Closing shortens the list, so the rows are rebuilt from scratch to match the remaining
    // windows.
    fill(d);
  }
  void show_chosen(plat::TmplDialog& d, int state) {
    for (int row : chosen(d)) {
      plat::WindowHandle w = rows_[static_cast<std::size_t>(row)];
      const MODELESS_DLG* m = entry_of(w);
      if (!m || !plat::ui().window_exists(w)) continue;
      plat::ui().window_show_state(w, state);
      // Read after the state change so that the row shows the new state.
      const std::string text = row_text(*m);
      // The row is replaced at its own index, which keeps it matched to rows_, and then selected
      // again so that a further button press acts on the same windows.
      d.list_delete(kRows, row);
      d.list_insert(kRows, row, text.c_str());
      d.list_choose(kRows, row, true);
    }
    if (d.check(kCloseAfter)) d.end(plat::IDOK);
  }

  std::vector<plat::WindowHandle> rows_;
};

}  // namespace

// Each width is cut on its own, so the sum can fall short of the list: 333 gives 133, 133 and 66,
// one pixel less. A negative width counts as 0.
std::array<int, 3> window_list_columns(int width) {
  const int w = std::max(width, 0);
  return {w * 40 / 100, w * 40 / 100, w * 20 / 100};
}

void window_list_install() {
  dlg_entry_seams.CAdmListDlg = [](int) -> DlgEntryObject* { return new AdmListDlg; };
}
