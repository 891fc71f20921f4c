// The filtering combo box: an editable combo of a template dialog whose
// drop-down list keeps only the items that match the typed text (at its
// start, or anywhere), completing a prefix as it is typed; the matching part
// of each shown item is drawn inverted, and in two-column mode a second text
// follows in a column of its own. The dialog's procedure hands the control's
// notifications and owner-drawn items to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

class CAutoCombo {
 public:
  // Takes over the dialog's combo control; the drop-down is 400 pixels wide
  // in two-column mode, else 240.
  void Init(plat::TmplDialog* dialog, int id, int two_column, int second_column);
  // In two-column mode the text is split at its first tab into text and
  // second text; otherwise the whole text is the item.
  void AddItem(const char* text);
  void AddItem(const char* text, const char* second);
  // The current item and the list's selection; the parent hears CBN_SELCHANGE.
  void SetCurrent(int index);
  // The item of the selected entry (of entry 0 when none is selected); -1
  // when nothing is shown.
  int GetCurrent();
  // The item's text, or its second text when show_second is set; a negative
  // index is the current item.
  std::string GetItemText(int index);
  // The control's notification (CBN_EDITCHANGE, CBN_CLOSEUP, CBN_SETFOCUS,
  // CBN_KILLFOCUS) handled; the parent's procedure then handles the same code.
  void OnNotify(unsigned code);
  // An owner-drawn entry of the list.
  void DrawItem(const plat::DrawItem& item);

  int item_count() const { return static_cast<int>(items_.size()); }
  int shown_count() const { return static_cast<int>(shown_.size()); }
  // The item shown at a list position; -1 outside.
  int shown_item(int position) const;
  int dropdown_width() const { return two_column_ ? 400 : 240; }

  int match_anywhere = 0;
  int show_second = 0;
  std::string pattern;

  static bool Matches(const std::string& text, const std::string& pattern, bool anywhere);

 private:
  struct Item {
    std::string text, second;
  };
  void Rebuild(const std::string& filter);
  void OnEditChange();

  plat::TmplDialog* dialog_ = nullptr;
  int id_ = 0;
  std::vector<Item> items_;
  std::vector<std::uint16_t> shown_;  // the item of each list position
  int typed_length_ = 0;
  int second_column_ = 0;
  int current_ = 0;
  bool two_column_ = false;
};

constexpr unsigned CBN_CLOSEUP = 8;
