// How the library reports a failed DOM step: one error box, then
// marklo::CComException, which most operations catch and turn into their
// failure value.
#pragma once

#include <new>
#include <utility>

#include "marklo/marklo.h"

namespace marklo {

// A failed step inside the library, not yet reported.
struct DomFailure {
  HRESULT hr;
};
[[noreturn]] void dom_fail(HRESULT hr);

// Shows the box for hr and throws CComException. The code shown and carried is
// the Windows error number for facility 7, else hr whole.
[[noreturn]] void report_xml_error(HRESULT hr);

// The text that stands for a code on the box's last line; empty when none.
const char* xml_error_text(std::int32_t code);

// Tests: the reported call after `skip` more calls fails with hr without running.
void inject_failure(HRESULT hr, int skip = 0);
HRESULT take_injected_failure();

// Runs one wrapped call: a DomFailure becomes the box and CComException.
template <typename F>
auto reported(F&& body) -> decltype(body()) {
  try {
    if (HRESULT hr = take_injected_failure()) dom_fail(hr);
    return body();
  } catch (const DomFailure& f) {
    report_xml_error(f.hr);
  }
}

// Runs one wrapped call that ends in its failure value instead of an exception.
template <typename R, typename F>
R caught(R fail_value, F&& body) {
  try {
    return reported(std::forward<F>(body));
  } catch (...) {
    return fail_value;
  }
}

template <typename F>
void caught_void(F&& body) {
  try {
    reported(std::forward<F>(body));
  } catch (...) {
  }
}

}  // namespace marklo
