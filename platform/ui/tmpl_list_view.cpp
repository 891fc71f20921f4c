/*
 * Plays an in-place edit of a row's label as two WM_NOTIFY messages to the dialog procedure,
 * cutting the text to the editor's limit between them. Style and row are checked only before the
 * first message, so a host that calls the two halves itself must send the end only after the begin
 * returned true.
 */
#include "platform/ui/tmpl_list_view.h"

#include <string>

namespace plat {

namespace {

bool editable_row(TmplDialog& d, int id, int row) {
  TmplControl c;
  return d.control(id, c) && c.cls == TmplClass::ListView && (c.style & LVS_EDITLABELS) && row >= 0 &&
         row < d.list_count(id);
}

}  // namespace

bool tmpl_list_label_edit_begins(TmplDialog& d, int id, int row) {
  if (!editable_row(d, id, row)) return false;
  ListLabelNotify n{{id, LVN_BEGINLABELEDIT}, row, nullptr};
  return d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n)) == 0;
}

void tmpl_list_label_edit_ends(TmplDialog& d, int id, int row, const char* text) {
  ListLabelNotify n{{id, LVN_ENDLABELEDIT}, row, text};
  // The count is read again because the procedure may have removed rows while answering. A null
  // text is still announced but sets nothing.
  if (d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n)) && text && row < d.list_count(id))
    tmpl_list_set_cell(d, id, row, 0, text);
}

bool tmpl_list_label_edit(TmplDialog& d, int id, int row, const char* text) {
  if (!tmpl_list_label_edit_begins(d, id, row)) return false;
  // The limit the procedure may have set as the edit began.
  const int limit = tmpl_list_edit_limit(d, id);
  std::string typed = text ? text : "";
  if (limit > 0 && typed.size() > std::size_t(limit)) typed.resize(std::size_t(limit));
  tmpl_list_label_edit_ends(d, id, row, text ? typed.c_str() : nullptr);
  return true;
}

void tmpl_list_activate(TmplDialog& d, int id, int row) {
  ListActivateNotify n{{id, LVN_ITEMACTIVATE}, row};
  d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
}

}  // namespace plat
