// The gate of interface registration and the records it guards, kept beside
// the panel item store so that the registry, the registration calls and the
// frame's window commands can all see them without seeing one another: the
// flag that opens registration, the kinds of registration entries (REG_ENTRY
// records of the store), and the window kinds' look-up by class.
#pragma once

#include <cstdint>

// Open while the start-up registers and builds the interface; a failed
// registration closes it, which fails the surrounding step.
extern std::int32_t ui_registration_open;

// The fatal error of a registration the interface cannot keep.
constexpr int FATAL_REGISTRATION = 401;

// Kinds of registration entries.
enum : std::int32_t {
  REG_KEYWORDS = 0,
  REG_COMMANDS = 1,
  REG_TEXT_RANGE = 2,
  REG_KEYWORD_IMAGES = 3,
  REG_MENU_IMAGES = 4,
  REG_FUNCTIONS = 5,
  REG_PANEL_ACTIONS = 6,
  REG_DEFAULT_KEY = 7,
  // Property accessors of the automation objects: a kind of their own, since
  // every kind-6 table is read as document types.
  REG_PROP_ACCESSORS = 8,
  REG_AUTONAMES = 9,
};

// The window kind whose class has that name; 0 when none.
std::int32_t ui_window_kind_by_class(const char* class_name);
