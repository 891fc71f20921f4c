/*
 * Runs the modal options dialog. Opening it takes a snapshot of the exchange values, builds the
 * tree and its pages from one layout, and shows the first node; from then on each change of
 * selection hides one page and shows another. OK applies the created pages, turns their flag words
 * into a set of effects and calls the matching opts_refresh slots, while Cancel puts the snapshot
 * back. OK, Cancel and the destructor share close_pages, which does its work once. m_Items and
 * m_Handles run in parallel, and an item's index points into m_Layout.nodes, so the three must be
 * built together and kept in step.
 */
#include "settings/options/opts_dlg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/export3d/export_walk.h"
#include "frame/help.h"
#include "frame/language.h"
#include "frame/menus/menucmd.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_headless.h"
#include "settings/options/opts_rst_pages.h"
#include "ui/dialogs/color_pair.h"
#include "ui/dialogs/dlg_place.h"

// Value-initialised, so every slot is null until the settings layer fills it.
OPTS_REFRESH opts_refresh{};

namespace {
constexpr int kTemplate = 10034, kFrame = 1018, kTree = 701, kHelp = 80;
constexpr int kTipOffset = 1000;  // a tip edit's label in its page's template
constexpr int kMessage = 13001, kRestartNotice = 13961;
constexpr int kTreeMenu = 13987, kTreeMenuBase = 1000;
}  // namespace

// ---------------------------------------------------------------- the page base

COptsPage::COptsPage(int template_id, COptsStackedDlg* owner) : TStackedPage(template_id), m_pDlg(owner) {
  // The page base keeps this pointer; m_pDlg holds the same dialog under its full type, so pages
  // can use it without a cast.
  m_pOwner = owner;
}

void COptsPage::OnOwnerMoved(int, int) {}  // tips are children of the page: they move with it

void COptsPage::OnPageShow(int data) {
  // Without a window there are no controls to load, so neither hook runs and the shown bit stays
  // clear.
  if (!window()) return;
  OnPageShowArg(data);
  PageShow();
}

void COptsPage::OnPageHide(int data) {
  if (!window()) return;
  OnPageHideArg(data);
  PageHide();
}

// The label is found by arithmetic alone: the tip of edit 101 is control 1101, which the page's
// template must contain.
void COptsPage::ShowTip(int edit, const std::string& text_cp1251) {
  if (!window()) return;
  window()->set_text(edit + kTipOffset, text_cp1251.c_str());
  window()->show(edit + kTipOffset, true);
}

void COptsPage::HideTip(int edit) {
  if (window()) window()->show(edit + kTipOffset, false);
}

std::string COptsPage::TipText(int edit) {
  return window() && window()->visible(edit + kTipOffset) ? window()->text(edit + kTipOffset) : std::string();
}

// The comparison comes first, so a page whose values were not edited can be hidden many times and
// still stay unmarked.
int COptsPage::store_int(std::int16_t block, std::int32_t value) {
  if (exp3d_option(block) == value) return 0;
  exp3d_option_set(block, value);
  mark_changed();
  return 1;
}

// Only check state 1 counts as on; another state is stored as 0.
int COptsPage::store_check(int control, std::int16_t block) {
  return store_int(block, window()->check(control) == 1 ? 1 : 0);
}

// The field is compared with exactly 0 or 1. A field that held 2 is therefore rewritten as 1 when
// its box is checked, and the page is marked changed.
int COptsPage::store_flag(int control, std::int32_t& field) {
  const std::int32_t on = window()->check(control) == 1 ? 1 : 0;
  if (on == field) return 0;
  field = on;
  mark_changed();
  return 1;
}

// The text between the outer spaces is tried as a plain number first, and from_chars must use all
// of it. " 12.5 " gives 12.5 at once, while "12+1" stops at the plus sign and goes on to the
// interpreter. On the short way *message is left untouched.
int opts_eval_edit(const std::string& text, double* value, std::string* message) {
  // A plain number needs no interpreter.
  std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
  if (from != std::string::npos) {
    const char* first = text.data() + from;
    const char* last = text.data() + to + 1;
    // std::from_chars takes no leading plus sign, so it is stepped over. A lone "+" leaves an
    // empty range, fails, and falls through to the interpreter.
    if (*first == '+') ++first;
    double v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    if (error == std::errc() && end == last) return *value = v, 1;
  }
  std::string as_text;
  return value_from_text_typed(value, as_text, text.c_str(), 5, nullptr, message) == 5 ? 1 : 0;
}

// 0.1 gives "0.1"; a number with more than ten digits before the point turns to exponent form, so
// 12345678901 gives "1.23456789e+10".
std::string opts_number_text(double value) {
  char text[64];
  plat::c_snprintf(text, sizeof text, "%.10g", value);
  return text;
}

int opts_pick_colour_index(int* index) {
  return color_pair_seams.pick_colour_index && color_pair_seams.pick_colour_index(index) ? 1 : 0;
}

// ---------------------------------------------------------------- the dialog

COptsStackedDlg::COptsStackedDlg(int start_node, int select_node)
    : TStackedDialog(kFrame, kTemplate), m_nStart(start_node), m_nSelect(select_node) {}

// An empty node list means OnInitDialog never got as far as taking the snapshot, so there is
// nothing to restore.
COptsStackedDlg::~COptsStackedDlg() {
  // Ended without OK or Cancel (the host closed it): as Cancel.
  if (!m_bClosed && !m_Layout.nodes.empty()) {
    close_pages();
    m_Snapshot.restore();
  }
}

// A page that is listed but not yet created gives null, so each caller tests the result. The cast
// holds because CreatePage takes its pages from opts_make_page alone.
COptsPage* COptsStackedDlg::page(int id) {
  uitmpl::TStackedPageInfo* info = FindPage(id);
  return info && info->bCreated ? static_cast<COptsPage*>(info->pPage) : nullptr;
}

uitmpl::TStackedPage* COptsStackedDlg::CreatePage(int id) { return opts_make_page(id, this); }

namespace {

// With a caption_text, caption_field picks a field of that text; without one, the same number goes
// to ftype_desc instead. A shortcut command that has a key adds it in brackets, as in "Name (F3)".
std::string node_caption(const OPTS_TREE_NODE& row) {
  std::string caption;
  if (row.caption_text) {
    const char* field = text_field_of(txt_load(row.caption_text), row.caption_field);
    caption = field ? field : "";
  } else {
    ftype_desc(caption, row.caption_field);
  }
  if (row.shortcut_command) {
    if (const MENUCMD_ITEM* item = menucmd_lookup(0xFFFFFFFFu, row.shortcut_command)) {
      char key[64] = "";
      if (menucmd_key_text(item, key, 51) > 0) caption += std::string(" (") + key + ")";
    }
  }
  return caption;
}

}  // namespace

// The steps build on each other: the layout gives the items, the items give the tree handles, and
// the pages are added before the first selection shows one of them.
bool COptsStackedDlg::OnInitDialog() {
  TStackedDialog::OnInitDialog();
  plat::TmplDialog& d = *window();
  // Without the Help button, OK and Cancel move one place to the right, over its place.
  if (reg_settings.reg_work_no_help_button && d.has_item(kHelp)) {
    // Both rectangles are read before anything moves, because OK needs the place Cancel had before
    // Cancel went to Help's.
    const plat::UiRect help = d.rect(kHelp), cancel = d.rect(plat::IDCANCEL);
    d.show(kHelp, false);
    d.move(plat::IDCANCEL, help);
    d.move(plat::IDOK, cancel);
  }
  // Hints over OK, Cancel and Help when the dialog-box page asks for them.
  if (reg_settings.reg_work_button_hint)
    for (int id : {int(plat::IDOK), int(plat::IDCANCEL), kHelp}) d.set_tooltip(id, opts_button_hint(id).c_str());
  d.set_hook(kTree, &COptsStackedDlg::tree_hook, this);
  m_bExcluded = tvi_export_busy != 0;
  // Must come before the first page is shown: exchange pages store whenever they are hidden, and a
  // later snapshot would already hold edits.
  m_Snapshot.take();
  // Opts.Page is the node that was current at the last OK; Cancel does not write it.
  m_Layout = opts_layout(m_nStart, m_nSelect, opt_get_int("Opts.Page", 0), m_bExcluded);
  // A start node whose branch came out empty is dropped, so the flag set below and one_node() both
  // treat the dialog as showing the whole tree.
  m_nStart = m_Layout.branch.empty() ? 0 : m_nStart;
  m_Items = opts_tree_items(m_Layout, m_bExcluded);
  m_Handles.clear();
  // Parents must stand before their children in m_Items, since a parent's handle is read from
  // m_Handles while that list is still growing. A negative parent becomes handle 0, a root. The
  // node index goes along as item data, and the selection code reads it back.
  for (const OPTS_TREE_ITEM& item : m_Items) {
    const int parent = item.parent < 0 ? 0 : m_Handles[std::size_t(item.parent)];
    const std::string caption = node_caption(m_Layout.nodes[std::size_t(item.index)]);
    m_Handles.push_back(d.tree_add(kTree, parent, caption.c_str(), item.index));
  }
  if (!m_Handles.empty()) d.tree_expand(kTree, m_Handles[0], true);
  for (int id : m_Layout.pages) {
    uitmpl::TStackedPageInfo* info = AddPage(id);
    // This assignment replaces the whole flag word, so it has to run before the first show sets
    // the shown bit.
    if (info->pPage && m_nStart) info->pPage->m_nFlags = OPTS_FLAG_ONE_NODE;
  }
  const OPTS_SELECTION s = opts_initial_selection(m_Layout, m_Items);
  if (s.item >= 0) {
    // Climbs the parent links to the top; item 0 is the first root.
    const auto in_first_root = [&](int i) {
      while (m_Items[std::size_t(i)].parent >= 0) i = m_Items[std::size_t(i)].parent;
      return i == 0;
    };
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
      // Fully expanded, or the first root's branch collapsed and only the
      // items above the selected one opened.
      if (s.expand_all) d.tree_expand(kTree, m_Handles[i], true);
      else if (in_first_root(int(i))) d.tree_expand(kTree, m_Handles[i], false);
    }
    // Runs after the loop above, which would otherwise collapse these items again.
    if (!s.expand_all)
      for (int up = m_Items[std::size_t(s.item)].parent; up >= 0; up = m_Items[std::size_t(up)].parent)
        d.tree_expand(kTree, m_Handles[std::size_t(up)], true);
    d.tree_select(kTree, m_Handles[std::size_t(s.item)]);
    select_row(m_Items[std::size_t(s.item)].index);
  }
  d.show(kFrame, false);
  return true;
}

// When the next node uses the page already on show, that page is not hidden here, only shown again
// with the node's own page_arg. m_nCurrent is what OK later stores as Opts.Page.
void COptsStackedDlg::select_row(int index) {
  const OPTS_TREE_NODE& row = m_Layout.nodes[std::size_t(index)];
  m_nCurrent = row.node;
  if (uitmpl::TStackedPageInfo* shown = CurrentPage()) {
    if (shown->nId != row.page_id || !page(row.page_id)) HideCurrentPage();
  }
  ShowPage(row.page_id, row.page_arg);
}

std::string opts_button_hint(int id) { return dlg_button_hint(id); }

std::intptr_t COptsStackedDlg::tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t lparam,
                                         void* context) {
  if (message != plat::WM_RBUTTONUP) return 0;
  auto* self = static_cast<COptsStackedDlg*>(context);
  // The halves are cast to signed 16 bits so that a point left of or above the tree stays
  // negative: 0xFFFF becomes -1, not 65535.
  const int x = std::int16_t(plat::lo_word(std::uintptr_t(lparam))), y = std::int16_t(plat::hi_word(std::uintptr_t(lparam)));
  const int item = d.tree_item_at(kTree, x, y);
  if (!item) return 1;  // beside the items: no menu
  if (item != d.tree_selection(kTree)) {
    // Selected as a click would: the page shown is left, the item's shown.
    self->HideCurrentPage();
    d.tree_select(kTree, item);
    const std::intptr_t index = d.tree_data(kTree, item);
    if (index >= 0 && index < std::intptr_t(self->m_Layout.nodes.size())) self->select_row(int(index));
  }
  std::vector<plat::UiMenuItem> menu;
  // Field 0 of the menu text becomes command 1001, field 1 becomes 1002, and so on; OnMessage
  // accepts commands up to 1004.
  for (int i = 0, n = txt_res_field_count(kTreeMenu); i < n; ++i)
    menu.push_back({kTreeMenuBase + 1 + i, txt_res_field(kTreeMenu, i), false, false, false});
  int cx = 0, cy = 0;
  // x and y count from the tree's own corner, so the menu's place is taken from the cursor
  // instead.
  plat::ui().cursor_position(&cx, &cy);
  // The command comes back as a message once the menu is gone.
  plat::ui().popup_menu_to(d.handle(), menu, cx, cy, [&d](int command) {
    d.post(plat::WM_COMMAND, plat::make_wparam(unsigned(command), 0), 0);
  });
  return 1;
}

void COptsStackedDlg::expand_from_menu(int command) {
  plat::TmplDialog& d = *window();
  const int selected = d.tree_selection(kTree);
  // The handle is turned back into a position in m_Items, because the parent links are kept there.
  // With no selection or an unknown handle the tree is left as it is.
  const auto at = std::find(m_Handles.begin(), m_Handles.end(), selected);
  if (!selected || at == m_Handles.end()) return;
  const int position = int(at - m_Handles.begin());
  const bool expand = command <= kTreeMenuBase + 2;
  const bool level = command == kTreeMenuBase + 2 || command == kTreeMenuBase + 4;
  // An item's branch: the item and every item below it.
  const auto branch = [&](int root) {
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
      // Climbs from item i until it meets root or runs off the top. Root meets itself at once, so
      // it is part of its own branch.
      int up = int(i);
      while (up >= 0 && up != root) up = m_Items[std::size_t(up)].parent;
      if (up == root) d.tree_expand(kTree, m_Handles[i], expand);
    }
  };
  if (!level) {
    branch(position);
  } else {
    // Siblings are the items with an equal parent value, so the selected item is among them.
    for (std::size_t i = 0; i < m_Items.size(); ++i)
      if (m_Items[i].parent == m_Items[std::size_t(position)].parent) branch(int(i));
  }
  d.tree_select(kTree, selected);  // scrolled into view
}

std::intptr_t COptsStackedDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_COMMAND && plat::hi_word(wparam) == 0 && plat::lo_word(wparam) > kTreeMenuBase &&
      plat::lo_word(wparam) <= kTreeMenuBase + 4) {
    expand_from_menu(int(plat::lo_word(wparam)));
    return 1;
  }
  if (message == plat::WM_NOTIFY) {
    const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
    if (n->hdr.id != kTree) return 0;
    // The old page is hidden, and so may store, before the selection has moved; the TVN_SELCHANGED
    // that follows shows the new one.
    if (n->hdr.code == plat::TVN_SELCHANGING) HideCurrentPage();
    if (n->hdr.code == plat::TVN_SELCHANGED && n->new_data >= 0 && n->new_data < std::intptr_t(m_Layout.nodes.size()))
      select_row(int(n->new_data));
    return 0;
  }
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == kHelp && plat::hi_word(wparam) == plat::BN_CLICKED) {
    // The topic belongs to the selected node, not to the page, so nodes that share a page can have
    // different help. A node without a topic does nothing, but the click still counts as handled.
    const int item = window()->tree_selection(kTree);
    if (item) {
      const std::intptr_t index = window()->tree_data(kTree, item);
      if (index >= 0 && index < std::intptr_t(m_Layout.nodes.size()) && m_Layout.nodes[std::size_t(index)].help_topic)
        help_show_topic(m_Layout.nodes[std::size_t(index)].help_topic);
    }
    return 1;
  }
  return 0;
}

void COptsStackedDlg::close_pages() {
  if (m_bClosed) return;
  m_bClosed = true;
  // Every page stores once more as it is hidden for the last time, then is closed.
  HideCurrentPage();
  for (int id : m_Layout.pages)
    if (COptsPage* p = page(id)) {
      // Called directly on each created page, including those hidden earlier or never shown, so an
      // override of PageHide must bear being called again.
      p->PageHide();
      p->OnPageClose();
    }
}

namespace {

void write_journal_line() {
  char line[600];
  const char* lead = txt_load(jou_settings.keep ? 4103 : 4104);
  std::snprintf(line, sizeof line, "%s", lead);
  char when[300];
  time_format_long(nullptr, when);
  // strncat adds its terminator beyond the count, hence the 1 taken off: with 20 characters in
  // line, at most 579 more are added.
  std::strncat(line, when, sizeof line - std::strlen(line) - 1);
  jou_append(line, jou_settings.keep, 0);
}

void call(void (*f)()) {
  if (f) f();
}

}  // namespace

// Every created page is applied before opts_effects is asked, because storing is what sets the
// changed bits it reads.
void COptsStackedDlg::OnOK() {
  for (int id : m_Layout.pages)
    if (COptsPage* p = page(id)) p->ApplyPage();
  // The lambda captures nothing, so it can serve as a plain function pointer, and the dialog
  // travels through self. A page that was never created counts as flags 0.
  const auto flags = [](int id, void* self) -> std::uint32_t {
    COptsPage* p = static_cast<COptsStackedDlg*>(self)->page(id);
    return p ? std::uint32_t(p->m_nFlags) : 0u;
  };
  const OPTS_EFFECTS e = opts_effects(flags, this, m_bExcluded);
  if (e.command_font) call(opts_refresh.command_font);
  if (e.journal_line && jou_settings.on) write_journal_line();
  if (e.language && opts_refresh.language_written) opts_refresh.language_written(lang_state.lang_current);
  if (e.coordinates) call(opts_refresh.coordinates_dirty);
  if (e.colours) call(opts_refresh.colours);
  if (e.redraw_all) call(opts_refresh.redraw_all);
  // One of the two runs, not both: the frame's layout after a new command font, otherwise a
  // refresh of the views.
  call(e.command_font ? opts_refresh.frame_layout : opts_refresh.views_refresh);
  call(opts_refresh.panels_rebuild);
  if (e.language) msg_show(kMessage, txt_load(kRestartNotice), 0);
  opt_set_int("Opts.Page", m_nCurrent);
  close_pages();
  // The raster pages store when hidden: the page shown at OK has stored only now.
  if (opts_effects(flags, this, m_bExcluded).raster_records && raster1_settings.keep) opts_store_raster_records();
  TStackedDialog::OnOK();
}

void COptsStackedDlg::OnCancel() {
  m_bCancelled = true;
  // Closing stores the pages' values and the restore then writes over them; in the other order the
  // edits would survive Cancel.
  close_pages();
  m_Snapshot.restore();
  TStackedDialog::OnCancel();
}

// ---------------------------------------------------------------- running it

int opts_dialog_run(int start_node, int select_node) {
  COptsStackedDlg dialog(start_node, select_node);
  const int code = dialog.DoModal(ui_record ? static_cast<plat::WindowHandle>(ui_record->main_window) : nullptr);
  // A negative code means that no dialog ran, which is kept apart from the 0 of a cancelled one.
  if (code < 0) {
    plat::headless_ui().journal("COptsStackedDlg: no dialog class -> -1");
    return -1;
  }
  return code == plat::IDOK ? 1 : 0;
}

// Node 41 runs as (41, 42), node 30 as (30, 30) and node 7 as (0, 7).
int opts_dialog_run_node(int node) {
  if (node >= 25) return opts_dialog_run(node, node == 41 ? 42 : node);
  return opts_dialog_run(0, node);
}
