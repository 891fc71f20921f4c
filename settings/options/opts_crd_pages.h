// The coordinate input page of the options dialog (10049): the input
// switches, snap and grid, and the grid, snap and angle steps. It loads once
// and stores on OK after it was shown; the steps alone do not mark it changed.
#pragma once

#include "settings/options/opts_dlg.h"

struct OSNAP_MODE;

class COptsCrdPage final : public COptsPage {
 public:
  explicit COptsCrdPage(COptsStackedDlg* owner) : COptsPage(10049, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};

// Fills a step combo with its list and selects the current value: the last
// entry within the tolerance, else the value added at the end.
void opts_fill_step_combo(plat::TmplDialog& w, int id, const double* list, int count, double current,
                          double tolerance);

// The view coordinate system page (10050, node 14): a button in the place of
// each view of the current layout shows the view's coordinate mode; a click
// gives the view the mode of the radios (3 world, 2 UCS, 1 the view's own).
// Stored on OK after it was shown.
class COptsCCSPage final : public COptsPage {
 public:
  explicit COptsCCSPage(COptsStackedDlg* owner) : COptsPage(10050, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  void show_mode(int view);

  std::int32_t modes_[4] = {};
  std::int32_t giving_ = 3;
};
// The name of a view's coordinate mode (keyword texts 17100, 17101, 17119).
const char* opts_view_mode_name(std::int32_t mode);
// Where view i's button goes in the area: the views' places on the screen
// scaled into it; without them (nothing laid out yet) a quarter each.
plat::UiRect opts_view_button_place(const plat::UiRect& area, int view);

// One row of the snap mode list as it is drawn: its check box, the mode's
// marker (when markers are shown, in their colour and size) and its name.
void opts_draw_snap_row(plat::Surface2D& s, const plat::UiRect& r, const OSNAP_MODE* mode, bool checked, bool selected);

// The object snap page (10051, node 15): which snap modes are on (a list with
// check marks), the marker and its label, its size (3..20) and colour. The
// marker values take effect at once and come back when the dialog is cancelled.
class COptsAutoSnapPage final : public COptsPage {
 public:
  explicit COptsAutoSnapPage(COptsStackedDlg* owner) : COptsPage(10051, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void OnPageClose() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  void show_colour();

  bool applied_ = false;
  std::int32_t kept_marker_ = 1;
  std::uint8_t kept_colour_ = 15;
  std::int16_t kept_size_ = 9;
};
