// The one way a library of the suite meets its callers: an operation runs
// inside boundary(), whatever it throws becomes a plat::ComError, and the
// library's own convention reports it and chooses the failure value. Tests
// reach the failure paths through named fault points.
#pragma once

#include <exception>
#include <utility>

#include "platform/types/comerror.h"

namespace plat {

// The error of the exception being handled (call inside a catch block): a
// ComError as it is, std::bad_alloc as E_OUTOFMEMORY, a std::system_error as
// the Windows error number of its errno, any other exception as E_FAIL with
// its text as the description.
ComError current_error();

// Runs body and returns its result. An exception leaves as on_error(ComError),
// whose result is then the operation's: the library reports there and returns
// its failure value, which may depend on the error.
template <class Body, class OnError>
auto boundary(Body&& body, OnError&& on_error) -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return std::forward<OnError>(on_error)(current_error());
  }
}

// Fault points. A library calls fault_point("zip.write") where a file write or
// an allocation may fail; a test arms the point so that one of its passes
// fails there, mid-operation. Unarmed, a pass costs one load.
//
// Arms `point`: its passes go on normally `skip` times, then the next one
// throws (std::bad_alloc for E_OUTOFMEMORY, else ComError(code)) and the
// point disarms.
void fault_arm(const char* point, HRESULT code, int skip = 0);
// Disarms every point.
void fault_clear();
// Whether an armed point has not fired yet.
bool fault_pending();

namespace detail {
extern bool g_fault_armed;
HRESULT fault_pass(const char* point);
[[noreturn]] void fault_throw(HRESULT code);
}  // namespace detail

inline void fault_point(const char* point) {
  if (detail::g_fault_armed)
    if (const HRESULT code = detail::fault_pass(point); code != S_OK) detail::fault_throw(code);
}

// For code that reports failures by its result rather than by throwing: the
// code the armed point fails with on this pass, else S_OK.
inline HRESULT fault_code(const char* point) { return detail::g_fault_armed ? detail::fault_pass(point) : S_OK; }

}  // namespace plat
