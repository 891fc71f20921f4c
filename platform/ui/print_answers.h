// The answer script's print dialogs ("printer" lines), for a backend that
// has printers to play them: cancelled, or the copies, collation, page range,
// whether the program's options button is pressed first and the file printed
// to (Windows-1251; empty: the printer). Taken in order.
#pragma once

#include <string>

namespace plat {

struct PrintAnswer {
  bool cancel = false;
  int copies = 1;
  bool collate = true;
  int from_page = 0, to_page = 0;
  bool options = false;
  std::string file;
};

void print_answer_push(PrintAnswer answer);
// The next answer; false when none is left.
bool print_answer_take(PrintAnswer& answer);

}  // namespace plat
