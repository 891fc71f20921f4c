/*
 * Builds toolbar panels, measures them, docks or floats them, and handles their window messages.
 * panel_window_create prepares the menu and calls toolbar_create; the new window gets its
 * ToolbarCtl during WM_CREATE, and the other functions reach that control through a map keyed by
 * window. Clicks, drop-downs, tips and custom drawing come back from the control to toolbar_sink.
 * The menu must exist before the buttons, and the buttons before toolbar_measure, whose sizes
 * toolbar_place relies on when floating. A panel with a handler supplies its own window and skips
 * the button and row steps.
 */
#include "frame/panels/toolbar_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/helpers/wnd_helpers.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_drag.h"
#include "frame/panels/panel_frame.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/pending_cmd.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "platform/ui/window.h"

namespace {

// panel_window_create moves this on only after a window was made, so a failed attempt leaves the
// number for the next one.
std::int32_t panel_next_control_id = 2000;
// The one right-button press in progress, shared by all toolbars; a zero command means there is
// none.
TOOLBAR_RIGHT_PRESS toolbar_right_press{};

constexpr std::uint32_t kFace = 0x00C0C0C0, kShadow = 0x00808080, kHighlight = 0x00FFFFFF;
constexpr std::uint32_t kCaption = 0x00800000, kCaptionText = 0x00FFFFFF;
// Passed to a state hook when the button is hot or selected, or when its tip is wanted.
constexpr std::uint16_t kHot = 0x0400;
// Set by a hook in the state it returns to say that it writes the tip itself; it is then called
// again with kQueryTip.
constexpr std::uint16_t kCaptionFromHook = 0x4000;
constexpr int kQueryTip = 4;

// The control behind each toolbar window (the window's user value is its panel).
std::map<plat::WindowHandle, std::unique_ptr<plat::ToolbarCtl>>& controls() {
  // The map owns the controls: WM_CREATE puts one in and WM_DESTROY erases it, so a pointer taken
  // from here must not be kept past the window's life.
  static std::map<plat::WindowHandle, std::unique_ptr<plat::ToolbarCtl>> all;
  return all;
}

PANEL* tb_panel(std::int32_t index) { return panel_rec<PANEL>(index); }

std::int32_t panel_of_window(plat::WindowHandle window) {
  return static_cast<std::int32_t>(plat::wnd_user(window));
}

plat::ToolbarCtl* control_of(const PANEL* p) { return p && p->window ? toolbar_control(p->window) : nullptr; }

// The look-up depends on the current mode, so null can also mean that the command is not present
// in this mode.
const MENUCMD_ITEM* command_item(std::int32_t command) {
  return command ? menucmd_lookup(menucmd_current_mode, command) : nullptr;
}

// Display options the contents cannot use are cleared.
void clear_unusable_options(PANEL* p) {
  // The contents bits in style must be filled in before this runs, otherwise options that the
  // entries do support would be cleared as well.
  std::uint16_t f = p->placement;
  const std::uint16_t s = p->style;
  if (!(s & PANEL_HAS_LABEL)) f &= static_cast<std::uint16_t>(~(PANEL_CAPTIONS | PANEL_CAPTIONS_BESIDE));
  if (!(s & PANEL_HAS_TIP)) f &= static_cast<std::uint16_t>(~PANEL_TIPS);
  if (!(s & PANEL_HAS_IMAGE)) f &= static_cast<std::uint16_t>(~PANEL_PICTURES);
  if (!(s & PANEL_HAS_SUBMENU)) f &= static_cast<std::uint16_t>(~PANEL_ARROWS);
  if ((f & PANEL_FLAT) && os_version_code() <= 300) f &= static_cast<std::uint16_t>(~PANEL_FLAT);
  p->placement = f;
}

// Where each docked panel was last shown by toolbar_place (by panel index):
// an equal record and a window still shown (a window made since, even at a
// released one's address, starts hidden) mean the windows stand there already.
struct DOCKED_AT {
  plat::WindowHandle window, window2, parent;
  plat::UiRect rect;
  int band;
  // Against the arguments as they come (a record built to compare with would
  // go through the stack, which costs more than the comparison).
  bool same(const PANEL* p, plat::WindowHandle in, int x, int y, int width, int height, int placement) const {
    // The stored rectangle holds edges, not sizes: x 10 and width 200 match a right edge of 210.
    return window == p->window && window2 == p->window2 && parent == in && rect.left == x && rect.top == y &&
           rect.right == x + width && rect.bottom == y + height && band == placement;
  }
};
DOCKED_AT& docked_at(std::int32_t panel) {
  static std::vector<DOCKED_AT> all;
  const auto at = static_cast<std::size_t>(std::max(panel, 0));
  // Grows on demand, so a reference from an earlier call may dangle after a later one. New records
  // carry band -1, which equals no placement that toolbar_place accepts.
  if (at >= all.size()) all.resize(at + 1, DOCKED_AT{nullptr, nullptr, nullptr, {}, -1});
  return all[at];
}

// Captions beside the pictures do not count here, because only captions underneath call for the
// taller button.
bool captions_under(std::uint16_t f) { return (f & PANEL_CAPTIONS) && !(f & PANEL_CAPTIONS_BESIDE); }

std::intptr_t toolbar_sink(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context);

// One button per top-level entry of the panel's menu; 0 when an entry names
// no item or an item of an unknown kind.
int fill_buttons(std::int32_t panel, PANEL* p, plat::ToolbarCtl& ctl) {
  for (int n = 0; n < menu_item_count(p->menu); ++n) {
    const MENU_NODE* node = menu_item_at(p->menu, n);
    // The low 16 bits of the node's data are the panel item's index. The button carries the same
    // index, which is how the sink and the tooltips get back to the item.
    const std::int32_t index = static_cast<std::int32_t>(node->data & 0xFFFF);
    const PANEL_ITEM* item = index ? panel_item(index) : nullptr;
    if (!item) return 0;
    plat::TbButton b;
    b.data = index;
    // Exactly one of the three kind bits must be set; an item with none or with two falls to the
    // default and fails the fill.
    switch (item->flags & (PI_COMMAND | PI_SUBMENU | PI_SEPARATOR)) {
      case PI_COMMAND: b.style = plat::BTNS_BUTTON; break;
      case PI_SUBMENU: b.style = plat::BTNS_DROPDOWN; break;
      case PI_SEPARATOR: b.style = plat::BTNS_SEP; break;
      default: return 0;
    }
    if (!(b.style & plat::BTNS_SEP)) {
      b.command = item->command;
      // Image -1 means no picture.
      b.image = (p->placement & PANEL_PICTURES) ? item->image : -1;
      // The check style is settled here, while the toolbar is built: a command gets it when its
      // hook answers the query with the checked bit.
      if (const MENUCMD_ITEM* mc = command_item(item->command); mc && mc->state_hook) {
        std::uint16_t state = 0;
        if (mc->state_hook(MENU_QUERY_CHECK_ITEM, item->command, &state, 0, 0) && (state & MENU_STATE_CHECKED))
          b.style |= plat::BTNS_CHECK;
      }
      if (p->placement & PANEL_CAPTIONS) {
        char label[PANEL_TEXT_BUFFER];
        panel_item_text(item->label, label, sizeof label);
        b.text = label;
      }
    }
    ctl.add_button(b);
  }
  (void)panel;
  return 1;
}

// Where the toolbar sits inside its container, and what the container's
// border takes from each axis.
void container_insets(const PANEL* p, int band, int* x, int* y, int* less_w, int* less_h) {
  // With across 6 and along 14, a horizontal band gives x 14 - 3 = 11, y 3, and takes 14 from the
  // width and 6 from the height. That leaves 3 on the right and the larger part on the left. A
  // vertical band swaps the axes.
  int across = 0, along = 0;
  panel_item_margins(p->style, band, &across, &along);
  const bool horizontal = band <= BAND_BOTTOM;
  *less_w = horizontal ? along : across;
  *less_h = horizontal ? across : along;
  // The gripper takes the leading part of the along-border.
  *x = horizontal ? along - across / 2 : across / 2;
  *y = horizontal ? across / 2 : along - across / 2;
}

int float_frame_create(std::int32_t panel, PANEL* p) {
  // The size is provisional, since toolbar_place moves the frame straight afterwards. The panel
  // index goes in as the user value, from which float_frame_proc finds its panel.
  p->frame = plat::wnd_create(FLOAT_FRAME_CLASS, nullptr, {0, 0, 10, 10}, 0, panel);
  if (!p->frame) return 0;
  if (p->window) plat::wnd_set_parent(p->window, p->frame);
  return 1;
}

// The caption, border and close box of a floating frame, from its outer size.
plat::UiRect caption_rect(int width) {
  return {PANEL_FRAME_BORDER, PANEL_FRAME_BORDER, width - PANEL_FRAME_BORDER,
          PANEL_FRAME_BORDER + PANEL_SMALL_CAPTION};
}

void cut_tip(std::string& text) {
  if (text.size() > static_cast<std::size_t>(TOOLTIP_TEXT_MAX)) text.resize(TOOLTIP_TEXT_MAX);
}

// A menu as popup items (one level): texts without their tips, states from
// the menu and from the commands' hooks.
std::vector<plat::UiMenuItem> popup_items(HMENU menu) {
  std::vector<plat::UiMenuItem> items;
  for (int n = 0; menu && n < menu_item_count(menu); ++n) {
    const MENU_NODE* node = menu_item_at(menu, n);
    // Separators are added before any command look-up, as they carry no text or state.
    if (node->state & MF_SEPARATOR) {
      items.push_back({0, {}, true, false, false});
      continue;
    }
    bool greyed = node->state & MF_GRAYED, checked = node->state & MF_CHECKED;
    if (const MENUCMD_ITEM* mc = command_item(node->id); mc && mc->state_hook) {
      std::uint16_t state = 0;
      // A hook that answers replaces both flags taken from the menu, so it can enable an entry the
      // menu had greyed. If it returns 0, the menu's own flags stand.
      if (mc->state_hook(MENU_QUERY_STATE, node->id, &state, 0, 0)) {
        greyed = state & MENU_STATE_DISABLED;
        checked = state & MENU_STATE_CHECKED;
      }
    }
    // "Open|Opens a file" is shown as "Open"; without a bar, find gives npos and the whole text is
    // kept.
    items.push_back({node->id, node->text.substr(0, node->text.find('|')), false, greyed, checked});
  }
  return items;
}

// The context menu of a panel at a mouse position of one of its windows: the
// handler's menu (request 11), else the standard panel menu; its first
// submenu when it has one. The panel becomes the one the panel commands act on.
void show_panel_menu(std::int32_t panel, plat::WindowHandle window, std::intptr_t lparam) {
  const PANEL* p = tb_panel(panel);
  if (!p) return;
  // Set before the menu is built, so that hooks asked for states by popup_items already work on
  // this panel.
  menuid_set_context_panel(panel);
  HMENU menu = nullptr;
  // The handler returns its menu through the pointer passed as an integer. That menu is not
  // destroyed here; only the standard one loaded below is.
  if (p->handler) p->handler(panel, PANEL_REQ_CONTEXT_MENU, reinterpret_cast<std::intptr_t>(&menu), 0);
  HMENU standard = menu ? nullptr : menu_load(res_language_module(), "ToolBarMenu");
  if (!menu) menu = standard;
  const MENU_NODE* first = menu ? menu_item_at(menu, 0) : nullptr;
  HMENU shown = first && first->popup ? first->popup.get() : menu;
  int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
  plat::wnd_client_to_screen(window, &x, &y);
  if (shown) plat::ui().popup_menu(plat::ui().main_window(), popup_items(shown), x, y, nullptr);
  // The menu shown may be a submenu inside the standard menu, so this has to wait until the popup
  // call has returned.
  menu_destroy(standard);
}

}  // namespace

void panel_context_menu(std::int32_t panel, plat::WindowHandle window, std::intptr_t lparam) {
  show_panel_menu(panel, window, lparam);
}

// Gives null for a window that was not made with the toolbar class, such as a container or a
// floating frame, and for one already destroyed.
plat::ToolbarCtl* toolbar_control(plat::WindowHandle window) {
  auto it = controls().find(window);
  return it == controls().end() ? nullptr : it->second.get();
}

int toolbar_windows_register() {
  panel_window_calls.panel_frame_menu = &panel_context_menu;
  // The chain stops at the first class that fails to register. panel_window_create calls this
  // before it makes a window and does not look at the result.
  return plat::wnd_register_class(TOOLBAR_CLASS, &toolbar_window_proc) &&
         plat::wnd_register_class(PANEL_CONTAINER_CLASS, &panel_frame_proc) &&
         plat::wnd_register_class(FLOAT_FRAME_CLASS, &float_frame_proc);
}

int panel_window_create(plat::WindowHandle parent, std::intptr_t user, std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  if (!p) return 0;
  // A panel that already has its window counts as success, so repeated calls do no harm and use up
  // no control number.
  if (p->window) return 1;
  toolbar_windows_register();
  if (p->handler) {
    // The handler gets the parent and the proposed control number and must put its window into the
    // record; success without a window is treated as failure.
    PANEL_CREATE_REC rec{parent, panel, panel_next_control_id, nullptr};
    if (!p->handler(panel, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0) || !rec.window) return 0;
    ++panel_next_control_id;
    // Looked up again because the handler has run in between and may have changed the panel store.
    p = tb_panel(panel);
    p->window = rec.window;
    plat::wnd_set_user(rec.window, user);
    return 1;
  }
  // The menu is built from the root only when missing. The flags it collects tell which contents
  // the entries have, and they must reach style before toolbar_create, which clears display
  // options by them.
  if (!p->menu) {
    int flags = 0;
    if (!p->root || !(p->menu = panel_menu_create(p->root, nullptr, &flags, 0))) return 0;
    p->style = static_cast<std::uint16_t>(p->style | (flags & PANEL_CONTENTS_MASK));
  }
  if (!toolbar_create(parent, panel_next_control_id, user, panel)) return 0;
  ++panel_next_control_id;
  return 1;
}

int toolbar_create(plat::WindowHandle parent, int control_id, std::intptr_t user, std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  if (!p) return 0;
  clear_unusable_options(p);
  // Copied after the clearing above, so that the styles, the sizes and the button texts all follow
  // the options that remain.
  const std::uint16_t f = p->placement;
  const int height = captions_under(f) ? TOOLBAR_BUTTON_HEIGHT_CAPTIONS : TOOLBAR_BUTTON_HEIGHT;
  // With neither pictures nor captions chosen, the picture size is still reserved, although
  // fill_buttons then gives the buttons no image.
  const bool pictures = (f & PANEL_PICTURES) || !(f & PANEL_CAPTIONS);
  // The shared tooltip window is attached to every toolbar: the text request
  // decides (by the panel's option) whether a button shows a tip.
  unsigned style = plat::CCS_NORESIZE | plat::CCS_NODIVIDER | plat::TBSTYLE_WRAPABLE | plat::TBSTYLE_CUSTOMERASE |
                   plat::TBSTYLE_TOOLTIPS;
  if (f & PANEL_FLAT) style |= plat::TBSTYLE_FLAT;
  if (f & PANEL_CAPTIONS_BESIDE) style |= plat::TBSTYLE_LIST;
  // Creating the window runs WM_CREATE in toolbar_window_proc, which puts the control into the
  // map; that is why it can be fetched on the next line.
  plat::WindowHandle window = plat::wnd_create(TOOLBAR_CLASS, parent, {0, 0, 0, 0}, control_id, user);
  plat::ToolbarCtl* ctl = window ? toolbar_control(window) : nullptr;
  if (!ctl) return 0;
  // Window messages ran during the creation, so the record is fetched again before it is written.
  p = tb_panel(panel);
  p->window = window;
  ctl->set_style(style);
  if (f & PANEL_ARROWS) ctl->set_ex_style(plat::TBSTYLE_EX_DRAWDDARROWS);
  ctl->set_bitmap_size(pictures ? IMAGE_WIDTH : 0, pictures ? IMAGE_HEIGHT : 0);
  if (pictures) ctl->set_image_list(&image_list_draw, nullptr);
  ctl->set_button_size(TOOLBAR_BUTTON_WIDTH, height);
  ctl->set_max_text_rows((f & PANEL_CAPTIONS) ? 1 : 0);
  // Styles and sizes are set before the buttons are added, and measuring comes last, because the
  // layout depends on all of them.
  if (!fill_buttons(panel, p, *ctl)) return 0;
  toolbar_measure(panel);
  return 1;
}

int toolbar_recreate(std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  if (!p) return 0;
  // A panel with a handler keeps its window, and the call reports success without rebuilding
  // anything.
  if (p->handler) return 1;
  if (!p->window) return 0;
  plat::wnd_show(p->window, false);
  // Parent, number and user value are read while the old window still exists, so that the new one
  // can take over its place and identity.
  plat::WindowHandle parent = plat::wnd_parent(p->window);
  const int id = plat::wnd_id(p->window);
  const std::intptr_t user = plat::wnd_user(p->window);
  plat::wnd_destroy(p->window);
  // Cleared at once, so that a failure to build the menu below does not leave the panel pointing
  // at a destroyed window.
  p->window = nullptr;
  menu_destroy(p->menu);
  int flags = 0;
  p->menu = p->root ? panel_menu_create(p->root, nullptr, &flags, 0) : nullptr;
  if (!p->menu) return 0;
  p->style = static_cast<std::uint16_t>(p->style | (flags & PANEL_CONTENTS_MASK));
  return toolbar_create(parent, id, user, panel);
}

void toolbar_size_for_rows(std::int32_t panel, int rows, int* width, int* height) {
  plat::ToolbarCtl* ctl = control_of(tb_panel(panel));
  *width = *height = 0;
  if (!ctl) return;
  plat::UiRect r{};
  // This really lays the control out in that many rows and leaves it so; callers that need another
  // layout must set the rows again. Bounds of 230 by 22 give 231 by 23, and a zero bound is
  // replaced by the size of one button.
  ctl->set_rows(rows, true, &r);
  *width = (r.right ? r.right : ctl->button_width()) + 1;
  *height = (r.bottom ? r.bottom : ctl->button_height()) + 1;
}

namespace {

void update_rows(std::int32_t panel, PANEL* p, plat::ToolbarCtl& ctl) {
  const int buttons = ctl.button_count();
  const int place = p->placement & PANEL_PLACE_MASK;
  // Until the panel has floated, its row count follows the band: one row when horizontal, one
  // button per row when vertical. After that the count it floats with is kept.
  if (!(p->placement & PANEL_OWN_FLOAT)) {
    if (place <= BAND_BOTTOM) p->rows = 1;
    else if (place <= BAND_RIGHT) p->rows = static_cast<std::int16_t>(buttons);
  }
  // With 12 buttons, 0 or 13 rows become 1. A toolbar without buttons also ends at 1.
  if (p->rows <= 0 || p->rows > buttons) p->rows = 1;
  int w = 0, h = 0;
  // Both extreme shapes were stored by toolbar_measure, so only a count in between, such as 3 rows
  // for 12 buttons, needs a new layout.
  if (p->rows == 1) w = p->band_h_width, h = p->band_h_height;
  else if (p->rows == buttons) w = p->band_v_width, h = p->band_v_height;
  else toolbar_size_for_rows(panel, p->rows, &w, &h);
  p->float_width = static_cast<std::int16_t>(w);
  p->float_height = static_cast<std::int16_t>(h);
}

}  // namespace

void toolbar_measure(std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  plat::ToolbarCtl* ctl = control_of(p);
  if (!ctl) return;
  int w = 0, h = 0;
  toolbar_size_for_rows(panel, 1, &w, &h);
  p->band_h_width = static_cast<std::int16_t>(w), p->band_h_height = static_cast<std::int16_t>(h);
  // One row per button gives the vertical shape; an empty toolbar still asks for one row.
  toolbar_size_for_rows(panel, std::max(ctl->button_count(), 1), &w, &h);
  p->band_v_width = static_cast<std::int16_t>(w), p->band_v_height = static_cast<std::int16_t>(h);
  // Must follow both measurements, since it copies the floating size from the band sizes just
  // stored.
  update_rows(panel, p, *ctl);
}

void toolbar_update_rows(std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  if (plat::ToolbarCtl* ctl = control_of(p)) update_rows(panel, p, *ctl);
}

int toolbar_place(std::int32_t panel, int placement, plat::WindowHandle parent, int x, int y, int width,
                  int height) {
  PANEL* p = tb_panel(panel);
  if (!p || !p->window || placement < 0 || placement > BAND_FLOAT) return 0;
  // Read before the place bits are overwritten, as the test below needs the old place.
  const int was = p->placement & PANEL_PLACE_MASK;
  p->placement = static_cast<std::uint16_t>((p->placement & ~PANEL_PLACE_MASK) | placement);
  // A docked panel already shown at that rectangle stays as it is: a rebuild
  // that moves nothing touches no window.
  if (placement < BAND_FLOAT && was == placement && docked_at(panel).same(p, parent, x, y, width, height, placement) &&
      plat::wnd_visible(p->window))
    return 1;
  // All windows are hidden before they change parent or size, so the steps in between are not
  // seen. This also drops the docked record, which is written anew at the end.
  toolbar_hide(panel);
  plat::ToolbarCtl* ctl = toolbar_control(p->window);
  if (placement == BAND_FLOAT) {
    if (!p->frame) {
      if (!float_frame_create(panel, p)) return 0;
    } else {
      plat::wnd_set_parent(p->window, p->frame);
    }
    // The sizes passed in are outer sizes, so both borders and the caption come off. This result
    // is used for panels with a handler.
    int cw = width - 2 * PANEL_FRAME_BORDER, ch = height - 2 * PANEL_FRAME_BORDER - PANEL_SMALL_CAPTION;
    // A toolbar does not take the size passed in: its row count decides the inner size, and the
    // outer size is worked out from that.
    if (!p->handler) {
      toolbar_update_rows(panel);
      if (ctl) ctl->set_rows(p->rows, true, nullptr);
      cw = p->float_width, ch = p->float_height;
      float_frame_outer(cw, ch, &width, &height);
    }
    plat::wnd_move(p->window, {PANEL_FRAME_BORDER, PANEL_FRAME_BORDER + PANEL_SMALL_CAPTION,
                               PANEL_FRAME_BORDER + cw, PANEL_FRAME_BORDER + PANEL_SMALL_CAPTION + ch});
    plat::wnd_move(p->frame, {x, y, x + width, y + height});
    plat::wnd_show(p->window, true);
    plat::wnd_show(p->frame, true);
    p->x = static_cast<std::int16_t>(x);
    p->y = static_cast<std::int16_t>(y);
    // From now on update_rows and docking leave the floating rows and size alone.
    p->placement |= PANEL_OWN_FLOAT;
    return 1;
  }
  // The container is made once and later only moved to the new parent. The panel's window has to
  // be put back into it each time, because floating places that window in the frame.
  if (!p->window2) {
    p->window2 = plat::wnd_create(PANEL_CONTAINER_CLASS, parent, {x, y, x + width, y + height}, 0, panel);
    if (!p->window2) return 0;
  } else {
    plat::wnd_set_parent(p->window2, parent);
  }
  plat::wnd_set_parent(p->window, p->window2);
  plat::wnd_move(p->window2, {x, y, x + width, y + height});
  int ox = 0, oy = 0, less_w = 0, less_h = 0;
  container_insets(p, placement, &ox, &oy, &less_w, &less_h);
  // Continuing the numbers at container_insets, a container of 200 by 30 leaves the toolbar 186 by
  // 24, from 11 to 197 across and from 3 to 27 down.
  plat::wnd_move(p->window, {ox, oy, ox + width - less_w, oy + height - less_h});
  if (ctl) {
    const int rows = placement <= BAND_BOTTOM ? 1 : std::max(ctl->button_count(), 1);
    ctl->set_rows(rows, true, nullptr);
    // A panel that has not floated yet takes its docked shape as its first floating shape.
    if (!(p->placement & PANEL_OWN_FLOAT)) {
      p->float_width = static_cast<std::int16_t>(width - less_w);
      p->float_height = static_cast<std::int16_t>(height - less_h);
      p->rows = static_cast<std::int16_t>(rows);
    }
  }
  plat::wnd_show(p->window2, true);
  plat::wnd_show(p->window, true);
  p->placement |= PANEL_DOCKED_ONCE;
  // Written only after every step has succeeded, so a placement that failed halfway is not taken
  // for a finished one on the next call.
  docked_at(panel) = {p->window, p->window2, parent, {x, y, x + width, y + height}, placement};
  return 1;
}

void toolbar_hide(std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  if (!p) return;
  // An empty record has null windows and so cannot match a panel that has one; the next
  // toolbar_place therefore does its full work and shows the panel again.
  docked_at(panel) = {};
  // A panel that has been both docked and floated owns a container and a frame as well, so all
  // three are hidden.
  for (plat::WindowHandle w : {p->window, p->window2, p->frame})
    if (w) plat::wnd_show(w, false);
}

int toolbar_refresh_states(std::int32_t panel) {
  PANEL* p = tb_panel(panel);
  if (!p || !p->window) return 0;
  if (p->handler) return p->handler(panel, PANEL_REQ_REFRESH, 0, 0) ? 1 : 0;
  plat::ToolbarCtl* ctl = toolbar_control(p->window);
  if (!ctl || !p->menu) return 0;
  for (int n = 0; n < menu_item_count(p->menu); ++n) {
    const MENU_NODE* node = menu_item_at(p->menu, n);
    const std::int32_t index = static_cast<std::int32_t>(node->data & 0xFFFF);
    const PANEL_ITEM* item = index ? panel_item(index) : nullptr;
    if (!item) return 0;
    if (item->flags & PI_SEPARATOR) continue;
    // A command without a hook keeps state 0, which means enabled and unchecked, provided it is
    // present in the current mode.
    std::uint16_t state = 0;
    if (const MENUCMD_ITEM* mc = command_item(item->command); mc && mc->state_hook)
      mc->state_hook(MENU_QUERY_STATE, item->command, &state, 0, 0);
    // A command the current mode does not know is greyed, whatever its button showed before.
    const bool greyed = !command_item(item->command) || (state & MENU_STATE_DISABLED);
    const int old = ctl->state(item->command);
    // A negative state means that the control has no button for this command.
    if (old < 0) continue;
    // Starts from the old state and clears two bits, so the others survive: a pressed, enabled
    // button whose command becomes disabled stays pressed and loses only the enabled bit.
    std::uint8_t wanted = static_cast<std::uint8_t>(old & ~(plat::TBSTATE_ENABLED | plat::TBSTATE_CHECKED));
    if (!greyed) wanted |= plat::TBSTATE_ENABLED;
    if (state & MENU_STATE_CHECKED) wanted |= plat::TBSTATE_CHECKED;
    if (wanted != old) ctl->set_state(item->command, wanted);
  }
  plat::wnd_invalidate(p->window);
  return 1;
}

std::string toolbar_tooltip_text(std::int32_t panel, int command) {
  const PANEL* p = tb_panel(panel);
  plat::ToolbarCtl* ctl = control_of(p);
  std::string text;
  // Tips need both the panel's option and entries that have tips; otherwise the text is empty.
  if (!ctl || !(p->placement & PANEL_TIPS) || !(p->style & PANEL_HAS_TIP) || ctl->button_count() == 0) return text;
  const int index = ctl->command_to_index(command);
  const plat::TbButton* b = ctl->button(index);
  const PANEL_ITEM* item = b ? panel_item(static_cast<std::int32_t>(b->data)) : nullptr;
  if (item) {
    char tip[PANEL_TEXT_BUFFER];
    panel_item_text(item->tip, tip, sizeof tip);
    text = tip;
  }
  if (const MENUCMD_ITEM* mc = command_item(command); mc && mc->state_hook) {
    std::uint16_t state = kHot;
    // The hook is told whether a check button is down now, so its tip can differ between the two
    // states.
    if (b && (b->style & plat::BTNS_CHECK) && (b->state & plat::TBSTATE_CHECKED)) state |= MENU_STATE_CHECKED;
    if (mc->state_hook(MENU_QUERY_STATE, command, &state, 0, 0) && (state & kCaptionFromHook)) {
      // The hook writes at most the buffer it is given.
      std::vector<char> buffer(TOOLTIP_TEXT_MAX + 1, '\0');
      // The item's own tip is replaced entirely by the hook's text, even when the hook leaves the
      // buffer empty.
      mc->state_hook(kQueryTip, command, &state, reinterpret_cast<std::intptr_t>(buffer.data()),
                     TOOLTIP_TEXT_MAX + 1);
      // The buffer has one byte more than the longest tip, and this byte is its last, so the text
      // ends inside the buffer whatever the hook wrote.
      buffer[TOOLTIP_TEXT_MAX] = '\0';
      text = buffer.data();
    }
  }
  cut_tip(text);
  return text;
}

namespace {

void release_right_press() {
  TOOLBAR_RIGHT_PRESS& press = toolbar_right_press;
  if (!press.command) return;
  if (plat::ToolbarCtl* ctl = toolbar_control(press.toolbar)) {
    const int state = ctl->state(press.command);
    if (state >= 0) ctl->set_state(press.command, static_cast<std::uint8_t>(state & ~plat::TBSTATE_PRESSED));
    plat::wnd_invalidate(press.toolbar);
  }
  // Read before the press is cleared. Clearing must come before the capture is released, because
  // the release can bring WM_CAPTURECHANGED back to this toolbar, which would otherwise run this
  // function again.
  const bool held = plat::wnd_capture() == press.toolbar;
  press = {};
  if (held) plat::wnd_release_capture();
}

// The button's command under a point; 0 none.
int command_at(plat::ToolbarCtl& ctl, std::intptr_t lparam) {
  const plat::TbButton* b = ctl.button(ctl.hit_test(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam)));
  return b ? b->command : 0;
}

void send_frame_command(std::int32_t id, plat::WindowHandle from) {
  frame_on_command(static_cast<std::uint32_t>(id & 0xFFFF), from);
}

// A drop-down button's submenu as a popup below the button.
void show_dropdown(std::int32_t panel, int command, const plat::UiRect& button, plat::WindowHandle window) {
  const PANEL* p = tb_panel(panel);
  plat::ToolbarCtl* ctl = control_of(p);
  if (!ctl || !p->menu) return;
  // Works because fill_buttons adds one button per menu entry in the same order, so a button's
  // index is also its menu index.
  const MENU_NODE* node = menu_item_at(p->menu, ctl->command_to_index(command));
  if (!node || !node->popup) return;
  int x = button.left, y = button.bottom;
  plat::wnd_client_to_screen(window, &x, &y);
  plat::ui().popup_menu(plat::ui().main_window(), popup_items(node->popup.get()), x, y, nullptr);
}

std::intptr_t toolbar_sink(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
  // The context is the toolbar's own window, as set in WM_CREATE.
  auto window = static_cast<plat::WindowHandle>(context);
  const std::int32_t panel = panel_of_window(window);
  PANEL* p = tb_panel(panel);
  plat::ToolbarCtl* ctl = toolbar_control(window);
  if (!p || !ctl) return 0;
  if (message == plat::WM_COMMAND) {
    const int command = static_cast<int>(wparam & 0xFFFF);
    const plat::TbButton* b = ctl->button(ctl->command_to_index(command));
    if (!b) return 0;
    // A click on a drop-down button opens its submenu and sends no command of its own.
    if (b->style & plat::BTNS_DROPDOWN) {
      show_dropdown(panel, command, ctl->item_rect(ctl->command_to_index(command)), window);
      return 0;
    }
    // The item's flags are handed on before the frame runs the command.
    if (const PANEL_ITEM* item = panel_item(static_cast<std::int32_t>(b->data)))
      panel_button_pressed(panel, command, item->flags);
    send_frame_command(command, window);
    return 0;
  }
  if (message != plat::WM_NOTIFY) return 0;
  const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
  if (hdr->code == plat::TBN_DROPDOWN) {
    const auto* n = reinterpret_cast<const plat::TbNotify*>(lparam);
    show_dropdown(panel, n->command, n->rect, window);
    return 0;
  }
  if (hdr->code == plat::TTN_GETDISPINFO) {
    auto* t = reinterpret_cast<plat::TbTooltip*>(lparam);
    t->text = toolbar_tooltip_text(panel, t->command);
    return 0;
  }
  if (hdr->code == plat::NM_CUSTOMDRAW && (p->placement & PANEL_PICTURES)) {
    auto* cd = reinterpret_cast<plat::TbCustomDraw*>(lparam);
    // The item stage below is reached only if the whole-toolbar stage asks for it here.
    if (cd->stage == plat::CDDS_PREPAINT) return plat::CDRF_NOTIFYITEMDRAW;
    if (cd->stage != plat::CDDS_ITEMPREPAINT) return plat::CDRF_DODEFAULT;
    const bool hot = cd->state & (plat::CDIS_HOT | plat::CDIS_SELECTED);
    const bool disabled = cd->state & plat::CDIS_DISABLED;
    const PANEL_ITEM* item = panel_item(static_cast<std::int32_t>(cd->data));
    const MENUCMD_ITEM* mc = command_item(cd->command);
    if (!mc || !mc->state_hook) {
      // A hot picture of its own; -1 keeps the normal one.
      if (item && hot && item->image2 >= 0 && item->image2 < image_list_count())
        ctl->set_image(ctl->command_to_index(cd->command), item->image2);
      else if (item && item->image >= 0 && item->image < image_list_count())
        ctl->set_image(ctl->command_to_index(cd->command), item->image);
      return plat::CDRF_DODEFAULT;
    }
    // The hook receives the state being drawn and may change it; the icon bit in its answer means
    // it wants to draw the picture itself.
    std::uint16_t state = static_cast<std::uint16_t>((disabled ? MENU_STATE_DISABLED : 0) |
                                                     ((cd->state & plat::CDIS_CHECKED) ? MENU_STATE_CHECKED : 0) |
                                                     (hot ? kHot : 0));
    if (mc->state_hook(MENU_QUERY_STATE, cd->command, &state, 0, 0) && (state & MENU_STATE_ICON) && cd->surface) {
      // The command draws its own icon over the button.
      plat::UiRect icon{cd->rect.left + 4, cd->rect.top + 3, cd->rect.left + 4 + IMAGE_WIDTH,
                        cd->rect.top + 3 + IMAGE_HEIGHT};
      // The icon is offset from the button's corner: a button at 100, 2 has its icon start at 104,
      // 5. The hook gets the surface and the rectangle as integers.
      mc->state_hook(MENU_QUERY_ICON, cd->command, &state, reinterpret_cast<std::intptr_t>(cd->surface),
                     reinterpret_cast<std::intptr_t>(&icon));
      // Stops the control from drawing its own content over the hook's icon.
      return plat::CDRF_SKIPDEFAULT;
    }
    return plat::CDRF_DODEFAULT;
  }
  return 0;
}

// The status text of the button at an index (-1: none, the text cleared).
void show_button_status(plat::ToolbarCtl& ctl, int index) {
  const plat::TbButton* b = index >= 0 ? ctl.button(index) : nullptr;
  char text[PANEL_TEXT_BUFFER] = "";
  if (b && b->command > 0) menucmd_status_text_by_id(0xFFFFFFFFu, 0, b->command, text, sizeof text);
  // The text goes out even when empty, which is what clears the previous message. The seam may be
  // unset, in which case nothing is shown.
  if (frame_seams.panels.status_text_show) frame_seams.panels.status_text_show(text);
}

// The button's tooltip followed by the key that gives its command: "Отрезок (Ctrl+L)".
std::string tip_with_key(plat::ToolbarCtl& ctl, int x, int y) {
  std::string text = ctl.tooltip(x, y);
  const int index = ctl.hit_test(x, y);
  const plat::TbButton* b = index >= 0 ? ctl.button(index) : nullptr;
  // A button without a tip stays without one, even if its command has a key.
  if (text.empty() || !b) return text;
  char key[64] = "";
  if (const MENUCMD_ITEM* item = command_item(b->command); item && menucmd_key_text(item, key, sizeof key) > 0)
    text += std::string(" (") + key + ")";
  return text;
}

}  // namespace

std::intptr_t toolbar_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
  plat::ToolbarCtl* ctl = toolbar_control(window);
  switch (message) {
    case plat::WM_CREATE: {
      const auto* create = reinterpret_cast<const plat::WndCreate*>(lparam);
      auto made = std::make_unique<plat::ToolbarCtl>(create ? create->id : 0);
      // The sink gets the window as its context, which is how toolbar_sink later finds the panel
      // and the control.
      made->set_sink(&toolbar_sink, window);
      controls()[window] = std::move(made);
      return 0;
    }
    case plat::WM_DESTROY:
      // The press is dropped without the usual release, as the control it refers to is erased on
      // the next line.
      if (toolbar_right_press.toolbar == window) toolbar_right_press = {};
      controls().erase(window);
      return 0;
    case plat::WM_PAINT:
      if (ctl && lparam) ctl->paint(*reinterpret_cast<plat::Surface2D*>(lparam), kFace, kShadow, kHighlight);
      return 0;
    case plat::WM_LBUTTONUP:
      if (ctl) ctl->click(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      return 0;
    case plat::WM_RBUTTONDOWN: {
      if (!ctl) return 0;
      const int command = command_at(*ctl, lparam);
      const plat::TbButton* b = ctl->button(ctl->command_to_index(command));
      const PANEL_ITEM* item = b ? panel_item(static_cast<std::int32_t>(b->data)) : nullptr;
      // Only an enabled button whose item has a second command reacts to the right button.
      if (!item || !item->command2 || !(b->state & plat::TBSTATE_ENABLED)) return 0;
      ctl->set_state(command, static_cast<std::uint8_t>(b->state | plat::TBSTATE_PRESSED));
      toolbar_right_press = {window, command, item->command2};
      // With the capture, the release reaches this window even when the mouse is outside it by
      // then.
      plat::wnd_set_capture(window);
      plat::wnd_invalidate(window);
      return 0;
    }
    case plat::WM_MOUSEMOVE: {
      if (!ctl) return 0;
      // Leaving the pressed button cancels the press for good: coming back with the button still
      // down does not restore it, and the release then sends nothing.
      if (toolbar_right_press.command && toolbar_right_press.toolbar == window &&
          command_at(*ctl, lparam) != toolbar_right_press.command)
        release_right_press();
      const int hot = ctl->hit_test(plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      // The button the mouse came onto says in the status bar what it does.
      if (hot != ctl->hot()) show_button_status(*ctl, hot);
      ctl->set_hot(hot);
      return 0;
    }
    case plat::WM_TIPTEXT: {
      auto* tip = reinterpret_cast<plat::TipText*>(lparam);
      if (!ctl || !tip) return 0;
      const std::string text = tip_with_key(*ctl, tip->x, tip->y);
      // A longer text is cut to the buffer, with its terminator kept.
      std::snprintf(tip->text, sizeof tip->text, "%s", text.c_str());
      return 1;
    }
    case plat::WM_CAPTURECHANGED:
      // If the capture goes elsewhere, the press is undone without sending its command.
      if (toolbar_right_press.toolbar == window) release_right_press();
      return 0;
    case plat::WM_RBUTTONUP: {
      if (!toolbar_right_press.command || toolbar_right_press.toolbar != window) return 0;
      // Copied first, because releasing the press clears the record it comes from.
      const std::int32_t command2 = toolbar_right_press.command2;
      release_right_press();
      send_frame_command(command2, window);
      return 0;
    }
    case plat::WM_MOUSELEAVE:
      // The status text is cleared only if a button was hot, so merely crossing an empty part of
      // the toolbar does not wipe another message.
      if (ctl && ctl->hot() >= 0) show_button_status(*ctl, -1);
      if (ctl) ctl->set_hot(-1);
      return 0;
    default:
      (void)wparam;
      return 0;
  }
}

std::intptr_t float_frame_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
  const std::int32_t panel = panel_of_window(window);
  PANEL* p = tb_panel(panel);
  int w = 0, h = 0;
  plat::wnd_client_size(window, &w, &h);
  // Worked out for every message, but meaningful only for mouse messages, whose lparam holds a
  // point in the client area.
  const int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
  const plat::UiRect caption = caption_rect(w);
  // The right and bottom edges do not belong to the caption.
  const bool on_caption = x >= caption.left && x < caption.right && y >= caption.top && y < caption.bottom;
  switch (message) {
    case plat::WM_PAINT:
      if (lparam && p) {
        auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
        s->fill_rect({0, 0, w, h}, kShadow);
        // The face is filled one pixel inside the shadow, which leaves a one-pixel outline.
        s->fill_rect({1, 1, w - 1, h - 1}, kFace);
        s->fill_rect(caption, kCaption);
        char title[PANEL_TEXT_BUFFER];
        panel_caption(panel, p, title, sizeof title);
        s->draw_text(caption.left + 2, caption.top + 2, title, static_cast<int>(std::strlen(title)), kCaptionText);
      }
      return 0;
    case plat::WM_CLOSE:
      if (p) {
        if (p->window) plat::wnd_destroy(p->window);
        // Both fields are cleared so that the panel no longer refers to destroyed windows. The
        // menu stays, and panel_window_create can use it again for a new window.
        p->window = nullptr;
        p->frame = nullptr;
        // Marks the panel as hidden in its dock entry, if it has one.
        if (DOCK_ENTRY* dock = panel_dock_entry(panel, nullptr)) dock->flags |= DOCK_HIDDEN;
      }
      plat::wnd_destroy(window);
      return 0;
    case plat::WM_LBUTTONDOWN: {
      if (!p) return 0;
      int sx = x, sy = y;
      plat::wnd_client_to_screen(window, &sx, &sy);
      const plat::UiRect r = plat::wnd_screen_rect(window);
      if (on_caption) {
        // The offset from the mouse to the frame's corner: a frame at 100 grabbed at 130 gives
        // -30, so adding it to a mouse position gives the corner back.
        const int grab[2] = {r.left - sx, r.top - sy};
        panel_drag_dock(panel, window, sx, sy, grab);
        return 0;
      }
      // Dragging an edge changes the row count, which a panel with a handler does not have.
      if (p->handler) return 0;
      // Borders change the rows; corners are left alone.
      const bool left = x < PANEL_FRAME_BORDER, right = x >= w - PANEL_FRAME_BORDER;
      const bool top = y < PANEL_FRAME_BORDER, bottom = y >= h - PANEL_FRAME_BORDER;
      if ((left || right) && (top || bottom)) return 0;
      const int edge = left ? EDGE_LEFT : right ? EDGE_RIGHT : top ? EDGE_TOP : bottom ? EDGE_BOTTOM : 0;
      plat::ToolbarCtl* ctl = control_of(p);
      // Only a toolbar with a control can be resized this way; the drag starts from its current
      // rows and gets the button count.
      if (edge && ctl) panel_drag_rows(panel, window, edge, ctl->rows(), ctl->button_count(), r, sx, sy);
      return 0;
    }
    case plat::WM_LBUTTONDBLCLK: {
      if (!p || !on_caption) return 0;
      const DOCK_ENTRY* dock = panel_dock_entry(panel, nullptr);
      // The dock entry's home band comes first; without an entry the panel's default is asked for.
      // A double click then docks the panel, unless the answer is negative or is floating itself.
      const int home = dock ? dock->home : panel_home_band(panel, BAND_FLOAT);
      if (home >= 0 && home < BAND_FLOAT) panel_show_at(panel, home);
      return 0;
    }
    case plat::WM_RBUTTONDOWN:
      if (on_caption) show_panel_menu(panel, window, lparam);
      return 0;
    case plat::WM_SIZE:
      // The panel's window fills the frame below the caption and inside the borders, so it follows
      // each change of the frame's size.
      if (p && p->window)
        plat::wnd_move(p->window, {PANEL_FRAME_BORDER, caption.bottom, w - PANEL_FRAME_BORDER, h - PANEL_FRAME_BORDER});
      return 0;
    default:
      (void)wparam;
      return 0;
  }
}

// Shows the number the next window would get without using it up.
std::int32_t panel_next_control_id_value() { return panel_next_control_id; }

void panel_next_control_id_step() { ++panel_next_control_id; }

const TOOLBAR_RIGHT_PRESS& toolbar_right_press_value() { return toolbar_right_press; }
