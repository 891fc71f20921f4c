// The command words that serve the program rather than the model: save now,
// the wake-up timer, the language, the compound
// libraries, the user menu file, the scene's title and preview picture.
// Each takes its answers through the input request and returns 3 when done,
// 0 after a message, or the request's own result when the answer was
// something it does not take.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr std::int32_t CMD_UMENU = 2006, CMD_CLEARPICTURE = 2009, CMD_COLORPICTURE = 2010,
                       CMD_LANGUAGE = 2020, CMD_WAKEUP = 2024, CMD_AUTOSAVE = 2029, CMD_TOOLS = 2032,
                       CMD_COMMENT = 1034, CMD_PICTURE = 1035;

// One auto-save now: 3 when it reports success, else 0.
int cmd_autosave();
// A number x sets the interval to |x| seconds (milliseconds kept, truncated)
// and switches the timer on unless that is 0; "switch", "start" and "stop"
// flip, set and clear the switch.
int cmd_wakeup();
// A number n makes language n (1-based) current and writes it under the
// program key of the registry (values "CurrentLanguageNumber" and
// "CurrentLanguageName"), which the next start reads; a number outside the
// table is refused (13700) and asked again; a language whose library is not
// beside the program is refused with the start-up's reason and 0. An empty
// answer opens the options dialog at page 10.
int cmd_language();
// "jcf open" runs the compound library dialog on the program's picture
// library, "jcf new" on a new library; 3 when the dialog succeeded.
int cmd_tools();
// "update" opens the user menu dialogs; a text names the user menu file
// (the part after the last '/' or '\', at most 12 characters). Always 3.
int cmd_umenu();
// A text replaces the scene's title; an empty answer opens the scene
// information dialog.
int cmd_comment();
// The scene keeps no preview picture.
int cmd_clearpicture();
// The view's preview rendered into the scene information: palette colours
// ("Rend": rendered), or monochrome for picture.
int cmd_colorpicture();
int cmd_picture();

// The header check of a lookback file: 1 when its layout holds and the byte
// after it is 3; 0 when it is short or another kind. The file position is
// left after what was read.
int lookback_file_check(std::FILE* file);

// Gives the words above their handlers.
void program_commands_set_handlers();
