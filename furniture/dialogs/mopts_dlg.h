// The furniture options dialog (template 6062): the node tree 701 on the
// left, the page of the selected node in the place of 1022 (pages 6063..6070,
// mopts_pages.h). OK saves the shown pages in their order and remembers the
// selected node's key ("MOpts.Page"); Cancel saves nothing (the placement
// page's 201 has written already). A right click on the tree offers the
// branch commands of text 13987.
//
// On the template host, so the answer script plays it headless and on Qt
// alike: `select 701 N` picks a node, the pages' steps reach the shown page.
#pragma once

#include <cstdint>
#include <memory>

#include "furniture/dialogs/mopts_pages.h"
#include "ui/dialogs/stacked_tmpl.h"

class CMoptsStackedDlg;

// A page: its logic over the page's controls.
class CMoptsPage final : public uitmpl::TStackedPage {
 public:
  CMoptsPage(int template_id, CMoptsStackedDlg* owner);
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  void OnPageActivate() override;
  // OK's save of this page (only when it was shown).
  void SaveChanges();
  // Null for the property-list pages, which have no logic here yet.
  CMoptsPageLogic* logic() const { return logic_.get(); }

 private:
  std::unique_ptr<CMoptsPageLogic> logic_;
};

class CMoptsStackedDlg final : public uitmpl::TStackedDialog {
 public:
  CMoptsStackedDlg();
  bool OnInitDialog() override;
  uitmpl::TStackedPage* CreatePage(int id) override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  void OnOK() override;

  // The key of the selected node.
  int CurrentKey() const { return current_key_; }
  CMoptsPage* Page(int template_id);

 private:
  void SelectRow(int row);
  void ExpandFromMenu(int command);
  static std::intptr_t TreeHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);

  int current_key_ = 0;
  int handles_[MOPTS_NODE_COUNT] = {};
  int parent_handles_[MOPTS_NODE_COUNT] = {};
};

// The dialog run modally over the main window: 1 when it ended with OK.
int RunMoptsDialog();
