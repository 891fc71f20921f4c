// The answer script's frame steps, delivered while the program waits at a
// prompt and before it reads its input: a menu id is picked as the frame's
// command, a key goes through the accelerator tables, a typed line is the
// input, a grab writes a picture of the program's windows.
#pragma once

#include <string>

// Takes and carries out the next frame step; false when none is left. A typed
// line comes back in *typed (Windows-1251) with *has_typed set.
bool frame_step_deliver(std::string* typed, bool* has_typed);
