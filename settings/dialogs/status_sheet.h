// The status sheet: memory figures of the machine and counts of the scene on
// one page, and the scene counts again for the macro system variables 62 and
// 63. Memory figures are 64-bit. A line that shows its label alone holds
// STATUS_NONE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int STATUS_LINES = 24;
constexpr std::uint64_t STATUS_NONE = ~std::uint64_t{0};

struct STATUS_TABLE {
  std::uint64_t lines[STATUS_LINES];
};
extern STATUS_TABLE status_table;

// The label text id of each line; 0 for line 5, whose label is the product's
// name (product information kind 10).
int status_label_id(int line);
// The label of a line as the sheet shows it.
std::string status_label_text(int line);
// A value as "%lu" with its digits grouped in threes by the first character
// of text 4161 (a blank when that text is empty); STATUS_NONE gives "".
std::string status_value_text(std::uint64_t value);
// The sheet's rows: each line's label, a tab and its value text.
std::vector<std::string> status_sheet_rows();

// Recomputes the scene lines 10-15, 17-20, 22 and 23.
void status_scene_count();
// The scene lines recomputed; line 15 (every object reached, an Insert once)
// and line 10 (objects hidden, or with no part on a layer that is on).
std::int64_t status_object_count();
std::int64_t status_visible_count();

// The command `status`: every line filled, the sheet shown; 3.
int cmd_status();
// The sheet, modal in one section of the dialog kit; any start page is 0.
// The sheet's result (1 OK, 2 closed).
int status_sheet_run(int start_page);

// The system information program ("hardinfo" on PATH), or "" when none is there.
std::string status_sysinfo_program();

// Answers system variables 62 and 63 (the slot's previous owner answers the
// others); installed once however often it is called.
void status_install();
// The command's routine, set in the command index once it exists.
void status_set_handlers();
