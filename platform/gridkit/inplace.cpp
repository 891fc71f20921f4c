/*
 * In-place editors that work without a window: a text edit and a drop-down list, made by one
 * shared factory according to the request's kind. Typed text and keys change an editor's own state
 * until a closing key, a choice or loss of focus ends the edit. The result then goes to the grid
 * through EndInPlaceEdit, after the request's callback (text edit) or the combo cell (list) has
 * heard of it. An editor reports its end once; later attempts do nothing.
 */
#include "platform/gridkit/inplace.h"

#include <algorithm>

#include "platform/gridkit/gridctrl.h"
#include "platform/text/codepage.h"

namespace gridkit {

namespace {

// The line edit (also the date-time edit, typed as text). It starts with
// the caret behind its text (or the whole text selected when asked), or with
// the typed character; typing replaces the selection.
class HeadlessEdit final : public CInPlaceEditor {
 public:
  HeadlessEdit(CGridCtrl& grid, EditorRequest request) : CInPlaceEditor(std::move(request)), grid_(grid) {
    text_ = request_.text;
    const int n = static_cast<int>(text_.size());
    sel_ = {request_.select_all ? 0 : n, n};
    const unsigned ch = request_.first_char;
    // Control codes and DEL open the editor without typing. A printable character replaces the
    // whole starting text, even without select_all; if the check refuses it, the starting text and
    // selection stay.
    if (ch >= 0x20 && ch != 0x7F) change(std::string(1, static_cast<char>(ch)), 1);
  }
  std::string Text() const override { return text_; }
  std::pair<int, int> GetSel() const override { return sel_; }
  void Type(std::string_view text) override {
    for (char c : text) {
      // A line break or tab ends the edit, and the rest of the text is dropped.
      if (c == '\r' || c == '\n') return Key(VK_RETURN, false);
      if (c == '\t') return Key(VK_TAB, false);
      const auto [a, b] = sel_;
      // With "abc" and selection {1, 2}, typing X gives "aXc" and caret 2.
      change(text_.substr(0, static_cast<std::size_t>(a)) + c + text_.substr(static_cast<std::size_t>(b)), a + 1);
    }
  }
  void Key(unsigned vk, bool shift) override {
    switch (vk) {
      case VK_BACK: {
        auto [a, b] = sel_;
        // Without a selection, the character before the caret becomes one: "abc" with caret 2
        // turns into "ac" with caret 1. At caret 0 nothing happens.
        if (a == b && a > 0) --a;
        if (a != b) change(text_.substr(0, static_cast<std::size_t>(a)) + text_.substr(static_cast<std::size_t>(b)), a);
        return;
      }
      case VK_ESCAPE:
        return end(VK_ESCAPE, request_.text, false);
      case VK_RETURN:
      case VK_TAB:
      case VK_UP:
      case VK_DOWN:
        return end(vk, text_, shift);
      default:
        return;
    }
  }
  void KillFocus() override { end(0, text_, false); }

 private:
  // A change the check refuses leaves text and selection as they were.
  void change(std::string text, int caret) {
    // The check judges the whole text as it would become, not the single character, and deletions
    // pass through it too.
    if (request_.check && !request_.check(text)) {
      if (!request_.silent) plat::ui().beep(0);
      return;
    }
    text_ = std::move(text);
    sel_ = {caret, caret};
  }
  void end(unsigned key, const std::string& text, bool shift) {
    if (ended_) return;
    // Set before the calls below, so that a KillFocus arriving while the grid closes the editor
    // cannot end the edit twice.
    ended_ = true;
    const EditorRequest r = request_;
    if (r.on_end) r.on_end(key, text);
    grid_.EndInPlaceEdit(r.row, r.col, key, text, shift);  // may destroy this editor's owner slot
  }
  CGridCtrl& grid_;
  std::string text_;
  std::pair<int, int> sel_;
  bool ended_ = false;
};

// The drop-down list: Choose picks an item, Escape cancels.
class HeadlessList final : public CInPlaceEditor {
 public:
  HeadlessList(CGridCtrl& grid, EditorRequest request) : CInPlaceEditor(std::move(request)), grid_(grid) {
    current_ = request_.current;
  }
  std::string Text() const override {
    return current_ >= 0 && current_ < static_cast<int>(request_.options.size())
               ? request_.options[static_cast<std::size_t>(current_)]
               : std::string("?");
  }
  int CurSel() const override { return current_; }
  void Type(std::string_view text) override {
    if (request_.letter_search) {
      // Each character moves on from the item the previous one reached, so repeating a letter
      // steps through its matches.
      for (const char ch : text) current_ = NextByLetter(request_.options, current_, ch);
      return;
    }
    // Typing picks the first item that starts with the text.
    for (std::size_t i = 0; i < request_.options.size(); ++i)
      if (request_.options[i].compare(0, text.size(), text) == 0) {
        current_ = static_cast<int>(i);
        return;
      }
  }
  void Key(unsigned vk, bool) override {
    const int n = static_cast<int>(request_.options.size());
    // Up and Down stop at the ends of the list; from no choice (-1), Down goes to item 0.
    if (vk == VK_DOWN && current_ + 1 < n) ++current_;
    else if (vk == VK_UP && current_ > 0) --current_;
    else if (vk == VK_RETURN || vk == VK_TAB) Choose(current_);
    else if (vk == VK_ESCAPE) Choose(-1);
  }
  void Choose(int index) override {
    if (ended_) return;
    ended_ = true;
    const EditorRequest r = request_;
    // An index past the end counts as a cancel, like a negative one.
    if (index >= static_cast<int>(r.options.size())) index = -1;
    current_ = index;
    // The combo cell hears the choice, or -1 for a cancel, before the grid ends the edit; a cell
    // of another class is passed over.
    if (auto* combo = dynamic_cast<CGridCellCombo*>(grid_.GetCell(r.row, r.col))) combo->ListChoice(index);
    if (index < 0) grid_.EndInPlaceEdit(r.row, r.col, VK_ESCAPE, r.text);
    else grid_.EndInPlaceEdit(r.row, r.col, VK_RETURN, Text());
  }
  // Losing the focus accepts the current item and reaches the grid as VK_RETURN, not as key 0;
  // with no current item it cancels.
  void KillFocus() override { Choose(current_); }

 private:
  CGridCtrl& grid_;
  int current_ = -1;
  bool ended_ = false;
};

class HeadlessFactory final : public EditorFactory {
 public:
  std::unique_ptr<CInPlaceEditor> Create(CGridCtrl& grid, const EditorRequest& request) override {
    if (request.kind == EditorKind::List) return std::make_unique<HeadlessList>(grid, request);
    return std::make_unique<HeadlessEdit>(grid, request);
  }
};

}  // namespace

// Searches behind current first, then from the start up to it, ignoring case; without another
// match current is returned. For {"Anna", "Boris", "Alla"} and 'a', 0 leads to 2, and 2 wraps back
// to 0.
int NextByLetter(const std::vector<std::string>& options, int current, char ch) {
  const std::string letter(1, ch);
  const auto starts = [&](int i) {
    const std::string& o = options[static_cast<std::size_t>(i)];
    return !o.empty() && plat::cp1251_equal_nocase(o.substr(0, 1), letter);
  };
  const int n = static_cast<int>(options.size());
  for (int i = std::max(current + 1, 0); i < n; ++i)
    if (starts(i)) return i;
  for (int i = 0; current > 0 && i < current && i < n; ++i)
    if (starts(i)) return i;
  return current;
}

// The factory is built on the first call and shared by all callers, which must not delete it.
EditorFactory& headless_editors() {
  static HeadlessFactory factory;
  return factory;
}

}  // namespace gridkit
