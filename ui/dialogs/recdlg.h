// The record dialog of the setvar statement stands on these: the list of its
// entries with their values (texts and numbers, the fields' defaults and value
// lists), the value texts, the rows of label and control that its procedure
// lays out, placing and scrolling them, the picture box and the row that has
// the focus. One process-wide state, owned by the dialog while it runs.
//
// Failure: an entry index that is not in the list reports internal error
// 13004 with the routine's name and fails the call (length -1, index -1, an
// empty text); the process goes on. Entries and rows answer 0 when they cannot
// be stored. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "platform/ui/ui.h"

enum : std::uint8_t { RECDLG_TEXT = 0, RECDLG_NUMBER = 1 };

// A value cell: a length byte and the value inline (up to 10 bytes), or the
// mark 11, the length (int32), the chunk number (int32) and the offset (uint16)
// of the bytes in the value store.
constexpr int RECDLG_CELL_SIZE = 11;
constexpr std::uint8_t RECDLG_CELL_LONG = 11;

// An entry of the list: its type, its value cell and the next entry's index.
struct RECDLG_ENTRY {
  std::int32_t next;  // 1-based; 0 ends the list
  std::uint8_t type;  // RECDLG_TEXT or RECDLG_NUMBER
  std::uint8_t cell[RECDLG_CELL_SIZE];
};

struct RECDLG_LIST {
  std::int32_t first, last, count;  // entry indexes, 1-based
};

// A rectangle of a row's window: y is set by placing the row.
struct RECDLG_RECT {
  std::int16_t x, y, width, height;
};

// One row of the dialog: a label and a control (id 0: none of that), where
// they stand, and what the dialog keeps about the row.
struct RECDLG_ROW {
  std::int16_t label_id;
  std::int16_t control_id;
  RECDLG_RECT label;
  RECDLG_RECT control;
  std::uint8_t dialog_bytes[5];
};

struct RECDLG_STATE {
  char picture[256];         // the picture's path; empty: none
  std::int32_t row_count;
  BARR entries;              // RECDLG_ENTRY
  RECDLG_LIST list;
  BSTREAM values;            // values longer than a cell holds
  RECDLG_ROW* rows;
  std::int32_t current_row;  // the row that last got the focus; -1 none
  std::int16_t visible_rows;
  std::int16_t first_visible;
  std::int16_t row_height;   // from one row's top to the next
  std::int16_t top;          // y of the first visible row
  plat::WindowHandle picture_window;
};
extern RECDLG_STATE recdlg;

// A fresh state: no entries, no rows, the picture's path (null: none). 0 when
// the entry list cannot be made.
int recdlg_open(const char* picture);
// Everything released; the state is empty again.
void recdlg_close();

// Stores a value into the entry's cell: 8 bytes of a double for a number, the
// text with its NUL otherwise. 1, or 0 when the store cannot take it.
int recdlg_store_value(RECDLG_ENTRY* entry, const char* value);
// Copies the value of entry n (1-based) into out (a double or at most 256
// bytes of text) and gives its length; -1 for an index not in the list.
int recdlg_get_value(std::int32_t n, void* out);
// The display text of entry n: a text as it is; a number 10 wide with the
// default decimals, blanks and trailing zeros trimmed unless raw. Returns out
// (TEXT_NUMBER_SIZE bytes for numbers, 256 for texts).
char* recdlg_value_text(std::int32_t n, char* out, int raw);
// A number as the rows show it: 10 wide with the default decimals, blanks and
// trailing zeros trimmed unless raw. Returns out (TEXT_NUMBER_SIZE bytes).
char* recdlg_number_text(double value, char* out, int raw);
// The y of a row when first is the first of visible rows shown from top on,
// pitch apart; a row not shown sits at -10 pitches, out of sight.
int recdlg_row_top(int row, int first, int visible, int top, int pitch);
// The entry after n; 0 at the end of the list, -1 for an index not in it.
std::int32_t recdlg_next_entry(std::int32_t n);
// Stores the value into the entry record, appends it to the list and gives its
// index. 1, or 0 when it could not be stored or appended.
int recdlg_add_entry(const RECDLG_ENTRY& entry, const char* value, std::int32_t* index);
// The widest value text of count entries from first, in the font.
int recdlg_widest_value(plat::FontHandle font, std::int32_t first, std::int32_t count);

// Rows: count of them, visible_rows shown from top on at row_height apart. 0
// when they cannot be made.
int recdlg_make_rows(int count, int visible_rows, int row_height, int top);
// Moves the label of row i to (its x, y + 2) and its control to (its x, y),
// each keeping its size.
void recdlg_place_row(std::int16_t i, plat::WindowHandle dialog, std::int16_t y);
// Makes row first the first visible row; the rows not shown go to -10 row
// heights, out of sight.
void recdlg_scroll_rows(plat::WindowHandle dialog, int first);
// The row whose label or control has this id; it becomes the current row. -1 none.
int recdlg_focus_row(int control_id);

struct RECDLG_SEAMS {
  // Paints the picture into the window's client area less one pixel each side
  // through the picture routines; empty: the box stays blank.
  void (*recdlg_picture_painter)(plat::Surface2D* surface, const plat::UiRect& rect, const char* path);
};
extern RECDLG_SEAMS recdlg_seams;
void recdlg_paint_picture(plat::WindowHandle window);

// Fills the macro language's seam through which setvar reaches all this.
void recdlg_kit_install();
