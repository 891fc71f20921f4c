// The undo page of the options dialog (10044): the journal's state, the
// number of steps kept, and the buttons that clear the history and switch
// the journal on or off. The buttons act at once (Cancel does not bring
// freed steps back), so they ask first when recorded steps would be lost.
#pragma once

#include "settings/options/opts_dlg.h"

class COptsUndoPage final : public COptsPage {
 public:
  explicit COptsUndoPage(COptsStackedDlg* owner) : COptsPage(10044, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  void show_state();
  // The kept steps from edit 102, clamped to 1..1000; false when unreadable.
  bool read_limit(int* limit);
  // True when nothing is recorded or the user agrees to lose it.
  bool may_drop_steps();
};
