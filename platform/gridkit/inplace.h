// In-place editors: the line edit, the drop-down list and the date-time edit
// that a cell opens over itself. An editor ends exactly once, through its
// grid's EndInPlaceEdit with the key that ended it and its text (Escape gives
// the text the editor started with). The headless form keeps the text and
// takes typed characters and keys from tests; the Qt view makes real widgets.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace gridkit {

class CGridCtrl;
struct GridImageList;

enum class EditorKind { Text, List, DateTime };

// What an editor starts with.
struct EditorRequest {
  EditorKind kind = EditorKind::Text;
  int row = -1, col = -1;
  plat::UiRect rect{};
  unsigned id = 0;          // the control id the kit gives it
  unsigned first_char = 0;  // a typed character replaces the text; VK_LBUTTON keeps it
  std::string text;         // the cell's text
  std::vector<std::string> options;  // List
  int current = -1;                  // List: the item chosen at the start
  int style = 3;                     // List: 2 drop-down (with an edit), 3 list
  int list_height = 0;               // List: the dropped list's height; 0 the view's choice
  int list_width = 0;                // List: the dropped list's width; 0 the cell's
  std::shared_ptr<const GridImageList> images;  // List: a picture per option
  // List: a typed character picks the next option with that first letter
  // (after the current one, then from the first); else the first option
  // starting with the typed text.
  bool letter_search = false;
  // Text: a change the check refuses is undone (with a beep unless silent),
  // the text and its selection as they were before it; null accepts all.
  std::function<bool(std::string_view)> check;
  bool silent = false;
  bool select_all = false;  // Text: the whole text starts selected (else the caret is at its end)
  // Text: told as the edit ends, before the grid hears of it, with the key
  // that ended it (0: the focus left) and the text.
  std::function<void(unsigned key, const std::string& text)> on_end;
};

class CInPlaceEditor {
 public:
  virtual ~CInPlaceEditor() = default;
  virtual std::string Text() const = 0;
  // List: the item chosen now (-1 none).
  virtual int CurSel() const { return -1; }
  // Text: the selection (start, end; equal for a caret).
  virtual std::pair<int, int> GetSel() const { return {0, 0}; }
  // Typing and keys as the user gives them (tests drive the headless form
  // with these): printable Windows-1251 characters go into the text;
  // Enter, Tab, the arrows and Escape end the edit.
  virtual void Type(std::string_view text) = 0;
  virtual void Key(unsigned vk, bool shift = false) = 0;
  // List: picks an item (-1: the choice is cancelled) and ends the edit.
  virtual void Choose(int index) { (void)index; }
  // The focus leaves the editor: it ends accepted, key 0.
  virtual void KillFocus() = 0;
  // The grid has let the editor go (ended, or its cell gone): it stops
  // showing and takes no more input. It is destroyed later, once the call
  // that ended it has returned.
  virtual void Retire() {}
  const EditorRequest& Request() const { return request_; }

 protected:
  explicit CInPlaceEditor(EditorRequest request) : request_(std::move(request)) {}
  EditorRequest request_;
};

// Makes editors; the Qt view installs its own on the grid it shows.
class EditorFactory {
 public:
  virtual ~EditorFactory() = default;
  virtual std::unique_ptr<CInPlaceEditor> Create(CGridCtrl& grid, const EditorRequest& request) = 0;
};

// The option after `current` whose first letter is ch (letter case aside),
// else one before it (that only when current is above 0); else current.
int NextByLetter(const std::vector<std::string>& options, int current, char ch);

// The headless editors.
EditorFactory& headless_editors();

}  // namespace gridkit
