// Fields of '~'-separated language texts, lists in combo boxes and popup menus
// built from them, and small text routines.
//
// The field routines share one text: each load replaces it and each field taken
// cuts it in place (the separator after the field becomes a NUL), so a second
// field needs a new load. txt_res_field answers a copy of its own that stays for
// the next 15 calls; the other routines' pointers only until the next call.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

const char* txt_res_field(int id, int n, char sep = '~');
int txt_res_field_count(int id, char sep = '~');
int txt_res_field_int(int id, int n, char sep = '~');
int txt_res_longest_field(int id, char sep = '~');
const char* text_field_of(const char* text, int n, char sep = '~');
int text_field_count_of(const char* text, char sep = '~');
double text_field_float(const char* text, int n, char sep = '~');
// The shared text as it is now (no reload).
const char* txt_field_of_shared(int n, char sep = '~');
int txt_field_count_shared(char sep = '~');
int txt_longest_field_shared(char sep = '~');

// Combo boxes from a list text: fields start .. end - 1, where end is the field
// count, or start + count when count is above 0 and that is smaller. Answer end
// (the pairs form: the fields used), or 0 with the box left empty when the text
// has no fields.
int combo_fill_from_res_dlg(plat::WindowHandle dialog, int control_id, int text_id, int selection, int count,
                            int start);
int combo_fill_from_res(plat::WindowHandle combo, int text_id, int selection, int count, int start);
// The text holds pairs of a caption and an integer, the item's data.
int combo_fill_pairs_from_res(plat::WindowHandle combo, int text_id, int selection, int count, int start);
// A popup menu of the text's fields at the mouse cursor; a field beginning with
// '-' is a separator; field i sends command first_command + i + 1 to owner.
// greyed and checked (or null) hold one flag a field. 1 shown, 0 nothing to show.
int menu_popup_from_res(int text_id, int first_command, plat::WindowHandle owner, const plat::UiRect* rect,
                        const int* greyed, const int* checked);

// The parts of text between separators (a null or empty separator: the whole
// text). Answers the number of parts.
int text_split(const std::string& text, const char* separator, std::vector<std::string>& out, int drop_empty);
std::string& text_unquote(std::string& text);
std::string& text_undouble_char(std::string& text, char c);
std::string text_drop_last_char(std::string& text, char c);
// With set, a '*' after the text (before its trailing blanks) unless there is
// one; without, one such '*' removed.
std::string& text_mark_star(std::string& text, int set);
void wnd_text_mark_star(plat::WindowHandle window, int set);
// Every byte `from` becomes `to`; the number replaced.
int text_replace_char(std::string& text, char from, char to);
// The smallest odd prime above n; 3 for n below 3; 0 when none fits an int.
int prime_above(int n);
