// How the library reports a failed DOM step: one error box, then
// marklo::CComException, which most operations catch and turn into their
// failure value.
#pragma once

#include <utility>

#include "marklo/marklo.h"
#include "platform/libraries/boundary.h"

namespace marklo {

// Fails the step being run with hr; the wrapped call around it reports it.
[[noreturn]] void dom_fail(HRESULT hr);

// Shows the box for hr and throws CComException. The code shown and carried is
// the Windows error number for facility 7, else hr whole.
[[noreturn]] void report_xml_error(HRESULT hr);

// The text that stands for a code on the box's last line; empty when none.
const char* xml_error_text(std::int32_t code);

// The library's side of the boundary, called in its catch: a failure gets the
// box and CComException. A CComException, which a call made from this one
// reported already, and exhausted memory, which never gets a box, go on as
// they are.
[[noreturn]] void report_caught(const plat::ComError& error);

// Runs one wrapped call; its failure becomes the box and CComException. Tests
// make a call fail through the fault point "marklo.call", which every call
// passes first.
template <typename F>
auto reported(F&& body) -> decltype(body()) {
  using Result = decltype(body());
  return plat::boundary(
      [&]() -> Result {
        plat::fault_point("marklo.call");
        return body();
      },
      [](const plat::ComError& error) -> Result { report_caught(error); });
}

// Runs one wrapped call that ends in its failure value instead of an exception.
template <typename R, typename F>
R caught(R fail_value, F&& body) {
  return plat::boundary([&]() -> R { return reported(std::forward<F>(body)); },
                        [&](const plat::ComError&) -> R { return fail_value; });
}

template <typename F>
void caught_void(F&& body) {
  plat::boundary([&] { reported(std::forward<F>(body)); }, [](const plat::ComError&) {});
}

}  // namespace marklo
