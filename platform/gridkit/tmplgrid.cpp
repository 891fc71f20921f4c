/*
 * Turns messages from a dialog's answer script into calls on the grid's own input handlers, so a
 * scripted click or key runs the same code as a real one. tmpl_grid_show gives the grid its
 * placeholder's size and hands it to the installed view maker, if there is one; tmpl_grid_play
 * needs only the grid and works without a view.
 */
#include "platform/gridkit/tmplgrid.h"

#include <algorithm>

#include "platform/gridkit/gridctrl.h"
#include "platform/ui/dlg_template.h"

namespace gridkit {

namespace {

unsigned grid_mods(std::intptr_t keymods) {
  return ((keymods & plat::KEYMOD_CTRL) ? MOD_CTRL : 0u) | ((keymods & plat::KEYMOD_SHIFT) ? MOD_SHIFT : 0u);
}

// A click in the middle of the cell: down and up there, as the mouse gives them.
bool click(CGridCtrl& grid, int row, int col) {
  if (!grid.IsValid(row, col)) return false;
  // Scrolling comes before the rectangle is read, as it can move the cell.
  grid.EnsureVisible(row, col);
  plat::UiRect r{};
  if (!grid.GetCellRect(row, col, r)) return false;
  const GridPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  grid.OnLButtonDown(at);
  grid.OnLButtonUp(at);
  return true;
}

TmplGridViewMaker g_tmpl_grid_view_maker = nullptr;

}  // namespace

void tmpl_grid_set_view_maker(TmplGridViewMaker maker) { g_tmpl_grid_view_maker = maker; }

bool tmpl_grid_show(plat::TmplDialog& dialog, int id, CGridCtrl& grid) {
  const plat::UiRect r = dialog.rect(id);
  // The size is at least 1 x 1 even for an empty placeholder; the scroll position is kept.
  grid.SetViewport(grid.ScrollX(), grid.ScrollY(), std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1));
  return g_tmpl_grid_view_maker && g_tmpl_grid_view_maker(dialog, id, grid);
}

bool tmpl_grid_play(CGridCtrl& grid, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case plat::TMPL_GRID_CLICK: return click(grid, static_cast<int>(wparam), static_cast<int>(lparam));
    case plat::TMPL_GRID_KEY:
      grid.OnKeyDown(static_cast<unsigned>(wparam), grid_mods(lparam));
      return true;
    case plat::TMPL_GRID_ROWS: {
      const int first = static_cast<int>(wparam), last = static_cast<int>(lparam);
      // A reversed range is refused, not swapped.
      if (first > last || !grid.IsValid(first, 0) || !grid.IsValid(last, 0)) return false;
      grid.SetSelectedRange(first, 0, last, grid.GetColumnCount() - 1);
      grid.SetFocusCell(first, grid.GetFixedColumnCount());
      return true;
    }
    case plat::TMPL_GRID_TYPE: {
      const auto* t = reinterpret_cast<const plat::TmplGridType*>(lparam);
      if (!t || !grid.IsValid(t->row, t->col)) return false;
      grid.SetFocusCell(t->row, t->col);
      const std::string text = t->text ? t->text : "";
      // The first character starts the edit (F2 for no text), the rest is typed.
      if (text.empty()) grid.OnKeyDown(VK_F2, 0);
      else grid.OnChar(static_cast<unsigned char>(text.front()));
      CInPlaceEditor* editor = grid.GetEditor();
      if (!editor) return false;
      if (text.size() > 1) editor->Type(std::string_view(text).substr(1));
      // For "42" the edit opens with '4' and Type gets "2". The editor is asked for again because
      // typing may already have ended the edit, and then there is nothing left to send the key to.
      if ((editor = grid.GetEditor())) editor->Key(t->escape ? VK_ESCAPE : VK_RETURN);
      return true;
    }
    default: return false;
  }
}

}  // namespace gridkit
