/*
 * Runs the dialog page that edits four optional render fields: a percentage, a list choice, a
 * colour index and a three-state switch. Show puts a record and its flag bits into the controls,
 * and Read turns the controls back into values and bits, so a control left unset gives a clear
 * bit. The window procedure gets the page object as its context and passes control messages on to
 * Spin, PickColour and Changed, and the last of these calls the owner. While showing_ is set,
 * Changed stays silent, so the page can fill its own controls.
 */
#include "materials/dialogs/addrend_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/numbers/numtext.h"
#include "ui/dialogs/colorx.h"

namespace {

// "By default" (no kind set), then the four transparency kinds 0 to 3.
constexpr std::int32_t kRendChoiceTexts[] = {6207, 32465, 32466, 32467, 32468};

// An empty or unreadable number gives false: Read then leaves the transparency bit clear, and Spin
// starts from 0.
bool rend_read_percent(plat::TmplDialog& d, double* value) {
  const std::string text = d.text(CAddRendDlg::ID_VALUE);
  return !text.empty() && text_parse_number_only(text.c_str(), value, nullptr);
}

void rend_show_percent(plat::TmplDialog& d, double value) {
  char text[TEXT_NUMBER_SIZE];
  d.set_text(CAddRendDlg::ID_VALUE, text_format_number_trim(value, TEXT_NUMBER_WIDTH, 2, 1, 0, text));
}

}  // namespace

void CAddRendDlg::Init(plat::TmplDialog& d) {
  window_ = &d;
  showing_ = 1;
  char text[TXT_BUFFER_SIZE];
  d.list_reset(ID_CHOICE);
  for (int i = 0; i < 5; ++i) {
    txt_lang_string(kRendChoiceTexts[i], text, sizeof text);
    d.list_add(ID_CHOICE, text);
    // The item data holds the selector value: item 0 carries 255 for no choice and items 1 to 4
    // carry 0 to 3. Show and Read go by this data, not by list position.
    d.list_set_data(ID_CHOICE, i, i == 0 ? kNoChoice : i - 1);
  }
  // The spin keeps still: each arrow is asked for and the page moves the value itself.
  d.set_range(ID_SPIN, -1000, 1000);
  d.set_pos(ID_SPIN, 0);
  Show(0, rend_info_default());
  showing_ = 0;
}

void CAddRendDlg::Show(std::uint32_t flags, const REND_INFO& r) {
  if (!window_) return;
  plat::TmplDialog& d = *window_;
  // The old value is put back at the end instead of 0, because Init calls Show with showing_
  // already set and still relies on it.
  const int was = showing_;
  showing_ = 1;
  // Rounds to hundredths of a percent, so 0.12346 becomes 1234.6, then 1235, then 12.35.
  if (flags & REND_MASK_TRANSPARENCY) rend_show_percent(d, std::round(r.transparency * 10000.0) / 100.0);
  else d.set_text(ID_VALUE, "");
  const int choice = (flags & REND_MASK_SELECTOR12) ? r.selector12 : kNoChoice;
  // A selector that matches no item, such as 7, leaves item 0 selected, which Read takes as unset.
  int item = 0;
  for (int i = 0; i < d.list_count(ID_CHOICE); ++i)
    if (d.list_data(ID_CHOICE, i) == choice) item = i;
  d.list_select(ID_CHOICE, item);
  colour_.m_nColorIndex = (flags & REND_MASK_COLOUR) ? r.colour : kNoColour;
  d.set_check(ID_SWITCH, (flags & REND_MASK_SWITCH17) ? (r.switch17 ? 1 : 0) : 2);
  d.invalidate();
  showing_ = was;
}

void CAddRendDlg::Read(std::int32_t* flags, REND_INFO* r) {
  if (!window_ || !flags || !r) return;
  plat::TmplDialog& d = *window_;
  // Flag bits outside the page's four pass through unchanged, and a record field whose control is
  // unset keeps its old value.
  auto f = static_cast<std::uint32_t>(*flags) & ~kBits;
  const int item = d.list_selection(ID_CHOICE);
  const std::intptr_t choice = item >= 0 ? d.list_data(ID_CHOICE, item) : kNoChoice;
  if (choice != kNoChoice) {
    r->selector12 = static_cast<std::uint8_t>(choice);
    f |= REND_MASK_SELECTOR12;
  }
  if (colour_.m_nColorIndex != kNoColour) {
    r->colour = colour_.m_nColorIndex;
    f |= REND_MASK_COLOUR;
  }
  double percent = 0;
  if (rend_read_percent(d, &percent)) {
    // Typed numbers out of range are limited: 150 is stored as 1.0 and -5 as 0.0.
    r->transparency = static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0));
    f |= REND_MASK_TRANSPARENCY;
  }
  const int state = d.check(ID_SWITCH);
  if (state == 0 || state == 1) {
    r->switch17 = static_cast<std::uint8_t>(state);
    f |= REND_MASK_SWITCH17;
  }
  *flags = static_cast<std::int32_t>(f);
}

void CAddRendDlg::Changed() {
  if (!showing_ && apply_) apply_(0, owner_);
}

void CAddRendDlg::Spin(int delta) {
  if (!window_ || delta == 0) return;
  double value = 0;
  if (!rend_read_percent(*window_, &value)) value = 0;
  // Only the sign of delta counts. From 98 an upward step gives 103, cut to 100, and from an empty
  // field it gives 5.
  value = std::clamp(value + (delta > 0 ? kStep : -kStep), 0.0, 100.0);
  rend_show_percent(*window_, value);
  Changed();
}

void CAddRendDlg::PickColour() {
  // With no colour set the picker opens on index 0, but the page stays unset if the picker is
  // cancelled.
  std::uint8_t index = colour_.m_nColorIndex == kNoColour ? 0 : colour_.m_nColorIndex;
  if (!PickColorIndex(window_->handle(), &index, 0, 0)) return;
  colour_.m_nColorIndex = index;
  window_->invalidate();
  Changed();
}

std::intptr_t CAddRendDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto* self = static_cast<CAddRendDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->Init(d);
      return 1;
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DrawItem*>(lparam);
      if (static_cast<int>(wparam) != ID_COLOUR) return 0;
      self->colour_.DrawItem(item);
      return 1;
    }
    case plat::WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->id != ID_SPIN || hdr->code != plat::UDN_DELTAPOS) return 0;
      self->Spin(reinterpret_cast<const plat::UpDownNotify*>(lparam)->delta);
      // A nonzero answer refuses the spin control's own move, so its position stays at 0 and both
      // arrows keep working.
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (code == plat::BN_CLICKED && (id == plat::IDOK || id == plat::IDCANCEL)) {
        if (self->close_) self->close_(id == plat::IDOK ? 1 : 0, self->owner_);
        return 1;
      }
      if (code == plat::BN_CLICKED && id == ID_COLOUR) {
        self->PickColour();
        return 1;
      }
      if ((code == plat::CBN_SELCHANGE && id == ID_CHOICE) || (code == plat::EN_KILLFOCUS && id == ID_VALUE) ||
          (code == plat::BN_CLICKED && id == ID_SWITCH)) {
        self->Changed();
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}
