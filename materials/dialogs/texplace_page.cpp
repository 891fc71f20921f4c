/*
 * Shows a texture mapping record in a page of numbers, choices and switches and reads it back,
 * with a mask bit telling for each field whether it has a value. Three tables tie controls to mask
 * bits and record members, so Show and Read are loops over the same rows and a new field is mostly
 * a new row. Edits pass through NumberLeft or Spin, which tidy the text and copy it to a locked
 * twin, and then through Changed to the owner. While initialising_ is set the owner hears nothing.
 */
#include "materials/dialogs/texplace_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/numbers/numtext.h"

namespace {

// Marks the choice that leaves a field unset; Read never stores it in the record.
constexpr int kPlaceNone = 255;
// Text numbers in row order. The first belongs to the unset choice, the next four to the values 0
// to 3.
constexpr std::int32_t kPlaceChoiceC[] = {6207, 6203, 6204, 6205, 6206};
constexpr std::int32_t kPlaceChoiceDE[] = {6207, 6249, 6250, 6251, 6255};

// One number field: its edit box and spin, its mask bit, the record member it fills, the decimals
// shown and the amount one arrow click adds or takes away.
struct PlaceNumber {
  int edit, spin;
  std::uint32_t bit;
  float TEX_MAP::*field;
  int decimals;
  double step;
};
constexpr PlaceNumber kPlaceNumbers[] = {
    {CTexPlaceDlg::ID_SCALE_U, CTexPlaceDlg::ID_SCALE_U_SPIN, TEX_MASK_SCALE_U, &TEX_MAP::scale_u, 4, 0.1},
    {CTexPlaceDlg::ID_SCALE_V, CTexPlaceDlg::ID_SCALE_V_SPIN, TEX_MASK_SCALE_V, &TEX_MAP::scale_v, 4, 0.1},
    {CTexPlaceDlg::ID_SHIFT_U, CTexPlaceDlg::ID_SHIFT_U_SPIN, TEX_MASK_SHIFT_U, &TEX_MAP::shift_u, 5, 1},
    {CTexPlaceDlg::ID_SHIFT_V, CTexPlaceDlg::ID_SHIFT_V_SPIN, TEX_MASK_SHIFT_V, &TEX_MAP::shift_v, 5, 1},
    {CTexPlaceDlg::ID_ANGLE, CTexPlaceDlg::ID_ANGLE_SPIN, TEX_MASK_ANGLE, &TEX_MAP::angle, 4,
     CTexPlaceDlg::kAngleStep},
};

// The texts pointer must lead to five numbers, as Init reads that many for each list.
struct PlaceChoice {
  int id;
  std::uint32_t bit;
  std::uint8_t TEX_MAP::*field;
  const std::int32_t* texts;
};
constexpr PlaceChoice kPlaceChoices[] = {
    {CTexPlaceDlg::ID_CHOICE_C, TEX_MASK_MIX, &TEX_MAP::mix, kPlaceChoiceC},
    {CTexPlaceDlg::ID_CHOICE_D, TEX_MASK_SELECTOR14, &TEX_MAP::selector14, kPlaceChoiceDE},
    {CTexPlaceDlg::ID_CHOICE_E, TEX_MASK_SELECTOR15, &TEX_MAP::selector15, kPlaceChoiceDE},
};

struct PlaceSwitch {
  int id;
  std::uint32_t bit;
  std::uint8_t TEX_MAP::*field;
};
constexpr PlaceSwitch kPlaceSwitches[] = {
    {CTexPlaceDlg::ID_SWITCH_A, TEX_MASK_SMOOTH, &TEX_MAP::smooth},
    {CTexPlaceDlg::ID_SWITCH_B, TEX_MASK_MULTIPLY, &TEX_MAP::multiply},
};

// Accepts the edit box or the spin of a field, so both kinds of message lead to the same row; null
// means that the control is no number field.
const PlaceNumber* place_number_of(int id) {
  for (const PlaceNumber& n : kPlaceNumbers)
    if (n.edit == id || n.spin == id) return &n;
  return nullptr;
}

// The twin field a lock ties to this one; 0 when none or unlocked.
int place_twin(plat::TmplDialog& d, int id) {
  if ((id == CTexPlaceDlg::ID_SCALE_U || id == CTexPlaceDlg::ID_SCALE_V) && d.check(CTexPlaceDlg::ID_LOCK_SCALE) == 1)
    return id == CTexPlaceDlg::ID_SCALE_U ? CTexPlaceDlg::ID_SCALE_V : CTexPlaceDlg::ID_SCALE_U;
  if ((id == CTexPlaceDlg::ID_SHIFT_U || id == CTexPlaceDlg::ID_SHIFT_V) && d.check(CTexPlaceDlg::ID_LOCK_SHIFT) == 1)
    return id == CTexPlaceDlg::ID_SHIFT_U ? CTexPlaceDlg::ID_SHIFT_V : CTexPlaceDlg::ID_SHIFT_U;
  return 0;
}

// Empty text means an undetermined field, so it is refused before any parsing, just like text that
// is not wholly a number.
bool place_read_number(plat::TmplDialog& d, int id, double* value) {
  const std::string text = d.text(id);
  return !text.empty() && text_parse_number_only(text.c_str(), value, nullptr);
}

void place_show_number(plat::TmplDialog& d, const PlaceNumber& n, double value) {
  char text[TEXT_NUMBER_SIZE];
  d.set_text(n.edit, text_format_number_trim(value, TEXT_NUMBER_WIDTH, n.decimals, 1, 0, text));
}

}  // namespace

void CTexPlaceDlg::Init(plat::TmplDialog& d) {
  window_ = &d;
  initialising_ = 1;
  char text[TXT_BUFFER_SIZE];
  for (const PlaceChoice& c : kPlaceChoices) {
    d.list_reset(c.id);
    for (int i = 0; i < 5; ++i) {
      txt_lang_string(c.texts[i], text, sizeof text);
      d.list_add(c.id, text);
      // The value is kept as item data because it differs from the position: item 0 carries 255,
      // item 1 carries 0 and item 4 carries 3.
      d.list_set_data(c.id, i, i == 0 ? kPlaceNone : i - 1);
    }
  }
  // The spins keep still: each arrow is asked for and the page moves the value itself.
  for (const PlaceNumber& n : kPlaceNumbers) {
    d.set_range(n.spin, -1000, 1000);
    d.set_pos(n.spin, 0);
  }
  // With every bit set the page starts on the default record and shows no undetermined field until
  // the owner calls Show.
  Show(TEX_MASK_ALL, tex_map_default());
  initialising_ = 0;
}

void CTexPlaceDlg::SetTitle(const char* title) {
  if (window_) window_->set_text(ID_TITLE, title ? title : "");
}

void CTexPlaceDlg::Show(std::int32_t mask, const TEX_MAP& r) {
  if (!window_) return;
  plat::TmplDialog& d = *window_;
  // Init calls this with the flag already set, so the former value is put back at the end rather
  // than 0.
  const int was = initialising_;
  initialising_ = 1;
  const auto m = static_cast<std::uint32_t>(mask);
  for (const PlaceChoice& c : kPlaceChoices) {
    const int value = (m & c.bit) ? r.*c.field : kPlaceNone;
    // Item 0, the unset choice, is selected when the bit is clear and also when no item carries
    // the record's value.
    int item = 0;
    for (int i = 0; i < d.list_count(c.id); ++i)
      if (d.list_data(c.id, i) == value) item = i;
    d.list_select(c.id, item);
  }
  for (const PlaceSwitch& s : kPlaceSwitches) d.set_check(s.id, (m & s.bit) ? (r.*s.field ? 1 : 0) : 2);
  for (const PlaceNumber& n : kPlaceNumbers) {
    if (m & n.bit) place_show_number(d, n, r.*n.field);
    else d.set_text(n.edit, "");
  }
  // A lock starts ticked only when both values are known and exactly equal, since a ticked lock
  // makes one field overwrite the other.
  const bool scales = (m & TEX_MASK_SCALE_U) && (m & TEX_MASK_SCALE_V) && r.scale_u == r.scale_v;
  const bool shifts = (m & TEX_MASK_SHIFT_U) && (m & TEX_MASK_SHIFT_V) && r.shift_u == r.shift_v;
  d.set_check(ID_LOCK_SCALE, scales ? 1 : 0);
  d.set_check(ID_LOCK_SHIFT, shifts ? 1 : 0);
  initialising_ = was;
}

// Each field's bit is cleared first and set again only when its control holds a usable value. A
// field left unset keeps its former number in the record, and mask bits that belong to no control
// here are passed through.
void CTexPlaceDlg::Read(std::int32_t* mask, TEX_MAP* r) {
  if (!window_ || !mask || !r) return;
  plat::TmplDialog& d = *window_;
  auto m = static_cast<std::uint32_t>(*mask);
  for (const PlaceChoice& c : kPlaceChoices) {
    m &= ~c.bit;
    const int item = d.list_selection(c.id);
    const std::intptr_t value = item >= 0 ? d.list_data(c.id, item) : kPlaceNone;
    if (value != kPlaceNone) {
      r->*c.field = static_cast<std::uint8_t>(value);
      m |= c.bit;
    }
  }
  for (const PlaceSwitch& s : kPlaceSwitches) {
    m &= ~s.bit;
    const int state = d.check(s.id);
    // The third check state, 2, means undetermined and leaves the bit clear.
    if (state == 0 || state == 1) {
      r->*s.field = static_cast<std::uint8_t>(state);
      m |= s.bit;
    }
  }
  for (const PlaceNumber& n : kPlaceNumbers) {
    m &= ~n.bit;
    double value = 0;
    if (!place_read_number(d, n.edit, &value)) continue;
    // The scales are divisors: one too small keeps the field unset.
    if ((n.bit == TEX_MASK_SCALE_U || n.bit == TEX_MASK_SCALE_V) && std::fabs(value) < TEX_MIN_SCALE) continue;
    r->*n.field = static_cast<float>(value);
    m |= n.bit;
  }
  *mask = static_cast<std::int32_t>(m);
}

void CTexPlaceDlg::Changed() {
  if (!initialising_ && change_) change_(0, owner_);
}

// Rewrites a valid number in its standard form and copies it to the locked twin: with the scales
// locked, leaving U at 2.5 makes V 2.5 as well. An angle of 400 is first cut to 360.
void CTexPlaceDlg::NumberLeft(int id) {
  plat::TmplDialog& d = *window_;
  double value = 0;
  const bool valid = place_read_number(d, id, &value);
  if (const PlaceNumber* n = place_number_of(id)) {
    if (valid && n->bit == TEX_MASK_ANGLE) value = std::clamp(value, -kAngleLimit, kAngleLimit);
    if (valid) place_show_number(d, *n, value);
  }
  if (const int twin = place_twin(d, id)) {
    const PlaceNumber* t = place_number_of(twin);
    // A field that was emptied or cannot be read empties its twin too, so a locked pair is never
    // half set.
    if (valid && t) place_show_number(d, *t, value);
    else d.set_text(twin, "");
  }
  Changed();
}

void CTexPlaceDlg::Spin(int spin, int delta) {
  const PlaceNumber* n = place_number_of(spin);
  if (!n || delta == 0) return;
  plat::TmplDialog& d = *window_;
  double value = 0;
  // An unreadable field starts from its neutral value, 1 for a scale and 0 for the others, so the
  // first click up on an empty scale gives 1.1.
  if (!place_read_number(d, n->edit, &value)) value = n->bit == TEX_MASK_SCALE_U || n->bit == TEX_MASK_SCALE_V ? 1 : 0;
  value += delta > 0 ? n->step : -n->step;
  // The limit applies after the step: 358 plus 5 is 363 and becomes 360.
  if (n->bit == TEX_MASK_ANGLE) value = std::clamp(value, -kAngleLimit, kAngleLimit);
  place_show_number(d, *n, value);
  // The new text is treated like a typed one, which brings the twin along and tells the owner
  // once.
  NumberLeft(n->edit);
}

std::intptr_t CTexPlaceDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context) {
  auto* self = static_cast<CTexPlaceDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->Init(d);
      return 1;
    case plat::WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->code != plat::UDN_DELTAPOS || !place_number_of(hdr->id)) return 0;
      self->Spin(hdr->id, reinterpret_cast<const plat::UpDownNotify*>(lparam)->delta);
      // The result 1 refuses the spin's own move, so its position stays at 0 and both arrows keep
      // working.
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (code == plat::BN_CLICKED && (id == plat::IDOK || id == plat::IDCANCEL)) {
        if (self->close_) self->close_(id == plat::IDOK ? 1 : 0, self->owner_);
        return 1;
      }
      // Numbers are taken when the field loses the focus, not at each key, so half-typed text is
      // neither reformatted nor copied.
      if (code == plat::EN_KILLFOCUS && place_number_of(id)) {
        self->NumberLeft(id);
        return 1;
      }
      if (code == plat::CBN_SELCHANGE && (id == ID_CHOICE_C || id == ID_CHOICE_D || id == ID_CHOICE_E)) {
        self->Changed();
        return 1;
      }
      // The two lock boxes are not among these: ticking one changes no value, and the twin follows
      // only when a number is next left or stepped.
      if (code == plat::BN_CLICKED && (id == ID_SWITCH_A || id == ID_SWITCH_B)) {
        self->Changed();
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}
