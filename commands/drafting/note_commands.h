// The command word Note (1087): a sample text note at the world origin, one
// undo step.
#pragma once

// 0 always, as the command table's sample entry does; the note is made when
// the drafting record is there.
int note_sample_command();
void note_commands_set_handlers();
