/*
 * Runs the menu editor window around the arithmetic of menued_layout_rects: opening it, placing
 * its controls, dragging its splitter and filling its list. A press on the splitter enters
 * menued_split_drag, which passes each new ratio to menued_set_split until the button is released
 * or capture ends. MENUED_WINDOW holds the state they share, and its ratio, panel height and first
 * column width must be set before a layout means anything. Tree and list contents go through
 * paned_view_seams, while controls are moved directly.
 */
#include "ui/menued/menued_window.h"

#include "frame/bars/bars_state.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_store.h"
#include "frame/window/frame_host.h"
#include "frame/window/mdi_kinds.h"
#include "platform/ui/ui.h"
#include "ui/menued/paned.h"

namespace {

constexpr const char* kKindClass = "MenuEditorMDI";

// A control that does not exist is skipped, so a partly built window can be laid out.
void place(plat::WindowHandle control, const plat::UiRect& rect) {
  if (control) plat::wnd_move(control, rect);
}

void redraw(plat::WindowHandle control) {
  if (control) plat::wnd_invalidate(control, nullptr);
}

}  // namespace

// Zero at program start, so make_client is null until the owner assigns it.
MENUED_WINDOW_SEAMS menued_window_seams;

int menued_open_window(std::intptr_t param) {
  // Tested before anything is created, so no child without a client appears.
  if (!menued_window_seams.make_client) return 0;
  const std::int32_t kind = kind_by_class_name(kKindClass);
  const plat::WindowHandle child = kind ? kind_create_window(kind, param) : nullptr;
  if (!child) return 0;
  if (menued_window_seams.make_client(child, param)) return 1;
  // The child already exists at this point, so a refused client has to be followed by closing it.
  frame_host().request_close(child);
  return 0;
}

void menued_layout(MENUED_WINDOW* s, plat::WindowHandle window, int width, int height) {
  if (!s) return;
  const MENUED_LAYOUT l = menued_layout_rects(width, height, s->ratio, s->panel_height, s->list_columns[0]);
  place(s->left_label, l.left_label);
  place(s->right_label, l.right_label);
  place(s->tree, l.tree);
  place(s->splitter, l.splitter);
  place(s->list, l.list);
  place(s->panel, l.panel);
  // A result of 0 means too little room, and the second column keeps its earlier width.
  if (l.list_second_column) s->list_columns[1] = l.list_second_column;
  if (window) plat::wnd_invalidate(window, nullptr);
}

void menued_set_split(double ratio, plat::WindowHandle window, MENUED_WINDOW* s) {
  // Exact comparison works for a drag: at one window width, the same edge gives the same quotient,
  // so mouse moves that leave the edge in place cause no redraw.
  if (!s || !window || ratio == s->ratio) return;
  int width = 0, height = 0;
  // The bottom panel is left out below because its rectangle does not depend on the ratio.
  plat::wnd_client_size(window, &width, &height);
  const MENUED_LAYOUT l = menued_layout_rects(width, height, ratio, s->panel_height, s->list_columns[0]);
  const struct {
    plat::WindowHandle control;
    plat::UiRect rect;
  } left[] = {{s->left_label, l.left_label}, {s->tree, l.tree}},
    right[] = {{s->right_label, l.right_label}, {s->list, l.list}};
  // The shrinking side first, so the two never overlap on the way.
  const bool left_grows = ratio > s->ratio;
  // Going from 0.3 to 0.5, the right label and list give way first, then the splitter moves, then
  // the left label and tree grow into the room.
  for (const auto& c : left_grows ? right : left) place(c.control, c.rect), redraw(c.control);
  place(s->splitter, l.splitter);
  redraw(s->splitter);
  for (const auto& c : left_grows ? left : right) place(c.control, c.rect), redraw(c.control);
  // Stored last, since left_grows needs the old ratio.
  s->ratio = ratio;
  if (l.list_second_column) s->list_columns[1] = l.list_second_column;
}

// Runs its own event loop and returns when the drag is over. Each move is applied at once, so the
// state already holds the final ratio on return.
void menued_split_drag(plat::WindowHandle window, MENUED_WINDOW* s, int grab_offset) {
  if (!window || !s) return;
  plat::wnd_set_capture(window);
  // Without the capture a button release outside the window could be missed and the loop would not
  // end.
  if (plat::wnd_capture() != window) return;
  for (;;) {
    const plat::WndEvent e = plat::wnd_next_event();
    if (e.kind == plat::WndEvent::Quit) {
      plat::ui().post_quit(0);
      break;
    }
    if (e.kind == plat::WndEvent::CaptureLost) break;
    if (e.kind == plat::WndEvent::ButtonUp && e.button == plat::WndEvent::Left) break;
    if (e.kind != plat::WndEvent::Move) continue;
    int width = 0, height = 0;
    plat::wnd_client_size(window, &width, &height);
    // The event's x is on the screen: with the window's left at 200, an x of 350 and no grab
    // offset give 150, which is 0.375 of a 400 wide client.
    const double ratio = menued_drag_ratio(width, e.x - plat::wnd_screen_rect(window).left, grab_offset);
    if (ratio >= 0) menued_set_split(ratio, window, s);
  }
  // After CaptureLost another window may hold the capture, and that one must be left alone.
  if (plat::wnd_capture() == window) plat::wnd_release_capture();
}

// The state may be null; the row is then drawn as one that is not open.
bool menued_list_dispinfo(const MENUED_WINDOW* state, std::int32_t item, int column, std::int32_t first_group,
                          std::int32_t second_group, MENUED_ROW_INFO* out) {
  const PANEL_ITEM* p = panel_item(item);
  if (!p || !out) return false;
  char text[PANEL_TEXT_BUFFER] = "";
  if (column == 0 || column == 1) panel_item_text(column == 0 ? p->label : p->name, text, sizeof text);
  out->text = text;
  const auto child = [](std::int32_t group, int n) {
    return paned_view_seams.image_child ? paned_view_seams.image_child(group, n) : -1;
  };
  out->image = state && item == state->open_item ? child(first_group, 1) : child(second_group, p->source ? 6 : 8);
  return true;
}

int menued_fill_window(MENUED_WINDOW* state, std::int32_t first_group, std::int32_t second_group) {
  const PANEL_ITEM* p = state ? panel_item(state->item) : nullptr;
  if (!p) return 0;
  if (paned_view_seams.tree_delete) paned_view_seams.tree_delete(state->tree, nullptr);
  if (paned_view_seams.list_clear) paned_view_seams.list_clear(state->list);
  // Cleared before the rows are made, so none of them gets the open item's image.
  state->open_item = 0;
  for (std::int32_t c = p->children.first; c;) {
    MENUED_ROW_INFO row;
    menued_list_dispinfo(state, c, 0, first_group, second_group, &row);
    // The item goes in as the row's data, which is how paned_list_reindex can later rebuild the
    // map from panels to rows.
    if (paned_view_seams.list_append) paned_view_seams.list_append(state->list, row.text.c_str(), row.image, c);
    const PANEL_ITEM* child = panel_item(c);
    // A missing item ends the walk, as its next link cannot be read.
    c = child ? child->next : 0;
  }
  return 1;
}

std::intptr_t menued_splitter_proc(plat::WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  switch (message) {
    case plat::WM_PAINT:
      // For a paint message lparam carries the surface to draw on; for a button press it carries
      // the mouse position.
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam))
        s->fill_rect({0, 0, s->width(), s->height()}, plat::ui().system_color(plat::COLOR_BTNFACE));
      return 0;
    case plat::WM_SETCURSOR:
      if (bars_state.bar_resources.splitter_cursor) plat::ui().set_cursor(bars_state.bar_resources.splitter_cursor);
      // Nonzero tells the caller that the cursor has been dealt with.
      return 1;
    case plat::WM_LBUTTONDOWN: {
      const plat::WindowHandle parent = plat::wnd_parent(window);
      // With no parent both stay null, and menued_split_drag returns at once.
      auto* state = parent ? reinterpret_cast<MENUED_WINDOW*>(plat::wnd_user(parent)) : nullptr;
      int width = 0, height = 0;
      plat::wnd_client_size(window, &width, &height);
      menued_split_drag(parent, state, plat::wnd_lparam_x(lparam) - width);
      return 0;
    }
    default: return 0;
  }
}
