/*
 * Holds the shared slot tables, zeroed before any dynamic initialiser can fill them.
 */
#include "frame/seams.h"

FRAME_SEAMS frame_seams{};
std::uint32_t menucmd_current_mode = 0;
SUBSYSTEM_CALLS subsystems[SUB_COUNT] = {};
