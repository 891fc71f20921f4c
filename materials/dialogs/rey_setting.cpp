/*
 * Runs the ray settings dialog on a private copy of the caller's record, with each page reading
 * and writing that same copy. Starting the dialog adds the pages to the tab control and hands them
 * the outer dialog as owner, so Enter and Escape typed in a page reach it. OK collects the pages
 * into the copy and then ends the run; the entry object at the bottom builds the dialog from the
 * caller's values and copies the record back on request. The percentage lies outside the record
 * and is written straight to the preference on OK.
 */
#include "materials/dialogs/rey_setting.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/ftype.h"
#include "frame/helpers/wnd_helpers.h"
#include "platform/text/numfmt.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

REY_SETTING_SEAMS rey_setting_seams;

namespace {

constexpr int kRsTabs = 1044, kRsStore = 431;
constexpr int kRsSizeText = 6288, kRsQualityText = 6286, kRsStatusText = 6287;
// Size page.
constexpr int kRsModeRadio = 501, kRsWidth = 101, kRsHeight = 102, kRsFile = 103, kRsPercent = 104;
constexpr int kRsWidthLabel = 473, kRsHeightLabel = 474, kRsPercentSpin = 331, kRsPercentStep = 5;
// The number 431 also stands for the store check and the quality switch. They sit in different
// windows, so an id means something only together with the dialog it is looked up in.
constexpr int kRsSave = 431, kRsFit = 432, kRsBrowse = 201, kRsBackground = 202;
constexpr int kRsFileKinds[] = {27, 30, 31, 33};
constexpr int kRsFilterText = 6270, kRsFileTitle = 16348, kRsBadKindText = 13410, kRsErrorCaption = 6063;
// Quality page.
constexpr int kRsQualitySwitch = 431;
// Status page.
constexpr int kRsReport = 101;

// Enter and Escape inside a page are the dialog's OK and Cancel.
bool rey_page_forwards(plat::TmplDialog* owner, unsigned message, std::uintptr_t wparam) {
  if (message != plat::WM_COMMAND) return false;
  const int id = int(plat::lo_word(wparam));
  if (id != plat::IDOK && id != plat::IDCANCEL) return false;
  // Posted, not called, so the owner acts on it from the message queue and not inside the page's
  // own procedure. Without an owner the key is still swallowed.
  if (owner) owner->post(plat::WM_COMMAND, std::uintptr_t(id), 0);
  return true;
}

// Copies as much of text as fits, always ended.
void rs_copy_text(char* out, std::size_t size, const char* text) {
  // The size must be at least 1, as size - 1 would wrap round at 0. With a size of 4, "picture"
  // becomes "pic".
  const std::size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The number in a field, or the fallback when the field cannot be read as one. The clamp keeps the
// long within int where long is wider.
int rey_read_int(plat::TmplDialog& d, int id, int fallback) {
  bool ok = false;
  const long v = d.get_int(id, &ok);
  return ok ? int(std::clamp(v, -2147483647L, 2147483647L)) : fallback;
}

}  // namespace

// ---------------------------------------------------------------- quality page

std::intptr_t CReyPrefDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto& self = *static_cast<CReyPrefDlg*>(context);
  if (message == plat::WM_INITDIALOG) {
    self.wnd_ = &d;
    self.quality_.Show(d);
    d.set_check(kRsQualitySwitch, self.work_->p21 ? 1 : 0);
    return 1;
  }
  if (message == plat::WM_DESTROY) {
    self.wnd_ = nullptr;
    return 0;
  }
  // Tested before the quality controls see the message, so OK and Cancel never reach them.
  if (rey_page_forwards(self.owner, message, wparam)) return 1;
  return self.quality_.OnMessage(d, message, wparam, lparam);
}

void CReyPrefDlg::Store() {
  // Without a window there are no controls to read, and the record keeps its values.
  if (!wnd_) return;
  quality_.Read(*wnd_);
  work_->p21 = wnd_->check(kRsQualitySwitch) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------- size page

bool CReySizeDlg::saving_allowed() const {
  return !rey_setting_seams.saving_allowed || rey_setting_seams.saving_allowed() != 0;
}

void CReySizeDlg::show_mode(plat::TmplDialog& d, int mode) {
  // The mode indexes mode_size, so a stored value out of range is pulled in first: 7 is shown as
  // 2, the custom mode. Only modes 0 and 1 read the table.
  mode = std::clamp(mode, 0, 2);
  dlg_set_radio_group(d, kRsModeRadio, 3, mode);
  const bool custom = mode == 2;
  const std::int32_t w = custom ? work_->p23 : work_->mode_size[mode][0];
  const std::int32_t h = custom ? work_->p24 : work_->mode_size[mode][1];
  d.set_int(kRsWidth, w);
  d.set_int(kRsHeight, h);
  // The fields accept typing in the custom mode alone. The click handler later relies on this: an
  // enabled width field tells it that the custom mode is the one being left.
  for (int id : {kRsWidth, kRsHeight, kRsWidthLabel, kRsHeightLabel}) d.enable(id, custom);
}

void CReySizeDlg::choose_file(plat::TmplDialog& d) {
  std::string kinds_filter = ftype_filter_build(txt_load(kRsFilterText), 0, kRsFileKinds[0], kRsFileKinds[1],
                                                kRsFileKinds[2], kRsFileKinds[3], 0);
  char path[PATH_BUFFER_SIZE] = "";
  // The file dialog starts from the typed name if it fits the buffer, otherwise from the current
  // folder, or from an empty path if that cannot be found.
  const std::string typed = d.text(kRsFile);
  if (!typed.empty() && typed.size() < sizeof path) {
    rs_copy_text(path, sizeof path, typed.c_str());
  } else {
    char folder[PATH_BUFFER_SIZE] = "";
    if (path_folder_of(".", folder)) rs_copy_text(path, sizeof path, folder);
  }
  if (!file_dialog_filtered(kinds_filter.c_str(), 1, path, txt_load(kRsFileTitle), 1)) return;
  const int kind = ftype_of_name(path);
  // The name that comes back must be of one of the four kinds offered. Otherwise a message is
  // shown and the field keeps its old text.
  if (std::find(std::begin(kRsFileKinds), std::end(kRsFileKinds), kind) == std::end(kRsFileKinds)) {
    ui_message_box(d.handle(), txt_load(kRsBadKindText), txt_load(kRsErrorCaption), plat::MB_OK | plat::MB_ICONERROR, 1);
    return;
  }
  d.set_text(kRsFile, path);
}

void CReySizeDlg::choose_colour(plat::TmplDialog& d) {
  std::uint8_t index = work_->p26;
  if (!PickColorIndex(d.handle(), &index, 1, 0)) return;
  // The colour goes into the working copy at once, so Store has nothing to read for it. Cancelling
  // the whole dialog drops it with the copy.
  work_->p26 = index;
  d.set_int(kRsBackground, index);
}

std::intptr_t CReySizeDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto& self = *static_cast<CReySizeDlg*>(context);
  RaySettings& r = *self.work_;
  switch (message) {
    case plat::WM_INITDIALOG: {
      self.wnd_ = &d;
      d.set_text(kRsFile, r.p30);
      const bool allowed = self.saving_allowed();
      // Cleared here because Store leaves p25 alone while saving is not allowed; this way it stays
      // 0 and the file name is not read either.
      if (!allowed) r.p25 = 0;
      d.enable(kRsSave, allowed);
      d.set_check(kRsSave, r.p25 ? 1 : 0);
      d.set_check(kRsFit, r.p27 ? 1 : 0);
      d.enable(kRsFile, r.p25 != 0);
      d.enable(kRsBrowse, r.p25 != 0);
      self.show_mode(d, r.p22);
      d.set_int(kRsBackground, r.p26);
      // The spin control counts in steps of 5, from 0 to 20, while the field shows the exact
      // value. A stored 47 shows as 47 with the spin at 9; moving the spin to 10 then writes 50.
      const int percent = std::clamp(int(*ray_prefs_p61), 0, 100);
      d.set_range(kRsPercentSpin, 0, 100 / kRsPercentStep);
      d.set_pos(kRsPercentSpin, percent / kRsPercentStep);
      d.set_int(kRsPercent, percent);
      return 1;
    }
    case plat::WM_DESTROY: self.wnd_ = nullptr; return 0;
    case plat::WM_VSCROLL:
    case plat::WM_HSCROLL:
      // The scroll message carries the control's id in lparam here; scrolling from other controls
      // is left unhandled.
      if (lparam != kRsPercentSpin) return 0;
      d.set_int(kRsPercent, d.pos(kRsPercentSpin) * kRsPercentStep);
      return 1;
    default: break;
  }
  if (rey_page_forwards(self.owner, message, wparam)) return 1;
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id >= kRsModeRadio && id < kRsModeRadio + 3) {
    // Leaving the custom mode keeps what was typed for coming back.
    if (d.enabled(kRsWidth)) {
      // Read before show_mode overwrites the fields. Typing 800 and switching to a fixed size
      // keeps 800 in p23, and returning to custom shows it again; a typed 1 is dropped and the
      // previous width comes back.
      const int w = rey_read_int(d, kRsWidth, r.p23), h = rey_read_int(d, kRsHeight, r.p24);
      if (w > 1) r.p23 = w;
      if (h > 1) r.p24 = h;
    }
    self.show_mode(d, id - kRsModeRadio);
    return 1;
  }
  switch (id) {
    case kRsSave: {
      // Only the file controls follow the check at this point; p25 itself changes in Store.
      const bool on = d.check(kRsSave) == 1;
      d.enable(kRsFile, on);
      d.enable(kRsBrowse, on);
      return 1;
    }
    case kRsBrowse: self.choose_file(d); return 1;
    case kRsBackground: self.choose_colour(d); return 1;
    default: return 0;
  }
}

int CReySizeDlg::Percent() const {
  // Without a window the preference itself is the answer. With one, unreadable text falls back to
  // the preference and a typed 130 counts as 100.
  if (!wnd_) return std::clamp(int(*ray_prefs_p61), 0, 100);
  return std::clamp(rey_read_int(*wnd_, kRsPercent, *ray_prefs_p61), 0, 100);
}

void CReySizeDlg::Store() {
  if (!wnd_) return;
  plat::TmplDialog& d = *wnd_;
  RaySettings& r = *work_;
  // If no button is checked, the mode stays as it was.
  for (int k = 0; k < 3; ++k)
    if (d.check(kRsModeRadio + k) == 1) r.p22 = k;
  // In the fixed modes the fields show table sizes, which must not replace the custom size.
  if (r.p22 == 2) {
    // A size of 1 or less is no picture: the old one stays.
    const int w = rey_read_int(d, kRsWidth, r.p23), h = rey_read_int(d, kRsHeight, r.p24);
    if (w > 1) r.p23 = w;
    if (h > 1) r.p24 = h;
  }
  if (saving_allowed()) r.p25 = d.check(kRsSave) == 1 ? 1 : 0;
  r.p27 = d.check(kRsFit) == 1 ? 1 : 0;
  // With saving off, the earlier file name stays in the record. With it on, a name too long for
  // p30 is cut to fit and the rest of the buffer is zero.
  if (r.p25) {
    const std::string file = d.text(kRsFile);
    std::memset(r.p30, 0, sizeof r.p30);
    rs_copy_text(r.p30, sizeof r.p30, file.c_str());
  }
}

// ---------------------------------------------------------------- status page

std::intptr_t CReyStatusDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                  void* context) {
  auto& self = *static_cast<CReyStatusDlg*>(context);
  if (message == plat::WM_INITDIALOG) {
    plat::LogFont fixed = plat::logfont_of("Monospace", -12);
    fixed.pitch_and_family = 1;  // fixed pitch
    // The page owns this font from here until WM_DESTROY, where it is deleted.
    self.font_ = plat::ui().create_font(fixed);
    if (self.font_) d.set_font(kRsReport, self.font_);
    // The edit shows line breaks as the system writes them.
    std::string shown;
    for (char c : self.report_) {
      // A carriage return is added only where one is missing: "a\nb" becomes "a\r\nb", while
      // "a\r\nb" stays as it is.
      if (c == '\n' && (shown.empty() || shown.back() != '\r')) shown += '\r';
      shown += c;
    }
    d.set_text(kRsReport, shown.c_str());
    return 1;
  }
  if (message == plat::WM_DESTROY) {
    if (self.font_) plat::ui().delete_font(self.font_);
    self.font_ = nullptr;
    return 0;
  }
  return rey_page_forwards(self.owner, message, wparam) ? 1 : 0;
}

// ---------------------------------------------------------------- the dialog

CReySetting::CReySetting(const RaySettings& settings, std::string report)
    : work_(settings), report_(std::move(report)), status_(report_) {}

int CReySetting::Run(plat::WindowHandle parent) {
  const std::string name = "#" + std::to_string(TMPL_REY_SETTING);
  const int code = plat::tmpl_host().run_modal(parent, name.c_str(), &proc, this, 0);
  // This code comes either from the run itself or from a page that could not be added during
  // WM_INITDIALOG. Every other code except IDOK counts as Cancel.
  if (code == plat::TMPL_MISSING) return DLG_END_FAILED;
  return code == plat::IDOK ? DLG_END_OK : DLG_END_CANCEL;
}

void CReySetting::ok(plat::TmplDialog& d) {
  // The pages are collected before the dialog ends, since Store does nothing once a page's window
  // is destroyed.
  pref_.Store();
  size_.Store();
  work_.store = d.check(kRsStore) == 1 ? 1 : 0;
  *ray_prefs_p61 = size_.Percent();
  d.end(plat::IDOK);
}

std::intptr_t CReySetting::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto& self = *static_cast<CReySetting*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      const std::string size = "#" + std::to_string(TMPL_REY_SIZE);
      const std::string pref = "#" + std::to_string(TMPL_REY_PREF);
      const std::string status = "#" + std::to_string(TMPL_REY_STATUS);
      // Set before the pages are added, so a page has its target as soon as it can receive
      // messages.
      self.size_.owner = self.pref_.owner = self.status_.owner = &d;
      // The status page is added only when there is a report. A negative result from any page ends
      // the dialog as if its own template were missing.
      if (dlg_tab_add_page(d, kRsTabs, kRsSizeText, -1, 1, &CReySizeDlg::proc, size.c_str(), &self.size_) < 0 ||
          dlg_tab_add_page(d, kRsTabs, kRsQualityText, -1, 0, &CReyPrefDlg::proc, pref.c_str(), &self.pref_) < 0 ||
          (!self.report_.empty() &&
           dlg_tab_add_page(d, kRsTabs, kRsStatusText, -1, 0, &CReyStatusDlg::proc, status.c_str(), &self.status_) < 0)) {
        d.end(plat::TMPL_MISSING);
        return 1;
      }
      dlg_tab_show_current(d, kRsTabs, 0);
      d.set_check(kRsStore, self.work_.store ? 1 : 0);
      wnd_center_on_desktop(d.handle());
      return 1;
    }
    case plat::WM_NOTIFY: {
      const int tab = tab_sel_changed(d, lparam, kRsTabs);
      if (tab < 0) return 0;
      dlg_tab_show_current(d, kRsTabs, tab);
      return 1;
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (int(plat::lo_word(wparam))) {
        case plat::IDOK: self.ok(d); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

// ---------------------------------------------------------------- the entry

namespace {

// Values: parent window, RaySettings*, int* status source.
class ReySettingEntry final : public DlgEntryObject {
 public:
  // Short value lists are accepted. Without a settings record no dialog is built, and Run then
  // reports failure.
  void TakeValues(void* const* values, int count) override {
    parent_ = count > 0 ? values[0] : nullptr;
    settings_ = count > 1 ? static_cast<RaySettings*>(values[1]) : nullptr;
    const int source = count > 2 && values[2] ? *static_cast<int*>(values[2]) : 0;
    if (settings_) dialog_ = new CReySetting(*settings_, source ? ray_last_report : std::string());
  }
  int Run() override { return dialog_ ? dialog_->Run(static_cast<plat::WindowHandle>(parent_)) : DLG_END_FAILED; }
  // Copies the whole record without looking at the end code, so the caller must call this only
  // after OK: a cancelled run may already have changed the copy, for example its colour.
  void GiveBack(void* const*, int) override {
    if (settings_ && dialog_) *settings_ = dialog_->settings();
  }
  // The destructor is private, so an entry has to live on the heap and end through this call,
  // which also deletes the dialog.
  void Destroy() override { delete this; }

 private:
  ~ReySettingEntry() { delete dialog_; }
  void* parent_ = nullptr;
  RaySettings* settings_ = nullptr;
  CReySetting* dialog_ = nullptr;
};

}  // namespace

void rey_setting_install() {
  // Each call makes a new entry that the caller must release with Destroy; the argument is not
  // used.
  dlg_entry_seams.CReySetting = [](int) -> DlgEntryObject* { return new ReySettingEntry(); };
}
