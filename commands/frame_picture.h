// FramePicture: a command word of the program's own that writes the frame
// window as it shows to a PNG file:
//   FramePicture "frame.png"
// Without the Qt frame (headless) it says so and writes nothing.
#pragma once

constexpr int CMD_FRAME_PICTURE = 9103;

// 3 when the picture was written, 0 when not (the message says why).
int cmd_frame_picture();
