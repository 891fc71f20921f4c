/*
 * Supplies two modal dialogs, a text report that can be saved and a one-line text prompt, as
 * objects made by the dialog entry table. An object first takes the caller's values, then runs its
 * template, then gives results back, and is deleted by Destroy. The report's procedure works on a
 * REPORT_DIALOG inside its object, the prompt's on the object itself. The prompt alone returns
 * data, by writing its text into the caller's buffer.
 */
#include "ui/dialogs/report_prompt.h"

#include <algorithm>
#include <cstring>

#include "core/app/app_record.h"
#include "core/files/fileio.h"
#include "core/text/ftype.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

namespace {

constexpr const char* kReportTemplate = "#10017";
constexpr const char* kPromptTemplate = "#10019";
constexpr const char* kHideCaption = "<<hide>>";
constexpr int kReportEdit = 101, kReportSave = 201, kReportSecond = 2, kClearSelection = 1999;
constexpr int kPromptLabel = 471, kPromptEdit = 101, kReportTextKind = 23;
constexpr std::uint32_t kPromptWhite = 0x00FFFFFF, kPromptBlack = 0;

// A null entry of the values becomes an empty text; any other must point to a NUL-terminated
// string.
std::string rp_text_or_empty(void* value) { return value ? static_cast<const char*>(value) : ""; }

constexpr const char* kReportPlace = "Alternative.Info";

void report_init(plat::TmplDialog& d, REPORT_DIALOG& r) {
  d.set_caption(r.title.c_str());
  // The buttons are arranged before the anchors are taken, so the anchors start from the places
  // the buttons really have; the restore comes after, as it needs the anchors' size.
  report_buttons(d, r.first, r.second);
  r.anchors.take(d, {{kReportEdit, 0, 0, 100, 100},
                     {kReportSecond, 50, 100, 50, 100},
                     {plat::IDOK, 50, 100, 50, 100},
                     {kReportSave, 50, 100, 50, 100}});
  d.set_text(kReportEdit, report_text(r.lines ? *r.lines : std::vector<std::string>{}).c_str());
  d.edit_select(kReportEdit, 0, 0);
  if (!dlg_placement_restore(d, kReportPlace, r.anchors.width(), r.anchors.height())) wnd_center_on_desktop(d.handle());
  d.set_focus(plat::IDOK);
  // Posted, so the selection is cleared once more after WM_INITDIALOG has returned.
  d.post(plat::WM_COMMAND, kClearSelection, 0);
}

// Writes the box's text as it stands, not r.lines. A failed write is reported as 200 plus the
// system's error code, so code 5 arrives as 205.
void report_save(plat::TmplDialog& d, const REPORT_DIALOG& r) {
  char filter[512];
  ftype_filter_string(filter, sizeof filter, 1, kReportTextKind, 0);
  char path[PATH_BUFFER_SIZE];
  const std::string proposal = report_save_proposal(r.title.c_str());
  // path serves both as the proposal and as the answer; a proposal that does not fit with its NUL
  // ends the save.
  if (proposal.size() >= sizeof path) return;
  std::memcpy(path, proposal.c_str(), proposal.size() + 1);
  if (!file_dialog_filtered(filter, 1, path, nullptr, 1)) return;
  // A file that cannot be written is reported; the dialog stays open.
  if (!plat::write_file_atomic(file_native_name(path), d.text(kReportEdit)))
    file_report(200 + static_cast<int>(plat::win_last_error()), path);
}

// The report: title, captions and the caller's lines.
class AlterInfoDlg final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    if (count < 4) return;
    report_.title = rp_text_or_empty(values[0]);
    // Kept as a pointer, so the caller's vector must outlive Run.
    report_.lines = static_cast<const std::vector<std::string>*>(values[1]);
    report_.first = rp_text_or_empty(values[2]);
    report_.second = rp_text_or_empty(values[3]);
  }
  int Run() override {
    return dlg_run_template(kReportTemplate, plat::ui().main_window(), &report_dialog_proc, &report_, 1);
  }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  REPORT_DIALOG report_;
};

// The prompt: title, label text, the text (256 bytes, in and out) and the label's colour.
class GetSmbdDlg final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    if (count < 4) return;
    title_ = rp_text_or_empty(values[0]);
    label_ = rp_text_or_empty(values[1]);
    text_ = rp_text_or_empty(values[2]);
    colour_ = values[3] ? *static_cast<const int*>(values[3]) : -1;
  }
  int Run() override { return dlg_run_template(kPromptTemplate, plat::ui().main_window(), &proc, this, 1); }
  // The text goes back into the caller's 256 bytes: 255 characters at most plus the NUL. text_
  // changes on OK alone, so after Cancel the caller gets back what it passed in.
  void GiveBack(void* const* values, int count) override {
    if (count < 3 || !values[2]) return;
    auto* out = static_cast<char*>(values[2]);
    const std::size_t n = std::min<std::size_t>(text_.size(), 255);
    std::memcpy(out, text_.data(), n);
    out[n] = '\0';
  }
  void Destroy() override { delete this; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context) {
    auto* self = static_cast<GetSmbdDlg*>(context);
    switch (message) {
      case plat::WM_INITDIALOG:
        if (!self->title_.empty()) d.set_caption(self->title_.c_str());
        if (!self->label_.empty()) d.set_text(kPromptLabel, self->label_.c_str());
        d.set_text(kPromptEdit, self->text_.c_str());
        return 0;
      case plat::WM_PAINT: {
        const PROMPT_LABEL_COLOURS c = prompt_label_colours(self->colour_);
        auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
        if (!c.gradient || !s) return 0;
        const plat::UiRect r = d.rect(kPromptLabel);
        const int w = std::max(r.right - r.left, 1);
        for (int x = r.left; x < r.right; ++x) {
          // Blends one colour byte by itself. From 255 to 0 over 100 columns, column 50 gives 255
          // + -255 * 50 / 100 = 128; multiplying first matters, since -255 / 100 would be cut to
          // -2 and coarsen the steps.
          const auto mix = [&](int shift) {
            const int a = static_cast<int>((c.from >> shift) & 0xFF), b = static_cast<int>((c.to >> shift) & 0xFF);
            return static_cast<std::uint32_t>(a + (b - a) * (x - r.left) / w) << shift;
          };
          s->fill_rect({x, r.top, x + 1, r.bottom}, mix(0) | mix(8) | mix(16));
        }
        return 0;
      }
      case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
      case plat::WM_COMMAND:
        if (plat::lo_word(wparam) == plat::IDOK) {
          self->text_ = d.text(kPromptEdit);
          d.end(plat::IDOK);
          return 1;
        }
        if (plat::lo_word(wparam) == plat::IDCANCEL) {
          d.end(plat::IDCANCEL);
          return 1;
        }
        return 0;
      default: return 0;
    }
  }

  std::string title_, label_, text_;
  int colour_ = -1;
};

}  // namespace

std::intptr_t report_dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context) {
  auto* r = static_cast<REPORT_DIALOG*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: report_init(d, *r); return 0;
    case plat::WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      // A width of 0 or less means the anchors have no size yet; Windows can send this message
      // before WM_INITDIALOG.
      if (!mm || r->anchors.width() <= 0) return 0;
      mm->min_width = r->anchors.width(), mm->min_height = r->anchors.height();
      return 1;
    }
    case plat::WM_SIZE:
      if (r->anchors.width() <= 0) return 0;
      r->anchors.apply(d, static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam))),
                       static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam))));
      return 1;
    // Saved on destruction, so that OK, Cancel and the close box all keep the size and place.
    case plat::WM_DESTROY: dlg_placement_save(d, kReportPlace); return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case kClearSelection: d.edit_select(kReportEdit, 0, 0); return 1;
        case kReportSave: report_save(d, *r); return 1;
        // The second button's id, 2, is the Win32 value of IDCANCEL, so it ends the dialog here
        // too.
        case plat::IDOK:
        case plat::IDCANCEL: d.end(static_cast<int>(plat::lo_word(wparam))); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

// An empty caption leaves the template's text. The hide mark is tested first, otherwise it would
// be shown as a caption.
void report_buttons(plat::TmplDialog& d, const std::string& first, const std::string& second) {
  if (!first.empty()) d.set_text(plat::IDOK, first.c_str());
  if (second == kHideCaption) dlg_item_hide_shift(d, kReportSecond, 1, kReportSave, plat::IDOK, 0);
  else if (!second.empty()) d.set_text(kReportSecond, second.c_str());
}

// Multi-line edit boxes break lines at CR LF, not at LF alone.
std::string report_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string report_save_proposal(const char* title) {
  std::string folder = app_user_folder();
  // A separator is added just when the folder lacks one; an empty folder gives a bare file name
  // instead of one at the root.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + (title ? title : "") + ftype_ext(kReportTextKind);
}

PROMPT_LABEL_COLOURS prompt_label_colours(int colour) {
  PROMPT_LABEL_COLOURS c{colour >= 0, -1, kPromptWhite, kPromptWhite, kPromptBlack};
  if (c.gradient) {
    // An index of 300 is cut to 239 before the palette is asked; for a negative colour the palette
    // is not asked and index stays -1.
    c.index = std::min(colour, 239);
    c.to = pal_rgb_of_index(c.index);
  }
  return c;
}

// Each entry makes a new object, which its user gives up through Destroy.
void report_prompt_install() {
  dlg_entry_seams.CAlterInfoDlg = [](int) -> DlgEntryObject* { return new AlterInfoDlg; };
  dlg_entry_seams.CGetSmbdDlg = [](int) -> DlgEntryObject* { return new GetSmbdDlg; };
}
