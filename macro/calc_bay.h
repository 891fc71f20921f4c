// CalcBay (code 473): lays a row of elements out along one dimension of a
// bay. Elements are fixed (kind 1: a size), anchored (kind 2: a size and a
// start position) or stretched (kind 3: a weight sharing the free space).
// Sizes and positions are written back into the argument variables only when
// the whole layout is sound: a run of waiting elements given less than no
// room, or a stretched element below 36, refuses the layout (text 5948,
// result 0) as an anchor that misses the cursor does. Every value and
// position member must be able to take a value before any is written.
#pragma once

#include <cstdint>
#include <vector>

int calc_bay_builtin(int code, int count, void* arguments);
// Sets the handler on its row of the built-in table.
void mac_calc_bay_install();

// The layout itself over plain numbers (kinds 1..3; value: size or weight;
// position: the anchor's start, else filled). 1 laid out; 0 refused, with
// the text id and its fields in *message (text 5948 or 5952). Checked input
// is the caller's (sizes at least 36, weights positive, anchors inside).
struct BAY_ELEMENT {
  int kind;
  double value;
  double position;
  double size;
};
struct BAY_REFUSAL {
  int text;          // 5948 or 5952
  int element;       // from 1
  double first, second;
};
int calc_bay_layout(int mode, double total, std::vector<BAY_ELEMENT>* elements, BAY_REFUSAL* refusal);
