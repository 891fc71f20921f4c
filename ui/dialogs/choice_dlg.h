// A dialog of one radio group of two entries with OK and Cancel: its template
// names the group 100 and the entries 101 and 102; the texts come from the
// language library by id. The first entry is chosen when it opens.
#pragma once

// 1 for the first entry, 2 for the second, 0 when cancelled (or the template
// is missing).
int choice_dialog_run(const char* template_name, int title_text, int prompt_text, int first_text, int second_text);
