// The menu command that opens the material organiser at the branch it was
// left at last time (the setting "RivEdedaduzo.Branch").
#pragma once

constexpr const char* MATORG_BRANCH_SETTING = "RivEdedaduzo.Branch";

// The organiser's result; a non-zero one stores the branch it ended at. 0
// with message 5367 when the program has no organiser.
int cmd_mat_organizer_branch();
