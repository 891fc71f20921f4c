// Calls of the frame into parts of the program that later work builds: one
// function pointer each, empty until its part fills it at start-up, and called
// only when set. Each says what the frame does while it is empty.
#pragma once

#include <cstdint>

// The two images of the menu-command item of a command id; 0 when there is
// none (the panel item then keeps no image).
extern int (*menucmd_item_images)(std::int32_t command, std::int16_t* image1, std::int16_t* image2);
