#include "afterset/stage_dlg.h"

#include "platform/ui/embedded_res.h"
#include "platform/ui/ui_headless.h"

namespace afterset {

namespace {

CStageDlg* g_live = nullptr;  // the progress window while it is up

std::intptr_t about_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
  if (message == plat::WM_INITDIALOG) return 1;
  if (message == plat::WM_COMMAND && (plat::lo_word(wparam) == plat::IDOK || plat::lo_word(wparam) == plat::IDCANCEL)) {
    dialog.end(static_cast<int>(plat::lo_word(wparam)));
    return 1;
  }
  return 0;
}

}  // namespace

int CAboutDlg::DoModal(plat::WindowHandle owner) {
  return plat::tmpl_host().run_modal(owner, "#100", &about_proc, nullptr, 0);
}

int CStageDlg::DoModal() {
  g_live = this;
  const int result = plat::tmpl_host().run_modal(nullptr, "#102", &Proc, this, 0);
  g_live = nullptr;
  return result == plat::TMPL_MISSING ? 1 : code_;
}

bool CStageDlg::MenuCommand(plat::WindowHandle owner, int command) {
  if (!g_live || !g_live->dialog_ || owner != g_live->dialog_->handle() || command < 16 || command > 31) return false;
  CAboutDlg::DoModal(owner);
  return true;
}

void CStageDlg::StageText(const std::string& text) {
  if (dialog_) dialog_->set_text(IDC_STAGE, text.c_str());
  Pump();
}

void CStageDlg::Range(int low, int high) {
  if (dialog_) dialog_->set_range(IDC_PROGRESS, low, high);
  Pump();
}

void CStageDlg::Position(int pos) {
  if (dialog_) dialog_->set_pos(IDC_PROGRESS, pos);
  Pump();
}

// The stages run inside one message; Qt paints what they set in between.
void CStageDlg::Pump() { plat::ui().pump_events(50); }

std::intptr_t CStageDlg::Proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                              void* context) {
  auto& self = *static_cast<CStageDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self.dialog_ = &dialog;
      dialog.post(plat::WM_COMMAND, plat::make_wparam(ID_RUN, 0), 0);
      dialog.invalidate();
      return 1;
    case plat::WM_RBUTTONUP: {
      // Qt windows have no system menu: the about item is the window's context menu.
      const std::string about = plat::program_resources().text(IDS_ABOUT);
      if (about.empty()) return 0;
      const plat::UiRect r = plat::ui().window_rect(dialog.handle());
      // Headless the choice is taken at once and kept in the backend's record;
      // Qt sends it later through MenuCommand.
      const std::size_t before = plat::headless_ui().commands().size();
      plat::ui().popup_menu(dialog.handle(), {{ID_ABOUT, about, false, false, false}},
                            r.left + static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam))),
                            r.top + static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam))), nullptr);
      const auto& taken = plat::headless_ui().commands();
      if (&plat::ui() == &plat::headless_ui() && taken.size() > before) MenuCommand(taken.back().first, taken.back().second);
      return 1;
    }
    case plat::WM_COMMAND: {
      const unsigned id = plat::lo_word(wparam);
      if (id == ID_RUN && !self.running_) {
        self.running_ = true;
        dialog.set_caption(plat::program_resources().text(IDS_TITLE).c_str());
        self.code_ = RunStages(self.dabrix_, self.setup_, self, self.log_);
        self.dialog_ = nullptr;
        dialog.end(plat::IDOK);
        return 1;
      }
      if (id >= 16 && id <= 31) {
        CAboutDlg::DoModal(dialog.handle());
        return 1;
      }
      // Enter, Esc and the close box do not stop the run: it ends the window itself.
      return id == plat::IDOK || id == plat::IDCANCEL;
    }
    case plat::WM_CLOSE: return 1;
    default: return 0;
  }
}

}  // namespace afterset
