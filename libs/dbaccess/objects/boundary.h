// Inside the library: the error callback, and the reporting that every wrapper
// class follows when one of its operations catches a COM error.
#pragma once

#include <string>

#include "dabrix/dabrix.h"
#include "platform/types/comerror.h"

// The installed error callback, or null (reports then go to a message box).
VErrHandleFn dbx_error_handler();
void dbx_set_error_handler(VErrHandleFn handler);

namespace dbx {

// What a wrapper object keeps for its reports.
struct Reporting {
  int show = 1;             // the report switch
  std::string method_line;  // the call line of the operation that failed last

  // Writes the call line, printf-style in the C locale, replacing the old one.
  void set_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Shows a report when the switch is on: the call line is appended after
  // "\n\t" and emptied, then the text goes to the error callback, or else to a
  // message box with the error icon. With the switch off nothing is shown and
  // the call line stays.
  void deliver(std::string report);
};

// Runs body; a COM error writes the operation's call line (line()), goes to
// report(error) and gives `failure`. Other errors pass to the caller.
template <class R, class Body, class Line, class Report>
R guarded(R failure, Body&& body, Line&& line, Report&& report) {
  try {
    return body();
  } catch (const plat::ComError& e) {
    line();
    report(e);
    return failure;
  }
}

// A text argument of an operation; a null pointer counts as the empty text.
inline const char* text_or_empty(const char* s) { return s ? s : ""; }

// "<heading> Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n";
// an absent source or description prints as "(null)".
std::string format_report(const char* heading, const plat::ComError& error);

}  // namespace dbx
