/*
 * Shows the collected startup messages in an editable box and can save them to a file.
 * startup_messages_text builds the text when the dialog opens; from then on the edit control holds
 * the only working copy, which the note button extends and the save button writes out.
 * startup_messages_install hooks the dialog into the entry and frame seams, so it must run before
 * either is used.
 */
#include "ui/dialogs/startup_msgs.h"

#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

namespace {

constexpr const char* kWillTemplate = "#10014";
constexpr int kWillEdit = 101, kWillSave = 201, kWillNote = 80, kWillNoteText = 13979, kWillTextKind = 23;

// The pending queue written as the service writes it into an edit.
class TextSink final : public MsgEditSink {
 public:
  // A null text counts as empty; with no selection to replace, each piece is appended.
  void replace_selection(const char* text) override { text_ += text ? text : ""; }
  std::string text_;
};

// Destroy deletes the object, so it must be created with new, as the installed factory does.
class WillDlg final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    if (count >= 1 && values[0]) title_ = static_cast<const char*>(values[0]);
  }
  int Run() override { return dlg_run_template(kWillTemplate, plat::ui().main_window(), &proc, this, 1); }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
    auto* self = static_cast<WillDlg*>(context);
    switch (message) {
      case plat::WM_INITDIALOG: {
        if (!self->title_.empty()) d.set_caption(self->title_.c_str());
        const std::string text = startup_messages_text();
        d.set_text(kWillEdit, text.c_str());
        d.edit_select(kWillEdit, static_cast<int>(text.size()), static_cast<int>(text.size()));
        // Returning 0 below tells the host that the focus has been set here, so it stays on OK.
        d.set_focus(plat::IDOK);
        wnd_center_on_desktop(d.handle());
        return 0;
      }
      case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
      case plat::WM_COMMAND:
        switch (static_cast<int>(plat::lo_word(wparam))) {
          case kWillNote: {
            // Reads the control again, so the user's edits are kept; disabling the button
            // afterwards limits the note to one per run.
            d.set_text(kWillEdit, (d.text(kWillEdit) + txt_load(kWillNoteText) + "\r\n").c_str());
            d.enable(kWillNote, false);
            return 1;
          }
          case kWillSave: save(d); return 1;
          case plat::IDOK:
          case plat::IDCANCEL: d.end(static_cast<int>(plat::lo_word(wparam))); return 1;
          default: return 0;
        }
      default: return 0;
    }
  }
  // Any file may be chosen, a new one too; one that cannot be written is reported.
  static void save(plat::TmplDialog& d) {
    char filter[512];
    ftype_filter_string(filter, sizeof filter, 1, kWillTextKind, 0);
    std::string proposal = app_user_folder();
    if (!proposal.empty() && proposal.back() != '/' && proposal.back() != '\\') proposal += '/';
    proposal += std::string("Will") + ftype_ext(kWillTextKind);
    char path[PATH_BUFFER_SIZE];
    // The copy needs room for the terminating zero too; a longer proposal ends the save before the
    // file dialog opens.
    if (proposal.size() >= sizeof path) return;
    std::memcpy(path, proposal.c_str(), proposal.size() + 1);
    if (!file_dialog_filtered(filter, 1, path, nullptr, 1)) return;
    // The report number is 200 plus the system error: error 5 gives 205. The dialog stays open
    // either way.
    if (!plat::write_file_atomic(file_native_name(path), d.text(kWillEdit)))
      file_report(200 + static_cast<int>(plat::win_last_error()), path);
  }

  std::string title_;
};

}  // namespace

std::string startup_messages_text() {
  TextSink sink;
  std::int32_t pending = 0;
  msg_pending_control(MSG_PENDING_COUNT, &pending, 0);
  // The cast to the base class matters, because the call takes an untyped pointer and the sink is
  // used through MsgEditSink.
  if (pending > 0) msg_pending_control(MSG_PENDING_TO_EDIT, static_cast<MsgEditSink*>(&sink), 0);
  std::string text = sink.text_;
  int count = 0;
  const _PENDING_MSG* items = msg_collected_items(&count);
  if (items && count > 0) {
    // The separator appears only when collected items follow; an item with id 7 and text "abc"
    // then becomes the line "7: abc".
    text += "       ...\r\n";
    for (int i = 0; i < count; ++i) {
      char head[32];
      std::snprintf(head, sizeof head, "%d: ", static_cast<int>(items[i].id));
      text += head + items[i].text + "\r\n";
    }
  }
  return text;
}

void startup_messages_install() {
  // The int argument is ignored, and whoever receives the object must end it with Destroy.
  dlg_entry_seams.CWillDlg = [](int) -> DlgEntryObject* { return new WillDlg; };
  frame_seams.dialogs.startup_messages = [] { return RunWillDialog(""); };
}
