/*
 * Arrays of Variant with one or more dimensions, each held as a header block with its bounds and a
 * separate block of elements. SafeArrayCreate sets up both blocks, and SafeArrayDestroy takes them
 * down again. Element access turns a list of indices into one flat position through position(),
 * while copying and destroying simply walk the flat block.
 */
#include "platform/com/safearray.h"

#include <cstdlib>
#include <new>

namespace plat {
namespace {

// Keep an array's total size where a 32-bit allocation could still hold it.
constexpr std::uint64_t kMaxElements = 0x0FFFFFFFu;

// SAFEARRAY already has room for one bound, so three dimensions add two more. The subtraction
// needs dims to be at least 1, which SafeArrayCreate checks first.
std::size_t header_size(std::uint32_t dims) { return sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND); }

Variant* elements(const SAFEARRAY* a) { return static_cast<Variant*>(a->pvData); }

// The flat position of an element, or -1 when an index is out of its bounds.
std::int64_t position(const SAFEARRAY* a, const std::int32_t* indices) {
  // The first index varies fastest. With zero lower bounds and sizes 2 and 3, indices {1, 2} give
  // 1 * 1 + 2 * 2 = 5, the last of six elements.
  std::int64_t pos = 0, stride = 1;
  for (std::uint32_t d = 0; d < a->cDims; ++d) {
    // Widened to 64 bits because the distance from a negative lower bound can exceed a 32-bit
    // integer.
    const std::int64_t i = std::int64_t{indices[d]} - a->rgsabound[d].lLbound;
    if (i < 0 || i >= a->rgsabound[d].cElements) return -1;
    pos += i * stride;
    stride *= a->rgsabound[d].cElements;
  }
  return pos;
}

}  // namespace

std::uint64_t safearray_element_count(const SAFEARRAY* a) {
  if (a == nullptr) return 0;
  std::uint64_t n = 1;
  for (std::uint32_t d = 0; d < a->cDims; ++d) n *= a->rgsabound[d].cElements;
  return n;
}

SAFEARRAY* SafeArrayCreate(VarType vt, std::uint32_t dims, const SAFEARRAYBOUND* bounds) {
  if (vt != VT_VARIANT || dims == 0 || dims > 60 || bounds == nullptr) return nullptr;
  std::uint64_t count = 1;
  for (std::uint32_t d = 0; d < dims; ++d) {
    // Checked after every factor: the count so far is at most kMaxElements, so multiplying by
    // another 32-bit size cannot overflow 64 bits.
    count *= bounds[d].cElements;
    if (count > kMaxElements) return nullptr;
  }
  auto* a = static_cast<SAFEARRAY*>(std::calloc(1, header_size(dims)));
  if (a == nullptr) return nullptr;
  a->cDims = static_cast<std::uint16_t>(dims);
  a->fFeatures = FADF_VARIANT;
  a->cbElements = sizeof(Variant);
  for (std::uint32_t d = 0; d < dims; ++d) a->rgsabound[d] = bounds[d];
  // A dimension of size zero is allowed. The array then has no element block and pvData stays null
  // from calloc.
  if (count != 0) {
    void* data = std::malloc(count * sizeof(Variant));
    if (data == nullptr) {
      std::free(a);
      return nullptr;
    }
    // malloc gives raw memory, so each Variant is constructed in place; SafeArrayDestroy later
    // runs the matching destructors before freeing the block.
    for (std::uint64_t i = 0; i < count; ++i) new (static_cast<Variant*>(data) + i) Variant();
    a->pvData = data;
  }
  return a;
}

SAFEARRAY* SafeArrayCreateVector(VarType vt, std::int32_t lower_bound, std::uint32_t count) {
  const SAFEARRAYBOUND bound{count, lower_bound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* a) {
  if (a == nullptr) return S_OK;
  // A locked array is refused before anything is touched, so it stays whole and still belongs to
  // the caller.
  if (a->cLocks != 0) return static_cast<HRESULT>(0x8002000Du);  // the array is locked
  const std::uint64_t n = safearray_element_count(a);
  for (std::uint64_t i = 0; i < n; ++i) elements(a)[i].~Variant();
  std::free(a->pvData);
  std::free(a);
  return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* a, SAFEARRAY** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // Copying a null array succeeds and gives a null array.
  if (a == nullptr) return S_OK;
  SAFEARRAY* copy = SafeArrayCreate(VT_VARIANT, a->cDims, a->rgsabound);
  if (copy == nullptr) return E_OUTOFMEMORY;
  // The copy has the same bounds, so equal flat positions mean equal indices and no index
  // arithmetic is needed.
  const std::uint64_t n = safearray_element_count(a);
  try {
    for (std::uint64_t i = 0; i < n; ++i) elements(copy)[i] = elements(a)[i];
  } catch (const std::bad_alloc&) {
    // Every element of the copy was constructed by SafeArrayCreate, so a partly filled copy can be
    // destroyed like a full one.
    SafeArrayDestroy(copy);
    return E_OUTOFMEMORY;
  }
  *out = copy;
  return S_OK;
}

std::uint32_t SafeArrayGetDim(const SAFEARRAY* a) { return a ? a->cDims : 0; }

HRESULT SafeArrayGetLBound(const SAFEARRAY* a, std::uint32_t dim, std::int32_t* out) {
  if (a == nullptr || out == nullptr) return E_INVALIDARG;
  // Dimensions are numbered from 1 here, while rgsabound starts at 0.
  if (dim == 0 || dim > a->cDims) return DISP_E_BADINDEX;
  *out = a->rgsabound[dim - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* a, std::uint32_t dim, std::int32_t* out) {
  if (a == nullptr || out == nullptr) return E_INVALIDARG;
  if (dim == 0 || dim > a->cDims) return DISP_E_BADINDEX;
  // The bound is inclusive: lower bound 1 with 5 elements gives 5. An empty dimension gives one
  // less than its lower bound, so a loop from lower to upper runs zero times.
  const SAFEARRAYBOUND& b = a->rgsabound[dim - 1];
  *out = static_cast<std::int32_t>(std::int64_t{b.lLbound} + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(const SAFEARRAY* a, const std::int32_t* indices, Variant* out) {
  if (a == nullptr || indices == nullptr || out == nullptr) return E_INVALIDARG;
  const std::int64_t pos = position(a, indices);
  if (pos < 0) return DISP_E_BADINDEX;
  try {
    *out = elements(a)[pos];
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* a, const std::int32_t* indices, const Variant* value) {
  if (a == nullptr || indices == nullptr || value == nullptr) return E_INVALIDARG;
  // indices must hold one entry for each dimension, in the order of the bounds given at creation.
  const std::int64_t pos = position(a, indices);
  if (pos < 0) return DISP_E_BADINDEX;
  try {
    elements(a)[pos] = *value;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace plat
