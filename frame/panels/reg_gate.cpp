/*
 * Holds the registration flag, which starts closed, and finds a window kind by walking the store's
 * linked list and comparing class names.
 */
#include "frame/panels/reg_gate.h"

#include <cstring>

#include "frame/panels/panel_store.h"

std::int32_t ui_registration_open = 0;

std::int32_t ui_window_kind_by_class(const char* class_name) {
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  for (std::int32_t i = kinds ? kinds->first : 0; i;) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(i);
    // A link to a missing record ends the search as not found.
    if (!kind) return 0;
    char name[PANEL_TEXT_BUFFER];
    panel_item_text(kind->class_name, name, sizeof name);
    if (class_name && std::strcmp(name, class_name) == 0) return i;
    i = kind->next;
  }
  return 0;
}
