/*
 * Runs the mouse drags that dock, float and resize panels. A panel_drag function fills a
 * DRAG_STATE on its stack and hands it to drag_begin with a tracker; drag_loop then feeds mouse
 * points to that tracker through drag_track until release or cancel. The trackers find the running
 * drag through drag_state, so it must be set before one is called and cleared before the starter
 * returns. A docking drag changes the panel only after the release, in panel_dock_at, whereas a
 * row drag changes the toolbar control while the mouse moves.
 */
#include "frame/panels/panel_drag.h"

#include <cstdlib>

#include "frame/panels/panel_registry.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "platform/ui/window.h"

namespace {

DRAG_STATE* drag_state = nullptr;

constexpr int kOutline = 2;  // pixels of the drag outline

PANEL* drag_panel(std::int32_t index) { return panel_rec<PANEL>(index); }

bool along_x(int band) { return band == BAND_TOP || band == BAND_BOTTOM; }

// The band under a point, made allowed for the dragged panel, and the
// panel's outer size there.
int allowed_band(int x, int y, int* width, int* height) {
  // The size is asked for the band that is allowed, not the one under the mouse, so the outline
  // has the shape the panel would take there.
  DRAG_STATE& d = *drag_state;
  const int band = panel_allowed_placement(d.panel, panel_rec<DOCK_ENTRY>(d.entry), band_at(x, y));
  panel_size(d.panel, drag_panel(d.panel), band, width, height);
  return band;
}

// The window whose screen rectangle is the panel's outer rectangle.
plat::WindowHandle outer_window(const PANEL* p) { return p->window2 ? p->window2 : p->window; }

}  // namespace

// Takes no capture itself; drag_loop does that, so a first outline can be drawn between the two
// calls.
int drag_begin(DRAG_STATE* state, plat::WindowHandle capture, DragTracker tracker) {
  state->capture = capture;
  state->tracker = tracker;
  state->shown = 0;
  drag_state = state;
  return 1;
}

void drag_show_frame(const plat::UiRect* rect) {
  DRAG_STATE& d = *drag_state;
  if (!rect) {
    if (d.shown) plat::wnd_outline_hide();
    d.shown = 0;
    return;
  }
  if (d.shown) plat::wnd_outline_move(*rect);
  else plat::wnd_outline_show(*rect, kOutline);
  d.frame = *rect;
  d.shown = 1;
}

void drag_track(int x, int y) {
  DRAG_STATE& d = *drag_state;
  plat::UiRect frame{};
  // A declined point leaves last_x and last_y alone, but drag_finish overwrites them with the
  // release point in any case.
  if (d.tracker && d.tracker(x, y, &frame)) {
    drag_show_frame(&frame);
    d.last_x = x;
    d.last_y = y;
  } else {
    drag_show_frame(nullptr);
  }
}

void drag_finish(int x, int y) {
  drag_state->last_x = x;
  drag_state->last_y = y;
  drag_end();
}

// Leaves drag_state set, because panel_drag_band_edge calls its tracker once more after the loop.
// The capture is released only while this drag still holds it, so one taken by another window is
// left alone.
void drag_end() {
  if (!drag_state) return;
  drag_show_frame(nullptr);
  if (plat::wnd_capture() == drag_state->capture) plat::wnd_release_capture();
}

int drag_loop(plat::WindowHandle capture) {
  plat::wnd_set_capture(capture);
  // The capture can be refused; drag_end then takes away an outline drawn before the loop.
  if (plat::wnd_capture() != capture) {
    drag_end();
    return 0;
  }
  for (;;) {
    const plat::WndEvent e = plat::wnd_next_event();
    switch (e.kind) {
      case plat::WndEvent::Move: drag_track(e.x, e.y); break;
      case plat::WndEvent::ButtonUp:
        if (e.button == plat::WndEvent::Left) {
          drag_finish(e.x, e.y);
          return 1;
        }
        break;
      case plat::WndEvent::ButtonDown:
        if (e.button == plat::WndEvent::Right) {
          drag_end();
          return 0;
        }
        break;
      case plat::WndEvent::Quit:
        // The main loop must still see the request.
        drag_end();
        frame_host().post_quit();
        return 0;
      case plat::WndEvent::CaptureLost:
        drag_end();
        return 0;
    }
  }
}

// --- Docking ---

int dock_tracker(int x, int y, plat::UiRect* frame) {
  DRAG_STATE& d = *drag_state;
  int w = 0, h = 0;
  const int band = allowed_band(x, y, &w, &h);
  if (band == BAND_FLOAT) {
    const int left = x + d.grab_x, top = y + d.grab_y;
    *frame = {left, top, left + w, top + h};
    return 1;
  }
  if (band < 0 || band > BAND_RIGHT) return 0;
  DOCK_ROW& row = panel_store->docks[band];
  // The trial runs on a copy in slot 5, so the real row stays as it is however often the mouse
  // moves.
  DOCK_ROW& scratch = panel_store->docks[5];
  scratch = row;
  const int h_at = band_row_find(&scratch, d.entry);
  int g = band_row_position(&scratch, x, y);
  int thickness = row.thickness;
  if (h_at >= scratch.count || g != h_at) {
    if (h_at < scratch.count) {
      band_row_remove(scratch.entries, &scratch.count, h_at);
      // Taking the panel out moves the later places down by one: a move from place 1 to place 3
      // ends at place 2.
      if (h_at < g) --g;
    }
    g = std::min<int>(g, scratch.count);
    const int length = along_x(band) ? w : h, across = along_x(band) ? h : w;
    if (!band_row_insert(scratch.entries, &scratch.count, g, d.entry, length, across)) return 0;
    thickness = band_thickness(band, scratch.entries, scratch.count, row.thickness_arg);
  }
  const DOCK_ROW_ENTRY& e = scratch.entries[g];
  *frame = {e.left + row.origin_x, e.top + row.origin_y, e.right + row.origin_x, e.bottom + row.origin_y};
  // The bottom and right bands grow inward.
  const int shift = row.thickness - thickness;
  // A bottom row 30 thick that would become 50 gives a shift of -20, so the outline moves up by
  // 20.
  if (band == BAND_BOTTOM) frame->top += shift, frame->bottom += shift;
  if (band == BAND_RIGHT) frame->left += shift, frame->right += shift;
  return 1;
}

// Works out band and place again from the point and the real rows, so it needs no running drag.
int panel_dock_at(std::int32_t panel, int x, int y, int grab_x, int grab_y) {
  std::int32_t entry_index = 0;
  DOCK_ENTRY* entry = panel_dock_entry(panel, &entry_index);
  PANEL* p = drag_panel(panel);
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(frame_state.kind_active);
  if (!entry || !p || !kind) return 0;
  const int band = panel_allowed_placement(panel, entry, band_at(x, y));
  if (band == BAND_FLOAT) {
    const int left = x + grab_x, top = y + grab_y;
    // A panel that already floats is only moved. One leaving a band has its position and placement
    // stored before everything is rebuilt.
    if (entry->placement == BAND_FLOAT) {
      int w = 0, h = 0;
      panel_size(panel, p, BAND_FLOAT, &w, &h);
      return panel_window_calls.place ? panel_window_calls.place(panel, BAND_FLOAT, nullptr, left, top, w, h) : 0;
    }
    entry->placement = BAND_FLOAT;
    p->x = static_cast<std::int16_t>(left);
    p->y = static_cast<std::int16_t>(top);
    p->placement |= PANEL_OWN_FLOAT;
    return panels_rebuild_all();
  }
  if (band < 0 || band > BAND_RIGHT) return 0;
  const DOCK_ROW& row = panel_store->docks[band];
  const int c = band_row_position(&row, x, y);
  // Dropped on its own place: success with nothing to rebuild. The next test is the same case past
  // the row's end, when the panel is already the last dock entry.
  if (c < row.count && row.entries[c].dock == entry_index) return 1;
  if (c >= row.count && kind->docks.last == entry_index && entry->placement == band) return 1;
  // The move is made in the kind's list of docks, not in the row; 0 stands for a drop past the
  // row's last panel.
  const std::int32_t before = c < row.count ? row.entries[c].dock : 0;
  if (!blist_unlink(&panel_store->records, &kind->docks, entry_index) ||
      !blist_insert_before(&panel_store->records, &kind->docks, before, entry_index))
    return 0;
  entry->placement = band;
  return panels_rebuild_all();
}

int panel_drag_dock(std::int32_t panel, plat::WindowHandle capture, int x, int y, const int* grab) {
  std::int32_t entry = 0;
  if (!panel_dock_entry(panel, &entry)) return 0;
  DRAG_STATE state{};
  state.panel = panel;
  state.entry = entry;
  if (grab) state.grab_x = grab[0], state.grab_y = grab[1], state.has_grab = 1;
  drag_begin(&state, capture, &dock_tracker);
  // Shows the outline at once, before the mouse first moves.
  drag_track(x, y);
  const int released = drag_loop(capture);
  // The state is a local, so the pointer to it must not outlive this function.
  drag_state = nullptr;
  if (!released) return 0;
  return panel_dock_at(panel, state.last_x, state.last_y, state.grab_x, state.grab_y);
}

// --- Band edges ---

int band_edge_tracker(int x, int y, plat::UiRect* frame) {
  DRAG_STATE& d = *drag_state;
  const PANEL* p = drag_panel(d.panel);
  if (!p || !outer_window(p)) return 0;
  plat::UiRect r = plat::wnd_screen_rect(outer_window(p));
  switch (d.edge) {
    // Only the dragged edge follows the mouse. A bottom at 200 pressed at 197 gives grab_y 3, so a
    // mouse at 250 puts the edge at 253.
    case BAND_TOP: r.bottom = y + d.grab_y; break;
    case BAND_BOTTOM: r.top = y + d.grab_y; break;
    case BAND_LEFT: r.right = x + d.grab_x; break;
    case BAND_RIGHT: r.left = x + d.grab_x; break;
    default: return 0;
  }
  int across = 0, along = 0;
  panel_item_margins(p->style, d.edge, &across, &along);
  const int less_w = along_x(d.edge) ? along : across, less_h = along_x(d.edge) ? across : along;
  // What is left for the item inside the margins. A drag that leaves nothing is declined, which at
  // the release hides the panel.
  int cw = r.right - r.left - less_w, ch = r.bottom - r.top - less_h;
  if (cw <= 0 || ch <= 0) return 0;
  if (p->handler) {
    const int request = along_x(d.edge) ? PANEL_REQ_RESIZE_H : PANEL_REQ_RESIZE_V;
    // The handler gets the addresses of both sizes and may change them. If it answers 0, d.rect
    // keeps the last accepted size and the outline stays there.
    if (p->handler(d.panel, request, reinterpret_cast<std::intptr_t>(&cw), reinterpret_cast<std::intptr_t>(&ch))) {
      if (cw <= 0 || ch <= 0) return 0;
      // The accepted size, keeping the edge opposite the dragged one.
      const int w = cw + less_w, h = ch + less_h;
      if (d.edge == BAND_RIGHT) r.left = r.right - w;
      else r.right = r.left + w;
      if (d.edge == BAND_BOTTOM) r.top = r.bottom - h;
      else r.bottom = r.top + h;
      d.rect = r;
    }
  }
  *frame = d.rect;
  return 1;
}

int panel_drag_band_edge(std::int32_t panel, plat::WindowHandle capture, int band, int x, int y) {
  const PANEL* p = drag_panel(panel);
  if (!p || !outer_window(p) || band < 0 || band > BAND_RIGHT) return 0;
  DRAG_STATE state{};
  state.panel = panel;
  state.edge = band;
  state.rect = plat::wnd_screen_rect(outer_window(p));
  const plat::UiRect& r = state.rect;
  switch (band) {
    case BAND_TOP: state.grab_y = r.bottom - y; break;
    case BAND_BOTTOM: state.grab_y = r.top - y; break;
    case BAND_LEFT: state.grab_x = r.right - x; break;
    default: state.grab_x = r.left - x; break;
  }
  drag_begin(&state, capture, &band_edge_tracker);
  const int released = drag_loop(capture);
  if (!released) {
    drag_state = nullptr;
    return 0;
  }
  plat::UiRect frame{};
  // The release point is tried like any other, and the tracker needs drag_state still set for it.
  const int accepted = band_edge_tracker(state.last_x, state.last_y, &frame);
  drag_state = nullptr;
  if (accepted) return panel_show_at(panel, band);
  // Made too small: the panel is hidden.
  panel_set_bits(panel, PANEL_MARKED, 0);
  const int hidden = panels_apply_menus();
  panels_set_bits(PANEL_MARKED, 1);
  return hidden;
}

// --- Rows of a floating panel ---

int row_tracker(int x, int y, plat::UiRect* frame) {
  DRAG_STATE& d = *drag_state;
  const int dx = x - d.grab_x, dy = y - d.grab_y;
  int step = 0;
  switch (d.edge) {
    // Pulling a side edge outward widens the frame and so takes a row away; pulling the top or
    // bottom outward adds one. A call makes one step at most, even for a move of 40 pixels, and
    // the next is measured from there.
    case EDGE_LEFT: if (std::abs(dx) >= DRAG_ROW_STEP) step = dx < 0 ? -1 : 1; break;
    case EDGE_RIGHT: if (std::abs(dx) >= DRAG_ROW_STEP) step = dx < 0 ? 1 : -1; break;
    case EDGE_TOP: if (std::abs(dy) >= DRAG_ROW_STEP) step = dy < 0 ? 1 : -1; break;
    case EDGE_BOTTOM: if (std::abs(dy) >= DRAG_ROW_STEP) step = dy < 0 ? -1 : 1; break;
    default: return 0;
  }
  if (step) {
    d.grab_x = x;
    d.grab_y = y;
    const int wanted = std::max(1, std::min(d.rows + step, d.row_limit));
    const PANEL* p = drag_panel(d.panel);
    plat::ToolbarCtl* ctl = p && p->window && panel_window_calls.control ? panel_window_calls.control(p->window) : nullptr;
    if (wanted != d.rows && ctl) {
      plat::UiRect bounds{};
      ctl->set_rows(wanted, step > 0, &bounds);
      // The control may settle on another count than the one asked for, so the frame follows what
      // it reports.
      const int took = ctl->rows();
      if (took != d.rows) {
        int w = 0, h = 0;
        float_frame_outer(bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1, &w, &h);
        const int old_w = d.rect.right - d.rect.left, old_h = d.rect.bottom - d.rect.top;
        // The new frame stays centred on the old one: going from 200 to 140 wide moves the left
        // edge by 30.
        d.rect.left += (old_w - w) / 2;
        d.rect.top += (old_h - h) / 2;
        d.rect.right = d.rect.left + w;
        d.rect.bottom = d.rect.top + h;
        d.rows = took;
      }
    }
  }
  *frame = d.rect;
  return 1;
}

int panel_drag_rows(std::int32_t panel, plat::WindowHandle capture, int edge, int rows, int row_limit,
                    const plat::UiRect& frame, int x, int y) {
  PANEL* p = drag_panel(panel);
  if (!p) return 0;
  DRAG_STATE state{};
  state.panel = panel;
  state.rect = frame;
  state.row_limit = row_limit;
  state.rows = rows;
  state.edge = edge;
  state.grab_x = x;
  state.grab_y = y;
  drag_begin(&state, capture, &row_tracker);
  drag_track(x, y);
  const int released = drag_loop(capture);
  drag_state = nullptr;
  // Released or not, the frame keeps the rows it was given.
  p = drag_panel(panel);
  // The control took its new rows while the mouse moved and a cancel does not turn them back, so
  // they are stored in both cases.
  p->rows = static_cast<std::int16_t>(state.rows);
  p->placement |= PANEL_OWN_FLOAT;
  if (panel_window_calls.place)
    panel_window_calls.place(panel, BAND_FLOAT, nullptr, state.rect.left, state.rect.top, state.rect.right - state.rect.left,
                state.rect.bottom - state.rect.top);
  return released;
}

// Only the pointer is kept, so the record must live as long as it is set. A tracker called without
// drag_begin needs this first.
void drag_state_set(DRAG_STATE* state) { drag_state = state; }
