/*
 * Lets a macro's user pick one name from a list, shown either as plain text or as a grid of
 * pictures, and returns its number from 1, or 0 when nothing was picked. alter_pic_macro_list
 * copies the input into an AlterPicRun, which the dialog procedure gets as its context with each
 * message. The line height has to be known before the dialog starts, because placing, cell
 * measuring and drawing all use it. alter_pic_layout only computes rectangles, and alter_pic_place
 * applies them to the window.
 */
#include "ui/dialogs/alter_pic.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "input/txtlist.h"
#include "macro/macro_state.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/tmpl_lists.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

// The width of the widest name in the dialog font, which becomes the horizontal extent of the text
// list. Empty names count as 0 without being measured, and so does an empty list.
int alter_pic_names_extent(const std::vector<std::string>& names) {
  int widest = 0;
  for (const std::string& name : names) {
    int w = 0, h = 0;
    if (!name.empty()) plat::ui().text_size(plat::ui().dialog_font(), name.c_str(), &w, &h);
    widest = std::max(widest, w);
  }
  return widest;
}

namespace {

constexpr int kNameList = 1301, kPictureList = 1300, kNameFrame = 1401, kNameField = 1402, kPromptId = 1299;
// Four cells of 119 take 476 of the strip's 482 pixels, so a row of the grid holds four pictures.
constexpr int kListWidth = 360, kListHeight = 260, kStripWidth = 482, kCellWidth = 119, kCellExtra = 108;
constexpr int kButtonW = 90, kButtonH = 28;
constexpr std::uint32_t kWhite = 0x00FFFFFF, kStripText = 0x00000000;
// A horizontal scroll bar's height, as the system's metrics give it.
constexpr int kScrollHeight = 17;

// The state of one run. It lives on the stack of alter_pic_macro_list, which is enough because the
// call returns only after the dialog has ended.
struct AlterPicRun {
  std::vector<std::string> names, pictures;
  std::string caption, prompt;
  int alignment = 0;
  int selection = 0;  // in: the 0-based index to preselect; out: the 1-based choice
  int line_height = 16;
  bool with_pictures = false;
};

std::vector<std::string> alter_pic_lines(const TXT_LIST* list) {
  std::vector<std::string> out;
  if (!list) return out;
  // One buffer serves all lines, with one byte more than the longest line for the closing zero.
  std::string text(TXTLIST_LINE_MAX + 1, '\0');
  // Lines of a TXT_LIST are numbered from 1, so the loop includes the count itself.
  for (std::int32_t n = 1; n <= txtlist_count(list); ++n) {
    txtlist_get(list, n, text.data());
    // Going through c_str() ends the copy at the zero byte. Copying the buffer itself would give
    // every name the full buffer length, with remains of longer lines before it.
    out.emplace_back(text.c_str());
  }
  return out;
}

// The prompt's lines, split at CR LF (a lone CR or LF too).
std::vector<std::string> alter_pic_prompt_lines(const std::string& prompt) {
  // Starts with one line, so an empty prompt gives one empty line and a break at the end gives an
  // empty last one. "a", CR LF, LF, "b" gives three lines: "a", an empty one and "b".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    const char c = prompt[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < prompt.size() && prompt[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The prompt's size in the dialog font: the widest line, the lines' height.
void alter_pic_measure(const AlterPicRun& run, int* width, int* height) {
  *width = *height = 0;
  // A size of 0 by 0 tells alter_pic_layout to leave no room for a prompt.
  if (run.prompt.empty()) return;
  for (const std::string& line : alter_pic_prompt_lines(run.prompt)) {
    int w = 0, h = 0;
    // An empty line is measured as a blank, so text_size never gets an empty text. Its height
    // counts like that of any other line, since run.line_height is added and not h.
    plat::ui().text_size(plat::ui().dialog_font(), line.empty() ? " " : line.c_str(), &w, &h);
    *width = std::max(*width, w);
    *height += run.line_height;
  }
}

// Computes the layout, adds the prompt and then moves the template's controls. The prompt comes
// first because, if its control cannot be made, the layout is computed again without it, and the
// other controls must follow that second result.
void alter_pic_place(plat::TmplDialog& d, AlterPicRun& run) {
  int pw = 0, ph = 0;
  alter_pic_measure(run, &pw, &ph);
  ALTER_PIC_LAYOUT at = alter_pic_layout(run.with_pictures, pw, ph, static_cast<int>(run.names.size()),
                                         run.line_height, kScrollHeight);
  if (!run.prompt.empty()) {
    plat::TmplControl c;
    c.id = kPromptId;
    c.cls = plat::TmplClass::Static;
    c.style = run.alignment == 1 ? plat::SS_CENTER : run.alignment == 2 ? plat::SS_RIGHT : plat::SS_LEFT;
    c.rect = at.prompt;
    c.text = run.prompt;
    if (d.add_control(c)) {
      d.set_font(kPromptId, plat::ui().dialog_font());
    } else {  // no prompt window: the content starts at the top
      at = alter_pic_layout(run.with_pictures, 0, 0, static_cast<int>(run.names.size()), run.line_height,
                            kScrollHeight);
    }
  }
  // The two templates use different ids for their lists, and only the list of the form being shown
  // is moved.
  d.move(run.with_pictures ? kPictureList : kNameList, at.list);
  if (run.with_pictures) {
    d.move(kNameFrame, at.frame);
    d.move(kNameField, at.name);
  }
  d.move(plat::IDOK, at.ok);
  d.move(plat::IDCANCEL, at.cancel);
  d.move(0, {0, 0, at.client_width, at.client_height});
  const plat::UiRect r = plat::ui().window_rect(d.handle());
  // The window keeps its top left corner and takes the new size. Centring has to come after this,
  // as it depends on the final size.
  plat::ui().window_move(d.handle(), {r.left, r.top, r.left + at.client_width, r.top + at.client_height});
  wnd_center_on_desktop(d.handle());
}

void alter_pic_init(plat::TmplDialog& d, AlterPicRun& run) {
  if (!run.caption.empty()) d.set_caption(run.caption.c_str());
  alter_pic_place(d, run);
  const int list = run.with_pictures ? kPictureList : kNameList;
  for (const std::string& name : run.names) {
    const int index = d.list_add(list, name.c_str());
    // The item's data is its background colour, which alter_pic_draw fills the cell with.
    if (index >= 0 && run.with_pictures) d.list_set_data(list, index, kWhite);
  }
  if (!run.with_pictures) plat::tmpl_list_set_extent(d, kNameList, alter_pic_names_extent(run.names));
  const int count = static_cast<int>(run.names.size());
  if (count > 0) {
    // An initial index outside the list falls back to the first name: with 3 names, -1 and 3 both
    // select index 0.
    const int first = run.selection >= 0 && run.selection < count ? run.selection : 0;
    d.list_select(list, first);
    if (run.with_pictures) d.set_text(kNameField, run.names[static_cast<std::size_t>(first)].c_str());
  }
  // From here on the field holds the result, and 0 means that nothing has been chosen yet.
  run.selection = 0;
}

// A sunken frame of three shades around r.
void alter_pic_sunken(plat::Surface2D& s, const plat::UiRect& r) {
  const std::uint32_t dark = plat::ui().system_color(plat::COLOR_BTNSHADOW),
                      darker = plat::ui().system_color(plat::COLOR_3DDKSHADOW),
                      light = plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT);
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, dark);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, dark);
  s.fill_rect({r.left + 1, r.top + 1, r.right - 1, r.top + 2}, darker);
  s.fill_rect({r.left + 1, r.top + 1, r.left + 2, r.bottom - 1}, darker);
  // The light edges are drawn last, so they own the top right and bottom left corner pixels.
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, light);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, light);
}

// Draws the two-pixel ring that marks the selection. An unselected cell gets the same ring in the
// button face colour, which wipes out an earlier mark, so a change of selection needs no full
// redraw.
void alter_pic_border(plat::Surface2D& s, const plat::UiRect& cell, bool selected) {
  const plat::UiRect r{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
  const std::uint32_t c = plat::ui().system_color(selected ? 13 : plat::COLOR_BTNFACE);
  for (int k = 0; k < 2; ++k) {  // two pixels, so that a selection shows
    s.fill_rect({r.left + k, r.top + k, r.right - k, r.top + k + 1}, c);
    s.fill_rect({r.left + k, r.bottom - k - 1, r.right - k, r.bottom - k}, c);
    s.fill_rect({r.left + k, r.top + k, r.left + k + 1, r.bottom - k}, c);
    s.fill_rect({r.right - k - 1, r.top + k, r.right - k, r.bottom - k}, c);
  }
}

void alter_pic_draw(const AlterPicRun& run, const plat::DrawItem& item) {
  // An item number of -1, as an owner-drawn list sends for an empty list, ends here before it can
  // index the names.
  if (!item.surface || item.item_id < 0 || item.item_id >= static_cast<int>(run.names.size())) return;
  plat::Surface2D& s = *item.surface;
  const bool selected = (item.state & plat::ODS_SELECTED) != 0;
  if (item.action == plat::ODA_SELECT) {  // only the border changes
    alter_pic_border(s, item.rect, selected);
    return;
  }
  // With a line height of 16 a cell is 119 by 124. Taking 7 pixels off each side leaves 105 by
  // 110, the name strip takes the lowest 20, and the picture gets 101 by 87 above it.
  const plat::UiRect cell{item.rect.left + 7, item.rect.top + 7, item.rect.right - 7, item.rect.bottom - 7};
  s.fill_rect(cell, static_cast<std::uint32_t>(item.item_data));
  const plat::UiRect strip{cell.left, cell.bottom - (run.line_height + 4), cell.right, cell.bottom};
  s.fill_rect(strip, plat::ui().system_color(plat::COLOR_BTNFACE));
  const std::string& name = run.names[static_cast<std::size_t>(item.item_id)];
  // The clip keeps a long name inside its strip. It must be lifted again before the picture is
  // drawn, which lies outside the strip.
  s.set_clip(&strip);
  s.draw_text_centred(strip, name.c_str(), static_cast<int>(name.size()), kStripText);
  s.set_clip(nullptr);
  const plat::UiRect picture{cell.left + 2, cell.top + 2, cell.right - 2, strip.top - 1};
  // The picture list may be shorter than the names or hold empty lines. Such cells keep their
  // plain background and their name.
  if (static_cast<std::size_t>(item.item_id) < run.pictures.size()) {
    const std::string& file = run.pictures[static_cast<std::size_t>(item.item_id)];
    if (!file.empty()) {
      s.set_clip(&picture);
      filetype_dispatch_open(file.c_str(), &s, &picture);
      s.set_clip(nullptr);
    }
  }
  alter_pic_sunken(s, {item.rect.left + 4, item.rect.top + 4, item.rect.right - 4, item.rect.bottom - 4});
  // Comes after the sunken frame because the ring's inner line and the frame's outer line share
  // the same pixels, 4 in from the edge. A full draw and a mere change of selection thus end with
  // the same picture.
  alter_pic_border(s, item.rect, selected);
}

void alter_pic_choose(plat::TmplDialog& d, AlterPicRun& run) {
  const int index = d.list_selection(run.with_pictures ? kPictureList : kNameList);
  if (index < 0) return;  // nothing chosen: the dialog stays
  // The list counts from 0 and the result from 1, so that 0 stays free for a cancelled dialog.
  run.selection = index + 1;
  d.end(plat::IDOK);
}

std::intptr_t alter_pic_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context) {
  auto& run = *static_cast<AlterPicRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: alter_pic_init(d, run); return 1;
    case plat::WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<plat::MeasureItem*>(lparam); m && m->ctl_id == kPictureList) {
        m->item_width = kCellWidth;
        // A line height of 16 gives a cell of 124 pixels. alter_pic_layout uses the same sum for
        // the height of the list, so both must stay equal.
        m->item_height = run.line_height + kCellExtra;
        return 1;
      }
      return 0;
    case plat::WM_DRAWITEM:
      if (auto* item = reinterpret_cast<const plat::DrawItem*>(lparam); item && item->ctl_id == kPictureList) {
        alter_pic_draw(run, *item);
        return 1;
      }
      return 0;
    case plat::WM_CLOSE: d.end(0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      // A double click on an item counts as OK. Both paths go through alter_pic_choose, which
      // keeps the dialog open while nothing is selected.
      if (id == plat::IDOK || ((id == kNameList || id == kPictureList) && code == plat::LBN_DBLCLK)) {
        alter_pic_choose(d, run);
        return 1;
      }
      // Only the picture form has a name field to keep in step with the selection.
      if (id == kPictureList && code == plat::LBN_SELCHANGE) {
        const int index = d.list_selection(kPictureList);
        if (index >= 0 && index < static_cast<int>(run.names.size()))
          d.set_text(kNameField, run.names[static_cast<std::size_t>(index)].c_str());
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(0);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

// Computes every rectangle of the dialog from sizes alone, in client pixels. y is where the
// content starts: 8 without a prompt, and 16 below the prompt otherwise, so a prompt 32 high ends
// at 40 and the list starts at 56.
ALTER_PIC_LAYOUT alter_pic_layout(bool pictures, int prompt_width, int prompt_height, int count, int line_height,
                                  int scroll_height) {
  ALTER_PIC_LAYOUT at{};
  int y = 8;
  if (prompt_height > 0) {
    const int width = pictures ? kStripWidth : std::max(prompt_width, kListWidth);
    at.prompt = {8, 8, 8 + width, 8 + prompt_height};
    y = at.prompt.bottom + 16;
  }
  if (!pictures) {
    at.list = {8, y, 8 + kListWidth, y + kListHeight};
    at.ok = {68, y + 268, 68 + kButtonW, y + 268 + kButtonH};
    at.cancel = {218, y + 268, 218 + kButtonW, y + 268 + kButtonH};
    at.client_width = kListWidth + 16;
    // The buttons end at y + 296, which leaves a margin of 8 below them. Without a prompt the
    // client area is 376 by 312.
    at.client_height = y + 268 + 36;
    return at;
  }
  at.cell_width = kCellWidth;
  at.cell_height = line_height + kCellExtra;
  // Up to four names get one row of cells and more get two. Above eight the list has to scroll, so
  // the bar's height is added. With cells of 124 and a bar of 17, four names give 132, five give
  // 256 and nine give 273.
  const int list_h = (count < 5 ? 1 : 2) * at.cell_height + 8 + (count > 8 ? scroll_height : 0);
  at.list = {8, y, 8 + kStripWidth, y + list_h};
  const int y2 = at.list.bottom + 8;
  at.frame = {8, y2, 8 + kStripWidth, y2 + 24};
  // The name field lies 2 pixels inside its frame on each side.
  at.name = {10, y2 + 2, 10 + 478, y2 + 22};
  at.ok = {108, y2 + 32, 108 + kButtonW, y2 + 32 + kButtonH};
  at.cancel = {298, y2 + 32, 298 + kButtonW, y2 + 32 + kButtonH};
  at.client_width = kStripWidth + 16;
  at.client_height = y2 + 68;
  return at;
}

int alter_pic_macro_list(const TXT_LIST* names, const TXT_LIST* pictures, const char* caption, const char* prompt,
                         int alignment, int initial) {
  AlterPicRun run;
  run.names = alter_pic_lines(names);
  // The pointer decides the form and not the contents: a picture list that is present but empty
  // still opens the grid, with plain cells.
  run.with_pictures = pictures != nullptr;
  run.pictures = alter_pic_lines(pictures);
  run.caption = caption ? caption : "";
  run.prompt = prompt ? prompt : "";
  run.alignment = alignment;
  // initial counts from 0 while the result counts from 1: with initial 2 the third name is
  // preselected, and confirming it returns 3.
  run.selection = initial;
  int cw = 0, ch = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "9", &cw, &ch);
  // When the font gives no height, the default of 16 stays, so cells and strips never collapse.
  if (ch > 0) run.line_height = ch;
  const int code = dlg_run_template(run.with_pictures ? "AlterPic" : "Macro_List", plat::ui().main_window(),
                                    &alter_pic_proc, &run, 1);
  // Any end other than OK gives 0. Only the low 16 bits of the choice are returned, so numbers up
  // to 65535 come through unchanged.
  return code == plat::IDOK ? (run.selection & 0xFFFF) : 0;
}

void alter_pic_install() { macro_seams.alter_pic_macro_list = &alter_pic_macro_list; }
