// The window procedures of the status bar, the command panel, the service
// panel with its splitter and lower pane, and the menu sub-panel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/app/app_record.h"
#include "frame/bars/bar_draw.h"
#include "frame/bars/bar_windows.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/command_panel.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/bars/service_panel.h"
#include "frame/bars/progress.h"
#include "frame/bars/status_bar.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/image_list.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/toolbar_window.h"
#include "frame/window/frame_commands.h"
#include "platform/ui/raster.h"
#include "platform/ui/window.h"

using plat::UiRect;

namespace {
// Only bit 0x80 counts: it makes the option list draw large rows with pictures.
std::uint8_t optlist_style = 0x80;
}  // namespace

// The style is stored before the pane is looked for, so it may be set while no pane exists; the
// next one to be painted uses it.
void optlist_set_style(std::uint8_t style) {
  optlist_style = style & 0x80;
  if (bars_state.servpanel.lower && plat::wnd_exists(bars_state.servpanel.lower))
    plat::wnd_invalidate(bars_state.servpanel.lower);
}

namespace {

constexpr int kStatusChildId = 999;
// The same number as the status bar's child id does not clash: this pane is a child of the service
// panel, the status bar a child of the window named in its creation record.
constexpr int kLowerPaneId = 999;
constexpr int kSplitterId = 1000;
constexpr std::uint32_t kIndicatorCommand = 2039;
// Reaches the option list and the menu sub-panel as WM_COMMAND and makes them drop their hot row.
constexpr unsigned kLeaveCommand = 1399;

// Cuts the text to the buffer, terminator included, and still returns 1: "StatusBar" in 4 bytes
// becomes "Sta". Only a missing buffer or a size of 0 or less gives 0.
int bars_copy_text(std::intptr_t buffer, std::intptr_t size, const char* text) {
  if (!buffer || size <= 0) return 0;
  std::snprintf(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(size), "%s", text);
  return 1;
}

// Either address may be 0 when the caller wants one dimension only.
void bars_set_size(std::intptr_t a, std::intptr_t b, int width, int height) {
  if (a) *reinterpret_cast<int*>(a) = width;
  if (b) *reinterpret_cast<int*>(b) = height;
}

// A panel's own block of the settings stream: written whole, or read whole
// and refused by its reader when short or out of range.
int bars_block_save(std::intptr_t stream, int (*write)(std::uint8_t*), int size) {
  // The size must not exceed these 32 bytes. The writer fills the block even without a stream; the
  // result is then 0.
  std::uint8_t block[32];
  write(block);
  return stream && bfs_write(reinterpret_cast<BFS*>(stream), static_cast<std::uint32_t>(size), block) ? 1 : 0;
}

int bars_block_load(std::intptr_t stream, int (*read)(const std::uint8_t*, int), int size) {
  std::uint8_t block[32];
  if (!stream) return 0;
  const auto got = bfs_read(reinterpret_cast<BFS*>(stream), block, static_cast<std::uint32_t>(size));
  return read(block, static_cast<int>(got));
}

void bars_redraw_subpanel() {
  if (bars_state.subpan_window) plat::wnd_invalidate(bars_state.subpan_window);
}

UiRect bars_client(plat::WindowHandle window) {
  int w = 0, h = 0;
  plat::wnd_client_size(window, &w, &h);
  return {0, 0, w, h};
}

// Use this in WM_PAINT only, where lparam carries the surface; in mouse messages the same
// parameter holds packed coordinates.
plat::Surface2D* bars_surface(std::intptr_t lparam) { return reinterpret_cast<plat::Surface2D*>(lparam); }

// The frame's context menu at a point of a window (right press with the key
// flags, or the middle press).
void bars_context_menu(plat::WindowHandle window, unsigned message, std::uintptr_t keys, std::intptr_t lparam) {
  const int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
  if (message == plat::WM_MBUTTONDOWN)
    frame_show_context_menu(window, static_cast<std::uint32_t>(plat::wnd_make_lparam(x, y)));
  else
    frame_show_context_menu_ex(window, static_cast<unsigned>(keys), x, y);
}

// --- Status bar ---

std::intptr_t status_bar_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                              std::intptr_t lparam) {
  switch (message) {
    case plat::WM_SIZE: status_layout(bars_client(window)); return 0;
    case plat::WM_PAINT: {
      plat::Surface2D* s = bars_surface(lparam);
      const UiRect client = bars_client(window);
      s->fill_rect(client, bars::sys_colour(plat::COLOR_BTNFACE));
      // Laying out again here makes the cells fit the client area being painted, even if something
      // changed since the last WM_SIZE. The edges and texts below rely on these cells.
      status_layout(client);
      for (int i = 0; i < bars_state.status_bar.cell_count; ++i) {
        const UiRect& c = bars_state.status_bar.cells[i];
        // The edge lies one pixel outside the cell, so the text keeps the whole cell.
        bars::edge(s, {c.left - 1, c.top - 1, c.right + 1, c.bottom + 1}, true);
      }
      // Long work's gauge or wait indicator takes the general cell's place.
      if (bars_state.status_bar.cell_count < 1 || !progress_paint(s, bars_state.status_bar.cells[0]))
        status_text_draw(s, 0, bars_state.status_bar.text, bars::sys_colour(bars::SYS_BTNTEXT));
      status_draw_items(s, 1);
      return 0;
    }
    case plat::WM_LBUTTONUP:
    case plat::WM_RBUTTONUP: {
      std::int32_t item = 0;
      if (!status_cell_at_point(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam), nullptr, &item)) return 0;
      // An item without a record gives command 0, and nothing runs. Otherwise the released button
      // chooses between the item's two commands.
      const STATUS_ITEM* rec = panel_rec<STATUS_ITEM>(item);
      const std::int32_t command = !rec ? 0 : message == plat::WM_LBUTTONUP ? rec->command_left : rec->command_right;
      if (command) frame_on_command(static_cast<std::uint32_t>(command), window);
      return 0;
    }
    case plat::WM_RBUTTONDOWN: {
      std::int32_t item = 0;
      const bool on_item =
          status_cell_at_point(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam), nullptr, &item);
      const STATUS_ITEM* rec = panel_rec<STATUS_ITEM>(item);
      // An item with a right-button command of its own suppresses the context menu here, because
      // that command runs when the button is released; without this test one right click would
      // bring up both.
      if (!on_item || !rec || !rec->command_right) bars_context_menu(window, message, wparam, lparam);
      return 0;
    }
    case plat::WM_MBUTTONDOWN: bars_context_menu(window, message, wparam, lparam); return 0;
    case plat::WM_DESTROY:
      // The comparison keeps the end of an older window from clearing the handle of a newer one.
      if (bars_state.status_bar.window == window) bars_state.status_bar.window = nullptr;
      return 0;
    default: return 0;
  }
}

// --- Command panel and indicator ---

std::intptr_t cmd_slot_proc(plat::WindowHandle, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    plat::Surface2D* s = bars_surface(lparam);
    s->fill_rect({0, 0, s->width(), s->height()}, bars::sys_colour(plat::COLOR_WINDOW));
  }
  return 0;
}

// Outside the scene kind the indicator is embossed: what it draws becomes a
// highlight one pixel down and right and a shadow in place.
void indicator_draw_in_panel(plat::Surface2D* s, const UiRect& r) {
  s->fill_rect(r, bars::sys_colour(plat::COLOR_BTNFACE));
  const std::int32_t kind = status_current_kind();
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  // The first entry in the list of window kinds counts as the scene kind. With no current kind, or
  // no list, the embossed drawing below is used.
  if (kind && kinds && kind == kinds->first) {
    indicator_draw(s, r, 0);
    return;
  }
  const int w = r.right - r.left, h = r.bottom - r.top;
  // An empty rectangle leaves nothing to emboss, so no mask of zero or negative size is ever made.
  if (w <= 0 || h <= 0) return;
  constexpr std::uint32_t kBlank = 0x00FFFFFF;
  // The indicator is drawn off screen first, and whatever differs from the blank colour counts as
  // its shape. A pixel the indicator paints in exactly that white is therefore taken as
  // background.
  plat::RasterSurface mask(w, h, kBlank);
  if (!indicator_draw(&mask, {0, 0, w, h}, 1)) return;
  // The highlight is shifted by one pixel and would otherwise spill past the right and bottom
  // edges of the rectangle.
  s->set_clip(&r);
  // The number in each pair is the shift in both directions. A mask pixel at (3, 4) gives a
  // highlight at (4, 5) and then a shadow at (3, 4), both counted from the rectangle's corner. The
  // highlight pass ends before the shadow pass begins, so the shadow wins where they meet.
  for (const auto& [dx, colour] : {std::pair{1, plat::COLOR_BTNHIGHLIGHT}, std::pair{0, plat::COLOR_BTNSHADOW}})
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (mask.pixel(x, y) != kBlank)
          s->fill_rect({r.left + x + dx, r.top + y + dx, r.left + x + dx + 1, r.top + y + dx + 1},
                       bars::sys_colour(colour));
  s->set_clip(nullptr);
}

std::intptr_t cmdpanel_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                   std::intptr_t lparam) {
  // The panel must be stored in the state before its window is created, as cmdpanel_handler does.
  // Otherwise WM_CREATE would end here and the command window would not be made.
  if (!panel_rec<PANEL>(bars_state.cmdpanel.panel)) return 0;
  switch (message) {
    case plat::WM_CREATE: {
      // A command window that exists already is taken over by the new panel window instead of
      // being created a second time.
      if (!plat::wnd_exists(bars_state.cmdpanel.command_window))
        bars_state.cmdpanel.command_window = plat::wnd_create(kBarCommandSlotClass, window, {0, 0, 0, 0}, 1);
      else
        plat::wnd_set_parent(bars_state.cmdpanel.command_window, window);
      // By the Windows convention -1 from WM_CREATE refuses the window; a command panel without
      // its command window is of no use.
      if (!bars_state.cmdpanel.command_window) return -1;
      plat::wnd_show(bars_state.cmdpanel.command_window, true);
      return 0;
    }
    case plat::WM_SIZE: {
      const PANEL* panel = panel_rec<PANEL>(bars_state.cmdpanel.panel);
      // Placement 1 is the fallback when the panel's record cannot be found.
      cmdpanel_relayout(window, panel ? panel->placement & PANEL_PLACE_MASK : 1);
      return 0;
    }
    case plat::WM_PAINT: {
      plat::Surface2D* s = bars_surface(lparam);
      const UiRect client = bars_client(window);
      s->fill_rect(client, bars::sys_colour(plat::COLOR_BTNFACE));
      const PANEL* panel = panel_rec<PANEL>(bars_state.cmdpanel.panel);
      UiRect command{}, indicator{};
      // A result of 0 means the indicator is not drawn, while the command window's edge below is
      // drawn in either case. The layout is computed into locals, so painting leaves the stored
      // indicator rectangle as it was.
      if (cmdpanel_layout(panel ? panel->placement & PANEL_PLACE_MASK : 1, client, &command, &indicator)) {
        indicator_draw_in_panel(s, indicator);
        bars::edge(s, {indicator.left - 1, indicator.top - 1, indicator.right + 1, indicator.bottom + 1}, true);
      }
      bars::edge(s, {command.left - 1, command.top - 1, command.right + 1, command.bottom + 1}, true);
      return 0;
    }
    case plat::WM_LBUTTONUP: {
      const int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
      const UiRect& i = bars_state.cmdpanel.indicator;
      // This tests the rectangle cmdpanel_relayout stored, so a changed layout must go through
      // that function for clicks to land. Left and top belong to the rectangle, right and bottom
      // do not; an empty one never matches.
      if (x >= i.left && x < i.right && y >= i.top && y < i.bottom) frame_on_command(kIndicatorCommand, window);
      return 0;
    }
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN: bars_context_menu(window, message, wparam, lparam); return 0;
    case plat::WM_DESTROY:
      if (bars_state.cmdpanel.window == window) bars_state.cmdpanel.window = nullptr;
      // The command window is a child and goes down with the panel, so its handle is dropped too
      // and the next WM_CREATE makes a new one.
      bars_state.cmdpanel.command_window = nullptr;
      return 0;
    default: return 0;
  }
}

// --- Service panel ---

std::intptr_t splitter_proc(plat::WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  switch (message) {
    case plat::WM_PAINT: panel_band_draw_grip(bars_surface(lparam), bars_client(window)); return 0;
    case plat::WM_SETCURSOR:
      if (bars_state.bar_resources.splitter_cursor) plat::ui().set_cursor(bars_state.bar_resources.splitter_cursor);
      // The 1 reports the cursor as dealt with, also when no splitter cursor is loaded.
      return 1;
    case plat::WM_LBUTTONDOWN: {
      int w = 0, h = 0;
      plat::wnd_client_size(window, &w, &h);
      // The offset is the press measured from the band's lower edge: in a band 8 pixels high a
      // press at y = 3 gives -5. Sending it along with each move lets the drag allow for where the
      // band was gripped. The call returns only when the drag is over.
      servpanel_splitter_drag(plat::wnd_parent(window), plat::wnd_lparam_y(lparam) - h);
      return 0;
    }
    default: return 0;
  }
}

std::intptr_t servpanel_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t,
                                    std::intptr_t lparam) {
  // As with the command panel, servpanel_handler has to store the panel first, or WM_CREATE would
  // make neither the lower pane nor the splitter.
  if (!panel_rec<PANEL>(bars_state.servpanel.panel)) return 0;
  switch (message) {
    case plat::WM_CREATE:
      bars_state.servpanel.lower = plat::wnd_create(kBarOptionListClass, window, {0, 0, 0, 0}, kLowerPaneId);
      bars_state.servpanel.splitter = plat::wnd_create(kBarSplitterClass, window, {0, 0, 0, 0}, kSplitterId);
      // Both children are required; if either is missing, the creation is refused.
      return bars_state.servpanel.lower && bars_state.servpanel.splitter ? 0 : -1;
    case plat::WM_SIZE: {
      // WM_SIZE packs width and height the way mouse messages pack x and y, so the same two
      // readers serve.
      const int w = plat::wnd_lparam_x(lparam), h = plat::wnd_lparam_y(lparam);
      if (const SUBPANEL* sub = panel_rec<SUBPANEL>(bars_state.servpanel.current); sub && sub->window)
        plat::wnd_move(sub->window, {0, 0, w, h});
      // Comes after the sub-panel's move, since it lays the splitter and the lower pane over that
      // window and raises them.
      servpanel_fit(window);
      return 0;
    }
    case plat::WM_DESTROY:
      if (bars_state.servpanel.window == window) bars_state.servpanel.window = nullptr;
      bars_state.servpanel.lower = bars_state.servpanel.splitter = nullptr;
      return 0;
    default: return 0;
  }
}

// --- Menu sub-panel and option list ---

std::intptr_t optlist_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
  switch (message) {
    case plat::WM_PAINT: {
      plat::Surface2D* s = bars_surface(lparam);
      const UiRect client = bars_client(window);
      s->fill_rect(client, bars::sys_colour(plat::COLOR_BTNFACE));
      const int h = optlist_row_height();
      for (int row = 0, n = optlist_row_count(); row < n; ++row) {
        OPTLIST_ROW info;
        // The count was taken before the loop; a row that no longer answers ends the painting.
        if (!optlist_row_info(row, 0, &info)) break;
        SUBPAN_ROW_INFO r{};
        r.picture = info.picture;
        // Translates the option's state into menu row flags, so that subpan_draw_row can draw both
        // kinds of list. A checked but disabled option gets PI_DISABLED and PI_CHECKED; a row
        // marked last gets the arrow of a submenu.
        r.flags = static_cast<std::uint16_t>((info.separator ? PI_SEPARATOR : 0) | (info.enabled ? 0 : PI_DISABLED) |
                                             (info.checked ? PI_CHECKED : 0) | (info.last ? PI_SUBMENU : 0));
        // A label too long for the fixed field is cut, and a missing text becomes an empty one.
        std::snprintf(r.label, sizeof r.label, "%s", info.text ? info.text : "");
        subpan_draw_row(s, {client.left, client.top + row * h, client.right, client.top + (row + 1) * h}, r, 0,
                        optlist_style & 0x80);
      }
      bars_state.optlist_hot = -1;
      return 0;
    }
    case plat::WM_SETCURSOR: return 1;
    case plat::WM_COMMAND:
      // The command's number is in the low word only, as in Windows, so the high word is masked
      // off before comparing.
      if ((wparam & 0xFFFF) == kLeaveCommand && bars_state.optlist_hot >= 0) {
        bars_state.optlist_hot = -1;
        plat::wnd_invalidate(window);
      }
      return 0;
    case plat::WM_MOUSEMOVE: {
      const int row = optlist_row_at(bars_client(window), plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      if (row != bars_state.optlist_hot) plat::wnd_invalidate(window);
      bars_state.optlist_hot = row;
      return 0;
    }
    case plat::WM_LBUTTONUP: {
      const int row = optlist_row_at(bars_client(window), plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      // A negative row means the release hit no option, and nothing is clicked.
      if (row >= 0) optlist_click(row);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

namespace {

std::intptr_t subpan_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  return subpan_window_proc(window, message, wparam, lparam);
}

// Finds where an entry is painted. It must count rows in the same order and with the same height
// as subpan_paint: at height 18 and client top 0 the third row spans 36 to 54. An entry that is
// not listed gives an empty rectangle, which callers detect by bottom not lying below top.
UiRect subpan_rect_of(std::int32_t entry, const UiRect& client) {
  const std::vector<SUBPAN_ROW> rows = subpan_rows(subpan_entries());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].entry == entry) {
      const int top = client.top + static_cast<int>(i) * bars_state.subpan_row_height_px;
      return {client.left, top, client.right, top + bars_state.subpan_row_height_px};
    }
  return {0, 0, 0, 0};
}

}  // namespace

// Each window creation function calls this first, so the bars can be created in any order. The
// registration is therefore repeated, but binds each class name to the same procedure every time.
void bars_register_classes() {
  plat::wnd_register_class(kBarStatusClass, &status_bar_proc);
  plat::wnd_register_class(kBarCommandPanelClass, &cmdpanel_window_proc);
  plat::wnd_register_class(kBarCommandSlotClass, &cmd_slot_proc);
  plat::wnd_register_class(kBarServiceClass, &servpanel_window_proc);
  plat::wnd_register_class(kBarSubPanelClass, &subpan_proc);
  plat::wnd_register_class(kBarOptionListClass, &optlist_window_proc);
  plat::wnd_register_class(kBarSplitterClass, &splitter_proc);
}

// The window is reported twice: in the record for the caller and in the shared state for the
// handlers. Unlike the other bars it has a fixed child id instead of the record's.
int status_create_window(PANEL_CREATE_REC* rec) {
  if (!rec) return 0;
  bars_register_classes();
  bars_state.status_bar.window = plat::wnd_create(kBarStatusClass, rec->parent, {0, 0, 0, 0}, kStatusChildId);
  rec->window = bars_state.status_bar.window;
  return bars_state.status_bar.window ? 1 : 0;
}

// The window's handle enters the state only after wnd_create returns, so the handling of WM_CREATE
// must work from its window argument and not from the state.
int cmdpanel_create_window(PANEL_CREATE_REC* rec) {
  if (!rec) return 0;
  bars_register_classes();
  bars_state.cmdpanel.window = plat::wnd_create(kBarCommandPanelClass, rec->parent, {0, 0, 0, 0}, rec->child_id);
  rec->window = bars_state.cmdpanel.window;
  return bars_state.cmdpanel.window ? 1 : 0;
}

// Keeps the indicator's rectangle for the click test and for cmdpanel_refresh_indicator, and moves
// the command window into its slot. Both rectangles start out as zeros, which later reads as no
// indicator.
void cmdpanel_relayout(plat::WindowHandle window, int placement) {
  UiRect command{}, indicator{};
  cmdpanel_layout(placement, bars_client(window), &command, &indicator);
  bars_state.cmdpanel.indicator = indicator;
  if (bars_state.cmdpanel.command_window) plat::wnd_move(bars_state.cmdpanel.command_window, command);
}

void optlist_refresh() {
  if (bars_state.servpanel.lower && plat::wnd_exists(bars_state.servpanel.lower))
    plat::wnd_invalidate(bars_state.servpanel.lower);
}

// For a layout change that comes without a change of size, hence the explicit repaint. A panel
// that is absent or hidden is left untouched.
void cmdpanel_relayout_shown() {
  const PANEL* p = panel_rec<PANEL>(bars_state.cmdpanel.panel);
  if (!p || !bars_state.cmdpanel.window || !plat::wnd_exists(bars_state.cmdpanel.window) ||
      !plat::wnd_visible(bars_state.cmdpanel.window))
    return;
  cmdpanel_relayout(bars_state.cmdpanel.window, p->placement & PANEL_PLACE_MASK);
  plat::wnd_invalidate(bars_state.cmdpanel.window);
}

void cmdpanel_refresh_indicator() {
  // A right edge of 0 or less means no indicator has been laid out, so there is nothing to
  // repaint.
  if (!panel_rec<PANEL>(bars_state.cmdpanel.panel) || !bars_state.cmdpanel.window ||
      bars_state.cmdpanel.indicator.right <= 0)
    return;
  plat::wnd_invalidate(bars_state.cmdpanel.window, &bars_state.cmdpanel.indicator);
  // Has the indicator painted at once rather than with the next pending paint.
  plat::wnd_update(bars_state.cmdpanel.window);
}

int servpanel_create_window(PANEL_CREATE_REC* rec) {
  if (!rec) return 0;
  bars_register_classes();
  bars_state.servpanel.window = plat::wnd_create(kBarServiceClass, rec->parent, {0, 0, 0, 0}, rec->child_id);
  rec->window = bars_state.servpanel.window;
  if (!bars_state.servpanel.window) return 0;
  // A sub-panel chosen while there was no window was only remembered by servpanel_show_subpanel;
  // here it gets its window. Should that fail, the panel still counts as created and merely stays
  // without a sub-panel.
  if (bars_state.servpanel.current) servpanel_show_subpanel(bars_state.servpanel.window, bars_state.servpanel.current);
  return 1;
}

void servpanel_fit(plat::WindowHandle window) {
  if (!window) return;
  UiRect upper{}, band{}, pane{};
  panel_band_layout(bars_client(window), &upper, &band, &pane);
  // Both lie over the sub-panel, which keeps the whole client area and takes
  // the mouse in the upper area only.
  for (auto [child, rect] : {std::pair{bars_state.servpanel.splitter, band}, std::pair{bars_state.servpanel.lower, pane}}) {
    if (!child) continue;
    // A negative left edge is the layout's sign that the part has no place. Such a part is hidden
    // and keeps its old position, and it is shown again once the layout gives it one.
    if (rect.left >= 0) plat::wnd_move(child, rect);
    plat::wnd_show(child, rect.left >= 0);
    plat::wnd_raise(child);
  }
}

// Exchanges the sub-panel in the service panel: hide the old one, create the new one if it has no
// window yet, then size, show and cover it with the band. Returns 1 when the new one is shown or,
// without a window, merely noted.
int servpanel_show_subpanel(plat::WindowHandle window, std::int32_t subpanel) {
  SUBPANEL* sub = panel_rec<SUBPANEL>(subpanel);
  if (!window) {
    // Without a window the choice is stored unchecked, and servpanel_create_window acts on it
    // later.
    bars_state.servpanel.current = subpanel;
    return 1;
  }
  if (SUBPANEL* old = panel_rec<SUBPANEL>(bars_state.servpanel.current);
      old && bars_state.servpanel.current != subpanel) {
    if (old->window) {
      plat::wnd_show(old->window, false);
      // Flag 1 means the window does not outlive its display: it is destroyed and the handler must
      // build it anew next time. Without the flag it stays hidden and is reused.
      if (old->flags & 1) {
        plat::wnd_destroy(old->window);
        old->window = nullptr;
      }
    }
    // Cleared before the new one is tried, so a failure further down does not leave a hidden
    // sub-panel marked as current.
    bars_state.servpanel.current = 0;
  }
  // By now the old one is hidden, so passing 0 empties the panel although the result is 0.
  if (!sub) return 0;
  if (!sub->window) {
    PANEL_CREATE_REC rec{window, bars_state.servpanel.panel, panel_next_control_id_value(), nullptr};
    // The handler has to report success and also fill in the window; either one alone counts as
    // failure.
    if (!sub->handler || !sub->handler(subpanel, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0) ||
        !rec.window) {
      bars_state.servpanel.current = 0;
      return 0;
    }
    // The control id is used up only after a success, so a failed creation leaves the number for
    // the next attempt.
    panel_next_control_id_step();
    sub->window = rec.window;
  }
  // Flag 2 marks a sub-panel that goes without the lower pane. This is set before servpanel_fit
  // below, so the pane's state is already right when the band is laid out.
  bars_state.servpanel.lower_shown = (sub->flags & 2) ? 0 : 1;
  bars_state.servpanel.current = subpanel;
  plat::wnd_move(sub->window, bars_client(window));
  plat::wnd_show(sub->window, true);
  servpanel_fit(window);
  return 1;
}

// Runs its own event loop until the left button is released, the capture is lost or the program
// quits. Each move stores the new position through servpanel_drag_to and lays the band out at
// once, so the panel follows the pointer.
void servpanel_splitter_drag(plat::WindowHandle parent, int offset) {
  if (!parent) return;
  plat::WindowHandle splitter = bars_state.servpanel.splitter;
  plat::wnd_set_capture(splitter);
  // Without the capture the release might go to another window and the loop would not learn of it,
  // so the drag does not begin.
  if (plat::wnd_capture() != splitter) return;
  for (;;) {
    const plat::WndEvent e = plat::wnd_next_event();
    if (e.kind == plat::WndEvent::Quit) {
      // This loop has taken the quit event out of the queue; posting it again lets the program's
      // main loop end as well.
      plat::ui().post_quit(0);
      break;
    }
    if (e.kind == plat::WndEvent::CaptureLost) break;
    if (e.kind == plat::WndEvent::Move) {
      // The parent's lower edge is read anew at each move, so the position holds even if the
      // window has moved meanwhile.
      servpanel_drag_to(plat::wnd_screen_rect(parent).bottom, offset, e.y);
      servpanel_fit(parent);
    } else if (e.kind == plat::WndEvent::ButtonUp && e.button == plat::WndEvent::Left) {
      break;
    }
  }
  // After a lost capture another window may own it, and that one must not be released here.
  if (plat::wnd_capture() == splitter) plat::wnd_release_capture();
}

int subpan_create_window(PANEL_CREATE_REC* rec) {
  if (!rec) return 0;
  bars_register_classes();
  bars_state.subpan_window = plat::wnd_create(kBarSubPanelClass, rec->parent, {0, 0, 0, 0}, rec->child_id);
  rec->window = bars_state.subpan_window;
  return bars_state.subpan_window ? 1 : 0;
}

// Draws one row for both the menu sub-panel and the option list. Later steps paint over earlier
// ones, so the order is background, picture, edge, text and arrow.
void subpan_draw_row(plat::Surface2D* s, const UiRect& r, const SUBPAN_ROW_INFO& info, int indent, bool large) {
  const std::uint16_t f = info.flags;
  if (f & PI_SEPARATOR) {
    // Centres a groove two pixels high: a row of 18 pixels gets it at 8 and 9. The other flags
    // have no effect on a separator.
    const int y = r.top + (r.bottom - r.top - 2) / 2;
    s->fill_rect(r, bars::sys_colour(plat::COLOR_BTNFACE));
    bars::edge(s, {r.left, y, r.right, y + 2}, true);
    return;
  }
  const bool hot = f & ROW_HOT, pressed = f & ROW_PRESSED, checked = f & PI_CHECKED, disabled = f & PI_DISABLED;
  const std::uint32_t brush = hot ? bars::sys_colour(bars::SYS_HIGHLIGHT) : bars::sys_colour(plat::COLOR_BTNFACE);
  const std::uint32_t text_colour = (hot || pressed) ? bars::sys_colour(bars::SYS_HIGHLIGHTTEXT)
                                                     : bars::sys_colour(bars::SYS_MENUTEXT);
  int text_left = r.left;
  // The picture's box is 16 pixels wide and 15 high. In large rows the text begins to its right,
  // in small rows at the row's own left edge.
  const UiRect box{r.left + 1, r.top + 1, r.left + 17, r.top + 16};
  if (!large) s->fill_rect(r, brush);
  else s->fill_rect(hot ? UiRect{r.left, r.top, box.right + 1, r.bottom} : r, bars::sys_colour(plat::COLOR_BTNFACE));
  if (large) {
    // A row with neither a picture nor ROW_OWN_ICON gets no edge around the box, even when it is
    // checked or hot.
    if (info.picture >= 0 || (f & ROW_OWN_ICON)) {
      // Picture 1 serves as the ground under a checked or pressed row's own picture, so it has to
      // be drawn first. A hot row goes without it.
      if ((checked || pressed) && !hot) image_list_draw(1, *s, r.left + 2, r.top + 2, false, nullptr);
      if (info.picture >= 0) image_list_draw(info.picture, *s, box.left, box.top, disabled, nullptr);
      const UiRect grown{box.left - 1, box.top - 1, box.right + 2, box.bottom + 2};
      // Checked and pressed go before hot: a checked row under the pointer keeps its sunken edge
      // and is not raised.
      if (checked || pressed) bars::edge(s, grown, true);
      else if (hot) bars::edge(s, grown, false);
    }
    // In large rows the highlight covers only the part right of the box, so the picture stays on
    // the button colour.
    if (hot) s->fill_rect({box.right + 1, r.top, r.right, r.bottom}, brush);
    text_left = box.right + 1;
  }
  const bool submenu = f & PI_SUBMENU;
  // Ten pixels are kept free for the submenu arrow, otherwise one.
  const int text_right = submenu ? r.right - 10 : r.right - 1;
  int cx = 0, cy = 0;
  s->text_extent(info.label, static_cast<int>(std::strlen(info.label)), &cx, &cy);
  const UiRect clip{text_left + indent + 2, r.top, text_right, r.bottom};
  s->set_clip(&clip);
  // The clip set above cuts a long label before the arrow. The text is centred vertically: 13
  // pixels of text in a row of 18 start 2 below its top.
  bars::text(s, clip.left, r.top + (r.bottom - r.top - cy) / 2, info.label, text_colour, disabled);
  s->set_clip(nullptr);
  if (submenu) {
    // The arrow follows the label by 3 pixels but is held back when the label is cut. In a row
    // ending at 200 the text stops at 190, so the arrow starts at 193 at the latest.
    const int x0 = std::min(clip.left + cx, text_right) + 3;
    const int top = r.top + (r.bottom - r.top - 7) / 2;
    const std::uint32_t arrow = hot ? text_colour : bars::sys_colour(bars::SYS_MENUTEXT);
    // Four columns of 7, 5, 3 and 1 pixels form a triangle pointing right. On a disabled row each
    // column first gets a highlight one pixel down and right, to match its embossed label.
    for (int i = 0; i < 4; ++i) {
      if (disabled) s->fill_rect({x0 + i + 1, top + i + 1, x0 + i + 2, top + 7 - i + 1}, bars::sys_colour(plat::COLOR_BTNHIGHLIGHT));
      s->fill_rect({x0 + i, top + i, x0 + i + 1, top + 7 - i}, disabled ? bars::sys_colour(plat::COLOR_BTNSHADOW) : arrow);
    }
  }
}

void subpan_paint(plat::Surface2D* s, const UiRect& client) {
  s->fill_rect(client, bars::sys_colour(plat::COLOR_BTNFACE));
  // The visible rows are worked out afresh at each paint, so nothing kept here can go stale when
  // the menu changes.
  const std::vector<SUBPAN_ROW> rows = subpan_rows(subpan_entries());
  int top = client.top;
  for (const SUBPAN_ROW& row : rows) {
    SUBPAN_ROW_INFO info{};
    // The first entry that gives no information ends the painting; the rows below it keep the
    // plain background.
    if (!subpan_entry_info(row.entry, &info)) break;
    subpan_draw_row(s, {client.left, top, client.right, top + bars_state.subpan_row_height_px}, info, row.indent,
                    bars_state.subpan_large_rows);
    top += bars_state.subpan_row_height_px;
  }
}

// A window shown in the service panel takes the mouse above the band only.
static UiRect servpanel_item_area(plat::WindowHandle window) {
  UiRect upper{}, band{}, pane{};
  panel_band_layout(bars_client(window), &upper, &band, &pane);
  return upper;
}

std::intptr_t subpan_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                 std::intptr_t lparam) {
  switch (message) {
    case plat::WM_PAINT: subpan_paint(bars_surface(lparam), bars_client(window)); return 0;
    case plat::WM_SETCURSOR: return 0;
    case plat::WM_MOUSEMOVE: {
      const std::int32_t hit =
          subpan_hit(servpanel_item_area(window), plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      // Only a change of row causes painting: the row left behind and the one entered are
      // invalidated, not the whole window. Entry 0 means no row, and an entry no longer listed has
      // an empty rectangle; both are passed over.
      if (hit != bars_state.subpan_hot) {
        const std::int32_t old = bars_state.subpan_hot;
        bars_state.subpan_hot = hit;
        for (std::int32_t e : {old, hit}) {
          const UiRect r = subpan_rect_of(e, bars_client(window));
          if (e && r.bottom > r.top) plat::wnd_invalidate(window, &r);
        }
      }
      return 0;
    }
    case plat::WM_COMMAND:
      if ((wparam & 0xFFFF) == kLeaveCommand && bars_state.subpan_hot) {
        bars_state.subpan_hot = 0;
        plat::wnd_invalidate(window);
      }
      return 0;
    case plat::WM_LBUTTONUP:
      // The row is looked up again from the point of release, so the click goes to the row under
      // the pointer and not to the one remembered as hot.
      subpan_click(subpan_hit(servpanel_item_area(window), plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam)));
      return 0;
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN: bars_context_menu(window, message, wparam, lparam); return 0;
    case plat::WM_DESTROY:
      if (bars_state.subpan_window == window) bars_state.subpan_window = nullptr;
      return 0;
    default: return 0;
  }
}

std::intptr_t status_panel_proc(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  switch (request) {
    case PANEL_REQ_CREATE:
      bars_state.status_bar.panel = panel;
      // The reset comes before the window exists, so its first layout does not meet cells of an
      // earlier status bar.
      status_reset();
      return status_create_window(reinterpret_cast<PANEL_CREATE_REC*>(a));
    case PANEL_REQ_NAME:
    case PANEL_REQ_CAPTION:
      // The name is a fixed word that code can compare, the caption a text loaded for display.
      bars_copy_text(a, b, request == PANEL_REQ_NAME ? "StatusBar" : txt_load(6027));
      return 1;
    case PANEL_REQ_SIZE_BAND_H: {
      // The height is measured once and then kept; 0 means not measured yet. A text 13 pixels high
      // makes a bar of 19.
      if (!bars_state.status_bar.text_height) {
        int cx = 0, cy = 0;
        plat::ui().text_size(nullptr, "W", &cx, &cy);
        bars_state.status_bar.text_height = cy;
      }
      if (a) *reinterpret_cast<int*>(a) = 0;
      if (b) *reinterpret_cast<int*>(b) = bars_state.status_bar.text_height + 6;
      return 1;
    }
    case PANEL_REQ_SIZE_BAND_V:
    // The status bar has no upright or floating form, and 0 refuses both.
    case PANEL_REQ_SIZE_FLOAT: return 0;
    case PANEL_REQ_REFRESH:
      if (bars_state.status_bar.window && plat::wnd_exists(bars_state.status_bar.window))
        plat::wnd_invalidate(bars_state.status_bar.window);
      return 1;
    default: return 1;
  }
}

std::intptr_t cmdpanel_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  // The two arguments are sizes only for the size and resize requests. For others they hold a
  // creation record, a text buffer or a stream, so these pointers must not be used there.
  auto* width = reinterpret_cast<int*>(a);
  auto* height = reinterpret_cast<int*>(b);
  switch (request) {
    case PANEL_REQ_CREATE: {
      auto* rec = reinterpret_cast<PANEL_CREATE_REC*>(a);
      bars_state.cmdpanel.panel = panel;
      return rec ? cmdpanel_create_window(rec) : 0;
    }
    case PANEL_REQ_NAME: return bars_copy_text(a, b, "CmdPanel");
    case PANEL_REQ_CAPTION: return bars_copy_text(a, b, txt_load(6097));
    case PANEL_REQ_SIZE_BAND_H:
      if (width) *width = 0;
      // The inverse of the resize request below: 3 lines of 16 pixels give 52.
      if (height) *height = bars_state.cmdpanel.lines * cmdpanel_line_height() + 4;
      return 1;
    case PANEL_REQ_SIZE_BAND_V:
      if (width) *width = bars_state.cmdpanel.width;
      if (height) *height = 0;
      return 1;
    case PANEL_REQ_SIZE_FLOAT:
    case PANEL_REQ_FLOAT_CLIENT: return 0;  // the command panel does not float
    case PANEL_REQ_REFRESH: cmdpanel_refresh_indicator(); return 1;
    case PANEL_REQ_RESIZE_H: {
      if (!height) return 0;
      const int line = cmdpanel_line_height();
      // A dragged height is rounded down to whole lines and handed back: with lines of 16 pixels,
      // 60 gives 3 lines and returns 52. A height of 30 gives just 1 line and is refused, leaving
      // the old number in force.
      const int lines = *height / line;
      if (lines <= 1) return 0;
      bars_state.cmdpanel.lines = lines;
      *height = lines * line + 4;
      return 1;
    }
    case PANEL_REQ_RESIZE_V:
      if (width) bars_state.cmdpanel.width = *width;
      return 1;
    // Setting the kept line height to 0 before the call has it worked out again for the new
    // placing; the result itself is not needed here.
    case PANEL_REQ_PLACING: bars_state.cmdpanel.line_height = 0; cmdpanel_line_height(); return 1;
    case PANEL_REQ_CONTEXT_MENU:
      if (a) *reinterpret_cast<HMENU*>(a) = bars_state.bar_resources.context_menus[CTX_CMDPANEL];
      return 1;
    case PANEL_REQ_SAVE: return bars_block_save(a, &cmdpanel_block_write, CMDPANEL_BLOCK_SIZE);
    case PANEL_REQ_LOAD: return bars_block_load(a, &cmdpanel_block_read, CMDPANEL_BLOCK_SIZE);
    default: return 1;
  }
}

std::intptr_t servpanel_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  SUBPANEL* sub = panel_rec<SUBPANEL>(bars_state.servpanel.current);
  // A current sub-panel must have a record and a handler, or each request is refused, creation
  // included. Past this line a non-null sub has a handler, so the calls below do not test it
  // again. Having no current sub-panel is allowed.
  if (bars_state.servpanel.current && (!sub || !sub->handler)) return 0;
  switch (request) {
    case PANEL_REQ_CREATE: {
      bars_state.servpanel.panel = panel;
      return servpanel_create_window(reinterpret_cast<PANEL_CREATE_REC*>(a));
    }
    case PANEL_REQ_NAME:
      bars_copy_text(a, b, "ServPanel");
      return 1;
    case PANEL_REQ_CAPTION:
      bars_copy_text(a, b, txt_load(6098));
      return 1;
    case PANEL_REQ_SIZE_BAND_H: bars_set_size(a, b, 0, bars_state.servpanel.height); return 1;
    case PANEL_REQ_SIZE_BAND_V: bars_set_size(a, b, bars_state.servpanel.width, 0); return 1;
    // Only the width is remembered for the floating form; its height starts at a fixed 400.
    case PANEL_REQ_SIZE_FLOAT: bars_set_size(a, b, bars_state.servpanel.width, 400); return 1;
    case PANEL_REQ_REFRESH: return sub ? sub->handler(bars_state.servpanel.current, PANEL_REQ_REFRESH, 0, 0) : 1;
    case PANEL_REQ_RESIZE_H:
      if (b) bars_state.servpanel.height = *reinterpret_cast<int*>(b);
      return 1;
    case PANEL_REQ_RESIZE_V:
      if (a) bars_state.servpanel.width = *reinterpret_cast<int*>(a);
      return 1;
    case PANEL_REQ_PLACING:
      // The sub-panel hears of the placing first, with both arguments as they came. The row size
      // is then taken from the low 16 bits of the first.
      if (sub) sub->handler(bars_state.servpanel.current, PANEL_REQ_PLACING, a, b);
      subpan_set_large_rows(static_cast<std::uint16_t>(a));
      return 1;
    case PANEL_REQ_CONTEXT_MENU:
      if (a) *reinterpret_cast<HMENU*>(a) = bars_state.bar_resources.context_menus[CTX_ADDMENU];
      return 1;
    case PANEL_REQ_SAVE: return panel_sizes_save(reinterpret_cast<BFS*>(a));
    case PANEL_REQ_LOAD: return panel_sizes_load(reinterpret_cast<BFS*>(a));
    default: return 1;
  }
}

std::intptr_t subpan_handler(std::int32_t, int request, std::intptr_t a, std::intptr_t b) {
  switch (request) {
    case PANEL_REQ_CREATE: return subpan_create_window(reinterpret_cast<PANEL_CREATE_REC*>(a));
    case PANEL_REQ_NAME:
      bars_copy_text(a, b, "AddMenuSubPan");
      return 1;
    case PANEL_REQ_CAPTION:
      bars_copy_text(a, b, txt_load(6109));
      return 1;
    case PANEL_REQ_REFRESH: {
      int changed = 0;
      subpan_update_states(&changed, subpan_entries());
      // Entry states are compared on each refresh, but the window is repainted only when one has
      // changed, which keeps frequent refreshes cheap.
      if (changed) bars_redraw_subpanel();
      return 1;
    }
    case PANEL_REQ_PLACING: subpan_set_large_rows(static_cast<std::uint16_t>(a)); return 1;
    case PANEL_REQ_CONTEXT_MENU:
      if (a) *reinterpret_cast<HMENU*>(a) = bars_state.bar_resources.context_menus[CTX_ADDMENU];
      return 1;
    default: return 1;
  }
}

int servpanel_show_by_name(const char* name) {
  // The panel must have its window already; unlike servpanel_show_subpanel, this function does not
  // note a choice for later.
  if (!name || !panel_item_hwnd(bars_state.servpanel.panel)) return 0;
  const BLIST_HEAD* subs = panel_list(PANEL_LIST_SUBPANELS);
  for (std::int32_t i = subs ? subs->first : 0; i;) {
    SUBPANEL* sub = panel_rec<SUBPANEL>(i);
    // A record that is missing or has no handler ends the search with 0, as does a handler that
    // fails to give its name.
    if (!sub || !sub->handler) return 0;
    char buffer[PANEL_TEXT_BUFFER] = "";
    if (!sub->handler(i, PANEL_REQ_NAME, reinterpret_cast<std::intptr_t>(buffer), sizeof buffer)) return 0;
    // Names are compared without regard to case, and the first match decides. The result is that
    // of showing it, so 0 can also mean that the sub-panel was found but could not be created.
    if (text_cmp_nocase(buffer, name) == 0) return servpanel_show_subpanel(bars_state.servpanel.window, i);
    i = sub->next;
  }
  return 0;
}
