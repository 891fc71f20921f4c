/*
 * Wraps dispatch_call so that a failing HRESULT becomes a thrown ComError.
 */
#include "platform/com/invoke.h"

#include <optional>
#include <string>

#include "platform/text/codepage.h"
#include "platform/types/comerror.h"

namespace plat {

namespace {

// A null BSTR gives no value, which keeps it apart from an empty text.
std::optional<std::string> excep_text(BSTR text) {
  if (!text) return std::nullopt;
  return utf16_to_cp1251(std::u16string(text));
}

}  // namespace

Variant invoke_helper(IDispatch* object, DISPID id, std::uint16_t flags, const std::vector<Variant>& args) {
  if (!object) throw ComError(E_POINTER);
  Variant result;
  EXCEPINFO excep{};
  const HRESULT hr = dispatch_call(object, id, flags, args, &result, &excep);
  if (FAILED(hr)) {
    // An exception record without a failing scode leaves DISP_E_EXCEPTION itself as the code.
    const HRESULT code = hr == DISP_E_EXCEPTION && FAILED(excep.scode) ? excep.scode : hr;
    // The texts are copied into the error before the clear frees their BSTRs.
    ComError error(code, excep_text(excep.bstrSource), excep_text(excep.bstrDescription));
    excepinfo_clear(&excep);
    throw error;
  }
  excepinfo_clear(&excep);
  return result;
}

}  // namespace plat
