// Variant conversions that the recordset's typed getters and the flat
// functions make, as VariantChangeType makes them without flags, for the
// targets the platform's Variant has no conversion of its own for.
#pragma once

#include "platform/types/variant.h"

namespace dbx {

// The value as a Variant of type `to`: VT_EMPTY, VT_I2, VT_I4, VT_UI1, VT_R4,
// VT_R8, VT_CY, VT_DATE, VT_BOOL or VT_BSTR. A null converts to nothing; a text
// converts when it reads as a number (a date also when it reads as a date,
// day first; a boolean also from "True" / "False"); a number that does not fit
// the target is DISP_E_OVERFLOW. Other targets give DISP_E_TYPEMISMATCH.
plat::VarResult<plat::Variant> change_type(const plat::Variant& value, plat::VarType to);

// The same, raising the failure as plat::ComError.
plat::Variant changed_type(const plat::Variant& value, plat::VarType to);

}  // namespace dbx
