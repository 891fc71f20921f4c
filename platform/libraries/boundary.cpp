/*
 * Translates the exception being handled into a ComError and keeps the single armed fault point.
 * fault_arm fills g_fault and raises the flag that the inline checks read first; fault_pass then
 * matches the name, counts down the skips and disarms before it gives back the code.
 */
#include "platform/libraries/boundary.h"

#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "platform/files/winerr.h"

namespace plat {

namespace detail {
bool g_fault_armed = false;
}  // namespace detail

namespace {

struct ArmedFault {
  std::string point;
  HRESULT code = S_OK;
  int skip = 0;
};
ArmedFault g_fault;

}  // namespace

ComError current_error() {
  try {
    // The rethrow needs an exception in progress, else the program terminates. The derived
    // standard types are caught ahead of std::exception, which would otherwise take them.
    throw;
  } catch (const ComError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return ComError(E_OUTOFMEMORY);
  } catch (const std::system_error& e) {
    const HRESULT code = e.code().category() == std::generic_category() || e.code().category() == std::system_category()
                             ? HRESULT_FROM_WIN32(win_error_from_errno(e.code().value()))
                             : E_FAIL;
    return ComError(code, std::nullopt, std::string(e.what()));
  } catch (const std::exception& e) {
    return ComError(E_FAIL, std::nullopt, std::string(e.what()));
  } catch (...) {
    return ComError(E_UNEXPECTED);
  }
}

void fault_arm(const char* point, HRESULT code, int skip) {
  g_fault = {point, code, skip};
  detail::g_fault_armed = true;
}

void fault_clear() {
  g_fault = {};
  detail::g_fault_armed = false;
}

bool fault_pending() { return detail::g_fault_armed; }

HRESULT detail::fault_pass(const char* point) {
  if (g_fault.point != point) return S_OK;
  // With skip 2 the first two matching passes succeed and the third fails.
  if (g_fault.skip-- > 0) return S_OK;
  const HRESULT code = g_fault.code;
  fault_clear();
  return code;
}

void detail::fault_throw(HRESULT code) {
  if (code == E_OUTOFMEMORY) throw std::bad_alloc();
  throw ComError(code);
}

}  // namespace plat
