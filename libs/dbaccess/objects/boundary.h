// How the library meets its callers: the one boundary that every exported
// function and every reporting operation of an object runs its work through,
// and the reporting of the objects (the call line, the report switch, the
// error callback or a message box).
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "dabrix/dabrix.h"
#include "platform/libraries/boundary.h"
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

// An error as the library reports it. One it did not raise itself (without a
// source: no memory, another exception, a fault point) takes the library's
// source and the meaning of its code; no memory also takes its description.
plat::ComError library_error(const plat::ComError& error);

// The library's boundary. Runs body and gives its result. Whatever body throws
// (a plat::ComError, std::bad_alloc, another exception) becomes one COM error:
// report(error) tells it as the operation's convention says (an object writes
// its call line and reports; a flat function that only returns a code passes
// `quietly`), then `failure` gives the operation's result. `failure` is a value,
// or a function of the error where the result depends on it (a transaction's
// HRESULT); only it may throw on purpose (a factory lets a construction's COM
// error pass to its caller). A report that fails in turn is dropped: the failure
// value still tells the caller.
template <class Failure, class Body, class Report>
auto boundary(Failure&& failure, Body&& body, Report&& report) -> decltype(body()) {
  return plat::boundary(std::forward<Body>(body), [&](const plat::ComError& error) -> decltype(body()) {
    plat::boundary([&] { report(library_error(error)); }, [](const plat::ComError&) {});
    if constexpr (std::is_invocable_v<Failure&, const plat::ComError&>)
      return failure(error);
    else
      return failure;
  });
}

// The report of an operation whose result alone tells its failure.
inline void quietly(const plat::ComError&) {}

// A text argument of an operation; a null pointer counts as the empty text.
inline const char* text_or_empty(const char* s) { return s ? s : ""; }

// "<heading> Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n";
// an absent source or description prints as "(null)".
std::string format_report(const char* heading, const plat::ComError& error);

}  // namespace dbx
