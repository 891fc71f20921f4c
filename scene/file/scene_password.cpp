// The scene password: asked once a run for each password, then remembered.
// It keeps nobody out (see scene_info.h); the typed text is never journalled.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/ui_text.h"
#include "platform/ui/ui.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "core/files/bfs_le.h"

namespace {

// Compares the password stored in a scene's first information block with what the user types, and
// remembers each match for the rest of the run. scene_password_check takes the stored text out of
// the raw block, looks it up in the remembered list and, if allowed to ask, gets a text through
// pwd_ask_password. That prompt is either a hook's or a small dialog whose procedure hands its
// result back through a PwdPasswordDialog. The list is keyed by the text alone, so a second scene
// with the same password passes without a prompt.
constexpr int kPwdTitleText = 4974;
constexpr int kPwdCancelText = 17001;
constexpr int kPwdWrongPassword = 5072;
constexpr int kPwdEntryId = 101;
// The dialog's text is cut to this before its length is judged, and the hook's buffer is sized
// from it.
constexpr std::size_t kPwdEntryLimit = 79;
constexpr std::size_t kPwdShortest = 4;

// The passwords pwd_accepted in this run, each with its terminator.
std::vector<std::array<char, SCENE_PASSWORD_MAX + 2>>& pwd_accepted() {
  static std::vector<std::array<char, SCENE_PASSWORD_MAX + 2>> list;
  return list;
}

bool pwd_is_accepted(const std::string& password) {
  // Entries are zero-filled behind the text, so each can be compared as a terminated string.
  for (const auto& entry : pwd_accepted())
    if (password == entry.data()) return true;
  return false;
}

struct PwdPasswordDialog {
  std::string typed;
  bool given = false;
};

void pwd_password_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& message, void* context) {
  auto* d = static_cast<PwdPasswordDialog*>(context);
  plat::UiBackend& ui = plat::ui();
  const bool ok = message.event == plat::UiDialogEvent::Enter ||
                  (message.event == plat::UiDialogEvent::Command && message.id == plat::IDOK);
  const bool cancel = message.event == plat::UiDialogEvent::Esc || message.event == plat::UiDialogEvent::Close ||
                      (message.event == plat::UiDialogEvent::Command && message.id == plat::IDCANCEL);
  if (ok) {
    std::string text = ui.window_text(ui.dialog_item(dialog, kPwdEntryId));
    if (text.size() > kPwdEntryLimit) text.resize(kPwdEntryLimit);
    // A text of another length closes the dialog without one.
    d->given = text.size() >= kPwdShortest && text.size() <= SCENE_PASSWORD_MAX;
    if (d->given) d->typed = text;
    ui.dialog_end(dialog, plat::IDOK);
  } else if (cancel) {
    ui.dialog_end(dialog, plat::IDCANCEL);
  }
}

// The typed text, or empty when none was given.
std::string pwd_ask_password() {
  const std::string caption = txt_load_or_unknown(kPwdTitleText)->text;
  if (scene_file_seams.password_ask) {
    char typed[kPwdEntryLimit + 2] = {};
    const int answer = scene_file_seams.password_ask(caption.c_str(), typed, static_cast<int>(kPwdShortest),
                                                     SCENE_PASSWORD_MAX);
    // Any answer but OK counts as no text, whatever the hook left in the buffer.
    return answer == plat::IDOK ? std::string(typed) : std::string();
  }
  const std::string cancel = txt_load_or_unknown(kPwdCancelText)->text;
  plat::UiDialog dialog;
  dialog.caption = caption;
  dialog.width = 260;
  dialog.height = 84;
  dialog.controls = {
      {plat::UiControlClass::Static, 100, {10, 10, 250, 26}, caption},
      {plat::UiControlClass::Edit, kPwdEntryId, {10, 28, 250, 48}, "", plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, plat::IDOK, {90, 56, 170, 78}, "OK", plat::UI_DEFAULT_BUTTON | plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, plat::IDCANCEL, {175, 56, 250, 78}, cancel, plat::UI_TAB_STOP},
  };
  PwdPasswordDialog d;
  // The procedure writes into d, a local read right after this call, so the dialog must have ended
  // when run_dialog returns.
  plat::ui().run_dialog(plat::ui().main_window(), dialog, &pwd_password_proc, &d);
  return d.given ? d.typed : std::string();
}

}  // namespace

int scene_password_check(const std::uint8_t block[SCENE_INFO_BLOCK1], int ask) {
  const auto flags = sf::image_get<std::uint32_t>(block, offsetof(SCENE_INFO, flags));
  if (!(flags & SCENE_INFO_HAS_PASSWORD)) return 1;
  // The length is a signed 16-bit number from the block; forcing it into 0..SCENE_PASSWORD_MAX
  // bounds the bytes copied below.
  auto length = sf::image_get<std::int16_t>(block, offsetof(SCENE_INFO, password_length));
  if (length < 0) length = 0;
  if (length > SCENE_PASSWORD_MAX) length = SCENE_PASSWORD_MAX;
  const char* stored = reinterpret_cast<const char*>(block + offsetof(SCENE_INFO, password));
  std::string password(stored, static_cast<std::size_t>(length));
  password.resize(std::strlen(password.c_str()));  // a zero inside ends it
  if (pwd_is_accepted(password)) return 1;
  // Without leave to ask, the answer is 0 and no error code is set.
  if (!ask) return 0;
  const std::string typed = pwd_ask_password();
  // No text means that the prompt was cancelled or its text refused, so it is turned down before
  // the comparison.
  if (!typed.empty() && typed == password) {
    std::array<char, SCENE_PASSWORD_MAX + 2> entry{};
    std::memcpy(entry.data(), password.data(), password.size());
    pwd_accepted().push_back(entry);
    return 1;
  }
  app_state.scene_error_code = kPwdWrongPassword;
  return 0;
}

void scene_password_forget_all() { pwd_accepted().clear(); }
