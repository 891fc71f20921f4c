// Ordel: the furniture design program.
#include <string>

#include "core/entry/entry.h"
#include "platform/text/codepage.h"

int main(int argc, char** argv) {
  // The command line as one text, the way the program reads it.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    const std::string arg = plat::utf8_to_cp1251(argv[i]);
    command_line += arg.find(' ') == std::string::npos ? arg : "\"" + arg + "\"";
  }
  GuardedWinMain(nullptr, nullptr, command_line.c_str(), 0);
}
