/*
 * Runs a modal dialog whose size follows from the caller's cell, grid and button measures.
 * cell_picker_run hands the CELL_PICKER to proc as context; init lays out the controls and fills
 * the list, and draw_cell paints each cell through the caller's paint function. The choice travels
 * back in the same struct, so picker must outlive the call. OK and a double click both end in
 * take_choice, while closing the window is turned into the Cancel command.
 */
#include "ui/styles/cell_picker.h"

#include <algorithm>

#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

namespace cell_pick {

constexpr const char* kTemplate = "FontPic";
constexpr int kList = 1300, kHidden[2] = {471, 101};
// The horizontal scroll bar under the list: the toolkits' usual height.
constexpr int kScrollBarHeight = 17;
constexpr int kHighlight = 13, kHighlightText = 14;

std::uint32_t sys(int index) { return plat::ui().system_color(index); }

// Four strips one pixel wide, all inside r, because its right and bottom edges are exclusive.
void frame_cell(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t colour) {
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, colour);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, colour);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

void init(plat::TmplDialog& d, const CELL_PICKER& p) {
  d.set_caption(p.caption.c_str());
  const plat::FontHandle font = plat::ui().dialog_font();
  // Eight columns of 30 give a width of 243; five rows of 40 give a height of 200 + 5 + 17 = 222.
  const int list_w = p.columns * p.cell_width + 3;
  const int list_h = p.rows * p.cell_height + 5 + kScrollBarHeight;
  d.move(kList, {8, 8, 8 + list_w, 8 + list_h});
  const int bw = p.button_width, bh = p.button_height;
  // Splits the spare width into three equal gaps. For width 243 and buttons of 60, e is 41: OK
  // spans 49 to 109 and Cancel 150 to 210, leaving 41 to the list's edge.
  const int e = (list_w - 2 * bw) / 3, y = list_h + 16;
  d.move(plat::IDOK, {e + 8, y, e + 8 + bw, y + bh});
  d.move(plat::IDCANCEL, {2 * e + 8 + bw, y, 2 * e + 8 + 2 * bw, y + bh});
  for (int id : kHidden) d.show(id, false);
  for (int id : {kList, int(plat::IDOK), int(plat::IDCANCEL), kHidden[0], kHidden[1]}) d.set_font(id, font);
  // Leaves 8 pixels right of the list and below the buttons, matching the margin at the top left.
  d.move(0, {0, 0, list_w + 16, list_h + 24 + bh});
  d.list_reset(kList);
  for (const CELL_PICKER::ITEM& item : p.items) {
    const int at = d.list_add(kList, item.label.c_str());
    // Data is attached at the position the list returned, so a failed add is skipped.
    if (at >= 0) d.list_set_data(kList, at, item.data);
  }
  if (p.selected >= 0 && p.selected < static_cast<int>(p.items.size())) d.list_select(kList, p.selected);
  // Centred after the resize, as the position depends on the final size.
  wnd_center_on_desktop(d.handle());
}

void draw_cell(const CELL_PICKER& p, const plat::DrawItem& it) {
  if (!it.surface || it.item_id < 0 || it.item_id >= static_cast<int>(p.items.size())) return;
  plat::Surface2D& s = *it.surface;
  const bool selected = (it.state & plat::ODS_SELECTED) != 0;
  const plat::UiRect& r = it.rect;
  // A cell 40 high with a label of 12 has its strip from 27 to 39. The max keeps an oversized
  // label from covering the top frame line.
  const plat::UiRect label{r.left + 1, std::max(r.top + 1, r.bottom - 1 - p.label_height), r.right - 1, r.bottom - 1};
  // The picture is painted for a full draw alone; selection changes redraw just the frame and
  // label.
  if (it.action & plat::ODA_DRAWENTIRE) {
    const plat::UiRect picture{r.left + 1, r.top + 1, r.right - 1, label.top};
    s.fill_rect(picture, sys(plat::COLOR_WINDOW));
    if (p.paint) {
      s.set_clip(&picture);
      p.paint(s, picture, it.item_data);
      s.set_clip(nullptr);
    }
  }
  frame_cell(s, r, selected ? sys(kHighlight) : sys(plat::COLOR_BTNSHADOW));
  s.fill_rect(label, selected ? sys(kHighlight) : sys(plat::COLOR_BTNFACE));
  const std::string& text = p.items[static_cast<std::size_t>(it.item_id)].label;
  int x = label.left + 2;
  if (p.centre_label) {
    int w = 0, h = 0;
    s.text_extent(text.c_str(), static_cast<int>(text.size()), &w, &h);
    // Text wider than the strip starts at its left edge and is clipped on the right.
    x = label.left + std::max(0, (label.right - label.left - w) / 2);
  }
  s.set_clip(&label);
  s.draw_text(x, label.top, text.c_str(), static_cast<int>(text.size()), selected ? sys(kHighlightText) : 0);
  s.set_clip(nullptr);
}

void take_choice(plat::TmplDialog& d, CELL_PICKER& p) {
  const int at = d.list_selection(kList);
  // With nothing selected, chosen is 0 and the dialog still ends with 1, so an item whose data is
  // 0 looks the same to the caller.
  p.chosen = at >= 0 ? d.list_data(kList, at) : 0;
  d.end(1);
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                   void* context) {
  CELL_PICKER& p = *static_cast<CELL_PICKER*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: init(d, p); return 1;
    case plat::WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<plat::MeasureItem*>(lparam)) {
        m->item_width = p.cell_width;
        m->item_height = p.cell_height;
      }
      return 1;
    case plat::WM_DRAWITEM:
      if (lparam) draw_cell(p, *reinterpret_cast<const plat::DrawItem*>(lparam));
      return 1;
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case plat::IDOK: take_choice(d, p); return 1;
        case plat::IDCANCEL: d.end(0); return 1;
        case kList:
          // A double click with no item selected is ignored.
          if (plat::hi_word(wparam) == plat::LBN_DBLCLK && d.list_selection(kList) >= 0) take_choice(d, p);
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace cell_pick

int cell_picker_run(plat::WindowHandle owner, CELL_PICKER& picker) {
  picker.chosen = 0;
  const int r = dlg_run_template(cell_pick::kTemplate, owner ? owner : plat::ui().main_window(), &cell_pick::proc,
                                 &picker, 1);
  // Any other dialog result counts as cancelled, and chosen then keeps the 0 set above.
  return r == 1 ? 1 : 0;
}
