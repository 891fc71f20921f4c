// ViewImages: a command word of the program's own that shows the views of the
// layout in the view image list (one image of each view, the scene's objects
// drawn as that view sees them), so that its print and export buttons are
// reached from the command line.
#pragma once

constexpr int CMD_VIEW_IMAGES = 9104;

// 3 when the list was shown; 0 when no view has anything to show (told).
int cmd_view_images();
