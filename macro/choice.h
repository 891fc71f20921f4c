// The choice menus of the statement `alternative`: the macro lists the items
// (texts) and settings after the statement, and the chosen item's number
// (from 1; 0 for no choice) goes into the output variable. Five kinds:
// numbered options on the command line (at most 24 items), a list dialog, a
// list with a second text per item (the pictures' dialog), a plain list (at
// most 10,000 items each) and a box with the items as buttons (at most 24).
//
// Results: 3 a choice was stored, 2 the macro listed no items, 0 a failure
// (a text list that cannot be made 13012; too many items 13304 with the limit).
#pragma once

#include <cstdint>

#include "input/txtlist.h"

// The variant keywords and their routines.
constexpr std::int32_t ALT_KEYS = 17625, ALT_INFO = 17575, ALT_PICTURES = 17664, ALT_LIST = 17603, ALT_BOX = 17663;

// The settings read with the items.
struct ALT_SETTINGS {
  std::int16_t default_number;  // 1-based; outside the list: none
  std::int16_t flag;            // the extra text's alignment: 0 left, 2 right, 1 centred
  std::int16_t mode;            // 1: vertical
  std::int16_t sound;           // 0 or 1..4
  std::int16_t icon;            // 0 or -1..4
};

// Reads the items (and for a second list one more text each) until the list
// ends; with_options lets the macro give the settings, and with an extra list
// the lines of an extra text. 1 when the list was ended, 0 on failure.
int alt_read_items(int with_options, TXT_LIST* items, TXT_LIST* second, TXT_LIST* extra, ALT_SETTINGS* settings,
                   int max_items);
int alt_check_range4(double value);
int alt_check_range_m1_4(double value);

int alt_menu_options(const char* title);
int alt_menu_list_dialog(const char* title);
int alt_menu_pictures(const char* title);
int alt_menu_list(const char* title);
int alt_menu_box(const char* title);

// The lines joined with CR LF, an empty line as one blank.
void alt_join_lines(const TXT_LIST* list, char* out, int size);
