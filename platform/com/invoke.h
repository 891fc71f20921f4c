// Calling a dispatch member the way the program's control and server wrappers
// do: by id with arguments in their natural order, a failure raised to the
// caller rather than returned.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/dispatch.h"

namespace plat {

// The member's result. A failure throws ComError with the object's own code
// (for DISP_E_EXCEPTION) and its source and description; a null object
// throws E_POINTER.
Variant invoke_helper(IDispatch* object, DISPID id, std::uint16_t flags, const std::vector<Variant>& args);

}  // namespace plat
