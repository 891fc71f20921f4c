// The MDI child kinds (the WINDOW_KIND records of the panel item store) as the
// frame's windows use them, and the list of open editor documents. Kinds are
// named by their record index; 0 is none. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

// The kind whose class name equals the text without regard to case; 0 none.
std::int32_t kind_by_class_name(const char* class_name);
// The n-th kind (0-based); 0 none.
std::int32_t kind_at(int n);
std::int32_t kind_of_window(plat::WindowHandle window);
// The MDI children of a kind; of every child that has a kind for 0.
int kind_window_count(std::int32_t kind);
// A new child of the kind's class and caption, maximised when the active
// child is; null when the kind has no class name or the host makes none.
plat::WindowHandle kind_create_window(std::int32_t kind, std::intptr_t param);
// An MDI child's activation (the child, the window losing and the one
// gaining activation): acts only for the window gaining it. The kind becomes
// current: its menu bar built on first use, the frame's menu and the
// menu-command mode set, the window remembered, the panels rebuilt. 0 when
// the window has no kind or does not gain activation.
int kind_activate(plat::WindowHandle child, plat::WindowHandle losing, plat::WindowHandle gaining);
// The scene kind ("Scene"); the current one is frame_state.kind_active.
std::int32_t kind_scene();
// Redraws the menu bar when the kind is the current one.
void kind_refresh_menu(std::int32_t kind);
// Takes every kind's menu bar anew after the menu files changed; a kind whose
// menu cannot be made keeps its old one. How many were replaced.
int kinds_reload_menus();

// An open editor document: its file and its window.
struct EDITOR_DOC {
  std::string file;  // at most 256 characters
  plat::WindowHandle window;
};
// Opens a document record (its file cut to 256 characters).
EDITOR_DOC* doc_open(const char* file, plat::WindowHandle window);
// The open document whose file, reduced to its file name (by_name set) or made
// a full path, equals the name without regard to case; null none.
EDITOR_DOC* doc_find(const char* name, int by_name);
// Moves it from the open documents to the end of the closed ones.
void doc_close(EDITOR_DOC* doc);
// Its window's title: the file, and " *" when modified.
void doc_set_title(EDITOR_DOC* doc, int modified);
int doc_open_count();
int doc_closed_count();
// Forgets every document (shutdown, tests).
void docs_reset();
