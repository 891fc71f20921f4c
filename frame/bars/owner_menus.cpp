/*
 * Prepares, updates, measures and draws the frame's owner-drawn menus. menu_prepare_items marks a
 * menu tree and remembers its root, which menu_mark_current, menu_item_look and the functions
 * built on it fall back on when given a null menu. menu_update_states writes the grey and check
 * bits into the nodes from the command tables and their state hooks. menu_item_look reads those
 * bits back, so the states should be refreshed before a menu is shown. Measuring and drawing both
 * start from that one look, which keeps the item's width in step with its text and image.
 */
#include "frame/bars/owner_menus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "frame/bars/bar_draw.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/seams.h"
#include "frame/window/frame_state.h"

namespace {

// Not owned here: whoever destroys this menu has to call menu_current_popup_reset, or later calls
// with a null menu would use a dead pointer.
HMENU menu_current_popup = nullptr;

constexpr std::int32_t kWindowListFirst = 1000, kWindowListLast = 1009;
// This bit goes into a state hook; the three below come back from it and say which parts of the
// look the hook supplies itself.
constexpr std::uint16_t kOwnerSelected = 0x0400;
constexpr std::uint16_t kOwnerText = 0x8000, kOwnerImage = 0x1000, kOwnerIcon = 0x2000;

// Without an installed loop_at_prompt hook no command counts as running.
bool owner_command_runs() { return frame_seams.menuid.loop_at_prompt && !frame_seams.menuid.loop_at_prompt(); }

// The text before its tab, without "&" markers, and the key text after it.
void owner_split_text(const std::string& full, std::string* text, std::string* key) {
  // Only the first tab splits: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". With no tab the whole
  // string is the text and the key is empty.
  const std::size_t tab = full.find('\t');
  *text = full.substr(0, tab);
  *key = tab == std::string::npos ? "" : full.substr(tab + 1);
}

// Drops each marker but keeps the character after it, so "Save && &Exit" becomes "Save & Exit". A
// lone "&" at the very end has nothing to mark and stays.
std::string owner_visible(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

void menu_prepare_items(HMENU menu) {
  for (int i = 0, n = menu_item_count(menu); i < n; ++i) {
    MENU_NODE* node = menu_item_at(menu, i);
    // Separators are left out of owner drawing.
    if (node->state & MF_SEPARATOR) continue;
    if (node->popup) menu_prepare_items(node->popup.get());
    node->state |= MF_OWNERDRAW;
  }
  // The recursive calls for submenus set this too, but the outermost call assigns last, so the top
  // menu is the one remembered.
  menu_current_popup = menu;
}

int menu_update_states(HMENU menu, int current_panel_menu) {
  int any = 0;
  for (int i = 0, n = menu_item_count(menu); i < n; ++i) {
    MENU_NODE* node = menu_item_at(menu, i);
    if (node->state & MF_SEPARATOR) continue;
    // During start-up every item but the separators is greyed without descending into submenus,
    // and the result stays 0.
    if (frame_state.startup_phase) {
      node->state |= MF_GRAYED;
      continue;
    }
    bool enabled = false;
    if (node->popup) {
      // The recursive call stands left of the "||" on purpose: submenu items must be refreshed
      // even when current_panel_menu enables the parent anyway.
      enabled = menu_update_states(node->popup.get(), current_panel_menu) || current_panel_menu;
    } else if (node->id == 0) {
      enabled = false;
    } else {
      // Window list entries get the owner-draw flag here as well, so they have it even if
      // menu_prepare_items never met them.
      if (node->id >= kWindowListFirst && node->id <= kWindowListLast) node->state |= MF_OWNERDRAW;
      const MENUCMD_ITEM* item = menucmd_lookup(menucmd_current_mode, node->id);
      if (item) {
        if ((item->flags & MC_DISABLED) || ((item->flags & MC_CANCEL_FIRST) && owner_command_runs())) {
          enabled = false;
        } else {
          std::uint16_t state = static_cast<std::uint16_t>(((node->state & MF_CHECKED) ? MENU_STATE_CHECKED : 0) |
                                                           ((node->state & MF_GRAYED) ? MENU_STATE_DISABLED : 0));
          std::uint16_t answer = state;
          // The answer goes in holding the item's present state and the hook may change it. With
          // no hook, or one that returns 0, the item ends up unchecked and enabled.
          if (!item->state_hook || !item->state_hook(MENU_QUERY_STATE, node->id, &answer, 0, 0)) answer = 0;
          if (answer & MENU_STATE_CHECKED) node->state |= MF_CHECKED;
          else node->state &= ~MF_CHECKED;
          enabled = !(answer & MENU_STATE_DISABLED);
        }
      } else {
        // An id of another mode's tables only is greyed; an unknown one keeps its state.
        enabled = !menucmd_lookup(static_cast<std::uint32_t>(-1), node->id) && !(node->state & MF_GRAYED);
      }
    }
    if (enabled) node->state &= ~MF_GRAYED;
    else node->state |= MF_GRAYED;
    any |= enabled ? 1 : 0;
  }
  return any;
}

void menu_mark_current(HMENU menu) { menu_update_states(menu ? menu : menu_current_popup, 0); }

int menu_item_image(std::int32_t menu_id, int selected) {
  if (menu_id == 900) return 3;
  const std::int32_t* list = nullptr;
  int index = 0;
  if (menu_id >= 901 && menu_id <= 949) list = ui_record ? ui_record->option_ids : nullptr, index = menu_id - 901;
  else if (menu_id >= 950 && menu_id <= 999) list = ui_record ? ui_record->last_row : nullptr, index = menu_id - 950;
  if (!list) return -1;
  // 32767 ends the list, so the slots before the wanted one are checked first and nothing past the
  // end is read. Id 903 means index 2: slots 0 and 1 are tested before slot 2.
  for (int i = 0; i < index; ++i)
    if (list[i] == 32767) return -1;
  if (list[index] == 32767) return -1;
  // List entries may be negative; the keyword is looked up by magnitude.
  const KEYWORD_RECORD* k = keyword_find(std::abs(list[index]));
  if (!k) return -1;
  return selected && k->image2 >= 0 ? k->image2 : k->image1;
}

// The hook writes its two results through addresses passed as integers. Both start at 0, so one it
// leaves unset reads as 0. The state is a copy, so the hook's changes to it do not reach the
// caller.
int menu_hook_image(const MENUCMD_ITEM* item, std::int32_t menu_id, std::uint16_t state) {
  std::intptr_t record = 0, number = 0;
  if (!item || !item->state_hook ||
      !item->state_hook(3, menu_id, &state, reinterpret_cast<std::intptr_t>(&record),
                        reinterpret_cast<std::intptr_t>(&number)))
    return -1;
  return panel_image_index(static_cast<std::int32_t>(record), static_cast<std::int32_t>(number));
}

// Sources are layered, later ones winning: the panel item or the node's own text, then the
// command's key text and images, then what the state hook supplies. Returns 0 without touching the
// output when no node is found.
int menu_item_look(const OWNER_MENU_ITEM& item, OWNER_MENU_LOOK* out) {
  HMENU menu = item.menu ? item.menu : menu_current_popup;
  const MENU_NODE* node = menu_item_at(menu, item.position);
  if (!node || !out) return 0;
  *out = OWNER_MENU_LOOK{};
  out->image = -1;
  out->id = node->id;
  out->checked = node->state & MF_CHECKED;
  out->disabled = node->state & (MF_GRAYED | MF_DISABLED);
  // The node's data packs two values: the low 16 bits are a panel item index, 0 for none, and
  // anything above them marks an item on the bar. 0x00010005 is panel item 5 on the bar.
  out->on_bar = (node->data >> 16) != 0;
  std::string text, key;
  const std::int32_t panel_index = static_cast<std::int32_t>(node->data & 0xFFFF);
  const PANEL_ITEM* pitem = panel_index ? panel_item(panel_index) : nullptr;
  if (pitem) {
    char label[PANEL_TEXT_BUFFER];
    panel_item_text(pitem->label, label, sizeof label);
    owner_split_text(label, &text, &key);
    out->image = item.selected && pitem->image2 >= 0 ? pitem->image2 : pitem->image;
    out->has_image = pitem->image >= 0;
  } else {
    owner_split_text(node->text, &text, &key);
    out->image = menu_item_image(node->id, item.selected);
  }
  const MENUCMD_ITEM* mc = node->id ? menucmd_lookup(menucmd_current_mode, node->id) : nullptr;
  if (mc) {
    char keys[52] = "";
    if (menucmd_key_text(mc, keys, sizeof keys) > 0) key = keys;
    // A panel item's own image takes precedence over the command's.
    if (!pitem && mc->image1 >= 0) out->image = item.selected && mc->image2 >= 0 ? mc->image2 : mc->image1;
    if (mc->state_hook) {
      std::uint16_t state = static_cast<std::uint16_t>((out->disabled ? MENU_STATE_DISABLED : 0) |
                                                       (out->checked ? MENU_STATE_CHECKED : 0) |
                                                       (item.selected ? kOwnerSelected : 0));
      // Here the hook can only add a check mark; clearing one and greying are left to
      // menu_update_states.
      if (mc->state_hook(MENU_QUERY_STATE, node->id, &state, 0, 0)) {
        if (state & MENU_STATE_CHECKED) out->checked = true;
        if (state & kOwnerText) {
          char buffer[258] = "";
          // A text from the hook replaces the key as well, so one without a tab leaves the item
          // with no key text.
          if (mc->state_hook(2, node->id, &state, reinterpret_cast<std::intptr_t>(buffer), sizeof buffer))
            owner_split_text(buffer, &text, &key);
        }
        if (state & kOwnerImage) {
          out->image = menu_hook_image(mc, node->id, state);
          out->has_image = true;
        }
        if (state & kOwnerIcon) out->own_icon = out->has_image = true;
      }
    }
  }
  // An index past the end of the shared list is dropped, so drawing never asks for it.
  if (out->image >= image_list_count()) out->image = -1;
  // A checked item needs the image column even without a picture, because the mark is drawn there.
  if (out->image >= 0 || out->checked) out->has_image = true;
  std::snprintf(out->text, sizeof out->text, "%s", text.c_str());
  std::snprintf(out->key, sizeof out->key, "%s", key.c_str());
  return 1;
}

void menu_measure_item(const OWNER_MENU_ITEM& item, plat::Surface2D* measure, int* width, int* height) {
  OWNER_MENU_LOOK look;
  *width = *height = 0;
  if (!menu_item_look(item, &look)) return;
  const std::string shown = owner_visible(look.text);
  int cx = 0, cy = 0;
  if (measure) measure->text_extent(shown.c_str(), static_cast<int>(shown.size()), &cx, &cy);
  if (look.on_bar) {
    *width = cx + (look.has_image ? 23 : 0);
    *height = 18;
    return;
  }
  // With text 40 wide, key 30 and an image the width is 40 + 30 + 31 + 7 = 108, and 93 without the
  // image.
  int kx = 0;
  if (measure && look.key[0]) {
    // The key is measured together with its tab but drawn without it, so the tab's width becomes
    // space between text and key.
    const std::string tabbed = "\t" + std::string(look.key);
    measure->text_extent(tabbed.c_str(), static_cast<int>(tabbed.size()), &kx, &cy);
  }
  *width = cx + kx + (look.has_image ? 31 : 16) + 7;
  *height = 18;
}

void menu_draw_text(plat::Surface2D* s, const char* text, int x, int y, std::uint32_t colour, bool selected,
                    bool enabled) {
  std::string shown = owner_visible(text ? text : "");
  if (shown.empty()) shown = " ";
  const int n = static_cast<int>(shown.size());
  if (enabled) {
    s->draw_text(x, y, shown.c_str(), n, colour);
  } else if (!selected) {
    // The light copy goes one pixel down and right first; the shadow copy must follow, or the
    // light one would cover it.
    s->draw_text(x + 1, y + 1, shown.c_str(), n, bars::sys_colour(plat::COLOR_BTNHIGHLIGHT));
    s->draw_text(x, y, shown.c_str(), n, bars::sys_colour(plat::COLOR_BTNSHADOW));
  } else {
    const std::uint32_t shadow = bars::sys_colour(plat::COLOR_BTNSHADOW);
    // If the selection background is itself the shadow colour, the text switches to the light
    // colour to stay visible.
    s->draw_text(x, y, shown.c_str(), n,
                 bars::sys_colour(bars::SYS_HIGHLIGHT) == shadow ? bars::sys_colour(plat::COLOR_BTNHIGHLIGHT) : shadow);
  }
}

void menu_draw_item(const OWNER_MENU_ITEM& item, plat::Surface2D* s, const plat::UiRect& r) {
  OWNER_MENU_LOOK look;
  if (!s || !menu_item_look(item, &look)) return;
  const std::uint32_t text_colour =
      item.selected ? bars::sys_colour(bars::SYS_HIGHLIGHTTEXT) : bars::sys_colour(bars::SYS_MENUTEXT);
  if (!item.selected) s->fill_rect(r, bars::sys_colour(bars::SYS_MENU));
  const plat::UiRect cell{r.left + 1, r.top + 1, r.left + 17, r.top + 16};
  int image = look.image;
  // A checked item with no picture of its own shows list image 0 as its mark.
  if (look.checked && image < 0 && !look.own_icon) image = 0;
  if (look.has_image) {
    if (look.checked) {
      if (item.selected) s->fill_rect(cell, bars::sys_colour(plat::COLOR_BTNFACE));
      else image_list_draw(1, *s, r.left + 2, r.top + 2, false, nullptr);
    } else if (item.selected) {
      s->fill_rect(cell, bars::sys_colour(plat::COLOR_BTNFACE));
    }
    if (image >= 0) image_list_draw(image, *s, cell.left, cell.top, look.disabled, nullptr);
    const plat::UiRect grown{cell.left - 1, cell.top - 1, cell.right + 2, cell.bottom + 2};
    if (look.checked) bars::edge(s, grown, true);
    else if (item.selected) bars::edge(s, grown, false);
  }
  const int cell_right = look.has_image ? cell.right + 2 : (look.on_bar ? r.left + 1 : r.left);
  // The highlight starts right of the image column. With r.left at 0 and an image, the cell spans
  // 1 to 17, its frame ends at 19, the highlight starts at 20 and the text at 21.
  if (item.selected) s->fill_rect({look.has_image ? cell_right + 1 : r.left, r.top, r.right, r.bottom},
                                  bars::sys_colour(bars::SYS_HIGHLIGHT));
  int cx = 0, cy = 0;
  // The height of "W" centres every item, so text and key share one line whatever letters they
  // hold.
  s->text_extent("W", 1, &cx, &cy);
  const int y = r.top + (r.bottom - r.top - cy) / 2;
  menu_draw_text(s, look.text, cell_right + 2, y, text_colour, item.selected, !look.disabled);
  if (!look.on_bar && look.key[0]) {
    int kx = 0, ky = 0;
    s->text_extent(look.key, static_cast<int>(std::strlen(look.key)), &kx, &ky);
    menu_draw_text(s, look.key, r.right - 11 - kx, y, text_colour, item.selected, !look.disabled);
  }
}

HMENU menu_current_popup_value() { return menu_current_popup; }

void menu_current_popup_reset() { menu_current_popup = nullptr; }
