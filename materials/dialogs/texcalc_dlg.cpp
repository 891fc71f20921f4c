/*
 * Edits a work record in place through a modal dialog. Init turns the record's flags and fields
 * into two combos and a list of six ordered rows, the message handler keeps entries_ and current_
 * in step with what the user ticks, selects and moves, and Store writes everything back on OK or
 * Apply. While busy_ is set, item changes caused by the code itself are ignored. An entry object,
 * created through the dialog seam, unpacks the caller's values, owns the dialog and reports
 * whether Apply was used.
 */
#include "materials/dialogs/texcalc_dlg.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/params/mapper.h"
#include "frame/help.h"
#include "geom/model/o_ext.h"
#include "platform/ui/ui.h"
#include "render/screen/screen_maps.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/pvalcombo.h"
#include "ui/dialogs/wndplace.h"
#include "ui/values/pval.h"

namespace {

constexpr std::uint32_t kTexCalcMode = REND_MASK_SELECTOR10, kTexCalcList = 0x20000, kTexCalcOrder = REND_MASK_LEVELS;
// These values stand for "nothing chosen" in the combos. They are never written to the record:
// Store clears the matching flag instead and leaves the old field value behind it.
constexpr int kTexCalcNoMode = 255, kTexCalcNoList = -1;
// The spin's range: each arrow is asked for and refused, so the position never moves.
constexpr int kTexCalcSpinRange = 100;

// The state is stored signed; the flag arithmetic is done unsigned and cast back once, at the end
// of Store.
std::uint32_t texcalc_flags(const EXT_WORK* w) { return static_cast<std::uint32_t>(w->state); }

}  // namespace

int CSetTexCalcDlg::Run() {
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

void CSetTexCalcDlg::Init(plat::TmplDialog& d) {
  for (int id : {int{ID_NAMES}, int{ID_MODE}, int{ID_LISTS}, int{ID_NO_ORDER}, int{ID_ROWS}, 471, 472, 473, 474, 475, int{ID_APPLY}})
    d.set_font(id, plat::ui().dialog_font());
  // A field counts only when its flag is set, so a leftover number behind a clear flag is shown as
  // "nothing chosen".
  const std::uint32_t flags = texcalc_flags(record_);
  combo_fill_pval_int(&d, ID_MODE, crd_tex_list_get(),
                      (flags & kTexCalcMode) ? record_->defaults.selector10 : kTexCalcNoMode);
  combo_fill_pval_int(&d, ID_LISTS, mappers_list_get(), (flags & kTexCalcList) ? record_->style : kTexCalcNoList);
  d.set_check(ID_NO_ORDER, (flags & kTexCalcOrder) ? 0 : 1);
  // The record's order first (codes outside 1..6 passed over), switched on;
  // then the other codes, switched off.
  bool listed[kEntries + 1] = {};
  // Both loops together put each code from 1 to 6 into entries_ exactly once, so n ends at
  // kEntries. Levels 3, 9, 3, 1 give 3 and 1 switched on, then 2, 4, 5 and 6 switched off: 9 is
  // out of range and the second 3 is already listed.
  int n = 0;
  if (flags & kTexCalcOrder) {
    for (int i = 0; i < record_->defaults.level_count && i < kEntries; ++i) {
      const int code = record_->defaults.levels[i];
      if (code < 1 || code > kEntries || listed[code]) continue;
      listed[code] = true;
      entries_[n++] = Entry{static_cast<std::uint8_t>(code), true};
    }
  }
  for (int code = 1; code <= kEntries; ++code)
    if (!listed[code]) entries_[n++] = Entry{static_cast<std::uint8_t>(code), false};
  current_ = 0;
  d.set_range(ID_SPIN, -kTexCalcSpinRange, kTexCalcSpinRange);
  d.set_pos(ID_SPIN, 0);
  d.edit_set_read_only(ID_NAMES, true);
  // These three read what was set up above: FillRows needs entries_ and current_, EnableOrder the
  // check box, and ShowNames the selection of the list combo.
  FillRows(d);
  EnableOrder(d);
  ShowNames(d);
  d.show(ID_APPLY, apply_mode_ != 0);
  wnd_fit_to_view_corner(d.handle());
}

// Rebuilds all rows from entries_, row i being entries_[i]. Callers hold busy_ meanwhile,
// otherwise the item changes raised here could alter current_ and the on flags halfway through.
void CSetTexCalcDlg::FillRows(plat::TmplDialog& d) {
  d.list_reset(ID_ROWS);
  char label[PVAL_TEXT_SIZE];
  for (int i = 0; i < kEntries; ++i) {
    d.list_add(ID_ROWS, mapper_kind_label(entries_[i].code, label));
    d.list_set_checked(ID_ROWS, i, entries_[i].on);
  }
  d.list_select(ID_ROWS, current_);
}

void CSetTexCalcDlg::EnableOrder(plat::TmplDialog& d) {
  // The box means "no order of its own", so the rows and the spin are usable only while it is not
  // ticked. The rows keep their content when disabled.
  const bool own = d.check(ID_NO_ORDER) != 1;
  d.enable(ID_ROWS, own);
  d.enable(ID_SPIN, own);
}

void CSetTexCalcDlg::ShowNames(plat::TmplDialog& d) {
  std::int32_t code = kTexCalcNoList;
  // An unreadable combo counts as no list, which leaves the names box empty.
  if (!combo_get_pval(&d, ID_LISTS, &code, PVAL_INT, 0, 0, nullptr)) code = kTexCalcNoList;
  std::string text;
  if (code > 0 && mapper_find(code)) {
    char name[MAPPER_NAME_SIZE];
    const int count = mapper_variant_count(code);
    // Variant 0 is left out, and a variant without a name is skipped but keeps its number: with a
    // count of 4 and no name for 2, the lines begin with "1." and "3.".
    for (int i = 1; i < count; ++i) {
      if (!mapper_variant_name(code, i, name)) continue;
      if (!text.empty()) text += "\r\n";
      text += std::to_string(i) + ". " + name;
    }
  }
  d.set_text(ID_NAMES, text.c_str());
}

void CSetTexCalcDlg::MoveCurrent(plat::TmplDialog& d, int delta) {
  const int to = current_ + delta;
  // Row 0 cannot go up (to would be -1) and row 5 cannot go down (to would be 6).
  if (current_ < 0 || to < 0 || to >= kEntries) return;
  // The whole entry moves, tick included, and current_ follows it, so repeated clicks on an arrow
  // carry the same row along.
  std::swap(entries_[current_], entries_[to]);
  current_ = to;
  busy_ = 1;
  FillRows(d);
  busy_ = 0;
}

void CSetTexCalcDlg::Store(plat::TmplDialog& d) {
  std::uint32_t flags = texcalc_flags(record_);
  std::int32_t mode = kTexCalcNoMode;
  if (!combo_get_pval(&d, ID_MODE, &mode, PVAL_INT, 0, 0, nullptr)) mode = kTexCalcNoMode;
  if (mode != kTexCalcNoMode) {
    record_->defaults.selector10 = static_cast<std::uint8_t>(mode);
    flags |= kTexCalcMode;
  } else {
    // Only the flag tells that no mode is set; selector10 keeps its former value.
    flags &= ~kTexCalcMode;
  }
  std::int32_t list = kTexCalcNoList;
  if (!combo_get_pval(&d, ID_LISTS, &list, PVAL_INT, 0, 0, nullptr)) list = kTexCalcNoList;
  if (list != kTexCalcNoList) {
    record_->style = static_cast<std::int16_t>(list);
    flags |= kTexCalcList;
  } else {
    flags &= ~kTexCalcList;
  }
  if (d.check(ID_NO_ORDER) != 1) {
    // The rows as the user left them: the codes switched on, in their order.
    flags |= kTexCalcOrder;
    std::uint8_t n = 0;
    for (int i = 0; i < kEntries; ++i) {
      // The ticks are read from the list itself, which has the last word over entries_. Rows 3 on,
      // 1 off, 5 on and the rest off give levels 3, 5, 0, 0, 0, 0 and a level_count of 2.
      entries_[i].on = d.list_checked(ID_ROWS, i);
      if (entries_[i].on) record_->defaults.levels[n++] = entries_[i].code;
    }
    for (int i = n; i < kEntries; ++i) record_->defaults.levels[i] = 0;
    record_->defaults.level_count = n;
  } else {
    // Without an order of its own the record keeps its old levels, but the clear flag makes Init
    // pass over them.
    flags &= ~kTexCalcOrder;
  }
  record_->state = static_cast<std::int32_t>(flags);
}

void CSetTexCalcDlg::Apply(plat::TmplDialog& d) {
  Store(d);
  // Only the first Apply begins an undo step; further ones in the same dialog do not begin
  // another. Store has to run before this, as the transform takes its values from the record.
  if (!applied_) undo_begin_step(UNDO_CODE_TEXCALC);
  if (dlg_entry_seams.obj_list_transform)
    dlg_entry_seams.obj_list_transform(sel_list_, sel_count_, sel_data_, record_, 1);
  applied_ = 1;
  view_refresh_all();
}

std::intptr_t CSetTexCalcDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                   void* context) {
  auto* self = static_cast<CSetTexCalcDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->busy_ = 1;
      self->Init(d);
      self->busy_ = 0;
      return 1;
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DrawItem*>(lparam);
      const int id = static_cast<int>(wparam);
      // The result is 1 only for the two value combos and only when the item was really drawn.
      return (id == ID_MODE || id == ID_LISTS) && dlg_drawitem_pval(&d, id, item) ? 1 : 0;
    }
    case plat::WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->id == ID_SPIN && hdr->code == plat::UDN_DELTAPOS) {
        const auto* n = reinterpret_cast<const plat::UpDownNotify*>(lparam);
        // The up arrow (a rising position) moves the row up.
        if (n->delta != 0) self->MoveCurrent(d, n->delta > 0 ? -1 : 1);
        // Returning 1 refuses the new position, so the spin stays at 0 and never reaches an end of
        // its range.
        return 1;
      }
      if (hdr->id == ID_ROWS && hdr->code == plat::LVN_ITEMCHANGED && !self->busy_) {
        const auto* n = reinterpret_cast<const plat::ListViewNotify*>(lparam);
        if (n->item >= 0 && n->item < kEntries) {
          // The two check bits differ between old and new state only when the tick changed. Going
          // from unchecked to checked leaves both bits in the XOR, while a mere change of
          // selection leaves neither.
          const bool ticked = ((n->old_state ^ n->new_state) & (plat::LVIS_CHECKED | plat::LVIS_UNCHECKED)) != 0;
          if (ticked || (n->new_state & plat::LVIS_SELECTED)) self->current_ = n->item;
          if (ticked) {
            self->entries_[n->item].on = d.list_checked(ID_ROWS, n->item);
            // Ticking a box need not select its row, so the row is selected here to match
            // current_. The flag keeps that selection from coming back in as another item change.
            self->busy_ = 1;
            d.list_select(ID_ROWS, n->item);
            self->busy_ = 0;
          }
        }
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == ID_LISTS && code == plat::CBN_SELCHANGE) {
        self->ShowNames(d);
        return 1;
      }
      // The combo notice is handled above because everything from here on is a button click.
      if (code != plat::BN_CLICKED) return 0;
      switch (id) {
        case plat::IDOK:
          self->Store(d);
          d.end(plat::IDOK);
          return 1;
        // Cancel skips Store, so changes made since the last Apply do not reach the record.
        case plat::IDCANCEL:
          d.end(plat::IDCANCEL);
          return 1;
        case ID_NO_ORDER:
          self->EnableOrder(d);
          return 1;
        case ID_APPLY:
          if (self->apply_mode_) self->Apply(d);
          return 1;
        case ID_HELP:
          help_open_start(2);
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

namespace {

// Values: the selection list, its count, its data, the work record, the apply flag.
class TexCalcEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    // Without a record there is no dialog, and Run then reports failure. The count and the apply
    // flag arrive as pointers to int, where null is read as 0.
    if (count < 5 || !values[3]) return;
    dialog_ = new CSetTexCalcDlg(static_cast<EXT_WORK*>(values[3]), values[0],
                                 values[1] ? *static_cast<int*>(values[1]) : 0, values[2],
                                 values[4] ? *static_cast<int*>(values[4]) : 0);
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  // The dialog changed the record in place: nothing to copy.
  void GiveBack(void* const*, int) override {}
  // Tells the caller that the objects were already changed through Apply, whichever button closed
  // the dialog.
  int Flag(int which) override { return which == DLG_FLAG_PREVIEW && dialog_ ? dialog_->applied() : 0; }
  void Destroy() override { delete this; }

 private:
  // The private destructor leaves Destroy as the way to free an entry, and the dialog goes with
  // it.
  ~TexCalcEntry() { delete dialog_; }
  CSetTexCalcDlg* dialog_ = nullptr;
};

}  // namespace

void texcalc_dialog_install() {
  dlg_entry_seams.CSetTexCalcDlg = [](int) -> DlgEntryObject* { return new TexCalcEntry(); };
}
