/*
 * Keeps two lists in step: items_ holds each added entry for good, while shown_ holds the item
 * index behind each position of the control's drop-down. Typing narrows or refills shown_ and the
 * control together, and closing the list or gaining the focus refills both. Item indices and list
 * positions therefore differ while a filter is active, and conversions go through shown_. Init has
 * to run first, because without a dialog the items are only recorded and the control never
 * receives them.
 */
#include "ui/dialogs/autocombo.h"

#include <algorithm>

#include "core/text/textutil.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace {

constexpr std::uint32_t kACNormalText = 0xFF0000, kACNormalSecond = 0x008000, kACSelectedSecond = 0x00FFFF;  // 0x00BBGGRR
constexpr int kACHighlight = 13, kACHighlightText = 14;

// Works byte by byte, so the result has the same length as the input and an offset found in it is
// valid in the original text; DrawItem depends on that. The unsigned cast keeps bytes above 127
// from reaching text_to_lower as negative values.
std::string ac_lowered(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(text_to_lower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// An empty pattern matches every text in both modes, which is how Rebuild("") restores the full
// list. A text shorter than the pattern fails the prefix test: "ab" does not match "abc".
bool CAutoCombo::Matches(const std::string& text, const std::string& pattern, bool anywhere) {
  const std::string t = ac_lowered(text), p = ac_lowered(pattern);
  return anywhere ? t.find(p) != std::string::npos : t.compare(0, p.size(), p) == 0;
}

void CAutoCombo::Init(plat::TmplDialog* dialog, int id, int two_column, int second_column) {
  dialog_ = dialog;
  id_ = id;
  two_column_ = two_column != 0;
  second_column_ = second_column;
}

void CAutoCombo::AddItem(const char* text) {
  const std::string whole = text ? text : "";
  // Only the first tab splits: "A\tB\tC" gives "A" and "B\tC".
  const std::size_t tab = two_column_ ? whole.find('\t') : std::string::npos;
  if (tab == std::string::npos) AddItem(whole.c_str(), "");
  else AddItem(whole.substr(0, tab).c_str(), whole.substr(tab + 1).c_str());
}

void CAutoCombo::AddItem(const char* text, const char* second) {
  items_.push_back({text ? text : "", second ? second : ""});
  shown_.push_back(static_cast<std::uint16_t>(items_.size() - 1));
  if (dialog_) dialog_->list_add(id_, items_.back().text.c_str());
}

int CAutoCombo::shown_item(int position) const {
  return position >= 0 && position < shown_count() ? shown_[static_cast<std::size_t>(position)] : -1;
}

void CAutoCombo::SetCurrent(int index) {
  current_ = index;
  if (!dialog_) return;
  // The index names an item, so its list position has to be looked up; an item that is filtered
  // out clears the selection.
  const auto at = std::find(shown_.begin(), shown_.end(), index);
  dialog_->list_select(id_, at == shown_.end() ? -1 : static_cast<int>(at - shown_.begin()));
  // Sent last, so a parent that asks for the current item while handling it already gets the new
  // one. The id goes in the low word and the notification code in the high word.
  dialog_->send(plat::WM_COMMAND, static_cast<std::uintptr_t>(id_) | (std::uintptr_t{plat::CBN_SELCHANGE} << 16), 0);
}

int CAutoCombo::GetCurrent() {
  const int selected = dialog_ ? dialog_->list_selection(id_) : -1;
  return shown_item(selected < 0 ? 0 : selected);
}

std::string CAutoCombo::GetItemText(int index) {
  if (index < 0) index = current_;
  // current_ may be -1, or 0 with no items, so it is range-checked like a caller's index.
  if (index < 0 || index >= item_count()) return {};
  const Item& item = items_[static_cast<std::size_t>(index)];
  return show_second ? item.second : item.text;
}

void CAutoCombo::Rebuild(const std::string& filter) {
  shown_.clear();
  if (dialog_) dialog_->list_reset(id_);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!Matches(items_[i].text, filter, match_anywhere != 0)) continue;
    shown_.push_back(static_cast<std::uint16_t>(i));
    if (dialog_) dialog_->list_add(id_, items_[i].text.c_str());
  }
}

void CAutoCombo::OnEditChange() {
  const std::string typed = dialog_->text(id_);
  // Equal length counts as well. With "b" completed to "beta", Backspace removes only the selected
  // "eta" and leaves "b" at its old length; the rebuild branch then skips completion, which would
  // otherwise put "eta" straight back.
  const bool rebuilt = typed.empty() || static_cast<int>(typed.size()) <= typed_length_;
  // Characters were taken away: the items they had hidden may match again.
  if (rebuilt) Rebuild(typed);
  typed_length_ = static_cast<int>(typed.size());
  // Runs from the end so that an erased position does not shift those still to be visited, and
  // shown_ and the control lose the same entry.
  for (int position = shown_count() - 1; position >= 0; --position) {
    if (Matches(items_[shown_[static_cast<std::size_t>(position)]].text, typed, match_anywhere != 0)) continue;
    shown_.erase(shown_.begin() + position);
    dialog_->list_delete(id_, position);
  }
  if (rebuilt || shown_.empty() || match_anywhere) {
    dialog_->set_text(id_, typed.c_str());
    dialog_->edit_select(id_, static_cast<int>(typed.size()), static_cast<int>(typed.size()));
  } else {
    // The first match completes the text; its completed part stays selected.
    dialog_->list_select(id_, 0);
    // The item's own spelling replaces the typed one: "be" becomes "Beta" with "ta" selected, so
    // the next key overwrites the completion.
    dialog_->set_text(id_, items_[shown_[0]].text.c_str());
    dialog_->edit_select(id_, static_cast<int>(typed.size()), -1);
  }
  pattern = typed;
}

void CAutoCombo::OnNotify(unsigned code) {
  if (!dialog_) return;
  switch (code) {
    case plat::CBN_EDITCHANGE: OnEditChange(); break;
    case CBN_CLOSEUP: {
      const int selected = dialog_->list_selection(id_);
      // Has to be read before Rebuild, while positions still refer to the filtered list. With
      // shown_ {1, 4}, position 1 is item 4; after the refill, position and item index are equal,
      // so current_ can be selected directly.
      if (selected >= 0) current_ = shown_item(selected);
      Rebuild("");
      dialog_->list_select(id_, current_ >= 0 && current_ < shown_count() ? current_ : -1);
      break;
    }
    case plat::CBN_SETFOCUS:
      Rebuild("");
      if (!items_.empty()) {
        dialog_->list_select(id_, current_ >= 0 && current_ < shown_count() ? current_ : -1);
        dialog_->edit_select(id_, 0, -1);
      }
      // With the length back at 0, the first typed character counts as growth and can be
      // completed.
      typed_length_ = 0;
      break;
    case plat::CBN_KILLFOCUS: {
      const int selected = dialog_->list_selection(id_);
      if (selected >= 0) current_ = shown_item(selected);
      break;
    }
    default: break;
  }
}

void CAutoCombo::DrawItem(const plat::DrawItem& item) {
  const int index = shown_item(item.item_id);
  if (index < 0 || !item.surface) return;
  plat::Surface2D& s = *item.surface;
  const bool selected = (item.state & plat::ODS_SELECTED) != 0;
  const std::uint32_t background = plat::ui().system_color(selected ? kACHighlight : plat::COLOR_WINDOW);
  const std::uint32_t ink = selected ? plat::ui().system_color(kACHighlightText) : kACNormalText;
  s.fill_rect(item.rect, background);
  const std::string& text = items_[static_cast<std::size_t>(index)].text;
  const std::string low = ac_lowered(text), pat = ac_lowered(pattern);
  int x = item.rect.left + 5;
  const int y = item.rect.top + 2;
  std::size_t at = 0;
  while (at < text.size()) {
    // An empty pattern is treated as no match, since find would report a hit of zero length each
    // time and the loop would not advance. With match_anywhere, "banana" and "an" give a plain
    // "b", two inverted "an" and a plain "a".
    const std::size_t hit = pat.empty() ? std::string::npos : low.find(pat, at);
    const bool counts = hit != std::string::npos && (match_anywhere || hit == 0);
    const std::size_t plain_end = counts ? hit : text.size();
    int cx = 0, cy = 0;
    if (plain_end > at) {
      const int n = static_cast<int>(plain_end - at);
      s.draw_text(x, y, text.data() + at, n, ink);
      s.text_extent(text.data() + at, n, &cx, &cy);
      x += cx;
    }
    if (!counts) break;
    // The match opaque with the colours swapped.
    const int n = static_cast<int>(pat.size());
    s.text_extent(text.data() + hit, n, &cx, &cy);
    s.fill_rect({x, y, x + cx, y + cy}, ink);
    s.draw_text(x, y, text.data() + hit, n, background);
    x += cx;
    at = hit + pat.size();
    if (!match_anywhere) {
      if (at < text.size()) {
        const int rest = static_cast<int>(text.size() - at);
        s.draw_text(x, y, text.data() + at, rest, ink);
        s.text_extent(text.data() + at, rest, &cx, &cy);
        x += cx;
      }
      break;
    }
  }
  if (two_column_) {
    const std::string& second = items_[static_cast<std::size_t>(index)].second;
    // Starts at the fixed column, or 10 pixels after a text that reaches too far: with left 0 and
    // column 100, a text ending at 120 puts it at 130.
    const int column = std::max(x + 10, item.rect.left + second_column_);
    s.draw_text(column, y, second.data(), static_cast<int>(second.size()), selected ? kACSelectedSecond : kACNormalSecond);
  }
}
