// The system clipboard's picture for the program's paste commands.
#pragma once

#include <string>

namespace plat::qtui {

// The clipboard's picture as a device-independent bitmap block (the 40-byte
// information header, then 24-bit rows from the bottom, each padded to 4
// bytes, blue first); empty when it holds none or one too large to take.
std::string clipboard_dib();

}  // namespace plat::qtui
