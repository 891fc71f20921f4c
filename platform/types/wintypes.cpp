#include "platform/types/wintypes.h"

#include <cstdlib>
#include <cstring>

// A BSTR points just past a 4-byte length prefix (the text's length in bytes,
// not counting the terminator) and is followed by a 2-byte NUL, as on Windows,
// so code that reads the prefix or relies on the terminator keeps working.
namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// The largest length in characters whose byte length fits the prefix, with room
// for the prefix and terminator in a 32-bit allocation size, as Windows limits it.
constexpr std::uint32_t kMaxLength = (0xFFFFFFFFu - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR);

char* block_of(BSTR text) {
  return reinterpret_cast<char*>(text) - kPrefix;
}

}  // namespace

extern "C" {

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length) {
  if (length > kMaxLength) return nullptr;
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(OLECHAR));
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  BSTR out = reinterpret_cast<BSTR>(block + kPrefix);
  if (text != nullptr)
    std::memcpy(out, text, bytes);
  else
    std::memset(out, 0, bytes);
  out[length] = u'\0';
  return out;
}

// Null in, null out, as on Windows; an empty text gives a real zero-length BSTR.
BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  std::size_t length = 0;
  while (text[length] != u'\0') ++length;
  if (length > kMaxLength) return nullptr;
  return SysAllocStringLen(text, static_cast<std::uint32_t>(length));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(block_of(text));
}

std::uint32_t SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, block_of(text), kPrefix);
  return bytes;
}

std::uint32_t SysStringLen(BSTR text) {
  return SysStringByteLen(text) / sizeof(OLECHAR);
}

}  // extern "C"
