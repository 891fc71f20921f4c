// A list view of columns ("report" style) in a template dialog, which both
// hosts give: titled columns of set widths, each row's texts per column (the
// first column's is the row's list text), a row's label edited in place, and
// a row activated by a double click or Enter. A procedure reaches them
// through the free functions below, which do nothing for a dialog whose host
// lacks them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

namespace plat {

// Style bits of a list view as templates carry them.
enum : unsigned { LVS_REPORT = 0x0001, LVS_SINGLESEL = 0x0004, LVS_SHOWSELALWAYS = 0x0008, LVS_EDITLABELS = 0x0200 };
// WM_NOTIFY codes of a list view beside LVN_ITEMCHANGED.
enum : int {
  LVN_BEGINLABELEDIT = -105,  // a row's label is to be edited (nonzero refuses): ListLabelNotify
  LVN_ENDLABELEDIT = -106,    // ... and the edit ended (nonzero takes the text as the label)
  LVN_ITEMACTIVATE = -114,    // a row activated (double click, Enter): ListActivateNotify
};
// A row's label edited by the user: the row and, at the end, the text
// entered (null when the edit was cancelled).
struct ListLabelNotify {
  NotifyHeader hdr;
  int item;
  const char* text;
};
struct ListActivateNotify {
  NotifyHeader hdr;
  int item;
};

struct TmplColumn {
  std::string title;  // Windows-1251
  int width = 0;      // pixels
};

class TmplDialogListView {
 public:
  virtual ~TmplDialogListView() = default;
  // The columns, replacing those there were; rows keep their first texts.
  virtual void list_set_columns(int id, const std::vector<TmplColumn>& columns) = 0;
  virtual std::vector<TmplColumn> list_columns(int id) = 0;
  // A row's text in a column (0: the row's list text), set without a word to
  // the procedure.
  virtual void list_set_cell(int id, int row, int column, const char* text) = 0;
  virtual std::string list_cell(int id, int row, int column) = 0;
  // The in-place editor of the list's labels takes at most `chars`
  // characters (0: no limit), from the next edit on.
  virtual void list_set_edit_limit(int id, int chars) = 0;
  virtual int list_edit_limit(int id) = 0;
};

inline TmplDialogListView* tmpl_list_view(TmplDialog& dialog) { return dynamic_cast<TmplDialogListView*>(&dialog); }
inline void tmpl_list_set_columns(TmplDialog& dialog, int id, const std::vector<TmplColumn>& columns) {
  if (TmplDialogListView* v = tmpl_list_view(dialog)) v->list_set_columns(id, columns);
}
inline std::vector<TmplColumn> tmpl_list_columns(TmplDialog& dialog, int id) {
  TmplDialogListView* v = tmpl_list_view(dialog);
  return v ? v->list_columns(id) : std::vector<TmplColumn>{};
}
inline void tmpl_list_set_cell(TmplDialog& dialog, int id, int row, int column, const char* text) {
  if (TmplDialogListView* v = tmpl_list_view(dialog)) v->list_set_cell(id, row, column, text);
}
inline std::string tmpl_list_cell(TmplDialog& dialog, int id, int row, int column) {
  TmplDialogListView* v = tmpl_list_view(dialog);
  return v ? v->list_cell(id, row, column) : std::string();
}

inline void tmpl_list_set_edit_limit(TmplDialog& dialog, int id, int chars) {
  if (TmplDialogListView* v = tmpl_list_view(dialog)) v->list_set_edit_limit(id, chars);
}
inline int tmpl_list_edit_limit(TmplDialog& dialog, int id) {
  TmplDialogListView* v = tmpl_list_view(dialog);
  return v ? v->list_edit_limit(id) : 0;
}

// The user's edit of a row's label, as the script's `rowedit` plays it and
// the Qt host's editor ends: LVN_BEGINLABELEDIT (a nonzero answer refuses the
// edit: false), then LVN_ENDLABELEDIT with the text (null: cancelled); a
// nonzero answer makes the text the row's first text. The text is cut to the
// editor's limit when the procedure set one (as typing stops there). The row should be
// selected first, as the click that starts an edit selects it. False too for
// a row out of range or a list view without LVS_EDITLABELS.
bool tmpl_list_label_edit(TmplDialog& dialog, int id, int row, const char* text);
// Asks whether an edit of the row's label may start (LVN_BEGINLABELEDIT); a
// host that edits in place asks this before it opens its editor.
bool tmpl_list_label_edit_begins(TmplDialog& dialog, int id, int row);
// Tells the end of an edit begun (LVN_ENDLABELEDIT) and sets the text when the answer takes it.
void tmpl_list_label_edit_ends(TmplDialog& dialog, int id, int row, const char* text);
// A row activated: LVN_ITEMACTIVATE told to the procedure.
void tmpl_list_activate(TmplDialog& dialog, int id, int row);

}  // namespace plat
