/*
 * Lets the user pick or type a name in a run-time dialog built on the stack from four items: edit
 * line, list, OK and Cancel. name_choice_box fills the items, lays them out, runs the box and
 * carries the answer back into the caller's list, text and index. Choosing a row copies its text
 * into the edit line through g_name_edit, which is set just for the run, so one box can be open at
 * a time. The minimum length check and the information dialog of template 10010 stand apart from
 * this path.
 */
#include "ui/dialogs/namechoice.h"

#include <algorithm>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/vec.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgbox/dlgbox.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/dlgbox/dlgbox_layout.h"

namespace {

constexpr int kNameDoneText = 17002, kNameCancelText = 17001, kNameMargin = 8, kNameLengthMessage = 12528;
// These values index the items array and also bound the ranges handed to the layout calls, so the
// order here is the order in the box; the last one is the array's size.
enum { kNameEdit, kNameList, kNameDone, kNameCancel, kNameItemCount };

// The open box's edit line, for the list's selection callback.
DLGBOX_ITEM* g_name_edit = nullptr;

const char* name_row_text(const NAME_LIST* list, int row) {
  // Widened before the multiplication so that a long list cannot overflow int: row 3 of 80-byte
  // items starts at byte 240.
  return list->items + static_cast<std::ptrdiff_t>(row) * list->item_size;
}

// Needs limit + 1 bytes in out, and text must not be null. A longer text is cut; a limit of 0 or
// less gives an empty string.
void name_copy_limited(char* out, const char* text, int limit) {
  const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(std::max(limit, 0)));
  std::memcpy(out, text, n);
  out[n] = '\0';
}

void name_list_select(DLGBOX_ITEM* list) {
  if (!g_name_edit || list->selected < 0 || list->selected >= list->count || !list->first_item) return;
  // The limit leaves room for the terminator: with max_chars 80, at most 79 characters are copied.
  name_copy_limited(g_name_edit->text, list->first_item + static_cast<std::ptrdiff_t>(list->selected) * list->stride,
               g_name_edit->max_chars - 1);
  dlgbox_update_control(g_name_edit);
}

// Cancel has the same close code as OK; this answer is what sets it apart.
int name_cancel_pressed(DLGBOX_HEADER*, int, int) { return 2; }

// Exchanges no values with its caller, so taking and giving back do nothing. Destroy deletes the
// object, which therefore has to come from new, as udc_trinity_install makes it.
class UdcTrinityDlg final : public DlgEntryObject {
 public:
  void TakeValues(void* const*, int) override {}
  int Run() override { return dlg_run_template("#10010", plat::ui().main_window(), &proc, nullptr, 1); }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
    if (message == plat::WM_CLOSE) d.end(plat::IDCANCEL);
    if (message == plat::WM_COMMAND && (plat::lo_word(wparam) == plat::IDOK || plat::lo_word(wparam) == plat::IDCANCEL))
      d.end(static_cast<int>(plat::lo_word(wparam)));
    return message == plat::WM_INITDIALOG ? 0 : 1;
  }
};

}  // namespace

void udc_trinity_install() {
  dlg_entry_seams.CUDCTrinityDlg = [](int) -> DlgEntryObject* { return new UdcTrinityDlg; };
}

int name_choice_box(plat::WindowHandle, const char* title, NAME_LIST* list, char* text, int max_length,
                    int free_text, int* index) {
  if (!list || list->item_size <= 0 || list->count < 0) return 0;
  char edit[NAME_CHOICE_TEXT_MAX + 1] = "";
  DLGBOX_ITEM items[kNameItemCount];
  int selected = list->selected;
  if (text) {
    name_copy_limited(edit, text, NAME_CHOICE_TEXT_MAX - 1);
    // A row equal to the initial text overrides list->selected. The loop does not stop at a match,
    // so among equal rows the last one is selected; with an empty text the list's own selection
    // stands.
    for (int row = 0; edit[0] && row < list->count; ++row)
      if (std::strcmp(name_row_text(list, row), edit) == 0) selected = row;
  }
  DLGBOX_ITEM& e = items[kNameEdit];
  e.kind = DLGBOX_TEXT;
  e.label = " ";
  e.max_chars = static_cast<std::int16_t>(std::clamp(max_length, 1, NAME_CHOICE_TEXT_MAX));
  e.width_chars = 30;
  e.text = edit;
  DLGBOX_ITEM& l = items[kNameList];
  l.kind = DLGBOX_LIST;
  l.first_item = list->items;
  // The item's count is 16 bits wide; rows past 32767 are not offered.
  l.count = static_cast<std::int16_t>(std::min(list->count, 32767));
  l.stride = static_cast<std::int16_t>(list->item_size);
  l.selected = static_cast<std::int16_t>(selected);
  l.visible_rows = static_cast<std::int16_t>(std::clamp(list->visible_rows, 1, 30));
  l.width_chars = 30;
  l.close_code = 1;  // a double click confirms
  l.on_select = &name_list_select;
  // These strings must live until the box has run, because the captions point into them.
  const std::string done = txt_load(kNameDoneText), cancel = txt_load(kNameCancelText);
  items[kNameDone].kind = items[kNameCancel].kind = DLGBOX_BUTTON;
  items[kNameDone].style = DLGBOX_DEFAULT;
  items[kNameDone].caption = done.c_str();
  items[kNameDone].close_code = 1;
  items[kNameCancel].style = DLGBOX_PUSH;
  items[kNameCancel].caption = cancel.c_str();
  items[kNameCancel].close_code = 1;
  items[kNameCancel].validate = &name_cancel_pressed;
  DLGBOX_HEADER header;
  header.title = title;
  header.count = kNameItemCount;
  header.items = items;
  dlgbox_layout(&header);
  // The column returns the y below the list, where the row of buttons is then placed.
  const int y = dlgbox_stack_column(&header, 0, kNameMargin, kNameMargin, kNameMargin, kNameEdit, kNameList);
  dlgbox_place_range(&header, y, kNameMargin, kNameDone, kNameCancel);
  g_name_edit = &e;
  const int r = dlgbox_run(&header, 0, nullptr);
  // The edit item and its buffer are locals here, so the pointer must not outlast the run.
  g_name_edit = nullptr;
  // On anything but OK the caller's list, text and index stay untouched.
  if (r != 1) return r == 3 ? 2 : r;
  list->selected = l.selected;
  // Without free_text the selected row replaces whatever was typed; if no row is selected, the
  // typed text is kept and may turn out not to be in the list.
  if (!free_text && l.selected >= 0 && l.selected < list->count)
    name_copy_limited(edit, name_row_text(list, l.selected), e.max_chars - 1);
  if (text) std::strcpy(text, edit);
  int found = -1;
  // Takes the first equal row. With first_index 1, a match at row 2 gives index 3.
  for (int row = 0; row < list->count && found < 0; ++row)
    if (std::strcmp(name_row_text(list, row), edit) == 0) found = row;
  if (index) *index = found < 0 ? -1 : list->first_index + found;
  return 1;
}

int value_min_length_check(double value) {
  // A value equal to the tolerance passes; negative values and NaN fail the comparison and are
  // refused.
  if (value >= geo_tolerance) return 1;
  msg_show(kNameLengthMessage, nullptr, 0);
  return 0;
}
