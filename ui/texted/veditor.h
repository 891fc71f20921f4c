// The editor over one EDIT_TEXT: a caret, a stream selection, insert and
// overwrite, the backend's clipboard and undo and redo in groups. Any number
// of views (windows) share one editor; they are told of changes through
// EditViewLink. Every user operation is one edit group and one undo group,
// so one undo reverts it whole; typing runs on into the same undo group
// while each character follows the last one typed.
//
// Positions beyond the text are clamped; nothing here fails loudly. File
// errors are EDIT_TEXT's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"
#include "ui/texted/edit_text.h"

class EDIT_VIEW;
struct ColourRun;

// Command ids, forwarded by the window class from its menu and keys.
enum : int {
  EDC_UP = 1602,
  EDC_DOWN = 1603,
  EDC_LEFT = 1604,
  EDC_RIGHT = 1605,
  EDC_PAGE_UP = 1606,
  EDC_PAGE_DOWN = 1607,
  EDC_HOME = 1608,
  EDC_END = 1609,
  EDC_TEXT_START = 1610,
  EDC_TEXT_END = 1611,
  EDC_SELECT_TEXT_END = 1621,
  EDC_SELECT_FIRST = 1622,  // 1622..1630: 1602..1610 extending the selection
  EDC_SELECT_LAST = 1630,
  EDC_TOGGLE_INSERT = 1641,
  EDC_ENTER = 1642,
  EDC_COPY = 1643,
  EDC_DELETE_LINES = 1644,
  EDC_DELETE = 1645,
  EDC_BACKSPACE = 1646,
  EDC_PASTE = 1647,
  EDC_UNDO = 1648,
  EDC_REDO = 1649,
  EDC_SELECT_ALL = 1658,
  EDC_CUT = 1659,
};

// One undo record: kind 2 replaced lines, kind 4 replaced characters.
struct EDIT_UNDO {
  std::uint8_t group = 0;
  std::int16_t caret_column = 1;
  std::int32_t caret_line = 1;
  std::uint8_t kind = 0;  // 0 = empty
  std::int32_t line = 0;
  std::int16_t column = 0;  // kind 4
  std::int32_t removed = 0;
  std::int32_t inserted = 0;
  std::vector<std::string> removed_lines;  // kind 2
  std::string removed_chars;               // kind 4
};

// What a view needs to hear from its editor.
class EditViewLink {
 public:
  virtual ~EditViewLink() = default;
  // Lines first..last changed and the line count moved by delta; extra_first..
  // extra_last (0, 0 for none) want repainting too.
  virtual void TextChanged(std::int32_t first, std::int32_t last, std::int32_t delta, std::int32_t extra_first,
                           std::int32_t extra_last) = 0;
  // The selection changed between a and b.
  virtual void SelectionChanged(EDIT_POS a, EDIT_POS b) = 0;
  // The current view only: keep the caret in sight, then show it.
  virtual void ScrollToCaret() = 0;
  virtual void UpdateCaret() = 0;
};

class VEDITOR {
 public:
  VEDITOR();
  virtual ~VEDITOR();
  VEDITOR(const VEDITOR&) = delete;
  VEDITOR& operator=(const VEDITOR&) = delete;

  // The operations the views and the window class call.
  virtual void TypeChar(char c);
  virtual int KeyPressed(int /*key*/) { return 1; }
  virtual void ExtraRange(std::int32_t /*line*/, std::int32_t* first, std::int32_t* last) { *first = *last = 0; }
  virtual void TextChangedHook() {}
  virtual void LineChanging(std::int32_t /*line*/, bool /*replay*/) {}
  virtual void LineRemoved(std::int32_t /*line*/, bool /*replay*/) {}
  virtual void LineInserted(std::int32_t /*line*/, bool /*replay*/) {}
  virtual void CaretMoved(std::int16_t /*column*/, std::int32_t /*line*/) {}
  virtual void ModifiedChanged(bool /*flag*/) {}
  virtual void InsertModeChanged(bool /*mode*/) {}
  virtual void CommandStatesChanged() {}
  // Colours: the text's style and colours, the selection's, the window's.
  virtual void TextColours(std::uint8_t* style, std::uint32_t* text, std::uint32_t* back);
  virtual void SelectionColours(std::uint32_t* text, std::uint32_t* back) {
    *text = 0xFFFFFF;
    *back = 0;
  }
  virtual std::uint32_t WindowColour();
  // The runs of a line for the background (pass 0) or text (pass 1); how many.
  virtual int LineRuns(std::int32_t line, int pass, ColourRun* runs, int room);

  // Views: windows of the window layer showing this text. AttachView answers
  // 1 when the window became a view, 0 when it is no window or already one.
  int AttachView(plat::WindowHandle window, plat::WindowHandle vbar = nullptr, plat::WindowHandle hbar = nullptr);
  void DetachView(plat::WindowHandle window);
  EDIT_VIEW* FindView(plat::WindowHandle window) const;
  // Gives the view the focus (null: the current or the first view).
  void ActivateView(plat::WindowHandle window);
  // A message of a view's window; false when not handled (pass it on).
  bool HandleMessage(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                     std::intptr_t* result);
  void ScrollCommand(bool vertical, int request, int position);
  void ScrollCurrentView(std::int32_t top, std::int32_t left);
  void KeepCaretVisible();
  void RepaintRange(EDIT_POS a, EDIT_POS b, bool all_views);
  // The open edit group's first changed line and its column range.
  std::int32_t GroupFirstLine() const { return first_changed_; }
  std::int32_t GroupFirstColumn() const { return first_col_; }
  std::int32_t GroupLastColumn() const { return last_col_; }

  // Editing; lines and columns from 1.
  void ReplaceChars(std::int32_t line, std::int32_t column, std::int32_t remove, std::string_view chars, bool replay);
  void DeleteChars(std::int32_t line, std::int32_t first_column, std::int32_t last_column);
  void InsertChars(std::int32_t line, std::int32_t column, std::string_view chars);
  void OverwriteChar(std::int32_t line, std::int32_t column, char c);
  void ReplaceLines(std::int32_t line, std::int32_t remove, std::vector<std::string> insert, bool replay);
  void DeleteLine(std::int32_t line);
  void InsertLine(std::int32_t after, std::string_view chars, bool replay = false);
  void SplitLine(std::int32_t line, std::int32_t column);
  void JoinLines(std::int32_t line);
  void DeleteSelection(bool at_caret);
  void Backspace();
  void NewLine();
  void DeleteSelectedLines();
  void CopySelection();
  void PasteClipboard();
  void UndoRedo(int redo);

  // The caret.
  void MoveCaret(std::int32_t column, std::int32_t line, bool extend);
  void PlaceCaret(std::int32_t column, std::int32_t line);
  void CaretCommand(int id);
  EDIT_POS StepPosition(EDIT_POS p, int step) const;

  void BeginEditGroup();
  void EndEditGroup();
  void BeginUndoGroup();
  void EndUndoGroup();

  std::int32_t LineLength(std::int32_t line) const;
  // 0 without a selection; with break_length -1 only whether there is one;
  // else the selected bytes, break_length for each line break.
  std::int32_t SelectionSize(int break_length) const;
  std::string SelectedText() const;  // CR LF breaks
  // Whether an undo step is there to take.
  bool CanUndo() const { return !undo_list.empty() || (open_.kind != 0 && record_target_ != 1); }
  // Performs one command id; 1 when the id is the editor's.
  int DoCommand(int id);

  // Replaces the whole text (a file loaded): no undo, not modified.
  void ResetText();
  void SetModified(bool flag);
  void SetInsertMode(bool mode);

  EDIT_TEXT text;
  std::vector<EditViewLink*> views;
  EditViewLink* current_view = nullptr;
  std::int32_t top_line = 1;
  std::int16_t left_column = 1;
  EDIT_POS caret;
  std::int32_t visible_lines = 1;
  std::int16_t visible_columns = 1;
  bool anchor = true;
  EDIT_POS sel_start, sel_end;
  bool insert_mode = true;
  bool modified = false;
  std::vector<EDIT_UNDO> undo_list, redo_list;

 private:
  void NoteChange(std::int32_t line, std::int32_t first_column, std::int32_t last_column);
  void AddUndoRecord(EDIT_UNDO x);
  bool MergeOpenRecord(EDIT_UNDO& x);
  void CloseOpenRecord();
  void ApplyUndoRecord(EDIT_UNDO& r, bool replay);
  void UpdateSelection(EDIT_POS old_caret, bool extend);
  void SetCaretPos(std::int32_t column, std::int32_t line);
  void NotifyViews(std::int32_t first, std::int32_t last, std::int32_t delta, std::int32_t extra_first,
                   std::int32_t extra_last);
  // Typing goes on in the current undo group while it continues the open record.
  bool ContinuesTyping() const;
  void BeginTypingGroup();

  EDIT_UNDO open_;
  std::uint8_t record_target_ = 0;  // 1: the redo list
  std::uint8_t replay_ = 0;         // 0 normal, 1 undoing, 2 redoing
  std::uint16_t undo_depth_ = 0;
  std::uint8_t group_ = 0;
  std::uint16_t edit_depth_ = 0;
  std::int32_t start_count_ = 0;
  std::int32_t first_changed_ = 0, last_changed_ = 0;
  std::int32_t first_col_ = 0, last_col_ = 0;
  std::vector<std::unique_ptr<EDIT_VIEW>> owned_views_;
};
