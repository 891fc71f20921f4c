// The library's exports around the block codec, the error slots and the version.
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

#include "libs/pack/guarded.h"
#include "libs/pack/lzw.h"
#include "squeza/squeza.h"

namespace {

// The results of one direction of the codec. Only the latest can be released
// through the exports; earlier ones stay allocated until the library unloads.
class CodecResults {
 public:
  CodecResults() = default;
  // The destructor frees what the object holds, so a copy would free the same blocks a second
  // time.
  CodecResults(const CodecResults&) = delete;
  CodecResults& operator=(const CodecResults&) = delete;
  ~CodecResults() {
    std::free(current_);
    for (void* p : superseded_) std::free(p);
  }

  // Takes ownership of result. The block it displaces moves to superseded_ and stays readable, but
  // release() no longer accepts it.
  void replace(void* result) {
    // Without memory to keep it, an earlier result is merely lost, as callers were told.
    if (current_) squeza::guarded(squeza::kDropped, [&] { superseded_.push_back(current_); });
    current_ = result;
  }
  void release(void* result) {
    // The pointer is compared and never followed, so a foreign, superseded or already released one
    // is ignored. Clearing current_ below makes a second release of the same block fail this
    // comparison.
    if (!result || result != current_) return;
    std::free(current_);
    current_ = nullptr;
  }

 private:
  void* current_ = nullptr;
  std::vector<void*> superseded_;
};

// One object per direction, so that a new compressed block does not supersede the latest decoded
// buffer.
CodecResults g_compressed;
CodecResults g_decompressed;

void* g_err_handler = nullptr;
void* g_err_out_target = nullptr;
std::int32_t g_err_out_value = 0;

}  // namespace

ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  if (!info) return E_POINTER;
  dll_version_fill(info, SQUEZA_VERSION_MAJOR, SQUEZA_VERSION_MINOR);
  return S_OK;
}

// Returns the target just stored, not the one it replaces.
ORDEL_EXPORT void* PackErrOut(void* target, std::int32_t value) {
  g_err_out_target = target;
  g_err_out_value = value;
  return target;
}

ORDEL_EXPORT void* PackErrHandle(void* handler) {
  g_err_handler = handler;
  return handler;
}

ORDEL_EXPORT void* CompressData(const void* data, std::int32_t length, std::int32_t* out_length) {
  std::int32_t ignored;
  if (!out_length) out_length = &ignored;
  *out_length = 0;
  // Zero bytes are valid input even with a null pointer and give a block of the header alone, 5
  // bytes long.
  if (length < 0 || (length > 0 && !data)) return nullptr;
  return squeza::guarded(nullptr, [&]() -> void* {
    std::size_t size = 0;
    unsigned char* block = squeza::lzw_compress(static_cast<const unsigned char*>(data),
                                                static_cast<std::size_t>(length), &size);
    // Codes take 2 bytes each, so a block can be larger than its input: one byte "A" gives 5 + 2 =
    // 7 bytes. A length that fits 32 bits can therefore give a size that does not.
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      std::free(block);  // its size could not be told
      return nullptr;
    }
    g_compressed.replace(block);
    *out_length = static_cast<std::int32_t>(size);
    return block;
  });
}

ORDEL_EXPORT void FreeCompressData(void* block) { g_compressed.release(block); }

ORDEL_EXPORT void* DecompressData(const void* block, std::int32_t block_length, std::int32_t* out_length) {
  std::int32_t ignored;
  if (!out_length) out_length = &ignored;
  *out_length = 0;
  // A length of 0 goes on to the decoder, which refuses it as shorter than a header.
  if (block_length < 0) return nullptr;
  return squeza::guarded(nullptr, [&]() -> void* {
    unsigned char* buffer = squeza::lzw_decompress(static_cast<const unsigned char*>(block),
                                                   static_cast<std::size_t>(block_length), out_length);
    // A refused block leaves the previous buffer current, so its owner can still release it.
    if (buffer) g_decompressed.replace(buffer);
    return buffer;
  });
}

ORDEL_EXPORT void FreeDecompressData(void* buffer) { g_decompressed.release(buffer); }

// Callers look the exports up by name and cast them to these types. A signature that drifts stops
// the build here instead of breaking calls at run time.
static_assert(std::is_same_v<decltype(&CompressData), CompressDataFn>);
static_assert(std::is_same_v<decltype(&FreeCompressData), FreeCompressDataFn>);
static_assert(std::is_same_v<decltype(&DecompressData), DecompressDataFn>);
static_assert(std::is_same_v<decltype(&FreeDecompressData), FreeDecompressDataFn>);
static_assert(std::is_same_v<decltype(&PackErrOut), PackErrOutFn>);
static_assert(std::is_same_v<decltype(&PackErrHandle), PackErrHandleFn>);
static_assert(std::is_same_v<decltype(&DllGetVersion), DllGetVersionProc>);
