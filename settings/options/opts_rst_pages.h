// The raster export pages of the options dialog: the raster picture export's
// record (10062: view, picture mode, size, colours, border, JPEG quality) and
// the rendered picture's quality values with their ten presets (10063). Both
// are exchange pages: they load when shown and store when hidden.
#pragma once

#include "commands/ray_quality_controls.h"
#include "settings/options/opts_dlg.h"

class COptsExpRST1Page final : public COptsPage {
 public:
  explicit COptsExpRST1Page(COptsStackedDlg* owner) : COptsPage(10062, owner) {}
  bool OnInitDialog() override;
  void PageShow() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  int view() const;
  void show_size();
  void show_colours();
  // The background a page that follows the view shows: the view's own.
  void follow_view_background();

  int background_ = 242, border_ = 0;
  bool follows_view_ = true;
  bool spins_ready_ = false;
};

class COptsExpRST2Page final : public COptsPage {
 public:
  explicit COptsExpRST2Page(COptsStackedDlg* owner) : COptsPage(10063, owner) {}
  void PageShow() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  RayQualityControls quality_{&ray_prefs};
};

// The second page's own check box (431), kept for the run.
extern int opts_rst2_flag;
// The raster records stored with the user's settings (OK after the second
// page changed, when the first record's keep value is set).
void opts_store_raster_records();
