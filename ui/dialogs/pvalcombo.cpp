/*
 * Ties a combo box to a value list through a record in the calc field table, found by dialog and
 * control id. The first fill creates the record and hooks the control; the hook then measures and
 * draws items through the list. Selecting and reading go through the same record, so they answer 0
 * until a fill has bound the combo. The list is only pointed to, so it must stay alive while it is
 * bound.
 */
#include "ui/dialogs/pvalcombo.h"

#include <cstring>

#include "core/msg/msg.h"
#include "ui/dialogs/calcfield.h"
#include "ui/values/pval.h"

namespace {

bool is_combo(plat::TmplDialog* d, int id) {
  plat::TmplControl c;
  return d && d->control(id, c) && c.cls == plat::TmplClass::ComboBox;
}

CALC_FIELD* combo_record(plat::TmplDialog* d, int id) {
  CALC_FIELD* f = d ? calc_field_find(d, id) : nullptr;
  return f && f->kind == CALC_FIELD_COMBO ? f : nullptr;
}

// The context is the record's handle packed into a pointer, not an address. The record is looked
// up again for each message and must still be a combo of this dialog; otherwise the answer is 0.
std::intptr_t combo_pval_wndproc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context) {
  const auto handle = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(context));
  CALC_FIELD* f = calc_field_at(handle);
  if (!f || f->dialog != &d || f->kind != CALC_FIELD_COMBO) return 0;
  switch (message) {
    case plat::WM_MEASUREITEM: {
      auto* m = reinterpret_cast<plat::MeasureItem*>(lparam);
      if (!f->list || !m) return 0;
      int width = 0, height = 0;
      f->list->MeasureItem(nullptr, &width, &height);
      m->item_height = height;
      return 1;
    }
    case plat::WM_DRAWITEM: {
      auto* item = reinterpret_cast<plat::DrawItem*>(lparam);
      if (!f->list || !item) return 0;
      if (!f->list->DrawItem(item->item_id, item->surface, &item->rect, item->action, item->state) && item->surface) {
        // A list without images: its text on the window colour.
        const bool chosen = (item->state & plat::ODS_SELECTED) != 0;
        item->surface->fill_rect(item->rect, plat::ui().system_color(chosen ? 13 : plat::COLOR_WINDOW));
        const char* text = f->list->GetDisplayText(item->item_id);
        item->surface->draw_text(item->rect.left + 2, item->rect.top, text, -1, plat::ui().system_color(chosen ? 14 : 8));
      }
      return 1;
    }
    // The hook comes off before the record is freed, because f->id is read from that record and a
    // later message would carry a dead handle.
    case plat::WM_DESTROY:
      d.set_hook(f->id, nullptr, nullptr);
      calc_field_free(handle);
      return 0;
    default: (void)wparam; return 0;
  }
}

CALC_FIELD* bind(plat::TmplDialog* d, int id, PVAL_LIST* list) {
  if (!is_combo(d, id)) return nullptr;
  CALC_FIELD* f = combo_record(d, id);
  if (!f) {
    std::int32_t handle = 0;
    f = calc_field_add(d, id, CALC_FIELD_COMBO, &handle);
    if (!f) return nullptr;
    d->set_hook(id, &combo_pval_wndproc, reinterpret_cast<void*>(static_cast<std::intptr_t>(handle)));
  }
  // A combo filled again keeps its record and hook and only changes lists. The pointer is set
  // before the items are added, so a message arriving during the fill already finds the new list.
  f->list = list;
  d->list_reset(id);
  // Items are added in list order, since drawing and reading use the item number as the list
  // index. A null list leaves the combo empty.
  for (int i = 0; list && i < list->GetCount(); ++i) d->list_add(id, list->GetDisplayText(i));
  return f;
}

// The item of a value given in type `type`; -1 none.
int item_of(PVAL_LIST* list, int type, const void* value) {
  if (!list || !value) return -1;
  alignas(double) unsigned char converted[16] = {};
  const int list_type = list->GetType();
  if (list_type == type) return list->FindValue(value);
  // -2 keeps a failed conversion apart from a value that is merely not listed; combo_fill_pval_int
  // turns it into its answer 0.
  if (!pval_convert(type, value, list_type, converted)) return -2;
  return list->FindValue(converted);
}

}  // namespace

int combo_fill_pval(plat::TmplDialog* dialog, int id, PVAL_LIST* list, const double* value) {
  CALC_FIELD* f = bind(dialog, id, list);
  if (!f) return 0;
  dialog->list_select(id, item_of(list, PVAL_DOUBLE, value));
  return 1;
}

int combo_fill_pval_nosel(plat::TmplDialog* dialog, int id, PVAL_LIST* list) {
  return combo_fill_pval(dialog, id, list, nullptr);
}

int combo_fill_pval_int(plat::TmplDialog* dialog, int id, PVAL_LIST* list, int value) {
  CALC_FIELD* f = bind(dialog, id, list);
  if (!f) return 0;
  const std::int32_t v = value;
  const int item = item_of(list, PVAL_INT, &v);
  dialog->list_select(id, item);
  return item == -2 ? 0 : 1;
}

int combo_select_value(plat::TmplDialog* dialog, int id, const double* value) {
  CALC_FIELD* f = combo_record(dialog, id);
  if (!f) return 0;
  dialog->list_select(id, item_of(f->list, PVAL_DOUBLE, value));
  return 1;
}

// Here 1 says only that the combo is bound, even when the value does not convert.
int combo_select_int(plat::TmplDialog* dialog, int id, int value) {
  CALC_FIELD* f = combo_record(dialog, id);
  if (!f) return 0;
  const std::int32_t v = value;
  dialog->list_select(id, item_of(f->list, PVAL_INT, &v));
  return 1;
}

PVAL_LIST* combo_pval_list_of_item(int id, plat::TmplDialog* dialog) {
  CALC_FIELD* f = combo_record(dialog, id);
  return f ? f->list : nullptr;
}

int combo_get_pval(plat::TmplDialog* dialog, int id, void* out, int vartype, int report, int focus, int* empty) {
  CALC_FIELD* f = combo_record(dialog, id);
  if (!f || !f->list) {
    if (report) msg_show_boxed(13004, nullptr, 0);
    return 0;
  }
  const int item = dialog->list_selection(id);
  const void* value = item >= 0 ? f->list->GetValue(item) : nullptr;
  if (!value) {
    // A caller that passes empty takes "nothing chosen" as a normal answer: the flag is set, with
    // no message and no change of focus.
    if (report && !empty) msg_show_boxed(13408, nullptr, 0);
    if (empty) *empty = 1;
    if (focus && !empty) dialog->set_focus(id);
    return 0;
  }
  if (empty) *empty = 0;
  if (!out) return 1;
  if (vartype == f->list->GetType()) {
    // A text is handed out as the list's own pointer, not as a copy, so out must point to a const
    // char*. Other types are copied by their size.
    if (vartype == PVAL_TEXT) *static_cast<const char**>(out) = static_cast<const char*>(value);
    else std::memcpy(out, value, static_cast<std::size_t>(pval_type_size(vartype)));
    return 1;
  }
  if (pval_convert(f->list->GetType(), value, vartype, out)) return 1;
  if (report) msg_show_boxed(13004, nullptr, 0);
  // An item was chosen, so *empty is already 0, and a failed conversion takes the focus whether or
  // not empty was passed.
  if (focus) dialog->set_focus(id);
  return 0;
}

int dlg_get_floats3(plat::TmplDialog* dialog, int id, void* out, int report, int focus, int* empty) {
  return combo_get_pval(dialog, id, out, PVAL_INT, report, focus, empty);
}

int combo_get_pval_double(plat::TmplDialog* dialog, int id, double* out, int report, int focus, int* empty) {
  return combo_get_pval(dialog, id, out, PVAL_DOUBLE, report, focus, empty);
}

int dlg_drawitem_pval(plat::TmplDialog* dialog, int id, const plat::DrawItem* item) {
  CALC_FIELD* f = combo_record(dialog, id);
  if (!f || !f->list || !item || item->ctl_id != id || item->ctl_type != plat::ODT_COMBOBOX) return 0;
  return f->list->DrawItem(item->item_id, item->surface, &item->rect, item->action, item->state);
}
