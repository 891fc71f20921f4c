/*
 * Carries out the editor's text changes, undo and redo, clipboard work, caret moves and selection.
 * Keys and commands enter through TypeChar and DoCommand, and their text edits end in ReplaceChars
 * or ReplaceLines, which change the text, note the touched lines and build an undo record. An edit
 * group gathers the noted lines and tells the views once, when its outermost level ends; an undo
 * group gives its records one number, so they are undone together. UndoRedo runs records back
 * through the same two functions, which thereby record the opposite step. Lines and columns count
 * from 1, and sel_end lies just after the selection.
 */
#include "ui/texted/veditor.h"

#include <algorithm>
#include <utility>

#include "platform/ui/ui.h"

namespace {

constexpr std::int16_t col16(std::int32_t c) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(c, 1, EDIT_MAX_LINE + 1));
}

}  // namespace

std::int32_t VEDITOR::LineLength(std::int32_t line) const {
  if (line < 1 || line > text.LineCount()) return 0;
  return static_cast<std::int32_t>(text.lines[line - 1].size());
}

// ---- edit and undo groups -------------------------------------------------

void VEDITOR::BeginEditGroup() {
  // Groups nest, and only the outermost level resets the range. A first_changed_ of 0 means
  // nothing was noted yet, as lines count from 1.
  if (edit_depth_++ > 0) return;
  start_count_ = text.LineCount();
  first_changed_ = last_changed_ = first_col_ = last_col_ = 0;
}

void VEDITOR::NoteChange(std::int32_t line, std::int32_t first_column, std::int32_t last_column) {
  if (first_changed_ == 0 || line < first_changed_) {
    first_changed_ = line;
    first_col_ = first_column;
    last_col_ = last_column;
  } else if (line == first_changed_) {
    first_col_ = std::min(first_col_, first_column);
    last_col_ = std::max(last_col_, last_column);
  }
  last_changed_ = std::max(last_changed_, line);
}

void VEDITOR::EndEditGroup() {
  if (edit_depth_ == 0 || --edit_depth_ > 0) return;
  if (first_changed_ == 0) return;
  // The text may have shrunk under the caret, so it is clamped again before the views hear of the
  // change.
  SetCaretPos(caret.column, caret.line);
  std::int32_t ef = 0, el = 0;
  ExtraRange(first_changed_, &ef, &el);
  NotifyViews(first_changed_, last_changed_, text.LineCount() - start_count_, ef, el);
  TextChangedHook();
  first_changed_ = last_changed_ = first_col_ = last_col_ = 0;
}

void VEDITOR::NotifyViews(std::int32_t first, std::int32_t last, std::int32_t delta, std::int32_t extra_first,
                          std::int32_t extra_last) {
  for (EditViewLink* v : views) v->TextChanged(first, last, delta, extra_first, extra_last);
}

void VEDITOR::BeginUndoGroup() {
  // The number wraps from 255 to 0; records are compared for equal groups, not for order.
  if (undo_depth_++ == 0) group_ = static_cast<std::uint8_t>(group_ + 1);
}

void VEDITOR::EndUndoGroup() {
  if (undo_depth_ > 0) --undo_depth_;
}

// True while the caret stands within or right after the characters of the open record: one at
// column 5 with 3 inserted accepts columns 5 to 8 on its line. BeginTypingGroup then keeps the
// group number, so MergeOpenRecord can add the next key and one undo takes back the whole run.
bool VEDITOR::ContinuesTyping() const {
  return replay_ == 0 && open_.kind == 4 && open_.group == group_ && record_target_ == 0 &&
         sel_start == sel_end && open_.line == caret.line && caret.column >= open_.column &&
         caret.column <= open_.column + open_.inserted;
}

void VEDITOR::BeginTypingGroup() {
  if (undo_depth_ == 0 && ContinuesTyping())
    ++undo_depth_;
  else
    BeginUndoGroup();
}

// ---- recording ------------------------------------------------------------

void VEDITOR::SetModified(bool flag) {
  if (modified == flag) return;
  modified = flag;
  ModifiedChanged(flag);
}

// Widens the open record by a small step that touches it, keeping the caret from before the first
// step. Typing at columns 5 and 6 gives column 5 with 2 inserted; two backspaces bring that to 0,
// and a third moves the record to column 4 with 1 removed. A step that belongs to another group or
// list, or lies elsewhere, returns false and gets its own record.
bool VEDITOR::MergeOpenRecord(EDIT_UNDO& x) {
  EDIT_UNDO& o = open_;
  if (o.kind != x.kind || o.group != x.group || record_target_ != replay_) return false;
  if (x.kind == 2 && x.removed <= 1 && x.inserted <= 1) {
    if (x.line >= o.line && x.line < o.line + o.inserted) {
      o.inserted += x.inserted - x.removed;  // a line made in this step goes at once
      return true;
    }
    if (x.line == o.line + o.inserted) {
      o.removed += x.removed;
      o.inserted += x.inserted;
      o.removed_lines.insert(o.removed_lines.end(), x.removed_lines.begin(), x.removed_lines.end());
      return true;
    }
    if (x.removed == 1 && x.line == o.line - 1) {
      o.removed_lines.insert(o.removed_lines.begin(), x.removed_lines.begin(), x.removed_lines.end());
      o.line -= 1;
      o.removed += x.removed;
      o.inserted += x.inserted;
      return true;
    }
    return false;
  }
  if (x.kind == 4 && x.line == o.line && x.removed <= 1 && x.inserted <= 1) {
    if (x.column >= o.column && x.column < o.column + o.inserted) {
      o.inserted += x.inserted - x.removed;
      return true;
    }
    if (x.column == o.column + o.inserted) {
      o.removed_chars += x.removed_chars;
      o.removed += x.removed;
      o.inserted += x.inserted;
      return true;
    }
    if (x.removed == 1 && x.column == o.column - 1) {
      o.removed_chars.insert(0, x.removed_chars);
      o.column = static_cast<std::int16_t>(o.column - 1);
      o.removed += x.removed;
      o.inserted += x.inserted;
      return true;
    }
  }
  return false;
}

void VEDITOR::AddUndoRecord(EDIT_UNDO x) {
  SetModified(true);
  if (MergeOpenRecord(x)) return;
  // Closing comes before the clear: an undone step still open for the redo list is pushed there
  // and then cleared with the rest. The other way round it would outlive the new edit as a redo
  // step.
  CloseOpenRecord();
  if (replay_ == 0) redo_list.clear();
  open_ = std::move(x);
  record_target_ = replay_;
}

void VEDITOR::CloseOpenRecord() {
  // Kind 0 means no record is open. Records made during an undo, target 1, go to the redo list;
  // those from plain edits and from a redo go to the undo list.
  if (open_.kind == 0) return;
  (record_target_ == 1 ? redo_list : undo_list).push_back(std::move(open_));
  open_ = EDIT_UNDO{};
}

// Puts the removed content back in place of the inserted amount. The replacement records itself,
// which builds the matching step for the opposite list. The caret then returns to where it stood
// before the recorded edit.
void VEDITOR::ApplyUndoRecord(EDIT_UNDO& r, bool replay) {
  if (r.kind == 2)
    ReplaceLines(r.line, r.inserted, std::move(r.removed_lines), replay);
  else if (r.kind == 4)
    ReplaceChars(r.line, r.column, r.inserted, r.removed_chars, replay);
  PlaceCaret(r.caret_column, r.caret_line);
}

void VEDITOR::UndoRedo(int redo) {
  CloseOpenRecord();
  std::vector<EDIT_UNDO>& list = redo ? redo_list : undo_list;
  if (!list.empty()) {
    if (redo) SetModified(true);
    const std::uint8_t group = list.back().group;
    BeginEditGroup();
    BeginUndoGroup();
    // 1 sends the new records to the redo list and 2 to the undo list, so the list being emptied
    // does not grow during the loop.
    replay_ = redo ? 2 : 1;
    while (!list.empty() && list.back().group == group) {
      EDIT_UNDO r = std::move(list.back());
      list.pop_back();
      ApplyUndoRecord(r, true);
    }
    EndEditGroup();
    EndUndoGroup();
    replay_ = 0;
  }
  if (!redo && undo_list.empty() && !(open_.kind != 0 && record_target_ != 1)) SetModified(false);
  CommandStatesChanged();
}

// ---- characters and lines -------------------------------------------------

void VEDITOR::ReplaceChars(std::int32_t a, std::int32_t b, std::int32_t r, std::string_view s, bool replay) {
  // Replaces r characters at line a, column b by s. Missing lines and a gap before b are first
  // filled with empty lines and spaces, which are recorded like any edit, so undo removes them
  // too.
  if (a < 1 || b < 1 || b > EDIT_MAX_LINE + 1) return;
  while (text.LineCount() < a) InsertLine(text.LineCount(), {}, replay);
  while (LineLength(a) < b - 1) ReplaceChars(a, LineLength(a) + 1, 0, " ", replay);
  const std::int32_t len = LineLength(a);
  // Both counts are cut to what is possible: in a line of 6 characters with b 4 and r 10, r
  // becomes 3; s is then cut to the room left below EDIT_MAX_LINE.
  r = std::clamp<std::int32_t>(std::min(r, len - (b - 1)), 0, EDIT_MAX_LINE);
  const std::int32_t room = EDIT_MAX_LINE - (len - r);
  const std::int32_t n = std::max<std::int32_t>(0, std::min<std::int32_t>(static_cast<std::int32_t>(s.size()), room));
  if (r == 0 && n == 0) return;

  std::string& line = text.lines[a - 1];
  EDIT_UNDO x;
  x.group = group_;
  x.caret_column = caret.column;
  x.caret_line = caret.line;
  x.kind = 4;
  x.line = a;
  x.column = col16(b);
  x.removed = r;
  x.inserted = n;
  x.removed_chars = line.substr(b - 1, r);
  NoteChange(a, b, r == n ? b + n : len);
  LineChanging(a, replay);
  line.replace(b - 1, r, s.substr(0, n));
  AddUndoRecord(std::move(x));
}

void VEDITOR::DeleteChars(std::int32_t line, std::int32_t first_column, std::int32_t last_column) {
  if (last_column >= first_column) ReplaceChars(line, first_column, last_column - first_column + 1, {}, false);
}

void VEDITOR::InsertChars(std::int32_t line, std::int32_t column, std::string_view chars) {
  ReplaceChars(line, column, 0, chars, false);
}

void VEDITOR::OverwriteChar(std::int32_t line, std::int32_t column, char c) {
  ReplaceChars(line, column, 1, std::string_view(&c, 1), false);
}

void VEDITOR::ReplaceLines(std::int32_t a, std::int32_t c, std::vector<std::string> insert, bool replay) {
  const std::int32_t count = text.LineCount();
  // a may be one past the last line, which appends. The count is cut to the lines from a on: with
  // 10 lines, a 9 and c 5 remove 2.
  a = std::clamp<std::int32_t>(a, 1, count + 1);
  c = std::clamp<std::int32_t>(c, 0, count - a + 1);
  const auto k = static_cast<std::int32_t>(insert.size());
  if (c == 0 && k == 0) return;
  EDIT_UNDO x;
  x.group = group_;
  x.caret_column = caret.column;
  x.caret_line = caret.line;
  x.kind = 2;
  x.line = a;
  x.removed = c;
  x.inserted = k;
  // Removal stays at index a - 1, as each erase moves the next line up. LineRemoved runs while the
  // old line is still there, LineInserted once the new one is in place.
  for (std::int32_t i = 0; i < c; ++i) {
    NoteChange(a, 1, LineLength(a) + 1);
    LineRemoved(a, replay);
    x.removed_lines.push_back(std::move(text.lines[a - 1]));
    text.lines.erase(text.lines.begin() + (a - 1));
  }
  for (std::int32_t i = 0; i < k; ++i) {
    std::string& l = insert[i];
    if (l.size() > EDIT_MAX_LINE) l.resize(EDIT_MAX_LINE);
    text.lines.insert(text.lines.begin() + (a - 1 + i), std::move(l));
    LineInserted(a + i, replay);
    NoteChange(a + i, 1, LineLength(a + i) + 1);
  }
  AddUndoRecord(std::move(x));
}

void VEDITOR::DeleteLine(std::int32_t line) { ReplaceLines(line, 1, {}, false); }

void VEDITOR::InsertLine(std::int32_t after, std::string_view chars, bool replay) {
  ReplaceLines(after + 1, 0, {std::string(chars)}, replay);
}

// Splitting hello at column 3 leaves he and puts llo on a new line below. At column 1 an empty
// line goes in above instead, so the line moves down whole without its characters being rewritten.
void VEDITOR::SplitLine(std::int32_t a, std::int32_t b) {
  while (text.LineCount() < a) InsertLine(text.LineCount(), {});
  if (b <= 1) {
    InsertLine(a - 1, {});
    return;
  }
  const std::int32_t len = LineLength(a);
  if (len >= b - 1) {
    const std::string tail = text.lines[a - 1].substr(b - 1);
    ReplaceChars(a, b, len - (b - 1), {}, false);
    InsertLine(a, tail);
  } else {
    InsertLine(a, {});
  }
}

// Merges the line after a into a. With room for only 3 more characters, joining hello moves hel up
// and leaves lo below.
void VEDITOR::JoinLines(std::int32_t a) {
  if (a < 1 || a >= text.LineCount()) return;
  if (LineLength(a) == 0) {
    DeleteLine(a);
    return;
  }
  const std::string next = text.lines[a];
  const std::int32_t room = EDIT_MAX_LINE - LineLength(a);
  if (static_cast<std::int32_t>(next.size()) <= room) {
    DeleteLine(a + 1);
    if (!next.empty()) InsertChars(a, LineLength(a) + 1, next);
    return;
  }
  // What does not fit stays on the next line rather than being cut off.
  if (room <= 0) return;
  InsertChars(a, LineLength(a) + 1, std::string_view(next).substr(0, room));
  DeleteChars(a + 1, 1, room);
}

// ---- selection operations -------------------------------------------------

void VEDITOR::DeleteSelection(bool at_caret) {
  EDIT_POS first, last;
  if (sel_start == sel_end) {
    if (!at_caret) return;
    first = last = caret;
  } else {
    first = sel_start;
    // sel_end lies after the selection, so one step back gives the last position to delete. A line
    // break is a position too, at the column after the last character.
    last = StepPosition(sel_end, -1);
  }
  PlaceCaret(first.column, first.line);
  for (std::int32_t l = last.line; l >= first.line; --l) {
    if (l > first.line && l < last.line) {
      DeleteLine(l);
      continue;
    }
    const std::int32_t len = LineLength(l);
    const std::int32_t from = l == first.line ? first.column : 1;
    const std::int32_t to = l == last.line ? last.column : len + 1;
    DeleteChars(l, from, std::min(to, len));
    if (to > len) JoinLines(l);
  }
}

void VEDITOR::Backspace() {
  if (sel_start != sel_end) {
    DeleteSelection(false);
    return;
  }
  // Steps back and deletes what is there; from column 1 that is the break after the previous line,
  // so the two lines join. At the start of the text StepPosition stays put and nothing happens.
  const EDIT_POS p = StepPosition(caret, -1);
  if (p == caret) return;
  PlaceCaret(p.column, p.line);
  DeleteSelection(true);
}

void VEDITOR::TypeChar(char c) {
  BeginEditGroup();
  BeginTypingGroup();
  if (sel_start != sel_end) DeleteSelection(false);
  const EDIT_POS at = caret;
  if (insert_mode || at.column > LineLength(at.line))
    InsertChars(at.line, at.column, std::string_view(&c, 1));
  else
    OverwriteChar(at.line, at.column, c);
  MoveCaret(at.column + 1, at.line, false);
  EndEditGroup();
  EndUndoGroup();
  CommandStatesChanged();
}

void VEDITOR::NewLine() {
  // In overwrite mode Enter changes no text. On the last line SetCaretPos holds the line, so the
  // caret goes to that line's column 1.
  if (!insert_mode) {
    MoveCaret(1, caret.line + 1, false);
    return;
  }
  BeginEditGroup();
  BeginUndoGroup();
  DeleteSelection(false);
  SplitLine(caret.line, caret.column);
  MoveCaret(1, caret.line + 1, false);
  EndEditGroup();
  EndUndoGroup();
  CommandStatesChanged();
}

void VEDITOR::DeleteSelectedLines() {
  BeginEditGroup();
  BeginUndoGroup();
  // Copied because PlaceCaret collapses the selection. With nothing selected both ends lie on one
  // line, and that line is deleted.
  const EDIT_POS first = sel_start, last = sel_end;
  PlaceCaret(first.column, first.line);
  for (std::int32_t l = last.line; l >= first.line; --l) DeleteLine(l);
  PlaceCaret(caret.column, caret.line);
  EndEditGroup();
  EndUndoGroup();
  CommandStatesChanged();
}

std::int32_t VEDITOR::SelectionSize(int break_length) const {
  if (sel_start == sel_end) return 0;
  if (break_length == -1) return 1;
  std::int32_t size = 0;
  for (std::int32_t l = sel_start.line; l <= sel_end.line; ++l) {
    const std::int32_t len = LineLength(l);
    const std::int32_t from = l == sel_start.line ? sel_start.column : 1;
    if (l < sel_end.line) {
      size += std::max(0, len - from + 1) + break_length;
    } else {
      const std::int32_t to = sel_end.column - 1;
      size += std::max(0, std::min(to, len) - from + 1);
      if (to > len) size += break_length;
    }
  }
  return size;
}

std::string VEDITOR::SelectedText() const {
  std::string out;
  if (sel_start == sel_end) return out;
  for (std::int32_t l = sel_start.line; l <= sel_end.line; ++l) {
    const std::int32_t len = LineLength(l);
    const std::int32_t from = l == sel_start.line ? sel_start.column : 1;
    const std::int32_t to = l < sel_end.line ? len : std::min<std::int32_t>(sel_end.column - 1, len);
    if (to >= from) out.append(text.lines[l - 1], from - 1, to - from + 1);
    if (l < sel_end.line || sel_end.column - 1 > len) out += "\r\n";
  }
  return out;
}

void VEDITOR::CopySelection() {
  if (sel_start == sel_end) return;
  plat::ui().set_clipboard_text(SelectedText());
  CommandStatesChanged();
}

void VEDITOR::PasteClipboard() {
  std::string clip = plat::ui().clipboard_text();
  if (const auto nul = clip.find('\0'); nul != std::string::npos) clip.resize(nul);
  if (clip.empty()) return;
  BeginEditGroup();
  BeginUndoGroup();
  DeleteSelection(false);
  std::int32_t line = caret.line, column = caret.column;
  std::size_t at = 0;
  bool broke = false;
  while (at < clip.size()) {
    const std::string piece = edit_clean_piece(edit_next_piece(clip, at, broke), 1);
    // At column 1 a piece that ends in a break goes in as a line of its own, which spares the
    // split; the existing line moves down and takes what follows.
    if (column == 1 && broke) {
      InsertLine(line - 1, std::string_view(piece).substr(0, EDIT_MAX_LINE));
      ++line;
      continue;
    }
    const std::int32_t before = LineLength(line);
    InsertChars(line, column, piece);
    // Advances by the characters that really went in, as InsertChars may cut the piece: a line
    // growing from 4 to 6 moves column 3 to 5. Taking column - 1 when it is larger leaves out
    // padding spaces.
    column += std::max<std::int32_t>(0, LineLength(line) - std::max(before, column - 1));
    if (broke) {
      SplitLine(line, column);
      ++line;
      column = 1;
    }
  }
  MoveCaret(column, line, false);
  EndEditGroup();
  EndUndoGroup();
  CommandStatesChanged();
}

// ---- caret ----------------------------------------------------------------

EDIT_POS VEDITOR::StepPosition(EDIT_POS p, int step) const {
  const std::int32_t count = std::max<std::int32_t>(1, text.LineCount());
  if (step < 0) {
    if (p.column > 1) {
      p.column = static_cast<std::int16_t>(p.column - 1);
    } else if (p.line > 1) {
      p.line -= 1;
      p.column = col16(LineLength(p.line) + 1);
    }
  } else if (p.column <= LineLength(p.line)) {
    p.column = static_cast<std::int16_t>(p.column + 1);
  } else if (p.line < count) {
    p.line += 1;
    p.column = 1;
  }
  return p;
}

void VEDITOR::SetCaretPos(std::int32_t column, std::int32_t line) {
  caret.line = std::clamp<std::int32_t>(line, 1, std::max<std::int32_t>(1, text.LineCount()));
  caret.column = col16(std::min(column, LineLength(caret.line) + 1));
}

// When extending, a caret beyond either end moves that end; inside, anchor tells which end follows
// it, true for the start. With columns 3 to 6 selected and the caret at 6, moving to 5 leaves 3 to
// 5. The range reported to the view spans the old and new selection and the old caret.
void VEDITOR::UpdateSelection(EDIT_POS old_caret, bool extend) {
  const EDIT_POS old_start = sel_start, old_end = sel_end;
  if (!extend) {
    sel_start = sel_end = caret;
  } else if (caret < sel_start) {
    sel_start = caret;
  } else if (caret > sel_end) {
    sel_end = caret;
  } else if (anchor) {
    sel_start = caret;
  } else {
    sel_end = caret;
  }
  anchor = caret == sel_start;
  if (old_start == sel_start && old_end == sel_end) return;
  const EDIT_POS lo = std::min({old_start, sel_start, old_caret}), hi = std::max({old_end, sel_end, old_caret});
  if (current_view) current_view->SelectionChanged(lo, hi);
}

void VEDITOR::MoveCaret(std::int32_t column, std::int32_t line, bool extend) {
  const EDIT_POS old = caret;
  SetCaretPos(column, line);
  if (caret == old && (extend || sel_start == sel_end)) return;
  UpdateSelection(old, extend);
  std::int32_t ef = 0, el = 0;
  if (sel_start == sel_end) ExtraRange(0, &ef, &el);
  if (ef != 0 || el != 0) {
    NotifyViews(0, 0, 0, ef, el);
    TextChangedHook();
  } else if (current_view) {
    current_view->ScrollToCaret();
  }
  if (current_view) current_view->UpdateCaret();
  CaretMoved(caret.column, caret.line);
}

// Drops the selection and tells no view; the edits leave that to EndEditGroup, and ResetText calls
// NotifyViews itself.
void VEDITOR::PlaceCaret(std::int32_t column, std::int32_t line) {
  SetCaretPos(column, line);
  sel_start = sel_end = caret;
  anchor = true;
}

void VEDITOR::CaretCommand(int id) {
  // Selecting ids are folded onto the plain ones 20 below, so one switch serves both; the one for
  // the end of the text breaks the pattern and is mapped by hand.
  const bool extend = id >= EDC_SELECT_TEXT_END && id <= EDC_SELECT_LAST;
  if (id == EDC_SELECT_TEXT_END)
    id = EDC_TEXT_END;
  else if (extend)
    id -= 20;
  const std::int32_t page = std::max<std::int32_t>(1, visible_lines - 1);
  switch (id) {
    case EDC_UP: MoveCaret(caret.column, caret.line - 1, extend); break;
    case EDC_DOWN: MoveCaret(caret.column, caret.line + 1, extend); break;
    case EDC_LEFT:
    case EDC_RIGHT: {
      const EDIT_POS p = StepPosition(caret, id == EDC_LEFT ? -1 : 1);
      MoveCaret(p.column, p.line, extend);
      break;
    }
    case EDC_PAGE_UP:
    case EDC_PAGE_DOWN: {
      const std::int32_t d = id == EDC_PAGE_UP ? -page : page;
      // The window's top and the caret move by the same number of lines, so the caret keeps its
      // row unless an end of the text stops it.
      top_line = std::clamp<std::int32_t>(top_line + d, 1, std::max<std::int32_t>(1, text.LineCount()));
      MoveCaret(caret.column, caret.line + d, extend);
      break;
    }
    case EDC_HOME: {
      const std::string& l = caret.line <= text.LineCount() ? text.lines[caret.line - 1] : std::string();
      const std::size_t nb = l.find_first_not_of(' ');
      const std::int32_t first = nb == std::string::npos ? LineLength(caret.line) + 1 : static_cast<std::int32_t>(nb) + 1;
      // Switches between the first character that is not a space and column 1: after four leading
      // spaces, column 9 goes to 5, and 5 goes to 1. A line of spaces gives 1.
      MoveCaret(caret.column <= first ? 1 : first, caret.line, extend);
      break;
    }
    case EDC_END: MoveCaret(LineLength(caret.line) + 1, caret.line, extend); break;
    case EDC_TEXT_START: MoveCaret(1, 1, extend); break;
    case EDC_TEXT_END: {
      const std::int32_t last = std::max<std::int32_t>(1, text.LineCount());
      MoveCaret(LineLength(last) + 1, last, extend);
      break;
    }
    default: break;
  }
}

void VEDITOR::SetInsertMode(bool mode) {
  if (insert_mode == mode) return;
  insert_mode = mode;
  if (current_view) current_view->UpdateCaret();  // the caret's width follows the mode
  InsertModeChanged(mode);
}

int VEDITOR::DoCommand(int id) {
  if ((id >= EDC_UP && id <= EDC_TEXT_END) || (id >= EDC_SELECT_TEXT_END && id <= EDC_SELECT_LAST)) {
    CaretCommand(id);
    CommandStatesChanged();
    return 1;
  }
  const auto bracketed = [this](auto&& edit) {
    BeginEditGroup();
    BeginUndoGroup();
    edit();
    EndEditGroup();
    EndUndoGroup();
    CommandStatesChanged();
  };
  switch (id) {
    case EDC_TOGGLE_INSERT: SetInsertMode(!insert_mode); return 1;
    case EDC_ENTER: NewLine(); return 1;
    case EDC_COPY: CopySelection(); return 1;
    case EDC_DELETE_LINES: DeleteSelectedLines(); return 1;
    case EDC_DELETE:
      BeginEditGroup();
      // Lets a delete join the open typing record, so one undo can restore a run of them;
      // Backspace below does the same.
      BeginTypingGroup();
      DeleteSelection(true);
      EndEditGroup();
      EndUndoGroup();
      CommandStatesChanged();
      return 1;
    case EDC_BACKSPACE:
      BeginEditGroup();
      BeginTypingGroup();
      Backspace();
      EndEditGroup();
      EndUndoGroup();
      CommandStatesChanged();
      return 1;
    case EDC_PASTE: PasteClipboard(); return 1;
    case EDC_UNDO: UndoRedo(0); return 1;
    case EDC_REDO: UndoRedo(1); return 1;
    case EDC_SELECT_ALL:
      CaretCommand(EDC_TEXT_START);
      CaretCommand(EDC_SELECT_TEXT_END);
      CommandStatesChanged();
      return 1;
    case EDC_CUT:
      CopySelection();
      bracketed([this] { DeleteSelection(false); });
      return 1;
    default: return id >= 1601 && id <= 1640 ? 1 : 0;
  }
}

void VEDITOR::ResetText() {
  // The open record is dropped as well; otherwise the next edit would push it onto the fresh undo
  // list, though it refers to the old text.
  open_ = EDIT_UNDO{};
  record_target_ = replay_ = 0;
  undo_list.clear();
  redo_list.clear();
  PlaceCaret(1, 1);
  top_line = 1;
  left_column = 1;
  SetModified(false);
  NotifyViews(1, std::max<std::int32_t>(1, text.LineCount()), 0, 0, 0);
}
