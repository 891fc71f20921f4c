/*
 * Edits a copy of one material, or a new one, and writes it to the open library on OK. The pages
 * point into the dialog's own record_, so a slider, a typed number or the colour button changes
 * that record directly, and UpdatePreview then redraws the sphere from it. Typed keys pass through
 * a hook on the edit into CNumEdit, after which the page is told of the change. While a page sets
 * its own controls it raises loading_, so that the echoes are not taken for input. Cancelling
 * drops the copy, and the library keeps its old record.
 */
#include "libs/texvault/props_dlg.h"

#include <algorithm>
#include <cstdio>

#include "libs/texvault/state.h"
#include "libs/texvault/texts.h"

namespace texvault {

namespace {

enum : int {
  ID_NAME = 202,
  ID_PICTURE_SIZE = 204,
  ID_PREVIEW = 205,
  ID_PICTURE = 206,
  ID_FIRST_RADIO = 213,  // 213..218 select pages 207..212
  ID_LAST_RADIO = 218,
};

// Colour page controls: sliders, edits and the colour button with its swatch.
constexpr int kSliders[3] = {220, 221, 222};
constexpr int kEdits[3] = {202, 211, 212};
enum : int { ID_COLOUR_BUTTON = 207, ID_SWATCH = 223 };

// Parameters page controls.
enum : int {
  P_TRANSPARENCY = 220, P_TRANSPARENCY_EDIT = 202,
  P_SHININESS = 221, P_SHININESS_EDIT = 211,
  P_REFRACTION = 222, P_REFRACTION_EDIT = 212,
  P_ABSORPTION = 1033, P_ABSORPTION_EDIT = 1032,
  P_SCATTERING = 1035, P_SCATTERING_EDIT = 1034,
  P_REFLECTION = 1097, P_REFLECTION_EDIT = 1043,
  P_SIZE = 1098, P_SIZE_EDIT = 1052,
};

// Slider positions are values scaled and cut, never rounded.
int cut_pos(float value, float scale) { return static_cast<int>(value * scale); }

// Red goes into the lowest byte: (255, 128, 0) gives 0x000080FF. The parts are not masked, so each
// must already be 0..255.
std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

CMatLibrary* library() { return module_state().library.get(); }

void paint_swatch(plat::TmplDialog& d, std::uint32_t colour) {
  plat::UiBackend& ui = plat::ui();
  const plat::WindowHandle swatch = ui.dialog_item(d.handle(), ID_SWATCH);
  plat::Surface2D* surface = swatch ? ui.window_surface(swatch) : nullptr;
  // Without a swatch window or a surface there is nothing to paint, and the colour is simply not
  // shown.
  if (!surface) return;
  const plat::UiRect r = d.rect(ID_SWATCH);
  // The rectangle is moved to 0, 0, as the surface belongs to the swatch itself and not to the
  // dialog.
  surface->fill_rect({0, 0, r.right - r.left, r.bottom - r.top}, colour);
}

// A number of a parameters edit cut into the field's limits; the lower limit
// when it holds none (these edits have no range of their own).
float edit_number(plat::TmplDialog& d, int id, float low, float high) {
  // This temporary field gets no range, so the clamp below is what applies the limits.
  TmplEditAccess access(d, id);
  return std::clamp(CNumEdit(access).GetValue(), low, high);
}

}  // namespace

// ---- numeric fields

void TmplEditAccess::insert_typed(char c) {
  // Replaces the selection with the character, as an edit does on typing: "0.5" with its last
  // digit selected and a '7' typed becomes "0.7", with the caret after the 7.
  std::string t = d_.text(id_);
  int start = 0, end = 0;
  d_.edit_selection(id_, &start, &end);
  // Both ends are forced into the text, with the end never before the start, so replace cannot
  // throw on a negative or outdated selection.
  const std::size_t from = std::min(std::size_t(std::max(start, 0)), t.size());
  const std::size_t to = std::clamp(std::size_t(std::max(end, 0)), from, t.size());
  t.replace(from, to - from, 1, c);
  d_.set_text(id_, t.c_str());
  d_.edit_select(id_, int(from) + 1, int(from) + 1);
}

void NumField::Attach() {
  plat::TmplDialog* d = page_.window();
  // Does nothing before the page has a window or when already bound to it, so callers may call it
  // each time they need the field.
  if (!d || d == bound_) return;
  bound_ = d;
  access_ = std::make_unique<TmplEditAccess>(*d, id_);
  // A field keeps its range and step across a new binding.
  auto field = std::make_unique<CNumEdit>(*access_);
  if (edit_) {
    float low = 0, high = 0;
    edit_->GetRange(low, high);
    field->SetRange(low, high);
    field->SetStep(edit_->GetStep());
  }
  edit_ = std::move(field);
  // The hook gets this object back as its context, so a NumField must stay at its address while
  // the page's window is up.
  d->set_hook(id_, &hook, this);
}

std::intptr_t NumField::hook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam, std::intptr_t,
                             void* context) {
  // Zero leaves other messages to the edit itself; the 1 returned below marks the character as
  // dealt with, so that it is not entered twice.
  if (message != plat::WM_CHAR) return 0;
  auto* self = static_cast<NumField*>(context);
  self->edit_->OnChar(static_cast<char>(wparam));
  // The page's handler is called directly, so typing takes the same path as an EN_CHANGE from the
  // edit.
  self->page_.OnCommand(self->id_, plat::EN_CHANGE);
  return 1;
}

// ---- colour pages

CNumEdit& CColourPage::edit(int n) {
  // Attaching first makes sure the field exists, since the reference returned here would otherwise
  // come from a null pointer. The page's window must be up.
  fields_[n].Attach();
  return fields_[n].edit();
}

// Brings the controls into line with rgb_, then the swatch and the preview. A caller leaves out
// the group being used, so that a number is not rewritten while it is typed.
void CColourPage::ShowValues(bool edits, bool sliders) {
  plat::TmplDialog& d = *window();
  // Filling an edit can come back as EN_CHANGE; OnCommand ignores it while this is set, so a value
  // is not read back from a half-filled page.
  loading_ = true;
  for (int n = 0; n < 3; ++n) {
    if (sliders) d.set_pos(kSliders[n], cut_pos(rgb_[n], 100));
    if (edits) edit(n).SetValue(rgb_[n]);
  }
  loading_ = false;
  // Components are cut, not rounded: 0.5 * 255 is 127.5 and becomes 127.
  button_ = rgb(cut_pos(rgb_[0], 255), cut_pos(rgb_[1], 255), cut_pos(rgb_[2], 255));
  paint_swatch(d, button_);
  host()->UpdatePreview(false);
}

void CColourPage::OnShowPage() {
  for (int n = 0; n < 3; ++n) {
    // The range and step are set before ShowValues puts in the first numbers.
    edit(n).SetRange(0, 1);
    edit(n).SetStep(0.01f);
  }
  for (int id : kSliders) window()->set_range(id, 0, 100);
  ShowValues(true, true);
}

void CColourPage::OnSlider(int id) {
  for (int n = 0; n < 3; ++n)
    if (kSliders[n] == id) {
      rgb_[n] = static_cast<float>(window()->pos(id)) * 0.01f;
      ShowValues(true, false);
    }
}

void CColourPage::OnCommand(int id, unsigned code) {
  if (id == ID_COLOUR_BUTTON && code == plat::BN_CLICKED) {
    std::uint32_t custom[16] = {};
    const long chosen = plat::ui().choose_color(window()->handle(), static_cast<long>(button_), custom);
    // A negative result means no colour was chosen, and the values stay as they are.
    if (chosen < 0) return;
    for (int n = 0; n < 3; ++n) {
      const int part = static_cast<int>(static_cast<unsigned long>(chosen) >> (8 * n) & 0xFF);
      // The byte is brought to whole slider steps first, so slider and number agree: 128 * 100 /
      // 255 is 50, stored as 0.5. The button then shows 127, not 128.
      const int slider = part * 100 / 255;
      rgb_[n] = static_cast<float>(slider) * 0.01f;
    }
    ShowValues(true, true);
    return;
  }
  if (code != plat::EN_CHANGE || loading_) return;
  for (int n = 0; n < 3; ++n)
    if (kEdits[n] == id) {
      rgb_[n] = edit(n).GetValue();
      loading_ = true;
      window()->set_pos(kSliders[n], cut_pos(rgb_[n], 100));
      loading_ = false;
      // The edit already holds the number and the slider was moved above, so only the swatch and
      // the preview are left to refresh.
      ShowValues(false, false);
    }
}

// ---- parameters page

void CParamsPage::OnShowPage() {
  plat::TmplDialog& d = *window();
  for (NumField& f : fields_) f.Attach();
  loading_ = true;
  for (int id : {P_TRANSPARENCY, P_REFRACTION, P_ABSORPTION, P_SCATTERING, P_REFLECTION, P_SIZE})
    d.set_range(id, 0, 100);
  d.set_range(P_SHININESS, 0, 128);
  // The upper 16 bits hold 100 minus the reflection, the lower 16 the size: 0x001E0032 is 30 and
  // 50, shown as reflection 70 and size 50.
  const int reflection = 100 - static_cast<int>(record_.size_reflection >> 16);
  const int size = static_cast<int>(record_.size_reflection & 0xFFFF);
  d.set_pos(P_TRANSPARENCY, cut_pos(record_.transparency, 100));
  d.set_pos(P_SHININESS, cut_pos(record_.shininess, 1));
  d.set_pos(P_REFRACTION, cut_pos(record_.refraction, 100));
  d.set_pos(P_ABSORPTION, cut_pos(record_.absorption, 100));
  d.set_pos(P_SCATTERING, cut_pos(record_.scattering, 100));
  d.set_pos(P_REFLECTION, reflection);
  d.set_pos(P_SIZE, size);
  const auto show = [&](int id, float value) {
    TmplEditAccess access(d, id);
    CNumEdit(access).SetValue(value);
  };
  show(P_TRANSPARENCY_EDIT, record_.transparency);
  show(P_SHININESS_EDIT, record_.shininess);
  show(P_REFRACTION_EDIT, record_.refraction);
  show(P_ABSORPTION_EDIT, record_.absorption);
  show(P_SCATTERING_EDIT, record_.scattering);
  d.set_int(P_REFLECTION_EDIT, reflection);
  d.set_int(P_SIZE_EDIT, size);
  // Reflection and size change through their sliders alone, which is why OnCommand has no row for
  // these two edits.
  d.edit_set_read_only(P_REFLECTION_EDIT, true);
  d.edit_set_read_only(P_SIZE_EDIT, true);
  loading_ = false;
}

void CParamsPage::OnSlider(int id) {
  plat::TmplDialog& d = *window();
  const int pos = d.pos(id);
  const auto show = [&](int edit, float value) {
    // Writing the number can raise EN_CHANGE; without the guard OnCommand would read the text back
    // into the record.
    loading_ = true;
    TmplEditAccess access(d, edit);
    CNumEdit(access).SetValue(value);
    loading_ = false;
  };
  const auto pack = [&](int reflection, int size) {
    // The reverse of the unpacking in OnShowPage: reflection 70 and size 50 give 30 << 16 | 50.
    record_.size_reflection = static_cast<std::uint32_t>(100 - reflection) << 16 | static_cast<std::uint32_t>(size);
  };
  switch (id) {
    case P_TRANSPARENCY: show(P_TRANSPARENCY_EDIT, record_.transparency = static_cast<float>(pos) * 0.01f); break;
    case P_SHININESS: show(P_SHININESS_EDIT, record_.shininess = static_cast<float>(pos)); break;
    case P_REFRACTION: show(P_REFRACTION_EDIT, record_.refraction = static_cast<float>(pos) * 0.01f); break;
    case P_ABSORPTION: show(P_ABSORPTION_EDIT, record_.absorption = static_cast<float>(pos) * 0.01f); break;
    case P_SCATTERING: show(P_SCATTERING_EDIT, record_.scattering = static_cast<float>(pos) * 0.01f); break;
    case P_REFLECTION:
      // Both halves share one word, so the half that did not move is taken from its own slider.
      pack(pos, d.pos(P_SIZE));
      d.set_int(P_REFLECTION_EDIT, pos);
      break;
    case P_SIZE:
      pack(d.pos(P_REFLECTION), pos);
      d.set_int(P_SIZE_EDIT, pos);
      break;
    default: return;
  }
  host()->UpdatePreview(false);
}

void CParamsPage::OnCommand(int id, unsigned code) {
  if (code != plat::EN_CHANGE || loading_) return;
  plat::TmplDialog& d = *window();
  struct Field {
    int edit, slider;
    float* value;
    float high, scale;
    bool preview;
  };
  // Built on each call, since the rows point into this page's record. The scale turns a value into
  // a slider position: 0.25 * 100 is 25, while shininess is used as it is.
  const Field fields[] = {
      {P_TRANSPARENCY_EDIT, P_TRANSPARENCY, &record_.transparency, 1, 100, true},
      {P_SHININESS_EDIT, P_SHININESS, &record_.shininess, 128, 1, true},
      {P_REFRACTION_EDIT, P_REFRACTION, &record_.refraction, 1, 100, false},
      {P_ABSORPTION_EDIT, P_ABSORPTION, &record_.absorption, 1, 100, false},
      {P_SCATTERING_EDIT, P_SCATTERING, &record_.scattering, 1, 100, false},
  };
  for (const Field& f : fields) {
    if (f.edit != id) continue;
    *f.value = edit_number(d, id, 0, f.high);
    d.set_pos(f.slider, cut_pos(*f.value, f.scale));
    if (f.preview) host()->UpdatePreview(false);
  }
}

// ---- the dialog

bool CMatPropsDlg::LoadMaterial(int i) {
  // The reads stop at the first failure, and the dialog is then not switched to edit mode.
  if (!library() || !library()->ReadIndexRecord(i, index_) || !library()->ReadMatRecord(i, record_)) return false;
  edit_mode_ = true;
  edited_ = i;
  return true;
}

std::unique_ptr<CHostedPage> CMatPropsDlg::CreatePage(int template_id) {
  switch (template_id) {
    // The page gets a pointer into record_, not a copy, so the pages' changes meet in one record.
    // The pages must not outlive the dialog object.
    case PAGE_COLOUR: return std::make_unique<CColourPage>(record_.color);
    case PAGE_DIFFUSE: return std::make_unique<CColourPage>(record_.diffuse);
    case PAGE_SPECULAR: return std::make_unique<CColourPage>(record_.specular);
    case PAGE_EMISSION: return std::make_unique<CColourPage>(record_.emission);
    case PAGE_PARAMS: return std::make_unique<CParamsPage>(record_);
    case PAGE_TEXTURE:
      return editor_slots().texture_page != nullptr ? editor_slots().texture_page(*this) : nullptr;
    default: return nullptr;
  }
}

void CMatPropsDlg::UpdatePreview(bool with_picture) {
  // Pages may ask for a redraw, but before WM_INITDIALOG there is no dialog to draw in.
  if (!dialog_) return;
  // Reading and decoding the picture is the slow part, so slider moves pass false and only the
  // sphere is redrawn.
  if (with_picture && library()) {
    plat::DecodedImage picture;
    const int k = library()->texture_of(record_);
    // An index of zero or less counts as no texture; like a failed read, it shows "--" and an
    // empty frame.
    if (k > 0 && library()->ReadPicture(k, picture)) {
      char size[48];
      std::snprintf(size, sizeof size, "%d x %d", picture.width, picture.height);
      dialog_->set_text(ID_PICTURE_SIZE, size);
      draw_texture_frame(*dialog_, ID_PICTURE, &picture);
    } else {
      dialog_->set_text(ID_PICTURE_SIZE, "--");
      draw_texture_frame(*dialog_, ID_PICTURE, nullptr);
    }
  }
  view_.ShowMaterial(record_);
}

void CMatPropsDlg::OnInit() {
  view_.Create(*dialog_, ID_PREVIEW, kViewerPlace);
  if (edit_mode_) {
    dialog_->set_text(ID_NAME, index_.name.c_str());
  } else {
    // The record is set before any page is made, because the pages read their first values from
    // it.
    record_ = MatRecord{};  // a new material's defaults
    index_ = {"", 0};
  }
  for (int id = PAGE_COLOUR; id <= PAGE_TEXTURE; ++id) AddPage(id);
  // The texture page may not be made: its radio button then does nothing.
  dialog_->enable(ID_LAST_RADIO, page(PAGE_TEXTURE) != nullptr);
  SelectPage(PAGE_DIFFUSE);
  // Radio buttons and pages run in the same order, so diffuse, the second page, belongs to button
  // 214.
  dialog_->set_check(ID_FIRST_RADIO + (PAGE_DIFFUSE - PAGE_COLOUR), 1);
  UpdatePreview(false);
}

void CMatPropsDlg::OnOK() {
  CMatLibrary* lib = library();
  if (!lib) return;
  const std::string name = dialog_->text(ID_NAME).substr(0, kNameLength);
  if (name.empty()) {
    dialog_->set_focus(ID_NAME);
    return;
  }
  index_.name = name;
  // Written as a negated test so that a NaN scale, which fails every comparison, is refused as
  // well.
  if (!(record_.width > 1e-11f && record_.height > 1e-11f)) {
    show_message(text(TXT_SCALE_POSITIVE), plat::MB_ICONWARNING);
    return;
  }
  if (edit_mode_) {
    // A new name may not be another material's (the material itself excluded).
    for (int i = 0; i < lib->count(); ++i)
      if (i != edited_ && lib->index_record(i).name == name) {
        show_message(text(TXT_DUPLICATE_NAME), plat::MB_ICONWARNING);
        return;
      }
    // If the library cannot store the material the dialog stays open with the edits intact.
    if (!lib->UpdateMaterial(index_, record_, edited_)) return;
  } else {
    index_.offset = 0;
    if (!lib->AddMaterial(index_, record_)) return;  // the duplicate name was said there
  }
  dialog_->enable(0, false);
  dialog_->end(plat::IDOK);
}

std::intptr_t CMatPropsDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                 void* context) {
  auto* self = static_cast<CMatPropsDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->dialog_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_PAINT: self->UpdatePreview(true); return 0;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id >= ID_FIRST_RADIO && id <= ID_LAST_RADIO) {
        // Button 215, for example, is 2 past the first and selects page 209.
        self->SelectPage(PAGE_COLOUR + (id - ID_FIRST_RADIO));
        for (int r = ID_FIRST_RADIO; r <= ID_LAST_RADIO; ++r) d.set_check(r, r == id ? 1 : 0);
        return 1;
      }
      if (id == plat::IDOK) self->OnOK();
      else if (id == plat::IDCANCEL) d.end(plat::IDCANCEL);
      else return 0;
      return 1;
    }
    default: return 0;
  }
}

int CMatPropsDlg::DoModal(plat::WindowHandle owner) {
  if (!library()) return plat::IDCANCEL;
  const int code = run_template(owner, "#205", &proc, this);
  // The pages go as soon as the dialog has ended, whatever the result, because they hold pointers
  // into this object.
  DestroyPages();
  return code == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

int run_material_properties(plat::WindowHandle owner, int i) {
  CMatPropsDlg dialog;
  // A negative i skips loading and so leaves the dialog in its new material mode.
  if (i >= 0 && !dialog.LoadMaterial(i)) return plat::IDCANCEL;
  return dialog.DoModal(owner);
}

namespace {
// The material list runs the dialog through its slot from the library's load on.
[[maybe_unused]] const bool g_slot_filled = (editor_slots().material_properties = &run_material_properties, true);
}  // namespace

}  // namespace texvault
