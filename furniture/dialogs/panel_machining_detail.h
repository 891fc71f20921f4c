// What the machining pages share inside the dialogs: language fields, number
// texts, combo look-ups and the map code pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/dialogs/panel_sheet.h"
#include "platform/ui/dlg_template.h"

namespace panel_machining_detail {

constexpr int kMachNamesText = 29495, kMachSlotTexts = 29391, kMachMapPairs = 29399, kMachValueChecks = 5119;

std::string mach_field_text(int id, int n);
std::string mach_number_text(double v);
// The index of the entry whose item data is `data`; -1 when none.
int mach_index_of_data(plat::TmplDialog& d, int id, std::intptr_t data);
// The caption and number pairs of the map codes, nothing selected.
void mach_fill_maps(plat::TmplDialog& d, int id);
// The selection's item data; `none` without a selection.
std::intptr_t mach_selected_data(plat::TmplDialog& d, int id, std::intptr_t none);
// A box with the text, the control then focused.
void mach_error_box(plat::TmplDialog& d, int id, const std::string& text);

// After an accepted change of the item at `current`: the page's after-change
// step, the item read back into the edit buffer when the object was rebuilt
// (the rebuild fills its run-time fields), and no preview of the old state.
template <class Item>
void mach_apply_change(COrdelPanelPage& page, const std::vector<Item>& items, int current, Item* edit) {
  page.AfterChange();
  if (page.Sheet->AutoApply && current >= 0 && current < int(items.size())) *edit = items[std::size_t(current)];
  page.ClearPreview();
}

}  // namespace panel_machining_detail
