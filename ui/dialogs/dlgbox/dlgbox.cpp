/*
 * Builds a modal dialog at run time from the caller's array of items and writes what the user
 * enters straight back into those items. dlgbox_run publishes the header in the shared
 * dlgbox_state, WM_INITDIALOG shifts the items into place and makes a control for each kind it
 * knows, and from then on the control hook and the dialog procedure find their item by pointer or
 * by control id. Number and text fields are committed when they lose the focus, choices, lists and
 * buttons on their notifications. The callbacks steer the dialog through their return value and
 * through the header's focus index.
 */
#include "ui/dialogs/dlgbox/dlgbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "frame/help.h"
#include "platform/ui/keys.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/textext.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

DLGBOX_STATE dlgbox_state;

namespace {

// The frame's decorations the layout counts: a border each side and the caption.
constexpr int kWindowBorder = 3, kCaptionHeight = 22;
// Longer input is cut to this length before evaluation, and the history gets the cut text too.
constexpr int kNumberText = 79;  // characters of a number field that are evaluated

// Dereferences without a test, so it may be used only while a run has its header published; the
// two message procedures check that on entry.
DLGBOX_HEADER& header() { return *dlgbox_state.header; }
// Pointer subtraction: the item must be an element of the published header's own array, not a
// copy.
int index_of(const DLGBOX_ITEM* item) { return static_cast<int>(item - dlgbox_state.header->items); }
// The id carries the item's index, and the WM_COMMAND branch subtracts DLGBOX_FIRST_ID again to
// find the item.
int control_id(int index) { return DLGBOX_FIRST_ID + index; }

bool is_field(const DLGBOX_ITEM& it) {
  return it.kind == DLGBOX_TEXT || it.kind == DLGBOX_INT || it.kind == DLGBOX_REAL;
}
bool is_choice(const DLGBOX_ITEM& it) {
  return it.kind == DLGBOX_CHOICE || it.kind == DLGBOX_CHOICE_BARE || it.kind == DLGBOX_COMBO ||
         it.kind == DLGBOX_COMBO2;
}

int call_validate(DLGBOX_ITEM& it) {
  // An item without a validator counts as accepted.
  return it.validate ? it.validate(dlgbox_state.header, dlgbox_state.user, 1) : 1;
}
void call_notify(DLGBOX_ITEM& it) {
  if (it.notify) it.notify(dlgbox_state.header, dlgbox_state.user);
}

void end_dialog(plat::TmplDialog& d, int code) {
  // Set before the dialog ends, so that a focus loss caused by the closing commits its field
  // without running a validator or pulling the focus back.
  dlgbox_state.ending = 1;
  d.end(code);
}

// Back to the item the header names (the one a refusing callback points at).
void focus_header_item(plat::TmplDialog& d) {
  const int f = header().focus;
  // The index comes from callbacks as well, so it is range-checked, and an item whose control was
  // not made (window 0) is passed over.
  if (f >= 0 && f < header().count && header().items[f].window) d.set_focus(header().items[f].window);
}

// Adds the control of an item and ties the two together; 0 when the dialog refuses it. The hook
// keeps the item's address, so the items array must stay where it is until the dialog has gone.
int make(plat::TmplDialog& d, DLGBOX_ITEM* item, int id, plat::TmplClass cls, unsigned style, plat::UiRect r,
         const std::string& text) {
  plat::TmplControl c;
  c.cls = cls, c.id = id, c.style = style | plat::WS_VISIBLE, c.rect = r, c.text = text;
  c.name = "dlgbox" + std::to_string(id);
  if (!d.add_control(c)) return 0;
  d.set_font(id, plat::ui().dialog_font());
  if (item->disabled) d.enable(id, false);
  // Holds the control's id within the dialog, with 0 standing for no control.
  item->window = id;
  d.set_hook(id, &dlgbox_field_wndproc, item);
  return 1;
}

// A label beside a field or a choice: its width.
int make_label(plat::TmplDialog& d, DLGBOX_ITEM* item, int id, int y_offset) {
  int dw = 0, dh = 0, w = 0, h = 0;
  dlgbox_digit_size(&dw, &dh);
  const char* text = item->label ? item->label : "";
  if (*text) dlgbox_text_size(text, &w, &h);
  plat::TmplControl c;
  // The label gets an id of its own, offset from its field's, and no hook, so it takes no part in
  // focus tracking or commits.
  c.cls = plat::TmplClass::Static, c.id = id + DLGBOX_LABEL_OFFSET, c.style = plat::SS_LEFT | plat::WS_VISIBLE;
  c.rect = {item->rect.left, item->rect.top + y_offset, item->rect.left + w, item->rect.top + y_offset + dh + 4};
  c.text = text, c.name = "dlgbox" + std::to_string(c.id);
  // Failure is -1 because 0 is a valid width: that of an empty label.
  if (!d.add_control(c)) return -1;
  d.set_font(c.id, plat::ui().dialog_font());
  if (item->disabled) d.enable(c.id, false);
  item->id = c.id;
  return w;
}

// The x of a field of width w: beside its label, or at the frame's right edge.
int field_x(const DLGBOX_ITEM& it, int label_width, int w) {
  if (it.right_align) {
    const DLGBOX_RECT& f = header().frame;
    // The frame less its two borders is the client width, so the field ends 10 short of the
    // client's right edge. With a frame 300 wide and a field of 80, x is 300 - 80 - 6 - 10 = 204.
    return (f.right - f.left) - w - 2 * kWindowBorder - 10;
  }
  return it.rect.left + label_width + 5;
}

std::string real_text(const DLGBOX_ITEM& it, double value) {
  char text[TEXT_NUMBER_SIZE];
  return text_format_number(value, it.width_chars, it.decimals, 1, 0, 0, text);
}

int make_edit(plat::TmplDialog& d, DLGBOX_ITEM* item, int id, const std::string& text) {
  const int lw = make_label(d, item, id, 4);
  if (lw < 0) return 0;
  int dw = 0, dh = 0;
  dlgbox_digit_size(&dw, &dh);
  // Width is counted in digits: 8 characters with a digit 7 wide give 8 * 7 + 4 = 60.
  const int w = item->width_chars * dw + 4, x = field_x(*item, lw, w);
  return make(d, item, id, plat::TmplClass::Edit, plat::WS_TABSTOP | plat::ES_AUTOHSCROLL,
              {x, item->rect.top, x + w, item->rect.top + dh + 8}, text);
}

// Evaluates a number field's text: 1 and the value, or 0 (the evaluator has
// said why).
int evaluate(const std::string& text, double* value) {
  // While the evaluator's seam is empty this gives 0, so number fields keep their old value.
  return app_seams.mac_eval_number_arg && app_seams.mac_eval_number_arg(text.c_str(), value, 0);
}

void pick_from_history(plat::TmplDialog& d, DLGBOX_ITEM& it) {
  const int chosen = calc_history_run(d.handle());
  // A negative result means nothing was picked, and the field stays as it was.
  if (chosen < 0) return;
  calc_history.cursor = chosen;
  // Changes the control's text and not the item; the item follows when the field is committed on
  // losing the focus.
  d.set_text(it.window, calc_history.entries[chosen].text);
  d.set_focus(it.window);
}

// A list's selection into its item (and its rows' flags), then its callback.
void take_list_selection(plat::TmplDialog& d, DLGBOX_ITEM& it) {
  it.selected = dlgbox_i16(d.list_selection(it.window));
  if (it.multiple && it.first_item && it.stride > 0)
    for (int k = 0; k < it.count; ++k) {
      // The last byte of each row is its chosen flag: with a stride of 20, the flag of row 2 is at
      // offset 2 * 20 + 19 = 59. Row texts must therefore end before that byte.
      char* flag = it.first_item + k * it.stride + it.stride - 1;
      *flag = d.list_chosen(it.window, k) ? 1 : 0;
      d.list_choose(it.window, k, *flag != 0);
    }
  if (it.on_select) it.on_select(&it);
}

// A closing control pressed: its end code, or 0 while the dialog stays.
void press_closing(plat::TmplDialog& d, DLGBOX_ITEM& it) {
  // The button is made the focus item before its validator runs. A validator that refuses can put
  // another index here, and focus_header_item then sends the user to that item; if it leaves the
  // index alone, the focus stays on the button.
  header().focus = dlgbox_i16(index_of(&it));
  if (!it.validate) return end_dialog(d, 1);
  const int r = it.validate(dlgbox_state.header, dlgbox_state.user, 1);
  // The validator's non-zero answer becomes the end code. The item's close_code merely marks the
  // control as a closing one; its value is not passed on.
  if (r) return end_dialog(d, r);
  focus_header_item(d);
}

void on_item_command(plat::TmplDialog& d, DLGBOX_ITEM& it, unsigned code) {
  if (is_choice(it)) {
    if (code == plat::CBN_SELCHANGE) {
      it.selected = dlgbox_i16(d.list_selection(it.window));
      call_notify(it);
    } else if (code == plat::CBN_KILLFOCUS && (it.kind == DLGBOX_COMBO || it.kind == DLGBOX_COMBO2) &&
               !dlgbox_state.ending && it.text) {
      // Combos take their text here because dlgbox_commit_field has no case for them. The item's
      // buffer needs max_chars + 1 bytes, as the terminator follows the cut text; a negative
      // max_chars counts as 0.
      const std::string text = d.text(it.window).substr(0, std::size_t(std::max<int>(it.max_chars, 0)));
      std::memcpy(it.text, text.c_str(), text.size() + 1);
      calc_history_add(text.c_str(), CALC_KIND_TEXT);
      // Unlike the other fields, a combo whose validator refuses gets the focus back at once.
      if (!call_validate(it)) d.set_focus(it.window);
    }
    return;
  }
  if (it.kind == DLGBOX_BUTTON && code == plat::BN_CLICKED) {
    if (it.style == DLGBOX_RADIO || it.style == DLGBOX_CHECK) {
      it.checked = d.check(it.window);
      if (it.style == DLGBOX_RADIO && it.checked) {
        // Auto radio buttons: the others of the group go off.
        for (int i = 0; i < header().count; ++i) {
          DLGBOX_ITEM& other = header().items[i];
          if (&other == &it || other.kind != DLGBOX_BUTTON || other.style != DLGBOX_RADIO || !other.window) continue;
          // The range runs from the first radio button to the last button made, so the radio
          // buttons of a box form a single group.
          if (other.window < dlgbox_state.first_radio || other.window > dlgbox_state.last_radio) continue;
          other.checked = 0;
          d.set_check(other.window, 0);
        }
      }
      // The answer is ignored: the validator serves as a change callback here and cannot undo the
      // new state.
      call_validate(it);
      return;
    }
    // A button without a close code runs its callback and leaves the dialog open, whatever the
    // callback returns.
    if (it.close_code == 0) {
      call_validate(it);
      return;
    }
    press_closing(d, it);
    return;
  }
  if (it.kind == DLGBOX_LIST) {
    if (code == plat::LBN_SELCHANGE) take_list_selection(d, it);
    else if (code == plat::LBN_DBLCLK) {
      // The selection is stored before the list is treated as a closing control, so its validator
      // already sees the row that was double-clicked.
      take_list_selection(d, it);
      if (it.close_code) press_closing(d, it);
    }
  }
}

}  // namespace

void dlgbox_text_size(const char* text, int* width, int* height) {
  text_extent_in_font(text ? text : "", plat::ui().dialog_font(), width, height);
}

void dlgbox_digit_size(int* width, int* height) { dlgbox_text_size("9", width, height); }

// Gives the extent of the items first to last, both included, with the left and top fixed at 0.
// Indexes past the end are cut off, but first must not be negative.
void dlgbox_range_bounds(const DLGBOX_HEADER* dialog, DLGBOX_RECT* rect, int first, int last) {
  // The start values survive when the range holds no item, so an empty range gives -32767 for both
  // edges, which still fits the 16-bit rectangle.
  int right = -32767, bottom = -32767;
  for (int i = first; i <= last && i < dialog->count; ++i) {
    right = std::max<int>(right, dialog->items[i].rect.right);
    bottom = std::max<int>(bottom, dialog->items[i].rect.bottom);
  }
  *rect = {0, 0, dlgbox_i16(right), dlgbox_i16(bottom)};
}

void dlgbox_bounds(const DLGBOX_HEADER* dialog, DLGBOX_RECT* rect) {
  dlgbox_range_bounds(dialog, rect, 0, dialog->count - 1);
}

void dlgbox_layout_extent(DLGBOX_HEADER* dialog) { dlgbox_bounds(dialog, &dialog->frame); }

void dlgbox_fit_frame(DLGBOX_HEADER* h) {
  int least = 0;
  for (int i = 0; i < h->count; ++i) least = std::min<int>(least, h->items[i].rect.left);
  // Items reaching left of 0 are brought in as well: a smallest left of -5 gives a shift of 15,
  // while one of 0 or more gives 10. The same shift is used downwards.
  const int shift = 10 - least;
  int right = 0, bottom = 0;
  for (int i = 0; i < h->count; ++i) {
    DLGBOX_RECT& r = h->items[i].rect;
    r = {dlgbox_i16(r.left + shift), dlgbox_i16(r.top + shift), dlgbox_i16(r.right + shift), dlgbox_i16(r.bottom + shift)};
    right = std::max<int>(right, r.right);
    bottom = std::max<int>(bottom, r.bottom);
  }
  // Room for the decorations plus a margin of 20. Shifted items reaching 210 by 110 give a frame
  // of 236 by 152, and WM_INITDIALOG takes the decorations off again for a client of 230 by 130.
  h->frame = {0, 0, dlgbox_i16(right + 2 * kWindowBorder + 20), dlgbox_i16(bottom + kCaptionHeight + 20)};
}

int dlgbox_make_text_field(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  return make_edit(d, item, id, item->text ? item->text : "");
}

int dlgbox_make_int_field(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  return make_edit(d, item, id, std::to_string(item->int_value));
}

int dlgbox_make_real_field(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  return make_edit(d, item, id, real_text(*item, item->real_value));
}

int dlgbox_make_choice(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  const int lw = make_label(d, item, id, 0);
  if (lw < 0) return 0;
  int dw = 0, dh = 0;
  dlgbox_digit_size(&dw, &dh);
  const bool editable = item->kind == DLGBOX_COMBO || item->kind == DLGBOX_COMBO2;
  int w = 0;
  if (editable) {
    // An editable combo is sized by its character count, 10 characters with a digit 7 wide giving
    // 13 * 7 = 91 before the arrow; a plain choice is sized by its widest row.
    w = (item->width_chars + 3) * dw;
  } else {
    for (int k = 0; item->items && k < item->count; ++k) {
      int tw = 0, th = 0;
      dlgbox_text_size(item->items[k], &tw, &th);
      w = std::max(w, tw);
    }
    w += 3 * dw;
  }
  w += DLGBOX_ARROW_WIDTH;
  const int x = field_x(*item, lw, w);
  const unsigned style = (editable ? plat::CBS_DROPDOWN : plat::CBS_DROPDOWNLIST) | plat::WS_TABSTOP;
  if (!make(d, item, id, plat::TmplClass::ComboBox, style, {x, item->rect.top, x + w, item->rect.top + dh + 8},
            editable && item->text ? item->text : ""))
    return 0;
  for (int k = 0; item->items && k < item->count; ++k) d.list_add(id, item->items[k] ? item->items[k] : "");
  // Selected only after the rows are in; an index outside them leaves the choice without a
  // selection.
  if (item->selected >= 0 && item->selected < item->count) d.list_select(id, item->selected);
  // Set after the selection, so that the item's own text is what the field ends up showing.
  if (editable && item->text) d.set_text(id, item->text);
  return 1;
}

int dlgbox_make_list(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  int dw = 0, dh = 0;
  dlgbox_digit_size(&dw, &dh);
  const int w = item->width_chars * dw + DLGBOX_ARROW_WIDTH, h = item->visible_rows * dh + 8;
  const unsigned style = plat::LBS_NOTIFY | plat::WS_TABSTOP | (item->multiple ? plat::LBS_MULTIPLESEL : 0u);
  if (!make(d, item, id, plat::TmplClass::ListBox, style,
            {item->rect.left, item->rect.top, item->rect.left + w, item->rect.top + h}, ""))
    return 0;
  for (int k = 0; item->first_item && k < item->count; ++k) {
    // Rows lie one after another in a single block, stride bytes apart, each starting with its
    // terminated text.
    const char* row = item->first_item + k * item->stride;
    d.list_add(id, row);
    if (item->multiple && item->stride > 0 && row[item->stride - 1]) d.list_choose(id, k, true);
  }
  if (!item->multiple && item->selected >= 0 && item->selected < item->count) d.list_select(id, item->selected);
  return 1;
}

int dlgbox_make_button(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  unsigned style = plat::BS_PUSHBUTTON;
  if (item->style == DLGBOX_RADIO) style = plat::BS_AUTORADIOBUTTON;
  else if (item->style == DLGBOX_CHECK) style = plat::BS_AUTOCHECKBOX;
  const DLGBOX_RECT& r = item->rect;
  if (!make(d, item, id, plat::TmplClass::Button, style | plat::WS_TABSTOP,
            {r.left, r.top, r.left + (r.right - r.left + 1), r.top + (r.bottom - r.top + 1)},
            item->caption ? item->caption : ""))
    return 0;
  item->id = id;
  if (item->style == DLGBOX_CHECK || item->style == DLGBOX_RADIO) d.set_check(id, item->checked ? 1 : 0);
  return 1;
}

int dlgbox_make_frame(plat::TmplDialog& d, DLGBOX_ITEM* item, int id) {
  const DLGBOX_RECT& r = item->rect;
  // A frame with a paint callback gets no text of its own, since WM_PAINT hands its area to the
  // callback.
  const char* text = item->paint || !item->frame_text ? "" : item->frame_text;
  // An edged frame encloses other items: a group box, which lets their clicks through.
  if (item->edge) return make(d, item, id, plat::TmplClass::Button, plat::BS_GROUPBOX, {r.left, r.top, r.right, r.bottom}, text);
  return make(d, item, id, plat::TmplClass::Static, plat::SS_CENTER, {r.left, r.top, r.right, r.bottom}, text);
}

// Reads an item's control into the item. 1 means the value was taken or there was nothing to take;
// 0 means a number was refused and the item keeps its former value.
int dlgbox_commit_field(DLGBOX_ITEM* item) {
  plat::TmplDialog* d = dlgbox_state.dialog;
  if (!d || !item->window) return 1;
  const int id = item->window;
  switch (item->kind) {
    case DLGBOX_TEXT: {
      if (!item->text) return 1;
      const std::string text = d->text(id).substr(0, std::size_t(std::max<int>(item->max_chars, 0)));
      std::memcpy(item->text, text.c_str(), text.size() + 1);
      calc_history_add(text.c_str(), CALC_KIND_TEXT);
      return 1;
    }
    case DLGBOX_CHOICE:
    case DLGBOX_CHOICE_BARE: item->selected = dlgbox_i16(d->list_selection(id)); return 1;
    case DLGBOX_BUTTON:
      if (item->style == DLGBOX_RADIO || item->style == DLGBOX_CHECK) item->checked = d->check(id);
      return 1;
    case DLGBOX_INT: {
      const std::string text = d->text(id).substr(0, kNumberText);
      calc_history_add(text.c_str(), CALC_KIND_INT);
      double v = 0;
      int ok = evaluate(text, &v);
      // Written as a negated comparison so that NaN, which fails every comparison, is refused too
      // and does not reach the integer cast. The range is symmetric: -32768 is refused, as is
      // 32767.5.
      if (ok && !(std::fabs(v) <= 32767)) {
        msg_show_boxed(13105, nullptr, 0);
        ok = 0;
      }
      if (ok) item->int_value = dlgbox_i16(static_cast<int>(v));
      // Rewritten from the item on success and on refusal: 12.7 is stored and shown as 12, and a
      // refused entry gives way to the last good number.
      d->set_text(id, std::to_string(item->int_value).c_str());
      return ok;
    }
    case DLGBOX_REAL: {
      const std::string text = d->text(id).substr(0, kNumberText);
      calc_history_add(text.c_str(), CALC_KIND_REAL);
      double v = 0;
      int ok = evaluate(text, &v);
      // A value the field cannot show or keep is refused as the integer range is.
      if (ok && !std::isfinite(v)) {
        msg_show_boxed(13105, nullptr, 0);
        ok = 0;
      }
      if (ok) item->real_value = v;
      d->set_text(id, real_text(*item, item->real_value).c_str());
      return ok;
    }
    // Combos and lists are stored by on_item_command instead, and a frame has nothing to store.
    default: return 1;
  }
}

// Decides what OK does: non-zero lets the dialog close, 0 keeps it open. A focused push button
// answers for itself; otherwise the first default button does, and without one nothing happens.
int dlgbox_on_ok() {
  plat::TmplDialog* d = dlgbox_state.dialog;
  DLGBOX_HEADER& h = header();
  if (h.focus >= 0 && h.focus < h.count) {
    DLGBOX_ITEM& focused = h.items[h.focus];
    if (focused.kind == DLGBOX_BUTTON && focused.style == DLGBOX_PUSH)
      return call_validate(focused) ? focused.close_code : 0;
  }
  for (int i = 0; i < h.count; ++i) {
    DLGBOX_ITEM& it = h.items[i];
    if (it.kind != DLGBOX_BUTTON || it.style != DLGBOX_DEFAULT) continue;
    // Remembered because moving the focus to the default button overwrites the header's index.
    const int before = h.focus;
    // The field that had the focus is committed by its own focus loss.
    if (d && it.window) d->set_focus(it.window);
    h.focus = dlgbox_i16(i);
    if (call_validate(it)) return it.close_code;
    // Goes back to where the user was unless the validator named another item. With field 2
    // focused and the default button at 5, a plain refusal returns to 2; a validator that sets 3
    // sends the focus to 3.
    if (h.focus == i) h.focus = dlgbox_i16(before);
    if (d) focus_header_item(*d);
    return 0;
  }
  return 0;
}

std::intptr_t dlgbox_field_wndproc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                   void* context) {
  auto* item = static_cast<DLGBOX_ITEM*>(context);
  if (!dlgbox_state.header) return 0;
  switch (message) {
    case plat::WM_SETFOCUS:
      header().focus = dlgbox_i16(index_of(item));
      call_notify(*item);
      return 0;
    case plat::WM_KILLFOCUS:
      // During closing the value is taken but not validated. Otherwise the validator runs only
      // after a successful commit, and buttons are left out because their clicks have already
      // stored their state.
      if (dlgbox_state.ending) dlgbox_commit_field(item);
      else if (item->kind != DLGBOX_BUTTON && dlgbox_commit_field(item)) call_validate(*item);
      return 0;
    case plat::WM_KEYDOWN: {
      const unsigned vk = static_cast<unsigned>(wparam);
      // Ctrl with Up or Down walks the input history inside a field; without Ctrl the keys are
      // left alone.
      if (is_field(*item) && (static_cast<unsigned>(lparam) & plat::KEYMOD_CTRL) &&
          (vk == plat::VK_UP || vk == plat::VK_DOWN)) {
        if (vk == plat::VK_UP) calc_history_prev_to_field(&d, item->window);
        else calc_history_next_to_field(&d, item->window);
        return 1;
      }
      if (vk == plat::VK_F1) {
        if (help_current_topic_value()) help_show_topic(help_current_topic_value());
        else help_show_keyword("Naznach.htm");
        return 1;
      }
      return 0;
    }
    case plat::WM_RBUTTONDOWN:
      if (is_field(*item) || item->kind == DLGBOX_COMBO) {
        pick_from_history(d, *item);
        return 1;
      }
      return 0;
    case plat::WM_DESTROY:
      // The control that has the focus loses it as the dialog goes.
      if (d.focus() == item->window) {
        // Marks the dialog as ending, so that a later focus loss neither validates nor moves the
        // focus while controls are going away.
        dlgbox_state.ending = 1;
        dlgbox_commit_field(item);
      }
      return 0;
    default: return 0;
  }
}

std::intptr_t dlgbox_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                              void* context) {
  (void)context, (void)lparam;
  if (!dlgbox_state.header) return 0;
  DLGBOX_HEADER& h = header();
  switch (message) {
    case plat::WM_INITDIALOG: {
      // Published first, because dlgbox_commit_field does nothing without it.
      dlgbox_state.dialog = &d;
      d.show(plat::IDOK, false);
      // The template's Cancel would stand among the made controls; Esc and the close box still cancel.
      d.show(plat::IDCANCEL, false);
      d.set_caption(h.title ? h.title : "");
      dlgbox_state.ending = 0;
      // Must precede the making of the controls: they are placed from the shifted rectangles, and
      // right-aligned fields measure from the frame set here.
      dlgbox_fit_frame(&h);
      d.move(0, {0, 0, h.frame.right - h.frame.left - 2 * kWindowBorder,
                 h.frame.bottom - h.frame.top - kCaptionHeight});
      wnd_center_on_desktop(d.handle());
      dlgbox_state.first_radio = dlgbox_state.last_radio = 0;
      for (int i = 0; i < h.count; ++i) {
        DLGBOX_ITEM* it = &h.items[i];
        const int id = control_id(i);
        // Clears the id an earlier run may have left, so that the tests for an existing control
        // hold while the others are still being made.
        it->window = 0;
        int ok = 1;
        switch (it->kind) {
          case DLGBOX_TEXT: ok = dlgbox_make_text_field(d, it, id); break;
          case DLGBOX_CHOICE:
          case DLGBOX_CHOICE_BARE:
          case DLGBOX_COMBO:
          case DLGBOX_COMBO2: ok = dlgbox_make_choice(d, it, id); break;
          case DLGBOX_LIST: ok = dlgbox_make_list(d, it, id); break;
          case DLGBOX_FRAME: ok = dlgbox_make_frame(d, it, id); break;
          case DLGBOX_BUTTON:
            // A button with a style outside this range gets no control, which is not a failure.
            if (it->style < DLGBOX_RADIO || it->style > DLGBOX_DEFAULT) break;
            ok = dlgbox_make_button(d, it, id);
            if (it->style == DLGBOX_RADIO && !dlgbox_state.first_radio) dlgbox_state.first_radio = id;
            dlgbox_state.last_radio = id;
            break;
          case DLGBOX_INT: ok = dlgbox_make_int_field(d, it, id); break;
          case DLGBOX_REAL: ok = dlgbox_make_real_field(d, it, id); break;
          default: break;
        }
        if (!ok) {
          // One control that cannot be made ends the dialog as cancelled, so the caller does not
          // get a half-built box.
          end_dialog(d, plat::IDCANCEL);
          return 0;
        }
      }
      focus_header_item(d);
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDCANCEL) {
        // Cancel asks no validator and rolls nothing back: fields committed so far keep their new
        // values in the items, and the caller has to go by the end code.
        end_dialog(d, plat::IDCANCEL);
        return 1;
      }
      if (id == plat::IDOK) {
        // The close code is only tested here, so this way out reports IDOK, whereas a clicked
        // closing button reports its validator's answer.
        if (dlgbox_on_ok()) end_dialog(d, plat::IDOK);
        return 1;
      }
      if (id >= DLGBOX_FIRST_ID && id < DLGBOX_FIRST_ID + h.count) {
        on_item_command(d, h.items[id - DLGBOX_FIRST_ID], code);
        return 1;
      }
      return 0;
    }
    case plat::WM_PAINT:
      for (int i = 0; i < h.count; ++i) {
        DLGBOX_ITEM& it = h.items[i];
        if (it.kind == DLGBOX_FRAME && it.paint && it.window) it.paint(d, it.window, it.paint_argument);
      }
      return 0;
    case plat::WM_DESTROY: dlgbox_state.dialog = nullptr; return 0;
    default: return 0;
  }
}

int dlgbox_run(DLGBOX_HEADER* h, int user, void* data) {
  // The state is shared by all runs, so it is saved and put back: a callback may open a second
  // box, which starts from a cleared state, and the outer box finds its header, dialog and radio
  // range again afterwards.
  const DLGBOX_STATE saved = dlgbox_state;
  dlgbox_state = {};
  dlgbox_state.header = h, dlgbox_state.user = user, dlgbox_state.data = data;
  dlgbox_layout_extent(h);
  const int r = dlg_run_template("DlgBox", plat::ui().main_window(), &dlgbox_dlg_proc, nullptr, 1);
  dlgbox_state = saved;
  return r;
}
