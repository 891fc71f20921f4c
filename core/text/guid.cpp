/*
 * Converts GUIDs to and from text and object ids to hexadecimal, and compares and copies them as
 * raw bytes. The functions share only constant tables; the caller supplies each output buffer at
 * its full size.
 */
#include "core/text/guid.h"

#include <cstring>
#include <string>

namespace {

// Text positions of the digit pairs, by GUID byte.
constexpr int kPairAt[16] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};

// Lower case is folded to upper first; then 'A' (65) less 55 gives 10.
int digit(char c) {
  const int u = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
  return u >= '0' && u <= '9' ? u - '0' : u - 55;
}

}  // namespace

int guid_equal(const GUID* a, const GUID* b) { return std::memcmp(a, b, sizeof(GUID)) == 0 ? 1 : 0; }

int guid_from_text(GUID* out, const char* text) {
  // Stays all zero for a null text or a wrong length. Otherwise the first three groups are read
  // back to front, as they are stored low byte first: "{00112233-" gives the bytes 33 22 11 00.
  std::uint8_t bytes[16] = {};
  if (text && std::strlen(text) == GUID_TEXT_LENGTH)
    for (int i = 0; i < 16; ++i)
      bytes[i] = static_cast<std::uint8_t>(digit(text[kPairAt[i]]) * 16 + digit(text[kPairAt[i] + 1]));
  std::memcpy(out, bytes, sizeof bytes);
  return 16;
}

int guid_to_text(char* out, const GUID* guid) {
  const std::string text = plat::guid_text(*guid);
  std::memcpy(out, text.c_str(), GUID_TEXT_LENGTH + 1);
  return GUID_TEXT_LENGTH;
}

int guid_to_text_buf(char* out, const GUID* guid) { return guid_to_text(out, guid); }

int guid_text_equal(const char* a, const char* b) {
  return std::strlen(a) == GUID_TEXT_LENGTH && std::strlen(b) == GUID_TEXT_LENGTH && std::strcmp(a, b) == 0 ? 1 : 0;
}

void oid_init(OID* id, std::uint32_t kind) {
  std::memset(&id->guid, 0, sizeof id->guid);
  id->kind = kind;
}

void oid_copy(OID* destination, const OID* source) { std::memcpy(destination, source, sizeof(OID)); }
void oid_copy_to(const OID* source, OID* destination) { oid_copy(destination, source); }

char* oid_to_hex(char* out, const OID* id) {
  static const char kHex[] = "0123456789ABCDEF";
  std::uint8_t bytes[sizeof(OID)];
  std::memcpy(bytes, id, sizeof bytes);
  // The high half comes first, so byte 0x1F becomes "1F".
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  out[2 * sizeof bytes] = '\0';
  return out;
}
