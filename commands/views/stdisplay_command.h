// The stdisplay command: the display switches and values one at a time, or
// their options page on an empty answer.
#pragma once

int cmd_stdisplay();
void stdisplay_set_handler();
