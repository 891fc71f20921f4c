// The exchange pages of the exports: the four shared values of the 2D
// outputs and each format's own, and the DXF and STL values of the 3D
// exports. They load when shown and store when hidden (after being shown).
#pragma once

#include "settings/options/opts_dlg.h"

// Fragment (10057), DXF (10058), picture (10059), plotter (10060) and
// metafile (10061): the export view, full extents, monochrome and exact.
class COptsExp2DPage : public COptsPage {
 public:
  using COptsPage::COptsPage;
  bool OnInitDialog() override;
  void PageShow() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 protected:
  // The format's own controls.
  virtual void load_own() {}
  virtual void store_own() {}
  // An edit left: the range tip of a format's edit.
  virtual void check_edit(int) {}
};

class COptsExpPICPage : public COptsExp2DPage {
 public:
  explicit COptsExpPICPage(COptsStackedDlg* owner, int id = 10059) : COptsExp2DPage(id, owner) {}
};
class COptsExpFRGPage final : public COptsExpPICPage {
 public:
  explicit COptsExpFRGPage(COptsStackedDlg* owner) : COptsExpPICPage(owner, 10057) {}
};

class COptsExpDXFPage final : public COptsExp2DPage {
 public:
  explicit COptsExpDXFPage(COptsStackedDlg* owner) : COptsExp2DPage(10058, owner) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 protected:
  void load_own() override;
  void store_own() override;
  void check_edit(int id) override;
};

class COptsExpPLTPage final : public COptsExp2DPage {
 public:
  explicit COptsExpPLTPage(COptsStackedDlg* owner) : COptsExp2DPage(10060, owner) {}

 protected:
  void load_own() override;
  void store_own() override;
  void check_edit(int id) override;
};

class COptsExpWMFPage final : public COptsExp2DPage {
 public:
  explicit COptsExpWMFPage(COptsStackedDlg* owner) : COptsExp2DPage(10061, owner) {}

 protected:
  void load_own() override;
  void store_own() override;
  void check_edit(int id) override;
};

// The scene-file output (48): the export view, full extents, monochrome and
// the five matching switches, the same values the DXF page shows.
class COptsExpJ7Page final : public COptsPage {
 public:
  explicit COptsExpJ7Page(COptsStackedDlg* owner) : COptsPage(48, owner) {}
  bool OnInitDialog() override;
  void PageShow() override;
  void PageHide() override;
};

class COptsExp3DDXFPage final : public COptsPage {
 public:
  explicit COptsExp3DDXFPage(COptsStackedDlg* owner) : COptsPage(10064, owner) {}
  bool OnInitDialog() override;
  void PageShow() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
};

class COptsExp3DSTLPage final : public COptsPage {
 public:
  explicit COptsExp3DSTLPage(COptsStackedDlg* owner) : COptsPage(10065, owner) {}
  void PageShow() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  void check_chord();
};

// The checks the pages' edits make, without a window: the range text of a
// value out of range, empty when it is in range.
std::string opts_range_tip(unsigned unit_type, double value, double low, double high);
// An edit left: its tip shows the range text when its value lies outside
// low..high, the evaluation's words when it is no number; hidden otherwise.
void opts_check_range(COptsPage& page, int id, double low, double high, unsigned unit_type = 7);
// The smallest chord tolerance the STL page stores while tolerance meshing
// is on: 100 times the length tolerance.
double opts_stl_chord_limit();
