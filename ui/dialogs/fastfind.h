// The fast find dialog: the user picks an entry of a long list by typing part
// of its name in a filtering combo box, or takes a text searched for before
// from the history of the caller's set. Each set number keeps its own
// history of at most 20 texts in the named settings "FastFind.Set%d.Total"
// and "FastFind.Set%d.N%d".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FAST_FIND_ENTRY {
  std::string name;
  std::string second;  // a comment, or a key the caller wants back
  std::int32_t value1 = 0, value2 = 0;
};

enum : int {
  FAST_FIND_ANYWHERE = 1,    // the typed text anywhere in a name, not only at its start
  FAST_FIND_TWO_COLUMNS = 2, // each entry's second text in a second column at 160
  FAST_FIND_SECOND = 4,      // the result is the chosen entry's second text
  FAST_FIND_SORTED = 8,      // the entries sorted by name, letter case aside, first
};
constexpr int FAST_FIND_HISTORY_MAX = 20;

// Runs the dialog (template 10033) modally: 1 when the user confirmed with
// OK, with *result the answer and the history stored; 0 otherwise, result
// and history untouched. With FAST_FIND_SORTED the entries are sorted in place.
int fast_find_run(std::vector<FAST_FIND_ENTRY>& entries, std::string* result, int options, int set);

// The stored history of a set, oldest first: a count missing or not
// positive gives none, more than 20 is taken as 20, a missing text is empty.
std::vector<std::string> fast_find_history_load(int set);
void fast_find_history_store(int set, const std::vector<std::string>& history);
// A text searched for: one equal to it (letter case aside) moves to the
// newest place in the new spelling; else the oldest goes when 20 are held.
void fast_find_history_add(std::vector<std::string>& history, const std::string& text);
