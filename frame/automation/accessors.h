// The command registry's property accessors as the automation objects serve
// them: property `property` of the object (a VOBJECT) read into or written
// from a VARIANT, converted to the member's own kind. Member not found for
// no object or a member the object lacks, bad type for a read-only or object
// member or a value that cannot be stored, E_POINTER for no value.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

HRESULT vobj_property_get(void* object, std::int32_t property, plat::Variant* value);
HRESULT vobj_property_put(void* object, std::int32_t property, const plat::Variant* value);
