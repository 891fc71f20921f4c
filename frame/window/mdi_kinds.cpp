/*
 * Walks the linked list of window kind records, creates child windows of a kind, switches the
 * frame's menu bar when a child is activated, and keeps the open and closed editor documents.
 * Kinds travel as record indexes, with 0 both ending the list and meaning none. Activation stores
 * the current kind in frame_state, and the menu refresh and reload compare against it to decide
 * whether the frame's bar must follow. Documents are owned by two lists here, and callers hold
 * plain pointers into them.
 */
#include "frame/window/mdi_kinds.h"

#include <memory>
#include <vector>

#include "core/text/ftype.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/resources.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "frame/window/window_seams.h"


namespace {

std::string kind_text(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

// The kind's menu bar from the panel tree, else from the language library.
HMENU kind_menu_make(const WINDOW_KIND& kind, HMENU* popup) {
  const std::string name = kind_text(kind.menu_name);
  if (name.empty()) return nullptr;
  *popup = nullptr;
  if (HMENU menu = panel_menu_by_name(name.c_str(), popup, nullptr, 0)) return menu;
  *popup = nullptr;
  // A menu from the language library brings no popup handle, so the caller's popup stays null.
  return menu_load(res_language_module(), name.c_str());
}

// The menu may be null for a kind without one. The change counter rises even when the same menu is
// set again, so a repeated call still counts as a change.
void menu_bar_current(HMENU menu) {
  frame_state.main_menu = menu;
  if (frame_seams.menus.mark_current) frame_seams.menus.mark_current(menu);
  ++frame_state.menu_changes;
}

// Each document sits behind its own pointer, so its address holds while the vectors grow and while
// it moves from open to closed.
std::vector<std::unique_ptr<EDITOR_DOC>> g_open, g_closed;

}  // namespace

std::int32_t kind_by_class_name(const char* class_name) {
  const BLIST_HEAD* kinds = panel_store ? panel_list(PANEL_LIST_WINDOW_KINDS) : nullptr;
  if (!class_name) return 0;
  // Without a store or a list the index starts at 0 and the loop is skipped. An index that gives
  // no record ends the search as not found.
  for (std::int32_t i = kinds ? kinds->first : 0; i;) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(i);
    if (!kind) return 0;
    if (text_cmp_nocase(kind_text(kind->class_name).c_str(), class_name) == 0) return i;
    i = kind->next;
  }
  return 0;
}

// Follows the next links n times from the head: n = 2 gives the third kind. A negative n, or one
// past the end, gives 0.
std::int32_t kind_at(int n) {
  const BLIST_HEAD* kinds = panel_store ? panel_list(PANEL_LIST_WINDOW_KINDS) : nullptr;
  std::int32_t i = kinds && n >= 0 ? kinds->first : 0;
  for (; i && n > 0; --n) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(i);
    i = kind ? kind->next : 0;
  }
  return i;
}

std::int32_t kind_of_window(plat::WindowHandle window) {
  return window ? kind_by_class_name(frame_host().child_class(window).c_str()) : 0;
}

int kind_window_count(std::int32_t kind) {
  int n = 0;
  for (plat::WindowHandle child : frame_host().children()) {
    const std::int32_t k = kind_of_window(child);
    // A child whose class matches no kind is left out even when kind is 0.
    if (k && (kind == 0 || k == kind)) ++n;
  }
  return n;
}

plat::WindowHandle kind_create_window(std::int32_t kind, std::intptr_t param) {
  const WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind);
  if (!k) return nullptr;
  const std::string cls = kind_text(k->class_name);
  if (cls.empty()) return nullptr;
  // The active child is asked for before the new one exists, because creating a child can change
  // which one is active.
  plat::WindowHandle active = frame_host().active_child();
  const bool maximized = active && frame_host().child_maximized(active);
  return frame_host().create_child(cls.c_str(), kind_text(k->caption).c_str(), maximized, param);
}

std::int32_t kind_scene() { return kind_by_class_name("Scene"); }

int kind_activate(plat::WindowHandle child, plat::WindowHandle losing, plat::WindowHandle gaining) {
  (void)losing;
  if (!child || child != gaining) return 0;
  const std::int32_t index = kind_of_window(child);
  WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(index);
  if (!kind) return 0;
  // Built once and kept in the record. If neither source yields a menu, the field stays null and
  // the next activation tries again.
  if (!kind->menu_bar) kind->menu_bar = kind_menu_make(*kind, &kind->window_popup);
  // Attached only while the record has no entries, so later activations do not add them twice.
  if (!kind->entries.count) {
    const std::string sub = kind_text(kind->subpanel_name);
    if (!sub.empty())
      if (std::int32_t item = panel_find_child_by_text(sub.c_str(), 0)) panel_item_attach_menu(&kind->entries, item);
  }
  // The mode, the active window and the current kind are all set before the hooks run, so a hook
  // that reads them sees the new kind.
  menucmd_current_mode = kind->mode;
  kind->active = child;
  frame_state.kind_active = index;
  menu_bar_current(kind->menu_bar);
  if (frame_window_seams.kind_activated_hook) frame_window_seams.kind_activated_hook(index);
  if (index != kind_scene() && frame_window_seams.kind_views_redraw_hook) frame_window_seams.kind_views_redraw_hook();
  if (frame_window_seams.child_activated) frame_window_seams.child_activated(child);
  return 1;
}

void kind_refresh_menu(std::int32_t kind) {
  const WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind);
  if (k && kind == frame_state.kind_active) menu_bar_current(k->menu_bar);
}

int kinds_reload_menus() {
  int replaced = 0;
  // Ends at the first n past the list, where kind_at gives 0.
  for (int n = 0;; ++n) {
    const std::int32_t index = kind_at(n);
    WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(index);
    if (!kind) break;
    HMENU popup = nullptr;
    HMENU menu = kind_menu_make(*kind, &popup);
    if (!menu) continue;
    HMENU old = kind->menu_bar;
    kind->menu_bar = menu;
    kind->window_popup = popup;
    // The frame gets the new menu before the old one is destroyed, so frame_state.main_menu does
    // not keep a destroyed handle.
    if (index == frame_state.kind_active) menu_bar_current(menu);
    if (old) menu_destroy(old);
    ++replaced;
  }
  return replaced;
}

EDITOR_DOC* doc_open(const char* file, plat::WindowHandle window) {
  auto doc = std::make_unique<EDITOR_DOC>();
  doc->file = std::string(file ? file : "").substr(0, 256);
  doc->window = window;
  g_open.push_back(std::move(doc));
  return g_open.back().get();
}

// Only the stored file is reduced, not the argument: the caller must pass a bare file name when
// by_name is set and a full path otherwise. The earliest opened match wins.
EDITOR_DOC* doc_find(const char* name, int by_name) {
  if (!name) return nullptr;
  for (const auto& doc : g_open) {
    char reduced[300] = "";
    const int ok = by_name ? path_file_of(doc->file.c_str(), reduced) : path_full(doc->file.c_str(), reduced);
    if (ok && text_cmp_nocase(reduced, name) == 0) return doc.get();
  }
  return nullptr;
}

void doc_close(EDITOR_DOC* doc) {
  for (auto it = g_open.begin(); it != g_open.end(); ++it)
    if (it->get() == doc) {
      // Ownership moves first, then the emptied slot is erased. The erase invalidates the
      // iterator, hence the immediate return. A pointer not in the open list changes nothing.
      g_closed.push_back(std::move(*it));
      g_open.erase(it);
      return;
    }
}

void doc_set_title(EDITOR_DOC* doc, int modified) {
  if (!doc || !doc->window) return;
  const std::string title = doc->file + (modified ? " *" : "");
  frame_host().set_child_title(doc->window, title.c_str());
}

int doc_open_count() { return static_cast<int>(g_open.size()); }
int doc_closed_count() { return static_cast<int>(g_closed.size()); }

// Frees the documents of both lists, so pointers from doc_open and doc_find must not be used
// afterwards.
void docs_reset() {
  g_open.clear();
  g_closed.clear();
}
