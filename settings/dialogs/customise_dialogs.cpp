// The action chooser and the action editor over the actions of
// customise_actions, on the template host.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "frame/help.h"
#include "frame/interface.h"
#include "frame/menus/menufile.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_store.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "settings/dialogs/customise.h"
#include "settings/dialogs/customise_actions.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

namespace {

constexpr const char* kCaChooser = "SELECT_ACTION";
constexpr const char* kCaEditor = "EDIT_ACTION";
// Control ids of the chooser's template. kCaHeads holds the column headings from left to right,
// the order in which the widths from menu_chooser_columns are handed out.
constexpr int kCaGroupLabel = 1401, kCaGroups = 1450, kCaTabs = 1280, kCaRows = 1300, kCaHeads[3] = {1302, 1303, 1304};
constexpr int kCaEditButton = 1201, kCaNewButton = 1202, kCaImportButton = 1203, kCaHelp = 80;
constexpr int kCaChooserTopic = 12478, kCaEditorTopic = 12425;
// The minimum size is applied twice: to the stored size when the chooser opens, and as the limit
// given for WM_GETMINMAXINFO while the user resizes it.
constexpr int kCaMinWidth = 640, kCaMinHeight = 200, kCaGap = 5;
// A default replaces only a negative stored width; a stored 0 is kept as it is.
constexpr int kCaDefaultColumns[3] = {250, 100, 200};
constexpr int kCaHighlight = 13, kCaHighlightText = 14;

// The chosen action, remembered while the program runs.
std::int32_t g_ca_last_chosen = 0;
// The folder of the last imported file.
std::string g_ca_last_import;

// The chooser's state for one run. It is a local of menu_action_select and reaches chooser_proc as
// the context pointer. `number` is the caller's and may be null; `current` is the command number
// whose row chooser_fill selects again after each refill.
struct ActChooser {
  std::int32_t* number = nullptr;
  std::int32_t current = 0;
  ACTS_MAP map;
  int group = 0;
  bool user_tab = false;
  bool changed = false;
  // The actions behind the list rows, looked up by row number, so the list must keep the order in
  // which chooser_fill adds them. The edit, new and import commands refill it afterwards, because
  // they can change the tables these pointers come from.
  std::vector<MENUCMD_ITEM*> rows;
};

int ca_width(const plat::UiRect& r) { return r.right - r.left; }
int ca_height(const plat::UiRect& r) { return r.bottom - r.top; }

// Moves a control's top left corner to x, y and keeps its size.
void ca_place(plat::TmplDialog& d, int id, int x, int y) {
  const plat::UiRect r = d.rect(id);
  d.move(id, {x, y, x + ca_width(r), y + ca_height(r)});
}

// Lays the dialog out for a client area of w by h. The order of the moves matters: the group box
// is placed from the label's new right edge, the tabs from the box's, and each button from the one
// placed before it.
void chooser_layout(plat::TmplDialog& d, ActChooser& c, int w, int h) {
  ca_place(d, kCaGroupLabel, kCaGap, kCaGap);
  ca_place(d, kCaGroups, d.rect(kCaGroupLabel).right + 1, kCaGap);
  const plat::UiRect tabs = d.rect(kCaTabs);
  const int tabs_left = d.rect(kCaGroups).right + 10;
  // The tab strip stretches to the right margin but stays at least 10 wide, so a narrow window
  // cannot turn its rectangle inside out.
  d.move(kCaTabs, {tabs_left, kCaGap, std::max(w - kCaGap, tabs_left + 10), kCaGap + ca_height(tabs)});
  const int button_h = ca_height(d.rect(plat::IDOK));
  const int row_y = h - kCaGap - button_h;
  int x = kCaGap;
  for (int id : {kCaEditButton, kCaNewButton, kCaImportButton}) {
    ca_place(d, id, x, row_y);
    x = d.rect(id).right + kCaGap;
  }
  x = w - kCaGap;
  // This row is built from the right edge inwards, so Help ends up outermost, then Cancel, then
  // OK.
  for (int id : {kCaHelp, static_cast<int>(plat::IDCANCEL), static_cast<int>(plat::IDOK)}) {
    ca_place(d, id, x - ca_width(d.rect(id)), row_y);
    x = d.rect(id).left - kCaGap;
  }
  // The tabs start at kCaGap (5), so a top of their height plus 10 leaves 5 free between them and
  // the headings.
  const int top = ca_height(tabs) + 10, head_h = ca_height(d.rect(kCaHeads[0]));
  const int list_w = std::max(w - 2 * kCaGap, 0);
  // Both limits keep the list from getting a negative size when the window is smaller than the
  // controls around it.
  d.move(kCaRows, {kCaGap, top + head_h, kCaGap + list_w, std::max(row_y - kCaGap, top + head_h)});
  int columns[3];
  // chooser_draw computes the columns from the same record and the list's width, which is what
  // keeps the cells under their headings. A width of 640 gives a list of 630; with the default
  // columns the headings then start at 5, 255 and 355 and end at 635.
  menu_chooser_columns(c.map, list_w, columns);
  x = kCaGap;
  for (int i = 0; i < 3; ++i) {
    d.move(kCaHeads[i], {x, top, x + columns[i], top + head_h});
    x += columns[i];
  }
}

// Must run after each change of selection, tab or group. New and Import work only on the user tab
// of the user group; on the user tab of another group Edit is off too. Without a caller's number
// OK stays enabled with no row selected, and chooser_ok deals with that press.
void chooser_enable(plat::TmplDialog& d, const ActChooser& c) {
  const bool selected = d.list_selection(kCaRows) >= 0;
  if (c.user_tab && c.group != MENU_USER_GROUP) {
    for (int id : {kCaEditButton, kCaNewButton, kCaImportButton}) d.enable(id, false);
  } else {
    d.enable(kCaEditButton, selected);
    d.enable(kCaNewButton, c.user_tab && c.group == MENU_USER_GROUP);
    d.enable(kCaImportButton, c.user_tab && c.group == MENU_USER_GROUP);
  }
  d.enable(plat::IDOK, selected || !c.number);
}

// Rebuilds the list for the current group and tab. When no listed action has the number in
// `current`, the selection stays -1 and no row is selected.
void chooser_fill(plat::TmplDialog& d, ActChooser& c) {
  d.list_reset(kCaRows);
  c.rows = menu_group_actions(c.group, c.user_tab);
  int selected = -1;
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const MENUCMD_ITEM* a = c.rows[i];
    // The cells are joined by tabs, which chooser_draw splits again when it paints the row.
    const std::string text =
        menu_action_caption(a) + "\t" + menu_action_key_text(a->key) + "\t" + menu_action_command_shown(a);
    const int row = d.list_add(kCaRows, text.c_str());
    // The row's data is its picture's index; chooser_draw leaves the picture out when it is
    // negative.
    d.list_set_data(kCaRows, row, a->image1);
    if (a->menu_id == c.current) selected = row;
  }
  d.list_select(kCaRows, selected);
  chooser_enable(d, c);
}

void chooser_draw(plat::TmplDialog& d, const ActChooser& c, const plat::DrawItem& item) {
  // A negative item id means there is no row to paint, as with an empty list.
  if (!item.surface || item.item_id < 0) return;
  plat::Surface2D& s = *item.surface;
  const bool selected = (item.state & plat::ODS_SELECTED) != 0;
  s.fill_rect(item.rect, plat::ui().system_color(selected ? kCaHighlight : plat::COLOR_WINDOW));
  const std::uint32_t ink = selected ? plat::ui().system_color(kCaHighlightText) : 0;
  if (item.item_data >= 0) image_list_draw(static_cast<int>(item.item_data), s, item.rect.left + 1, item.rect.top, false, nullptr);
  int columns[3];
  menu_chooser_columns(c.map, ca_width(d.rect(kCaRows)), columns);
  std::size_t from = 0;
  int x = item.rect.left;
  for (int col = 0; col < 3; ++col) {
    // Only the first two tabs split the text; the last column takes all that remains. For "Save",
    // "Ctrl+S" and a command, the tabs are found at 4 and 11, so the cells start at 0, 5 and 12.
    const std::size_t tab = col < 2 ? item.text.find('\t', from) : std::string::npos;
    const std::string cell = item.text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    // The first column leaves room for the picture drawn at the row's left edge.
    const int indent = col == 0 ? IMAGE_WIDTH + 4 : 4;
    // The clip ends 2 short of the column, so a long caption is cut there and does not run into
    // the key.
    const plat::UiRect clip{x, item.rect.top, x + columns[col] - 2, item.rect.bottom};
    s.set_clip(&clip);
    s.draw_text(x + indent, item.rect.top + 1, cell.c_str(), static_cast<int>(cell.size()), ink);
    x += columns[col];
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  // Without this, later drawing on the surface would still be cut to the last cell.
  s.set_clip(nullptr);
}

// Stores the client size. The column widths go back as they were read, so an unset (negative) one
// stays unset and keeps following the default.
void chooser_keep_layout(plat::TmplDialog& d, ActChooser& c) {
  const plat::UiRect client = d.rect(0);
  c.map.width = ca_width(client);
  c.map.height = ca_height(client);
  acts_map_write(c.map);
}

// The action of the selected row, or null when no row is selected.
MENUCMD_ITEM* chooser_selected(plat::TmplDialog& d, const ActChooser& c) {
  const int row = d.list_selection(kCaRows);
  return row >= 0 && row < static_cast<int>(c.rows.size()) ? c.rows[static_cast<std::size_t>(row)] : nullptr;
}

// Reached from the OK button and from a double click on a row.
void chooser_ok(plat::TmplDialog& d, ActChooser& c) {
  const MENUCMD_ITEM* a = chooser_selected(d, c);
  // With nothing selected the dialog stays open and OK is switched off; the next selection enables
  // it again through chooser_enable.
  if (!a) {
    d.enable(plat::IDOK, false);
    return;
  }
  if (c.number) *c.number = a->menu_id;
  // Remembered even when the caller passed its own number, so the next run without one opens on
  // this action.
  g_ca_last_chosen = a->menu_id;
  chooser_keep_layout(d, c);
  d.end(plat::IDOK);
}

std::intptr_t chooser_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context) {
  auto* c = static_cast<ActChooser*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      // Groups are added in index order because the rest of the dialog takes the selected row
      // number as the group index.
      for (int g = 0; g < menu_group_count(); ++g) {
        const int row = d.list_add(kCaGroups, txt_load(menu_group_caption(g)));
        d.list_set_data(kCaGroups, row, g);
      }
      d.list_select(kCaGroups, c->group);
      // The first tab lists the other actions and the second the user's own; WM_NOTIFY relies on
      // this order when it compares the selection with 1.
      d.tab_add(kCaTabs, txt_load(6012));
      d.tab_add(kCaTabs, txt_load(6011));
      d.tab_select(kCaTabs, c->user_tab ? 1 : 0);
      for (int i = 0; i < 3; ++i) d.set_text(kCaHeads[i], txt_load(i == 0 ? 6006 : i == 1 ? 6008 : 6009));
      // A stored size below the minimum is raised, so 0 by 0 opens as 640 by 200. The layout then
      // uses the client size read back, and centring comes after the size is final.
      d.move(0, {0, 0, std::max<int>(c->map.width, kCaMinWidth), std::max<int>(c->map.height, kCaMinHeight)});
      const plat::UiRect client = d.rect(0);
      chooser_layout(d, *c, ca_width(client), ca_height(client));
      wnd_center_on_desktop(d.handle());
      chooser_fill(d, *c);
      return 0;
    }
    case plat::WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      if (!mm) return 0;
      mm->min_width = kCaMinWidth, mm->min_height = kCaMinHeight;
      return 1;
    }
    case plat::WM_SIZE:
      // The message packs the new client width in the low word and the height in the high word.
      chooser_layout(d, *c, static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam))),
                     static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam))));
      return 1;
    case plat::WM_DRAWITEM:
      if (lparam) chooser_draw(d, *c, *reinterpret_cast<const plat::DrawItem*>(lparam));
      return 1;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || h->id != kCaTabs || h->code != plat::TCN_SELCHANGE) return 0;
      c->user_tab = d.tab_selection(kCaTabs) == 1;
      chooser_fill(d, *c);
      return 1;
    }
    case plat::WM_HELP: help_show_topic(kCaChooserTopic); return 1;
    case plat::WM_CLOSE:
      chooser_keep_layout(d, *c);
      d.end(plat::IDCANCEL);
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case kCaGroups:
          if (code == plat::CBN_SELCHANGE) {
            c->group = std::max(d.list_selection(kCaGroups), 0);
            chooser_fill(d, *c);
          }
          return 1;
        case kCaRows:
          if (code == plat::LBN_DBLCLK) chooser_ok(d, *c);
          else if (code == plat::LBN_SELCHANGE) chooser_enable(d, *c);
          return 1;
        case kCaEditButton:
          if (MENUCMD_ITEM* a = chooser_selected(d, *c)) {
            // Set before the editor opens, so the refill below selects the same action again.
            c->current = a->menu_id;
            if (menu_action_edit(d.handle(), a, c->group)) c->changed = true;
            // Refilled after Cancel too: the editor leads to the user images dialog, which can
            // move actions' pictures even when the edit itself is given up.
            chooser_fill(d, *c);
          }
          return 1;
        case kCaNewButton: {
          // Read before the editor runs, because storing the new action uses this number up. It
          // then makes the refill select the new row.
          const std::int32_t next = menufile_next_user_id_value();
          if (menu_action_edit(d.handle(), nullptr, MENU_USER_GROUP)) {
            c->changed = true;
            c->current = next;
          }
          chooser_fill(d, *c);
          return 1;
        }
        case kCaImportButton:
          if (menu_actions_import_dialog(d.handle()) > 0) c->changed = true;
          chooser_fill(d, *c);
          return 1;
        case kCaHelp: help_show_topic(kCaChooserTopic); return 1;
        case plat::IDOK: chooser_ok(d, *c); return 1;
        // Cancel gives up only the choice. Actions already edited, added or imported stay stored,
        // and `changed` still reports them.
        case plat::IDCANCEL:
          chooser_keep_layout(d, *c);
          d.end(plat::IDCANCEL);
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// --- the action editor ---

constexpr int kCaCaption = 1001, kCaCommand = 1002, kCaPanel = 1450, kCaModifier = 1451, kCaKey = 1452;
// These ids repeat some of the chooser's button ids; the two dialogs have separate templates and
// procs, so each proc has to use its own set.
constexpr int kCaSmallChoose = 1201, kCaSmallClear = 1202, kCaLargeChoose = 1203, kCaLargeClear = 1204;
constexpr int kCaSmallPreview = 1411, kCaLargePreview = 1412;
constexpr int kCaNoCommandText = 6013, kCaErrorCaption = 6063;

// The editor works on `copy` alone; nothing reaches the tables before editor_ok stores it. The
// opening values are kept so that OK can tell what the user really changed.
struct ActEditor {
  MENUCMD_ITEM* existing = nullptr;
  MENU_ACTION copy;
  std::int16_t opening_images[2] = {-1, -1};
  std::string opening_caption;
};

bool ca_is_user(const ActEditor& e) { return (e.copy.flags2 & MC2_USER) != 0; }

void editor_init(plat::TmplDialog& d, ActEditor& e) {
  // The title starts with text 6165 for an action that is not the user's, 6164 for an existing
  // user action and 6166 for a new one.
  std::string title = txt_load(!ca_is_user(e) ? 6165 : e.existing ? 6164 : 6166);
  title += txt_load(6167);
  title += txt_load(menu_group_caption(e.copy.group));
  title += ")";
  d.set_caption(title.c_str());
  d.list_add(kCaPanel, txt_load(6005));
  // Row 0 stands for no panel and carries 0, the value `panel` has when no hook entry is set.
  d.list_set_data(kCaPanel, 0, 0);
  int n = 0, chosen = 0;
  // The hook entries are linked by record index, with 0 ending the list. Each row keeps its
  // entry's index as data, since the number shown is only a running count from 1. If the action's
  // entry is not found, row 0 stays chosen.
  for (std::int32_t i = panel_list(PANEL_LIST_HOOKS)->first; i;) {
    const HOOK_ENTRY* entry = panel_rec<HOOK_ENTRY>(i);
    if (!entry) break;
    const std::string text = std::to_string(++n) + ". " + txt_load(entry->hook_id);
    const int row = d.list_add(kCaPanel, text.c_str());
    d.list_set_data(kCaPanel, row, i);
    if (i == e.copy.panel) chosen = row;
    i = entry->next;
  }
  d.list_select(kCaPanel, chosen);
  int modifier_row = 0, key_row = 0;
  const auto modifiers = menu_hotkey_modifiers();
  for (std::size_t i = 0; i < modifiers.size(); ++i) {
    d.list_add(kCaModifier, std::string(modifiers[i].name).c_str());
    // The key is split into its two bytes: 0x0253 is looked up as modifier code 0x0200 here and as
    // virtual key 0x53 below. A part without a match leaves row 0 selected.
    if (modifiers[i].code == (e.copy.key & 0xFF00u)) modifier_row = static_cast<int>(i);
  }
  const auto keys = menu_hotkey_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    d.list_add(kCaKey, std::string(keys[i].name).c_str());
    if (keys[i].vk == (e.copy.key & 0xFF)) key_row = static_cast<int>(i);
  }
  d.list_select(kCaModifier, modifier_row);
  d.list_select(kCaKey, key_row);
  d.set_text(kCaCaption, e.opening_caption.c_str());
  d.set_text(kCaCommand, e.copy.command.c_str());
  // Only user actions have an editable command and panel; editor_ok likewise ignores both fields
  // for the others.
  d.enable(kCaCommand, ca_is_user(e));
  d.enable(kCaPanel, ca_is_user(e));
}

void editor_choose_image(plat::TmplDialog& d, std::int16_t& image, int preview) {
  int index = image;
  // The image is written only on OK. While the chooser is open, user_strips_apply may already have
  // moved the copy's picture, and after Cancel that moved value must stand.
  if (menu_select_image(d.handle(), &index)) image = static_cast<std::int16_t>(index);
  // Repainted after Cancel as well, since the strips behind the previews may have changed
  // meanwhile.
  d.invalidate();
  (void)preview;
}

// Both checks come before the first write to the copy, so a refused OK leaves it unchanged and the
// dialog open.
void editor_ok(plat::TmplDialog& d, ActEditor& e) {
  MENU_ACTION& c = e.copy;
  std::string warning;
  int offered = 0;
  const int key = menu_hotkey_compose(d.list_selection(kCaModifier), d.list_selection(kCaKey), hk_single_char != 0,
                                      &warning, &offered);
  // A negative result is a refusal: the warning is shown and the modifier offered instead is
  // selected, ready for another OK.
  if (key < 0) {
    plat::ui().message_box(d.handle(), warning.c_str(), txt_load(kCaErrorCaption), plat::MB_OK | plat::MB_ICONWARNING);
    d.list_select(kCaModifier, offered);
    return;
  }
  const std::string command = d.text(kCaCommand);
  if (ca_is_user(e) && command.empty()) {
    plat::ui().message_box(d.handle(), txt_load(kCaNoCommandText), txt_load(kCaErrorCaption), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  // Pictures of an action that is not the user's count as customised only when they differ from
  // the opening ones. Going from 12 to 15 sets the flag; going back to 12 before OK does not.
  if (!ca_is_user(e) && (c.image1 != e.opening_images[0] || c.image2 != e.opening_images[1])) c.flags2 |= MC2_USER_IMAGES;
  const std::string caption = d.text(kCaCaption).substr(0, PANEL_TEXT_MAX);
  // The caption shown unchanged keeps its kind: an own text, or the text of its id.
  if (caption != e.opening_caption) {
    // An emptied field gives an empty caption, which stands for the text of the caption id.
    c.caption = caption;
    c.flags2 |= MC2_USER_STATUS;
  }
  c.key = static_cast<std::uint16_t>(key);
  if (ca_is_user(e)) {
    c.command = command.substr(0, PANEL_TEXT_MAX);
    // Rows above 0 carry a hook entry's index; row 0 or no selection means none.
    const int row = d.list_selection(kCaPanel);
    c.panel = row > 0 ? static_cast<std::int32_t>(d.list_data(kCaPanel, row)) : 0;
  }
  // When nothing could be stored, the dialog stays open with the user's input.
  if (!menu_action_store(c, e.existing)) return;
  d.end(plat::IDOK);
}

std::intptr_t editor_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void* context) {
  auto* e = static_cast<ActEditor*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: editor_init(d, *e); return 1;
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DrawItem*>(lparam);
      if (!item || !item->surface || (item->ctl_id != kCaSmallPreview && item->ctl_id != kCaLargePreview)) return 0;
      item->surface->fill_rect(item->rect, plat::ui().system_color(plat::COLOR_BTNFACE));
      // The previews read the copy at each paint, so choosing or clearing a picture needs only an
      // invalidate to show.
      menu_image_preview_paint(*item->surface, item->rect, item->ctl_id == kCaSmallPreview ? e->copy.image1 : e->copy.image2);
      return 1;
    }
    case plat::WM_HELP: help_show_topic(kCaEditorTopic); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case kCaSmallChoose: editor_choose_image(d, e->copy.image1, kCaSmallPreview); return 1;
        case kCaLargeChoose: editor_choose_image(d, e->copy.image2, kCaLargePreview); return 1;
        case kCaSmallClear: e->copy.image1 = -1, d.invalidate(); return 1;
        case kCaLargeClear: e->copy.image2 = -1, d.invalidate(); return 1;
        case kCaHelp: help_show_topic(kCaEditorTopic); return 1;
        case plat::IDOK: editor_ok(d, *e); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

// With a list of 630 and the default widths, 280 is left and becomes the third column. With a list
// of 380 only 30 is left, so the third keeps its 200 and runs past the list's edge.
void menu_chooser_columns(const ACTS_MAP& map, int list_width, int out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = map.columns[i] < 0 ? kCaDefaultColumns[i] : map.columns[i];
  const int rest = list_width - out[0] - out[1];
  if (rest > 50) out[2] = rest;
}

int menu_action_select(std::int32_t* number, bool* changed) {
  ActChooser c;
  c.number = number;
  c.current = number ? *number : g_ca_last_chosen;
  c.map = acts_map_read();
  // A number no action has opens the chooser on the first group and the first tab with nothing
  // selected.
  const MENUCMD_ITEM* a = menu_action_find(c.current);
  c.group = a ? std::max(menu_group_of(a), 0) : 0;
  c.user_tab = a && (a->flags2 & MC2_USER);
  const int r = dlg_run_template(kCaChooser, plat::ui().main_window(), &chooser_proc, &c, 1);
  if (changed) *changed = c.changed;
  return r == plat::IDOK ? 1 : 0;
}

int menu_action_edit(plat::WindowHandle owner, MENUCMD_ITEM* action, int group) {
  ActEditor e;
  e.existing = action;
  if (action) {
    e.copy = menu_action_copy(action);
  } else {
    e.copy = menu_action_new(group);
    // No user command number is left, so the editor does not open at all.
    if (!e.copy.number) return 0;
  }
  e.opening_images[0] = e.copy.image1;
  e.opening_images[1] = e.copy.image2;
  e.opening_caption = action ? menu_action_caption(action) : std::string();
  // Lets user_strips_apply reach the copy, which is not in the tables yet. It points at a local,
  // so it must be cleared before this function returns.
  menu_action_in_editor = &e.copy;
  const int r = dlg_run_template(kCaEditor, owner ? owner : plat::ui().main_window(), &editor_proc, &e, 1);
  menu_action_in_editor = nullptr;
  return r == plat::IDOK ? 1 : 0;
}

int menu_actions_import_dialog(plat::WindowHandle) {
  char path[PATH_BUFFER_SIZE];
  const std::string start = g_ca_last_import.empty() ? plat::utf8_to_cp1251(plat::program_folder()) : g_ca_last_import;
  // The buffer must also take the terminating zero, so a start path of exactly its size is
  // refused.
  if (start.size() >= sizeof path) return 0;
  std::memcpy(path, start.c_str(), start.size() + 1);
  if (!file_dialog_filtered(txt_load(6171), 1, path, txt_load(6170), 0)) return 0;
  const std::string utf8 = plat::cp1251_to_utf8(path);
  if (!plat::file_exists(utf8)) return 0;
  // The whole path is kept as the next start, even if the user then declines the import.
  g_ca_last_import = path;
  const std::vector<std::string> values = menu_import_values(utf8);
  if (values.empty()) return 0;
  // What the file would add is shown first: each action runs its command text.
  std::vector<std::string> lines;
  for (const std::string& v : values) {
    std::string caption, command;
    if (menu_import_value(v, &caption, &command)) lines.push_back((caption.empty() ? "#" : caption) + "\t" + command);
  }
  // Declining the list adds nothing; accepting adds the same values it was built from.
  if (!RunStackedListDialog(txt_load(6170), &lines, "", "")) return 0;
  return menu_import_add(values);
}
