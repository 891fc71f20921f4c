// The picture-library chooser (template "PIC_LIBRARY"): the pictures of a
// compound picture library as a strip titled with their paths inside it, the
// one named on entry selected, the chosen one's path returned on OK.
#pragma once

#include <string>

// Runs the chooser over the library with that caption. Only items that
// draw as pictures are listed; folders are walked. 1 with the chosen item's
// path in `name` (as piclib_draw_item takes it); 0 on Cancel or when the
// library cannot be opened (a warning box says so), `name` unchanged. Kind 3
// is the one kind of library there is; other kinds list nothing.
int pic_choose_from_library(const char* title, const char* library, std::string& name, int kind);
