/*
 * Measures dialog items into rectangles at the origin, then moves those rectangles into columns
 * and rows without changing their size. Measuring has to come first, because stacking and row
 * placement take widths and heights from the rectangles. A row is centred against the bounds of
 * the whole dialog, so the columns it sits under must already be in place. The last routine works
 * on the running dialog instead and copies an item's state into its live control.
 */
#include "ui/dialogs/dlgbox/dlgbox_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text/numbers/numtext.h"
#include "frame/commands/cmdreg.h"

namespace {

int width_of(const DLGBOX_ITEM& it) { return it.rect.right - it.rect.left; }
int height_of(const DLGBOX_ITEM& it) { return it.rect.bottom - it.rect.top; }

void move_to(DLGBOX_ITEM& it, int x, int y) {
  const int w = width_of(it), h = height_of(it);
  // Width and height are taken before the assignment, so a move never resizes the item.
  it.rect = {dlgbox_i16(x), dlgbox_i16(y), dlgbox_i16(x + w), dlgbox_i16(y + h)};
}

int label_width(const DLGBOX_ITEM& it) {
  if (!it.label || !*it.label) return 0;
  int w = 0, h = 0;
  dlgbox_text_size(it.label, &w, &h);
  return w;
}

}  // namespace

// Works in two passes, since the common width of the push buttons is known only once every item
// has been measured. The second pass also moves items that were not measured to the origin; they
// keep the size the caller gave them.
void dlgbox_layout(DLGBOX_HEADER* dialog) {
  int dw = 0, dh = 0;
  dlgbox_digit_size(&dw, &dh);
  int widest_push = 0;
  for (int i = 0; i < dialog->count; ++i) {
    DLGBOX_ITEM& it = dialog->items[i];
    int w = 0, h = 0;
    switch (it.kind) {
      case DLGBOX_TEXT:
        w = label_width(it) + it.width_chars * dw + 5, h = dh + 4;
        break;
      case DLGBOX_CHOICE:
      case DLGBOX_CHOICE_BARE: {
        int longest = 0;
        for (int k = 0; it.items && k < it.count; ++k)
          longest = std::max(longest, static_cast<int>(std::strlen(it.items[k] ? it.items[k] : "")));
        // With no label, a longest choice of 8 characters and a digit 7 wide, this gives (8 + 3) *
        // 7 + 5 + 16 = 98. Null entries count as empty, and a null array leaves just the three
        // spare digits.
        w = label_width(it) + (longest + 3) * dw + 5 + DLGBOX_ARROW_WIDTH, h = dh + 4;
        break;
      }
      case DLGBOX_LIST:
        w = (it.width_chars + 3) * dw + DLGBOX_ARROW_WIDTH, h = it.visible_rows * dh + 8;
        break;
      case DLGBOX_FRAME: {
        // Skips the assignment below the switch, so a frame without text keeps its own size.
        if (!it.frame_text) continue;
        int tw = 0, th = 0;
        dlgbox_text_size(it.frame_text, &tw, &th);
        w = tw + 10, h = th + 10;
        break;
      }
      case DLGBOX_BUTTON: {
        const bool push = dlgbox_is_push(it);
        const bool has_text = it.caption && *it.caption;
        int tw = 0, th = 0;
        // A push button without a caption is measured as one space, so that it still gets the
        // height of a text line.
        if (push || has_text) dlgbox_text_size(has_text ? it.caption : " ", &tw, &th);
        if (push) w = tw + 20, h = th + 10, widest_push = std::max(widest_push, w);
        else if (has_text) w = DLGBOX_CHECK_WIDTH + tw + 5, h = th + 4;
        else w = h = DLGBOX_CHECK_WIDTH;
        break;
      }
      case DLGBOX_COMBO:
      case DLGBOX_COMBO2:
        w = label_width(it) + (it.width_chars + 3) * dw + 5 + DLGBOX_ARROW_WIDTH, h = dh + 4;
        break;
      case DLGBOX_INT:
      case DLGBOX_REAL:
        w = label_width(it) + it.width_chars * dw + 9, h = dh + 4;
        break;
      default: continue;  // placeholders and unknown kinds keep their rectangle
    }
    it.rect = {it.rect.left, it.rect.top, dlgbox_i16(it.rect.left + w), dlgbox_i16(it.rect.top + h)};
  }
  for (int i = 0; i < dialog->count; ++i) {
    DLGBOX_ITEM& it = dialog->items[i];
    // Push buttons of 60 and 85 both become 85 wide; heights are left alone.
    if (dlgbox_is_push(it)) it.rect.right = dlgbox_i16(it.rect.left + widest_push);
    move_to(it, 0, 0);
  }
}

// The range is inclusive; an empty one returns y unchanged. The result can be passed on as the y
// of the next column or of the button row.
int dlgbox_stack_column(DLGBOX_HEADER* dialog, int mode, int x, int y, int gap, int first, int last) {
  if (mode < 0 || mode > 3) return y;
  int e = 32767, f = -32767;
  for (int i = first; i <= last; ++i) {
    // The column's width must be found before the loop below starts moving items. After
    // dlgbox_layout all left edges are 0, so it equals the widest item.
    e = std::min<int>(e, dialog->items[i].rect.left);
    f = std::max<int>(f, dialog->items[i].rect.right);
  }
  const int column = f - e;
  for (int i = first; i <= last; ++i) {
    DLGBOX_ITEM& it = dialog->items[i];
    const int w = width_of(it);
    int at = x;
    // For x 10, a column of 120 and an item of 80, centring gives 30 and right alignment gives 50.
    if (mode == 1) at = x + (column - w) / 2;
    else if (mode == 2) at = x + column - w;
    if (mode == 3) it.right_align = 1;
    move_to(it, at, y);
    y = it.rect.bottom + gap;
  }
  return y;
}

void dlgbox_place_range(DLGBOX_HEADER* dialog, int y, int gap, int first, int last) {
  DLGBOX_RECT all{};
  // The row's own items count in these bounds too, at wherever they stand before the move.
  dlgbox_bounds(dialog, &all);
  int row = 0;
  for (int i = first; i <= last; ++i) row += width_of(dialog->items[i]) + gap;
  row -= gap;
  // Three buttons of 80 with gap 10 make a row of 260. In a dialog 300 wide it starts at 20; in
  // one 200 wide x is -30, so all items move right by 30 and the row starts at 5.
  int x = (all.right - row) / 2;
  if (x < 0) {
    for (int i = 0; i < dialog->count; ++i) {
      DLGBOX_ITEM& it = dialog->items[i];
      move_to(it, it.rect.left - x, it.rect.top);
    }
    x = 5;
  }
  for (int i = first; i <= last; ++i) {
    move_to(dialog->items[i], x, y);
    x += width_of(dialog->items[i]) + gap;
  }
}

void dlgbox_init_range(DLGBOX_ITEM* items, int first, int count, const std::int32_t* option_ids, int default_index) {
  for (int k = 0; k < count; ++k) {
    DLGBOX_ITEM& it = items[first + k];
    it.kind = DLGBOX_BUTTON;
    it.style = first + k == default_index ? DLGBOX_DEFAULT : DLGBOX_PUSH;
    it.close_code = 1;
    const KEYWORD_RECORD* keyword = keyword_find(option_ids[k]);
    // The caption borrows the keyword's text without copying it, so that text must outlive the
    // item. An unknown id or a keyword without a prompt gives an empty caption.
    it.caption = keyword && keyword->prompt ? keyword->prompt : "";
  }
}

void dlgbox_update_control(DLGBOX_ITEM* item) {
  plat::TmplDialog* d = dlgbox_state.dialog;
  // Does nothing before the control is made or when no dialog is running, so callers may change an
  // item at any time.
  if (!d || !item->window) return;
  const int id = item->window;
  const bool on = item->disabled == 0;
  // Only for kinds whose id names a label. A button's id is the button itself, so its case must
  // not call this.
  const auto label = [&] {
    if (!item->id) return;
    d->enable(item->id, on);
    d->set_text(item->id, item->label ? item->label : "");
  };
  char text[TEXT_NUMBER_SIZE];
  switch (item->kind) {
    case DLGBOX_TEXT:
      d->enable(id, on);
      d->set_text(id, item->text ? item->text : "");
      label();
      break;
    case DLGBOX_CHOICE:
    case DLGBOX_CHOICE_BARE:
    case DLGBOX_COMBO:
    case DLGBOX_COMBO2:
      // Choices and combos get only their enabled state here; their entries, selection and label
      // text stay as they are.
      d->enable(id, on);
      if (item->id) d->enable(item->id, on);
      break;
    case DLGBOX_FRAME: d->set_text(id, item->frame_text ? item->frame_text : ""); break;
    case DLGBOX_BUTTON:
      d->set_text(id, item->caption ? item->caption : "");
      d->enable(id, on);
      break;
    case DLGBOX_INT:
      d->enable(id, on);
      std::snprintf(text, sizeof text, "%d", item->int_value);
      d->set_text(id, text);
      label();
      break;
    case DLGBOX_REAL:
      d->enable(id, on);
      d->set_text(id, text_format_number(item->real_value, item->width_chars, item->decimals, 1, 0, 0, text));
      label();
      break;
    default: break;
  }
}
