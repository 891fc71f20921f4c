// Report definitions and their runs. The report file ("j7_report", version 11)
// is the saved form of a report: which scene objects it looks at, which
// attributes it groups and tests, and its rows (columns) with texts and
// expressions. A run selects and groups the scene's objects and writes one
// result row per group as a record of a dBase III table; a report can also be
// laid out in text pages written to a text file. Results are 1/0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/barr.h"
#include "core/containers/vstore.h"
#include "core/files/bfs.h"

constexpr std::uint16_t REP_VERSION = 11;
constexpr int REP_TITLE_MAX = 257;  // with its NUL
constexpr int REP_HEAD = 12;

// Row kinds: the columns of the result table.
enum : std::uint8_t { REP_TEXT = 0, REP_NUMBER = 1, REP_LOGICAL = 2, REP_LINES = 3, REP_ATTRIBUTE = 4 };

struct REP_ROW {
  std::uint8_t head[REP_HEAD];  // kind, then for kinds 0..3 width (bytes 7, 8) and decimals (9, 10)
  std::int32_t content;  // item reference, or a definition number for an attribute looked up by name
  std::int32_t label;    // item reference
};

// A value of an attribute kept with a result row, or of an evaluated column.
struct REP_VALUE {
  int type = -1;  // -1 none; the attribute value types: 0 text, 1 number, 2 logical, 3 lines
  double number = 0;
  std::string text;                // type 0
  std::vector<std::string> lines;  // type 3
  bool operator==(const REP_VALUE&) const = default;
};

struct REP_RESULT {
  std::vector<REP_VALUE> values;  // by definition number - 1
  std::int32_t count = 0;
  void* object = nullptr;  // the group's first object
};

struct REPORT {
  BFS stream;  // the open stream a run or a write goes to
  char title[REP_TITLE_MAX];
  std::uint8_t text_kind;
  std::uint8_t selection_mode;  // 0 all of the selection attributes, 1 at least one, 2 every object
  std::vector<std::int32_t> selection;  // definition numbers, 0 = unknown
  std::int32_t count_variable;          // item reference of its name
  std::vector<std::int32_t> grouping;   // item references of the names
  std::vector<std::int32_t> placing;    // item references of the names
  std::uint8_t head[REP_HEAD];
  BARR rows;  // REP_ROW
  VSTORE items;
  std::int32_t first_definition;  // definitions written from this number on
  std::vector<REP_RESULT> results;
  std::vector<std::string> pages;  // text pages: lines of 256 characters
};

void rep_init(REPORT* r);
void rep_free(REPORT* r);
int rep_file_write(REPORT* r);
int rep_file_check_header(BFS* stream, std::uint16_t* version, char* title);
int rep_file_load(const char* path, REPORT* r);
// Selects and groups the scene's objects into r->results (the object walk).
int rep_select(REPORT* r);
int rep_run(REPORT* r);

// The row a report run or a selection's attribute expression is working on:
// its object (null outside both), the level (1 in a report's rows, 0 while an
// expression tests an object) and the row's position (from 1; 0 outside a
// report). Set for each row and cleared after it.
struct REP_ROW_STATE {
  void* object;
  std::int32_t level;
  std::int32_t position;
};
const REP_ROW_STATE& rep_row_state();
void rep_row_set(void* object, std::int32_t level, std::int32_t position);
void rep_row_clear();

// Text pages: places a text at a column of a line (0 left, 1 right-aligned
// ending at the column, 2 centred on it), wrapped at blanks into the lines below
// when wider than the room; a number with its width and decimals.
enum : int { REP_LEFT = 0, REP_RIGHT = 1, REP_CENTRE = 2 };
void rep_page_put(REPORT* r, int line, int column, int room, const char* text, int align);
void rep_page_put_number(REPORT* r, int line, int column, double value, int width, int decimals);
// Lays the result rows out in text pages: one line a row, the columns side by side.
int rep_page_run(REPORT* r, const char* path);
// Writes the pages to a text file through the line writer; lines cut after
// their last non-blank character.
int rep_page_output(REPORT* r, const char* path);
