// The insert options dialog: two check boxes for the options of scene inserts
// (insert_options of scene/blocks/block_insert.h).
#pragma once

// Shows the options as they are; OK stores both, cancel leaves them and runs
// the command's break check. 1 when the user confirmed, else 0.
int insert_options_dialog();
