// The library's boundary: every export and every operation of an archive object
// runs its body through guarded(). Nothing is shown; an archive failure has
// stored its cause for TakeLastError where it was raised, and file and memory
// errors leave that cause alone.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/libraries/boundary.h"

namespace squeza {

// The failure reaches the caller, as the plat::ComError that whatever was
// thrown stands for: callers of the archive object catch around their calls.
inline constexpr struct PassOn {
} kPassOn;

// A failure of an operation that returns nothing is dropped.
inline constexpr struct Dropped {
} kDropped;

// Runs body; on failure returns `failure`, or passes the error on (kPassOn).
template <class Failure, class Body>
auto guarded(Failure failure, Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  return plat::boundary(std::forward<Body>(body), [&failure](const plat::ComError& error) -> Result {
    if constexpr (std::is_same_v<Failure, PassOn>) {
      throw error;
    } else if constexpr (std::is_void_v<Result>) {
      static_assert(std::is_same_v<Failure, Dropped>);
    } else {
      return static_cast<Result>(failure);
    }
  });
}

}  // namespace squeza
