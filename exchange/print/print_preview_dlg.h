// The page set-up and preview dialog of "preprint" over the running job
// (print_ctx): 1 when it ended with OK ("Print.PP" stored, the printer it
// chose left in the job), 0 on Cancel or when it cannot be shown.
#pragma once

int print_preview_dialog();
