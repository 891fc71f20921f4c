/*
 * Lets the user edit a pair of palette colours that is stored as one integer code. The code is
 * unpacked when the dialog object is made, the dialog procedure changes only the unpacked pair,
 * and OK packs it again, so a cancel leaves the code as it was. The entry object at the end links
 * this to the entry table: it takes the caller's values, runs the dialog and writes the code back.
 */
#include "ui/dialogs/color_pair.h"

#include <cstdio>

#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "ui/dialogs/colorx.h"
#include "ui/dialogs/dlg_entries.h"

COLOR_PAIR_SEAMS color_pair_seams{};

namespace {
constexpr int kTemplate = 10021, kCombo = 231, kScheme = 501, kCustom = 502, kBackground = 201, kText = 202,
              kSample = 471;
constexpr int kFreeCodes = 240 * 240;  // 0..57599
constexpr int kSampleText = 13982, kSampleField = 18;
}  // namespace

COLOR_PAIR color_pair_scheme(int k) {
  COLOR_PAIR p;
  p.scheme = k;
  p.custom = 0;
  p.background = 16 + 12 * k;
  p.text = 24 + 12 * k;
  return p;
}

// Code 4823 is 20 * 240 + 23, so background 23 and text 20. Code 57603 is scheme 2, and 57619
// wraps round to scheme 0.
COLOR_PAIR color_pair_of_code(int code) {
  if (code < 0) code = COLOR_PAIR_SCHEME_BASE;
  if (code >= COLOR_PAIR_SCHEME_BASE) return color_pair_scheme((code - COLOR_PAIR_SCHEME_BASE) % COLOR_PAIR_SCHEMES);
  COLOR_PAIR p;
  p.scheme = -1;
  p.custom = 1;
  // 57600 is never written; it reads as the free pair it would be.
  if (code >= kFreeCodes) code = kFreeCodes - 1;
  p.background = code % 240;
  p.text = code / 240;
  return p;
}

// A scheme is packed by number alone, and its colours are computed again on unpacking: scheme 3
// becomes 57604. A pair with neither custom colours nor a scheme packs as scheme 0.
int color_pair_code(const COLOR_PAIR& pair) {
  return pair.custom ? pair.background + 240 * pair.text : COLOR_PAIR_SCHEME_BASE + (pair.scheme < 0 ? 0 : pair.scheme);
}

CGetColorSchemeDlg::CGetColorSchemeDlg(const char* label, int code)
    : label_(label ? label : ""), code_(code), pair_(color_pair_of_code(code)) {}

int CGetColorSchemeDlg::Run() {
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

// Brings the radios, OK and the combo in line with pair_. OK is disabled in one state: a picked
// colour has dropped the scheme, and then the scheme radio was clicked without choosing a scheme.
void CGetColorSchemeDlg::show_mode(plat::TmplDialog& d) {
  d.set_check(kScheme, pair_.custom ? 0 : 1);
  d.set_check(kCustom, pair_.custom ? 1 : 0);
  d.enable(plat::IDOK, pair_.custom || pair_.scheme >= 0);
  d.list_select(kCombo, pair_.custom ? -1 : pair_.scheme);
}

void CGetColorSchemeDlg::show_colours(plat::TmplDialog& d) {
  char text[48];
  std::snprintf(text, sizeof text, "%d", pair_.background);
  d.set_text(kBackground, text);
  std::snprintf(text, sizeof text, "%d", pair_.text);
  d.set_text(kText, text);
  d.invalidate();
}

void CGetColorSchemeDlg::pick(plat::TmplDialog& d, int button) {
  if (!color_pair_seams.pick_colour_index) return;
  int index = button == kBackground ? pair_.background : pair_.text;
  // The pair changes only for an index of 0 to 239. The code holds the two colours as digits of
  // base 240, so a larger background would spill into the text colour.
  if (!color_pair_seams.pick_colour_index(&index) || index < 0 || index > 239) return;
  (button == kBackground ? pair_.background : pair_.text) = index;
  // A picked colour makes the pair custom, even if both colours still match a scheme.
  pair_.scheme = -1;
  pair_.custom = 1;
  show_colours(d);
  show_mode(d);
}

std::intptr_t CGetColorSchemeDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                       void* context) {
  auto& self = *static_cast<CGetColorSchemeDlg*>(context);
  if (message == plat::WM_INITDIALOG) {
    d.list_reset(kCombo);
    for (int k = 0; k < COLOR_PAIR_SCHEMES; ++k) {
      const int at = d.list_add(kCombo, std::to_string(k).c_str());
      d.list_set_data(kCombo, at, 100 + k);
    }
    // Without a label the sample is field 18, the one after the scheme names 0 to 17; if that is
    // missing too, the sample is empty.
    const char* sample = self.label_.empty() ? text_field_of(txt_load(kSampleText), kSampleField) : nullptr;
    d.set_text(kSample, sample ? sample : self.label_.c_str());
    self.show_colours(d);
    self.show_mode(d);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  if (id == kCombo && code == plat::CBN_SELCHANGE) {
    const int chosen = d.list_selection(kCombo);
    // A selection of -1 keeps the pair, and the controls are simply shown from it again.
    if (chosen >= 0 && chosen < COLOR_PAIR_SCHEMES) self.pair_ = color_pair_scheme(chosen);
    self.show_colours(d);
    self.show_mode(d);
    return 1;
  }
  if (code != plat::BN_CLICKED) return 0;
  switch (id) {
    case kScheme:
      self.pair_.custom = 0;
      self.show_mode(d);
      return 1;
    case kBackground:
    case kText: self.pick(d, id); return 1;
    case plat::IDOK:
      if (!self.pair_.custom && self.pair_.scheme < 0) return 1;  // nothing chosen yet
      self.code_ = color_pair_code(self.pair_);
      d.end(plat::IDOK);
      return 1;
    case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

namespace {

// The entry table's object: values are the label text and the int code.
class ColorPairEntry final : public DlgEntryObject {
 public:
  // Keeps the address of the caller's code, not only its value, because GiveBack writes through
  // it; the int must live until then. Without one the dialog starts at scheme 0 and nothing is
  // written back.
  void TakeValues(void* const* values, int count) override {
    const char* label = count > 0 ? static_cast<const char*>(values[0]) : nullptr;
    code_ = count > 1 && values[1] ? static_cast<int*>(values[1]) : nullptr;
    dialog_ = new CGetColorSchemeDlg(label, code_ ? *code_ : COLOR_PAIR_SCHEME_BASE);
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  void GiveBack(void* const*, int) override {
    // code() changes only on OK, so after a cancel this stores the code the dialog started with.
    if (code_ && dialog_) *code_ = dialog_->code();
  }
  // The object deletes itself, so it has to come from new, as it does in the factory below.
  void Destroy() override { delete this; }

 private:
  ~ColorPairEntry() { delete dialog_; }
  CGetColorSchemeDlg* dialog_ = nullptr;
  int* code_ = nullptr;
};

// A colour of the pair: a palette index, never the layer's.
int pick_pair_colour(int* index) { return PickColorAtCursor(*index, index, 0) == 3 ? 1 : 0; }

}  // namespace

void color_pair_dialog_install() {
  dlg_entry_seams.CGetColorSchemeDlg = [](int) -> DlgEntryObject* { return new ColorPairEntry(); };
  color_pair_seams.pick_colour_index = &pick_pair_colour;
}
