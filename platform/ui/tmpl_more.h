// Further abilities of a template dialog, which both hosts give: the most
// characters an edit takes, and the mouse taken by the dialog. A procedure
// reaches them through the free functions below, which do nothing for a
// dialog whose host lacks them.
#pragma once

#include "platform/ui/dlg_template.h"

namespace plat {

class TmplDialogMore {
 public:
  virtual ~TmplDialogMore() = default;
  // The most characters a single-line edit or an editable combo box takes
  // (0: no limit): typing stops there, a paste is cut to fit, and the text it
  // holds or is given later is cut to it, as the toolkit's line edit does.
  virtual void edit_set_limit(int id, int chars) = 0;
  // The mouse taken by the dialog: its mouse messages come to the procedure
  // wherever the mouse is, until released (also when the dialog ends).
  virtual void set_capture(bool on) = 0;
  virtual bool has_capture() = 0;
};

inline TmplDialogMore* tmpl_more(TmplDialog& dialog) { return dynamic_cast<TmplDialogMore*>(&dialog); }
inline void tmpl_edit_set_limit(TmplDialog& dialog, int id, int chars) {
  if (TmplDialogMore* more = tmpl_more(dialog)) more->edit_set_limit(id, chars);
}
inline void tmpl_set_capture(TmplDialog& dialog, bool on) {
  if (TmplDialogMore* more = tmpl_more(dialog)) more->set_capture(on);
}
inline bool tmpl_has_capture(TmplDialog& dialog) {
  TmplDialogMore* more = tmpl_more(dialog);
  return more && more->has_capture();
}

}  // namespace plat
