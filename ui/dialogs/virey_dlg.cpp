/*
 * Runs a modal dialog that renders a picture, paints it as rows come in and saves it to a file.
 * Rendering is called from the command handler, and a stop is only a request flag on the renderer.
 * Closing therefore cannot end the dialog while the renderer runs: it asks for a stop and posts
 * the close command again.
 */
#include "ui/dialogs/virey_dlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/ftype.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/files/filedlg.h"

// Each function here may be null: the view size then falls back to the renderer's own, the quality
// to 75, and the settings button does nothing.
VIREY_SEAMS virey_seams;

namespace {

constexpr int kVrRender = 1201, kVrSave = 1202, kVrSettings = 1203, kVrStop = 1204, kVrProgressive = 431;
constexpr int kVrPicture = 1402;
constexpr std::int64_t kVrAskAfterMs = 30000;
constexpr int kVrStopText = 6285, kVrStopCaption = 6049, kVrBadFile = 13410, kVrErrorCaption = 6063;
constexpr int kVrFilterText = 6270, kVrTitle = 16348;

// Lives for the whole process, so a later dialog starts its file choice at the same picture.
std::string& vr_last_picture() {
  static std::string path;
  return path;
}

}  // namespace

const std::string& virey_last_picture() { return vr_last_picture(); }
void virey_set_last_picture(const char* path) { vr_last_picture() = path ? path : ""; }

void CViewReyDlg::buttons(plat::TmplDialog& d, bool running) {
  for (int id : {kVrRender, kVrSave, kVrSettings, kVrProgressive}) d.enable(id, !running);
  // Overrides the loop for this button: saving also needs a picture that has been created.
  d.enable(kVrSave, !running && r_->image_created);
  d.enable(kVrStop, running);
}

// True means that a stop was requested, not that rendering has ended.
bool CViewReyDlg::Stop(plat::WindowHandle owner) {
  if (!r_->running) return false;
  // After more than 30 seconds the user is asked first, with No as the default button, so a stray
  // Enter does not throw away a long run.
  if (ray_render_now_ms() - r_->start_ms > kVrAskAfterMs &&
      ui_message_box(owner, txt_load(kVrStopText), txt_load(kVrStopCaption),
                     plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2, 1) == plat::IDNO)
    return false;
  r_->stop_request = true;
  return true;
}

void CViewReyDlg::rows_done(void* data, plat::Picture*, int, int, int) {
  auto* self = static_cast<CViewReyDlg*>(data);
  // The window pointer is null outside the dialog's life, so rows reported then are ignored.
  if (self->wnd_) self->wnd_->invalidate();
}

void CViewReyDlg::Render(plat::TmplDialog& d) {
  buttons(d, true);
  RAY_RENDER_SETTINGS& s = r_->settings;
  int w = s.width, h = s.height;
  // Mode 0 takes the view's size, mode 1 the picture control's, and other modes the width and
  // height in the settings.
  if (s.size_mode == 0) {
    w = r_->width, h = r_->height;
    if (virey_seams.view_size) virey_seams.view_size(&w, &h);
  } else if (s.size_mode == 1) {
    const plat::UiRect rc = d.rect(kVrPicture);
    w = rc.right - rc.left, h = rc.bottom - rc.top;
  }
  // An empty size or the present one keeps the picture as it is.
  if (w > 0 && h > 0 && (w != r_->width || h != r_->height)) view_render_resize(r_, w, h);
  d.invalidate();
  // The check box is read at the start of each run and overrides the stored setting.
  s.progressive = d.check(kVrProgressive) == 1 ? 1 : 0;
  view_render_run(r_, 1, &rows_done, this);
  if (s.auto_save && s.file[0]) SaveTo(d, s.file);
  buttons(d, false);
  d.invalidate();
}

bool CViewReyDlg::SaveTo(plat::TmplDialog& d, const char* path) {
  const int quality = virey_seams.jpeg_quality ? virey_seams.jpeg_quality() : 75;
  if (view_render_save(r_, path, std::min(quality, 100))) {
    // Remembered only after a successful save, so a path that failed is not offered next time.
    virey_set_last_picture(path);
    return true;
  }
  ui_message_box(d.handle(), txt_load(kVrBadFile), txt_load(kVrErrorCaption), plat::MB_OK | plat::MB_ICONERROR, 1);
  return false;
}

void CViewReyDlg::Save(plat::TmplDialog& d) {
  const std::string filter = ftype_filter_build(txt_load(kVrFilterText), 0, 27, 30, 31, 33, 0);
  // The dialog starts at the last picture saved, else at the stored file.
  char path[PATH_BUFFER_SIZE] = "";
  const std::string& last = vr_last_picture();
  const char* start = !last.empty() ? last.c_str() : r_->settings.file;
  // The search for the end is bounded by the stored field's size, and one byte of the buffer is
  // kept for the terminating zero.
  const std::size_t kept = std::min(strnlen(start, last.empty() ? sizeof r_->settings.file : last.size()), sizeof path - 1);
  std::memcpy(path, start, kept);
  path[kept] = '\0';
  if (!file_dialog_filtered(filter.c_str(), 1, path, txt_load(kVrTitle), 1)) return;
  // A name without an extension is a ".bmp" picture.
  char ext[PATH_BUFFER_SIZE];
  // The length test leaves room for the four characters and the terminating zero; a longer name
  // stays without an extension.
  if (!path_get_ext(path, ext) && std::strlen(path) + 4 < sizeof path) std::strcat(path, ".bmp");
  SaveTo(d, path);
}

std::intptr_t CViewReyDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto& self = *static_cast<CViewReyDlg*>(context);
  RAY_RENDERER* r = self.r_;
  switch (message) {
    case plat::WM_INITDIALOG:
      self.wnd_ = &d;
      d.set_check(kVrProgressive, r->settings.progressive ? 1 : 0);
      self.buttons(d, false);
      // Saving is off at opening even if the renderer already holds a picture, until a run in this
      // dialog has finished.
      d.enable(kVrSave, false);
      wnd_center_on_desktop(d.handle());
      // Posted, not called, so that initialisation returns before the rendering begins.
      if (r->settings.start_at_once) d.post(plat::WM_COMMAND, kVrRender, 0);
      return 1;
    case plat::WM_DESTROY: self.wnd_ = nullptr; return 0;
    case plat::WM_PAINT: {
      auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
      if (!surface || r->image.empty()) return 0;
      // The picture at its own scale from the picture window's corner, cut where the window ends.
      const plat::UiRect area = d.rect(kVrPicture);
      // A picture 640 wide in an area of 400 is cut to its first 400 columns, not scaled.
      const int sw = std::min(area.right - area.left, r->image.width());
      const int sh = std::min(area.bottom - area.top, r->image.height());
      if (sw <= 0 || sh <= 0) return 0;
      std::vector<std::uint32_t> cut(std::size_t(sw) * std::size_t(sh));
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) cut[std::size_t(y) * std::size_t(sw) + std::size_t(x)] = r->image.colour(x, y);
      surface->draw_image(cut.data(), sw, sh, {area.left, area.top, area.left + sw, area.top + sh}, -1);
      return 0;
    }
    // Goes through the OK command, so closing the window meets the same check for a running
    // renderer.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDOK, 0); return 1;
    case plat::WM_COMMAND:
      switch (int(plat::lo_word(wparam))) {
        case kVrRender: self.Render(d); return 1;
        case kVrSave: self.Save(d); return 1;
        case kVrSettings: {
          if (!virey_seams.settings_dialog) return 1;
          const plat::UiRect rc = d.rect(kVrPicture);
          int vw = r->width, vh = r->height;
          if (virey_seams.view_size) virey_seams.view_size(&vw, &vh);
          // The settings dialog must start from the box as it stands now; the box is set again
          // only when that dialog reports acceptance.
          r->settings.progressive = d.check(kVrProgressive) == 1 ? 1 : 0;
          if (virey_seams.settings_dialog(r, vw, vh, rc.right - rc.left, rc.bottom - rc.top))
            d.set_check(kVrProgressive, r->settings.progressive ? 1 : 0);
          return 1;
        }
        case kVrStop: self.Stop(d.handle()); return 1;
        case plat::IDOK:
        case plat::IDCANCEL:
          // Ending now would take the window away while Render still uses it. The posted command
          // tries again later; if the user refuses the stop, nothing is posted and the dialog
          // stays.
          if (r->running) {
            if (self.Stop(d.handle())) d.post(plat::WM_COMMAND, plat::IDOK, 0);
            return 1;
          }
          d.end(0);
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}

int CViewReyDlg::Run() {
  return plat::tmpl_host().run_modal(nullptr, "VIREY_DLG", &proc, this, reinterpret_cast<std::intptr_t>(r_));
}

// The result is 1 however the dialog ended, so it says nothing about a picture having been made or
// saved.
int view_render_dialog(RAY_RENDERER* r) {
  CViewReyDlg dialog(r);
  dialog.Run();
  return 1;
}
