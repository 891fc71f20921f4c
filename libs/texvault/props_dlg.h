// The material properties dialog: one material of the open library, or a new
// one, edited on stacked pages (four colours, the optical values, the
// texture) with the preview sphere and the texture picture beside them.
// Only OK writes the material.
#pragma once

#include <cstdint>

#include "libs/texvault/matlib.h"
#include "libs/texvault/numedit.h"
#include "libs/texvault/nvx_view.h"
#include "libs/texvault/page_host.h"

namespace texvault {

// Page templates, and the radio button of each.
enum : int {
  PAGE_COLOUR = 207,
  PAGE_DIFFUSE = 208,
  PAGE_SPECULAR = 209,
  PAGE_EMISSION = 210,
  PAGE_PARAMS = 211,
  PAGE_TEXTURE = 212,
};

class CMatPropsDlg final : public CPageHostDlg {
 public:
  CMatPropsDlg() : CPageHostDlg(219) {}

  // Edit mode on material i of the open library (its records read from the
  // files); without it the dialog makes a new material. False when i cannot be read.
  bool LoadMaterial(int i);
  // IDOK when the material was stored, else IDCANCEL.
  int DoModal(plat::WindowHandle owner);

  MatRecord& record() { return record_; }
  const MatIndexRecord& index_record() const { return index_; }
  void UpdatePreview(bool with_picture) override;

 protected:
  std::unique_ptr<CHostedPage> CreatePage(int template_id) override;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void OnOK();

  MatRecord record_;
  MatIndexRecord index_{"", 0};
  bool edit_mode_ = false;
  int edited_ = -1;
  CNvxViewCtrl view_;
};

// CNumEdit's view of a template edit (typed characters are not delivered by
// the hosts: the field follows the edit's changes instead).
class TmplEditAccess final : public EditAccess {
 public:
  TmplEditAccess(plat::TmplDialog& d, int id) : d_(d), id_(id) {}
  std::string text() override { return d_.text(id_); }
  void set_text(const std::string& text) override { d_.set_text(id_, text.c_str()); }
  void insert_typed(char c) override;
  void select_all() override { d_.edit_select(id_, 0, -1); }
  void drop_pending_chars() override {}

 private:
  plat::TmplDialog& d_;
  int id_;
};

// A page's edit as a numeric field: typed characters reach the edit only
// through the field's checks (the edit's hook), and each change is told to
// the page as the edit's own change.
class NumField {
 public:
  NumField(CHostedPage& page, int id) : page_(page), id_(id) {}
  // Binds to the page's edit (once its window is up); the field's range and step stay.
  void Attach();
  CNumEdit& edit() { return *edit_; }
  int id() const { return id_; }

 private:
  static std::intptr_t hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  CHostedPage& page_;
  int id_;
  std::unique_ptr<TmplEditAccess> access_;
  std::unique_ptr<CNumEdit> edit_;
  plat::TmplDialog* bound_ = nullptr;
};

// One colour of the material (colour, diffuse, specular or emission): three
// sliders 0..100, three numbers 0..1 and the colour as the button shows it.
class CColourPage final : public CHostedPage {
 public:
  explicit CColourPage(float* rgb) : rgb_(rgb), fields_{{*this, 202}, {*this, 211}, {*this, 212}} {}
  void OnShowPage() override;
  void OnSlider(int id) override;
  void OnCommand(int id, unsigned code) override;
  // The colour the button shows, 0x00BBGGRR.
  std::uint32_t button_colour() const { return button_; }

 private:
  void ShowValues(bool edits, bool sliders);
  CNumEdit& edit(int n);

  float* rgb_;
  std::uint32_t button_ = 0;
  bool loading_ = false;
  NumField fields_[3];
};

// The optical values: transparency, shininess, refraction, absorption,
// scattering, and reflection and size packed into the word at byte 84.
class CParamsPage final : public CHostedPage {
 public:
  explicit CParamsPage(MatRecord& record)
      : record_(record), fields_{{*this, 202}, {*this, 211}, {*this, 212}, {*this, 1032}, {*this, 1034}} {}
  void OnShowPage() override;
  void OnSlider(int id) override;
  void OnCommand(int id, unsigned code) override;

 private:
  MatRecord& record_;
  bool loading_ = false;
  NumField fields_[5];
};

// Runs the dialog over material i (i < 0: a new one); IDOK when stored.
int run_material_properties(plat::WindowHandle owner, int i);

}  // namespace texvault
