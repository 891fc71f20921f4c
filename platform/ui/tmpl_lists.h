// A list box's horizontal extent in a template dialog, which both hosts
// give: the width its rows scroll over (a horizontal scroll bar shows while
// the extent is wider than the list). A procedure reaches it through the free
// functions below, which do nothing for a dialog whose host lacks it.
#pragma once

#include "platform/ui/dlg_template.h"

namespace plat {

class TmplDialogLists {
 public:
  virtual ~TmplDialogLists() = default;
  virtual void list_set_extent(int id, int pixels) = 0;
  // 0 when never set.
  virtual int list_extent(int id) = 0;
};

inline void tmpl_list_set_extent(TmplDialog& dialog, int id, int pixels) {
  if (auto* lists = dynamic_cast<TmplDialogLists*>(&dialog)) lists->list_set_extent(id, pixels);
}
inline int tmpl_list_extent(TmplDialog& dialog, int id) {
  auto* lists = dynamic_cast<TmplDialogLists*>(&dialog);
  return lists ? lists->list_extent(id) : 0;
}

}  // namespace plat
