/*
 * Shows the journal settings and stores them when the page is applied. OnInitDialog fills the
 * controls from jou_settings, and ApplyPage writes them back if the page was shown. The file name
 * reaches the edit by typing or through choose_file, and both ways pass opts_journal_name, which
 * ApplyPage runs again before it stores the name.
 */
#include "settings/options/opts_journal_page.h"

#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "ui/files/filedlg.h"

namespace {
constexpr int kOn = 431, kKeep = 432, kFirstKind = 433, kName = 101, kChoose = 201;
constexpr std::size_t kNameMost = 12;
constexpr int kNameTip = 16720;
}  // namespace

bool opts_journal_name(const std::string& typed, std::string* stored) {
  // Only the stored name is cut, to 12 characters; the tests run on the whole text, so a separator
  // past the cut still refuses it. "verylongname.jou" is stored as "verylongname".
  const std::string name = typed.substr(0, kNameMost);
  if (name.empty() || typed.find_first_of("/\\") != std::string::npos || typed.find("..") != std::string::npos)
    return false;
  *stored = name;
  return true;
}

bool opts_journal_chosen(const std::string& path, const std::string& user_folder, std::string* name) {
  // With the folder "/u/", "/u/a.jou" gives "a.jou", while "/u/sub/a.jou" is refused because its
  // rest holds a separator. The folder itself, with nothing after it, is refused too.
  if (path.size() <= user_folder.size() || path.compare(0, user_folder.size(), user_folder) != 0) return false;
  return opts_journal_name(path.substr(user_folder.size()), name);
}

void COptsJournalPage::choose_file() {
  const std::string folder = app_user_folder();
  char path[PATH_BUFFER_SIZE] = "";
  std::snprintf(path, sizeof path, "%s%s", folder.c_str(), window()->text(kName).c_str());
  if (!file_dialog_filtered_ex("*.jou;*.*", path, nullptr, 1, window()->handle())) return;
  // Only a file of the user folder can be the journal.
  std::string name;
  if (opts_journal_chosen(path, folder, &name)) {
    window()->set_text(kName, name.c_str());
    HideTip(kName);
  } else {
    ShowTip(kName, txt_load(kNameTip));
  }
}

bool COptsJournalPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  w.set_check(kOn, jou_settings.on ? 1 : 0);
  w.set_check(kKeep, jou_settings.keep ? 1 : 0);
  for (int i = 0; i < 4; ++i) w.set_check(kFirstKind + i, jou_settings.mode_to_journal[i] ? 1 : 0);
  // The extra zero byte ends the string even when the name fills the whole field.
  char name[sizeof jou_settings.file_name + 1] = {};
  std::memcpy(name, jou_settings.file_name, sizeof jou_settings.file_name);
  w.set_text(kName, name);
  return true;
}

std::intptr_t COptsJournalPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == kChoose && plat::hi_word(wparam) == plat::BN_CLICKED) {
    choose_file();
    return 1;
  }
  if (message != plat::WM_COMMAND || plat::lo_word(wparam) != kName || plat::hi_word(wparam) != plat::EN_KILLFOCUS)
    return 0;
  std::string name;
  if (opts_journal_name(window()->text(kName), &name)) HideTip(kName);
  else ShowTip(kName, txt_load(kNameTip));
  return 1;
}

bool COptsJournalPage::ApplyPage() {
  if (!was_shown()) return true;
  store_flag(kOn, jou_settings.on);
  store_flag(kKeep, jou_settings.keep);
  for (int i = 0; i < 4; ++i) store_flag(kFirstKind + i, jou_settings.mode_to_journal[i]);
  // A name reaching out of the user folder is refused and the old one kept.
  std::string name;
  if (!opts_journal_name(window()->text(kName), &name)) {
    ShowTip(kName, txt_load(kNameTip));
    return true;
  }
  if (name != jou_settings.file_name) {
    // Clearing first leaves no tail of a longer old name behind a shorter new one.
    std::memset(jou_settings.file_name, 0, sizeof jou_settings.file_name);
    std::memcpy(jou_settings.file_name, name.data(), name.size());
    mark_changed();
  }
  return true;
}
