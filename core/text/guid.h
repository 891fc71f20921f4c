// GUIDs in their 38-character text form, and object ids: a GUID followed by a
// 32-bit kind word (20 bytes), with a plain hexadecimal text form.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"

using plat::GUID;

constexpr int GUID_TEXT_LENGTH = 38;

struct OID {
  GUID guid;
  std::uint32_t kind;
};
static_assert(sizeof(GUID) == 16 && sizeof(OID) == 20);

int guid_equal(const GUID* a, const GUID* b);
// 16; a text of any other length than 38 gives the all-zero GUID. Digits are
// read leniently: any character that is not 0-9 counts as a letter digit.
int guid_from_text(GUID* out, const char* text);
// Upper case; out holds GUID_TEXT_LENGTH + 1. Returns 38.
int guid_to_text(char* out, const GUID* guid);
int guid_to_text_buf(char* out, const GUID* guid);
// Both 38 characters and equal, case counting.
int guid_text_equal(const char* a, const char* b);

void oid_init(OID* id, std::uint32_t kind);
void oid_copy(OID* destination, const OID* source);
void oid_copy_to(const OID* source, OID* destination);
// 40 upper-case digits of the 20 bytes in memory order; out holds 41.
char* oid_to_hex(char* out, const OID* id);
