// The picker of pictured cells on "FontPic": one list of columns whose cells
// each show a picture above a label strip, sized by the caller; OK or a
// double click takes the selected cell's data, Cancel or closing takes
// nothing. The glyph table and the drafting item pictures are two of them.
// Main thread only; the picker is modal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

struct CELL_PICKER {
  std::string caption;
  int cell_width = 1, cell_height = 1;
  int label_height = 0;  // the strip at a cell's foot
  int columns = 1, rows = 1;
  int button_width = 60, button_height = 23;
  bool centre_label = false;  // else the label starts 2 pixels in
  struct ITEM {
    std::string label;
    std::intptr_t data;
  };
  std::vector<ITEM> items;
  int selected = -1;  // the item selected as it opens (-1 none)
  // Draws an item's picture into its part of a cell (clipped to it).
  std::function<void(plat::Surface2D&, const plat::UiRect&, std::intptr_t data)> paint;
  std::intptr_t chosen = 0;  // out: the selected item's data, 0 when none
};

// 1 on OK (or a double click on an item), 0 when cancelled or the template is missing.
int cell_picker_run(plat::WindowHandle owner, CELL_PICKER& picker);
