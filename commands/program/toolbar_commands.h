// The command word "toolbars" (232): panels named by their captions are
// shown, hidden or docked. Captions are asked one by one (Esc or "done" ends
// the list), then what to do with them; a keyword given in place of a
// caption acts at once on the panels named so far.
//
// Results: 3 done; 2 Esc before any caption; 0 a caption no panel has
// (message 13400 with it) or a failed hide or dock (the panel services then
// reset the panels); else the request's own result.
#pragma once

#include <cstdint>

constexpr std::int32_t CMD_TOOLBARS = 232;

int cmd_toolbars();
// The caption loop: 3 when panels are marked and Esc or "done" ended the
// list, 6 with the keyword in the answer when one was given (the marks kept
// for both), else its result with every mark cleared.
int panels_select_by_name(const std::int32_t* keywords);

void toolbar_commands_set_handlers();
