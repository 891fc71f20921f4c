// The library's boundary: every export runs its body through guarded(). What
// escapes a body (memory, a fault point, a file that fails mid-read) ends the
// call quietly with the export's failure value; script errors never get here,
// the host has shown them.
#pragma once

#include <utility>

#include "platform/libraries/boundary.h"

namespace scrimo {

template <class Failure, class Body>
auto guarded(Failure failure, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  return plat::boundary(std::forward<Body>(body),
                        [&failure](const plat::ComError&) -> Result { return static_cast<Result>(failure); });
}

}  // namespace scrimo
