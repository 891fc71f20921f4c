// The render window: a picture window showing the ray-traced picture as its
// rows come, with Render, Save, Settings and Stop. Stopping or closing a
// render that has run longer than 30 seconds asks first. Template
// "VIREY_DLG"; headless the answer script plays it.
#pragma once

#include <string>

#include <cstdint>

#include "platform/ui/dlg_template.h"
#include "render/raytrace/ray_render.h"

struct VIREY_SEAMS {
  // The settings dialog over the renderer's settings, with the view's and
  // the picture window's sizes; 1 on OK. Null: Settings does nothing.
  int (*settings_dialog)(RAY_RENDERER* r, int view_w, int view_h, int window_w, int window_h) = nullptr;
  // The current view's size in pixels; null: the picture's own.
  void (*view_size)(int* w, int* h) = nullptr;
  // The JPEG quality of saved pictures (P61); null: 75.
  int (*jpeg_quality)() = nullptr;
};
extern VIREY_SEAMS virey_seams;

// The last picture file the render window saved (the material organiser
// offers it too); the save dialog starts there. Empty: none yet this run.
const std::string& virey_last_picture();
void virey_set_last_picture(const char* path);

class CViewReyDlg {
 public:
  explicit CViewReyDlg(RAY_RENDERER* r) : r_(r) {}
  // 0 (the window closes with 0), or -1 without the template.
  int Run();
  // Stop (1204): a render running longer than 30 s asks (text 6285, No the
  // default); unless No, the stop request is set. Whether it was set.
  bool Stop(plat::WindowHandle owner);
  void Render(plat::TmplDialog& d);
  // Save (1202): the file dialog; a picture that cannot be written: 13410.
  void Save(plat::TmplDialog& d);
  // Writes the picture to path; 13410 in a box when it fails.
  bool SaveTo(plat::TmplDialog& d, const char* path);

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static void rows_done(void* data, plat::Picture* image, int first, int count, int finished);
  void buttons(plat::TmplDialog& d, bool running);

  RAY_RENDERER* r_;
  plat::TmplDialog* wnd_ = nullptr;
};

// Runs "VIREY_DLG" modally over the renderer; 1.
int view_render_dialog(RAY_RENDERER* r);
