// The options dialog: a tree of nodes on the left, the page of the selected
// node on the right, on the template host (template 10034, pages by their
// ids). Option pages load once and store on OK (ApplyPage); exchange pages
// load each time they are shown and store each time they are hidden, so
// Cancel writes back the exchange values as they were at opening.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/options/opts_tree.h"
#include "ui/dialogs/stacked_tmpl.h"

class COptsStackedDlg;

// The base of every page: the flag word (OPTS_FLAG_*) in m_nFlags, the
// argument of the last show, and the tip of an edit: the template's label
// with the edit's id + 1000, shown with the text.
class COptsPage : public uitmpl::TStackedPage {
 public:
  COptsPage(int template_id, COptsStackedDlg* owner);

  // On OK, in the dialog's page order; false stops nothing but is noted.
  virtual bool ApplyPage() { return true; }
  virtual void OnOwnerMoved(int dx, int dy);
  // The dialog closes the page (after the last hide).
  virtual void OnPageClose() {}
  virtual void OnPageShowArg(int) {}
  virtual void OnPageHideArg(int) {}
  // Each show and hide after its argument; the base sets the shown bit.
  virtual void PageShow() { m_nFlags |= OPTS_FLAG_SHOWN; }
  virtual void PageHide() {}

  void OnPageShow(int data) final;
  void OnPageHide(int data) final;

  void ShowTip(int edit, const std::string& text_cp1251);
  void HideTip(int edit);
  // The tip's text while shown; empty when hidden.
  std::string TipText(int edit);

  bool was_shown() const { return (m_nFlags & OPTS_FLAG_SHOWN) != 0; }
  void mark_changed() { m_nFlags |= OPTS_FLAG_CHANGED; }
  COptsStackedDlg* owner() const { return m_pDlg; }

  // Stores a control's value into an option when it differs (marking the
  // page changed); 1 when it was stored.
  int store_check(int control, std::int16_t block);
  int store_int(std::int16_t block, std::int32_t value);
  int store_flag(int control, std::int32_t& field);

 protected:
  COptsStackedDlg* m_pDlg;
};

// An edit's text as a number expression: 1 with the value, else 0 and the
// failure's words.
int opts_eval_edit(const std::string& text, double* value, std::string* message);
// A number as an edit shows it (C locale, up to ten significant digits).
std::string opts_number_text(double value);
// The colour-index chooser of the pages' colour buttons, starting at *index;
// 1 with the chosen index, 0 when cancelled or when there is no chooser.
int opts_pick_colour_index(int* index);

class COptsStackedDlg final : public uitmpl::TStackedDialog {
 public:
  // A start node restricts the tree to its branch (0 the whole tree); the
  // node to select (0 the stored one).
  COptsStackedDlg(int start_node, int select_node);
  ~COptsStackedDlg() override;

  bool OnInitDialog() override;
  uitmpl::TStackedPage* CreatePage(int id) override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  void OnOK() override;
  void OnCancel() override;

  // The node shown now.
  int current_node() const { return m_nCurrent; }
  const OPTS_LAYOUT& layout() const { return m_Layout; }
  COptsPage* page(int id);
  bool one_node() const { return m_nStart != 0 && !m_Layout.branch.empty(); }

 private:
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  // The tree menu's commands: 1001 expands the selected item's branch, 1002
  // its and its siblings', 1003 and 1004 collapse them.
  void expand_from_menu(int command);
  void select_row(int index);
  void close_pages();

  int m_nStart, m_nSelect;
  int m_nCurrent = 0;
  bool m_bExcluded = false;
  bool m_bCancelled = false;
  bool m_bClosed = false;
  OPTS_LAYOUT m_Layout;
  std::vector<OPTS_TREE_ITEM> m_Items;
  std::vector<int> m_Handles;  // the tree's item of each entry of m_Items
  OptsExchangeSnapshot m_Snapshot;
};

// What OK refreshes, filled at the settings layer's start (tests put their
// own); an empty slot does nothing.
struct OPTS_REFRESH {
  void (*command_font)();  // the command window's font made anew from block 2001
  void (*colours)();
  void (*coordinates_dirty)();
  void (*redraw_all)();
  void (*frame_layout)();
  void (*views_refresh)();
  void (*panels_rebuild)();
  void (*language_written)(int language);  // the registry values of the language
};
extern OPTS_REFRESH opts_refresh;

// The hint of OK, Cancel or Help (any other id), one line unless hints are tall.
std::string opts_button_hint(int id);

// The page classes by id (null for an id with no page yet).
COptsPage* opts_make_page(int id, COptsStackedDlg* owner);

// Runs the dialog (the entry of RunOptionsDialog): 1 on OK, 0 on Cancel,
// -1 when it could not run.
int opts_dialog_run(int start_node, int select_node);
// The seam's single node: an exchange node (25 and above) restricts the tree
// to its branch (41 selects 42), an option node opens the whole tree at it.
int opts_dialog_run_node(int node);
