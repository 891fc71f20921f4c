/*
 * Shows and edits the information record of a scene through five modal dialogs: general data with
 * a preview picture, statistics, password protection, its confirmation and a password query. The
 * main dialog works on a copy of the record; its buttons open the statistics and protection
 * dialogs on that copy, and OK alone carries it into the scene. Protection keeps a second copy of
 * its own until the password has been typed again. The query dialog stands apart and fills a
 * caller's buffer. The show-on-saving choice is shared state, read from the settings once and
 * written back on OK.
 */
#include "ui/dialogs/scene_info_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app/app_time.h"
#include "core/app/appsvc.h"
#include "core/msg/txt.h"
#include "frame/help.h"
#include "platform/ui/dlg_template.h"
#include "render/preview/preview.h"
#include "render/views/view_rec.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

SCENE_INFO_DLG_STATE scene_info_dlg_state;

namespace {

// "INFO_SCENE"
constexpr int kDescription = 1004, kPreview = 1010, kViews = 1014, kKind = 1015, kFit = 1016, kMake = 1018,
              kInfoClear = 1020, kShowOnSaving = 1023, kStatistics = 201, kProtection = 202;
// "INFO_SCENE_STATISTICS"
constexpr int kCreated = 472, kCreatedAgain = 474, kOther = 476, kTexts[3] = {480, 482, 484}, kSaves = 486,
              kEditing = 488;
// The protection dialogs
constexpr int kPassword = 101, kClearPassword = 102, kPasswordLabel = 471;
constexpr int kInfoHelp = 80, kHelpOther = 1008, kHelpTopic = 12451;
constexpr int kKindTexts = 4236, kViewTexts = 17913;
constexpr int kLengthText = 4971, kDiffersText = 4972;
constexpr int kDescriptionLimit = 250, kTypedLimit = 80;
constexpr int kShortest = 4;
constexpr const char* kShowOnSavingKey = "Scene.InfoOnSave";

int command_id(std::uintptr_t wparam) { return static_cast<int>(plat::lo_word(wparam)); }

// Called first in the command branches: a true result means the command has been used up.
bool help_asked(std::uintptr_t wparam) {
  const int id = command_id(wparam);
  if (id != kInfoHelp && id != kHelpOther) return false;
  help_show_topic(kHelpTopic);
  return true;
}

void error_box(plat::TmplDialog& d, const std::string& text) {
  ui_message_box(d.handle(), text.c_str(), d.caption().c_str(), plat::MB_OK | plat::MB_ICONERROR, 1);
}

// Takes out '&', which menu texts use to mark a shortcut letter and a list would show as it is.
std::string text_of(int id) {
  std::string t = txt_load(id);
  t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
  return t;
}

std::string limited(std::string text, int limit) {
  if (text.size() > static_cast<std::size_t>(limit)) text.resize(static_cast<std::size_t>(limit));
  return text;
}

std::string stored_password(const SCENE_INFO* r) {
  // Clamped before the cast, since a negative length would turn into a huge size. The text then
  // ends at its first NUL, so that it can compare equal to a typed one.
  const int n = std::clamp<int>(r->password_length, 0, SCENE_PASSWORD_MAX);
  std::string p(r->password, static_cast<std::size_t>(n));
  p.resize(std::strlen(p.c_str()));
  return p;
}

void load_show_on_saving() {
  // Read once per run; later calls keep the value that OK in the main dialog may have changed.
  if (scene_info_dlg_state.loaded) return;
  scene_info_dlg_state.show_on_saving = reg_read_int(kShowOnSavingKey, 0) ? 1 : 0;
  scene_info_dlg_state.loaded = 1;
}

// ---- "INFO_SCENE_PARS_PASS": the password typed again.

std::intptr_t confirm_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  const auto* r = static_cast<const SCENE_INFO*>(context);
  // The record here is the changed one of protection_proc, so the text is compared with the new
  // password, or with the kept one when none was typed. Without a password the field is disabled
  // and OK passes at once.
  const bool has_password = (r->flags & SCENE_INFO_HAS_PASSWORD) != 0;
  switch (message) {
    case plat::WM_INITDIALOG:
      wnd_center_on_desktop(d.handle());
      d.set_text(kPassword, "");
      d.enable(kPassword, has_password);
      d.enable(kPasswordLabel, has_password);
      if (has_password) d.set_focus(kPassword);
      return 0;
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND:
      if (help_asked(wparam)) return 1;
      if (command_id(wparam) == plat::IDOK) {
        if (has_password && limited(d.text(kPassword), kTypedLimit) != stored_password(r)) {
          error_box(d, txt_load(kDiffersText));
          d.set_focus(kPassword);
          return 1;
        }
        d.end(plat::IDOK);
      } else if (command_id(wparam) == plat::IDCANCEL) {
        d.end(0);
      }
      return 1;
    default: return 0;
  }
}

// ---- "INFO_SCENE_PARS": the protection. The password is never shown: an
// empty field keeps it, the check box clears it.

std::intptr_t protection_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                              void* context) {
  auto* r = static_cast<SCENE_INFO*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      wnd_center_on_desktop(d.handle());
      d.set_text(kPassword, "");
      d.set_check(kClearPassword, 0);
      d.enable(kClearPassword, (r->flags & SCENE_INFO_HAS_PASSWORD) != 0);
      d.set_focus(kPassword);
      return 0;
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND: {
      if (help_asked(wparam)) return 1;
      const int id = command_id(wparam);
      if (id == plat::IDCANCEL) {
        d.end(0);
      } else if (id == plat::IDOK) {
        const std::string typed = d.text(kPassword);
        SCENE_INFO changed;
        // Just the part in front of reserved is copied, here and back into r on OK, so r's bytes
        // from reserved on stay as they were.
        std::memcpy(&changed, r, offsetof(SCENE_INFO, reserved));
        // A ticked clear box wins over a typed password; with neither, the old password stays.
        if (d.check(kClearPassword) == 1) {
          changed.flags &= ~SCENE_INFO_HAS_PASSWORD;
          changed.password_length = 0;
          std::memset(changed.password, 0, sizeof changed.password);
        } else if (!typed.empty()) {
          // With kShortest at 4, "abc" is refused with a message, and the dialog stays open with r
          // unchanged.
          if (typed.size() < static_cast<std::size_t>(kShortest) || typed.size() > SCENE_PASSWORD_MAX) {
            char text[300];
            std::snprintf(text, sizeof text, txt_load(kLengthText), kShortest, SCENE_PASSWORD_MAX);
            error_box(d, text);
            d.set_focus(kPassword);
            return 1;
          }
          // Zeroed first, or a shorter password would leave the tail of the old one: "wxyz" over
          // "abcdefgh" would keep "efgh".
          std::memset(changed.password, 0, sizeof changed.password);
          std::memcpy(changed.password, typed.data(), typed.size());
          changed.password_length = static_cast<std::int16_t>(typed.size());
          changed.flags |= SCENE_INFO_HAS_PASSWORD;
        }
        // Protected either way: the password must be typed again first.
        if (changed.flags & (SCENE_INFO_HAS_PASSWORD | SCENE_INFO_PROTECT_SWITCH)) {
          // Without this confirmation nothing reaches r, and the dialog stays open for another
          // try.
          if (dlg_run_template("INFO_SCENE_PARS_PASS", d.handle(), &confirm_proc, &changed, 1) != plat::IDOK)
            return 1;
        }
        std::memcpy(r, &changed, offsetof(SCENE_INFO, reserved));
        d.end(plat::IDOK);
      }
      return 1;
    }
    default: return 0;
  }
}

// ---- "INFO_SCENE_STATISTICS"

std::string time_text(std::uint32_t when) {
  // A time of 0 is shown as dashes rather than as the start of 1970.
  if (!when) return "---";
  char out[260];
  time_format(nullptr, out, static_cast<std::time_t>(when), 1);
  return out;
}

// strnlen stops at the field's end, so a text that fills the field without a NUL is read no
// further.
std::string field_text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::intptr_t statistics_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                              void* context) {
  const auto* r = static_cast<const SCENE_INFO*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      wnd_center_on_desktop(d.handle());
      const std::uint32_t created = r->created;
      d.set_text(kCreated, time_text(created).c_str());
      d.set_text(kCreatedAgain, time_text(created).c_str());
      d.set_text(kOther, "---");
      d.set_text(kTexts[0], field_text(r->owner, sizeof r->owner).c_str());
      d.set_text(kTexts[1], field_text(r->organisation, sizeof r->organisation).c_str());
      d.set_text(kTexts[2], field_text(r->title_line, sizeof r->title_line).c_str());
      d.set_text(kSaves, std::to_string(static_cast<std::int32_t>(r->save_count)).c_str());
      // Computed once for the moment the dialog opens; it does not run on while it is shown.
      d.set_text(kEditing, scene_editing_time_text(scene_info_editing_seconds(r, sys_time_now())).c_str());
      return 0;
    }
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND:
      if (help_asked(wparam)) return 1;
      if (command_id(wparam) == plat::IDOK || command_id(wparam) == plat::IDCANCEL) d.end(command_id(wparam));
      return 1;
    default: return 0;
  }
}

// ---- "INFO_SCENE"

struct InfoRun {
  SCENE_INFO* scene = nullptr;  // written back on OK
  // The dialog and the ones it opens work on this; Cancel drops it along with their changes.
  SCENE_INFO* copy = nullptr;
};

void draw_preview(plat::TmplDialog& d, const SCENE_INFO* r) {
  plat::WindowHandle box = plat::ui().dialog_item(d.handle(), kPreview);
  if (box) scene_preview_draw_in_window(r, box, 0, 0, 0, 0);
}

void make_preview(plat::TmplDialog& d, SCENE_INFO* r) {
  const int fit = d.check(kFit) == 1 ? 1 : 0;
  int view = d.list_selection(kViews);
  // A row outside the views falls back to the current view.
  if (view < 0 || view >= VIEW_COUNT) view = views_state.view_current_index;
  // List rows 0 to 2 become kinds 1 to 3; a negative selection is clamped to row 0 and gives kind
  // 1.
  const int kind = std::clamp(d.list_selection(kKind), 0, 2) + 1;
  plat::UiBackend& ui = plat::ui();
  plat::CursorHandle old = ui.set_cursor(ui.wait_cursor());
  scene_preview_render(r, fit, 1, view, kind);
  ui.set_cursor(old);
  draw_preview(d, r);
}

std::intptr_t info_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* run = static_cast<InfoRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      wnd_center_on_desktop(d.handle());
      d.set_text(kDescription, scene_info_title(run->copy));
      d.list_reset(kViews);
      // Added in view order, so a row's number is the view's number, as make_preview takes it.
      for (int v = 0; v < VIEW_COUNT; ++v) d.list_add(kViews, text_of(kViewTexts + v).c_str());
      d.list_select(kViews, std::clamp<int>(views_state.view_current_index, 0, VIEW_COUNT - 1));
      d.list_reset(kKind);
      for (int k = 0; k < 3; ++k) d.list_add(kKind, text_of(kKindTexts + k).c_str());
      d.list_select(kKind, 2);
      d.set_check(kFit, 1);
      // Has to come before the box is set, or the box could show a value not yet read from the
      // settings.
      load_show_on_saving();
      d.set_check(kShowOnSaving, scene_info_dlg_state.show_on_saving);
      d.set_focus(kDescription);
      return 0;
    }
    case plat::WM_PAINT: draw_preview(d, run->copy); return 0;
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND: {
      if (help_asked(wparam)) return 1;
      switch (command_id(wparam)) {
        case kMake: make_preview(d, run->copy); break;
        case kInfoClear:
          scene_info_clear_preview(run->copy);
          draw_preview(d, run->copy);
          break;
        case kStatistics: scene_statistics_dialog(d.handle(), run->copy); break;
        case kProtection: scene_protection_dialog(d.handle(), run->copy); break;
        case plat::IDOK:
          // The title goes into the copy first, since scene_info_copy then carries it over with
          // the other changes.
          scene_info_set_title(run->copy, limited(d.text(kDescription), kDescriptionLimit).c_str());
          scene_info_copy(run->scene, run->copy);
          scene_info_dlg_state.show_on_saving = d.check(kShowOnSaving) == 1 ? 1 : 0;
          reg_write_int(kShowOnSavingKey, scene_info_dlg_state.show_on_saving);
          d.end(3);
          break;
        case plat::IDCANCEL: d.end(0); break;
        default: break;
      }
      return 1;
    }
    default: return 0;
  }
}

// ---- "INFO_SCENE_GET_PASS"

struct AskRun {
  const char* title;
  char* out;
  int minimum, maximum;
};

std::intptr_t ask_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* run = static_cast<AskRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      wnd_center_on_desktop(d.handle());
      if (run->title) d.set_caption(run->title);
      d.set_text(kPassword, "");
      d.set_focus(kPassword);
      return 0;
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND:
      if (help_asked(wparam)) return 1;
      if (command_id(wparam) == plat::IDOK) {
        const std::string typed = limited(d.text(kPassword), kTypedLimit);
        // Needs 81 bytes at run->out, whatever the maximum, as the text is cut at 80. It is copied
        // before the length is tested: with a minimum of 4, "abc" ends the dialog with 0 yet stays
        // in out.
        std::memcpy(run->out, typed.c_str(), typed.size() + 1);
        const int n = static_cast<int>(typed.size());
        d.end(n >= run->minimum && n <= run->maximum ? plat::IDOK : 0);
      } else if (command_id(wparam) == plat::IDCANCEL) {
        d.end(0);
      }
      return 1;
    default: return 0;
  }
}

}  // namespace

// Seconds are cut off, not rounded: 59 give 0 minutes, 3725 give 1 hour 02 minutes, and 90000 are
// 1500 minutes, so 1 day 01 hour 00 minutes. Negative input counts as 0.
std::string scene_editing_time_text(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const long long minutes = static_cast<long long>(seconds / 60);
  char out[80];
  if (minutes < 60) {
    std::snprintf(out, sizeof out, "%lld мин.", minutes);
  } else if (minutes >= 1440) {
    const long long days = static_cast<long long>(seconds / 86400), rest = static_cast<long long>(seconds % 86400);
    std::snprintf(out, sizeof out, "%lld дн. %02lld час. %02lld мин.", days, rest / 3600, rest % 3600 / 60);
  } else {
    std::snprintf(out, sizeof out, "%lld час. %02lld мин.", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60));
  }
  return out;  // the literals are in code page 1251 already
}

// Returns 3 after OK, when record has received the edited copy, and 0 otherwise, also when no copy
// can be made.
int scene_info_dialog_on(plat::WindowHandle owner, SCENE_INFO* record) {
  if (!record) return 0;
  InfoRun run{record, scene_info_new()};
  if (!run.copy) return 0;
  scene_info_copy(run.copy, record);
  const int result = dlg_run_template("INFO_SCENE", owner, &info_proc, &run, 1);
  vfree_if_set(run.copy);
  return result == 3 ? 3 : 0;
}

int scene_info_dialog(plat::WindowHandle owner) {
  return scene_info_dialog_on(owner, scene_file_state.scene_info_current);
}

// Writes to record itself once OK is confirmed; a caller that must be able to take this back
// passes a copy, as info_proc does.
int scene_protection_dialog(plat::WindowHandle owner, SCENE_INFO* record) {
  if (!record) return 0;
  return dlg_run_template("INFO_SCENE_PARS", owner, &protection_proc, record, 1) == plat::IDOK ? 1 : 0;
}

void scene_statistics_dialog(plat::WindowHandle owner, const SCENE_INFO* record) {
  // The cast just fits the context parameter; statistics_proc reads the record as const.
  if (record) dlg_run_template("INFO_SCENE_STATISTICS", owner, &statistics_proc, const_cast<SCENE_INFO*>(record), 1);
}

int scene_password_dialog(const char* title, char* out, int minimum, int maximum) {
  if (!out) return 0;
  // Emptied first, so that Cancel leaves an empty string in out.
  out[0] = '\0';
  AskRun run{title, out, minimum, maximum};
  const int result = dlg_run_template("INFO_SCENE_GET_PASS", plat::ui().main_window(), &ask_proc, &run, 1);
  return result == plat::IDOK ? plat::IDOK : 0;
}

void scene_info_dialogs_install() {
  // The dialog's result is dropped here; on OK the current record has been updated by then.
  filedlg_seams.scene_info_dialog_open = [] { scene_info_dialog(plat::ui().main_window()); };
  scene_file_seams.password_ask = &scene_password_dialog;
}
