/*
 * Runs the options dialog as a tree beside a stack of pages, with the row number of the node table
 * linking the two. OnInitDialog inserts the nodes with their row as item data and adds the page
 * ids; a selection in the tree then comes back as a notification carrying that row, and SelectRow
 * turns it into a key and a page. A page only forwards its events to the logic object made for its
 * template, which reads and writes the controls. OnOK collects the pages, then stores the selected
 * key, from which the next run picks its start row.
 */
#include "furniture/dialogs/mopts_dlg.h"

#include <vector>

#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/help.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace {
constexpr int kMoptsTemplate = 6062, kMoptsFrame = 1022, kMoptsTree = 701, kMoptsHelp = 80;
constexpr int kMoptsTreeMenu = 13987, kMoptsMenuBase = 1000;
}  // namespace

// The logic is null when the factory does not know the template, so each method tests it before
// use, and window() as well where controls are touched.
CMoptsPage::CMoptsPage(int template_id, CMoptsStackedDlg* owner)
    : TStackedPage(template_id), logic_(MoptsMakePageLogic(template_id)) {
  m_pOwner = owner;
}

bool CMoptsPage::OnInitDialog() {
  if (logic_ && window()) logic_->Init(*window());
  return true;
}

std::intptr_t CMoptsPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || !logic_ || !window()) return 0;
  return logic_->Command(*window(), static_cast<int>(plat::lo_word(wparam)), plat::hi_word(wparam)) ? 1 : 0;
}

void CMoptsPage::OnPageActivate() {
  if (logic_) logic_->OnPageActivated();
}

void CMoptsPage::SaveChanges() {
  if (logic_ && window()) logic_->SaveChanges(*window());
}

CMoptsStackedDlg::CMoptsStackedDlg() : TStackedDialog(kMoptsFrame, kMoptsTemplate) {}

uitmpl::TStackedPage* CMoptsStackedDlg::CreatePage(int id) {
  // The range is the one MoptsMakePageLogic and SelectRow also go by. A new page id has to be
  // added in all three places and to MOPTS_PAGE_ORDER, which decides what is added and saved.
  if (id < 6063 || id > 6070) return nullptr;
  return new CMoptsPage(id, this);
}

CMoptsPage* CMoptsStackedDlg::Page(int template_id) {
  uitmpl::TStackedPageInfo* info = FindPage(template_id);
  // The downcast holds because CreatePage makes nothing but CMoptsPage; an unknown page gives
  // null.
  return info ? static_cast<CMoptsPage*>(info->pPage) : nullptr;
}

bool CMoptsStackedDlg::OnInitDialog() {
  TStackedDialog::OnInitDialog();
  plat::TmplDialog& d = *window();
  d.set_hook(kMoptsTree, &CMoptsStackedDlg::TreeHook, this);
  for (int row = 0; row < MOPTS_NODE_COUNT; ++row) handles_[row] = parent_handles_[row] = 0;
  const int remembered = opt_get_int(MOPTS_PAGE_SETTING, 0);
  // Each row under its parent, right after it its children, in table order.
  const auto insert = [&](auto& self, int parent_key, int parent_item) -> void {
    // Each call scans the whole table for this parent key, so table order matters among siblings
    // only. From key 0 it adds row 0 (key 8), its children in rows 1 to 4, then row 5 (key 1).
    for (int row = 0; row < MOPTS_NODE_COUNT; ++row) {
      if (MoptsNodeTable[row].parent != parent_key) continue;
      handles_[row] = d.tree_add(kMoptsTree, parent_item, MoptsNodeCaption(row).c_str(), row);
      parent_handles_[row] = parent_item;
      self(self, MoptsNodeTable[row].key, handles_[row]);
    }
  };
  insert(insert, 0, 0);
  const int first_root = handles_[0];
  if (first_root) d.tree_expand(kMoptsTree, first_root, true);
  for (int id : MOPTS_PAGE_ORDER) AddPage(id);

  const int start = MoptsStartRow(remembered);
  // A remembered key opens just the way to its node: key 4 is row 7, its parent key 1 is row 5,
  // and parent 0 matches no row, which ends the climb. Otherwise the roots are all expanded.
  if (MoptsRowOfKey(remembered) >= 0) {
    d.tree_expand(kMoptsTree, first_root, false);
    for (int up = MoptsRowOfKey(MoptsNodeTable[start].parent); up >= 0; up = MoptsRowOfKey(MoptsNodeTable[up].parent))
      d.tree_expand(kMoptsTree, handles_[up], true);
  } else {
    for (int row = 0; row < MOPTS_NODE_COUNT; ++row)
      if (MoptsNodeTable[row].parent == 0) d.tree_expand(kMoptsTree, handles_[row], true);
  }
  if (start >= 0) {
    // SelectRow is called directly, so the page and current_key_ are set whether or not
    // tree_select sends a notification.
    d.tree_select(kMoptsTree, handles_[start]);
    SelectRow(start);
  }
  d.show(kMoptsFrame, false);
  return true;
}

void CMoptsStackedDlg::SelectRow(int row) {
  if (row < 0 || row >= MOPTS_NODE_COUNT) return;
  // The key is remembered, not the page, because nodes can share a page: keys 8 and 14 both show
  // 6069.
  current_key_ = MoptsNodeTable[row].key;
  const int page = MoptsNodeTable[row].page;
  if (page >= 6063 && page <= 6070) ShowPage(page, 0);
}

std::intptr_t CMoptsStackedDlg::TreeHook(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t lparam,
                                         void*) {
  if (message != plat::WM_RBUTTONUP) return 0;
  // Through 16 signed bits, so that a coordinate of 0xFFFF reads as -1 and not 65535.
  const int x = static_cast<std::int16_t>(plat::lo_word(static_cast<std::uintptr_t>(lparam)));
  const int y = static_cast<std::int16_t>(plat::hi_word(static_cast<std::uintptr_t>(lparam)));
  if (!d.tree_item_at(kMoptsTree, x, y)) return 1;  // beside the items: no menu
  std::vector<plat::UiMenuItem> menu;
  for (int i = 0, n = txt_res_field_count(kMoptsTreeMenu); i < n; ++i)
    menu.push_back({kMoptsMenuBase + 1 + i, txt_res_field(kMoptsTreeMenu, i), false, false, false});
  int cx = 0, cy = 0;
  plat::ui().cursor_position(&cx, &cy);
  plat::ui().popup_menu_to(d.handle(), menu, cx, cy, [&d](int command) {
    // Posted, so the choice arrives in OnMessage as an ordinary WM_COMMAND, numbered from 1001 in
    // the order of the text's items.
    d.post(plat::WM_COMMAND, plat::make_wparam(static_cast<unsigned>(command), 0), 0);
  });
  return 1;
}

void CMoptsStackedDlg::ExpandFromMenu(int command) {
  plat::TmplDialog& d = *window();
  const int selected = d.tree_selection(kMoptsTree);
  int position = -1;
  for (int row = 0; row < MOPTS_NODE_COUNT; ++row)
    if (handles_[row] == selected) position = row;
  if (position < 0) return;
  // 1001 and 1002 expand, 1003 and 1004 collapse; 1002 and 1004 the siblings' branches too.
  const bool expand = command == kMoptsMenuBase + 1 || command == kMoptsMenuBase + 2;
  const bool level = command == kMoptsMenuBase + 2 || command == kMoptsMenuBase + 4;
  const auto branch = [&](int root) {
    for (int row = 0; row < MOPTS_NODE_COUNT; ++row) {
      // Climbs by parent keys until it meets root or runs out at -1. Root counts as part of its
      // own branch: for row 5 the rows 5, 6 and 7 match.
      int up = row;
      while (up >= 0 && up != root) up = MoptsRowOfKey(MoptsNodeTable[up].parent);
      if (up == root) d.tree_expand(kMoptsTree, handles_[row], expand);
    }
  };
  if (!level) {
    branch(position);
  } else {
    for (int row = MOPTS_NODE_COUNT - 1; row >= 0; --row)
      if (MoptsNodeTable[row].parent == MoptsNodeTable[position].parent) branch(row);
    d.tree_select(kMoptsTree, selected);  // made visible
  }
}

std::intptr_t CMoptsStackedDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  const unsigned id = plat::lo_word(wparam);
  if (message == plat::WM_COMMAND && id > kMoptsMenuBase && id <= kMoptsMenuBase + 4) {
    ExpandFromMenu(static_cast<int>(id));
    return 1;
  }
  if (message == plat::WM_NOTIFY) {
    const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
    if (n->hdr.id != kMoptsTree) return 0;
    if (n->hdr.code == plat::TVN_SELCHANGING) HideCurrentPage();
    if (n->hdr.code == plat::TVN_SELCHANGED && n->new_data >= 0 && n->new_data < MOPTS_NODE_COUNT)
      SelectRow(static_cast<int>(n->new_data));
    return 0;
  }
  if (message == plat::WM_COMMAND && id == kMoptsHelp) {
    const int item = window()->tree_selection(kMoptsTree);
    // -1 stands for no selected item and fails the range test below; the command still counts as
    // handled.
    const std::intptr_t row = item ? window()->tree_data(kMoptsTree, item) : -1;
    if (row >= 0 && row < MOPTS_NODE_COUNT) {
      const MOPTS_NODE& n = MoptsNodeTable[row];
      if (n.help_kind) help_show_topic2(n.help_id);
      else help_show_topic(n.help_id);
    }
    return 1;
  }
  return 0;
}

void CMoptsStackedDlg::OnOK() {
  // Saving comes before the base OnOK because SaveChanges needs the pages' windows to read from.
  // Ids without a page object are skipped.
  for (int id : MOPTS_PAGE_ORDER)
    if (CMoptsPage* p = Page(id)) p->SaveChanges();
  opt_set_int(MOPTS_PAGE_SETTING, current_key_);
  TStackedDialog::OnOK();
}

int RunMoptsDialog() {
  CMoptsStackedDlg dialog;
  return dialog.DoModal(plat::ui().main_window()) == plat::IDOK ? 1 : 0;
}
