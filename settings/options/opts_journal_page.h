// The journal page of the options dialog (10036): the journal's switches,
// the kinds of message lines it copies, and its file name in the user folder.
#pragma once

#include <string>

#include "settings/options/opts_dlg.h"

class COptsJournalPage final : public COptsPage {
 public:
  explicit COptsJournalPage(COptsStackedDlg* owner) : COptsPage(10036, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  // Button 201: the file dialog in the user folder.
  void choose_file();
};

// The journal file name as stored: at most 12 characters; false for a name
// that would leave the user folder (a separator or "..") or is empty.
bool opts_journal_name(const std::string& typed, std::string* stored);
// A path chosen in the file dialog as the journal's name: only a file directly
// in the user folder (which ends with '/'), its name kept as above.
bool opts_journal_chosen(const std::string& path, const std::string& user_folder, std::string* name);
