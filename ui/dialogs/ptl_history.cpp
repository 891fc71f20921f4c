/*
 * Lists file paths with their names, previews the selected one and answers 1 for a chosen path, 2
 * for browsing or 0 for Cancel. Names and previews come from the hooks in ptl_history_seams, each
 * of which may be unset. PtlHistoryEntry fits the dialog to the entry table: TakeValues builds it,
 * Run shows it, Flag and GiveBack read answer and path, and Destroy frees both objects. The file
 * list stays the caller's and must live until the dialog has ended.
 */
#include "ui/dialogs/ptl_history.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/dlg_template.h"
#include "ui/dialogs/dlg_entries.h"

PTL_HISTORY_SEAMS ptl_history_seams{};

namespace {
constexpr int kTemplate = 10022, kSummary = 472, kPicture = 471, kList = 601, kBrowse = 201;
constexpr std::size_t kOutSize = 256;
}  // namespace

std::string ptl_history_line(int kind, const std::string& path) {
  std::string name;
  // A missing hook and a hook that finds no name both give "?", as in "? -- D:/a".
  if (!ptl_history_seams.name_of || !ptl_history_seams.name_of(kind, path, &name)) name = "?";
  return name + " -- " + path;
}

CPTLHistoryDlg::CPTLHistoryDlg(const std::vector<std::string>* files, int kind) : files_(files), kind_(kind) {}

int CPTLHistoryDlg::Run() {
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

void CPTLHistoryDlg::show_preview(plat::TmplDialog& d) {
  const int selected = d.list_selection(kList);
  if (!files_ || files_->empty() || selected < 0) return;
  // The empty list is ruled out above, as size() - 1 would wrap around; a selection past the end
  // falls back to the last path.
  const std::string& path = (*files_)[std::min(std::size_t(selected), files_->size() - 1)];
  std::string summary;
  if (ptl_history_seams.preview)
    ptl_history_seams.preview(kind_, path, plat::ui().dialog_item(d.handle(), kPicture), &summary);
  // Set even without a preview hook, which clears the text.
  d.set_text(kSummary, summary.c_str());
}

std::intptr_t CPTLHistoryDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                   void* context) {
  auto& self = *static_cast<CPTLHistoryDlg*>(context);
  if (message == plat::WM_INITDIALOG) {
    d.list_reset(kList);
    if (self.files_)
      for (const std::string& path : *self.files_) d.list_add(kList, ptl_history_line(self.kind_, path).c_str());
    // Nothing is selected at first, so OK stays off until the list reports a selection.
    d.list_select(kList, -1);
    d.enable(plat::IDOK, false);
    return 1;
  }
  // The preview hook is run again on each paint, so the picture is renewed along with the window.
  if (message == plat::WM_PAINT) {
    self.show_preview(d);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  if (id == kList && code == plat::LBN_SELCHANGE) {
    d.enable(plat::IDOK, true);
    self.show_preview(d);
    return 1;
  }
  if (code != plat::BN_CLICKED) return 0;
  switch (id) {
    case plat::IDOK: {
      self.answer_ = 1;
      const int selected = d.list_selection(kList);
      // Nothing chosen: the dialog stays open.
      if (!self.files_ || self.files_->empty() || selected < 0) return 1;
      // Copied, so the path no longer depends on the caller's list.
      self.chosen_ = (*self.files_)[std::min(std::size_t(selected), self.files_->size() - 1)];
      d.end(plat::IDOK);
      return 1;
    }
    case kBrowse:
      self.answer_ = 2;
      // Browsing also ends with IDOK; only answer_ tells it from a chosen path, and chosen_ isn't
      // set here.
      d.end(plat::IDOK);
      return 1;
    case plat::IDCANCEL:
      self.answer_ = 0;
      d.end(plat::IDCANCEL);
      return 1;
    default: return 0;
  }
}

namespace {

class PtlHistoryEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    const auto* files = count > 0 ? static_cast<const std::vector<std::string>*>(values[0]) : nullptr;
    // Kind is 1 when the caller passes none.
    const int kind = count > 1 && values[1] ? *static_cast<const int*>(values[1]) : 1;
    dialog_ = new CPTLHistoryDlg(files, kind);
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  int Flag(int which) override { return which == DLG_VALUE_RESULT && dialog_ ? dialog_->answer() : 0; }
  void GiveBack(void* const* values, int count) override {
    if (count < 3 || !values[2] || !dialog_) return;
    // Cuts the path to 255 characters and always terminates it; the caller's third value must
    // point to at least 256 bytes.
    std::snprintf(static_cast<char*>(values[2]), kOutSize, "%s", dialog_->chosen().c_str());
  }
  void Destroy() override { delete this; }

 private:
  // Private, so Destroy is the only way to end the object, and the dialog goes with it.
  ~PtlHistoryEntry() { delete dialog_; }
  CPTLHistoryDlg* dialog_ = nullptr;
};

}  // namespace

void ptl_history_dialog_install() {
  dlg_entry_seams.CPTLHistoryDlg = [](int) -> DlgEntryObject* { return new PtlHistoryEntry(); };
}
