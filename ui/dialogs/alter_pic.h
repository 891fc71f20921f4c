// The list choice dialogs of macros: "Macro_List" (the names in a plain list
// box) and "AlterPic" (a strip of picture cells, each a picture file drawn
// above its name). Both lay themselves out around an optional prompt of
// several lines (CR LF between them) when they open. The macro statement
// `alternative` reaches them through macro_seams.alter_pic_macro_list.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

struct TXT_LIST;

// The choice: 0 when cancelled, else the 1-based index of the item chosen.
// With pictures (one file name per name) "AlterPic" runs, else "Macro_List".
// alignment: 1 centred, 2 right, others left. initial: the 0-based index to
// preselect (the first item when it is not among the names).
int alter_pic_macro_list(const TXT_LIST* names, const TXT_LIST* pictures, const char* caption, const char* prompt,
                         int alignment, int initial);

// The measures of a run, as its layout makes them from the prompt's size
// (0 x 0 without a prompt) and the number of names.
struct ALTER_PIC_LAYOUT {
  plat::UiRect prompt;          // empty without a prompt
  plat::UiRect list;
  plat::UiRect frame, name;     // "AlterPic" only: frame 1401 and the name field 1402
  plat::UiRect ok, cancel;
  int client_width, client_height;
  int cell_width, cell_height;  // "AlterPic" only
};
// line_height: the height of "9" in the dialog font; scroll_height: that of a
// horizontal scroll bar.
ALTER_PIC_LAYOUT alter_pic_layout(bool pictures, int prompt_width, int prompt_height, int count, int line_height,
                                  int scroll_height);

// The horizontal extent "Macro_List" gives its list 1301: the widest name in
// the dialog font, in pixels (0 for none).
int alter_pic_names_extent(const std::vector<std::string>& names);

// Fills macro_seams.alter_pic_macro_list.
void alter_pic_install();
