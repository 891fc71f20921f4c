// Arrays of VARIANTs as automation passes them (VT_ARRAY | VT_VARIANT): the
// SAFEARRAY record with its bounds, elements stored with the first index
// varying fastest, as on Windows. Only VARIANT elements are supported.
//
// How its functions fail: null for a creation that cannot be made (memory, a
// type other than VT_VARIANT, no dimensions), and E_INVALIDARG, DISP_E_BADINDEX
// or E_OUTOFMEMORY from the others.
#pragma once

#include <cstdint>

#include "platform/types/variant.h"
#include "platform/types/wintypes.h"

namespace plat {

struct SAFEARRAYBOUND {
  std::uint32_t cElements;
  std::int32_t lLbound;
};

struct SAFEARRAY {
  std::uint16_t cDims;
  std::uint16_t fFeatures;
  std::uint32_t cbElements;  // 16: one Variant
  std::uint32_t cLocks;
  void* pvData;              // cElements of every dimension multiplied, Variants
  SAFEARRAYBOUND rgsabound[1];  // cDims entries, the first dimension first
};

constexpr std::uint16_t FADF_VARIANT = 0x0800;

// bounds: cDims entries, the first dimension first. Elements start VT_EMPTY.
SAFEARRAY* SafeArrayCreate(VarType vt, std::uint32_t dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VarType vt, std::int32_t lower_bound, std::uint32_t count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);  // clears every element; null is fine
HRESULT SafeArrayCopy(const SAFEARRAY* array, SAFEARRAY** out);  // a deep copy
std::uint32_t SafeArrayGetDim(const SAFEARRAY* array);
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, std::uint32_t dim, std::int32_t* out);  // dim from 1
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, std::uint32_t dim, std::int32_t* out);
// indices: one per dimension, the first dimension first. Get copies the element
// (references resolved); Put stores a copy.
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const std::int32_t* indices, Variant* out);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const std::int32_t* indices, const Variant* value);
// The number of elements over all dimensions.
std::uint64_t safearray_element_count(const SAFEARRAY* array);

}  // namespace plat
