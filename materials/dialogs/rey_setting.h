// The ray tracer's settings dialog: a tab control over the picture size
// page, the quality page and, when the caller has a report to show, the
// status page. It works on a copy of the caller's record, which comes back
// only on OK; the "store" check asks the caller to keep the settings.
#pragma once

#include <cstdint>
#include <string>

#include "commands/ray_prefs.h"
#include "commands/ray_quality_controls.h"
#include "platform/ui/dlg_template.h"

struct REY_SETTING_SEAMS {
  // Whether pictures may be saved to files (an application flag); null: they may.
  int (*saving_allowed)() = nullptr;
};
extern REY_SETTING_SEAMS rey_setting_seams;

// The quality page (template 3018): the nine quality values, the presets
// and the quality switch (431).
class CReyPrefDlg {
 public:
  explicit CReyPrefDlg(RaySettings* work) : work_(work), quality_(work) {}
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Store();
  // The dialog the page's Enter and Escape go to.
  plat::TmplDialog* owner = nullptr;

 private:
  RaySettings* work_;
  RayQualityControls quality_;
  plat::TmplDialog* wnd_ = nullptr;
};

// The picture size page (template 3020): the size mode and custom size,
// the file the picture is saved to, the background colour and the
// percentage (P61).
class CReySizeDlg {
 public:
  explicit CReySizeDlg(RaySettings* work) : work_(work) {}
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Store();
  // The percentage the page shows, clamped to 0..100.
  int Percent() const;
  plat::TmplDialog* owner = nullptr;

 private:
  void show_mode(plat::TmplDialog& d, int mode);
  void choose_file(plat::TmplDialog& d);
  void choose_colour(plat::TmplDialog& d);
  bool saving_allowed() const;

  RaySettings* work_;
  plat::TmplDialog* wnd_ = nullptr;
};

// The status page (template 3019): the last rendering's report, read only.
class CReyStatusDlg {
 public:
  explicit CReyStatusDlg(std::string report) : report_(std::move(report)) {}
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  plat::TmplDialog* owner = nullptr;

 private:
  std::string report_;
  plat::FontHandle font_ = nullptr;
};

class CReySetting {
 public:
  // report: the status page's text; empty: no status page.
  CReySetting(const RaySettings& settings, std::string report);
  CReySetting(const CReySetting&) = delete;
  CReySetting& operator=(const CReySetting&) = delete;
  // The modal run: DLG_END_OK, DLG_END_CANCEL, or -1 when the template is missing.
  int Run(plat::WindowHandle parent);
  // The edited copy (the caller's record on OK).
  const RaySettings& settings() const { return work_; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void ok(plat::TmplDialog& d);

  RaySettings work_;
  std::string report_;
  CReySizeDlg size_{&work_};
  CReyPrefDlg pref_{&work_};
  CReyStatusDlg status_;
};

// Templates of the dialog and its pages.
constexpr int TMPL_REY_SETTING = 3017, TMPL_REY_PREF = 3018, TMPL_REY_STATUS = 3019, TMPL_REY_SIZE = 3020;

// Fills the entry table's slot: values (parent window, RaySettings*, int*
// status source); a nonzero source shows ray_last_report on the status page.
void rey_setting_install();
